/*
 * Tests a seed against a time of day, checking for an empty list first because a search alone
 * would find no match there.
 */
#include "tessavin/suggestions/StartSeed.hpp"

#include <algorithm>

namespace tessavin {

bool StartSeed::suits(StartMoment moment) const
{
    return moments.empty() || std::find(moments.begin(), moments.end(), moment) != moments.end();
}

} // namespace tessavin

#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

namespace velmora {

// The last `count` entries of a list in their own order (all of them when there are fewer): the recent
// moments and rounds the sheets list, read without copying the history.
template <class T> std::span<const T> lastEntries(const std::vector<T>& list, std::size_t count)
{
    const std::size_t shown = std::min(count, list.size());
    return std::span<const T>(list.data() + (list.size() - shown), shown);
}

} // namespace velmora

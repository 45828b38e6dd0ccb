/*
 * Maps four enumerations to their stored texts and supplies the timing and odds that depend on the
 * chosen frequency. One table per enumeration serves both toString and the JSON coding, so the two
 * texts cannot drift apart. The timing functions are plain lookups without state, and the
 * scheduler combines them with its own draws.
 */
#include "tessavin/seawords/SeaWordEnumerations.hpp"

#include "tessavin/ecosystem/Enumerations.hpp"

namespace tessavin {
namespace {
// Values and texts pair by position: the third text, afterRound, belongs to the third entry of
// allSeaWordMoments. Changing a text changes the stored form, and values saved with the old one no
// longer decode.
constexpr enumerations::Table<SeaWordMoment, 6> momentTable{
    allSeaWordMoments, {"ambient", "roundStart", "afterRound", "rest", "returning", "evening"}};
constexpr enumerations::Table<SeaWordOrigin, 2> originTable{
    {SeaWordOrigin::original, SeaWordOrigin::publicDomain}, {"original", "public-domain"}};
constexpr enumerations::Table<SeaWordRendering, 2> renderingTable{
    {SeaWordRendering::original, SeaWordRendering::appTranslation}, {"original", "app-translation"}};
constexpr enumerations::Table<SeaWordFrequency, 2> frequencyTable{allSeaWordFrequencies,
                                                                  {"rare", "moderate"}};
} // namespace

std::string_view toString(SeaWordMoment moment)
{
    return momentTable.text(moment);
}
std::string_view toString(SeaWordOrigin origin)
{
    return originTable.text(origin);
}
std::string_view toString(SeaWordRendering rendering)
{
    return renderingTable.text(rendering);
}
std::string_view toString(SeaWordFrequency frequency)
{
    return frequencyTable.text(frequency);
}

// Each upper bound is twice its lower bound, and the scheduler relies on it: it draws lower +
// lower * u and does not read upper.
SeaWordInterval ambientInterval(SeaWordFrequency frequency)
{
    return frequency == SeaWordFrequency::rare ? SeaWordInterval{2700, 5400} : SeaWordInterval{1200, 2400};
}

double minimumGap(SeaWordFrequency frequency)
{
    return frequency == SeaWordFrequency::rare ? 1200 : 480;
}

// For roundStart the result is 0.2 at moderate and 0.2 / 2 = 0.1 at rare. The scheduler asks only
// for pending moments; a line that surfaces after quiet waiting takes no such test.
double chance(SeaWordFrequency frequency, SeaWordMoment moment)
{
    double base = 1.0;
    switch (moment) {
    case SeaWordMoment::ambient:
    case SeaWordMoment::evening:
        base = 1.0;
        break;
    case SeaWordMoment::roundStart:
        base = 0.2;
        break;
    case SeaWordMoment::afterRound:
        base = 0.5;
        break;
    case SeaWordMoment::rest:
        base = 0.4;
        break;
    case SeaWordMoment::returning:
        base = 0.35;
        break;
    }
    return frequency == SeaWordFrequency::rare ? base / 2 : base;
}

} // namespace tessavin

using namespace tessavin;

kit::Json kit::JsonCoding<SeaWordMoment>::encode(SeaWordMoment value)
{
    return momentTable.encode(value);
}
SeaWordMoment kit::JsonCoding<SeaWordMoment>::decode(const Json& value, const std::string& path)
{
    return momentTable.decode(value, path);
}
kit::Json kit::JsonCoding<SeaWordOrigin>::encode(SeaWordOrigin value)
{
    return originTable.encode(value);
}
SeaWordOrigin kit::JsonCoding<SeaWordOrigin>::decode(const Json& value, const std::string& path)
{
    return originTable.decode(value, path);
}
kit::Json kit::JsonCoding<SeaWordRendering>::encode(SeaWordRendering value)
{
    return renderingTable.encode(value);
}
SeaWordRendering kit::JsonCoding<SeaWordRendering>::decode(const Json& value, const std::string& path)
{
    return renderingTable.decode(value, path);
}
kit::Json kit::JsonCoding<SeaWordFrequency>::encode(SeaWordFrequency value)
{
    return frequencyTable.encode(value);
}
SeaWordFrequency kit::JsonCoding<SeaWordFrequency>::decode(const Json& value, const std::string& path)
{
    return frequencyTable.decode(value, path);
}

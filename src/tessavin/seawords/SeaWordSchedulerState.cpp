/*
 * Produces the scheduler's random numbers and converts its state to and from JSON. The generator
 * has no memory beyond seed and draws, so saving these two numbers is enough to continue the same
 * sequence after loading. Decoding starts from the seed and then fills in the remaining fields by
 * key.
 */
#include "tessavin/seawords/SeaWordSchedulerState.hpp"

#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/JsonWriter.hpp"

namespace tessavin {

double SeaWordSchedulerState::draw()
{
    draws += 1;
    // The algorithm counts on unsigned arithmetic wrapping modulo 2^64; with a signed type the
    // overflow would be undefined.
    std::uint64_t z = seed + draws * 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z = z ^ (z >> 31);
    // Dropping 11 bits leaves 53, which a double holds exactly; the largest result is (2^53 - 1) /
    // 2^53, so 1 is never reached.
    return static_cast<double>(z >> 11) * 0x1.0p-53;
}

} // namespace tessavin

using tessavin::SeaWordSchedulerState;

namespace {

// Preference data keeps dates as plain seconds since the reference date, not as ISO texts.
std::optional<double> secondsOf(const std::optional<kit::Date>& date)
{
    return date ? std::optional<double>(date->seconds) : std::nullopt;
}

// A stored 0 is a real date, the reference date itself; only an absent value gives no date.
std::optional<kit::Date> dateOf(const std::optional<double>& seconds)
{
    return seconds ? std::optional<kit::Date>(kit::Date{*seconds}) : std::nullopt;
}

} // namespace

kit::Json kit::JsonCoding<SeaWordSchedulerState>::encode(const SeaWordSchedulerState& value)
{
    JsonWriter writer;
    writer.set("seed", value.seed).set("draws", value.draws).set("ambientSeconds", value.ambientSeconds);
    writer.setOptional("ambientThreshold", value.ambientThreshold)
        .setOptional("lastShownAt", secondsOf(value.lastShownAt));
    writer.set("recentIDs", value.recentIDs).setOptional("pending", value.pending);
    writer.setOptional("pendingAt", secondsOf(value.pendingAt));
    return std::move(writer).json();
}

SeaWordSchedulerState kit::JsonCoding<SeaWordSchedulerState>::decode(const Json& value,
                                                                     const std::string& path)
{
    JsonReader reader(value, path);
    SeaWordSchedulerState state(reader.required<std::uint64_t>("seed"));
    state.draws = reader.required<std::uint64_t>("draws");
    state.ambientSeconds = reader.required<double>("ambientSeconds");
    state.ambientThreshold = reader.optional<double>("ambientThreshold");
    state.lastShownAt = dateOf(reader.optional<double>("lastShownAt"));
    state.recentIDs = reader.required<std::vector<std::string>>("recentIDs");
    state.pending = reader.optional<tessavin::SeaWordMoment>("pending");
    state.pendingAt = dateOf(reader.optional<double>("pendingAt"));
    return state;
}

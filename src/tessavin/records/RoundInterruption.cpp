/*
 * Gives the interruption kinds their stored names and converts an interruption to and from JSON,
 * with one table serving both directions so that written text can be read back.
 */
#include "tessavin/records/RoundInterruption.hpp"

#include "tessavin/ecosystem/Enumerations.hpp"

#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/JsonWriter.hpp"

namespace tessavin {
namespace {
// Names are paired with kinds by position, so this list must keep the order of
// allRoundInterruptionKinds.
constexpr enumerations::Table<RoundInterruption::Kind, 3> roundInterruptionKindNames{
    allRoundInterruptionKinds, {"restart", "sleep", "screenLock"}};
} // namespace

std::string_view toString(RoundInterruption::Kind kind)
{
    return roundInterruptionKindNames.text(kind);
}
std::optional<RoundInterruption::Kind> parseRoundInterruptionKind(std::string_view text)
{
    return roundInterruptionKindNames.parse(text);
}

} // namespace tessavin

using tessavin::RoundInterruption;

kit::Json kit::JsonCoding<RoundInterruption>::encode(const RoundInterruption& value)
{
    JsonWriter writer;
    writer.set("date", value.date).setEnum("kind", value.kind, [](RoundInterruption::Kind kind) {
        return tessavin::toString(kind);
    });
    return std::move(writer).json();
}

RoundInterruption kit::JsonCoding<RoundInterruption>::decode(const Json& value, const std::string& path)
{
    const JsonReader reader(value, path);
    // The order in which constructor arguments are evaluated is unspecified, so when both keys are
    // bad, either may be the one reported.
    return RoundInterruption(reader.required<Date>("date"),
                             reader.requiredEnum("kind", tessavin::parseRoundInterruptionKind));
}

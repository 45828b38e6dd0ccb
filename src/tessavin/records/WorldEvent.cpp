/*
 * Gives each event kind a fixed text and uses those texts when events are written to and read from
 * JSON. One table serves both directions, so `toString` and `parseWorldEventKind` cannot drift
 * apart.
 */
#include "tessavin/records/WorldEvent.hpp"

#include "tessavin/ecosystem/Enumerations.hpp"

#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/JsonWriter.hpp"

namespace tessavin {
namespace {
// Kinds and texts are paired by position: the second entry of `allWorldEventKinds`,
// `restCompleted`, goes with the second text. A new kind needs both lists extended at the same
// place, along with the size 6. Changing a text changes the stored format.
constexpr enumerations::Table<WorldEvent::Kind, 6> worldEventKindNames{
    allWorldEventKinds,
    {"taskCompleted", "restCompleted", "minimumAchieved", "exercise", "meditation", "milestone"}};
} // namespace

std::string_view toString(WorldEvent::Kind kind)
{
    return worldEventKindNames.text(kind);
}
std::optional<WorldEvent::Kind> parseWorldEventKind(std::string_view text)
{
    return worldEventKindNames.parse(text);
}

} // namespace tessavin

using tessavin::WorldEvent;

kit::Json kit::JsonCoding<WorldEvent>::encode(const WorldEvent& value)
{
    JsonWriter writer;
    // The lambda's parameter type selects the `toString` overload for kinds.
    writer.set("id", value.id)
        .setEnum("kind", value.kind, [](WorldEvent::Kind kind) { return tessavin::toString(kind); })
        .set("date", value.date)
        .setOptional("taskID", value.taskID)
        .setOptional("sessionID", value.sessionID)
        .setOptional("dayKey", value.dayKey);
    return std::move(writer).json();
}

WorldEvent kit::JsonCoding<WorldEvent>::decode(const Json& value, const std::string& path)
{
    const JsonReader reader(value, path);
    WorldEvent event;
    // Read as plain text, since the prefix keeps it from being a bare UUID.
    event.id = reader.required<std::string>("id");
    event.kind = reader.requiredEnum("kind", tessavin::parseWorldEventKind);
    event.date = reader.required<Date>("date");
    event.taskID = reader.optional<UUID>("taskID");
    event.sessionID = reader.optional<UUID>("sessionID");
    event.dayKey = reader.optional<std::string>("dayKey");
    return event;
}

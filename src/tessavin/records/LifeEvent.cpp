/*
 * Gives life event kinds their stored names and Chinese labels, and converts events to and from
 * JSON. The kind is written through toString and read through parseLifeEventKind, which share one
 * table, so the two directions cannot drift apart.
 */
#include "tessavin/records/LifeEvent.hpp"

#include "tessavin/ecosystem/Enumerations.hpp"

#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/JsonWriter.hpp"

namespace tessavin {
namespace {
// Texts pair with allLifeEventKinds by position, so both lists must keep the same order. Renaming
// an entry means that events stored under the old name no longer match.
constexpr enumerations::Table<LifeEvent::Kind, 3> lifeEventKindNames{allLifeEventKinds,
                                                                     {"exercise", "meditation", "milestone"}};
// Not used for the JSON kind, but a changed label also changes its translation key.
constexpr enumerations::Table<LifeEvent::Kind, 3> lifeEventKindLabels{allLifeEventKinds,
                                                                      {"运动", "冥想", "重要时刻"}};
} // namespace

std::string_view toString(LifeEvent::Kind kind)
{
    return lifeEventKindNames.text(kind);
}
std::optional<LifeEvent::Kind> parseLifeEventKind(std::string_view text)
{
    return lifeEventKindNames.parse(text);
}
std::string_view label(LifeEvent::Kind kind)
{
    return lifeEventKindLabels.text(kind);
}

} // namespace tessavin

using tessavin::LifeEvent;

kit::Json kit::JsonCoding<LifeEvent>::encode(const LifeEvent& value)
{
    JsonWriter writer;
    // toString is overloaded in this namespace; the lambda's parameter type picks the right one.
    writer.set("id", value.id)
        .setEnum("kind", value.kind, [](LifeEvent::Kind kind) { return tessavin::toString(kind); })
        .set("title", value.title)
        .set("date", value.date)
        .set("dayKey", value.dayKey);
    return std::move(writer).json();
}

LifeEvent kit::JsonCoding<LifeEvent>::decode(const Json& value, const std::string& path)
{
    const JsonReader reader(value, path);
    LifeEvent event;
    event.id = reader.required<UUID>("id");
    event.kind = reader.requiredEnum("kind", tessavin::parseLifeEventKind);
    event.title = reader.required<std::string>("title");
    event.date = reader.required<Date>("date");
    event.dayKey = reader.required<std::string>("dayKey");
    return event;
}

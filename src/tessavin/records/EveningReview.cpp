/*
 * Builds evening reviews and converts them to and from JSON. A review arises in two ways that
 * treat numbers differently: make passes the four numeric answers through clampAnswer and stamps
 * the source, while decode takes over what the JSON holds. Encoding writes the fields as they
 * stand, so an out-of-range answer that was read is also written back.
 */
#include "tessavin/records/EveningReview.hpp"

#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/JsonWriter.hpp"

#include <algorithm>

namespace tessavin {

std::optional<std::int64_t> EveningReview::clampAnswer(std::optional<std::int64_t> answer)
{
    // Absent has to leave before the dereference below, and it must not become 0, which is a real
    // answer.
    if (!answer)
        return std::nullopt;
    // A value outside the range moves to the nearer end: 14 becomes 10, -3 becomes 0, and 7 stays
    // 7.
    return std::clamp<std::int64_t>(*answer, 0, 10);
}

// Neighbouring parameters share types, so swapped arguments still compile. The order also differs
// from the struct: note and updatedAt come before energy here but after it there.
EveningReview EveningReview::make(std::string dayKey, std::optional<std::int64_t> rating,
                                  std::optional<bool> importantThingDone, std::optional<bool> moved,
                                  std::optional<bool> rested, std::optional<bool> lostControl,
                                  std::string note, kit::Date updatedAt, std::optional<std::int64_t> energy,
                                  std::optional<std::int64_t> senseOfControl,
                                  std::optional<std::int64_t> restQuality, std::string tomorrowFirstStep,
                                  std::string importantThing)
{
    EveningReview review;
    review.dayKey = std::move(dayKey);
    review.rating = clampAnswer(rating);
    review.importantThingDone = importantThingDone;
    review.moved = moved;
    review.rested = rested;
    review.lostControl = lostControl;
    review.energy = clampAnswer(energy);
    review.senseOfControl = clampAnswer(senseOfControl);
    review.restQuality = clampAnswer(restQuality);
    review.tomorrowFirstStep = std::move(tomorrowFirstStep);
    review.importantThing = std::move(importantThing);
    review.note = std::move(note);
    review.updatedAt = updatedAt;
    review.source = selfReport;
    return review;
}

} // namespace tessavin

using tessavin::EveningReview;

kit::Json kit::JsonCoding<EveningReview>::encode(const EveningReview& value)
{
    JsonWriter writer;
    writer.set("dayKey", value.dayKey)
        .setOptional("rating", value.rating)
        .setOptional("importantThingDone", value.importantThingDone)
        .setOptional("moved", value.moved)
        .setOptional("rested", value.rested)
        .setOptional("lostControl", value.lostControl)
        .setOptional("energy", value.energy)
        .setOptional("senseOfControl", value.senseOfControl)
        .setOptional("restQuality", value.restQuality)
        .set("tomorrowFirstStep", value.tomorrowFirstStep)
        .set("importantThing", value.importantThing)
        .set("note", value.note)
        .set("updatedAt", value.updatedAt)
        .set("source", value.source);
    return std::move(writer).json();
}

EveningReview kit::JsonCoding<EveningReview>::decode(const Json& value, const std::string& path)
{
    const JsonReader reader(value, path);
    EveningReview review;
    review.dayKey = reader.required<std::string>("dayKey");
    // Not clamped: a stored 12 stays 12 until the review is rebuilt through make.
    review.rating = reader.optional<std::int64_t>("rating");
    review.importantThingDone = reader.optional<bool>("importantThingDone");
    review.moved = reader.optional<bool>("moved");
    review.rested = reader.optional<bool>("rested");
    review.lostControl = reader.optional<bool>("lostControl");
    review.energy = reader.optional<std::int64_t>("energy");
    review.senseOfControl = reader.optional<std::int64_t>("senseOfControl");
    review.restQuality = reader.optional<std::int64_t>("restQuality");
    // The texts are required although make lets two of them default to empty; encode sets them
    // unconditionally, empty or not.
    review.tomorrowFirstStep = reader.required<std::string>("tomorrowFirstStep");
    review.importantThing = reader.required<std::string>("importantThing");
    review.note = reader.required<std::string>("note");
    review.updatedAt = reader.required<Date>("updatedAt");
    // Read from the JSON rather than set to selfReport, so a different source survives reading and
    // writing.
    review.source = reader.required<std::string>("source");
    return review;
}

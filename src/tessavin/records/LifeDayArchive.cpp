/*
 * Creates, compares and converts the content of one past day. Provenance stands apart from the
 * rest: it does not count when content is compared, and it alone may fail to decode without losing
 * the day.
 */
#include "tessavin/records/LifeDayArchive.hpp"

#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/JsonWriter.hpp"

namespace tessavin {

// Sets only the key; the version, the empty lists and the false hasTaskArchive come from the
// member initializers.
LifeDayArchive LifeDayArchive::empty(std::string dayKey)
{
    LifeDayArchive day;
    day.dayKey = std::move(dayKey);
    return day;
}

// Lists the fields by hand because the defaulted == would also compare writtenBy. A field added to
// the struct joins == by itself but has to be added here too.
bool LifeDayArchive::sameContent(const LifeDayArchive& other) const
{
    return schemaVersion == other.schemaVersion && dayKey == other.dayKey &&
           workSessions == other.workSessions && eveningReviews == other.eveningReviews &&
           lifeEvents == other.lifeEvents && worldEvents == other.worldEvents && tasks == other.tasks &&
           hasTaskArchive == other.hasTaskArchive;
}

} // namespace tessavin

using tessavin::LifeDayArchive;

kit::Json kit::JsonCoding<LifeDayArchive>::encode(const LifeDayArchive& value)
{
    JsonWriter writer;
    writer.set("schemaVersion", value.schemaVersion)
        .set("dayKey", value.dayKey)
        .set("workSessions", value.workSessions)
        .set("eveningReviews", value.eveningReviews)
        .set("lifeEvents", value.lifeEvents)
        .set("worldEvents", value.worldEvents)
        .set("tasks", value.tasks)
        .set("hasTaskArchive", value.hasTaskArchive)
        .setOptional("writtenBy", value.writtenBy);
    return std::move(writer).json();
}

LifeDayArchive kit::JsonCoding<LifeDayArchive>::decode(const Json& value, const std::string& path)
{
    using namespace tessavin;
    const JsonReader reader(value, path);
    LifeDayArchive day;
    day.schemaVersion = reader.required<std::int64_t>("schemaVersion");
    day.dayKey = reader.required<std::string>("dayKey");
    day.workSessions = reader.required<std::vector<WorkSessionRecord>>("workSessions");
    day.eveningReviews = reader.required<std::vector<EveningReview>>("eveningReviews");
    day.lifeEvents = reader.required<std::vector<LifeEvent>>("lifeEvents");
    day.worldEvents = reader.required<std::vector<WorldEvent>>("worldEvents");
    day.tasks = reader.required<std::vector<DailyTask>>("tasks");
    // Separate from the list, so an archived day with no tasks differs from a day without a task
    // archive.
    day.hasTaskArchive = reader.required<bool>("hasTaskArchive");
    // Only this read is guarded: a decoding error from a required key above leaves the function
    // and no day is returned.
    try {
        day.writtenBy = reader.optional<WrittenBy>("writtenBy");
    } catch (const JsonDecodingError&) {
        // A day without readable provenance is still the user's day.
        day.writtenBy.reset();
    }
    return day;
}

/*
 * Converts the whole session document to and from one JSON object. Nested records go through their
 * own codings, so their limits and failures apply here as well. Encoding writes the fields as they
 * stand, while decoding fills an empty snapshot key by key and returns it once the reads have
 * succeeded. A field added to the snapshot needs a line in both functions, or it is lost when the
 * document is saved and read again.
 */
#include "tessavin/records/SessionSnapshot.hpp"

#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/JsonWriter.hpp"

using tessavin::SessionSnapshot;

kit::Json kit::JsonCoding<SessionSnapshot>::encode(const SessionSnapshot& value)
{
    JsonWriter writer;
    // The key names are the stored format, so renaming one makes existing documents lose or fail
    // that field. A value written with setOptional must also be read as optional.
    writer.set("schemaVersion", value.schemaVersion)
        .set("phase", value.phase)
        .setOptional("previousPhase", value.previousPhase)
        .set("intention", value.intention)
        .set("minimum", value.minimum)
        .set("firstAction", value.firstAction)
        .set("nextStep", value.nextStep)
        .set("tasks", value.tasks)
        .set("settings", value.settings)
        .set("worldEvents", value.worldEvents)
        .setOptional("ecosystem", value.ecosystem)
        .set("archivedDays", value.archivedDays)
        .set("dayKey", value.dayKey)
        .setOptional("sessionID", value.sessionID)
        .setOptional("restID", value.restID)
        .setOptional("standaloneRestOrigin", value.standaloneRestOrigin)
        .setOptional("cycleWorkMinutes", value.cycleWorkMinutes)
        .setOptional("timer", value.timer)
        .setOptional("remainingWhenPaused", value.remainingWhenPaused)
        .set("phaseDuration", value.phaseDuration)
        .setOptional("pauseReason", value.pauseReason)
        .setOptional("pauseCause", value.pauseCause)
        .setOptional("resetCheckpoint", value.resetCheckpoint)
        .setOptional("sleepStarted", value.sleepStarted)
        .setOptional("phaseEnteredAt", value.phaseEnteredAt)
        .set("lastUpdated", value.lastUpdated)
        .set("workSessions", value.workSessions)
        .set("eveningReviews", value.eveningReviews)
        .set("lifeEvents", value.lifeEvents)
        .setOptional("importantTaskID", value.importantTaskID)
        .setOptional("alignmentPrompt", value.alignmentPrompt)
        .setOptional("carriedFirstStep", value.carriedFirstStep)
        .set("archiveReferences", value.archiveReferences);
    return std::move(writer).json();
}

SessionSnapshot kit::JsonCoding<SessionSnapshot>::decode(const Json& value, const std::string& path)
{
    using namespace tessavin;
    const JsonReader reader(value, path);
    SessionSnapshot snapshot;
    // Kept as read and not compared with currentSchemaVersion, so a caller that cares about the
    // version has to check it.
    snapshot.schemaVersion = reader.required<std::int64_t>("schemaVersion");
    snapshot.phase = reader.required<SessionPhase>("phase");
    snapshot.previousPhase = reader.optional<SessionPhase>("previousPhase");
    snapshot.intention = reader.required<std::string>("intention");
    snapshot.minimum = reader.required<std::string>("minimum");
    snapshot.firstAction = reader.required<std::string>("firstAction");
    snapshot.nextStep = reader.required<std::string>("nextStep");
    snapshot.tasks = reader.required<std::vector<DailyTask>>("tasks");
    // The settings clamp while being read, so a document can change on a round trip: a stored
    // workMinutes of 500 comes back, and is next written, as 240.
    snapshot.settings = reader.required<SessionSettings>("settings");
    snapshot.worldEvents = reader.required<std::vector<WorldEvent>>("worldEvents");
    snapshot.ecosystem = reader.optional<WorldEcosystemState>("ecosystem");
    // Archived days and world events are required, unlike the history lists further down: an empty
    // history still needs its key here.
    snapshot.archivedDays = reader.required<std::vector<DailyArchive>>("archivedDays");
    snapshot.dayKey = reader.required<std::string>("dayKey");
    snapshot.sessionID = reader.optional<UUID>("sessionID");
    snapshot.restID = reader.optional<UUID>("restID");
    snapshot.standaloneRestOrigin = reader.optional<SessionPhase>("standaloneRestOrigin");
    // A missing origin passes, and so do idle and ended; a value such as working is a valid phase
    // but is refused. Encoding makes no such check, so code that sets this field must keep to the
    // rule or the saved document will not read back.
    if (snapshot.standaloneRestOrigin && *snapshot.standaloneRestOrigin != SessionPhase::idle &&
        *snapshot.standaloneRestOrigin != SessionPhase::ended)
        reader.fail("standaloneRestOrigin", "A standalone rest must return to idle or ended.");
    snapshot.cycleWorkMinutes = reader.optional<double>("cycleWorkMinutes");
    snapshot.timer = reader.optional<SessionTimer>("timer");
    snapshot.remainingWhenPaused = reader.optional<double>("remainingWhenPaused");
    snapshot.phaseDuration = reader.required<double>("phaseDuration");
    snapshot.pauseReason = reader.optional<std::string>("pauseReason");
    // A cause this version cannot read is dropped; the pause itself stays readable.
    try {
        // Just this read is inside the try, so decoding errors from other keys still reach the
        // caller.
        snapshot.pauseCause = reader.optional<PauseCause>("pauseCause");
    } catch (const JsonDecodingError&) {
        snapshot.pauseCause.reset();
    }
    // Outside the try above, so a bad pause cause within the checkpoint is not forgiven.
    snapshot.resetCheckpoint = reader.optional<ResetCheckpoint>("resetCheckpoint");
    snapshot.sleepStarted = reader.optional<Date>("sleepStarted");
    snapshot.phaseEnteredAt = reader.optional<Date>("phaseEnteredAt");
    snapshot.lastUpdated = reader.required<Date>("lastUpdated");
    // A missing key gives an empty list, so later code can walk the history without telling absent
    // from empty.
    snapshot.workSessions = reader.optionalOr<std::vector<WorkSessionRecord>>("workSessions", {});
    snapshot.eveningReviews = reader.optionalOr<std::vector<EveningReview>>("eveningReviews", {});
    snapshot.lifeEvents = reader.optionalOr<std::vector<LifeEvent>>("lifeEvents", {});
    snapshot.importantTaskID = reader.optional<UUID>("importantTaskID");
    snapshot.alignmentPrompt = reader.optional<AlignmentPrompt>("alignmentPrompt");
    snapshot.carriedFirstStep = reader.optional<CarriedFirstStep>("carriedFirstStep");
    snapshot.archiveReferences =
        reader.optionalOr<std::vector<LifeArchiveReference>>("archiveReferences", {});
    return snapshot;
}

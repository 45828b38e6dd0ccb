/*
 * Converts a reset checkpoint to and from a JSON object, one key for each field, so both functions
 * must use the same key names and the same split into required and optional.
 */
#include "tessavin/records/ResetCheckpoint.hpp"

#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/JsonWriter.hpp"

using tessavin::ResetCheckpoint;

kit::Json kit::JsonCoding<ResetCheckpoint>::encode(const ResetCheckpoint& value)
{
    JsonWriter writer;
    writer.set("phase", value.phase)
        .setOptional("previousPhase", value.previousPhase)
        .setOptional("remaining", value.remaining)
        .set("phaseDuration", value.phaseDuration)
        .setOptional("pauseReason", value.pauseReason)
        .setOptional("phaseEnteredAt", value.phaseEnteredAt)
        .setOptional("pauseCause", value.pauseCause);
    return std::move(writer).json();
}

ResetCheckpoint kit::JsonCoding<ResetCheckpoint>::decode(const Json& value, const std::string& path)
{
    const JsonReader reader(value, path);
    ResetCheckpoint checkpoint;
    // The phase and its duration must be present; the other five may be missing and then stay
    // empty in the checkpoint.
    checkpoint.phase = reader.required<tessavin::SessionPhase>("phase");
    checkpoint.previousPhase = reader.optional<tessavin::SessionPhase>("previousPhase");
    checkpoint.remaining = reader.optional<double>("remaining");
    checkpoint.phaseDuration = reader.required<double>("phaseDuration");
    checkpoint.pauseReason = reader.optional<std::string>("pauseReason");
    checkpoint.phaseEnteredAt = reader.optional<Date>("phaseEnteredAt");
    // Not caught here, unlike the snapshot's own pauseCause, so a decoding error passes on to the
    // caller.
    checkpoint.pauseCause = reader.optional<tessavin::PauseCause>("pauseCause");
    return checkpoint;
}

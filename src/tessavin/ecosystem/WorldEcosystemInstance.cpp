/*
 * Turns an instance into a JSON object and back. Both directions spell the keys out separately, so
 * a field added to the struct has to be added to encode and decode under the same name. Every key
 * is required on reading, which means a new one would make documents written before it unreadable.
 */
#include "tessavin/ecosystem/WorldEcosystemInstance.hpp"

#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/JsonWriter.hpp"

namespace kit {

using tessavin::WorldEcosystemInstance;

Json JsonCoding<WorldEcosystemInstance>::encode(const WorldEcosystemInstance& value)
{
    JsonWriter w;
    w.set("id", value.id)
        .set("encounterID", value.encounterID)
        .set("scenario", value.scenario)
        .set("assetNumber", value.assetNumber)
        .set("habitat", value.habitat)
        .set("startsAt", value.startsAt)
        .set("arrivalDuration", value.arrivalDuration)
        .set("residentDuration", value.residentDuration)
        .set("departureDuration", value.departureDuration)
        .set("animationOffset", value.animationOffset)
        .set("scale", value.scale)
        .set("strength", value.strength)
        .set("routeSeed", value.routeSeed);
    // The writer gives up its contents here, so nothing may be set on it afterwards.
    return std::move(w).json();
}

WorldEcosystemInstance JsonCoding<WorldEcosystemInstance>::decode(const Json& value, const std::string& path)
{
    JsonReader r(value, path);
    WorldEcosystemInstance instance;
    // Keys are read in field order, so with several bad ones the earliest is the one reported.
    instance.id = r.required<std::string>("id");
    instance.encounterID = r.required<std::string>("encounterID");
    instance.scenario = r.required<tessavin::WorldEncounterKind>("scenario");
    instance.assetNumber = r.required<std::int64_t>("assetNumber");
    instance.habitat = r.required<tessavin::WorldHabitat>("habitat");
    instance.startsAt = r.required<double>("startsAt");
    instance.arrivalDuration = r.required<double>("arrivalDuration");
    instance.residentDuration = r.required<double>("residentDuration");
    instance.departureDuration = r.required<double>("departureDuration");
    instance.animationOffset = r.required<double>("animationOffset");
    instance.scale = r.required<double>("scale");
    instance.strength = r.required<double>("strength");
    // Read as unsigned 64-bit, like the field, since a seed may use the top bit that a signed type
    // would take as negative.
    instance.routeSeed = r.required<std::uint64_t>("routeSeed");
    return instance;
}

} // namespace kit

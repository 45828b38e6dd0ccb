/*
 * Writes and reads a discovery as a JSON object, with the same five keys in both directions, so a
 * renamed key must change in both functions.
 */
#include "tessavin/ecosystem/WorldDiscoveryFact.hpp"

#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/JsonWriter.hpp"

namespace kit {

using tessavin::WorldDiscoveryFact;

Json JsonCoding<WorldDiscoveryFact>::encode(const WorldDiscoveryFact& value)
{
    JsonWriter w;
    w.set("assetNumber", value.assetNumber)
        .set("firstInstanceID", value.firstInstanceID)
        .set("firstPresentedAt", value.firstPresentedAt)
        .set("worldAgeAtPresentation", value.worldAgeAtPresentation)
        .set("ruleVersion", value.ruleVersion);
    return std::move(w).json();
}

WorldDiscoveryFact JsonCoding<WorldDiscoveryFact>::decode(const Json& value, const std::string& path)
{
    JsonReader r(value, path);
    // The struct's default values do not stand in for missing keys: each field is read as
    // required, including ruleVersion, whose default is 1. Numbers are taken as stored, without a
    // range check here.
    WorldDiscoveryFact fact;
    fact.assetNumber = r.required<std::int64_t>("assetNumber");
    fact.firstInstanceID = r.required<std::string>("firstInstanceID");
    fact.firstPresentedAt = r.required<double>("firstPresentedAt");
    fact.worldAgeAtPresentation = r.required<double>("worldAgeAtPresentation");
    fact.ruleVersion = r.required<std::int64_t>("ruleVersion");
    return fact;
}

} // namespace kit

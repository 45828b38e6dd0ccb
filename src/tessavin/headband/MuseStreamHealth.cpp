#include "tessavin/headband/MuseStreamHealth.hpp"

#include <cmath>
#include <cstdint>

#include <nlohmann/json.hpp>

namespace tessavin {
namespace {

bool readCount(const nlohmann::json& value, std::int64_t& out) {
    if (!value.is_number_integer()) return false;
    if (value.is_number_unsigned()) {
        auto raw = value.get<std::uint64_t>();
        if (raw > static_cast<std::uint64_t>(INT64_MAX)) return false;
        out = static_cast<std::int64_t>(raw);
    } else {
        out = value.get<std::int64_t>();
    }
    return true;
}

bool readCount(const nlohmann::json& json, const char* key, std::int64_t& out) {
    auto found = json.find(key);
    return found != json.end() && readCount(*found, out);
}

bool readOptionalNumber(const nlohmann::json& json, const char* key, std::optional<double>& out) {
    auto found = json.find(key);
    if (found == json.end() || found->is_null()) return true;
    if (!found->is_number()) return false;
    double value = found->get<double>();
    if (!std::isfinite(value)) return false;
    out = value;
    return true;
}

}  // namespace

nlohmann::ordered_json MuseStreamHealth::toJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["received"] = received;
    json["accepted"] = accepted;
    json["missingValues"] = missingValues;
    json["discontinuities"] = discontinuities;
    nlohmann::ordered_json counted = nlohmann::ordered_json::object();
    for (const auto& [reason, count] : reasons) counted[reason] = count;
    json["reasons"] = std::move(counted);
    if (lastArrival) json["lastArrival"] = *lastArrival;
    if (lastAccepted) json["lastAccepted"] = *lastAccepted;
    if (continuousSince) json["continuousSince"] = *continuousSince;
    if (nominalRate) json["nominalRate"] = *nominalRate;
    if (observedRate) json["observedRate"] = *observedRate;
    json["lastReason"] = lastReason;
    if (clockSkewSeconds) json["clockSkewSeconds"] = *clockSkewSeconds;
    return json;
}

std::optional<MuseStreamHealth> MuseStreamHealth::fromJson(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    MuseStreamHealth health;
    if (!readCount(json, "received", health.received) || !readCount(json, "accepted", health.accepted) ||
        !readCount(json, "missingValues", health.missingValues) ||
        !readCount(json, "discontinuities", health.discontinuities)) {
        return std::nullopt;
    }
    auto reasons = json.find("reasons");
    if (reasons == json.end() || !reasons->is_object()) return std::nullopt;
    for (auto it = reasons->begin(); it != reasons->end(); ++it) {
        std::int64_t count = 0;
        if (!readCount(it.value(), count)) return std::nullopt;
        health.reasons[it.key()] = count;
    }
    auto lastReason = json.find("lastReason");
    if (lastReason == json.end() || !lastReason->is_string()) return std::nullopt;
    health.lastReason = lastReason->get<std::string>();
    if (!readOptionalNumber(json, "lastArrival", health.lastArrival) ||
        !readOptionalNumber(json, "lastAccepted", health.lastAccepted) ||
        !readOptionalNumber(json, "continuousSince", health.continuousSince) ||
        !readOptionalNumber(json, "nominalRate", health.nominalRate) ||
        !readOptionalNumber(json, "observedRate", health.observedRate) ||
        !readOptionalNumber(json, "clockSkewSeconds", health.clockSkewSeconds)) {
        return std::nullopt;
    }
    return health;
}

}  // namespace tessavin

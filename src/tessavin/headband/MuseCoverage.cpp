#include "tessavin/headband/MuseCoverage.hpp"

#include <cmath>

#include <nlohmann/json.hpp>

namespace tessavin {
namespace {

bool readSeconds(const nlohmann::json& value, double& out) {
    if (!value.is_number()) return false;
    out = value.get<double>();
    return std::isfinite(out);
}

bool readSeconds(const nlohmann::json& json, const char* key, double& out) {
    auto found = json.find(key);
    return found != json.end() && readSeconds(*found, out);
}

}  // namespace

nlohmann::ordered_json MuseCoverage::toJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["observedSeconds"] = observedSeconds;
    json["receivedSeconds"] = receivedSeconds;
    json["continuousSeconds"] = continuousSeconds;
    json["analyzableSeconds"] = analyzableSeconds;
    json["interpretedSeconds"] = interpretedSeconds;
    nlohmann::ordered_json reasons = nlohmann::ordered_json::object();
    for (const auto& [reason, seconds] : reasonSeconds) reasons[reason] = seconds;
    json["reasonSeconds"] = std::move(reasons);
    return json;
}

std::optional<MuseCoverage> MuseCoverage::fromJson(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    MuseCoverage coverage;
    if (!readSeconds(json, "observedSeconds", coverage.observedSeconds) ||
        !readSeconds(json, "receivedSeconds", coverage.receivedSeconds) ||
        !readSeconds(json, "continuousSeconds", coverage.continuousSeconds) ||
        !readSeconds(json, "analyzableSeconds", coverage.analyzableSeconds) ||
        !readSeconds(json, "interpretedSeconds", coverage.interpretedSeconds)) {
        return std::nullopt;
    }
    auto reasons = json.find("reasonSeconds");
    if (reasons == json.end() || !reasons->is_object()) return std::nullopt;
    for (auto it = reasons->begin(); it != reasons->end(); ++it) {
        double seconds = 0;
        if (!readSeconds(it.value(), seconds)) return std::nullopt;
        coverage.reasonSeconds[it.key()] = seconds;
    }
    return coverage;
}

}  // namespace tessavin

#include "tessavin/headband/EEGBandPowers.hpp"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace tessavin {

double EEGBandPowers::total() const { return delta + theta + alpha + beta + gamma; }

EEGBandPowers EEGBandPowers::relative() const {
    double sum = total();
    const double smallest = std::numeric_limits<double>::min();
    if (!(sum > smallest)) sum = smallest;
    return {delta / sum, theta / sum, alpha / sum, beta / sum, gamma / sum};
}

nlohmann::ordered_json EEGBandPowers::toJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["delta"] = delta;
    json["theta"] = theta;
    json["alpha"] = alpha;
    json["beta"] = beta;
    json["gamma"] = gamma;
    return json;
}

std::optional<EEGBandPowers> EEGBandPowers::fromJson(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    double values[5];
    const char* keys[5] = {"delta", "theta", "alpha", "beta", "gamma"};
    for (int i = 0; i < 5; ++i) {
        auto found = json.find(keys[i]);
        if (found == json.end() || !found->is_number()) return std::nullopt;
        values[i] = found->get<double>();
        if (!std::isfinite(values[i])) return std::nullopt;
    }
    return EEGBandPowers{values[0], values[1], values[2], values[3], values[4]};
}

}  // namespace tessavin

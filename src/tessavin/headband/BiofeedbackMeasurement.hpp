#pragma once

#include <optional>
#include <string>

namespace tessavin {

// What one tick of a practice saw of the signal. The creator normalises, so a stored measurement is always
// consistent: nothing is valid unless received, nothing interpretable unless valid.
struct BiofeedbackMeasurement {
    bool qualityValid = false;
    std::optional<double> bpm;
    std::optional<double> stillness;
    bool received = false;
    bool interpretable = false;
    std::optional<std::string> reason;

    BiofeedbackMeasurement() = default;
    BiofeedbackMeasurement(bool qualityValid, std::optional<double> bpm, std::optional<double> stillness,
                           std::optional<bool> received, bool interpretable,
                           std::optional<std::string> reason);

    bool operator==(const BiofeedbackMeasurement&) const = default;
};

} // namespace tessavin

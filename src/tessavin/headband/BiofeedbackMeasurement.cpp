/*
 * Cleans up one reading as it is built, so code that counts time from it can rely on its flags.
 * Numbers out of range and blank reasons are dropped.
 */
#include "tessavin/headband/BiofeedbackMeasurement.hpp"

#include <cmath>

namespace tessavin {
namespace {

std::optional<std::string> normalisedReason(std::optional<std::string> reason)
{
    if (!reason)
        return std::nullopt;
    constexpr const char* whitespace = " \t\n\r\v\f";
    const auto first = reason->find_first_not_of(whitespace);
    if (first == std::string::npos)
        return std::nullopt;
    const auto last = reason->find_last_not_of(whitespace);
    std::string trimmed = reason->substr(first, last - first + 1);
    // Compared after trimming and by exact case: " none " gives no reason, while "None" is kept as
    // one.
    if (trimmed == "none")
        return std::nullopt;
    return trimmed;
}

} // namespace

BiofeedbackMeasurement::BiofeedbackMeasurement(bool qualityValid, std::optional<double> bpm,
                                               std::optional<double> stillness, std::optional<bool> received,
                                               bool interpretable, std::optional<std::string> reason)
    : received(received.value_or(qualityValid))
{
    // Each flag is narrowed by the one before, so this order matters: received false with
    // qualityValid true stores all three as false.
    this->qualityValid = this->received && qualityValid;
    this->interpretable = this->qualityValid && interpretable;
    // A rejected number leaves its field empty and does not touch the flags.
    if (bpm && std::isfinite(*bpm) && *bpm > 0)
        this->bpm = bpm;
    if (stillness && std::isfinite(*stillness) && *stillness >= 0 && *stillness <= 1)
        this->stillness = stillness;
    this->reason = normalisedReason(std::move(reason));
}

} // namespace tessavin

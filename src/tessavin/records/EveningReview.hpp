#pragma once

#include "kit/foundation/Date.hpp"
#include "kit/foundation/Json.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace tessavin {

/// The evening self-review of one logical day; identified by its `dayKey`. An absent answer was not
/// given; `false` is a real answer. Reviews made by `make` (and by a draft) have their 0 … 10
/// answers clamped; a review read from a file keeps whatever integers it holds, 64-bit ones too.
struct EveningReview {
    static constexpr const char* selfReport = "self_report";

    std::string dayKey;
    std::optional<std::int64_t> rating;
    std::optional<bool> importantThingDone;
    std::optional<bool> moved;
    std::optional<bool> rested;
    std::optional<bool> lostControl;
    std::optional<std::int64_t> energy;
    std::optional<std::int64_t> senseOfControl;
    std::optional<std::int64_t> restQuality;
    std::string tomorrowFirstStep;
    std::string importantThing;
    std::string note;
    kit::Date updatedAt;
    std::string source = selfReport;

    /// A review built by this system: answers clamped into 0 … 10, texts unchanged, source
    /// "self_report".
    static EveningReview make(std::string dayKey, std::optional<std::int64_t> rating,
                              std::optional<bool> importantThingDone, std::optional<bool> moved,
                              std::optional<bool> rested, std::optional<bool> lostControl, std::string note,
                              kit::Date updatedAt, std::optional<std::int64_t> energy = std::nullopt,
                              std::optional<std::int64_t> senseOfControl = std::nullopt,
                              std::optional<std::int64_t> restQuality = std::nullopt,
                              std::string tomorrowFirstStep = {}, std::string importantThing = {});

    /// 0 … 10, absent stays absent.
    static std::optional<std::int64_t> clampAnswer(std::optional<std::int64_t> answer);

    const std::string& id() const { return dayKey; }

    friend bool operator==(const EveningReview&, const EveningReview&) = default;
};

} // namespace tessavin

template <> struct kit::JsonCoding<tessavin::EveningReview> {
    static Json encode(const tessavin::EveningReview& value);
    static tessavin::EveningReview decode(const Json& value, const std::string& path);
};

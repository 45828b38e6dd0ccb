#pragma once

#include "kit/foundation/Date.hpp"
#include "kit/foundation/Json.hpp"

#include <optional>
#include <string>

namespace tessavin {

/// The evening self-review of one logical day; identified by its `dayKey`. An absent answer was not
/// given; `false` is a real answer. Reviews made by `make` (and by a draft) have their 0 … 10
/// answers clamped; a review read from a file keeps whatever integers it holds.
struct EveningReview {
    static constexpr const char* selfReport = "self_report";

    std::string dayKey;
    std::optional<int> rating;
    std::optional<bool> importantThingDone;
    std::optional<bool> moved;
    std::optional<bool> rested;
    std::optional<bool> lostControl;
    std::optional<int> energy;
    std::optional<int> senseOfControl;
    std::optional<int> restQuality;
    std::string tomorrowFirstStep;
    std::string importantThing;
    std::string note;
    kit::Date updatedAt;
    std::string source = selfReport;

    /// A review built by this system: answers clamped into 0 … 10, texts unchanged, source
    /// "self_report".
    static EveningReview make(std::string dayKey, std::optional<int> rating, std::optional<bool> importantThingDone,
                              std::optional<bool> moved, std::optional<bool> rested, std::optional<bool> lostControl,
                              std::string note, kit::Date updatedAt, std::optional<int> energy = std::nullopt,
                              std::optional<int> senseOfControl = std::nullopt,
                              std::optional<int> restQuality = std::nullopt, std::string tomorrowFirstStep = {},
                              std::string importantThing = {});

    /// 0 … 10, absent stays absent.
    static std::optional<int> clampAnswer(std::optional<int> answer);

    const std::string& id() const { return dayKey; }

    friend bool operator==(const EveningReview&, const EveningReview&) = default;
};

} // namespace tessavin

template <> struct kit::JsonCoding<tessavin::EveningReview> {
    static Json encode(const tessavin::EveningReview& value);
    static tessavin::EveningReview decode(const Json& value, const std::string& path);
};

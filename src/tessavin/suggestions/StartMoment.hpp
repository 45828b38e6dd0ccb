#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tessavin {

/// The time of day a start suggestion suits. Stored by its case name.
enum class StartMoment { morning, midday, afternoon, evening, night };

/// The five moments in the order of the day.
inline constexpr std::array<StartMoment, 5> allStartMoments{StartMoment::morning, StartMoment::midday,
                                                            StartMoment::afternoon, StartMoment::evening,
                                                            StartMoment::night};

std::string_view toString(StartMoment moment);
/// Exact case name; anything else is none.
std::optional<StartMoment> parseStartMoment(std::string_view text);

/// 5–10 morning, 11–13 midday, 14–17 afternoon, 18–21 evening; every other integer (also one
/// outside 0–23) night.
StartMoment startMomentOf(int hour);

} // namespace tessavin

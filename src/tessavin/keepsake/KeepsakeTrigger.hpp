#pragma once

#include "tessavin/keepsake/KeepsakeIndex.hpp"
#include "tessavin/keepsake/KeepsakeRound.hpp"
#include "tessavin/records/WorkSessionRecord.hpp"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessavin {

/// Which finished rounds earn a keepsake, what of their sentence may leave the machine, and its language.
namespace KeepsakeTrigger {

inline constexpr std::size_t relayTextLimit = 200;

/// One round per record with a completion time, in the records' order.
std::vector<KeepsakeRound> finishedRounds(std::span<const WorkSessionRecord> records);
/// Rounds finished at or after the index's start whose id the index does not hold, each once,
/// earliest first (stable for equal times).
std::vector<KeepsakeRound> newRounds(const std::vector<KeepsakeRound>& rounds, const KeepsakeIndex& index);
/// The sentence trimmed, then cut to at most 200 characters and 200 scalars, never inside a character.
std::string relayText(std::string_view text);
/// "zh" when any scalar is a CJK unified or compatibility ideograph of the basic planes, else "en".
std::string language(std::string_view text);

} // namespace KeepsakeTrigger

} // namespace tessavin

#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace tessavin::MuseJournalFormat {

// The raw session journal: JSON lines, a header first and a digest-sealed end line last.
inline constexpr int schemaVersion = 1;
inline constexpr std::size_t maximumLineBytes = 1'048'576;

inline constexpr std::array<std::string_view, 6> kinds{"header", "event", "tick", "action", "marker", "end"};
inline constexpr std::array<std::string_view, 4> actions{"calibrate", "boundary", "eyesOpenWork",
                                                         "eyesClosedRecovery"};
inline constexpr std::array<std::string_view, 2> origins{"live", "synthetic"};

bool isKind(std::string_view text);
bool isAction(std::string_view text);
bool isOrigin(std::string_view text);
// "muse-pipeline-" and at least one more character, at most 128 bytes, only ASCII letters, digits, ".", "-",
// "_".
bool isPipelineIdentifier(std::string_view text);
// An audit's algorithm text: 1 to 128 bytes.
bool isAlgorithmIdentifier(std::string_view text);

} // namespace tessavin::MuseJournalFormat

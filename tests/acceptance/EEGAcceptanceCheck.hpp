#pragma once

// What the eeg list must leave besides every scene's gate: the panel's composites numbered 01 on, one per
// panel scene, each with its line of the model's state and the panel on top in the accessible tree and in
// the picture; the glyph's colour in the state each scene names; and the watch's pictures, numbered on
// without a gap, each with its state line, and its closing count.
#include "acceptance/AcceptanceCheck.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace acceptance_test {

/// Checks the eeg list's folder (files named `prefix`…) and log; `watchSeconds` is the watch's length.
std::vector<Finding> checkEEG(const std::filesystem::path& folder, const std::string& prefix,
                              const std::vector<std::string>& logLines, int watchSeconds);

} // namespace acceptance_test

#pragma once

// What an acceptance run must leave behind, read from its output folder and its log: each listed scene's
// after line (once, in order, with its phase), its picture (decodes at the window's pixel size and is not
// one flat colour), no failure line naming it, and for a tools scene a geometry report that passed with a
// panel header of the theme's ink; and for the run the launch and before-scenes lines and a quit that
// completed.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace acceptance_test {

struct ExpectedScene {
    std::string scene;
    std::string phase;
    /// The picture's pixel size: the window's, or the screen's for the rest cover.
    int width = 0;
    int height = 0;
    /// For a tools scene: the page and requested size its report must name.
    std::optional<std::string> toolsPage = std::nullopt;
    double requestedWidth = 0;
    double requestedHeight = 0;
};

struct Finding {
    std::string scene; ///< empty: the run as a whole
    std::string problem;
};

/// Checks `folder` (pictures and reports named `prefix`-scene) and the run's `logLines` against `expected`.
std::vector<Finding> check(const std::vector<ExpectedScene>& expected, const std::filesystem::path& folder,
                           const std::string& prefix, const std::vector<std::string>& logLines);

/// The findings as the failure message reads them, grouped by scene.
std::string describe(const std::vector<Finding>& findings);

/// The lines of a file; none when it cannot be read.
std::vector<std::string> readLines(const std::filesystem::path& file);

} // namespace acceptance_test

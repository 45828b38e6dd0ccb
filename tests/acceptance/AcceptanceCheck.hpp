#pragma once

// What an acceptance run must leave behind, read from its output folder and its log: each listed scene's
// after line (once, in order, with its phase), its picture (decodes at the window's pixel size and is not
// one flat colour), no failure line naming it, and for a tools scene a geometry report that passed with a
// panel header of the theme's ink; and for the run the launch and before-scenes lines and a quit that
// completed. Each scene also says what it shows, and its facts beside the picture must agree: the surface
// in front and a view (and text) inside it, no cut text or unreachable control it does not allow, and,
// where it shows the world, a world that drew and a planet the program reports drawn as round as it is in
// space, which the picture, where it can be measured, does not contradict.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace acceptance_test {

/// What a scene shows in front: "window", "sheet", "popover", "alert" or "cover" (a rest cover), and
/// optionally the accessibility identifier of a view inside it and a text it shows.
struct ExpectedTop {
    std::string surface = "window";
    std::string identifier;
    std::string text;
};

/// The world beneath a scene: not judged; drawn, with the planet round as the program reports it drawn;
/// that, and the planet found at the picture's centre, its measure in the picture agreeing with the report
/// where the main window shows it (on a rest cover the aurora joins the planet's outline); or that, and
/// the planet in the picture itself round.
enum class ExpectedWorld { any, drawn, planetShown, planet };

/// The first groups of the ids the acceptance gallery gives its keepsakes.
inline constexpr const char* galleryIdPrefix = "00000000-0000-4000-9000-";

/// How far the planet's axes may differ (a round planet drawn at its proportions).
inline constexpr double planetAxesTolerance = 0.02;
/// How far the planet's proportions measured in a picture may stray from those the program reports for
/// it: moons, ships and islands at its rim move the picture's measure by up to 5 %, while a report of
/// another frame or of a stretch the picture does not show is off by far more.
inline constexpr double planetPictureTolerance = 0.08;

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
    /// What it shows in front; the main window alone when not said.
    ExpectedTop top = {};
    ExpectedWorld world = ExpectedWorld::any;
    /// The world shows the keepsake gallery's own items (ids that begin with `galleryIdPrefix`), and no
    /// other scene replaced them.
    bool galleryKeepsakes = false;
    /// Layout facts the scene allows: a fact whose line contains one of these is by design.
    std::vector<std::string> allowedFacts = {};

    ExpectedScene& showing(std::string surface, std::string identifier = "", std::string text = "")
    {
        top = {std::move(surface), std::move(identifier), std::move(text)};
        return *this;
    }
    ExpectedScene& withWorld(ExpectedWorld expected)
    {
        world = expected;
        return *this;
    }
    ExpectedScene& showingTheGallery()
    {
        galleryKeepsakes = true;
        return *this;
    }
    ExpectedScene& allowing(std::string fact)
    {
        allowedFacts.push_back(std::move(fact));
        return *this;
    }
};

struct Finding {
    std::string scene; ///< empty: the run as a whole
    std::string problem;
};

/// Checks `folder` (pictures and reports named `prefix`-scene) and the run's `logLines` against `expected`.
std::vector<Finding> check(const std::vector<ExpectedScene>& expected, const std::filesystem::path& folder,
                           const std::string& prefix, const std::vector<std::string>& logLines);

/// What is wrong with the planet in a picture (RGBA, rows top to bottom): none found at its centre, or its
/// axes more than `planetAxesTolerance` apart; none when it is round.
std::optional<std::string> planetProblem(int width, int height, const std::vector<std::uint8_t>& rgba);
/// The same for a PNG file; a file that does not decode says so.
std::optional<std::string> planetProblem(const std::filesystem::path& png);

/// What is wrong with the planet a scene report (`<scene>.scene.json`) says its picture shows: no report
/// of it, axes more than `planetAxesTolerance` apart, or, with `measure` and a planet found in the picture,
/// proportions in the picture more than `planetPictureTolerance` from the reported ones; none when right.
std::optional<std::string> reportedPlanetProblem(const std::filesystem::path& sceneReport,
                                                 const std::filesystem::path& png, bool measure);

/// The findings as the failure message reads them, grouped by scene.
std::string describe(const std::vector<Finding>& findings);

/// The lines of a file; none when it cannot be read.
std::vector<std::string> readLines(const std::filesystem::path& file);

} // namespace acceptance_test

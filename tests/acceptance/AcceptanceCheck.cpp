/*
 * Judges a finished acceptance run by its log lines, its pictures and the JSON reports beside
 * them, and returns the problems as findings. check walks the expected scenes in order: it tests
 * the log, decodes the picture, then passes picture and report to checkSceneFacts and, for a scene
 * with a tools page, to checkReport. A report that cannot be read becomes a finding, so the
 * remaining scenes are still checked. The planet is judged both from the pixels and from the axes
 * the program reports, which lets one contradict the other.
 */
#include "acceptance/AcceptanceCheck.hpp"

#include "acceptance/AcceptanceLanguage.hpp"
#include "acceptance/PlanetSilhouette.hpp"

#include "kit/foundation/Json.hpp"
#include "helpers/PictureFile.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>

namespace acceptance_test {

namespace {

constexpr const char* tag = "ShellAcceptance: ";

std::string fileBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened reads as empty, so callers treat missing and empty alike.
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
}

using Picture = picture_test::PictureFile;
using picture_test::decodePicture;

bool flat(const Picture& picture)
{
    const std::uint8_t* first = picture.rgba.data();
    for (std::size_t i = 0; i < picture.rgba.size(); i += 4) {
        // Compares red, green and blue with the first pixel and leaves alpha out, so a picture
        // that varies in transparency alone is still flat.
        if (!std::equal(first, first + 3, picture.rgba.data() + i)) {
            return false;
        }
    }
    return true;
}

// The theme's ink, in 8-bit sRGB, within what compression and blending may move it.
bool isInk(const std::uint8_t* p, int tolerance = 6)
{
    // With the default tolerance red may lie in 2 to 14, green in 10 to 22 and blue in 16 to 28;
    // all three must fit.
    const int ink[3] = {8, 16, 22};
    for (int c = 0; c < 3; ++c) {
        if (std::abs(int(p[c]) - ink[c]) > tolerance) {
            return false;
        }
    }
    return true;
}

// The header strip of the panel between its title and its close button, in the picture's pixels.
std::optional<std::string> headerProblem(const Picture& picture, const kit::Json& report)
{
    const kit::Json& frame = report.at("calculatedToolsPanelFrame");
    // Picture pixels per unit of the report's layout: a picture 2560 wide over content 1280 wide
    // gives 2.
    const double scale = picture.width / report.at("actualContentSize").at("width").get<double>();
    // Samples at 60 % of the panel's width and 18 units below its top. A panel at x 900, 300 wide,
    // gives 1080, which is pixel 2160 at scale 2.
    const double x = frame.at("x").get<double>() + frame.at("width").get<double>() * 0.6;
    const double y = frame.at("y").get<double>() + 18;
    // A block of 5 by 5 pixels around that point must be ink throughout; the first miss is the one
    // reported.
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            const int px = int(std::lround(x * scale)) + dx;
            const int py = int(std::lround(y * scale)) + dy;
            // Checked before any pixel is read, since the frame comes from the report and may not
            // fit the picture.
            if (px < 0 || py < 0 || px >= picture.width || py >= picture.height) {
                return "the panel's header lies outside the picture";
            }
            if (!isInk(picture.at(px, py))) {
                const std::uint8_t* p = picture.at(px, py);
                return "the panel's header at " + std::to_string(px) + "," + std::to_string(py) + " is rgb(" +
                       std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) +
                       "), not the theme's ink";
            }
        }
    }
    return std::nullopt;
}

// Checks the geometry report of a scene with a tools page. row.toolsPage must be set, as it is
// dereferenced here; check calls this under that condition. picture may be null, which leaves out
// the header check.
void checkReport(const ExpectedScene& row, const std::filesystem::path& file, const Picture* picture,
                 std::vector<Finding>& out)
{
    const std::string name = file.filename().string();
    kit::Json report;
    try {
        report = kit::Json::parse(fileBytes(file));
        const auto near = [](const kit::Json& v, double want) {
            // Sizes may differ by less than half a unit, so 899.6 passes for 900 and 899.5 does
            // not.
            return std::fabs(v.get<double>() - want) < 0.5;
        };
        const auto say = [&](const std::string& what) { out.push_back({row.scene, name + ": " + what}); };
        if (report.at("schemaVersion") != 2) {
            say("schemaVersion=" + report.at("schemaVersion").dump() + ", want 2");
        }
        if (report.at("toolsPage") != *row.toolsPage) {
            say("toolsPage=" + report.at("toolsPage").dump() + ", want \"" + *row.toolsPage + "\"");
        }
        const kit::Json& requested = report.at("requestedContentSize");
        if (!near(requested.at("width"), row.requestedWidth) ||
            !near(requested.at("height"), row.requestedHeight)) {
            say("requestedContentSize=" + requested.dump());
        }
        const int opens = report.at("openNotificationCount").get<int>();
        // Two conditions share one finding, which prints both values so the reader can tell which
        // one failed.
        if (!report.at("geometryChecksPassed").get<bool>() || opens != 1) {
            say("geometryChecksPassed=" + report.at("geometryChecksPassed").dump() +
                " (openNotificationCount=" + std::to_string(opens) + ", want 1)");
        }
        if (picture && report.contains("calculatedToolsPanelFrame")) {
            if (auto problem = headerProblem(*picture, report)) {
                say(*problem);
            }
        }
    } catch (const std::exception& error) {
        // An exception ends the checks of this report, but findings already added stay in the
        // list.
        out.push_back({row.scene, name + ": not a report (" + error.what() + ")"});
    }
}

// Joins a list of strings with commas for a message; an empty list still yields words, so the
// sentence around it reads on.
std::string joined(const kit::Json& list)
{
    std::string text;
    for (const auto& item : list) {
        text += (text.empty() ? "" : ", ") + item.get<std::string>();
    }
    return text.empty() ? std::string("nothing named") : text;
}

std::string axesText(double width, double height)
{
    char text[96];
    // A height of zero prints a ratio of 0 instead of dividing by it. 300 by 200 reads "300×200
    // pixels (width/height 1.500)".
    std::snprintf(text, sizeof text, "%.0f×%.0f pixels (width/height %.3f)", width, height,
                  height > 0 ? width / height : 0.0);
    return text;
}

// The planet the report says the picture shows (`world.planet`): there, round (its axes are those of the
// planet in the middle of the view, so perspective does not widen them), and, when `measure` and the
// picture holds a planet at its centre, its outline not contradicted by the picture's own measure.
std::optional<std::string> planetReportProblem(const kit::Json& world, const Picture* picture, bool measure)
{
    if (!world.contains("planet") || world.at("planet").is_null()) {
        return "the program does not say how the planet is drawn (world.planet is missing)";
    }
    const kit::Json& planet = world.at("planet");
    const double width = planet.at("width").get<double>();
    const double height = planet.at("height").get<double>();
    // Written as negated comparisons so that a NaN axis is refused along with zero and negative
    // ones.
    if (!(width > 0) || !(height > 0)) {
        return "the planet is reported drawn " + axesText(width, height);
    }
    const double ratio = width / height;
    // Works in both directions: 306 by 300 gives 1.02 and 294 by 300 gives 0.98, each 0.02 away
    // from round.
    if (std::fabs(ratio - 1) > planetAxesTolerance) {
        return "the planet is drawn " + axesText(width, height) +
               " as the program reports it: its axes differ by more than 2 %: stretched";
    }
    // The picture shows the outline where the planet lies (perspective widens one off the middle of the
    // view); a close-up has none to measure.
    const kit::Json outline = planet.contains("outline") ? planet.at("outline") : kit::Json();
    // A missing outline was replaced by a null value above, so is_object() also covers a report
    // that has none.
    if (measure && picture && outline.is_object()) {
        const double outlineWidth = outline.at("width").get<double>();
        const double outlineHeight = outline.at("height").get<double>();
        const auto seen = PlanetSilhouette::find(picture->width, picture->height, picture->rgba);
        // The two ratios are compared relative to each other, not to 1: a measured 1.10 against a
        // reported 1.08 gives about 1.019, a deviation of 0.019. Finding no planet in the picture
        // is no problem here; checkSceneFacts reports it from the pixels.
        if (seen && outlineHeight > 0 &&
            std::fabs(seen->ratio() / (outlineWidth / outlineHeight) - 1) > planetPictureTolerance) {
            return "the picture's planet is " + axesText(seen->width, seen->height) + ", the report's " +
                   axesText(outlineWidth, outlineHeight) + ": the report does not describe its picture";
        }
    }
    return std::nullopt;
}

// The scene's own facts beside its picture: the surface in front, the layout facts and the world.
void checkSceneFacts(const ExpectedScene& row, const std::filesystem::path& file, const Picture* picture,
                     std::vector<Finding>& out)
{
    const std::string name = file.filename().string();
    const auto say = [&](const std::string& what) { out.push_back({row.scene, name + ": " + what}); };
    // Read outside the try block, because the handler needs the bytes to tell a missing report
    // from a malformed one.
    const std::string bytes = fileBytes(file);
    try {
        if (bytes.empty()) {
            // Thrown to share the handler below, which prints this text as it stands when the file
            // was empty.
            throw std::runtime_error(
                "missing: what the picture shows in front, its layout facts and its world "
                "are not known");
        }
        const kit::Json report = kit::Json::parse(bytes);
        const kit::Json& top = report.at("top");
        const std::string surface = top.at("surface").get<std::string>();
        const kit::Json& identifiers = top.at("identifiers");
        // The identifier is looked for only when the right surface is in front; on a wrong surface
        // its absence would say nothing new.
        if (surface != row.top.surface) {
            say("in front is the " + surface + " (" + joined(identifiers) + "), want the " + row.top.surface +
                (row.top.identifier.empty() ? "" : " with " + row.top.identifier));
        } else if (!row.top.identifier.empty() && std::find(identifiers.begin(), identifiers.end(),
                                                            row.top.identifier) == identifiers.end()) {
            say("the " + surface + " in front holds no " + row.top.identifier + " (it holds " +
                joined(identifiers) + ")");
        }
        // An empty expected text means the row asks for none; otherwise a part of the shown text
        // is enough.
        if (!row.top.text.empty() &&
            top.at("text").get<std::string>().find(row.top.text) == std::string::npos) {
            say("the " + surface + " in front does not show \"" + row.top.text + "\"");
        }
        for (const kit::Json& fact : report.at("layoutFacts")) {
            const std::string line = fact.at("line").get<std::string>();
            // A fact passes when the report marks it as allowed or when its line contains one of
            // the row's parts. An empty part would be found in every line and let all facts
            // through.
            const bool allowed =
                fact.at("allowed").get<bool>() ||
                std::any_of(row.allowedFacts.begin(), row.allowedFacts.end(),
                            [&](const std::string& part) { return line.find(part) != line.npos; });
            if (!allowed) {
                say(line);
            }
        }
        for (const std::string& line : textsOutOfLanguage(report, {})) {
            say(line);
        }
        if (row.world != ExpectedWorld::any) {
            const kit::Json& world = report.at("world");
            const kit::Json& drawn = world.at("drawn");
            // Compared with true rather than read as a bool, so a value of another type is
            // reported as not drawn.
            if (drawn != true) {
                say("the world beneath is not drawn (world.drawn=" + drawn.dump() + ")");
            }
            // The picture measures the planet only where the main window alone lies over it: on a rest
            // cover the aurora joins its outline, elsewhere panels and the window's shape cut it.
            const bool measure = row.world == ExpectedWorld::planet ||
                                 (row.world == ExpectedWorld::planetShown && surface != "cover");
            if (auto problem = planetReportProblem(world, picture, measure)) {
                say(*problem);
            }
        }
        if (row.galleryKeepsakes) {
            const kit::Json& world = report.at("world");
            const kit::Json ids = world.contains("keepsakes") ? world.at("keepsakes") : kit::Json::array();
            // The empty list is refused separately because all_of is true for it, and a world
            // without keepsakes does not show the gallery.
            const bool gallery = !ids.empty() && std::all_of(ids.begin(), ids.end(), [](const kit::Json& id) {
                return id.get<std::string>().starts_with(galleryIdPrefix);
            });
            if (!gallery) {
                say("the world shows the keepsakes " + (ids.empty() ? std::string("(none)") : joined(ids)) +
                    ", not the gallery's: a scene sent by another replaced it");
            }
        }
    } catch (const std::exception& error) {
        say(bytes.empty() ? std::string(error.what())
                          : std::string("not a scene report (") + error.what() + ")");
    }
    // Stands outside the try block, so the pixels are judged even when the report could not be
    // read.
    if ((row.world == ExpectedWorld::planet || row.world == ExpectedWorld::planetShown) && picture) {
        auto problem = planetProblem(picture->width, picture->height, picture->rgba);
        // A planetShown row accepts a planet whose outline is not round and fails only when none
        // is found. This is recognised by the opening words of planetProblem's message, so the two
        // must change together.
        if (problem && (row.world == ExpectedWorld::planet || problem->starts_with("no planet"))) {
            // Two extensions have to go: "idle.scene.json" becomes "idle.scene" and then
            // "idle.png", the picture the finding is about.
            out.push_back({row.scene, file.filename().replace_extension().replace_extension("png").string() +
                                          ": " + *problem});
        }
    }
}

} // namespace

// Judges the pixels alone, without a report; a result of none means a planet was found and its
// axes agree within planetAxesTolerance.
std::optional<std::string> planetProblem(int width, int height, const std::vector<std::uint8_t>& rgba)
{
    const auto planet = PlanetSilhouette::find(width, height, rgba);
    if (!planet) {
        return "no planet at the picture's centre: the world is not drawn";
    }
    char text[160];
    std::snprintf(text, sizeof text, "the planet is %.0f×%.0f pixels (width/height %.3f)", planet->width,
                  planet->height, planet->ratio());
    if (std::fabs(planet->ratio() - 1) > planetAxesTolerance) {
        return std::string(text) + ", its axes differ by more than 2 %: stretched";
    }
    return std::nullopt;
}

// Judges the planet mainly by the scene report. A missing report is a problem, while an
// undecodable picture merely drops the comparison of outlines.
std::optional<std::string> reportedPlanetProblem(const std::filesystem::path& sceneReport,
                                                 const std::filesystem::path& png, bool measure)
{
    const std::string bytes = fileBytes(sceneReport);
    if (bytes.empty()) {
        return sceneReport.filename().string() + ": missing";
    }
    const auto picture = decodePicture(fileBytes(png));
    try {
        const kit::Json report = kit::Json::parse(bytes);
        return planetReportProblem(report.at("world"), picture ? &*picture : nullptr, measure);
    } catch (const std::exception& error) {
        return sceneReport.filename().string() + ": not a scene report (" + error.what() + ")";
    }
}

std::optional<std::string> planetProblem(const std::filesystem::path& png)
{
    const auto picture = decodePicture(fileBytes(png));
    if (!picture) {
        return "no picture";
    }
    return planetProblem(picture->width, picture->height, picture->rgba);
}

// Returns the findings in the order they are met: those of the whole run first, then scene by
// scene in the order of expected. An empty result means every check passed.
std::vector<Finding> check(const std::vector<ExpectedScene>& expected, const std::filesystem::path& folder,
                           const std::string& prefix, const std::vector<std::string>& logLines)
{
    std::vector<Finding> out;
    const auto has = [&](const std::string& start) {
        return std::any_of(logLines.begin(), logLines.end(),
                           [&](const auto& l) { return l.starts_with(start); });
    };
    if (!has(std::string(tag) + "launch hideInterface=")) {
        // An empty scene name marks a finding about the run itself; describe gives these a heading
        // of their own.
        out.push_back({"", "no launch line"});
    }
    if (!has(std::string(tag) + "before scenes hideInterface=")) {
        out.push_back({"", "no before-scenes line"});
    }
    if (has(std::string(tag) + "quit did not complete")) {
        out.push_back({"", "the quit did not complete"});
    }
    // After lines in order: each expected scene's comes after the previous one's.
    std::size_t from = 0;
    for (const ExpectedScene& row : expected) {
        // The text after the scene's name is part of the match, so a scene "sea" does not pick up
        // the line of a scene "sea night".
        const std::string after = std::string(tag) + "after " + row.scene + " hideInterface=";
        std::vector<std::size_t> at;
        for (std::size_t i = 0; i < logLines.size(); ++i) {
            if (logLines[i].starts_with(after)) {
                at.push_back(i);
            }
        }
        // With no line or several there is no single position to compare, so order and phase are
        // left unchecked for this scene.
        if (at.size() != 1) {
            out.push_back({row.scene, "sorelle.log: " + std::to_string(at.size()) + " after lines, want 1"});
        } else {
            const std::string& line = logLines[at[0]];
            if (at[0] < from) {
                out.push_back({row.scene, "sorelle.log: after line out of order"});
            }
            from = std::max(from, at[0]);
            // The phase must close the line, with a space before its key, so a longer phase that
            // merely begins the same way does not match.
            if (!line.ends_with(" phase=" + row.phase)) {
                out.push_back({row.scene, "sorelle.log: " + line});
            }
        }
        for (const char* failure : {"no window for ", "no image for ", "capture encode failed for ",
                                    "capture write failed for ", "geometry report failed for "}) {
            const std::string named = std::string(tag) + failure + row.scene;
            for (const auto& line : logLines) {
                // The name must end the line or be followed by a colon; otherwise a failure of
                // "sea night" would be charged to "sea" too.
                if (line == named || line.starts_with(named + ":")) {
                    out.push_back({row.scene, "sorelle.log: " + line});
                }
            }
        }
        const auto png = folder / (prefix + row.scene + ".png");
        const auto picture = decodePicture(fileBytes(png));
        if (!picture) {
            out.push_back({row.scene, png.filename().string() + ": no picture"});
        } else {
            if (picture->width != row.width || picture->height != row.height) {
                out.push_back({row.scene, png.filename().string() + ": " + std::to_string(picture->width) +
                                              "×" + std::to_string(picture->height) + " pixels, want " +
                                              std::to_string(row.width) + "×" + std::to_string(row.height)});
            }
            if (flat(*picture)) {
                out.push_back({row.scene, png.filename().string() + ": one flat colour"});
            }
            // The world is drawn by then: the middle of the idle window is not the ground it fades in from.
            if (row.scene == "idle" && isInk(picture->at(picture->width / 2, picture->height / 2), 2)) {
                // The tolerance here is 2, not the header's 6: a dark but drawn pixel such as
                // rgb(12, 20, 26) lies 4 away in each channel and passes as world.
                out.push_back(
                    {row.scene, png.filename().string() + ": the world is not drawn in the middle"});
            }
        }
        // Skipped without a picture, whose absence is already a finding, so checkSceneFacts gets a
        // non-null picture from here.
        if (picture) {
            checkSceneFacts(row, folder / (prefix + row.scene + ".scene.json"), &*picture, out);
        }
        // The tools report is checked even when the picture is missing, since most of its facts do
        // not need one.
        if (row.toolsPage) {
            checkReport(row, folder / (prefix + row.scene + ".json"), picture ? &*picture : nullptr, out);
        }
    }
    return out;
}

// Groups the findings under one heading per scene. No findings give an empty text.
std::string describe(const std::vector<Finding>& findings)
{
    std::map<std::string, std::vector<std::string>> byScene;
    std::vector<std::string> order;
    for (const Finding& f : findings) {
        // The scenes are listed by first appearance because the map would sort them by name. The
        // test has to precede the insertion below, which creates the entry.
        if (!byScene.contains(f.scene)) {
            order.push_back(f.scene);
        }
        byScene[f.scene].push_back(f.problem);
    }
    std::ostringstream text;
    for (const auto& scene : order) {
        text << (scene.empty() ? std::string("the run failed:") : "scene '" + scene + "' failed its gate:")
             << "\n";
        for (const auto& problem : byScene[scene]) {
            text << "  " << problem << "\n";
        }
    }
    return text.str();
}

// A file that cannot be opened gives no lines, which check then reports as missing launch,
// before-scenes and after lines.
std::vector<std::string> readLines(const std::filesystem::path& file)
{
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

} // namespace acceptance_test

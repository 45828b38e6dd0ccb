/*
 * Checks an EEG run by joining two sources: the program's log says where the panel and the glyph
 * stood, in window points, and the pictures are then measured at those places. Three passes, over
 * the named scenes, the numbered panel composites and the timed watch, append to one list of
 * findings. A failed check adds a finding and the pass goes on, so one run reports as many
 * problems as it can. An empty list means the run passed.
 */
#include "acceptance/EEGAcceptanceCheck.hpp"

#include "helpers/PictureFile.hpp"
#include "helpers/PictureRegions.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <regex>

namespace acceptance_test {

namespace {

using picture_test::Colour;
using picture_test::PictureFile;
using picture_test::Region;

// The width in points of the windows checked here; regionOf divides by it, so a picture of a
// window of another width would be measured in the wrong places.
constexpr double windowWidth = 1360;

// A rectangle in window points. Read from the log, x and y may be negative, width and height may
// not.
struct Frame {
    double x = 0, y = 0, width = 0, height = 0;
};

// Reads the first "key=x,y,width,height" in a line: "panel=900,60,400,500" gives a frame at 900,60
// of 400 by 500. Anything but four whole numbers after the key gives none, which callers take as
// the element missing from the accessible tree. The key becomes part of the pattern, so it must be
// a plain word.
std::optional<Frame> frameIn(const std::string& line, const std::string& key)
{
    const std::regex pattern(key + "=(-?\\d+),(-?\\d+),(\\d+),(\\d+)");
    std::smatch m;
    if (!std::regex_search(line, m, pattern)) {
        return std::nullopt;
    }
    return Frame{std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])};
}

// A frame in window points as a region of a picture of the window at its pixel scale.
Region regionOf(const PictureFile& picture, const Frame& frame)
{
    // One scale serves both axes: a picture 2720 pixels wide gives 2, so a frame at 100,50 of 40
    // by 20 becomes 200,100 of 80 by 40. Fractions of a pixel are cut off.
    const double s = picture.width / windowWidth;
    return {int(frame.x * s), int(frame.y * s), int(frame.width * s), int(frame.height * s)};
}

// Pads to at least two digits, as the composites' file names have them: 7 becomes "07", 12 stays
// "12".
std::string twoDigits(int number)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02d", number);
    return text;
}

// The theme's panel colour in 8-bit sRGB: the panel's surface is drawn in it, opaque.
constexpr std::array<double, 3> panelColour{18 / 255.0, 27 / 255.0, 35 / 255.0};
// Four 8-bit steps, on the same 0 to 1 scale as the colour.
constexpr double panelTolerance = 4 / 255.0;

// The panel on top where the tree places it: its header strip between the title and the close button all
// the panel's own colour, and most of its area too (the rest is its content).
std::optional<std::string> panelProblem(const PictureFile& picture, const Frame& panel)
{
    const Region whole = regionOf(picture, panel);
    // For a panel 400 points wide at x 900 the strip runs from 1080 to 1160, starting 4 points
    // below the top edge and 8 high.
    const Region header =
        regionOf(picture, {panel.x + panel.width * 0.45, panel.y + 4, panel.width * 0.2, 8});
    const auto surface = [&](const Region& r) {
        return picture_test::nearShare(picture, picture.width, picture.height, r, panelColour,
                                       panelTolerance);
    };
    // The strip is tested first and strictly, since no content belongs there; the whole panel
    // below needs only half its area in the colour.
    if (surface(header) < 0.98) {
        return "the panel's header is not the panel's colour (" +
               picture_test::describe(picture, picture.width, picture.height, header) + ")";
    }
    if (surface(whole) < 0.5) {
        return "the panel's area is not mostly the panel's colour (" +
               picture_test::describe(picture, picture.width, picture.height, whole) + ")";
    }
    return std::nullopt;
}

// What a scene's picture must show of EEG mode: the panel open or not, and the glyph's colour class.
struct SceneRule {
    const char* scene;
    // When true only the panel is measured and hues is not read, so an empty list there asks
    // nothing of the glyph.
    bool panel;
    /// The glyph's main hue is one of these; empty: the glyph shows none of EEG mode's active colours.
    std::vector<Colour> hues;
};

// Looked for one by one where a rule has no hues; each that covers more than 3 % of the glyph's
// frame is a finding of its own.
const std::vector<Colour> activeColours{Colour::violet, Colour::cyan, Colour::teal};

// The facts line the scene printed just before its picture.
const std::string* factsOf(const std::vector<std::string>& log, const std::string& scene)
{
    // Ending the start in " panel=" keeps "eeg-popover" from also matching the lines of
    // "eeg-popover-hover".
    const std::string start = "EEGAcceptance: " + scene + " panel=";
    const std::string* found = nullptr;
    for (const std::string& line : log) {
        if (line.starts_with(start)) {
            // No break, so the last such line wins when a scene printed several. The pointer leads
            // into the log and holds only while that is unchanged.
            found = &line;
        }
    }
    return found;
}

// Takes each scene's frames from its facts line and measures its picture there; a scene lacking
// either one gets a single finding and is passed over.
void checkScenes(const std::filesystem::path& folder, const std::string& prefix,
                 const std::vector<std::string>& log, std::vector<Finding>& out)
{
    // Off: the muted glyph; the headband found and linking: the live link's cyan; calibrating: the sea's
    // wave with the cyan progress; the synthetic preview: violet;
    // the panel opened over the preview and left open while it ends.
    const std::vector<SceneRule> rules{
        {"eeg-off", false, {}},
        {"eeg-start", false, {Colour::cyan}},
        {"eeg-connect", false, {Colour::cyan}},
        {"eeg-calibrate", false, {Colour::teal, Colour::cyan}},
        {"eeg-stop", false, {}},
        {"eeg-synthetic", false, {Colour::violet}},
        {"eeg-popover", true, {}},
        {"eeg-synthetic-end", true, {}},
    };
    for (const SceneRule& rule : rules) {
        const auto file = folder / (prefix + rule.scene + ".png");
        const auto picture = picture_test::readPicture(file);
        const std::string* facts = factsOf(log, rule.scene);
        if (!picture || !facts) {
            out.push_back({rule.scene, file.filename().string() +
                                           (picture ? ": no line of the EEG views" : ": no picture")});
            continue;
        }
        const auto say = [&](const std::string& what) {
            out.push_back({rule.scene, file.filename().string() + ": " + what + " (" + *facts + ")"});
        };
        const auto panel = frameIn(*facts, "panel");
        if (rule.panel) {
            if (!panel) {
                say("the panel is not in the window's accessible tree");
            } else if (auto problem = panelProblem(*picture, *panel)) {
                say(*problem);
            }
            continue;
        }
        // An open panel does not end the scene's checks: the glyph is still measured, so both
        // problems can be reported.
        if (panel) {
            say("the panel is open");
        }
        const auto glyph = frameIn(*facts, "glyph");
        if (!glyph) {
            say("the glyph is not in the window's accessible tree");
            continue;
        }
        const Region at = regionOf(*picture, *glyph);
        const std::string seen = picture_test::describe(*picture, picture->width, picture->height, at);
        if (rule.hues.empty()) {
            for (const Colour colour : activeColours) {
                if (picture_test::share(*picture, picture->width, picture->height, at, colour) > 0.03) {
                    say("the glyph shows " + picture_test::toString(colour) + ": " + seen);
                }
            }
        } else {
            const auto hue = picture_test::mainHue(*picture, picture->width, picture->height, at, 12);
            // Any one of the rule's hues will do, so calibrating passes on teal or cyan; a glyph
            // with no main hue fails.
            if (!hue || std::find(rule.hues.begin(), rule.hues.end(), *hue) == rule.hues.end()) {
                say("the glyph's colour is " + (hue ? picture_test::toString(*hue) : std::string("none")) +
                    ": " + seen);
            }
        }
    }
}

// Expects one composite for each panel scene the log reports, numbered from 1 without gaps, each
// with a line of the model's state and the panel drawn where the log places it.
void checkComposites(const std::filesystem::path& folder, const std::string& prefix,
                     const std::vector<std::string>& log, std::vector<Finding>& out)
{
    const auto panelScenes = std::count_if(log.begin(), log.end(), [](const std::string& line) {
        // The " hideInterface=" after the name keeps the first test from taking in the hover
        // scene, which the second counts.
        return line.starts_with("ShellAcceptance: after eeg-popover hideInterface=") ||
               line.starts_with("ShellAcceptance: after eeg-popover-hover hideInterface=");
    });
    // One turn more than there are scenes: with two, the turns 1 and 2 check composites and turn 3
    // only makes sure that no file numbered 03 exists.
    for (int n = 1; n <= int(panelScenes) + 1; ++n) {
        const std::string name = prefix + "eeg-popover-composite-" + twoDigits(n) + ".png";
        const auto file = folder / name;
        if (n > panelScenes) {
            if (std::filesystem::exists(file)) {
                out.push_back({"eeg-popover", name + ": more composites than panel scenes"});
            }
            break;
        }
        const auto stated = std::find_if(log.begin(), log.end(), [&](const std::string& line) {
            return line.starts_with("ShellAcceptance: " + name + " eeg=");
        });
        if (stated == log.end()) {
            // A missing or wrong state line does not skip the picture, which is still checked
            // below.
            out.push_back({"eeg-popover", name + ": no line of the model's state"});
        } else if (!stated->ends_with(" windowVisible=true")) {
            out.push_back({"eeg-popover", *stated});
        }
        const auto facts = std::find_if(log.begin(), log.end(), [&](const std::string& line) {
            return line.starts_with("EEGAcceptance: " + name + " panel=");
        });
        const auto picture = picture_test::readPicture(file);
        if (!picture) {
            out.push_back({"eeg-popover", name + ": no picture"});
            continue;
        }
        const auto panel = facts == log.end() ? std::nullopt : frameIn(*facts, "panel");
        if (!panel) {
            out.push_back({"eeg-popover", name + ": the panel is not in the window's accessible tree"});
        } else if (auto problem = panelProblem(*picture, *panel)) {
            out.push_back({"eeg-popover", name + ": " + *problem});
        }
    }
}

void checkWatch(const std::filesystem::path& folder, const std::string& prefix,
                const std::vector<std::string>& log, int seconds, std::vector<Finding>& out)
{
    // The groups are the file name, the picture's number, the second it was taken and the state.
    // The whole line must match, and the prefix is read as part of the pattern.
    const std::regex taken("EEGAcceptance: (" + prefix + "eeg-watch-(\\d{3})-(\\d{4})s\\.jpg) state=(.+)");
    int attempts = 0;
    // Below any real second, so a first picture at second 0 is in order.
    int lastSecond = -1;
    std::string lastState;
    for (const std::string& line : log) {
        std::smatch m;
        if (!std::regex_match(line, m, taken)) {
            continue;
        }
        ++attempts;
        const int number = std::stoi(m[2]);
        const int second = std::stoi(m[3]);
        const std::string name = m[1];
        // Numbers must run on from 1: if 003 follows 001, the second line is reported as attempt
        // 3, want 2.
        if (number != attempts) {
            out.push_back({"eeg-watch", name + ": attempt " + std::to_string(number) + ", want " +
                                            std::to_string(attempts)});
        }
        // Two pictures may share a second, but none may be taken at the end itself: in a watch of
        // 45 s, 44 passes and 45 does not.
        if (second < lastSecond || second >= seconds) {
            out.push_back({"eeg-watch", name + ": taken at " + std::to_string(second) + " s"});
        }
        // An unchanged state waits out the interval before its next picture.
        if (attempts > 1 && m[4] == lastState && second - lastSecond < 29) {
            out.push_back({"eeg-watch", name + ": the state " + lastState + " again after " +
                                            std::to_string(second - lastSecond) + " s"});
        }
        // Kept before the picture is read, so a missing file does not upset the timing check of
        // the next line.
        lastSecond = second;
        lastState = m[4];
        const auto picture = picture_test::readPicture(folder / name);
        if (!picture) {
            out.push_back({"eeg-watch", name + ": no picture"});
        } else if (picture_test::share(*picture, picture->width, picture->height,
                                       {0, 0, picture->width, picture->height}, Colour::dark) > 0.999) {
            out.push_back({"eeg-watch", name + ": a dark picture"});
        }
    }
    // A steady state is photographed again every 30 s: at least at the start and once half a minute on.
    const int least = seconds / 30 + 1;
    // With whole-number division a watch of 45 s needs 45 / 30 + 1 = 2 pictures, one of 60 s needs
    // 3.
    if (attempts < least) {
        out.push_back(
            {"eeg-watch", std::to_string(attempts) + " pictures, want at least " + std::to_string(least)});
    }
    // The closing line must match exactly, so the program's own count has to equal the lines
    // counted here, as in "watch finished after 45 s, 2 images".
    const std::string finished = "EEGAcceptance: watch finished after " + std::to_string(seconds) + " s, " +
                                 std::to_string(attempts) + " images";
    if (std::find(log.begin(), log.end(), finished) == log.end()) {
        out.push_back({"eeg-watch", "no line \"" + finished + "\""});
    }
}

} // namespace

std::vector<Finding> checkEEG(const std::filesystem::path& folder, const std::string& prefix,
                              const std::vector<std::string>& logLines, int watchSeconds)
{
    std::vector<Finding> out;
    checkScenes(folder, prefix, logLines, out);
    checkComposites(folder, prefix, logLines, out);
    checkWatch(folder, prefix, logLines, watchSeconds, out);
    return out;
}

} // namespace acceptance_test

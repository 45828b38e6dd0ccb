// The eeg list's checker on folders made here: one that passes, and one row per way the EEG pictures or the
// watch can be wrong, each named in the findings.
#include "acceptance/EEGAcceptanceCheck.hpp"
#include "kit/ui/Graphics.hpp"
#include "kit_foundation/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <optional>

namespace {

using testing_support::TemporaryFolder;

// Builds a complete, passing eeg folder and its log on disk, runs the checker over both, and then
// spoils one thing at a time to see that the checker names it. The pictures are drawn from these
// colours and the rectangles below, while the log lines state the same rectangles as text, so the
// two descriptions of the window have to agree. Each test makes its own folder, and only the
// encoded pictures are shared between them.
const kit::Color eegGround = kit::Color::rgb(0.031, 0.061, 0.087);
const kit::Color panelColour = kit::Color::rgb(18 / 255.0, 27 / 255.0, 35 / 255.0);
const kit::Color muted = kit::Color::rgb(0.58, 0.68, 0.71);
const kit::Color sea = kit::Color::rgb(0.57, 0.82, 0.76);
const kit::Color violet = kit::Color::rgb(0.68, 0.58, 0.98);
const kit::Color cyan = kit::Color::rgb(0.42, 0.84, 0.96);

const kit::Rect glyph{1292, 803, 34, 34};
const kit::Rect panel{1004, 324, 340, 520};
// The numbers repeat the glyph rectangle above, and those in the next string the panel's. Move a
// rectangle and its text together, or the log will describe another place than the picture shows.
const std::string glyphFacts = "panel=none glyph=1292,803,34,34 glyphWord=w";
const std::string panelFacts = "panel=1004,324,340,520 glyph=none glyphWord=";

// The window over the ink ground, with the glyph as a ring of its colour, or the panel's surface with a line
// of content.
std::string window(std::optional<kit::Color> ring, bool withPanel)
{
    // Each picture is made once: the folders of the table share them.
    static std::map<std::pair<std::optional<std::array<double, 3>>, bool>, std::string> made;
    // A map key needs an ordering, which pair, optional and array supply, so the colour goes in as
    // its three components. An absent ring is a key of its own, distinct from any colour.
    const auto key = std::make_pair(
        ring ? std::optional(std::array<double, 3>{ring->red, ring->green, ring->blue}) : std::nullopt,
        withPanel);
    if (const auto found = made.find(key); found != made.end()) {
        return found->second;
    }
    const auto image = kit::Graphics::drawImage({1360, 860}, 1, [&](kit::Canvas& canvas) {
        const kit::Rect all{0, 0, 1360, 860};
        canvas.fill(kit::Path::rect(all), kit::Paint(eegGround), all);
        if (ring) {
            // The inset of 6 on each side leaves a 22 by 22 square of colour inside the 34 by 34
            // glyph.
            canvas.fill(kit::Path::rect(glyph.insetBy(6, 6)), kit::Paint(*ring), glyph);
        }
        // Painted after the ring on purpose: the panel spans x 1004 to 1344 and y 324 to 844,
        // which contains the whole glyph, so an open panel hides the ring whatever its colour.
        if (withPanel) {
            canvas.fill(kit::Path::rect(panel), kit::Paint(panelColour), panel);
            const kit::Rect line{panel.x + 20, panel.y + 60, 200, 12};
            canvas.fill(kit::Path::rect(line), kit::Paint(kit::Color::white()), line);
        }
    });
    return made[key] = kit::Graphics::encodePNG(*image);
}

// Holds the pictures and the log lines of one run; the constructor fills both with a passing run,
// and a test may then alter either before asking for the findings.
struct EEGFolder {
    TemporaryFolder folder;
    std::vector<std::string> log;

    void scene(const std::string& name, const std::string& facts, const std::string& png)
    {
        // The prefix is added to the file name only: scene "eeg-off" is logged under that name but
        // saved as eeg-eeg-off.png.
        TemporaryFolder::write(folder / ("eeg-" + name + ".png"), png);
        log.push_back("EEGAcceptance: " + name + " " + facts);
        log.push_back("ShellAcceptance: after " + name + " hideInterface=false phase=idle");
    }
    void composite(int n, const std::string& png)
    {
        // The single leading zero gives the two-digit number only for n from 1 to 9.
        const std::string name = "eeg-eeg-popover-composite-0" + std::to_string(n) + ".png";
        TemporaryFolder::write(folder / name, png);
        log.push_back("ShellAcceptance: " + name +
                      " eeg=w muse=idle policy=eeg router=previewEEG presence=true windowVisible=true");
        log.push_back("EEGAcceptance: " + name + " " + panelFacts);
    }
    void watched(const std::string& file, const std::string& state)
    {
        TemporaryFolder::write(folder / file, window(muted, true));
        log.push_back("EEGAcceptance: " + file + " state=" + state);
    }

    // Every scene, composite and watch picture as the list leaves them when all is well.
    EEGFolder()
    {
        EEGFolder& f = *this;
        f.scene("eeg-off", glyphFacts, window(muted, false));
        f.scene("eeg-start", glyphFacts, window(cyan, false));
        f.scene("eeg-connect", glyphFacts, window(cyan, false));
        f.scene("eeg-calibrate", glyphFacts, window(sea, false));
        f.scene("eeg-stop", glyphFacts, window(muted, false));
        f.scene("eeg-synthetic", glyphFacts, window(violet, false));
        f.scene("eeg-popover", panelFacts, window(std::nullopt, true));
        f.composite(1, window(std::nullopt, true));
        // The panel is still open here, yet no composite follows; the composites belong to the two
        // popover scenes, before and after this one.
        f.scene("eeg-synthetic-end", panelFacts, window(std::nullopt, true));
        f.scene("eeg-popover-hover", panelFacts, window(std::nullopt, true));
        f.composite(2, window(std::nullopt, true));
        f.watched("eeg-eeg-watch-001-0000s.jpg", "off");
        f.watched("eeg-eeg-watch-002-0030s.jpg", "off");
        // Must stay the last line: one row of the table removes it with pop_back, and another
        // inserts just before it. Its 45 s matches the watch length passed in findings(), and its
        // 2 the pictures above.
        f.log.push_back("EEGAcceptance: watch finished after 45 s, 2 images");
    }
    std::string findings() const
    {
        // The check runs afresh on each call, so it sees whatever was changed in the folder or log
        // since the constructor.
        return acceptance_test::describe(acceptance_test::checkEEG(folder.path(), "eeg-", log, 45));
    }
};

TEST(EEGAcceptanceCheck, APassingFolderHasNoFindings)
{
    EXPECT_EQ(EEGFolder().findings(), "");
}

TEST(EEGAcceptanceCheck, EachWrongPictureOrWatchIsNamed)
{
    // One way to go wrong: spoil alters a passing folder, and finding is a piece of text the
    // findings must then contain.
    struct Row {
        const char* what;
        std::function<void(EEGFolder&)> spoil;
        const char* finding;
    };
    const Row rows[] = {
        {"a blank composite",
         [](EEGFolder& f) {
             TemporaryFolder::write(f.folder / "eeg-eeg-popover-composite-01.png",
                                    window(std::nullopt, false));
         },
         "eeg-eeg-popover-composite-01.png: the panel's header is not the panel's colour"},
        {"a composite too many",
         [](EEGFolder& f) {
             // Only the picture is added, with no log line, making three composites for two
             // popover scenes.
             TemporaryFolder::write(f.folder / "eeg-eeg-popover-composite-03.png",
                                    window(std::nullopt, true));
         },
         "more composites than panel scenes"},
        {"the preview's glyph in the sea's colour",
         [](EEGFolder& f) { TemporaryFolder::write(f.folder / "eeg-eeg-synthetic.png", window(sea, false)); },
         "the glyph's colour is teal"},
        {"the off glyph in violet",
         [](EEGFolder& f) { TemporaryFolder::write(f.folder / "eeg-eeg-off.png", window(violet, false)); },
         "the glyph shows violet"},
        {"a blank picture where the panel stays open",
         [](EEGFolder& f) {
             TemporaryFolder::write(f.folder / "eeg-eeg-synthetic-end.png", window(std::nullopt, false));
         },
         "eeg-eeg-synthetic-end.png: the panel's header is not the panel's colour"},
        {"the panel missing from the tree",
         [](EEGFolder& f) {
             // Replaces whole lines that match exactly, so this text must equal what scene() logs;
             // the hover scene's line differs and keeps its panel.
             std::replace(f.log.begin(), f.log.end(), "EEGAcceptance: eeg-popover " + panelFacts,
                          "EEGAcceptance: eeg-popover " + glyphFacts);
         },
         "the panel is not in the window's accessible tree"},
        {"a steady state photographed again at once",
         [](EEGFolder& f) {
             // Goes in before the closing count. The previous picture shows off at 30 s and this
             // one at 31 s, hence the 1 s in the finding.
             f.log.insert(f.log.end() - 1, "EEGAcceptance: eeg-eeg-watch-003-0031s.jpg state=off");
             TemporaryFolder::write(f.folder / "eeg-eeg-watch-003-0031s.jpg", window(muted, true));
         },
         "the state off again after 1 s"},
        {"no closing count", [](EEGFolder& f) { f.log.pop_back(); },
         "no line \"EEGAcceptance: watch finished after 45 s, 2 images\""},
    };
    for (const Row& row : rows) {
        // A new folder for each row keeps one row's damage out of the next; the picture cache in
        // window() spares drawing them again.
        EEGFolder f;
        row.spoil(f);
        // Looks for the text anywhere in the findings, so a row still passes when its change
        // brings further findings along.
        EXPECT_NE(f.findings().find(row.finding), std::string::npos) << row.what << ":\n" << f.findings();
    }
}

} // namespace

// The tools panel's glyphs are all drawn by our own symbol table, and its screens are photographed in
// Chinese and English (test-output/tools-panel/) for review.
#include "ToolsHarness.hpp"

#include "kit/ui/Graphics.hpp"
#include "kit/ui/Symbols.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include "TestPaths.hpp"

using tools_test::ToolsHarness;

namespace {

// Guards how the tools panel looks, in two parts that share no state. The first looks up a
// hand-kept list of symbol names in the symbol table and draws nothing. The second walks the
// running program through its pages and saves a PNG at each stop; it fails when a page can't be
// reached or an image can't be made or written, and compares no pixels.
TEST(ToolsPanelGlyphs, EverySymbolThePanelNamesHasADrawing)
{
    // The list is not read from the panel, so a symbol newly used there is checked only once its
    // name is added here.
    const std::vector<std::string> names{"ellipsis",
                                         "xmark",
                                         "cloud.sun.fill",
                                         "leaf.fill",
                                         "cube.transparent",
                                         "sparkles",
                                         "speaker.wave.3.fill",
                                         "speaker.slash.fill",
                                         "camera.viewfinder",
                                         "moon.fill",
                                         "pianokeys",
                                         "square.stack.3d.up.fill",
                                         "gift.fill",
                                         "waveform.path.ecg",
                                         "hammer",
                                         "chevron.up",
                                         "chevron.down",
                                         "chevron.right",
                                         "chevron.left",
                                         "info.circle",
                                         "star.fill",
                                         "checkmark.seal.fill",
                                         "cup.and.saucer.fill",
                                         "figure.walk",
                                         "figure.mind.and.body",
                                         "moon.stars.fill",
                                         "smoke.fill",
                                         "arrow.triangle.2.circlepath",
                                         "sun.max.fill",
                                         "cloud.fog.fill",
                                         "cloud.fill",
                                         "cloud.drizzle.fill",
                                         "cloud.bolt.rain.fill",
                                         "cloud.snow.fill",
                                         "sunset.fill",
                                         "clock",
                                         "bolt.fill",
                                         "forward.end.fill",
                                         "globe.asia.australia.fill",
                                         "speaker.wave.2.fill",
                                         "cloud",
                                         "viewfinder"};
    for (const auto& name : names) {
        EXPECT_TRUE(kit::Symbols::exists(name)) << name;
    }
}

// The assertions return from this helper alone: after a failed picture the calling test goes on to
// the next one. An existing picture of the same name is the one replaced, as the path depends only
// on the name.
void shoot(ToolsHarness& h, const std::string& name)
{
    const auto folder = std::filesystem::path(SORELLE_TEST_OUTPUT) / "tools-panel";
    std::filesystem::create_directories(folder);
    h.advance(2); // the tiles' entrance has played
    auto image = h.window().render(1);
    ASSERT_TRUE(image);
    const auto path = folder / (name + ".png");
    ASSERT_TRUE(kit::Graphics::writePNG(*image, path.string())) << path;
}

TEST(ToolsPanelPictures, TheLauncherAndEachPageInChineseAndEnglish)
{
    struct Language {
        const char* lang;
        const char* tag;
        const char* weather;
        const char* life;
    };
    for (const Language& l :
         {Language{"zh_CN.UTF-8", "zh", "天气", "生命"}, Language{"en_US.UTF-8", "en", "Weather", "Life"}}) {
        // A new program for each language, so nothing opened or switched on in the Chinese round
        // carries over to the English one.
        ToolsHarness h(l.lang);
        h.resize({1000, 700});
        h.openTools();
        shoot(h, std::string("launcher-wide-") + l.tag);
        // The instrument brings up the launcher's hint and the developer switch brings up the
        // footer, so both are set before the footer is clicked and the picture taken.
        h.model().worldInstrumentEnabled = true;
        h.model().developerToolsVisible = true;
        h.click(h.inSight(h.need("developerToolsFooter"), [&h] { return h.find("developerToolsFooter"); }));
        shoot(h, std::string("launcher-developer-hint-") + l.tag);
        h.click(h.need("closeToolsPanel"));
        // A width of 800 falls under the 820 at which the wide layout begins, so this launcher
        // includes the compact window's extra section.
        h.resize({800, 600});
        h.openTools();
        shoot(h, std::string("launcher-compact-") + l.tag);
        h.clickText(l.weather);
        shoot(h, std::string("weather-") + l.tag);
        // Reopening returns to the launcher, where the life tile is; the weather page would not
        // offer it.
        h.click(h.need("closeToolsPanel"));
        h.openTools();
        h.clickText(l.life);
        shoot(h, std::string("life-") + l.tag);
    }
}

} // namespace

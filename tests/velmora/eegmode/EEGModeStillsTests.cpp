// Pictures of EEG mode's pieces in each state, in Chinese and English, written under the build folder
// for a person to look over: the glyph at both sizes, the label pill, the step track, the head map and
// the panel. Each picture must show something on the ground it is drawn on.
#include "helpers/ImageRegions.hpp"
#include "kit/ui/Graphics.hpp"
#include "velmora/KitHarness.hpp"
#include "velmora/eegmode/EEGHeadMap.hpp"
#include "velmora/eegmode/EEGModeGlyphCanvas.hpp"
#include "velmora/eegmode/EEGModeLabelPill.hpp"
#include "velmora/eegmode/EEGModePalette.hpp"
#include "velmora/eegmode/EEGModePopoverContent.hpp"
#include "velmora/eegmode/EEGStepTrack.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "TestPaths.hpp"

namespace {

using namespace velmora;
using tessavin::EEGModeSource;
using tessavin::EEGModeState;
using tessavin::EEGModeStatus;
using tessavin::EEGSignalIssue;
using tessavin::EEGUnavailableReason;
using tessavin::PhysiologyContact;
using tessavin::PhysiologyTrend;
using Kind = EEGModeState::Kind;

struct Shown {
    const char* name;
    EEGModeStatus status;
};

std::vector<Shown> everyState()
{
    const EEGModeStatus::Contact touching{PhysiologyContact::good, PhysiologyContact::fair,
                                          PhysiologyContact::poor, PhysiologyContact::good};
    auto on = [&](EEGModeState state, EEGModeSource source = EEGModeSource::live, bool responding = false) {
        return EEGModeStatus(state, true, responding, source, touching);
    };
    return {
        {"off", EEGModeStatus::off()},
        {"no-bridge", on(EEGModeState::plain(Kind::noBridge))},
        {"scanning", on(EEGModeState::plain(Kind::scanning))},
        {"choosing", on(EEGModeState::choosingDevice(2))},
        {"connecting", on(EEGModeState::plain(Kind::connecting))},
        {"signal-contact", on(EEGModeState::signal(EEGSignalIssue::contact))},
        {"needs-baseline", on(EEGModeState::plain(Kind::needsBaseline))},
        {"calibrating", on(EEGModeState::calibrating(12))},
        {"ready", on(EEGModeState::plain(Kind::ready))},
        {"live", on(EEGModeState::live(PhysiologyTrend::higher, PhysiologyTrend::similar),
                    EEGModeSource::live, true)},
        {"synthetic", on(EEGModeState::synthetic(0.6), EEGModeSource::synthetic, true)},
        {"recovering", on(EEGModeState::plain(Kind::recovering))},
        {"disconnected", on(EEGModeState::plain(Kind::disconnected))},
        {"unavailable", on(EEGModeState::unavailable(EEGUnavailableReason::bridgeFailed))},
    };
}

std::filesystem::path folder(const std::string& lang)
{
    const auto path = std::filesystem::path(SORELLE_TEST_OUTPUT) / "eeg-mode" / lang;
    std::filesystem::create_directories(path);
    return path;
}

/// How many sampled pixels are drawn and differ from the ink ground: a picture of nothing has none.
int marked(const kit::Image& image)
{
    int count = 0;
    for (int y = 0; y < image.pixelHeight(); y += 2) {
        for (int x = 0; x < image.pixelWidth(); x += 2) {
            const kit::Color c = image.pixel(x, y);
            if (c.alpha > 0.1 && !kit_harness::near(c, DazirTheme::ink(), 0.04)) {
                ++count;
            }
        }
    }
    return count;
}

void keep(const std::shared_ptr<kit::Image>& image, const std::filesystem::path& path)
{
    ASSERT_TRUE(image);
    EXPECT_GT(marked(*image), 0) << path << " shows nothing";
    ASSERT_TRUE(kit::Graphics::writePNG(*image, path.string())) << path;
}

class EEGModeStills : public testing::TestWithParam<const char*> {};

TEST_P(EEGModeStills, EveryPieceInEveryStateIsDrawn)
{
    const std::string lang = GetParam();
    kit_harness::Language language(lang == "zh" ? "zh_CN.UTF-8" : "en_US.UTF-8", L10n::catalog());
    const auto out = folder(lang);
    for (const Shown& shown : everyState()) {
        SCOPED_TRACE(shown.name);
        const std::string name = shown.name;
        // The glyph wears its state's colour: the muted grey of off without any hue, otherwise a fair part of
        // it in its state's hue (the sea, the live cyan, the preview's violet, amber for a signal to mend,
        // rose for a link lost) beside the progress or aurora it may carry.
        const kit::Color tint = EEGModePalette::tint(shown.status);
        const picture_test::Colour tintClass = picture_test::classify(tint.red, tint.green, tint.blue);
        for (double size : {34.0, 28.0}) {
            const auto glyph = kit::Graphics::drawImage({size, size}, 4, [&](kit::Canvas& canvas) {
                EEGModeGlyphCanvas(shown.status, size, 0.4, false).draw(canvas, {0, 0, size, size});
            });
            keep(glyph, out / ("glyph-" + name + "-" + std::to_string(int(size)) + ".png"));
            ASSERT_TRUE(glyph);
            const kit::Rect whole = picture_test::everywhere(*glyph);
            if (picture_test::isHue(tintClass)) {
                EXPECT_GE(picture_test::share(*glyph, whole, tintClass), 0.02)
                    << picture_test::toString(tintClass) << ": " << picture_test::describe(*glyph, whole);
            } else {
                const int least = glyph->pixelWidth() * glyph->pixelHeight() / 50;
                EXPECT_EQ(picture_test::mainHue(*glyph, whole, least), std::nullopt)
                    << picture_test::describe(*glyph, whole);
            }
        }
        kit_harness::Stage pill([&] { return EEGModeLabelPill(shown.status); }, {260, 40}, true);
        keep(pill.render(2), out / ("pill-" + name + ".png"));
        kit_harness::Stage track([&] { return EEGStepTrack{shown.status}.view(); }, {320, 64}, true);
        keep(track.render(2), out / ("step-track-" + name + ".png"));
        kit_harness::Stage head([&] { return EEGHeadMap{shown.status, 0.6}.view(); }, {200, 150}, true);
        keep(head.render(2), out / ("head-map-" + name + ".png"));

        EEGModePopoverContent content;
        content.status = shown.status;
        content.devices = {{"A1", "Muse-0A1F"}, {"B2", "Muse-22B0"}};
        content.battery = 80;
        content.animated = false;
        content.width = 340;
        content.perform = [](const EEGModeAction&) {};
        kit_harness::Stage panel([&] { return content.body(); }, {340, 760}, true);
        keep(panel.render(2), out / ("panel-" + name + ".png"));
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, EEGModeStills, testing::Values("zh", "en"));

} // namespace

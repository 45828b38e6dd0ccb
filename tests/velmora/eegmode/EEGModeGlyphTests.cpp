#include "kit/ui/Graphics.hpp"
#include "velmora/KitHarness.hpp"
#include "velmora/eegmode/EEGModeLiveStatus.hpp"
#include "velmora/eegmode/EEGModeGlyph.hpp"
#include "velmora/eegmode/EEGModeGlyphCanvas.hpp"
#include "velmora/eegmode/EEGModePalette.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <gtest/gtest.h>
#include <numbers>

namespace {

using namespace velmora;
using kit_harness::near;
using kit_harness::over;
using tessavin::EEGModeSource;
using tessavin::EEGModeState;
using tessavin::EEGModeStatus;
using tessavin::PhysiologyContact;
using Kind = EEGModeState::Kind;

constexpr double glyphScale = 4;

using eeg_test::shown;

/// One frame of a glyph of `size` points drawn alone on a clear ground.
std::shared_ptr<kit::Image> frame(const EEGModeStatus& status, double size, double time,
                                  bool emphasized = false)
{
    return kit::Graphics::drawImage({size, size}, glyphScale, [&](kit::Canvas& canvas) {
        EEGModeGlyphCanvas(status, size, time, emphasized).draw(canvas, {0, 0, size, size});
    });
}

kit::Point onRing(double size, double degrees)
{
    const double r = EEGModeGlyphCanvas::radius(size);
    const double a = degrees * std::numbers::pi / 180;
    return {size / 2 + r * std::cos(a), size / 2 + r * std::sin(a)};
}

/// How many whole degrees of `from` … `to` show the colour at nearly full strength on the ring.
int litDegrees(const kit::Image& image, double size, double from, double to, kit::Color colour)
{
    int lit = 0;
    for (double a = from; a <= to; a += 1) {
        const kit::Point p = onRing(size, a);
        const kit::Color c = image.pixelAt(p.x, p.y);
        if (c.alpha > 0.9 && near(c, colour, 0.08)) {
            ++lit;
        }
    }
    return lit;
}

TEST(EEGModeGlyph, ContactDotsSitOnTheRingInTheirElectrodesColours)
{
    const double size = 40;
    const auto contact = EEGModeStatus::Contact{PhysiologyContact::good, PhysiologyContact::fair,
                                                PhysiologyContact::poor, PhysiologyContact::unknown};
    const auto image =
        frame(shown(EEGModeState::signal(tessavin::EEGSignalIssue::contact), contact), size, 0);
    const kit::Color dim = over(DazirTheme::muted().opacity(0.55), DazirTheme::ink());
    struct Dot {
        double angle;
        kit::Color colour;
    } dots[] = {
        {165, DazirTheme::sea()}, {-125, EEGModePalette::fair()}, {-55, EEGModePalette::rose()}, {15, dim}};
    for (const Dot& dot : dots) {
        SCOPED_TRACE(dot.angle);
        const kit::Point p = onRing(size, dot.angle);
        const kit::Color seen = image->pixelAt(p.x, p.y);
        EXPECT_TRUE(near(seen, dot.colour, 0.03)) << kit_harness::describe(seen);
    }
    // No entries at all: four dim dots.
    EEGModeStatus empty = shown(EEGModeState::signal(tessavin::EEGSignalIssue::contact));
    const auto dimImage = frame(empty, size, 0);
    for (const Dot& dot : dots) {
        const kit::Point p = onRing(size, dot.angle);
        EXPECT_TRUE(near(dimImage->pixelAt(p.x, p.y), dim, 0.03)) << dot.angle;
    }
}

TEST(EEGModeGlyph, TheBaselineArcGrowsClockwiseFromTwelveOClock)
{
    const double size = 40;
    struct Row {
        double seconds;
        bool rightLit; // 3 o'clock, in the cyan end of the gradient
        bool leftLit;  // 9 o'clock, in the sea end
    } rows[] = {{0, false, false}, {16, true, false}, {40, true, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.seconds);
        const auto image = frame(shown(EEGModeState::calibrating(row.seconds)), size, 0);
        EXPECT_EQ(litDegrees(*image, size, -5, 5, EEGModePalette::cyan()) > 5, row.rightLit);
        EXPECT_EQ(litDegrees(*image, size, 175, 185, DazirTheme::sea()) > 5, row.leftLit);
    }
    // Half a baseline ends at 6 o'clock: nothing lit a little past it.
    const auto half = frame(shown(EEGModeState::calibrating(16)), size, 0);
    EXPECT_EQ(litDegrees(*half, size, 110, 170, DazirTheme::sea()), 0);
    // Between the ends the stroke takes the gradient's colour where it passes.
    const double u = (std::cos(std::numbers::pi / 4) + 1) / 2;
    const kit::Color sea = DazirTheme::sea();
    const kit::Color cyan = EEGModePalette::cyan();
    const kit::Color between =
        kit::Color::rgb(sea.red + (cyan.red - sea.red) * u, sea.green + (cyan.green - sea.green) * u,
                        sea.blue + (cyan.blue - sea.blue) * u);
    EXPECT_GT(litDegrees(*half, size, 40, 50, between), 5);
}

TEST(EEGModeGlyph, TravellingArcsTurnNinetyOrSixtyDegreesASecond)
{
    const double size = 40;
    const kit::Color cyan = EEGModePalette::cyan();
    const kit::Color rose = EEGModePalette::rose();
    // At time 0 both arcs run from 3 o'clock through 250 degrees; after a second the scanning arc has
    // left 65 … 85 degrees behind its gap, the recovering one still covers it.
    EXPECT_GT(litDegrees(*frame(shown(EEGModeState::plain(Kind::scanning)), size, 0), size, 65, 85, cyan), 0);
    EXPECT_GT(litDegrees(*frame(shown(EEGModeState::plain(Kind::recovering)), size, 0), size, 65, 85, rose),
              0);
    EXPECT_EQ(litDegrees(*frame(shown(EEGModeState::plain(Kind::scanning)), size, 1), size, 65, 85, cyan), 0);
    EXPECT_GT(litDegrees(*frame(shown(EEGModeState::plain(Kind::recovering)), size, 1), size, 65, 85, rose),
              0);
    EXPECT_EQ(litDegrees(*frame(shown(EEGModeState::plain(Kind::connecting)), size, 1), size, 65, 85, cyan),
              0);
}

TEST(EEGModeGlyph, ASmallGlyphKeepsItsLinesAtTheirFloor)
{
    struct Row {
        double size;
        double lineWidth;
        double radius;
    } rows[] = {{20, 1.2, 8.4}, {40, 2, 18.4}, {34, 1.7, 15.4}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.size);
        EXPECT_DOUBLE_EQ(EEGModeGlyphCanvas(EEGModeStatus::off(), row.size, 0, false).baseLineWidth(),
                         row.lineWidth);
        EXPECT_DOUBLE_EQ(EEGModeGlyphCanvas::radius(row.size), row.radius);
    }
    // The ready ring of a 20-point glyph lies at 8.4 points from the centre and nowhere beyond.
    const auto image = frame(shown(EEGModeState::plain(Kind::ready)), 20, 0);
    EXPECT_GT(image->pixelAt(10 + 8.4, 10).alpha, 0.4);
    EXPECT_LT(image->pixelAt(10 + 9.6, 10).alpha, 0.05);
}

TEST(EEGModeGlyph, ItAnimatesOnlyWhenItsStateMovesOrThePanelIsOpenAndMotionIsAllowed)
{
    struct Row {
        const char* name;
        EEGModeState state;
        bool reducedMotion;
        bool panelOpen;
        bool animates;
    } rows[] = {
        {"scanning", EEGModeState::plain(Kind::scanning), false, false, true},
        {"calibrating", EEGModeState::calibrating(4), false, false, true},
        {"ready", EEGModeState::plain(Kind::ready), false, false, false},
        {"live", EEGModeState::live(tessavin::PhysiologyTrend::similar, tessavin::PhysiologyTrend::higher),
         false, false, false},
        {"ready, panel open", EEGModeState::plain(Kind::ready), false, true, true},
        {"scanning, reduced", EEGModeState::plain(Kind::scanning), true, false, false},
        {"ready, panel open, reduced", EEGModeState::plain(Kind::ready), true, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const EEGModeGlyph glyph{shown(row.state), 34, row.reducedMotion, row.panelOpen, false};
        EXPECT_EQ(glyph.animating(), row.animates);
        EXPECT_EQ(glyph.time(3600 * 5 + 12.5), row.animates ? 12.5 : 0.35);
        kit_harness::Stage stage([glyph] { return glyph.view(); }, {60, 60});
        EXPECT_EQ(stage.keepsAnimating(), row.animates) << "a still glyph asks for no frame";
    }
}

TEST(EEGModeGlyph, AnAnimatedGlyphChangesItsPictureAtMostTwelveTimesASecond)
{
    const EEGModeGlyph glyph{shown(EEGModeState::plain(Kind::scanning)), 34, false, false, false};
    kit_harness::Stage stage([glyph] { return glyph.view(); }, {40, 40});
    stage.clock = 1000;
    const auto first = stage.render(2);
    stage.clock = 1000 + 0.5 / 12; // inside the same step
    const auto same = stage.render(2);
    stage.clock = 1000 + 1.0 / 12 + 0.001;
    const auto next = stage.render(2);
    const auto differs = [](const kit::Image& a, const kit::Image& b) {
        for (int y = 0; y < a.pixelHeight(); ++y) {
            for (int x = 0; x < a.pixelWidth(); ++x) {
                if (!near(a.pixel(x, y), b.pixel(x, y), 0.001) ||
                    std::abs(a.pixel(x, y).alpha - b.pixel(x, y).alpha) > 0.001) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_FALSE(differs(*first, *same));
    EXPECT_TRUE(differs(*first, *next));
}

} // namespace

/*
 * Checks how the state of EEG mode is drawn, as a track of four steps and as a head with its
 * electrodes. Step marks, head geometry and halo sizes are compared as plain values, while colours
 * are read back from rendered images. The points to sample are worked out from the laid-out frames
 * or from the head's own geometry, so they follow the layout. Half-transparent colours are first
 * blended over the ink ground, because that is what a pixel holds.
 */
#include "kit/ui/Graphics.hpp"
#include "velmora/KitHarness.hpp"
#include "velmora/eegmode/EEGModeLiveStatus.hpp"
#include "velmora/eegmode/EEGHeadMap.hpp"
#include "velmora/eegmode/EEGModePalette.hpp"
#include "velmora/eegmode/EEGStepTrack.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <gtest/gtest.h>

namespace {

using namespace velmora;
using kit_harness::near;
using tessavin::EEGModeSource;
using tessavin::EEGModeState;
using tessavin::EEGModeStatus;
using tessavin::EEGSignalIssue;
using tessavin::PhysiologyContact;
using Kind = EEGModeState::Kind;
using Mark = EEGStepTrack::Mark;

using eeg_test::shown;

TEST(EEGStepTrack, EachStateMarksItsStep)
{
    // Each row reads as done steps, then one current step, then steps ahead; off alone has no
    // current step. A recovering or disconnected headband falls back to the first step.
    // Calibrating and needsBaseline share the third, live and synthetic the fourth.
    struct Row {
        const char* name;
        EEGModeState state;
        std::array<Mark, 4> marks;
    } rows[] = {
        {"off", EEGModeState::plain(Kind::off), {Mark::ahead, Mark::ahead, Mark::ahead, Mark::ahead}},
        {"noBridge",
         EEGModeState::plain(Kind::noBridge),
         {Mark::current, Mark::ahead, Mark::ahead, Mark::ahead}},
        {"choosing", EEGModeState::choosingDevice(1), {Mark::current, Mark::ahead, Mark::ahead, Mark::ahead}},
        {"recovering",
         EEGModeState::plain(Kind::recovering),
         {Mark::current, Mark::ahead, Mark::ahead, Mark::ahead}},
        {"disconnected",
         EEGModeState::plain(Kind::disconnected),
         {Mark::current, Mark::ahead, Mark::ahead, Mark::ahead}},
        {"signal",
         EEGModeState::signal(EEGSignalIssue::motion),
         {Mark::done, Mark::current, Mark::ahead, Mark::ahead}},
        {"calibrating", EEGModeState::calibrating(3), {Mark::done, Mark::done, Mark::current, Mark::ahead}},
        {"needsBaseline",
         EEGModeState::plain(Kind::needsBaseline),
         {Mark::done, Mark::done, Mark::current, Mark::ahead}},
        {"live",
         EEGModeState::live(tessavin::PhysiologyTrend::unknown, tessavin::PhysiologyTrend::unknown),
         {Mark::done, Mark::done, Mark::done, Mark::current}},
        {"synthetic", EEGModeState::synthetic(0.5), {Mark::done, Mark::done, Mark::done, Mark::current}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const EEGStepTrack track{shown(row.state)};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(track.mark(i), row.marks[static_cast<std::size_t>(i)]) << "step " << i;
        }
    }
}

TEST(EEGStepTrack, TheConnectorsUpToTheCurrentStepAreSea)
{
    // The labels are looked up by their Chinese text below, so the language has to be set before
    // the stage is built.
    kit_harness::Language chinese("zh_CN.UTF-8");
    // A contact problem makes the second step current. The first connector is then already reached
    // and the second still lies ahead, so one picture holds both cases.
    const EEGStepTrack track{shown(EEGModeState::signal(EEGSignalIssue::contact))};
    kit_harness::Stage stage([track] { return track.view(); }, {300, 40});
    const auto image = stage.render(2);
    const kit::ViewInfo connect = stage.get(kit::ViewQuery::byText("连接"));
    const kit::ViewInfo wear = stage.get(kit::ViewQuery::byText("佩戴"));
    const kit::ViewInfo baseline = stage.get(kit::ViewQuery::byText("基线"));
    // The connector's line sits 15 points above the row's bottom inset, half-way between two columns.
    const auto lineColour = [&](const kit::ViewInfo& a, const kit::ViewInfo& b) {
        const double x = (a.frame.maxX() + b.frame.minX()) / 2;
        // The most strongly drawn pixel of the column: the middle of the line.
        kit::Color strongest = DazirTheme::ink();
        // Distance is measured from the ink ground. A column with nothing drawn in it therefore
        // returns ink, which fails the comparison with sea.
        double distance = 0;
        // Half a point is one pixel at the render scale of 2, so the scan skips no pixel row.
        for (double y = 0; y < 40; y += 0.5) {
            const kit::Color c = image->pixelAt(x, y);
            const kit::Color ink = DazirTheme::ink();
            const double d =
                std::abs(c.red - ink.red) + std::abs(c.green - ink.green) + std::abs(c.blue - ink.blue);
            if (d > distance) {
                distance = d;
                strongest = c;
            }
        }
        return strongest;
    };
    EXPECT_TRUE(near(lineColour(connect, wear),
                     kit_harness::over(DazirTheme::sea().opacity(0.7), DazirTheme::ink()), 0.05));
    EXPECT_FALSE(near(lineColour(wear, baseline),
                      kit_harness::over(DazirTheme::sea().opacity(0.7), DazirTheme::ink()), 0.05));
    EXPECT_GE(connect.frame.minX(), 0);
    EXPECT_LE(stage.get(kit::ViewQuery::byText("世界响应")).frame.maxX(), 300.5)
        << "the row takes the offered width";
}

TEST(EEGHeadMap, TheHeadIsCappedAndCentredALittleLow)
{
    // The expected values fit rx = min(58, 0.27 × width) and ry = 1.14 × rx. A width of 215 gives
    // 58.05, just above the cap, and so 58 and 66.12; a width of 180 stays below it with 48.6 and
    // 55.404.
    struct Row {
        double width;
        double rx;
        double ry;
    } rows[] = {{215, 58, 66.12}, {400, 58, 66.12}, {180, 48.6, 55.404}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.width);
        const auto g = EEGHeadMap::geometry(row.width, 150);
        EXPECT_NEAR(g.rx, row.rx, 1e-9);
        EXPECT_NEAR(g.ry, row.ry, 1e-9);
        EXPECT_DOUBLE_EQ(g.cx, row.width / 2);
    }
    const auto g = EEGHeadMap::geometry(215, 150);
    // With ry at 66.12, the top at 14.88 and the bottom at 147.12 put the centre at 81, which is 6
    // below the middle of the 150 points of height. The nose rises 9 above the top and still ends
    // inside the picture.
    EXPECT_NEAR(g.ty, 14.88, 1e-9);
    EXPECT_NEAR(g.cy + g.ry, 147.12, 1e-9);
    EXPECT_NEAR(g.ty - 9, 5.88, 1e-9) << "the nose tip";
}

TEST(EEGHeadMap, HalosGrowAndFadeAPartOfACycleApart)
{
    // Each index is 0.21 of a cycle further on than the one before. Index 1 gives a radius of 7 +
    // 7 × 0.21 = 8.47 and an opacity of 0.45 × 0.79 = 0.3555.
    const double radii[] = {7, 8.47, 9.94, 11.41};
    const double opacities[] = {0.45, 0.3555, 0.261, 0.1665};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const auto halo = EEGHeadMap::halo(i, 0);
        EXPECT_NEAR(halo.radius, radii[i], 1e-9);
        EXPECT_NEAR(halo.opacity, opacities[i], 1e-9);
    }
    // Every 2.4 s the same ring comes back.
    EXPECT_NEAR(EEGHeadMap::halo(2, 4.8).radius, radii[2], 1e-9);
    // Half a cycle for index 0, which has no offset: 7 + 7 × 0.5 = 10.5.
    EXPECT_NEAR(EEGHeadMap::halo(0, 1.2).radius, 10.5, 1e-9);
}

TEST(EEGHeadMap, ElectrodesShowTheirContactAndUnknownOnesADarkDiscInADashedRing)
{
    const double w = 240, h = 150;
    // One electrode for each kind of contact, in the order TP9, AF7, AF8, TP10. A mixed-up order
    // would show as a wrong colour at one of the points below.
    const auto contact = EEGModeStatus::Contact{PhysiologyContact::good, PhysiologyContact::fair,
                                                PhysiologyContact::poor, PhysiologyContact::unknown};
    // Only the head map is painted into this image, with no ground behind it, so alpha can tell
    // drawn places from empty ones further down.
    const auto image = kit::Graphics::drawImage({w, h}, 3, [&](kit::Canvas& canvas) {
        EEGHeadMap{shown(EEGModeState::signal(EEGSignalIssue::contact), contact), 0}.draw(canvas,
                                                                                          {0, 0, w, h});
    });
    const auto g = EEGHeadMap::geometry(w, h);
    // These repeat the electrode positions in terms of the geometry. At a width of 240, rx is
    // capped at 58 and cx is 120, so TP9 lies at x = 63 and TP10 mirrors it at x = 177.
    const kit::Point tp9{g.cx - g.rx + 1, g.cy + 0.2 * g.ry};
    const kit::Point af7{g.cx - g.rx / 2, g.cy - 0.8 * g.ry};
    const kit::Point af8{g.cx + g.rx / 2, g.cy - 0.8 * g.ry};
    const kit::Point tp10{g.cx + g.rx - 1, g.cy + 0.2 * g.ry};
    EXPECT_TRUE(near(image->pixelAt(tp9.x, tp9.y), DazirTheme::sea(), 0.02));
    EXPECT_TRUE(near(image->pixelAt(af7.x, af7.y), EEGModePalette::fair(), 0.02));
    EXPECT_TRUE(near(image->pixelAt(af8.x, af8.y), EEGModePalette::rose(), 0.02));
    EXPECT_TRUE(near(image->pixelAt(tp10.x, tp10.y), DazirTheme::ink(), 0.02))
        << "the dark disc stays visible";
    // A halo ring of radius 7 around TP9 (time 0), none around AF8 (poor contact).
    EXPECT_GT(image->pixelAt(tp9.x, tp9.y - 7).alpha, image->pixelAt(tp9.x, tp9.y - 9.5).alpha);
    const auto ringAlpha = [&](kit::Point p, double r) { return image->pixelAt(p.x, p.y - r).alpha; };
    // AF8 has index 2, whose halo would have a radius of 9.94 at time 0, as in the table of radii
    // above. That is where a wrongly drawn ring would show; radius 12 lies outside it and serves
    // as the reference.
    EXPECT_LT(ringAlpha(af8, 9.94), 0.05 + ringAlpha(af8, 12)) << "no halo on poor contact";
    // The dashed ring: some points on its circle are drawn, some are not.
    int drawn = 0, gaps = 0;
    // Steps of 3 degrees give 120 samples around the ring. A solid ring would leave no gaps and a
    // missing one no drawn points, so asking for more than 10 of both rules out either without
    // fixing where the dashes begin.
    for (int a = 0; a < 360; a += 3) {
        const double rad = a * 3.14159265358979 / 180;
        const kit::Color c = image->pixelAt(tp10.x + 6.5 * std::cos(rad), tp10.y + 6.5 * std::sin(rad));
        (near(c, kit_harness::over(DazirTheme::muted().opacity(0.55), DazirTheme::ink()), 0.06) ? drawn
                                                                                                : gaps)++;
    }
    EXPECT_GT(drawn, 10);
    EXPECT_GT(gaps, 10);
}

} // namespace

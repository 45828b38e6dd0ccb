// What EEG mode's panel offers in each state, read from the laid-out and drawn panel: the main button's
// label and weight, the links, the trial offer and the detail; the battery and source badges; and a click
// on a headband row.
#include "kit/ui/Graphics.hpp"
#include "velmora/KitHarness.hpp"
#include "velmora/eegmode/EEGModePalette.hpp"
#include "velmora/eegmode/EEGModePopoverContent.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <gtest/gtest.h>

namespace {

using namespace velmora;
using kit_harness::near;
using tessavin::EEGModeSource;
using tessavin::EEGModeState;
using tessavin::EEGModeStatus;
using tessavin::EEGSignalIssue;
using tessavin::EEGUnavailableReason;
using tessavin::PhysiologyTrend;
using Kind = EEGModeState::Kind;
using ActionKind = EEGModeAction::Kind;

// Pictures are rendered at 4 pixels to the point, so the quarter-point steps in edgeBreaks land on
// neighbouring pixels.
constexpr double panelScale = 4;

// One laid-out panel with its inputs and a record of the actions it asked for. The stage is
// declared last, so it is destroyed before the content its builder reads. Both lambdas capture
// this, so a Panel has to stay where it was built and must not be copied or moved. The language
// comes first because the expected labels are Chinese.
struct Panel {
    kit_harness::Language chinese{"zh_CN.UTF-8"};
    EEGModePopoverContent content;
    std::vector<EEGModeAction> performed;
    std::unique_ptr<kit_harness::Stage> stage;

    // The content is filled before the stage is made, since the stage builds its view from it. The
    // builder refers to the member and not to a copy, so a test may still change content
    // afterwards and look again.
    explicit Panel(EEGModeStatus status, bool explainOnly = false)
    {
        content.status = status;
        content.devices = {{"A1", "Muse-0A1F"}, {"B2", "Muse-22B0"}};
        content.battery = 80;
        content.explainOnly = explainOnly;
        content.animated = false;
        content.width = 340;
        // Actions are only recorded. A click therefore leaves the status as it was, and a test can
        // go on clicking views it found earlier.
        content.perform = [this](const EEGModeAction& action) { performed.push_back(action); };
        stage = std::make_unique<kit_harness::Stage>([this] { return content.body(); }, kit::Size{340, 760});
    }
    std::optional<kit::ViewInfo> find(const std::string& id) const
    {
        // Without the invalidate, a field changed since the last layout, as the battery test does,
        // could be missed by the lookup.
        stage->host->invalidate();
        stage->host->update();
        return stage->host->find(kit::ViewQuery::byIdentifier(id));
    }
    void click(const kit::ViewInfo& view)
    {
        // Only the centre of the frame is used, so a view found in one panel can also mark a spot
        // to click in another.
        stage->host->pointerPressed(view.frame.center());
        stage->host->pointerReleased(view.frame.center());
        stage->host->update();
    }
    /// A prominent button is filled with the sea colour; a quiet one is a faint veil over the panel.
    bool prominent(const kit::ViewInfo& button)
    {
        // The sample lies 6 points in from the left edge at mid-height, to meet the button's fill
        // and not the middle of its label. The tolerance of 0.06 takes in small drawing
        // differences but not a faint veil.
        const auto image = stage->render(panelScale);
        const kit::Color inside = image->pixelAt(button.frame.x + 6, button.frame.center().y);
        return near(inside, DazirTheme::sea(), 0.06);
    }
};

// The third constructor argument, false here, says the world is not responding. The source
// defaults to none, so a test about the battery or the source badge has to name one.
EEGModeStatus modeStatus(EEGModeState state, bool modeOn, EEGModeSource source = EEGModeSource::none)
{
    return EEGModeStatus(state, modeOn, false, source, EEGModeStatus::unknownContact());
}

// Each row gets a fresh panel, and each lookup is checked both ways: what the row names must be
// there and what it leaves out must be absent. Rows that differ only in modeOn show what the
// switch alone changes. Ready, for instance, keeps its main button either way and gains the stop
// link only when on.
TEST(EEGModePanelContent, EachStateOffersItsOneNextStepAndTheLinksThatFit)
{
    struct Row {
        const char* name;
        EEGModeStatus status;
        /// The main button's label, or none for the hidden placeholder.
        const char* main;
        bool prominent;
        bool stopScan;
        bool stopLink;
        bool trial;
        /// The state's own detail, by identifier (none: an empty strip).
        const char* detail;
    };
    // Shorthand for the kinds that carry no value of their own. Choosing, signal, calibrating,
    // live, unavailable and synthetic go through their own factories because they need a count, a
    // reason, seconds or a trend.
    const auto plain = [](Kind kind, bool on) { return modeStatus(EEGModeState::plain(kind), on); };
    const auto live = EEGModeState::live(PhysiologyTrend::similar, PhysiologyTrend::higher);
    const Row rows[] = {
        {"off", plain(Kind::off, false), "开启 EEG 模式", true, false, false, true, nullptr},
        {"noBridge, on", plain(Kind::noBridge, true), "选择采集桥…", true, false, true, true, nullptr},
        {"ready, off", plain(Kind::ready, false), "扫描头带", true, false, false, true, nullptr},
        {"ready, on", plain(Kind::ready, true), "扫描头带", true, false, true, true, nullptr},
        {"scanning, on", plain(Kind::scanning, true), "关闭 EEG 模式", false, true, false, false, nullptr},
        {"scanning, off", plain(Kind::scanning, false), nullptr, false, true, false, false, nullptr},
        {"connecting, on", plain(Kind::connecting, true), "关闭 EEG 模式", false, false, false, false,
         nullptr},
        {"choosing, on", modeStatus(EEGModeState::choosingDevice(2), true), "关闭 EEG 模式", false, true,
         false, false, "eegConnectDevice"},
        {"choosing, off", modeStatus(EEGModeState::choosingDevice(2), false), nullptr, false, true, false,
         false, "eegConnectDevice"},
        {"signal, on", modeStatus(EEGModeState::signal(EEGSignalIssue::contact), true), "关闭 EEG 模式",
         false, false, false, false, nullptr},
        {"calibrating, off", modeStatus(EEGModeState::calibrating(16), false), nullptr, false, false, false,
         false, "eegBaselineProgress"},
        {"needsBaseline, on", plain(Kind::needsBaseline, true), "建立基线", true, false, true, false,
         nullptr},
        {"live, on", modeStatus(live, true, EEGModeSource::live), "关闭 EEG 模式", false, false, false, false,
         nullptr},
        {"live, off", modeStatus(live, false, EEGModeSource::live), "开启 EEG 模式", true, false, false,
         false, nullptr},
        {"unavailable, on", modeStatus(EEGModeState::unavailable(EEGUnavailableReason::bridgeFailed), true),
         "重试连接", true, false, true, true, nullptr},
        {"synthetic", modeStatus(EEGModeState::synthetic(0.4), true, EEGModeSource::synthetic), "结束试映",
         true, false, false, false, "eegSyntheticTrend"},
        {"recovering, off", plain(Kind::recovering, false), nullptr, false, false, false, false, nullptr},
        {"disconnected, off", plain(Kind::disconnected, false), "重试连接", true, false, true, true, nullptr},
    };
    // All the details a row may name. A new one has to be added here too, or its unwanted presence
    // in other states would go unnoticed.
    const char* details[] = {"eegConnectDevice", "eegBaselineProgress", "eegSyntheticTrend"};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Panel panel(row.status);
        const auto main = panel.find("eegPrimaryAction");
        if (row.main) {
            // A failed ASSERT leaves the whole test, so the remaining rows are not tried. It is
            // needed here because the next lines dereference main.
            ASSERT_TRUE(main);
            EXPECT_EQ(main->label, row.main);
            EXPECT_EQ(panel.prominent(*main), row.prominent);
        } else {
            EXPECT_FALSE(main) << "the placeholder is hidden from assistive tools";
        }
        EXPECT_EQ(panel.find("eegStopScan").has_value(), row.stopScan);
        EXPECT_EQ(panel.find("eegStopLink").has_value(), row.stopLink);
        EXPECT_EQ(panel.find("eegStartSynthetic").has_value(), row.trial);
        EXPECT_TRUE(panel.find("eegOpenLab")) << "the lab link is always there";
        for (const char* detail : details) {
            // The null check must come first, as a std::string cannot be built from a null
            // pointer. The conversion makes this a comparison of text and not of addresses.
            const bool expected = row.detail && std::string(row.detail) == detail;
            EXPECT_EQ(panel.find(detail).has_value(), expected) << detail;
        }
    }
}

TEST(EEGModePanelContent, AStateWithNothingToDoKeepsTheActionAreaAtItsHeightAndTakesNoClick)
{
    // The quiet stop button and the placeholder take the same room: the links stay where they were.
    Panel on(modeStatus(EEGModeState::plain(Kind::scanning), true));
    // The same state with the mode off: there is nothing to stop, so the button gives way to the
    // placeholder.
    Panel off(modeStatus(EEGModeState::plain(Kind::scanning), false));
    // The placeholder cannot be found by identifier, so the button's frame in the other panel
    // tells where it lies. This relies on both panels having the same width and content above the
    // action area.
    const auto button = on.find("eegPrimaryAction");
    ASSERT_TRUE(button);
    const auto linkOn = on.find("eegOpenLab");
    const auto linkOff = off.find("eegOpenLab");
    ASSERT_TRUE(linkOn && linkOff);
    // Within a point: the placeholder's blank label and the real one differ only in their font's line.
    EXPECT_NEAR(linkOff->frame.y, linkOn->frame.y, 1);
    // Where the button would be, a click does nothing.
    off.click(*button);
    EXPECT_TRUE(off.performed.empty());
    // And nothing of it is drawn: the spot shows the panel's own colour.
    const auto image = off.stage->render(panelScale);
    // This is the spot prominent() samples, but with a tolerance of 0.02, because a quiet button
    // is only a faint veil and a looser match could take it for bare panel.
    EXPECT_TRUE(
        near(image->pixelAt(button->frame.x + 6, button->frame.center().y), DazirTheme::panel(), 0.02));
}

// The second Panel argument switches on explainOnly. The mode is on in each case, so what is
// missing is missing because of that flag and not because the mode is off.
TEST(EEGModePanelContent, WhileOnlyExplainingNothingIsOfferedButTheStateStaysReadable)
{
    const Kind kinds[] = {Kind::off, Kind::ready, Kind::scanning, Kind::disconnected};
    for (const Kind kind : kinds) {
        Panel panel(modeStatus(EEGModeState::plain(kind), true), true);
        for (const char* id :
             {"eegPrimaryAction", "eegStopScan", "eegStopLink", "eegStartSynthetic", "eegOpenLab"}) {
            EXPECT_FALSE(panel.find(id)) << id;
        }
    }
    // The constructor still supplies two headbands, so an empty list cannot be the reason that no
    // row appears.
    Panel choosing(modeStatus(EEGModeState::choosingDevice(2), true), true);
    EXPECT_FALSE(choosing.find("eegConnectDevice")) << "no headband list while explaining";
    Panel synthetic(modeStatus(EEGModeState::synthetic(0.4), true, EEGModeSource::synthetic), true);
    EXPECT_FALSE(synthetic.find("eegSyntheticTrend"));
    EXPECT_TRUE(synthetic.find("eegSourceBadge")) << "the badge still says the data are synthetic";
    Panel calibrating(modeStatus(EEGModeState::calibrating(16), true, EEGModeSource::live), true);
    const auto progress = calibrating.find("eegBaselineProgress");
    ASSERT_TRUE(progress) << "progress is shown either way";
    ASSERT_TRUE(progress->numeric);
    // The progress is a share and not a number of seconds: 16 seconds read as 0.5, which fits a
    // full bar at 32.
    EXPECT_DOUBLE_EQ(progress->numeric->current, 0.5);
}

// The symbol goes by lower bounds: 75 and up is full, 50 to 74 three quarters, 25 to 49 half, and
// less than that a quarter. The rows sit on both sides of each bound. Values outside 0 to 100 take
// the nearest end's symbol, while the label repeats the number unchanged, so 130 reads "电量 130%".
TEST(EEGModePanelContent, TheBatteryShowsItsLevelOnlyForALiveHeadband)
{
    struct Row {
        int percent;
        const char* symbol;
    } rows[] = {{130, "battery.100percent"}, {75, "battery.100percent"}, {74, "battery.75percent"},
                {50, "battery.75percent"},   {49, "battery.50percent"},  {25, "battery.50percent"},
                {24, "battery.25percent"},   {0, "battery.25percent"},   {-3, "battery.25percent"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.percent);
        EXPECT_STREQ(EEGModePopoverContent::batterySymbol(row.percent), row.symbol);
        Panel panel(modeStatus(EEGModeState::plain(Kind::needsBaseline), true, EEGModeSource::live));
        // Set after construction; find() lays the panel out again and so picks it up.
        panel.content.battery = row.percent;
        const auto battery = panel.find("eegBattery");
        ASSERT_TRUE(battery);
        EXPECT_EQ(battery->label, "电量 " + std::to_string(row.percent) + "%");
    }
    // The battery is still 80 from the constructor and the state is the same in both rounds, so
    // only the source can keep it hidden.
    for (const EEGModeSource source : {EEGModeSource::synthetic, EEGModeSource::none}) {
        Panel panel(modeStatus(EEGModeState::synthetic(0.5), true, source));
        EXPECT_FALSE(panel.find("eegBattery")) << "a battery is a real headband's";
    }
    Panel none(modeStatus(EEGModeState::plain(Kind::off), false));
    EXPECT_FALSE(none.find("eegSourceBadge")) << "no source, no badge";
}

/// How many times the badge's top edge switches between drawn and bare, walking along its straight part.
int edgeBreaks(const kit::Image& image, const kit::Rect& badge, const kit::Color& colour)
{
    // The walk starts as if on a drawn stretch, so an edge with no stroke at all counts one break
    // and not none. A result of 0 therefore proves a line that is both present and unbroken.
    int breaks = 0;
    bool previous = true;
    // The ends are left out by half the height plus a point, since the rounded corners curve away
    // from the sampled row there. With steps of 0.25, a 3-point dash gives about 12 samples and a
    // 2-point gap about 8, so neither is stepped over.
    for (double x = badge.x + badge.height / 2 + 1; x < badge.maxX() - badge.height / 2 - 1; x += 0.25) {
        const bool lit = near(image.pixelAt(x, badge.y + 0.5), colour, 0.2);
        if (lit != previous) {
            ++breaks;
        }
        previous = lit;
    }
    return breaks;
}

// Both rows use the same synthetic state and differ only in source, which shows that the badge
// follows the source and not the state.
TEST(EEGModePanelContent, SyntheticDataWearADashedVioletBadgeAndLiveOnesASolidSeaOne)
{
    struct Row {
        EEGModeSource source;
        const char* text;
        kit::Color colour;
        bool dashed;
    } rows[] = {{EEGModeSource::synthetic, "合成", EEGModePalette::violet(), true},
                {EEGModeSource::live, "LIVE 真实", DazirTheme::sea(), false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        Panel panel(modeStatus(EEGModeState::synthetic(0.5), true, row.source));
        const auto badge = panel.find("eegSourceBadge");
        ASSERT_TRUE(badge);
        EXPECT_EQ(badge->text, row.text);
        // The stroke is the badge colour at 70 % over the panel.
        const kit::Color panelColour = DazirTheme::panel();
        // Each channel goes 70 % of the way from panel to badge colour. With 0.2 for the panel and
        // 0.8 for the badge that gives 0.2 + 0.6 × 0.7 = 0.62.
        const kit::Color stroke{panelColour.red + (row.colour.red - panelColour.red) * 0.7,
                                panelColour.green + (row.colour.green - panelColour.green) * 0.7,
                                panelColour.blue + (row.colour.blue - panelColour.blue) * 0.7, 1};
        const auto image = panel.stage->render(panelScale);
        const int breaks = edgeBreaks(*image, badge->frame, stroke);
        if (row.dashed) {
            // A dash and its gap take 5 points and give two breaks, so four breaks need only about
            // 10 points of straight edge.
            EXPECT_GE(breaks, 4) << "3 on, 2 off along the edge";
        } else {
            EXPECT_EQ(breaks, 0);
        }
    }
}

// The second row is clicked first, so a panel that connected the first headband whatever was
// clicked would fail. The rows are expected in the order of content.devices.
TEST(EEGModePanelContent, AClickOnAHeadbandRowConnectsThatHeadband)
{
    Panel panel(modeStatus(EEGModeState::choosingDevice(2), true));
    const auto rows = panel.stage->host->findAll(kit::ViewQuery::byIdentifier("eegConnectDevice"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NE(rows[1].text.find("Muse-22B0"), std::string::npos) << "the name as the bridge gave it";
    panel.click(rows[1]);
    ASSERT_EQ(panel.performed.size(), 1u);
    EXPECT_EQ(panel.performed[0], EEGModeAction::connect("B2"));
    panel.click(rows[0]);
    ASSERT_EQ(panel.performed.size(), 2u);
    EXPECT_EQ(panel.performed[1], EEGModeAction::connect("A1"));
}

} // namespace

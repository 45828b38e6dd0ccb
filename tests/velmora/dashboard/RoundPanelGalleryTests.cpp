// Pictures of every round panel in its main states, and of the header and the bottom bar wide and
// compact, in Chinese and in English, under test-output/round-panels/ for a person to look at.
#include "helpers/ImageRegions.hpp"
#include "kit/ui/Stack.hpp"
#include "velmora/dashboard/AlignmentPanel.hpp"
#include "velmora/dashboard/BottomBar.hpp"
#include "velmora/dashboard/DashboardStage.hpp"
#include "velmora/dashboard/HeaderBar.hpp"
#include "velmora/dashboard/IdlePanel.hpp"
#include "velmora/dashboard/PausedPanel.hpp"
#include "velmora/dashboard/ResetPanel.hpp"
#include "velmora/dashboard/ReturningPanel.hpp"
#include "velmora/dashboard/StartSuggestionStrip.hpp"
#include "velmora/dashboard/TaskListPanel.hpp"
#include "velmora/dashboard/TryDurationChips.hpp"
#include "velmora/dashboard/WorkingPanel.hpp"
#include "velmora/dashboard/WorldCaption.hpp"
#include "tessavin/suggestions/TryDurations.hpp"
#include "velmora/ui/DazirPanel.hpp"

#include <gtest/gtest.h>

namespace {

using dashboard_test::act;
using dashboard_test::PanelStage;
using velmora::dazirPanel;

// Draws each panel state once per language and checks that its texts really reach the pixels. The
// parameter is the language code given to `PanelStage`. A test brings the model into a state
// through the engine, the model or the manual clock, then hands a builder to `picture`, which
// shows it, saves it and checks it. Builders read the model when they run, so one builder can
// serve several states. After the clock moves, `tick()` has to follow before the picture, or the
// model has not yet taken in the new time.
class RoundPanelGallery : public ::testing::TestWithParam<std::string> {};

// The card column the window draws: the round card, then the list below it.
kit::View card(std::vector<kit::View> column, double spacing)
{
    // Only the width is fixed; the height is left to the content, so longer English texts can make
    // the card taller.
    return dazirPanel(kit::VStack(kit::HAlign::leading, spacing, std::move(column))).frame(420, std::nullopt);
}

// Shows the builder on a new stage, saves it and checks the result. The language is added to the
// name, so "idle" in Chinese becomes "idle-zh.png" and the two runs do not overwrite each other. A
// failed `ASSERT` here leaves this helper only; the calling test goes on to its next picture.
void picture(PanelStage& s, const std::string& name, std::function<kit::View()> build,
             kit::Size size = {460, 860})
{
    s.show(std::move(build), size);
    s.savePNG(name + "-" + s.language);
    EXPECT_FALSE(s.texts().empty()) << name;
    // Every text the panel lists in the picture leaves its strokes there.
    ASSERT_TRUE(s.lastPicture);
    // Comparing with an empty list makes a failure print the very texts that are missing from the
    // image.
    EXPECT_EQ(picture_test::textsNotDrawn(*s.lastPicture, s.host()), std::vector<std::string>{}) << name;
}

TEST_P(RoundPanelGallery, IdleEndedAndTheTaskList)
{
    PanelStage s(GetParam());
    const kit::Date now = s.fixture.clock->now();
    // Three days old, the age at which the idle panel begins to offer a carried task, so that
    // notice is in the picture as well.
    s.model->mutableEngine().addTask("写年度总结", now.addingTimeInterval(-3 * 86400));
    s.model->mutableEngine().addTask("回妈妈的电话", now);
    s.model->mutableEngine().setNextStep("列出三个要点");
    s.model->changed();
    // The idle elements sit inside the card while the task list stays outside it. The same builder
    // gives the ended picture later, since the panel follows the model's phase.
    const auto build = [&s] {
        return kit::VStack(kit::HAlign::leading, 17,
                           {card(velmora::IdlePanel{s.context, s.inputs}.elements(), 22),
                            velmora::TaskListPanel{s.context, s.inputs}});
    };
    picture(s, "idle", build, {460, 980});
    s.model->endDay();
    s.model->showReview = false;
    picture(s, "ended", build, {460, 980});
}

TEST_P(RoundPanelGallery, WorkingWrapUpAndTheDirectionCheck)
{
    PanelStage s(GetParam());
    s.startRound("写季度报告的第二节", "写完第一段", "打开文档，读上次的结尾", 90);
    const auto build = [&s] {
        std::vector<kit::View> column{card(velmora::WorkingPanel{s.context, s.inputs}.elements(), 23)};
        // The direction check is added only when the snapshot calls for it, so the builder need
        // not know which of the three pictures it is drawing.
        if (velmora::AlignmentPanel::isShown(s.model->snapshot.get())) {
            column.push_back(kit::View(velmora::AlignmentPanel{s.context}).frame(420, std::nullopt));
        }
        return kit::VStack(kit::HAlign::leading, 17, column);
    };
    picture(s, "working", build);
    s.fixture.clock->advance(tessavin::SessionEngine::alignmentInterval);
    s.model->tick();
    picture(s, "direction-check", build);
    // Together with the advance above, this puts the clock at 90 × 60 − 120 = 5280 seconds into
    // the round, whatever the alignment interval is, leaving 120 seconds of it.
    s.fixture.clock->advance(90 * 60 - tessavin::SessionEngine::alignmentInterval - 120);
    s.model->tick();
    picture(s, "wrap-up", build);
}

TEST_P(RoundPanelGallery, PausedReturningAndReSettling)
{
    PanelStage s(GetParam());
    s.startRound("写季度报告的第二节", "写完第一段", "打开文档", 1);
    // The clock stands still between this pause and the resume below, so the one-minute round goes
    // on with its time unspent.
    act(s, [](auto& e, kit::Date now, double up) { e.pause(now, up); });
    const auto paused = [&s] { return card(velmora::PausedPanel{s.context}.elements(), 21); };
    picture(s, "paused", paused);

    act(s, [](auto& e, kit::Date now, double up) { e.resume(now, up); });
    // 61 seconds carry the 60-second round just past its end. The tick comes before the next
    // advance so that the model meets the end of the round first and the further 481 seconds
    // afterwards.
    s.fixture.clock->advance(61);
    s.model->tick();
    s.fixture.clock->advance(8 * 60 + 1);
    s.model->tick();
    picture(s, "returning", [&s] {
        return card(velmora::ReturningPanel{s.context, std::nullopt}.elements(), 22);
    });

    s.model->reset();
    // Steps count from 0 but file names from 1, so these give "re-settle-1", "re-settle-3" and
    // "re-settle-4".
    for (int step : {0, 2, 3}) {
        s.inputs.resetStep.set(step);
        picture(s, "re-settle-" + std::to_string(step + 1), [&s] {
            return card(velmora::ResetPanel{s.context, s.inputs}.elements(), 23);
        });
    }
}

TEST_P(RoundPanelGallery, HeaderAndBottomBarWideAndCompact)
{
    PanelStage s(GetParam());
    s.model->mutableEngine().setNextStep("列出三个要点");
    s.model->changed();
    for (const auto& [name, size] :
         std::vector<std::pair<std::string, kit::Size>>{{"wide", {1360, 860}}, {"compact", {760, 520}}}) {
        // The stage is only a strip as high as the bar, so the window's size has to be told to the
        // panels through the inputs, before the builder runs.
        s.inputs.windowSize = size;
        s.inputs.expanded.set(true);
        picture(s, "header-" + name,
                [&s] {
                    return kit::VStack(
                               kit::HAlign::trailing, 12,
                               {velmora::HeaderBar{s.context, s.inputs}, velmora::WorldCaption{s.model}})
                        .padding(12);
                },
                {size.width, 140});
        picture(s, "bottom-bar-status-" + name,
                [&s] {
                    return kit::View(
                               velmora::BottomBar{s.context, s.inputs, {true, false, true, true, true, true}})
                        .padding(12);
                },
                {size.width, 90});
    }
    s.startRound("写季度报告的第二节", "", "", 25);
    // 600 of the 1500 seconds are spent, so the bar is drawn in mid-round with 900 seconds left.
    s.fixture.clock->advance(600);
    s.model->tick();
    for (const auto& [name, width] :
         std::vector<std::pair<std::string, double>>{{"wide", 1360}, {"compact", 760}}) {
        // The height stays at 860 for both widths here, so only the width separates wide from
        // compact.
        s.inputs.windowSize = {width, 860};
        picture(s, "bottom-bar-work-" + name,
                [&s] {
                    return kit::View(velmora::BottomBar{
                                         s.context, s.inputs, {false, true, true, false, true, true}})
                        .padding(12);
                },
                {width, 110});
    }
}

TEST_P(RoundPanelGallery, StartStripAndTryChips)
{
    PanelStage s(GetParam());
    s.model->mutableEngine().addTask("整理发票", s.fixture.clock->now());
    s.model->changed();
    // The values live in shared boxes outside the builder, so each rebuild binds to the same
    // title, first step, task and minutes instead of starting over.
    auto title = std::make_shared<std::string>();
    auto first = std::make_shared<std::string>();
    auto task = std::make_shared<std::optional<kit::UUID>>();
    auto minutes = std::make_shared<double>(3);
    // One height on each side of the 640 that picks the file name. The strip learns it through its
    // callback; the picture itself stays 560 by 320. It is captured by value because the stage
    // keeps the builder after this pass of the loop ends.
    for (const double height : {860.0, 600.0}) {
        picture(s, height < 640 ? "start-strip-compact" : "start-strip",
                [&, height] {
                    return kit::VStack(kit::HAlign::leading, 14,
                                       {velmora::StartSuggestionStrip{
                                            s.model,
                                            25,
                                            kit::Binding<std::string>::box(title),
                                            kit::Binding<std::string>::box(first),
                                            kit::Binding<std::optional<kit::UUID>>::box(task),
                                            {},
                                            s.fixture.clock,
                                            [height] { return height; }},
                                        velmora::TryDurationChips{kit::Binding<double>::box(minutes),
                                                                  tessavin::TryDurations::regular(25)}})
                        .padding(16);
                },
                {560, 320});
    }
}

// Each test above runs once for "zh" and once for "en"; another language would also need handling
// in `dashboard_test::language`, which treats any code but "en" as Chinese.
INSTANTIATE_TEST_SUITE_P(Languages, RoundPanelGallery, ::testing::Values("zh", "en"));

} // namespace

// The sensor lab as a user reaches it in the running program: from the lab's buttons, over the main
// window, driven by clicks and keys; its enable offer starts the program's own bridge, and each opening
// starts afresh.
#include "velmora/headband/FakeMuseTransport.hpp"
#include "velmora/headband/HeadbandLiveModel.hpp"
#include "velmora/tools/ToolsHarness.hpp"

#include <gtest/gtest.h>

namespace {

// Made before the program, so the program's transport factory has somewhere to leave its transport.
struct TransportSlot {
    testing_support::FakeMuseTransport* transport = nullptr;
};

struct LabProgram : TransportSlot, tools_test::ToolsHarness {
    LabProgram()
        : tools_test::ToolsHarness(
              "zh_CN.UTF-8", [slot = static_cast<TransportSlot*>(this)](velmora::SorelleServices& services) {
                  services.headbandTransport = [slot] {
                      auto made = std::make_unique<testing_support::FakeMuseTransport>();
                      slot->transport = made.get();
                      return made;
                  };
              })
    {
    }
    void openLab()
    {
        openTools();
        clickText("实验室");
        ASSERT_TRUE(find("labPanel"));
    }
    std::string selectedPage()
    {
        kit::ViewQuery query = kit::ViewQuery::byText("实验室页面");
        query.role = kit::Role::picker;
        update();
        const auto picker = host().find(query);
        return picker ? picker->value : std::string("<no picker>");
    }
    void clickSegment(const std::string& title)
    {
        kit::ViewQuery query = kit::ViewQuery::byText("实验室页面");
        query.role = kit::Role::picker;
        update();
        const auto picker = host().find(query);
        ASSERT_TRUE(picker);
        for (const auto& view : host().findAll(kit::ViewQuery::byText(title))) {
            if (view.role == kit::Role::button && picker->frame.contains(view.frame.center())) {
                click(view);
                return;
            }
        }
        FAIL() << "no segment " << title;
    }
};

TEST(MuseLabProgram, AUserOpensTheSensorLabFromTheLabEnablesTheHeadbandAndClosesItWithEscAndTheCross)
{
    LabProgram h;
    h.resize({1360, 1500});
    ASSERT_NE(h.transport, nullptr);
    h.openLab();

    // Without a headband the lab offers practice without one; the sheet opens on training.
    h.clickText("无设备呼吸 / 计时训练");
    ASSERT_TRUE(h.model().showConsole());
    const auto sheet = h.find("museLabSheet");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->frame.width, 960);
    EXPECT_EQ(sheet->frame.height, 704);
    EXPECT_EQ(h.selectedPage(), "训练");

    // The enable offer switches the headband on and the program's bridge starts.
    h.click(*h.findText("启用真实 Muse"));
    EXPECT_TRUE(h.model().useMuse.get());
    EXPECT_GE(h.transport->launches, 1);
    EXPECT_TRUE(h.transport->sentCommand("discover"));
    EXPECT_FALSE(h.findText("启用真实 Muse"));
    std::optional<kit::ViewInfo> card;
    for (const auto& view : h.host().findAll(kit::ViewQuery::byIdentifier("museStatus"))) {
        if (sheet->frame.contains(view.frame.center()) && view.frame.height > 0) {
            card = view;
        }
    }
    ASSERT_TRUE(card) << "the connection card in the sheet's left column";
    EXPECT_LT(card->frame.x, sheet->frame.x + 28 + 222);

    h.clickSegment("闭眼与光");
    EXPECT_TRUE(h.findText("闭眼与星球光线"));
    h.clickSegment("信号链路");
    EXPECT_TRUE(h.findText("本机原始记录")) << "the signal chain page with its raw recording";

    h.escape();
    EXPECT_FALSE(h.model().showConsole()) << "Esc is the sheet's cancel action and clears the flag";
    EXPECT_FALSE(h.find("museLabSheet"));

    // The lab stays under the sheet. A new opening starts afresh: with the headband in use, on the
    // overview; the cross closes it.
    ASSERT_TRUE(h.find("labPanel"));
    const auto open = h.findText("打开传感器与训练");
    ASSERT_TRUE(open) << "the lab's headband group offers the console";
    h.click(*open);
    ASSERT_TRUE(h.find("museLabSheet"));
    EXPECT_EQ(h.selectedPage(), "状态总览");
    EXPECT_TRUE(h.findText("电极与信号"));
    h.click(*h.find("closeMuseLab"));
    EXPECT_FALSE(h.model().showConsole());
    EXPECT_FALSE(h.find("museLabSheet"));
}

// Practice without a headband as a user reaches it: the lab's offer opens the sheet on training, a
// click starts a practice the program's own tick counts down, and ending it by hand opens the records.
TEST(MuseLabProgram, AUserPractisesWithoutAHeadbandAndEndsOnTheRecordsPage)
{
    LabProgram h;
    h.resize({1360, 1500});
    h.openLab();
    h.clickText("无设备呼吸 / 计时训练");
    ASSERT_EQ(h.selectedPage(), "训练");
    h.clickText("开始这次练习");
    const auto remaining = h.find("trainingRemaining");
    ASSERT_TRUE(remaining) << "a practice runs";
    EXPECT_EQ(remaining->text, "05:00");
    h.advance(10);
    EXPECT_EQ(h.find("trainingRemaining")->text, "04:50") << "counted down by the program's tick";
    // Below the estimate cards: scrolled into sight, as a user's wheel would.
    const auto finish = h.findText("结束并留下记录");
    ASSERT_TRUE(finish);
    h.host().scrollIntoView(finish->key);
    h.click(*h.findText("结束并留下记录"));
    EXPECT_EQ(h.selectedPage(), "记录");
    EXPECT_FALSE(h.find("trainingRemaining"));
    h.clickSegment("训练");
    EXPECT_TRUE(h.findText("开始这次练习")) << "idle again";
}

// A finished practice reaches the records page of the program's own sheet; its trash asks first, Esc
// answers the question without closing the sheet, and "删除" takes exactly that summary away.
TEST(MuseLabProgram, AUserFindsAPracticeOnTheRecordsPageAndDeletesItAfterTheQuestion)
{
    LabProgram h;
    h.resize({1360, 1500});
    auto* muse = dynamic_cast<velmora::HeadbandLiveModel*>(h.model().subsystems().muse.get());
    ASSERT_NE(muse, nullptr) << "the program's headband model";
    // The practice stays in memory: this process's data folder is not the test's to write.
    muse->setHistoryWritesPaused(true);
    const std::size_t before = muse->summaries().size();
    muse->setSelectedTrainingMode(tessavin::BiofeedbackMode::timer);
    muse->startTraining();
    h.clock->advance(42);
    muse->finishTraining();
    ASSERT_EQ(muse->summaries().size(), before + 1);
    const kit::UUID practised = muse->summaries().front().id;

    h.openLab();
    h.clickText("无设备呼吸 / 计时训练");
    ASSERT_TRUE(h.find("museLabSheet"));
    h.clickSegment("记录");
    EXPECT_TRUE(h.findText("本机训练记录"));
    EXPECT_TRUE(h.findText("练习 00:42"));
    const auto trash = h.find("deleteRecord.0");
    ASSERT_TRUE(trash);

    h.click(*trash);
    ASSERT_TRUE(h.findText("删除这条训练摘要？"));
    h.escape();
    EXPECT_FALSE(h.findText("删除这条训练摘要？"));
    EXPECT_TRUE(h.model().showConsole()) << "Esc went to the question, not the sheet";
    EXPECT_EQ(muse->summaries().size(), before + 1);

    h.click(*h.find("deleteRecord.0"));
    std::optional<kit::ViewInfo> confirm;
    for (const auto& view : h.host().findAll(kit::ViewQuery::byText("删除"))) {
        if (view.role == kit::Role::button && view.identifier.rfind("deleteRecord.", 0) != 0) {
            confirm = view;
        }
    }
    ASSERT_TRUE(confirm) << "the question's delete button";
    h.click(*confirm);
    EXPECT_FALSE(h.findText("删除这条训练摘要？"));
    EXPECT_EQ(muse->summaries().size(), before);
    EXPECT_TRUE(std::none_of(muse->summaries().begin(), muse->summaries().end(),
                             [&](const auto& summary) { return summary.id == practised; }));
    EXPECT_FALSE(h.findText("练习 00:42"));
}

} // namespace

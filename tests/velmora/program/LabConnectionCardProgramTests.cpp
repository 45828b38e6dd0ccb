// The headband connection card in the program as the user runs it: the lab opened by its key, the headband
// chosen as the signal source by a click, and the card's scan button reaching the bridge.
#include "ProgramHarness.hpp"
#include "velmora/headband/FakeMuseTransport.hpp"

#include <gtest/gtest.h>

namespace {

std::optional<kit::ViewInfo> button(program_test::ProgramHarness& h, const std::string& title)
{
    h.update();
    kit::ViewQuery query = kit::ViewQuery::byText(title);
    query.role = kit::Role::button;
    return h.host().find(query);
}

TEST(LabConnectionCardProgram, ChoosingTheHeadbandInTheLabShowsTheCardWhoseScanReachesTheBridge)
{
    testing_support::FakeMuseTransport* transport = nullptr;
    program_test::ProgramHarness h("zh_CN.UTF-8", [&](velmora::SorelleServices& services) {
        services.headbandTransport = [&transport] {
            auto made = std::make_unique<testing_support::FakeMuseTransport>();
            transport = made.get();
            return made;
        };
    });
    ASSERT_NE(transport, nullptr);
    h.resize({1360, 1500});
    h.window().peerKeyChanged(true);
    h.window().keyDown(kit::KeyEvent(kit::Key::character, "l", kit::Modifiers{.command = true}));
    h.update();
    ASSERT_TRUE(h.find("labPanel"));
    EXPECT_FALSE(button(h, "扫描 Muse")) << "no card while no headband is used";

    // The signal source's segment "真实 Muse", clicked where the lab shows it.
    kit::ViewQuery sourceQuery = kit::ViewQuery::byText("信号来源");
    sourceQuery.role = kit::Role::picker;
    const auto source = h.host().find(sourceQuery);
    ASSERT_TRUE(source);
    std::optional<kit::ViewInfo> headband;
    for (const auto& candidate : h.host().findAll(kit::ViewQuery::byText("真实 Muse"))) {
        if (candidate.role == kit::Role::button && source->frame.contains(candidate.frame.center())) {
            headband = candidate;
        }
    }
    ASSERT_TRUE(headband);
    h.click(*headband);
    ASSERT_TRUE(h.model().useMuse.get());
    EXPECT_EQ(transport->launches, 1) << "switching the headband on starts a scan";
    EXPECT_TRUE(h.findText("正在扫描附近的 Muse…")) << "the card's status line";
    EXPECT_TRUE(h.findText("保持头带开机，并从手机及这台电脑的其他 Muse 应用断开。首次连接需允许蓝牙权限。"));

    const auto rescan = button(h, "重新扫描");
    ASSERT_TRUE(rescan);
    const std::size_t sent = transport->sent.size();
    h.click(*rescan);
    EXPECT_EQ(transport->launches, 2) << "the card's scan restarted the bridge";
    ASSERT_GT(transport->sent.size(), sent);
    EXPECT_EQ(transport->sent.back().command, "discover");

    // The bridge answers; the card lists the headband it found.
    transport->queued.push_back([] {
        tessavin::RuriRirideEvent devices("devices");
        devices.devices = {{"A1", "Muse-0A1F", -60, std::nullopt}};
        return devices;
    }());
    h.advance(1);
    const auto row = button(h, "Muse-0A1F 连接");
    ASSERT_TRUE(row);
    h.click(*row);
    EXPECT_EQ(transport->sent.back().command, "connect");
    EXPECT_EQ(transport->sent.back().id, "A1");
}

} // namespace

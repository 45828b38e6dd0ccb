#include "kit/foundation/Resources.hpp"
#include "velmora/KitHarness.hpp"
#include "velmora/eegmode/EEGModeCopy.hpp"
#include "velmora/eegmode/EEGModePalette.hpp"
#include "velmora/eegmode/EEGModeSamples.hpp"
#include "velmora/ui/DazirTheme.hpp"

#include <gtest/gtest.h>
#include "TestPaths.hpp"

namespace {

using namespace velmora;
using tessavin::EEGModeSource;
using tessavin::EEGModeState;
using tessavin::EEGModeStatus;
using tessavin::EEGSignalIssue;
using tessavin::EEGUnavailableReason;
using tessavin::PhysiologyTrend;
using Kind = EEGModeState::Kind;

EEGModeStatus unsourcedStatus(EEGModeState state, bool modeOn = true, bool responding = false)
{
    return EEGModeStatus(state, modeOn, responding, EEGModeSource::none, EEGModeStatus::unknownContact());
}

L10n::Catalog shippedTable()
{
    return L10n::parseCatalog(*kit::Resources({std::filesystem::path(SORELLE_SOURCE_DIR) / "resources"})
                                   .readText("Localizable.json"));
}

struct Row {
    const char* name;
    EEGModeStatus status;
    const char* word;
    const char* guidance;
    kit::Color tint;
};

std::vector<Row> rows()
{
    const kit::Color muted = DazirTheme::muted();
    const kit::Color sea = DazirTheme::sea();
    const kit::Color cyan = EEGModePalette::cyan();
    const kit::Color amber = EEGModePalette::amber();
    const kit::Color rose = EEGModePalette::rose();
    const auto signal = [](EEGSignalIssue issue) { return unsourcedStatus(EEGModeState::signal(issue)); };
    const auto live = EEGModeState::live(PhysiologyTrend::similar, PhysiologyTrend::higher);
    return {
        {"off", unsourcedStatus(EEGModeState::plain(Kind::off), false), "已关闭",
         "可选：让世界随 Muse 实验趋势轻轻变化", muted},
        {"noBridge", unsourcedStatus(EEGModeState::plain(Kind::noBridge)), "缺采集桥",
         "需要本机外置 Muse 采集桥", muted},
        {"ready", unsourcedStatus(EEGModeState::plain(Kind::ready)), "待扫描", "开机并退出手机上的 Muse App",
         sea},
        {"scanning", unsourcedStatus(EEGModeState::plain(Kind::scanning)), "扫描中",
         "保持头带开机，靠近这台电脑", cyan},
        {"connecting", unsourcedStatus(EEGModeState::plain(Kind::connecting)), "连接中",
         "正在连接；首次请允许蓝牙", cyan},
        {"choosing", unsourcedStatus(EEGModeState::choosingDevice(2)), "选择头带", "选择你的头带", cyan},
        {"waitingData", signal(EEGSignalIssue::waitingData), "等待数据", "已连接，等待脑电数据", cyan},
        {"headbandOff", signal(EEGSignalIssue::headbandOff), "未佩戴", "戴好头带，额头与耳后贴紧皮肤", amber},
        {"contact", signal(EEGSignalIssue::contact), "接触不足", "额头与耳后贴紧，保持不动", amber},
        {"motion", signal(EEGSignalIssue::motion), "有动作", "放松下颌，头部保持不动", amber},
        {"noisy", signal(EEGSignalIssue::noisy), "信号干扰", "信号受干扰，轻轻调整头带", amber},
        {"gap", signal(EEGSignalIssue::gap), "数据中断", "数据中断，靠近电脑并保持不动", amber},
        {"settling", signal(EEGSignalIssue::settling), "稳定中", "正在积累连续信号，保持不动", cyan},
        {"calibrating 17.9", unsourcedStatus(EEGModeState::calibrating(17.9)), "基线 17/32",
         "建立基线 17/32 秒 · 保持不动", sea},
        {"calibrating 32", unsourcedStatus(EEGModeState::calibrating(32)), "基线 32/32",
         "建立基线 32/32 秒 · 保持不动", sea},
        {"needsBaseline", unsourcedStatus(EEGModeState::plain(Kind::needsBaseline)), "待建基线",
         "睁眼坐稳，建立 32 秒基线", sea},
        // With the mode off the world stays natural even when it would respond.
        {"live, mode off", unsourcedStatus(live, false, true), "世界自然", "头带已连接，世界保持自然", cyan},
        {"live, responding", unsourcedStatus(live, true, true), "世界响应中", "世界正随实验趋势轻轻变化",
         cyan},
        {"live, waiting", unsourcedStatus(live, true, false), "即将响应", "等待 10 秒连续有效信号", cyan},
        {"bridge failed", unsourcedStatus(EEGModeState::unavailable(EEGUnavailableReason::bridgeFailed)),
         "不可用", "采集桥未能启动，可重试", rose},
        {"needs update", unsourcedStatus(EEGModeState::unavailable(EEGUnavailableReason::needsUpdate)),
         "不可用", "请先在 Muse App 中更新固件", rose},
        {"synthetic", unsourcedStatus(EEGModeState::synthetic(0.4), true, true), "合成试映",
         "合成数据，不是你的脑电，不计入记录", EEGModePalette::violet()},
        {"recovering", unsourcedStatus(EEGModeState::plain(Kind::recovering)), "重连中",
         "连接中断，正在自动恢复", rose},
        {"disconnected", unsourcedStatus(EEGModeState::plain(Kind::disconnected)), "已断开",
         "头带关机再开机，然后重试", rose},
    };
}

TEST(EEGModeCopy, EveryStateHasItsWordGuidanceAndTint)
{
    kit_harness::Language chinese("zh_CN.UTF-8", shippedTable());
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(EEGModeCopy::word(row.status), row.word);
        EXPECT_EQ(EEGModeCopy::guidance(row.status), row.guidance);
        EXPECT_EQ(EEGModePalette::tint(row.status), row.tint);
    }
}

TEST(EEGModeCopy, EnglishComesFromTheTableWithTheNumberFilledIn)
{
    const L10n::Catalog table = shippedTable();
    kit_harness::Language english("en_US.UTF-8", table);
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.name);
        const auto translated = [&](const std::string& chinese) {
            // The counted texts are looked up by their template.
            const bool counted = row.status.state.kind == Kind::calibrating;
            const std::string key =
                counted ? (chinese.rfind("基线", 0) == 0 ? "基线 {0}/32" : "建立基线 {0}/32 秒 · 保持不动")
                        : chinese;
            const auto found = table.find(key);
            EXPECT_NE(found, table.end()) << "no English for " << key;
            return found == table.end() ? chinese : found->second;
        };
        const std::string word = EEGModeCopy::word(row.status);
        const std::string guidance = EEGModeCopy::guidance(row.status);
        if (row.status.state.kind == Kind::calibrating) {
            const std::string seconds = row.status.state.seconds >= 32 ? "32" : "17";
            EXPECT_EQ(word, L10n::substitute(translated(row.word), {seconds}));
            EXPECT_EQ(guidance, L10n::substitute(translated(row.guidance), {seconds}));
        } else {
            EXPECT_EQ(word, translated(row.word));
            EXPECT_EQ(guidance, translated(row.guidance));
        }
        EXPECT_EQ(word.find("Mac"), std::string::npos);
        EXPECT_EQ(guidance.find("Mac"), std::string::npos);
    }
    // A text missing from the table shows the Chinese itself.
    kit_harness::Language bare("en_US.UTF-8", {});
    EXPECT_EQ(EEGModeCopy::word(unsourcedStatus(EEGModeState::plain(Kind::ready))), "待扫描");
}

// The pill's word for a mode that is off names the state: in English "Off", never the verb a close button
// shows, which the Chinese "关闭" also is.
TEST(EEGModeCopy, TheOffStateSaysOffNotTheCloseButtonsVerb)
{
    const auto off = unsourcedStatus(EEGModeState::plain(Kind::off), false);
    {
        kit_harness::Language english("en_US.UTF-8", shippedTable());
        EXPECT_EQ(EEGModeCopy::word(off), "Off");
        EXPECT_NE(EEGModeCopy::word(off), L10n::text("关闭"));
    }
    kit_harness::Language chinese("zh_CN.UTF-8", shippedTable());
    EXPECT_EQ(EEGModeCopy::word(off), "已关闭");
}

TEST(EEGModeSamples, EveryNameCondensesToItsState)
{
    struct Sample {
        const char* name;
        EEGModeState state;
        bool modeOn;
        bool responding;
        EEGModeSource source;
    } samples[] = {
        {"off", EEGModeState::plain(Kind::off), false, false, EEGModeSource::none},
        {"ready", EEGModeState::plain(Kind::ready), true, false, EEGModeSource::none},
        {"scanning", EEGModeState::plain(Kind::scanning), true, false, EEGModeSource::none},
        {"choosing", EEGModeState::choosingDevice(1), true, false, EEGModeSource::none},
        {"connecting", EEGModeState::plain(Kind::connecting), true, false, EEGModeSource::none},
        {"poorContact", EEGModeState::signal(EEGSignalIssue::contact), true, false, EEGModeSource::live},
        {"headbandOff", EEGModeState::signal(EEGSignalIssue::headbandOff), true, false, EEGModeSource::live},
        {"settling", EEGModeState::signal(EEGSignalIssue::settling), true, false, EEGModeSource::live},
        {"unavailable", EEGModeState::unavailable(EEGUnavailableReason::bridgeFailed), true, false,
         EEGModeSource::none},
        {"calibrating", EEGModeState::calibrating(18), true, false, EEGModeSource::live},
        {"needsBaseline", EEGModeState::plain(Kind::needsBaseline), true, false, EEGModeSource::live},
        {"live", EEGModeState::live(PhysiologyTrend::similar, PhysiologyTrend::higher), true, true,
         EEGModeSource::live},
        {"liveWaiting", EEGModeState::live(PhysiologyTrend::unknown, PhysiologyTrend::unknown), true, false,
         EEGModeSource::live},
        {"recovering", EEGModeState::plain(Kind::recovering), true, false, EEGModeSource::none},
        {"disconnected", EEGModeState::plain(Kind::disconnected), true, false, EEGModeSource::none},
        {"noBridge", EEGModeState::plain(Kind::noBridge), true, false, EEGModeSource::none},
        // Headband use off, yet the mode is on: the policy follows EEG.
        {"synthetic", EEGModeState::synthetic(0.65), true, true, EEGModeSource::synthetic},
    };
    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.name);
        const auto status = EEGModeSamples::status(sample.name);
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(status->state, sample.state);
        EXPECT_EQ(status->modeOn, sample.modeOn);
        EXPECT_EQ(status->worldResponding, sample.responding);
        EXPECT_EQ(status->source, sample.source);
    }
    using C = tessavin::PhysiologyContact;
    EXPECT_EQ(EEGModeSamples::status("poorContact")->contact,
              (EEGModeStatus::Contact{C::poor, C::good, C::fair, C::unknown}));
    for (const char* unknown : {"Live", "", "live ", "sample"}) {
        SCOPED_TRACE(unknown);
        EXPECT_EQ(EEGModeSamples::status(unknown), std::nullopt);
    }
}

} // namespace

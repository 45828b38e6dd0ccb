/*
 * Turns an EEG mode status into interface text: one short word and one sentence of guidance. Both
 * entry points switch on the state's kind and pass a Chinese source string through L10n, so the
 * helpers here return untranslated keys and the entry points do the lookup. A signal state is
 * split further by its issue, and a live state by whether EEG mode is on and the world already
 * responds. Nothing is stored between calls.
 */
#include "velmora/eegmode/EEGModeCopy.hpp"

#include "velmora/l10n/L10n.hpp"

#include <cmath>

namespace velmora::EEGModeCopy {
namespace {

using Kind = tessavin::EEGModeState::Kind;
using tessavin::EEGSignalIssue;

// The whole seconds of a baseline; the status keeps them within 0 … 32, the cut keeps the text whole.
long long wholeSeconds(double seconds)
{
    // Casting NaN or an infinity to an integer is undefined, so those read as 0. Truncation never
    // shows a second before it is complete: 31.9 gives 31, and 32 appears only once the full count
    // is reached.
    return std::isfinite(seconds) ? static_cast<long long>(std::trunc(seconds)) : 0;
}

// Returns a key, not display text; word() translates it. A new issue needs a case here and in
// signalGuidance(), or it falls through to the empty key.
std::string_view signalWord(EEGSignalIssue issue)
{
    switch (issue) {
    case EEGSignalIssue::waitingData:
        return "等待数据";
    case EEGSignalIssue::headbandOff:
        return "未佩戴";
    case EEGSignalIssue::contact:
        return "接触不足";
    case EEGSignalIssue::motion:
        return "有动作";
    case EEGSignalIssue::noisy:
        return "信号干扰";
    case EEGSignalIssue::gap:
        return "数据中断";
    case EEGSignalIssue::settling:
        return "稳定中";
    }
    return "";
}

std::string_view signalGuidance(EEGSignalIssue issue)
{
    switch (issue) {
    case EEGSignalIssue::waitingData:
        return "已连接，等待脑电数据";
    case EEGSignalIssue::headbandOff:
        return "戴好头带，额头与耳后贴紧皮肤";
    case EEGSignalIssue::contact:
        return "额头与耳后贴紧，保持不动";
    case EEGSignalIssue::motion:
        return "放松下颌，头部保持不动";
    case EEGSignalIssue::noisy:
        return "信号受干扰，轻轻调整头带";
    case EEGSignalIssue::gap:
        // "电脑", not a brand: the headband pairs with whatever Linux machine runs the program.
        return "数据中断，靠近电脑并保持不动";
    case EEGSignalIssue::settling:
        return "正在积累连续信号，保持不动";
    }
    return "";
}

// modeOn is tested first, so worldResponding has no effect while the mode is off. With the mode on
// and the world not yet responding, the waiting key is chosen.
std::string_view liveKey(const tessavin::EEGModeStatus& status, std::string_view off,
                         std::string_view responding, std::string_view waiting)
{
    if (!status.modeOn) {
        return off;
    }
    return status.worldResponding ? responding : waiting;
}

} // namespace

std::string word(const tessavin::EEGModeStatus& status)
{
    const tessavin::EEGModeState& state = status.state;
    switch (state.kind) {
    case Kind::off:
        // The state, not the close button's verb that "关闭" is elsewhere: English says "Off", not "Close".
        return L10n::text("已关闭");
    case Kind::noBridge:
        return L10n::text("缺采集桥");
    case Kind::ready:
        return L10n::text("待扫描");
    case Kind::scanning:
        return L10n::text("扫描中");
    case Kind::connecting:
        return L10n::text("连接中");
    case Kind::choosingDevice:
        return L10n::text("选择头带");
    case Kind::signal:
        return L10n::text(signalWord(state.issue));
    case Kind::calibrating:
        // 12.7 seconds reads as 12 of 32. The 32 is part of the key itself, here and in
        // guidance(), so another baseline length would mean new keys in both places and in the
        // translations.
        return L10n::format("基线 {0}/32", wholeSeconds(state.seconds));
    case Kind::needsBaseline:
        return L10n::text("待建基线");
    case Kind::live:
        return L10n::text(liveKey(status, "世界自然", "世界响应中", "即将响应"));
    case Kind::unavailable:
        return L10n::text("不可用");
    case Kind::synthetic:
        return L10n::text("合成试映");
    case Kind::recovering:
        return L10n::text("重连中");
    case Kind::disconnected:
        return L10n::text("已断开");
    }
    // The switch has no default, which lets a compiler warn when a new kind is added without a
    // case. Only a value outside the listed kinds gets here.
    return {};
}

std::string guidance(const tessavin::EEGModeStatus& status)
{
    const tessavin::EEGModeState& state = status.state;
    switch (state.kind) {
    case Kind::off:
        return L10n::text("可选：让世界随 Muse 实验趋势轻轻变化");
    case Kind::noBridge:
        return L10n::text("需要本机外置 Muse 采集桥");
    case Kind::ready:
        return L10n::text("开机并退出手机上的 Muse App");
    case Kind::scanning:
        // "这台电脑": the headband pairs with this Linux machine, whatever make it is.
        return L10n::text("保持头带开机，靠近这台电脑");
    case Kind::connecting:
        return L10n::text("正在连接；首次请允许蓝牙");
    case Kind::choosingDevice:
        return L10n::text("选择你的头带");
    case Kind::signal:
        return L10n::text(signalGuidance(state.issue));
    case Kind::calibrating:
        return L10n::format("建立基线 {0}/32 秒 · 保持不动", wholeSeconds(state.seconds));
    case Kind::needsBaseline:
        return L10n::text("睁眼坐稳，建立 32 秒基线");
    case Kind::live:
        // The kind can be live while modeOn is false: the headband is connected but does not drive
        // the world, so that case has its own sentence.
        return L10n::text(liveKey(status, "头带已连接，世界保持自然", "世界正随实验趋势轻轻变化",
                                  "等待 10 秒连续有效信号"));
    case Kind::unavailable:
        // Only needsUpdate asks the user to act in the Muse app; each other reason shares the
        // retry sentence.
        return L10n::text(state.reason == tessavin::EEGUnavailableReason::needsUpdate
                              ? "请先在 Muse App 中更新固件"
                              : "采集桥未能启动，可重试");
    case Kind::synthetic:
        return L10n::text("合成数据，不是你的脑电，不计入记录");
    case Kind::recovering:
        return L10n::text("连接中断，正在自动恢复");
    case Kind::disconnected:
        return L10n::text("头带关机再开机，然后重试");
    }
    return {};
}

} // namespace velmora::EEGModeCopy

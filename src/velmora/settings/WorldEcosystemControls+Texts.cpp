// The panel's texts for the router's sources and reasons, in both interface languages.
#include "velmora/settings/WorldEcosystemControls.hpp"

namespace velmora {
namespace {

// Only the chosen literal is copied into the result, so that one must not be null.
std::string pick(bool english, const char* en, const char* zh)
{
    return english ? en : zh;
}

} // namespace

// The language comes in as an argument instead of being looked up here, so one build of the panel
// can use a single language for all its texts.
std::string WorldEcosystemControls::sourceText(tessavin::WorldInputSource source, bool english)
{
    using tessavin::WorldInputSource;
    // Without a default label, a compiler that checks enum switches can point out an enumerator
    // that has no text.
    switch (source) {
    case WorldInputSource::natural:
        return pick(english, "Natural rhythm", "自然节奏");
    case WorldInputSource::eegExperimental:
        return pick(english, "Muse · Experimental EEG trend", "Muse · EEG 实验趋势");
    case WorldInputSource::body:
        return pick(english, "Body feedback · No mental interpretation", "身体反馈 · 不解释心理状态");
    case WorldInputSource::previewEEG:
        return pick(english, "Synthetic preview · EEG", "合成试映 · EEG");
    case WorldInputSource::previewBody:
        return pick(english, "Synthetic preview · Body", "合成试映 · 身体");
    }
    // Reached when no case matched; such a value reads the same as the natural source.
    return pick(english, "Natural rhythm", "自然节奏");
}

// Several reasons share one text, so the wording cannot be turned back into a reason; code that
// needs the difference must compare the enum. The panel calls this for the overall reason and
// again for the EEG, motion and pulse rows.
std::string WorldEcosystemControls::reasonText(tessavin::WorldInputReason reason, bool english)
{
    using R = tessavin::WorldInputReason;
    switch (reason) {
    case R::naturalPolicy:
        return pick(english, "The natural world always runs.", "自然世界始终运行。");
    case R::disabled:
        return pick(english, "Response paused.", "暂停响应。");
    // No data and a lost connection read alike, and match the fallback after the switch.
    case R::noData:
    case R::disconnected:
        return pick(english, "No connection or valid input yet.", "暂无连接或有效数据。");
    case R::invalidIdentity:
        return pick(english, "Invalid acquisition identity; waiting anew.", "采集身份无效，重新等待。");
    case R::previewRequired:
    case R::originMismatch:
        return pick(english, "Input origin does not match; not applied to the live world.",
                    "输入来源不匹配，未应用到正式世界。");
    case R::qualityUnavailable:
        return pick(english, "Insufficient quality or personal baseline; staying natural.",
                    "质量或个人基线不足，保持自然。");
    // Six timing reasons share one text: a missing timestamp and a clock that ran backwards read
    // the same.
    case R::missingTimestamp:
    case R::invalidTimestamp:
    case R::futureTimestamp:
    case R::outOfOrder:
    case R::clockRollback:
    case R::invalidClock:
        return pick(english, "Insufficient time continuity; waiting anew.", "时间连续性不足，重新等待。");
    case R::stale:
        return pick(english, "Input expired; returning to natural.", "输入过期，回到自然。");
    case R::invalidValue:
        return pick(english, "Invalid value; staying natural.", "数值不可用，保持自然。");
    // The 10 seconds is part of the wording, not a value read from the router. If the wait
    // changes, both languages here and the panel's preview caption must change too; the same holds
    // for the 15 seconds of stillness below.
    case R::accumulatingEEG:
        return pick(english, "Collecting 10 seconds of new windows.", "积累 10 秒连续新窗口。");
    case R::eegReady:
        return pick(english, "Experimental EEG trend is ready for gentle response.",
                    "EEG 实验趋势可用于轻微响应。");
    case R::accumulatingStillness:
        return pick(english, "Collecting 15 seconds of stillness.", "积累 15 秒连续静止。");
    case R::moving:
        return pick(english, "Movement detected; keeping natural motion.", "身体在动，保持自然摆幅。");
    case R::still:
        return pick(english, "Continuous stillness; no focus inference.", "连续静止；不据此推断专注。");
    case R::pulseReady:
        return pick(english, "Valid pulse rate changes only the slow light rhythm.",
                    "有效脉率只改变慢速光节奏。");
    case R::bodyReady:
    case R::bodyFallback:
        return pick(english, "Using permitted, valid body signals.", "使用已允许且有效的身体信号。");
    }
    // A reason without a case reads as having no input, not as natural rhythm.
    return pick(english, "No connection or valid input yet.", "暂无连接或有效数据。");
}

} // namespace velmora

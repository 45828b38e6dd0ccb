/*
 * Maps a rest activity id to its Chinese text by exact comparison; the result is still
 * untranslated, so PausedPanel passes it through L10n::text.
 */
#include "velmora/dashboard/RecoveryDescription.hpp"

namespace velmora {

std::string recoveryDescription(std::string_view activityID)
{
    if (activityID == "walk") {
        return "离开椅子，走几步。让身体先于思绪换个地方。";
    }
    if (activityID == "water") {
        return "慢慢喝一点水，松开肩膀。现在不需要做更多。";
    }
    if (activityID == "lookAway") {
        return "把视线从屏幕移开。看看窗外，看看远一点的地方。";
    }
    if (activityID == "breathe") {
        return "按自己的节奏自然呼吸。跟不上动画也没关系。";
    }
    return "什么也不安排。就让这一小段时间，安静地过去。";
}

} // namespace velmora

/*
 * Turns a list of feedback sources into the badge's texts. The title and the reason walk the list
 * in the order given and pass each fixed Chinese text through the translator before joining, so
 * changing a literal here also changes its look-up key. Nothing is kept between calls.
 */
#include "tessavin/world/WorldSourceBadge.hpp"

#include <algorithm>

namespace tessavin::WorldSourceBadge {
namespace {

std::string_view line(WorldFeedbackSource source)
{
    switch (source) {
    case WorldFeedbackSource::eeg:
        return "世界响应选了 EEG 实验：局部光、海浪声或极光正随 Muse 的实验趋势轻微变化。趋势不是专注分数。";
    case WorldFeedbackSource::body:
        return "世界响应选了身体：静止与脉搏只轻调光的节奏与摆幅，不解释心理状态。";
    case WorldFeedbackSource::eyes:
        return "你选了让世界随闭眼估计变暗。这是实验估计，可能出错。";
    }
    // A value that matches no case gives an empty text, and the reason still adds a line break for
    // it.
    return {};
}

} // namespace

std::vector<WorldFeedbackSource> shownSources(const std::vector<WorldFeedbackSource>& sources, bool hidesEEG)
{
    std::vector<WorldFeedbackSource> shown = sources;
    if (hidesEEG) {
        std::erase(shown, WorldFeedbackSource::eeg);
    }
    return shown;
}

std::string_view name(WorldFeedbackSource source)
{
    switch (source) {
    case WorldFeedbackSource::eeg:
        return "实验 · EEG";
    case WorldFeedbackSource::eyes:
        return "闭眼估计";
    case WorldFeedbackSource::body:
        return "身体";
    }
    return {};
}

std::string title(const std::vector<WorldFeedbackSource>& sources, const Translate& translate)
{
    std::string text;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        // The separator goes before each name but the first, so a single source gives its bare
        // name.
        if (i > 0) {
            text += " · ";
        }
        text += translate(name(sources[i]));
    }
    return text;
}

std::string reason(const std::vector<WorldFeedbackSource>& sources, bool opensLab, const Translate& translate)
{
    std::string text;
    for (const WorldFeedbackSource source : sources) {
        text += translate(line(source));
        text += '\n';
    }
    // Added for an empty list too, where this sentence is the whole text.
    text += translate(opensLab ? "点按打开实验室，可改回自然。" : "可在实验室的「世界响应」中改回自然。");
    return text;
}

} // namespace tessavin::WorldSourceBadge

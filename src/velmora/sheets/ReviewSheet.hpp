#pragma once

#include "kit/ui/View.hpp"
#include "tessavin/records/DayFacts.hpp"

#include <functional>
#include <memory>
#include <string>

namespace velmora {

class AppModel;

// The evening look back: how the day went, today's facts, a sentence for today and tomorrow's first
// step; unfolded, four ratings, four yes/no questions and the important thing done. It edits the model's
// review draft in place and saves only through the model; after a save that kept the record it turns
// into a quiet confirmation. A save that kept nothing (read-only window, failed write) leaves the form.
struct ReviewSheet {
    std::shared_ptr<AppModel> model;
    std::function<void()> dismiss;

    static constexpr double sheetWidth = 560;

    // 380 once saved, else 720 unfolded and 560 folded.
    static double sheetHeight(bool saved, bool showMore);
    // "{0} 轮 · {1} 分钟 · 完整休息 {2} 次" in the interface language.
    static std::string factsLine(const tessavin::DayFacts& facts);
    // The tomorrow step counts only when it holds more than white space.
    static bool hasTomorrowStep(const std::string& step);

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora

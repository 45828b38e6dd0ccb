/*
 * Holds the built-in first steps and the words that point to care for the body. The steps live in
 * one table built on the first call to catalogue(), and seed() searches that same table instead of
 * keeping an index. Both lists have static storage, so the references and pointers handed out stay
 * valid until the program shuts down. Nothing here filters or ranks; a row only carries the data
 * for such choices.
 */
#include "tessavin/suggestions/StartSuggestions.hpp"

#include <algorithm>

namespace tessavin::StartSuggestions {

// Rows fill StartSeed by position, so reordering its fields means reordering every row. In the
// weekend column false is a real leaning towards weekdays, and a step without preference needs
// std::nullopt. Minute ranges include both ends and may overlap: a 15-minute round fits
// "walk-five" with {5, 15} as well as "walk-round" with {15, 90}. The table is initialised once,
// even if several threads make the first call together.
const std::vector<StartSeed>& catalogue()
{
    using C = StartSuggestionCategory;
    using M = StartMoment;
    // clang-format off
    // id, Chinese text, English text, symbol, category, minutes, moments (none: any time),
    // weekend leaning (true weekends, false weekdays), keepsake hint.
    static const std::vector<StartSeed> seeds{
        {"first-sentence", "打开文档，只写第一句", "Open the doc and write one sentence", "pencil.line", C::write, {3, 25}, {}, false, "quill"},
        {"three-points", "写下三个要点", "Jot down three key points", "list.number", C::write, {5, 25}, {M::morning, M::midday, M::afternoon}, false, "scroll"},
        {"one-section", "把一份文档推进一节", "Move one document forward by a section", "doc.text", C::write, {25, 240}, {M::morning, M::midday, M::afternoon}, false, "manuscript"},
        {"shortest-email", "回一封最短的邮件", "Reply to the shortest email", "envelope", C::reply, {3, 15}, {M::morning, M::midday, M::afternoon}, false, "envelope"},
        {"inbox-ten", "处理收件箱里的十封邮件", "Clear ten emails from the inbox", "tray", C::reply, {15, 40}, {M::morning, M::midday, M::afternoon}, false, "envelope"},
        {"desk-patch", "把桌面清出一块", "Clear one patch of the desk", "rectangle.dashed", C::tidy, {3, 15}, {}, std::nullopt, "desk"},
        {"five-files", "清理电脑桌面上的五个文件", "Clean five files off the computer desktop", "desktopcomputer", C::tidy, {3, 15}, {}, false, "crystal"},
        {"one-folder", "整理一个文件夹", "Tidy one folder", "folder", C::tidy, {5, 25}, {}, false, "folder"},
        {"one-drawer", "整理一个抽屉", "Sort out one drawer", "archivebox", C::tidy, {15, 240}, {}, true, "box"},
        {"one-shirt", "把一件衣服放回原处", "Put one piece of clothing back", "tshirt", C::chores, {1, 5}, {}, std::nullopt, "folded shirt"},
        {"five-dishes", "洗五个碗", "Wash five dishes", "sink", C::chores, {3, 15}, {M::midday, M::evening, M::night}, std::nullopt, "bowl"},
        {"laundry", "洗一筐衣服", "Start one load of laundry", "washer", C::chores, {3, 40}, {M::morning, M::midday, M::afternoon, M::evening}, true, "shirt"},
        {"simple-meal", "做一顿简单的饭", "Cook a simple meal", "fork.knife", C::chores, {25, 90}, {M::midday, M::evening}, std::nullopt, "bowl of rice"},
        {"water", "喝一杯水", "Drink a glass of water", "drop", C::body, {1, 5}, {}, std::nullopt, "glass"},
        {"stretch", "站起来，伸展一分钟", "Stand up and stretch for a minute", "figure.cooldown", C::body, {1, 5}, {}, std::nullopt, "feather"},
        {"walk-five", "出门走五分钟", "Step outside and walk for five minutes", "figure.walk", C::body, {5, 15}, {M::morning, M::midday, M::afternoon, M::evening}, std::nullopt, "leaf"},
        {"walk-round", "出门散步一圈", "Go out for a walk around the block", "figure.walk.motion", C::body, {15, 90}, {M::morning, M::midday, M::afternoon, M::evening}, std::nullopt, "pebble"},
        {"mind-note", "写下脑子里的一件事", "Write down the one thing on your mind", "text.bubble", C::plan, {1, 5}, {}, std::nullopt, "note"},
        {"tomorrow-three", "列出明天的三件事", "List three things for tomorrow", "list.bullet", C::plan, {3, 15}, {M::afternoon, M::evening, M::night}, std::nullopt, "notebook"},
        {"next-week", "看一眼下周的日历", "Look over next week's calendar", "calendar", C::plan, {5, 25}, {M::afternoon, M::evening}, true, "calendar"},
        {"hello", "给一个人发一句问候", "Send someone a one-line hello", "bubble.left", C::connect, {1, 5}, {M::morning, M::midday, M::afternoon, M::evening}, std::nullopt, "paper boat"},
        {"call-family", "给家人打个电话", "Call someone in your family", "phone", C::connect, {5, 25}, {M::midday, M::afternoon, M::evening}, true, "shell"},
        {"two-pages", "读两页书", "Read two pages", "book", C::read, {5, 25}, {}, std::nullopt, "book"},
        {"one-chapter", "慢慢读完一章", "Read one chapter slowly", "book.closed", C::read, {25, 240}, {}, std::nullopt, "book"},
        {"learn-one", "学一个小知识点", "Learn one small thing", "lightbulb", C::learn, {15, 240}, {}, std::nullopt, "lightbulb"},
    };
    // clang-format on
    return seeds;
}

// Scans in table order and compares ids exactly, so "water" is found and "Water" gives null. Ids
// have to stay unique, because a repeated one would hide the later row.
const StartSeed* seed(std::string_view id)
{
    const std::vector<StartSeed>& seeds = catalogue();
    const auto found =
        std::find_if(seeds.begin(), seeds.end(), [&](const StartSeed& s) { return s.id == id; });
    // Points into the static table, so the caller must not delete it and has to check for null
    // first.
    return found == seeds.end() ? nullptr : &*found;
}

// Chinese and lower-case English phrases in one list; matching them is left to the caller. Near
// variants need their own entries: "喝一杯水" does not contain "喝水", so a plain substring search for
// the short form would miss it.
const std::array<std::string_view, 11>& bodyWords()
{
    // The size is written out here and in the return type. Removing a word without lowering both
    // would leave an empty view at the end of the array.
    static constexpr std::array<std::string_view, 11> words{
        "喝水",     "喝一杯水",    "伸展",           "拉伸",    "散步", "走走",
        "走五分钟", "drink water", "glass of water", "stretch", "walk"};
    return words;
}

} // namespace tessavin::StartSuggestions

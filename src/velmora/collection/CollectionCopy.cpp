/*
 * Turns the collection's milestones, species numbers, settlement causes and keepsake sources into
 * short display texts. Most functions pick a Chinese literal from a table or a switch and pass it
 * through L10n at the call, so the result follows the language of that moment and nothing
 * localized is stored here. Species names and symbol names go round L10n: the former carry both
 * languages in the catalog, the latter are identifiers. Missing or unknown input mostly falls back
 * on a general text.
 */
#include "velmora/collection/CollectionCopy.hpp"

#include "kit/ui/Symbols.hpp"
#include "velmora/l10n/L10n.hpp"

#include <array>
#include <cstdio>
#include <map>

namespace velmora::CollectionCopy {

using tessavin::JourneyMilestone;
using tessavin::WorldSettlementCause;

namespace {

// Points at string literals, which last as long as the program. Title and line are localized when
// read; the symbol is used as it stands.
struct MilestoneTexts {
    const char* title;
    const char* line;
    const char* symbol;
};

// In declaration order of the milestones.
constexpr std::array<MilestoneTexts, tessavin::journeyMilestoneCount> milestoneTexts{{
    {"第一枚浮子", "做完的第一件事，在海湾里亮着。", "circle.circle"},
    {"第一次完整休息", "你让自己停下来，直到休息真的结束。", "moon.zzz"},
    {"休息之后回来", "停下，然后回来。这就是节奏。", "arrow.uturn.left"},
    {"第一次写下明天第一步", "给明天的自己留了一盏灯。", "lightbulb"},
    {"在夜里收好一天", "夜里，把一天轻轻放好。", "moon.stars"},
    {"第一次收工", "知道什么时候停下，也是一种本事。", "sunset"},
    {"第一次记下运动", "身体也走了一段路。", "figure.walk"},
    {"第一次静坐", "什么都不追的一小段时间。", "leaf"},
    {"第一个重要时刻", "有些日子值得被记住，你记下了一个。", "sparkle"},
    {"第一件信物", "一句话变成了一件小东西，留在岛上。", "gift"},
    {"第一位新居民", "这片海里，有了新的生命。", "tree"},
    {"七种生命来到这片海", "海一点点热闹起来，不是因为你赶，是因为你在过日子。", "fish"},
    {"第一位远方来客", "有东西从远处经过，看了看这片海。", "sparkles"},
    {"在三个不同的日子回来", "不必连续。你回来了三次。", "calendar"},
    {"第十个日子", "十个不同的日子，这片海都等到了你。", "calendar.circle"},
    {"一百分钟的投入", "一百分钟，一点一点攒下的，不分哪一天。", "hourglass"},
    {"隔了一阵子，又回来了", "海一直在这里。你回来的那天，它也在。", "house"},
}};

// The enumerator's value is the row index, with no bounds check, so the enumerators must run from
// 0 without gaps and the rows must keep their order. One row too many fails to compile, but a
// missing row compiles and leaves null pointers in the last one.
const MilestoneTexts& textsOf(JourneyMilestone milestone)
{
    return milestoneTexts[static_cast<std::size_t>(milestone)];
}

const std::map<std::int64_t, const char*>& speciesLines()
{
    // Built on the first call and then shared; the language starts a local static only once, even
    // with several threads.
    static const std::map<std::int64_t, const char*> lines{
        {1, "漂了很远的木头，被盐和日光磨得温柔。"},
        {2, "瓶里那句话，不急着被读到。"},
        {3, "旧东西也有自己的去处，它们在这里歇脚。"},
        {4, "一颗装着光的玻璃，替你记得做完的事。"},
        {5, "补过的地方，反而最结实。"},
        {6, "一只空箱子，长出了第一片叶子。"},
        {7, "一小片绿，载着小鱼慢慢漂。"},
        {8, "折得不整齐，也照样浮着。"},
        {9, "大一点的浪来时，它轻轻响一声。"},
        {10, "帆上的补丁，是走过的风。"},
        {11, "不赶路的小船，靠阳光一点点往前。"},
        {12, "一盏灯，在水上等人回家。"},
        {13, "散开又聚拢，像一个念头慢慢成形。"},
        {14, "跃出水面一下，再安静地回去。"},
        {15, "走得很慢，却走得很远。"},
        {16, "在水下展开的影子，像一次深呼吸。"},
        {17, "一收一放，就是它的全部节奏。"},
        {18, "抓住一根海草，就足够安稳。"},
        {19, "换过很多次壳，还是它自己。"},
        {20, "先探出一只手，世界没有那么可怕。"},
        {21, "一节连着一节，随水流弯曲。"},
        {22, "长得很慢，所以长得很稳。"},
        {23, "鱼经过时收拢，然后又打开。"},
        {24, "被轻轻碰到时，才亮一下。"},
        {25, "缝隙也是一块地。"},
        {26, "卷着的叶子，会在它自己的时间里舒展。"},
        {27, "什么也不做，也是一种认真。"},
        {28, "它来了，坐一会儿，又走了。没有人要求它什么。"},
        {29, "风替你翻了一页。"},
        {30, "裂纹还在，叶子照样朝着光。"},
        {31, "人走得少的地方，它慢慢铺开。"},
        {32, "歪着头，也能指出风从哪里来。"},
        {33, "有风才响，不必一直响。"},
        {34, "看远处，是为了把近处看清。"},
        {35, "有人留下一点声音，好让这里不那么安静。"},
        {36, "在风里慢慢变干，不着急。"},
        {37, "留给想坐一会儿的人。"},
        {38, "给脆弱的东西一个暖的地方。"},
        {39, "潮水来一次，它就转一圈。"},
        {40, "刻痕只在侧光里出现，像慢慢明白的事。"},
        {41, "不必一直扇翅膀，风会托着你。"},
        {42, "一根线，让它在风里不至于走丢。"},
        {43, "在花和灯之间，选一个停下。"},
        {44, "信会到的，晚一点也没关系。"},
        {45, "绕了很久，偶尔被阳光照亮一下。"},
        {46, "在没有重力的地方，也有人记得泡茶。"},
        {47, "光穿过它，换了一种颜色。"},
        {48, "经过一次，留下很久的光。"},
        {49, "在很远的地方，慢慢地游。"},
        {50, "别处也有人在生活。"},
    };
    return lines;
}

} // namespace

std::string speciesLine(std::int64_t assetNumber)
{
    // The table covers 1 to 50, so 0 or 51 finds no entry and gets the general line.
    const auto& lines = speciesLines();
    const auto found = lines.find(assetNumber);
    return L10n::text(found != lines.end() ? found->second : "这片海里的一位邻居。");
}

std::string speciesName(std::int64_t assetNumber, const std::optional<CatalogManifest>& catalog)
{
    // The pointer is null both without a catalog and when the catalog lacks the number, so one
    // test covers both. Any language other than "en" gets the plain name.
    if (const CatalogAsset* asset = catalog ? catalog->asset(assetNumber) : nullptr) {
        return L10n::resolvedLanguage() == "en" ? asset->nameEn : asset->name;
    }
    // Two digits are a minimum width: 7 gives "07" and 123 stays "123". The longest 64-bit value
    // takes 20 characters with its sign, so it fits the buffer.
    char text[32];
    std::snprintf(text, sizeof text, "%02lld", static_cast<long long>(assetNumber));
    return text;
}

std::string cause(std::optional<WorldSettlementCause> cause)
{
    // No cause reads as an occasional visit, the same text as the fallback after the switch.
    if (!cause)
        return L10n::text("偶尔来访");
    switch (*cause) {
    case WorldSettlementCause::founding:
        return L10n::text("最早的居民");
    case WorldSettlementCause::natural:
        return L10n::text("自然到来");
    case WorldSettlementCause::importantWork:
        return L10n::text("在做完一件事之后到来");
    case WorldSettlementCause::recovery:
        return L10n::text("在一次休息之后到来");
    case WorldSettlementCause::movement:
        return L10n::text("在一次运动之后到来");
    case WorldSettlementCause::meditation:
        return L10n::text("在一次冥想之后到来");
    case WorldSettlementCause::dayClosed:
        return L10n::text("在收工那天到来");
    }
    // Reached only by a value outside the listed causes. Without a default label, a compiler that
    // checks enum switches can point out a newly added cause.
    return L10n::text("偶尔来访");
}

std::string title(JourneyMilestone milestone)
{
    return L10n::text(textsOf(milestone).title);
}

std::string line(JourneyMilestone milestone)
{
    return L10n::text(textsOf(milestone).line);
}

std::string symbol(JourneyMilestone milestone)
{
    const std::string name = textsOf(milestone).symbol;
    return kit::Symbols::exists(name) ? name : "seal";
}

std::string source(const tessavin::CollectionKeepsake::Source& source)
{
    using Case = tessavin::CollectionKeepsake::Source::Case;
    switch (source.kind) {
    case Case::tripoLive:
        return L10n::text("Tripo · 实时生成");
    case Case::tripoLibrary:
        // Our library models are our own: no outside maker is named.
        return L10n::text("预制藏品库");
    case Case::other:
        break;
    }
    // An empty source name shows as "?", so the text does not end at its colon.
    return L10n::format("来源：{0}", source.other.empty() ? std::string("?") : source.other);
}

std::string keepsakeLine(const tessavin::CollectionKeepsake& keepsake,
                         const std::optional<std::string>& label)
{
    using Case = tessavin::CollectionKeepsake::Source::Case;
    // Tested before the source, so a keepsake still on its way says nothing yet of how it was
    // made.
    if (keepsake.state.kind == tessavin::CollectionKeepsake::State::Case::pending)
        return L10n::text("还在海上，正在靠岸。");
    switch (keepsake.source.kind) {
    case Case::tripoLive:
        return L10n::text("Tripo 按这句话做成，漂流瓶把它带回了岛上。");
    case Case::tripoLibrary:
        // The label matters only for library pieces; without one the sentence ends before the
        // name.
        return label ? L10n::format("从预先做好的藏品里，为这句话挑来的一件：{0}。", *label)
                     : L10n::text("从预先做好的藏品里，为这句话挑来的一件。");
    case Case::other:
        break;
    }
    // Unlike source(), this line leaves out the other source's name.
    return L10n::text("一件信物，留在岛上。");
}

} // namespace velmora::CollectionCopy

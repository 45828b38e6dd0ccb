// The listing queries and assistive tools read: each view knows the listed
// view it sits in, and a view marked as one element contains, combines or
// ignores what it holds whichever side of its other modifiers the mark is.
#include "FakeTextEngine.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/Presentation.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "kit/ui/Text.hpp"
#include "kit/ui/ViewHost.hpp"

#include <gtest/gtest.h>

using namespace kit;

namespace {

// Label and role must both match, and the first match wins. The result refers into `listed`, so
// that vector has to outlive it. A miss throws instead of returning nothing, which lets a test use
// a call that does not throw as proof that the view is listed.
const ViewInfo& named(const std::vector<ViewInfo>& listed, const std::string& label, Role role = Role::text)
{
    for (const auto& v : listed)
        if (v.label == label && v.role == role)
            return v;
    throw std::runtime_error("nothing listed as " + label);
}

// Gives only the views directly inside `parent`, in listing order; what sits deeper carries the
// key of its nearer listed view and is left out.
std::vector<std::string> labelsInside(const std::vector<ViewInfo>& listed, std::uint64_t parent)
{
    std::vector<std::string> out;
    for (const auto& v : listed)
        if (v.parent == parent)
            out.push_back(v.label);
    return out;
}

} // namespace

TEST(AccessibilityListing, EachViewNamesTheListedViewItSitsIn)
{
    ViewHost host(
        [] {
            // Only the two inner stacks with identifiers should be listed as parents. The
            // outermost stack and the HStack have none, so what they hold must name the next
            // listed view further out.
            return VStack({Text("标题"),
                           VStack({Text("一"), HStack({Button("二", [] {}), Text("三")}),
                                   VStack({Text("四")}).accessibilityIdentifier("inner")})
                               .accessibilityIdentifier("outer"),
                           Text("不列").accessibilityHidden()});
        },
        std::make_shared<FakeTextEngine>());
    // The views come partly from inspect() and partly from find(), and their keys are compared
    // with each other, so a key has to stay the same from one call to the next on an unchanged
    // host.
    const auto listed = host.inspect();
    const ViewInfo outer = *host.find(ViewQuery::byIdentifier("outer"));
    const ViewInfo inner = *host.find(ViewQuery::byIdentifier("inner"));
    // A parent of 0 means that no listed view holds this one.
    EXPECT_EQ(named(listed, "标题").parent, 0u);
    EXPECT_EQ(outer.parent, 0u);
    EXPECT_EQ(named(listed, "二", Role::button).parent, outer.key)
        << "a stack with no name of its own lists nothing between";
    EXPECT_EQ(named(listed, "三").parent, outer.key);
    EXPECT_EQ(inner.parent, outer.key);
    EXPECT_EQ(named(listed, "四").parent, inner.key);
    // A top-level view passes at once; for the others the parent's key must turn up among the
    // entries before it. That order lets a reader build the tree in a single pass.
    for (std::size_t i = 0; i < listed.size(); ++i) {
        bool parentBefore = listed[i].parent == 0;
        for (std::size_t j = 0; j < i; ++j)
            parentBefore = parentBefore || listed[j].key == listed[i].parent;
        EXPECT_TRUE(parentBefore) << listed[i].label << " is listed after what it sits in";
    }
}

TEST(AccessibilityListing, MarkedElementsContainCombineOrIgnoreWhatTheyHold)
{
    struct Case {
        const char* what;
        std::function<View(View)> mark;
        Role role;
        std::string label;
        std::vector<std::string> inside;
    };
    // Each mark is applied to the same row of two texts and a button. Contain gives a group that
    // still lists all three. Combine lists nothing inside and takes the button role, with the
    // texts joined by ", " as its label unless one is given. Ignore gives a group with nothing
    // inside, and its label stays empty unless set.
    const std::vector<Case> cases = {
        {"contain, named after",
         [](View v) {
             return v.accessibilityElement(AccessibilityChildren::contain).accessibilityLabel("行");
         },
         Role::group,
         "行",
         {"专注", "25 分钟", "开始"}},
        {"contain, named before",
         [](View v) {
             // Here the label is written before the mark, the reverse of the case above, and the
             // outcome must be the same.
             return v.accessibilityLabel("行").accessibilityElement(AccessibilityChildren::contain);
         },
         Role::group,
         "行",
         {"专注", "25 分钟", "开始"}},
        {"combine",
         [](View v) { return v.accessibilityElement(AccessibilityChildren::combine); },
         Role::button,
         "专注, 25 分钟, 开始",
         {}},
        {"combine, named",
         [](View v) {
             // A label of its own replaces the joined texts but leaves the button role as it was.
             return v.accessibilityElement(AccessibilityChildren::combine).accessibilityLabel("行");
         },
         Role::button,
         "行",
         {}},
        {"ignore",
         [](View v) { return v.accessibilityElement().accessibilityLabel("行"); },
         Role::group,
         "行",
         {}},
        {"ignore, unnamed", [](View v) { return v.accessibilityElement(); }, Role::group, "", {}},
    };
    for (const auto& c : cases) {
        ViewHost host(
            [&] {
                // The identifier goes on outside the mark, so the query finds the marked element
                // whichever modifiers the case put on it.
                return VStack({c.mark(HStack({Text("专注"), Text("25 分钟"), Button("开始", [] {})}))
                                   .accessibilityIdentifier("row")});
            },
            std::make_shared<FakeTextEngine>());
        const auto listed = host.inspect();
        const auto row = host.find(ViewQuery::byIdentifier("row"));
        // Stops the test here when the row is missing, since the lines below dereference it.
        ASSERT_TRUE(row) << c.what;
        EXPECT_EQ(row->role, c.role) << c.what;
        EXPECT_EQ(row->label, c.label) << c.what;
        auto inside = labelsInside(listed, row->key);
        EXPECT_EQ(inside, c.inside) << c.what;
        // The search text is the shown words joined by spaces, not the label, so it has to match
        // even where the label is "行" or empty.
        EXPECT_EQ(host.find(ViewQuery::byText("专注 25 分钟 开始"))->key, row->key)
            << c.what << ": still found by the texts it shows";
    }
}

// A person reads words, never a symbol's id: a symbol alone has no name, an icon button is named by its
// tooltip, and a sheet by the heading at its top.
TEST(AccessibilityListing, SymbolsAreNamelessIconButtonsTakeTheirTooltipsAndSheetsTheirHeadings)
{
    ViewHost host(
        [] {
            // Three ways to hold a symbol: alone, in a button that has only a tooltip to be named
            // by, and in a button beside a text that names it. The sheet's binding is constantly
            // true, so it is up from the first build.
            return VStack({SymbolImage("sparkles"), Button(SymbolImage("xmark"), [] {}).help("关闭"),
                           Button(HStack({SymbolImage("moon"), Text("今日回顾")}), [] {})})
                .sheet(Binding<bool>::constant(true),
                       VStack({Text("给现在，一个方向。").accessibilityAddTraits(AccessibilityTrait::header),
                               Text("只写一件事就能开始。")}));
        },
        std::make_shared<FakeTextEngine>());
    host.setSize({400, 300});
    const auto listed = host.inspect();
    // Looks through each listed label, the sheet's contents included, for any trace of the three
    // symbol ids.
    for (const auto& v : listed)
        for (const char* symbol : {"sparkles", "xmark", "moon"})
            EXPECT_EQ(v.label.find(symbol), std::string::npos) << v.label;
    EXPECT_NO_THROW(named(listed, "关闭", Role::button));
    EXPECT_NO_THROW(named(listed, "今日回顾", Role::button));
    // The sheet takes the text marked as header for its name, not the plain text under it.
    EXPECT_NO_THROW(named(listed, "给现在，一个方向。", Role::sheet));
}

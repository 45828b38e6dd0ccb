// The start strip and the try chips over a real model: picks through the pointer fill the host's
// fields, the layout follows the window, and the preference switches the strip.
#include "kit/ui/Graphics.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Symbols.hpp"
#include "tessavin/suggestions/StartSuggestions.hpp"
#include "tessavin/suggestions/TryDurations.hpp"
#include "velmora/dashboard/DashboardStage.hpp"
#include "velmora/dashboard/StartSuggestionStrip.hpp"
#include "velmora/dashboard/TryDurationChips.hpp"
#include "velmora/dashboard/TryDurationSelection.hpp"

#include <gtest/gtest.h>

namespace {

using dashboard_test::PanelStage;
using kit::ViewQuery;
using tessavin::StartSuggestion;
using velmora::StartSuggestionStrip;

// The id is built from the text before the text is moved into the suggestion, so these two lines
// must keep their order. The default source marks the text as the user's own, which matters for
// translation.
StartSuggestion suggestion(std::string text, std::optional<std::string> step, std::optional<kit::UUID> task,
                           StartSuggestion::Source source = StartSuggestion::Source::openTask)
{
    StartSuggestion s;
    s.id = "s:" + text;
    s.text = std::move(text);
    s.firstStep = std::move(step);
    s.taskID = task;
    s.source = source;
    return s;
}

TEST(StartSuggestionStrip, PickRules)
{
    const auto zh = dashboard_test::language("zh");
    const kit::UUID task = kit::UUID::random();
    using F = StartSuggestionStrip::PickFields;
    // The four fields are the title, the first action, the step that the strip itself filled in
    // last, and the linked task. The third lets a later pick tell the strip's own step from one
    // the user typed or edited.
    struct Case {
        const char* name;
        F before;
        StartSuggestion picked;
        F after;
    };
    // A pick with a step overwrites the first action. A pick without one clears the first action
    // only if it still equals the filled step: "打开文档" is removed, while "打开文档并列三点" stays. In both
    // cases the memory of the filled step is emptied, and the task is replaced even by none.
    const std::vector<Case> cases{
        {"a step replaces a typed first action", F{"", "我自己写的", "", std::nullopt},
         suggestion("写提纲", "打开文档", task), F{"写提纲", "打开文档", "打开文档", task}},
        {"no step takes back the step the strip filled", F{"写提纲", "打开文档", "打开文档", task},
         suggestion("回邮件", std::nullopt, std::nullopt), F{"回邮件", "", "", std::nullopt}},
        {"an edited step stays", F{"写提纲", "打开文档并列三点", "打开文档", task},
         suggestion("回邮件", std::nullopt, std::nullopt), F{"回邮件", "打开文档并列三点", "", std::nullopt}},
        {"an empty step counts as none", F{"写提纲", "打开文档", "打开文档", std::nullopt},
         suggestion("回邮件", std::string(), std::nullopt), F{"回邮件", "", "", std::nullopt}},
        {"a task-less pick clears a linked task", F{"写提纲", "", "", task},
         suggestion("回邮件", std::nullopt, std::nullopt), F{"回邮件", "", "", std::nullopt}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StartSuggestionStrip::picked(c.before, c.picked), c.after) << c.name;
    }

    const auto en = dashboard_test::language("en");
    // The same words are picked twice and only the source differs. The seed goes through the
    // language table, the user's text does not.
    const auto seed = suggestion("喝一杯水", std::nullopt, std::nullopt, StartSuggestion::Source::seed);
    EXPECT_EQ(StartSuggestionStrip::picked({}, seed).title, "Drink a glass of water")
        << "a seed is translated";
    EXPECT_EQ(StartSuggestionStrip::picked({}, suggestion("喝一杯水", std::nullopt, std::nullopt)).title,
              "喝一杯水")
        << "the user's own text is copied as written";
}

// Spaces, tabs and line breaks at both ends are ignored. Letter case and a doubled space inside
// the title still make it a different title.
TEST(StartSuggestionStrip, SelectionComparesTheTrimmedTitleExactly)
{
    const auto zh = dashboard_test::language("zh");
    const auto s = suggestion("Write Notes", std::nullopt, std::nullopt);
    EXPECT_TRUE(StartSuggestionStrip::isSelected("Write Notes", s));
    EXPECT_TRUE(StartSuggestionStrip::isSelected(" \n Write Notes\t\n", s));
    EXPECT_FALSE(StartSuggestionStrip::isSelected("write notes", s));
    EXPECT_FALSE(StartSuggestionStrip::isSelected("Write  Notes", s));
}

TEST(StartSuggestionStrip, ReasonsAndSymbols)
{
    const auto en = dashboard_test::language("en");
    using R = StartSuggestion::Reason;
    EXPECT_EQ(StartSuggestionStrip::reasonText(R::fitsMinutes(25)),
              velmora::L10n::format("适合 {0} 分钟", 25));
    EXPECT_EQ(StartSuggestionStrip::reasonText(R::of(R::Kind::lastNight)), velmora::L10n::text("昨晚留下"));
    auto s = suggestion("x", std::nullopt, std::nullopt);
    // A name that the symbol set does not know falls back to "circle.dotted", and a known one is
    // kept. The loop below makes sure that no built-in seed depends on that fallback.
    s.symbol = "not.a.symbol";
    EXPECT_EQ(StartSuggestionStrip::symbolName(s), "circle.dotted");
    s.symbol = "sparkles";
    EXPECT_EQ(StartSuggestionStrip::symbolName(s), "sparkles");
    for (const auto& seed : tessavin::StartSuggestions::catalogue()) {
        EXPECT_TRUE(kit::Symbols::exists(seed.symbol)) << seed.symbol;
    }
}

// The three fields live in shared boxes, so the bindings inside the view and the test read and
// write the same values. Height and minutes are plain members that the strip gets through this.
struct StripStage : PanelStage {
    std::shared_ptr<std::string> title = std::make_shared<std::string>();
    std::shared_ptr<std::string> firstAction = std::make_shared<std::string>();
    std::shared_ptr<std::optional<kit::UUID>> taskID = std::make_shared<std::optional<kit::UUID>>();
    std::optional<double> windowHeight = 860;
    double minutes = 25;
    int picks = 0;

    explicit StripStage(const std::string& code = "zh") : PanelStage(code) {}
    // The height callback, not the 640 by 400 stage, tells the strip how high the window is. A
    // test sets windowHeight before calling this, so that the first build already has the right
    // layout.
    void showStrip()
    {
        show(
            [this] {
                return StartSuggestionStrip{model,
                                            minutes,
                                            kit::Binding<std::string>::box(title),
                                            kit::Binding<std::string>::box(firstAction),
                                            kit::Binding<std::optional<kit::UUID>>::box(taskID),
                                            [this] { ++picks; },
                                            fixture.clock,
                                            [this] { return windowHeight; }};
            },
            {640, 400});
    }
    // This repeats the ranking with the strip's own minutes and clock, so its order can be
    // compared with the cards as long as neither has changed since the last build.
    std::vector<StartSuggestion> ranked() { return model->startSuggestions(minutes, fixture.clock->now()); }
};

TEST(StartSuggestionStrip, CardsCarryTheirRankAndAPickFillsTheSheet)
{
    StripStage s;
    const kit::Date now = s.fixture.clock->now();
    s.model->mutableEngine().addTask("整理发票", now);
    // The task was added straight on the engine, so changed() has to follow before the strip is
    // built from the model.
    s.model->changed();
    s.showStrip();
    const auto ranked = s.ranked();
    ASSERT_GE(ranked.size(), 3u);
    ASSERT_LE(ranked.size(), 4u);
    EXPECT_TRUE(s.shows("点一件，就能开始"));
    for (std::size_t i = 0; i < ranked.size(); ++i) {
        const auto card = s.find(ViewQuery::byIdentifier("startSuggestion." + std::to_string(i)));
        ASSERT_TRUE(card) << i;
        // The card's label joins the shown text and the reason with a comma and a space, in the
        // order of the ranking.
        EXPECT_EQ(card->label, StartSuggestionStrip::displayedText(ranked[i]) + ", " +
                                   StartSuggestionStrip::reasonText(ranked[i].reason));
    }
    // Identifiers count from 0, so four cards end at 3 and a fifth would be number 4.
    EXPECT_FALSE(s.hasId("startSuggestion.4"));

    s.clickId("startSuggestion.0");
    EXPECT_EQ(*s.title, StartSuggestionStrip::displayedText(ranked[0]));
    EXPECT_EQ(*s.taskID, ranked[0].taskID);
    // A suggestion without a step leaves the first action empty, which value_or("") stands for
    // here.
    EXPECT_EQ(*s.firstAction, ranked[0].firstStep.value_or(""));
    EXPECT_EQ(s.picks, 1);
    EXPECT_TRUE(s.shows(StartSuggestionStrip::displayedText(ranked[0])));

    // The ranking follows the record: a carried step now ranks first and takes the first identifier.
    s.model->intentFirstStep = std::string("先列三个要点");
    s.refresh();
    const auto reranked = s.ranked();
    ASSERT_EQ(reranked.front().text, "先列三个要点");
    // rfind with position 0 can only match at the start, so a result of 0 means the label begins
    // with the carried step. The reason that follows it is left open.
    EXPECT_EQ(s.find(ViewQuery::byIdentifier("startSuggestion.0"))->label.rfind("先列三个要点", 0), 0u);
}

TEST(StartSuggestionStrip, ALowWindowGivesTheOneRowLayout)
{
    // The two heights sit on either side of the limit: 639 gives the scrolling row of chips, and
    // 640 already gives the cards.
    for (const double height : {639.0, 640.0}) {
        StripStage s;
        s.windowHeight = height;
        s.showStrip();
        const auto first = s.find(ViewQuery::byIdentifier("startSuggestion.0"));
        const auto second = s.find(ViewQuery::byIdentifier("startSuggestion.1"));
        ASSERT_TRUE(first && second);
        EXPECT_EQ(s.find(ViewQuery::byRole(kit::Role::scrollView)).has_value(), height < 640) << height;
        if (height >= 640) {
            EXPECT_GE(first->frame.height, 58) << "cards are at least 58 points high";
        } else {
            EXPECT_LT(first->frame.height, 58) << "chips are one line";
            EXPECT_NEAR(first->frame.y, second->frame.y, 0.5) << "one row";
        }
    }
    EXPECT_FALSE(StartSuggestionStrip::isCompactHeight(std::nullopt));

    kit::WindowRegistry windows;
    // Builds a window of the given kind and height. It is shown only on request, so a hidden
    // window can be registered too.
    auto add = [&](int number, kit::WindowKind kind, double height, bool visible) {
        kit::WindowDescriptor d;
        d.kind = kind;
        auto& w = windows.add(std::make_unique<kit::Window>(
            number, d, [] { return kit::View(); }, kit::Graphics::textEngine()));
        w.setFrame({0, 0, 800, height});
        if (visible) {
            w.show();
        }
    };
    EXPECT_EQ(StartSuggestionStrip::mainWindowHeight(windows), std::nullopt);
    // The panel is visible but of the wrong kind, and the 700 window is of the right kind but
    // hidden. Only the third meets both conditions, so 639 is returned even though it was added
    // last.
    add(1, kit::WindowKind::panel, 500, true);
    add(2, kit::WindowKind::window, 700, false);
    add(3, kit::WindowKind::window, 639, true);
    EXPECT_EQ(StartSuggestionStrip::mainWindowHeight(windows), std::optional<double>(639));
}

// In a low window the one row of chips is as high as its chips wherever the sheet gives it room, with
// no bar of its own: a row taller than its chips floats them between empty bands, its bar far below.
TEST(StartSuggestionStrip, TheOneRowIsAsHighAsItsChips)
{
    for (const char* code : {"zh", "en"}) {
        StripStage s(code);
        s.windowHeight = 600;
        s.showStrip();
        const auto row = s.find(ViewQuery::byRole(kit::Role::scrollView));
        const auto chip = s.find(ViewQuery::byIdentifier("startSuggestion.0"));
        ASSERT_TRUE(row && chip) << code;
        // Height and top edge are checked together. Equal heights alone would still allow the
        // chips to sit shifted inside the row.
        EXPECT_NEAR(row->frame.height, chip->frame.height, 1) << code;
        EXPECT_NEAR(row->frame.y, chip->frame.y, 1) << code;
    }
}

TEST(StartSuggestionStrip, ThePreferenceSwitchesTheWholeStrip)
{
    struct Case {
        std::function<void(kit::Defaults&)> store;
        bool shown;
    };
    // Only a stored boolean false turns the strip off. A missing key leaves it on, and so does the
    // string "false", because it is not a boolean.
    const std::vector<Case> cases{
        {[](kit::Defaults&) {}, true},
        {[](kit::Defaults& d) { d.setBool("startSuggestionsEnabled", false); }, false},
        {[](kit::Defaults& d) { d.setBool("startSuggestionsEnabled", true); }, true},
        {[](kit::Defaults& d) { d.setString("startSuggestionsEnabled", "false"); }, true},
    };
    for (const auto& c : cases) {
        StripStage s;
        // The preference is stored after the stage exists and before the strip is shown, so the
        // first build already follows it.
        c.store(velmora::L10n::defaults());
        EXPECT_EQ(StartSuggestionStrip::isEnabled(), c.shown);
        s.showStrip();
        EXPECT_EQ(s.shows("点一件，就能开始"), c.shown);
        EXPECT_EQ(s.hasId("startSuggestion.0"), c.shown);
    }
}

TEST(TryDurationChips, ChipsSetTheMinutesAndTheRegularChoiceLetsTryLengthsGo)
{
    const auto zh = dashboard_test::language("zh");
    auto minutes = std::make_shared<double>(40);
    const auto regular = tessavin::TryDurations::regular(40);
    EXPECT_EQ(regular, (std::vector<double>{5, 15, 25, 40}));
    // This binding views the same minutes as an optional choice from the regular list. 40 is in
    // the list and is read as chosen, while a value outside the list is read as none.
    const auto choice =
        velmora::TryDurationSelection::regularSelection(kit::Binding<double>::box(minutes), regular);
    EXPECT_EQ(choice.get(), std::optional<double>(40));

    kit_harness::Stage stage(
        [&] {
            return kit::View(velmora::TryDurationChips{kit::Binding<double>::box(minutes), regular});
        },
        kit::Size{300, 60});
    EXPECT_TRUE(stage.host->find(ViewQuery::byIdentifier("tryDuration1")));
    const auto three = stage.byId("tryDuration3");
    EXPECT_EQ(three.label, "试玩 3 分钟");
    EXPECT_EQ(three.traits & unsigned(kit::AccessibilityTrait::selected), 0u);
    // Press and release at the same point make one click. The position comes from the chip as it
    // was laid out before the click.
    stage.host->pointerPressed(three.frame.center());
    stage.host->pointerReleased(three.frame.center());
    EXPECT_EQ(*minutes, 3);
    // The chip in three was read before the click, so its traits are old. The view is rebuilt and
    // the chip looked up again to see the selected mark.
    stage.host->invalidate();
    stage.host->update();
    EXPECT_NE(stage.byId("tryDuration3").traits & unsigned(kit::AccessibilityTrait::selected), 0u);
    EXPECT_EQ(choice.get(), std::nullopt) << "a try length is no regular length";
    // Writing none has to leave the minutes alone. Otherwise a control that reports no choice
    // would wipe the try length that was just picked.
    choice.set(std::nullopt);
    EXPECT_EQ(*minutes, 3) << "writing none changes nothing";
    choice.set(15.0);
    EXPECT_EQ(*minutes, 15);

    // A length already in the regular list gets no try chip. The list for 1 minute leaves only 3
    // to offer, and a list holding both 1 and 3 leaves none.
    const velmora::TryDurationChips onlyThree{kit::Binding<double>::box(minutes),
                                              tessavin::TryDurations::regular(1)};
    EXPECT_EQ(onlyThree.tryLengths(), (std::vector<double>{3}));
    const velmora::TryDurationChips none{kit::Binding<double>::box(minutes), {1, 3, 5}};
    EXPECT_TRUE(none.tryLengths().empty());
}

} // namespace

// The sea word in a full-screen rest and the sea-words section of the settings: where the rest's card
// sits, that a distraction block has none, and the settings' controls, their greyed state, the
// explanation per frequency and the picker made anew in another language.
#include "kit/ui/Stack.hpp"
#include "support/doubles/ManualTimers.hpp"
#include "velmora/KitHarness.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/protection/ProtectionOverlayView.hpp"
#include "velmora/seawords/SeaWordsPreferences.hpp"
#include "velmora/seawords/SeaWordsRestLine.hpp"
#include "velmora/seawords/SeaWordsSettingsView.hpp"
#include "velmora/seawords/SeaWordsStage.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include "TestPaths.hpp"

using namespace velmora;
using tessavin::SeaWordFrequency;
using tessavin::SeaWordMoment;

namespace {

// The corpus holds one word, filed under rest alone. Its two texts are compared with the card's
// label further down, so a change here needs the same change there.
tessavin::SeaWordCorpus calmRestCorpus()
{
    return tessavin::SeaWordCorpus({{"calm",
                                     "海面安静，光慢慢落下。",
                                     "The sea is calm; the light comes down slowly.",
                                     tessavin::SeaWordOrigin::original,
                                     {SeaWordMoment::rest},
                                     {},
                                     {}}});
}

// Joins a real stage, a real rest line and the overlay view. The callbacks capture `this`, so the
// rig must stay where it was built. `line` is declared after the stage and timers it refers to and
// is therefore destroyed before them.
struct RestRig {
    testing_support::ManualTimers timers;
    // The display language as the program gives it: the interface language of the moment.
    SeaWordsStage stage{calmRestCorpus(),
                        SeaWordsStage::Services{nullptr, [] { return std::uint64_t{5}; }, [] { return true; },
                                                [] { return L10n::resolvedLanguage(); }}};
    std::unique_ptr<SeaWordsRestLine> line;
    // The same instant that `now` returns in panel(), so the cover's time stands still while the
    // timers move the card on.
    ProtectionPresentation presentation{kit::Date{800000000}};

    RestRig()
    {
        SeaWordsRestLine::Services services;
        services.stage = &stage;
        // The card reads its time and schedules its jobs on the same manual timers. One advance()
        // therefore moves both, and they cannot disagree about how far the card has come.
        services.card.uptime = [this] { return timers.now(); };
        services.card.after = [this](double delay, std::function<void()> job) {
            timers.after(delay, std::move(job));
        };
        // Next-turn work runs inline, inside the call that asked for it, so no event loop has to
        // be turned before a card can be looked up.
        services.card.nextTurn = [](std::function<void()> job) { job(); };
        line = std::make_unique<SeaWordsRestLine>(std::move(services));
    }
    // Builds a new view at each call. What must outlast a rebuild lives in the rig: the
    // presentation is passed by pointer and the line through a callback, so a change to either
    // shows at the next layout.
    kit::View panel()
    {
        ProtectionOverlayView view;
        view.presentation = &presentation;
        view.showsDazir = true;
        view.now = [] { return kit::Date{800000000}; };
        view.restLine = [this](bool reduced) { return line->view(reduced); };
        return view.body();
    }
};

// The pictures are not compared with anything; the helper fails just when rendering or writing
// does. A failed ASSERT here leaves this helper but not the calling test, which carries on.
void picture(kit::ViewHost& host, const std::string& name)
{
    const auto folder = std::filesystem::path(SORELLE_TEST_OUTPUT) / "sea-words";
    std::filesystem::create_directories(folder);
    host.update();
    const auto image = kit::Graphics::render(host, 2, DazirTheme::ink());
    ASSERT_TRUE(image);
    ASSERT_TRUE(kit::Graphics::writePNG(*image, (folder / (name + ".png")).string()));
}

TEST(SeaWordsRestLine, TheCardSitsBelowTheTopOfTheRestAndNeverOverADistraction)
{
    struct Row {
        kit::Size panel;
        double top;
        // The expected values fit a top of 16 % of the height: 144 for 900. For 600 that share
        // would be 96, yet 110 is expected, so a minimum holds there. A 600-wide panel leaves 536,
        // 64 less than its width, while a wide one stops at 600.
        double maxWidth;
    } rows[] = {{{1440, 900}, 144, 600}, {{600, 900}, 144, 536}, {{1440, 600}, 110, 600}};
    for (const Row& row : rows) {
        const auto place = SeaWordsRestLine::placement(row.panel);
        EXPECT_DOUBLE_EQ(place.topPadding, row.top) << row.panel.width << " x " << row.panel.height;
        EXPECT_DOUBLE_EQ(place.maxWidth, row.maxWidth) << row.panel.width << " x " << row.panel.height;
    }

    for (const char* lang : {"zh_CN.UTF-8", "en_US.UTF-8"}) {
        // Must come before the rig and the host, which resolve their texts through it, and outlive
        // both. Each turn of the loop builds all three afresh, so no card carries over from one
        // language to the next.
        kit_harness::Language language{lang, L10n::catalog()};
        RestRig rig;
        kit_harness::Stage stage([&rig] { return rig.panel(); }, {1440, 900});
        rig.line->setRestShown(true);
        stage.host->invalidate();
        EXPECT_FALSE(stage.host->find(kit::ViewQuery::byIdentifier("seaWordsLine")))
            << "no line in the stage";

        // Puts the line up by its id, without waiting for a scheduler tick. The host does not
        // follow the stage here, so the test invalidates and lays it out itself before reading any
        // frame.
        rig.stage.presentForAcceptance("calm", SeaWordMoment::rest);
        stage.host->invalidate();
        stage.host->update();
        const auto card = stage.host->find(kit::ViewQuery::byIdentifier("seaWordsLine"));
        ASSERT_TRUE(card) << lang;
        EXPECT_NEAR(card->frame.y, 144, 0.5) << lang;
        EXPECT_LE(card->frame.width, 600.5) << lang;
        EXPECT_NEAR(card->frame.center().x, 720, 0.5) << lang << ": centred on the panel";
        // Two clocks run here: `rig.timers` drives the card's typing and `stage.clock` the view's
        // animations. The clock moves after the update, so animations begun by that layout are
        // over when picture() updates the host again.
        const auto settle = [&stage] {
            stage.host->invalidate();
            stage.host->update();
            stage.clock += 5; // past the animations the change began
        };
        rig.timers.advance(0.2);
        settle();
        picture(*stage.host, std::string("rest-typing-") + (lang[0] == 'z' ? "zh" : "en"));
        rig.timers.advance(5);
        settle();
        picture(*stage.host, std::string("rest-whole-") + (lang[0] == 'z' ? "zh" : "en"));
        const auto whole = stage.host->find(kit::ViewQuery::byIdentifier("seaWordsLine"));
        ASSERT_TRUE(whole);
        EXPECT_NE(whole->label.find(lang[0] == 'z' ? "海面安静，光慢慢落下。"
                                                   : "The sea is calm; the light comes down slowly."),
                  std::string::npos)
            << lang << ": the rest cover's line reads \"" << whole->label << "\"";

        rig.presentation.kind = ProtectionPresentation::Kind::distraction;
        stage.host->invalidate();
        stage.host->update();
        EXPECT_FALSE(stage.host->find(kit::ViewQuery::byIdentifier("seaWordsRestLine")))
            << "a distraction block has no rest line";

        // The kind goes back to rest first, so that setRestShown(false) alone accounts for the
        // missing card. The card belongs to the rest line and the text to the stage, and ending
        // the one must leave the other.
        rig.presentation.kind = ProtectionPresentation::Kind::rest;
        rig.line->setRestShown(false);
        EXPECT_FALSE(rig.line->card()) << "no panel shows a rest: no card plays";
        EXPECT_TRUE(rig.stage.showing().get()) << "the stage keeps its line";
    }
}

// Member order matters: the language is set up before any text is resolved, and the preferences
// exist before the view that points at them. `follow` comes last and so is destroyed first, before
// the host its callback uses.
struct SettingsRig {
    kit_harness::Language language{"zh_CN.UTF-8", L10n::catalog()};
    SeaWordsPreferences preferences{nullptr};
    kit_harness::Stage stage{[this] { return kit::View(SeaWordsSettingsView{&preferences}).padding(20); },
                             {520, 360}};
    std::vector<kit::Subscription> follow = preferences.subscribe([this] { stage.host->invalidate(); });

    // Lays out first, so the frame, text and enabled state belong to the latest change and not to
    // the previous layout.
    kit::ViewInfo byId(const std::string& id)
    {
        stage.host->update();
        return stage.byId(id);
    }
    std::string explanation() { return byId("seaWordsExplanation").text; }
    // Goes through the host's pointer handling rather than setting the preference, so a disabled
    // control has its chance to refuse. The frame must come from a current layout, or the press
    // lands elsewhere.
    void click(const kit::ViewInfo& view)
    {
        stage.host->pointerPressed(view.frame.center());
        stage.host->pointerReleased(view.frame.center());
        stage.host->update();
    }
};

TEST(SeaWordsSettingsView, TheControlsGreyOutWhenOffAndTheExplanationFollowsTheFrequency)
{
    SettingsRig rig;
    // In Chinese the explanation is shown as its own source string, so no L10n::text() is needed.
    // This also pins moderate as the frequency of fresh preferences.
    EXPECT_EQ(rig.explanation(), SeaWordsSettingsView::explanation(SeaWordFrequency::moderate));
    EXPECT_TRUE(rig.byId("seaWordsFrequency").enabled);
    picture(*rig.stage.host, "settings-zh");

    // Choosing the other frequency by its segment.
    const auto rare = rig.stage.host->find(kit::ViewQuery::byText("少"));
    ASSERT_TRUE(rare);
    rig.click(*rare);
    // Checks the whole loop: the click stores the value, the subscription invalidates the host,
    // and the next layout shows the new explanation.
    EXPECT_EQ(rig.preferences.frequency().get(), SeaWordFrequency::rare);
    EXPECT_EQ(rig.explanation(), SeaWordsSettingsView::explanation(SeaWordFrequency::rare));

    rig.click(rig.byId("seaWordsEnabled"));
    ASSERT_FALSE(rig.preferences.enabled().get());
    EXPECT_FALSE(rig.byId("seaWordsFrequency").enabled);
    EXPECT_FALSE(rig.byId("seaWordsWhenHidden").enabled);
    rig.click(rig.byId("seaWordsWhenHidden"));
    EXPECT_FALSE(rig.preferences.showWhenInterfaceHidden().get()) << "a greyed toggle cannot change";
    // Rare is stored at this point, so the click goes to the other segment. Clicking the one
    // already chosen would prove nothing.
    const auto moderate = rig.stage.host->find(kit::ViewQuery::byText("适中"));
    ASSERT_TRUE(moderate);
    rig.click(*moderate);
    EXPECT_EQ(rig.preferences.frequency().get(), SeaWordFrequency::rare) << "a greyed picker cannot change";
    EXPECT_EQ(rig.explanation(), SeaWordsSettingsView::explanation(SeaWordFrequency::rare))
        << "the explanation still follows the stored frequency";
}

TEST(SeaWordsSettingsView, AnotherInterfaceLanguageRemakesThePicker)
{
    SettingsRig rig;
    ASSERT_TRUE(rig.stage.host->find(kit::ViewQuery::byText("适中")));
    // The rig follows the sea-words preferences but not this setting, hence the invalidation by
    // hand.
    rig.language.defaults->setString("appLanguage", "en");
    rig.stage.host->invalidate();
    rig.stage.host->update();
    EXPECT_TRUE(rig.stage.host->find(kit::ViewQuery::byText(L10n::text("适中"))));
    // Guards the check above: were the lookup to hand back the Chinese key, a picker that had
    // never been remade would pass it.
    EXPECT_NE(L10n::text("适中"), "适中") << "the English table has the segment";
    EXPECT_FALSE(rig.stage.host->find(kit::ViewQuery::byText("适中")));
    EXPECT_EQ(rig.explanation(), L10n::text(SeaWordsSettingsView::explanation(SeaWordFrequency::moderate)));
    picture(*rig.stage.host, "settings-en");
}

// The row names the picker once, and each segment holds its word whole on one line: the picker's own label
// is hidden and its 180 points are the segments'. Read from the laid-out row in both languages.
TEST(SeaWordsSettingsView, TheFrequencyRowNamesItselfOnceAndBreaksNoSegmentWord)
{
    for (const char* lang : {"zh_CN.UTF-8", "en_US.UTF-8"}) {
        SCOPED_TRACE(lang);
        SettingsRig rig;
        rig.language.defaults->setString("appLanguage", lang[0] == 'z' ? "zh-Hans" : "en");
        rig.stage.host->invalidate();
        rig.stage.host->update();
        const std::string name = L10n::text("多久一次");
        kit::ViewQuery shown = kit::ViewQuery::byText(name);
        // Narrows the search to drawn text, so a control that carries the same name under another
        // role is not counted. Two matches would mean the name is shown twice.
        shown.role = kit::Role::text;
        const auto labels = rig.stage.host->findAll(shown);
        ASSERT_EQ(labels.size(), 1u) << "\"" << name << "\" shows " << labels.size() << " times";
        const auto picker = rig.byId("seaWordsFrequency");
        EXPECT_NEAR(picker.frame.width, 180, 0.5);
        EXPECT_LT(labels[0].frame.maxX(), picker.frame.x) << "the row's text stands before the picker";
        for (const char* segment : {"少", "适中"}) {
            kit::ViewQuery title = kit::ViewQuery::byText(L10n::text(segment));
            title.role = kit::Role::text;
            const auto word = rig.stage.host->find(title);
            ASSERT_TRUE(word) << segment;
            // The row's own label serves as the measure of one line; a word broken in two would
            // stand about twice as high. The half point allows for rounding.
            EXPECT_LE(word->frame.height, labels[0].frame.height + 0.5)
                << word->text << " wraps onto " << word->frame.height << " points, one line is "
                << labels[0].frame.height;
            EXPECT_GE(word->frame.x, picker.frame.x) << word->text << " lies inside the picker";
            EXPECT_LE(word->frame.maxX(), picker.frame.maxX() + 0.5)
                << word->text << " lies inside the picker";
        }
    }
}

} // namespace

// The sea word's card: its sequence on a virtual clock (typing, caret, hold, dissolve, the end reported),
// with and without motion; Esc in real windows of a headless desktop; a click on the padding; one line
// against a wrapped one.
#include "kit/desktop/Application.hpp"
#include "support/doubles/HeadlessBackend.hpp"
#include "kit/desktop/KeyMonitor.hpp"
#include "kit/desktop/Window.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/TextField.hpp"
#include "helpers/ImageRegions.hpp"
#include "support/doubles/ManualTimers.hpp"
#include "velmora/KitHarness.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/seawords/SeaWordsCard.hpp"
#include "velmora/seawords/SeaWordsCardSequence.hpp"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include "TestPaths.hpp"

using namespace velmora;
using Look = SeaWordsCardSequence::Look;

namespace {

// The text goes into both the word and the pick. Each call draws a new random id, which lets the
// rig check that the end is reported for this very showing.
SeaWordsShowing showingOf(const std::string& text, std::optional<std::string> source = std::nullopt)
{
    tessavin::SeaWordPick pick;
    pick.word.id = "line";
    pick.word.zh = text;
    pick.text = text;
    pick.source = std::move(source);
    return SeaWordsShowing{kit::UUID::random(), pick, false};
}

// Runs a sequence with every service replaced by something the test controls: time stands still
// until timers.advance(), and work for the next turn waits until runTurns(). The services capture
// this, so a rig must stay where it was built. The subscription is declared after the sequence and
// therefore ends before it.
struct CardRig {
    testing_support::ManualTimers timers;
    // Both switches are read through a callback each time the sequence asks, so a test may flip
    // them while a line is running.
    bool appReduced = false;
    bool systemReduced = false;
    int dismissals = 0;
    std::vector<double> finishedAt;
    std::vector<std::function<void()>> turns;
    std::vector<std::pair<double, Look>> looks;
    // These two are copied into the services by start(), so a test sets them before starting.
    std::function<bool(kit::Window&)> ownsWindow;
    std::function<bool(kit::Window&)> escapeEndsRest;
    std::unique_ptr<SeaWordsCardSequence> sequence;
    kit::Subscription recording;

    void start(const SeaWordsShowing& showing)
    {
        SeaWordsCardSequence::Services services;
        services.uptime = [this] { return timers.now(); };
        services.after = [this](double delay, std::function<void()> job) {
            timers.after(delay, std::move(job));
        };
        services.nextTurn = [this](std::function<void()> job) { turns.push_back(std::move(job)); };
        services.reducedMotion = [this] { return appReduced; };
        services.systemReduceMotion = [this] { return systemReduced; };
        services.ownsWindow = ownsWindow;
        services.escapeEndsRest = escapeEndsRest;
        services.onDismiss = [this] { ++dismissals; };
        // The id is copied into the callback, so the check holds after the caller's showing is
        // gone.
        services.onFinished = [this, id = showing.id](const kit::UUID& reported) {
            EXPECT_EQ(reported, id);
            finishedAt.push_back(timers.now());
        };
        sequence = std::make_unique<SeaWordsCardSequence>(showing, std::move(services));
        // Subscribing comes before start() because the first change happens within it; the tests
        // read that change as looks.front(), at time 0.
        recording =
            sequence->changed.subscribe([this] { looks.emplace_back(timers.now(), sequence->look()); });
        sequence->start();
    }
    void runTurns()
    {
        // The list is taken out before the jobs run. A job that asks for another turn then lands
        // in the emptied list and waits for the next call, and the loop does not walk a vector
        // that is growing.
        auto jobs = std::move(turns);
        turns.clear();
        for (auto& job : jobs) {
            job();
        }
    }
    /// The moments at which `property` of the look changed.
    template <class Read> std::vector<double> changes(Read property) const
    {
        // The first recorded look is the baseline and is not a change itself. Two changes at one
        // moment are both listed, so a value that flips there and back leaves the same time twice.
        std::vector<double> at;
        for (std::size_t i = 1; i < looks.size(); ++i) {
            if (property(looks[i].second) != property(looks[i - 1].second)) {
                at.push_back(looks[i].first);
            }
        }
        return at;
    }
    double firstTime(const std::function<bool(const Look&)>& test) const
    {
        for (const auto& [time, look] : looks) {
            if (test(look)) {
                return time;
            }
        }
        // No look passed the test. As real times start at 0, -1 cannot be mistaken for one, and a
        // comparison with an expected time fails.
        return -1;
    }
};

void expectTimes(const std::vector<double>& actual, const std::vector<double>& expected,
                 const std::string& what)
{
    // Unequal lengths end the helper here, before the loop could read past the shorter list. The
    // calling test itself goes on.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-6) << what << " #" << i;
    }
}

// Nine characters, 27 bytes in UTF-8. With the one added below, the tests can tell counting by
// characters from counting by bytes: ten typed steps are expected.
const std::string nineIdeographs = "海面上一片安静的光";
const std::string ten = nineIdeographs + "影";

TEST(SeaWordsCardSequence, TenIdeographsTypeBlinkHoldAndDissolveOnTheirTimes)
{
    CardRig rig;
    rig.start(showingOf(ten));
    // Far beyond the end of the sequence at 9.98 s, so the whole run is recorded at once and a
    // second report of the end would show up.
    rig.timers.advance(30);
    ASSERT_FALSE(rig.looks.empty());
    EXPECT_TRUE(rig.looks.front().second.visible) << "fades in at once";
    EXPECT_DOUBLE_EQ(rig.looks.front().second.fadeIn, 0.35);
    // Characters at 0, 0.04, … 0.36.
    std::vector<double> reveals;
    // The first look has nothing typed yet, so the character that appears at time 0 counts as a
    // rise too.
    for (std::size_t i = 1; i < rig.looks.size(); ++i) {
        if (rig.looks[i].second.typed > rig.looks[i - 1].second.typed) {
            reveals.push_back(rig.looks[i].first);
        }
    }
    std::vector<double> expected;
    for (int i = 0; i < 10; ++i) {
        expected.push_back(0.04 * i);
    }
    expectTimes(reveals, expected, "reveals");
    EXPECT_NEAR(rig.firstTime([](const Look& l) { return !l.typing; }), 0.36, 1e-6);
    // The caret flips each 0.53 s after the typing: 0.36 + 0.53 = 0.89, then 1.42, 1.95 and 2.48.
    // At 2.48 it is turned on by the last flip and taken away at once, hence the same time twice.
    expectTimes(rig.changes([](const Look& l) { return l.caretOn; }), {0.89, 1.42, 1.95, 2.48, 2.48},
                "blinks, then the caret goes");
    // The typing ends at 0.36, the caret takes 4 × 0.53 = 2.12 and the hold is 5.9, together 8.38.
    // The dissolve of 1.6 s leads to the end at 9.98.
    EXPECT_NEAR(rig.firstTime([](const Look& l) { return l.dissolving; }), 8.38, 1e-6);
    EXPECT_DOUBLE_EQ(rig.looks.back().second.dissolve, 1.6);
    expectTimes(rig.finishedAt, {9.98}, "the end reported once");
}

TEST(SeaWordsCardSequence, WithoutMotionTheLineStandsWholeAndOnlyFades)
{
    struct Row {
        const char* what;
        bool app;
        bool system;
    };
    // Either switch alone has to be enough to stop the motion.
    for (const Row row : {Row{"the application's switch", true, false}, Row{"the desktop's", false, true}}) {
        CardRig rig;
        rig.appReduced = row.app;
        rig.systemReduced = row.system;
        rig.start(showingOf(ten, "《海》"));
        // Read before any time passes: all ten characters are there as soon as start() returns.
        const Look first = rig.sequence->look();
        EXPECT_EQ(first.typed, 10u) << row.what;
        EXPECT_FALSE(first.typing) << row.what << ": no caret, the source shows at once";
        EXPECT_DOUBLE_EQ(first.fadeIn, 0.6) << row.what;
        rig.timers.advance(30);
        // With neither typing nor caret phase the hold is a full 8 s, and the dissolve of 1 s
        // brings the end to 9.
        EXPECT_NEAR(rig.firstTime([](const Look& l) { return l.dissolving; }), 8, 1e-6) << row.what;
        EXPECT_DOUBLE_EQ(rig.looks.back().second.dissolve, 1.0) << row.what;
        expectTimes(rig.finishedAt, {9}, row.what);
        EXPECT_TRUE(rig.changes([](const Look& l) { return l.typed; }).empty()) << row.what;
    }
}

TEST(SeaWordsCardSequence, ReduceMotionSwitchedOnMidTypingKeepsTypingButHoldsAndFadesStill)
{
    CardRig rig;
    rig.start(showingOf(ten));
    // At 0.1 s the characters of 0, 0.04 and 0.08 are out, so the switch falls in the middle of
    // the typing.
    rig.timers.advance(0.1);
    rig.systemReduced = true;
    EXPECT_FALSE(rig.sequence->motionAllowed()) << "the caret and the source follow the flag at once";
    rig.timers.advance(30);
    EXPECT_NEAR(rig.firstTime([](const Look& l) { return !l.typing; }), 0.36, 1e-6) << "the typing goes on";
    // No 2.1 s taken off the hold once motion is off: 0.36 + 2.12 + 8.
    EXPECT_NEAR(rig.firstTime([](const Look& l) { return l.dissolving; }), 10.48, 1e-6);
    expectTimes(rig.finishedAt, {11.48}, "a one-second dissolve");
}

TEST(SeaWordsCardSequence, AnEmptyLineHoldsEightSecondsAndAStoppedOneNeverReports)
{
    CardRig empty;
    empty.start(showingOf(""));
    empty.timers.advance(30);
    EXPECT_EQ(empty.sequence->look().typed, 0u);
    // With no characters the typing takes no time, but the caret phase of 2.12 s and the hold of
    // 5.9 s stay: 8.02 s in all.
    EXPECT_NEAR(empty.firstTime([](const Look& l) { return l.dissolving; }), 2.12 + 5.9, 1e-6);
    EXPECT_EQ(empty.finishedAt.size(), 1u);

    CardRig stopped;
    stopped.start(showingOf(ten));
    stopped.timers.advance(1);
    // Destroying the sequence is how a card is taken away. Its outstanding timers must go with it,
    // since their jobs would otherwise run on a sequence that no longer exists.
    stopped.sequence.reset();
    stopped.timers.advance(30);
    EXPECT_TRUE(stopped.finishedAt.empty()) << "a card taken away reports nothing";
    EXPECT_EQ(stopped.timers.pending(), 0u);
}

// Esc puts the line away on the next turn and goes on to the window as if there were no card (in the main
// window that is the camera's overview step), except where the same press would also end a rest: there the
// card keeps it. A text field keeps its own Esc.
TEST(SeaWordsCardSequence, EscPutsTheLineAwayOnceAndGoesOnUnlessItWouldEndARest)
{
    kit_harness::Language language{"zh_CN.UTF-8"};
    kit::Application application(
        std::make_unique<kit::HeadlessBackend>(std::vector<kit::Rect>{{0, 0, 1440, 900}}));
    auto draft = std::make_shared<std::string>();
    kit::WindowDescriptor cardWindow;
    cardWindow.contentSize = {800, 600};
    kit::Window& window = application.makeWindow(cardWindow, [&draft] {
        return kit::VStack({kit::TextField("回来第一步", kit::Binding<std::string>::box(draft))
                                .accessibilityIdentifier("field"),
                            kit::Spacer()});
    });
    // A second window the card does not own, to show that its Esc is left alone.
    kit::Window& other = application.makeWindow(kit::WindowDescriptor{}, [] { return kit::EmptyView(); });
    window.show();
    window.host().update();
    int windowEscapes = 0;
    // Counted before this test adds any monitor, so the last check covers the test's own and those
    // of both cards.
    const std::size_t monitorsBefore = kit::KeyMonitor::shared().count();
    // What the window would do with an Esc the card lets pass.
    auto fallThrough = kit::KeyMonitor::shared().add([&windowEscapes](kit::Window&, const kit::KeyEvent& e) {
        // Returning false lets the press go on. This monitor is older than the cards' and still
        // misses a press that a card keeps, so the newer monitors are asked first.
        windowEscapes += e.key == kit::Key::escape ? 1 : 0;
        return false;
    });
    kit::KeyEvent escape(kit::Key::escape);
    escape.keyCode = 53;
    kit::KeyEvent shiftEscape(kit::Key::escape, {}, kit::Modifiers{.shift = true});

    CardRig rig;
    const int number = window.number();
    // Windows are compared by their number, and this is set before start() hands it to the
    // sequence.
    rig.ownsWindow = [number](kit::Window& w) { return w.number() == number; };
    rig.start(showingOf(ten));

    struct Row {
        const char* what;
        kit::Window* target;
        const kit::KeyEvent* event;
        bool dismisses;
    };
    for (const Row row : {Row{"Esc with shift", &window, &shiftEscape, false},
                          Row{"Esc in another window", &other, &escape, false}}) {
        // Taken anew for each row, as the counter runs on through the whole test.
        const int before = windowEscapes;
        row.target->keyDown(*row.event);
        rig.runTurns();
        EXPECT_EQ(rig.dismissals, 0) << row.what;
        EXPECT_EQ(windowEscapes, before + 1) << row.what << " goes on";
    }

    // Typing in a field: its Esc is the field's.
    const auto field = window.host().find(kit::ViewQuery::byIdentifier("field"));
    ASSERT_TRUE(field);
    // A real click gives the field the keyboard, and the assertion makes sure of it; without focus
    // the next Esc would put the line away.
    window.host().pointerPressed(field->frame.center());
    window.host().pointerReleased(field->frame.center());
    ASSERT_TRUE(window.host().acceptsTextInput());
    window.keyDown(escape);
    rig.runTurns();
    EXPECT_EQ(rig.dismissals, 0) << "Esc while a field takes the keyboard";
    // Takes the focus from the field, so that the same Esc now belongs to the card.
    window.host().setFocus(0);
    ASSERT_FALSE(window.host().acceptsTextInput());

    // Two presses arrive before the next turn. Both reach the window, raising the count by 2, yet
    // the single runTurns() after them leaves one dismissal.
    const int before = windowEscapes;
    window.keyDown(escape);
    EXPECT_EQ(rig.dismissals, 0) << "the dismissal waits for the event to be over";
    EXPECT_EQ(windowEscapes, before + 1) << "the press goes on to the window as if there were no card";
    window.keyDown(escape);
    EXPECT_EQ(windowEscapes, before + 2) << "a second press while the line goes does what it always did";
    rig.runTurns();
    EXPECT_EQ(rig.dismissals, 1);

    // Where the same press would also end a rest, the card keeps it: putting a line away must not end it.
    CardRig resting;
    // The first card is still alive and watches the same window. The new one was started later and
    // sees the press first; as it keeps it, the window's count stays at before + 2.
    resting.ownsWindow = rig.ownsWindow;
    resting.escapeEndsRest = [](kit::Window&) { return true; };
    resting.start(showingOf(ten));
    window.keyDown(escape);
    EXPECT_EQ(windowEscapes, before + 2) << "the press ends at the card";
    resting.runTurns();
    EXPECT_EQ(resting.dismissals, 1);
    resting.sequence.reset();

    // The cards and the test's monitor are released before the count is compared with the one from
    // the beginning.
    rig.sequence.reset();
    fallThrough = {};
    EXPECT_EQ(kit::KeyMonitor::shared().count(), monitorsBefore) << "the card's monitor goes with it";
}

// The card of a showing at the top of its area, as the main window's column holds it; nothing without one.
kit::View cardAtTop(SeaWordsCardSequence* card, double maxWidth)
{
    // Reached in practice: the stages build their root view once before the rig has started, when
    // there is no sequence yet.
    if (!card) {
        return kit::EmptyView();
    }
    return kit::VStack(
        {kit::View(SeaWordsCard{card, maxWidth, false, [card] { card->dismiss(); }}), kit::Spacer()});
}

// The rig is declared before the stage because the stage's root view reads it, already during
// construction. The view function captures this, so the object must not be moved.
struct CardOnStage {
    CardRig rig;
    kit_harness::Stage stage;
    explicit CardOnStage(const std::string& text, double maxWidth, kit::Size size = {900, 400})
        : stage([this, maxWidth] { return rootView(maxWidth); }, size)
    {
        rig.start(showingOf(text));
        // 0.8 s is enough for ten characters, the last of which comes at 0.36. Thirty characters
        // would need 29 × 0.04 = 1.16 s, so that line is still typing when it is measured.
        rig.timers.advance(20 * 0.04);
        // The stage first drew an empty view, since there was no sequence. It has to be built
        // again to hold the card.
        stage.host->invalidate();
        stage.host->update();
    }
    kit::View rootView(double maxWidth) { return cardAtTop(rig.sequence.get(), maxWidth); }
};

TEST(SeaWordsCard, AClickOnThePaddingPutsTheLineAway)
{
    kit_harness::Language language{"zh_CN.UTF-8"};
    CardOnStage on(ten, 560);
    const kit::Rect card = on.stage.byId("seaWordsLine").frame;
    // Inside the card, in the 22-point padding left of the text.
    const kit::Point padding{card.x + 8, card.y + card.height / 2};
    on.stage.host->pointerPressed(padding);
    on.stage.host->pointerReleased(padding);
    // A click, like Esc, puts the line away on the next turn; without this the count would still
    // be 0.
    on.rig.runTurns();
    EXPECT_EQ(on.rig.dismissals, 1);
}

TEST(SeaWordsCard, AShortLineStaysOnOneLineAndALongOneWrapsWithinItsWidth)
{
    kit_harness::Language language{"zh_CN.UTF-8"};
    CardOnStage shortLine("海很静", 300);
    CardOnStage longLine(ten + ten + ten, 300);
    const kit::Rect one = shortLine.stage.byId("seaWordsLine").frame;
    const kit::Rect wrapped = longLine.stage.byId("seaWordsLine").frame;
    EXPECT_LT(one.width, 300) << "a short line takes its own width";
    // Half a point is allowed for rounding in the layout.
    EXPECT_LE(wrapped.width, 300.5);
    EXPECT_GT(wrapped.height, one.height + 10) << "the long line takes more than one line";
    // The card keeps its size while it types: the unrevealed rest holds its place.
    CardRig& rig = longLine.rig;
    // The same text is started again and measured with no time passed, so almost nothing is
    // revealed. The view built before still holds a plain pointer to the old sequence, which is
    // why it is invalidated and rebuilt before anything is asked of it.
    rig.sequence.reset();
    rig.start(showingOf(ten + ten + ten));
    longLine.stage.host->invalidate();
    longLine.stage.host->update();
    const kit::Rect early = longLine.stage.byId("seaWordsLine").frame;
    EXPECT_NEAR(early.width, wrapped.width, 0.5);
    EXPECT_NEAR(early.height, wrapped.height, 0.5);
}

TEST(SeaWordsCard, TheTypeFollowsTheLanguageAndTheLabelCarriesTheSource)
{
    struct Row {
        const char* language;
        bool compact;
        double size;
        double spacing;
        double tracking;
    };
    // The compact form takes 3 points off the size in both languages; spacing and tracking depend
    // on the language alone.
    for (const Row row : {Row{"en", false, 18, 4, 0.2}, Row{"en", true, 15, 4, 0.2},
                          Row{"zh-Hans", false, 19, 7, 1.2}, Row{"zh-Hans", true, 16, 7, 1.2}}) {
        const auto type = SeaWordsCard::type(row.language, row.compact);
        EXPECT_DOUBLE_EQ(type.size, row.size) << row.language << row.compact;
        EXPECT_DOUBLE_EQ(type.lineSpacing, row.spacing) << row.language;
        EXPECT_DOUBLE_EQ(type.tracking, row.tracking) << row.language;
    }
    const std::string source = "《古诗》";
    // The source is passed as a pointer, and null means none: the label is then the text without a
    // dash.
    EXPECT_EQ(SeaWordsCard::label("海", &source), "海 — 《古诗》");
    EXPECT_EQ(SeaWordsCard::label("海", nullptr), "海");
}

// Pictures of a line typing, whole and dissolving, in both languages, over the ink of the sea.
TEST(SeaWordsCard, PicturesOfTheCardInBothLanguages)
{
    const auto folder = std::filesystem::path(SORELLE_TEST_OUTPUT) / "sea-words";
    std::filesystem::create_directories(folder);
    struct Row {
        const char* lang;
        const char* suffix;
        const char* text;
        const char* source;
    } rows[] = {
        {"zh_CN.UTF-8", "zh", "海没有催你。浪来了，又退回去。", "《海》"},
        {"en_US.UTF-8", "en", "The sea is not in a hurry. A wave comes, and goes back.", "after Li Bai"}};
    for (const Row& row : rows) {
        kit_harness::Language language{row.lang, L10n::catalog()};
        CardRig rig;
        // The padding leaves room around the card for what is drawn beyond its frame.
        kit_harness::Stage stage([&rig] { return cardAtTop(rig.sequence.get(), 560).padding(40); },
                                 {720, 260});
        rig.start(showingOf(row.text, std::string(row.source)));
        // How much of the picture is the line's light ink: a few characters while it types, the whole
        // line once it is written, less again as it dissolves.
        const auto inked = [](const kit::Image& image) {
            return picture_test::share(image, picture_test::everywhere(image), picture_test::Colour::light);
        };
        // Both start at 0. An assertion that fails inside shoot leaves only the lambda, so its
        // share stays 0, and for the whole line the final comparison fails as well.
        double typing = 0;
        double whole = 0;
        const auto shoot = [&](const std::string& name, double& ink) {
            stage.host->invalidate();
            stage.host->update();
            // The stage has a clock of its own for animations, apart from the rig's timers that
            // drive the sequence. Both have to be moved to get a settled picture.
            stage.clock += 5; // past every animation the change began
            const auto image = stage.render();
            ASSERT_TRUE(image);
            ASSERT_TRUE(
                kit::Graphics::writePNG(*image, (folder / (name + "-" + row.suffix + ".png")).string()));
            ink = inked(*image);
        };
        rig.timers.advance(0.2);
        shoot("card-typing", typing);
        rig.timers.advance(5);
        shoot("card-whole", whole);
        // This makes 0.2 + 5 + 6.4 = 11.6 s since the start. The assertion confirms that the
        // dissolve has begun by then in either language.
        rig.timers.advance(6.4);
        ASSERT_TRUE(rig.sequence->look().dissolving);
        // The steps of shoot done by hand, since its jump of 5 s would pass the whole dissolve.
        // The update starts the animation and the clock then moves a little way into it.
        stage.host->invalidate();
        stage.host->update();
        stage.clock += 0.4; // a quarter into the dissolve
        const auto image = stage.render();
        ASSERT_TRUE(image);
        ASSERT_TRUE(kit::Graphics::writePNG(
            *image, (folder / (std::string("card-dissolving-") + row.suffix + ".png")).string()));
        // The floor makes sure that there is a line at all; without it the two comparisons below
        // would have little to measure against.
        EXPECT_GT(whole, 0.004) << row.suffix << ": the whole line shows";
        EXPECT_LT(typing, whole * 0.8) << row.suffix << ": typing shows part of the line";
        EXPECT_LT(inked(*image), whole) << row.suffix << ": the dissolving line fades";
    }
}

} // namespace

namespace {

// The brightness of a pixel, 0 to 255.
double levelAt(const kit::Image& image, int x, int y)
{
    // The usual luma weights, which add up to 1, so opaque white gives 255. Multiplying by alpha
    // makes a transparent pixel count as black.
    const kit::Color c = image.pixel(x, y);
    return 255 * c.alpha * (0.299 * c.red + 0.587 * c.green + 0.114 * c.blue);
}

// The brightness pixel by pixel along a row or a column, from one point to another (points).
std::vector<double> profile(const kit::Image& image, kit::Point from, kit::Point to)
{
    // Points become pixels through the image's scale: at scale 2, a run of 70 points gives about
    // 141 values. The run must be level or upright and go right or down, because a coordinate that
    // does not grow stays where it is.
    const double s = image.scale();
    const int x0 = int(from.x * s), y0 = int(from.y * s), x1 = int(to.x * s), y1 = int(to.y * s);
    std::vector<double> levels;
    for (int x = x0, y = y0; x <= x1 && y <= y1; x += x1 > x0 ? 1 : 0, y += y1 > y0 ? 1 : 0) {
        levels.push_back(levelAt(image, x, y));
        // Ends the walk at the last pixel. When both ends fall on one pixel neither coordinate
        // advances, and this is what stops the loop.
        if (x == x1 && y == y1) {
            break;
        }
    }
    return levels;
}

double largestStep(const std::vector<double>& levels)
{
    // Stays 0 for fewer than two values.
    double step = 0;
    for (std::size_t i = 1; i < levels.size(); ++i) {
        step = std::max(step, std::abs(levels[i] - levels[i - 1]));
    }
    return step;
}

// How much of a region's contrast lies between neighbouring pixels: the energy of the differences to the
// right and below over the variance about the mean. Fading a picture lowers both alike; blurring it
// lowers the first far more.
double sharpness(const kit::Image& image, const kit::Rect& points)
{
    const double s = image.scale();
    const int x0 = int(points.x * s), y0 = int(points.y * s);
    // The last column and row are held back because the loop below reads the neighbours at x + 1
    // and y + 1, which have to exist.
    const int x1 = std::min(int(points.maxX() * s), image.pixelWidth() - 1);
    const int y1 = std::min(int(points.maxY() * s), image.pixelHeight() - 1);
    double sum = 0;
    double count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            sum += levelAt(image, x, y);
            ++count;
        }
    }
    // The region must contain at least one pixel here and some contrast further down, as the count
    // and the variance are both divisors.
    const double mean = sum / count;
    double variance = 0;
    double differences = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const double here = levelAt(image, x, y);
            variance += (here - mean) * (here - mean);
            differences +=
                std::pow(levelAt(image, x + 1, y) - here, 2) + std::pow(levelAt(image, x, y + 1) - here, 2);
        }
    }
    // Halving every difference in brightness quarters both sums and leaves the ratio as it was,
    // and a constant added to all pixels drops out of both. So the number can be compared between
    // a bright and a faded picture.
    return differences / variance;
}

} // namespace

// Over the sea, the line lies on a dark haze whose edge falls off softly (a panel's edge is a step), and
// dissolving, the line blurs as it fades; without motion it only fades. In both languages.
TEST(SeaWordsCard, TheHazeHasNoEdgeAndTheDissolveBlursTheLine)
{
    const auto folder = std::filesystem::path(SORELLE_TEST_OUTPUT) / "sea-words";
    std::filesystem::create_directories(folder);
    // The background that render() paints behind the stage. It is even, so any change along a
    // profile comes from the card.
    const kit::Color ocean = kit::Color::rgb(0.16, 0.36, 0.46);
    struct Row {
        const char* lang;
        const char* suffix;
        const char* text;
        bool reduced;
    } rows[] = {{"zh_CN.UTF-8", "zh", "海没有催你。浪来了，又退回去。", false},
                {"en_US.UTF-8", "en", "The sea is not in a hurry. A wave comes, and goes back.", false},
                {"zh_CN.UTF-8", "zh-still", "海没有催你。浪来了，又退回去。", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.suffix);
        kit_harness::Language language{row.lang, L10n::catalog()};
        CardRig rig;
        // Set before start(), so that this row has no motion from the first look on.
        rig.appReduced = row.reduced;
        // The 70 points of padding leave room for the profiles, which begin 56 points outside the
        // card.
        kit_harness::Stage stage([&rig] { return cardAtTop(rig.sequence.get(), 560).padding(70); },
                                 {760, 280});
        rig.start(showingOf(row.text, std::string("《海》")));
        // The update comes before the clock moves, so the animation starts at the old time and the
        // picture shows it `past` seconds later: 5 for a settled card, half the dissolve for one
        // in transition.
        const auto shoot = [&](const std::string& name, double past) {
            stage.host->invalidate();
            stage.host->update();
            stage.clock += past;
            auto image = kit::Graphics::render(*stage.host, 2, ocean);
            EXPECT_TRUE(
                kit::Graphics::writePNG(*image, (folder / (name + "-" + row.suffix + ".png")).string()));
            return image;
        };
        rig.timers.advance(5.2);
        ASSERT_FALSE(rig.sequence->look().typing);
        const auto whole = shoot("haze-whole", 5);
        const kit::Rect card = stage.byId("seaWordsLine").frame;

        // From open sea into the haze, across its left and its top edge, clear of the text.
        const std::vector<double> across =
            profile(*whole, {card.x - 56, card.center().y}, {card.x + 14, card.center().y});
        const std::vector<double> down =
            profile(*whole, {card.center().x, card.y - 56}, {card.center().x, card.y + 12});
        // Levels run from 0 to 255. No two neighbouring pixels may differ by more than 3, the
        // outer end must match the open sea near the picture's corner, and the inner end must be
        // at least 20 darker. The last check keeps a missing haze from passing as a soft one.
        for (const auto* levels : {&across, &down}) {
            EXPECT_LE(largestStep(*levels), 3) << "the haze's edge is a step";
            EXPECT_NEAR(levels->front(), levelAt(*whole, 2, 2), 1.5) << "the haze fades out into the sea";
            EXPECT_LT(levels->back(), levels->front() - 20) << "the line lies on a dark haze";
        }

        // The moment of the dissolve differs with the text and the motion, so it is approached in
        // steps of 0.1 s. Once no timer is pending nothing can change any more, and the loop gives
        // up and leaves the failure to the assertion.
        while (!rig.sequence->look().dissolving && rig.timers.pending() > 0) {
            rig.timers.advance(0.1);
        }
        ASSERT_TRUE(rig.sequence->look().dissolving);
        // Halfway through the dissolve.
        const auto dissolving = shoot("haze-dissolving", rig.sequence->look().dissolve / 2);
        // A negative inset enlarges the frame by 12 points on each side, so that ink blurred past
        // the card's edge is measured too.
        const kit::Rect around = card.insetBy(-12, -12);
        const double sharpWhole = sharpness(*whole, around);
        const double sharpDissolving = sharpness(*dissolving, around);
        // The two limits lie well apart: a plain fade has to keep more than 80 percent of the
        // sharpness, and a blur has to bring it below half.
        if (row.reduced) {
            EXPECT_GT(sharpDissolving, sharpWhole * 0.8) << "without motion the line only fades";
        } else {
            EXPECT_LT(sharpDissolving, sharpWhole * 0.5) << "the dissolving line is as sharp as the whole";
        }
    }
}

/*
 * Checks the menu's snapshot of the model: which commands a session phase allows, and when a new
 * value reaches subscribers. The first test reads the static value(model) directly; the others
 * build a WorldCommandState, change the model and call drain() to run the recomputation that a
 * change puts in the queue. Until that drain the state still returns its previous value. The last
 * two tests destroy the model or the state while such a recomputation is waiting.
 */
#include "velmora/menubar/MenuBarTestSupport.hpp"
#include "velmora/menubar/WorldCommandState.hpp"

using menubar_test::drain;
using menubar_test::showPhase;
using tessavin::SessionPhase;
using velmora::WorldCommandState;

namespace {

TEST(WorldCommandState, InterruptedPhaseDecidesEndRestAndWrapUp)
{
    struct Row {
        SessionPhase phase;
        std::optional<SessionPhase> previous;
        bool canEndRest, canWrapUp, canStart, canBeginRecovery, isRunning;
    };
    // While paused, the second column decides: paused after resting may end the rest, paused after
    // working or wrapUp may wrap up, and paused after returning or nothing may do neither. Outside
    // a pause the current phase counts, as in idle after resting, where canEndRest is false.
    const Row rows[] = {
        {SessionPhase::working, std::nullopt, false, true, false, false, true},
        {SessionPhase::wrapUp, SessionPhase::resting, false, true, false, false, true},
        {SessionPhase::resting, std::nullopt, true, false, false, false, true},
        {SessionPhase::paused, SessionPhase::working, false, true, false, false, false},
        {SessionPhase::paused, SessionPhase::wrapUp, false, true, false, false, false},
        {SessionPhase::paused, SessionPhase::resting, true, false, false, false, false},
        {SessionPhase::paused, SessionPhase::returning, false, false, false, false, false},
        {SessionPhase::paused, std::nullopt, false, false, false, false, false},
        {SessionPhase::idle, SessionPhase::resting, false, false, true, true, false},
        {SessionPhase::returning, std::nullopt, false, false, true, false, false},
        {SessionPhase::resetting, SessionPhase::working, false, false, false, false, false},
        {SessionPhase::ended, std::nullopt, false, false, true, true, false},
    };
    app_test::ModelFixture fixture;
    auto model = fixture.launch();
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(toString(row.phase)) + " after " +
                     (row.previous ? std::string(toString(*row.previous)) : "nothing"));
        showPhase(*model, row.phase, row.previous);
        const auto value = WorldCommandState::value(*model);
        EXPECT_EQ(value.phase, row.phase) << "the phase itself, not the interrupted one";
        EXPECT_EQ(value.canEndRest, row.canEndRest);
        EXPECT_EQ(value.canWrapUp, row.canWrapUp);
        EXPECT_EQ(value.canStart, row.canStart);
        EXPECT_EQ(value.canBeginRecovery, row.canBeginRecovery);
        EXPECT_EQ(value.isRunning, row.isRunning);
    }
}

TEST(WorldCommandState, PublishesOnlyWhenOneOfItsValuesChanged)
{
    app_test::ModelFixture fixture;
    auto model = fixture.launch();
    showPhase(*model, SessionPhase::paused, SessionPhase::resting);
    // Emptying the queue here keeps what showPhase announced from being counted as a publication
    // below.
    drain();
    WorldCommandState state(model);
    EXPECT_TRUE(state.value().canEndRest) << "the first value is read at creation";
    int publications = 0;
    auto counting = state.subscribe([&](const auto&) { ++publications; });

    fixture.clock->advance(1);
    model->now = fixture.clock->now();
    model->toast = std::string("一条消息");
    drain();
    EXPECT_EQ(publications, 0) << "a clock refresh and a toast are none of the ten values";

    model->showSettings = true;
    EXPECT_FALSE(state.value().showSettings) << "recomputed on a later turn, after the change landed";
    drain();
    EXPECT_EQ(publications, 1);
    EXPECT_TRUE(state.value().showSettings);

    model->showReview = true;
    model->showReview = true; // two announcements, one differing result
    drain();
    EXPECT_EQ(publications, 2);
}

TEST(WorldCommandState, KeepsItsLastValueAfterTheModelIsGone)
{
    app_test::ModelFixture fixture;
    auto model = fixture.launch();
    WorldCommandState state(model);
    int publications = 0;
    auto counting = state.subscribe([&](const auto&) { ++publications; });
    model->hideInterface = true; // announced; the recomputation waits for the queue
    // The model already holds true at this point, so the false expected below is the value read
    // when the state was created.
    model.reset();
    drain();
    EXPECT_EQ(publications, 0);
    EXPECT_FALSE(state.value().hideInterface);
}

TEST(WorldCommandState, AnnouncementsAfterTheStateIsGoneChangeNothing)
{
    app_test::ModelFixture fixture;
    auto model = fixture.launch();
    {
        WorldCommandState state(model);
        // The scope ends with a recomputation still queued, so the drain below runs it after the
        // state's destructor.
        model->hideInterface = true;
    }
    drain(); // the posted recomputation finds the state gone
    // A second change, made with no state left, covers a new announcement as well as the queued
    // one.
    model->hideInterface = false;
    drain();
    SUCCEED();
}

} // namespace

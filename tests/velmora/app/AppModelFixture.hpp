/*
 * Builds the environment an AppModel runs on in the app tests and records what the model asks of
 * its collaborators. Each model launched from one fixture gets the same shared doubles, so two
 * launches share the clock, record path, preferences and recorded calls. A test sets fields on the
 * doubles or advances the clock, drives the model, then reads the recorded vectors and counters.
 * Writer completions arrive on the main queue, so a test that depends on one has to go through
 * settle or drainSaves.
 */
#pragma once
// A model over a temporary record folder, a manual clock, its own preferences suite, headless system
// events and recording stand-ins for the subsystems that do not exist yet.
#include "support/doubles/HeadlessSystemEvents.hpp"
#include "support/doubles/ScriptedFilePanels.hpp"
#include "support/doubles/ManualClock.hpp"
#include "kit/foundation/MainQueue.hpp"
#include "kit_foundation/TemporaryFolder.hpp"
#include "tessavin/records/RecordTestSupport.hpp"
#include "velmora/app/AppModel.hpp"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace app_test {

// Only tick, pauseTraining, disconnect, record and shutdown enter calls; the setters write to
// fields of their own. Tests that count "tick" or look at calls.back() are therefore not disturbed
// by a setter. The plain fields are the answers the getters give, and a test may change them at
// any time.
struct RecordingMuse : velmora::LiveMuseModel {
    std::vector<std::string> calls;
    bool historyPaused = false;
    void tick(double) override { calls.push_back("tick"); }
    void setHistoryWritesPaused(bool paused) override { historyPaused = paused; }
    bool pauseTraining() override
    {
        calls.push_back("pauseTraining");
        return false;
    }
    void disconnect() override { calls.push_back("disconnect"); }
    // Keeps the code and drops the second argument, so a sleep shows up as "record systemSleep".
    void record(std::string_view code, std::string_view) override
    {
        calls.push_back("record " + std::string(code));
    }
    void shutdown() override { calls.push_back("shutdown"); }

    std::string stateText = "idle";
    bool referenceReady = false;
    bool closed = false;
    bool usable = false;
    tessavin::PhysiologyTrend feedback = tessavin::PhysiologyTrend::unknown;
    tessavin::PhysiologyTrend focus = tessavin::PhysiologyTrend::unknown;
    std::optional<double> windowEnd;
    std::vector<bool> feedbackEnabledWrites;
    std::vector<tessavin::SensorMode> sensorModes;
    std::string state() const override { return stateText; }
    bool eyeReferenceReady() const override { return referenceReady; }
    bool eyesClosed() const override { return closed; }
    bool feedbackUsable() const override { return usable; }
    tessavin::PhysiologyTrend feedbackTrend() const override { return feedback; }
    tessavin::PhysiologyTrend focusTrend() const override { return focus; }
    std::optional<double> analysisWindowEnd() const override { return windowEnd; }
    void setFeedbackEnabled(bool enabled) override { feedbackEnabledWrites.push_back(enabled); }
    // The last write wins, and the answer is false before the first one: writes of true then false
    // give false.
    bool feedbackEnabled() const override
    {
        return !feedbackEnabledWrites.empty() && feedbackEnabledWrites.back();
    }
    std::uint64_t generation = 0;
    std::uint64_t referenceGeneration() const override { return generation; }
    void setSensorMode(tessavin::SensorMode mode) override { sensorModes.push_back(mode); }
    bool console = false;
    bool showConsole() const override { return console; }
    void setShowConsole(bool show) override { console = show; }
};

struct RecordingKeepsakes : velmora::KeepsakeController {
    // Empty until start runs, so comparing it with true or false also proves that start was
    // called.
    std::optional<bool> startedWritable;
    int observed = 0;
    void start(const std::filesystem::path&, bool writable, const tessavin::SessionSnapshot&) override
    {
        startedWritable = writable;
    }
    void observe(const tessavin::SessionSnapshot&, bool) override { ++observed; }
};

struct RecordingAudio : velmora::AmbientAudioLink {
    int setups = 0;
    std::vector<tessavin::SessionPhase> cues;
    void setup() override { ++setups; }
    bool hasEngine() const override { return setups > 0; } // as the real soundscape after its setup
    void playCue(tessavin::SessionPhase phase) override { cues.push_back(phase); }
};

struct RecordingSound : kit::SoundTheme {
    std::vector<std::string> played;
    // Copies the name, because a string_view may not outlive the caller's buffer.
    void play(std::string_view name) override { played.emplace_back(name); }
};

// The vectors of structs keep the arguments, while calls keeps the order between the different
// kinds of call. stop only raises its counter and does not enter calls.
struct RecordingProtection : velmora::FocusProtection {
    struct Update {
        velmora::FocusProtectionPhase phase;
        std::optional<std::string> scope;
        velmora::ProtectionPresentationValues values;
    };
    struct RestPresentation {
        velmora::RestGuidance guidance;
        std::string choice;
        bool showsTimer;
    };
    std::vector<velmora::FocusProtectionRules> configured;
    std::vector<Update> updates;
    std::vector<RestPresentation> restPresentations;
    /// Every call in order: "configure", "update", "rest".
    std::vector<std::string> calls;
    int stops = 0;
    void configure(const velmora::FocusProtectionRules& rules) override
    {
        configured.push_back(rules);
        calls.push_back("configure");
    }
    void update(velmora::FocusProtectionPhase phase, const std::optional<std::string>& scope,
                const velmora::ProtectionPresentationValues& values) override
    {
        updates.push_back({phase, scope, values});
        calls.push_back("update");
    }
    void setRestPresentation(velmora::RestGuidance guidance, const std::string& choice,
                             bool showsTimer) override
    {
        restPresentations.push_back({guidance, choice, showsTimer});
        calls.push_back("rest");
    }
    void stop() override { ++stops; }
};

/// Keeps every state the model pushes to the renderers.
struct RecordingFeed : velmora::WorldStateFeed {
    std::vector<tessavin::WorldEcosystemState> sent;
    /// Whether each growth sending had the feature on.
    std::vector<bool> growth;
    void send(const tessavin::WorldEcosystemState& state) override { sent.push_back(state); }
    void sendGrowth(const tessavin::SessionSnapshot&, bool enabled) override { growth.push_back(enabled); }
};

/// Writes every notification call as a line: "cancelPending due", "schedule workEnded 60", "withdraw
/// stillPaused", ...
struct RecordingNotifications : velmora::ReturnNotifications {
    std::vector<std::string> calls;
    static const char* name(Kind kind)
    {
        // With no default case, compilers can warn when a new Kind has no name here. The return
        // after the switch serves values outside the three cases.
        switch (kind) {
        case Kind::workEnded:
            return "workEnded";
        case Kind::restEnded:
            return "restEnded";
        case Kind::stillPaused:
            return "stillPaused";
        }
        return "?";
    }
    void cancelPending(bool preservingDue) override
    {
        calls.push_back(preservingDue ? "cancelPending due" : "cancelPending all");
    }
    void schedule(Kind kind, double after) override
    {
        // The cast cuts off fractions, so a delay of 59.9 is written as "schedule workEnded 59".
        calls.push_back(std::string("schedule ") + name(kind) + " " +
                        std::to_string(static_cast<long>(after)));
    }
    void withdraw(Kind kind) override { calls.push_back(std::string("withdraw ") + name(kind)); }
    /// The calls since the last take.
    std::vector<std::string> take() { return std::exchange(calls, {}); }
};

// One fixed zone serves the clock's start, the model and the writer, so day boundaries agree
// between them and do not depend on the machine's own zone.
inline kit::Calendar testCalendar()
{
    return records_test::calendarIn("Europe/Berlin");
}

// Members are initialised in the order written: recordURL and defaults are built from folder,
// which must stay first. It is then also destroyed last, after the members that point into it.
struct ModelFixture {
    testing_support::TemporaryFolder folder;
    std::filesystem::path recordURL = folder / "data/session.json";
    // Starts at 10:00 local time on 1 March 2025 with an uptime of 100; tests count their uptimes
    // from there.
    std::shared_ptr<kit::ManualClock> clock =
        std::make_shared<kit::ManualClock>(records_test::local(testCalendar(), 2025, 3, 1, 10), 100);
    std::shared_ptr<kit::Defaults> defaults = std::make_shared<kit::Defaults>("tests", folder / "config");
    std::shared_ptr<kit::HeadlessSystemEvents> events = std::make_shared<kit::HeadlessSystemEvents>();
    std::shared_ptr<RecordingMuse> muse = std::make_shared<RecordingMuse>();
    std::shared_ptr<RecordingKeepsakes> keepsakes = std::make_shared<RecordingKeepsakes>();
    std::shared_ptr<RecordingAudio> audio = std::make_shared<RecordingAudio>();
    std::shared_ptr<RecordingSound> sound = std::make_shared<RecordingSound>();
    std::shared_ptr<RecordingProtection> protection = std::make_shared<RecordingProtection>();
    std::shared_ptr<velmora::WorldInstrumentLink> instrument =
        std::make_shared<velmora::WorldInstrumentLink>();
    std::shared_ptr<kit::ScriptedFilePanels> panels = std::make_shared<kit::ScriptedFilePanels>();
    std::shared_ptr<RecordingFeed> feed = std::make_shared<RecordingFeed>();
    std::shared_ptr<RecordingNotifications> notifications = std::make_shared<RecordingNotifications>();
    // A new sea's seed is this value plus one, so 41 gives 42. Set it before launching.
    std::uint64_t nextRandom = 41;

    // The main queue is shared by the whole process, so jobs left by an earlier test are run here
    // and not in the middle of this one.
    ModelFixture() { kit::MainQueue::shared().drain(); }

    velmora::AppModel::Environment environment()
    {
        velmora::AppModel::Environment made;
        // One manual clock serves as both wall clock and uptime clock, so an advance moves the two
        // together.
        made.wallClock = clock;
        made.uptimeClock = clock;
        made.calendar = testCalendar();
        made.defaults = defaults;
        made.recordURL = recordURL;
        // Captures the fixture itself and reads nextRandom at the time of the call, so the fixture
        // must outlive any use of it. The writer's now below copies the shared pointer instead and
        // keeps the clock alive on its own.
        made.randomWord = [this] { return nextRandom; };
        made.writer.now = [clock = clock] { return clock->now(); };
        made.writer.calendar = testCalendar();
        made.writer.provenance = tessavin::WrittenBy{"1.0", "1", "head", "inputs", false};
        made.systemEvents = events;
        made.subsystems.muse = muse;
        made.subsystems.keepsakes = keepsakes;
        made.subsystems.audio = audio;
        made.subsystems.sound = sound;
        made.subsystems.protection = protection;
        made.subsystems.filePanels = panels;
        made.subsystems.worldInstrument = instrument;
        made.subsystems.worldFeed = feed;
        made.subsystems.notifications = notifications;
        return made;
    }
    // Reads the fixture's fields at the time of the call, so preferences and replaced members must
    // be in place before it.
    std::shared_ptr<velmora::AppModel> launch() { return velmora::AppModel::make(environment()); }
};

/// Runs main-queue jobs until `done` holds (writer completions arrive there); false after 5 s.
template <class Predicate> bool settle(Predicate done)
{
    // The limit is 1000 rounds of 5 ms of real time, plus what the jobs take; the manual clock
    // does not move. Draining before the check lets a job that is already queued count without a
    // sleep.
    for (int i = 0; i < 1000; ++i) {
        kit::MainQueue::shared().drain();
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

/// Waits for every queued save of the model: a save-before-exit that is then called off.
inline std::optional<std::string> drainSaves(velmora::AppModel& model)
{
    // Two levels again: no value means no answer yet, while an empty inner value means the save
    // reported no error.
    std::optional<std::optional<std::string>> answer;
    model.saveBeforeExit([&](std::optional<std::string> error) { answer = std::move(error); });
    // An ASSERT would not compile here, because it needs a function returning void.
    EXPECT_TRUE(settle([&] { return answer.has_value(); }));
    // Called only after the wait, so the queued saves are through before the model goes back to
    // normal running.
    model.cancelExit();
    // Flattens the two levels. A wait that ran out also returns nullopt, and only the failed
    // expectation above tells it from a save without error.
    return answer.value_or(std::nullopt);
}

} // namespace app_test

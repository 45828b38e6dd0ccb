#pragma once
// What the program's harnesses share, whichever desktop backend the program runs on: the language the test
// sets, a temporary record folder and preferences, one manual clock for the model and the desktop's timers,
// the services every harness fills alike, and the accessors and the teardown.
#include "kit/desktop/Application.hpp"
#include "kit/foundation/Defaults.hpp"
#include "kit/foundation/MainQueue.hpp"
#include "kit_foundation/TemporaryFolder.hpp"
#include "support/doubles/HeadlessSystemEvents.hpp"
#include "support/doubles/InMemoryNotificationCenter.hpp"
#include "support/doubles/ManualClock.hpp"
#include "tessavin/records/RecordTestSupport.hpp"
#include "velmora/KitHarness.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/program/SorelleProgram.hpp"
#include "velmora/program/MainWindowScene.hpp"

#include <memory>
#include <optional>
#include <string>

namespace program_test {

struct RunningProgram {
    std::optional<kit_harness::Language> language;
    testing_support::TemporaryFolder folder;
    std::shared_ptr<kit::ManualClock> clock;
    std::unique_ptr<kit::Application> app;
    std::unique_ptr<velmora::SorelleProgram> program;

    /// `lang` as the desktop's LANG: "zh_CN.UTF-8" or "en_US.UTF-8"; empty: the test sets no language, the
    /// program's environment and suite decide it as they do for the user.
    explicit RunningProgram(const std::string& lang)
    {
        if (!lang.empty()) {
            language.emplace(lang, velmora::L10n::catalog());
        }
        clock = std::make_shared<kit::ManualClock>(records_test::local(calendar(), 2025, 3, 1, 10), 100);
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;
    ~RunningProgram()
    {
        program->stop();
        program.reset();
        kit::MainQueue::shared().drain();
    }

    static kit::Calendar calendar() { return records_test::calendarIn("Europe/Berlin"); }

    /// The services of the program on `app`, with its preferences in `defaults`, the record in the temporary
    /// folder, the manual clock, a headless session and an in-memory notification centre.
    velmora::SorelleServices services(std::shared_ptr<kit::Defaults> defaults)
    {
        kit::MainQueue::shared().drain();
        velmora::SorelleServices s;
        s.application = app.get();
        // The test run's own variables, as the program started from this shell would see them.
        s.environment = kit::Environment::process();
        s.wallClock = clock;
        s.uptimeClock = clock;
        s.calendar = calendar();
        s.defaults = std::move(defaults);
        s.recordURL = folder / "data/session.json";
        s.randomWord = [] { return std::uint64_t{41}; };
        s.writer.now = [c = clock] { return c->now(); };
        s.writer.calendar = calendar();
        s.writer.provenance = tessavin::WrittenBy{"1.0", "1", "head", "inputs", false};
        s.systemEvents = std::make_shared<kit::HeadlessSystemEvents>();
        s.notifications = std::make_shared<kit::InMemoryNotificationCenter>(*clock);
        return s;
    }

    velmora::AppModel& model() { return program->model(); }
    kit::Window& window() { return program->mainWindow().window(); }
    kit::ViewHost& host() { return window().host(); }
    void update()
    {
        kit::MainQueue::shared().drain();
        host().update();
        // The appearance and change reactions run after a build; bring their changes in.
        host().update();
    }
};

} // namespace program_test

#pragma once
// The program as the user runs it, assembled from headless services: a headless desktop, a manual clock
// for the model and the desktop's timers, a temporary record folder and preferences, an in-memory
// notification centre. No GPU: the ocean says why, the interface above it is the real one.
#include "kit/desktop/Application.hpp"
#include "support/doubles/ManualClock.hpp"
#include "support/doubles/HeadlessBackend.hpp"
#include "support/doubles/HeadlessSystemEvents.hpp"
#include "kit/foundation/Defaults.hpp"
#include "kit/foundation/MainQueue.hpp"
#include "kit_foundation/TemporaryFolder.hpp"
#include "support/doubles/InMemoryNotificationCenter.hpp"
#include "tessavin/records/RecordTestSupport.hpp"
#include "velmora/KitHarness.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/program/SorelleProgram.hpp"
#include "velmora/program/MainWindowScene.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace program_test {

struct ProgramHarness {
    std::optional<kit_harness::Language> language;
    testing_support::TemporaryFolder folder;
    std::shared_ptr<kit::ManualClock> clock;
    std::shared_ptr<kit::Defaults> defaults;
    kit::HeadlessBackend* backend = nullptr;
    std::unique_ptr<kit::Application> app;
    std::unique_ptr<velmora::SorelleProgram> program;

    /// `lang` as the desktop's LANG: "zh_CN.UTF-8" or "en_US.UTF-8"; empty: the test sets no language, the
    /// program's environment and suite decide it as they do for the user. `adjust` changes the services
    /// before the program is made from them.
    explicit ProgramHarness(const std::string& lang = "zh_CN.UTF-8",
                            const std::function<void(velmora::SorelleServices&)>& adjust = {})
    {
        if (!lang.empty()) {
            language.emplace(lang, velmora::L10n::catalog());
        }
        const kit::Calendar calendar = records_test::calendarIn("Europe/Berlin");
        clock = std::make_shared<kit::ManualClock>(records_test::local(calendar, 2025, 3, 1, 10), 100);
        auto made = std::make_unique<kit::HeadlessBackend>(std::vector<kit::Rect>{{0, 0, 1920, 1080}});
        backend = made.get();
        app = std::make_unique<kit::Application>(std::move(made));
        kit::MainQueue::shared().drain();
        velmora::SorelleServices s;
        s.application = app.get();
        // The test run's own variables, as the program started from this shell would see them.
        s.environment = kit::Environment::process();
        s.wallClock = clock;
        s.uptimeClock = clock;
        s.calendar = calendar;
        defaults = std::make_shared<kit::Defaults>("program-tests", folder / "config");
        // A user who has met the gift card already: a test of the first launch removes this.
        defaults->setBool("giftCardSeen", true);
        s.defaults = defaults;
        s.recordURL = folder / "data/session.json";
        s.randomWord = [] { return std::uint64_t{41}; };
        s.writer.now = [c = clock] { return c->now(); };
        s.writer.calendar = calendar;
        s.writer.provenance = tessavin::WrittenBy{"1.0", "1", "head", "inputs", false};
        s.systemEvents = std::make_shared<kit::HeadlessSystemEvents>();
        s.notifications = std::make_shared<kit::InMemoryNotificationCenter>(*clock);
        if (adjust) {
            adjust(s);
        }
        program = std::make_unique<velmora::SorelleProgram>(std::move(s));
        update();
    }
    ~ProgramHarness()
    {
        program->stop();
        program.reset();
        kit::MainQueue::shared().drain();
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
    std::optional<kit::ViewInfo> find(const std::string& id)
    {
        update();
        return host().find(kit::ViewQuery::byIdentifier(id));
    }
    std::optional<kit::ViewInfo> findText(const std::string& text)
    {
        update();
        return host().find(kit::ViewQuery::byText(text));
    }
    /// Moves the pointer over the view (the chrome shows on pointer activity), then clicks its middle.
    void click(const kit::ViewInfo& view)
    {
        update();
        host().pointerMoved(view.frame.center());
        host().pointerPressed(view.frame.center());
        host().pointerReleased(view.frame.center());
        update();
    }
    /// Clicks into the text field the view `id` holds (or is) and types `text` at its end.
    void type(const std::string& id, const std::string& text)
    {
        const auto outer = find(id);
        if (!outer) {
            throw std::runtime_error("no view " + id);
        }
        kit::ViewInfo target = *outer;
        for (const auto& inner : host().findAll(kit::ViewQuery::byRole(kit::Role::textField))) {
            const kit::Rect& f = inner.frame;
            const kit::Rect& o = outer->frame;
            if (f.x >= o.x - 0.5 && f.y >= o.y - 0.5 && f.maxX() <= o.maxX() + 0.5 &&
                f.maxY() <= o.maxY() + 0.5) {
                target = inner;
                break;
            }
        }
        click(target);
        host().keyPressed(kit::KeyEvent(kit::Key::end));
        host().insertText(text);
        update();
    }
    /// Moves the model's clocks and the desktop's timers on together, in steps of at most a second, so
    /// the model's half-second tick sees every second pass.
    void advance(double seconds)
    {
        while (seconds > 0) {
            const double step = std::min(seconds, 1.0);
            clock->advance(step);
            backend->advance(step);
            seconds -= step;
        }
        update();
    }
    void resize(kit::Size size)
    {
        window().setContentSize(size);
        update();
    }
};

} // namespace program_test

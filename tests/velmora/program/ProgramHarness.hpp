#pragma once
// The program as the user runs it, assembled from headless services: a headless desktop, a manual clock
// for the model and the desktop's timers, a temporary record folder and preferences, an in-memory
// notification centre. No GPU: the ocean says why, the interface above it is the real one.
#include "support/doubles/HeadlessBackend.hpp"
#include "velmora/program/RunningProgram.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace program_test {

struct ProgramHarness : RunningProgram {
    std::shared_ptr<kit::Defaults> defaults;
    kit::HeadlessBackend* backend = nullptr;

    /// `lang` as the desktop's LANG (see RunningProgram). `adjust` changes the services before the program is
    /// made from them.
    explicit ProgramHarness(const std::string& lang = "zh_CN.UTF-8",
                            const std::function<void(velmora::SorelleServices&)>& adjust = {})
        : RunningProgram(lang)
    {
        auto made = std::make_unique<kit::HeadlessBackend>(std::vector<kit::Rect>{{0, 0, 1920, 1080}});
        backend = made.get();
        app = std::make_unique<kit::Application>(std::move(made));
        defaults = std::make_shared<kit::Defaults>("program-tests", folder / "config");
        // A user who has met the gift card already: a test of the first launch removes this.
        defaults->setBool("giftCardSeen", true);
        velmora::SorelleServices s = services(defaults);
        if (adjust) {
            adjust(s);
        }
        program = std::make_unique<velmora::SorelleProgram>(std::move(s));
        update();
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

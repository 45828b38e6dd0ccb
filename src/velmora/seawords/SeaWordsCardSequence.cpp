#include "velmora/seawords/SeaWordsCardSequence.hpp"

#include "kit/desktop/KeyMonitor.hpp"
#include "kit/desktop/Window.hpp"
#include "kit/foundation/Text.hpp"
#include "kit/ui/Input.hpp"
#include "tessavin/seawords/SeaWordTypewriter.hpp"

namespace velmora {

namespace Typewriter = tessavin::SeaWordTypewriter;

SeaWordsCardSequence::SeaWordsCardSequence(SeaWordsShowing showing, Services services)
    : showing_(std::move(showing)), services_(std::move(services)),
      self_(std::make_shared<SeaWordsCardSequence*>(this))
{
    for (std::string_view piece : kit::graphemes(showing_.pick.text)) {
        characters_.emplace_back(piece);
    }
    times_ = Typewriter::revealTimes(showing_.pick.text);
}

SeaWordsCardSequence::~SeaWordsCardSequence()
{
    // Timers still queued find the token gone and do nothing.
    *self_ = nullptr;
}

bool SeaWordsCardSequence::motionAllowed() const
{
    const bool app = services_.reducedMotion && services_.reducedMotion();
    const bool system = services_.systemReduceMotion && services_.systemReduceMotion();
    return !app && !system;
}

void SeaWordsCardSequence::start()
{
    if (started_) {
        return;
    }
    started_ = true;
    escape_ = kit::KeyMonitor::shared().add(
        [this](kit::Window& window, const kit::KeyEvent& event) { return escapePressed(window, event); });
    if (motionAllowed()) {
        look_.fadeIn = fadeInWithMotion;
        look_.visible = true;
        changed.emit();
        typingStart_ = services_.uptime();
        typeFrom(0);
        return;
    }
    // The case is chosen once: a line that starts still stands whole from the first moment.
    look_.typed = characters_.size();
    look_.typing = false;
    look_.fadeIn = fadeInReduced;
    look_.visible = true;
    changed.emit();
    hold(Typewriter::hold(showing_.pick.text) - (motionAllowed() ? blinkAllowance : 0));
}

void SeaWordsCardSequence::wait(double seconds, std::function<void(SeaWordsCardSequence&)> then)
{
    std::weak_ptr<SeaWordsCardSequence*> weak = self_;
    services_.after(seconds, [weak, then = std::move(then)] {
        const auto held = weak.lock();
        if (held && *held) {
            then(**held);
        }
    });
}

void SeaWordsCardSequence::typeFrom(std::size_t index)
{
    const std::size_t count = std::min(characters_.size(), times_.size());
    bool revealed = false;
    while (index < count) {
        // The delay left for this character, measured on the clock that only moves forward: a
        // wall clock set back mid-line would otherwise hold the next character for as long.
        const double delay = times_[index] - (services_.uptime() - typingStart_);
        if (delay > 0) {
            if (revealed) {
                changed.emit();
            }
            wait(delay, [index](SeaWordsCardSequence& self) {
                self.look_.typed = index + 1;
                self.changed.emit();
                self.typeFrom(index + 1);
            });
            return;
        }
        look_.typed = index + 1;
        revealed = true;
        ++index;
    }
    typingEnded();
}

void SeaWordsCardSequence::typingEnded()
{
    look_.typed = characters_.size();
    look_.typing = false;
    changed.emit();
    blink(0);
}

void SeaWordsCardSequence::blink(int done)
{
    if (done == caretBlinks) {
        look_.caretOn = false;
        changed.emit();
        hold(Typewriter::hold(showing_.pick.text) - (motionAllowed() ? blinkAllowance : 0));
        return;
    }
    wait(caretBlink, [done](SeaWordsCardSequence& self) {
        self.look_.caretOn = !self.look_.caretOn;
        self.changed.emit();
        self.blink(done + 1);
    });
}

void SeaWordsCardSequence::hold(double seconds)
{
    wait(seconds, [](SeaWordsCardSequence& self) { self.dissolveNow(); });
}

void SeaWordsCardSequence::dissolveNow()
{
    const double seconds = motionAllowed() ? Typewriter::dissolve : dissolveReduced;
    look_.dissolve = seconds;
    look_.dissolving = true;
    changed.emit();
    wait(seconds, [](SeaWordsCardSequence& self) {
        // The host takes the card away while it hears of the end: nothing of it is read after.
        const auto report = self.services_.onFinished;
        const kit::UUID id = self.showing_.id;
        if (report) {
            report(id);
        }
    });
}

void SeaWordsCardSequence::dismiss()
{
    if (dismissRequested_) {
        return;
    }
    dismissRequested_ = true;
    std::weak_ptr<SeaWordsCardSequence*> weak = self_;
    auto run = [weak] {
        const auto held = weak.lock();
        if (held && *held && (*held)->services_.onDismiss) {
            const auto putAway = (*held)->services_.onDismiss;
            putAway();
        }
    };
    if (services_.nextTurn) {
        services_.nextTurn(std::move(run));
    } else {
        run();
    }
}

bool SeaWordsCardSequence::escapePressed(kit::Window& window, const kit::KeyEvent& event)
{
    const bool escape = event.key == kit::Key::escape || event.keyCode == 53;
    // A second press while the line is already on its way out goes on as usual.
    if (!escape || !(event.modifiers == kit::Modifiers{}) || dismissRequested_) {
        return false;
    }
    if (services_.ownsWindow && !services_.ownsWindow(window)) {
        return false;
    }
    // Esc in a text field being typed in is the field's.
    if (window.host().acceptsTextInput()) {
        return false;
    }
    dismiss();
    return services_.escapeEndsRest && services_.escapeEndsRest(window);
}

} // namespace velmora

#pragma once

#include "kit/foundation/Signal.hpp"
#include "kit/foundation/Uuid.hpp"
#include "velmora/seawords/SeaWordsShowing.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {
class Window;
struct KeyEvent;
} // namespace kit

namespace velmora {

/// One playing of a sea word on screen: it fades in, types the line out behind a caret, lets the caret
/// blink, holds the whole line, dissolves and reports the end. Every wait is a main-loop timer measured on
/// the continuous clock, so setting the wall clock back never stalls a half-typed line. A plain Esc in the
/// card's window puts the line away on the main loop's next turn and goes on to the window as if the card
/// were not there, except where it would also end a rest: putting a line away must not end the user's
/// rest, so there the card keeps the press. Destroying the sequence stops it without a report. Main thread
/// only.
class SeaWordsCardSequence {
  public:
    static constexpr double fadeInWithMotion = 0.35;
    static constexpr double fadeInReduced = 0.6;
    static constexpr double caretBlink = 0.53;
    static constexpr int caretBlinks = 4;
    /// The blinks' share of the hold, taken off when motion is allowed.
    static constexpr double blinkAllowance = 2.1;
    static constexpr double dissolveReduced = 1.0;

    struct Services {
        /// Seconds on the continuous clock.
        std::function<double()> uptime;
        /// Runs a job on the main loop after a delay in seconds.
        std::function<void(double, std::function<void()>)> after;
        /// Runs a job on the main loop's next turn.
        std::function<void(std::function<void()>)> nextTurn;
        /// The application's own reduce-motion switch and the desktop's; read at every step.
        std::function<bool()> reducedMotion;
        std::function<bool()> systemReduceMotion;
        /// Whether an Esc pressed in `window` is meant for this card; any window when empty.
        std::function<bool(kit::Window&)> ownsWindow;
        /// Whether an Esc pressed in `window` would also end a rest there; never when empty.
        std::function<bool(kit::Window&)> escapeEndsRest;
        std::function<void()> onDismiss;
        std::function<void(const kit::UUID&)> onFinished;
    };

    /// What the card shows at this moment.
    struct Look {
        std::size_t typed = 0; ///< characters revealed
        bool typing = true;    ///< the typing is not over
        bool caretOn = true;   ///< the caret's blink state
        bool visible = false;  ///< faded in
        bool dissolving = false;
        double fadeIn = fadeInWithMotion;
        double dissolve = 1.6;
    };

    SeaWordsCardSequence(SeaWordsShowing showing, Services services);
    ~SeaWordsCardSequence();
    SeaWordsCardSequence(const SeaWordsCardSequence&) = delete;
    SeaWordsCardSequence& operator=(const SeaWordsCardSequence&) = delete;

    /// Starts the sequence and listens for Esc. Once only.
    void start();

    const SeaWordsShowing& showing() const { return showing_; }
    const Look& look() const { return look_; }
    /// The line's user-perceived characters.
    const std::vector<std::string>& characters() const { return characters_; }
    bool motionAllowed() const;
    /// Asks the host to put the line away, once, on the main loop's next turn.
    void dismiss();

    /// After every change of the look.
    kit::Signal<> changed;

  private:
    void typeFrom(std::size_t index);
    void typingEnded();
    void blink(int done);
    void hold(double seconds);
    void dissolveNow();
    void wait(double seconds, std::function<void(SeaWordsCardSequence&)> then);
    bool escapePressed(kit::Window& window, const kit::KeyEvent& event);

    SeaWordsShowing showing_;
    Services services_;
    std::vector<std::string> characters_;
    std::vector<double> times_;
    double typingStart_ = 0;
    Look look_;
    bool started_ = false;
    bool dismissRequested_ = false;
    kit::Subscription escape_;
    std::shared_ptr<SeaWordsCardSequence*> self_;
};

} // namespace velmora

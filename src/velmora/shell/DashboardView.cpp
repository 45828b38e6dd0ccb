/*
 * Holds the window's own state and signals when the root must be evaluated again. Changes made
 * here pass through mutate, which emits changed only when the state really differs. The
 * constructor subscribes to the model, and the callbacks compare each value with the last one seen
 * to decide whether a DashboardReactions function runs. Pointer moves start an idle check that
 * reschedules itself until the pointer has rested long enough. chrome() combines model, state and
 * environment into the inputs from which the visible chrome is derived.
 */
#include "velmora/shell/DashboardView.hpp"

#include "kit/ui/Stack.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/shell/DashboardReactions.hpp"
#include "velmora/acceptance/ShellAcceptance.hpp"
#include "velmora/shell/ShellPresentation.hpp"

namespace velmora {

namespace {

// The chrome stays up this long after the last pointer move, checked this often.
constexpr double pointerIdleSeconds = 2.5;
// Idleness is noticed only at a check. With checks on each half second and a last move at 0.1 s,
// the check at 2.5 s sees 2.4 s and goes on; the one at 3.0 s ends the activity.
constexpr double pointerPollSeconds = 0.5;
// The pointer counts as near the bottom edge below this distance.
constexpr double nearBottomDistance = 84;

} // namespace

// The last-seen values are filled from the model before observeModel subscribes, so the callbacks
// have the starting values to compare with.
DashboardView::DashboardView(AppModel& model, DashboardSlots slots, Environment environment)
    : model_(model), slots_(std::move(slots)), environment_(std::move(environment)),
      lastPhase_(model.snapshot.get().phase), lastHideInterface_(model.hideInterface),
      lastShowLab_(model.showLab), lastSessionSheet_(model.hasSessionSheet()),
      lastStorageError_(model.storageError.get())
{
    observeModel();
}

// Delayed jobs hold a weak pointer to this flag. One that is still waiting when the view goes
// finds it false or expired and does nothing.
DashboardView::~DashboardView()
{
    *alive_ = false;
}

// The change is made on a copy so that it can be compared with the present state; an equal result
// is dropped without a signal. state_ is replaced before changed fires, so listeners already read
// the new state. Several fields set in one call cause one signal.
void DashboardView::mutate(const std::function<void(DashboardState&)>& change)
{
    DashboardState next = state_;
    change(next);
    if (next == state_) {
        return;
    }
    state_ = std::move(next);
    changed.emit();
}

// Each reaction runs when its value changes, never for the value the window started with.
void DashboardView::observeModel()
{
    // A snapshot can be published without a new phase, and such a one stops here. lastPhase_ is
    // updated before the reaction, so a nested publication would compare with the new phase.
    subscriptions_.push_back(model_.snapshot.subscribe([this](const tessavin::SessionSnapshot& snapshot) {
        if (snapshot.phase == lastPhase_) {
            return;
        }
        lastPhase_ = snapshot.phase;
        mutate([&](DashboardState& s) {
            DashboardReactions::phaseChanged(s, snapshot.phase, model_.hideInterface);
        });
    }));
    // Only the step from shown to hidden runs the reaction. The way back is still recorded, or the
    // next hiding would go unnoticed.
    subscriptions_.push_back(model_.hideInterface.subscribe([this](const bool& hidden) {
        const bool becameTrue = hidden && !lastHideInterface_;
        lastHideInterface_ = hidden;
        if (becameTrue) {
            mutate(DashboardReactions::worldCovered);
        }
    }));
    subscriptions_.push_back(model_.showLab.subscribe([this](const bool& shown) {
        const bool becameTrue = shown && !lastShowLab_;
        lastShowLab_ = shown;
        if (becameTrue) {
            mutate(DashboardReactions::labOpened);
        }
    }));
    // The whole text is compared, so one error replaced by a different one runs the reaction
    // again, although the reaction learns only whether an error is present.
    subscriptions_.push_back(model_.storageError.subscribe([this](const std::optional<std::string>& error) {
        if (error == lastStorageError_) {
            return;
        }
        lastStorageError_ = error;
        mutate([&](DashboardState& s) { DashboardReactions::storageErrorChanged(s, error.has_value()); });
    }));
    // Shared by the sheet flags and the console signal. It ignores the delivered value and asks
    // the model whether any session sheet is up, so a second sheet opening while the answer is
    // already true does not run the reaction again.
    auto sheetFlagChanged = [this](const bool&) {
        const bool now = model_.hasSessionSheet();
        const bool becameTrue = now && !lastSessionSheet_;
        lastSessionSheet_ = now;
        if (becameTrue) {
            mutate(DashboardReactions::worldCovered);
        }
    };
    for (ModelValue<bool>* flag : {&model_.showIntent, &model_.showRecovery, &model_.showSettings,
                                   &model_.showReview, &model_.showFootprints, &model_.showWrapUp}) {
        subscriptions_.push_back(flag->subscribe(sheetFlagChanged));
    }
    subscriptions_.push_back(model_.showConsoleChanged.subscribe(sheetFlagChanged));
}

// Wrap-up counts as work, so a direction check can also show during it.
bool DashboardView::isWorking() const
{
    const auto phase = model_.snapshot.get().phase;
    return phase == tessavin::SessionPhase::working || phase == tessavin::SessionPhase::wrapUp;
}

bool DashboardView::reduceMotion() const
{
    return model_.reducedMotion || systemReduceMotion();
}

// An environment without this callback counts as motion not being reduced.
bool DashboardView::systemReduceMotion() const
{
    return environment_.systemReduceMotion && environment_.systemReduceMotion();
}

// Only gathers inputs and changes nothing; the choice of what to show is made in
// ShellPresentation::chrome.
ShellChrome DashboardView::chrome() const
{
    const tessavin::SessionSnapshot& snapshot = model_.snapshot.get();
    ShellInputs in;
    in.phase = snapshot.phase;
    in.hideInterface = model_.hideInterface;
    in.strictRest = model_.strictRest;
    in.compact = state_.compact();
    // A pending direction check opens the panel by itself.
    in.expanded = state_.expanded || (isWorking() && snapshot.alignmentPrompt.has_value());
    // Keyboard focus in the chrome keeps it up like pointer activity; so does the acceptance harness.
    in.pointerActive = state_.pointerActive || state_.shellFocused || state_.toolsButtonFocused ||
                       ShellAcceptance::revealsHoverChrome();
    in.pointerNearBottom = state_.pointerNearBottom;
    in.cameraPinned = state_.cameraPinned || environment_.cameraPinnedByAcceptance;
    in.toolsOpen = state_.toolsOpen;
    in.cornerPanelOpen = state_.cornerPanelOpen();
    in.showTimer = model_.showTimer;
    in.showLab = model_.showLab;
    in.giftCard = state_.giftCardShown;
    return ShellPresentation::chrome(in);
}

void DashboardView::pointerMoved(std::optional<kit::Point> location)
{
    // No location means the pointer is gone. Dating the last move far back lets the check already
    // scheduled end the activity at its next run, instead of after the full idle time. If the
    // pointer returns before then, the new time simply keeps the same check going.
    if (!location) {
        pointerClock_->lastMove = PointerClock::distantPast;
        mutate([](DashboardState& s) { s.pointerNearBottom = false; });
        return;
    }
    // Must be set before startIdleCheck, which compares it at once and would otherwise end the new
    // activity from an old time.
    pointerClock_->lastMove = environment_.uptime();
    if (!state_.pointerActive) {
        mutate([](DashboardState& s) { s.pointerActive = true; });
        startIdleCheck();
    }
    // Height is counted from the top: in a window 800 high, y = 720 leaves 80 and is near, while y
    // = 716 leaves exactly 84 and is not.
    const bool nearBottom = state_.windowSize.height - location->y < nearBottomDistance;
    mutate([nearBottom](DashboardState& s) { s.pointerNearBottom = nearBottom; });
}

// One check runs at a time: it starts when the pointer becomes active and ends when it is not.
void DashboardView::startIdleCheck()
{
    checkIdle();
}

void DashboardView::checkIdle()
{
    if (environment_.uptime() - pointerClock_->lastMove < pointerIdleSeconds) {
        // The job captures this as a raw pointer, which may be used only once the flag shows that
        // the view still exists.
        std::weak_ptr<bool> alive = alive_;
        environment_.after(pointerPollSeconds, [this, alive] {
            if (auto flag = alive.lock(); flag && *flag) {
                checkIdle();
            }
        });
        return;
    }
    mutate([](DashboardState& s) { s.pointerActive = false; });
}

void DashboardView::expandPanel()
{
    mutate([](DashboardState& s) { s.expanded = true; });
    // In a compact window, expanding the panel closes the lab.
    if (state_.compact()) {
        model_.showLab = false;
    }
}

void DashboardView::collapsePanel()
{
    mutate([](DashboardState& s) { s.expanded = false; });
}

void DashboardView::setWindowSize(kit::Size size)
{
    mutate([size](DashboardState& s) { s.windowSize = size; });
}

// A corner panel that opens closes the others (its reaction); closing runs no reaction.
void DashboardView::setCornerPanel(bool DashboardState::*flag, bool open, void (*opened)(DashboardState&))
{
    // Read before mutate overwrites the flag. Opening a panel that is already open is no opening,
    // so its reaction does not run twice.
    const bool opening = open && !(state_.*flag);
    mutate([&](DashboardState& s) {
        // Flag and reaction share one mutate, so the window never sees two panels in between and
        // is signalled once.
        s.*flag = open;
        if (opening) {
            opened(s);
        }
    });
}

void DashboardView::setToolsOpen(bool open)
{
    setCornerPanel(&DashboardState::toolsOpen, open, DashboardReactions::toolsOpened);
}

void DashboardView::setEegOpen(bool open)
{
    setCornerPanel(&DashboardState::eegOpen, open, DashboardReactions::eegOpened);
}

void DashboardView::setShowCameraHelp(bool open)
{
    setCornerPanel(&DashboardState::showCameraHelp, open, DashboardReactions::cameraHelpOpened);
}

void DashboardView::setWorldSourceExplanation(std::optional<std::string> text)
{
    // Compared before text is moved away below. Going from no text to "a", or from "a" to "b",
    // runs the reaction; repeating "a" or clearing the text does not.
    const bool showing = text.has_value() && text != state_.worldSourceExplanation;
    mutate([&](DashboardState& s) {
        s.worldSourceExplanation = std::move(text);
        if (showing) {
            DashboardReactions::worldSourceShown(s);
        }
    });
}

void DashboardView::setCameraPinned(bool pinned)
{
    mutate([pinned](DashboardState& s) { s.cameraPinned = pinned; });
}

void DashboardView::setShellFocused(bool focused)
{
    mutate([focused](DashboardState& s) { s.shellFocused = focused; });
}

void DashboardView::setToolsButtonFocused(bool focused)
{
    mutate([focused](DashboardState& s) { s.toolsButtonFocused = focused; });
}

void DashboardView::showCameraOverview()
{
    // A counter rather than a flag: each request makes the state differ, so a repeated one is
    // signalled too.
    mutate([](DashboardState& s) { ++s.cameraOverviewToken; });
}

void DashboardView::setResetStep(int step)
{
    mutate([step](DashboardState& s) { s.resetStep = step; });
}

void DashboardView::setTaskDraft(std::string draft)
{
    mutate([&](DashboardState& s) { s.taskDraft = std::move(draft); });
}

void DashboardView::setShowStorageAlert(bool shown)
{
    mutate([shown](DashboardState& s) { s.showStorageAlert = shown; });
}

void DashboardView::giftCardShown(bool shown)
{
    // The same value may be reported repeatedly; only the step from hidden to shown runs the
    // reaction, which has to be tested before the flag is overwritten.
    mutate([shown](DashboardState& s) {
        if (shown && !s.giftCardShown) {
            DashboardReactions::worldCovered(s);
        }
        s.giftCardShown = shown;
    });
}

void DashboardView::collectionOpened(bool open)
{
    // Closing the collection leaves the state as it is.
    if (open) {
        mutate(DashboardReactions::collectionOpened);
    }
}

void DashboardView::appeared()
{
    // An error present since the start brings no change for the subscription to react to, so it is
    // picked up here.
    mutate([this](DashboardState& s) { s.showStorageAlert = model_.storageError.get().has_value(); });
    if (environment_.appeared) {
        environment_.appeared();
    }
}

DashboardSlotContext DashboardView::context(const ShellChrome& chrome)
{
    return {model_, *this, state_, chrome};
}

// An unfilled place yields an empty view, so callers need no test unless they wrap the result in a
// surface of their own.
kit::View DashboardView::slot(const DashboardSlot& filler, const ShellChrome& chrome)
{
    return filler ? filler(context(chrome)) : kit::EmptyView();
}

} // namespace velmora

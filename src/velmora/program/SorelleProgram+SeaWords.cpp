#include "velmora/program/SorelleProgram.hpp"

#include "kit/desktop/Application.hpp"
#include "kit/desktop/DesktopSettings.hpp"
#include "kit/desktop/Window.hpp"
#include "kit/foundation/Calendar.hpp"
#include "kit/foundation/MainQueue.hpp"
#include "kit/ui/Stack.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/protection/FocusProtectionAssembly.hpp"
#include "velmora/seawords/SeaWordsLayer.hpp"
#include "velmora/seawords/SeaWordsPreferences.hpp"
#include "velmora/seawords/SeaWordsRestLine.hpp"
#include "velmora/seawords/SeaWordsSettingsView.hpp"
#include "velmora/seawords/SeaWordsStage.hpp"
#include "velmora/shell/DashboardView.hpp"
#include "velmora/program/MainWindowScene.hpp"

namespace velmora {

// What a sea word's card runs on: the desktop's timers measured on the program's uptime clock, which only
// moves forward, and the desktop's reduce-motion setting.
SeaWordsCardSequence::Services SorelleProgram::seaWordsCardServices()
{
    kit::Application& application = *services_.application;
    SeaWordsCardSequence::Services card;
    card.uptime = [clock = services_.uptimeClock] { return clock->uptime(); };
    card.after = [&application](double delay, std::function<void()> job) {
        application.schedule(delay, false, std::move(job));
    };
    card.nextTurn = services_.postLater ? services_.postLater : [](std::function<void()> job) {
        kit::MainQueue::shared().post(std::move(job));
    };
    card.systemReduceMotion = [settings = services_.desktopSettings] {
        return settings && kit::reduceMotionFrom(*settings);
    };
    // During a rest an Esc on a rest panel is its emergency exit, and in the main window, with the strict
    // rest on, the rest view's "end the rest early": the card keeps that press.
    card.escapeEndsRest = [this](kit::Window& window) {
        const bool mainWindow = scene_ && window.number() == scene_->window().number();
        return model_ && model_->snapshot.get().phase == tessavin::SessionPhase::resting &&
               (!mainWindow || model_->strictRest.get());
    };
    return card;
}

// The preferences and the stage live on the program's own suite, so an isolated instance or a test never
// writes into another's. The rest line is made with them: the rest panels exist before the window.
void SorelleProgram::makeSeaWords()
{
    seaWordsPreferences_ = std::make_unique<SeaWordsPreferences>(services_.defaults);
    const kit::Resources& resources = services_.resources ? *services_.resources : kit::Resources::main();
    seaWordsStage_ = std::make_unique<SeaWordsStage>(
        SeaWordsStage::loadCorpus(resources),
        SeaWordsStage::Services{services_.defaults,
                                services_.randomWord ? services_.randomWord : SeaWordsStage::systemRandomSeed,
                                acceptanceGate(), [] { return L10n::resolvedLanguage(); }});
    if (!protection_->controller) {
        return;
    }
    SeaWordsRestLine::Services line;
    line.stage = seaWordsStage_.get();
    line.card = seaWordsCardServices();
    // An Esc on a rest panel is the line's while it shows; the main window's keys are its own card's.
    line.card.ownsWindow = [this](kit::Window& window) {
        return !scene_ || window.number() != scene_->window().number();
    };
    seaWordsRestLine_ = std::make_unique<SeaWordsRestLine>(std::move(line));
    protection_->showSeaWords(
        [line = seaWordsRestLine_.get()](bool reducedMotion) { return line->view(reducedMotion); },
        seaWordsRestLine_->changed);
    const auto follow = [this] { seaWordsRestLine_->setRestShown(protection_->restShown()); };
    subscriptions_.push_back(
        protection_->controller->isShowingOverlay.subscribe([follow](const bool&) { follow(); }));
    subscriptions_.push_back(protection_->controller->presentation().changed.subscribe(follow));
}

// The layer over the sea in the main window, and the sea-words section of the settings.
void SorelleProgram::fillSeaWordsSlot()
{
    slots_.seaWords = [this](const DashboardSlotContext& c) -> kit::View {
        if (!seaWordsLayer_) {
            return kit::EmptyView();
        }
        return seaWordsLayer_->view(c.state.windowSize, c.chrome.sessionPanel, c.state.compact());
    };
}

void SorelleProgram::makeSeaWordsLayer()
{
    SeaWordsLayer::Services layer;
    layer.model = model_;
    layer.stage = seaWordsStage_.get();
    layer.preferences = seaWordsPreferences_.get();
    layer.now = [clock = services_.wallClock] { return clock->now(); };
    layer.hour = [calendar = services_.calendar.value_or(kit::Calendar(kit::TimeZone::current()))](
                     kit::Date date) { return calendar.components(date).hour; };
    layer.language = [] { return L10n::resolvedLanguage(); };
    layer.card = seaWordsCardServices();
    layer.card.ownsWindow = [this](kit::Window& window) {
        return window.number() == scene_->window().number();
    };
    seaWordsLayer_ = std::make_unique<SeaWordsLayer>(std::move(layer));
    kit::ViewHost& window = scene_->window().host();
    window.invalidateOn(seaWordsLayer_->changed);
    // The window was first built before the layer existed: build it again so the layer comes on screen.
    window.invalidate();
    for (auto& subscription : seaWordsPreferences_->subscribe([&window] { window.invalidate(); })) {
        subscriptions_.push_back(std::move(subscription));
    }
}

} // namespace velmora

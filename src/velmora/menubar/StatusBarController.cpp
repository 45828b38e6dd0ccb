/*
 * Turns model and light changes into the tray item's images, tooltip and menu. bind makes the
 * subscriptions; from there changes run through updateLabel, which draws only when the composed
 * label differs, and scheduleMenuRebuild, which gathers them into one posted filling. Opening the
 * menu fills it at once and starts the planet card, and closing stops the card. Callbacks handed
 * to timers, posted jobs and menu items first check alive_, as they may run after the controller
 * is gone.
 */
#include "velmora/menubar/StatusBarController.hpp"

#include "kit/foundation/MainQueue.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/l10n/AppLocalization.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/menubar/MenuBarPlanetDrawing.hpp"

#include <cmath>

namespace velmora {

using tessavin::SessionPhase;

namespace {

constexpr double titleClockInterval = 1.0;

bool showsTime(const AppModel& model)
{
    return model.isRunning() || model.snapshot.get().phase == SessionPhase::paused;
}

} // namespace

// environment_ is declared before light_, so it is already built when the light reads its part
// from it; swapping the two members would break this.
StatusBarController::StatusBarController(Environment environment)
    : environment_(std::move(environment)),
      light_(std::make_unique<MenuBarLightController>(environment_.light))
{
    if (!environment_.post) {
        environment_.post = [](std::function<void()> job) { kit::MainQueue::shared().post(std::move(job)); };
    }
}

// The card is stopped by hand because others may share it through planetCard() or the menu and
// keep it alive. alive_ is declared last and so destroyed first, which turns off the guarded
// callbacks before the other members go.
StatusBarController::~StatusBarController()
{
    if (planetCard_) {
        planetCard_->stopAnimation();
    }
    if (titleClock_ && environment_.cancel) {
        environment_.cancel(*titleClock_);
    }
}

const char* StatusBarController::phaseLabel(SessionPhase phase)
{
    switch (phase) {
    case SessionPhase::idle:
    case SessionPhase::ended:
        return "开始一轮";
    case SessionPhase::working:
        return "工作";
    case SessionPhase::wrapUp:
        return "收尾";
    case SessionPhase::resting:
        return "休息";
    case SessionPhase::returning:
        return "准备继续";
    case SessionPhase::paused:
        return "已暂停";
    case SessionPhase::resetting:
        return "重新安顿";
    }
    // Reached only for a value outside the listed phases.
    return "开始一轮";
}

const char* StatusBarController::phaseSymbol(SessionPhase phase)
{
    switch (phase) {
    case SessionPhase::working:
    case SessionPhase::wrapUp:
        return "timer";
    case SessionPhase::resting:
        return "cup.and.saucer";
    case SessionPhase::returning:
        return "play.circle";
    case SessionPhase::paused:
        return "pause.circle";
    case SessionPhase::idle:
    case SessionPhase::resetting:
    case SessionPhase::ended:
        return "water.waves";
    }
    return "water.waves";
}

std::string StatusBarController::titleText(const AppModel& model)
{
    const std::string label = L10n::text(phaseLabel(model.snapshot.get().phase));
    if (showsTime(model) && model.showTimer.get() && model.showMenuBarStatus.get()) {
        return label + " " + model.remainingText();
    }
    return label;
}

void StatusBarController::bind(const std::shared_ptr<AppModel>& model, bool installStatusItem,
                               std::function<void()> revealWorld)
{
    // A model that has died leaves the weak pointer empty, so a later call may bind a new one; its
    // subscriptions then replace the old ones.
    if (model_.lock()) {
        return;
    }
    model_ = model;
    revealWorld_ = std::move(revealWorld);
    light_->bind(*model);
    std::weak_ptr<bool> alive = alive_;
    MenuBarLightController* light = light_.get();
    actions_ = std::make_unique<StatusMenuActions>(
        StatusMenuActions::Environment{model,
                                       [alive, light] {
                                           if (alive.lock()) {
                                               light->acknowledgeReminder();
                                           }
                                       },
                                       revealWorld_, environment_.post});
    subscriptions_.clear();
    if (installStatusItem && environment_.statusItem) {
        // statusItem_ is set only here, after actions_ was made. The menu is filled only when
        // statusItem_ is set, so populate can count on actions_ being there.
        statusItem_ = environment_.statusItem;
        statusItem_->setMenu(menu_);
        subscriptions_.push_back(statusItem_->menuWillOpen.subscribe([this] { menuWillOpen(); }));
        subscriptions_.push_back(statusItem_->menuDidClose.subscribe([this] { menuDidClose(); }));
        subscriptions_.push_back(statusItem_->appearanceChanged.subscribe([this] { updateLabel(); }));
    }
    subscriptions_.push_back(model->snapshot.subscribe([this](const auto&) { modelChanged(); }));
    subscriptions_.push_back(model->showMenuBarStatus.subscribe([this](const auto&) { modelChanged(); }));
    subscriptions_.push_back(
        model->isSystemAwake.subscribe([this](const auto&) { planetCardInputsChanged(); }));
    subscriptions_.push_back(
        model->reducedMotion.subscribe([this](const auto&) { planetCardInputsChanged(); }));
    subscriptions_.push_back(
        model->isPreparingToExit.subscribe([this](const auto&) { planetCardInputsChanged(); }));
    subscriptions_.push_back(light_->changed.subscribe([this] { updateLabel(); }));
    subscriptions_.push_back(AppLocalization::appLanguageChanged().subscribe([this] {
        updateLabel();
        scheduleMenuRebuild();
    }));
    // What a subscription to the published values would deliver at once.
    modelChanged();
}

void StatusBarController::modelChanged()
{
    updateLabel();
    refreshTitleClock();
    scheduleMenuRebuild();
}

StatusBarController::LabelState StatusBarController::labelState(const AppModel& model,
                                                                const std::string& title,
                                                                const std::string& text) const
{
    LabelState label;
    label.title = title;
    label.symbol = phaseSymbol(model.snapshot.get().phase);
    label.active = light_->isActive.get();
    label.intensity = light_->intensity.get();
    label.rotation = MenuBarPlanetDrawing::frameRotation(light_->rotation.get());
    constexpr double orbitSteps = MenuBarPlanetDrawing::orbitSteps;
    // Rounding to a step lets small moves of the light compare equal, which saves a redraw: 0.3 ×
    // 2048 = 614.4 becomes 614, or about 0.2998.
    label.orbit = std::round(light_->orbit.get() * orbitSteps) / orbitSteps;
    // An open menu counts as dark whatever the item reports. statusItem_ is read unchecked, so
    // callers must make sure it is set, as updateLabel does.
    label.darkAppearance = menuIsOpen_ || statusItem_->isDarkAppearance();
    label.accessibility = L10n::text("Sorelle") + " · " + text;
    return label;
}

void StatusBarController::updateLabel()
{
    const auto model = model_.lock();
    if (!model) {
        return;
    }
    const std::string text = titleText(*model);
    // A badge "B" and the text "休息" give "B 休息"; with the status switched off only the badge is
    // left, and without a badge the title is empty.
    std::string title;
    if (const auto& badge = model->instanceBadge()) {
        title = *badge;
    }
    if (model->showMenuBarStatus.get()) {
        title += (title.empty() ? "" : " ") + text;
    }
    statusTitle_ = title;
    if (!statusItem_) {
        return;
    }
    LabelState label = labelState(*model, title, text);
    // The light and the title clock come here often, so the images at all tray sizes are drawn
    // only after this comparison finds a difference.
    if (label == lastLabel_) {
        return;
    }
    lastLabel_ = label;
    ++draws_;
    statusItem_->setImages(drawImages(label));
    statusItem_->setAccessibilityText(label.accessibility);
    // The tray shows no text beside the icon: its tooltip carries the whole status, badge included.
    std::string tip = L10n::text("Sorelle") + " · ";
    if (const auto& badge = model->instanceBadge()) {
        tip += *badge + " ";
    }
    statusItem_->setToolTip(tip + text);
}

std::vector<std::shared_ptr<const kit::Image>> StatusBarController::drawImages(const LabelState& label)
{
    MenuBarPlanetDrawing::IconLook look;
    look.rotation = label.rotation;
    look.orbit = label.orbit;
    look.active = label.active;
    look.intensity = label.intensity;
    look.darkAppearance = label.darkAppearance;
    std::vector<std::shared_ptr<const kit::Image>> images;
    for (const int pixels : MenuBarPlanetDrawing::trayIconSizes) {
        images.push_back(MenuBarPlanetDrawing::iconImage(pixels, look));
    }
    return images;
}

void StatusBarController::refreshTitleClock()
{
    const auto model = model_.lock();
    const bool shouldRun = model && model->isRunning() && model->showMenuBarStatus.get();
    // Only a change between wanted and running does something here; a clock that already runs is
    // left alone, so frequent model changes neither restart it nor add a second one.
    if (titleClock_ && !shouldRun) {
        if (environment_.cancel) {
            environment_.cancel(*titleClock_);
        }
        titleClock_.reset();
    } else if (!titleClock_ && shouldRun && environment_.schedule) {
        std::weak_ptr<bool> alive = alive_;
        titleClock_ = environment_.schedule(titleClockInterval, true, [this, alive] {
            if (alive.lock()) {
                updateLabel();
            }
        });
    }
}

// The desktop's native menu shows what was filled last, and hosts do not reliably ask again when it
// opens: it is filled anew, once per turn, whenever what it shows may have changed.
void StatusBarController::scheduleMenuRebuild()
{
    // The flag stays set until the posted job runs, so ten changes in one turn lead to one
    // filling.
    if (!statusItem_ || rebuildScheduled_) {
        return;
    }
    rebuildScheduled_ = true;
    std::weak_ptr<bool> alive = alive_;
    environment_.post([this, alive] {
        if (!alive.lock()) {
            return;
        }
        // Cleared before the filling, so a change that arrives during it can schedule another. An
        // open menu is left as it is, since menuWillOpen has filled it and will do so again next
        // time.
        rebuildScheduled_ = false;
        if (!menuIsOpen_) {
            populate();
        }
    });
}

void StatusBarController::populate()
{
    // Works on a copy of the services from the environment and adds the parts that belong to this
    // controller: actions, light state, tile selection and a new card.
    StatusMenu::Context context = environment_.menu;
    context.actions = actions_.get();
    context.lightActive = light_->isActive.get();
    std::weak_ptr<bool> alive = alive_;
    // A tile is drawn in the popup and not run as a menu row, so its action gets a callback that
    // closes the menu.
    context.selectTile = [this, alive](const StatusQuickTile& tile) {
        if (alive.lock()) {
            actions_->runQuickAction(tile, [this] {
                if (statusItem_) {
                    statusItem_->closeMenu();
                }
            });
        }
    };
    // Must come before the filling below, which takes the card from the context.
    context.planetCard = makePlanetCard();
    quickActions_ = StatusMenu::populate(*menu_, model_.lock(), context);
    if (statusItem_) {
        statusItem_->setMenu(menu_);
    }
}

void StatusBarController::attachPlanetCard(PlanetCardServices services)
{
    planetCardServices_ = std::move(services);
    scheduleMenuRebuild();
}

// A new card for each filling; the one it replaces stops, so only a card in the open popup ever animates.
std::shared_ptr<MenuPlanetCard> StatusBarController::makePlanetCard()
{
    // The old menu item still shares this card until the menu is cleared, so resetting the pointer
    // alone would leave it running and calling refreshPopup.
    if (planetCard_) {
        planetCard_->stopAnimation();
        planetCard_->setOnChange(nullptr);
        planetCard_.reset();
    }
    // Without an attached backend and queue the result is null, and the menu leaves the card's row
    // out.
    if (!planetCardServices_ || !planetCardServices_->backend || !planetCardServices_->mainQueue) {
        return nullptr;
    }
    const PlanetCardServices& services = *planetCardServices_;
    // planetCardStore_ belongs to the controller and is passed to each card, so what it holds
    // outlasts the replacement of a card.
    planetCard_ = std::make_shared<MenuPlanetCard>(*services.backend, *services.mainQueue, planetCardStore_,
                                                   services.inputs, services.buildTerrain);
    std::weak_ptr<bool> alive = alive_;
    planetCard_->setOnChange([this, alive] {
        if (alive.lock() && statusItem_) {
            statusItem_->refreshPopup();
        }
    });
    return planetCard_;
}

// The model's switches that start or stop the card's frames (awake, reduce motion, quitting).
void StatusBarController::planetCardInputsChanged()
{
    if (planetCard_) {
        planetCard_->updateTimer();
    }
}

void StatusBarController::menuWillOpen()
{
    // Set first: updateLabel reads it to draw the dark look, and a filling already posted sees it
    // and steps aside. populate then has to run before present, because it replaces the card.
    menuIsOpen_ = true;
    updateLabel();
    populate();
    // The card lives only in the popup: the desktop's native menu shows its row as a plain title.
    if (planetCard_ && statusItem_ && statusItem_->isMenuOpen()) {
        planetCard_->present();
    }
}

void StatusBarController::menuDidClose()
{
    if (planetCard_) {
        planetCard_->stopAnimation();
    }
    // Cleared before updateLabel, so that the icon goes back to the appearance the item itself
    // reports.
    menuIsOpen_ = false;
    updateLabel();
}

} // namespace velmora

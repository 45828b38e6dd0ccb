#include "velmora/program/MainWindowScene.hpp"

#include "kit/foundation/Clock.hpp"
#include "kit/foundation/Defaults.hpp"
#include "kit/foundation/Log.hpp"
#include "kit/ui/Stack.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/l10n/AppLocalization.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/shell/DashboardView.hpp"
#include "velmora/shell/CallbackClock.hpp"
#include "velmora/shell/QuitController.hpp"
#include "velmora/program/RoundPanelSlots.hpp"
#include "velmora/program/RoundSheetSlots.hpp"
#include "velmora/shell/WindowFrameKeeper.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace velmora {
namespace {

const kit::Log& windowLog()
{
    static const kit::Log log("org.sorelle.velmora", "window");
    return log;
}

} // namespace

kit::WindowDescriptor MainWindowScene::descriptor()
{
    kit::WindowDescriptor d;
    d.identifier = identifier;
    d.title = L10n::text("Sorelle");
    d.kind = kit::WindowKind::window;
    d.contentSize = {1360, 860};
    d.minimumContentSize = {560, 380};
    d.background = DazirTheme::ink();
    return d;
}

kit::Window& MainWindowScene::open(kit::Application& application)
{
    // A change of language redraws the window, whose first root retitles it. The title follows from the
    // root, which dies with the window, so no handler outlives the window it names.
    auto self = std::make_shared<kit::Window*>(nullptr);
    kit::Window& window = application.makeWindow(descriptor(), [self] {
        if (*self != nullptr) {
            (*self)->setTitle(L10n::text("Sorelle"));
        }
        return kit::EmptyView().preferredColorScheme(kit::ColorScheme::dark);
    });
    *self = &window;
    window.host().invalidateOn(AppLocalization::shared().objectWillChange);
    window.show();
    return window;
}

MainWindowScene::MainWindowScene(kit::Application& application, AppModel& model, Parts parts)
    : application_(application), model_(model), parts_(std::move(parts))
{
    kit::WindowDescriptor d = descriptor();
    if (parts_.frameStore) {
        if (auto kept = WindowFrameKeeper::restore(*parts_.frameStore)) {
            d.contentSize = kept->size();
            d.origin = kit::Point{kept->x, kept->y};
        }
    }
    window_ = &application_.makeWindow(d, [this] { return dashboard_->body(); });

    DashboardView::Environment environment;
    environment.wallNow =
        parts_.wallNow ? parts_.wallNow : [] { return kit::SystemWallClock::shared().now(); };
    environment.uptime = parts_.uptime ? parts_.uptime : [&application] { return application.uptime(); };
    environment.after = [&application](double seconds, std::function<void()> job) {
        application.schedule(seconds, false, std::move(job));
    };
    kit::Window* window = window_;
    environment.systemReduceMotion = [window] { return window->host().environment().reduceMotion; };
    environment.windowNumber = window_->number();
    environment.appeared = parts_.appeared;
    environment.cameraPinnedByAcceptance = parts_.cameraPinnedByAcceptance;
    const DashboardContext context = panelContext(environment);
    RoundPanelSlots::fillEmpty(parts_.slots, context);
    RoundSheetSlots::fillEmpty(parts_.slots, context, parts_.menuBarLight, parts_.keepsakeSettings,
                               parts_.keepsakeFootprints, parts_.seaWordsSettings);
    dashboard_ = std::make_unique<DashboardView>(model_, parts_.slots, std::move(environment));
    dashboard_->attachQuitController(parts_.quit);

    window_->host().invalidateOn(model_.willChange);
    window_->host().invalidateOn(dashboard_->changed);
    if (parts_.quit) {
        window_->host().invalidateOn(parts_.quit->changed);
    }
    keepTitleInLanguage();
    followVisibility();
    checkOnScreen();
    // A screen unplugged or a panel that grew may leave the window where nobody can reach it.
    subscriptions_.push_back(application_.backend().screensChanged.subscribe([this] { checkOnScreen(); }));
    if (parts_.showsAtOnce) {
        window_->show();
    }
}

// The panels read the clocks the window was handed; the model outlives the window, so they borrow it.
DashboardContext MainWindowScene::panelContext(const DashboardView::Environment& environment)
{
    auto clock = std::make_shared<CallbackClock>(environment.wallNow, environment.uptime);
    return {std::shared_ptr<AppModel>(std::shared_ptr<void>(), &model_), clock, clock,
            kit::Calendar(kit::TimeZone::current())};
}

MainWindowScene::~MainWindowScene()
{
    keepFrame();
    window_->setChangeObserver({});
}

void MainWindowScene::keepTitleInLanguage()
{
    window_->host().invalidateOn(AppLocalization::shared().objectWillChange);
    kit::Window* window = window_;
    subscriptions_.push_back(AppLocalization::shared().objectWillChange.subscribe(
        [window] { window->setTitle(L10n::text("Sorelle")); }));
}

// Closing hides the window and the program runs on; the model learns whether the window can be seen.
// The frame is kept when the window hides and when the program ends, not on every step of a drag.
void MainWindowScene::followVisibility()
{
    window_->setCloseRequestHandler([] { return true; });
    kit::Window* window = window_;
    AppModel& model = model_;
    DashboardView* dashboard = dashboard_.get();
    window_->setChangeObserver([this, window, &model, dashboard] {
        dashboard->setWindowSize(window->contentSize());
        // Seen means shown, not iconified and not covered completely (nor on another workspace).
        const bool seen = window->isVisible() && !window->isMinimized() && !window->isOccluded();
        if (model.isWindowVisible.get() != seen) {
            model.isWindowVisible = seen;
            windowLog().info(seen ? "main window visible" : "main window hidden");
            if (!window->isVisible()) {
                keepFrame();
            }
        }
    });
}

void MainWindowScene::keepFrame()
{
    if (parts_.frameStore && WindowFrameKeeper::restore(*parts_.frameStore) != window_->frame()) {
        WindowFrameKeeper::keep(*parts_.frameStore, window_->frame());
    }
}

void MainWindowScene::checkOnScreen()
{
    const kit::Rect frame = window_->frame();
    const kit::Rect placed = WindowFrameKeeper::onScreen(frame, application_.backend().screens());
    if (placed != frame) {
        window_->setFrame(placed);
    }
}

void MainWindowScene::bringToFront()
{
    window_->orderFront();
}

} // namespace velmora

#include "velmora/program/SorelleProgram.hpp"

#include "kit/desktop/Application.hpp"
#include "kit/foundation/MainQueue.hpp"
#include "kit/ui/Stack.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/collection/CollectionController.hpp"
#include "velmora/collection/CollectionFootprintLink.hpp"
#include "velmora/collection/CollectionHost.hpp"
#include "velmora/collection/CollectionModelFrames.hpp"
#include "velmora/program/HeapGiveBack.hpp"
#include "velmora/collection/CollectionSheet.hpp"
#include "velmora/dashboard/WorldCaption.hpp"
#include "velmora/sheets/DailyFootprintsSheet.hpp"
#include "velmora/keepsakes/AppKeepsakeController.hpp"
#include "velmora/keepsakes/KeepsakeFootprintSection.hpp"
#include "velmora/shell/DashboardView.hpp"
#include "velmora/program/MainWindowScene.hpp"

namespace velmora {

// The collection's toast and sheet in the main window. The window is made before the collection, so the
// slot looks the host up when the window is evaluated.
void SorelleProgram::fillCollectionSlot()
{
    slots_.collectionHost = [this](const DashboardSlotContext& c) -> kit::View {
        if (!collectionHost_) {
            return kit::EmptyView();
        }
        return collectionHost_->view(c.state.windowSize, c.dashboard.systemReduceMotion());
    };
    // The milestone toast tells of the world from where the world's caption stands: while it shows, the
    // caption steps back rather than lie under it.
    slots_.worldCaption = [this](const DashboardSlotContext&) -> kit::View {
        if (collection_ && !collection_->announcement.get().empty()) {
            return kit::EmptyView();
        }
        return WorldCaption{model_};
    };
    // The footprints sheet, with its link into the collection.
    slots_.footprintsSheet = [this](const DashboardSlotContext&) -> kit::View {
        const std::weak_ptr<AppModel> weak = model_;
        DailyFootprintsSheet sheet{model_, [weak] {
                                       if (const auto model = weak.lock()) {
                                           model->showFootprints = false;
                                       }
                                   }};
        sheet.keepsakes = [this]() -> kit::View { return keepsakeFootprints(); };
        sheet.collectionLink = [this]() -> kit::View {
            if (!collection_) {
                return kit::EmptyView();
            }
            return CollectionFootprintLink{model_, collection_.get()};
        };
        return sheet;
    };
}

// The keepsakes in the footprints sheet. Going to see one closes the sheet first and flies the camera once
// it has gone (the same hand-over as the collection's cards), so the keepsake is seen without the sheet.
kit::View SorelleProgram::keepsakeFootprints()
{
    if (!keepsakes_) {
        return kit::EmptyView();
    }
    kit::Application& application = *services_.application;
    const std::weak_ptr<AppModel> weakModel = model_;
    const std::weak_ptr<AppKeepsakeController> weakKeepsakes = keepsakes_;
    KeepsakeFootprintSection section{keepsakes_, model_->snapshot.get().dayKey, {}};
    section.goSee = [&application, weakModel, weakKeepsakes](const kit::UUID& id) {
        if (const auto model = weakModel.lock()) {
            model->showFootprints = false;
        }
        application.schedule(CollectionSheet::goSeeDelay, false, [weakKeepsakes, id] {
            if (const auto keepsakes = weakKeepsakes.lock()) {
                keepsakes->showKeepsake(id);
            }
        });
    };
    return section;
}

// The host runs on the desktop's timers and the program's clocks; the world's camera is reached through
// the keepsake controller, which holds the world's feed only while the world is there.
void SorelleProgram::makeCollectionHost()
{
    kit::Application& application = *services_.application;
    CollectionHost::Services host;
    host.model = model_;
    host.collection = collection_.get();
    host.now = [clock = services_.wallClock] { return clock->now(); };
    host.uptime = [clock = services_.uptimeClock] { return clock->uptime(); };
    host.after = [&application](double delay, std::function<void()> job) {
        application.schedule(delay, false, std::move(job));
    };
    host.nextTurn = services_.postLater ? services_.postLater : [](std::function<void()> job) {
        kit::MainQueue::shared().post(std::move(job));
    };
    host.showKeepsake = [keepsakes = std::weak_ptr<AppKeepsakeController>(keepsakes_)](const kit::UUID& id) {
        if (const auto held = keepsakes.lock()) {
            held->showKeepsake(id);
        }
    };
    host.preview.schedule = [&application](double interval, std::function<void()> tick) {
        const long id = application.schedule(interval, true, std::move(tick));
        return std::function<void()>([&application, id] { application.cancel(id); });
    };
    host.preview.now = [clock = services_.uptimeClock] { return clock->uptime(); };
    // The preview moves only while the main window can be seen: not minimised, hidden or covered.
    const std::weak_ptr<AppModel> watched = model_;
    host.preview.windowVisible = [watched] {
        const auto model = watched.lock();
        return model && model->isWindowVisible.get();
    };
    host.preview.followWindow = [watched](std::function<void()> changed) {
        const auto model = watched.lock();
        return model ? model->isWindowVisible.subscribe([changed](const bool&) { changed(); })
                     : kit::Subscription();
    };
    // One presenter draws the window's previews, one at a time, off the main thread.
    previewFrames_ = CollectionModelFrames::make(host.nextTurn);
    host.preview.frames = previewFrames_;
    // The preview's view may go after the program (with its window): it holds the give-back weakly.
    host.preview.closed = [heap = std::weak_ptr<HeapGiveBack>(heapGiveBack_)] {
        if (const auto held = heap.lock()) {
            held->surfaceClosed();
        }
    };
    collectionHost_ = std::make_unique<CollectionHost>(std::move(host));
    kit::ViewHost& window = scene_->window().host();
    window.invalidateOn(collection_->isOpen);
    window.invalidateOn(collection_->collection);
    window.invalidateOn(collection_->announcement);
    window.invalidateOn(collection_->showsSample);
    window.invalidateOn(collection_->scrollTarget);
    // The EEG panel and the world's cards give way to the collection as it opens (the tools panel stays),
    // so closing it comes back to the world, not to a panel opened before.
    subscriptions_.push_back(collection_->isOpen.subscribe(
        [dashboard = &scene_->dashboard()](const bool& open) { dashboard->collectionOpened(open); }));
}

} // namespace velmora

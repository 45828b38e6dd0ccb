#include "velmora/collection/CollectionHost.hpp"

#include "kit/ui/Animation.hpp"
#include "kit/ui/Binding.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Transition.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/collection/CollectionController.hpp"
#include "velmora/collection/CollectionPreviewCache.hpp"
#include "velmora/collection/CollectionSheet.hpp"
#include "velmora/collection/JourneyAnnouncementView.hpp"
#include "velmora/viewkit/FitsShellWindow.hpp"

namespace velmora {

CollectionHost::CollectionHost(Services services) : services_(std::move(services))
{
    // The host holds the previews' cache for as long as the window lives, so the cache's queue (and the
    // context it draws stills with) ends with the program, not at the process's exit. What the cache keeps
    // goes when the sheet closes: a day's companion pays for the previews only while they show.
    if (!services_.cache) {
        services_.cache = CollectionPreviewCache::shared();
    }
    AppModel& model = *services_.model;
    CollectionController& collection = *services_.collection;
    // Only the footprints sheet closing after its link asked for the collection opens it, and only once
    // that sheet has gone, so the two never stand one on the other.
    subscriptions_.push_back(model.showFootprints.subscribe([this, &collection](const bool& shown) {
        if (shown || !collection.opensAfterSheet) {
            return;
        }
        collection.opensAfterSheet = false;
        if (services_.after) {
            std::weak_ptr<bool> alive = alive_;
            services_.after(opensAfterSheetDelay, [alive, &collection] {
                if (alive.lock()) {
                    collection.isOpen = true;
                }
            });
        }
    }));
    subscriptions_.push_back(collection.isOpen.subscribe([this](const bool& open) {
        if (open) {
            refresh();
        } else {
            services_.cache->letGo();
        }
    }));
}

bool CollectionHost::quiet(const AppModel& model, const CollectionController& collection)
{
    using tessavin::SessionPhase;
    const SessionPhase phase = model.snapshot.get().phase;
    if (phase != SessionPhase::idle && phase != SessionPhase::returning && phase != SessionPhase::ended) {
        return false;
    }
    if (model.hideInterface.get() || !model.isWindowVisible.get() || model.storageError.get().has_value()) {
        return false;
    }
    if (collection.isOpen.get()) {
        return false;
    }
    return !model.showIntent.get() && !model.showRecovery.get() && !model.showSettings.get() &&
           !model.showReview.get() && !model.showFootprints.get() && !model.showWrapUp.get();
}

double CollectionHost::toastTop(kit::Size window)
{
    return window.height < 560 || window.width < 820 ? 58 : 84;
}

void CollectionHost::refresh()
{
    const AppModel& model = *services_.model;
    services_.collection->refresh(model.snapshot.get(), model.ecosystem.get(), model.recordReadOnly.get(),
                                  services_.now(), services_.uptime());
}

void CollectionHost::tick()
{
    const AppModel& model = *services_.model;
    // While the window is not seen nothing shows the collection, and the record's changes refresh it as
    // they happen: the beat only times the toast, and the refresh (its look at the keepsake index, the
    // record's signature, a save to retry) waits for the window to show again.
    if (model.isWindowVisible.get()) {
        refresh();
    }
    CollectionController& collection = *services_.collection;
    collection.tickAnnouncements(quiet(model, collection), model.recordReadOnly.get(), services_.now(),
                                 services_.uptime());
}

kit::View CollectionHost::view(kit::Size window, bool systemReduceMotion) const
{
    using namespace kit;
    CollectionController* collection = services_.collection;
    const auto& announced = collection->announcement.get();
    std::vector<View> content;
    if (!announced.empty()) {
        std::weak_ptr<bool> alive = alive_;
        const auto* self = this;
        JourneyAnnouncementView toast{announced, [alive, self] {
                                          if (alive.lock()) {
                                              self->services_.collection->dismissAnnouncement();
                                              self->services_.collection->isOpen = true;
                                          }
                                      }};
        content.push_back(View(toast)
                              .padding(EdgeInsets{toastTop(window), 16, 0, 16})
                              .transition(Transition::opacityFade()));
    }
    const bool reduced = systemReduceMotion || services_.model->reducedMotion.get();
    View host = VStack(HAlign::center, 0, std::move(content))
                    .animation(reduced ? std::nullopt : std::optional(Animation::easeInOut(1.6)), announced);
    const Binding<bool> open{[collection] { return collection->isOpen.get(); },
                             [collection](bool value) { collection->isOpen = value; }};
    if (!collection->isOpen.get()) {
        return host.sheet(open, EmptyView());
    }
    CollectionSheet sheet;
    sheet.model = services_.model;
    sheet.collection = collection;
    sheet.systemReduceMotion = systemReduceMotion;
    sheet.dismiss = [collection] { collection->isOpen = false; };
    sheet.nextTurn = services_.nextTurn;
    sheet.after = services_.after;
    sheet.showKeepsake = services_.showKeepsake;
    sheet.window = window;
    sheet.cache = services_.cache;
    sheet.previewServices = services_.preview;
    return host.sheet(open, fitsShellWindow(sheet, 32, {680, 700}));
}

} // namespace velmora

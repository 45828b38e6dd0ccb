// What a large surface used goes back to the system after it closes: the rest cover, a rest in the window,
// the species preview, the collection sheet and the window's large sheets each tell the give-back when they
// go.
#include "velmora/program/SorelleProgram.hpp"

#include "kit/desktop/Application.hpp"
#include "kit/foundation/Log.hpp"
#include "kit/foundation/MainQueue.hpp"
#include "kit/foundation/MemoryArenas.hpp"
#include "kit/foundation/SerialQueue.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/collection/CollectionController.hpp"
#include "velmora/program/HeapGiveBack.hpp"
#include "velmora/protection/FocusProtectionAssembly.hpp"
#include "velmora/protection/FocusProtectionController.hpp"

namespace velmora {

void SorelleProgram::makeHeapGiveBack()
{
    kit::Application& application = *services_.application;
    heapWorker_ = std::make_unique<kit::SerialQueue>("Heap give-back");
    HeapGiveBack::Services heap;
    heap.schedule = [&application](double seconds, std::function<void()> fire) {
        return application.schedule(seconds, false, std::move(fire));
    };
    heap.cancel = [&application](long id) { application.cancel(id); };
    heap.offMain = [worker = heapWorker_.get()](std::function<void()> job) { worker->async(std::move(job)); };
    heap.toMain = services_.postLater ? services_.postLater : [](std::function<void()> job) {
        kit::MainQueue::shared().post(std::move(job));
    };
    heap.releaseCaches = [&application] { application.releaseDrawingCaches(); };
    heap.residentBytes = [] { return kit::MemoryArenas::residentBytes(); };
    heap.bytesInUse = [] { return kit::MemoryArenas::bytesInUse(); };
    heap.log = [](const std::string& line) {
        static const kit::Log memoryLog("org.sorelle.velmora", "memory");
        memoryLog.info(line);
    };
    // Only where the C library's allocator serves the process: a sanitizer's has nothing to give back.
    if (!kit::MemoryArenas::inPlay()) {
        heap.giveBack = [] { return false; };
    }
    heapGiveBack_ = std::make_shared<HeapGiveBack>(std::move(heap));
}

// The collection sheet, the rest cover, a rest's end and the window's large sheets (settings, footprints,
// the evening review, the lab) say when they close; the species preview says it itself (makeCollectionHost).
void SorelleProgram::followLargeSurfaces()
{
    HeapGiveBack& heap = *heapGiveBack_;
    subscriptions_.push_back(collection_->isOpen.subscribe([&heap](bool open) {
        if (!open) {
            heap.surfaceClosed();
        }
    }));
    // A flag is published again when set to what it was: only a sheet that was shown closes.
    for (ModelValue<bool>* shown :
         {&model_->showSettings, &model_->showFootprints, &model_->showReview, &model_->showLab}) {
        subscriptions_.push_back(shown->subscribe([&heap, was = shown->get()](const bool& now) mutable {
            if (was && !now) {
                heap.surfaceClosed();
            }
            was = now;
        }));
    }
    // A rest in the window lays its own panels and the rest's world states over the window for minutes, as
    // the cover does over the screen; they go when the rest ends, however it ends.
    subscriptions_.push_back(model_->snapshot.subscribe(
        [&heap, was = model_->snapshot.get().phase](const tessavin::SessionSnapshot& now) mutable {
            if (was == tessavin::SessionPhase::resting && now.phase != tessavin::SessionPhase::resting) {
                heap.surfaceClosed();
            }
            was = now.phase;
        }));
    if (protection_->controller) {
        subscriptions_.push_back(protection_->controller->isShowingOverlay.subscribe([&heap](bool showing) {
            if (!showing) {
                heap.surfaceClosed();
            }
        }));
    }
}

} // namespace velmora

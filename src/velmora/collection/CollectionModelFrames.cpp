/*
 * Runs each picture as a job on a serial queue and posts the result back to the main thread.
 * `request` starts a job when none is out and otherwise parks the inputs in a single slot; the
 * closure posted at the end of a job hands over the image and starts whatever is parked. The
 * in-flight flag, the slot and the counter are used on the main thread alone, so they need no
 * lock.
 */
#include "velmora/collection/CollectionModelFrames.hpp"

#include "kit/foundation/SerialQueue.hpp"
#include "kit/ui/Image.hpp"
#include "velmora/collection/CollectionPreviewRenderer.hpp"

namespace velmora {

std::shared_ptr<CollectionModelFrames>
CollectionModelFrames::make(MainPoster toMain, std::shared_ptr<CollectionPreviewRenderer> gpu)
{
    return std::shared_ptr<CollectionModelFrames>(
        new CollectionModelFrames(std::move(toMain), std::move(gpu)));
}

CollectionModelFrames::CollectionModelFrames(MainPoster toMain,
                                             std::shared_ptr<CollectionPreviewRenderer> gpu)
    : toMain_(std::move(toMain)), gpu_(gpu ? std::move(gpu) : std::make_shared<CollectionPreviewRenderer>()),
      queue_(std::make_unique<kit::SerialQueue>("Collection model frames"))
{
}

CollectionModelFrames::~CollectionModelFrames()
{
    // The GPU objects leave on the thread that made them.
    queue_->async([gpu = std::move(gpu_)]() mutable { gpu.reset(); });
    queue_->shutdown();
}

void CollectionModelFrames::request(Inputs inputs, Delivered delivered)
{
    if (inFlight_) {
        // Overwriting the slot also destroys the callback parked there: with A being drawn, B and
        // then C requested, B's `delivered` is never called.
        pending_ = std::make_unique<std::pair<Inputs, Delivered>>(std::move(inputs), std::move(delivered));
        return;
    }
    start(std::move(inputs), std::move(delivered));
}

void CollectionModelFrames::release()
{
    pending_.reset();
    queue_->async([gpu = gpu_] { gpu->releaseInteractive(); });
}

void CollectionModelFrames::start(Inputs inputs, Delivered delivered)
{
    inFlight_ = true;
    std::weak_ptr<CollectionModelFrames> weak = weak_from_this();
    // The job owns the renderer but holds this object weakly, so it can finish after the owner has
    // gone; its picture is then dropped.
    queue_->async([weak, inputs = std::move(inputs), delivered = std::move(delivered), gpu = gpu_,
                   toMain = toMain_]() mutable {
        std::shared_ptr<const kit::Image> image;
        try {
            image = gpu->picture(inputs);
        } catch (const std::exception&) {
            image = nullptr; // a failed picture leaves the last one showing
        }
        toMain([weak, image, delivered = std::move(delivered)] {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            // Cleared for a failed picture too, or later requests would be parked for good.
            self->inFlight_ = false;
            if (image) {
                ++self->drawn_;
                delivered(image);
            }
            if (self->pending_) {
                auto next = std::move(self->pending_);
                self->start(std::move(next->first), std::move(next->second));
            }
        });
    });
}

} // namespace velmora

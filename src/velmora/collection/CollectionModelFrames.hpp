#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kit {
class Image;
class SerialQueue;
} // namespace kit

namespace velmora {

class CollectionPreviewAsset;
class CollectionPreviewRenderer;

// Draws the interactive view's pictures off the main thread: the main thread hands each picture's inputs
// over as values and gets the finished image back through `toMain`. At most one picture is drawn at a time;
// inputs that arrive meanwhile replace each other, so a busy GPU drops poses instead of queueing them.
class CollectionModelFrames : public std::enable_shared_from_this<CollectionModelFrames> {
  public:
    struct Inputs {
        std::shared_ptr<const CollectionPreviewAsset> asset;
        std::shared_ptr<const std::vector<std::vector<std::uint8_t>>> motion; // installed frames, or none
        float yaw = -0.45f;
        float pitch = 0.18f;
        float distance = 3.5f;
        double sceneTime = 0;
        bool playing = false;
        int pixelWidth = 1;
        int pixelHeight = 1;
        double scale = 1;
    };
    using MainPoster = std::function<void(std::function<void()>)>;
    using Delivered = std::function<void(std::shared_ptr<const kit::Image>)>;

    // `gpu` draws on the queue's thread (its default makes a context of its own there).
    static std::shared_ptr<CollectionModelFrames>
    make(MainPoster toMain, std::shared_ptr<CollectionPreviewRenderer> gpu = nullptr);
    ~CollectionModelFrames();

    // Main thread: draws these inputs soon; `delivered` gets the picture on the main thread.
    void request(Inputs inputs, Delivered delivered);
    // Main thread: the view has closed. A picture waiting to be drawn is dropped, and after the one being
    // drawn the renderer lets go of the view's scene and targets on the queue's thread.
    void release();
    // Pictures drawn so far.
    std::uint64_t framesDrawn() const { return drawn_; }
    // Everything handed over has been drawn and delivered (tests).
    bool idle() const { return !inFlight_ && !pending_; }

  private:
    CollectionModelFrames(MainPoster toMain, std::shared_ptr<CollectionPreviewRenderer> gpu);
    void start(Inputs inputs, Delivered delivered);

    MainPoster toMain_;
    std::shared_ptr<CollectionPreviewRenderer> gpu_;
    std::unique_ptr<kit::SerialQueue> queue_;
    bool inFlight_ = false;
    std::unique_ptr<std::pair<Inputs, Delivered>> pending_;
    std::uint64_t drawn_ = 0;
};

} // namespace velmora

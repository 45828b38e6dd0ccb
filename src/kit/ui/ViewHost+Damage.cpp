// Repainting only what changed: a frame is recorded without painting, compared
// with the last recording, and only the areas that differ are drawn again.
#include "kit/ui/Canvas.hpp"
#include "kit/ui/DamageRecorder.hpp"
#include "kit/ui/ViewHost.hpp"

namespace kit {

std::vector<Rect> ViewHost::damage()
{
    update();
    if (!damage_)
        damage_ = std::make_unique<DamageRecorder>();
    pinnedTime_ = clock_();
    drawnAt_ = *pinnedTime_;
    damage_->begin();
    recording_ = damage_.get();
    wantsNextFrame_ = false;
    {
        DrawContext dc(*this, *damage_, *pinnedTime_);
        if (root_)
            dc.draw(*root_);
        drawModals(*damage_);
        for (auto& p : popovers_)
            drawPopoverSurface(*p, *damage_);
    }
    recording_ = nullptr;
    recordingCurrent_ = true;
    // What the recording holds is what the screen will hold once the damage is drawn.
    needsPaint_ = false;
    return damage_->finish({0, 0, size_.width, size_.height});
}

bool ViewHost::drewNear(std::uint64_t key, const Rect& region) const
{
    if (!damage_)
        return true;
    const auto drawn = damage_->drawnBounds(key);
    return drawn && drawn->intersects(region);
}

bool ViewHost::shadowHiddenIn(std::uint64_t key, const Rect& region) const
{
    return damage_ && recordingCurrent_ && damage_->shadowHiddenIn(key, region);
}

void ViewHost::drawRegion(Canvas& canvas, const Rect& region)
{
    canvas.save();
    canvas.clipRect(region);
    region_ = region;
    draw(canvas);
    region_.reset();
    canvas.restore();
}

} // namespace kit

#pragma once

#include "kit/desktop/UnderlayPresenter.hpp"

#include <atomic>
#include <functional>
#include <memory>

namespace velmora {

/// Passes everything to the presenter it wraps and notes when the first world picture arrives, so the
/// acceptance run can wait for the world before its first scene; `first`, when given, runs once then.
class FirstWorldPictureWatch final : public kit::UnderlayPresenter {
  public:
    FirstWorldPictureWatch(std::shared_ptr<kit::UnderlayPresenter> inner,
                           std::shared_ptr<std::atomic<bool>> shown, std::function<void()> first = {})
        : inner_(std::move(inner)), shown_(std::move(shown)), first_(std::move(first))
    {
    }
    PixelSize framePixels() const override { return inner_->framePixels(); }
    void present(const void* rgba, std::uint32_t width, std::uint32_t height,
                 std::size_t bytesPerRow) override
    {
        inner_->present(rgba, width, height, bytesPerRow);
        if (!shown_->exchange(true) && first_) {
            first_();
        }
    }
    void showOverlay(const kit::UnderlayOverlay& overlay) override { inner_->showOverlay(overlay); }
    void acknowledge(kit::Point at) override { inner_->acknowledge(at); }
    void fadeIn(double delay, double duration) override { inner_->fadeIn(delay, duration); }
    void describe(const std::string& text) override { inner_->describe(text); }
    kit::Size measureCaption(const std::string& text) const override { return inner_->measureCaption(text); }

  private:
    std::shared_ptr<kit::UnderlayPresenter> inner_;
    std::shared_ptr<std::atomic<bool>> shown_;
    std::function<void()> first_;
};

} // namespace velmora

#pragma once

#include <functional>
#include <optional>

namespace kit {

// What the desktop says about the user's motion preference. GNOME keeps it as
// org.gnome.desktop.interface enable-animations, read through the settings
// portal; desktops that say nothing leave it absent, which means animations on.
class DesktopSettings {
  public:
    virtual ~DesktopSettings() = default;
    // Absent until (and unless) the desktop has answered.
    virtual std::optional<bool> animationsEnabled() const = 0;
    // Called on the main thread whenever the answer arrives or changes.
    virtual void onChange(std::function<void()> changed) = 0;
};

// Reduced motion holds only when the desktop says animations are off.
inline bool reduceMotionFrom(const DesktopSettings& settings)
{
    return settings.animationsEnabled() == false;
}

// Settings that a program (or a test) sets directly; the headless default.
class FixedDesktopSettings final : public DesktopSettings {
  public:
    explicit FixedDesktopSettings(std::optional<bool> animationsEnabled = std::nullopt)
        : animations_(animationsEnabled)
    {
    }
    std::optional<bool> animationsEnabled() const override { return animations_; }
    void onChange(std::function<void()> changed) override { changed_ = std::move(changed); }
    void setAnimationsEnabled(std::optional<bool> enabled)
    {
        animations_ = enabled;
        if (changed_)
            changed_();
    }

  private:
    std::optional<bool> animations_;
    std::function<void()> changed_;
};

} // namespace kit

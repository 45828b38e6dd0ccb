#pragma once

#include "kit/ui/Animation.hpp"
#include "kit/ui/Font.hpp"
#include "kit/ui/Paint.hpp"
#include "kit/ui/TextEngine.hpp"

#include <any>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace kit {

enum class ColorScheme { light, dark };
enum class SymbolRenderingMode { monochrome, hierarchical };
// Whether scroll views show their indicators. Linux has no desktop setting
// that asks for them always or only while scrolling, so `automatic` and
// `visible` both show them whenever there is somewhere to scroll, and
// `hidden` and `never` both leave them out.
enum class ScrollIndicatorVisibility { automatic, visible, hidden, never };

// A custom environment entry: the object's address is the key.
template <class T> struct EnvironmentKey {
    T defaultValue{};
};

// Values that flow down the view tree: text style, colours, the enabled state,
// motion, locale and keys that the application defines.
// How far a control fades while its environment disables it: it keeps its colours and shows that it
// takes no input.
inline constexpr double disabledOpacity = 0.4;

struct EnvironmentValues {
    Font font = Font::system(13);
    std::optional<Paint> foreground; // absent: the scheme's primary colour
    double lineSpacing = 0;
    std::optional<int> lineLimit;
    int lineLimitMinimum = 0;
    double minimumScaleFactor = 1;
    TextAlignment multilineTextAlignment = TextAlignment::leading;
    double tracking = 0;
    bool underline = false;
    // Texts below may be cut with an ellipsis as a matter of course (a user's
    // own words in a row of fixed width): a cut there is no layout fault.
    bool elisionAllowed = false;
    // Texts below are meant to take one line (a caption in a pill, a
    // button's title): a wrapped one is a layout fault.
    bool singleLineIntended = false;
    // Views below are drawn over others on purpose (a cover, a dimmed
    // backdrop's panel): texts they lay over others are no fault.
    bool overlayIntended = false;
    // A scroll view below scrolls sideways on purpose (a strip of cards wider
    // than its row): what lies beyond its width is no layout fault.
    bool sidewaysScrollIntended = false;
    bool isEnabled = true;
    bool reduceMotion = false;
    std::string locale = "zh-Hans";
    ColorScheme colorScheme = ColorScheme::dark;
    SymbolRenderingMode symbolRenderingMode = SymbolRenderingMode::monochrome;
    // The animation of the change being built, if any (a transaction).
    std::optional<Animation> animation;
    // The accent the controls below take (`View::tint`); absent: the kit's blue.
    std::optional<Color> tint;
    ScrollIndicatorVisibility verticalScrollIndicators = ScrollIndicatorVisibility::automatic;
    ScrollIndicatorVisibility horizontalScrollIndicators = ScrollIndicatorVisibility::automatic;

    static constexpr Color defaultAccentColor() { return Color::rgb(0.36, 0.62, 0.98); }
    // What a prominent button, a switch that is on, a slider's filled track,
    // progress, a chosen option and a highlighted menu item are drawn in.
    Color accentColor() const { return tint.value_or(defaultAccentColor()); }
    bool showsScrollIndicator(Axis axis) const
    {
        const auto v = axis == Axis::vertical ? verticalScrollIndicators : horizontalScrollIndicators;
        return v == ScrollIndicatorVisibility::automatic || v == ScrollIndicatorVisibility::visible;
    }

    Color primaryColor() const
    {
        return colorScheme == ColorScheme::dark ? Color::white(0.85) : Color::black(0.85);
    }
    Paint foregroundPaint() const { return foreground ? *foreground : Paint(primaryColor()); }

    template <class T> const T& get(const EnvironmentKey<T>& key) const
    {
        auto it = custom_.find(&key);
        if (it == custom_.end())
            return key.defaultValue;
        return *std::any_cast<T>(&it->second);
    }
    template <class T> void set(const EnvironmentKey<T>& key, T value) { custom_[&key] = std::move(value); }

  private:
    std::map<const void*, std::any> custom_;
};

} // namespace kit

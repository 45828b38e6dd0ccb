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

// A custom environment entry: the object's address is the key.
template <class T> struct EnvironmentKey {
    T defaultValue{};
};

// Values that flow down the view tree: text style, colours, the enabled state,
// motion, locale and keys that the application defines.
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
    bool isEnabled = true;
    bool reduceMotion = false;
    std::string locale = "zh-Hans";
    ColorScheme colorScheme = ColorScheme::dark;
    SymbolRenderingMode symbolRenderingMode = SymbolRenderingMode::monochrome;
    // The animation of the change being built, if any (a transaction).
    std::optional<Animation> animation;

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

#pragma once

#include <cstdint>

namespace kit {

// An sRGB colour with components from 0 to 1, alpha not premultiplied.
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    static constexpr Color rgb(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
    static constexpr Color white(double a = 1) { return {1, 1, 1, a}; }
    static constexpr Color black(double a = 1) { return {0, 0, 0, a}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }

    // The colour with its alpha multiplied by `o`, the way an opacity applies.
    constexpr Color opacity(double o) const { return {red, green, blue, alpha * o}; }
    // `t` of the way towards `other` in each component, alpha kept: a control's lighter or deeper shade.
    constexpr Color mixed(Color other, double t) const
    {
        return {red + (other.red - red) * t, green + (other.green - green) * t,
                blue + (other.blue - blue) * t, alpha};
    }
    friend constexpr bool operator==(const Color&, const Color&) = default;
};

} // namespace kit

#pragma once

#include <optional>
#include <string>

namespace kit {

enum class FontWeight { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };
enum class FontDesign { standard, serif, rounded, monospaced };

// A font description. The system font is the standard design; a named family
// (for example a display font) overrides the design.
struct Font {
    double size = 13;
    FontWeight weight = FontWeight::regular;
    FontDesign design = FontDesign::standard;
    std::string family; // empty: the system font of `design`
    bool monospacedDigits = false;

    static Font system(double size, FontWeight weight = FontWeight::regular,
                       FontDesign design = FontDesign::standard)
    {
        return Font{size, weight, design, {}, false};
    }
    static Font named(std::string family, double size)
    {
        return Font{size, FontWeight::regular, FontDesign::standard, std::move(family), false};
    }
    Font withMonospacedDigits() const
    {
        Font f = *this;
        f.monospacedDigits = true;
        return f;
    }
    friend bool operator==(const Font&, const Font&) = default;
};

} // namespace kit

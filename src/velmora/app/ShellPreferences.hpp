#pragma once

namespace kit {
class Defaults;
}

namespace velmora {

/// The two interface settings the model restores at launch, read together before either is assigned.
struct ShellPreferences {
    bool hideInterface = false;
    bool developerToolsVisible = false;

    /// Each value is the stored Boolean when one is stored, false for a missing key or another type.
    static ShellPreferences load(const kit::Defaults& defaults);

    friend bool operator==(const ShellPreferences&, const ShellPreferences&) = default;
};

} // namespace velmora

#pragma once

namespace velmora {

/// Set while the current rest ended because the user postponed it from the full-screen rest panels:
/// when those panels close, the user goes back to the application they were in, not to this one.
struct RestPostponeMark {
    bool isSet = false;

    friend bool operator==(const RestPostponeMark&, const RestPostponeMark&) = default;
};

} // namespace velmora

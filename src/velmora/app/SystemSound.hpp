#pragma once

#include <string_view>

namespace velmora {

/// Plays a short sound of the desktop's sound theme by name ("Glass" for the stop cue). This base is
/// silence, which is also what a desktop without a sound theme gives.
class SystemSound {
  public:
    virtual ~SystemSound() = default;

    virtual void play(std::string_view /*name*/) {}
};

} // namespace velmora

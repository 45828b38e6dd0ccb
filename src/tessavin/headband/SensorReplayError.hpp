#pragma once

#include <stdexcept>
#include <string>

namespace tessavin {

// A replay clip that decodes but was not made by this system's synthetic generator, or holds unusable blocks.
class SensorReplayError : public std::runtime_error {
  public:
    enum class Kind {
        unsupportedMetadata,
        invalidFrames,
    };

    explicit SensorReplayError(Kind kind);

    Kind kind() const { return kind_; }
    // The Chinese text shown to the user.
    std::string description() const { return what(); }

    bool operator==(const SensorReplayError& other) const { return kind_ == other.kind_; }

  private:
    Kind kind_;
};

} // namespace tessavin

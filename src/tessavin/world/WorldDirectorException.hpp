#pragma once

#include "tessavin/world/WorldDirectorError.hpp"

#include <exception>

namespace tessavin {

/// Thrown when a stored sea is refused. It carries only the refusal's case: callers decide what to tell
/// the user (the record store words its own problem texts). `what()` is the case name, for the log.
class WorldDirectorException : public std::exception {
  public:
    explicit WorldDirectorException(WorldDirectorError error) : error_(error) {}
    WorldDirectorError error() const { return error_; }
    const char* what() const noexcept override
    {
        return error_ == WorldDirectorError::unsupportedVersion ? "unsupportedVersion" : "invalidState";
    }

  private:
    WorldDirectorError error_;
};

} // namespace tessavin

#pragma once

#include "tessavin/records/SessionSnapshot.hpp"

#include <filesystem>

namespace velmora {

/// What the model asks of the keepsake controller. This base is the inert stand-in until the keepsake
/// subsystem exists.
class KeepsakeController {
  public:
    virtual ~KeepsakeController() = default;

    /// Opens the keepsake store beside the record; a controller already started ignores it.
    virtual void start(const std::filesystem::path& /*dataDirectory*/, bool /*writable*/,
                       const tessavin::SessionSnapshot& /*snapshot*/)
    {
    }
    virtual void observe(const tessavin::SessionSnapshot& /*snapshot*/, bool /*force*/) {}
    /// Started without write access (a read-only record).
    virtual bool launchedReadOnly() const { return false; }
    /// Opens the same launch again, now writable.
    virtual void reopenWritable() {}
};

} // namespace velmora

#pragma once

#include "kit/foundation/Clock.hpp"
#include "kit/foundation/Environment.hpp"
#include "kit/foundation/Signal.hpp"

#include <cstdio>
#include <filesystem>
#include <memory>

namespace velmora {

/// A developer's log of the model's change announcements: with `VELMORA_MODEL_PUBLISH_LOG` naming a
/// file, each announcement appends the uptime as "%.4f\n", so their timing and rate can be examined
/// afterwards. Without the variable nothing is created and nothing observes the model.
class ModelPublishTelemetry {
  public:
    static constexpr const char* variable = "VELMORA_MODEL_PUBLISH_LOG";

    /// Replaces whatever is at the named path by a new empty file (0600; a symbolic link there is
    /// replaced, never followed) and opens it for appending. None on any failure.
    static std::unique_ptr<ModelPublishTelemetry> make(const kit::Environment& environment,
                                                       std::shared_ptr<const kit::UptimeClock> uptime);

    ModelPublishTelemetry(const ModelPublishTelemetry&) = delete;
    ModelPublishTelemetry& operator=(const ModelPublishTelemetry&) = delete;
    ~ModelPublishTelemetry();

    /// Writes one line per announcement of `announcements`, replacing an earlier subscription.
    void observe(kit::Signal<>& announcements);

  private:
    ModelPublishTelemetry(std::FILE* handle, std::shared_ptr<const kit::UptimeClock> uptime);
    void writeLine();

    std::FILE* handle_;
    std::shared_ptr<const kit::UptimeClock> uptime_;
    kit::Subscription subscription_;
};

} // namespace velmora

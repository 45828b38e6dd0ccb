#pragma once

#include "kit/foundation/Environment.hpp"
#include "kit/foundation/Published.hpp"
#include "tessavin/world/WorldFeedbackSource.hpp"

#include <functional>
#include <optional>
#include <vector>

namespace tessavin {

/// The feedback sources that really act on the world, as the badge over the world shows them. The application
/// model sets them every tick; observers are woken only when the list changes. Acceptance runs outside the
/// released application may force the list from the environment. The program owns one and hands it to the
/// model and to every badge. Main thread only.
class WorldSourceStatus {
  public:
    /// `acceptanceSources`, when present, is published in place of whatever `update` is given.
    explicit WorldSourceStatus(
        std::optional<std::vector<WorldFeedbackSource>> acceptanceSources = std::nullopt);
    WorldSourceStatus(const WorldSourceStatus&) = delete;
    WorldSourceStatus& operator=(const WorldSourceStatus&) = delete;

    /// From now on publishes `forced`, when present, in place of whatever `update` is given.
    void setAcceptanceSources(std::optional<std::vector<WorldFeedbackSource>> forced);

    /// The forced list of an acceptance run: none in the released application, and none unless both
    /// VELMORA_ACCEPTANCE_SCENES and VELMORA_ACCEPTANCE_SOURCES are set. The latter is split at every ","
    /// (empty pieces dropped, nothing trimmed); exact "eeg", "body" and "eyes" count, in order, repeats kept.
    static std::optional<std::vector<WorldFeedbackSource>> forcedSources(const kit::Environment& environment,
                                                                         bool releasedApplication);

    /// Publishes the sources (or the forced ones) when they differ from the published list, order counting.
    void update(const std::vector<WorldFeedbackSource>& sources);

    kit::Published<std::vector<WorldFeedbackSource>> sources;
    /// Opens the headband lab; set by the application model at start.
    std::function<void()> openLab;

    const std::optional<std::vector<WorldFeedbackSource>>& acceptanceSources() const
    {
        return acceptanceSources_;
    }

  private:
    std::optional<std::vector<WorldFeedbackSource>> acceptanceSources_;
};

} // namespace tessavin

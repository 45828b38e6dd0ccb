#pragma once

#include "kit/foundation/SerialQueue.hpp"

namespace kit {
class Environment;
}

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

// Opt-in per-frame record of how each frame fared (skipped, failed, submitted) and how long CPU, drawable and
// GPU took, with counters over the whole run, written as one JSON document (sorted keys, compact) to the file
// named by VELMORA_FRAME_TELEMETRY_PATH. No screenshots, input or records of the user's life.
class DazirFrameTelemetry {
  public:
    static constexpr std::size_t capacity = 4096;
    static constexpr double writeInterval = 10.0;

    // One pass of a completed frame: its label and how long it took on the GPU (timer queries) and on the
    // thread that ran it (to the GPU having finished it).
    struct Pass {
        std::string label;
        double gpuMilliseconds = 0;
        double cpuMilliseconds = 0;
        friend bool operator==(const Pass&, const Pass&) = default;
    };

    struct Frame {
        std::int64_t id = 0;
        double startedAt = 0;
        double intervalMilliseconds = 0;
        std::int64_t expectedFPS = 0;
        std::int64_t width = 0;
        std::int64_t height = 0;
        std::string status = "attempt";
        std::optional<double> cpuMilliseconds;
        std::optional<double> gpuMilliseconds;
        std::optional<double> completedAfterMilliseconds;
        std::optional<double> presentedAt;
        std::optional<double> drawableAcquireMilliseconds;
        std::optional<bool> windowKey;
        std::optional<bool> occlusionVisible;
        std::optional<bool> applicationActive;
        std::optional<std::int64_t> presentedCallbackCount;
        std::optional<std::int64_t> zeroPresentedTimeCallbackCount;
        std::optional<std::int64_t> invalidPresentedTimeCallbackCount;
        std::optional<double> worldClock;
        std::optional<std::int64_t> encounterSamples;
        std::vector<Pass> passes; // empty where the frame's passes were not timed
    };

    struct FrameStart {
        double startedAt = 0;
        double intervalMilliseconds = 0; // the caller passes max(0, now - previous) × 1000
        std::int64_t expectedFPS = 0;
        std::int64_t width = 0;
        std::int64_t height = 0;
        std::optional<bool> windowKey;
        std::optional<bool> occlusionVisible;
        std::optional<bool> applicationActive;
    };

    struct Snapshot {
        int schemaVersion = 1;
        std::string scope;
        bool presentationObservationEnabled = true;
        std::int64_t capacity = 0;
        std::int64_t attempts = 0, submissions = 0, commandCompletions = 0, commandFailures = 0;
        std::int64_t presentations = 0, presentedCallbacks = 0;
        std::int64_t zeroPresentedTimeCallbacks = 0, invalidPresentedTimeCallbacks = 0;
        std::map<std::string, std::int64_t> skips;
        std::vector<Frame> frames; // by id, ascending
    };

    // Writes one encoded document; returns false when it could not. The default replaces the file atomically.
    using DocumentWriter = std::function<bool(const std::filesystem::path&, const std::string&)>;

    static constexpr const char* scopeText =
        "Native renderer draw, actual command completion and drawable "
        "presentedTime; bounded recent frames. No screenshots, input or life "
        "records.";

    // A recorder only when VELMORA_FRAME_TELEMETRY_PATH is set and not empty in `environment`. The program
    // makes one from its own environment and hands it to every renderer it makes.
    static std::unique_ptr<DazirFrameTelemetry>
    fromEnvironment(const std::function<std::optional<std::string>(const std::string&)>& environment);

    DazirFrameTelemetry(std::filesystem::path url, bool observesPresentations, DocumentWriter writer = {});
    DazirFrameTelemetry(const DazirFrameTelemetry&) = delete;
    DazirFrameTelemetry& operator=(const DazirFrameTelemetry&) = delete;

    const std::filesystem::path& url() const { return url_; }
    bool observesPresentations() const { return observesPresentations_; }

    std::int64_t begin(const FrameStart& start);
    void acquiredDrawable(std::int64_t id, double milliseconds);
    void world(std::int64_t id, double clock, std::int64_t encounterSamples);
    void finish(std::int64_t id, double at, const std::string& status);
    void complete(std::int64_t id, double at, double gpuMilliseconds, bool successful,
                  std::vector<Pass> passes = {});
    void presented(std::int64_t id, double at);
    Snapshot snapshot() const;
    // Writes the current snapshot after any write already queued and returns once it has been written.
    void flush();

    static std::string encode(const Snapshot& snapshot);

  private:
    Frame* frame(std::int64_t id);
    void enqueueWrite(Snapshot snapshot, std::function<void()> after);

    std::filesystem::path url_;
    bool observesPresentations_;
    DocumentWriter writer_;

    mutable std::mutex lock_;
    std::vector<std::optional<Frame>> frames_;
    std::int64_t attempts_ = 0, submissions_ = 0, completions_ = 0, failures_ = 0;
    std::int64_t presentations_ = 0, presentedCallbacks_ = 0, zeroPresentedTimeCallbacks_ = 0,
                 invalidPresentedTimeCallbacks_ = 0;
    std::map<std::string, std::int64_t> skips_;
    double lastWriteAt_ = 0;
    bool writePending_ = false;

    // Every file write runs on this serial queue, in order; declared last so it stops (after running what is
    // queued) before the fields its jobs touch go away.
    kit::SerialQueue writerQueue_{"velmora.native-frame-telemetry"};
};

} // namespace velmora

/*
 * Records timing for a bounded number of recent frames and writes it out as one JSON document.
 * begin() hands out an id, and the later calls find the record through it, or find none once the
 * slot has been reused. lock_ guards the slots and the counters; finish() takes a snapshot at
 * intervals and leaves encoding and writing to the writer queue. The counters include overwritten
 * frames, so they can exceed the number of frames listed.
 */
#include "velmora/world/frame/DazirFrameTelemetry.hpp"

#include "kit/foundation/Environment.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace velmora {

namespace {

// Replaces the file in one step: a reader sees the old document or the new one, never half of one.
bool writeAtomically(const std::filesystem::path& url, const std::string& bytes)
{
    std::error_code error;
    if (url.has_parent_path()) {
        std::filesystem::create_directories(url.parent_path(), error);
        if (error) {
            return false;
        }
    }
    // The temporary file sits beside the target so the rename stays within one directory, and the
    // process id keeps two processes from writing to the same one.
    const auto temporary = url.string() + ".tmp-" + std::to_string(::getpid());
    {
        // The inner scope closes the stream before the rename, and the flush brings out write
        // errors while the old document is still in place.
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        file.flush();
        if (!file) {
            std::filesystem::remove(temporary, error);
            return false;
        }
    }
    std::filesystem::rename(temporary, url, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

template <class T> void put(nlohmann::json& object, const char* key, const std::optional<T>& value)
{
    if (value) {
        object[key] = *value;
    }
}

} // namespace

// Without a non-empty path the result is null and nothing is recorded. Presentations are observed
// unless the second variable is exactly 0.
std::unique_ptr<DazirFrameTelemetry> DazirFrameTelemetry::fromEnvironment(
    const std::function<std::optional<std::string>(const std::string&)>& environment)
{
    const auto path = environment("VELMORA_FRAME_TELEMETRY_PATH");
    if (!path || path->empty()) {
        return nullptr;
    }
    const auto presentations = environment("VELMORA_FRAME_PRESENTATION_TELEMETRY");
    return std::make_unique<DazirFrameTelemetry>(*path, !(presentations && *presentations == "0"));
}

DazirFrameTelemetry::DazirFrameTelemetry(std::filesystem::path url, bool observesPresentations,
                                         DocumentWriter writer)
    : url_(std::move(url)), observesPresentations_(observesPresentations),
      writer_(writer ? std::move(writer) : DocumentWriter(writeAtomically)), frames_(capacity)
{
}

// The job owns its snapshot, so it encodes without lock_, but it also holds this, so the object
// must outlive queued jobs.
void DazirFrameTelemetry::enqueueWrite(Snapshot snapshot, std::function<void()> after)
{
    auto job = [this, snapshot = std::move(snapshot), after = std::move(after)] {
        bool written = false;
        try {
            // A throw from encoding or from the writer counts as a failed write and goes no
            // further, so after still runs. If it did not, finish() would find writePending_ set
            // for good and stop writing.
            written = writer_(url_, encode(snapshot));
        } catch (...) {
            written = false;
        }
        if (!written) {
            std::fputs("Native frame telemetry output failed.\n", stderr);
        }
        if (after) {
            after();
        }
    };
    writerQueue_.async(std::move(job));
}

// Call with lock_ held. Ids share slots modulo capacity: were it 100, frame 101 would replace
// frame 1, and the id comparison then gives a late call for frame 1 null instead of the wrong
// record.
DazirFrameTelemetry::Frame* DazirFrameTelemetry::frame(std::int64_t id)
{
    if (id < 1) {
        return nullptr;
    }
    auto& slot = frames_[static_cast<std::size_t>((id - 1) % static_cast<std::int64_t>(capacity))];
    return slot && slot->id == id ? &*slot : nullptr;
}

// The attempt count doubles as the id, and a new record overwrites whatever its slot held.
std::int64_t DazirFrameTelemetry::begin(const FrameStart& start)
{
    std::lock_guard guard(lock_);
    attempts_ += 1;
    Frame record;
    record.id = attempts_;
    record.startedAt = std::isfinite(start.startedAt) ? start.startedAt : 0.0;
    record.intervalMilliseconds =
        std::isfinite(start.intervalMilliseconds) ? std::max(start.intervalMilliseconds, 0.0) : 0.0;
    record.expectedFPS = start.expectedFPS;
    record.width = start.width;
    record.height = start.height;
    record.windowKey = start.windowKey;
    record.occlusionVisible = start.occlusionVisible;
    record.applicationActive = start.applicationActive;
    frames_[static_cast<std::size_t>((attempts_ - 1) % static_cast<std::int64_t>(capacity))] =
        std::move(record);
    return attempts_;
}

void DazirFrameTelemetry::acquiredDrawable(std::int64_t id, double milliseconds)
{
    // A bad sample is dropped whole, leaving the field as it was.
    if (!std::isfinite(milliseconds) || milliseconds < 0) {
        return;
    }
    std::lock_guard guard(lock_);
    if (Frame* f = frame(id)) {
        f->drawableAcquireMilliseconds = milliseconds;
    }
}

void DazirFrameTelemetry::world(std::int64_t id, double clock, std::int64_t encounterSamples)
{
    if (!std::isfinite(clock)) {
        return;
    }
    std::lock_guard guard(lock_);
    if (Frame* f = frame(id)) {
        f->worldClock = clock;
        f->encounterSamples = encounterSamples;
    }
}

void DazirFrameTelemetry::finish(std::int64_t id, double at, const std::string& status)
{
    std::unique_lock guard(lock_);
    if (Frame* f = frame(id)) {
        f->status = status;
        const double cpu = (at - f->startedAt) * 1000.0;
        // A clock that is not finite would make the document unencodable: such a duration is left out.
        if (std::isfinite(cpu)) {
            f->cpuMilliseconds = std::max(cpu, 0.0);
        }
    }
    // Counts go up even when the record is gone; a status other than submitted is tallied under
    // its own text.
    if (status == "submitted") {
        submissions_ += 1;
    } else {
        skips_[status] += 1;
    }
    // The negated comparison also turns back a NaN time, which would otherwise land in
    // lastWriteAt_ and make each later comparison fail.
    if (writePending_ || !(at - lastWriteAt_ >= writeInterval)) {
        return;
    }
    // Set while still locked, so a second finish() cannot queue another write meanwhile. The
    // unlock has to come before snapshot(), which takes lock_ itself.
    writePending_ = true;
    lastWriteAt_ = at;
    guard.unlock();
    enqueueWrite(snapshot(), [this] {
        std::lock_guard done(lock_);
        writePending_ = false;
    });
}

void DazirFrameTelemetry::complete(std::int64_t id, double at, double gpuMilliseconds, bool successful,
                                   std::vector<Pass> passes)
{
    std::lock_guard guard(lock_);
    (successful ? completions_ : failures_) += 1;
    // The delay is kept for failed commands as well, but GPU time and passes are stored together
    // and only for a success with a valid time.
    if (Frame* f = frame(id)) {
        const double after = (at - f->startedAt) * 1000.0;
        if (std::isfinite(after)) {
            f->completedAfterMilliseconds = std::max(after, 0.0);
        }
        if (successful && std::isfinite(gpuMilliseconds) && gpuMilliseconds >= 0) {
            f->gpuMilliseconds = gpuMilliseconds;
            f->passes = std::move(passes);
        }
    }
}

// A time of 0 counts as both zero and invalid, a negative or non-finite one only as invalid. The
// record's own counters stay empty until their first event, which keeps their keys out of the
// document.
void DazirFrameTelemetry::presented(std::int64_t id, double at)
{
    std::lock_guard guard(lock_);
    presentedCallbacks_ += 1;
    const bool valid = std::isfinite(at) && at > 0;
    if (valid) {
        presentations_ += 1;
    } else {
        invalidPresentedTimeCallbacks_ += 1;
        if (at == 0) {
            zeroPresentedTimeCallbacks_ += 1;
        }
    }
    if (Frame* f = frame(id)) {
        f->presentedCallbackCount = f->presentedCallbackCount.value_or(0) + 1;
        if (!valid) {
            f->invalidPresentedTimeCallbackCount = f->invalidPresentedTimeCallbackCount.value_or(0) + 1;
        }
        if (at == 0) {
            f->zeroPresentedTimeCallbackCount = f->zeroPresentedTimeCallbackCount.value_or(0) + 1;
        }
        if (std::isfinite(at)) {
            f->presentedAt = at;
        }
    }
}

// Copies under the lock and sorts after releasing it, so frame calls wait only for the copy.
DazirFrameTelemetry::Snapshot DazirFrameTelemetry::snapshot() const
{
    Snapshot s;
    {
        std::lock_guard guard(lock_);
        for (const auto& slot : frames_) {
            if (slot) {
                s.frames.push_back(*slot);
            }
        }
        s.attempts = attempts_;
        s.submissions = submissions_;
        s.commandCompletions = completions_;
        s.commandFailures = failures_;
        s.presentations = presentations_;
        s.presentedCallbacks = presentedCallbacks_;
        s.zeroPresentedTimeCallbacks = zeroPresentedTimeCallbacks_;
        s.invalidPresentedTimeCallbacks = invalidPresentedTimeCallbacks_;
        s.skips = skips_;
    }
    // After wrapping, slots are no longer in id order: with a capacity of 4, six frames lie as 5,
    // 6, 3, 4.
    std::sort(s.frames.begin(), s.frames.end(), [](const Frame& a, const Frame& b) { return a.id < b.id; });
    s.scope = scopeText;
    s.presentationObservationEnabled = observesPresentations_;
    s.capacity = static_cast<std::int64_t>(capacity);
    return s;
}

// Ignores both writeInterval and a pending write, so the current state gets queued, then blocks
// until the queue's flush is done.
void DazirFrameTelemetry::flush()
{
    enqueueWrite(snapshot(), {});
    writerQueue_.flush().wait();
}

std::string DazirFrameTelemetry::encode(const Snapshot& s)
{
    // nlohmann's objects keep their keys sorted, which is the document's key order.
    nlohmann::json document = nlohmann::json::object();
    document["schemaVersion"] = s.schemaVersion;
    document["scope"] = s.scope;
    document["presentationObservationEnabled"] = s.presentationObservationEnabled;
    document["capacity"] = s.capacity;
    document["attempts"] = s.attempts;
    document["submissions"] = s.submissions;
    document["commandCompletions"] = s.commandCompletions;
    document["commandFailures"] = s.commandFailures;
    document["presentations"] = s.presentations;
    document["presentedCallbacks"] = s.presentedCallbacks;
    document["zeroPresentedTimeCallbacks"] = s.zeroPresentedTimeCallbacks;
    document["invalidPresentedTimeCallbacks"] = s.invalidPresentedTimeCallbacks;
    // Starting from an explicit object makes an empty tally come out as an empty object and not as
    // null.
    document["skips"] = nlohmann::json::object();
    for (const auto& [status, count] : s.skips) {
        document["skips"][status] = count;
    }
    nlohmann::json frames = nlohmann::json::array();
    for (const Frame& f : s.frames) {
        nlohmann::json object = nlohmann::json::object();
        object["id"] = f.id;
        object["startedAt"] = f.startedAt;
        object["intervalMilliseconds"] = f.intervalMilliseconds;
        object["expectedFPS"] = f.expectedFPS;
        object["width"] = f.width;
        object["height"] = f.height;
        object["status"] = f.status;
        put(object, "cpuMilliseconds", f.cpuMilliseconds);
        put(object, "gpuMilliseconds", f.gpuMilliseconds);
        put(object, "completedAfterMilliseconds", f.completedAfterMilliseconds);
        put(object, "presentedAt", f.presentedAt);
        put(object, "drawableAcquireMilliseconds", f.drawableAcquireMilliseconds);
        put(object, "windowKey", f.windowKey);
        put(object, "occlusionVisible", f.occlusionVisible);
        put(object, "applicationActive", f.applicationActive);
        put(object, "presentedCallbackCount", f.presentedCallbackCount);
        put(object, "zeroPresentedTimeCallbackCount", f.zeroPresentedTimeCallbackCount);
        put(object, "invalidPresentedTimeCallbackCount", f.invalidPresentedTimeCallbackCount);
        put(object, "worldClock", f.worldClock);
        put(object, "encounterSamples", f.encounterSamples);
        // The key is absent when no passes were recorded.
        if (!f.passes.empty()) {
            nlohmann::json passes = nlohmann::json::array();
            for (const Pass& pass : f.passes) {
                passes.push_back({{"label", pass.label},
                                  {"gpuMilliseconds", pass.gpuMilliseconds},
                                  {"cpuMilliseconds", pass.cpuMilliseconds}});
            }
            object["passes"] = std::move(passes);
        }
        frames.push_back(std::move(object));
    }
    document["frames"] = std::move(frames);
    // dump() throws on strings that are not valid UTF-8, for example in a status or label;
    // enqueueWrite() catches that and reports a failed write.
    return document.dump();
}

} // namespace velmora

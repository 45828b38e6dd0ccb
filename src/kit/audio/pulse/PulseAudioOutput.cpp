#include "kit/audio/pulse/PulseAudioOutput.hpp"

#include "kit/audio/rtkit/RealtimeKit.hpp"
#include "kit/foundation/Log.hpp"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace kit {

namespace {

constexpr std::uint32_t channels = 2;
constexpr std::uint32_t frameBytes = channels * sizeof(float);

const Log& pulseLog()
{
    static const Log log("Sorelle", "audio");
    return log;
}

// A missing sound server is the machine's state, not news at every attempt.
void reportUnavailableOnce(int error)
{
    static std::atomic<bool> reported{false};
    if (!reported.exchange(true)) {
        pulseLog().notice(std::string("no sound server reachable; sound stays off: ") + pa_strerror(error));
    }
}

// The stream's thread renders the sound: above the program's other threads where the system lets it (a
// real-time priority just under the sound server's own, else a raised nice value), so a busy machine
// delays it least. A program without the right to raise itself asks the desktop's real-time broker, as
// other sound programs do. Where nothing is allowed it stays as it is and the queue's length does the work.
void raiseCallingThread()
{
    sched_param parameters{};
    parameters.sched_priority = std::max(sched_get_priority_min(SCHED_RR), 4);
    if (sched_setscheduler(0, SCHED_RR | SCHED_RESET_ON_FORK, &parameters) == 0) {
        return;
    }
    const pid_t self = gettid();
    if (RealtimeKit::makeThreadRealtime(self, unsigned(parameters.sched_priority)).granted) {
        return;
    }
    constexpr int raisedNice = -11;
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(self), raisedNice) == 0) {
        return;
    }
    RealtimeKit::makeThreadHighPriority(self, raisedNice);
}

pa_buffer_attr attributesFor(double latency, double sampleRate)
{
    const auto buffer = AudioLatencyPolicy::serverBuffer(latency, sampleRate, frameBytes);
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength = buffer.targetBytes;
    attributes.prebuf = buffer.prebufferBytes;
    attributes.minreq = buffer.minimumRequestBytes;
    attributes.fragsize = static_cast<std::uint32_t>(-1);
    return attributes;
}

} // namespace

PulseAudioOutput::PulseAudioOutput(std::string streamName, std::string server, AudioLatencyPolicy latency)
    : streamName_(std::move(streamName)), server_(std::move(server)), policy_(latency),
      latency_(latency.initial)
{
}

PulseAudioOutput::~PulseAudioOutput()
{
    stop();
}

bool PulseAudioOutput::start(double sampleRate, RenderFunction render, CycleEnd afterCycle)
{
    if (loop_ != nullptr) {
        return true;
    }
    sampleRate_ = sampleRate;
    render_ = std::move(render);
    afterCycle_ = std::move(afterCycle);
    left_.assign(cycleFrames, 0.0f);
    right_.assign(cycleFrames, 0.0f);
    raised_ = false;
    if (!connect()) {
        tearDown();
        return false;
    }
    return true;
}

// Connects to the server and opens the stream; waits (on the main thread, as opening a device does) until
// both are ready or have failed.
bool PulseAudioOutput::connect()
{
    loop_ = pa_threaded_mainloop_new();
    if (loop_ == nullptr) {
        return false;
    }
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Sorelle");
    if (context_ == nullptr) {
        return false;
    }
    pa_context_set_state_callback(context_, &PulseAudioOutput::contextChanged, this);
    if (pa_context_connect(context_, server_.empty() ? nullptr : server_.c_str(), PA_CONTEXT_NOAUTOSPAWN,
                           nullptr) < 0) {
        reportUnavailableOnce(pa_context_errno(context_));
        return false;
    }
    if (pa_threaded_mainloop_start(loop_) < 0) {
        return false;
    }
    pa_threaded_mainloop_lock(loop_);
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(context_);
        if (state == PA_CONTEXT_READY) {
            break;
        }
        if (!PA_CONTEXT_IS_GOOD(state)) {
            reportUnavailableOnce(pa_context_errno(context_));
            pa_threaded_mainloop_unlock(loop_);
            return false;
        }
        pa_threaded_mainloop_wait(loop_);
    }
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_FLOAT32NE;
    spec.rate = static_cast<std::uint32_t>(std::lround(sampleRate_));
    spec.channels = channels;
    stream_ = pa_stream_new(context_, streamName_.c_str(), &spec, nullptr);
    if (stream_ == nullptr) {
        pa_threaded_mainloop_unlock(loop_);
        return false;
    }
    pa_stream_set_state_callback(stream_, &PulseAudioOutput::streamChanged, this);
    pa_stream_set_write_callback(stream_, &PulseAudioOutput::writable, this);
    pa_stream_set_underflow_callback(stream_, &PulseAudioOutput::ranDry, this);
    const pa_buffer_attr attributes = attributesFor(requestedLatency(), sampleRate_);
    // The latency asked covers the whole way to the speaker, so the server sizes its device buffer to it.
    bool ready = pa_stream_connect_playback(stream_, nullptr, &attributes, PA_STREAM_ADJUST_LATENCY, nullptr,
                                            nullptr) == 0;
    while (ready) {
        const pa_stream_state_t state = pa_stream_get_state(stream_);
        if (state == PA_STREAM_READY) {
            break;
        }
        if (!PA_STREAM_IS_GOOD(state)) {
            ready = false;
            break;
        }
        pa_threaded_mainloop_wait(loop_);
    }
    if (ready) {
        noteGranted();
    } else {
        pulseLog().error(std::string("sound server refused the stream: ") +
                         pa_strerror(pa_context_errno(context_)));
    }
    pa_threaded_mainloop_unlock(loop_);
    return ready;
}

void PulseAudioOutput::contextChanged(pa_context*, void* self)
{
    pa_threaded_mainloop_signal(static_cast<PulseAudioOutput*>(self)->loop_, 0);
}

void PulseAudioOutput::streamChanged(pa_stream*, void* self)
{
    pa_threaded_mainloop_signal(static_cast<PulseAudioOutput*>(self)->loop_, 0);
}

void PulseAudioOutput::writable(pa_stream*, std::size_t bytes, void* self)
{
    static_cast<PulseAudioOutput*>(self)->fill(bytes);
}

void PulseAudioOutput::ranDry(pa_stream*, void* self)
{
    static_cast<PulseAudioOutput*>(self)->underflow();
}

// On the stream's thread, with the loop's lock held: renders what the server asked for, in cycles.
void PulseAudioOutput::fill(std::size_t bytes)
{
    if (!raised_) {
        raised_ = true;
        raiseCallingThread();
    }
    while (bytes >= frameBytes) {
        std::size_t size = std::min<std::size_t>(bytes, std::size_t{cycleFrames} * frameBytes);
        void* data = nullptr;
        if (pa_stream_begin_write(stream_, &data, &size) < 0 || data == nullptr) {
            return;
        }
        const auto frames = static_cast<std::uint32_t>(std::min<std::size_t>(size / frameBytes, cycleFrames));
        if (frames == 0) {
            pa_stream_cancel_write(stream_);
            return;
        }
        render_(frames, left_.data(), right_.data());
        auto* interleaved = static_cast<float*>(data);
        for (std::uint32_t i = 0; i < frames; ++i) {
            interleaved[2 * i] = left_[i];
            interleaved[2 * i + 1] = right_[i];
        }
        if (pa_stream_write(stream_, data, std::size_t{frames} * frameBytes, nullptr, 0, PA_SEEK_RELATIVE) <
            0) {
            pulseLog().error(std::string("sound server write failed: ") +
                             pa_strerror(pa_context_errno(context_)));
            return;
        }
        bytes -= std::size_t{frames} * frameBytes;
        if (afterCycle_) {
            afterCycle_();
        }
    }
}

// The queue ran dry: a gap was heard. The next one is less likely with a longer queue, up to the ceiling.
void PulseAudioOutput::underflow()
{
    underruns_.fetch_add(1, std::memory_order_relaxed);
    const double current = requestedLatency();
    const double grown = policy_.grownFrom(current);
    if (grown <= current) {
        return;
    }
    latency_.store(grown, std::memory_order_relaxed);
    const pa_buffer_attr attributes = attributesFor(grown, sampleRate_);
    pa_operation* operation = pa_stream_set_buffer_attr(
        stream_, &attributes,
        [](pa_stream*, int, void* self) { static_cast<PulseAudioOutput*>(self)->noteGranted(); }, this);
    if (operation != nullptr) {
        pa_operation_unref(operation);
    }
}

void PulseAudioOutput::noteGranted()
{
    if (stream_ == nullptr) {
        return;
    }
    if (const pa_buffer_attr* attributes = pa_stream_get_buffer_attr(stream_)) {
        granted_.store(attributes->tlength / (sampleRate_ * frameBytes), std::memory_order_relaxed);
    }
}

void PulseAudioOutput::stop()
{
    tearDown();
}

// Once the loop's lock is held no render is in flight; the disconnected stream takes what the server
// still held with it, so a paused engine is silent at once.
void PulseAudioOutput::tearDown()
{
    if (loop_ == nullptr) {
        return;
    }
    pa_threaded_mainloop_lock(loop_);
    if (stream_ != nullptr) {
        pa_stream_set_write_callback(stream_, nullptr, nullptr);
        pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }
    if (context_ != nullptr) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    pa_threaded_mainloop_unlock(loop_);
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
    granted_.store(0, std::memory_order_relaxed);
}

std::unique_ptr<AudioOutput> makeDefaultAudioOutput(const AudioLatencyPolicy& latency)
{
    return std::make_unique<PulseAudioOutput>("Sorelle", std::string(), latency);
}

} // namespace kit

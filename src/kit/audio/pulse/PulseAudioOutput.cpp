#include "kit/audio/pulse/PulseAudioOutput.hpp"

#include "kit/foundation/Log.hpp"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <atomic>
#include <cmath>

namespace kit {

namespace {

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

} // namespace

PulseAudioOutput::PulseAudioOutput(std::string streamName, std::string server)
    : streamName_(std::move(streamName)), server_(std::move(server))
{
}

PulseAudioOutput::~PulseAudioOutput()
{
    stop();
}

bool PulseAudioOutput::start(double sampleRate, RenderFunction render, CycleEnd afterCycle)
{
    if (thread_.joinable()) {
        return true;
    }
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_FLOAT32NE;
    spec.rate = static_cast<std::uint32_t>(std::lround(sampleRate));
    spec.channels = 2;
    const auto bytesPerSecond = static_cast<double>(spec.rate) * 2 * sizeof(float);
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength = static_cast<std::uint32_t>(bytesPerSecond * targetLatencySeconds);
    attributes.prebuf = static_cast<std::uint32_t>(-1);
    attributes.minreq = static_cast<std::uint32_t>(-1);
    attributes.fragsize = static_cast<std::uint32_t>(-1);
    int error = 0;
    stream_ = pa_simple_new(server_.empty() ? nullptr : server_.c_str(), "Sorelle", PA_STREAM_PLAYBACK,
                            nullptr, streamName_.c_str(), &spec, nullptr, &attributes, &error);
    if (stream_ == nullptr) {
        reportUnavailableOnce(error);
        return false;
    }
    render_ = std::move(render);
    afterCycle_ = std::move(afterCycle);
    left_.assign(cycleFrames, 0.0f);
    right_.assign(cycleFrames, 0.0f);
    interleaved_.assign(cycleFrames * 2, 0.0f);
    stopping_ = false;
    thread_ = std::thread([this] { renderLoop(); });
    return true;
}

void PulseAudioOutput::renderLoop()
{
    while (!stopping_.load(std::memory_order_acquire)) {
        render_(cycleFrames, left_.data(), right_.data());
        for (std::uint32_t i = 0; i < cycleFrames; ++i) {
            interleaved_[2 * i] = left_[i];
            interleaved_[2 * i + 1] = right_[i];
        }
        if (afterCycle_) {
            afterCycle_();
        }
        int error = 0;
        // Blocks while the server's buffer is full: this paces the loop at the stream's rate.
        if (pa_simple_write(stream_, interleaved_.data(), interleaved_.size() * sizeof(float), &error) < 0) {
            pulseLog().error(std::string("sound server write failed: ") + pa_strerror(error));
            return;
        }
    }
}

void PulseAudioOutput::stop()
{
    if (thread_.joinable()) {
        stopping_ = true;
        thread_.join();
    }
    if (stream_ != nullptr) {
        int error = 0;
        // A paused engine is silent at once: drop what the server still holds.
        pa_simple_flush(stream_, &error);
        pa_simple_free(stream_);
        stream_ = nullptr;
    }
}

std::unique_ptr<AudioOutput> makeDefaultAudioOutput()
{
    return std::make_unique<PulseAudioOutput>();
}

} // namespace kit

#pragma once

#include "kit/audio/AudioEngine.hpp"
#include "kit/audio/OfflineAudioOutput.hpp"
#include "velmora/audio/AudioEngineFactory.hpp"
#include "velmora/audio/AudioTimerHost.hpp"

#include <functional>
#include <map>
#include <optional>

namespace velmora_audio_test {

/// Repeating timers that fire only when the test says so.
class ManualTimers final : public velmora::AudioTimerHost {
  public:
    TimerId scheduleRepeating(double interval, std::function<void()> fire) override
    {
        intervals_[next_] = interval;
        timers_[next_] = std::move(fire);
        return next_++;
    }
    void cancel(TimerId id) override
    {
        timers_.erase(id);
        intervals_.erase(id);
    }
    /// Fires every running timer once (a timer cancelled by another one's tick does not fire).
    void fire()
    {
        const auto ids = running();
        for (const TimerId id : ids) {
            if (const auto found = timers_.find(id); found != timers_.end()) {
                auto fire = found->second;
                fire();
            }
        }
    }
    std::size_t count() const { return timers_.size(); }
    double interval() const { return intervals_.empty() ? 0 : intervals_.begin()->second; }

  private:
    std::vector<TimerId> running() const
    {
        std::vector<TimerId> ids;
        for (const auto& entry : timers_) {
            ids.push_back(entry.first);
        }
        return ids;
    }
    std::map<TimerId, std::function<void()>> timers_;
    std::map<TimerId, double> intervals_;
    TimerId next_ = 1;
};

/// Engines on the offline output; the last one made can be rendered by the test.
struct OfflineEngines {
    kit::MainQueue& queue;
    kit::OfflineAudioOutput* output = nullptr;
    int made = 0;
    bool failToStart = false;
    std::optional<kit::AudioLatencyPolicy> latency{}; // what the last engine's output was asked to keep

    velmora::AudioEngineFactory factory()
    {
        return [this](double rate, const kit::AudioLatencyPolicy& asked) {
            latency = asked;
            auto offline = std::make_unique<kit::OfflineAudioOutput>();
            offline->setFailsToStart(failToStart);
            output = offline.get();
            ++made;
            return std::make_unique<kit::AudioEngine>(rate, std::move(offline), queue);
        };
    }
};

} // namespace velmora_audio_test

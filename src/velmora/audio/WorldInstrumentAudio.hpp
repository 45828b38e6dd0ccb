#pragma once

#include "kit/audio/AudioEngine.hpp"
#include "velmora/audio/AudioEngineFactory.hpp"
#include "velmora/audio/WorldInstrumentDSP.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace kit {
class MainQueue;
}

namespace velmora {

/// Plays the world instrument: twenty pre-rendered notes, each a near and a far take started together on
/// twelve voices, mixed by how close the camera is. Its engine runs at 32,000 Hz and pauses whenever no
/// voice sounds. The bank is rendered once on a background thread. Main thread only.
class WorldInstrumentAudio {
  public:
    static constexpr double sampleRate = 32000.0;
    static constexpr std::size_t voiceCount = 12;
    /// The near/far split follows the camera on the render side, leaving this share of the way after
    /// each second (the feel of a sixth of the way every thirtieth of a second), and lands within 0.002.
    static constexpr double rampRemainingAfterOneSecond = 0.005353;
    static constexpr float rampSettleWithin = 0.002f;
    static constexpr double startDelaySeconds = 0.008;

    using BankMaker = std::function<std::vector<WorldInstrumentDSP::NotePair>()>;
    /// Runs a job once on some background thread.
    using BackgroundRunner = std::function<void(std::function<void()>)>;
    /// A detached thread at a lowered priority.
    static BackgroundRunner utilityThread();

    struct Gains {
        float near = 0;
        float far = 1;
    };

    WorldInstrumentAudio(AudioEngineFactory engineFactory, kit::MainQueue& mainQueue,
                         BankMaker makeBank = WorldInstrumentDSP::makeBank,
                         BackgroundRunner background = utilityThread());
    WorldInstrumentAudio(const WorldInstrumentAudio&) = delete;
    WorldInstrumentAudio& operator=(const WorldInstrumentAudio&) = delete;
    ~WorldInstrumentAudio();

    /// The user's sound volume (0…0.5 counts; × 0.32). Not finite: ignored.
    void setVolume(double volume);
    /// The instrument switch as the model computes it.
    void setEnabled(bool enabled);
    /// Strikes a note; false when refused (off, silent, not ready, out of range, held, no engine).
    bool noteOn(int index);
    /// Lets the note be struck again; the sounding take rings on to its end.
    void noteOff(int index);
    /// Silences everything at once.
    void stopAll();
    /// The camera's closeness, 0 (overview) to 1 (closest): an equal-power near/far split.
    void setContext(double zoom);

    bool isReady() const { return isReady_; }
    std::function<void()> onReady;

    // Inspection.
    bool isEnabled() const { return enabled_; }
    float desiredVolume() const { return desiredVolume_; }
    Gains desiredGains() const { return desiredGains_; }
    /// Whether the near/far split is still gliding towards the camera's.
    bool isRamping() const;
    kit::AudioEngine* engine() const { return engine_.get(); }
    kit::MixerNode* nearMixer() const { return nearMixer_.get(); }
    kit::MixerNode* farMixer() const { return farMixer_.get(); }
    std::size_t voiceTotal() const { return voices_.size(); }
    std::optional<int> voiceNote(std::size_t voice) const { return voices_.at(voice).note; }
    std::uint64_t voiceSerial(std::size_t voice) const { return voices_.at(voice).serial; }
    const std::set<int>& held() const { return held_; }

  private:
    struct Voice {
        std::shared_ptr<kit::PlayerNode> near;
        std::shared_ptr<kit::PlayerNode> far;
        std::optional<int> note;
        std::uint64_t serial = 0;
    };
    struct Buffers {
        std::shared_ptr<kit::PcmBuffer> near;
        std::shared_ptr<kit::PcmBuffer> far;
    };

    void prepare();
    void finishPreparation(const std::vector<WorldInstrumentDSP::NotePair>& pairs);
    void setup();
    static std::shared_ptr<kit::PcmBuffer> buffer(const WorldInstrumentDSP::StereoNote& take,
                                                  const kit::AudioFormat& format);
    std::size_t chooseVoice() const;
    void farTakeEnded(std::size_t voice, std::uint64_t serial);

    AudioEngineFactory engineFactory_;
    kit::MainQueue& mainQueue_;
    BankMaker makeBank_;
    BackgroundRunner background_;

    std::unique_ptr<kit::AudioEngine> engine_;
    std::shared_ptr<kit::MixerNode> nearMixer_;
    std::shared_ptr<kit::MixerNode> farMixer_;
    std::vector<Voice> voices_;
    std::vector<Buffers> bank_;
    std::set<int> held_;
    bool preparing_ = false;
    bool enabled_ = false;
    float desiredVolume_ = 0.08f;
    Gains desiredGains_;
    std::uint64_t serial_ = 0;
    bool isReady_ = false;
    // What jobs posted back from other threads hold weakly.
    std::shared_ptr<WorldInstrumentAudio*> self_;
};

} // namespace velmora

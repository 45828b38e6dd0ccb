/*
 * Plays a bank of notes, each held as a near and a far take, on a fixed set of voices with one
 * player per take; two mixers balance the takes by zoom. setEnabled() has the bank made in the
 * background, the result returns over the main queue to finishPreparation(), and only then can
 * noteOn() sound. The engine starts with a note and pauses when no voice sounds any more. A
 * voice's serial ties an end callback to the note that scheduled it.
 */
#include "velmora/audio/WorldInstrumentAudio.hpp"

#include "kit/foundation/MainQueue.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

namespace velmora {

WorldInstrumentAudio::BackgroundRunner WorldInstrumentAudio::utilityThread()
{
    return [](std::function<void()> job) {
        std::thread([job = std::move(job)] {
            // Linux applies a nice value per thread: the bank yields to the interface and the audio.
            setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
            job();
        }).detach();
    };
}

// self_ is a cell that dies with this object, so callbacks holding it weakly find it gone. A lock
// keeps only the cell alive, not the object, so callbacks must run on the thread that destroys it.
WorldInstrumentAudio::WorldInstrumentAudio(AudioEngineFactory engineFactory, kit::MainQueue& mainQueue,
                                           BankMaker makeBank, BackgroundRunner background)
    : engineFactory_(std::move(engineFactory)), mainQueue_(mainQueue), makeBank_(std::move(makeBank)),
      background_(std::move(background)), self_(std::make_shared<WorldInstrumentAudio*>(this))
{
}

WorldInstrumentAudio::~WorldInstrumentAudio() = default;

void WorldInstrumentAudio::setVolume(double volume)
{
    if (!std::isfinite(volume)) {
        return;
    }
    // The highest level is 0.5 × 0.32 = 0.16; a volume of 1 gives the same.
    desiredVolume_ = static_cast<float>(std::clamp(volume, 0.0, 0.5) * 0.32);
    // Zero is a full stop that also forgets held keys, and noteOn() refuses until the volume rises
    // again.
    if (desiredVolume_ == 0) {
        stopAll();
    } else if (enabled_ && engine_) {
        engine_->mainMixerNode().setOutputVolume(desiredVolume_);
    }
}

void WorldInstrumentAudio::setEnabled(bool enabled)
{
    enabled_ = enabled;
    if (!enabled) {
        stopAll();
        return;
    }
    // While the bank is being made nothing happens here, as finishPreparation() builds the engine.
    // After a failed preparation, enabling again starts a new one.
    if (isReady_) {
        if (!engine_) {
            setup();
        }
    } else if (!preparing_) {
        prepare();
    }
}

void WorldInstrumentAudio::prepare()
{
    preparing_ = true;
    std::weak_ptr<WorldInstrumentAudio*> weak = self_;
    // The job may outlive this object, so it gets a copy of the maker and a weak pointer. The
    // queue is held by reference and must outlive the job.
    background_([weak, makeBank = makeBank_, &mainQueue = mainQueue_] {
        auto pairs = std::make_shared<std::vector<WorldInstrumentDSP::NotePair>>(makeBank());
        mainQueue.post([weak, pairs] {
            if (auto self = weak.lock()) {
                (*self)->finishPreparation(*pairs);
            }
        });
    });
}

void WorldInstrumentAudio::finishPreparation(const std::vector<WorldInstrumentDSP::NotePair>& pairs)
{
    const auto format = kit::AudioFormat::standard(sampleRate, 2);
    std::vector<Buffers> bank;
    bank.reserve(pairs.size());
    for (const auto& pair : pairs) {
        Buffers buffers{format ? buffer(pair.near, *format) : nullptr,
                        format ? buffer(pair.far, *format) : nullptr};
        // One failed take drops the whole new bank, so indexes never point at a note with half its
        // sound. Clearing preparing_ lets a later setEnabled(true) try again.
        if (!buffers.near || !buffers.far) {
            preparing_ = false;
            return;
        }
        bank.push_back(std::move(buffers));
    }
    bank_ = std::move(bank);
    isReady_ = true;
    // The sound may have been switched off while the bank was made; then setEnabled() builds the
    // engine later.
    if (enabled_ && !engine_) {
        setup();
    }
    preparing_ = false;
    // Called last, so a handler sees the finished state and may play a note at once.
    if (onReady) {
        onReady();
    }
}

std::shared_ptr<kit::PcmBuffer> WorldInstrumentAudio::buffer(const WorldInstrumentDSP::StereoNote& take,
                                                             const kit::AudioFormat& format)
{
    // Neither side of the take may hold more than frameCount() samples, as the copies below run to
    // each side's own end.
    const auto frames = static_cast<std::uint32_t>(take.frameCount());
    auto pcm = kit::PcmBuffer::make(format, frames);
    if (!pcm || pcm->channelData(0) == nullptr || pcm->channelData(1) == nullptr) {
        return nullptr;
    }
    pcm->setFrameLength(frames);
    std::copy(take.left.begin(), take.left.end(), pcm->channelData(0));
    std::copy(take.right.begin(), take.right.end(), pcm->channelData(1));
    return pcm;
}

void WorldInstrumentAudio::setup()
{
    // A key must be heard at once: a short queue.
    auto engine = makeStereoEngine(engineFactory_, sampleRate, kit::AudioLatencyPolicy::responsive());
    if (!engine) {
        return;
    }
    const kit::AudioFormat format = engine->outputFormat();
    auto nearMixer = std::make_shared<kit::MixerNode>();
    auto farMixer = std::make_shared<kit::MixerNode>();
    engine->attach(nearMixer);
    engine->attach(farMixer);
    engine->connect(*nearMixer, engine->mainMixerNode(), format);
    engine->connect(*farMixer, engine->mainMixerNode(), format);
    std::vector<Voice> voices;
    for (std::size_t i = 0; i < voiceCount; ++i) {
        Voice voice{std::make_shared<kit::PlayerNode>(), std::make_shared<kit::PlayerNode>(), std::nullopt,
                    0};
        engine->attach(voice.near);
        engine->attach(voice.far);
        engine->connect(*voice.near, *nearMixer, format);
        engine->connect(*voice.far, *farMixer, format);
        voices.push_back(std::move(voice));
    }
    nearMixer->setOutputVolume(desiredGains_.near);
    farMixer->setOutputVolume(desiredGains_.far);
    // The main mixer stays silent until noteOn() raises it.
    engine->mainMixerNode().setOutputVolume(0);
    engine->prepare();
    // Stored only when complete; if no engine was made, engine_ stays null and the next noteOn()
    // tries again.
    engine_ = std::move(engine);
    nearMixer_ = std::move(nearMixer);
    farMixer_ = std::move(farMixer);
    voices_ = std::move(voices);
}

// Needs at least one voice, which noteOn() checks first. When all are busy, serials 7, 5 and 9
// give position 1.
std::size_t WorldInstrumentAudio::chooseVoice() const
{
    const auto free = std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.note; });
    if (free != voices_.end()) {
        return static_cast<std::size_t>(free - voices_.begin());
    }
    // All sound: the one struck longest ago (min_element keeps the lowest position on a tie).
    const auto oldest = std::min_element(voices_.begin(), voices_.end(),
                                         [](const Voice& a, const Voice& b) { return a.serial < b.serial; });
    return static_cast<std::size_t>(oldest - voices_.begin());
}

bool WorldInstrumentAudio::noteOn(int index)
{
    // A key already held is refused, so key repeat strikes once until noteOff().
    if (!enabled_ || desiredVolume_ <= 0 || !isReady_ || index < 0 ||
        index >= static_cast<int>(bank_.size()) || held_.contains(index)) {
        return false;
    }
    if (!engine_) {
        setup();
    }
    if (!engine_ || voices_.empty()) {
        return false;
    }
    if (!engine_->isRunning() && !engine_->start()) {
        return false;
    }
    // Marked as held only after the engine runs, so a failed start does not block the next try.
    held_.insert(index);
    const std::size_t position = chooseVoice();
    Voice& voice = voices_[position];
    const std::uint64_t serial = ++serial_;
    const Buffers& takes = bank_[static_cast<std::size_t>(index)];
    {
        // One batch: both takes reach the render thread together and start on the same frame.
        kit::AudioEngine::CommandBatch batch(*engine_);
        voice.near->stop();
        voice.far->stop();
        voice.note = index;
        voice.serial = serial;
        voice.near->scheduleBuffer(takes.near);
        std::weak_ptr<WorldInstrumentAudio*> weak = self_;
        // Only the far take reports its end, and that one callback frees the whole voice.
        voice.far->scheduleBuffer(takes.far, [weak, position, serial] {
            if (auto self = weak.lock()) {
                (*self)->farTakeEnded(position, serial);
            }
        });
        // setup() and stopAll() leave the main mixer at zero, so each note restores the volume.
        engine_->mainMixerNode().setOutputVolume(desiredVolume_);
        if (engine_->isInManualRenderingMode()) {
            voice.near->play();
            voice.far->play();
        } else {
            // Both players get the same start frame, slightly ahead of the current time, so the
            // takes stay aligned.
            const auto startAt = engine_->sampleTime() +
                                 static_cast<std::int64_t>(std::lround(startDelaySeconds * sampleRate));
            voice.near->play(startAt);
            voice.far->play(startAt);
        }
    }
    return true;
}

// If a voice playing serial 14 is taken over by serial 20, the late end of 14 no longer matches
// and cannot free the newer note.
void WorldInstrumentAudio::farTakeEnded(std::size_t position, std::uint64_t serial)
{
    if (position >= voices_.size() || voices_[position].serial != serial) {
        return; // the voice was reused or stopped since
    }
    voices_[position].note.reset();
    const bool anySounding =
        std::any_of(voices_.begin(), voices_.end(), [](const Voice& v) { return v.note; });
    if (!anySounding && engine_) {
        engine_->pause();
        // Nothing renders while paused: the split lands where the camera is, for the next note.
        if (nearMixer_ && farMixer_) {
            nearMixer_->setOutputVolume(desiredGains_.near);
            farMixer_->setOutputVolume(desiredGains_.far);
        }
    }
}

// Releases the key only: the note rings on to its end, and the same index may be struck again
// meanwhile.
void WorldInstrumentAudio::noteOff(int index)
{
    held_.erase(index);
}

void WorldInstrumentAudio::stopAll()
{
    held_.clear();
    if (engine_) {
        engine_->mainMixerNode().setOutputVolume(0);
    }
    for (Voice& voice : voices_) {
        // The serial is cleared before the players stop, so an end callback caused by stopping
        // finds no match.
        voice.serial = 0;
        voice.note.reset();
        voice.near->stop();
        voice.far->stop();
    }
    if (engine_ && engine_->isRunning()) {
        engine_->pause();
    }
    if (nearMixer_ && farMixer_) {
        nearMixer_->setOutputVolume(desiredGains_.near);
        farMixer_->setOutputVolume(desiredGains_.far);
    }
}

void WorldInstrumentAudio::setContext(double zoom)
{
    if (!std::isfinite(zoom)) {
        return;
    }
    const double z = std::clamp(zoom, 0.0, 1.0);
    // Smoothstep eases both ends, and sine and cosine keep the sum of the squared gains at 1. Zoom
    // 0.5 gives about 0.707 each; zoom 0.25 gives s = 0.156, near 0.24 and far 0.97.
    const double s = z * z * (3 - 2 * z);
    const double angle = s * std::numbers::pi / 2;
    // Stored before the mixer check, so a zoom set early is applied by setup().
    desiredGains_ = {static_cast<float>(std::sin(angle)), static_cast<float>(std::cos(angle))};
    if (!nearMixer_ || !farMixer_) {
        return;
    }
    // With nothing rendering a glide would not advance, so the split is set directly.
    if (!engine_ || !engine_->isRunning()) {
        nearMixer_->setOutputVolume(desiredGains_.near);
        farMixer_->setOutputVolume(desiredGains_.far);
        return;
    }
    // The render side moves the split frame by frame, so a busy main thread never makes it step.
    nearMixer_->glideOutputVolume(desiredGains_.near, rampRemainingAfterOneSecond, rampSettleWithin);
    farMixer_->glideOutputVolume(desiredGains_.far, rampRemainingAfterOneSecond, rampSettleWithin);
}

bool WorldInstrumentAudio::isRamping() const
{
    // Without mixers there is no ramp; otherwise one mixer short of its target is enough.
    return nearMixer_ && farMixer_ &&
           (nearMixer_->outputVolume() != nearMixer_->outputVolumeTarget() ||
            farMixer_->outputVolume() != farMixer_->outputVolumeTarget());
}

} // namespace velmora

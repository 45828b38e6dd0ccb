/*
 * Passes the model's requests on to a shared AmbientAudio. The setters also call the base class,
 * because desiredVolume() and session() are not virtual and read the base's copy, while enabled()
 * and phase() are answered by the soundscape itself.
 */
#pragma once

#include "velmora/app/AmbientAudioLink.hpp"
#include "velmora/audio/AmbientAudio.hpp"

#include <memory>

namespace velmora {

/// The model's link over the real ambient soundscape.
class AmbientAudioAdapter final : public AmbientAudioLink {
  public:
    // Must not be null: the methods dereference it unchecked. Shared ownership keeps the
    // soundscape alive as long as the adapter.
    explicit AmbientAudioAdapter(std::shared_ptr<AmbientAudio> audio) : audio_(std::move(audio)) {}

    void setEnabled(bool enabled) override
    {
        AmbientAudioLink::setEnabled(enabled);
        audio_->enabled = enabled;
    }
    bool enabled() const override { return audio_->enabled; }
    void setDesiredVolume(float volume) override
    {
        AmbientAudioLink::setDesiredVolume(volume);
        audio_->desiredVolume = volume;
    }
    tessavin::SessionPhase phase() const override { return audio_->phase; }
    void setSession(const AmbientSessionState& session) override
    {
        // The fields are copied one by one, so one added to AmbientSessionState reaches the
        // soundscape only if it is copied here too.
        AmbientAudioLink::setSession(session);
        audio_->phase = session.phase;
        audio_->style = session.style;
        audio_->eyesClosed = session.eyesClosed;
        audio_->restQuietSeconds = session.restQuietSeconds;
        audio_->feedbackGain = session.feedbackGain;
    }
    bool hasEngine() const override { return audio_->hasEngine(); }
    void setup() override { audio_->setup(); }
    void updateTargets() override { audio_->updateTargets(); }
    void playCue(tessavin::SessionPhase phase) override { audio_->playCue(phase); }

  private:
    std::shared_ptr<AmbientAudio> audio_;
};

} // namespace velmora

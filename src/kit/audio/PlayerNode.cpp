/*
 * Plays queued buffers in order, split between a main side and a render side. The main side keeps
 * each buffer and its completion in retained_ under a token and sends commands through the engine;
 * apply and renderAdd work on a ring of bare buffer pointers. When a buffer is finished or
 * dropped, its token returns as an event and release lets the memory go.
 */
#include "kit/audio/PlayerNode.hpp"

#include "kit/audio/AudioEngine.hpp"

#include <algorithm>

namespace kit {

bool PlayerNode::scheduleBuffer(std::shared_ptr<const PcmBuffer> buffer, Completion completion)
{
    if (engine() == nullptr || !buffer || buffer->frameLength() == 0) {
        return false;
    }
    const std::uint64_t token = nextToken_++;
    Command command{Command::Kind::schedule, this, buffer.get(), token, -1};
    // Retained before submitting, because the command carries only a bare pointer and may be
    // applied within submit.
    retained_.push_back({token, std::move(buffer), std::move(completion)});
    if (!engine()->submit(command)) {
        retained_.pop_back();
        return false;
    }
    return true;
}

void PlayerNode::play()
{
    // The clock starts at 0, so -1 is never ahead of it and means start at once.
    play(-1);
}

void PlayerNode::play(std::int64_t sampleTime)
{
    playing_ = true;
    send({Command::Kind::play, this, nullptr, 0, sampleTime});
}

void PlayerNode::stop()
{
    playing_ = false;
    // Completions of the dropped buffers will never run.
    for (Retained& entry : retained_) {
        entry.completion = nullptr;
    }
    send({Command::Kind::stop, this, nullptr, 0, -1});
}

void PlayerNode::send(const Command& command)
{
    if (engine() != nullptr) {
        engine()->submit(command);
    }
}

void PlayerNode::release(const Event& event)
{
    auto found = std::find_if(retained_.begin(), retained_.end(),
                              [&](const Retained& entry) { return entry.token == event.token; });
    if (found == retained_.end()) {
        return;
    }
    Completion completion = event.played ? std::move(found->completion) : Completion{};
    // Erased before the completion runs, so a completion that schedules another buffer finds this
    // entry already gone.
    retained_.erase(found);
    if (completion) {
        completion();
    }
}

void PlayerNode::apply(const Command& command)
{
    switch (command.kind) {
    case Command::Kind::schedule:
        if (count_ == maximumScheduled) {
            // A full ring hands the token straight back as not played, so the buffer is released
            // without its completion.
            engine()->emit({this, command.token, false});
            return;
        }
        // In a ring of 4, head_ 3 and count_ 2 would write slot 1.
        scheduled_[(head_ + count_) % maximumScheduled] = {command.buffer, command.token};
        ++count_;
        return;
    case Command::Kind::play:
        renderPlaying_ = true;
        startTime_ = command.startTime;
        return;
    case Command::Kind::stop:
        renderPlaying_ = false;
        startTime_ = -1;
        dropScheduled();
        return;
    }
}

void PlayerNode::dropScheduled()
{
    while (count_ > 0) {
        finishFront(false);
    }
}

void PlayerNode::finishFront(bool played)
{
    engine()->emit({this, scheduled_[head_].token, played});
    scheduled_[head_] = {};
    head_ = (head_ + 1) % maximumScheduled;
    --count_;
    // The next buffer starts from its first frame.
    position_ = 0;
}

void PlayerNode::allocateRenderResources(std::uint32_t maximumFrames)
{
    gains_.assign(maximumFrames, 0.0f);
}

void PlayerNode::glideVolume(float volume, double remainingAfterOneSecond, float settleWithin)
{
    if (engine() == nullptr) {
        setVolume(volume);
        return;
    }
    level_.glide(volume, remainingAfterOneSecond, settleWithin, engine()->sampleRate());
}

void PlayerNode::renderAdd(std::uint32_t frames, float* left, float* right, std::int64_t sampleTime)
{
    // The volume moves on while nothing plays, as time does.
    if (!renderPlaying_) {
        level_.advance(frames);
        return;
    }
    level_.render(frames, gains_.data());
    std::uint32_t offset = 0;
    if (startTime_ > sampleTime) {
        // With 512 frames from time 1024, a start at 1600 waits for a later cycle, while one at
        // 1200 gives offset 176. The level has already moved on either way.
        if (startTime_ - sampleTime >= frames) {
            return;
        }
        offset = static_cast<std::uint32_t>(startTime_ - sampleTime);
    }
    startTime_ = -1;
    while (offset < frames && count_ > 0) {
        const PcmBuffer& buffer = *scheduled_[head_].buffer;
        const float* sourceLeft = buffer.channelData(0);
        // A mono buffer feeds both sides.
        const float* sourceRight = buffer.format().channelCount > 1 ? buffer.channelData(1) : sourceLeft;
        // Bounded by both the cycle and the buffer: with 200 of 512 frames left in one buffer, the
        // next one fills the other 312 without a gap.
        const std::uint32_t count = std::min(frames - offset, buffer.frameLength() - position_);
        for (std::uint32_t i = 0; i < count; ++i) {
            left[offset + i] += sourceLeft[position_ + i] * gains_[offset + i];
            right[offset + i] += sourceRight[position_ + i] * gains_[offset + i];
        }
        offset += count;
        position_ += count;
        if (position_ >= buffer.frameLength()) {
            // Must follow the last read of the samples, since the main thread may free the buffer
            // once the event is out.
            finishFront(true);
        }
    }
}

} // namespace kit

/*
 * Runs an audio graph that the main thread changes and that an output may render on another
 * thread. Player commands go through submit into one ring; applyCommands takes them out at the
 * start of a render cycle, or flushCommands has it do so at once when no other thread renders.
 * Finished buffers travel the other way: emit queues an event, and scheduleEventDelivery posts
 * deliverEvents to the main queue, where the player releases them. Attaching, connecting and
 * preparing are refused while another thread renders, so the node lists need no lock.
 */
#include "kit/audio/AudioEngine.hpp"

#include "kit/foundation/Log.hpp"
#include "kit/foundation/MainQueue.hpp"

#include <algorithm>
#include <array>

namespace kit {

namespace {
const Log& engineLog()
{
    static const Log log("Sorelle", "audio");
    return log;
}
} // namespace

AudioEngine::AudioEngine(double sampleRate, std::unique_ptr<AudioOutput> output)
    : AudioEngine(sampleRate, std::move(output), MainQueue::shared())
{
}

AudioEngine::AudioEngine(double sampleRate, std::unique_ptr<AudioOutput> output, MainQueue& mainQueue)
    : sampleRate_(sampleRate), output_(std::move(output)), mainQueue_(mainQueue),
      mainMixer_(std::make_shared<MixerNode>()), self_(std::make_shared<AudioEngine*>(this))
{
    // The main mixer is not in nodes_, so it gets its engine here; without it connect would refuse
    // the mixer as a destination.
    mainMixer_->engine_ = this;
}

AudioEngine::~AudioEngine()
{
    // The render callback holds a bare pointer to this engine, so the output must stop before the
    // members go.
    pause();
}

AudioEngine::CommandBatch::~CommandBatch()
{
    // Batches nest: only the step from depth 1 to 0 releases the commands.
    if (--engine_.batchDepth_ == 0) {
        engine_.flushCommands();
    }
}

bool AudioEngine::isAttached(const AudioNode& node) const
{
    return node.engine_ == this;
}

bool AudioEngine::attach(std::shared_ptr<AudioNode> node)
{
    if (!node || rendersOnAnotherThread() || (node->engine_ != nullptr && node->engine_ != this)) {
        return false;
    }
    if (isAttached(*node)) {
        return true;
    }
    node->engine_ = this;
    if (auto* player = dynamic_cast<PlayerNode*>(node.get())) {
        // The bare pointer stays valid because nodes_ shares ownership of the node.
        players_.push_back(player);
    }
    // A node that joins after prepare has run would otherwise reach its first cycle with unsized
    // buffers.
    if (prepared_) {
        node->allocateRenderResources(maximumFramesPerCycle);
    }
    nodes_.push_back(std::move(node));
    return true;
}

bool AudioEngine::connect(AudioNode& from, MixerNode& to, const AudioFormat& format)
{
    if (rendersOnAnotherThread() || !isAttached(from) || !isAttached(to) || &from == &to ||
        format.sampleRate != sampleRate_ || &from == mainMixer_.get()) {
        return false;
    }
    for (const auto& node : nodes_) {
        if (auto* mixer = dynamic_cast<MixerNode*>(node.get())) {
            std::erase(mixer->inputs_, &from);
        }
    }
    to.inputs_.push_back(&from);
    return true;
}

void AudioEngine::prepare()
{
    if (rendersOnAnotherThread()) {
        return;
    }
    mainMixer_->allocateRenderResources(maximumFramesPerCycle);
    for (const auto& node : nodes_) {
        node->allocateRenderResources(maximumFramesPerCycle);
    }
    prepared_ = true;
}

bool AudioEngine::start()
{
    if (running_) {
        return true;
    }
    if (!prepared_) {
        prepare();
    }
    applyCommands();
    running_ = output_->start(
        sampleRate_,
        [this](std::uint32_t frames, float* left, float* right) { renderCycle(frames, left, right); },
        [this] { scheduleEventDelivery(); });
    return running_;
}

void AudioEngine::pause()
{
    if (!running_) {
        return;
    }
    output_->stop();
    running_ = false;
    // Buffers finished in the last cycle may still have events waiting.
    scheduleEventDelivery();
}

void AudioEngine::reset()
{
    CommandBatch batch(*this);
    for (PlayerNode* player : players_) {
        player->stop();
    }
}

bool AudioEngine::submit(const PlayerNode::Command& command)
{
    if (!commands_.push(command, false)) {
        engineLog().error("player command queue full; command dropped");
        return false;
    }
    if (batchDepth_ == 0) {
        flushCommands();
    }
    return true;
}

void AudioEngine::flushCommands()
{
    commands_.publish();
    // With nothing rendering elsewhere, the main thread is the render side.
    if (!rendersOnAnotherThread()) {
        applyCommands();
        scheduleEventDelivery();
    }
}

void AudioEngine::applyCommands()
{
    PlayerNode::Command command;
    while (commands_.pop(command)) {
        command.player->apply(command);
    }
}

void AudioEngine::emit(const PlayerNode::Event& event)
{
    // A full queue only delays the release of a buffer's memory until the engine goes.
    events_.push(event);
}

void AudioEngine::renderCycle(std::uint32_t frames, float* left, float* right)
{
    std::fill_n(left, frames, 0.0f);
    std::fill_n(right, frames, 0.0f);
    applyCommands();
    // A request above the nodes' buffer size is split: 10000 frames render as 4096, 4096 and 1808,
    // with the clock moved on after each part.
    for (std::uint32_t done = 0; done < frames;) {
        const std::uint32_t count = std::min(maximumFramesPerCycle, frames - done);
        const std::int64_t time = sampleTime_.load(std::memory_order_relaxed);
        mainMixer_->renderAdd(count, left + done, right + done, time);
        sampleTime_.store(time + count, std::memory_order_release);
        done += count;
    }
}

void AudioEngine::scheduleEventDelivery()
{
    // The flag keeps at most one delivery waiting in the main queue; testing for events first
    // leaves it clear when there is nothing to post.
    if (events_.empty() || deliveryPosted_.exchange(true)) {
        return;
    }
    // The posted task may outlive the engine; then the lock fails and it does nothing.
    std::weak_ptr<AudioEngine*> weak = self_;
    mainQueue_.post([weak] {
        if (auto self = weak.lock()) {
            (*self)->deliverEvents();
        }
    });
}

void AudioEngine::deliverEvents()
{
    // Cleared before draining, so an event that arrives after the last pop can post a new delivery
    // instead of being stranded.
    deliveryPosted_.store(false);
    PlayerNode::Event event;
    while (events_.pop(event)) {
        event.player->release(event);
    }
}

} // namespace kit

#include "tessavin/headband/MuseEventQueue.hpp"

#include <algorithm>
#include <iterator>

namespace tessavin {

void MuseEventQueue::receive(std::string_view chunk)
{
    if (chunk.empty()) {
        return;
    }
    buffer_.append(chunk);
    if (buffer_.size() > bufferLimit) {
        buffer_.clear();
        buffer_.shrink_to_fit();
        scanned_ = 0;
        report(overflowIssue);
        return;
    }
    std::vector<RuriRirideEvent> batch;
    bool sawInvalid = false;
    splitLines(batch, sawInvalid);
    std::lock_guard guard(mutex_);
    if (sawInvalid) {
        issue_ = invalidLineIssue;
    }
    appendUnderLock(batch);
}

// Decoding happens here, outside the lock; the search for line feeds resumes where the last chunk left off,
// so a long line arriving in many chunks is scanned once.
void MuseEventQueue::splitLines(std::vector<RuriRirideEvent>& batch, bool& sawInvalid)
{
    std::size_t start = 0;
    std::size_t feed = buffer_.find('\n', scanned_);
    while (feed != std::string::npos) {
        std::string_view line(buffer_.data() + start, feed - start);
        if (!line.empty()) {
            if (auto event = RuriRirideEvent::decode(line); event && event->schemaVersion == 1) {
                batch.push_back(std::move(*event));
            } else {
                sawInvalid = true;
            }
        }
        start = feed + 1;
        feed = buffer_.find('\n', start);
    }
    buffer_.erase(0, start);
    scanned_ = buffer_.size();
}

void MuseEventQueue::appendUnderLock(std::vector<RuriRirideEvent>& batch)
{
    if (pending_.size() + batch.size() <= pendingLimit) {
        std::move(batch.begin(), batch.end(), std::back_inserter(pending_));
        return;
    }
    // The main thread fell behind: samples are worthless once a window has a hole, connection events are not.
    std::move(batch.begin(), batch.end(), std::back_inserter(pending_));
    std::erase_if(pending_, [](const RuriRirideEvent& event) { return event.type == "sample"; });
    if (pending_.size() > keptAfterOverflow) {
        pending_.erase(pending_.begin(), pending_.end() - static_cast<std::ptrdiff_t>(keptAfterOverflow));
    }
    issue_ = behindIssue;
}

MuseDrainedEvents MuseEventQueue::drain()
{
    MuseDrainedEvents drained;
    std::lock_guard guard(mutex_);
    drained.events.swap(pending_);
    drained.issue = std::exchange(issue_, std::nullopt);
    return drained;
}

void MuseEventQueue::report(std::string issue)
{
    std::lock_guard guard(mutex_);
    issue_ = std::move(issue);
}

void MuseEventQueue::reset()
{
    buffer_.clear();
    scanned_ = 0;
    std::lock_guard guard(mutex_);
    pending_.clear();
    issue_.reset();
}

} // namespace tessavin

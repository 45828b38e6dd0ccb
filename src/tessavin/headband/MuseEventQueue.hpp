#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessavin/headband/RuriRirideEvent.hpp"

namespace tessavin {

// What a drain hands the main thread: the events in arrival order and the newest undrained issue.
struct MuseDrainedEvents {
    std::vector<RuriRirideEvent> events;
    std::optional<std::string> issue;
};

// The bridge's standard output between the pipe and the main thread: the reading side appends raw chunks,
// which are split into lines and decoded as they come; the main thread drains the decoded events once per
// tick. Every line is untrusted: a line that is not a version-1 event is dropped with one issue per chunk.
// Memory is bounded whatever the bridge writes: under 4,000,000 bytes of unsplit output and at most 16,384
// waiting events. `receive` runs on one reading thread at a time; `drain`, `report` and `reset` may run on
// any other.
class MuseEventQueue {
  public:
    static constexpr std::size_t bufferLimit = 3'999'999;
    static constexpr std::size_t pendingLimit = 16'384;
    static constexpr std::size_t keptAfterOverflow = 256;

    static constexpr const char* invalidLineIssue = "采集协议中出现无效数据行，已重置分析连续段";
    static constexpr const char* overflowIssue = "采集桥缓冲区溢出，已丢弃不完整数据";
    static constexpr const char* behindIssue = "采集消费者落后，已清空窗口；请重新积累数据";

    // One chunk of standard output, as read. Not thread-safe against itself.
    void receive(std::string_view chunk);
    MuseDrainedEvents drain();
    // A newer issue replaces an older undrained one.
    void report(std::string issue);
    // Forgets unsplit bytes, waiting events and the issue; call only while no `receive` runs.
    void reset();

    std::size_t bufferedBytes() const { return buffer_.size(); }

  private:
    void splitLines(std::vector<RuriRirideEvent>& batch, bool& sawInvalid);
    void appendUnderLock(std::vector<RuriRirideEvent>& batch);

    std::string buffer_; // touched only by the reading side
    std::size_t scanned_ = 0;
    std::mutex mutex_;
    std::vector<RuriRirideEvent> pending_;
    std::optional<std::string> issue_;
};

} // namespace tessavin

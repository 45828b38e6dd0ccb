#pragma once

#include "kit/foundation/Log.hpp"

#include <mutex>
#include <string_view>
#include <vector>

namespace kit {

// While alive, the log's lines come here instead of going to standard error. Captures nest: the newest one
// receives, and the previous one receives again once it is gone.
class LogCapture final : private Log::Sink {
  public:
    LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    ~LogCapture();
    std::vector<Log::Line> lines() const;
    // The captured lines whose message contains the text.
    std::vector<Log::Line> matching(std::string_view text) const;

  private:
    void receive(Log::Line line) override;

    mutable std::mutex mutex_;
    std::vector<Log::Line> lines_;
    Log::Sink* previous_;
};

} // namespace kit

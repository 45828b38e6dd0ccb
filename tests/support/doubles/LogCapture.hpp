#pragma once

#include "kit/foundation/Log.hpp"

#include <mutex>
#include <string_view>
#include <vector>

namespace kit {

// While alive, the log's lines come here instead of going to standard error. Captures nest: the newest one
// receives, and the previous one receives again once it is gone.
class Log::Capture final : private Log::Receiver {
  public:
    Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    ~Capture();
    std::vector<Line> lines() const;
    // The captured lines whose message contains the text.
    std::vector<Line> matching(std::string_view text) const;

  private:
    void receive(Line line) override;

    mutable std::mutex mutex_;
    std::vector<Line> lines_;
    Receiver* previous_;
};

} // namespace kit

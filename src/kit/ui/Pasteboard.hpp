#pragma once

#include <string>

namespace kit {

// The clipboard text fields cut, copy and paste through. The desktop layer
// installs the system's; a host without one keeps its own in memory.
class Pasteboard {
  public:
    virtual ~Pasteboard() = default;
    virtual std::string text() const = 0;
    virtual void setText(const std::string& text) = 0;
};

// A pasteboard in memory (headless hosts, tests).
class MemoryPasteboard final : public Pasteboard {
  public:
    std::string text() const override { return text_; }
    void setText(const std::string& text) override { text_ = text; }

  private:
    std::string text_;
};

} // namespace kit

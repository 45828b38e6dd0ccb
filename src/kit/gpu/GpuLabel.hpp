#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

namespace kit {

// A debug name for a pass or a command buffer, held inline so a frame that names its passes allocates
// nothing. Text past `capacity` bytes is cut at a character boundary: a label only names work in a GPU
// debugger, so a shortened one loses nothing the frame needs.
class GpuLabel {
  public:
    static constexpr std::size_t capacity = 95;

    GpuLabel() = default;
    GpuLabel(std::string_view text) { assign(text); }
    GpuLabel(const char* text) { assign(text ? std::string_view(text) : std::string_view()); }
    GpuLabel(const std::string& text) { assign(text); }

    std::string_view view() const { return {text_, size_}; }
    operator std::string_view() const { return view(); }
    std::string str() const { return std::string(view()); }
    const char* data() const { return text_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear() { assign({}); }

    friend bool operator==(const GpuLabel& a, const GpuLabel& b) { return a.view() == b.view(); }
    friend bool operator==(const GpuLabel& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const GpuLabel& a, const char* b) { return a.view() == std::string_view(b); }
    friend bool operator==(const GpuLabel& a, const std::string& b) { return a.view() == b; }

  private:
    void assign(std::string_view text);

    char text_[capacity + 1] = {};
    unsigned char size_ = 0;
};

std::ostream& operator<<(std::ostream& out, const GpuLabel& label);

} // namespace kit

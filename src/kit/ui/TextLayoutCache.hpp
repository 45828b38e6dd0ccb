#pragma once

#include "kit/ui/TextEngine.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace kit {

// A digest of everything shaping depends on (text, style, bounds): layouts
// with one digest draw alike. Never zero.
std::uint64_t shapingDigest(const std::string& text, const TextStyle& style, std::optional<double> maxWidth,
                            std::optional<double> maxHeight);

// Layouts shaped lately, so a view rebuilt with the same text, style and
// bounds (a hovered tile, a ticking clock's labels) reuses its layout instead
// of shaping again. Two generations bound it: once the newer holds half the
// capacity it becomes the older, and what was not used since is dropped.
// Safe to share between threads.
class TextLayoutCache {
  public:
    explicit TextLayoutCache(std::size_t capacity = 2048);
    std::shared_ptr<const TextLayout> find(const std::string& text, const TextStyle& style,
                                           std::optional<double> maxWidth, std::optional<double> maxHeight);
    void insert(const std::string& text, const TextStyle& style, std::optional<double> maxWidth,
                std::optional<double> maxHeight, std::shared_ptr<const TextLayout> layout);
    std::size_t size() const;
    // Forgets every layout it holds.
    void clear();

  private:
    struct Entry {
        std::string text;
        TextStyle style;
        std::optional<double> maxWidth, maxHeight;
        std::shared_ptr<const TextLayout> layout;
        bool matches(const std::string& t, const TextStyle& s, std::optional<double> w,
                     std::optional<double> h) const
        {
            return text == t && style == s && maxWidth == w && maxHeight == h;
        }
    };
    using Generation = std::unordered_map<std::uint64_t, Entry>;
    void add(std::uint64_t digest, Entry entry);

    std::size_t generationSize_;
    Generation newer_, older_;
    mutable std::mutex mutex_;
};

} // namespace kit

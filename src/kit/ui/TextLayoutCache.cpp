/*
 * Keeps shaped text layouts by a 64-bit digest of text, style and bounds, in two maps that share
 * one mutex. A lookup tries the newer map, then the older, and a hit in the older one moves
 * across; when the newer map is full it replaces the older. Stored inputs are compared in full
 * before a layout is handed out, so two inputs sharing a digest cost a miss, not a wrong layout.
 */
#include "kit/ui/TextLayoutCache.hpp"

#include "kit/ui/Node.hpp"

#include <algorithm>
#include <bit>

namespace kit {

std::uint64_t shapingDigest(const std::string& text, const TextStyle& style, std::optional<double> maxWidth,
                            std::optional<double> maxHeight)
{
    std::uint64_t h = hashString(text);
    auto add = [&h](double v) { h = hashCombine(h, std::bit_cast<std::uint64_t>(v)); };
    add(style.font.size);
    add(double(style.font.weight));
    add(double(style.font.design));
    h = hashCombine(h, hashString(style.font.family));
    add(style.font.monospacedDigits ? 1 : 0);
    add(style.tracking);
    add(style.lineSpacing);
    // An unset limit is hashed as -1, as are unset bounds below, so each value still takes its
    // place in the sequence.
    add(style.lineLimit.value_or(-1));
    add(style.minimumLines);
    add(style.minimumScaleFactor);
    add(double(style.alignment));
    add(style.underline ? 1 : 0);
    add(maxWidth.value_or(-1));
    add(maxHeight.value_or(-1));
    return h | 1; // never zero: zero means "not known"
}

// Capacity 2048 gives 1024 entries per generation; 0 or 1 still gives one, so a generation can
// always take an entry.
TextLayoutCache::TextLayoutCache(std::size_t capacity)
    : generationSize_(std::max<std::size_t>(1, capacity / 2))
{
}

std::shared_ptr<const TextLayout> TextLayoutCache::find(const std::string& text, const TextStyle& style,
                                                        std::optional<double> maxWidth,
                                                        std::optional<double> maxHeight)
{
    const std::uint64_t digest = shapingDigest(text, style, maxWidth, maxHeight);
    std::lock_guard lock(mutex_);
    if (auto it = newer_.find(digest); it != newer_.end())
        return it->second.matches(text, style, maxWidth, maxHeight) ? it->second.layout : nullptr;
    auto it = older_.find(digest);
    if (it == older_.end() || !it->second.matches(text, style, maxWidth, maxHeight))
        return nullptr;
    // Used again: it moves to the newer generation and outlives the next turn.
    Entry entry = std::move(it->second);
    // Erased before `add`, which may replace the whole older map and leave `it` dangling.
    older_.erase(it);
    auto layout = entry.layout;
    add(digest, std::move(entry));
    return layout;
}

void TextLayoutCache::insert(const std::string& text, const TextStyle& style, std::optional<double> maxWidth,
                             std::optional<double> maxHeight, std::shared_ptr<const TextLayout> layout)
{
    const std::uint64_t digest = shapingDigest(text, style, maxWidth, maxHeight);
    std::lock_guard lock(mutex_);
    // Keeps a digest in one generation at a time, so `find` may stop at the newer map and `size`
    // counts no entry twice.
    older_.erase(digest);
    add(digest, Entry{text, style, maxWidth, maxHeight, std::move(layout)});
}

void TextLayoutCache::add(std::uint64_t digest, Entry entry)
{
    // Replacing a digest already in the newer map doesn't grow it, so that never turns the
    // generations. Callers hold the mutex.
    if (newer_.size() >= generationSize_ && !newer_.count(digest)) {
        older_ = std::move(newer_);
        newer_.clear();
    }
    newer_.insert_or_assign(digest, std::move(entry));
}

std::size_t TextLayoutCache::size() const
{
    std::lock_guard lock(mutex_);
    return newer_.size() + older_.size();
}

void TextLayoutCache::clear()
{
    // Swapped out under the lock and freed after it: a layout's last reference may be a long free.
    Generation newer, older;
    {
        std::lock_guard lock(mutex_);
        newer.swap(newer_);
        older.swap(older_);
    }
}

} // namespace kit

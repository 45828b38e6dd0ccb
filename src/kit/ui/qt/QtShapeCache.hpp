#pragma once

#include "kit/ui/Paint.hpp"
#include "kit/ui/Path.hpp"
#include "kit/ui/StrokeStyle.hpp"

#include <QImage>
#include <QPoint>
#include <QTransform>

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>

namespace kit::qt {

// Antialiased shapes a window draws the same way frame after frame (a tile's
// glyph, a symbol's strokes, a rounded background) kept as pictures: Qt
// rasterizes a small curved shape in tens of microseconds and copies its
// picture in a few. A shape is kept the second time it is drawn alike, so a
// moving one never fills the cache; what is kept is bounded in bytes and the
// least recently drawn goes first. The bound counts all a kept shape takes,
// not its pixels alone: a shape of a few pixels costs its description and
// bookkeeping many times over, and an animation that comes back to the same
// places (a satellite's orbit) keeps thousands of them.
class QtShapeCache {
  public:
    // A drawing: the shape (filled, or stroked when `stroke` is set), its
    // paint over `bounds`, and where it lands: the device transform's linear
    // part and the fraction of its translation (whole device pixels of
    // translation only move the picture).
    struct Shape {
        const Path& path;
        FillRule rule;
        const StrokeStyle* stroke;
        const Paint& paint;
        const Rect& bounds;
        std::array<double, 6> placement;
    };
    struct Picture {
        const QImage* image = nullptr;
        QPoint offset; // from the translation's whole pixels to the picture's corner
    };

    // Splits `t` into the whole device pixels of its translation and the
    // placement a Shape holds.
    static QPoint wholePixels(const QTransform& t);
    static std::array<double, 6> placementOf(const QTransform& t);

    explicit QtShapeCache(std::size_t budget = byteBudget) : budget_(budget) {}

    // The picture kept for `shape`, if any.
    Picture find(const Shape& shape);
    // Whether `shape` was asked for before without a picture: worth keeping now.
    bool seenBefore(const Shape& shape);
    // Keeps `image` (the shape alone on transparent, premultiplied) for `shape`. An image a painter drew
    // into holds that painter's engine (kilobytes) for as long as it lives: hand in one that has none.
    Picture keep(const Shape& shape, QImage image, QPoint offset);

    std::size_t size() const { return entries_.size(); }
    // What the kept shapes take: their pictures, descriptions and bookkeeping.
    std::size_t bytes() const { return bytes_; }
    std::size_t budget() const { return budget_; }
    static constexpr std::size_t byteBudget = 24u << 20;

  private:
    struct Entry {
        Path path;
        FillRule rule = FillRule::nonZero;
        std::optional<StrokeStyle> stroke;
        Paint paint;
        Rect bounds;
        std::array<double, 6> placement{};
        QImage image;
        QPoint offset;
        std::uint64_t used = 0;
        std::size_t cost = 0;
    };
    static std::uint64_t digestOf(const Shape& shape);
    static bool matches(const Entry& e, const Shape& shape);
    static std::size_t costOf(const Entry& e);
    void makeRoomFor(std::size_t bytes);

    std::unordered_map<std::uint64_t, Entry> entries_;
    // Digests asked for once, by their low bits: a moving shape overwrites
    // its slot each frame instead of growing anything.
    std::array<std::uint64_t, 1024> seen_{};
    std::size_t budget_;
    std::size_t bytes_ = 0;
    std::uint64_t clock_ = 0;
};

} // namespace kit::qt

#pragma once

#include "kit/ui/Canvas.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace kit {

// A canvas that paints nothing: it notes, for every drawing call, a digest of
// everything that decides its pixels (geometry, paint, transform, alpha, clip,
// the layers around it) and the window area it can touch, filed under the view
// that made it. Comparing two such recordings gives the damage: the old and new
// areas of the drawings that differ. A change inside a shadowed layer also
// damages the shadow's reach around it, as the shadow follows the coverage,
// unless it lies wholly inside an opaque fill drawn beneath it in that layer:
// there the coverage is whole before and after, so the shadow cannot change.
// Nor does it when the change and the shadow's reach around it lie inside a
// fill nearly opaque for how faint the shadow is: the shadow then moves by
// less than a level wherever it shows.
class DamageRecorder final : public Canvas {
  public:
    // Starts a recording; the previous finished one is what it is compared with.
    void begin();
    // The drawings between these calls belong to the view `key` (nested views
    // file theirs under their own key, and count towards this view's area).
    void enterElement(std::uint64_t key);
    void leaveElement();
    // Ends the recording and returns the damaged areas (window points, clipped
    // to `window`, a few disjoint rectangles). Everything on a first recording.
    std::vector<Rect> finish(const Rect& window);
    // The area everything view `key` drew in the last recording covers, its
    // views inside included; absent when it drew nothing.
    std::optional<Rect> drawnBounds(std::uint64_t key) const;
    // Whether, in the last recording, `region` (window points) lies wholly
    // inside an opaque fill that the shadowed layer of view `owner` draws
    // beneath everything else there, clear of its edge: the layer is opaque
    // over all of it, so the shadow shows nowhere in it.
    bool shadowHiddenIn(std::uint64_t owner, const Rect& region) const;

    void save() override;
    void restore() override;
    void concat(const Transform& t) override;
    void multiplyAlpha(double alpha) override;
    void clipRect(const Rect& r) override;
    void fill(const Path& path, const Paint& paint, const Rect& bounds, FillRule rule) override;
    void stroke(const Path& path, const StrokeStyle& style, const Paint& paint, const Rect& bounds) override;
    void drawText(const TextLayout& text, Point origin, const Paint& paint, const Rect& bounds) override;
    void drawImage(const Image& image, const Rect& dest, ImageSampling sampling) override;
    void beginLayer(const Rect& bounds) override;
    void endLayer(const LayerEffect& effect) override;
    void setCompositionMode(CompositionMode mode) override;

  private:
    struct State {
        Transform transform;
        double alpha = 1;
        std::optional<Rect> clip; // window points
        CompositionMode mode = CompositionMode::sourceOver;
    };
    struct Op {
        std::uint64_t id = 0;
        std::uint64_t digest = 0;
        Rect area;
        // The depth of a layer (1: the outermost) whose coverage this drawing
        // cannot change, for it lies inside an opaque fill drawn beneath it
        // there; that holds for the layers around that one too. 0: none.
        std::size_t steadyFrom = 0;
    };
    struct Layer {
        std::size_t firstOp = 0;
        Rect area;
        State outer;
        std::uint64_t transformDigest = 0;
        std::uint64_t serial = 0;
        std::size_t firstCover = 0;
        std::size_t firstFloor = 0;
        bool hasCover = false;
        // A drawing in another mode than source-over may lower the coverage
        // an opaque fill gave.
        bool cutsCoverage = false;
    };
    // The area a fill paints: its path, seen from window points.
    struct FilledArea {
        Path path;         // the fill's own coordinates
        Transform toLocal; // window points to the path's coordinates
        FillRule rule = FillRule::nonZero;
        bool covers(const Rect& windowArea) const;
    };
    // An opaque fill in a layer: where it covers, that layer's coverage is whole.
    struct Cover {
        std::uint64_t layer = 0; // serial of the layer drawn into
        std::uint64_t owner = 0; // the shadowed view whose layer it is, once known
        FilledArea area;
        std::optional<Rect> clip;
    };
    // A fill of at least `alpha` in a layer: whatever else is drawn there in
    // source-over, that layer's coverage stays at least `alpha` where it lies.
    // As the layers it is drawn in end, it is carried out to the layers
    // around them (through one mask at most).
    struct Floor {
        std::uint64_t layer = 0; // serial of the layer it now counts for
        double alpha = 0;
        Rect bounds; // window points, clip included
        FilledArea area;
        bool masked = false;
        FilledArea mask; // the mask of a layer it was carried out of
    };
    struct ElementFrame {
        std::uint64_t key = 0;
        std::uint64_t ordinal = 0;
        Rect area;
    };
    struct Drawn {
        std::uint64_t key = 0;
        Rect area;
    };

    void record(std::uint64_t payload, const Rect& localArea);
    std::uint64_t stateDigest() const;
    Rect clipped(const Rect& area) const;
    void noteArea(const Rect& area);
    std::uint64_t currentLayer() const { return layers_.empty() ? 0 : layers_.back().serial; }
    bool noteCover(const Path& path, const Paint& paint, FillRule rule);
    bool coveredIn(std::uint64_t layer, const Rect& area) const;
    void settleSteadiness(const Layer& ended, std::size_t depth, const LayerEffect& fx);
    bool noteFilledArea(FilledArea& into, const Path& path, FillRule rule) const;
    void noteFloor(const Path& path, const Paint& paint, FillRule rule);
    void carryFloorsOut(const Layer& ended, const LayerEffect& fx);
    void widenForShadow(const Layer& ended, std::size_t depth, const Shadow& shadow, double reach);
    // A blurred layer spreads each change inside it `reach` around, within the layer.
    void widenForBlur(const Layer& ended, std::size_t depth, double reach);

    State state_;
    std::vector<State> saved_;
    std::vector<Layer> layers_;
    // Kept sorted by id (key) once a recording ends; reused from frame to
    // frame, so a steady frame allocates nothing.
    std::vector<Op> ops_, previous_;
    std::vector<ElementFrame> elements_;
    std::vector<Drawn> drawn_;
    // Slots reused from frame to frame: only the first `coverCount_` are live.
    std::vector<Cover> covers_;
    std::size_t coverCount_ = 0;
    std::vector<Floor> floors_;
    std::size_t floorCount_ = 0;
    std::vector<std::size_t> floorsAround_; // scratch, reused
    std::uint64_t nextLayerSerial_ = 0;
    bool hasPrevious_ = false;
};

// How far a soft shadow reaches from the coverage that casts it (points): the
// blur spreads a point over one and a half radii, then the offset moves it.
double shadowReach(const Shadow& shadow);

// Whether the filled `path` covers every point of `r` (same coordinates),
// with no edge of it touching `r`. May say no when unsure.
bool pathCovers(const Path& path, const Rect& r, FillRule rule = FillRule::nonZero);

// Merges overlapping rectangles (and, past `limit`, everything) so a frame
// repaints a few areas, none twice.
std::vector<Rect> coalesceDamage(std::vector<Rect> rects, std::size_t limit = 8);

} // namespace kit

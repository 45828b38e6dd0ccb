#pragma once

// The planet as a frame draws it: the extent of the sea's sphere in a picture, followed from the frame's
// view-projection and the pixels it was drawn at through each step that scales the picture on its way to
// the window. A round planet has equal axes; a frame whose projection was made for another shape than the
// pixels it lands in, or a step that stretches the picture, gives unequal ones.
#include "kit/simd/Simd.hpp"

#include <optional>

namespace velmora {

struct DrawnPlanet {
    double width = 0;  ///< the silhouette's horizontal extent, in the picture's pixels
    double height = 0; ///< and its vertical extent
    double pictureWidth = 0;
    double pictureHeight = 0;
    double drawableWidth = 0; ///< the pixels the frame was drawn at
    double drawableHeight = 0;

    /// Width over height: 1 for a round planet.
    double ratio() const { return height > 0 ? width / height : 0; }

    /// The unit sphere of `model` (the sea's surface) drawn through `viewProjection` into a drawable of
    /// `width` × `height` pixels; none when the sphere does not lie wholly in front of the eye (its outline
    /// is then no closed curve) or the numbers are not finite.
    static std::optional<DrawnPlanet> of(const kit::Float4x4& viewProjection, const kit::Float4x4& model,
                                         double width, double height);

    /// The same planet once its picture is shown at `width` × `height` pixels the way the world's pictures
    /// are: the picture's middle cut to the target's shape (all of it when the shapes agree to within a
    /// pixel), then scaled to fill the target.
    DrawnPlanet filling(double width, double height) const;
};

} // namespace velmora

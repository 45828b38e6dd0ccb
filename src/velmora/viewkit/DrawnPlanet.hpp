#pragma once

// The planet as a frame draws it, in the pixels of a picture that shows it, followed from the frame's
// view-projection and the pixels it was drawn at through each step that scales the picture on its way to
// the window. Two outlines: the sea's sphere where it lies, and the same sphere moved to the middle of the
// view. The second is round exactly when the picture shows the world at its proportions: a frame whose
// projection was made for another shape than the pixels it lands in, or a step that stretches the picture,
// makes it an ellipse. The first is what the picture shows, which perspective legitimately widens for a
// planet off the middle and leaves open for a close-up whose planet reaches past the eye.
#include "kit/simd/Simd.hpp"

#include <optional>

namespace velmora {

struct DrawnPlanet {
    struct Axes {
        double width = 0;  ///< the outline's horizontal extent, in the picture's pixels
        double height = 0; ///< and its vertical extent
        double ratio() const { return height > 0 ? width / height : 0; }
    };
    /// The planet's outline where it lies; none for a close-up, whose outline is no closed curve.
    std::optional<Axes> outline;
    /// The outline of the same planet at the same distance in the middle of the view: round when the
    /// picture keeps the world's proportions.
    Axes centred;
    double pictureWidth = 0;
    double pictureHeight = 0;
    double drawableWidth = 0; ///< the pixels the frame was drawn at
    double drawableHeight = 0;

    /// The unit sphere of `model` (the sea's surface) drawn through `viewProjection` into a drawable of
    /// `width` × `height` pixels; none when the eye lies inside the sphere or the numbers are not finite.
    static std::optional<DrawnPlanet> of(const kit::Float4x4& viewProjection, const kit::Float4x4& model,
                                         double width, double height);

    /// The same planet once its picture is shown at `width` × `height` pixels the way the world's pictures
    /// are: the picture's middle cut to the target's shape (all of it when the shapes agree to within a
    /// pixel), then scaled to fill the target.
    DrawnPlanet filling(double width, double height) const;
};

} // namespace velmora

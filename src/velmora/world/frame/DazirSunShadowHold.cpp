#include "velmora/world/frame/DazirSunShadowHold.hpp"

#include <cmath>

namespace velmora {

bool DazirSunShadowHold::hold(DazirUniforms& u)
{
    const kit::Float3 sun{u.sun.x, u.sun.y, u.sun.z};
    const bool turned = !held_ || !(kit::dot(sun, sun_) >= std::cos(sunStep));
    if (turned) {
        sun_ = sun;
        light_ = u.lightViewProjection;
        held_ = true;
    }
    u.lightViewProjection = light_;
    const bool redraw = turned || !drawn_ || !(u.model == model_);
    if (redraw) {
        model_ = u.model;
        drawn_ = true;
        ++landDraws_;
    }
    return redraw;
}

} // namespace velmora

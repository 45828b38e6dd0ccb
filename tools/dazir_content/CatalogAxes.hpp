#pragma once

#include "kit/simd/Simd.hpp"

#include <cmath>

namespace dazir_content {

// Linear axes of one solid of a catalog model in asset space: its local x, y and z. They are usually
// right-handed and unit, but may be scaled to squash a solid (a ring flattened into a band).
struct CatalogAxes {
    kit::Float3 x{1, 0, 0};
    kit::Float3 y{0, 1, 0};
    kit::Float3 z{0, 0, 1};

    // Axes whose z runs along `direction`; x stays as close to asset x (or y) as it can.
    static CatalogAxes along(kit::Float3 direction)
    {
        CatalogAxes axes;
        axes.z = kit::normalize(direction);
        const kit::Float3 reference = std::abs(axes.z.x) < 0.9f ? kit::Float3{1, 0, 0} : kit::Float3{0, 1, 0};
        axes.x = kit::normalize(reference - axes.z * kit::dot(axes.z, reference));
        axes.y = kit::cross(axes.z, axes.x);
        return axes;
    }

    // These axes turned by `angle` about the asset-space `axis` (right-handed).
    CatalogAxes turned(kit::Float3 axis, float angle) const
    {
        const kit::Quatf q = kit::rotation(kit::normalize(axis), angle);
        return {kit::rotate(q, x), kit::rotate(q, y), kit::rotate(q, z)};
    }

    kit::Float3 apply(kit::Float3 local) const { return x * local.x + y * local.y + z * local.z; }
};

} // namespace dazir_content

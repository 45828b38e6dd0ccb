#pragma once

#include "kit/foundation/Uuid.hpp"
#include "tessavin/keepsake/KeepsakeScene.hpp"

#include <functional>

namespace velmora {

/// The world's side of keepsakes as the keepsake controller reaches it: the scene it shows, a visit of
/// the camera, and the word that a keepsake's arrival has been presented. Main thread only.
class KeepsakeWorldFeed {
  public:
    virtual ~KeepsakeWorldFeed() = default;
    virtual void sendKeepsakes(const tessavin::KeepsakeScene& scene) = 0;
    /// True when a renderer started the visit.
    virtual bool showKeepsake(const kit::UUID& id) = 0;
    /// Replaces whoever heard of presented arrivals before.
    virtual void setKeepsakePresented(std::function<void(const kit::UUID&)> handler) = 0;
};

} // namespace velmora

#pragma once

#include "kit/foundation/Date.hpp"
#include "tessavin/ecosystem/WorldEcosystemState.hpp"
#include "tessavin/records/SessionSnapshot.hpp"

namespace velmora {

/// The model's one way to the renderers: it pushes world state here and never calls a renderer. This
/// base is the inert stand-in until the renderer's feed exists.
class WorldStateFeed {
  public:
    virtual ~WorldStateFeed() = default;

    virtual void send(const tessavin::WorldEcosystemState& /*state*/) {}
    virtual void sendEcho(const tessavin::SessionSnapshot& /*snapshot*/) {}
    virtual void sendGrowth(const tessavin::SessionSnapshot& /*snapshot*/, bool /*enabled*/) {}
    virtual void reviewSheet(bool /*open*/) {}
    virtual void reviewSaved(kit::Date /*at*/) {}
};

} // namespace velmora

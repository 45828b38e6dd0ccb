#pragma once

#include "velmora/planetcard/MenuPlanetCard.hpp"
#include "velmora/viewkit/MainWorldView.hpp"

#include <functional>
#include <memory>

namespace velmora {

class AppModel;
class DazirRenderer;

// Where the tray's planet card gets the live world from: the newest climate and scene the main window's
// renderer reported (kept in the world's menu context) and the model's switches.
namespace MenuPlanetCardFeed {

// Hands the renderer's scene captures to `context`, newest first; a renderer that already reports its
// captures somewhere keeps that. Cheap to call on every frame, so a renderer made later is joined too.
void join(DazirRenderer& renderer, const std::shared_ptr<MainWorldView::MenuContext>& context);

// The card's inputs read from `model` (held weakly: once it is gone the card is asleep and still) and
// `context`; the desktop's reduce-motion and Low Power switches come from the two functions.
MenuPlanetCard::Inputs inputs(const std::shared_ptr<AppModel>& model,
                              std::shared_ptr<const MainWorldView::MenuContext> context,
                              std::function<bool()> systemReducesMotion, std::function<bool()> lowPowerMode);

// Builds the card's height map from the shipped world mesh; the builder keeps its own loader alive for as
// long as a build runs.
MenuPlanetCard::TerrainBuilder shippedTerrain();

// The part of the world's climate the card draws.
MenuPlanetCard::Climate climate(const tessavin::WorldClimateState& state);

} // namespace MenuPlanetCardFeed

} // namespace velmora

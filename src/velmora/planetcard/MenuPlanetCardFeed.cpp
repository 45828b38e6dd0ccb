/*
 * Wires the renderer and the app model to the planet card through callbacks. Scene captures flow
 * from the renderer into the menu context, and the card later pulls them, along with climate and
 * switches, through closures that read the current value on each call. The input closures hold the
 * model weakly and do not prolong its life, while those that read the context share ownership of
 * it.
 */
#include "velmora/planetcard/MenuPlanetCardFeed.hpp"

#include "velmora/app/AppModel.hpp"
#include "velmora/world/core/DazirAssetLoader.hpp"
#include "velmora/world/frame/DazirRenderer.hpp"

namespace velmora::MenuPlanetCardFeed {

void join(DazirRenderer& renderer, const std::shared_ptr<MainWorldView::MenuContext>& context)
{
    // A callback set earlier stays, so calling again after the first join changes nothing, even
    // with a different context.
    if (renderer.onMenuSceneContext || !context) {
        return;
    }
    // Held weakly so the renderer does not keep the context alive; captures that arrive once it is
    // gone are dropped.
    renderer.onMenuSceneContext = [held = std::weak_ptr(context)](const MenuPlanetSceneSnapshot& scene) {
        if (const auto live = held.lock()) {
            MainWorldView::offerMenuScene(live->latestMenuScene, scene);
        }
    };
}

MenuPlanetCard::Inputs inputs(const std::shared_ptr<AppModel>& model,
                              std::shared_ptr<const MainWorldView::MenuContext> context,
                              std::function<bool()> systemReducesMotion, std::function<bool()> lowPowerMode)
{
    const std::weak_ptr<AppModel> weak = model;
    MenuPlanetCard::Inputs in;
    in.isSystemAwake = [weak] {
        const auto m = weak.lock();
        return m && m->isSystemAwake.get();
    };
    // A missing model reads as exiting here but as not awake above: each fallback is the value
    // that keeps the card still.
    in.isPreparingToExit = [weak] {
        const auto m = weak.lock();
        return !m || m->isPreparingToExit.get();
    };
    in.reducedMotion = [weak, system = std::move(systemReducesMotion)] {
        const auto m = weak.lock();
        return !m || m->reducedMotion.get() || (system && system());
    };
    in.lowPowerMode = [low = std::move(lowPowerMode)] { return low && low(); };
    in.latestClimate = [context]() -> std::optional<MenuPlanetCard::Climate> {
        if (!context || !context->latestMenuClimate) {
            return std::nullopt;
        }
        return climate(*context->latestMenuClimate);
    };
    in.worldCloudAmount = [weak] {
        const auto m = weak.lock();
        return m ? m->worldCloudAmount.get() : 1.0;
    };
    in.latestScene = [context]() -> std::optional<MenuPlanetSceneSnapshot> {
        return context ? context->latestMenuScene : std::nullopt;
    };
    in.isResting = [weak] {
        const auto m = weak.lock();
        return m && m->snapshot.get().phase == tessavin::SessionPhase::resting;
    };
    return in;
}

MenuPlanetCard::TerrainBuilder shippedTerrain()
{
    // Made once per builder, so repeated builds share one loader.
    auto loader = std::make_shared<DazirAssetLoader>(DazirAssetSearch::process(false));
    return [loader](std::stop_token stop) {
        return MenuPlanetTerrain::make(MenuPlanetCard::mapWidth, MenuPlanetCard::mapHeight,
                                       MenuPlanetTerrain::Source::process(*loader), stop);
    };
}

MenuPlanetCard::Climate climate(const tessavin::WorldClimateState& state)
{
    // Only the sun's vertical component is passed on, not its full direction.
    return {state.sunDirection.y, state.rain, state.snow, state.cloudCoverage};
}

} // namespace velmora::MenuPlanetCardFeed

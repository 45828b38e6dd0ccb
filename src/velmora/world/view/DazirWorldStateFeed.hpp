#pragma once

#include "kit/foundation/Uuid.hpp"
#include "tessavin/keepsake/KeepsakeScene.hpp"
#include "tessavin/world/WorldEchoScene.hpp"
#include "tessavin/world/WorldGrowthScene.hpp"
#include "velmora/values/WorldStateFeed.hpp"
#include "velmora/world/keepsake/KeepsakeWorldFeed.hpp"
#include "velmora/world/echo/DazirEchoGlow.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

namespace velmora {

class DazirRenderer;

// The one road from the application model to the ocean renderers: it forwards each change to every live
// renderer and keeps the latest value of each input, so a renderer that attaches later starts up to date.
// Renderers are held weakly (a renderer that ends drops out by itself); the feed never keeps one alive.
// Made through `make` because the callback it installs in renderers holds the feed weakly. Main thread only.
class DazirWorldStateFeed final : public WorldStateFeed,
                                  public KeepsakeWorldFeed,
                                  public std::enable_shared_from_this<DazirWorldStateFeed> {
  public:
    static std::shared_ptr<DazirWorldStateFeed> make();

    // Adds the renderer once and replays the latest state into it.
    void attach(const std::shared_ptr<DazirRenderer>& renderer);

    void send(const tessavin::WorldEcosystemState& state) override;
    void sendEcho(const tessavin::SessionSnapshot& snapshot) override;
    void sendGrowth(const tessavin::SessionSnapshot& snapshot, bool enabled) override;
    void reviewSheet(bool open) override;
    void reviewSaved(kit::Date at) override;
    void sendKeepsakes(const tessavin::KeepsakeScene& scene) override;
    // Flies every eligible renderer's camera to the keepsake; true when at least one started a visit.
    bool showKeepsake(const kit::UUID& id) override;
    void setKeepsakePresented(std::function<void(const kit::UUID&)> handler) override;

    // Installed by the keepsake controller; called when a renderer has shown an arriving keepsake.
    std::function<void(const kit::UUID&)> onKeepsakePresented;

    const std::optional<tessavin::WorldEcosystemState>& latest() const { return latest_; }
    const tessavin::WorldEchoScene& echo() const { return echo_; }
    const DazirEchoGlow& echoGlow() const { return echoGlow_; }
    const tessavin::KeepsakeScene& keepsakes() const { return keepsakes_; }
    const std::optional<tessavin::WorldGrowthScene>& growth() const { return growth_; }
    // The renderers still alive, in attach order.
    std::vector<std::shared_ptr<DazirRenderer>> liveRenderers();

  private:
    DazirWorldStateFeed() = default;

    std::vector<std::weak_ptr<DazirRenderer>> renderers_;
    std::optional<tessavin::WorldEcosystemState> latest_;
    tessavin::WorldEchoScene echo_;
    DazirEchoGlow echoGlow_;
    tessavin::KeepsakeScene keepsakes_;
    std::optional<tessavin::WorldGrowthScene> growth_;
    // What every renderer of the feed has presented, so each arrival plays in one of them only.
    std::shared_ptr<std::unordered_set<kit::UUID>> presentedKeepsakes_ =
        std::make_shared<std::unordered_set<kit::UUID>>();
};

} // namespace velmora

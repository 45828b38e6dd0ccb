#pragma once

#include "velmora/world/menuplanet/MenuPlanetLegacyObjects.hpp"

#include <atomic>
#include <functional>
#include <span>
#include <thread>
#include <vector>

namespace velmora {

// The legacy object list read on a thread of its own: reading it means reading the world mesh too and
// hashing every byte of it, which a frame on the main thread must never wait for. Until the read has
// finished the list is empty, as a refused one is, and the planet card shows catalog objects only.
class MenuPlanetLegacyObjectsLoad {
  public:
    using Records = std::vector<MenuPlanetLegacyObjects::Record>;

    // Starts `read` at once on a thread of its own.
    explicit MenuPlanetLegacyObjectsLoad(std::function<Records()> read);
    // Waits for the read: nothing it uses goes away under it.
    ~MenuPlanetLegacyObjectsLoad();
    MenuPlanetLegacyObjectsLoad(const MenuPlanetLegacyObjectsLoad&) = delete;
    MenuPlanetLegacyObjectsLoad& operator=(const MenuPlanetLegacyObjectsLoad&) = delete;

    // Whether the read has finished. Never waits.
    bool finished() const { return finished_.load(std::memory_order_acquire); }
    // The records once the read has finished; empty before. Never waits. Safe from any thread.
    std::span<const MenuPlanetLegacyObjects::Record> records() const;

  private:
    Records records_;
    std::atomic<bool> finished_{false};
    // Last: it starts once the members it writes exist.
    std::thread reader_;
};

} // namespace velmora

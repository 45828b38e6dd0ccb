#include "velmora/world/menuplanet/MenuPlanetLegacyObjectsLoad.hpp"

namespace velmora {

MenuPlanetLegacyObjectsLoad::MenuPlanetLegacyObjectsLoad(std::function<Records()> read)
    : reader_([this, read = std::move(read)] {
          Records records;
          try {
              records = read();
          } catch (...) { // a failed read leaves the list empty, as a refused one does
          }
          records_ = std::move(records);
          finished_.store(true, std::memory_order_release);
      })
{
}

MenuPlanetLegacyObjectsLoad::~MenuPlanetLegacyObjectsLoad()
{
    reader_.join();
}

std::span<const MenuPlanetLegacyObjects::Record> MenuPlanetLegacyObjectsLoad::records() const
{
    if (!finished()) {
        return {};
    }
    return records_;
}

} // namespace velmora

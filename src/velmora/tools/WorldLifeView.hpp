#pragma once

#include "kit/ui/View.hpp"
#include "tessavin/ecosystem/WorldEcosystemState.hpp"
#include "velmora/tools/LifePageRow.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

class AppModel;
class LifeNoteFlag;
struct CatalogManifest;

/// The life page as the tools panel shows it: the settled species from the model's world, named from the
/// world catalog in the interface language, the one-visit growth note for seas older than the current rules,
/// and the volcano line while the island volcano is awake.
struct WorldLifeView {
    AppModel* model = nullptr;
    const CatalogManifest* catalog = nullptr;
    std::shared_ptr<LifeNoteFlag> note;
    std::function<bool()> islandVolcanoExists;

    /// The catalog's numbers with their names in `language` ("en": English, otherwise Chinese).
    static std::map<std::int64_t, std::string> names(const CatalogManifest* catalog,
                                                     const std::string& language);
    /// The settlements newest first; a number the catalog does not name shows as at least two digits.
    static std::vector<LifePageRow> rows(const tessavin::WorldEcosystemState& world,
                                         const std::map<std::int64_t, std::string>& names);

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora

/*
 * Turns the model's settlements into rows for the life page and decides about its growth note and
 * volcano line. On each pass the body builds a number-to-name table from the manifest, maps the
 * settlements through it and fills the page; the note is handled later, when the page appears.
 */
#include "velmora/tools/WorldLifeView.hpp"

#include "kit/ui/Component.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/tools/LifeNoteFlag.hpp"
#include "velmora/tools/LifePage.hpp"
#include "velmora/ui/DazirTheme.hpp"
#include "velmora/world/catalog/CatalogManifest.hpp"

#include <cstdio>

namespace velmora {

std::map<std::int64_t, std::string> WorldLifeView::names(const CatalogManifest* catalog,
                                                         const std::string& language)
{
    std::map<std::int64_t, std::string> named;
    if (!catalog) {
        return named;
    }
    // A repeated number keeps its first name.
    for (const CatalogAsset& asset : catalog->assets) {
        named.emplace(asset.number, language == "en" ? asset.nameEn : asset.name);
    }
    return named;
}

// Walks the settlements backwards, so the last one stored comes first. With a missing manifest the
// name table is empty and the rows show numbers, 7 as "07".
std::vector<LifePageRow> WorldLifeView::rows(const tessavin::WorldEcosystemState& world,
                                             const std::map<std::int64_t, std::string>& names)
{
    std::vector<LifePageRow> made;
    made.reserve(world.settlements.size());
    for (auto it = world.settlements.rbegin(); it != world.settlements.rend(); ++it) {
        std::string name;
        if (const auto found = names.find(it->assetNumber); found != names.end()) {
            name = found->second;
        } else {
            char digits[32];
            std::snprintf(digits, sizeof digits, "%02lld", static_cast<long long>(it->assetNumber));
            name = digits;
        }
        made.push_back({it->assetNumber, std::move(name), it->cause});
    }
    return made;
}

kit::View WorldLifeView::body() const
{
    const WorldLifeView view = *this;
    return kit::Component("WorldLifeView", [view](kit::ViewContext& context) {
        auto showsGrowthNote = context.state<bool>("showsGrowthNote", false);
        const tessavin::WorldEcosystemState& world = view.model->ecosystem.get();
        // The callback is tested before the call, since calling an empty std::function throws. The
        // volcano line needs both this answer and a volcano in the world state.
        const bool volcanoExists = view.islandVolcanoExists && view.islandVolcanoExists();
        LifePage page{rows(world, names(view.catalog, L10n::resolvedLanguage())), showsGrowthNote.get(),
                      volcanoExists && world.volcano.has_value()};
        AppModel* model = view.model;
        const auto note = view.note;
        return kit::View(page)
            .background(kit::Shape::rectangle(), DazirTheme::ink())
            .onAppear([model, note, showsGrowthNote] {
                // The model is read again at appearance. A missing note or one already shown ends
                // here; otherwise it is displayed and marked at once, so a later appearance does
                // not raise it again.
                if (!model->ecosystem.get().predatesSuccession() || !note || note->shown()) {
                    return;
                }
                showsGrowthNote.set(true);
                note->markShown();
            });
    });
}

} // namespace velmora

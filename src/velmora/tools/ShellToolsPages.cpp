/*
 * Builds each detail page from the model and, where needed, the panel's services, choosing the
 * catalogue in one place for both pages that use it.
 */
#include "velmora/tools/ShellToolsPages.hpp"

#include "kit/ui/Stack.hpp"
#include "velmora/tools/WorldAtmosphereControls.hpp"
#include "velmora/tools/WorldCatalogControls.hpp"
#include "velmora/tools/WorldLifeView.hpp"
#include "velmora/world/catalog/CatalogManifest.hpp"

namespace velmora::ShellToolsPages {

namespace {

// A supplied function decides alone, even if it returns null; the shared manifest is used only
// without one. Callers may thus receive null, and they do not own the result.
const CatalogManifest* catalogOf(const ShellToolsServices& services)
{
    if (services.catalog) {
        return services.catalog();
    }
    const auto& shared = CatalogManifest::shared();
    return shared ? &*shared : nullptr;
}

} // namespace

kit::View atmosphere(AppModel& model)
{
    return WorldAtmosphereControls{&model};
}

kit::View life(AppModel& model, const ShellToolsServices& services)
{
    return WorldLifeView{&model, catalogOf(services), services.lifeNote, services.islandVolcanoExists};
}

kit::View catalog(AppModel& model, const ShellToolsServices& services)
{
    return WorldCatalogControls{&model, catalogOf(services)};
}

} // namespace velmora::ShellToolsPages

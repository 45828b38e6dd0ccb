/*
 * Filters the world catalogue and changes the model's catalogue settings for visiting a site,
 * inspecting an asset or returning to the planet. Each action is a series of single-field
 * assignments, so observers can see the states in between and the order matters. A scenic site and
 * an inspected asset exclude each other: visit clears the selection, while step and select set the
 * site to 0.
 */
#include "velmora/tools/WorldCatalogControls.hpp"

#include "kit/foundation/UnicodeText.hpp"
#include "velmora/app/AppModel.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/world/catalog/CatalogManifest.hpp"

namespace velmora {

namespace {

// One field of the model's catalog settings, assigned on its own so each is a change of the published value.
template <class T> void assign(AppModel& model, T WorldCatalogSettings::*field, T value)
{
    // Reads the current settings afresh each time, so consecutive calls build on one another
    // instead of restoring an older copy.
    WorldCatalogSettings now = model.worldCatalog.get();
    now.*field = value;
    model.worldCatalog = now;
}

// Both sides are lowercased, so letter case does not matter.
bool contains(const std::string& text, const std::string& query)
{
    return kit::lowercased(text).find(kit::lowercased(query)) != std::string::npos;
}

} // namespace

std::string WorldCatalogControls::text(const char* chinese, const char* english)
{
    // Any resolved language other than exactly "en" gets the Chinese text.
    return L10n::resolvedLanguage() == "en" ? english : chinese;
}

// Returns copies in catalogue order; a null catalogue gives an empty list. Zone and query must
// both match, and an empty query matches everything.
std::vector<CatalogAsset> WorldCatalogControls::filtered(const CatalogManifest* catalog,
                                                         const std::string& zone, const std::string& query)
{
    std::vector<CatalogAsset> shown;
    if (!catalog) {
        return shown;
    }
    for (const CatalogAsset& asset : catalog->assets) {
        const bool inZone = zone == "all" || asset.zone == zone;
        // A number matches only as its exact decimal text: "07" finds nothing by number.
        const bool found = query.empty() || contains(asset.name, query) || contains(asset.nameEn, query) ||
                           std::to_string(asset.number) == query;
        if (inZone && found) {
            shown.push_back(asset);
        }
    }
    return shown;
}

void WorldCatalogControls::visit(std::int64_t site) const
{
    // Zone and selection are reset along with the view settings, and leaveSite does not bring them
    // back.
    AppModel& m = *model;
    assign(m, &WorldCatalogSettings::enabled, true);
    assign(m, &WorldCatalogSettings::zone, std::string("all"));
    assign(m, &WorldCatalogSettings::selected, std::int64_t{0});
    assign(m, &WorldCatalogSettings::inspect, false);
    assign(m, &WorldCatalogSettings::isolate, false);
    assign(m, &WorldCatalogSettings::scenicSite, site);
    assign(m, &WorldCatalogSettings::inspectionDistance, 1.0f);
    assign(m, &WorldCatalogSettings::inspectionAngle, 0.4f);
}

void WorldCatalogControls::leaveSite() const
{
    assign(*model, &WorldCatalogSettings::scenicSite, std::int64_t{0});
    assign(*model, &WorldCatalogSettings::enabled, false);
}

void WorldCatalogControls::step(int delta, const std::string& query) const
{
    AppModel& m = *model;
    // A snapshot from before any change, so the later test of inspect sees the state the user was
    // in.
    const WorldCatalogSettings now = m.worldCatalog.get();
    std::vector<CatalogAsset> entries = filtered(catalog, now.zone, query);
    // When the filter matches nothing, stepping walks the whole catalogue instead of stopping.
    if (entries.empty() && catalog) {
        entries = catalog->assets;
    }
    if (entries.empty()) {
        return;
    }
    const long count = long(entries.size());
    // A selection missing from the list counts as the first entry, so a step of +1 lands on the
    // second.
    long position = 0;
    for (long i = 0; i < count; ++i) {
        if (entries[std::size_t(i)].number == now.selected) {
            position = i;
            break;
        }
    }
    // Isolation is switched on only when inspection begins; while already inspecting, the user's
    // choice is kept.
    if (!now.inspect) {
        assign(m, &WorldCatalogSettings::isolate, true);
    }
    // C++ remainders can be negative, hence the added count: with 5 entries, going back from 0
    // gives (-1 + 5) % 5 = 4.
    const long next = ((position + delta) % count + count) % count;
    assign(m, &WorldCatalogSettings::selected, entries[std::size_t(next)].number);
    assign(m, &WorldCatalogSettings::inspect, true);
    assign(m, &WorldCatalogSettings::enabled, true);
    assign(m, &WorldCatalogSettings::scenicSite, std::int64_t{0});
}

void WorldCatalogControls::select(std::int64_t number) const
{
    AppModel& m = *model;
    assign(m, &WorldCatalogSettings::scenicSite, std::int64_t{0});
    // Must be tested before inspect is set below, or isolation would never be switched on.
    if (!m.worldCatalog.get().inspect) {
        assign(m, &WorldCatalogSettings::isolate, true);
    }
    assign(m, &WorldCatalogSettings::selected, number);
    assign(m, &WorldCatalogSettings::enabled, true);
    assign(m, &WorldCatalogSettings::inspect, true);
}

void WorldCatalogControls::backToPlanet() const
{
    // The zone and selected number are left alone, so the next step continues from the same asset.
    AppModel& m = *model;
    assign(m, &WorldCatalogSettings::inspect, false);
    assign(m, &WorldCatalogSettings::isolate, false);
    assign(m, &WorldCatalogSettings::scenicSite, std::int64_t{0});
    assign(m, &WorldCatalogSettings::enabled, false);
}

void WorldCatalogControls::stepTime() const
{
    AppModel& m = *model;
    // Pauses first, then advances by a twelfth; twelve presses add about 1 to the offset.
    assign(m, &WorldCatalogSettings::paused, true);
    assign(m, &WorldCatalogSettings::timeOffset, m.worldCatalog.get().timeOffset + 1.0f / 12.0f);
}

} // namespace velmora

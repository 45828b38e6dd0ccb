#pragma once

#include "kit/ui/View.hpp"
#include "velmora/world/catalog/CatalogAsset.hpp"

#include <string>
#include <vector>

namespace velmora {

class AppModel;
struct CatalogManifest;

/// The developers' page for the world catalog: the full display, the habitat filter and search, inspecting
/// and stepping through entries, the two scenic sites, motion, detail, drift and water light, and the volcano
/// preview. It writes only the model's catalog settings and the volcano counter, never a record or a
/// preference; it carries its own Chinese and English texts.
struct WorldCatalogControls {
    AppModel* model = nullptr;
    const CatalogManifest* catalog = nullptr;

    /// The entries the list shows for a habitat and a search text, in manifest order.
    static std::vector<CatalogAsset> filtered(const CatalogManifest* catalog, const std::string& zone,
                                              const std::string& query);
    /// The page's own text in the interface language.
    static std::string text(const char* chinese, const char* english);

    // The page's actions, each a sequence of single assignments through the model.
    void visit(std::int64_t site) const;
    void leaveSite() const;
    void step(int delta, const std::string& query) const;
    void select(std::int64_t number) const;
    void backToPlanet() const;
    void stepTime() const;

    kit::View body() const;
    operator kit::View() const { return body(); }

  private:
    kit::View page(const std::string& query, kit::Binding<std::string> queryBinding) const;
    kit::View list(const std::vector<CatalogAsset>& shown) const;
    kit::View inspection(const CatalogAsset& asset, const std::string& query) const;
    kit::View motionControls() const;
};

} // namespace velmora

/*
 * Supplies a matching slot table, flora manifest and mesh pack for growth tests, in memory or as
 * files in a folder. The constructor fills the three members so that their counts and ranges
 * agree. The byte methods encode the members afresh on each call, so a test can change one member
 * and then write files that carry the change. folderResources gives the lookup that finds such
 * files by name and extension.
 */
#pragma once

#include "velmora/world/catalog/CatalogPack.hpp"
#include "velmora/world/growth/DazirGrowthLayout.hpp"
#include "velmora/world/growth/GrowthFloraManifest.hpp"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// A small growth flora that keeps every rule: a tree, a flower and a butterfly, each with two levels of one
// triangle over nine vertices; one slot of two items and a meadow slot of one.
struct GrowthFiles {
    velmora::DazirGrowthLayout::Table table;
    velmora::GrowthFloraManifest manifest;
    velmora::CatalogPack pack;

    GrowthFiles()
    {
        for (int i = 0; i < 9; ++i) {
            velmora::CatalogVertex v{};
            // Positions stay inside the bounds given to each level below: x runs from 0 to 0.2 and
            // z is 0 or 0.5.
            v.position = {0.1f * static_cast<float>(i % 3), 0, 0.5f * static_cast<float>(i % 2), 1};
            v.normal = {0, 0, 1, 1};
            v.color = {0.3f, 0.6f, 0.3f, 1};
            pack.vertices.push_back(v);
        }
        // Eighteen indices: three species, two levels each, three indices a level. The second
        // level of a species reuses the first one's vertices in the opposite winding.
        pack.indices = {0, 1, 2, 0, 2, 1, 3, 4, 5, 3, 5, 4, 6, 7, 8, 6, 8, 7};
        manifest.vertices = 9;
        manifest.triangles = 6;
        const auto species = [](std::string id, std::string kind, std::int64_t first) {
            velmora::GrowthFloraManifest::Species s{std::move(id), std::move(kind), {}};
            // A species owns six indices from `first`. The daisy, at 6, has level 0 in 6 to 8 and
            // level 1 in 9 to 11. Changing the index list means changing these starts and the
            // triangle total too.
            s.lods.push_back({first, 3, 0, 9, {{-1, -1, 0}, {1, 1, 2}}});
            s.lods.push_back({first + 3, 3, 0, 9, {{-1, -1, 0}, {1, 1, 2}}});
            return s;
        };
        manifest.species = {species("oak", "tree", 0), species("daisy", "flower", 6),
                            species("blue", "butterfly", 12)};
        table.species = {"oak", "daisy"};
        // The first argument of item is a position in `table.species`, so 0 is the oak and 1 the
        // daisy.
        table.zones = {{"home",
                        {{0, "grove", {item(0, {0, 0, 1}), item(1, {0.01, 0, 1})}},
                         {1, "meadow", {item(1, {0, 0.02, 1})}}}}};
    }
    // Nine numbers: species, base point, the base scaled to unit length, 0.3 and the height.
    // `base` needs three components that are not all zero, since its length is a divisor. The base
    // {0, 0.02, 1} has length of about 1.0002 and so direction {0, 0.019996, 0.9998}.
    static std::vector<double> item(double species, std::vector<double> base, double height = 0.01)
    {
        const double length = std::sqrt(base[0] * base[0] + base[1] * base[1] + base[2] * base[2]);
        return {species,          base[0],          base[1], base[2], base[0] / length,
                base[1] / length, base[2] / length, 0.3,     height};
    }
    std::vector<std::uint8_t> tableBytes() const { return bytes(table.encoded()); }
    std::vector<std::uint8_t> manifestBytes() const { return bytes(manifest.encoded()); }
    std::vector<std::uint8_t> packBytes() const { return pack.encoded(); }
    static std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

    // Writes the three files into `folder`; `packSize`, when given, makes the pack that long (sparse).
    void write(const std::filesystem::path& folder, std::optional<std::uintmax_t> packSize = std::nullopt,
               std::optional<std::vector<std::uint8_t>> pack = std::nullopt) const
    {
        std::filesystem::create_directories(folder);
        put(folder / "growth-slots-v1.json", tableBytes());
        put(folder / "growth-flora.json", manifestBytes());
        // The parameter hides the member of the same name; packBytes still encodes the member.
        put(folder / "growth-flora.oceanassets", pack.value_or(packBytes()));
        // Resized after the write, so the pack's leading bytes survive: a larger size adds zeros
        // at the end and a smaller one cuts it off.
        if (packSize) {
            std::filesystem::resize_file(folder / "growth-flora.oceanassets", *packSize);
        }
    }
    static void put(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

// As the asset loader finds resources in one folder: a missing file has no location.
inline auto folderResources(const std::filesystem::path& folder)
{
    // The folder is captured by value, so the lookup may outlive the argument. The disk is checked
    // on each call, so files written or removed later are noticed.
    return [folder](std::string_view name, std::string_view ext) -> std::optional<std::filesystem::path> {
        const auto file = folder / (std::string(name) + "." + std::string(ext));
        if (!std::filesystem::exists(file)) {
            return std::nullopt;
        }
        return file;
    };
}

} // namespace testing_support

/*
 * Turns a fixed table of offsets into scaled copies of catalog assets, and turns a list of assets
 * into a flat array of point lights. The copies get new ids, anchors, scales and headings, while
 * their other fields come from the first source asset with a matching number. The light list
 * filters assets by the settings, places each glow with the asset's pose matrix, and writes pairs
 * of records behind a count header. Poses come from a hook when it supplies one and otherwise from
 * CatalogMotion::pose.
 */
#include "velmora/world/catalog/CatalogDrift.hpp"

#include "velmora/world/core/DazirMatrix.hpp"
#include "velmora/world/core/DazirTangentFrame.hpp"

#include <array>
#include <cmath>
#include <string>

namespace velmora::CatalogDrift {

namespace {

using kit::Float3;
using kit::Float4;

// The offsets are distances along the tangent frame at center(), on a unit sphere, applied before
// the sum is normalised back to a direction.
struct DriftRow {
    int number;
    float east;
    float north;
    float scale;
};

// Row order matters: the index goes into both the id and the heading, so inserting a row in the
// middle renames and turns the copies after it.
constexpr std::array<DriftRow, 18> driftTable = {{
    {2, -0.045f, -0.058f, 0.049f},
    {4, 0.065f, -0.035f, 0.026f},
    {12, -0.14f, 0.045f, 0.032f},
    {2, 0.14f, 0.03f, 0.03f},
    {9, 0.04f, 0.15f, 0.034f},
    {2, -0.07f, 0.17f, 0.022f},
    {4, -0.21f, -0.06f, 0.019f},
    {2, 0.22f, -0.12f, 0.024f},
    {12, 0.23f, 0.17f, 0.024f},
    {2, -0.28f, 0.18f, 0.024f},
    {4, 0.31f, 0.05f, 0.022f},
    {2, 0.025f, 0.29f, 0.019f},
    {2, 0.53f, 0.4f, 0.028f},
    {9, -0.6f, -0.16f, 0.031f},
    {4, 0.46f, -0.42f, 0.022f},
    {2, -0.5f, -0.39f, 0.025f},
    {12, 0.6f, -0.02f, 0.027f},
    {2, 0.25f, -0.38f, 0.033f},
}};

} // namespace

Float3 center()
{
    static const Float3 c = kit::normalize({-0.15f, -0.14f, 1.0f});
    return c;
}

std::vector<CatalogAsset> instances(std::span<const CatalogAsset> assets)
{
    const Float3 c = center();
    const DazirTangentFrame frame = DazirTangentFrame::at(c);
    const Float3 e = frame.east;
    const Float3 b = frame.north;
    std::vector<CatalogAsset> copies;
    for (std::size_t k = 0; k < driftTable.size(); ++k) {
        const DriftRow& row = driftTable[k];
        const CatalogAsset* source = nullptr;
        for (const CatalogAsset& asset : assets) {
            if (asset.number == row.number) {
                source = &asset;
                break;
            }
        }
        if (source == nullptr) {
            continue;
        }
        CatalogAsset copy = *source;
        copy.id = source->id + "-drift-" + std::to_string(k);
        // The factor becomes the anchor's length, which pose() uses as the base radius: number 9
        // sits just inside the unit sphere, the others just outside.
        const float lift = row.number == 2 ? 1.0004f : row.number == 9 ? 0.998f : 1.0002f;
        const Float3 anchor = kit::normalize(c + e * row.east + b * row.north) * lift;
        copy.anchor = {anchor.x, anchor.y, anchor.z};
        copy.scale = row.scale;
        copy.heading = static_cast<float>(k) * 2.399f;
        // A ground normal belongs to the source's own anchor and would be wrong at the new one.
        copy.groundNormal.reset();
        copies.push_back(std::move(copy));
    }
    return copies;
}

void lightSamples(std::span<const CatalogAsset> assets, const WorldCatalogSettings& settings, float time,
                  float waterTime, float zoom, std::vector<Float4>& records, const EcosystemHooks& hooks)
{
    records.clear();
    // The header goes in before the early return, so a disabled list still reads as zero lights.
    records.push_back({0, 0, 0, 0});
    if (!settings.luminousDrift || (!settings.enabled && !settings.ecosystemEnabled)) {
        return;
    }
    const bool isolated = settings.inspect && settings.isolate;
    const float strengthFactor =
        std::isfinite(settings.glowStrength) ? kit::clampf(settings.glowStrength, 0, 2) : 0;
    int count = 0;
    for (const CatalogAsset& asset : assets) {
        if (isolated && asset.number != settings.selected) {
            continue;
        }
        if (settings.zone != "all" && settings.zone != asset.zone) {
            continue;
        }
        // The three-element checks guard the indexing below.
        if (!asset.glow || asset.glow->position.size() != 3 || asset.glow->color.size() != 3) {
            continue;
        }
        std::optional<CatalogPose> pose = hooks.pose ? hooks.pose(asset) : std::nullopt;
        if (!pose) {
            pose = CatalogMotion::pose(asset, time, waterTime, zoom);
        }
        const auto& glow = *asset.glow;
        const Float3 position =
            DazirMatrix::transformPoint(pose->model, {glow.position[0], glow.position[1], glow.position[2]});
        // Scale 0.03 is the reference size. At 0.06, relative is 2, so reach grows to about 0.141
        // while strength is multiplied by 4; reach stops at 0.15 from relative 2.25 on.
        const float relative = asset.scale / 0.03f;
        const float reach = std::min(0.1f * std::sqrt(relative), 0.15f);
        const float gain = hooks.lampGain ? hooks.lampGain(asset) : 1.0f;
        const float strength = gain * glow.power * relative * relative * strengthFactor;
        records.push_back(Float4(position, reach));
        records.push_back({glow.color[0], glow.color[1], glow.color[2], strength});
        ++count;
        records[0].x = static_cast<float>(count);
        // Assets earlier in the span win when there are more glowing ones than slots.
        if (count >= maximumLights) {
            break;
        }
    }
}

} // namespace velmora::CatalogDrift

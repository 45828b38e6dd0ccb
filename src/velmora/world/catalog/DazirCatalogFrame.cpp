/*
 * Prepares the per-frame catalog settings and builds a table of motion emitters from vertices.
 * prepare copies the stored settings into storage it owns; when an ecosystem state is present, it
 * then computes a clock, replaces the settled weights and lets the encounter visibility choose the
 * samples to show. That choice calls back into mayBeVisible, which poses one sample at a time and
 * tests its bounding sphere against the view. Without an ecosystem state, the encounter history is
 * cleared and the stored collections are used.
 */
#include "velmora/world/catalog/DazirCatalogFrame.hpp"

#include "velmora/world/catalog/DazirEcosystemMotion.hpp"
#include "velmora/world/core/DazirMatrix.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace velmora {

namespace {

using kit::Float3;

constexpr float opaquePlanetRadius = 0.97f;

// The radius must cover the light as well as the body, or a visitor could be dropped while its
// glow still reaches the view. The reach term uses the same formula as CatalogDrift::lightSamples,
// so the two should change together.
float boundingRadius(const CatalogAsset& asset)
{
    const float scale = asset.scale;
    float radius = 1.45f * asset.radius() + 0.25f * scale + 0.006f;
    if (asset.glow && asset.glow->position.size() == 3) {
        const Float3 glow{asset.glow->position[0], asset.glow->position[1], asset.glow->position[2]};
        const float reach = scale * kit::length(glow - asset.center()) +
                            std::min(0.1f * std::sqrt(scale / 0.03f), 0.15f) + 0.015f;
        radius = std::max(radius, reach);
    }
    return radius;
}

// Copies the stored settings and the local gains. The two collections an ecosystem frame replaces stay in
// the frame's own storage and are rewritten in place, so a steady frame reuses their memory.
void copyFrameSettings(const WorldCatalogSettings& stored, const DazirUniforms& uniforms, bool fromEcosystem,
                       WorldCatalogSettings& into)
{
    // The frame's own collections are set aside before the assignment and swapped back after it,
    // because assigning the whole struct would overwrite them.
    std::map<std::int64_t, float> settled;
    std::vector<tessavin::WorldInstanceSample> samples;
    settled.swap(into.settled);
    samples.swap(into.ecosystemSamples);
    into = stored;
    settled.swap(into.settled);
    samples.swap(into.ecosystemSamples);
    if (!fromEcosystem) {
        into.settled = stored.settled;
        into.ecosystemSamples = stored.ecosystemSamples;
    }
    into.localGlowGain = uniforms.skyLight.y;
    into.localMotionGain = uniforms.skyLight.z;
    into.localPulsePhase = uniforms.skyLight.w;
}

// Rounds to steps of 0.00001, so 0.500001 and 0.500004 both give "50000" and count as the same
// place.
std::string gridText(float coordinate)
{
    return std::to_string(static_cast<long long>(std::round(static_cast<double>(coordinate) * 100000.0)));
}

struct VisibilityContext {
    const WorldCatalogSettings* settings;
    const DazirUniforms* uniforms;
    float catalogTime;
    const DazirCatalogGPU* catalog;
};

bool listed(const std::vector<tessavin::WorldSettlement>& settlements, std::int64_t number)
{
    return std::any_of(settlements.begin(), settlements.end(),
                       [number](const auto& settlement) { return settlement.assetNumber == number; });
}

// The new weights in place of the stored map's, keeping the map's nodes where the species stay.
void replaceSettled(const std::vector<tessavin::WorldSettlement>& settlements, double clock,
                    bool reducedMotion, std::map<std::int64_t, float>& settled)
{
    // Weights of species that have left the list go first; the loop below only adds or overwrites.
    std::erase_if(settled, [&](const auto& entry) { return !listed(settlements, entry.first); });
    // A species listed twice keeps its first, earliest settlement: the one that has faded in furthest.
    for (auto it = settlements.rbegin(); it != settlements.rend(); ++it) {
        settled[it->assetNumber] = DazirCatalogFrame::settledWeight(clock, it->settledAt, reducedMotion);
    }
}

} // namespace

// Carries the last received state forward by the time since it arrived. A negative interval adds
// nothing, so the result does not fall behind presentationTime, and the cap stops the clock from
// running on when no new state comes. Pausing or previewing holds it at presentationTime.
double DazirCatalogFrame::worldClock(double presentationTime, double time, double receivedAt, bool paused,
                                     bool preview)
{
    const double since = time - receivedAt;
    const double extra = since > 0 && !paused && !preview ? std::min(since, lateArrivalCap) : 0.0;
    return presentationTime + extra;
}

// Fades from 0 to 1 over settleSeconds with a smoothstep curve: a quarter of the way gives
// 0.15625, halfway gives 0.5. Reduced motion or a non-finite clock skips the fade and returns full
// weight.
float DazirCatalogFrame::settledWeight(double worldClock, double settledAt, bool reducedMotion)
{
    if (reducedMotion || !std::isfinite(worldClock)) {
        return 1;
    }
    const float s = static_cast<float>(std::clamp((worldClock - settledAt) / settleSeconds, 0.0, 1.0));
    return s * s * (3 - 2 * s);
}

// The returned reference is to the member frameSettings_, which the next call rewrites. The
// settings copy has to come first, since the clock, the time offset and the visibility test all
// read from it.
const WorldCatalogSettings& DazirCatalogFrame::prepare(const Inputs& inputs, const DazirUniforms& uniforms)
{
    copyFrameSettings(*inputs.settings, uniforms, inputs.ecosystem != nullptr, frameSettings_);
    if (inputs.ecosystem == nullptr) {
        // Dropping the history keeps encounters from an earlier ecosystem state from carrying over
        // when one appears again.
        encounterVisibility.reset();
        lastEncounterSnapshot = {};
        return frameSettings_;
    }
    const auto& state = *inputs.ecosystem;
    const double clock = worldClock(state.presentationTime, inputs.time, inputs.ecosystemReceivedAt,
                                    frameSettings_.paused, inputs.preview);
    telemetryWorldClock = clock;
    replaceSettled(state.settlements, clock, inputs.reducedMotion, frameSettings_.settled);
    // One pointer captured, so the test fits the function wrapper's own storage and a frame allocates
    // nothing.
    const VisibilityContext context{&frameSettings_, &uniforms,
                                    inputs.catalogTime + frameSettings_.timeOffset, inputs.catalog};
    // The lambda refers to a context on this stack frame, so it must not be called after prepare
    // returns.
    const auto test = [&context](const tessavin::WorldInstanceSample& sample) {
        return mayBeVisible(sample, *context.settings, *context.uniforms, context.catalogTime,
                            context.catalog);
    };
    lastEncounterSnapshot = encounterVisibility.prepare(
        state.instances, clock, frameSettings_.ecosystemEnabled, true, true, frameSettings_.inspect, test);
    // Stored only after the choice is made. Until then the member still holds the previous frame's
    // samples, which mayBeVisible replaces in its own copy.
    frameSettings_.ecosystemSamples = lastEncounterSnapshot.samples;
    return frameSettings_;
}

bool DazirCatalogFrame::mayBeVisible(const tessavin::WorldInstanceSample& sample,
                                     const WorldCatalogSettings& settings, const DazirUniforms& uniforms,
                                     float catalogTime, const DazirCatalogGPU* catalog)
{
    // Whenever the sample cannot be tested, the answer is true: showing something unseen costs
    // little, while a wrong false would hide it.
    if (catalog == nullptr || sample.accentsExistingScenery) {
        return true;
    }
    // A private copy holding just this sample makes the first visitor returned the one under test,
    // posed with the frame's other settings.
    WorldCatalogSettings single = settings;
    single.ecosystemSamples = {sample};
    const auto visitors =
        DazirEcosystemMotion::visitors(catalog->manifest.assets, single, DazirEcosystemMotion::safeLanes());
    if (visitors.empty()) {
        return true;
    }
    const CatalogAsset& asset = visitors.front();
    const auto model = DazirCatalogGPU::pose(asset, single, catalogTime, uniforms.life.w, uniforms.frame.z);
    const Float3 center = DazirMatrix::transformPoint(model, asset.center());
    // The eye is brought into planet space by the inverse model matrix, because the centre is
    // already there. For the same reason the projection below includes the model matrix.
    const Float3 eye = DazirMatrix::transform(DazirMatrix::inverse(uniforms.model), uniforms.camera).xyz();
    return DazirEncounterVisibility::mayBeVisible(
        center, boundingRadius(asset), eye, DazirMatrix::multiply(uniforms.viewProjection, uniforms.model),
        opaquePlanetRadius);
}

// Makes one emitter per distinct anchor, however many vertices share it. Record 0 is a header
// whose x holds the count.
std::vector<kit::Float4> DazirCatalogFrame::makeMotionEmitters(std::span<const DazirVertex> vertices)
{
    std::map<std::string, kit::Float4> byKey;
    for (const DazirVertex& vertex : vertices) {
        // Written as a negated comparison so that a NaN is skipped too.
        if (!(vertex.properties.z >= 1.5f)) {
            continue; // drifting bottles and kelp leave no wake
        }
        const kit::Float4& a = vertex.anchor;
        // emplace leaves an existing key alone, so the first vertex at an anchor supplies the
        // record.
        byKey.emplace(gridText(a.x) + ":" + gridText(a.y) + ":" + gridText(a.z),
                      kit::Float4{a.x, a.y, a.z, vertex.properties.z});
    }
    std::vector<kit::Float4> table{{0, 0, 0, 0}};
    // The map walks its keys in text order, which makes the choice under the limit depend on
    // position and not on vertex order.
    for (const auto& [key, value] : byKey) {
        // The header is part of the table's size: with a limit of 3, the loop stops at size 4,
        // after three emitters.
        if (table.size() > maximumEmitters) {
            break;
        }
        table.push_back(value);
    }
    table[0].x = static_cast<float>(table.size() - 1);
    return table;
}

} // namespace velmora

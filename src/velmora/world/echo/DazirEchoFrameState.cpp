/*
 * Turns an echo scene into GPU data: one record per placed float, and a triangle list for the rope
 * cut into chunks for culling. update rebuilds all of it when the scene differs from the stored
 * one, placing the floats first because the rope marks its stretches near today's floats. floats_,
 * normals_ and traceIndex_ run in parallel, so one index names the same float in all three. The
 * static helpers work from their arguments alone.
 */
#include "velmora/world/echo/DazirEchoFrameState.hpp"
#include "velmora/world/echo/DazirEchoPi.hpp"

#include "kit/gpu/Buffer.hpp"
#include "kit/gpu/Device.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

namespace velmora {

namespace {

using kit::Float3;
using kit::Float4;

constexpr float ropeStep = 0.0035f;

// A failed allocation yields null, which the draw methods treat as nothing to draw.
std::shared_ptr<kit::Buffer> labelled(kit::Device& device, const void* bytes, std::size_t length,
                                      std::string label)
{
    auto buffer = device.makeBuffer(length, bytes);
    if (buffer) {
        buffer->setLabel(std::move(label));
    }
    return buffer;
}

float angleBetween(Float3 a, Float3 b)
{
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos gives NaN,
    // hence the clamp.
    return std::acos(std::clamp(kit::dot(a, b), -1.0f, 1.0f));
}

bool nearAny(Float3 point, std::span<const Float3> floats)
{
    // Squared lengths are compared to avoid a square root: 0.0004 stands for a distance of 0.02.
    return std::any_of(floats.begin(), floats.end(),
                       [&](Float3 f) { return kit::lengthSquared(f - point) < 0.0004f; });
}

// The run made dense: samples at most about `ropeStep` apart, each segment bowed sideways by up to 5 % of
// its angle and not at all at its ends.
void densify(const std::vector<Float3>& run, std::vector<Float3>& into)
{
    into.clear();
    if (run.empty()) {
        return;
    }
    into.push_back(run.front());
    for (std::size_t s = 0; s + 1 < run.size(); ++s) {
        const Float3 a = run[s];
        const Float3 b = run[s + 1];
        const float angle = angleBetween(kit::normalize(a), kit::normalize(b));
        // The quotient is truncated: an angle of 0.01 makes 2 steps of 0.005, and one below
        // ropeStep still makes 1 step.
        const int k = std::max(1, static_cast<int>(angle / ropeStep));
        // This product equals twice a × b, so it is at right angles to the arc's plane and points
        // sideways. It vanishes when a and b are equal or opposite, and normalising it then would
        // divide by zero.
        const Float3 across = kit::cross(a + b, b - a);
        const Float3 side = kit::length(across) > 0 ? kit::normalize(across) : Float3{};
        for (int i = 1; i <= k; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(k);
            // Normalising puts the bowed sample back on the unit sphere. At t = 0.5 the sine is 1
            // and the bow reaches its full 5 %.
            into.push_back(
                kit::normalize((1 - t) * a + t * b + side * (angle * 0.05f * std::sin(echoPi * t))));
        }
    }
}

} // namespace

DazirEchoFrameState::DazirEchoFrameState(std::shared_ptr<kit::Device> device)
    : device_(std::move(device)), scene_(tessavin::WorldEchoScene::empty())
{
}

float DazirEchoFrameState::rowPhase(std::int64_t row)
{
    return 2 * echoPi * DazirEchoLayout::meanderValue(row);
}

void DazirEchoFrameState::update(const tessavin::WorldEchoScene& scene, const DazirEchoLayout& layout)
{
    // Only the scene is compared, so a new layout with an equal scene rebuilds nothing. The stored
    // scene starts out empty, so a first update with an empty one also returns here.
    if (scene == scene_) {
        return;
    }
    scene_ = scene;
    ++revision_;
    floats_.clear();
    normals_.clear();
    traceIndex_.clear();
    std::vector<Float3> today;
    for (std::size_t i = 0; i < scene_.traces.size(); ++i) {
        const tessavin::WorldEchoTrace& trace = scene_.traces[i];
        // The captions place their label with the same formula, so a float and its caption agree.
        const auto placement = layout.placement(trace.slot);
        // A trace without a placement gets no float, so float and trace numbers can differ: if the
        // second of three traces is skipped, traceIndex_ holds 0 and 2.
        if (!placement) {
            continue;
        }
        const bool isToday = trace.dayKey == scene_.todayKey;
        if (isToday) {
            today.push_back(placement->anchor);
        }
        const double j = trace.slot.jitter;
        // A jitter of 0.5 gives a scale of 0.006 and a phase of pi; jitters from 0 to 1 vary the
        // size by 3 % either way.
        const float scale = static_cast<float>(0.97 + 0.06 * j) * 0.006f;
        const float phase = 2 * static_cast<float>(j) * echoPi;
        const Float3 n = placement->anchor;
        const Float3 t = placement->along;
        const float look = isToday ? 1.0f : 0.0f;
        floats_.push_back({{n.x, n.y, n.z, scale}, {t.x, t.y, t.z, phase}, {look, 1 - look, 0, 0}});
        normals_.push_back(n);
        traceIndex_.push_back(i);
    }
    floatBuffer_ = floats_.empty() ? nullptr
                                   : labelled(*device_, floats_.data(),
                                              floats_.size() * sizeof(DazirEchoFloat), "Echo glass floats");

    const std::vector<DazirEchoRopeVertex> rope = ropeVertices(layout, scene_, today);
    ropeVertexCount_ = static_cast<std::uint32_t>(rope.size());
    ropeChunks_ = chunks(rope, ropeChunkQuads);
    ropeBuffer_ = rope.empty() ? nullptr
                               : labelled(*device_, rope.data(), rope.size() * sizeof(DazirEchoRopeVertex),
                                          "Echo float rope");

    // Capacity only grows, in powers of two from 64: 10 floats give 64, 65 give 128. Each region's
    // size in bytes is then a multiple of 256, so regions start on listAlignment.
    if (floats_.size() > listCapacity_) {
        listCapacity_ =
            std::max<std::uint32_t>(64, std::bit_ceil(static_cast<std::uint32_t>(floats_.size())));
        makeListBuffers();
    }
    // The old lists index the previous floats, so draw does nothing until the next prepare.
    lists_.reset();
}

void DazirEchoFrameState::makeListBuffers()
{
    listBuffers_.clear();
    for (int i = 0; i < 3; ++i) {
        // Twelve bytes per float allow one four-byte index in each of the three regions, so any
        // single region could hold every float.
        if (auto buffer = device_->makeBuffer(static_cast<std::size_t>(listCapacity_) * 12)) {
            buffer->setLabel("Echo float lists");
            listBuffers_.push_back(std::move(buffer));
        }
    }
}

std::vector<DazirEchoRopeVertex> DazirEchoFrameState::ropeVertices(const DazirEchoLayout& layout,
                                                                   const tessavin::WorldEchoScene& scene,
                                                                   std::span<const Float3> todayFloats)
{
    std::vector<DazirEchoRopeVertex> vertices;
    // Only a trace with a real place on its day can say where the rope ends: the places are 0 … 5.
    std::optional<std::int64_t> lastDay;
    for (const auto& trace : scene.traces) {
        if (trace.slot.ordinal >= 0 && trace.slot.ordinal <= 5) {
            lastDay = std::max(lastDay.value_or(trace.slot.day), trace.slot.day);
        }
    }
    if (!lastDay) {
        return vertices;
    }
    // The furthest position counts only on the latest day, which is known only once all traces
    // have been seen, hence the second loop.
    int lastPosition = 0;
    for (const auto& trace : scene.traces) {
        if (trace.slot.day == *lastDay && trace.slot.ordinal >= 0 && trace.slot.ordinal <= 5) {
            lastPosition =
                std::max(lastPosition,
                         DazirEchoLayout::position(trace.slot.day, static_cast<int>(trace.slot.ordinal)));
        }
    }
    std::vector<Float3> dense;
    for (const auto& run : layout.ropeRuns(*lastDay, lastPosition)) {
        densify(run, dense);
        for (std::size_t i = 0; i + 1 < dense.size(); ++i) {
            const Float3 q0 = dense[i];
            const Float3 q1 = dense[i + 1];
            const float today0 = nearAny(q0, todayFloats) ? 1.0f : 0.0f;
            const float today1 = nearAny(q1, todayFloats) ? 1.0f : 0.0f;
            const Float3 t = kit::normalize(q1 - q0);
            const auto vertex = [&](Float3 q, float side, float today) {
                return DazirEchoRopeVertex{{q.x, q.y, q.z, side}, {t.x, t.y, t.z, today}};
            };
            // Both edges of the rope carry the same point and differ only in side, -1 or 1. A run
            // of n samples gives 6(n − 1) vertices, and no quad joins two runs.
            vertices.insert(vertices.end(),
                            {vertex(q0, -1, today0), vertex(q0, 1, today0), vertex(q1, -1, today1),
                             vertex(q0, 1, today0), vertex(q1, 1, today1), vertex(q1, -1, today1)});
        }
    }
    return vertices;
}

std::vector<DazirEchoFrameState::Chunk>
DazirEchoFrameState::chunks(std::span<const DazirEchoRopeVertex> vertices, std::uint32_t quads)
{
    std::vector<Chunk> result;
    // At least one quad per chunk keeps the loop moving forward, and whole quads of 6 vertices
    // stay together. With 64 quads, 900 vertices split into [0, 384), [384, 768) and [768, 900).
    const std::size_t block = static_cast<std::size_t>(std::max<std::uint32_t>(quads, 1)) * 6;
    for (std::size_t lower = 0; lower < vertices.size(); lower += block) {
        const std::size_t upper = std::min(vertices.size(), lower + block);
        Float3 sum;
        for (std::size_t i = lower; i < upper; ++i) {
            const Float4 p = vertices[i].point;
            sum += kit::normalize(Float3{p.x, p.y, p.z});
        }
        const Float3 centre = kit::normalize(sum);
        float radius = 0;
        for (std::size_t i = lower; i < upper; ++i) {
            const Float4 p = vertices[i].point;
            radius = std::max(radius, angleBetween(centre, kit::normalize(Float3{p.x, p.y, p.z})));
        }
        result.push_back(
            {static_cast<std::uint32_t>(lower), static_cast<std::uint32_t>(upper), centre, radius});
    }
    return result;
}

void DazirEchoFrameState::fillFrustumPlanes(const kit::Float4x4& matrix, Planes& planes)
{
    const auto row = [&](int r) {
        return Float4{matrix.columns[0][r], matrix.columns[1][r], matrix.columns[2][r], matrix.columns[3][r]};
    };
    const auto sum = [](Float4 a, Float4 b, float sign) {
        return Float4{a.x + sign * b.x, a.y + sign * b.y, a.z + sign * b.z, a.w + sign * b.w};
    };
    const Float4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    // A clip coordinate is the dot product of a matrix row and the point, so x ≥ −w becomes r3 +
    // r0 and x ≤ w becomes r3 − r0. Depth starts at 0, so the near plane is r2 alone.
    planes = {sum(r3, r0, 1), sum(r3, r0, -1), sum(r3, r1, 1), sum(r3, r1, -1), r2, sum(r3, r2, -1)};
    for (Float4& plane : planes) {
        const float length = kit::length(plane.xyz());
        if (length > 0) {
            // The offset is divided too, so the plane stays in place: (0, 0, 2, 4) becomes (0, 0,
            // 1, 2).
            plane = {plane.x / length, plane.y / length, plane.z / length, plane.w / length};
        }
    }
}

// The levels of detail are copied with their index ranges, so the result refers to the same mesh
// data as bottleAsset. Only the place, size, heading and identity are its own, with the anchor
// moved outward by 0.04 %.
CatalogAsset DazirEchoFrameState::placedBottle(const DazirEchoLayout& layout, const CatalogAsset& bottleAsset)
{
    CatalogAsset placed;
    placed.number = 2;
    placed.id = "echo-bottle";
    placed.name = bottleAsset.name;
    placed.nameEn = bottleAsset.nameEn;
    placed.behavior = bottleAsset.behavior;
    placed.zone = "surface";
    const Float3 point = layout.bottle();
    placed.anchor = {point.x * 1.0004f, point.y * 1.0004f, point.z * 1.0004f};
    placed.scale = 0.024f;
    placed.heading = 0.9f;
    placed.lods = bottleAsset.lods;
    return placed;
}

} // namespace velmora

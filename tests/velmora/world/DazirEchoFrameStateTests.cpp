/*
 * Checks how a scene of echo traces becomes draw calls. update() places the traces, builds the
 * float and rope buffers and clears the old lists; prepare() sorts the visible floats for one
 * camera into size classes in a list buffer; draw() then reads those lists, so the calls must come
 * in that order. The rope goes through chunks that are tested against the view, while the bottle
 * needs only update(). A recorder stands in for the encoder and keeps each call's offsets, counts
 * and pipeline for comparison. The glow at the end is separate arithmetic without a device.
 */
#include "../HeadlessGpu.hpp"
#include "EchoFixtures.hpp"
#include "FlakyDevice.hpp"

#include "kit/gpu/Buffer.hpp"
#include "velmora/world/echo/DazirEchoFrameState.hpp"
#include "velmora/world/echo/DazirEchoGPU.hpp"
#include "velmora/world/echo/DazirEchoGlow.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace velmora;
using kit::Float3;
using kit::Float4;
using Pass = DazirEchoFrameState::Pass;
using testing_support::record;
using testing_support::Recorded;

// One float step below the float nearest to π; the comparisons that use it allow four steps.
constexpr float pi = 3.1415925f;

// Day and ordinal choose the place in the layout, while the day key is only text compared with
// today's. The two are independent, so a test can set them against each other.
tessavin::WorldEchoTrace trace(std::int64_t day, std::int64_t ordinal, double jitter = 0.5,
                               std::string dayKey = "2026-12-01")
{
    tessavin::WorldEchoTrace t;
    t.dayKey = std::move(dayKey);
    t.minutes = 25;
    t.slot = {day, ordinal, jitter};
    return t;
}

// Every place of the first `days` days, in slot order.
tessavin::WorldEchoScene fullScene(int days, std::string today = "2026-12-15")
{
    tessavin::WorldEchoScene scene;
    scene.todayKey = std::move(today);
    for (int d = 0; d < days; ++d) {
        for (int o = 0; o < 6; ++o) {
            // Jitter runs from 0.25 to 0.75 over the six places of a day. Only the last day
            // carries today's key, so its six floats are the ones that count as today's.
            scene.traces.push_back(
                trace(d, o, 0.25 + 0.1 * o, d + 1 == days ? scene.todayKey : "2026-12-01"));
        }
    }
    return scene;
}

// The view never turns with the eye, because the matrix is the identity. Moving the eye therefore
// changes only distances and the horizon, which lets a test try those without the frustum.
DazirUniforms cameraAt(Float3 eye)
{
    DazirUniforms u{};
    u.viewProjection = kit::Float4x4::identity(); // clip space is planet space: the cap z ≥ 0 is in view
    u.model = kit::Float4x4::identity();
    u.camera = {eye.x, eye.y, eye.z, 1};
    u.frame = {480, 300, 1, 0};
    return u;
}

// The GPU objects are built once and shared by the tests of this fixture, which only read them.
// The frame state is new for each test, so revision, capacity and lists start from nothing.
class EchoFrame : public ::testing::Test {
  protected:
    static const DazirEchoGPU& gpu()
    {
        static const DazirEchoGPU made(*headlessDevice(), *testing_support::standInLibrary(*headlessDevice()),
                                       4, testing_support::echoCatalog(*headlessDevice()),
                                       testing_support::echoLayout(12));
        return made;
    }
    static const DazirEchoLayout& layout() { return gpu().layout; }

    DazirEchoFrameState state{headlessDevice()};
};

// The first four traces miss the layout by one step each: day −1, day 12 of a layout of 12,
// ordinal 6 and ordinal −1. Floats are therefore numbered without gaps, and traceIndex leads from
// float 0 back to trace 4 and from float 1 to trace 5.
TEST_F(EchoFrame, TracesOutsideTheLayoutGetNoFloatAndTheOthersKeepTheirTrace)
{
    tessavin::WorldEchoScene scene;
    scene.todayKey = "2026-12-15";
    scene.traces = {trace(-1, 0), trace(12, 0), trace(2, 6), trace(2, -1), trace(1, 2), trace(0, 5)};
    state.update(scene, layout());
    EXPECT_EQ(state.revision(), 1u);
    EXPECT_EQ(state.traceIndex(), (std::vector<std::size_t>{4, 5}));
    ASSERT_EQ(state.floats().size(), 2u);
    const auto placement = layout().placement(scene.traces[4].slot);
    EXPECT_EQ(state.floats()[0].anchor.xyz(), placement->anchor); // where the caption puts its label
    EXPECT_EQ(state.floats()[0].along.xyz(), placement->along);
    EXPECT_EQ(state.normals()[1], layout().placement(scene.traces[5].slot)->anchor);

    state.update(scene, layout());
    EXPECT_EQ(state.revision(), 1u) << "an equal scene changes nothing";
    scene.bottle = tessavin::WorldEchoBottle{};
    state.update(scene, layout());
    EXPECT_EQ(state.revision(), 2u);
}

// The two rows are the ends of the jitter range. The scale goes from 0.97 × 0.006 = 0.00582 to
// 1.03 × 0.006 = 0.00618, and the phase from 0 to a full turn. The look marks today in x and an
// earlier day in y.
TEST_F(EchoFrame, JitterSetsScaleAndPhaseAndTodaySetsTheLook)
{
    struct Row {
        double jitter;
        const char* dayKey;
        float scale, phase;
        Float4 look;
    };
    const std::vector<Row> rows = {
        {0, "2026-12-15", 0.97f * 0.006f, 0, {1, 0, 0, 0}},
        {1, "2026-12-14", static_cast<float>(1.03) * 0.006f, 2 * pi, {0, 1, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.jitter);
        tessavin::WorldEchoScene scene;
        scene.todayKey = "2026-12-15";
        scene.traces = {trace(0, 0, row.jitter, row.dayKey)};
        DazirEchoFrameState fresh(headlessDevice());
        fresh.update(scene, layout());
        ASSERT_EQ(fresh.floats().size(), 1u);
        EXPECT_FLOAT_EQ(fresh.floats()[0].anchor.w, row.scale);
        EXPECT_FLOAT_EQ(fresh.floats()[0].along.w, row.phase);
        EXPECT_EQ(fresh.floats()[0].look, row.look);
    }
}

TEST_F(EchoFrame, RowPhaseMixesTheRowNumber)
{
    std::uint64_t z = 0x94D049BB133111EBULL;
    z = (z ^ (z >> 31)) * 0x9E3779B97F4A7C15ULL;
    // The shift leaves the top 24 bits, which a float holds exactly. Divided by 2^24 they give a
    // share from 0 up to but not including 1, which becomes an angle below a full turn.
    const float row0 = 2 * pi * static_cast<float>(z >> 40) / 16777216.0f;
    EXPECT_FLOAT_EQ(DazirEchoFrameState::rowPhase(0), row0);
    EXPECT_NE(DazirEchoFrameState::rowPhase(0), DazirEchoFrameState::rowPhase(1));
    EXPECT_EQ(DazirEchoFrameState::rowPhase(7), DazirEchoFrameState::rowPhase(7));
}

// Eleven days give 66 floats, just over 64, so the capacity doubles to 128. An empty scene
// allocates nothing at all.
TEST_F(EchoFrame, ListCapacityGrowsInPowersOfTwoFromSixtyFour)
{
    struct Row {
        int days;
        std::size_t floats;
        std::uint32_t capacity;
    };
    for (const Row row : {Row{0, 0, 0}, Row{1, 6, 64}, Row{10, 60, 64}, Row{11, 66, 128}}) {
        SCOPED_TRACE(row.days);
        DazirEchoFrameState fresh(headlessDevice());
        fresh.update(fullScene(row.days), layout());
        EXPECT_EQ(fresh.floats().size(), row.floats);
        EXPECT_EQ(fresh.listCapacity(), row.capacity);
        EXPECT_EQ(fresh.listBuffers().size(), row.capacity == 0 ? 0u : 3u);
        for (const auto& buffer : fresh.listBuffers()) {
            // Twelve bytes a float: three regions, each with one 4-byte index for every place of
            // the capacity. A capacity of 64 makes 768 bytes.
            EXPECT_EQ(buffer->length(), row.capacity * 12u);
        }
        EXPECT_EQ(fresh.floatBuffer() != nullptr, row.floats > 0);
        EXPECT_EQ(fresh.ropeBuffer() != nullptr, row.floats > 0);
    }
    // Exactly 64 and 65 floats.
    for (const auto& [count, capacity] : {std::pair{64, 64u}, std::pair{65, 128u}}) {
        auto scene = fullScene(11);
        scene.traces.resize(static_cast<std::size_t>(count));
        DazirEchoFrameState fresh(headlessDevice());
        fresh.update(scene, layout());
        EXPECT_EQ(fresh.listCapacity(), capacity);
        EXPECT_EQ(fresh.listBuffers().front()->length(), capacity * 12u);
        // Six floats would fit in 64 places, but the larger buffers are kept, so a scene that
        // shrinks and grows again needs no new ones.
        fresh.update(fullScene(1), layout());
        EXPECT_EQ(fresh.listCapacity(), capacity) << "the capacity only grows";
    }
}

TEST_F(EchoFrame, AListBufferThatCannotBeMadeLeavesTheFloatsUndrawn)
{
    FlakyDevice device;
    device.failBufferAt = 4; // floats, rope, then the second of the three lists
    // The device lives on the stack, so the shared pointer gets a deleter that does nothing. It is
    // declared before the state, which therefore is destroyed first.
    DazirEchoFrameState flaky(std::shared_ptr<kit::Device>(&device, [](kit::Device*) {}));
    flaky.update(fullScene(2), layout());
    EXPECT_EQ(flaky.listBuffers().size(), 2u);
    // One of the three list buffers is missing, so prepare leaves lists() empty, and draw has to
    // cope with that instead of reading a missing buffer.
    flaky.prepare(cameraAt({0, 0, 1.2f}), 500);
    EXPECT_FALSE(flaky.lists());
    EXPECT_TRUE(record([&](auto& e) {
                    flaky.draw(e, Pass::surface, gpu(), cameraAt({0, 0, 1.2f}), false);
                }).calls.empty());
}

// A point p is inside a plane when its xyz · p + w is not negative. The last two planes differ
// from the side ones because depth runs from 0 to 1: the near plane is z ≥ 0, not z ≥ −1.
TEST_F(EchoFrame, FrustumPlanesOfTheIdentityAreTheClipBox)
{
    DazirEchoFrameState::Planes planes;
    DazirEchoFrameState::fillFrustumPlanes(kit::Float4x4::identity(), planes);
    const DazirEchoFrameState::Planes expected = {Float4{1, 0, 0, 1}, {-1, 0, 0, 1}, {0, 1, 0, 1},
                                                  {0, -1, 0, 1},      {0, 0, 1, 0},  {0, 0, -1, 1}};
    EXPECT_EQ(planes, expected);

    kit::Float4x4 stretched = kit::Float4x4::identity();
    // Columns come first in the index, so this is the x scale and the next line the x shift: clip
    // x = 4x + 2. The left plane starts as (4, 0, 0, 3) and becomes (1, 0, 0, 0.75) once divided
    // by its length; without that division, distances to it would be four times too large.
    stretched.columns[0][0] = 4; // x scaled: the side planes still come out of unit length
    stretched.columns[3][0] = 2; // and moved
    DazirEchoFrameState::fillFrustumPlanes(stretched, planes);
    for (const Float4& plane : planes) {
        EXPECT_NEAR(kit::length(plane.xyz()), 1.0f, 1e-6f);
    }
    // x = −0.75 maps to clip x = −1: on the left plane.
    EXPECT_NEAR(planes[0].x * -0.75f + planes[0].w, 0.0f, 1e-6f);
}

TEST_F(EchoFrame, ChunksCutTheRopeIntoBlocksOfQuads)
{
    // A block is 64 quads of six vertices, that is 384. The 385th vertex is there to force a
    // second, nearly empty block, whose radius must come out as zero. Ranges include lower and
    // exclude upper.
    std::vector<DazirEchoRopeVertex> vertices(385);
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const float a = 0.001f * static_cast<float>(i);
        vertices[i].point = {std::sin(a), 0, std::cos(a), i % 2 == 0 ? -1.0f : 1.0f};
    }
    const auto chunks = DazirEchoFrameState::chunks(vertices, 64);
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].lower, 0u);
    EXPECT_EQ(chunks[0].upper, 384u);
    EXPECT_EQ(chunks[1].lower, 384u);
    EXPECT_EQ(chunks[1].upper, 385u);
    EXPECT_NEAR(chunks[0].radius, 0.5f * 0.383f, 1e-3f); // half the block's arc
    EXPECT_NEAR(chunks[1].radius, 0.0f, 1e-3f);
    EXPECT_NEAR(chunks[1].centre.x, std::sin(0.384f), 1e-5f);
}

TEST_F(EchoFrame, RopeIsDenseRibbonAndLightsTodaysFloats)
{
    const auto scene = fullScene(3);
    state.update(scene, layout());
    // Floats follow the slot order, so the last six normals belong to the third day, which is
    // today. They are handed in as the places to light.
    const auto rope = DazirEchoFrameState::ropeVertices(
        layout(), scene, std::vector<Float3>(state.normals().end() - 6, state.normals().end()));
    ASSERT_FALSE(rope.empty());
    // Each segment is one quad of two triangles without an index buffer, hence six vertices.
    ASSERT_EQ(rope.size() % 6, 0u);
    EXPECT_EQ(rope.size(), state.ropeVertexCount());
    std::size_t lit = 0;
    for (std::size_t i = 0; i < rope.size(); i += 6) {
        const Float3 q0 = rope[i].point.xyz();
        // Vertices i and i + 2 lie at the two ends of the segment on the same side. A segment may
        // be almost two steps long: an arc of 0.0069 holds only one whole step of 0.0035 and is
        // not divided, so the bound is 2 × 0.0035 plus a little for rounding. The dot product is
        // capped at 1 because rounding could push it higher, and acos would then return NaN.
        const Float3 q1 = rope[i + 2].point.xyz();
        EXPECT_NEAR(kit::length(q0), 1.0f, 1e-5f);
        // A segment gets one new point per whole sampling step (0.0035) and at least one.
        EXPECT_LT(std::acos(std::min(kit::dot(q0, q1), 1.0f)), 0.0071f);
        // The w component tells which edge of the ribbon a vertex belongs to; both vertices start
        // on the same centre line.
        EXPECT_EQ(rope[i].point.w, -1.0f);
        EXPECT_EQ(rope[i + 1].point.w, 1.0f);
        // A positive w in the tangent marks a lit segment. One vertex is looked at for each quad.
        lit += rope[i].tangent.w > 0 ? 1 : 0;
    }
    EXPECT_GT(lit, 0u);
    // The rope reaches every float: each float lies on it.
    for (const Float3 n : state.normals()) {
        float nearest = 1;
        for (const auto& v : rope) {
            nearest = std::min(nearest, kit::length(v.point.xyz() - n));
        }
        EXPECT_LT(nearest, 0.003f);
    }
}

// Places of a day run from 0 to 5. An ordinal outside them must not move the rope's end, either on
// the last day in use or on a later one, and the largest 64-bit value must not overflow on the
// way. The vertices are compared whole, so a changed point or light would show.
TEST_F(EchoFrame, ATraceWithoutAPlaceOfItsDayTakesNoPartInTheRopesEnd)
{
    tessavin::WorldEchoScene scene;
    scene.traces = {trace(0, 0), trace(1, 1)};
    const auto plain = DazirEchoFrameState::ropeVertices(layout(), scene, {});
    for (const std::int64_t ordinal :
         {std::int64_t{6}, std::int64_t{-1}, std::numeric_limits<std::int64_t>::max()}) {
        SCOPED_TRACE(ordinal);
        auto odd = scene;
        odd.traces.push_back(trace(1, ordinal));
        EXPECT_EQ(DazirEchoFrameState::ropeVertices(layout(), odd, {}), plain);
        odd.traces.push_back(trace(5, ordinal)); // not even its day
        EXPECT_EQ(DazirEchoFrameState::ropeVertices(layout(), odd, {}), plain);
    }
    EXPECT_TRUE(DazirEchoFrameState::ropeVertices(layout(), {}, {}).empty());
}

// The pixelsPerRadian that makes a float at distance d exactly `size` pixels across, or the first above.
float pixelsFor(float size, float d)
{
    // A float's size on screen is pixelsPerRadian × 0.0066 / d, so this is the formula turned
    // round: 14 pixels at distance 1 need about 2121. Rounding may put the result a step to either
    // side, and the loops walk it to the exact edge.
    float ppr = size / 0.0066f * d;
    while (ppr * 0.0066f / d < size) {
        ppr = std::nextafter(ppr, std::numeric_limits<float>::infinity());
    }
    // Goes down while the next smaller value still reaches the size, which leaves the smallest one
    // that does.
    while (std::nextafter(ppr, 0.0f) * 0.0066f / d >= size) {
        ppr = std::nextafter(ppr, 0.0f);
    }
    return ppr;
}

TEST_F(EchoFrame, PixelSizeChoosesTheClassAndTheEntry)
{
    tessavin::WorldEchoScene scene;
    scene.traces = {trace(0, 0)};
    state.update(scene, layout());
    const Float3 n = state.normals()[0];
    // The normal has unit length, so the eye at twice the normal is at distance 1, up to rounding.
    const DazirUniforms u = cameraAt(n + n); // one radius above the float
    const float d = kit::length(u.camera.xyz() - n);
    const auto pixelsAt = [&](float size) { return pixelsFor(size, d); };
    struct Row {
        const char* name;
        float ppr;
        std::array<std::uint32_t, 3> counts;
        std::uint32_t netted;
        std::uint32_t entry; // in units of the capacity: 0 bead, 2·cap − 1 coarse, cap netted, 2·cap full
    };
    const std::uint32_t cap = 64;
    // Far enough below 1 to survive rounding to float, yet close enough to test the very edge of a
    // class.
    const float below = 1 - 1e-6f;
    // The sizes split at 14, 36 and 72 pixels, and each limit belongs to the class above it.
    // Netted and coarse balls share the middle count; netted tells how many of them wear a net.
    const std::vector<Row> rows = {
        {"bead", pixelsAt(14) * below, {1, 0, 0}, 0, 0},
        {"coarse at 14", pixelsAt(14), {0, 1, 0}, 0, 2 * cap - 1},
        {"coarse below 36", pixelsAt(36) * below, {0, 1, 0}, 0, 2 * cap - 1},
        {"netted at 36", pixelsAt(36), {0, 1, 0}, 1, cap},
        {"netted below 72", pixelsAt(72) * below, {0, 1, 0}, 1, cap},
        {"full at 72", pixelsAt(72), {0, 0, 1}, 0, 2 * cap},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const auto& buffer : state.listBuffers()) {
            // The one float has index 0, so fresh zeroed memory would look like a right answer.
            // Filling all three buffers with ones means a zero can only come from prepare,
            // whichever buffer it takes.
            std::memset(buffer->contents(), 0xFF, buffer->length());
        }
        state.prepare(u, row.ppr);
        ASSERT_TRUE(state.lists());
        const auto& lists = *state.lists();
        EXPECT_EQ(lists.counts, row.counts);
        EXPECT_EQ(lists.netted, row.netted);
        // The regions start at bytes 0, 256 and 512 for a capacity of 64.
        EXPECT_EQ(lists.offsets, (std::array<std::size_t, 3>{0, cap * 4, cap * 8}));
        const auto* entries = static_cast<const std::uint32_t*>(lists.buffer->contents());
        EXPECT_EQ(entries[row.entry], 0u);
        EXPECT_FALSE(lists.lod0);
    }
}

// The middle region is filled from both ends: netted balls upward from its start, coarse ones
// downward from its last entry. As every float is in one class only, the two runs cannot meet.
// With a capacity of 64, floats 0, 1 and 2 land in entries 127, 126 and 125, and the draw starts
// at 125.
TEST_F(EchoFrame, CoarseBallsFillTheirRegionFromItsEndAndTheDrawReadsThem)
{
    tessavin::WorldEchoScene scene;
    scene.traces = {trace(0, 0), trace(0, 1), trace(0, 2)};
    state.update(scene, layout());
    const DazirUniforms u = cameraAt({0, 0, 2});
    state.prepare(u, 20 / 0.0066f); // about 20 pixels: every float a coarse ball
    ASSERT_TRUE(state.lists());
    const auto& lists = *state.lists();
    ASSERT_EQ(lists.counts[1], 3u);
    ASSERT_EQ(lists.netted, 0u);
    const std::uint32_t cap = state.listCapacity();
    const auto* entries = static_cast<const std::uint32_t*>(lists.buffer->contents());
    EXPECT_EQ(entries[2 * cap - 1], 0u); // the first coarse ball, never on region 2's first entry
    EXPECT_EQ(entries[2 * cap - 2], 1u);
    EXPECT_EQ(entries[2 * cap - 3], 2u);
    const Recorded drawn = record([&](auto& e) { state.draw(e, Pass::surface, gpu(), u, false); });
    ASSERT_EQ(drawn.calls.size(), 1u);
    // Where the draw's list starts: the bound offset plus the entries its shader skips.
    EXPECT_EQ(drawn.calls[0].listOffset % DazirEchoFrameState::listAlignment, 0u);
    // A list may start where the GPU does not allow a binding. The offset is therefore an aligned
    // one at or before it, and z in the pass block counts the entries the shader has to skip; the
    // sum of both is the true start.
    EXPECT_EQ(drawn.calls[0].listOffset / 4 + static_cast<std::uint32_t>(drawn.calls[0].passBlock.z),
              2 * cap - 3);
    EXPECT_EQ(drawn.calls[0].first, gpu().coarseBall.lower);
    EXPECT_EQ(drawn.calls[0].instances, 3u);
}

// The three rows differ only in the eye, and the view matrix stays the same, so the drop from 18
// to 0 is the work of the horizon test. An eye less than 1 from the centre is inside the sphere,
// where no horizon applies.
TEST_F(EchoFrame, HorizonDropsFloatsUnlessTheCameraIsUnderTheSea)
{
    state.update(fullScene(3), layout());
    struct Row {
        const char* name;
        Float3 camera;
        std::uint32_t visible;
    };
    for (const Row row : {Row{"inside the sphere", {0, 0, 0.5f}, 18}, Row{"above the bay", {0, 0, 1.5f}, 18},
                          Row{"over the equator", {1.5f, 0, 0}, 0}}) {
        SCOPED_TRACE(row.name);
        state.prepare(cameraAt(row.camera), 100);
        ASSERT_TRUE(state.lists());
        const auto& c = state.lists()->counts;
        EXPECT_EQ(c[0] + c[1] + c[2], row.visible);
    }
}

TEST_F(EchoFrame, FloatDrawsFollowTheirClassesInEveryPass)
{
    state.update(fullScene(3), layout());
    const Float3 n = state.normals()[0];
    // The eye hangs 0.001 above the first float, which makes that float 100 × 0.0066 / 0.001 = 660
    // pixels across. The others fall by distance: netted to about 0.018, coarse to about 0.047,
    // beads beyond. One camera thus fills every class.
    const DazirUniforms u = cameraAt(1.001f * n);
    state.prepare(u, 100);
    ASSERT_TRUE(state.lists());
    // A copy, because the state's own lists are cleared by the update at the end of the test.
    const auto lists = *state.lists();
    const auto [beads, middle, full] = lists.counts;
    // The middle count covers both kinds of ball, so the coarse ones are what remains after the
    // netted.
    const std::uint32_t coarse = middle - lists.netted;
    ASSERT_GE(beads, 1u);
    ASSERT_GE(lists.netted, 1u);
    ASSERT_GE(coarse, 1u);
    ASSERT_EQ(full, 1u);
    EXPECT_TRUE(lists.lod0);
    const std::uint32_t cap = state.listCapacity();
    const auto& g = gpu();
    const auto* catalogVertices = g.catalog->vertexBuffer.get();
    const auto* proxies = g.proxyVertices.get();

    struct Expected {
        std::uint32_t first, count, instances;
        std::size_t listOffset;
        float glass, nightLight;
        const kit::Buffer* vertices;
    };
    // A full float is drawn in two parts: an inner body from the proxy buffer and the authored
    // model from the catalogue. Both read the third region of the list, at byte 8 × capacity.
    const Expected inner{g.inner.lower, g.inner.count(), 1, cap * 8, 0, 0, proxies};
    const auto authored = [&](float glass) {
        return Expected{400, 3, 1, cap * 8, glass, 0, catalogVertices}; // level 0 of asset 4
    };
    struct Row {
        Pass pass;
        std::vector<Expected> draws;
    };
    // The draws are listed in the order they must be issued. Netted floats appear twice with the
    // same list, once for the ball and once for the net. Outside the surface pass only the full
    // float is drawn: its model for glass, its inner body for shadow and underwater.
    const std::vector<Row> rows = {
        {Pass::surface,
         {{g.bead.lower, 60, beads, 0, 0, 0.21f, proxies},
          {g.ball.lower, 960, lists.netted, cap * 4, 0, 0.6f, proxies},
          {g.net.lower, 2016, lists.netted, cap * 4, 0, 0.6f, proxies},
          {g.coarseBall.lower, 240, coarse, cap * 8 - coarse * 4, 0, 0.6f, proxies},
          inner,
          authored(0)}},
        {Pass::glass, {authored(1)}},
        {Pass::shadow, {inner}},
        {Pass::underwater, {inner}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.pass));
        const Recorded drawn = record([&](auto& e) { state.draw(e, row.pass, g, u, false); });
        ASSERT_EQ(drawn.calls.size(), row.draws.size());
        for (std::size_t i = 0; i < row.draws.size(); ++i) {
            SCOPED_TRACE(i);
            const auto& call = drawn.calls[i];
            const auto& want = row.draws[i];
            EXPECT_EQ(call.first, want.first);
            EXPECT_EQ(call.count, want.count);
            EXPECT_EQ(call.instances, want.instances);
            EXPECT_EQ(call.listOffset % DazirEchoFrameState::listAlignment, 0u)
                << "bound where the GPU allows";
            // Turns the aligned offset and the skipped entries, four bytes each, back into the
            // list's true start before comparing.
            EXPECT_EQ(call.listOffset + static_cast<std::size_t>(call.passBlock.z) * 4, want.listOffset);
            EXPECT_EQ(call.passBlock.x, want.glass);
            EXPECT_EQ(call.passBlock.y, want.nightLight);
            EXPECT_EQ(call.vertices, want.vertices);
        }
        for (const auto cull : drawn.culls) {
            EXPECT_EQ(cull, kit::RenderCommandEncoder::CullMode::none);
        }
    }
    // A new scene clears the lists: nothing is drawn until the next preparation.
    state.update(fullScene(2), layout());
    EXPECT_TRUE(record([&](auto& e) { state.draw(e, Pass::surface, g, u, false); }).calls.empty());
}

// Neighbouring chunks in view are merged, so a rope that is wholly visible costs one draw from
// vertex 0 to its end. From the far side every chunk is hidden, and no empty draw may be issued.
TEST_F(EchoFrame, RopeChunksInViewAreJoinedIntoOneDraw)
{
    state.update(fullScene(12), layout());
    ASSERT_GT(state.ropeChunks().size(), 2u);
    struct Row {
        const char* name;
        Float3 camera;
        std::size_t draws;
    };
    for (const Row row : {Row{"under the sea", {0, 0, 0.5f}, 1}, Row{"above the bay", {0, 0, 1.3f}, 1},
                          Row{"far side", {0, 0, -3}, 0}}) {
        SCOPED_TRACE(row.name);
        const DazirUniforms u = cameraAt(row.camera);
        state.prepare(u, 300);
        const Recorded drawn = record([&](auto& e) { state.drawRope(e, gpu(), u, 300); });
        ASSERT_EQ(drawn.calls.size(), row.draws);
        if (row.draws == 1) {
            EXPECT_FALSE(drawn.calls[0].indexed);
            EXPECT_EQ(drawn.calls[0].first, 0u);
            EXPECT_EQ(drawn.calls[0].count, state.ropeVertexCount());
        }
    }
}

TEST_F(EchoFrame, BottleDrawsWithTheCatalogPipelineOfEachPass)
{
    // One hundredth of a radius above the bottle, close enough for its finest level.
    const DazirUniforms near = cameraAt(gpu().layout.bottle() * 1.01f);
    EXPECT_TRUE(record([&](auto& e) {
                    state.drawBottle(e, DazirCatalogGPU::Pass::surface, gpu(), near, 1);
                }).calls.empty())
        << "no bottle in the scene";
    tessavin::WorldEchoScene scene = fullScene(1);
    scene.bottle = tessavin::WorldEchoBottle{};
    state.update(scene, layout());
    const auto& catalog = *gpu().catalog;
    struct Row {
        DazirCatalogGPU::Pass pass;
        kit::RenderPipelineState* pipeline;
        float mode;
    };
    // The last value is the mode handed over in motion.w: 1 for the two see-through passes and 0
    // for the rest. The time of 3 passed to drawBottle comes back in motion.x.
    for (const Row row :
         {Row{DazirCatalogGPU::Pass::surface, catalog.surfacePipeline.get(), 0},
          Row{DazirCatalogGPU::Pass::transparent, catalog.transparentPipeline.get(), 1},
          Row{DazirCatalogGPU::Pass::underwater, catalog.underwaterPipeline.get(), 0},
          Row{DazirCatalogGPU::Pass::underwaterGlass, catalog.underwaterGlassPipeline.get(), 1},
          Row{DazirCatalogGPU::Pass::shadow, catalog.shadowPipeline.get(), 0}}) {
        SCOPED_TRACE(static_cast<int>(row.pass));
        const Recorded drawn = record([&](auto& e) { state.drawBottle(e, row.pass, gpu(), near, 3); });
        ASSERT_EQ(drawn.calls.size(), 1u);
        // The recorder keeps the label of a pipeline, not its address, so the labels are compared.
        EXPECT_EQ(drawn.calls[0].pipeline, row.pipeline->label());
        EXPECT_EQ(drawn.calls[0].motion, (Float4{3, 0, 1, row.mode}));
        EXPECT_EQ(drawn.calls[0].first, 200u) << "near: level 0 of asset 2";
        EXPECT_EQ(drawn.calls[0].instances, 1u);
    }
    // The distance alone picks the coarser level, as the scene and the rest of the uniforms are
    // unchanged.
    const DazirUniforms far = cameraAt({0, 0, 30});
    const Recorded drawn =
        record([&](auto& e) { state.drawBottle(e, DazirCatalogGPU::Pass::surface, gpu(), far, 3); });
    ASSERT_EQ(drawn.calls.size(), 1u);
    EXPECT_EQ(drawn.calls[0].first, 250u) << "far: level 1";
}

// The target is 1 while the review is open and for less than 20 s after a save, otherwise 0; a
// save that lies in the future does not count. The level closes the gap by 1 − exp(−elapsed /
// 1.2), so 1.2 s lift it from 0 to about 0.632 or lower it from 1 to about 0.368. Reduced motion
// jumps straight to the target, zero or negative time changes nothing, and a level that is not a
// number is replaced by the target.
TEST(DazirEchoGlowTest, GlowFollowsTheReviewWithItsTimeConstant)
{
    const kit::Date saved{1000};
    struct Row {
        const char* name;
        DazirEchoGlow glow;
        float level;
        double now;
        double elapsed;
        bool reducedMotion;
        float expected;
    };
    const float oneConstant = 1 - std::exp(-1.0f);
    const std::vector<Row> rows = {
        {"open, one time constant", {true, std::nullopt}, 0, 0, 1.2, false, oneConstant},
        {"open, reduced motion", {true, std::nullopt}, 0, 0, 0.016, true, 1},
        {"open, no time passed", {true, std::nullopt}, 0.3f, 0, 0, false, 0.3f},
        {"open, clock went back", {true, std::nullopt}, 0.3f, 0, -1, false, 0.3f},
        {"just saved", {false, saved}, 0, 1000, 1.2, false, oneConstant},
        {"19.9 s after the save", {false, saved}, 1, 1019.9, 1.2, false, 1},
        {"20 s after the save", {false, saved}, 1, 1020, 1.2, false, 1 - oneConstant},
        {"20 s after, reduced motion", {false, saved}, 1, 1020, 0.016, true, 0},
        {"before the save", {false, saved}, 1, 999, 1.2, false, 1 - oneConstant},
        {"never saved", {false, std::nullopt}, 0, 0, 1.2, false, 0},
        {"level not finite", {true, std::nullopt}, std::numeric_limits<float>::quiet_NaN(), 0, 1, false, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(row.glow.next(row.level, kit::Date{row.now}, row.elapsed, row.reducedMotion),
                    row.expected, 1e-5f);
    }
}

} // namespace

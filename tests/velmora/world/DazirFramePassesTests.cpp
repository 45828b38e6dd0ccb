// The frame's passes as recorded: order, labels, attachments and bindings for the cases that change them.
#include "FrameRig.hpp"

#include "kit/gpu/CommandBuffer.hpp"
#include "velmora/world/planet/DazirCloudCells.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace velmora;
using testing_support::FrameRig;
using Pass = kit::CommandBuffer::Pass;
using Action = kit::RenderPassDescriptor::StoreAction;
using Load = kit::RenderPassDescriptor::LoadAction;

// The labels double as lookup keys for Recorded::pass and as the expected values of labels(), so
// they must match the encoder's text character for character.
constexpr const char* shadow = "Directional shadow map";
constexpr const char* underwater = "Submerged coral and marine life";
constexpr const char* scene = "Sky, waves and authored islands";
constexpr const char* resolve = "Match surface metadata to resolved depth";
constexpr const char* clouds = "Half-resolution depth bounded cloud volumes";
constexpr const char* aurora = "Translucent atmospheric light curtains";
constexpr const char* composite = "Water reflections, aurora, bloom and tone mapping";

// What one recorded frame leaves behind. The renderer is kept beside the buffer because the tests
// compare the recorded textures with the renderer's own targets after the rig in record() is gone.
struct Recorded {
    std::shared_ptr<kit::CommandBuffer> buffer = std::make_shared<kit::CommandBuffer>();
    std::shared_ptr<DazirRenderer> renderer;

    // Labels in recording order, so comparing the whole list checks order and number and shows up
    // an unexpected extra pass.
    std::vector<std::string> labels() const
    {
        std::vector<std::string> names;
        for (const Pass& pass : buffer->passes()) {
            names.push_back(pass.label.str());
        }
        return names;
    }
    // The first pass with this label, or null if the frame has none, which is how the tests ask
    // whether a pass ran. The pointer leads into the buffer, so keep the Recorded alive while
    // using it.
    const Pass* pass(const std::string& label) const
    {
        for (const Pass& pass : buffer->passes()) {
            if (pass.label == label) {
                return &pass;
            }
        }
        return nullptr;
    }
    // Copies of the pass's commands of type T, in recording order: index 0 is the first one issued
    // and back() is the state the pass ends with.
    template <typename T> std::vector<T> calls(const Pass& pass) const
    {
        std::vector<T> found;
        for (const kit::GpuCommand* c = buffer->passBegin(pass); c != buffer->passEnd(pass); ++c) {
            // get_if gives null when the command holds another kind of call, so those are passed
            // over.
            if (const T* call = std::get_if<T>(&c->call)) {
                found.push_back(*call);
            }
        }
        return found;
    }
    // Instanced draws of a pass as (vertices, instances).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> draws(const Pass& pass) const
    {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> found;
        // Only Draw counts here. Indexed geometry is recorded as DrawIndexed and never shows in
        // this list, so a list holding just the sky can still belong to a pass that draws the
        // world.
        for (const auto& draw : calls<kit::GpuCommand::Draw>(pass)) {
            found.emplace_back(draw.vertexCount, draw.instanceCount);
        }
        return found;
    }
    bool bytesAt(const Pass& pass, std::uint32_t index, std::size_t length) const
    {
        const auto bytes = calls<kit::GpuCommand::SetBytes>(pass);
        // Matches stage, slot and exact size; the bytes themselves are not compared.
        return std::any_of(bytes.begin(), bytes.end(), [&](const auto& b) {
            return b.stage == kit::Function::Stage::fragment && b.index == index && b.length == length;
        });
    }
};

// One frame recorded (never committed) with `adjust` applied to the renderer and then to the uniforms.
Recorded record(std::uint32_t samples, const std::function<void(DazirRenderer&)>& setUp = {},
                const std::function<void(DazirUniforms&)>& adjust = {})
{
    FrameRig rig(samples);
    Recorded r;
    r.renderer = rig.make();
    if (setUp) {
        // Runs before makeUniforms so that the uniforms are built from the changed settings.
        setUp(*r.renderer);
    }
    // encodeFrame throws without scene targets, so they have to exist first.
    r.renderer->ensureSceneTargets(480, 300);
    DazirUniforms u = r.renderer->makeUniforms(480, 300);
    if (adjust) {
        // Last change before encoding: the values set here reach encodeFrame as they are, whatever
        // the renderer's own state produced.
        adjust(u);
    }
    r.renderer->encodeFrame(*r.buffer, rig.surface.drawable, u, std::nullopt);
    return r;
}

TEST(DazirFramePasses, AnOrdinaryFrameRunsTheSevenPassesInOrderIntoTheMultisampledScene)
{
    // 0.5 is well above the aurora's 0.003 threshold, which brings in the seventh pass.
    const Recorded r = record(4, {}, [](DazirUniforms& u) { u.breath.x = 0.5f; });
    EXPECT_EQ(r.buffer->label, "Dazir: shadows → HDR scene → reflections and film response");
    EXPECT_EQ(r.labels(),
              (std::vector<std::string>{shadow, underwater, scene, resolve, clouds, aurora, composite}));
    const auto& targets = r.renderer->sceneTargets();

    const Pass& main = *r.pass(scene);
    const auto& colour = main.renderPass.colorAttachments[0];
    EXPECT_EQ(colour.texture, targets.multisampleColor);
    EXPECT_EQ(colour.resolveTexture, targets.sceneColor);
    EXPECT_EQ(colour.storeAction, Action::multisampleResolve);
    EXPECT_EQ(colour.loadAction, Load::clear);
    EXPECT_EQ(main.renderPass.colorAttachments[1].texture, targets.multisampleSurface);
    // The surface record gets no resolve texture here; the compute pass that follows matches it to
    // the resolved depth instead.
    EXPECT_EQ(main.renderPass.colorAttachments[1].resolveTexture, nullptr);
    EXPECT_EQ(main.renderPass.depthAttachment.texture, targets.multisampleDepth);
    EXPECT_EQ(main.renderPass.depthAttachment.resolveTexture, targets.sceneDepth);
    // Unlike the colour, the multisampled depth is kept as well as resolved, so its single samples
    // outlive the pass.
    EXPECT_EQ(main.renderPass.depthAttachment.storeAction, Action::storeAndMultisampleResolve);
    // Min keeps one real sample: depths 0.2, 0.4, 0.9 and 0.9 resolve to 0.2, where an average
    // would give 0.6, a depth at which nothing was drawn.
    EXPECT_EQ(main.renderPass.depthAttachment.resolveFilter,
              kit::RenderPassDescriptor::DepthResolveFilter::min);
    // Cloud cells, wake list, light list and the continent block reach the world program.
    EXPECT_TRUE(r.bytesAt(main, 5, sizeof(DazirCloudCells::List)));
    EXPECT_TRUE(r.bytesAt(main, 3, 16)) << "no catalog: one empty wake record";
    EXPECT_TRUE(r.bytesAt(main, 4, 16)) << "no catalog: one empty light record";
    EXPECT_TRUE(r.bytesAt(main, 10, 48));

    const Pass& shadowPass = *r.pass(shadow);
    EXPECT_EQ(shadowPass.renderPass.depthAttachment.texture, r.renderer->shadowTexture());
    EXPECT_EQ(shadowPass.renderPass.depthAttachment.storeAction, Action::store);
    ASSERT_EQ(r.calls<kit::GpuCommand::SetDepthBias>(shadowPass).size(), 1u);
    EXPECT_FLOAT_EQ(r.calls<kit::GpuCommand::SetDepthBias>(shadowPass)[0].slopeScale, 1.2f);

    ASSERT_NE(r.pass(resolve), nullptr);
    EXPECT_EQ(r.pass(resolve)->kind, kit::CommandBuffer::PassKind::compute);
    const auto dispatch = r.calls<kit::GpuCommand::Dispatch>(*r.pass(resolve));
    ASSERT_EQ(dispatch.size(), 1u);
    // The grid equals the scene's size, one cell for each pixel.
    EXPECT_EQ(dispatch[0].grid.width, 480u);
    EXPECT_EQ(dispatch[0].grid.height, 300u);

    EXPECT_EQ(r.pass(clouds)->renderPass.colorAttachments[0].clearColor,
              (kit::RenderPassDescriptor::ClearColor{0, 0, 0, 1}));
    // One instanced draw, 64,512 vertices for each of 5 instances or 322,560 in all. Comparing the
    // whole list also rules out a second plain draw in this pass.
    EXPECT_EQ(r.draws(*r.pass(aurora)), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{64'512, 5}}));
    const Pass& last = *r.pass(composite);
    // With dontCare the drawable's old contents are undefined, so the composite has to write every
    // pixel itself.
    EXPECT_EQ(last.renderPass.colorAttachments[0].loadAction, Load::dontCare);
    EXPECT_EQ(last.renderPass.depthAttachment.texture, nullptr);
    EXPECT_EQ(r.calls<kit::GpuCommand::SetTexture>(last).size(), 5u);
}

TEST(DazirFramePasses, AOneSampleDeviceDrawsTheSceneDirectlyAndSkipsTheResolve)
{
    // Nothing raises breath.x here, so the aurora pass is absent from the expected list along with
    // the resolve.
    const Recorded r = record(1);
    EXPECT_EQ(r.labels(), (std::vector<std::string>{shadow, underwater, scene, clouds, composite}));
    const Pass& main = *r.pass(scene);
    const auto& targets = r.renderer->sceneTargets();
    EXPECT_EQ(main.renderPass.colorAttachments[0].texture, targets.sceneColor);
    EXPECT_EQ(main.renderPass.colorAttachments[0].storeAction, Action::store);
    // With one sample both attachments write straight into the textures that a multisampled frame
    // has to resolve into, which leaves the compute pass nothing to do.
    EXPECT_EQ(main.renderPass.colorAttachments[1].texture, targets.sceneSurface);
    EXPECT_EQ(main.renderPass.depthAttachment.texture, targets.sceneDepth);
    EXPECT_EQ(main.renderPass.depthAttachment.storeAction, Action::store);
}

TEST(DazirFramePasses, AuroraPassStartsAboveStrengthThreeThousandths)
{
    // The threshold is exclusive: 0.003 itself draws nothing, 0.0031 does.
    for (const auto& [level, drawn] : {std::pair{0.003f, false}, std::pair{0.0031f, true}}) {
        const float strength = level; // a copy: lambdas may not capture structured bindings in C++20
        const Recorded r = record(1, {}, [strength](DazirUniforms& u) { u.breath.x = strength; });
        EXPECT_EQ(r.pass(aurora) != nullptr, drawn) << strength;
        EXPECT_NE(r.pass(composite), nullptr) << "the composite runs either way";
    }
}

TEST(DazirFramePasses, RainAndSnowDrawOnlyWhenWetAndNear)
{
    struct Case {
        float rain, snow, zoom;
        bool drawn;
    };
    // Each limit is tested on both sides. Rain or snow alone must exceed 0.01, and zoom must
    // exceed 0.3: heavy rain of 0.5 is still skipped at zoom 0.3 and drawn at 0.31.
    for (const Case c : {Case{0.01f, 0, 1, false}, Case{0.011f, 0, 1, true}, Case{0, 0.011f, 1, true},
                         Case{0.5f, 0, 0.3f, false}, Case{0.5f, 0, 0.31f, true}}) {
        const Recorded r = record(1, {}, [c](DazirUniforms& u) {
            u.weather.y = c.rain;
            u.weatherDetail.x = c.snow;
            u.weatherDetail.z = 0;
            u.frame.z = c.zoom;
        });
        const auto draws = r.draws(*r.pass(scene));
        // Rain and snow share one draw of 768 six-vertex instances. Exactly one is expected, so
        // drawing it twice would fail too.
        const bool rain =
            std::count(draws.begin(), draws.end(), std::pair<std::uint32_t, std::uint32_t>{6, 768}) == 1;
        EXPECT_EQ(rain, c.drawn) << c.rain << " " << c.snow << " " << c.zoom;
    }
    // The lightning flash has its own limit, just below 0.0011, and its own draw of 48 instances.
    const Recorded flash = record(1, {}, [](DazirUniforms& u) { u.weatherDetail.z = 0.0011f; });
    const auto draws = flash.draws(*flash.pass(scene));
    EXPECT_EQ(std::count(draws.begin(), draws.end(), std::pair<std::uint32_t, std::uint32_t>{6, 48}), 1);
}

TEST(DazirFramePasses, IsolationWithoutEnabledHidesWeatherButKeepsSkyAndClouds)
{
    const auto isolate = [](DazirRenderer& renderer) {
        WorldCatalogSettings settings;
        settings.enabled = false;
        settings.inspect = true;
        settings.isolate = true;
        renderer.setCatalogSettings(settings);
    };
    // Rain, flash and zoom are all above the limits at which weather is drawn, so only the
    // isolation can be what hides it.
    const Recorded r = record(1, isolate, [](DazirUniforms& u) {
        u.weather.y = 0.8f;
        u.weatherDetail.z = 0.5f;
        u.frame.z = 1;
    });
    const auto draws = r.draws(*r.pass(scene));
    EXPECT_EQ(draws, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{3, 1}})) << "the sky only";
    EXPECT_FALSE(r.calls<kit::GpuCommand::DrawIndexed>(*r.pass(scene)).empty()) << "the world is still drawn";
    EXPECT_EQ(r.draws(*r.pass(clouds)), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{3, 1}}));
}

TEST(DazirFramePasses, TheStudioBackdropDrawsNoWorldAndLeavesTheCloudsCleared)
{
    const auto studio = [](DazirRenderer& renderer) {
        // Differs from the isolation case above only in `enabled`; with it on, the world's indexed
        // draws go as well.
        WorldCatalogSettings settings;
        settings.enabled = true;
        settings.inspect = true;
        settings.isolate = true;
        renderer.setCatalogSettings(settings);
    };
    const Recorded r = record(1, studio, [](DazirUniforms& u) { u.weather.y = 0.8f; });
    EXPECT_TRUE(r.calls<kit::GpuCommand::DrawIndexed>(*r.pass(shadow)).empty());
    EXPECT_TRUE(r.calls<kit::GpuCommand::DrawIndexed>(*r.pass(scene)).empty());
    const Pass* cleared = nullptr;
    // Found by the texture it writes, not by its label, so the check holds whatever the pass is
    // called.
    for (const Pass& pass : r.buffer->passes()) {
        if (pass.renderPass.colorAttachments[0].texture == r.renderer->sceneTargets().cloudVolume) {
            cleared = &pass;
        }
    }
    ASSERT_NE(cleared, nullptr);
    // The pass must run even with nothing to draw, since its clear is what replaces the clouds of
    // an earlier frame.
    EXPECT_TRUE(r.draws(*cleared).empty());
    EXPECT_EQ(cleared->renderPass.colorAttachments[0].clearColor,
              (kit::RenderPassDescriptor::ClearColor{0, 0, 0, 1}));
}

TEST(DazirFramePasses, WaterTilesReplaceTheAuthoredSeaWithFrontFacesCulled)
{
    const Recorded r = record(1);
    const auto set = r.renderer->resources();
    ASSERT_NE(set->waterIndexBuffer, nullptr) << "the generated world carries the tiled sea";
    const auto indexed = r.calls<kit::GpuCommand::DrawIndexed>(*r.pass(scene));
    ASSERT_GE(indexed.size(), 2u);
    // The sea's tiles first, then the land after the authored sea, so the land the sea covers is never
    // shaded.
    EXPECT_EQ(indexed[0].indexBuffer, set->waterIndexBuffer);
    // The set's index buffer holds the authored sea first and the land after it. The offset is in
    // bytes at 4 per index: 6,000 sea indices would put the land at byte 24,000.
    const auto land = std::find_if(indexed.begin(), indexed.end(), [&](const auto& draw) {
        return draw.indexBuffer == set->indexBuffer &&
               draw.indexBufferOffset == std::size_t{set->waterIndexCount} * 4;
    });
    ASSERT_NE(land, indexed.end());
    // Everything before the land comes from the tile buffer, so the authored sea was not drawn
    // ahead of it.
    EXPECT_TRUE(std::all_of(indexed.begin(), land,
                            [&](const auto& draw) { return draw.indexBuffer == set->waterIndexBuffer; }));
    const auto culls = r.calls<kit::GpuCommand::SetCullMode>(*r.pass(scene));
    EXPECT_NE(std::find_if(culls.begin(), culls.end(),
                           [](const auto& c) { return c.mode == kit::GpuCommand::CullMode::front; }),
              culls.end());
    // Cull mode stays in force until it is set again, so it has to return to none or later draws
    // in the pass would lose their front faces.
    EXPECT_EQ(culls.back().mode, kit::GpuCommand::CullMode::none);
}

TEST(DazirFramePasses, MissingTargetsOrSetThrowBeforeAnythingIsEncoded)
{
    FrameRig rig(1);
    auto renderer = rig.make();
    kit::CommandBuffer buffer;
    const DazirUniforms u = renderer->makeUniforms(480, 300);
    EXPECT_THROW(renderer->encodeFrame(buffer, rig.surface.drawable, u, std::nullopt), std::exception);
    // The throw must come before the first pass opens; the same buffer then serves the second case
    // and must still be empty there.
    EXPECT_TRUE(buffer.passes().empty());

    FrameRig bare(1, false);
    auto withoutSet = bare.make();
    // The targets are made this time, which leaves the absent resource set as the only cause for
    // the throw.
    withoutSet->ensureSceneTargets(480, 300);
    EXPECT_THROW(withoutSet->encodeFrame(buffer, bare.surface.drawable, u, std::nullopt), std::exception);
    EXPECT_TRUE(buffer.passes().empty());
}

} // namespace

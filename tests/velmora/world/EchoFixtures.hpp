/*
 * Builds inputs for tests of the echo draws and turns what those draws encode into plain values to
 * compare. echoTable feeds echoLayout, and echoCatalog makes a GPU catalog whose index offsets
 * tell which asset and level a draw picked. record runs a callback on a fresh encoder, then walks
 * the recorded commands in order, carrying bound state forward and copying it into a Call at each
 * draw. Nothing here commits the command buffer, so a test compares encoded commands and not
 * pixels.
 */
#pragma once

#include "CatalogFixtures.hpp"
#include "StandInWorldPrograms.hpp"

#include "kit/gpu/CommandBuffer.hpp"
#include "kit/gpu/RenderCommandEncoder.hpp"
#include "velmora/world/catalog/DazirCatalogGPU.hpp"
#include "velmora/world/echo/DazirEchoGPU.hpp"
#include "velmora/world/echo/DazirEchoLayout.hpp"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// A small bay round the north pole: three days on two rows, 0.012 between places.
inline velmora::DazirEchoLayout::Table echoTable(int days = 3)
{
    velmora::DazirEchoLayout::Table table;
    table.slotSpacing = 0.012f;
    table.meander = {0.004f, 0.05f};
    table.home = {0, 0, 1};
    table.east = {1, 0, 0};
    table.north = {0, 1, 0};
    table.dockEnd = {0, -0.05f, 0.99875f};
    table.bottle = {0.02f, 0, 0.9998f};
    // Spacing over the first row's 0.05 gives a step of 0.24. Days 0 and 1 share row 0, at 0 and 6
    // × 0.24 = 1.44; day 2 opens row 1 with 0.07 and starts at 0 again.
    const float step = 0.012f / 0.05f;
    for (int d = 0; d < days; ++d) {
        const int row = d / 2;
        table.days.push_back({static_cast<float>(row), 0.05f + 0.02f * row, (d % 2) * 6 * step, step});
    }
    return table;
}

inline velmora::DazirEchoLayout echoLayout(int days = 3)
{
    // The result is dereferenced at once, so `days` has to give a table that make accepts.
    return *velmora::DazirEchoLayout::make(echoTable(days));
}

// A catalog whose float (4) and bottle (2) levels start at index offsets that name them: 100·number for
// level 0 and 100·number + 50 for level 1.
inline std::shared_ptr<velmora::DazirCatalogGPU>
echoCatalog(kit::Device& device, velmora::CatalogManifest manifest = validCatalogManifest(12, 400))
{
    for (auto& asset : manifest.assets) {
        // The remainder keeps offsets below 1200: asset 4 gets 400 and 450, while asset 12 wraps
        // to 0 and 50. Level 1 starts at 1150 at the latest, so its six indices end by 1156.
        asset.lods[0].indexOffset = 100 * asset.number % 1200;
        asset.lods[1].indexOffset = (100 * asset.number + 50) % 1200;
        asset.lods[1].indexCount = 6;
    }
    // Made after the loop, so that pack and manifest both carry the changed offsets.
    const velmora::CatalogPack pack = validCatalogPack(manifest);
    return std::make_shared<velmora::DazirCatalogGPU>(device, *standInLibrary(device), 4, manifest, pack);
}

// The calls a recording encoder received, reduced to what the echo draws decide.
struct Recorded {
    struct Call {
        std::string pipeline;       // label of the pipeline current at the draw
        std::size_t listOffset = 0; // vertex buffer 3's offset
        std::uint32_t first = 0;    // first index (indexed) or vertex
        std::uint32_t count = 0;    // indices or vertices
        std::uint32_t instances = 0;
        bool indexed = true;
        kit::Float4 passBlock;                 // vertex bytes 5
        kit::Float4 motion;                    // the per-draw record's motion (vertex bytes 2, 80 bytes)
        // The raw pointers here do not keep their objects alive once record's command buffer is
        // gone. Compare them with resources the test still holds.
        const kit::Buffer* vertices = nullptr; // vertex buffer 0
        const kit::Buffer* indexBuffer = nullptr;
        const kit::Texture* fragmentTexture7 = nullptr; // the keepsakes' base colour
        std::size_t instanceBytes = 0;                  // vertex bytes 2's length
    };
    std::vector<Call> calls;
    std::vector<kit::RenderCommandEncoder::CullMode> culls;
};

template <typename Encode> Recorded record(Encode&& encode)
{
    kit::CommandBuffer commands;
    auto encoder = commands.makeRenderCommandEncoder({});
    encode(encoder);
    encoder.endEncoding();
    Recorded recorded;
    // Bindings last from one draw to the next, as on a real encoder, so this is never reset. Draws
    // alter only their own copy, which leaves `indexBuffer` null for plain draws.
    Recorded::Call state;
    for (const auto& command : commands.commands()) {
        if (const auto* set = std::get_if<kit::GpuCommand::SetRenderPipeline>(&command.call)) {
            state.pipeline = set->pipeline ? set->pipeline->label() : "";
        } else if (const auto* buffer = std::get_if<kit::GpuCommand::SetBuffer>(&command.call);
                   buffer != nullptr && buffer->stage == kit::GpuCommand::Stage::vertex) {
            if (buffer->index == 3) {
                state.listOffset = buffer->offset;
            } else if (buffer->index == 0) {
                state.vertices = buffer->buffer.get();
            }
        } else if (const auto* bytes = std::get_if<kit::GpuCommand::SetBytes>(&command.call);
                   bytes != nullptr && bytes->stage == kit::GpuCommand::Stage::vertex) {
            if (bytes->index == 5 && bytes->length == 16) {
                std::memcpy(&state.passBlock, commands.bytes(bytes->offset), 16);
            } else if (bytes->index == 2 && bytes->length == 80) {
                // The motion is the last 16 of the 80 bytes. A block of another length leaves the
                // earlier motion standing, so check `instanceBytes` before relying on it.
                std::memcpy(&state.motion, commands.bytes(bytes->offset + 64), 16);
            }
            if (bytes->index == 2) {
                state.instanceBytes = bytes->length;
            }
        } else if (const auto* texture = std::get_if<kit::GpuCommand::SetTexture>(&command.call);
                   texture != nullptr && texture->stage == kit::GpuCommand::Stage::fragment &&
                   texture->index == 7) {
            state.fragmentTexture7 = texture->texture.get();
        } else if (const auto* cull = std::get_if<kit::GpuCommand::SetCullMode>(&command.call)) {
            // Cull modes are listed in the order set and are not tied to a draw.
            recorded.culls.push_back(cull->mode);
        } else if (const auto* indexed = std::get_if<kit::GpuCommand::DrawIndexed>(&command.call)) {
            Recorded::Call call = state;
            // Byte offset to index number, for 32-bit indices: 1600 bytes is index 400, level 0 of
            // asset 4 in echoCatalog.
            call.first = static_cast<std::uint32_t>(indexed->indexBufferOffset / 4);
            call.count = indexed->indexCount;
            call.instances = indexed->instanceCount;
            call.indexBuffer = indexed->indexBuffer.get();
            recorded.calls.push_back(call);
        } else if (const auto* draw = std::get_if<kit::GpuCommand::Draw>(&command.call)) {
            Recorded::Call call = state;
            call.indexed = false;
            call.first = draw->vertexStart;
            call.count = draw->vertexCount;
            call.instances = draw->instanceCount;
            recorded.calls.push_back(call);
        }
    }
    return recorded;
}

} // namespace testing_support

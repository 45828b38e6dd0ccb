// libFuzzer target for the keepsake model reader (binary glTF); the sanitizer test pass builds it and runs it
// for a bounded time. Images go to a stand-in decoder, so the target needs no Qt.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "kit/image/ImageDecoder.hpp"
#include "velmora/world/keepsake/KeepsakeGLB.hpp"

namespace {

// Claims every image is 4 × 2 and decodes it to grey, so texture paths run without a real decoder.
class StandInDecoder final : public kit::ImageDecoder {
  public:
    std::optional<Size> inspect(std::span<const std::uint8_t> bytes) const override
    {
        if (bytes.size() < 4) {
            return std::nullopt;
        }
        return Size{4, 2};
    }
    std::optional<Pixels> decodeOverWhite(std::span<const std::uint8_t>, int maxSide) const override
    {
        const int w = std::min(4, maxSide), h = std::min(2, maxSide);
        return Pixels{w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 4, 128)};
    }
};

} // namespace

const kit::ImageDecoder& kit::ImageDecoder::platform()
{
    static const StandInDecoder decoder;
    return decoder;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    velmora::KeepsakeGLB::Limits limits;
    limits.vertices = 20'000; // keeps each run quick; the checks are the same
    limits.indices = 60'000;
    try {
        const velmora::KeepsakeMesh mesh = velmora::KeepsakeGLB::parse(std::span(data, size), limits);
        if (mesh.indices.empty() || mesh.indices.size() % 3 != 0) {
            std::abort();
        }
        for (const std::uint32_t index : mesh.indices) {
            if (index >= mesh.vertices.size()) {
                std::abort();
            }
        }
        for (const auto& vertex : mesh.vertices) {
            if (!std::isfinite(vertex.position.x) || !std::isfinite(vertex.position.y) ||
                !std::isfinite(vertex.position.z)) {
                std::abort();
            }
        }
        if (mesh.minimum.y != 0 && !(std::fabs(mesh.minimum.y) < 1e-6f)) {
            std::abort(); // every accepted model stands on y = 0
        }
    } catch (const velmora::KeepsakeGLB::LoadError&) {
    }
    return 0;
}

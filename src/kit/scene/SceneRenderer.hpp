#pragma once

#include "kit/scene/Scene.hpp"
#include "kit/ui/Image.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kit {

class Buffer;
class Device;
class CommandQueue;
class RenderPipelineState;
class DepthStencilState;
class SamplerState;
class ShaderLibrary;
class Texture;

// Draws a scene off screen into an image. Made on, and used only from, its device's context thread. GPU
// copies of geometries, textures and morph targets are made on first sight and kept while the scene's
// objects live; targets of one size are reused from one picture to the next.
class SceneRenderer {
  public:
    // The scene shaders' source (resources/shaders/scene.glsl). Throws GpuError or ShaderCompileError.
    SceneRenderer(std::shared_ptr<Device> device, const std::string& shaderSource);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // The picture of `scene` seen from `pointOfView` (a node carrying a camera) at scene time `time`,
    // `pixelWidth` × `pixelHeight` pixels, with up to `samples` samples per pixel (fewer where the device
    // has no such target). The scene's actions run at `time` first. Images carry `scale` pixels per point.
    // Without a camera on the point of view the picture is the background alone.
    std::shared_ptr<const Image> render(Scene& scene, const SceneNode* pointOfView, double time,
                                        int pixelWidth, int pixelHeight, std::uint32_t samples = 4,
                                        double scale = 1);

    // Lets go of what only the pictures drawn so far needed: the targets (a large multisampled picture's are
    // tens of megabytes), the rows read back, and the GPU copies of scene objects that are gone. The next
    // picture makes its targets again. For when the view these pictures were for has closed.
    void release();

    // How many pictures this renderer has drawn.
    std::uint64_t framesDrawn() const { return framesDrawn_; }

  private:
    struct Targets;
    struct Uploads;
    struct DrawList;
    void ensureTargets(int width, int height, std::uint32_t samples);
    void collect(const SceneNode& node, DrawList& list);
    void dropCopiesOfGoneObjects();
    std::shared_ptr<Texture> textureFor(const std::shared_ptr<const SceneTexture>& texture);

    std::shared_ptr<Device> device_;
    std::shared_ptr<CommandQueue> queue_;
    std::shared_ptr<ShaderLibrary> library_;
    std::shared_ptr<RenderPipelineState> opaquePipeline_;
    std::shared_ptr<RenderPipelineState> blendedPipeline_;
    std::shared_ptr<DepthStencilState> depthWrites_;
    std::shared_ptr<DepthStencilState> depthTestOnly_;
    std::shared_ptr<SamplerState> sampler_;
    std::unique_ptr<Targets> targets_;
    std::unique_ptr<Uploads> uploads_;
    std::unique_ptr<DrawList> list_;
    std::vector<std::uint16_t> readBack_;
    std::uint64_t framesDrawn_ = 0;
};

} // namespace kit

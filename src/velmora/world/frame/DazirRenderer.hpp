#pragma once

#include "kit/foundation/Clock.hpp"
#include "kit/foundation/Environment.hpp"
#include "kit/foundation/Uuid.hpp"
#include "kit/gpu/CommandQueue.hpp"
#include "kit/gpu/Device.hpp"
#include "kit/gpu/Texture.hpp"
#include "kit/simd/Simd.hpp"
#include "tessavin/ecosystem/WorldEcosystemState.hpp"
#include "tessavin/keepsake/KeepsakeScene.hpp"
#include "tessavin/world/AuroraPresentation.hpp"
#include "tessavin/world/FocusLightBasis.hpp"
#include "tessavin/world/FocusLightPresentation.hpp"
#include "tessavin/world/WorldClimateState.hpp"
#include "tessavin/world/WorldEchoScene.hpp"
#include "tessavin/world/WorldGrowthScene.hpp"
#include "tessavin/world/WorldInputSnapshot.hpp"
#include "tessavin/world/WorldWeatherPreset.hpp"
#include "velmora/values/AuroraSceneSettings.hpp"
#include "velmora/world/menuplanet/MenuPlanetSceneSnapshot.hpp"
#include "velmora/world/catalog/CatalogManifest.hpp"
#include "velmora/world/camera/DazirCamera.hpp"
#include "velmora/world/camera/DazirCameraClearance.hpp"
#include "velmora/world/catalog/DazirCatalogFrame.hpp"
#include "velmora/world/catalog/DazirCatalogGPU.hpp"
#include "velmora/world/planet/DazirCloudCells.hpp"
#include "velmora/world/planet/DazirContinentClimate.hpp"
#include "velmora/world/planet/DazirCosmosFrameState.hpp"
#include "velmora/world/echo/DazirEchoFrameState.hpp"
#include "velmora/world/echo/DazirEchoGlow.hpp"
#include "velmora/world/growth/DazirGrowthFrameState.hpp"
#include "velmora/world/keepsake/DazirKeepsakeFrameState.hpp"
#include "velmora/world/echo/DazirEchoPick.hpp"
#include "velmora/world/catalog/DazirEncounterVisibility.hpp"
#include "velmora/world/frame/DazirLocalResponsePhase.hpp"
#include "velmora/world/frame/DazirRenderSurface.hpp"
#include "velmora/world/frame/DazirRendererLedger.hpp"
#include "velmora/world/frame/DazirSceneTargets.hpp"
#include "velmora/world/frame/DazirStillFrameSignature.hpp"
#include "velmora/world/frame/DazirSunShadowHold.hpp"
#include "velmora/world/planet/DazirWaterMesh.hpp"
#include "velmora/world/core/DazirUniforms.hpp"
#include "velmora/values/WorldCatalogSettings.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class CommandBuffer;
class GpuShareGroup;
class RenderCommandEncoder;
class RenderThread;
class SamplerState;
} // namespace kit

namespace velmora {

class DazirFrameTelemetry;
class DazirSharedResources;

// The renderer of one ocean view: its clocks, camera, weather, smoothed presentation values, content
// states, scene targets and callbacks, over GPU objects borrowed from its device's shared set. Main thread
// only. The view host owns it through one `shared_ptr`; the world state feed and every callback towards the
// view hold it weakly. Making one fails with `DazirRendererError` and then reports nothing to the ledger.
class DazirRenderer {
  public:
    // What a renderer takes from its device's shared set when it is made and keeps unchanged.
    struct Borrowed {
        std::uint32_t sceneSampleCount = 1;
        DazirCameraClearance clearance;
        // The catalog's manifest; none when the catalog's GPU part could not be made.
        std::shared_ptr<const CatalogManifest> catalog;
        std::shared_ptr<DazirRendererLedger> ledger;
        // The pipelines, meshes and textures the passes draw with; none draws nothing ("encodeFailure").
        std::shared_ptr<const DazirSharedResources> resources;
        // The share group of the surface's device. With one, the renderer's frames run on a render thread of
        // its own (a context of this group): the frame routine records and commits, and the GPU's work and
        // its wait happen there, so the thread calling the routine never waits on the GPU. Without one the
        // frames run on the device's own thread, as a test's headless device does.
        std::shared_ptr<kit::GpuShareGroup> renderGroup;
        // A render thread of that group that another renderer already runs, taken instead of starting one
        // more: its context has compiled every program the passes use (a software rasteriser's programs are
        // compiled again, at tens of megabytes, for each context that draws with them). The renderers' frames
        // then take turns on it, so one whose frames stand still while this one draws is the one to share.
        std::shared_ptr<kit::RenderThread> renderThread;
    };
    // Injected so tests fix the breathing and lightning clocks and the environment.
    struct Services {
        const kit::WallClock* wallClock = &kit::SystemWallClock::shared();
        const kit::UptimeClock* uptimeClock = &kit::SystemUptimeClock::shared();
        kit::Environment environment{kit::Environment::Variables{}}; // none set unless handed in
        // The deep sky's user preference when the deep-sky state holds no override.
        std::function<bool()> restCosmosEnabled;
        // The frame recorder (the program's, made from its environment); none records nothing.
        DazirFrameTelemetry* telemetry = nullptr;
        // Whether the menu bar's planet card is on screen (captures then run every 0.2 s instead of 2 s).
        std::function<bool()> menuPlanetVisible;
        // The calendar date the continents' seasons follow.
        std::function<kit::Date()> today;
    };

    static constexpr std::uint32_t shadowMapSize = 2048;
    // A software rasteriser's map (its light programs' four filtered taps cover the same 3 × 3 texels of it).
    // It and the kept still land's map are plain memory there, and the picture is drawn at under half the
    // window's pixels: 512 a side holds the same shadows at that scale for 1 MB a map instead of 4.
    static constexpr std::uint32_t softwareShadowMapSize = 512;

    DazirRenderer(const DazirRenderSurface& view, Borrowed shared);
    DazirRenderer(const DazirRenderSurface& view, Borrowed shared, Services services);
    ~DazirRenderer();
    DazirRenderer(const DazirRenderer&) = delete;
    DazirRenderer& operator=(const DazirRenderer&) = delete;

    // Device, queue and owned GPU objects.
    const std::shared_ptr<kit::Device>& device() const { return device_; }
    const std::shared_ptr<kit::CommandQueue>& queue() const { return queue_; }
    // The thread the frames run on; none when they run on the device's own thread.
    kit::RenderThread* renderThread() const { return renderThread_.get(); }
    // The same, for another renderer of this group to share (`Borrowed::renderThread`).
    const std::shared_ptr<kit::RenderThread>& sharedRenderThread() const { return renderThread_; }
    // Tells the render thread to end after its current pass and waits up to `seconds` for it; frames not
    // finished by then complete as failures. True at once without a render thread. After it, frames fail.
    // A renderer that took another's thread ends only its own frames and leaves the thread running.
    bool stopRendering(double seconds);
    const std::shared_ptr<kit::Texture>& shadowTexture() const { return shadowTexture_; }
    // The still land's shadow depth, kept between frames and copied into each frame's map before what
    // moves is drawn over it: light programs with the tiled sea only (none otherwise: the whole world is
    // drawn into the map every frame).
    const std::shared_ptr<kit::Texture>& stillLandShadowTexture() const { return stillLandShadowTexture_; }
    // The sun's view that map is held at; its `landDraws` counts the frames that drew the land into it.
    const DazirSunShadowHold& sunShadowHold() const { return sunShadowHold_; }
    // The clouds' shadow as seen from the sun, drawn each frame for the light programs only (none for the
    // full ones, which march it per pixel).
    const std::shared_ptr<kit::Texture>& cloudShadowTexture() const { return cloudShadowTexture_; }
    static constexpr std::uint32_t cloudShadowSize = 256;
    std::uint32_t sceneSampleCount() const { return shared_.sceneSampleCount; }
    const std::shared_ptr<const CatalogManifest>& catalog() const { return shared_.catalog; }

    // Clocks (the frame routine advances them).
    double lastFrame = 0; // seconds of system uptime at the previous frame (at creation before the first)
    // The last frame step before the cap: the rest halo fades by it, so slow frames (seconds each on a
    // software rasteriser) never stretch its fade-out after a rest over minutes.
    double uncappedStep = 0;
    float time = 0;
    float catalogTime = 0;
    double weatherTime = 0;
    double lightningEpoch = 0; // seconds of system uptime at creation
    double lightningTime = 0;
    double manualLightningStart = -100;
    std::int64_t lightningPreviewToken = 0;
    float soundContextElapsed = 0;
    double lastMenuSceneCaptureUptime = -std::numeric_limits<double>::infinity();
    DazirLocalResponsePhase localResponsePhase;

    // Weather and sky inputs from the view host, and the weather derived from them.
    tessavin::WorldWeatherPreset weatherPreset = tessavin::WorldWeatherPreset::living;
    double weatherPace = 1;
    double weatherOffset = 0;
    bool autonomousMotion = true;
    float cloudAmount = 1;
    float cloudSize = 1;
    float cloudAltitude = 0.5f;
    float cloudEvolution = 1;
    float backgroundGlow = 1;
    tessavin::WorldClimateState climate;
    bool hasRestoredWorldClimate = false;
    bool restoreClimateOnNextFrame = false;

    // World content from the feed and the view host.
    const std::optional<tessavin::WorldEcosystemState>& ecosystemState() const { return ecosystemState_; }
    void setEcosystemState(std::optional<tessavin::WorldEcosystemState> state);
    float ecosystemReceivedAt = 0;
    tessavin::WorldInputSnapshot worldInput;
    const tessavin::WorldEchoScene& echoScene() const { return echoScene_; }
    void setEchoScene(const tessavin::WorldEchoScene& scene);
    // Times the echo floats were rebuilt from a new scene (only with an echo GPU part).
    std::uint64_t echoRevision() const { return echoRevision_; }
    DazirEchoGlow echoGlow;
    // The bay's floats, rope and bottle; none without the shared set's echo part.
    const DazirEchoFrameState* echoFrameState() const { return echo_.get(); }
    // What a click at the planet-frame point `hit` found in the bay: the bottle within 1.4 of its radius,
    // else the nearest float within 0.00594 of the hit's direction. A float sets `echoCaptionAnchor`.
    std::optional<DazirEchoPick> pickEcho(kit::Float3 hit);
    // Half the picture's height over the tangent of half the field of view.
    float pixelsPerRadian(std::uint32_t height) const;
    const tessavin::KeepsakeScene& keepsakeScene() const { return keepsakeScene_; }
    void setKeepsakeScene(const tessavin::KeepsakeScene& scene);
    // Times the keepsakes' frame state took a scene whose items changed.
    std::uint64_t keepsakeRevision() const { return keepsakeRevision_; }
    // The cove's keepsakes as this renderer shows them; drawn only with the shared set's keepsake part.
    const DazirKeepsakeFrameState& keepsakeFrameState() const { return keepsakes_; }
    // The keepsakes presented by the renderers this one shows the world with (the feed's).
    void sharePresentedKeepsakes(std::shared_ptr<DazirKeepsakeFrameState::Presented> presented)
    {
        keepsakes_.sharePresented(std::move(presented));
    }
    // The keepsake drawn in the last frame at the planet-frame point `hit`; it sets `echoCaptionAnchor`
    // over the keepsake.
    std::optional<tessavin::KeepsakeSceneItem> pickKeepsake(kit::Float3 hit);
    // The growth flora's scene; none shows no growth. Every assignment counts a revision.
    const std::optional<tessavin::WorldGrowthScene>& growthScene() const { return growthScene_; }
    void setGrowthScene(std::optional<tessavin::WorldGrowthScene> scene);
    std::uint64_t growthRevision() const { return growthRevision_; }
    // The plants and butterflies of focus growth; drawn only with the shared set's growth part.
    const DazirGrowthFrameState& growthFrameState() const { return growth_; }
    DazirCosmosFrameState cosmos;
    DazirEncounterVisibility encounterVisibility{36, 3};
    float lastWorldPresentationNotice = -1;
    float volcanoElapsed = 0;
    std::optional<std::string> volcanoEventID;
    std::optional<float> volcanoPreviewElapsed;
    int waterLevel = 0;

    // Catalog inspection.
    const WorldCatalogSettings& catalogSettings() const { return catalogSettings_; }
    void setCatalogSettings(WorldCatalogSettings settings);
    float catalogOrbit = 0;
    float catalogElevation = 0.36f;
    float catalogDolly = 1;
    bool showsScenicSite() const { return catalogSettings_.scenicSite >= 1; }
    bool inspectsCatalog() const { return catalogSettings_.enabled && catalogSettings_.inspect; }

    // Camera and pointer.
    DazirCamera camera;
    float frameFieldOfView = 0.7853981633974483f;
    float lastExternalZoom = -1;
    float lastReportedZoom = -1;
    bool lastReportedBlocked = false;
    std::optional<kit::Float4x4> pickInverseViewProjection;
    // The last frame encoded: its view-projection, the planet's model matrix (the sea is the unit sphere in
    // it) and the drawable's pixels, from which follows where the planet lies in the picture.
    struct FramePlacement {
        kit::Float4x4 viewProjection;
        kit::Float4x4 model;
        double width = 0;
        double height = 0;
    };
    std::optional<FramePlacement> framePlacement;
    bool isInteracting = false;
    bool isDragging = false;
    std::optional<kit::Float3> echoCaptionAnchor;
    // Where a caption's anchor shows, in unit view coordinates with the origin at the bottom left.
    struct ScreenPoint {
        double x = 0;
        double y = 0;
        friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
    };
    // Absent: nothing reported yet; holding none: reported hidden; holding a point: the last one reported.
    std::optional<std::optional<ScreenPoint>> reportedEchoAnchor;
    std::function<void(std::optional<ScreenPoint>)> onEchoAnchorMoved;
    // Where the anchor (planet frame) shows this frame: none when it is behind the camera, behind the planet
    // or more than a tenth of the view outside it.
    static std::optional<ScreenPoint> echoAnchorScreenPoint(kit::Float3 anchor,
                                                            const DazirUniforms& uniforms);
    // Called once per frame while `echoCaptionAnchor` is set; reports only changes (moves of 0.0004 or more,
    // hiding, showing again) through `onEchoAnchorMoved`.
    void reportEchoAnchor(kit::Float3 anchor, const DazirUniforms& uniforms);
    void setCameraInput(const DazirCameraInput& input);
    struct KeepsakeLookTarget {
        kit::Float3 point;
        kit::Float3 seaward;
        bool placed = false;
    };
    // Where the camera goes to show a keepsake: its slot once placed, the cove's landing water while it is on
    // its way. None for a keepsake not in this renderer's scene, or without the shared set's keepsake part.
    std::optional<KeepsakeLookTarget> keepsakeLookTarget(const kit::UUID& id) const;
    double secondsSinceInteraction() const { return secondsSinceInteraction_; }
    // Resetting to 0 after more than 0.25 s of quiet calls `onInteractionStarted`: once per burst.
    void setSecondsSinceInteraction(double seconds);

    // Presentation targets (view host) and their smoothed values (frame routine).
    float targetProgress = 0, progress = 0;
    float targetRichness = 0.12f, richness = 0.12f;
    float targetSignal = 0.5f, signal = 0.5f;
    bool signalEnabled = false;
    float signalMix = 0;
    bool isResting = false;
    float resting = 0;
    float eyeDim = 0;
    float breathingStyle = 1;
    AuroraSceneSettings auroraSettings;
    tessavin::AuroraPresentation auroraPresentation{1.0};
    tessavin::FocusLightPresentation focusLightPresentation;
    std::optional<tessavin::FocusLightBasis> sunriseBasis;
    double breathingEpoch = 0; // wall-clock seconds since the reference date at creation
    double inhaleSeconds = 4;
    double exhaleSeconds = 6;
    bool reducedMotion = false;

    // Callbacks towards the view, all on the main thread.
    std::function<void(float zoom, float rain, float thunderGain)> onSoundContext;
    std::function<void(const tessavin::WorldClimateState&)> onClimateContext;
    std::function<void()> onInteractionStarted;
    std::function<void(const kit::UUID&)> onKeepsakePresented;
    std::function<void(const tessavin::KeepsakeSceneItem&)> onKeepsakePicked;
    std::function<void(const DazirEchoPick&)> onEchoPicked;
    std::function<void(const std::vector<std::string>&)> onWorldPresented;
    std::function<void(bool)> onCameraBlockedChanged;
    std::function<void(float)> onZoomChanged;

    // The frame block for a drawable of `width` × `height` pixels; also sets `frameFieldOfView`. Allocates
    // nothing.
    DazirUniforms makeUniforms(double width, double height);
    // The right-handed view matrix looking from `eye` at `target`.
    static kit::Float4x4 lookAt(kit::Float3 eye, kit::Float3 target, kit::Float3 up);
    // The perspective of the world passes: near 0.006, far 35, depth 0 … 1, image raised by 0.025. A zero
    // width or height counts as 1, so a surface before layout gives finite matrices.
    static kit::Float4x4 projection(float fieldOfView, double width, double height);
    // The lightning clock as this frame reads it: during the 10 s after a preview started, the preview's.
    double frameLightningTime() const;

    // The longest step one frame takes: a stalled frame does not make the world jump.
    static constexpr float maximumFrameStep = 0.08f;
    // The frame's elapsed time from the uptime `now` (0 … `maximumFrameStep`); `lastFrame` becomes `now`.
    float takeFrameStep(double now);
    // The clocks of one frame: `time` and `weatherTime` (at `weatherPace` capped to 0 … 12, 1 when not
    // finite) stand still under reduced motion, as does `catalogTime` (also while the catalog is paused).
    void advanceClocks(float elapsed);
    static double effectiveWeatherPace(double pace);
    // The drawn eruption time: a preview runs to 120 s; otherwise it follows the ecosystem state's event
    // within 0.5 s and jumps when the event changes or its target moves by more than 1.5 s.
    void advanceVolcano(float elapsed);
    // Eases progress, richness, signal, signal mix and resting towards their targets by 1 − e^(−0.7 s).
    void advanceSmoothing(float elapsed);

    // One frame: advances every clock and smoothed value, reports to the view host, and draws into the
    // supplied drawable (or the surface's) unless the frame is skipped. Never throws; returns the status word
    // it also reports to the telemetry.
    enum class FrameStatus { paused, inFlight, unchanged, drawable, encodeFailure, submitted };
    static const char* statusWord(FrameStatus status);
    FrameStatus drawFrame(DazirRenderSurface& surface,
                          std::shared_ptr<kit::Texture> suppliedDrawable = nullptr);
    // The frame's passes into `buffer`, drawing the final image into `output`. Throws
    // `DazirRendererError(resources)` when a scene target or the shared set is missing. Returns the frame's
    // catalog settings; with `menuSceneAt` also a snapshot for the menu bar's planet card.
    const WorldCatalogSettings& encodeFrame(kit::CommandBuffer& buffer,
                                            const std::shared_ptr<kit::Texture>& output,
                                            const DazirUniforms& uniforms, std::optional<double> menuSceneAt,
                                            std::optional<MenuPlanetSceneSnapshot>* menuScene = nullptr);
    // Cull none, the world vertices at vertex buffer 0, the uniforms at vertex and fragment buffer 1.
    void bindGeometry(kit::RenderCommandEncoder& encoder, const DazirUniforms& uniforms) const;
    // The authored world mesh; with `water` ranges the sea is drawn from the water tiles instead, and with
    // `land` ranges (of the still land's tiles) the land is drawn from those and the moving triangles.
    void drawWorld(kit::RenderCommandEncoder& encoder, const std::vector<DazirWaterMesh::Range>* water,
                   const std::vector<DazirWaterMesh::Range>* land = nullptr) const;
    // The frame's cloud cells (rebuilt by every encoded frame).
    const DazirCloudCells::List& cloudCells() const { return cloudCells_; }
    static DazirCloudCells::Inputs cloudInputs(const tessavin::WorldClimateState& climate, float amount,
                                               float size, float evolution, const DazirUniforms& uniforms);
    // The renderer's share of the world's GPU set.
    const std::shared_ptr<const DazirSharedResources>& resources() const { return shared_.resources; }
    std::optional<DazirStillFrameSignature> lastStillSignature;
    std::function<void(const MenuPlanetSceneSnapshot&)> onMenuSceneContext;
    // The frame routine's steps after the clocks (climate, interaction, reports, camera, presentation).
    void advanceFrameState(float elapsed, DazirRenderSurface& surface);
    static constexpr int maximumFramesInFlight = 2;
    int framesInFlight() const { return framesInFlight_; }

    // Scene targets: made for a drawable size before a frame, all released when the view idles.
    void ensureSceneTargets(std::uint32_t width, std::uint32_t height);
    void releaseSceneTargets();
    const DazirSceneTargets& sceneTargets() const { return sceneTargets_; }
    bool supportsMemoryless() const;

  private:
    struct CameraChoice;
    struct PassSamplers {
        std::shared_ptr<kit::SamplerState> repeating, comparison, nearest, linear;
    };
    void reportSoundAndClimate(float elapsed);
    void advanceCameraAndReports(float elapsed);
    void advancePresentation(float elapsed);
    void formSignature(const DazirUniforms& uniforms, const DazirRenderSurface::Size& size);
    bool catalogIsolated(const WorldCatalogSettings& settings) const;
    void encodeShadowPass(kit::CommandBuffer& buffer, const DazirUniforms& u, const WorldCatalogSettings& s);
    void encodeStillLandShadowPass(kit::CommandBuffer& buffer, const DazirUniforms& u);
    // A pass clearing `depth` and set up to draw the world's vertices into it from the sun.
    kit::RenderCommandEncoder beginSunDepth(kit::CommandBuffer& buffer,
                                            const std::shared_ptr<kit::Texture>& depth, const char* label,
                                            const DazirUniforms& u) const;
    // The world's share of the shadow pass: the whole mesh, or the kept land's copy and what moves.
    void drawWorldShadow(kit::RenderCommandEncoder& encoder, const DazirUniforms& u) const;
    bool worldHidden() const;
    void encodeCloudShadowPass(kit::CommandBuffer& buffer, const DazirUniforms& u);
    // Fragment texture index of the clouds' shadow in the lit light programs.
    static constexpr std::uint32_t cloudShadowIndex = 9;
    void bindCloudShadow(kit::RenderCommandEncoder& encoder) const;
    void encodeUnderwaterPass(kit::CommandBuffer& buffer, const DazirUniforms& u,
                              const WorldCatalogSettings& s);
    // The reef's share of the underwater view: the whole reef, or its tiles the camera may see.
    void drawReef(kit::RenderCommandEncoder& encoder, const DazirSharedResources& set) const;
    void encodeMainPass(kit::CommandBuffer& buffer, const DazirUniforms& u, const WorldCatalogSettings& s,
                        float volcanoTime, bool volcanoShown);
    void encodeWeather(kit::RenderCommandEncoder& encoder, const DazirUniforms& u) const;
    void encodeHalfResolutionPasses(kit::CommandBuffer& buffer, const DazirUniforms& u,
                                    const WorldCatalogSettings& s);
    void encodeComposite(kit::CommandBuffer& buffer, const std::shared_ptr<kit::Texture>& output,
                         const DazirUniforms& u);
    void prepareLists(const DazirUniforms& u, const WorldCatalogSettings& s, float volcanoTime,
                      bool volcanoShown);
    std::optional<MenuPlanetSceneSnapshot>
    captureMenuScene(const DazirUniforms& u, const WorldCatalogSettings& s, double capturedAt) const;
    void addCompletionHandlers(kit::CommandBuffer& buffer, const DazirUniforms& u,
                               const WorldCatalogSettings& s,
                               std::optional<MenuPlanetSceneSnapshot> menuScene, std::int64_t attempt);
    std::int64_t beginTelemetry(double now, const DazirRenderSurface& surface);
    FrameStatus endFrame(FrameStatus status, std::int64_t attempt);
    CameraChoice chooseCamera();
    bool catalogCamera(CameraChoice& choice);
    void scenicCamera(CameraChoice& choice) const;
    void fillFocusLight(DazirUniforms& u, const CameraChoice& choice) const;
    float deepSkyDimming() const;

    Borrowed shared_;
    Services services_;
    std::shared_ptr<kit::Device> device_;
    std::shared_ptr<kit::RenderThread> renderThread_;
    // Set once a renderer on a borrowed thread has stopped: its frames fail from then on.
    bool withdrawn_ = false;
    bool withdrawnInTime_ = false;
    std::shared_ptr<kit::CommandQueue> queue_;
    std::shared_ptr<kit::Texture> shadowTexture_;
    std::shared_ptr<kit::Texture> cloudShadowTexture_;
    std::shared_ptr<kit::Texture> stillLandShadowTexture_;
    DazirSunShadowHold sunShadowHold_;
    DazirUniforms heldUniforms_{};
    DazirSceneTargets sceneTargets_;
    std::optional<tessavin::WorldEcosystemState> ecosystemState_;
    tessavin::WorldEchoScene echoScene_;
    std::uint64_t echoRevision_ = 0;
    std::unique_ptr<DazirEchoFrameState> echo_;
    bool echoShown_ = false; // this frame's: the catalog is not isolated
    float echoPixelsPerRadian_ = 0;
    tessavin::KeepsakeScene keepsakeScene_;
    std::uint64_t keepsakeRevision_ = 0;
    DazirKeepsakeFrameState keepsakes_;
    bool keepsakesShown_ = false; // this frame's: a keepsake part and the catalog not isolated
    void advanceKeepsakes(float elapsed);
    std::optional<tessavin::WorldGrowthScene> growthScene_;
    std::uint64_t growthRevision_ = 0;
    DazirGrowthFrameState growth_;
    WorldCatalogSettings catalogSettings_;
    double secondsSinceInteraction_ = 60;

    // Frame scratch, reused so a steady frame allocates nothing.
    PassSamplers samplers_;
    DazirCloudCells::List cloudCells_{};
    std::vector<kit::Float4> lights_;
    std::vector<kit::Float4> wakes_;
    DazirWaterMesh::Ranges waterRanges_;
    bool hasWaterRanges_ = false;
    std::vector<DazirWaterMesh::Range> landRanges_; // the still land's tiles the camera may see
    bool hasLandRanges_ = false;
    std::vector<DazirWaterMesh::Range> reefRanges_; // the reef's tiles the camera may see through the sea
    bool hasReefRanges_ = false;
    int waterLevel_ = 1;
    DazirCatalogGPU::Scratch catalogScratch_;
    DazirCatalogFrame catalogFrame_;
    DazirContinentClimate continentClimate_;
    DazirContinentClimate::Shading continentShading_{};
    DazirStillFrameSignature pendingSignature_;
    bool signaturePending_ = false;
    float catalogFrameTime_ = 0;
    int framesInFlight_ = 0;
    std::array<std::shared_ptr<kit::CommandBuffer>, maximumFramesInFlight> pendingBuffers_;
    std::size_t nextPending_ = 0;
    DazirFrameTelemetry* telemetry_ = nullptr;
};

} // namespace velmora

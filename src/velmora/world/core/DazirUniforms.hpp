#pragma once

#include "kit/simd/Simd.hpp"

#include <cstddef>
#include <type_traits>

namespace velmora {

// The one per-frame block every world program reads at buffer index 1 (`WorldUniforms` in the shader text):
// four column-major matrices, then twenty four-float lanes, no padding. The layout is a GPU format, so each
// offset is fixed below and a change to it fails the build.
struct DazirUniforms {
    kit::Float4x4 viewProjection;
    kit::Float4x4 model;
    kit::Float4x4 inverseViewProjection;
    kit::Float4x4 lightViewProjection;
    kit::Float4 camera;        // eye xyz, w 1
    kit::Float4 life;          // progress, richness, signal, scene time (wave time)
    kit::Float4 frame;         // drawable width, height, zoom, focus distance
    kit::Float4 effects;       // resting, reduced motion, signal mix, exposure
    kit::Float4 sun;           // direction, intensity
    kit::Float4 lantern;       // lantern position, 1
    kit::Float4 breath;        // aurora halo, breathing expansion, aurora style, 1 − pulse
    kit::Float4 aurora;        // response intensity, reach, folds, chroma
    kit::Float4 auroraSpace;   // altitude, span, folds, chroma
    kit::Float4 auroraMotion;  // response flow, settings flow, eye dim, 0
    kit::Float4 auroraShape;   // ring, layers, rays, intensity
    kit::Float4 weather;       // cloud coverage, rain, haze, wind
    kit::Float4 daylight;      // sun colour, ambient
    kit::Float4 weatherMotion; // cloud angle, lightning seed, 0, 0
    kit::Float4 weatherDetail; // snow, storm, lightning flash, cloud evolution
    kit::Float4 cloudTuning;   // amount, size, altitude band, evolution setting
    kit::Float4 skyLight;      // background glow × deep-sky dimming, local glow, motion gain, response phase
    kit::Float4 focusLight;    // level, ten-second breath, strength, sweep
    kit::Float4 focusSun;      // sun direction, sunrise
    kit::Float4 focusGlow;     // glow direction, ripple
};

// The same block as the programs declare it (std430 lays these members out exactly as above).
inline constexpr const char* worldUniformsGlsl = R"(struct WorldUniforms {
    mat4 viewProjection;
    mat4 model;
    mat4 inverseViewProjection;
    mat4 lightViewProjection;
    vec4 camera;
    vec4 life;
    vec4 frame;
    vec4 effects;
    vec4 sun;
    vec4 lantern;
    vec4 breath;
    vec4 aurora;
    vec4 auroraSpace;
    vec4 auroraMotion;
    vec4 auroraShape;
    vec4 weather;
    vec4 daylight;
    vec4 weatherMotion;
    vec4 weatherDetail;
    vec4 cloudTuning;
    vec4 skyLight;
    vec4 focusLight;
    vec4 focusSun;
    vec4 focusGlow;
};
)";

static_assert(std::is_trivially_copyable_v<DazirUniforms>);
static_assert(std::is_standard_layout_v<DazirUniforms>);
static_assert(sizeof(DazirUniforms) == 576);
static_assert(offsetof(DazirUniforms, viewProjection) == 0);
static_assert(offsetof(DazirUniforms, model) == 64);
static_assert(offsetof(DazirUniforms, inverseViewProjection) == 128);
static_assert(offsetof(DazirUniforms, lightViewProjection) == 192);
static_assert(offsetof(DazirUniforms, camera) == 256);
static_assert(offsetof(DazirUniforms, life) == 272);
static_assert(offsetof(DazirUniforms, frame) == 288);
static_assert(offsetof(DazirUniforms, effects) == 304);
static_assert(offsetof(DazirUniforms, sun) == 320);
static_assert(offsetof(DazirUniforms, lantern) == 336);
static_assert(offsetof(DazirUniforms, breath) == 352);
static_assert(offsetof(DazirUniforms, aurora) == 368);
static_assert(offsetof(DazirUniforms, auroraSpace) == 384);
static_assert(offsetof(DazirUniforms, auroraMotion) == 400);
static_assert(offsetof(DazirUniforms, auroraShape) == 416);
static_assert(offsetof(DazirUniforms, weather) == 432);
static_assert(offsetof(DazirUniforms, daylight) == 448);
static_assert(offsetof(DazirUniforms, weatherMotion) == 464);
static_assert(offsetof(DazirUniforms, weatherDetail) == 480);
static_assert(offsetof(DazirUniforms, cloudTuning) == 496);
static_assert(offsetof(DazirUniforms, skyLight) == 512);
static_assert(offsetof(DazirUniforms, focusLight) == 528);
static_assert(offsetof(DazirUniforms, focusSun) == 544);
static_assert(offsetof(DazirUniforms, focusGlow) == 560);

} // namespace velmora

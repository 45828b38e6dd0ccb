// ---- The visible sky, the surface resolve and the composite
// The sky fills what the world left empty and marks it as sky (surface 0) for the composite; the resolve
// keeps one surface record per pixel from the sample nearest the eye; the composite makes the display image.

#ifdef FRAGMENT_dazirSkyFragment
layout(location = 0) in vec2 skyUV;
layout(location = 0) out vec4 skyColorOut;
layout(location = 1) out vec4 skySurfaceOut;
layout(std430, binding = FRAGMENT_BUFFER(6)) readonly buffer CosmosParameters { vec4 cosmosParameters[3]; };
layout(binding = FRAGMENT_TEXTURE(7)) uniform samplerCube cosmosVeils;
layout(binding = FRAGMENT_TEXTURE(8)) uniform sampler2DArray cosmosSprites;
// The deep sky lives in its own piece further down the source.
vec3 cosmosLens(vec3 d);
vec3 cosmosSky(vec3 d, vec3 lensed, vec3 colour, vec3 origin);
void main()
{
    vec4 far = u.inverseViewProjection * vec4(2.0 * skyUV - 1.0, 1.0, 1.0);
    vec3 direction = normalize(far.xyz / far.w - u.camera.xyz);
    vec3 lensed = cosmosLens(direction);
    vec3 colour = cosmosSky(direction, lensed, background(lensed), u.camera.xyz);
    skyColorOut = vec4(colour + limbGlow(u.camera.xyz, direction), 1.0);
    skySurfaceOut = vec4(0.0);
}
#endif

#ifdef KERNEL_dazirResolveSurface
layout(local_size_x = 8, local_size_y = 8) in;
layout(binding = KERNEL_TEXTURE(0)) uniform sampler2DMS multisampledSurface;
layout(binding = KERNEL_TEXTURE(1)) uniform sampler2DMS multisampledDepth;
layout(binding = KERNEL_IMAGE(2), rgba16f) uniform writeonly image2D resolvedSurface;
void main()
{
    ivec2 pixel = ivec2(gl_GlobalInvocationID.xy);
    ivec2 size = imageSize(resolvedSurface);
    if (pixel.x >= size.x || pixel.y >= size.y) {
        return;
    }
    int nearest = 0;
    float nearestDepth = texelFetch(multisampledDepth, pixel, 0).r;
    int samples = textureSamples(multisampledDepth);
    for (int i = 1; i < samples; ++i) {
        float depth = texelFetch(multisampledDepth, pixel, i).r;
        if (depth < nearestDepth) {
            nearestDepth = depth;
            nearest = i;
        }
    }
    imageStore(resolvedSurface, pixel, texelFetch(multisampledSurface, pixel, nearest));
}
#endif

// The composite for a scene drawn with one sample a pixel (a software rasteriser) smooths the planet's rim,
// which four samples a pixel leave smooth enough.
#ifdef FRAGMENT_dazirCompositeSingleSampleFragment
#define DAZIR_COMPOSITE 1
#define DAZIR_SMOOTH_RIM 1
#endif
#ifdef FRAGMENT_dazirCompositeFragment
#define DAZIR_COMPOSITE 1
#endif

#ifdef DAZIR_COMPOSITE
layout(location = 0) in vec2 skyUV;
layout(location = 0) out vec4 displayOut;
layout(binding = FRAGMENT_TEXTURE(0)) uniform sampler2D sceneColor;
layout(binding = FRAGMENT_TEXTURE(1)) uniform sampler2D sceneDepth;
layout(binding = FRAGMENT_TEXTURE(2)) uniform sampler2D sceneSurface;
layout(binding = FRAGMENT_TEXTURE(3)) uniform sampler2D auroraFront;
layout(binding = FRAGMENT_TEXTURE(4)) uniform sampler2D cloudVolume;

vec4 sceneAt(vec2 uv) { return texture(sceneColor, uv); }

vec3 auroraLight(vec2 uv)
{
    if (u.breath.x <= 0.003) {
        return vec3(0.0);
    }
    float nearWeight = 1.0 - smoothstep(1.30, 2.0, length(u.camera.xyz));
    vec2 texel = 1.0 / vec2(textureSize(auroraFront, 0));
    float radius = mix(0.65, 2.75, nearWeight);
    const vec2 offsets[8] = vec2[8](vec2(1.0, 0.0), vec2(-1.0, 0.0), vec2(0.0, 1.0), vec2(0.0, -1.0),
                                    vec2(0.707, 0.707), vec2(-0.707, 0.707), vec2(0.707, -0.707),
                                    vec2(-0.707, -0.707));
    vec3 sum = 0.20 * texture(auroraFront, uv).rgb;
    for (int i = 0; i < 8; ++i) {
        sum += 0.10 * texture(auroraFront, uv + offsets[i] * radius * texel).rgb;
    }
    return sum;
}

float eyeDistanceAt(vec2 uv)
{
    return length(screenWorld(sceneDepth, uv) - u.camera.xyz);
}

// Screen-space reflection of land and objects in reflective water; returns the colour to blend towards and
// its weight.
vec4 waterReflection(vec3 world, vec3 n, vec3 view, float mask, vec2 pixel)
{
    vec3 ray = reflect(view, n);
    vec3 origin = world + 0.003 * n;
    float travel = 0.006;
    float previous = 0.0;
    bool hit = false;
    vec2 hitUV = vec2(0.0);
    for (int step = 0; step < 24 && !hit; ++step) {
        previous = travel;
        travel += 0.0035 * pow(1.20, float(step));
        vec4 clip = u.viewProjection * vec4(origin + ray * travel, 1.0);
        if (clip.w <= 0.0) {
            break;
        }
        vec3 ndc = clip.xyz / clip.w;
        vec2 uv = screenUV(ndc.xy);
        if (any(lessThan(uv, vec2(0.005))) || any(greaterThan(uv, vec2(0.995))) || ndc.z > 1.0) {
            break;
        }
        float sceneDepthHere = texture(sceneDepth, uv).r;
        float kind = texture(sceneSurface, uv).a;
        float behind = ndc.z - sceneDepthHere;
        float thickness = 0.004 + 0.028 * travel;
        float rayDistance = length(origin + ray * travel - u.camera.xyz);
        float sceneDistance = length(reconstructWorld(uv, sceneDepthHere) - u.camera.xyz);
        if (kind > 0.8 && sceneDepthHere < 0.99999 && behind > 0.0 && rayDistance - sceneDistance < thickness &&
            travel > 0.017) {
            hit = true;
            hitUV = uv;
        }
    }
    if (!hit) {
        return vec4(0.0);
    }
    float low = previous;
    float high = travel;
    for (int i = 0; i < 3; ++i) {
        float middle = 0.5 * (low + high);
        vec4 clip = u.viewProjection * vec4(origin + ray * middle, 1.0);
        vec3 ndc = clip.xyz / clip.w;
        vec2 uv = screenUV(ndc.xy);
        if (ndc.z > texture(sceneDepth, uv).r) {
            high = middle;
            hitUV = uv;
        } else {
            low = middle;
        }
    }
    if (texture(sceneSurface, hitUV).a <= 0.8) {
        return vec4(0.0);
    }
    float edge = min(min(hitUV.x, 1.0 - hitUV.x), min(hitUV.y, 1.0 - hitUV.y));
    float confidence = smoothstep(0.005, 0.08, edge) * (1.0 - smoothstep(0.65, 1.4, high));
    if (confidence <= 0.0) {
        return vec4(0.0);
    }
    float blur = 1.0 + 7.0 * mask;
    vec3 reflected = 0.4 * sceneAt(hitUV).rgb + 0.15 * (sceneAt(hitUV + vec2(blur, 0.0) * pixel).rgb +
                                                         sceneAt(hitUV - vec2(blur, 0.0) * pixel).rgb +
                                                         sceneAt(hitUV + vec2(0.0, blur) * pixel).rgb +
                                                         sceneAt(hitUV - vec2(0.0, blur) * pixel).rgb);
    float fresnel = 0.025 + 0.975 * pow(1.0 - max(-dot(view, n), 0.0), 5.0);
    return vec4(reflected, confidence * clamp(2.2 * fresnel, 0.045, 0.80) * smoothstep(0.1, 0.7, u.frame.z));
}

// The half-resolution cloud layer brought up to full size, each tap weighted by how near its scene depth
// is to this pixel's so clouds do not bleed across silhouettes.
vec4 cloudAir(vec2 uv, float pixelDistance)
{
    vec2 size = vec2(textureSize(cloudVolume, 0));
    vec2 position = uv * size - 0.5;
    vec2 base = floor(position);
    vec2 f = position - base;
    vec4 sum = vec4(0.0);
    float total = 0.0;
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 2; ++i) {
            vec2 tap = base + vec2(i, j);
            vec2 tapUV = (tap + 0.5) / size;
            float bilinear = (i == 0 ? 1.0 - f.x : f.x) * (j == 0 ? 1.0 - f.y : f.y);
            float tapDistance = eyeDistanceAt(tapUV);
            float weight = bilinear * max(exp(-48.0 * abs(log(max(tapDistance, 1e-6) / max(pixelDistance, 1e-6)))), 0.00001);
            sum += texelFetch(cloudVolume, ivec2(clamp(tap, vec2(0.0), size - 1.0)), 0) * weight;
            total += weight;
        }
    }
    return sum / max(total, 0.000001);
}

#ifdef DAZIR_SMOOTH_RIM
// The height (planet radii) above the sea at which the ray through image uv passes the planet's centre.
float rimHeight(vec2 uv)
{
    vec3 direction = normalize(reconstructWorld(uv, 1.0) - u.camera.xyz);
    float b = dot(u.camera.xyz, direction);
    return sqrt(max(dot(u.camera.xyz, u.camera.xyz) - b * b, 0.0)) - 1.0;
}

// Whether the texel holds the sea at the planet's outline (not land, a boat or a cloud standing there).
bool seaAtRim(ivec2 texel, float reach)
{
    float depth = texelFetch(sceneDepth, texel, 0).r;
    vec2 uv = (vec2(texel) + 0.5) / vec2(textureSize(sceneDepth, 0));
    return depth < 0.99999 && abs(length(reconstructWorld(uv, depth)) - 1.0) < reach;
}

// One sample a pixel cuts the sea's outline along the pixel grid, and the atmosphere's rim glow, about a pixel
// thin there, is taken at pixel centres only: both step along the limb. Near the outline the sphere's edge
// is known exactly from the ray's miss height, so each pixel is rebuilt from what covers it: its share
// inside the outline takes the sea's colour (this pixel's, or the nearest sea pixel inwards), the rest the
// sky's without the glow (this pixel's, or the nearest sky pixel outwards), and the glow is added as its
// mean over the pixel. Where anything but the sea meets the sky there, or the waves stand taller than half a
// pixel (close to the surface), the pixel stays as drawn.
vec3 smoothRim(vec3 colour, vec2 uv, bool sky, vec3 direction)
{
    vec3 origin = u.camera.xyz;
    float b = dot(origin, direction);
    float h = sqrt(max(dot(origin, origin) - b * b, 0.0)) - 1.0;
    // Most pixels are far from the outline: the ray through this one is the view ray the composite has.
    if (dot(origin, origin) <= 1.0 || b >= 0.0 || abs(h) > 0.1) {
        return colour;
    }
    vec2 pixel = 1.0 / vec2(textureSize(sceneColor, 0));
    vec2 slope = vec2(rimHeight(uv + vec2(pixel.x, 0.0)), rimHeight(uv + vec2(0.0, pixel.y))) - h;
    float span = length(slope); // radii a pixel spans across the outline
    float waves = 0.005 * waveDisplayScale();
    float s = h / max(span, 1e-9); // pixels outside the outline
    if (span <= 0.0 || waves > 0.5 * span || s < (sky ? -1.5 : -0.5) || s > 3.5) {
        return colour;
    }
    float reach = 0.01 + waves;
    ivec2 size = textureSize(sceneColor, 0);
    ivec2 texel = ivec2(uv * vec2(size));
    vec2 outward = slope / span;
    float covered = clamp(0.5 - s, 0.0, 1.0);
    vec3 sea = colour;
    vec3 space = colour - limbGlow(origin, direction);
    if (sky) {
        // The sea a pixel or two inside the outline; none there (the planet left out, as in the catalog's
        // studio, or something standing at the rim) leaves the sky as drawn.
        bool found = false;
        for (int i = 0; i < 2 && !found; ++i) {
            ivec2 step = ivec2(round(outward * (max(s, 0.0) + float(i + 1))));
            ivec2 inner = clamp(texel - step, ivec2(0), size - 1);
            if (seaAtRim(inner, reach)) {
                sea = texelFetch(sceneColor, inner, 0).rgb;
                found = true;
            }
        }
        if (!found) {
            return colour;
        }
    } else {
        if (!seaAtRim(texel, reach)) {
            return colour;
        }
        bool found = false;
        for (int i = 0; i < 2 && !found; ++i) {
            ivec2 outer = clamp(texel + ivec2(round(outward * float(i + 1))), ivec2(0), size - 1);
            if (texelFetch(sceneDepth, outer, 0).r >= 0.99999) {
                vec2 outerUV = (vec2(outer) + 0.5) / vec2(size);
                vec3 outerDirection = normalize(reconstructWorld(outerUV, 1.0) - origin);
                space = texelFetch(sceneColor, outer, 0).rgb - limbGlow(origin, outerDirection);
                found = true;
            }
        }
        if (!found) {
            return colour;
        }
    }
    return mix(space, sea, covered) + limbGlowOver(origin, direction, span);
}
#endif

void main()
{
    vec2 uv = fullScreenUV(skyUV);
    vec2 pixel = 1.0 / vec2(textureSize(sceneColor, 0));
    vec3 colour = sceneAt(uv).rgb;
    vec4 surface = texture(sceneSurface, uv);
    float depth = texture(sceneDepth, uv).r;
    vec3 world = reconstructWorld(uv, depth);
    vec3 view = normalize(world - u.camera.xyz);
    float distance = length(world - u.camera.xyz);
    bool sky = depth >= 0.99999;
#ifdef DAZIR_SMOOTH_RIM
    colour = smoothRim(colour, uv, sky, view);
#endif

    vec3 aurora = auroraLight(uv);
    if (surface.w > 0.04 && surface.w < 0.5 && u.frame.z > 0.10) {
        vec4 reflection = waterReflection(world, normalize(surface.xyz), view, surface.w, pixel);
        colour = mix(colour, reflection.rgb, reflection.a);
    }

    vec4 air = cloudAir(uv, distance);
    colour = colour * air.a + air.rgb;
    colour += aurora;

    vec3 bloom = 0.14 * max(colour - 0.9, vec3(0.0)) + 0.10 * aurora;
    float focus = max(u.frame.w, 0.05);
    float coc = sky ? 0.0 : smoothstep(0.24, 0.90, abs(distance - focus) / focus) * smoothstep(0.68, 0.97, u.frame.z);
    const vec2 taps[16] = vec2[16](vec2(1.0, 0.0), vec2(-1.0, 0.0), vec2(0.0, 1.0), vec2(0.0, -1.0),
                                   vec2(0.707, 0.707), vec2(-0.707, 0.707), vec2(0.707, -0.707),
                                   vec2(-0.707, -0.707), vec2(2.9, 0.0), vec2(-2.9, 0.0), vec2(0.0, 2.9),
                                   vec2(0.0, -2.9), vec2(2.05, 2.05), vec2(-2.05, 2.05), vec2(2.05, -2.05),
                                   vec2(-2.05, -2.05));
    vec3 blur = colour;
#ifdef DAZIR_LIGHT_SHADING
    // The glow of the brightest light is soft and wide: its taps read the cloud layer filtered as it stands
    // instead of weighting four texels by their depth (64 depth reads a pixel less), and the focus blur is
    // gathered only where the pixel is out of focus (it weighs nothing elsewhere).
    for (int i = 0; i < 16; ++i) {
        vec2 bloomUV = uv + taps[i] * 3.1 * pixel;
        vec4 tapAir = texture(cloudVolume, bloomUV);
        vec3 lit = sceneAt(bloomUV).rgb * tapAir.a + tapAir.rgb;
        bloom += max(lit - 0.9, vec3(0.0)) * (i < 8 ? 0.065 : 0.033);
    }
    if (coc > 0.0) {
        for (int i = 0; i < 16; ++i) {
            blur += sceneAt(uv + taps[i] * (1.0 + 1.2 * coc) * pixel).rgb * air.a + air.rgb;
        }
    }
#else
    for (int i = 0; i < 16; ++i) {
        vec2 bloomUV = uv + taps[i] * 3.1 * pixel;
        vec4 tapAir = cloudAir(bloomUV, eyeDistanceAt(bloomUV));
        vec3 lit = sceneAt(bloomUV).rgb * tapAir.a + tapAir.rgb;
        bloom += max(lit - 0.9, vec3(0.0)) * (i < 8 ? 0.065 : 0.033);
        blur += sceneAt(uv + taps[i] * (1.0 + 1.2 * coc) * pixel).rgb * air.a + air.rgb;
    }
#endif
    colour = mix(colour, blur / 17.0, 0.36 * coc) + 0.20 * bloom;

    vec2 centred = 2.0 * uv - 1.0;
    colour *= 1.0 - 0.055 * dot(centred, centred);
    float exposure = u.effects.w > 0.0 ? u.effects.w : 1.0;
    colour = linearToSRGB(aces(colour * exposure));
    colour *= 1.0 - 0.23 * clamp(u.auroraMotion.z, 0.0, 1.0);
    colour += (hash21(gl_FragCoord.xy) - 0.5) / 700.0;
    displayOut = vec4(clamp(colour, 0.0, 1.0), 1.0);
}
#endif

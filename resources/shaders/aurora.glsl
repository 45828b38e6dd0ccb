// ---- The aurora: five folded emitting sheets above the planet, drawn into the half-resolution aurora
// target and added by the composite. Shapes are in the planet's local space (sea level is the unit sphere).

#if defined(VERTEX_dazirAuroraVertex) || defined(FRAGMENT_dazirAuroraFragment)
const vec3 auroraAxes[5] = vec3[5](vec3(0.26, 0.28, 1.0), vec3(-0.45, 0.40, 0.78), vec3(0.54, -0.31, 0.79),
                                   vec3(0.12, 0.52, 0.85), vec3(-0.48, -0.18, 0.86));
// base altitude, span, 0, seed
const vec4 auroraParams[5] = vec4[5](vec4(0.018, 0.125, 0.0, 0.0), vec4(0.055, 0.145, 0.0, 2.1),
                                     vec4(0.095, 0.16, 0.0, 4.3), vec4(0.130, 0.15, 0.0, 1.2),
                                     vec4(0.175, 0.16, 0.0, 3.4));
const vec3 auroraKeys[8] = vec3[8](vec3(0.08, 0.86, 0.71), vec3(0.16, 0.62, 1.0), vec3(0.39, 0.21, 0.94),
                                   vec3(0.78, 0.27, 0.66), vec3(0.96, 0.65, 0.27), vec3(0.63, 0.97, 0.60),
                                   vec3(0.21, 0.90, 0.89), vec3(0.30, 0.48, 0.97));
const int auroraAngularCells = 384;
const int auroraHeightCells = 28;

struct AuroraSetup {
    float t;
    float drive;
    float folds;
    float chroma;
    float rays;
    float spanScale;
    float altScale;
    float undulation;
    float ringLat;
    float visible;
    float pulse;
    float gain;
};

AuroraSetup auroraSetup()
{
    AuroraSetup s;
    s.pulse = saturate(u.breath.y);
    s.drive = (0.20 + 1.05 * u.aurora.x) * (0.78 + 0.30 * s.pulse);
    s.folds = (0.35 + u.aurora.z) * (0.28 + 1.3 * u.auroraSpace.z);
    s.chroma = saturate(u.aurora.w * (0.35 + 1.1 * u.auroraSpace.w));
    s.rays = saturate(u.auroraShape.z);
    s.spanScale = (0.42 + 1.05 * u.auroraSpace.y) * (0.65 + 0.65 * u.aurora.y);
    s.altScale = 0.32 + 1.45 * u.auroraSpace.x;
    s.undulation = 0.7 + 0.5 * u.aurora.y;
    s.ringLat = 0.85 * (1.0 - u.auroraShape.x);
    s.visible = (1.2 + 3.2 * u.aurora.y) * (0.40 + 0.92 * u.auroraShape.y);
    s.t = u.life.w * (0.035 + 0.16 * u.auroraMotion.x) * (0.20 + 1.6 * u.auroraMotion.y);
    float mode = u.breath.z < 0.5 ? 0.0 : (u.breath.z > 1.5 ? 0.40 : 1.0);
    s.gain = clamp(u.auroraShape.w, 0.0, 2.0) * smoothstep(0.0, 0.32, u.breath.x) * mode;
    if (u.breath.z > 1.5) { // the steady working aurora: one calm, colourless sheet
        s.chroma = 0.0;
        s.folds *= 0.22;
        s.visible = 1.0;
        s.altScale *= 0.45;
    }
    return s;
}

vec3 auroraPalette(float x, float chroma)
{
    float scaled = 8.0 * fract(x);
    int i = int(floor(scaled)) % 8;
    float f = fract(scaled);
    vec3 key = mix(auroraKeys[i], auroraKeys[(i + 1) % 8], f * f * (3.0 - 2.0 * f));
    return mix(vec3(0.16, 0.66, 0.57), key, saturate(chroma));
}

float auroraLatitude(AuroraSetup s, float a, float h, int layer)
{
    float seed = auroraParams[layer].w;
    float t = s.t;
    float fold = 0.13 * sin(3.0 * a + 0.46 * t + seed) + 0.055 * sin(7.0 * a - 0.31 * t + 1.7 * seed) +
                 0.008 * sin(13.0 * a + 0.54 * t + 0.8 * seed);
    float side = (layer % 2 == 0) ? 1.0 : -1.0;
    return s.ringLat * side + fold * s.folds +
           h * (0.075 * sin(4.0 * a - 0.24 * t + seed) + 0.035 * sin(9.0 * a + 0.32 * t)) * s.folds;
}

// The layer's frame: its axis and two directions across it.
void auroraFrame(int layer, out vec3 axis, out vec3 x, out vec3 y)
{
    axis = normalize(auroraAxes[layer]);
    x = normalize(cross(axis, vec3(0.0, 1.0, 0.0)));
    y = cross(axis, x);
}

float auroraAltitude(AuroraSetup s, float a, float h, int layer, float undulation)
{
    vec4 p = auroraParams[layer];
    return p.x * s.altScale + (0.012 + 0.022 * s.pulse) + h * p.y * s.spanScale * 1.55 +
           (0.055 + 0.07 * h) * sin(3.0 * a + 0.35 * s.t + p.w) * undulation + 0.030 * sin(7.0 * a - 0.19 * s.t + p.w);
}

vec3 auroraPlace(float latitude, float altitude, float a, int layer)
{
    vec3 axis, x, y;
    auroraFrame(layer, axis, x, y);
    vec3 direction = axis * sin(latitude) + (x * cos(a) + y * sin(a)) * cos(latitude);
    return direction * (1.0 + max(altitude, 0.008));
}

vec3 auroraPoint(AuroraSetup s, float a, float h, int layer)
{
    return auroraPlace(auroraLatitude(s, a, h, layer), auroraAltitude(s, a, h, layer, s.undulation), a, layer);
}

// While a work round runs the curtains sway; a crest passes along a curtain in about 20 seconds.
vec3 focusAuroraPoint(AuroraSetup s, float a, float h, int layer)
{
    float k = saturate(u.focusLight.x);
    float breath = saturate(u.focusLight.y);
    float seed = auroraParams[layer].w;
    float sway = k * (0.085 + 0.045 * breath);
    float t2 = 0.31 * u.life.w;
    float latitude = auroraLatitude(s, a, h, layer) +
                     sway * (sin(2.0 * a - t2 + 1.3 * seed) + 0.45 * sin(5.0 * a + 0.62 * t2 + seed)) * (1.0 + 0.7 * h);
    float altitude = auroraAltitude(s, a, h, layer, s.undulation * (1.0 + 0.9 * k)) +
                     sway * 0.30 * sin(4.0 * a - 0.8 * t2 + 2.1 * seed) * (0.35 + h);
    return auroraPlace(latitude, altitude, a, layer);
}

vec3 auroraEmission(AuroraSetup s, float a, float h, int layer)
{
    float seed = auroraParams[layer].w;
    float t = s.t;
    float ribbon = 0.5 + 0.5 * sin(2.0 * a - 0.16 * t + seed);
    float patchiness = noise2(vec2(2.0 * cos(a) + seed, 2.0 * sin(a) + 0.12 * t));
    float openness = pow(smoothstep(0.28, 0.78, patchiness), 1.6) * (0.16 + 0.84 * ribbon);
    float shear = a + 0.008 * sin(7.0 * h + 12.0 * a - t) * s.folds;
    float threads = noise3(vec3(56.0 * cos(shear), 56.0 * sin(shear), seed + 0.15 * t));
    float fine = noise3(vec3(119.0 * cos(shear), 119.0 * sin(shear), seed + 0.12 * t));
    float filament = mix(0.62, 0.20 + 0.90 * threads + 0.38 * fine, s.rays);
    float base = smoothstep(0.0, 0.20, h) * exp(-4.6 * h) * (1.0 - smoothstep(0.62, 1.0, h));
    float hem = exp(-square((h - 0.10 - 0.018 * sin(17.0 * a - t)) / 0.042));
    float gossamer = exp(-square((h - 0.29 - 0.09 * sin(5.0 * a + 0.21 * t + seed)) / 0.040));
    float silk = base * (0.17 + 0.23 * filament) + 0.034 * hem + 0.07 * gossamer;
    float hue = 0.155 * seed + 0.25 * sin(a) + 0.10 * cos(2.0 * a + seed) + 0.38 * h + 0.009 * t;
    vec3 colour = mix(auroraPalette(hue, s.chroma), vec3(0.65, 0.91, 0.89), 0.10 * hem);
    return colour * silk * (0.004 + 2.1 * openness) * s.drive * s.gain * saturate(s.visible - float(layer));
}

#define AURORA_FRAGMENT_BLOCK(qualifier)                                                                       \
    layout(location = 0) qualifier AuroraFragment                                                              \
    {                                                                                                          \
        vec3 world;                                                                                            \
        vec2 sheet;                                                                                            \
        flat int layer;                                                                                        \
    }
#endif

#ifdef VERTEX_dazirAuroraVertex
AURORA_FRAGMENT_BLOCK(out) auroraOut;
void main()
{
    const vec2 corners[6] =
        vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(0.0, 1.0), vec2(1.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 1.0));
    int cell = gl_VertexID / 6;
    vec2 corner = corners[gl_VertexID % 6];
    int layer = gl_InstanceID % 5;
    float a = 2.0 * PI * (float(cell % auroraAngularCells) + corner.x) / float(auroraAngularCells);
    float h = (float(cell / auroraAngularCells) + corner.y) / float(auroraHeightCells);
    AuroraSetup s = auroraSetup();
    vec3 point = u.focusLight.x > 0.001 ? focusAuroraPoint(s, a, h, layer) : auroraPoint(s, a, h, layer);
    gl_Position = u.viewProjection * vec4(point, 1.0);
    auroraOut.world = point;
    auroraOut.sheet = vec2(a, h);
    auroraOut.layer = layer;
}
#endif

#ifdef FRAGMENT_dazirAuroraFragment
AURORA_FRAGMENT_BLOCK(in) auroraIn;
layout(binding = FRAGMENT_TEXTURE(0)) uniform sampler2D sceneDepth;
layout(location = 0) out vec4 auroraLightOut;
void main()
{
    // The target is half the drawable; the depth is the full one, read at the same place (nearest).
    vec2 uv = gl_FragCoord.xy / max(floor(u.frame.xy * 0.5), vec2(1.0));
    ivec2 size = textureSize(sceneDepth, 0);
    ivec2 texel = clamp(ivec2(uv * vec2(size)), ivec2(0), size - 1);
    if (gl_FragCoord.z > texelFetch(sceneDepth, texel, 0).r + 0.000002) {
        discard; // islands, near water and the planet's far side hide the sheet
    }
    vec3 toEye = u.camera.xyz - auroraIn.world;
    vec3 normal = normalize(cross(dFdx(auroraIn.world), dFdy(auroraIn.world)));
    float facing = abs(dot(normal, normalize(toEye)));
    float nearWeight = 1.0 - smoothstep(1.30, 2.0, length(u.camera.xyz));
    float edge = mix(1.0, smoothstep(0.05, 0.40, facing), nearWeight) * smoothstep(0.015, 0.10, length(toEye));
    float path = min(2.5, 1.0 / sqrt(max(facing, 0.10))) * edge;
    AuroraSetup s = auroraSetup();
    if (u.focusLight.x > 0.001) {
        float k = saturate(u.focusLight.x);
        s.drive *= 1.0 + k * (0.34 * saturate(u.focusLight.y) - 0.08);
    }
    auroraLightOut = vec4(auroraEmission(s, auroraIn.sheet.x, auroraIn.sheet.y, auroraIn.layer) * path * 0.68, 0.0);
}
#endif

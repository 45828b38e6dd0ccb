// ---- Sea and island surface shading
// One sun with the shadow map and the cloud shadow, a fixed moon and planet light matching the sky, six
// lanterns and the catalog's drifting lights. The lit programs share the inputs below; other programs bind
// other things to the same indices, so the declarations exist only where a lit program is compiled.

#if defined(FRAGMENT_dazirWorldFragment) || defined(FRAGMENT_dazirUnderwaterFragment) ||                    \
    defined(FRAGMENT_catalogFragment) || defined(FRAGMENT_catalogUnderwaterFragment) ||                      \
    defined(FRAGMENT_volcanoFragment) || defined(FRAGMENT_keepsakeFragment)
#define WORLD_LIT_FRAGMENT 1
#endif

// The moon and the ringed planet light the world from where the sky draws them.
const vec3 moonLightDirection = moonDirection;
const vec3 moonLightEnergy = vec3(0.18, 0.28, 0.44);
const vec3 planetLightDirection = planetDirection;
const vec3 planetLightEnergy = vec3(0.20, 0.11, 0.23);

float fresnelSchlick(float cosine, float f0) { return f0 + (1.0 - f0) * pow(1.0 - clamp(cosine, 0.0, 1.0), 5.0); }

// GGX with the height-correlated visibility term.
float specularBRDF(vec3 n, vec3 v, vec3 l, float roughness, float f0)
{
    vec3 h = normalize(v + l);
    float nv = max(dot(n, v), 0.001);
    float nl = max(dot(n, l), 0.001);
    float nh = max(dot(n, h), 0.0);
    float vh = max(dot(v, h), 0.0);
    float a = roughness * roughness;
    float a2 = a * a;
    float denominator = nh * nh * (a2 - 1.0) + 1.0;
    float d = a2 / (PI * denominator * denominator);
    float gv = nl * sqrt(nv * nv * (1.0 - a2) + a2);
    float gl = nv * sqrt(nl * nl * (1.0 - a2) + a2);
    return fresnelSchlick(vh, f0) * d * 0.5 / max(gv + gl, 0.00001);
}

// Diffuse light of the fixed moon and planet on a world normal.
vec3 moonAndPlanetDiffuse(vec3 n)
{
    return moonLightEnergy * max(dot(n, moonLightDirection), 0.0) +
           planetLightEnergy * max(dot(n, planetLightDirection), 0.0);
}

float filteredShoreBand(float distance, float width, float footprint)
{
    float fw = sqrt(width * width + 0.35 * footprint * footprint);
    return exp(-square(distance / fw)) * width / fw;
}

#ifdef WORLD_LIT_FRAGMENT
layout(binding = FRAGMENT_TEXTURE(0)) uniform sampler2DShadow shadowMap;
layout(std430, binding = FRAGMENT_BUFFER(4)) readonly buffer DriftLights { vec4 driftLights[]; };

float shadowVisibility(vec3 world, vec3 normal)
{
    vec4 clip = u.lightViewProjection * vec4(world + normal * 0.0012, 1.0);
    vec3 ndc = clip.xyz / clip.w;
    vec2 uv = ndc.xy * vec2(0.5, -0.5) + 0.5;
    if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0))) || ndc.z < 0.0 || ndc.z > 1.0) {
        return 1.0;
    }
    float bias = 0.00018 + (1.0 - max(dot(normal, u.sun.xyz), 0.0)) * 0.00055;
    // The layer renders with an upper-left origin: texture v runs down like the image rows, so the v-down
    // coordinate above addresses the map as it stands.
    vec2 texel = 1.0 / vec2(textureSize(shadowMap, 0));
#ifdef DAZIR_LIGHT_SHADING
    // Four filtered taps half a texel apart cover the same 3 × 3 texels as the nine below.
    float light = 0.0;
    for (int k = 0; k < 4; ++k) {
        vec2 at = uv + (vec2(k & 1, k >> 1) - 0.5) * texel;
        light += texture(shadowMap, vec3(at, ndc.z - bias));
    }
    return light / 4.0;
#endif
    float sum = 0.0;
    for (int y = -1; y <= 1; ++y) {
        for (int x = -1; x <= 1; ++x) {
            vec2 at = uv + vec2(x, y) * texel;
            sum += texture(shadowMap, vec3(at, ndc.z - bias));
        }
    }
    return sum / 9.0;
}
#ifdef DAZIR_LIGHT_SHADING

// The clouds' shadow at a world position, read from the picture of it the renderer draws from the sun each
// frame (bound at fragment texture 9 in the underwater and main passes) instead of marching the cells
// towards the sun for this pixel.
layout(binding = FRAGMENT_TEXTURE(9)) uniform sampler2D cloudShadowFromSun;
float drawnCloudShadow(vec3 world)
{
    vec4 clip = u.lightViewProjection * vec4(world, 1.0);
    return texture(cloudShadowFromSun, screenUV(clip.xy / clip.w)).r;
}
#endif

vec3 surfaceGradientNormal(vec3 position, vec3 normal, float height)
{
    vec3 sx = dFdx(position);
    vec3 sy = dFdy(position);
    vec3 r1 = cross(sy, normal);
    vec3 r2 = cross(normal, sx);
    float det = dot(sx, r1);
    if (abs(det) < 1e-14) {
        return normal;
    }
    vec3 gradient = (r1 * dFdx(height) + r2 * dFdy(height)) * sign(det);
    return normalize(abs(det) * normal - gradient);
}

float pixelFootprint(vec3 p) { return max(length(dFdx(p)), length(dFdy(p))); }

vec3 lanternLighting(vec3 world, vec3 n, vec3 v, float roughness, vec3 albedo, bool water)
{
    const vec3 lamps[5] = vec3[5](vec3(-0.5301657, 0.4840432, 0.9169493), vec3(-0.3972596, 0.4328592, 0.9775069),
                                  vec3(-0.4087399, 0.1679807, 0.9898484),
                                  vec3(-0.702335835, -0.054392125, 0.727623641),
                                  vec3(-0.881559789, 0.172643885, 0.547255039));
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 6; ++i) {
        vec3 local = i == 0 ? u.lantern.xyz : lamps[i - 1];
        float strength = i == 0 ? 0.010 : 0.0045;
        vec3 lamp = (u.model * vec4(local, 1.0)).xyz;
        float distance = max(length(lamp - world), 0.012);
        vec3 l = (lamp - world) / distance;
        vec3 radiance = vec3(1.0, 0.48, 0.13) * strength / (distance * distance + 0.004);
        float specular = specularBRDF(n, v, l, max(roughness, 0.19), water ? 0.020 : 0.045);
        sum += (specular + albedo / PI * (water ? 0.11 : 1.0)) * radiance * max(dot(n, l), 0.0);
    }
    return sum;
}

vec3 driftingLanternLight(vec3 world, vec3 n, vec3 v, float roughness, vec3 albedo, bool water)
{
    int count = min(int(driftLights[0].x), 24);
    vec3 sum = vec3(0.0);
    for (int i = 0; i < count; ++i) {
        vec4 place = driftLights[1 + 2 * i];
        vec4 tint = driftLights[2 + 2 * i];
        vec3 lamp = (u.model * vec4(place.xyz, 1.0)).xyz;
        vec3 delta = lamp - world;
        float d2 = dot(delta, delta);
        if (d2 > place.w * place.w) {
            continue;
        }
        float fall = 1.0 - d2 / max(place.w * place.w, 1e-12);
        vec3 radiance = tint.rgb * tint.w * 0.0018 * fall * fall / (d2 + 0.00010);
        float emitterRoughness =
            clamp(sqrt(roughness * roughness + 0.000012 / max(d2, 0.00005)), 0.17, 0.48);
        vec3 l = delta * inversesqrt(max(d2, 1e-12));
        float specular = specularBRDF(n, v, l, emitterRoughness, water ? 0.025 : 0.045);
        sum += (specular + albedo * (water ? 0.08 : 1.0) / PI) * radiance * max(dot(n, l), 0.0);
    }
    return sum;
}

vec3 submergedSunRadiance(vec3 world, vec3 receiverNormal, float depth, float visibility)
{
    vec3 radial = normalize(world);
    vec3 s = u.sun.xyz;
    float entry = max(dot(radial, s), 0.0);
    vec3 transmitted = -refract(-s, radial, 1.0 / 1.333);
    float receiver = max(dot(receiverNormal, transmitted), 0.0);
    float path = max(depth, 0.0) / max(dot(radial, transmitted), 0.28);
    vec3 absorption = exp(-vec3(12.0, 4.5, 2.2) * path);
    return u.daylight.rgb * u.sun.w * entry * receiver * visibility * absorption;
}

float causticPattern(vec3 p, float t)
{
    vec3 a = abs(p);
    vec2 q = a.z >= a.x && a.z >= a.y ? p.xy : a.y >= a.x ? p.xz : p.yz;
    q = 139.0 * q + vec2(0.11 * t, -0.08 * t);
    q += 9.0 * vec2(noise3(17.0 * p + vec3(0.01 * t, 0.0, 0.0)), noise3(21.0 * p + vec3(0.0, 0.0, -0.01 * t)));
    float sa = sin(q.x + 0.72 * sin(0.71 * q.y + 0.19 * t));
    float sb = sin(1.21 * q.y + 0.81 * sin(0.64 * q.x - 0.17 * t));
    float sc = sin(dot(q, vec2(0.73, 0.91)) + 0.23 * t);
    float sd = sin(dot(q, vec2(-1.17, 0.42)) - 0.15 * t);
    float xx = 0.98 * sa + 0.44 * sc + 0.30 * sd;
    float yy = 1.08 * sb + 0.62 * sc + 0.14 * sd;
    float xy = 0.46 * sc - 0.26 * sd;
    float det = (1.0 - xx) * (1.0 - yy) - xy * xy;
    // A helper lane outside the triangle can carry a non-finite det; its derivative then filters nothing.
    float detFootprint = fwidth(det);
    detFootprint = detFootprint >= 0.0 && detFootprint < 1e6 ? detFootprint : 0.0;
    float width = 0.028 + 0.45 * detFootprint;
    float resolved = 1.0 - smoothstep(0.8, 2.6, max(length(dFdx(q)), length(dFdy(q))));
    float fold = exp(-abs(det) / width) * (0.028 / width) * resolved;
    float envelope = smoothstep(0.38, 0.68, fbm(12.0 * p + vec3(0.004 * t, 0.0, -0.003 * t)));
    return fold * envelope;
}
#endif

#ifdef FRAGMENT_dazirWorldFragment
WORLD_FRAGMENT_BLOCK(in) worldIn;
layout(location = 0) out vec4 sceneColorOut;
layout(location = 1) out vec4 sceneSurfaceOut;
layout(binding = FRAGMENT_TEXTURE(1)) uniform sampler2D rockColor;
layout(binding = FRAGMENT_TEXTURE(2)) uniform sampler2D rockDisplacement;
layout(binding = FRAGMENT_TEXTURE(3)) uniform sampler2D rockRoughness;
layout(binding = FRAGMENT_TEXTURE(4)) uniform sampler2D underwaterColor;
layout(binding = FRAGMENT_TEXTURE(5)) uniform sampler2D underwaterDepth;
layout(std430, binding = FRAGMENT_BUFFER(10)) readonly buffer ContinentBlock { ContinentShading continents; };

layout(std430, binding = FRAGMENT_BUFFER(2)) readonly buffer MotionEmitters { vec4 motionEmitters[]; };
layout(std430, binding = FRAGMENT_BUFFER(3)) readonly buffer CatalogTracks { vec4 catalogTracks[]; };

// A floating object's centre moved back by the stern offset along its own travel direction.
vec3 sternPoint(vec3 origin, float t, float kind, float offset)
{
    vec3 now = floatingCenter(origin, t, kind);
    vec3 travel = safeNormal(now - floatingCenter(origin, t - 0.16, kind));
    return safeNormal(now - travel * offset);
}

#ifdef DAZIR_LIGHT_SHADING
// The first emitter after `after` whose wake can reach p, or count + 1 when none. A software rasteriser
// runs a loop's body for a group of pixels while any of them is still in it, and an emitter skipped by
// `continue` still costs every pixel the whole body: nine route evaluations. Stepping each pixel straight
// to its next near emitter with the cheap distance test runs the body only as often as the group has
// emitters near it (none or one nearly everywhere) in place of once per emitter, for the same wakes.
int nextNearEmitter(vec3 p, int after, int count)
{
    int i = after + 1;
    while (i <= count) {
        vec3 delta = p - safeNormal(motionEmitters[i].xyz);
        if (dot(delta, delta) <= 0.0225) {
            break;
        }
        ++i;
    }
    return i;
}

#endif
float floatingWake(vec3 p, float t)
{
    int count = min(int(motionEmitters[0].x), 48);
    float result = 0.0;
#ifdef DAZIR_LIGHT_SHADING
    for (int i = nextNearEmitter(p, 0, count); i <= count; i = nextNearEmitter(p, i, count)) {
#else
    for (int i = 1; i <= count; ++i) {
#endif
        vec3 origin = safeNormal(motionEmitters[i].xyz);
        float kind = motionEmitters[i].w;
        vec3 delta = p - origin;
        if (dot(delta, delta) > 0.0225) {
            continue;
        }
        float lifetime = kind > 4.5 ? 4.0 : kind > 3.5 ? 10.0 : 13.0;
        float spread = kind > 4.5 ? 0.0018 : kind > 3.5 ? 0.0039 : 0.0016;
        float stern = kind > 4.5 ? 0.017 : kind > 3.5 ? 0.031 : 0.026;
        float strength = kind > 4.5 ? 0.18 : kind > 3.5 ? 0.74 : 0.40;
        float speed = length(floatingVelocity(origin, t, kind));
        float closest = 1e5;
        float age = 0.0;
        vec3 previous = sternPoint(origin, t, kind, stern);
#ifdef DAZIR_LIGHT_SHADING
        // Three chords along the wake's arc in place of six: each costs two route evaluations for every
        // pixel near a boat, and the arc bends less than a wake is wide over a chord.
        for (int j = 0; j < 3; ++j) {
            float age0 = lifetime * float(j) / 3.0;
            float age1 = lifetime * float(j + 1) / 3.0;
#else
        for (int j = 0; j < 6; ++j) {
            float age0 = lifetime * float(j) / 6.0;
            float age1 = lifetime * float(j + 1) / 6.0;
#endif
            vec3 next = sternPoint(origin, t - age1, kind, stern);
            vec2 segment = segmentDistance(p, previous, next);
            if (segment.x < closest) {
                closest = segment.x;
                age = mix(age0, age1, segment.y);
            }
            previous = next;
        }
        float width = 0.00065 + 0.00025 * age;
        float edge = exp(-square((closest - age * spread) / width));
        float foam = 0.24 * exp(-square(closest / (0.0013 + 0.00045 * age)));
        float breakup = 0.74 + 0.26 * sin(5.0 * age - 2.1 * t + dot(origin, vec3(7.0, 13.0, 19.0)));
        float fade = smoothstep(0.0, 0.6, age) * pow(max(1.0 - age / lifetime, 0.0), 1.7);
        result = max(result, (edge + foam) * breakup * fade * strength * smoothstep(0.0004, 0.003, speed));
    }
    return clamp(result, 0.0, 1.0);
}

vec3 dolphinSurfacePoint(vec3 n, float t, float phase)
{
    vec3 tangent, across;
    anchorFrame(n, tangent, across);
    vec2 route = dolphinRoute(t, phase);
    return safeNormal(n + tangent * route.x + across * route.y);
}

float dolphinWake(vec3 p, float t, float zoom)
{
    if (zoom < 0.18) {
        return 0.0;
    }
    const vec3 anchors[3] = vec3[3](vec3(-0.45, 0.08, 0.89), vec3(0.44, 0.42, 0.79), vec3(-0.66, 0.20, 0.72));
    const float phases[3] = float[3](0.0, 2.1, 4.4);
    float result = 0.0;
    for (int k = 0; k < 3; ++k) {
        vec3 n = safeNormal(anchors[k]);
        vec3 delta = p - n;
        if (dot(delta, delta) > 0.037) {
            continue;
        }
        vec3 previous = dolphinSurfacePoint(n, t, phases[k]);
        for (int s = 0; s < 5; ++s) {
            float age0 = 0.8 * float(s);
            float age1 = 0.8 * float(s + 1);
            vec3 next = dolphinSurfacePoint(n, t - age1, phases[k]);
            vec2 segment = segmentDistance(p, previous, next);
            previous = next;
            float age = mix(age0, age1, segment.y);
            float d = segment.x;
            float contact = 1.0 - smoothstep(0.006, 0.030, dolphinBreach(t - age, phases[k]).x);
            float ripple = exp(-square((d - 0.0025 * age) / (0.0012 + 0.0004 * age)));
            float trail = 0.35 * exp(-square(d / (0.002 + 0.0007 * age)));
            result = max(result, (ripple + trail) * exp(-0.70 * age) * contact * 0.68);
        }
        float cycle = fract((t + 3.1 * phases[k]) / 23.0) * 23.0;
        if (cycle < 3.2) {
            float d = length(p - dolphinSurfacePoint(n, t - cycle, phases[k]));
            float radius = 0.018 * cycle;
            float ring = exp(-square((d - radius) / (0.0016 + 0.0008 * cycle)));
            float inner = 0.45 * exp(-square((d - 0.65 * radius) / (0.0015 + 0.0008 * cycle)));
            result = max(result, (ring + inner) * exp(-0.85 * cycle) * 0.9);
        }
    }
    return clamp(result, 0.0, 1.0);
}

float catalogWake(vec3 p)
{
    int count = min(int(catalogTracks[0].x), 3);
    float result = 0.0;
    for (int i = 0; i < count; ++i) {
        int first = 1 + 9 * i;
        float strength = catalogTracks[first].y;
        vec3 delta = p - catalogTracks[first + 1].xyz;
        if (dot(delta, delta) > 0.010) {
            continue;
        }
        for (int j = 0; j < 7; ++j) {
            vec4 a = catalogTracks[first + 1 + j];
            vec4 b = catalogTracks[first + 2 + j];
            vec2 segment = segmentDistance(p, a.xyz, b.xyz);
            float age = (float(j) + segment.y) * 0.55;
            float width = 0.0012 + 0.0015 * age;
            float ridge = exp(-square((segment.x - 0.004 * age) / width));
            float centre = 0.24 * exp(-square(segment.x / (1.6 * width)));
            float contact = mix(a.w, b.w, segment.y);
            result = max(result, (ridge + centre) * exp(-0.82 * age) * strength * contact);
        }
    }
    return clamp(result, 0.0, 0.8);
}

// Rings of raindrops on the sea as a surface gradient (tangent to the sphere).
vec3 rainSurfaceGradient(vec3 p, float time, float rain, float footprint)
{
    float filtering = 1.0 - smoothstep(0.00040, 0.00135, footprint);
    if (rain < 0.01 || filtering < 0.001) {
        return vec3(0.0);
    }
    vec3 a = abs(p);
    int axis = a.x >= a.y && a.x >= a.z ? 0 : a.y >= a.z ? 1 : 2;
    float dominant = a[axis];
    float runnerUp = axis == 0 ? max(a.y, a.z) : axis == 1 ? max(a.x, a.z) : max(a.x, a.y);
    float chartFade = smoothstep(0.0, 0.06, dominant - runnerUp);
    if (chartFade < 0.001) {
        return vec3(0.0);
    }
    vec2 projected = axis == 0 ? p.yz : axis == 1 ? p.xz : p.xy;
    float chart = float(axis);
    vec2 uv = projected * 190.0;
    vec2 base = floor(uv);
    vec2 gradient = vec2(0.0);
    for (int y = -1; y <= 1; ++y) {
        for (int x = -1; x <= 1; ++x) {
            vec2 key = base + vec2(x, y);
            vec2 jitter = hash22(key + vec2(31.7 + 91.3 * chart, 84.9));
            if (jitter.x > 0.27 + 0.38 * rain) {
                continue;
            }
            vec2 offset = (uv - key - (0.12 + 0.76 * jitter)) / 190.0;
            float d2 = dot(offset, offset);
            if (d2 > 0.00001225 || d2 < 1e-12) {
                continue;
            }
            float d = sqrt(d2);
            float age = fract(time * (0.74 + 0.53 * jitter.y) + 17.37 * jitter.x);
            float radius = 0.00012 + 0.0027 * age;
            float width = 0.00024 + 0.00032 * age;
            float band = max(0.0, 1.0 - (d - radius) * (d - radius) / (width * width));
            float life = 4.0 * age * (1.0 - age);
            float slope = cos(8200.0 * (d - radius)) * 8200.0 * band * band * life * life;
            gradient += offset * slope * 0.000009 / d;
        }
    }
    vec3 spatial = axis == 0 ? vec3(0.0, gradient) : axis == 1 ? vec3(gradient.x, 0.0, gradient.y) : vec3(gradient, 0.0);
    spatial -= p * dot(spatial, p);
    return spatial * rain * filtering * chartFade;
}

float coralField(vec3 p)
{
    const vec3 centres[4] = vec3[4](vec3(-0.46, 0.025, 0.885), vec3(0.32, 0.18, 0.92), vec3(-0.68, -0.18, 0.70),
                                    vec3(0.12, -0.77, 0.62));
    float result = 0.0;
    for (int c = 0; c < 4; ++c) {
        vec3 centre = normalize(centres[c]);
        vec3 delta = p - centre;
        if (dot(delta, delta) > 0.0081) {
            continue;
        }
        vec3 helper = abs(centre.y) > 0.94 ? vec3(1.0, 0.0, 0.0) : vec3(0.0, 1.0, 0.0);
        vec3 right = normalize(cross(helper, centre));
        vec3 up = cross(centre, right);
        vec2 local = vec2(dot(delta, right), dot(delta, up));
        for (int k = 0; k < 3; ++k) {
            vec2 root = vec2(float(k - 1) * 0.019, 0.014 * sin(2.1 * float(k) + float(c)));
            vec2 q = local - root;
            float mound = exp(-dot(q, q) / 0.00021) * (0.12 + 0.06 * noise3(170.0 * p));
            result = max(result, mound);
            for (int b = 0; b < 6; ++b) {
                float angle = -1.24 + 0.53 * float(b) + 0.14 * float(k) + 0.38 * float(c);
                vec2 direction = vec2(cos(angle), sin(angle));
                float along = dot(q, direction);
                float across = dot(q, vec2(-direction.y, direction.x));
                float growth = clamp(along / 0.030, 0.0, 1.0);
                float curl = 0.0024 * growth * sin(96.0 * along + 1.7 * float(b));
                float reach = 0.023 + 0.012 * hash21(vec2(float(b), float(k + 3 * c)));
                float strand = exp(-square((across - curl) / (0.0011 + 0.0005 * growth))) *
                               smoothstep(0.001, 0.005, along) * (1.0 - smoothstep(reach - 0.008, reach, along));
                result = max(result, strand);
            }
        }
    }
    return clamp(result, 0.0, 1.0);
}

vec3 triplanar(sampler2D image, vec3 local, vec3 weights, float tile)
{
    return texture(image, local.yz * tile).rgb * weights.x + texture(image, local.xz * tile).rgb * weights.y +
           texture(image, local.xy * tile).rgb * weights.z;
}

vec3 woodSurfaceNormal(vec3 position, vec3 local, vec3 normal)
{
    float footprint = max(length(dFdx(local)), length(dFdy(local)));
    float weight = 1.0 - smoothstep(0.55, 1.8, 700.0 * footprint);
    float grain = sin(700.0 * local.x + 7.0 * noise3(local * vec3(75.0, 210.0, 90.0)));
    float height = 0.00020 * grain * weight + 0.00029 * (fbm(117.0 * local) - 0.5);
    return surfaceGradientNormal(position, normal, height);
}

// Where the seabed lies under a sea point, and how much light reaches it.
struct SeaFloor {
    float shore;
    float depth;
    vec3 transmission;
    vec3 albedo;
    float caustic;
    float coral;
    vec3 deep;
};

SeaFloor seaFloor(vec3 p, vec3 opticalGradient, float waveHeight, float s, float t, float richness)
{
    SeaFloor f;
    f.shore = min(shelfDistance(p), continentShelf(p, continents));
    float depth = clamp(0.005 + 0.78 * max(f.shore, 0.0), 0.005, 0.42);
    vec3 shoalDelta = p - normalize(vec3(-0.38, -0.20, 0.91));
    float shoal = exp(-dot(shoalDelta, shoalDelta) / 0.145);
    float seabed = 0.205 - 0.145 * shoal + 0.022 * (fbm(8.3 * p) - 0.5);
    f.depth = clamp(min(depth, seabed) + 2.3 * waveHeight * s, 0.006, 0.24);
#ifdef DAZIR_LIGHT_SHADING
    // The model is affine: its 3 × 3 part's inverse and the translation give the same point as the 4 × 4
    // inverse for a fifth of the arithmetic.
    vec3 localRay = normalize(worldIn.local - inverse(mat3(u.model)) * (u.camera.xyz - u.model[3].xyz));
#else
    vec3 localRay = normalize(worldIn.local - (inverse(u.model) * vec4(u.camera.xyz, 1.0)).xyz);
#endif
    vec3 refracted = refract(localRay, normalize(p - opticalGradient * 0.55), 1.0 / 1.333);
    vec3 bed = normalize(p + refracted * f.depth * 0.48);
    f.transmission = exp(-vec3(27.0, 8.2, 6.3) * f.depth);
    vec3 bottom = vec3(0.20, 0.25, 0.19) * (0.78 + 0.24 * noise3(230.0 * p));
    f.coral = 0.0;
    if (u.frame.z > 0.28) {
        f.coral = coralField(bed) * smoothstep(0.28, 0.72, u.frame.z) * smoothstep(0.025, 0.10, f.depth);
        bottom = mix(bottom, vec3(0.26, 0.19, 0.15) * (0.55 + 0.6 * noise3(370.0 * bed)), 0.72 * f.coral);
    }
    f.caustic = causticPattern(bed, t) * exp(-9.0 * f.depth) * mix(0.78, 1.0, richness) *
                mix(0.32, 1.0, smoothstep(0.22, 0.87, u.frame.z));
    f.deep = mix(vec3(0.006, 0.028, 0.050), vec3(0.006, 0.045, 0.063), richness);
    f.albedo = bottom * f.transmission * f.transmission + f.deep * (1.0 - f.transmission);
    return f;
}

// The separately drawn underwater view seen through the surface: its radiance and how much of it shows.
vec4 refractedView(vec3 world, vec3 localRefracted, vec3 deep)
{
    vec3 probe = world + transformDirection(localRefracted) * 0.025;
    vec4 clip = u.viewProjection * vec4(probe, 1.0);
    vec2 uv = clamp(screenUV(clip.xy / clip.w), vec2(0.0), vec2(1.0));
    vec4 below = texture(underwaterColor, uv);
    vec3 seen = screenWorld(underwaterDepth, uv);
    float distance = length(seen - world);
    float mask = below.a * (1.0 - smoothstep(0.12, 0.24, distance));
    vec3 c = normalize(vec3(-0.15, -0.14, 1.0));
    vec3 ax = normalize(cross(vec3(0.0, 1.0, 0.0), c));
    vec3 az = cross(c, ax);
    vec3 p = normalize(worldIn.local);
    float facing = dot(p, c);
    float reef = 0.0;
    if (facing > 0.0) {
        vec2 g = vec2(dot(p, ax), dot(p, az)) / facing;
        reef = 1.0 - smoothstep(0.8, 1.15, length(g / vec2(0.195, 0.125)));
    }
    vec3 clarity = exp(-mix(vec3(24.0, 9.2, 6.8), vec3(13.0, 5.2, 3.5), reef) * distance);
    return vec4(below.rgb * clarity + deep * (1.0 - clarity), mask * mix(0.80, 0.95, reef));
}

vec3 shadeWater(vec3 world, vec3 v, vec3 l, float t, float richness, vec3 sunRadiance, out float roughness,
               out vec3 n)
{
    vec3 p = normalize(worldIn.local);
    float signal = waveSignal();
    float zoom = u.frame.z;
    float footprint = pixelFootprint(p);
#ifndef DAZIR_LIGHT_SHADING
    WaveSample wave = waves(p, t, signal, footprint, 9);
#endif
    float s = waveDisplayScale();
    float normalScale = 1.10 + 0.22 * smoothstep(0.18, 0.58, zoom);

    float frequency = mix(31.0, 218.0, zoom);
    vec3 distortion = vec3(noise3(p * frequency + vec3(0.027 * t, 7.0, -3.0)),
                           noise3(p * frequency + vec3(17.0, 3.0 + 0.021 * t, 8.0)),
                           noise3(p * frequency + vec3(4.0, 23.0, 6.0 - 0.02 * t))) - 0.5;
    vec3 warped = safeNormal(p + distortion * mix(0.017, 0.0030, zoom));
    float opticalFootprint = pixelFootprint(warped);
    WaveSample optical = waves(warped, t, signal, opticalFootprint, 9);
#ifdef DAZIR_LIGHT_SHADING
    // The warped point lies within a few thousandths of p: its height stands in for p's own.
    WaveSample wave = optical;
#endif
    n = transformDirection(normalize(p - optical.gradient * normalScale));

    float rain = u.weather.y;
    roughness = 0.06 * rain + mix(0.255, 0.19, smoothstep(0.18, 0.58, zoom)) + 0.025 * noise3(137.0 * p) +
                0.025 * smoothstep(1.0, 3.0, 541.0 * footprint);
    if (rain > 0.01 && zoom > 0.3) {
        n = normalize(n - (u.model * vec4(rainSurfaceGradient(p, t, rain, footprint), 0.0)).xyz);
    }
    float variance = min(0.035, 0.5 * (dot(dFdx(n), dFdx(n)) + dot(dFdy(n), dFdy(n))));
    roughness = pow(pow(roughness, 4.0) + variance, 0.25);

    SeaFloor bed = seaFloor(p, optical.gradient, wave.height, s, t, richness);
    vec3 albedo = bed.albedo;
#ifdef DAZIR_LIGHT_SHADING
    float visibility = shadowVisibility(world, n) * drawnCloudShadow(world);
#else
    float visibility = shadowVisibility(world, n) * cloudShadow(world);
#endif
    float nl = max(dot(n, l), 0.0);
    vec3 colour = albedo * (vec3(0.20, 0.34, 0.48) * u.daylight.w + sunRadiance * nl * visibility * 0.48) +
                  albedo * vec3(0.18, 0.32, 0.46) * u.daylight.w * max(dot(n, normalize(vec3(0.56, 0.23, 0.80))), 0.0);
    float crest = smoothstep(-0.0018, 0.0024, wave.height * s);
    colour *= 0.84 + 0.27 * crest;
    colour += albedo * moonAndPlanetDiffuse(n);

    vec3 radial = normalize(world);
    colour += vec3(0.32, 0.44, 0.30) * bed.caustic * bed.transmission *
              submergedSunRadiance(world, radial, bed.depth, visibility) * 0.65;
#ifdef DAZIR_LIGHT_SHADING
    // The model is affine: its 3 × 3 part's inverse and the translation give the same point as the 4 × 4
    // inverse for a fifth of the arithmetic.
    vec3 localRay = normalize(worldIn.local - inverse(mat3(u.model)) * (u.camera.xyz - u.model[3].xyz));
#else
    vec3 localRay = normalize(worldIn.local - (inverse(u.model) * vec4(u.camera.xyz, 1.0)).xyz);
#endif
    vec4 below = refractedView(world, refract(localRay, normalize(p - optical.gradient * 0.55), 1.0 / 1.333), bed.deep);
    colour = mix(colour, below.rgb, below.a);

    float moonRoughness = pow(pow(0.27, 4.0) + variance, 0.25);
    float planetRoughness = pow(pow(0.32, 4.0) + variance, 0.25);
    colour += specularBRDF(n, v, moonLightDirection, moonRoughness, 0.020) * moonLightEnergy *
              max(dot(n, moonLightDirection), 0.0);
    colour += specularBRDF(n, v, planetLightDirection, planetRoughness, 0.020) * planetLightEnergy *
              max(dot(n, planetLightDirection), 0.0);
    float cloudAmount = smoothstep(0.30, 0.70, zoom);
    colour += skyRadiance(reflect(-v, n), world, cloudAmount, 0.8 * roughness * roughness) *
              fresnelSchlick(dot(n, v), 0.020);
    float sunRoughness = pow(pow(0.29, 4.0) + variance, 0.25);
    vec3 r = specularBRDF(n, v, l, sunRoughness, 0.020) * sunRadiance * nl * visibility;
    colour += 0.72 * r / (1.0 + 0.35 * r);
    vec3 micro = transformDirection(normalize(p - optical.gradient * 1.60));
    float microVariance = min(0.04, 0.5 * (dot(dFdx(micro), dFdx(micro)) + dot(dFdy(micro), dFdy(micro))));
    float glintRoughness = pow(pow(0.15 + min(30.0 * opticalFootprint, 0.12), 4.0) + microVariance, 0.25);
    vec3 g = specularBRDF(micro, v, l, glintRoughness, 0.018) * sunRadiance * max(dot(micro, l), 0.0) * visibility;
    colour += 0.18 * g / (1.0 + 0.75 * g);

    colour += vec3(0.008, 0.040, 0.066) * pow(1.0 - max(dot(n, v), 0.0), 3.0) * (1.0 - smoothstep(0.40, 0.88, zoom));
    colour += lanternLighting(world, n, v, roughness, albedo, true);
    colour += driftingLanternLight(world, n, v, roughness, albedo, true);

    if (zoom > 0.18) {
        float wake = dolphinWake(p, t, zoom);
        colour += vec3(0.035, 0.12, 0.14) * wake + vec3(0.010, 0.035, 0.040) * sqrt(wake);
        colour += mix(vec3(0.23, 0.11, 0.15), vec3(0.10, 0.25, 0.21), noise3(81.0 * p)) * bed.coral *
                  bed.transmission * 0.06;
    }

    vec3 foamLight = vec3(0.13, 0.205, 0.30) * u.daylight.w * 0.7 + sunRadiance * nl * visibility / PI +
                     0.35 * moonAndPlanetDiffuse(n);
    vec3 foamColour = vec3(0.52, 0.56, 0.49) * foamLight;
    float boatWake = max(floatingWake(p, t), catalogWake(p));
    colour = mix(colour, foamColour, 0.50 * boatWake);
    float band = filteredShoreBand(bed.shore - 0.0018, 0.0028, fwidth(bed.shore));
    float phase = 470.0 * bed.shore - 0.42 * t + 2.0 * noise3(58.0 * p);
    float breaking = pow(max(0.0, sin(phase)), 7.0) * (1.0 - smoothstep(0.6, 2.4, fwidth(phase)));
    float shallow = 1.0 - smoothstep(0.035, 0.08, bed.depth);
    float foam = (0.30 * band + 0.10 * breaking * exp(-120.0 * max(bed.shore, 0.0))) *
                 smoothstep(0.30, 0.68, noise3(218.0 * p + vec3(0.017 * t, 0.0, 0.0))) * shallow;
    colour = mix(colour, foamColour, clamp(foam, 0.0, 0.45));
    return colour;
}

vec3 rockSurface(int m, vec3 world, vec3 local, inout vec3 n, out float rockRoughnessValue, out vec3 rockColourValue)
{
    vec3 weights = pow(abs(worldIn.normal), vec3(4.0));
    weights /= max(weights.x + weights.y + weights.z, 1e-6);
    float tile = m == 1 ? 18.0 : 24.0;
    rockColourValue = triplanar(rockColor, local, weights, tile);
    rockRoughnessValue = triplanar(rockRoughness, local, weights, tile).r;
    float footprint = max(length(dFdx(local)), length(dFdy(local)));
    float height = (triplanar(rockDisplacement, local, weights, tile).r - 0.5) * (m == 1 ? 0.0016 : 0.0010) *
                   (1.0 - smoothstep(0.035, 0.13, footprint * tile));
    n = surfaceGradientNormal(world, n, height);
    return n;
}

vec3 shadeLand(int m, vec3 world, vec3 v, vec3 l, float richness, vec3 sunRadiance, vec3 albedo, float ao,
               vec3 rockColourValue, float rockRoughnessValue, inout vec3 n)
{
    vec3 local = worldIn.local;
    vec3 radial = normalize(world);
    float grain = noise3(285.0 * local);
    float stain = fbm(38.0 * local);
    float roughness = 0.68;
    if (m == 1 || m == 2) {
        albedo *= clamp(5.5 * rockColourValue + 0.30, vec3(0.50), vec3(1.7)) * (0.91 + 0.17 * stain);
        float moss = smoothstep(0.57, 0.77, stain) * (0.18 + 0.38 * richness) * max(dot(n, radial), 0.0);
        albedo = mix(albedo, vec3(0.13, 0.20, 0.10), moss);
        roughness = clamp(rockRoughnessValue, 0.42, 0.97);
        float damp = 1.0 - smoothstep(1.002, 1.04, length(local));
        albedo *= 1.0 - 0.23 * damp;
        roughness = mix(roughness, 0.37, damp);
    } else if (m == 3) {
        albedo *= 0.87 + 0.17 * grain;
        roughness = 0.88;
    } else if (m == 4 || m == 6) {
        albedo *= 0.77 + 0.22 * grain + 0.06 * sin(790.0 * local.x + 6.0 * noise3(110.0 * local));
        roughness = m == 4 ? 0.38 : 0.67;
    } else if (m == 7) {
        roughness = 0.30;
    } else if (m == 8) {
        roughness = 0.83;
        albedo *= 0.91 + 0.08 * grain;
    } else if (m == 9 || m == 10) {
        albedo *= 0.94 + 0.18 * grain;
        roughness = 0.29;
    }
    if (m == 1 && worldIn.properties.y < -0.5) {
        float pool = 0.0;
        continentSurface(local, radial, -worldIn.properties.y, worldIn.properties.w, u.weather.y, continents,
                         albedo, roughness, n, pool);
    }
#ifdef DAZIR_LIGHT_SHADING
    float visibility = shadowVisibility(world, normalize(worldIn.normal)) * drawnCloudShadow(world);
#else
    float visibility = shadowVisibility(world, normalize(worldIn.normal)) * cloudShadow(world);
#endif
    float wet = 0.65 * u.weather.y * max(dot(n, radial), 0.0);
    roughness = mix(roughness, max(0.19, 0.57 * roughness), wet);
    albedo *= 1.0 - 0.18 * wet;
    vec3 ambient = vec3(0.13, 0.205, 0.30) * u.daylight.w * (0.45 + 0.55 * max(dot(n, radial), 0.0)) * ao;
    float f0 = m == 7 ? mix(0.18, (albedo.r + albedo.g + albedo.b) / 3.0, 0.52) : m == 3 ? 0.018 : 0.042;
    float nl = max(dot(n, l), 0.0);
    vec3 colour = albedo * (ambient + sunRadiance * nl * visibility / PI) +
                  specularBRDF(n, v, l, roughness, f0) * sunRadiance * nl * visibility;
    colour += 0.2 * skyRadiance(reflect(-v, n), world, 0.0, 0.0) * fresnelSchlick(dot(n, v), f0);
    colour += albedo * moonAndPlanetDiffuse(n) * ao;
    colour += lanternLighting(world, n, v, roughness, albedo, false);
    colour += driftingLanternLight(world, n, v, roughness, albedo, false);
    if (m == 3 || m == 8) {
        colour += albedo * sunRadiance * pow(max(-dot(n, l), 0.0), 1.5) * 0.17 * visibility;
    } else if (m == 9 || m == 10) {
        colour += albedo * vec3(0.05, 0.12, 0.14);
    } else if (m == 5) {
        colour = albedo / max(max(albedo.r, max(albedo.g, albedo.b)), 0.01) * 5.5 + vec3(0.8, 0.45, 0.14);
    }
    return colour;
}

void main()
{
    vec3 world = worldIn.world;
    vec3 n = normalize(worldIn.normal);
    vec3 v = normalize(u.camera.xyz - world);
    vec3 l = u.sun.xyz;
    int m = int(round(worldIn.properties.x));
    vec3 rockColourValue = vec3(1.0 / 3.0);
    float rockRoughnessValue = 0.78;
    if (m == 1 || m == 2) {
        rockSurface(m, world, worldIn.local, n, rockRoughnessValue, rockColourValue);
    } else if (m == 4 || m == 6) {
        n = woodSurfaceNormal(world, worldIn.local, n);
    }
    float richness = clamp(u.life.y, 0.0, 1.0);
    vec3 sunRadiance = u.daylight.rgb * u.sun.w;
    vec3 albedo = clamp(worldIn.color.rgb, vec3(0.001), vec3(1.0));
    float ao = clamp(worldIn.color.a, 0.15, 1.0);
    vec3 colour;
    float reflectionMask = 1.0;
    if (m == 0) {
        float roughness;
        colour = shadeWater(world, v, l, u.life.w, richness, sunRadiance, roughness, n);
        reflectionMask = roughness;
        albedo = vec3(0.0);
    } else {
        colour = shadeLand(m, world, v, l, richness, sunRadiance, albedo, ao, rockColourValue, rockRoughnessValue, n);
    }
    colour += (0.45 * albedo + 0.018) * lightningIllumination(world, n);
    colour *= 1.0 - 0.06 * u.effects.x;
    sceneColorOut = vec4(max(colour, vec3(0.0)), 1.0);
    sceneSurfaceOut = vec4(n, reflectionMask);
}
#endif

#if defined(FRAGMENT_dazirUnderwaterFragment) || defined(FRAGMENT_catalogUnderwaterFragment)
// How much sunlight enters the sea above a submerged point: the shadow and clouds where the refracted ray
// crosses the surface.
float submergedEntryVisibility(vec3 world)
{
    vec3 radial = normalize(world);
    if (dot(radial, u.sun.xyz) <= 0.0) {
        return 0.0;
    }
    vec3 transmitted = -refract(-u.sun.xyz, radial, 1.0 / 1.333);
    vec2 hit = raySphere(world, -transmitted, 1.0045);
    vec3 entry = hit.y > 0.0 ? world - transmitted * max(hit.y, 0.0) : radial * 1.0045;
#ifdef DAZIR_LIGHT_SHADING
    // The entry lies on the sea's surface, where the sun's picture of the clouds' shadow is drawn: a read
    // in place of a march through the cells for every submerged pixel.
    return shadowVisibility(entry, normalize(entry)) * drawnCloudShadow(entry);
#endif
    return shadowVisibility(entry, normalize(entry)) * cloudShadow(entry);
}
#endif

#ifdef FRAGMENT_dazirUnderwaterFragment
WORLD_FRAGMENT_BLOCK(in) worldIn;
layout(location = 0) out vec4 underwaterOut;

void main()
{
    vec3 local = worldIn.local;
    if (length(local) > 1.001) {
        discard;
    }
    vec3 world = worldIn.world;
    vec3 radial = normalize(world);
    vec3 n = surfaceGradientNormal(world, normalize(worldIn.normal), (noise3(780.0 * local) - 0.5) * 0.00013);
    float visibility = submergedEntryVisibility(world);
    vec3 sunlight = submergedSunRadiance(world, n, max(1.0 - length(local), 0.0), visibility);
    float caustics = causticPattern(normalize(local), u.life.w);
    float pores = mix(0.76, 1.04, noise3(local * (worldIn.properties.w > 0.5 ? 670.0 : 330.0)));
    float occlusion = 0.62 + 0.38 * max(dot(n, radial), 0.0);
    vec3 albedo = clamp(worldIn.color.rgb, vec3(0.001), vec3(1.0));
    vec3 v = normalize(u.camera.xyz - world);
    vec3 colour = albedo * pores * (vec3(0.08, 0.18, 0.23) * occlusion * u.daylight.w + 0.23 * sunlight) +
                  albedo * vec3(0.52, 0.66, 0.50) * caustics * sunlight * 0.35 +
                  0.5 * driftingLanternLight(world, n, v, 0.70, albedo, false);
    underwaterOut = vec4(0.72 * colour, worldIn.color.a);
}
#endif

// ---- Shared prelude of the ocean world's programs
// Every program of the world is compiled from the whole assembled source; an entry point's own block
// (#ifdef VERTEX_name, FRAGMENT_name or KERNEL_name) is the only part that differs. Declarations shared by
// several programs live here, before any piece that uses them. Positions are in the planet's local space
// (the sea at rest is the unit sphere) unless named world positions.

const float PI = 3.14159265359;

float saturate(float x) { return clamp(x, 0.0, 1.0); }
vec3 saturate(vec3 x) { return clamp(x, vec3(0.0), vec3(1.0)); }
// pow(x, 2.0) is undefined for negative x in GLSL; squares go through this.
float square(float x) { return x * x; }

// The frame block sits at buffer index 1 of whichever stage this compilation is.
#if defined(STAGE_VERTEX)
#define STAGE_BUFFER(i) VERTEX_BUFFER(i)
#define STAGE_TEXTURE(i) VERTEX_TEXTURE(i)
#elif defined(STAGE_FRAGMENT)
#define STAGE_BUFFER(i) FRAGMENT_BUFFER(i)
#define STAGE_TEXTURE(i) FRAGMENT_TEXTURE(i)
#else
#define STAGE_BUFFER(i) KERNEL_BUFFER(i)
#define STAGE_TEXTURE(i) KERNEL_TEXTURE(i)
#endif

layout(std430, binding = STAGE_BUFFER(1)) readonly buffer WorldUniformBlock { WorldUniforms u; };

// The world mesh's vertex: five four-float lanes, 80 bytes.
struct WorldVertex {
    vec4 position;
    vec4 normal;
    vec4 color;
    vec4 properties; // material, material value, floating kind, size or basin
    vec4 anchor;     // the point a floating object or creature moves about
};

struct AirSample {
    vec3 light;
    float transmittance;
};

struct WaveSample {
    float height;
    vec3 gradient;
};

struct FloatingPose {
    vec3 center;
    vec3 forward;
    vec3 across;
    vec3 up;
    vec2 heading; // cosine and sine of the yaw
};

struct DolphinPose {
    vec3 center;
    vec3 forward;
    vec3 side;
    vec3 up;
    float height;
};

struct CloudCell {
    vec4 centerDensity;
    vec4 shape;  // half extents, kind
    vec4 detail; // seed, phase, bounding radius
};

// ---- Hashes and noise

float hash31(vec3 p)
{
    p = fract(p * 0.1031);
    p += dot(p, p.yzx + 33.33);
    return fract((p.x + p.y) * p.z);
}

float hash21(vec2 p)
{
    vec3 q = fract(vec3(p.x, p.y, p.x) * 0.1031);
    q += dot(q, q.yzx + 33.33);
    return fract((q.x + q.y) * q.z);
}

vec2 hash22(vec2 p) { return vec2(hash21(p), hash21(p + vec2(39.17, 7.13))); }

float noise3(vec3 p)
{
    vec3 i = floor(p);
    vec3 f = fract(p);
    vec3 w = f * f * (3.0 - 2.0 * f);
    float n000 = hash31(i);
    float n100 = hash31(i + vec3(1.0, 0.0, 0.0));
    float n010 = hash31(i + vec3(0.0, 1.0, 0.0));
    float n110 = hash31(i + vec3(1.0, 1.0, 0.0));
    float n001 = hash31(i + vec3(0.0, 0.0, 1.0));
    float n101 = hash31(i + vec3(1.0, 0.0, 1.0));
    float n011 = hash31(i + vec3(0.0, 1.0, 1.0));
    float n111 = hash31(i + vec3(1.0, 1.0, 1.0));
    return mix(mix(mix(n000, n100, w.x), mix(n010, n110, w.x), w.y),
               mix(mix(n001, n101, w.x), mix(n011, n111, w.x), w.y), w.z);
}

float noise2(vec2 p)
{
    vec2 i = floor(p);
    vec2 f = fract(p);
    vec2 w = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash21(i), hash21(i + vec2(1.0, 0.0)), w.x),
               mix(hash21(i + vec2(0.0, 1.0)), hash21(i + vec2(1.0, 1.0)), w.x), w.y);
}

float fbm(vec3 p)
{
    float value = 0.0;
    float amplitude = 0.54;
#ifdef DAZIR_LIGHT_SHADING
    // Two octaves, and the two finest as their mean: they are a pixel or less at the drawn scale a
    // software rasteriser draws at.
    value = 0.092;
    for (int i = 0; i < 2; ++i) {
#else
    for (int i = 0; i < 4; ++i) {
#endif
        value += amplitude * noise3(p);
        p = p * 2.03 + vec3(4.1, 2.7, 1.3);
        amplitude *= 0.48;
    }
    return value;
}

// ---- Geometry helpers

vec3 safeNormal(vec3 p) { return p * inversesqrt(max(dot(p, p), 1e-9)); }

vec3 transformDirection(vec3 d) { return safeNormal((u.model * vec4(d, 0.0)).xyz); }

// Near and far distances along the ray; a miss is (1e5, -1e5), so callers test the far value.
vec2 raySphere(vec3 origin, vec3 direction, float radius)
{
    float b = dot(origin, direction);
    float c = dot(origin, origin) - radius * radius;
    float d = b * b - c;
    if (d < 0.0) {
        return vec2(1e5, -1e5);
    }
    float root = sqrt(d);
    return vec2(-b - root, -b + root);
}

// Distance to the segment and the fraction along it.
vec2 segmentDistance(vec3 p, vec3 a, vec3 b)
{
    vec3 ab = b - a;
    float fraction = clamp(dot(p - a, ab) / max(dot(ab, ab), 1e-10), 0.0, 1.0);
    return vec2(length(p - mix(a, b, fraction)), fraction);
}

// Signed distance to the nearest island shelf; negative inside one.
float shelfDistance(vec3 p)
{
    const vec4 shelves[8] = vec4[8](vec4(-0.42, 0.48, 0.86, 0.27), vec4(0.66, -0.18, 0.82, 0.21),
                                    vec4(-0.31, -0.59, 0.76, 0.19), vec4(0.51, 0.71, -0.51, 0.26),
                                    vec4(-0.78, -0.03, -0.62, 0.25), vec4(0.08, -0.56, -0.83, 0.20),
                                    vec4(0.02, 0.99, 0.03, 0.12),
                                    vec4(-0.822169423, 0.188510895, 0.537123024, 0.08));
    float nearest = 1.0;
    float wobble = 0.825 + 0.025 * sin(53.0 * p.x + 27.0 * p.z);
    for (int i = 0; i < 8; ++i) {
        nearest = min(nearest, length(p - normalize(shelves[i].xyz)) - shelves[i].w * wobble);
    }
    return nearest;
}

// ---- The sea's nine-band wave field

WaveSample waves(vec3 p, float t, float signal, float footprint, int bands)
{
    const vec3 directions[9] = vec3[9](
        vec3(0.21, -0.89, 0.414), vec3(0.39, -0.84, 0.376), vec3(0.045, -0.93, 0.365),
        vec3(0.732236, -0.511646, 0.457871), vec3(-0.471127, -0.882972, 0.077434),
        vec3(0.882959, -0.267737, 0.395344), vec3(0.32, -0.91, 0.26), vec3(-0.61, -0.72, 0.33),
        vec3(0.86, -0.44, 0.25));
    const float frequencies[9] = float[9](48.0, 73.0, 119.0, 191.0, 327.0, 541.0, 983.0, 1517.0, 2381.0);
    const float amplitudes[9] =
        float[9](0.00175, 0.00115, 0.00064, 0.00036, 0.000160, 0.000076, 0.000055, 0.000041, 0.000025);
    const float speeds[9] = float[9](0.73, -0.87, 1.12, -1.31, 1.62, -1.88, 2.14, -2.76, 3.21);

    WaveSample result;
    result.height = 0.0;
    result.gradient = vec3(0.0);
    float scale = 0.92 - 0.09 * signal;
    int count = min(bands, 9);
    for (int i = 0; i < count; ++i) {
#ifdef DAZIR_LIGHT_SHADING
        // Bands are in rising frequency: once one is filtered out for the pixel's footprint, every later
        // one is too and adds nothing.
        if (footprint > 0.0 && frequencies[i] * footprint >= 3.2) {
            break;
        }
#endif
        vec3 k = directions[i] * frequencies[i];
        vec3 w = normalize(cross(directions[i], vec3(-0.42, 0.48, 0.86)));
        float omega = 13.0 * dot(p, w) + 1.71 * float(i);
        bool longBand = i < 4;
        float phase = dot(p, k) + t * speeds[i] + sin(omega) * (longBand ? 0.65 : 2.1);
        vec3 g = k + w * (longBand ? 8.45 : 27.3) * cos(omega);
        float fundamental = 1.0 - smoothstep(1.0, 3.2, frequencies[i] * footprint);
        float harmonic = 1.0 - smoothstep(1.0, 3.2, 2.0 * frequencies[i] * footprint);
        float amplitude = amplitudes[i] * scale;
        result.height += amplitude * (sin(phase) * fundamental + 0.16 * sin(2.0 * phase) * harmonic);
        result.gradient += g * amplitude * (cos(phase) * fundamental + 0.32 * cos(2.0 * phase) * harmonic);
    }
    result.gradient -= p * dot(result.gradient, p);
    return result;
}

// How much of the vertex displacement shows: 8 % far away, all of it near.
float waveDisplayScale() { return 0.08 + 0.92 * smoothstep(0.18, 0.58, u.frame.z); }

float waveSignal() { return (u.life.z - 0.5) * u.effects.z; }

// ---- Floating objects

// The anchor's own tangent frame: tangent and side around the radial n.
void anchorFrame(vec3 n, out vec3 tangent, out vec3 side)
{
    vec3 up = abs(n.y) > 0.96 ? vec3(1.0, 0.0, 0.0) : vec3(0.0, 1.0, 0.0);
    tangent = safeNormal(cross(up, n));
    side = safeNormal(cross(n, tangent));
}

float anchorPhase(vec3 n) { return dot(n, vec3(13.0, 19.0, 27.0)); }

float floatingSpeed(float kind) { return kind > 4.5 ? 0.19 : kind > 3.5 ? 0.145 : kind > 2.5 ? 0.072 : 0.050; }
float floatingRadius(float kind) { return kind > 4.5 ? 0.062 : kind > 3.5 ? 0.064 : 0.052; }

vec2 floatingRoute(vec3 n, float t, float kind)
{
    float phase = anchorPhase(n);
    if (kind < 1.5) {
        return vec2(0.016 * sin(0.028 * t + phase), 0.012 * sin(0.019 * t + 1.37 * phase));
    }
    float angle = t * floatingSpeed(kind) + phase;
    float r = floatingRadius(kind) * (1.0 + 0.085 * sin(2.0 * angle + phase));
    return vec2(cos(angle) * r, 0.66 * sin(angle) * r);
}

vec2 floatingVelocity(vec3 n, float t, float kind)
{
    float phase = anchorPhase(n);
    if (kind < 1.5) {
        return vec2(0.000448 * cos(0.028 * t + phase), 0.000228 * cos(0.019 * t + 1.37 * phase));
    }
    float speed = floatingSpeed(kind);
    float radius = floatingRadius(kind);
    float angle = t * speed + phase;
    float r = radius * (1.0 + 0.085 * sin(2.0 * angle + phase));
    float dr = 0.17 * radius * cos(2.0 * angle + phase);
    return speed * vec2(-sin(angle) * r + cos(angle) * dr, 0.66 * (cos(angle) * r + sin(angle) * dr));
}

vec3 floatingCenter(vec3 n, float t, float kind)
{
    vec3 tangent, side;
    anchorFrame(n, tangent, side);
    vec2 route = floatingRoute(n, t, kind);
    return safeNormal(n + tangent * route.x + side * route.y);
}

FloatingPose floatingPose(vec3 anchor, float kind)
{
    float t = u.life.w;
    vec3 n = safeNormal(anchor);
    vec3 tangent, side;
    anchorFrame(n, tangent, side);
    vec3 c = floatingCenter(n, t, kind);
    float response = kind < 1.5 ? 0.66 : kind > 4.5 ? 0.32 : 0.40;
    float delay = kind < 1.5 ? 0.12 : 0.28;
    WaveSample wave = waves(c, t - delay, 0.0, 0.0, 3);
    float s = waveDisplayScale();

    FloatingPose pose;
    pose.center = c * (length(anchor) + wave.height * s);
    pose.up = safeNormal(c - wave.gradient * response * s);
    pose.forward = safeNormal(tangent - pose.up * dot(tangent, pose.up));
    pose.across = safeNormal(cross(pose.up, pose.forward));
    if (kind > 1.5) {
        vec2 velocity = floatingVelocity(n, t, kind);
        vec3 travel = tangent * velocity.x + side * velocity.y;
        travel = safeNormal(travel - pose.up * dot(travel, pose.up));
        if (kind > 4.5) {
            pose.forward = travel;
            pose.across = cross(pose.up, pose.forward);
        } else {
            pose.across = -travel;
            pose.forward = cross(pose.across, pose.up);
        }
    }
    float yaw = kind < 1.5 ? 0.19 * sin(0.041 * t + anchorPhase(n)) : 0.0;
    pose.heading = vec2(cos(yaw), sin(yaw));
    return pose;
}

vec3 floatingVector(vec3 v, vec3 anchor, FloatingPose pose)
{
    vec3 n = safeNormal(anchor);
    vec3 tangent, side;
    anchorFrame(n, tangent, side);
    float x = dot(v, tangent);
    float y = dot(v, side);
    float z = dot(v, n);
    float c = pose.heading.x;
    float s = pose.heading.y;
    return pose.forward * (x * c - y * s) + pose.across * (x * s + y * c) + pose.up * z;
}

// ---- Creatures

// Bend of a body at axial coordinate x and its derivative along x.
vec2 bodyBend(float x, float t, float phase, float scale, bool dolphin)
{
    float bodyLength = (dolphin ? 0.092 : 0.052) * scale;
    float raw = (0.026 * scale - x) / bodyLength;
    float tail = clamp(raw, 0.0, 1.0);
    float dtail = (raw > 0.0 && raw < 1.0) ? -1.0 / bodyLength : 0.0;
    float omega = dolphin ? 4.3 : 7.0;
    float wave = t * omega + phase - 3.8 * tail;
    float amplitude = (dolphin ? 0.0038 : 0.0032) * scale;
    float bend = amplitude * tail * tail * sin(wave);
    float derivative = amplitude * dtail * (2.0 * tail * sin(wave) - 3.8 * tail * tail * cos(wave));
    return vec2(bend, derivative);
}

vec2 dolphinRoute(float t, float phase)
{
    float a = 0.18 * t + phase;
    return vec2(0.070 * cos(a), 0.034 * sin(a));
}

// Height above the cruising radius and its slope over time; below the water for 17.6 s of every 23 s.
vec2 dolphinBreach(float t, float phase)
{
    float elapsed = fract((t + 3.1 * phase) / 23.0) * 23.0;
    if (elapsed < 17.6) {
        return vec2(0.0);
    }
    float x = (elapsed - 17.6) / 5.4;
    float s = sin(PI * x);
    return vec2(0.053 * s * s, 0.053 * PI * sin(2.0 * PI * x) / 5.4);
}

DolphinPose dolphinPose(vec3 n, float t, float phase)
{
    vec3 tangent, across;
    anchorFrame(n, tangent, across);
    float a = 0.18 * t + phase;
    vec2 route = dolphinRoute(t, phase);
    vec3 radial = safeNormal(n + tangent * route.x + across * route.y);
    vec3 velocity = tangent * (-0.0126 * sin(a)) + across * (0.00612 * cos(a));
    velocity -= radial * dot(velocity, radial);
    vec2 breach = dolphinBreach(t, phase);
    float pitch = clamp(0.80 * atan(breach.y, max(length(velocity), 0.001)), -0.88, 0.88);
    vec3 heading = safeNormal(velocity);

    DolphinPose pose;
    pose.forward = heading * cos(pitch) + radial * sin(pitch);
    pose.side = safeNormal(cross(radial, heading));
    pose.up = safeNormal(cross(pose.forward, pose.side));
    pose.height = breach.x;
    pose.center = radial * (0.990 + breach.x);
    return pose;
}

// ---- Animated world geometry

int materialOf(WorldVertex v) { return int(round(v.properties.x)); }

bool isFloating(WorldVertex v) { return materialOf(v) != 11 && v.properties.z > 0.5; }

vec3 animatedPosition(WorldVertex v)
{
    float t = u.life.w;
    int m = materialOf(v);
    vec3 p = v.position.xyz;
    vec3 anchor = v.anchor.xyz;
    if (m == 3 && v.properties.y > 0.0) {
        p = anchor + (p - anchor) * smoothstep(v.properties.y, v.properties.y + 0.13, u.life.y);
    }
    if (m == 0) {
        vec3 n = normalize(p);
        p += n * waves(n, t, waveSignal(), 0.0, 3).height * waveDisplayScale();
    }
    if (isFloating(v)) {
        FloatingPose pose = floatingPose(anchor, v.properties.z);
        vec3 offset = p - anchor;
        if (m == 10) {
            vec3 n = safeNormal(anchor);
            vec3 xAxis, yAxis;
            anchorFrame(n, xAxis, yAxis);
            offset += yAxis * bodyBend(dot(offset, xAxis), t, anchorPhase(n), max(v.properties.w, 0.1), false).x;
        }
        p = pose.center + floatingVector(offset, anchor, pose);
    }
    if (m == 9) {
        vec3 n = safeNormal(anchor);
        vec3 tangent, side;
        anchorFrame(n, tangent, side);
        vec3 delta = p - n * 0.990;
        float axial = dot(delta, tangent);
        float lateral = dot(delta, side);
        float height = dot(delta, n);
        height += bodyBend(axial, t, v.properties.y, max(v.properties.w, 0.1), true).x;
        DolphinPose pose = dolphinPose(n, t, v.properties.y);
        p = pose.center + pose.forward * axial + pose.side * lateral + pose.up * height;
    }
    return p;
}

vec3 animatedNormal(WorldVertex v)
{
    float t = u.life.w;
    int m = materialOf(v);
    vec3 normal = v.normal.xyz;
    vec3 anchor = v.anchor.xyz;
    if (m == 9 || m == 10) {
        bool dolphin = m == 9;
        vec3 n = safeNormal(anchor);
        vec3 tangent, side;
        anchorFrame(n, tangent, side);
        vec3 base = dolphin ? n * 0.990 : anchor;
        float phase = dolphin ? v.properties.y : anchorPhase(n);
        float axial = dot(v.position.xyz - base, tangent);
        float derivative = bodyBend(axial, t, phase, max(v.properties.w, 0.1), dolphin).y;
        float nx = dot(normal, tangent);
        float ny = dot(normal, side);
        float nz = dot(normal, n);
        nx -= derivative * (dolphin ? nz : ny);
        if (dolphin) {
            DolphinPose pose = dolphinPose(n, t, v.properties.y);
            normal = pose.forward * nx + pose.side * ny + pose.up * nz;
        } else {
            normal = tangent * nx + side * ny + n * nz;
        }
    }
    if (isFloating(v)) {
        normal = floatingVector(normal, anchor, floatingPose(anchor, v.properties.z));
    }
    return transformDirection(normal);
}

// What the world and underwater fragment programs receive.
#define WORLD_FRAGMENT_BLOCK(qualifier)                                                                      \
    layout(location = 0) qualifier WorldFragment                                                             \
    {                                                                                                        \
        vec3 local;                                                                                          \
        vec3 world;                                                                                          \
        vec3 normal;                                                                                         \
        vec4 color;                                                                                          \
        vec4 properties;                                                                                     \
        vec3 anchor;                                                                                         \
    }

#if defined(VERTEX_dazirWorldVertex) || defined(VERTEX_dazirShadowVertex)
layout(std430, binding = VERTEX_BUFFER(0)) readonly buffer WorldVertices { WorldVertex worldVertices[]; };
#endif

#ifdef VERTEX_dazirSkyVertex
layout(location = 0) out vec2 skyUV;
void main()
{
    const vec2 corners[3] = vec2[3](vec2(-1.0, -1.0), vec2(3.0, -1.0), vec2(-1.0, 3.0));
    vec2 position = corners[gl_VertexID % 3];
    gl_Position = vec4(position, 0.999999, 1.0);
    skyUV = position * 0.5 + 0.5;
}
#endif

#ifdef VERTEX_dazirWorldVertex
WORLD_FRAGMENT_BLOCK(out) worldOut;
void main()
{
    WorldVertex v = worldVertices[gl_VertexID];
    vec3 p = animatedPosition(v);
    vec4 world = u.model * vec4(p, 1.0);
    gl_Position = u.viewProjection * world;
    worldOut.local = p;
    worldOut.world = world.xyz;
    worldOut.normal = animatedNormal(v);
    worldOut.color = v.color;
    worldOut.properties = v.properties;
    worldOut.anchor = v.anchor.xyz;
}
#endif

#ifdef VERTEX_dazirShadowVertex
void main()
{
    gl_Position = u.lightViewProjection * u.model * vec4(animatedPosition(worldVertices[gl_VertexID]), 1.0);
}
#endif

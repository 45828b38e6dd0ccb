// ---- The island volcano: the lava pool and ejecta (solid layer) and the smoke plumes. Everything that moves
// is computed from t, the seconds since the eruption began.

#if defined(VERTEX_volcanoVertex) || defined(FRAGMENT_volcanoFragment) || defined(VERTEX_volcanoSmokeVertex) ||  \
    defined(FRAGMENT_volcanoSmokeFragment)
struct VolcanoTiming {
    vec4 event; // elapsed seconds, volley period
};
layout(std430, binding = STAGE_BUFFER(2)) readonly buffer VolcanoTimingBlock { VolcanoTiming volcanoTiming; };

vec3 volcanoRotate(vec3 p, vec3 axis, float angle)
{
    return p * cos(angle) + cross(axis, p) * sin(angle) + axis * dot(axis, p) * (1.0 - cos(angle));
}

float volcanoHeat(float t) { return smoothstep(0.0, 12.0, t) * (1.0 - smoothstep(42.0, 110.0, t)); }
#endif

#if defined(VERTEX_volcanoVertex) || defined(FRAGMENT_volcanoFragment)
#define VOLCANO_FRAGMENT_BLOCK(qualifier)                                                                      \
    layout(location = 0) qualifier VolcanoSolid                                                                \
    {                                                                                                          \
        vec3 local;                                                                                            \
        vec3 world;                                                                                            \
        vec3 normal;                                                                                           \
        vec4 color;                                                                                            \
        float along;                                                                                           \
        flat float kind;                                                                                       \
        float visibility;                                                                                      \
    }
#endif

#ifdef VERTEX_volcanoVertex
struct VolcanoFragmentData {
    vec4 originDelay;
    vec4 normalGravity;
    vec4 velocityLife;
    vec4 spin;
};
layout(std430, binding = VERTEX_BUFFER(0)) readonly buffer VolcanoVertices { WorldVertex volcanoVertices[]; };
layout(std430, binding = VERTEX_BUFFER(3)) readonly buffer VolcanoFragments { VolcanoFragmentData volcanoFragments[]; };
VOLCANO_FRAGMENT_BLOCK(out) volcanoOut;
void main()
{
    WorldVertex v = volcanoVertices[gl_VertexID];
    float t = volcanoTiming.event.x;
    vec3 position = v.position.xyz;
    vec3 normal = v.normal.xyz;
    float visibility = 1.0;
    if (v.properties.x > 14.5) { // an ejected fragment on its flight
        VolcanoFragmentData f = volcanoFragments[int(floor(v.properties.y + 0.5))];
        float period = volcanoTiming.event.y;
        float delay = f.originDelay.w;
        float life = f.velocityLife.w;
        // GLSL's mod floors; t − 12 is not negative here, so it agrees with a truncating remainder.
        float age = mod(max(0.0, t - 12.0), period) - delay;
        if (t >= 42.0) { // the volley in flight at 42 s finishes; no new one starts
            age = (t - 12.0) - floor(30.0 / period) * period - delay;
        }
        bool shown = t >= 12.0 && t < 46.0 && age >= 0.0 && age < life && u.effects.y < 0.5;
        visibility = shown ? 1.0 - smoothstep(0.8 * life, life, max(0.0, age)) : 0.0;
        age = clamp(age, 0.0, life);
        vec3 centre = f.originDelay.xyz + f.velocityLife.xyz * age - f.normalGravity.xyz * (0.5 * f.normalGravity.w * age * age);
        vec3 axis = safeNormal(f.spin.xyz);
        position = centre + volcanoRotate(position - v.anchor.xyz, axis, f.spin.w * age);
        normal = volcanoRotate(normal, axis, f.spin.w * age);
    }
    vec4 world = u.model * vec4(position, 1.0);
    gl_Position = visibility < 0.001 ? vec4(2.0, 2.0, 2.0, 1.0) : u.viewProjection * world;
    volcanoOut.local = position;
    volcanoOut.world = world.xyz;
    volcanoOut.normal = safeNormal((u.model * vec4(normal, 0.0)).xyz);
    volcanoOut.color = v.color;
    volcanoOut.along = v.properties.w;
    volcanoOut.kind = v.properties.x;
    volcanoOut.visibility = visibility;
}
#endif

#ifdef FRAGMENT_volcanoFragment
VOLCANO_FRAGMENT_BLOCK(in) volcanoIn;
layout(location = 0) out vec4 volcanoColorOut;
layout(location = 1) out vec4 volcanoSurfaceOut;
void main()
{
    if (volcanoIn.visibility < 0.001) {
        discard;
    }
    float t = volcanoTiming.event.x;
    float heat = volcanoHeat(t);
    float front = 1.16 * smoothstep(10.0, 39.0, t);
    float flow = 1.0 - smoothstep(front - 0.07, front + 0.01, volcanoIn.along);
    vec3 world = volcanoIn.world;
    vec3 local = volcanoIn.local;
    vec3 v = normalize(u.camera.xyz - world);
    vec3 n = normalize(volcanoIn.normal);
    n = dot(n, v) < 0.0 ? -n : n;

    float footprint = max(length(dFdx(local)), length(dFdy(local)));
    float grain = mix(0.5, noise3(local * 940.0), 1.0 - smoothstep(0.45, 1.6, 940.0 * footprint));
    float mineral = noise3(local * vec3(120.0, 188.0, 142.0));
    vec3 crustPoint = local * vec3(235.0, 255.0, 210.0) + 1.8 * (mineral - 0.5);
    float crust = noise3(crustPoint);
    float fissure = 1.0 - smoothstep(0.018, 0.085, abs(crust - 0.49));
    float clinker = smoothstep(0.27, 0.74, crust);
    float pulse = 1.0 + 0.045 * sin(1.15 * t + 21.0 * volcanoIn.along);

    vec3 base = mix(vec3(0.033, 0.037, 0.041), vec3(0.095, 0.092, 0.084), mineral) * (0.83 + 0.20 * clinker + 0.10 * grain);
    vec3 emission = mix(vec3(0.95, 0.045, 0.003), vec3(2.15, 0.36, 0.014), fissure) * heat * pulse;
    float relief = 0.00026 * (clinker - 0.5) + 0.00010 * (grain - 0.5);
    float roughness = mix(0.82, 0.96, clinker);
    float coverage = 1.0;
    if (volcanoIn.kind > 14.5) {
        base *= 0.55;
        emission = vec3(3.5, 0.72, 0.055) * (0.65 + 0.35 * grain) * volcanoIn.visibility;
    } else {
        float across = abs(volcanoIn.color.r);
        float bankNoise = mix(0.5, noise3(local * vec3(410.0, 360.0, 390.0)), 1.0 - smoothstep(0.45, 1.35, 410.0 * footprint));
        float edgeDistance = 0.85 + 0.13 * bankNoise - across;
        float edgeWidth = max(0.75 * fwidth(edgeDistance), 0.014);
        coverage = smoothstep(-edgeWidth, edgeWidth, edgeDistance) * flow * volcanoIn.color.a * (1.0 - smoothstep(100.0, 119.0, t));
        float hotCore = 1.0 - smoothstep(0.14, 0.86, across);
        float molten = noise3(crustPoint + vec3(0.0, -0.15 * min(t, 90.0), 0.0));
        emission *= hotCore * (0.055 + 0.65 * fissure + 0.10 * molten);
        float shoulder = smoothstep(0.48, 0.88, across) * (0.5 + 0.5 * clinker);
        base = mix(base, vec3(0.14, 0.119, 0.094) * (0.79 + 0.25 * mineral), shoulder);
        relief += 0.00025 * (1.0 - across * across);
        roughness = mix(roughness, 0.64, 0.55 * heat * hotCore);
    }
    n = surfaceGradientNormal(world, n, relief * (1.0 - smoothstep(0.004, 0.014, footprint)));
    if (coverage < 0.001) {
        discard;
    }
    vec3 l = normalize(u.sun.xyz);
    float nl = max(0.0, dot(n, l));
    vec3 sunRadiance = u.daylight.rgb * u.sun.w;
    vec3 radial = safeNormal(world);
    float skyFacing = clamp(0.5 * dot(n, radial) + 0.5, 0.0, 1.0);
    float dayFacing = smoothstep(-0.18, 0.48, dot(radial, l));
    vec3 skyFill = mix(vec3(0.095, 0.145, 0.23), vec3(0.18, 0.225, 0.28), dayFacing);
    vec3 ambient = mix(vec3(0.075, 0.064, 0.047), skyFill, skyFacing) * u.daylight.w;
    float occlusion = shadowVisibility(world, n) * cloudShadow(world);
    vec3 night = vec3(0.18, 0.28, 0.44) * max(dot(n, safeNormal(vec3(0.42, 0.28, -1.0))), 0.0) +
                 vec3(0.20, 0.11, 0.23) * max(dot(n, safeNormal(vec3(-0.58, 0.72, -0.38))), 0.0);
    vec3 colour = base * (ambient + sunRadiance * nl * occlusion / PI) + base * night +
                  specularBRDF(n, v, l, roughness, 0.032) * sunRadiance * nl * occlusion + emission +
                  (0.45 * base + 0.018) * lightningIllumination(world, n);
    volcanoColorOut = vec4(max(colour, vec3(0.0)), coverage);
    volcanoSurfaceOut = vec4(n, 1.0);
}
#endif

#if defined(VERTEX_volcanoSmokeVertex) || defined(FRAGMENT_volcanoSmokeFragment)
#define VOLCANO_SMOKE_BLOCK(qualifier)                                                                         \
    layout(location = 0) qualifier VolcanoSmoke                                                                \
    {                                                                                                          \
        vec2 uv;                                                                                               \
        vec3 world;                                                                                            \
        float stratum;                                                                                         \
        float seed;                                                                                            \
        float visibility;                                                                                      \
    }
#endif

#ifdef VERTEX_volcanoSmokeVertex
struct VolcanoPlumeData {
    vec4 originHeight;
    vec4 axisRadius;
    vec4 driftSeed;
};
layout(std430, binding = VERTEX_BUFFER(3)) readonly buffer VolcanoPlume { VolcanoPlumeData volcanoPlume; };
VOLCANO_SMOKE_BLOCK(out) smokeOut;
void main()
{
    const vec2 corners[6] =
        vec2[6](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0), vec2(1.0, -1.0), vec2(1.0, 1.0), vec2(-1.0, 1.0));
    vec2 corner = corners[gl_VertexID % 6];
    int layer = gl_InstanceID;
    float t = volcanoTiming.event.x;
    vec3 origin = volcanoPlume.originHeight.xyz;
    vec3 axis = volcanoPlume.axisRadius.xyz;
    vec3 eye = (transpose(u.model) * vec4(u.camera.xyz, 0.0)).xyz;
    float order = dot(eye - origin, axis) > 0.0 ? float(23 - layer) : float(layer);
    float h = (order + 0.5) / 24.0; // far layers first
    float growth = smoothstep(4.0, 21.0, t);
    float trail = 1.0 - smoothstep(44.0, 116.0, t);
    float phase = 0.22 * t + volcanoPlume.driftSeed.w;
    vec3 side = cross(eye - origin, axis);
    if (dot(side, side) < 1e-8) {
        side = cross(abs(axis.y) > 0.96 ? vec3(1.0, 0.0, 0.0) : vec3(0.0, 1.0, 0.0), axis);
    }
    vec3 right = safeNormal(side);
    vec3 across = safeNormal(cross(axis, right));
    vec3 centre = origin + axis * (volcanoPlume.originHeight.w * h * growth) + volcanoPlume.driftSeed.xyz * (h * h * growth) +
                  right * (0.005 * h * growth * sin(phase - 6.5 * h)) + across * (0.004 * h * growth * cos(0.83 * phase - 5.0 * h));
    float radius = volcanoPlume.axisRadius.w * (0.24 + 0.76 * smoothstep(0.0, 0.88, h)) * growth;
    vec3 facing = safeNormal(eye - centre);
    vec3 vertical = safeNormal(cross(right, facing));
    vec3 p = centre + right * corner.x * radius + vertical * corner.y * radius * 0.93;
    vec4 world = u.model * vec4(p, 1.0);
    gl_Position = u.viewProjection * world;
    smokeOut.uv = corner * 0.5 + 0.5;
    smokeOut.world = world.xyz;
    smokeOut.stratum = h;
    smokeOut.seed = volcanoPlume.driftSeed.w;
    smokeOut.visibility = growth * trail;
}
#endif

#ifdef FRAGMENT_volcanoSmokeFragment
VOLCANO_SMOKE_BLOCK(in) smokeIn;
layout(location = 0) out vec4 smokeColorOut;
layout(location = 1) out vec4 smokeSurfaceOut;
void main()
{
    float t = volcanoTiming.event.x;
    vec2 q = 2.0 * (smokeIn.uv - 0.5);
    float disc = 1.0 - smoothstep(0.38, 1.0, dot(q, q));
    float grain = noise3(vec3(2.4 * q, 13.0 * smokeIn.stratum - 0.09 * t) + smokeIn.seed);
    float density = (0.40 + 0.60 * grain) * disc * smokeIn.visibility * (0.06 + 0.08 * sin(PI * smokeIn.stratum));
    if (u.effects.y > 0.5) {
        density *= 0.5;
    }
    if (density < 0.001) {
        discard;
    }
    vec3 ash = mix(vec3(0.075, 0.083, 0.09), vec3(0.23, 0.23, 0.22), grain);
    vec3 colour = ash * (0.48 + 0.75 * u.daylight.w + 0.15 * u.sun.w) +
                  vec3(0.72, 0.17, 0.035) * volcanoHeat(t) * pow(1.0 - smokeIn.stratum, 5.0) * 0.18;
    smokeColorOut = vec4(colour * density, density);
    smokeSurfaceOut = vec4(0.0);
}
#endif

// ---- The world catalog's programs: the deformation that animates articulated creatures, the lit,
// underwater, shadow and studio programs, the pigments, and the collection preview's pose kernel.

#if defined(VERTEX_catalogVertex) || defined(VERTEX_catalogShadowVertex) || defined(KERNEL_collectionPose)
#define CATALOG_DEFORMATION 1
struct CatalogVertex {
    vec4 position;
    vec4 normal;       // w ambient visibility
    vec4 color;        // w pigment code
    vec4 material;     // roughness, metalness, emission, transparency
    vec4 articulation; // pivot, code
    vec4 parameters;   // reach, amplitude, angular frequency, phase
};
struct CatalogInstance {
    mat4 model;
    vec4 motion; // clock, flag, amplitude gain, pass mode
};
#endif

#if defined(VERTEX_catalogVertex) || defined(VERTEX_catalogShadowVertex)
layout(std430, binding = VERTEX_BUFFER(0)) readonly buffer CatalogVertices { CatalogVertex catalogVertices[]; };
layout(std430, binding = VERTEX_BUFFER(2)) readonly buffer CatalogInstances { CatalogInstance catalogInstances[]; };
#endif

#ifdef CATALOG_DEFORMATION
vec3 catalogRotateX(vec3 p, float a)
{
    float c = cos(a), s = sin(a);
    return vec3(p.x, c * p.y - s * p.z, s * p.y + c * p.z);
}
vec3 catalogRotateY(vec3 p, float a)
{
    float c = cos(a), s = sin(a);
    return vec3(c * p.x + s * p.z, p.y, -s * p.x + c * p.z);
}
vec3 catalogRotateZ(vec3 p, float a)
{
    float c = cos(a), s = sin(a);
    return vec3(c * p.x - s * p.y, s * p.x + c * p.y, p.z);
}

// One wing-beat burst in every 14 seconds.
float catalogSeabirdFlap(float t)
{
    float cycle = fract(t / 14.0) * 14.0;
    return smoothstep(0.25, 0.95, cycle) * (1.0 - smoothstep(3.5, 4.6, cycle));
}

vec3 catalogDeform(vec3 p, CatalogVertex v, CatalogInstance instance)
{
    int code = int(v.articulation.w + 0.5);
    vec3 pivot = v.articulation.xyz;
    vec3 q = p - pivot;
    float t = instance.motion.x;
    float w0 = v.parameters.z;
    float phi = v.parameters.w;
    float A = v.parameters.y * instance.motion.z;
    float s = sin(t * w0 + phi);
    float reach = max(v.parameters.x, 0.1);
    float len = length(q);
    if (code == 1) {
        float w = clamp(len / reach, 0.0, 1.5);
        q.x += sin(0.82 * t + 1.7 * q.z + phi) * A * w * w;
        q.y += cos(0.53 * t + phi) * A * 0.35 * w;
    } else if (code == 3 || code == 4) {
        float bend = clamp(-q.y / reach, 0.0, 1.5);
        float offset = A * bend * bend * sin(t * w0 + phi - 3.3 * bend);
        if (code == 3) {
            q.z += offset;
        } else {
            q.x += offset;
        }
    } else if (code == 5) {
        float side = pivot.x < 0.0 ? -1.0 : 1.0;
        float stroke = s + 0.13 * sin(2.0 * t * w0 + phi);
        float tip = 0.07 * sin(t * w0 + phi - 1.1 * len);
        if (instance.motion.y == 512.0) {
            float f = catalogSeabirdFlap(t);
            stroke = mix(0.12 + 0.025 * sin(0.42 * t), stroke, f);
            tip = mix(0.012 * sin(0.61 * t - 0.7 * len), tip, f);
        }
        q = catalogRotateY(q, side * A * stroke);
        q.z += tip * A * length(q);
    } else if (code == 6) {
        q = mix(q, catalogRotateX(q, A * s), smoothstep(0.10, 0.46, p.z));
    } else if (code == 7) {
        q = catalogRotateY(catalogRotateX(q, A * s), 0.45 * A * sin(0.73 * t * w0 + phi));
    } else if (code == 8) {
        float k = 1.0 - A * (0.5 + 0.5 * s);
        q.xy *= k;
        q.z *= 1.0 + 0.6 * A * s;
    } else if (code == 9 || code == 15) {
        float w = min(len, 1.8);
        q.x += sin(t * w0 + 2.8 * q.z + phi) * A * w;
        q.y += cos(0.83 * t * w0 + 3.2 * q.z + phi) * 0.6 * A * w;
        if (code == 15) { // the pivot rides the contracting bell
            pivot.xy *= 1.0 - 0.10 * instance.motion.z * (0.5 + 0.5 * sin(1.45 * t));
            pivot.z *= 1.0 + 0.06 * instance.motion.z * sin(1.45 * t);
        }
    } else if (code == 10) {
        float w = min(len, 2.0);
        q.y += sin(t * w0 + 4.0 * q.x + 3.0 * q.z + phi) * A * w;
        q.x += sin(0.6 * t * w0 + phi) * 0.3 * A * w;
    } else if (code == 11) {
        q = catalogRotateZ(q, t * w0);
    } else if (code == 12) {
        q = catalogRotateX(q, 0.3 * t * w0 + 0.07 * sin(0.7 * t));
    } else if (code == 13) {
        q = catalogRotateZ(q, A * s);
    } else if (code == 14) {
        q.x += A * sin(t * w0 + 2.1 * q.z) * len;
        q.z += 0.25 * A * sin(0.7 * t * w0) * len;
    } else if (code == 16) {
        float w = 1.0 - smoothstep(-0.45, 0.05, p.z);
        q.x += A * sin(t * w0 + 2.8 * q.z) * w;
        q.y += 0.5 * A * cos(0.83 * t * w0) * w;
    } else if (code == 17) {
        float w = clamp(-q.z / 1.2, 0.0, 1.2);
        q.y += sin(t * w0 + 4.0 * q.x + 3.0 * q.z + phi) * A * w;
        q.x += sin(0.6 * t * w0 + phi) * 0.3 * A * w;
    }
    if (instance.motion.y >= 1000.0) { // the wind's angle on plants and flags
        float a = instance.motion.y - 1000.0;
        if (code == 13) {
            q = catalogRotateZ(q, a);
        } else if (code == 7) {
            q = catalogRotateY(q, sin(a) * A * 0.25);
        } else if (code == 17) {
            float h = clamp(-(p.z - pivot.z) / 1.2, 0.0, 1.0);
            q.xy += vec2(sin(a), cos(a)) * 0.7 * A * h * h;
        }
    }
    return pivot + q;
}

// The deformed surface's normal, by finite differences along two tangents.
vec3 catalogNormal(CatalogVertex v, CatalogInstance instance, vec3 deformed)
{
    vec3 n = safeNormal(v.normal.xyz);
    if (v.articulation.w <= 0.5) {
        return n;
    }
    vec3 tangent = safeNormal(cross(abs(n.z) < 0.90 ? vec3(0.0, 0.0, 1.0) : vec3(0.0, 1.0, 0.0), n));
    vec3 bitangent = cross(n, tangent);
    vec3 a = catalogDeform(v.position.xyz + 0.002 * tangent, v, instance) - deformed;
    vec3 b = catalogDeform(v.position.xyz + 0.002 * bitangent, v, instance) - deformed;
    vec3 c = cross(a, b);
    return length(c) > 1e-7 ? normalize(c) : n;
}
#endif

#if defined(VERTEX_catalogVertex) || defined(FRAGMENT_catalogFragment) ||                                      \
    defined(FRAGMENT_catalogUnderwaterFragment) || defined(VERTEX_echoFloatVertex) ||                          \
    defined(FRAGMENT_echoBeadFragment)
#define CATALOG_FRAGMENT_BLOCK(qualifier)                                                                      \
    layout(location = 0) qualifier CatalogFragment                                                             \
    {                                                                                                          \
        vec3 local;                                                                                            \
        vec3 world;                                                                                            \
        vec3 normal;                                                                                           \
        vec4 color;                                                                                            \
        vec4 material;                                                                                         \
        vec3 rest;                                                                                             \
        flat float mode;                                                                                       \
        float visibility;                                                                                      \
        float emissionGain;                                                                                    \
    }
#endif

#ifdef VERTEX_catalogVertex
CATALOG_FRAGMENT_BLOCK(out) catalogOut;
void main()
{
    CatalogVertex v = catalogVertices[gl_VertexID];
    CatalogInstance instance = catalogInstances[gl_InstanceID];
    vec3 p = catalogDeform(v.position.xyz, v, instance);
    vec3 n = catalogNormal(v, instance, p);
    vec4 local = instance.model * vec4(p, 1.0);
    vec4 world = u.model * local;
    gl_Position = u.viewProjection * world;
    catalogOut.local = local.xyz;
    catalogOut.world = world.xyz;
    catalogOut.normal = safeNormal((u.model * instance.model * vec4(n, 0.0)).xyz);
    catalogOut.color = v.color;
    catalogOut.material = v.material;
    catalogOut.rest = v.position.xyz;
    catalogOut.mode = instance.motion.w;
    catalogOut.visibility = v.normal.w;
    catalogOut.emissionGain = instance.motion.y < -2.0 ? clamp(-instance.motion.y - 2.0, 0.70, 1.12) : 1.0;
}
#endif

#ifdef VERTEX_catalogShadowVertex
void main()
{
    CatalogVertex v = catalogVertices[gl_VertexID];
    if (v.material.w > 0.2) { // glass and membranes cast no shadow
        gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
        return;
    }
    CatalogInstance instance = catalogInstances[gl_InstanceID];
    gl_Position = u.lightViewProjection * u.model * instance.model * vec4(catalogDeform(v.position.xyz, v, instance), 1.0);
}
#endif

#if defined(FRAGMENT_catalogFragment) || defined(FRAGMENT_catalogUnderwaterFragment)
CATALOG_FRAGMENT_BLOCK(in) catalogIn;

// The base colour from the rest position, so patterns stick to the moving body.
vec3 catalogPigment(vec3 p, vec4 color, vec4 material)
{
    float grain = noise3(73.0 * p);
    float stain = noise3(5.7 * p + vec3(2.0, 7.0, 11.0));
    vec3 base = color.rgb * (0.94 + 0.065 * grain + 0.04 * stain);
    float code = color.a;
    if (code > 1.5 && code <= 2.5) { // striped fur
        float stripe = smoothstep(0.25, 0.75, sin(20.0 * p.y + 4.0 * noise3(5.0 * p) + 13.0 * abs(p.x))) *
                       (0.35 + 0.35 * noise3(8.0 * p));
        base *= 1.0 - 0.52 * stripe;
        base *= 0.96 + 0.09 * noise3(230.0 * p);
    } else if (code > 2.5 && code <= 3.5) {
        base *= 0.70 + 0.33 * (1.0 - smoothstep(-0.15, 0.40, p.z));
    } else if (code > 3.5 && code <= 4.5) { // wood
        float line = sin(62.0 * p.y + 9.0 * noise3(p * vec3(12.0, 2.0, 12.0)));
        float pores = noise3(p * vec3(90.0, 12.0, 90.0));
        base *= 0.75 + 0.095 * line + 0.5 * pores * pores * pores;
        base = mix(base, vec3(0.28, 0.25, 0.19), 0.25 * smoothstep(0.65, 0.9, stain));
    } else if (code > 4.5 && code <= 5.5) {
        base *= 0.77 + 0.35 * stain;
        base = mix(base, vec3(0.12, 0.19, 0.15), 0.38 * smoothstep(0.64, 0.9, stain));
    } else if (code > 5.5) {
        base *= 0.62 + 0.4 * noise3(18.0 * p) + 0.22 * grain;
    }
    if (material.x > 0.5 && material.y < 0.2) { // cloth weave, faded out where it would alias
        float footprint = max(length(dFdx(p)), length(dFdy(p)));
        base *= 1.0 + 0.012 * (sin(178.0 * p.x) * sin(183.0 * p.y) + sin(193.0 * p.z)) *
                          (1.0 - smoothstep(0.003, 0.022, footprint));
    }
    return max(base, vec3(0.003));
}

// The glass pass keeps only glass, the opaque pass only the rest; returns the sea's height at the fragment.
float catalogWaterline()
{
    bool transparent = catalogIn.material.w > 0.20;
    if ((catalogIn.mode > 0.5) != transparent) {
        discard;
    }
    float scale = 0.08 + 0.92 * smoothstep(0.18, 0.58, u.frame.z);
    return 1.0 + waves(normalize(catalogIn.local), u.life.w, 0.0, 0.0, 3).height * scale;
}

vec3 catalogFacingNormal(vec3 v)
{
    vec3 n = normalize(catalogIn.normal);
    return dot(n, v) < 0.0 ? -n : n;
}
#endif

#ifdef FRAGMENT_catalogFragment
layout(location = 0) out vec4 catalogColorOut;
layout(location = 1) out vec4 catalogSurfaceOut;
void main()
{
    float waterline = catalogWaterline();
    if (length(catalogIn.local) < waterline - 0.0003) {
        discard; // under the sea surface: the underwater view draws it
    }
    vec3 world = catalogIn.world;
    vec3 v = normalize(u.camera.xyz - world);
    vec3 n = catalogFacingNormal(v);
    vec3 l = normalize(u.sun.xyz);
    vec3 base = catalogPigment(catalogIn.rest, catalogIn.color, catalogIn.material);
    float roughness = clamp(catalogIn.material.x, 0.09, 0.95);
    float metal = catalogIn.material.y;
    if (catalogIn.color.a > 3.5) {
        n = surfaceGradientNormal(world, n, (noise3(73.0 * catalogIn.rest) - 0.5) * 0.000055);
        roughness = clamp(roughness + (noise3(14.0 * catalogIn.rest) - 0.5) * 0.14, 0.1, 0.95);
    }
    vec3 up = normalize(world);
    float f0 = mix(0.04, max(base.r, max(base.g, base.b)), metal);
    vec3 metalTint = mix(vec3(1.0), base / max(max(base.r, max(base.g, base.b)), 0.001), metal);
    float shadow = shadowVisibility(world, n) * cloudShadow(world);
    vec3 energy = u.daylight.rgb * u.sun.w;
    float wet = u.weather.y * max(dot(n, up), 0.0) * 0.6;
    roughness = mix(roughness, max(0.16, 0.55 * roughness), wet);
    base *= 1.0 - 0.15 * wet;
    float nl = max(dot(n, l), 0.0);
    vec3 ambient = vec3(0.22, 0.31, 0.40) * u.daylight.w * (0.64 + 0.36 * max(dot(n, up), 0.0));
    float ao = clamp(catalogIn.visibility, 0.35, 1.0);
    vec3 colour = base * ambient * (1.0 - 0.65 * metal) * ao + base * (1.0 - metal) * energy * (nl * shadow / PI) +
                  specularBRDF(n, v, l, roughness, f0) * metalTint * energy * nl * shadow +
                  skyRadiance(reflect(-v, n), world, 0.0, roughness) * fresnelSchlick(dot(n, v), f0) *
                      (0.28 + 0.35 * metal) +
                  base * vec3(0.17, 0.24, 0.32) * max(dot(n, normalize(vec3(0.42, 0.28, -1.0))), 0.0) +
                  lanternLighting(world, n, v, roughness, base, false) +
                  driftingLanternLight(world, n, v, roughness, base, false) +
                  base * catalogIn.material.z * 2.1 * catalogIn.emissionGain;
    float alpha = 1.0;
    if (catalogIn.material.w > 0.20) {
        float fresnel = 0.045 + 0.955 * pow(1.0 - max(dot(n, v), 0.0), 5.0);
        colour = mix(0.18 * base, colour, 0.28 + 0.72 * fresnel) +
                 skyRadiance(reflect(-v, n), world, 0.0, roughness) * 0.48 * fresnel;
        alpha = clamp(0.055 + 0.60 * fresnel + 0.09 * (1.0 - catalogIn.material.w), 0.08, 0.76);
    }
    colour += (0.60 * base + 0.016) * lightningIllumination(world, n);
    catalogColorOut = vec4(max(colour, vec3(0.0)), alpha);
    catalogSurfaceOut = vec4(n, 1.0);
}
#endif

#ifdef FRAGMENT_catalogUnderwaterFragment
layout(location = 0) out vec4 catalogUnderwaterOut;
void main()
{
    float waterline = catalogWaterline();
    float radius = length(catalogIn.local);
    if (radius > waterline + 0.0003) {
        discard; // above the sea surface: the lit programs draw it
    }
    vec3 world = catalogIn.world;
    vec3 v = normalize(u.camera.xyz - world);
    vec3 n = catalogFacingNormal(v);
    vec3 base = catalogPigment(catalogIn.rest, catalogIn.color, catalogIn.material);
    float entry = submergedEntryVisibility(world);
    vec3 sunlight = submergedSunRadiance(world, n, max(1.0 - radius, 0.0), entry);
    vec3 colour = base * (vec3(0.10, 0.22, 0.25) * u.daylight.w * clamp(catalogIn.visibility, 0.35, 1.0) + 0.18 * sunlight);
    vec3 radial = normalize(world);
    vec3 refracted = -refract(-normalize(u.sun.xyz), radial, 1.0 / 1.333);
    if (dot(refracted, refracted) > 0.0) {
        colour += specularBRDF(n, v, normalize(refracted), clamp(catalogIn.material.x, 0.18, 0.9), 0.018) * 0.30 * sunlight;
    }
    colour += base * vec3(0.12, 0.24, 0.19) * causticPattern(normalize(catalogIn.local), u.life.w) * sunlight * 0.35;
    float edge = pow(1.0 - abs(dot(n, v)), 2.4);
    colour += base * catalogIn.material.z * (0.35 + 1.4 * edge) * catalogIn.emissionGain;
    float alpha = 1.0;
    if (catalogIn.material.w > 0.20) {
        colour = mix(0.40 * colour, colour, 0.7 * edge + 0.3);
        alpha = clamp(0.12 + 0.48 * edge, 0.12, 0.65);
    }
    catalogUnderwaterOut = vec4(0.85 * colour, alpha);
}
#endif

#ifdef FRAGMENT_catalogStudioFragment
layout(location = 0) in vec2 skyUV;
layout(location = 0) out vec4 studioColorOut;
layout(location = 1) out vec4 studioSurfaceOut;
void main()
{
    vec2 uv = fullScreenUV(skyUV);
    float vignette = 1.0 - smoothstep(0.15, 0.85, length(uv - vec2(0.46, 0.49)));
    studioColorOut = vec4(mix(vec3(0.005, 0.010, 0.016), vec3(0.033, 0.052, 0.068), vignette), 1.0);
    studioSurfaceOut = vec4(0.0, 0.0, 0.0, 1.0);
}
#endif

#ifdef KERNEL_collectionPose
layout(local_size_x = 64) in;
layout(std430, binding = KERNEL_BUFFER(0)) readonly buffer PoseVertices { CatalogVertex poseVertices[]; };
layout(std430, binding = KERNEL_BUFFER(1)) writeonly buffer PreviewPoses { vec4 previewPoses[]; };
layout(std430, binding = KERNEL_BUFFER(2)) readonly buffer PoseInstances { CatalogInstance poseInstances[17]; };
layout(std430, binding = KERNEL_BUFFER(3)) readonly buffer PoseNormalization { vec4 normalization; };
layout(std430, binding = KERNEL_BUFFER(4)) readonly buffer PoseCount { uint poseVertexCount; };
void main()
{
    uint id = gl_GlobalInvocationID.x;
    if (poseVertexCount == 0u || id >= poseVertexCount * 17u) {
        return;
    }
    uint frame = id / poseVertexCount;
    CatalogVertex v = poseVertices[id % poseVertexCount];
    CatalogInstance instance = poseInstances[frame];
    vec3 p = catalogDeform(v.position.xyz, v, instance);
    vec3 n = catalogNormal(v, instance, p);
    // The asset's z-up axes become the preview's y-up axes.
    previewPoses[2u * id] = vec4((vec3(-p.x, p.z, p.y) - normalization.xyz) * normalization.w, 1.0);
    previewPoses[2u * id + 1u] = vec4(-n.x, n.z, n.y, 0.0);
}
#endif

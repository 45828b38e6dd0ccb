// ---- Keepsakes in the cove: each model standing in its slot (or rising out of the bottle and flying to
// it), its shadow, and the lights of an arrival added over the lit scene.

#if defined(VERTEX_keepsakeVertex) || defined(VERTEX_keepsakeShadowVertex)
struct KeepsakeVertex {
    vec4 position; // xyz, u
    vec4 normal;   // xyz, v
    vec4 color;    // base colour factor, textured flag
};
struct KeepsakeInstance {
    mat4 model;
    vec4 look; // glow, today, far glint, 0
};
layout(std430, binding = VERTEX_BUFFER(0)) readonly buffer KeepsakeVertices { KeepsakeVertex keepsakeVertices[]; };
layout(std430, binding = VERTEX_BUFFER(2)) readonly buffer KeepsakeInstanceBlock { KeepsakeInstance keepsake; };
#endif

#if defined(VERTEX_keepsakeVertex) || defined(FRAGMENT_keepsakeFragment)
#define KEEPSAKE_FRAGMENT_BLOCK(qualifier)                                                                     \
    layout(location = 0) qualifier KeepsakeFragment                                                            \
    {                                                                                                          \
        vec3 world;                                                                                            \
        vec3 normal;                                                                                           \
        vec2 uv;                                                                                               \
        vec4 color;                                                                                            \
        vec4 look;                                                                                             \
    }
#endif

#ifdef VERTEX_keepsakeVertex
KEEPSAKE_FRAGMENT_BLOCK(out) keepsakeOut;
void main()
{
    KeepsakeVertex v = keepsakeVertices[gl_VertexID];
    vec4 world = u.model * keepsake.model * vec4(v.position.xyz, 1.0);
    gl_Position = u.viewProjection * world;
    keepsakeOut.world = world.xyz;
    keepsakeOut.normal = safeNormal((u.model * keepsake.model * vec4(v.normal.xyz, 0.0)).xyz);
    keepsakeOut.uv = vec2(v.position.w, v.normal.w);
    keepsakeOut.color = v.color;
    keepsakeOut.look = keepsake.look;
}
#endif

#ifdef VERTEX_keepsakeShadowVertex
void main()
{
    KeepsakeVertex v = keepsakeVertices[gl_VertexID];
    gl_Position = u.lightViewProjection * u.model * keepsake.model * vec4(v.position.xyz, 1.0);
}
#endif

#ifdef FRAGMENT_keepsakeFragment
KEEPSAKE_FRAGMENT_BLOCK(in) keepsakeIn;
layout(binding = FRAGMENT_TEXTURE(7)) uniform sampler2D keepsakeBaseColour;
layout(location = 0) out vec4 keepsakeColorOut;
layout(location = 1) out vec4 keepsakeSurfaceOut;
void main()
{
    vec3 world = keepsakeIn.world;
    vec3 v = normalize(u.camera.xyz - world);
    vec3 n = normalize(keepsakeIn.normal);
    n = dot(n, v) < 0.0 ? -n : n;
    vec3 l = normalize(u.sun.xyz);
    vec3 base = keepsakeIn.color.rgb;
    if (keepsakeIn.color.w > 0.5) {
        base *= texture(keepsakeBaseColour, keepsakeIn.uv).rgb;
    }
    base = max(base, vec3(0.003));
    vec3 up = normalize(world);
    float shadow = shadowVisibility(world, n) * cloudShadow(world);
    vec3 energy = u.daylight.rgb * u.sun.w;
    float nl = max(dot(n, l), 0.0);
    float roughness = 0.55;
    vec3 ambient = vec3(0.22, 0.31, 0.40) * u.daylight.w * (0.64 + 0.36 * max(dot(n, up), 0.0));
    vec3 colour = base * ambient + base * energy * (nl * shadow / PI) +
                  specularBRDF(n, v, l, roughness, 0.04) * energy * nl * shadow +
                  skyRadiance(reflect(-v, n), world, 0.0, roughness) * fresnelSchlick(dot(n, v), 0.04) * 0.28 +
                  lanternLighting(world, n, v, roughness, base, false) +
                  driftingLanternLight(world, n, v, roughness, base, false);
    // A keepsake that has just arrived (or is on its way) glows warm; today's keep a faint warm rim, so
    // they read at night too.
    vec3 warm = vec3(1.0, 0.68, 0.38);
    float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0);
    colour += base * warm * 1.6 * keepsakeIn.look.x + warm * rim * (0.6 * keepsakeIn.look.x + 0.12 * keepsakeIn.look.y);
    colour += (0.60 * base + 0.016) * lightningIllumination(world, n);
    keepsakeColorOut = vec4(max(colour, vec3(0.0)), 1.0);
    keepsakeSurfaceOut = vec4(n, 1.0);
}
#endif

#if defined(VERTEX_keepsakeLightVertex) || defined(FRAGMENT_keepsakeLightFragment)
#define KEEPSAKE_LIGHT_BLOCK(qualifier)                                                                        \
    layout(location = 0) qualifier KeepsakeLightFragment                                                       \
    {                                                                                                          \
        vec2 corner;                                                                                           \
        flat vec4 color;                                                                                       \
        flat float kind;                                                                                       \
    }
#endif

#ifdef VERTEX_keepsakeLightVertex
struct KeepsakeLight {
    vec4 center; // position, half-size
    vec4 axis;   // up (a column's length), kind
    vec4 color;  // added light, a ring's radius share
};
layout(std430, binding = VERTEX_BUFFER(2)) readonly buffer KeepsakeLights { KeepsakeLight keepsakeLights[80]; };
KEEPSAKE_LIGHT_BLOCK(out) lightOut;
void main()
{
    const vec2 corners[6] = vec2[6](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(1.0, 1.0), vec2(-1.0, -1.0),
                                    vec2(1.0, 1.0), vec2(-1.0, 1.0));
    KeepsakeLight light = keepsakeLights[gl_InstanceID];
    vec2 c = corners[gl_VertexID];
    vec3 centre = light.center.xyz;
    float size = light.center.w;
    vec3 eye = (inverse(u.model) * vec4(u.camera.xyz, 1.0)).xyz;
    vec3 toEye = normalize(eye - centre);
    vec3 p;
    if (light.axis.w > 1.5) { // ring: flat across its axis, just above its centre
        vec3 n = normalize(light.axis.xyz);
        vec3 r = abs(n.y) > 0.96 ? vec3(1.0, 0.0, 0.0) : vec3(0.0, 1.0, 0.0);
        vec3 e = normalize(cross(r, n));
        vec3 f = cross(n, e);
        p = centre + n * 0.0004 + (e * c.x + f * c.y) * size;
    } else if (light.axis.w > 0.5) { // column: a band facing the eye, rising along its axis
        vec3 axis = light.axis.xyz;
        vec3 side = normalize(cross(axis, toEye));
        p = centre + side * (c.x * size) + axis * (0.5 + 0.5 * c.y);
    } else { // glow: a quad facing the eye
        vec3 r = abs(toEye.y) > 0.96 ? vec3(1.0, 0.0, 0.0) : vec3(0.0, 1.0, 0.0);
        vec3 e = normalize(cross(r, toEye));
        vec3 f = cross(toEye, e);
        p = centre + (e * c.x + f * c.y) * size;
    }
    gl_Position = u.viewProjection * u.model * vec4(p, 1.0);
    lightOut.corner = c;
    lightOut.color = light.color;
    lightOut.kind = light.axis.w;
}
#endif

#ifdef FRAGMENT_keepsakeLightFragment
KEEPSAKE_LIGHT_BLOCK(in) lightIn;
layout(location = 0) out vec4 keepsakeLightOut;
layout(location = 1) out vec4 keepsakeLightSurfaceOut;
void main()
{
    vec2 c = lightIn.corner;
    float intensity;
    if (lightIn.kind > 1.5) {
        float r = length(c);
        float share = lightIn.color.w;
        intensity = exp(-pow((r - share) / 0.07, 2.0)) * (1.0 - smoothstep(0.95, 1.0, r));
    } else if (lightIn.kind > 0.5) {
        float across = 1.0 - smoothstep(0.0, 1.0, abs(c.x));
        float height = 0.5 + 0.5 * c.y;
        intensity = across * across * (1.0 - height * height);
    } else {
        float r2 = dot(c, c);
        intensity = exp(-4.0 * r2) * (1.0 - smoothstep(0.8, 1.0, sqrt(r2)));
    }
    keepsakeLightOut = vec4(lightIn.color.rgb * max(intensity, 0.0), 0.0);
    keepsakeLightSurfaceOut = vec4(0.0);
}
#endif

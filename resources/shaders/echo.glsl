// ---- The echo bay: glass floats on the swell (proxies and the authored float), their shadow, the bead
// shading of distant floats, and the hemp rope that links them.

#if defined(VERTEX_echoFloatVertex) || defined(VERTEX_echoFloatShadowVertex)
struct EchoVertex {
    vec4 position;
    vec4 normal;
    vec4 color;
    vec4 material;
    vec4 articulation;
    vec4 parameters;
};
struct EchoFloat {
    vec4 anchor; // unit normal, scale
    vec4 along;  // rope tangent, phase
    vec4 look;   // today, not today
};
layout(std430, binding = VERTEX_BUFFER(0)) readonly buffer EchoVertices { EchoVertex echoVertices[]; };
layout(std430, binding = VERTEX_BUFFER(2)) readonly buffer EchoFloats { EchoFloat echoFloats[]; };
layout(std430, binding = VERTEX_BUFFER(3)) readonly buffer EchoList { uint echoList[]; };
layout(std430, binding = VERTEX_BUFFER(4)) readonly buffer EchoFrameBlock { vec4 echoLight; };
layout(std430, binding = VERTEX_BUFFER(5)) readonly buffer EchoPassBlock { vec4 echoPass; }; // glass, night light, list skip

// The float's frame on the swell: its centre lifted onto the waves, bobbing and turning slowly with its
// phase; a local point p maps to centre + scale · (x along, y across, z up).
vec3 echoPlace(vec3 p, EchoFloat f, out mat3 frame)
{
    vec3 n = normalize(f.anchor.xyz);
    float still = echoLight.y;
    float t = u.life.w * (1.0 - still);
    float yaw = 0.35 * sin(0.21 * t + f.along.w);
    vec3 along = normalize(f.along.xyz - n * dot(n, f.along.xyz));
    vec3 across = cross(n, along);
    vec3 x = cos(yaw) * along + sin(yaw) * across;
    vec3 y = cross(n, x);
    frame = mat3(x, y, n);
    float scale = 0.08 + 0.92 * smoothstep(0.18, 0.58, u.frame.z);
    float swell = waves(n, u.life.w, 0.0, 0.0, 3).height * scale;
    float bob = 0.12 * f.anchor.w * sin(1.3 * t + f.along.w);
    return n * (1.0 + swell + bob) + frame * (p * f.anchor.w);
}
#endif

#ifdef VERTEX_echoFloatVertex
CATALOG_FRAGMENT_BLOCK(out) catalogOut;
void main()
{
    EchoVertex v = echoVertices[gl_VertexID];
    EchoFloat f = echoFloats[echoList[gl_InstanceID + int(echoPass.z + 0.5)]];
    mat3 frame;
    vec3 local = echoPlace(v.position.xyz, f, frame);
    vec4 world = u.model * vec4(local, 1.0);
    gl_Position = u.viewProjection * world;
    float glow = echoLight.x * f.look.x;
    bool body = v.material.z > 0.1 && v.material.z <= 0.3;
    vec3 amber = vec3(0.95, 0.62, 0.24);
    catalogOut.local = local;
    catalogOut.world = world.xyz;
    catalogOut.normal = safeNormal((u.model * vec4(frame * v.normal.xyz, 0.0)).xyz);
    catalogOut.color = vec4(body ? mix(v.color.rgb, amber, 0.45 * glow) : v.color.rgb, v.color.a);
    catalogOut.material = v.material;
    catalogOut.rest = v.position.xyz;
    // The catalog programs read the mode as the glass flag; the bead program reads a night-light scale
    // above 10 (10 + scale), the scale 0 meaning full night light.
    catalogOut.mode = echoPass.y > 0.0 ? 10.0 + echoPass.y : echoPass.x;
    catalogOut.visibility = 1.0;
    catalogOut.emissionGain = body ? 1.0 + 2.5 * glow : 1.0;
}
#endif

#ifdef VERTEX_echoFloatShadowVertex
void main()
{
    EchoVertex v = echoVertices[gl_VertexID];
    if (v.material.w > 0.2) {
        gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
        return;
    }
    EchoFloat f = echoFloats[echoList[gl_InstanceID + int(echoPass.z + 0.5)]];
    mat3 frame;
    gl_Position = u.lightViewProjection * u.model * vec4(echoPlace(v.position.xyz, f, frame), 1.0);
}
#endif

#ifdef FRAGMENT_echoBeadFragment
CATALOG_FRAGMENT_BLOCK(in) catalogIn;
layout(location = 0) out vec4 echoBeadColorOut;
layout(location = 1) out vec4 echoBeadSurfaceOut;
void main()
{
    vec3 world = catalogIn.world;
    vec3 v = normalize(u.camera.xyz - world);
    vec3 n = normalize(catalogIn.normal);
    n = dot(n, v) < 0.0 ? -n : n;
    vec3 l = normalize(u.sun.xyz);
    vec3 base = catalogIn.color.rgb;
    float nl = max(dot(n, l), 0.0);
    float fresnel = 0.04 + 0.96 * pow(1.0 - max(dot(n, v), 0.0), 5.0);
    vec3 colour = base * vec3(0.22, 0.31, 0.40) * u.daylight.w + base * u.daylight.rgb * u.sun.w * nl / PI +
                  skyRadiance(reflect(-v, n), world, 0.0, 0.2) * fresnel * 0.5;
    // The float's own light: strongest at night; a distant float keeps only part of it.
    float night = 1.0 - clamp(u.daylight.w, 0.0, 1.0);
    float nightScale = catalogIn.mode >= 10.0 ? catalogIn.mode - 10.0 : 1.0;
    colour += base * catalogIn.material.z * 2.1 * catalogIn.emissionGain * (0.35 + 0.65 * night) * nightScale;
    echoBeadColorOut = vec4(max(colour, vec3(0.0)), 1.0);
    echoBeadSurfaceOut = vec4(n, 1.0);
}
#endif

#if defined(VERTEX_echoRopeVertex) || defined(FRAGMENT_echoRopeFragment)
#define ECHO_ROPE_BLOCK(qualifier)                                                                             \
    layout(location = 0) qualifier EchoRopeFragment                                                            \
    {                                                                                                          \
        vec3 world;                                                                                            \
        float today;                                                                                           \
        float edge;                                                                                            \
    }
#endif

#ifdef VERTEX_echoRopeVertex
struct EchoRopeVertex {
    vec4 point;   // unit direction, side
    vec4 tangent; // unit direction, today
};
layout(std430, binding = VERTEX_BUFFER(0)) readonly buffer EchoRope { EchoRopeVertex echoRope[]; };
layout(std430, binding = VERTEX_BUFFER(2)) readonly buffer EchoRopeFrame { vec4 echoRopeLight; };
ECHO_ROPE_BLOCK(out) ropeOut;
void main()
{
    EchoRopeVertex r = echoRope[gl_VertexID];
    vec3 n = normalize(r.point.xyz);
    vec3 across = normalize(cross(n, r.tangent.xyz));
    // At least a pixel and a half wide on screen, never wider than the float's net.
    float halfWidth = max(0.00045, 0.75 / max(echoRopeLight.z, 1.0));
    float scale = 0.08 + 0.92 * smoothstep(0.18, 0.58, u.frame.z);
    float swell = waves(n, u.life.w, 0.0, 0.0, 3).height * scale;
    vec3 local = n * (1.0 + swell + 0.0004) + across * (r.point.w * halfWidth);
    vec4 world = u.model * vec4(local, 1.0);
    gl_Position = u.viewProjection * world;
    ropeOut.world = world.xyz;
    ropeOut.today = r.tangent.w;
    ropeOut.edge = r.point.w;
}
#endif

#ifdef FRAGMENT_echoRopeFragment
ECHO_ROPE_BLOCK(in) ropeIn;
layout(location = 0) out vec4 echoRopeColorOut;
layout(location = 1) out vec4 echoRopeSurfaceOut;
void main()
{
    vec3 hemp = vec3(0.24, 0.18, 0.11);
    vec3 up = normalize(ropeIn.world);
    float lit = 0.35 + 0.65 * max(dot(up, normalize(u.sun.xyz)), 0.0);
    vec3 colour = hemp * (u.daylight.rgb * u.sun.w * lit / PI + vec3(0.22, 0.31, 0.40) * u.daylight.w);
    colour += hemp * 0.6 * ropeIn.today;
    float alpha = 0.92 * (1.0 - smoothstep(0.7, 1.0, abs(ropeIn.edge)));
    echoRopeColorOut = vec4(max(colour, vec3(0.0)), max(alpha, 0.35));
    echoRopeSurfaceOut = vec4(up, 1.0);
}
#endif

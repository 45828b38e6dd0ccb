// ---- Programs of the light shading only
// A software rasteriser's library appends this piece; a GPU's library never holds these programs.

// The clouds' shadow seen from the sun: each texel of the sun's view holds the sunlight the cells let
// through to where its ray first meets the sea's sphere (or, just past the rim, to the ray's nearest point
// to it). The lit world programs read it in place of marching the cells for every pixel; everything they
// shade lies within a few hundredths of that sphere, below the cells.
#ifdef FRAGMENT_dazirCloudShadowFragment
layout(location = 0) in vec2 skyUV;
layout(location = 0) out vec4 cloudShadowOut;
void main()
{
    vec2 uv = fullScreenUV(skyUV);
    vec4 onRay = inverse(u.lightViewProjection) * vec4(2.0 * uv.x - 1.0, 1.0 - 2.0 * uv.y, 0.5, 1.0);
    vec3 centre = u.model[3].xyz;
    vec3 direction = -u.sun.xyz;
    vec3 point = onRay.xyz / onRay.w - centre;
    vec3 origin = point - direction * (dot(point, direction) + 3.0);
    vec2 hit = raySphere(origin, direction, 1.0);
    float along = hit.y > 0.0 ? hit.x : -dot(origin, direction);
    // More than half of the sun's view passes the planet by more than its tallest land: nothing there is lit.
    if (hit.y <= 0.0 && length(origin + direction * along) > 1.12) {
        cloudShadowOut = vec4(1.0);
        return;
    }
    cloudShadowOut = vec4(cloudShadow(centre + origin + direction * along));
}
#endif

// The still land's shadow depth, drawn only when the sun or the planet moved, copied texel for texel into
// the frame's map before what moves is drawn over it.
#ifdef FRAGMENT_dazirShadowCopyFragment
layout(binding = FRAGMENT_TEXTURE(0)) uniform sampler2D stillLandShadow;
void main()
{
    gl_FragDepth = texelFetch(stillLandShadow, ivec2(gl_FragCoord.xy), 0).r;
}
#endif

// The still land (no vertex of it floats, swims, grows or is sea): the world's vertex program leaves its
// positions where they were authored, but a software rasteriser runs every branch of that program for every
// vertex, waves and creatures included. This one only places it; the picture is the same.
#ifdef VERTEX_dazirStillWorldVertex
layout(std430, binding = VERTEX_BUFFER(0)) readonly buffer StillWorldVertices { WorldVertex stillVertices[]; };
WORLD_FRAGMENT_BLOCK(out) worldOut;
void main()
{
    WorldVertex v = stillVertices[gl_VertexID];
    vec3 p = v.position.xyz;
    vec4 world = u.model * vec4(p, 1.0);
    gl_Position = u.viewProjection * world;
    worldOut.local = p;
    worldOut.world = world.xyz;
    worldOut.normal = transformDirection(v.normal.xyz);
    worldOut.color = v.color;
    worldOut.properties = v.properties;
    worldOut.anchor = v.anchor.xyz;
}
#endif

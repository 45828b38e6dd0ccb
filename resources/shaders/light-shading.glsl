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


// ---- Sky and display helpers
// Screen positions are image uv: 0 … 1 from the top left, v running down. The layer renders with an
// upper-left origin, so row 0 of every target is the top of the picture and image uv is also the texture
// coordinate of every screen-sized target (scene colour, depth and surface, the underwater view, the cloud
// and aurora layers). Clip space runs up; `screenUV` is the one place where it is turned over, and every
// program reads those targets through these functions.

vec2 screenUV(vec2 ndc) { return vec2(0.5 + 0.5 * ndc.x, 0.5 - 0.5 * ndc.y); }

// The full-screen triangle's corner coordinate (clip space scaled to 0 … 1, v up) as image uv.
vec2 fullScreenUV(vec2 corner) { return screenUV(2.0 * corner - 1.0); }

vec3 reconstructWorld(vec2 uv, float depth)
{
    vec4 p = u.inverseViewProjection * vec4(2.0 * uv.x - 1.0, 1.0 - 2.0 * uv.y, depth, 1.0);
    return p.xyz / p.w;
}

// The world point a screen-sized depth target holds at image uv (read as stored, no filtering between
// depths).
vec3 screenWorld(sampler2D depth, vec2 uv) { return reconstructWorld(uv, textureLod(depth, uv, 0.0).r); }

vec3 aces(vec3 v) { return clamp((v * (2.51 * v + 0.03)) / (v * (2.43 * v + 0.59) + 0.14), 0.0, 1.0); }

vec3 linearToSRGB(vec3 v)
{
    return mix(1.055 * pow(max(v, vec3(0.0)), vec3(1.0 / 2.4)) - 0.055, 12.92 * v, lessThanEqual(v, vec3(0.0031308)));
}

// ---- The sky in any direction
// Fixed sky objects; the sea's moon and planet lights come from the same directions.
const vec3 moonDirection = normalize(vec3(0.42, 0.28, -1.0));
const vec3 planetDirection = normalize(vec3(-0.58, 0.72, -0.38));
const vec3 ringNormal = normalize(vec3(0.24, 0.91, 0.34));

vec3 solarDisc(vec3 d)
{
    return u.daylight.rgb * smoothstep(cos(0.013), cos(0.0105), dot(d, u.sun.xyz)) * u.sun.w * 14.0;
}

vec3 spaceBase(vec3 d)
{
    vec3 colour = vec3(0.0006, 0.0015, 0.0032);
    float nebula = fbm(6.0 * d + vec3(3.7, 5.1, 0.0));
    float band = exp(-24.0 * square(dot(d, normalize(vec3(0.36, 0.88, -0.3))) + 0.18));
    colour += vec3(0.009, 0.024, 0.048) * band * pow(nebula, 1.7);
    colour += vec3(0.005, 0.009, 0.013) * square(max(d.y + 0.6, 0.0));
    colour += vec3(0.003, 0.006, 0.012) * (0.45 + 0.55 * max(dot(d, normalize(vec3(0.1, 0.8, -0.2))), 0.0));
    return colour;
}

float skyDusk() { return smoothstep(0.30, 0.72, u.daylight.r - u.daylight.b); }

vec3 sunSideFill(vec3 d)
{
    float f = max(dot(d, u.sun.xyz), 0.0);
    float veil = pow(max(dot(d, normalize(u.sun.xyz + vec3(0.0, 0.22, 0.0))), 0.0), 3.0);
    float cool = square(max(dot(d, normalize(vec3(0.56, 0.23, 0.80))), 0.0));
    vec3 fill = vec3(0.023, 0.059, 0.104) * cool * (0.65 + 0.50 * fbm(13.0 * d + vec3(2.1, -1.8, 4.7))) +
                mix(vec3(0.035, 0.065, 0.097), vec3(0.20, 0.066, 0.022), skyDusk()) * veil +
                u.daylight.rgb * pow(f, 14.0) * u.sun.w * 0.018;
    return fill * u.daylight.w * u.skyLight.x;
}

float skyImmersion() { return 1.0 - smoothstep(1.18, 2.10, length(u.camera.xyz)); }

float skyLocalDay()
{
    vec3 up = safeNormal(u.camera.xyz);
    return smoothstep(-0.18, 0.30, dot(up, u.sun.xyz)) * smoothstep(0.20, 1.20, u.sun.w);
}

// The blue day sky with a horizon, blended in as the camera comes down to the sea.
vec3 surfaceSky(vec3 colour, vec3 d)
{
    vec3 up = safeNormal(u.camera.xyz);
    float day = skyLocalDay();
    float f = max(dot(d, u.sun.xyz), 0.0);
    float horizon = pow(1.0 - clamp(dot(d, up), 0.0, 1.0), 3.0);
    vec3 zenith = mix(vec3(0.002, 0.006, 0.019), vec3(0.035, 0.12, 0.25), day);
    vec3 horizonColour = mix(vec3(0.013, 0.031, 0.061), vec3(0.25, 0.37, 0.45), day);
    horizonColour = mix(horizonColour, vec3(0.43, 0.22, 0.105), 0.72 * skyDusk() * day * f * f * f);
    vec3 sky = mix(zenith, horizonColour, horizon);
    float overcast = smoothstep(0.40, 0.96, u.weather.x);
    sky = mix(sky, mix(vec3(0.016, 0.025, 0.041), vec3(0.18, 0.22, 0.26), day), 0.55 * overcast);
    return mix(colour, sky, skyImmersion() * (0.38 + 0.60 * day));
}

vec3 starField(vec3 d)
{
    vec2 spherical = vec2(atan(d.z, d.x) / (2.0 * PI) + 0.5, acos(clamp(d.y, -1.0, 1.0)) / PI) * vec2(780.0, 390.0);
    vec2 cell = floor(spherical);
    vec2 point = fract(spherical) - 0.65 * hash22(cell) - 0.175;
    float seed = hash21(cell + 17.0);
    float star = seed >= 0.994 ? exp(-180.0 * dot(point, point)) : 0.0;
    vec3 tint = mix(vec3(0.38, 0.61, 0.9), vec3(1.0, 0.82, 0.53), hash21(cell + 43.0));
    return tint * star * (0.6 + 1.2 * seed) * (1.0 - 0.985 * skyImmersion() * skyLocalDay());
}

vec3 moonOver(vec3 colour, vec3 d)
{
    colour += vec3(0.08, 0.13, 0.21) * pow(max(dot(d, moonDirection), 0.0), 420.0) * 0.13;
    vec3 right = normalize(cross(vec3(0.0, 1.0, 0.0), moonDirection));
    vec3 up = cross(moonDirection, right);
    vec2 disc = vec2(dot(d, right), dot(d, up)) / 0.033;
    float radius = length(disc);
    if (radius < 1.03 && dot(d, moonDirection) > 0.0) {
        vec3 normal = normalize(disc.x * right + disc.y * up +
                                sqrt(max(1.0 - radius * radius, 0.0)) * -moonDirection);
        float lit = max(dot(normal, u.sun.xyz), 0.0);
        float detail = 0.66 + 0.5 * fbm(17.0 * normal);
        colour = mix(colour, vec3(0.20, 0.28, 0.35) * detail * (0.28 + 1.2 * lit), 1.0 - smoothstep(0.987, 1.01, radius));
    }
    return colour;
}

vec3 ringedPlanetOver(vec3 colour, vec3 d)
{
    colour += vec3(0.12, 0.10, 0.28) * pow(max(dot(d, planetDirection), 0.0), 180.0) * 0.018;
    if (dot(d, planetDirection) <= 0.983) {
        return colour;
    }
    const float radius = 0.67;
    vec3 centre = planetDirection * 12.0;
    vec2 body = raySphere(-centre, d, radius);
    float bodyDistance = body.y > 0.0 ? max(body.x, 0.0) : 1e5;
    if (bodyDistance < 100.0) {
        vec3 normal = normalize(d * bodyDistance - centre);
        float latitude = dot(normal, ringNormal);
        float turbulence = fbm(7.0 * normal + vec3(0.001 * u.life.w, 0.0, 0.0));
        float stripes = 0.5 + 0.5 * sin(26.0 * latitude + 5.0 * turbulence);
        vec3 tone = mix(vec3(0.09, 0.17, 0.32), vec3(0.42, 0.30, 0.22), stripes);
        tone = mix(tone, vec3(0.26, 0.49, 0.48), smoothstep(0.48, 0.92, turbulence));
        float facing = max(dot(normal, -d), 0.0);
        colour = tone * (0.12 + 0.85 * max(dot(normal, u.sun.xyz), 0.0)) *
                     (1.0 - 0.35 * exp(-square((latitude + 0.18) / 0.065))) * pow(facing, 0.3) +
                 vec3(0.04, 0.12, 0.19) * pow(1.0 - facing, 3.0);
    }
    float along = dot(d, ringNormal);
    if (abs(along) > 1e-6) {
        float ringDistance = dot(centre, ringNormal) / along;
        if (ringDistance > 0.0 && ringDistance < bodyDistance) {
            float r = length(d * ringDistance - centre) / radius;
            float opacity = smoothstep(1.22, 1.28, r) * (1.0 - smoothstep(2.08, 2.19, r)) *
                            (0.58 + 0.20 * sin(180.0 * r) + 0.12 * sin(371.0 * r)) *
                            (1.0 - 0.73 * exp(-square((r - 1.71) / 0.036)));
            vec3 ring = mix(vec3(0.57, 0.35, 0.16), vec3(0.15, 0.43, 0.59), smoothstep(1.35, 2.15, r));
            ring = mix(ring, vec3(0.43, 0.24, 0.48), exp(-square((r - 1.82) / 0.13)));
            colour = mix(colour, 0.62 * ring, 0.88 * clamp(opacity, 0.0, 1.0));
        }
    }
    return colour;
}

vec3 background(vec3 d)
{
    vec3 colour = spaceBase(d) + sunSideFill(d);
    colour = surfaceSky(colour, d);
    colour += starField(d);
    float f = max(dot(d, u.sun.xyz), 0.0);
    colour += solarDisc(d) + u.daylight.rgb * 0.48 * pow(f, 160.0) * u.sun.w * 0.09;
    colour = moonOver(colour, d);
    return ringedPlanetOver(colour, d);
}

#ifdef DAZIR_LIGHT_SHADING
// The sky as the sea and the land mirror it: their roughness spreads the nebula's and the fill's noise and
// the single-pixel stars to their mean, so those are taken as their mean (an fbm's is 0.49) and the stars
// left out; the moon and the ringed planet stand as the sky draws them.
vec3 mirroredBackground(vec3 d)
{
    vec3 colour = vec3(0.0006, 0.0015, 0.0032);
    float band = exp(-24.0 * square(dot(d, normalize(vec3(0.36, 0.88, -0.3))) + 0.18));
    colour += vec3(0.009, 0.024, 0.048) * band * 0.30;
    colour += vec3(0.005, 0.009, 0.013) * square(max(d.y + 0.6, 0.0));
    colour += vec3(0.003, 0.006, 0.012) * (0.45 + 0.55 * max(dot(d, normalize(vec3(0.1, 0.8, -0.2))), 0.0));
    float veil = pow(max(dot(d, normalize(u.sun.xyz + vec3(0.0, 0.22, 0.0))), 0.0), 3.0);
    float cool = square(max(dot(d, normalize(vec3(0.56, 0.23, 0.80))), 0.0));
    float f = max(dot(d, u.sun.xyz), 0.0);
    vec3 fill = vec3(0.023, 0.059, 0.104) * cool * (0.65 + 0.50 * 0.49) +
                mix(vec3(0.035, 0.065, 0.097), vec3(0.20, 0.066, 0.022), skyDusk()) * veil +
                u.daylight.rgb * pow(f, 14.0) * u.sun.w * 0.018;
    colour = surfaceSky(colour + fill * u.daylight.w * u.skyLight.x, d);
    colour += u.daylight.rgb * 0.48 * pow(f, 160.0) * u.sun.w * 0.09;
    colour = moonOver(colour, d);
    return ringedPlanetOver(colour, d);
}
#endif
// How much of the sky a reflected ray sees past the planet; spread softens the horizon for rough water.
float dazirReflectionSkyWeight(vec3 origin, vec3 direction, float spread)
{
    vec2 hit = raySphere(origin, direction, 1.0);
    bool occluded = hit.y >= max(hit.x, 0.0) && hit.y > 0.0;
    if (spread <= 0.00001) {
        return occluded ? 0.0 : 1.0;
    }
    float radius = max(length(origin), 1.00001);
    float horizon = -sqrt(max(0.0, 1.0 - 1.0 / (radius * radius)));
    return smoothstep(horizon - spread, horizon + spread, dot(direction, origin) / radius);
}

// The sky as reflections see it: the sun's mirror image comes from the specular term instead.
vec3 skyRadiance(vec3 direction, vec3 position, float cloudAmount, float spread)
{
    vec3 origin = position + safeNormal(position) * 0.004;
    float w = dazirReflectionSkyWeight(origin, direction, spread);
#ifdef DAZIR_LIGHT_SHADING
    vec3 sky = mix(vec3(0.012, 0.028, 0.040), mirroredBackground(direction), w);
#else
    vec3 sky = mix(vec3(0.012, 0.028, 0.040), max(background(direction) - solarDisc(direction), vec3(0.0)), w);
#endif
    if (cloudAmount > 0.001) {
        AirSample air = reflectedClouds(origin, direction);
        sky = mix(sky, sky * air.transmittance + air.light, cloudAmount);
    }
    return sky;
}

// The atmosphere's glow past the planet's rim: a thin bright rim and a wide halo, each fading with the
// height (in planet radii) at which the ray passes the sea. With a `span` the glow is the mean over the
// heights span / 2 either side of the ray's, the sea's share counting dark: what a pixel that wide holds.
vec3 limbGlowOver(vec3 origin, vec3 direction, float span)
{
    float b = dot(origin, direction);
    float forward = 1.0 - smoothstep(-0.12, 0.0, b);
    float near = smoothstep(1.12, 1.45, length(origin));
    float h = sqrt(max(dot(origin, origin) - b * b, 0.0)) - 1.0;
    float rim, halo;
    if (span > 0.0) {
        float low = max(h - 0.5 * span, 0.0);
        float high = max(h + 0.5 * span, 0.0);
        rim = 0.011 * (exp(-low / 0.011) - exp(-high / 0.011)) / span;
        halo = 0.075 * (exp(-low / 0.075) - exp(-high / 0.075)) / span;
    } else {
        if (h < 0.0) {
            return vec3(0.0);
        }
        rim = exp(-h / 0.011);
        halo = exp(-h / 0.075);
    }
    return (vec3(0.16, 0.62, 0.88) * 0.55 * rim + vec3(0.05, 0.14, 0.36) * 0.16 * halo) * near * forward;
}

vec3 limbGlow(vec3 origin, vec3 direction) { return limbGlowOver(origin, direction, 0.0); }

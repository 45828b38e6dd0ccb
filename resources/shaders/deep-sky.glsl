// ---- Deep sky and resonance halo
// The deep sky's expensive noise runs once, in two bake kernels: faint emission veils and a galactic band over a
// cube, and two sprites (an emission nebula and a face-on spiral galaxy) in a two-slice array. Both kernels cover
// any square size and skip threads outside their texture.

float cosmosHash(vec3 p) {
    p = fract(p * vec3(0.1031, 0.1030, 0.0973));
    p += dot(p, p.yxz + 33.33);
    return fract((p.x + p.y) * p.z);
}

float cosmosNoise(vec3 p) {
    vec3 i = floor(p);
    vec3 f = p - i;
    vec3 u = f * f * (3.0 - 2.0 * f);
    float n000 = cosmosHash(i);
    float n100 = cosmosHash(i + vec3(1.0, 0.0, 0.0));
    float n010 = cosmosHash(i + vec3(0.0, 1.0, 0.0));
    float n110 = cosmosHash(i + vec3(1.0, 1.0, 0.0));
    float n001 = cosmosHash(i + vec3(0.0, 0.0, 1.0));
    float n101 = cosmosHash(i + vec3(1.0, 0.0, 1.0));
    float n011 = cosmosHash(i + vec3(0.0, 1.0, 1.0));
    float n111 = cosmosHash(i + vec3(1.0, 1.0, 1.0));
    return mix(mix(mix(n000, n100, u.x), mix(n010, n110, u.x), u.y),
               mix(mix(n001, n101, u.x), mix(n011, n111, u.x), u.y), u.z);
}

float cosmosFbm(vec3 p, int octaves) {
    float sum = 0.0;
    float amplitude = 0.5;
    float total = 0.0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * cosmosNoise(p);
        total += amplitude;
        amplitude *= 0.52;
        p = p * 2.02 + vec3(5.1, 1.7, 3.3);
    }
    return sum / total;
}

float cosmosRidged(vec3 p, int octaves) {
    float sum = 0.0;
    float amplitude = 0.5;
    float total = 0.0;
    for (int i = 0; i < octaves; ++i) {
        float ridge = 1.0 - abs(2.0 * cosmosNoise(p) - 1.0);
        sum += amplitude * ridge * ridge;
        total += amplitude;
        amplitude *= 0.55;
        p = p * 2.07 + vec3(1.3, 4.2, 2.6);
    }
    return sum / total;
}

// Gnomonic coordinates of d around a sky direction, rotated by roll; far away when d is behind it.
vec2 cosmosLocal(vec3 d, vec3 centre, float roll) {
    float facing = dot(d, centre);
    if (facing <= 0.05) {
        return vec2(1000.0);
    }
    vec3 right = normalize(cross(centre, vec3(0.0, 1.0, 0.0)));
    vec3 up = cross(right, centre);
    vec2 local = vec2(dot(d, right), dot(d, up)) / facing;
    float c = cos(roll);
    float s = sin(roll);
    return vec2(c * local.x - s * local.y, s * local.x + c * local.y);
}

// The direction of a cube texel (standard cube-map faces +X, -X, +Y, -Y, +Z, -Z; uv at the texel centre).
vec3 cosmosCubeDirection(vec2 uv, int face) {
    vec2 c = 2.0 * uv - 1.0;
    vec3 d;
    if (face == 0) { d = vec3(1.0, -c.y, -c.x); }
    else if (face == 1) { d = vec3(-1.0, -c.y, c.x); }
    else if (face == 2) { d = vec3(c.x, 1.0, c.y); }
    else if (face == 3) { d = vec3(c.x, -1.0, -c.y); }
    else if (face == 4) { d = vec3(c.x, -c.y, 1.0); }
    else { d = vec3(-c.x, -c.y, -1.0); }
    return normalize(d);
}

#ifdef KERNEL_cosmosBakeVeils
layout(local_size_x = 8, local_size_y = 8, local_size_z = 1) in;
layout(binding = KERNEL_IMAGE(0), rgba16f) uniform writeonly imageCube cosmosVeils;

const vec3 veilCentres[4] = vec3[4](vec3(-0.55, 0.20, -1.0), vec3(0.95, -0.15, -0.35), vec3(-0.45, -0.55, 0.70),
                                    vec3(0.10, 0.85, 0.55));
const float veilReaches[4] = float[4](0.06, 0.09, 0.11, 0.07);
const vec3 veilTints[4] = vec3[4](vec3(0.060, 0.007, 0.019), vec3(0.006, 0.026, 0.034), vec3(0.020, 0.010, 0.040),
                                  vec3(0.010, 0.020, 0.045));
const float veilSeeds[4] = float[4](1.7, 5.3, 11.9, 17.2);

void main() {
    ivec3 id = ivec3(gl_GlobalInvocationID);
    ivec2 size = imageSize(cosmosVeils);
    if (id.x >= size.x || id.y >= size.y || id.z > 5) {
        return;
    }
    vec3 n = cosmosCubeDirection((vec2(id.xy) + 0.5) / vec2(size), id.z);

    // The galactic band, split along its length by a dark rift.
    vec3 bandNormal = normalize(vec3(0.42, 0.88, -0.22));
    float latitude = dot(n, bandNormal) + 0.05 * (cosmosFbm(3.0 * n + 2.0, 4) - 0.5);
    float band = exp(-latitude * latitude / (2.0 * 0.13 * 0.13));
    float haze = band * (0.35 + 0.9 * cosmosFbm(6.0 * n + 1.3, 6));
    float riftOffset = latitude - 0.015;
    float rift = smoothstep(0.44, 0.70, cosmosFbm(5.5 * n + 9.1, 6)) *
                 exp(-riftOffset * riftOffset / (2.0 * 0.05 * 0.05));
    float grain = cosmosFbm(14.0 * n + 4.4, 4);
    vec3 colour = vec3(0.016, 0.015, 0.017) * haze * (1.0 - 0.85 * rift) +
                  vec3(0.010, 0.006, 0.012) * band * band * grain * grain * grain;

    // Four diffuse veils: rose around the nebula, teal, violet on the night side, a high blue haze.
    for (int v = 0; v < 4; ++v) {
        float falloff = exp(-(1.0 - dot(n, normalize(veilCentres[v]))) / veilReaches[v]);
        if (falloff < 0.002) {
            continue;
        }
        float seed = veilSeeds[v];
        vec3 warp = vec3(cosmosFbm(2.3 * n + seed, 4), cosmosFbm(2.3 * n + seed + 7.1, 4),
                         cosmosFbm(2.3 * n + seed + 13.7, 4)) - 0.5;
        vec3 q = 3.1 * n + 1.6 * warp;
        float ridges = cosmosRidged(2.2 * q + seed, 5);
        float body = pow(cosmosFbm(q + seed, 6), 2.4) * 2.2 + ridges * ridges * ridges * 0.55;
        colour += veilTints[v] * falloff * body;
    }
    imageStore(cosmosVeils, id, vec4(colour, 1.0));
}
#endif

#ifdef KERNEL_cosmosBakeSprites
layout(local_size_x = 8, local_size_y = 8, local_size_z = 1) in;
layout(binding = KERNEL_IMAGE(0), rgba16f) uniform writeonly image2DArray cosmosSprites;

// Slice 0: an emission nebula, a clumpy shell around a cleared cavity, cut by dust.
vec4 cosmosRosette(vec2 p) {
    vec2 warp = vec2(cosmosFbm(vec3(2.3 * p, 1.0), 4), cosmosFbm(vec3(2.3 * p, 7.0), 4)) - 0.5;
    vec2 w = p + 0.44 * warp;
    float r = length(w);
    float angle = atan(w.y, w.x);
    float shell = smoothstep(0.20, 0.40, r) * (1.0 - smoothstep(0.46, 1.0, r));
    float flank = 0.70 + 0.55 * cosmosFbm(vec3(1.7 * cos(angle), 1.7 * sin(angle), 0.5), 4);
    float clumps = cosmosFbm(vec3(5.0 * w, 3.3), 6);
    float filaments = cosmosRidged(vec3(4.0 * w, 8.1), 5);
    float rimOffset = (r - 0.40) / 0.035;
    float rim = exp(-rimOffset * rimOffset);
    float density = shell * flank * (0.45 + 0.75 * clumps) + 0.35 * filaments * filaments * shell +
                    0.5 * rim * clumps;

    // Dust: winding lanes over the shell, trunks reaching into the cavity, small dark globules.
    float lanes = smoothstep(0.55, 0.75, cosmosFbm(vec3(3.2 * w, 12.7), 5)) * shell;
    float spokes = fract(angle / (2.0 * PI) * 7.0 + 0.3 * cosmosFbm(vec3(3.0 * w, 4.4), 3));
    float trunks = (1.0 - smoothstep(0.0, 0.06, abs(spokes - 0.5) - 0.02 * (0.45 - r) * 10.0)) *
                   smoothstep(0.22, 0.32, r) * (1.0 - smoothstep(0.40, 0.48, r));
    vec2 cell = floor(w * 14.0);
    float globule = step(0.93, cosmosHash(vec3(cell, 2.5))) *
                    (1.0 - smoothstep(0.15, 0.35, length(fract(w * 14.0) - 0.5))) * shell;
    float dust = 0.9 * lanes + trunks + globule;
    float transmittance = exp(-1.6 * dust);

    vec3 crimson = vec3(0.46, 0.035, 0.085);
    vec3 rose = vec3(1.0, 0.27, 0.40);
    vec3 colour = mix(crimson, rose, clamp(density, 0.0, 1.0)) * density;
    colour += vec3(1.0, 0.64, 0.60) * rim * clumps * 0.35;
    colour += vec3(0.10, 0.30, 0.36) * (1.0 - smoothstep(0.0, 0.25, r)) * 0.12;
    return vec4(colour * mix(1.0, transmittance, 0.88), transmittance);
}

// Slice 1: a face-on two-armed spiral galaxy.
vec4 cosmosSpiral(vec2 p) {
    float r = length(p);
    float angle = atan(p.y, p.x);
    float twist = 0.35 * (cosmosFbm(vec3(3.0 * p, 2.0), 4) - 0.5);
    float phase = angle - log(max(r, 0.04)) / tan(0.46) + twist;
    float arms = pow(0.5 + 0.5 * cos(2.0 * phase), 2.2);
    float lane = pow(0.5 + 0.5 * cos(2.0 * (phase + 0.42)), 12.0) * (1.0 - smoothstep(0.5, 0.95, r));
    float disk = exp(-r / 0.26);
    float bulge = exp(-r * r / (2.0 * 0.09 * 0.09)) + 0.40 * exp(-r / 0.11);
    float mottling = 0.6 + 0.8 * cosmosFbm(vec3(9.0 * p, 5.5), 5);
    float knots = smoothstep(0.62, 0.80, cosmosFbm(vec3(16.0 * p, 9.9), 4)) * arms;
    vec3 light = vec3(1.0, 0.84, 0.62) * bulge + vec3(0.58, 0.72, 1.0) * disk * (0.22 + 1.5 * arms) * mottling +
                 vec3(1.0, 0.36, 0.56) * knots * disk * 2.6;
    float transmittance = exp(-1.6 * lane);
    return vec4(light * mix(1.0, transmittance, 0.85), transmittance);
}

void main() {
    ivec3 id = ivec3(gl_GlobalInvocationID);
    ivec2 size = imageSize(cosmosSprites).xy;
    if (id.x >= size.x || id.y >= size.y || id.z > 1) {
        return;
    }
    vec2 p = (vec2(id.xy) + 0.5) / vec2(size) * 2.0 - 1.0;
    p.y = -p.y;
    float edge = 1.0 - smoothstep(0.84, 1.0, length(p));
    vec4 sprite = id.z == 0 ? cosmosRosette(p) : cosmosSpiral(p);
    float alphaWeight = id.z == 0 ? edge : 0.7 * edge;
    imageStore(cosmosSprites, id, vec4(sprite.rgb * edge, mix(1.0, sprite.a, alphaWeight)));
}
#endif

#if defined(FRAGMENT_dazirSkyFragment) // the sky program's own helpers; the program itself is in the sky piece
// The deep sky over the visible sky: the baked veils, a dense star grid, the two sprites, a black hole that
// bends the light behind it, and the resonance halo around the planet. The sky program's parameters: [0]
// enabled, halo presence, breath expansion, clock; [1] halo radius, brightness, aureole reach, mote drift;
// [2] deep-sky level, reduced-motion flag.

const vec3 cosmosRosetteDirection = normalize(vec3(-0.55, 0.20, -1.0));
const vec3 cosmosGalaxyDirection = normalize(vec3(0.55, -0.33, -1.0));
const vec3 cosmosHoleDirection = normalize(vec3(-0.162, 0.0895, 0.983));
const float cosmosShadowRadius = 0.016;
const float cosmosEinsteinRadius = 0.028;

bool cosmosEnabled()
{
    return cosmosParameters[0].x > 0.5;
}

// A point lens: rays near the hole bend towards it, so stars behind smear into arcs and a faint ring.
vec3 cosmosLens(vec3 d)
{
    float facing = dot(d, cosmosHoleDirection);
    if (!cosmosEnabled() || facing < 0.95) {
        return d;
    }
    float angle = acos(clamp(facing, -1.0, 1.0));
    vec3 across = d - cosmosHoleDirection * facing;
    float acrossLength = length(across);
    if (acrossLength < 1e-6) {
        return d;
    }
    float fade = 1.0 - smoothstep(0.12, 0.28, angle);
    float source = angle - cosmosEinsteinRadius * cosmosEinsteinRadius / max(angle, 0.0001) * fade;
    return normalize(cosmosHoleDirection * cos(source) + across / acrossLength * sin(source));
}

vec3 cosmosStarTint(float temperature)
{
    return temperature < 0.25 ? vec3(0.62, 0.74, 1.0)
           : temperature < 0.55 ? vec3(0.92, 0.94, 1.0)
           : temperature < 0.80 ? vec3(1.0, 0.90, 0.72)
                                : vec3(1.0, 0.70, 0.48);
}

vec3 cosmosStars(vec3 d, float clock, float deep)
{
    float longitude = atan(d.z, d.x);
    float polar = acos(clamp(d.y, -1.0, 1.0));
    vec2 grid = vec2((longitude / (2.0 * PI) + 0.5) * 1500.0, polar / PI * 750.0);
    vec2 cell = floor(grid);
    if (cosmosHash(vec3(cell, 3.1)) < 0.982) {
        return vec3(0.0);
    }
    float seed = cosmosHash(vec3(cell, 7.7));
    float temperature = cosmosHash(vec3(cell, 11.3));
    float magnitude = pow(cosmosHash(vec3(cell, 17.9)), 3.0);
    vec2 place = 0.2 + 0.6 * vec2(cosmosHash(vec3(cell, 23.5)), cosmosHash(vec3(cell, 29.1)));
    vec2 offset = grid - cell - place;
    offset.x *= 2.0 * max(sin(polar), 0.05);
    float twinkle = 0.78 + 0.22 * sin(clock * (0.6 + 1.7 * temperature) + 80.0 * seed);
    float core = exp(-260.0 * dot(offset, offset));
    return cosmosStarTint(temperature) * core * (0.10 + 1.1 * magnitude) * twinkle * deep;
}

// A sprite's texel for local coordinates in −1 … 1 (y up), with gradients from the screen.
vec4 cosmosSprite(vec2 local, float layer)
{
    vec2 uv = vec2(0.5 + 0.5 * local.x, 0.5 - 0.5 * local.y);
    return textureGrad(cosmosSprites, vec3(uv, layer), dFdx(uv), dFdy(uv));
}

vec3 cosmosRosette(vec3 lensed, vec3 colour, float deep, float veil)
{
    vec2 local = cosmosLocal(lensed, cosmosRosetteDirection, 0.35) / 0.13;
    if (abs(local.x) >= 1.0 || abs(local.y) >= 1.0) {
        return colour;
    }
    vec4 sprite = cosmosSprite(local, 0.0);
    colour = colour * mix(1.0, sprite.a, 0.75 * veil) + sprite.rgb * deep * 0.30;
    for (int k = 0; k < 16; ++k) {
        vec2 star = 0.30 * (2.0 * vec2(cosmosHash(vec3(k, 1.7, 4.1)), cosmosHash(vec3(k, 8.3, 2.9))) - 1.0);
        vec2 delta = (local - star) * 0.13;
        colour += vec3(0.68, 0.80, 1.0) * exp(-dot(delta, delta) / (2.0 * 0.0009 * 0.0009)) * 0.6 * deep;
    }
    return colour;
}

vec3 cosmosGalaxy(vec3 lensed, vec3 colour, float deep, float veil)
{
    vec2 local = cosmosLocal(lensed, cosmosGalaxyDirection, -0.5) / 0.075;
    local.y /= 0.78;
    if (abs(local.x) >= 1.0 || abs(local.y) >= 1.0) {
        return colour;
    }
    vec4 sprite = cosmosSprite(local, 1.0);
    return colour * mix(1.0, sprite.a, 0.7 * veil) + sprite.rgb * deep * 0.24;
}

// Brightness of the accretion disk at a radius in shadow radii.
float cosmosDiskProfile(float r)
{
    return smoothstep(2.15, 2.6, r) * square(2.4 / max(r, 0.001)) * (1.0 - smoothstep(3.6, 5.0, r));
}

vec3 cosmosBlackHole(vec3 d, vec3 colour, float clock, float deep, float night)
{
    vec2 local = cosmosLocal(d, cosmosHoleDirection, 0.18) / cosmosShadowRadius;
    float r = length(local);
    if (r >= 8.0) {
        return colour;
    }
    vec3 warm = vec3(1.0, 0.60, 0.32);
    vec3 hot = vec3(1.0, 0.93, 0.84);
    // The disk seen nearly edge on: an ellipse squashed to 0.085 of its width, a little above the centre.
    vec2 disk = vec2(local.x, (local.y - 0.05) / 0.085);
    float diskRadius = length(disk);
    float turn = atan(disk.y, disk.x) - clock * 0.35 / pow(max(diskRadius, 0.5), 1.5);
    float streaks = 0.8 + 0.2 * sin(7.0 * turn);
    float side = disk.x / max(diskRadius, 0.001);
    float beam = 1.0 - 0.45 * side;
    vec3 diskColour = mix(warm, hot, 1.0 - smoothstep(2.4, 4.6, diskRadius));
    vec3 diskLight = diskColour * cosmosDiskProfile(diskRadius) * streaks * beam;
    // The far side's light bent round the shadow: a wide arch above, a thinner one below.
    float archProfile = cosmosDiskProfile(r * 1.15);
    float above = smoothstep(0.0, 0.5, local.y / max(r, 0.001));
    float below = smoothstep(0.3, 0.8, -local.y / max(r, 0.001));
    vec3 arches = warm * archProfile * (2.1 * above + 0.9 * below) * 0.35;
    vec3 ring = warm * exp(-square((r - 1.03) / 0.025)) * 1.5;
    float shadow = 1.0 - smoothstep(0.96, 1.02, r);
    colour *= 1.0 - shadow * night;
    // The near half of the disk crosses in front of the shadow; the far half only shows outside it.
    float nearSide = disk.y < 0.0 ? 1.0 : 1.0 - shadow;
    return colour + (diskLight * nearSide + arches * (1.0 - shadow) + ring) * deep * 0.55;
}

// Azimuth of d around the line from the camera to the planet's centre.
float cosmosAzimuth(vec3 origin, vec3 d)
{
    vec3 axis = normalize(-origin);
    vec3 reference = abs(axis.y) > 0.95 ? vec3(1.0, 0.0, 0.0) : vec3(0.0, 1.0, 0.0);
    vec3 e1 = normalize(cross(axis, reference));
    vec3 e2 = cross(axis, e1);
    return atan(dot(d, e2), dot(d, e1));
}

// Where the view ray meets the ring system, in planet radii: from space its closest approach to the centre,
// by the coast its elevation above the true horizon.
float cosmosRingCoordinate(vec3 origin, vec3 d)
{
    float distance = length(origin);
    float b = dot(origin, d);
    float fromSpace = b < 0.0 ? sqrt(max(distance * distance - b * b, 0.0)) : distance;
    float dip = acos(clamp(1.0 / max(distance, 1.0), -1.0, 1.0));
    float elevation = asin(clamp(dot(d, origin / max(distance, 1e-6)), -1.0, 1.0)) + dip;
    float coast = 1.0 + 0.9 * elevation;
    return mix(fromSpace, coast, 1.0 - smoothstep(1.25, 2.0, distance));
}

float cosmosBand(float q, float centre, float width)
{
    return exp(-square((q - centre) / width));
}

// One pixel in planet radii along the view ray: how far the direction turns to the next pixel, times the
// eye's distance (the most the ring coordinate moves per radian). Reckoned from the frame's matrices, never
// from screen-space derivatives: the sky pass cannot rely on those where its quads straddle the edge between
// its two triangles or the world's silhouette, and there they drew a line through the planet's centre and
// blew the motes up over the whole sky.
float cosmosPixelWidth(vec3 origin, vec3 d)
{
    vec4 clip = u.viewProjection * vec4(origin + d, 1.0);
    vec2 ndc = clip.xy / clip.w;
    vec4 far = u.inverseViewProjection * vec4(ndc + vec2(2.0 / max(u.frame.x, 1.0), 0.0), 1.0, 1.0);
    vec3 next = normalize(far.xyz / far.w - origin);
    return length(next - d) * length(origin);
}

vec3 cosmosHalo(vec3 origin, vec3 d, float dayFade)
{
    float presence = cosmosParameters[0].y * cosmosParameters[0].x;
    if (presence < 0.002) {
        return vec3(0.0);
    }
    float radius = cosmosParameters[1].x;
    float brightness = cosmosParameters[1].y;
    float reach = cosmosParameters[1].z;
    float drift = cosmosParameters[1].w;
    float clock = cosmosParameters[0].w;
    float open = radius - 1.0;
    float q = cosmosRingCoordinate(origin, d);
    if (q < 0.995) {
        return vec3(0.0);
    }
    float pixel = cosmosPixelWidth(origin, d);
    float azimuth = cosmosAzimuth(origin, d);
    float core = 0.009 + 0.006 * drift + pixel;
    vec3 light = vec3(0.72, 0.95, 1.0) * cosmosBand(q, radius, core) * 0.40;
    light += vec3(0.30, 0.68, 0.92) * cosmosBand(q, radius, 0.08) * 0.09;
    light += vec3(0.22, 0.82, 0.72) * cosmosBand(q, radius - 0.026, 1.8 * core) * 0.10;
    light += vec3(0.64, 0.42, 0.96) * cosmosBand(q, radius + 0.032, 2.4 * core) * 0.12;
    const float echoPlaces[3] = float[3](0.40, 0.70, 1.40);
    const float echoWeights[3] = float[3](0.09, 0.13, 0.07);
    for (int k = 0; k < 3; ++k) {
        vec3 around = vec3(cos(azimuth), sin(azimuth), float(k) * 3.7 + 0.02 * clock);
        float arc = smoothstep(0.35, 0.75, cosmosFbm(2.0 * around, 3));
        light += vec3(0.45, 0.80, 0.98) * cosmosBand(q, 1.0 + open * echoPlaces[k], 1.5 * core) * arc *
                 echoWeights[k];
    }
    vec3 aureoleTint = mix(vec3(0.10, 0.46, 0.64), vec3(0.30, 0.27, 0.62), smoothstep(0.0, 0.4, q - 1.0));
    light += aureoleTint * exp(-(q - 1.0) / max(reach, 0.02)) * 0.15;
    light *= 0.80 + 0.20 * cosmosNoise(vec3(3.0 * cos(azimuth), 3.0 * sin(azimuth), 0.05 * clock));

    vec3 motes = vec3(0.0);
    float moteSize = 0.0026 + 0.6 * pixel;
    for (int lane = 0; lane < 6; ++lane) {
        float laneRadius = 1.06 + 0.09 * (float(lane) + 0.5) + open * (0.35 + 0.12 * float(lane));
        float across = q - laneRadius;
        if (abs(across) > 0.05) {
            continue;
        }
        float sectors = 36.0 + 9.0 * float(lane);
        float direction = lane % 2 == 0 ? 1.0 : -1.0;
        float position = (azimuth / (2.0 * PI) + 0.5) * sectors + direction * clock * 0.005 * (1.0 + 0.35 * float(lane));
        float sector = floor(position);
        float h = cosmosHash(vec3(mod(sector, sectors), float(lane), 5.0));
        if (h < 0.55) {
            continue;
        }
        float along = (fract(position) - 0.5) * 2.0 * PI / sectors * q;
        float mote = exp(-(along * along + across * across) / (moteSize * moteSize));
        float twinkle = 0.55 + 0.45 * sin(1.3 * clock + 40.0 * h);
        motes += mix(vec3(0.70, 0.92, 1.0), vec3(0.96, 0.80, 1.0), fract(7.0 * h)) * mote * twinkle;
    }
    light += motes * dayFade;
    return light * brightness * presence * dayFade;
}

vec3 cosmosSky(vec3 d, vec3 lensed, vec3 colour, vec3 origin)
{
    if (!cosmosEnabled()) {
        return colour;
    }
    float level = cosmosParameters[2].x;
    float clock = cosmosParameters[0].w;
    float immersion = 1.0 - smoothstep(1.18, 2.10, length(origin));
    float localDay = smoothstep(-0.18, 0.30, dot(normalize(origin), u.sun.xyz)) * smoothstep(0.20, 1.20, u.sun.w);
    float night = 1.0 - immersion * localDay * 0.97;
    float sunGuard = 1.0 - smoothstep(cos(0.06), cos(0.02), dot(d, u.sun.xyz));
    float deep = level * night;
    colour += texture(cosmosVeils, lensed).rgb * deep;
    colour += cosmosStars(lensed, clock, deep);
    colour = cosmosRosette(lensed, colour, deep, night * sunGuard);
    colour = cosmosGalaxy(lensed, colour, deep, night * sunGuard);
    colour = cosmosBlackHole(d, colour, clock, deep, night);
    return colour + cosmosHalo(origin, d, 0.55 + 0.45 * night);
}
#endif

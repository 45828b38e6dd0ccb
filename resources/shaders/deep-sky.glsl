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

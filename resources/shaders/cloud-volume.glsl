// ---- Cloud volume: 24 lobed cells in a thin exponential atmosphere
// The weather lives in cloud coordinates: the planet's local space turned about its y axis by the drift
// angle, so the cells travel over the globe while their buffer stays fixed.

const int cloudCellCount = 24;

layout(std430, binding = STAGE_BUFFER(5)) readonly buffer CloudCells { CloudCell cloudCells[cloudCellCount]; };
layout(binding = STAGE_TEXTURE(6)) uniform sampler3D cloudNoise;

vec3 cloudCoordinates(vec3 p)
{
    float c = cos(u.weatherMotion.x);
    float s = sin(u.weatherMotion.x);
    return vec3(c * p.x - s * p.z, p.y, s * p.x + c * p.z);
}

vec3 cloudToLocal(vec3 p)
{
    float c = cos(u.weatherMotion.x);
    float s = sin(u.weatherMotion.x);
    return vec3(c * p.x + s * p.z, p.y, -s * p.x + c * p.z);
}

// A world position or direction in cloud coordinates (the model matrix is a rotation).
vec3 worldToCloud(vec3 v) { return cloudCoordinates(transpose(mat3(u.model)) * v); }

vec3 cloudSunDirection() { return worldToCloud(u.sun.xyz); }

float ellipsoidDistance(vec3 q, vec3 centre, vec3 radii) { return length((q - centre) / radii) - 1.0; }

float cloudDensityAt(vec3 p, CloudCell cell)
{
    float cellDensity = cell.centerDensity.w;
    if (cellDensity < 0.003) {
        return 0.0;
    }
    vec3 centre = cell.centerDensity.xyz;
    vec3 radial = normalize(centre);
    vec3 up = abs(radial.y) > 0.95 ? vec3(1.0, 0.0, 0.0) : vec3(0.0, 1.0, 0.0);
    vec3 xAxis = normalize(cross(up, radial));
    vec3 zAxis = cross(radial, xAxis);
    vec3 delta = p - centre;
    vec3 q = vec3(dot(delta, xAxis), dot(delta, radial), dot(delta, zAxis)) / cell.shape.xyz;
    if (abs(q.x) > 1.4 || abs(q.y) > 1.7 || abs(q.z) > 1.0) {
        return 0.0;
    }
    float t = cell.detail.y;
    float seed = cell.detail.x;
    float kind = cell.shape.w;
    vec3 np = q * vec3(0.36, 0.29, 0.38) + vec3(7.0 * seed + 0.11 * t, 0.072 * t, 13.0 * seed - 0.049 * t);
    vec2 tex = texture(cloudNoise, np).rg;
    vec2 fine = texture(cloudNoise, 2.47 * np + vec3(0.035 * t, 8.0, 2.0)).rg;
    bool high = kind >= 0.5 && kind < 1.5;

    float d = ellipsoidDistance(q, vec3(0.0), vec3(0.97, 0.67, 0.78));
    d = min(d, ellipsoidDistance(q, vec3(-0.43, 0.30, 0.08), vec3(0.55, 0.71, 0.62)));
    d = min(d, ellipsoidDistance(q, vec3(0.31, 0.40, -0.10), vec3(0.54, 0.87, 0.62)));
    d = min(d, ellipsoidDistance(q, vec3(0.77, 0.05, 0.03), vec3(0.44, 0.52, 0.57)));
    d = min(d, ellipsoidDistance(q, vec3(-0.87, -0.04, -0.04), vec3(0.38, 0.46, 0.53)));
    if (kind > 1.5) {
        d = min(d, ellipsoidDistance(q, vec3(0.10, 0.85, 0.0), vec3(1.23, 0.30, 0.82))); // the storm's anvil
    }

    float erosion = 0.92 * (tex.r - 0.5) + 0.24 * (fine.g - 0.5);
    float density = 1.0 - smoothstep(-0.20, 0.19, d + erosion);
    float edge = (1.0 - smoothstep(1.12, 1.40, abs(q.x))) * (1.0 - smoothstep(0.80, 1.0, abs(q.z))) *
                 (1.0 - smoothstep(1.35, 1.70, abs(q.y)));
    if (high) {
        float fibres = texture(cloudNoise, np * vec3(0.40, 1.6, 2.7) + vec3(0.0, 0.035 * t, 0.0)).r;
        density *= smoothstep(0.34, 0.67, tex.r) * smoothstep(0.26, 0.62, fibres);
    } else {
        // Broken bases and porous margins.
        density *= smoothstep(-0.90, -0.46, q.y + 0.20 * (fine.r - 0.5)) * mix(0.67, 1.08, tex.g);
    }
    return max(density * edge * cellDensity, 0.0);
}

// The span of a ray inside a cell's bounding sphere, from no earlier than the ray's start.
vec2 cellSpan(vec3 origin, vec3 direction, CloudCell cell)
{
    vec2 hit = raySphere(origin - cell.centerDensity.xyz, direction, cell.detail.z);
    return vec2(max(hit.x, 0.0), hit.y);
}

// Sunlight reaching a world position through the cells: never darker than 0.22.
float cloudShadow(vec3 world)
{
    vec3 origin = worldToCloud(world);
    vec3 sun = cloudSunDirection();
    float optical = 0.0;
    for (int i = 0; i < cloudCellCount; ++i) {
        CloudCell cell = cloudCells[i];
        if (cell.centerDensity.w < 0.015) {
            continue;
        }
        vec2 span = cellSpan(origin, sun, cell);
        if (span.y > span.x) {
            float a = span.x;
            float b = span.y;
#ifdef DAZIR_LIGHT_SHADING
            // One sample at the middle of the chord stands for the two: the shadow is soft either way.
            optical += 2.0 * cloudDensityAt(origin + sun * mix(a, b, 0.515), cell) * (b - a) * 5.5;
#else
            optical += (cloudDensityAt(origin + sun * mix(a, b, 0.37), cell) +
                        cloudDensityAt(origin + sun * mix(a, b, 0.66), cell)) *
                       (b - a) * 5.5;
#endif
        }
    }
    return 0.22 + 0.78 * exp(-optical);
}

// The storm's direction in local space, under cell 0.
vec3 weatherStormDirectionLocal() { return cloudToLocal(normalize(vec3(-0.48, 0.38, 0.78))); }

vec3 lightningIllumination(vec3 world, vec3 n)
{
    vec3 local = weatherStormDirectionLocal() * (1.0 + u.cloudTuning.z);
    vec3 source = (u.model * vec4(local, 1.0)).xyz;
    vec3 delta = source - world;
    float energy = u.weatherDetail.z * 0.11 / (dot(delta, delta) + 0.032) * max(dot(n, normalize(delta)), 0.0);
    return vec3(0.30, 0.47, 1.0) * energy;
}

AirSample reflectedClouds(vec3 worldOrigin, vec3 worldDirection)
{
    vec3 origin = worldToCloud(worldOrigin);
    vec3 direction = worldToCloud(worldDirection);
    vec3 sun = cloudSunDirection();
    vec3 energy = vec3(0.0);
    float optical = 0.0;
    for (int i = 0; i < cloudCellCount; ++i) {
        CloudCell cell = cloudCells[i];
        if (cell.centerDensity.w < 0.015) {
            continue;
        }
        vec2 span = cellSpan(origin, direction, cell);
        if (span.y <= span.x) {
            continue;
        }
        float a = span.x;
        float b = span.y;
        float density = 0.0;
#ifdef DAZIR_LIGHT_SHADING
        // Two samples through the cell instead of four: the reflection is blurred by the water's roughness.
        for (int k = 0; k < 2; ++k) {
            density += 2.0 * cloudDensityAt(origin + direction * mix(a, b, 0.25 + 0.5 * float(k)), cell);
        }
#else
        for (int k = 0; k < 4; ++k) {
            density += cloudDensityAt(origin + direction * mix(a, b, 0.125 + 0.25 * float(k)), cell);
        }
#endif
        float weight = density * (b - a) * 6.25;
        float facing = 0.3 + 0.7 * max(dot(normalize(cell.centerDensity.xyz), sun), 0.0);
        energy += (vec3(0.065, 0.09, 0.15) * u.daylight.w + u.daylight.rgb * u.sun.w * 0.12 * facing) * weight;
        optical += weight;
    }
    AirSample result;
    result.transmittance = exp(-optical);
    result.light = energy / max(optical, 0.00001) * (1.0 - result.transmittance) * u.skyLight.x;
    return result;
}

// The thin air shell's haze between start and finish (cloud coordinates).
AirSample airHaze(vec3 origin, vec3 direction, vec3 sun, float start, float finish, float forward)
{
    float mu = dot(direction, sun);
    float rayleigh = 0.75 * (1.0 + mu * mu);
    float haze = u.weather.z;
    vec3 blue = mix(vec3(0.075, 0.19, 0.34), vec3(0.27, 0.33, 0.38), haze);
    vec3 scatterSum = vec3(0.0);
    float densitySum = 0.0;
    float step = (finish - start) / 8.0;
    for (int i = 0; i < 8; ++i) {
        vec3 p = origin + direction * (start + (float(i) + 0.5) * step);
        float altitude = max(length(p) - 1.0, 0.0);
        float density = exp(-altitude * mix(42.0, 25.0, haze)) * (0.20 + 2.7 * haze);
        float day = smoothstep(-0.18, 0.35, dot(normalize(p), sun));
        vec3 scatter = blue * rayleigh * (0.35 + 0.65 * u.daylight.w) +
                       u.daylight.rgb * u.sun.w * (0.09 * rayleigh + 0.22 * forward) * day;
        scatterSum += scatter * density;
        densitySum += density;
    }
    AirSample result;
    result.transmittance = exp(-densitySum * (finish - start) / 8.0);
    result.light = scatterSum / max(densitySum, 0.00001) * (1.0 - result.transmittance) * u.skyLight.x;
    return result;
}

// Up to eight cells the ray meets inside [start, finish], front to back.
int cellsOnRay(vec3 origin, vec3 direction, float start, float finish, out vec3 spans[8])
{
    int count = 0;
    for (int i = 0; i < cloudCellCount; ++i) {
        CloudCell cell = cloudCells[i];
        if (cell.centerDensity.w < 0.004) {
            continue;
        }
        vec2 hit = raySphere(origin - cell.centerDensity.xyz, direction, cell.detail.z);
        float a = max(hit.x, start);
        float b = min(hit.y, finish);
        if (b <= a) {
            continue;
        }
        int slot = count < 8 ? count : 8;
        while (slot > 0 && spans[slot - 1].x > a) {
            if (slot < 8) {
                spans[slot] = spans[slot - 1];
            }
            --slot;
        }
        if (slot < 8) {
            spans[slot] = vec3(a, b, float(i));
            count = min(count + 1, 8);
        }
    }
    return count;
}

AirSample atmosphere(vec3 worldOrigin, vec3 worldDirection, float maximumDistance)
{
    AirSample nothing;
    nothing.light = vec3(0.0);
    nothing.transmittance = 1.0;
    vec3 origin = worldToCloud(worldOrigin);
    vec3 direction = worldToCloud(worldDirection);
    vec3 sun = cloudSunDirection();
    vec2 shell = raySphere(origin, direction, 1.85);
    float start = max(shell.x, 0.0);
    float finish = min(shell.y, maximumDistance);
    if (finish <= start) {
        return nothing;
    }
    float mu = dot(direction, sun);
    float forward = 0.075 / pow(max(1.0 + 0.68 * 0.68 - 1.36 * mu, 0.04), 1.5);
    AirSample haze = airHaze(origin, direction, sun, start, finish, forward);

    vec3 spans[8];
    int count = cellsOnRay(origin, direction, start, finish, spans);
    vec3 light = vec3(0.0);
    float transmittance = 1.0;
    float jitter = 0.175 + 0.65 * hash31(floor(4096.0 * direction) + floor(173.0 * origin));
    float silver = 0.26 + 0.58 * forward;
    vec3 stormCentre = cloudCells[0].centerDensity.xyz;
    for (int k = 0; k < count && transmittance >= 0.012; ++k) {
        CloudCell cell = cloudCells[int(spans[k].z)];
        float a = spans[k].x;
        float b = spans[k].y;
#ifdef DAZIR_LIGHT_SHADING
        // Half the steps through a cell, each twice as long; the jitter hides the coarser slices.
        float steps = clamp(ceil((b - a) / min(0.018, 0.80 * cell.shape.y)), 8.0, 32.0);
#else
        float steps = clamp(ceil((b - a) / min(0.009, 0.40 * cell.shape.y)), 16.0, 64.0);
#endif
        float ds = (b - a) / steps;
        for (int j = 0; j < int(steps); ++j) {
            vec3 p = origin + direction * (a + (float(j) + jitter) * ds);
            float density = cloudDensityAt(p, cell);
            if (density < 0.002) {
                continue;
            }
            float alpha = 1.0 - exp(-25.0 * density * ds);
            float thickness = 1.7 * cloudDensityAt(p + sun * 0.032, cell) + 1.4 * cloudDensityAt(p + sun * 0.080, cell);
            float sunThrough = exp(-thickness);
            float outward = 0.36 + 0.64 * max(dot(normalize(p), sun), 0.0);
            float powder = 1.0 - exp(-2.5 * density);
            vec3 ambient = vec3(0.075, 0.105, 0.17) * u.daylight.w *
                           (0.60 + 0.40 * max(dot(normalize(p), -direction), 0.0));
            vec3 stormDelta = p - stormCentre;
            vec3 lit = ambient + u.daylight.rgb * u.sun.w * sunThrough * outward * silver * (0.70 + 0.40 * powder) +
                          vec3(0.29, 0.40, 0.72) * u.weatherDetail.z * exp(-dot(stormDelta, stormDelta) / 0.042) * 1.8;
            light += lit * alpha * transmittance * u.skyLight.x;
            transmittance *= 1.0 - alpha;
            if (transmittance < 0.012) {
                break;
            }
        }
    }

    float strength = max(u.weather.y, u.weatherDetail.x) * u.weatherDetail.y;
    if (strength > 0.015 && transmittance >= 0.012) {
        vec3 axis = normalize(stormCentre);
        vec3 shaftCentre = axis * (1.0 + 0.45 * u.cloudTuning.z);
        vec2 hit = raySphere(origin - shaftCentre, direction, 0.12 * u.cloudTuning.y);
        float a = max(hit.x, start);
        float b = min(hit.y, finish);
        if (b > a) {
            float maskSum = 0.0;
            for (int i = 0; i < 6; ++i) {
                vec3 p = origin + direction * mix(a, b, (float(i) + 0.5) / 6.0);
                float altitude = length(p) - 1.0;
                vec3 offAxis = p - axis * dot(p, axis);
                maskSum += exp(-dot(offAxis, offAxis) / 0.0035) * smoothstep(0.005, 0.027, altitude) *
                           (1.0 - smoothstep(0.70 * u.cloudTuning.z, u.cloudTuning.z + 0.035, altitude));
            }
            float alpha = 1.0 - exp(-maskSum * (b - a) * strength * 2.0);
            light += vec3(0.13, 0.18, 0.23) * u.daylight.w * alpha * transmittance;
            transmittance *= 1.0 - alpha;
        }
    }

    AirSample result;
    result.light = light * sqrt(haze.transmittance) + haze.light;
    result.transmittance = transmittance * haze.transmittance;
    return result;
}

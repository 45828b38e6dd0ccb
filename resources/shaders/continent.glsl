// ---- The continents' coast, shore distance and ground
// These follow the generated layout constants; the coast edge repeats the CPU's coast term for term so the
// sea's shore and the drawn ground meet where the terrain mesh says they do.

float continentWrap(float a) { return atan(sin(a), cos(a)); }

float continentEdge(float a, float phase)
{
    float bay = 0.21 * pow(max(1.0 - abs(continentWrap(a - phase)) / 0.42, 0.0), 1.4);
    float cove = 0.13 * pow(max(1.0 - abs(continentWrap(a - phase - 2.3)) / 0.33, 0.0), 1.5);
    return 0.90 + 0.08 * sin(3.0 * a + phase) + 0.06 * cos(2.0 * a - phase) + 0.035 * sin(5.0 * a + 0.7 * phase) +
           0.018 * sin(8.0 * a - phase) - bay - cove;
}

// Signed tangent distance to the nearest continent coast, positive over water.
float continentShelf(vec3 p, ContinentShading k)
{
    float best = 1.0;
    if (k.state.x < 0.5) {
        return best;
    }
    for (int i = 0; i < CONTINENT_COUNT; ++i) {
        float den = dot(p, continentCenter[i].xyz);
        if (den < 0.5) {
            continue;
        }
        vec2 t = vec2(dot(p, continentAxisX[i].xyz), dot(p, continentAxisZ[i].xyz)) / den;
        vec2 q = t / vec2(continentCenter[i].w, continentAxisX[i].w);
        float r = max(length(q), 1e-4);
        float e = continentEdge(atan(q.y, q.x), continentAxisZ[i].w);
        best = min(best, length(t) * (1.0 - e / r));
    }
    return best;
}

// Meadows, wet ground and pools after rain, and the snow line, on continent ground (kind 1 volcano,
// 2 highland).
void continentSurface(vec3 local, vec3 radial, float kind, float basin, float wetNow, ContinentShading k,
                      inout vec3 albedo, inout float roughness, inout vec3 n, inout float pool)
{
    if (k.state.x < 0.5) {
        return;
    }
    float height = length(local) - 1.0;
    float flatness = max(dot(n, radial), 0.0);

    float meadow = smoothstep(0.77, 0.96, flatness) * (1.0 - smoothstep(0.052, 0.092, height));
    float variation = 0.92 + 0.14 * noise3(local * 82.0);
    vec3 grass = kind < 1.5 ? vec3(0.36, 0.43, 0.19) : vec3(0.27, 0.40, 0.18);
    albedo = mix(albedo, grass * variation, 0.62 * meadow);
    roughness = mix(roughness, 0.92, meadow);
    n = normalize(mix(n, radial, 0.15 * meadow));

    float fill = clamp(k.water.x, 0.0, 1.0);
    float shore = 0.0;
    float damp = 0.0;
    pool = 0.0;
    if (basin > 0.001) {
        shore = basin + (fbm(local * 97.0) - 0.5) * 0.22;
        pool = smoothstep(1.0 - fill, 1.0 - fill + 0.05, shore);
        damp = smoothstep(1.0 - fill - 0.30, 1.0 - fill, shore) * (0.35 + 0.65 * k.water.y);
    }
    float ground = clamp(max(0.55 * k.water.y, wetNow) * smoothstep(0.4, 0.9, flatness), 0.0, 1.0);
    float wet = max(damp, ground);
    albedo *= 1.0 - 0.22 * wet;
    roughness = mix(roughness, max(0.22, 0.6 * roughness), wet);

    float line = kind < 1.5 ? k.snow.x : k.snow.y;
    float ragged = (fbm(local * 61.0) - 0.5) * 0.010 + (noise3(local * 233.0) - 0.5) * 0.003;
    float snow = smoothstep(line - 0.003, line + 0.006, height + ragged) * smoothstep(0.42, 0.78, flatness);
    vec3 snowColour = mix(vec3(0.80, 0.84, 0.90), vec3(0.93, 0.95, 0.98), clamp(k.snow.z, 0.0, 1.0));
    albedo = mix(albedo, snowColour, snow);
    roughness = mix(roughness, 0.52, snow);

    vec3 water = mix(vec3(0.16, 0.26, 0.24), vec3(0.05, 0.14, 0.17),
                     smoothstep(1.0 - fill + 0.05, 1.0 - fill + 0.30, shore));
    albedo = mix(albedo, water, pool);
    roughness = mix(roughness, 0.07, pool);
    n = normalize(mix(n, radial, pool));
}

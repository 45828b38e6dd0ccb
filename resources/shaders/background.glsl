
// ---- Sky and display helpers
// uv here is in image convention (v down), the convention the world's formulas use; OpenGL's texture
// coordinates run up, so callers holding a GL uv pass (u, 1 - v).

vec3 reconstructWorld(vec2 uv, float depth)
{
    vec4 p = u.inverseViewProjection * vec4(2.0 * uv.x - 1.0, 1.0 - 2.0 * uv.y, depth, 1.0);
    return p.xyz / p.w;
}

vec3 aces(vec3 v) { return clamp((v * (2.51 * v + 0.03)) / (v * (2.43 * v + 0.59) + 0.14), 0.0, 1.0); }

vec3 linearToSRGB(vec3 v)
{
    return mix(1.055 * pow(max(v, vec3(0.0)), vec3(1.0 / 2.4)) - 0.055, 12.92 * v, lessThanEqual(v, vec3(0.0031308)));
}

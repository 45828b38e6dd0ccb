// The small preview scene: interleaved 64-byte vertices pulled from vertex buffer 0, optional morph targets
// (32-byte records, target after target) at vertex buffer 1, the draw record at vertex buffer 2; the
// surface and lights at fragment buffer 0 and the diffuse texture at fragment texture 0. Lighting is linear;
// colours arrive linear.

#if defined(VERTEX_sceneVertex) || defined(FRAGMENT_sceneFragment)
struct SceneVarying {
    vec3 world;
    vec3 normal;
    vec4 color;
    vec2 uv;
};
#endif

#ifdef VERTEX_sceneVertex
struct SceneVertex {
    vec4 position;
    vec4 normal;
    vec4 color;
    vec4 uv;
};
layout(std430, binding = VERTEX_BUFFER(0)) readonly buffer SceneVertices { SceneVertex sceneVertices[]; };
layout(std430, binding = VERTEX_BUFFER(1)) readonly buffer SceneTargets { vec4 sceneTargets[]; };
layout(std430, binding = VERTEX_BUFFER(2)) readonly buffer SceneDraw {
    mat4 sceneModel;
    mat4 sceneViewProjection;
    vec4 sceneWeights[5];
    uvec4 sceneMorph; // x target count, y vertex count
};
layout(location = 0) out vec3 vWorld;
layout(location = 1) out vec3 vNormal;
layout(location = 2) out vec4 vColor;
layout(location = 3) out vec2 vUV;
void main()
{
    uint id = uint(gl_VertexID);
    SceneVertex v = sceneVertices[id];
    vec3 position = v.position.xyz;
    vec3 normal = v.normal.xyz;
    if (sceneMorph.x > 0u) {
        float keep = 1.0;
        vec3 p = vec3(0.0);
        vec3 n = vec3(0.0);
        for (uint t = 0u; t < sceneMorph.x; ++t) {
            float w = sceneWeights[t / 4u][t % 4u];
            if (w != 0.0) {
                uint record = 2u * (t * sceneMorph.y + id);
                p += w * sceneTargets[record].xyz;
                n += w * sceneTargets[record + 1u].xyz;
                keep -= w;
            }
        }
        position = keep * position + p;
        normal = keep * normal + n;
    }
    vec4 world = sceneModel * vec4(position, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(sceneModel) * normal;
    vColor = v.color;
    vUV = v.uv.xy;
    gl_Position = sceneViewProjection * world;
}
#endif

#ifdef FRAGMENT_sceneFragment
layout(std430, binding = FRAGMENT_BUFFER(0)) readonly buffer SceneSurface {
    vec4 surfaceMaterial; // x roughness, y metalness, z emission, w opacity
    vec4 surfaceFlags;    // x textured, y omni light count
    vec4 surfaceCamera;   // xyz eye
    vec4 surfaceAmbient;  // rgb ambient light
    vec4 surfaceLightPositions[8];
    vec4 surfaceLightColors[8];
};
layout(binding = FRAGMENT_TEXTURE(0)) uniform sampler2D surfaceDiffuse;
layout(location = 0) in vec3 vWorld;
layout(location = 1) in vec3 vNormal;
layout(location = 2) in vec4 vColor;
layout(location = 3) in vec2 vUV;
layout(location = 0) out vec4 sceneColor;

const float SCENE_PI = 3.14159265359;

void main()
{
    vec3 albedo = vColor.rgb;
    if (surfaceFlags.x > 0.5) {
        albedo *= texture(surfaceDiffuse, vUV).rgb;
    }
    float roughness = clamp(surfaceMaterial.x, 0.05, 1.0);
    float metalness = clamp(surfaceMaterial.y, 0.0, 1.0);
    vec3 n = normalize(vNormal);
    vec3 v = normalize(surfaceCamera.xyz - vWorld);
    // Every surface is double-sided: the side the camera sees is lit as the face it is.
    if (dot(n, v) < 0.0) {
        n = -n;
    }
    vec3 f0 = mix(vec3(0.04), albedo, metalness);
    vec3 diffuse = albedo * (1.0 - metalness);
    float a = roughness * roughness;
    float a2 = a * a;
    vec3 light = surfaceAmbient.rgb * diffuse;
    int count = int(surfaceFlags.y);
    for (int i = 0; i < count; ++i) {
        vec3 l = normalize(surfaceLightPositions[i].xyz - vWorld);
        vec3 h = normalize(l + v);
        float nl = max(dot(n, l), 0.0);
        float nv = max(dot(n, v), 1e-4);
        float nh = max(dot(n, h), 0.0);
        float d = a2 / (SCENE_PI * pow(nh * nh * (a2 - 1.0) + 1.0, 2.0));
        float k = (roughness + 1.0) * (roughness + 1.0) / 8.0;
        float g = (nl / (nl * (1.0 - k) + k)) * (nv / (nv * (1.0 - k) + k));
        vec3 f = f0 + (1.0 - f0) * pow(1.0 - max(dot(h, v), 0.0), 5.0);
        vec3 specular = d * g * f / max(4.0 * nl * nv, 1e-4);
        light += ((1.0 - f) * diffuse + specular) * surfaceLightColors[i].rgb * nl;
    }
    light += albedo * surfaceMaterial.z;
    sceneColor = vec4(light, surfaceMaterial.w);
}
#endif

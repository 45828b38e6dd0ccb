// ---- Weather programs: the cloud march, rain and snow, lightning

const vec2 quadCorners[6] =
    vec2[6](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0), vec2(-1.0, 1.0), vec2(1.0, -1.0), vec2(1.0, 1.0));

// The planet's local position of a world vector (the model matrix is a rotation).
vec3 worldToLocal(vec3 v) { return transpose(mat3(u.model)) * v; }

#ifdef FRAGMENT_dazirCloudFragment
layout(location = 0) in vec2 skyUV;
layout(binding = FRAGMENT_TEXTURE(0)) uniform sampler2D sceneDepth;
layout(location = 0) out vec4 cloudOut;
void main()
{
    vec3 world = screenWorld(sceneDepth, fullScreenUV(skyUV));
    vec3 delta = world - u.camera.xyz;
    AirSample air = atmosphere(u.camera.xyz, normalize(delta), min(length(delta), 20.0));
    cloudOut = vec4(air.light, air.transmittance);
}
#endif

#if defined(VERTEX_dazirRainVertex) || defined(FRAGMENT_dazirRainFragment)
#define RAIN_FRAGMENT_BLOCK(qualifier)                                                                         \
    layout(location = 0) qualifier RainFragment                                                                \
    {                                                                                                          \
        vec2 uv;                                                                                               \
        float seed;                                                                                            \
        float snow;                                                                                            \
        float strength;                                                                                        \
        float illumination;                                                                                    \
    }
#endif

#ifdef VERTEX_dazirRainVertex
RAIN_FRAGMENT_BLOCK(out) rainOut;
void main()
{
    const float latitudeStep = PI / 224.0;
    int i = gl_InstanceID;
    vec2 corner = quadCorners[gl_VertexID % 6];
    float t = u.life.w;

    // A 24 × 32 patch of cells of about equal area under the camera.
    vec3 eye = worldToLocal(u.camera.xyz);
    vec3 eyeDirection = safeNormal(eye);
    float eyeLatitude = asin(clamp(eyeDirection.y, -1.0, 1.0));
    float eyeLongitude = atan(eyeDirection.z, eyeDirection.x);
    int rowOffset = i / 32 - 12;
    int rawRow = int(floor((eyeLatitude + PI / 2.0) / latitudeStep)) + rowOffset;
    int row = clamp(rawRow, 0, 223);
    float rowLatitude = (float(row) + 0.5) * latitudeStep - PI / 2.0;
    int ringCells = max(32, int(floor(448.0 * cos(rowLatitude))));
    float ringStep = 2.0 * PI / float(ringCells);
    int columnOffset = i % 32 - 16;
    int column = int(floor((eyeLongitude + PI) / ringStep)) + columnOffset;
    column = ((column % ringCells) + ringCells) % ringCells;

    vec3 seed = vec3(float(column), float(row), 47.19);
    float longitude = (float(column) + hash31(seed)) * ringStep - PI;
    float latitude = (float(row) + hash31(seed + 19.7)) * latitudeStep - PI / 2.0;
    vec3 radial = vec3(cos(latitude) * cos(longitude), sin(latitude), cos(latitude) * sin(longitude));
    float random = hash31(seed + 6.8);

    float rain = clamp(u.weather.y, 0.0, 1.0);
    float snowAmount = clamp(u.weatherDetail.x, 0.0, 1.0);
    float total = max(rain, snowAmount);
    float snow = snowAmount < 0.001
                     ? 0.0
                     : smoothstep(random - 0.09, random + 0.09, snowAmount / max(total, 0.001));
    float windPower = clamp(u.weather.w, 0.0, 1.5);
    vec3 windWorld = worldToLocal(vec3(0.83, 0.23, -0.51));
    vec3 wind = safeNormal(windWorld - radial * dot(windWorld, radial));
    vec3 side = cross(radial, wind);

    float speed = mix(0.65 + 0.52 * random, 0.095 + 0.080 * random, snow);
    float age = fract(t * speed + hash31(seed + 31.7));
    float ceiling = clamp(u.cloudTuning.z + 0.025, 0.065, 0.22);
    float height = (1.0 - age) * ceiling;
    float sway = t * (0.55 + 0.45 * random) + 2.0 * PI * random;
    float drift = age * windPower * mix(0.013, 0.036, snow);
    vec3 centre = radial * (1.002 + height) + wind * drift + side * sin(sway) * 0.0035 * snow * age +
                  wind * sin(0.61 * sway + 2.0) * 0.0025 * snow * age;

    vec3 fall = normalize(radial - wind * windPower * 0.14);
    vec3 view = normalize(eye - centre);
    vec3 across = normalize(cross(view, fall));
    vec3 flakeUp = normalize(cross(across, view));
    float size = mix(0.66, 1.60, hash31(seed + 78.3));
    float halfWidth = 0.000080 * size;
    float halfLength = (0.0036 + 0.0028 * random) * (1.0 + 0.25 * windPower);
    float snowRadius = 0.00065 * size;
    float rotation = t * (0.55 + 0.9 * random) + 2.0 * PI * hash31(seed + 53.1);
    vec2 rotated = vec2(cos(rotation) * corner.x - sin(rotation) * corner.y,
                        sin(rotation) * corner.x + cos(rotation) * corner.y);
    vec3 offset = mix(across * corner.x * halfWidth + fall * corner.y * halfLength,
                      (across * rotated.x + flakeUp * rotated.y) * snowRadius, snow);

    float admission = smoothstep(0.78 * random, 0.78 * random + 0.22, total);
    float edgeFade = (1.0 - smoothstep(9.0, 12.0, abs(float(rowOffset)))) *
                     (1.0 - smoothstep(12.0, 16.0, abs(float(columnOffset))));
    float validRow = (rawRow >= 0 && rawRow <= 223) ? 1.0 : 0.0;
    float nearFade = smoothstep(0.015, 0.046, distance(eye, centre));
    float viewFade = smoothstep(0.30, 0.78, u.frame.z) * (1.0 - smoothstep(1.30, 1.72, length(eye)));
    float lifeFade = smoothstep(0.0, 0.09, age) * (1.0 - smoothstep(0.89, 1.0, age));
    float spin = sin(0.6 * rotation);
    float glint = mix(0.68 + 0.5 * random, 0.61 + 0.39 * spin * spin, snow);

    gl_Position = u.viewProjection * u.model * vec4(centre + offset, 1.0);
    rainOut.uv = corner;
    rainOut.seed = random;
    rainOut.snow = snow;
    rainOut.strength = admission * edgeFade * validRow * nearFade * viewFade * lifeFade * glint;
    rainOut.illumination = 0.28 + 0.50 * u.daylight.w + 0.35 * max(dot(transformDirection(radial), u.sun.xyz), 0.0);
}
#endif

#ifdef FRAGMENT_dazirRainFragment
RAIN_FRAGMENT_BLOCK(in) rainIn;
layout(location = 0) out vec4 color;
layout(location = 1) out vec4 surface; // masked by the pipeline
void main()
{
    vec2 uv = rainIn.uv;
    float radius = length(uv);
    float angle = atan(uv.y, uv.x);
    float streak = pow(max(1.0 - abs(uv.x), 0.0), 1.45) * pow(max(1.0 - uv.y * uv.y, 0.0), 0.65);
    float flakeEdge = 0.66 + 0.075 * cos(6.0 * angle + 2.0 * rainIn.seed);
    float flake = 0.72 * (1.0 - smoothstep(0.72 * flakeEdge, flakeEdge, radius)) + 0.28 * exp(-11.0 * radius * radius);
    float shape = mix(streak, flake, rainIn.snow);
    vec3 rainLight = mix(vec3(0.16, 0.27, 0.37), 0.48 * u.daylight.rgb, 0.28);
    vec3 snowLight = mix(vec3(0.57, 0.72, 0.88), vec3(0.96, 0.98, 1.0), clamp(u.daylight.w, 0.0, 1.0));
    color = vec4(mix(rainLight, snowLight, rainIn.snow) * shape * rainIn.strength * rainIn.illumination, 0.0);
    surface = vec4(0.0);
}
#endif

#if defined(VERTEX_dazirLightningVertex) || defined(FRAGMENT_dazirLightningFragment)
#define LIGHTNING_FRAGMENT_BLOCK(qualifier)                                                                    \
    layout(location = 0) qualifier LightningFragment                                                           \
    {                                                                                                          \
        vec2 uv;                                                                                               \
        float strength;                                                                                        \
    }
#endif

#ifdef VERTEX_dazirLightningVertex
LIGHTNING_FRAGMENT_BLOCK(out) lightningOut;

float lightningEvent() { return floor(u.weatherMotion.y + 0.5); }

// The storm's radial direction and the tangent plane the bolt wanders in.
void stormFrame(out vec3 radial, out vec3 tangent, out vec3 across)
{
    radial = weatherStormDirectionLocal();
    tangent = normalize(cross(vec3(0.0, 1.0, 0.0), radial));
    across = cross(radial, tangent);
}

vec3 weatherBoltPoint(float t)
{
    vec3 radial, tangent, across;
    stormFrame(radial, tangent, across);
    float event = lightningEvent();
    float perturbation = sin(PI * t) * (0.006 + 0.010 * u.weatherDetail.y);
    float broad = 0.70 * sin(13.0 * t + 6.28 * hash31(vec3(event, 13.7, 31.2)));
    float m = round(24.0 * t);
    float fine = 1.25 * (hash31(vec3(m, event, 74.2)) - 0.5);
    float crossJitter = 1.5 * (hash31(vec3(m, event, 9.6)) - 0.5);
    float top = 1.0 + clamp(u.cloudTuning.z, 0.025, 0.22) + 0.018;
    return radial * mix(top, 1.015, t) + tangent * (broad + fine) * perturbation +
           across * crossJitter * perturbation;
}

void main()
{
    int i = gl_InstanceID;
    vec2 corner = quadCorners[gl_VertexID % 6];
    vec3 start;
    vec3 finish;
    float gain = 1.0;
    if (i < 24) {
        start = weatherBoltPoint(float(i) / 24.0);
        finish = weatherBoltPoint(float(i + 1) / 24.0);
    } else {
        float event = lightningEvent();
        float branch = float((i - 24) / 8);
        float segment = float((i - 24) % 8);
        vec3 radial, tangent, across;
        stormFrame(radial, tangent, across);
        vec3 origin = weatherBoltPoint(0.25 + 0.20 * branch);
        float orientation = 2.0 * PI * hash31(vec3(branch, event, 27.4));
        vec3 direction = tangent * cos(orientation) + across * sin(orientation);
        float span = 0.026 + 0.014 * hash31(vec3(branch, event, 76.3));
        float f0 = segment / 8.0;
        float f1 = (segment + 1.0) / 8.0;
        start = origin + (direction - 0.8 * radial) * span * f0 +
                across * 0.005 * (hash31(vec3(segment, branch, event)) - 0.5) * sin(PI * f0);
        finish = origin + (direction - 0.8 * radial) * span * f1 +
                 across * 0.005 * (hash31(vec3(segment + 1.0, branch, event)) - 0.5) * sin(PI * f1);
        gain = 0.56 * (1.0 - 0.70 * f0);
    }
    vec4 worldStart = u.model * vec4(start, 1.0);
    vec4 worldFinish = u.model * vec4(finish, 1.0);
    vec4 clipStart = u.viewProjection * worldStart;
    vec4 clipFinish = u.viewProjection * worldFinish;
    vec2 pixels = max(u.frame.xy, vec2(1.0));
    vec2 screen = (clipFinish.xy / max(clipFinish.w, 0.005) - clipStart.xy / max(clipStart.w, 0.005)) * pixels;
    vec2 along = length(screen) > 1e-6 ? normalize(screen) : vec2(0.0, 1.0);
    vec2 perpendicular = vec2(-along.y, along.x);
    float middleDistance = distance(u.camera.xyz, 0.5 * (worldStart.xyz + worldFinish.xyz));
    float halfWidth = clamp(0.0007 * max(u.frame.y, 1.0) / max(middleDistance, 0.06), 1.1, 3.5) * mix(0.68, 1.0, gain);
    vec4 clip = corner.y < 0.0 ? clipStart : clipFinish;
    clip.xy += perpendicular * corner.x * halfWidth * 2.0 / pixels * clip.w;
    gl_Position = clip;
    lightningOut.uv = corner;
    float strength = clamp(u.weatherDetail.z, 0.0, 1.0) * clamp(u.weatherDetail.y, 0.0, 1.0) * gain *
                     (1.0 - clamp(u.effects.y, 0.0, 1.0));
    lightningOut.strength = (clipStart.w < 0.005 || clipFinish.w < 0.005) ? 0.0 : strength;
}
#endif

#ifdef FRAGMENT_dazirLightningFragment
LIGHTNING_FRAGMENT_BLOCK(in) lightningIn;
layout(location = 0) out vec4 color;
layout(location = 1) out vec4 surface; // masked by the pipeline
void main()
{
    float x = abs(lightningIn.uv.x);
    float core = exp(-19.0 * x * x);
    float halo = 0.28 * exp(-3.4 * x * x);
    color = vec4((vec3(0.71, 0.88, 1.0) * 5.2 * core + vec3(0.24, 0.40, 1.0) * 2.4 * halo) * lightningIn.strength, 0.0);
    surface = vec4(0.0);
}
#endif

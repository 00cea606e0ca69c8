// Lit model strips (LIT_STATIC, LIT_SKINNED, LIT_INSTANCED or LIT_BULK): the vertex is placed as its strip
// kind places it, then lit per vertex by the scene sets: the ambient of the three SH matrices at the
// normal and the point light the draw binds (black, and so nothing, when it binds none) into the light,
// the key light from its direction apart (the pixel shadows it), and the fog by the depth along the
// camera's view. The world normal and the ray from the eye go on to the pixel's reflections.
out vec2 vUV;
out vec4 vTint;
out vec3 vLight;
out vec3 vKey;
out vec3 vWorld;
out float vDepth;
out vec4 vFog;
out vec3 vNormal;
out vec3 vEyeRay;
#if defined(SKINNED_DECAL_LAYER)
// Over a decal layer: the plain first coordinate set the texture-space pass drew the layer in.
out vec2 vLayerUV;
#endif

vec3 Place(vec4 p) {
#if defined(LIT_SKINNED)
    return WorldTransform(int(indices.x), p) * weights.x + WorldTransform(int(indices.y), p) * weights.y +
           WorldTransform(int(indices.z), p) * weights.z + WorldTransform(int(indices.w), p) * weights.w;
#elif defined(LIT_INSTANCED)
    vec3 local = WorldTransform(0, p);
    return local.x * row0.xyz + local.y * row1.xyz + local.z * row2.xyz + row3.xyz * p.w;
#elif defined(LIT_BULK)
    vec4 posed = vec4(WorldTransform(0, p), p.w);
    return vec3(dot(posed, gVertexFloatRegisters[4]), dot(posed, gVertexFloatRegisters[5]),
                dot(posed, gVertexFloatRegisters[6]));
#else
    return WorldTransform(0, p);
#endif
}

float Ambient(int channel, vec4 n) {
    int first = 4 * channel;
    return dot(n, vec4(dot(n, gSHMatrices(first)), dot(n, gSHMatrices(first + 1)), dot(n, gSHMatrices(first + 2)),
                       dot(n, gSHMatrices(first + 3))));
}

// The point light's pool: its colour fading to nothing at its range, by the angle to the light.
vec3 PointLight(vec3 world, vec3 n) {
    vec3 toLight = gPointLight0Parameters(0).xyz - world;
    float range = gPointLight0Parameters(1).w;
    float d = length(toLight);
    float falloff = range > 0.0 ? clamp(1.0 - d / range, 0.0, 1.0) : 0.0;
    vec3 l = d > 0.0 ? toLight / d : n;
    return gPointLight0Parameters(1).rgb * (falloff * falloff * max(dot(n, l), 0.0));
}

vec4 VertexMain() {
    vec3 world = Place(vec4(position, 1.0));
    vec3 n = Place(vec4(normal, 0.0));
    n = dot(n, n) > 0.0 ? normalize(n) : vec3(0.0, 1.0, 0.0);
    vec4 n4 = vec4(n, 1.0);
    vec3 ambient = max(vec3(Ambient(0, n4), Ambient(1, n4), Ambient(2, n4)), vec3(0.0));
    vKey = gKeyLightParameters(1).rgb * max(dot(n, gKeyLightParameters(0).xyz), 0.0);
    vLight = ambient + max(PointLight(world, n), vec3(0.0));
    vWorld = world;
    vNormal = n;
    vEyeRay = world - gCameraParameters(0).xyz;
    float distance = max(dot(world - gCameraParameters(0).xyz, gCameraParameters(1).xyz), 0.0);
    vDepth = distance;
    vFog = vec4(gFogParameters(1).rgb,
                clamp((distance - gFogParameters(0).x) * gFogParameters(0).y, 0.0, gFogParameters(0).z));
    vUV = uv + gUVOffset01.xy;
#if defined(SKINNED_DECAL_LAYER)
    vLayerUV = uv;
#endif
#if defined(LIT_INSTANCED)
    vUV += uvShift;
    vTint = tint;
#else
    vTint = vec4(1.0);
#endif
    return ProjectView(vec4(world, 1.0));
}

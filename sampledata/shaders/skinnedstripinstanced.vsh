// Instanced skinned strips: skinned as the skinned strips, then placed by each instance's matrix.
out vec2 vUV;
out vec4 vTint;

vec3 Skin(vec4 position) {
    return WorldTransform(int(indices.x), position) * weights.x + WorldTransform(int(indices.y), position) * weights.y +
           WorldTransform(int(indices.z), position) * weights.z + WorldTransform(int(indices.w), position) * weights.w;
}

vec4 VertexMain() {
    vec3 local = Skin(vec4(position, 1.0));
    vec3 world = local.x * row0.xyz + local.y * row1.xyz + local.z * row2.xyz + row3.xyz;
    vUV = uv + gUVOffset01.xy + uvShift;
    vTint = tint;
    return ProjectView(vec4(world, 1.0));
}

// Bulk skinned strips (the crowd), one draw per instance: skinned by the instance's pose (three registers
// a matrix from c8), then moved by its instance matrix (c4-c7).
out vec2 vUV;
out vec4 vTint;

vec3 Skin(vec4 position) {
    return WorldTransform(int(indices.x), position) * weights.x + WorldTransform(int(indices.y), position) * weights.y +
           WorldTransform(int(indices.z), position) * weights.z + WorldTransform(int(indices.w), position) * weights.w;
}

vec3 InstanceTransform(vec3 position) {
    vec4 p = vec4(position, 1.0);
    return vec3(dot(p, gVertexFloatRegisters[4]), dot(p, gVertexFloatRegisters[5]), dot(p, gVertexFloatRegisters[6]));
}

vec4 VertexMain() {
    vUV = uv + gUVOffset01.xy;
    vTint = vec4(1.0);
    return ProjectView(vec4(InstanceTransform(Skin(vec4(position, 1.0))), 1.0));
}

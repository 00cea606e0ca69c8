// Bulk strips, one draw per instance: the instance's pose matrix (from c8) places the vertex, then its
// instance matrix (c4-c7, identity for most) moves it.
out vec2 vUV;
out vec4 vTint;

vec3 InstanceTransform(vec3 position) {
    vec4 p = vec4(position, 1.0);
    return vec3(dot(p, gVertexFloatRegisters[4]), dot(p, gVertexFloatRegisters[5]), dot(p, gVertexFloatRegisters[6]));
}

vec4 VertexMain() {
    vUV = uv + gUVOffset01.xy;
    vTint = vec4(1.0);
    return ProjectView(vec4(InstanceTransform(WorldTransform(0, vec4(position, 1.0))), 1.0));
}

// Skinned strips: the four node matrices the blend indices name (three registers each from c8), weighted.
out vec2 vUV;
out vec4 vTint;

vec3 Skin(vec4 position) {
    return WorldTransform(int(indices.x), position) * weights.x + WorldTransform(int(indices.y), position) * weights.y +
           WorldTransform(int(indices.z), position) * weights.z + WorldTransform(int(indices.w), position) * weights.w;
}

vec4 VertexMain() {
    vUV = uv + gUVOffset01.xy;
    vTint = vec4(1.0);
    return ProjectView(vec4(Skin(vec4(position, 1.0)), 1.0));
}

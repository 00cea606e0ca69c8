// Model strips: node matrix 0 (from c8) places the vertex; the pushed UV offset pair 0 scrolls the texture.
out vec2 vUV;
out vec4 vTint;

vec4 VertexMain() {
    vUV = uv + gUVOffset01.xy;
    vTint = vec4(1.0);
    return ProjectView(vec4(WorldTransform(0, vec4(position, 1.0)), 1.0));
}

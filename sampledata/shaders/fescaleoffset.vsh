// Front-end models whose texture coordinates are scaled and moved (gUVScaleOffset: scale in x and y, then
// the offset), placed as the front end's other models are.
out vec2 vUV;

vec4 VertexMain() {
    vUV = uv * gUVScaleOffset.xy + gUVScaleOffset.zw;
    return ProjectView(vec4(WorldTransform(0, vec4(position, 1.0)), 1.0));
}

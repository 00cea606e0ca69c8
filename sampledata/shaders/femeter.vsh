// The front end's fill meters: the quad's texture coordinates scaled to the filled window and moved to
// where the window starts (gUV0Scale and gUV0Offset, x and y), placed as the front end's other models are.
out vec2 vUV;

vec4 VertexMain() {
    vUV = uv * gUV0Scale.xy + gUV0Offset.xy;
    return ProjectView(vec4(WorldTransform(0, vec4(position, 1.0)), 1.0));
}

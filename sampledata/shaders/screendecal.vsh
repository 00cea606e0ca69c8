// A splat on the lens: the unit quad placed before the camera by its world matrix.
out vec2 vUV;

vec4 VertexMain() {
    vUV = uv;
    return ProjectView(vec4(WorldTransform(0, vec4(position, 1.0)), 1.0));
}

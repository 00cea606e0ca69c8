// Front-end and marker models of the dynamic renderer: a position placed by the world matrix and one
// texture coordinate pair.
out vec2 vUV;

vec4 VertexMain() {
    vUV = uv;
    return ProjectView(vec4(WorldTransform(0, vec4(position, 1.0)), 1.0));
}

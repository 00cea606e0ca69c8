// Debug lines and coloured primitives: the vertex colour through the world matrix and the camera.
out vec4 vColour;

vec4 VertexMain() {
    vColour = colour;
    return ProjectView(vec4(WorldTransform(0, vec4(position, 1.0)), 1.0));
}

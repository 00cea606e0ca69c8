// Decal quads: a placed position, the vertex colour (its alpha carries the decal's fade) and the decal
// texture's coordinates.
out vec2 vUV;
out vec4 vColour;

vec4 VertexMain() {
    vUV = uv;
    vColour = colour;
    return ProjectView(vec4(WorldTransform(0, vec4(position, 1.0)), 1.0));
}

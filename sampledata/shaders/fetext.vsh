// Text glyph quads: a position, the glyph colour and its place in the font texture.
out vec4 vColour;
out vec2 vUV;

vec4 VertexMain() {
    vColour = colour;
    vUV = uv;
    return ProjectView(vec4(WorldTransform(0, vec4(position, 1.0)), 1.0));
}

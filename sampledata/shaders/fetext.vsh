// Text glyph quads: a position in fractions of the render target (x right, y down) and the glyph's
// place in the font texture.
out vec2 vUV;

vec4 VertexMain() {
    vUV = uv;
    return vec4(2.0 * position.x - 1.0, 1.0 - 2.0 * position.y, position.z, 1.0);
}

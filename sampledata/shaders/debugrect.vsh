// Screen rectangles: the unit quad's corner placed at gUVOffset01 (left, top, width, height in fractions of
// the target), the corner itself the texture coordinate.
out vec2 vUV;

vec4 VertexMain() {
    vUV = position.xy;
    vec2 place = gUVOffset01.xy + position.xy * gUVOffset01.zw;
    return vec4(2.0 * place.x - 1.0, 1.0 - 2.0 * place.y, 0.0, 1.0);
}

// Chart bars: quad i of the batch reads its bar (left, top, width, height in fractions of the target) from
// the world matrix registers, one register a bar.
vec4 VertexMain() {
    vec4 bar = gVertexFloatRegisters[8 + int(position.z)];
    vec2 place = bar.xy + position.xy * bar.zw;
    return vec4(2.0 * place.x - 1.0, 1.0 - 2.0 * place.y, 0.0, 1.0);
}

// The shadow atlas's debug display: the overlay quad's corners are fractions of the screen (x to the
// right, y down), placed by the world matrix; no camera takes part.
out vec2 vUV;

vec4 VertexMain() {
    vUV = uv;
    vec3 place = WorldTransform(0, vec4(position, 1.0));
    return vec4(2.0 * place.x - 1.0, 1.0 - 2.0 * place.y, 0.0, 1.0);
}

// The full-screen quad of a pass whose pixel does not depend on where it lies (the particle shadow's
// single texel): its corners are already in clip space and cover the target as they are, so it needs
// no half-pixel offset, which such a pass does not set.
out vec2 vUV;

vec4 VertexMain() {
    vUV = uv;
    return vec4(position, 1.0);
}

// The post-processing passes' full-screen quad: its corners are already in clip space. The half-pixel
// offset of the pass's target puts each output pixel's centre on the matching input texel's centre.
out vec2 vUV;

vec4 VertexMain() {
    vUV = uv;
    return vec4(position.xy + gHalfPixelOffset.xy, position.z, 1.0);
}

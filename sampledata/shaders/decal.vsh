// World decals: the ring's vertices are already placed in the world and pushed off their surface; the
// decal texture's coordinates pass through.
out vec2 vUV;

vec4 VertexMain() {
    vUV = uv;
    return ProjectView(vec4(position, 1.0));
}

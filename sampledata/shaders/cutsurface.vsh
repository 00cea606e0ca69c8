// The quad that closes a cut: the unit square spread over the cut's plane from its centre, by the up
// hint (register 0, with the texture's wrap count in w) and the side (register 1), both already scaled
// by the cut's size.
out vec2 vUV;
out float vFacing;

vec4 VertexMain() {
    vec3 local = gPositionCenter.xyz + gRightUpUVWrap(1).xyz * position.x + gRightUpUVWrap(0).xyz * position.y;
    vUV = uv * max(gRightUpUVWrap(0).w, 1.0);
    vFacing = 0.75 + 0.25 * abs(gSurfaceNormal.y);
    return ProjectView(vec4(WorldTransform(0, vec4(local, 1.0)), 1.0));
}

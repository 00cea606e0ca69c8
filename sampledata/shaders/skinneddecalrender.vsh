// A skinned model unwrapped into its texture space: each vertex lands where its texture coordinate
// lies in the layer target (rows top-first), carrying where the projection puts its skinned world
// position. The material's constants keep the plain pass's registers (declared, not read), so the
// projection written here never lands where the surface pass reads a constant nobody pushed.
out vec4 vProjected;

vec3 Skin(vec4 position) {
    return WorldTransform(int(indices.x), position) * weights.x + WorldTransform(int(indices.y), position) * weights.y +
           WorldTransform(int(indices.z), position) * weights.z + WorldTransform(int(indices.w), position) * weights.w;
}

vec4 VertexMain() {
    vec4 world = vec4(Skin(vec4(position, 1.0)), 1.0);
    vProjected = vec4(dot(world, gDecalProjectionMatrix(0)), dot(world, gDecalProjectionMatrix(1)),
                      dot(world, gDecalProjectionMatrix(2)), dot(world, gDecalProjectionMatrix(3)));
    return vec4(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0, 0.0, 1.0);
}

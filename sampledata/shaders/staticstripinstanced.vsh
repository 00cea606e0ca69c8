// Instanced model strips: node matrix 0 places the vertex in the model, each instance's matrix (stream 1,
// rows as the archive stores them) in the world; the instance's colour tints it and its pair shifts the UVs.
out vec2 vUV;
out vec4 vTint;

vec4 VertexMain() {
    vec3 local = WorldTransform(0, vec4(position, 1.0));
    vec3 world = local.x * row0.xyz + local.y * row1.xyz + local.z * row2.xyz + row3.xyz;
    vUV = uv + gUVOffset01.xy + uvShift;
    vTint = tint;
    return ProjectView(vec4(world, 1.0));
}

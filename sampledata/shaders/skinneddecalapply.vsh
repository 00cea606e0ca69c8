// A skinned strip with its layer over it: the diffuse coordinates take the material's offset, the layer's
// are the plain first set the texture-space pass drew the layer in.
out vec2 vUV;
out vec2 vLayerUV;
out vec4 vTint;

vec3 Skin(vec4 position) {
    return WorldTransform(int(indices.x), position) * weights.x + WorldTransform(int(indices.y), position) * weights.y +
           WorldTransform(int(indices.z), position) * weights.z + WorldTransform(int(indices.w), position) * weights.w;
}

vec4 VertexMain() {
    vUV = uv + gUVOffset01.xy;
    vLayerUV = uv;
    vTint = vec4(1.0);
    return ProjectView(vec4(Skin(vec4(position, 1.0)), 1.0));
}

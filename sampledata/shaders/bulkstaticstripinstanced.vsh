// Instanced bulk strips: each instance's element (stream 1, 80 bytes) holds its pose matrix as three rows
// and its point light (position, the two distances, colour; zeros without one), which brightens the
// vertices within its reach.
out vec2 vUV;
out vec4 vTint;

vec4 VertexMain() {
    vec4 local = vec4(position, 1.0);
    vec3 world = vec3(dot(local, row0), dot(local, row1), dot(local, row2));
    float reach = max(lightFar - lightNear, 0.0001);
    float falloff = clamp((lightFar - distance(world, lightPosition)) / reach, 0.0, 1.0);
    vUV = uv + gUVOffset01.xy;
    vTint = vec4(vec3(1.0) + lightColour * falloff, 1.0);
    return ProjectView(vec4(world, 1.0));
}

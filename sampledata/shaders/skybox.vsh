// The sky dome around the camera: node matrix 0 carries it with the camera, its local position is the
// direction seen, and it lies on the far plane so that everything drawn nearer hides it and no far
// distance cuts it off.
out vec3 vDirection;
out vec2 vUV;

vec4 VertexMain() {
    vDirection = position;
    vUV = uv;
    vec4 p = ProjectView(vec4(WorldTransform(0, vec4(position, 1.0)), 1.0));
    p.z = p.w * 0.99999;
    return p;
}

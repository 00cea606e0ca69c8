// Geometry the CPU has already skinned, drawn into the velocity target: its clip position now and the
// one the previous frame's world, view and projection gave it.
out vec4 vNow;
out vec4 vBefore;

vec4 VertexMain() {
    vec4 now = ProjectView(vec4(WorldTransform(0, vec4(position, 1.0)), 1.0));
    vec4 point = vec4(position, 1.0);
    vBefore = vec4(dot(gPreviousWorldViewProjection(0), point), dot(gPreviousWorldViewProjection(1), point),
                   dot(gPreviousWorldViewProjection(2), point), dot(gPreviousWorldViewProjection(3), point));
    vNow = now;
    return now;
}

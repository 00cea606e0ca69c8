// A light probe's debug sphere: each point of the sphere shows the irradiance its own SH matrices give
// along the sphere's normal there (the point's direction from the sphere's centre). Of the debug set's
// sphere registers only the centre is read.
out vec4 vColour;

float Irradiance(int channel, vec4 n) {
    int first = 4 * channel;
    return dot(n, vec4(dot(n, gSHMatrices(first)), dot(n, gSHMatrices(first + 1)), dot(n, gSHMatrices(first + 2)),
                       dot(n, gSHMatrices(first + 3))));
}

vec4 VertexMain() {
    vec3 world = WorldTransform(0, vec4(position, 1.0));
    vec3 n = world - gSHDebugSphereCenter.xyz;
    n = dot(n, n) > 0.0 ? normalize(n) : vec3(0.0, 1.0, 0.0);
    vec4 n4 = vec4(n, 1.0);
    vColour = vec4(max(vec3(Irradiance(0, n4), Irradiance(1, n4), Irradiance(2, n4)), vec3(0.0)), 1.0);
    return ProjectView(vec4(world, 1.0));
}

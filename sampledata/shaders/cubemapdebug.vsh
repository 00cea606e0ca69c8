// A cube map face in a screen rectangle: the unit quad's corner placed at gUVOffset01 (left, top, width,
// height in fractions of the target); the pushed texture transform (a register a row) takes the corner
// (u, v, 1, 1) to the homogeneous direction the face is sampled along.
out vec3 vDirection;

vec4 VertexMain() {
    vec4 corner = vec4(position.xy, 1.0, 1.0);
    vec4 direction = vec4(dot(gMirrorTexCoordMatrix(0), corner), dot(gMirrorTexCoordMatrix(1), corner),
                          dot(gMirrorTexCoordMatrix(2), corner), dot(gMirrorTexCoordMatrix(3), corner));
    vDirection = direction.xyz / direction.w;
    vec2 place = gUVOffset01.xy + position.xy * gUVOffset01.zw;
    return vec4(2.0 * place.x - 1.0, 1.0 - 2.0 * place.y, 0.0, 1.0);
}

// Untextured, uncoloured geometry: positions only.
vec4 VertexMain() { return ProjectView(vec4(WorldTransform(0, vec4(position, 1.0)), 1.0)); }

// The navigation mesh's least form: an empty store, no polyhedron anywhere.
#include "source/common/ai/pathfinding/navmesh.h"

int32_t cNavMesh::FindPolyhedron(const COORD3& point, uint8_t mask, bool nearest, float heightLimit) const {
    (void)point;
    (void)mask;
    (void)nearest;
    (void)heightLimit;
    // The mesh loader of the navigation mesh fills the store; an empty one holds no polyhedron.
    return NO_POLYHEDRON;
}

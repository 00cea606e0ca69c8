// The level's navigation mesh: the walkable polyhedra the NPCs' paths run over and the survivors are
// put back on. This least form holds an empty store; the mesh loader and its searches grow it here.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cNavMesh {
public:
    static constexpr int32_t MAX_VERTICES = 4000;
    static constexpr int32_t NO_POLYHEDRON = -1;

    cNavMesh() { Clear(); }

    // The vertex store emptied and the search grid initialised.
    void Clear() { mNumVertices = 0; }
    int32_t GetNumVertices() const { return mNumVertices; }

    // The polyhedron holding the point under the navigation mask, the nearest one when asked, within
    // the height limit; NO_POLYHEDRON while no mesh is loaded (the navigation mesh loader answers it).
    int32_t FindPolyhedron(const COORD3& point, uint8_t mask, bool nearest, float heightLimit) const;

    // The mesh's debug drawing of the chosen mode; nothing until the mesh has polyhedra.
    void DebugDisplay(int32_t mode) const { (void)mode; }

private:
    int32_t mNumVertices = 0;
};

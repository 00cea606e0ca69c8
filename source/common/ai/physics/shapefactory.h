// The shape records of the physics world: one cached kit shape each, with the material table the
// world queries read for the sub-shape a query hit.
#pragma once

#include <cstdint>

namespace physics {
class cShape;
}

struct tCollisionShape {
    int32_t mKind = 0;
    uint32_t mName = 0;
    physics::cShape* mShape = nullptr;
    int32_t mCount = 0;
    // One material id per mesh triangle, or none. The table keeps its length: a key past it names
    // no material rather than memory beyond the table.
    const uint32_t* mMaterials = nullptr;
    int32_t mMaterialCount = 0;
    int32_t mRefCount = 0;
};

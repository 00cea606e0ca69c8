// The shape factory: turns shape descriptions into kit shapes and caches them by name, so that every
// object naming the same shape shares one kit shape. The world physics manager owns one.
#pragma once

#include <cstdint>
#include <vector>

#include "library/systemlib/common/math.h"
#include "library/systemlib/templates/factory.h"

namespace physics {
class cShape;
}

// The cached record kinds.
enum : int32_t {
    SHAPE_RECORD_MESH = 0,
    SHAPE_RECORD_BOX = 1,
    SHAPE_RECORD_HULL = 3,
    SHAPE_RECORD_CAPSULE = 10,
    SHAPE_RECORD_SPHERE = 11,
    SHAPE_RECORD_LIST = 13,
};

struct tCollisionMeshDesc {
    int32_t mVertexCount = 0;
    int32_t mTriangleCount = 0;
    const float* mVertices = nullptr;
    const void* mIndices = nullptr;
    int32_t mIndexSize = 4;  // 1, 2 or 4 bytes; 0 means 4
    // One material id per triangle; the table carries its length so that it can be checked.
    const uint32_t* mMaterials = nullptr;
    int32_t mMaterialCount = 0;
    const void* mMoppCode = nullptr;
    int32_t mMoppSize = 0;
    uint32_t mFlags = 0;
    const COORD3* mSurfaceVelocity = nullptr;
};

struct tCollisionShape {
    int32_t mKind = 0;
    uint32_t mName = 0;
    physics::cShape* mShape = nullptr;
    int32_t mCount = 0;
    // One material id per mesh triangle, or none. The table keeps its length: a key past it names
    // no material rather than memory beyond the table.
    const uint32_t* mMaterials = nullptr;
    int32_t mMaterialCount = 0;
    const void* mMoppCode = nullptr;
    int32_t mRefCount = 0;
    float mRadius = 0.0f;
    COORD3 mSurfaceVelocity{0.0f, 0.0f, 0.0f};
    // A mesh record keeps a copy of the mesh it was built from (the zone's or model's own data goes
    // once loaded), read by the decals projected onto it: mMesh points into the copy.
    tCollisionMeshDesc mMesh;
    std::vector<float> mMeshVertices;
    std::vector<uint32_t> mMeshIndices;
    bool mHasMesh = false;

    // The material of one sub-shape key: a key below 0 or past the table has none.
    bool MaterialAt(int32_t key, uint32_t& material) const {
        if (!mMaterials || key < 0 || key >= mMaterialCount) return false;
        material = mMaterials[key];
        return true;
    }
};

struct tCollisionHullDesc {
    int32_t mVertexCount = 0;
    int32_t mPlaneCount = 0;
    const float* mVertices = nullptr;
    const float* mPlanes = nullptr;
};

struct tCollisionWeldingDesc {
    const uint16_t* mCodes = nullptr;
    int32_t mCount = 0;
    int32_t mType = 0;
};

// The shape description kinds.
enum : int32_t {
    SHAPE_DESC_MESH = 0,
    SHAPE_DESC_BOX = 1,
    SHAPE_DESC_POINT_BOX = 2,
    SHAPE_DESC_HULL = 3,
    SHAPE_DESC_PROXY_DEFAULT = 4,
    SHAPE_DESC_PROXY_FREEFALL = 5,
    SHAPE_DESC_PROXY_FREEFALL3 = 6,
    SHAPE_DESC_PROXY_JUMP = 7,
    SHAPE_DESC_PROXY_CROUCH = 8,
    SHAPE_DESC_BOX2 = 9,
    SHAPE_DESC_CAPSULE = 10,
    SHAPE_DESC_SPHERE = 11,
    SHAPE_DESC_ZOMBIE = 12,
    SHAPE_DESC_LIST = 13,
    SHAPE_DESC_QUADRUPED = 14,
    SHAPE_DESC_SHOULDER = 15,
    SHAPE_DESC_TWELVE_POINT = 16,
    SHAPE_DESC_DROPKICK = 17,
    SHAPE_DESC_PROXY_FREEFALL2 = 18,
    SHAPE_DESC_PARTNER = 19,
    SHAPE_DESC_GRAPPLE = 20,
    SHAPE_DESC_NONE = 21,
};

struct tCollisionShapeDesc {
    int32_t mKind = SHAPE_DESC_NONE;
    const tCollisionMeshDesc* mMesh = nullptr;
    const tCollisionHullDesc* mHull = nullptr;
    tCollisionWeldingDesc mWelding;
    uint32_t mUserValue = 0;
    // Box half extents; or the sphere radius in the first; or width, height and depth of an elliptical proxy.
    float mSize[3] = {0.0f, 0.0f, 0.0f};
    float mCapsuleRadius = 0.0f;
    float mCapsuleHeight = 0.0f;
    COORD3 mCapsuleAxis{0.0f, 0.0f, 0.0f};
    COORD3 mProxyBase{0.0f, 0.0f, 0.0f};
    float mProxyHeight = 0.0f;
    float mProxyRadius = 0.0f;
};

class cShapeFactory {
public:
    static constexpr int32_t MAX_RECORDS = 1024;
    static constexpr int32_t MAX_LIST_CHILDREN = 64;
    static constexpr float CONVEX_RADIUS = 0.005f;

    cShapeFactory() = default;
    ~cShapeFactory();
    cShapeFactory(const cShapeFactory&) = delete;
    cShapeFactory& operator=(const cShapeFactory&) = delete;

    // Takes the record pool from the physics memory pool; again after it was emptied.
    bool Init();
    // The cached record of the name, one more user on it; or a new record built from the description.
    tCollisionShape* CreateShape(uint32_t name, const tCollisionShapeDesc& description);
    tCollisionShape* CreateListShape(uint32_t name, const tCollisionShapeDesc* descriptions, int32_t count);
    // One user fewer; the record while it lives, null once freed or when no record has the name.
    tCollisionShape* ReleaseShape(uint32_t name);
    void FreeRecord(tCollisionShape* record);
    tCollisionShape* Find(uint32_t name) const;
    int32_t GetCount() const { return mCount; }

    // The kit shape of a description, uncached; null when the description builds nothing.
    static physics::cShape* BuildShape(const tCollisionShapeDesc& description, tCollisionShape& record);

private:
    tCollisionShape* Store(uint32_t name, int32_t kind, physics::cShape* shape, const tCollisionShape& built);

    tCollisionShape* mRecords[MAX_RECORDS] = {};
    int32_t mCount = 0;
    cFactory<tCollisionShape> mPool{"tCollisionShape"};
};

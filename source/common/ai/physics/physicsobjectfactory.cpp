// The physics object factory: live objects, their kit bodies and their shape records.
#include "source/common/ai/physics/physicsobjectfactory.h"

#include "library/physicslib/common/collisiongroupmanager.h"
#include "library/physicslib/common/physicslib.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "source/common/ai/physics/shapefactory.h"

namespace {
struct tQueryFilter {
    uint32_t mType;
    uint32_t mMask;
};
constexpr tQueryFilter QUERY_FILTERS[QUERY_FILTER_COUNT] = {
    {0x400, 0x503},        {0x400000, 0x400003}, {0x80, 0x41},       {0x800, 0x135B},    {0x80, 0x30115B},
    {0x200000, 0x30115B},  {0x4000, 0x10014B},   {16, 0x288DB3E},    {16, 0x1119},       {8, 0x141},
    {8, 0x10041},          {8, 0xB00345},        {0x400, 0x41},      {16, 0x115B},       {16, 0x41},
    {0x8000, 0x111B},      {0x10000, 0x101B},    {0x8000, 0x453},    {8, 0x100},         {8, 0x143},
    {8, 0x1100},           {16, 0x153},          {0x2000, 0x135B},   {0x800000, 0x13CDBFB},
    {0x1000000, 0x10030B}, {0x2000000, 0x11},    {0x80, 0x10114B},   {8, 0x43},          {16, 16},
    {8, 0x41},
};
}  // namespace

cPhysicsObjectFactory::cPhysicsObjectFactory() {
    for (int32_t i = 0; i < QUERY_FILTER_COUNT; ++i)
        mQueryFilters[i] = cPhysicsObject(QUERY_FILTERS[i].mType, QUERY_FILTERS[i].mMask, 0);
}

uint32_t cPhysicsObjectFactory::StaticMask(uint32_t meshFlags) {
    uint32_t mask = 0;
    if (meshFlags & 1) mask = 0x288DB3C;
    if (meshFlags & 0x20) mask += 2;
    if (meshFlags & 2) mask += 0x400;
    if (meshFlags & 4) mask += 0x10000;
    if (meshFlags & 8) mask += 0x1200080;
    return mask;
}

int32_t cPhysicsObjectFactory::CollisionQuality(int32_t kind) {
    switch (kind) {
        case 1: return 3;
        case 2: return 9;
        case 3: return 6;
        default: return 4;
    }
}

cPhysicsObject* cPhysicsObjectFactory::AddObject(uint32_t type, uint32_t mask) {
    if (mCount >= MAX_OBJECTS) {
        dbAssert(0 && "No more slot to allocate! Increase the max count!");
        return nullptr;
    }
    auto* object = new (MAP_PHYSICS, 0, MEM_PERM) cPhysicsObject(type, mask, 0);
    mObjects[mCount++] = object;
    return object;
}

cPhysicsObject* cPhysicsObjectFactory::CreateStaticObject(uint32_t shapeName, const tCollisionShapeDesc& description) {
    tCollisionShape* record = mShapeFactory ? mShapeFactory->CreateShape(shapeName, description) : nullptr;
    if (!record) return nullptr;
    const uint32_t mask = description.mMesh ? StaticMask(description.mMesh->mFlags) : 0;
    cPhysicsObject* object = AddObject(TYPE_STATIC, mask);
    if (!object) {
        mShapeFactory->ReleaseShape(shapeName);
        return nullptr;
    }
    if (gLibPhysics && gLibPhysics->IsSetUp())
        gLibPhysics->CreateRigidBody(record->mShape, COORD3(0.0f, 0.0f, 0.0f), QUAT{}, MOTION_FIXED, 0.0f, object, true,
                                     false);
    object->AddValue(shapeName);
    object->mShapeRecord = record;
    return object;
}

cPhysicsObjectFactory::~cPhysicsObjectFactory() {
    while (mCount > 0) ReleaseObject(mObjects[mCount - 1], true);
}

cPhysicsObject* cPhysicsObjectFactory::CreateDynamicObject(uint32_t shapeName, const tCollisionDescription& description,
                                                           bool deferred) {
    const uint32_t mask = description.mFixed ? MASK_DYNAMIC_PROP : description.mMask;
    cPhysicsObject* object = AddObject(TYPE_DYNAMIC_PROP, mask);
    if (!object) return nullptr;
    auto* record = description.mShapeType == COLLISION_SHAPE_DEFINITION
                       ? static_cast<const tCollisionShape*>(description.mSource)
                       : nullptr;
    physics::cShape* shape = record ? record->mShape : nullptr;
    if (shape && gLibPhysics && gLibPhysics->IsSetUp()) {
        const eMotionType motion = description.mFixed ? MOTION_FIXED : description.mMotionType;
        gLibPhysics->CreateRigidBody(shape, description.mPosition, description.mRotation, motion, description.mMass,
                                     object, true, deferred);
    }
    object->AddValue(shapeName);
    if (record) {
        // The definition keeps the record; the count says how many objects still stand on it.
        ++const_cast<tCollisionShape*>(record)->mRefCount;
        object->mShapeRecord = const_cast<tCollisionShape*>(record);
    }
    return object;
}

bool cPhysicsObjectFactory::IsLive(const cPhysicsObject* object) const {
    for (int32_t i = 0; i < mCount; ++i)
        if (mObjects[i] == object) return true;
    return false;
}

void cPhysicsObjectFactory::ReleaseObject(cPhysicsObject* object, bool inWorld) {
    if (object == nullptr) return;
    int32_t index = -1;
    for (int32_t i = 0; i < mCount && index < 0; ++i)
        if (mObjects[i] == object) index = i;
    if (index < 0) {
        dbAssert(0 && "cPhysicsObjectFactory::ReleaseObject of an object it did not make");
        return;
    }
    if (gCollisionGroupManager) gCollisionGroupManager->Release(object);
    if (auto* record = static_cast<tCollisionShape*>(object->mShapeRecord)) {
        // A cached shape goes back by name, freed with its last user; a definition's own record only
        // counts its users.
        const uint32_t name = object->GetValueCount() > 0 ? *object->GetValue(0) : 0;
        if (mShapeFactory && mShapeFactory->Find(name) == record) mShapeFactory->ReleaseShape(name);
        else --record->mRefCount;
    }
    if (object->mEntity && gLibPhysics) gLibPhysics->ReleaseEntity(object, inWorld);
    mObjects[index] = mObjects[--mCount];
    mObjects[mCount] = nullptr;
    delete object;
}

// The physics object factory: live objects, their kit bodies and their shape records.
#include "source/common/ai/physics/physicsobjectfactory.h"

#include "library/physicslib/common/collisiongroupmanager.h"
#include "library/physicslib/common/physicslib.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "source/common/ai/physics/shapefactory.h"

cPhysicsObjectFactory::~cPhysicsObjectFactory() {
    while (mCount > 0) ReleaseObject(mObjects[mCount - 1], true);
}

cPhysicsObject* cPhysicsObjectFactory::CreateDynamicObject(uint32_t shapeName, const tCollisionDescription& description,
                                                           bool deferred) {
    if (mCount >= MAX_OBJECTS) {
        dbAssert(0 && "No more slot to allocate! Increase the max count!");
        return nullptr;
    }
    const uint32_t mask = description.mFixed ? MASK_DYNAMIC_PROP : description.mMask;
    auto* object = new (MAP_PHYSICS, 0, MEM_PERM) cPhysicsObject(TYPE_DYNAMIC_PROP, mask, 0);
    mObjects[mCount++] = object;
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
    if (auto* record = static_cast<tCollisionShape*>(object->mShapeRecord)) --record->mRefCount;
    if (object->mEntity && gLibPhysics) gLibPhysics->ReleaseEntity(object, inWorld);
    mObjects[index] = mObjects[--mCount];
    mObjects[mCount] = nullptr;
    delete object;
}

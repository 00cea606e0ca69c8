// Scene objects register with their scene for life.
#include "source/common/core/sceneobject.h"

#include "library/systemlib/common/debug.h"
#include "source/common/core/scene.h"

namespace {
// Ties each object to its scene from constructor to destructor, and links objects to one another
// by kind and serial instead of by pointer. Following a link walks the scene's list of that kind,
// so a target that has been destroyed is simply not found. Serials start at 1, which leaves 0 free
// to mean no link.
uint64_t gNextSerial = 1;
}

cSceneObject::cSceneObject(cSceneBase* scene, int32_t kind) : mScene(scene), mKind(kind), mSerial(gNextSerial++) {
    // The defaults are in place before the scene is handed the object.
    cSceneObject::Reset();
    if (mScene) mRegistration = mScene->RegisterObject(this);
}

cSceneObject::~cSceneObject() {
    // The link is dropped while the scene can still be searched, so the attached object gets its
    // mark cleared.
    Attach(nullptr);
    if (mScene) mScene->UnregisterObject(this);
}

void cSceneObject::Attach(cSceneObject* object) {
    // The old target is looked up before the kind and serial that find it are overwritten.
    // Attaching the same object again leaves its mark alone.
    if (cSceneObject* previous = GetAttachedObject(); previous != nullptr && previous != object) previous->mAttached = 0;
    mAttachedKind = object != nullptr ? object->GetKind() : 0;
    mAttachedSerial = object != nullptr ? object->GetSerial() : 0;
    if (object != nullptr) object->mAttached = 1;
}

cSceneObject* cSceneObject::GetAttachedObject() const {
    if (mAttachedSerial == 0 || mScene == nullptr) return nullptr;
    for (cSceneObject* object = mScene->GetFirstObject(mAttachedKind); object != nullptr; object = object->mNextInScene)
        if (object->GetSerial() == mAttachedSerial) return object;
    return nullptr;
}

void cSceneObject::Reset() {
    mFlag = 1;
    for (tSceneTransformRecord& record : mRecords) record = tSceneTransformRecord{};
    mBasis[0] = COORD3(1.0f, 0.0f, 0.0f);
    mBasis[1] = COORD3(0.0f, 1.0f, 0.0f);
    mBasis[2] = COORD3(0.0f, 0.0f, 1.0f);
    mAuxVector = mBoundsCentre = mBoundsExtents = COORD3(0.0f, 0.0f, 0.0f);
}

void cSceneObject::SetPosition(const COORD3& position) {
    if (!position.IsValid()) {
        dbAssert(0 && "bad param, this will lead to crashes");
        return;
    }
    mRecords[0].mPosition = position;
    mRecords[0].mFlag = 1;
}

MATRIX44 cSceneObject::GetTransform() const {
    const tSceneTransformRecord& record = mRecords[0];
    // The stored axis need not have unit length, as it is normalised before the rotation is built.
    COORD3 axis = COORD3::SafeNormalize(record.mAxis);
    MATRIX44 rotation = MatrixFromAxisAngle(axis, record.mAngle);
    MATRIX44 scale = MATRIX44::MakeScale(record.mScale);
    MATRIX44 scaled;
    MATRIX44::Multiply(rotation, scale, scaled);
    MATRIX44 translation = MATRIX44::MakeTranslation(record.mPosition);
    MATRIX44 transform;
    MATRIX44::Multiply(translation, scaled, transform);
    return transform;
}

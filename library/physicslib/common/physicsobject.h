// The game's handle on one body of the physics kit: its collision identity (type bit, mask, group bits),
// guarded setters and the body operations game code may use. Subclasses answer their kind queries.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

namespace physics {
class cBody;
enum class eMotion : uint8_t;
}  // namespace physics
class cCollisionVetoHook;

enum eMotionType : int32_t {
    MOTION_INVALID = 0,
    MOTION_DYNAMIC = 1,
    MOTION_KEYFRAMED = 4,
    MOTION_FIXED = 5,
};

// The kit's motion for a game motion type: invalid is fixed, and every unnamed kind is dynamic.
physics::eMotion ToKitMotion(eMotionType type);

class cPhysicsObject {
public:
    cPhysicsObject() = default;
    cPhysicsObject(uint32_t type, uint32_t mask, uint32_t groupBits)
        : mType(type), mMask(mask), mGroupBits(groupBits) {}
    cPhysicsObject(const cPhysicsObject&) = default;
    cPhysicsObject& operator=(const cPhysicsObject&) = default;
    virtual ~cPhysicsObject() = default;

    virtual cPhysicsObject* AsKind1() { return nullptr; }
    virtual cPhysicsObject* AsKind2() { return nullptr; }
    virtual cPhysicsObject* AsKind3() { return nullptr; }
    virtual cPhysicsObject* AsKind4() { return nullptr; }
    virtual cPhysicsObject* AsKind5() { return nullptr; }
    virtual cPhysicsObject* AsKind6() { return nullptr; }
    virtual cPhysicsObject* AsKind7() { return nullptr; }
    virtual cPhysicsObject* AsKind8() { return nullptr; }
    virtual cPhysicsObject* AsKind9() { return nullptr; }
    virtual cPhysicsObject* AsKind10() { return nullptr; }
    virtual cPhysicsObject* AsKind11() { return nullptr; }
    virtual cCollisionVetoHook* GetVetoHook() { return nullptr; }
    virtual physics::cBody* GetRigidBody() const { return mEntity; }
    virtual physics::cBody* GetEntity() const { return mEntity; }
    // Re-evaluates the body's pairs when it is in the world; the kit makes no difference between
    // entity pairs only and a full check.
    virtual void UpdateCollisionFilter(bool entityPairsOnly);
    virtual void SetTransform(const MATRIX44& matrix);
    virtual void GetTransform(MATRIX44& matrix) const;
    // The four setters refuse values that are not finite and leave the body as it was.
    virtual void SetPosition(const COORD3& position);
    virtual void SetRotation(const QUAT& rotation);
    virtual void SetLinearVelocity(const COORD3& velocity);
    virtual void SetAngularVelocity(const COORD3& velocity);
    virtual COORD3 GetPosition() const;
    virtual QUAT GetRotation() const;
    virtual COORD3 GetLinearVelocity() const;
    virtual COORD3 GetAngularVelocity() const;
    virtual void ApplyLinearImpulse(const COORD3& impulse);
    virtual void SetOwner(void* owner) { mOwner = owner; }
    virtual void AddValue(uint32_t value);
    virtual uint32_t* GetValue(int32_t index);
    // Hits on an object that answers true are ignored when actors are put down on the floor.
    virtual bool IsSkippedByPlacement() const { return mSkippedByPlacement; }

    void SetMotionType(eMotionType type);
    void RestoreMotionType();
    eMotionType GetMotionType() const;
    float GetMass() const;
    void SetMass(float mass);
    void ApplyHardKeyFrame(const COORD3& position, const QUAT& rotation, float inverseTime);
    int32_t GetValueCount() const { return mValueCount; }

    int32_t mId = -2;
    physics::cBody* mEntity = nullptr;
    uint32_t mType = 0;
    uint32_t mMask = 0;
    uint32_t mGroupBits = 0;
    void* mOwner = nullptr;
    void* mShapeRecord = nullptr;
    uint32_t mValues[1];
    int32_t mValueCount = 0;
    bool mSkippedByPlacement = false;
};

// The body's pose as the kit keeps it: an axis and angle from the matrix's rotation, so that a
// degenerate matrix still gives a valid rotation.
struct tKitTransform {
    COORD3 mTranslation;
    QUAT mRotation;
};
void MatrixToKitTransform(const MATRIX44& matrix, tKitTransform& out);
void KitTransformToMatrix(const tKitTransform& transform, MATRIX44& out);

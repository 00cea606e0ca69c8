// The game's handle on one body of the physics kit: its collision identity (type bit, mask, group bits),
// guarded setters and the body operations game code may use. Subclasses answer their kind queries.
#pragma once

#include <cstdint>
#include <vector>

#include "library/systemlib/common/math.h"

namespace physics {
class cBody;
class cPhantom;
enum class eMotion : uint8_t;
}  // namespace physics
class cCollisionVetoHook;

enum eMotionType : int32_t {
    MOTION_INVALID = 0,
    MOTION_DYNAMIC = 1,
    MOTION_SPHERE_INERTIA = 2,  // dynamic, its inertia that of a sphere
    MOTION_KEYFRAMED = 4,
    MOTION_FIXED = 5,
};

// A box with its own axes: centre, rotation and half extents.
struct tOrientedBox {
    COORD3 mCenter{0.0f, 0.0f, 0.0f};
    QUAT mRotation{};
    COORD3 mHalfExtents{0.0f, 0.0f, 0.0f};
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
    // Whether sight passes through the body: a hit on it does not block a line of sight.
    virtual bool IsSeeThrough() const { return false; }
    virtual physics::cBody* GetRigidBody() const { return mEntity; }
    virtual physics::cBody* GetEntity() const { return mEntity; }
    // Re-evaluates the body's pairs when it is in the world; the kit makes no difference between
    // entity pairs only and a full check.
    virtual void UpdateCollisionFilter(bool entityPairsOnly);
    // Minimum then maximum, grown by the tolerance; zero without a body.
    virtual void GetAabb(float* out, float tolerance) const;
    virtual void GetOrientedBox(tOrientedBox& out, float tolerance) const;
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

    // Whether the body is in the kit world; false without a body.
    bool IsInWorld() const;
    void SetMotionType(eMotionType type);
    void RestoreMotionType();
    eMotionType GetMotionType() const;
    float GetMass() const;
    void SetMass(float mass);
    // Kept as the kit's 8-bit codes: the getters give back the value the code stands for.
    void SetMaxLinearVelocity(float value);
    float GetMaxLinearVelocity() const;
    void SetMaxAngularVelocity(float value);
    float GetMaxAngularVelocity() const;
    COORD3 GetCenterOfMassInWorld() const;
    void GetPointVelocity(COORD3& out, const COORD3& point) const;
    void ApplyPointImpulse(const COORD3& impulse, const COORD3& point);
    void ApplyAngularImpulse(const COORD3& impulse);
    void ApplyTorque(const COORD3& torque, float time);
    void ApplyHardKeyFrame(const COORD3& position, const QUAT& rotation, float inverseTime);
    // The kit works from the pose it last stepped to, which is where the body is between steps.
    void ApplyHardKeyFrameAsync(const COORD3& position, const QUAT& rotation, float inverseTime);
    void UpdateCollisionFilterFull();
    // The body's filter word: the object it belongs to. Another object becomes the body's owner.
    void SetCollisionFilterInfo(cPhysicsObject* object);
    cPhysicsObject* GetCollisionFilterInfo() const;
    // The body's shape is a compound or a mesh (the kit's codes 10 and 14).
    bool HasShapeType10Or14() const;
    // Whether an object of either type, moving faster than 0.8333, will pass within reach of this one
    // in the time; false without a body in the world.
    bool IsApproachedBy(const uint32_t* typeA, const uint32_t* typeB, const float* time, const float* reach);
    int32_t GetValueCount() const { return mValueCount; }
    // The position in the mapped-shape list of the shape the key names (its index in the shape-key
    // list); -1 when the key is not listed or its shape is not mapped.
    int32_t FindMappedShape(int32_t shapeKey) const;
    // The bone a mapped shape stands for; -1 for none or a position outside the list.
    int32_t GetMappedShapeBone(int32_t position) const;

    int32_t mId = -2;
    physics::cBody* mEntity = nullptr;
    uint32_t mType = 0;
    uint32_t mMask = 0;
    uint32_t mGroupBits = 0;
    void* mOwner = nullptr;
    void* mShapeRecord = nullptr;
    uint32_t mValues[1] = {};
    int32_t mValueCount = 0;
    bool mSkippedByPlacement = false;
    // The part data the prop's game object keeps on the body: the key of the part it stands for and the
    // velocity it gives that part (a treadmill's belt).
    int32_t mPartKey = 0;
    COORD3 mPartVelocity{0.0f, 0.0f, 0.0f};
    // A compound body's shapes: the kit's key of each, the shapes mapped to bones (indices into the
    // key list) and the bone of each mapped shape.
    std::vector<int32_t> mShapeKeys;
    std::vector<int32_t> mMappedShapes;
    std::vector<int32_t> mMappedShapeBones;
};

// An overlap volume rather than a body: it has a kit phantom and no entity.
class cPhysicsPhantomObject : public cPhysicsObject {
public:
    using cPhysicsObject::cPhysicsObject;
    cPhysicsObject* AsKind4() override { return this; }
    cPhysicsObject* AsKind5() override { return this; }
    // Into the world at once, under the world lock, unless it is there already.
    virtual void AddToWorld();
    // Out of the pending phantoms and, when it is there, out of the world.
    virtual void RemoveFromWorld();
    // The box of an axis-aligned phantom; nothing without one.
    void SetAabb(const COORD3& min, const COORD3& max);

    physics::cPhantom* mPhantom = nullptr;
};

// The body's pose as the kit keeps it: an axis and angle from the matrix's rotation, so that a
// degenerate matrix still gives a valid rotation.
struct tKitTransform {
    COORD3 mTranslation;
    QUAT mRotation;
};
void MatrixToKitTransform(const MATRIX44& matrix, tKitTransform& out);
void KitTransformToMatrix(const tKitTransform& transform, MATRIX44& out);

// The physics object of a body gone limp: one kit body a ragdoll bone, joined by the ragdoll's joints,
// kept in step with the character's animation skeleton through two skeleton mappers. It drives the
// bodies towards the animated pose, or through the joints' motors, and notices when it comes to rest.
#pragma once

#include <cstdint>

#include "library/physicslib/common/physicsobject.h"
#include "library/systemlib/common/math.h"
#include "platform/physics/ragdoll.h"

class cRagdollPhysicsObject : public cPhysicsObject {
public:
    // At rest when the mean of the bodies' squared speeds is at most this.
    static constexpr float REST_SQUARED_SPEED = 1.0f / 72.0f;
    static constexpr float MIN_TIME_STEP = 1e-20f;
    static constexpr float CONSTRAINT_ALLOWED_ERROR = 0.1f;
    static constexpr float CONSTRAINT_FIX_FACTOR = 0.8f;

    // The object holds the instance but does not own it: its ragdoll info does. The mappers name the
    // animation skeleton; the instance needs one bone at least.
    cRagdollPhysicsObject(physics::cRagdollInstance* ragdoll, const physics::cSkeleton* ragdollSkeleton,
                          const physics::cSkeletonMapper* mapperToAnim, const physics::cSkeletonMapper* mapperToRagdoll,
                          uint32_t type, uint32_t mask, uint32_t groupBits);
    ~cRagdollPhysicsObject() override;
    cRagdollPhysicsObject(const cRagdollPhysicsObject&) = delete;
    cRagdollPhysicsObject& operator=(const cRagdollPhysicsObject&) = delete;

    cPhysicsObject* AsKind6() override { return this; }
    cPhysicsObject* AsKind7() override { return this; }
    cCollisionVetoHook* GetVetoHook() override;
    // Every bone body is woken and gets the impulse.
    void ApplyLinearImpulse(const COORD3& impulse) override;
    // A bone outside the ragdoll does nothing.
    virtual void ApplyPointImpulseToBone(const COORD3& impulse, const COORD3& point, int32_t bone);
    virtual void ApplyLinearImpulseToBone(const COORD3& impulse, int32_t bone);

    // Over the animation skeleton.
    int32_t GetNumBones() const;
    const char* GetBoneName(int32_t bone) const;
    int32_t FindBone(const char* name) const;
    // The ragdoll bone of an animation bone and back; -1 without one.
    int32_t MapBone(int32_t bone) const;
    int32_t MapBoneByName(const char* name) const;
    int32_t MapBoneBack(int32_t ragdollBone) const;
    // Parent and child in the ragdoll's skeleton.
    bool AreBonesAdjacent(int32_t a, int32_t b) const;
    // An animation bone's transform relative to its parent; bones outside the skeleton are ignored.
    void SetBonePose(int32_t bone, const COORD3& position, const QUAT& rotation);
    void GetBoneTransform(MATRIX44& out, int32_t bone) const;

    void Update(float timeStep, const MATRIX44& world);
    // The bodies' pose back onto the animation pose.
    void ReadPose(const MATRIX44& world);
    void AddToWorld();
    void RemoveFromWorld();
    void ResetFlags();
    bool IsAtRest() const;

    physics::cRagdollInstance* GetRagdoll() const { return mRagdoll; }
    const physics::cRagdollController& GetController() const { return mController; }

    physics::cRagdollInstance* mRagdoll;
    const physics::cSkeleton* mAnimSkeleton;
    const physics::cSkeleton* mRagdollSkeleton;
    const physics::cSkeletonMapper* mMapperToRagdoll;
    const physics::cSkeletonMapper* mMapperToAnim;
    physics::tQsTransform* mAnimPose = nullptr;
    physics::tQsTransform* mRagdollPose = nullptr;
    physics::cRagdollController mController;
    bool mConstraintsChecked = false;
    bool mMotorMode = false;
    bool mPoseInitialised = false;
    bool mAtRest = false;
    int32_t mReserved = 0;

private:
    void ControllerUpdate(float timeStep, const physics::tQsTransform& worldFromModel);
    void MotorUpdate();
};

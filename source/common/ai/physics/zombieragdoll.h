// A pooled ragdoll slot of the zombie manager: the ragdoll physics object of one kind that a zombie
// takes when it dies, is knocked down or loses a limb, with its pins (a joint to a rollable prop or
// another object, a bone held to a prop's node, a point held on a prop), its life timer and the
// fade-out that ends it.
#pragma once

#include <cstdint>

#include "library/physicslib/common/physicslib.h"
#include "library/systemlib/common/math.h"

class cBroadcastEvent;
class cDynamicProp;
class cPhysicsObject;
class cRagdollPhysicsObject;
class cScene;
class cZombieInfo;
namespace physics {
class cBody;
}
struct tRagdollInfo;

// What a ragdoll slot asks of the zombies, props, minigames and events around it. The answers given
// here are those of a world without minigames or rollable props.
class cZombieRagdollServices {
public:
    virtual ~cZombieRagdollServices() = default;
    virtual int32_t GetCurrentMiniGame() { return 11; }
    virtual bool IsMinigameArenaActive() { return false; }
    virtual bool MiniGameListsZombie(cZombieInfo* /*zombie*/) { return false; }
    virtual bool ProbeGround(cZombieInfo* /*zombie*/, bool /*flag*/) { return false; }
    virtual void Broadcast(cBroadcastEvent& /*event*/, const char* /*sourceFile*/, int32_t /*line*/) {}
    // The rollable extension of the object's dynamic prop, or null.
    virtual void* GetRollable(cPhysicsObject* /*object*/) { return nullptr; }
    virtual void OnRagdollJoinedRollable(cPhysicsObject* /*ragdoll*/, void* /*rollable*/) {}
    virtual void OnRagdollLeftRollable(cPhysicsObject* /*ragdoll*/, void* /*rollable*/) {}
    virtual void ChangeAttachedRagdolls(void* /*rollable*/, int32_t /*delta*/) {}
    virtual void PostZombieReaction(cZombieInfo* /*zombie*/, int32_t /*reaction*/) {}
    // The zombie's body takes the ragdoll's speed when it is marked for it.
    virtual void StoreRagdollSpeed(cZombieInfo* /*zombie*/, float /*speed*/) {}
    // The world matrix of one of the prop's nodes; false when the prop has no such node.
    virtual bool GetPropNodeMatrix(cDynamicProp* /*prop*/, int32_t /*node*/, MATRIX44& /*out*/) { return false; }
    // A random value in 0 to max.
    virtual float Random(float max) { return max * 0.5f; }
};
void SetZombieRagdollServices(cZombieRagdollServices* services);

// The process-wide bone table of the ragdoll parts: per kind, 64 entries of an index and its source
// (1 an animation bone, 2 a ragdoll bone standing for a "dummy01." node).
struct tRagdollBoneEntry {
    int16_t mIndex = 0;
    int16_t mSource = 0;
};
constexpr int32_t RAGDOLL_BONE_TABLE_KINDS = 9;
constexpr int32_t RAGDOLL_BONE_TABLE_ENTRIES = 64;
const tRagdollBoneEntry* GetRagdollBoneRow(int32_t kind);
uint32_t GetRagdollBoneKinds();
void ClearRagdollBoneTable();

// The root bone of a severed part kind.
int32_t RagdollPartToBone(int32_t part);

class cZombieRagdoll {
public:
    enum eState : int32_t { STATE_FREE = 1, STATE_PENDING = 2, STATE_ACTIVE = 3 };
    static constexpr float LIFE_TIME = 5.0f;
    static constexpr float MINIGAME_LIFE_TIME = 15.0f;
    static constexpr float ROLLABLE_PIN_TIME = 9.9f;
    static constexpr int32_t DEFAULT_PROP_BONE = 30;
    static constexpr int32_t DEFAULT_PROP_NODE = 1;
    static constexpr int32_t ROLLABLE_REACTION = 13;
    static constexpr float LAUNCH_MAX_VELOCITY = 12.0f;

    cZombieRagdoll(cScene* scene, int32_t part, tRagdollInfo* info, cRagdollPhysicsObject* ragdoll);
    virtual ~cZombieRagdoll() = default;
    cZombieRagdoll(const cZombieRagdoll&) = delete;
    cZombieRagdoll& operator=(const cZombieRagdoll&) = delete;

    // 5 seconds, or 15 while the minigame of type 2 or 3 runs.
    static float GetLifeTime();

    void Update(float dt);
    void Activate();
    void Release();
    void Reset();
    // The ragdoll bone's body is held on the prop's node for the time.
    void PinToPropBone(cDynamicProp* prop, float time, int32_t ragdollBone, int32_t propNode);
    void UnpinPropBone();
    // The body is held at a point of the prop's node for the time.
    void PinToPoint(cDynamicProp* prop, float time, int32_t ragdollBone, int32_t propNode, const COORD3& localPoint);
    void UnpinPoint();
    // A joint to the object, made at the next update.
    void PinWithJoint(cPhysicsObject* object, const tJointCinfo& description, float time);
    // The ragdoll bone of an animation bone or its nearest ancestor the ragdoll has, -1 when none.
    int32_t RagdollFindBone(int32_t bone) const;
    void CopyRootPose();
    void BuildBoneMap() const;

    cZombieInfo* mZombie = nullptr;
    int32_t mState = STATE_FREE;
    cRagdollPhysicsObject* mRagdoll;
    tRagdollInfo* mInfo;
    cScene* mScene;
    bool mJointPending = false;
    bool mReleased = false;
    tJointObject* mJoint = nullptr;
    tJointCinfo mJointDescription;
    cPhysicsObject* mJointObject = nullptr;
    float mPinTimer = 0.0f;
    float mLifeTimer = 0.0f;
    int32_t mPart = 0;
    cDynamicProp* mBoneProp = nullptr;
    float mBoneTimer = 0.0f;
    int32_t mBone = DEFAULT_PROP_BONE;
    int32_t mBoneNode = DEFAULT_PROP_NODE;
    physics::cBody* mBoneBody = nullptr;
    cDynamicProp* mPointProp = nullptr;
    float mPointTimer = 0.0f;
    physics::cBody* mPointBody = nullptr;
    int32_t mPointNode = 0;
    COORD3 mPointLocal{0.0f, 0.0f, 0.0f};
    MATRIX44 mPoseMatrix;
    // An animation asked for the ragdoll (it goes limp whatever the hit rules say), and the push it
    // starts with.
    bool mForced = false;
    COORD3 mLaunchVelocity{0.0f, 0.0f, 0.0f};

private:
    void UpdateJointPin(float dt);
    void End();
};

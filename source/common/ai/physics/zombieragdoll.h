// A pooled ragdoll slot of the zombie manager: the ragdoll physics object of one kind that a zombie
// takes when it dies, is knocked down or loses a limb, with its pins (a joint to a rollable prop or
// another object, a bone held to a prop's node, a point held on a prop), its life timer and the
// fade-out that ends it.
#pragma once

#include <cstdint>

#include "library/physicslib/common/physicslib.h"
#include "library/systemlib/common/math.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"

class cBroadcastEvent;
class cDynamicProp;
class cGameActor;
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
    // The audio-visual zombie reaction to a body caught by a rollable: a cry that game audio plays.
    // neutral until game audio
    virtual void PostZombieReaction(cZombieInfo* /*zombie*/, int32_t /*reaction*/) {}
    // The zombie's body takes the ragdoll's speed when it is marked for it.
    virtual void StoreRagdollSpeed(cZombieInfo* /*zombie*/, float /*speed*/) {}
    // The world matrix of one of the prop's nodes; false when the prop has no such node.
    virtual bool GetPropNodeMatrix(cDynamicProp* /*prop*/, int32_t /*node*/, MATRIX44& /*out*/) { return false; }
    // A ragdoll has started for the zombie (the AV manager's cries hear of it).
    virtual void OnRagdollStarted(cZombieInfo* /*zombie*/) {}
    // A random value in 0 to max.
    virtual float Random(float max) { return max * 0.5f; }
    // The world matrix of the actor's bone (a bone id) in its last pose; false when the actor is gone
    // (despawned since the handle was taken) or has no such bone.
    virtual bool GetActorBoneMatrix(const tActorHandle& /*actor*/, int32_t /*bone*/, MATRIX44& /*out*/) { return false; }
};
void SetZombieRagdollServices(cZombieRagdollServices* services);
// The services hear that a ragdoll started for the zombie.
void NotifyZombieRagdollStarted(cZombieInfo* zombie);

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

// The zombie whose ragdoll in the scene's pool a hit physics object is; none for any other object, a
// ragdoll that is free or a scene without a pool.
cZombieInfo* GetRagdollZombie(cScene* scene, const cPhysicsObject* object);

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
    // Detached from its zombie and back in the pool, out of the world, its flags and timers cleared and
    // its state free; then its physics object goes back to the physics object factory. An object the
    // factory no longer lists (it went with the factory or its world) is not touched.
    virtual ~cZombieRagdoll();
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
    // The ragdoll bone's body is keyed to the actor's bone (a bone id), keeping the offset it has from
    // that bone now; each update moves it the strength's share of the way to where the offset puts it,
    // until the ragdoll settles or is reset, or the actor is gone. Nothing for a bone either side lacks.
    void PinToActorBone(const tActorHandle& actor, int32_t ragdollBone, int32_t actorBone, float strength);
    void UnpinActorBone();
    // The stored reference point.
    COORD3* GetReferencePoint(COORD3* out) const {
        *out = mPosition;
        return out;
    }
    // A joint to the object, made at the next update.
    void PinWithJoint(cPhysicsObject* object, const tJointCinfo& description, float time);
    // The ragdoll bone of an animation bone or its nearest ancestor the ragdoll has, -1 when none.
    int32_t RagdollFindBone(int32_t bone) const;
    void CopyRootPose();
    void BuildBoneMap() const;

    // ---- The zombie's side: begin, drive, copy back, nearest bone ----
    // How long a begun ragdoll stays simulated before it may settle: 5.5 s, 16.5 s in minigames 2 and 3.
    static constexpr float ACTIVE_TIME = 5.5f;
    static constexpr float MINIGAME_ACTIVE_TIME = 16.5f;
    static constexpr float MIN_DRIVE_STEP = 1e-20f;
    static constexpr int32_t NO_NEAREST_BONE = 30;
    static constexpr int32_t FIRST_NEAREST_BONE = 2;
    // The bone map covers the first 32 bones; later bones of a larger skeleton take the bind pose.
    static constexpr int32_t MAX_MAPPED_BONES = 32;
    // The pool's view of the slot: two timers that start at 30, a 64-byte tuning block, state words.
    static constexpr float POOL_TIMER_START = 30.0f;
    static constexpr int32_t NUM_TUNING_WORDS = 16;
    static constexpr int32_t NUM_STATE_WORDS = 4;
    static float GetActiveTimeFor(int32_t miniGame);
    // The zombie takes the ragdoll: pending, its active time set, every body given the gravity factor.
    void Begin(cZombieInfo* zombie, float gravityFactor);
    void AttachToZombie(cZombieInfo* zombie);
    // The pose buffer's bones (parent-relative, at most 32) become the bodies' targets, followed over dt.
    void DriveFromPose(float dt, const MATRIX44& root);
    // The bodies back into the zombie's pose buffer and position; the root matrix into rootOut.
    void CopyToPose(MATRIX44* rootOut);
    // The bone 2 to 31 whose body is nearest the point; 30 when none.
    int32_t FindNearestBone(const COORD3& point) const;
    // Whether the animation bone follows a ragdoll body (kind 2 of the bone map).
    bool IsBodyBone(int32_t bone) const;
    // The pool's reset: the slot free and its pool view at its start values.
    void ResetForPool();

    int32_t mCategory = 0;  // the pool category, the same as the kind
    float mActiveTime = 0.0f;
    float mGravityFactor = 1.0f;
    bool mPoseApplied = false;
    bool mPushPending = false;
    COORD3 mPush{0.0f, 0.0f, 0.0f};
    float mTimers[2] = {POOL_TIMER_START, POOL_TIMER_START};
    float mTuning[NUM_TUNING_WORDS] = {};
    uint32_t mStateWords[NUM_STATE_WORDS] = {};
    uint32_t mStateFlags = 0;
    // The body's motion mode the ragdoll asks of the zombie: 0 none, 1 to 5 its modes, 3 animated.
    int32_t mMode = 0;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    COORD3 mVelocity{0.0f, 0.0f, 0.0f};
    COORD3 mOffset{0.0f, 0.0f, 0.0f};
    // Bodies of the physics world the slot holds beside its kit ragdoll's; the pool takes them out
    // of the world with the slot.
    physics::cBody* const* mSystemBodies = nullptr;
    int32_t mSystemBodyCount = 0;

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
    tActorHandle mPinActor;  // looked up again each update: the actor may be despawned meanwhile
    physics::cBody* mPinBody = nullptr;
    int32_t mPinActorBone = -1;
    float mPinStrength = 0.0f;
    MATRIX44 mPinOffset;  // the body in the actor bone's frame
    MATRIX44 mPoseMatrix;
    // An animation asked for the ragdoll (it goes limp whatever the hit rules say), and the push it
    // starts with.
    bool mForced = false;
    COORD3 mLaunchVelocity{0.0f, 0.0f, 0.0f};

private:
    void UpdateJointPin(float dt);
    void FollowActorBone();
    void End();
};

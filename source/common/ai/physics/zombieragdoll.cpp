// The zombie ragdoll slots: their update, pins, life timer and fade-out.
#include "source/common/ai/physics/zombieragdoll.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/renderlib/common/factorypools.h"
#include "library/physicslib/common/ragdollphysicsobject.h"
#include "platform/physics/physics.h"
#include "source/common/ai/physics/physicsobjectfactory.h"
#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/model.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/core/broadcastevents.h"

namespace {

// Takes a zombie's ragdoll slot from free to pending to active and back. Begin attaches the zombie
// and leaves the slot pending, Activate puts the bodies into the world and sets the life timer,
// and Update moves pinned bodies or counts the timer down until End resets the slot. DriveFromPose
// has to run before CopyToPose, which writes nothing until a pose has been applied. The slots
// share the bone table below, one row per part, and reach the game through gServices.
cZombieRagdollServices gDefaultServices;
cZombieRagdollServices* gServices = &gDefaultServices;

tRagdollBoneEntry gBoneTable[RAGDOLL_BONE_TABLE_KINDS][RAGDOLL_BONE_TABLE_ENTRIES];
uint32_t gBoneKinds = 0;

// The minigames whose ragdolls lie longer.
constexpr int32_t LONG_LIFE_MINIGAMES[] = {2, 3};
constexpr int32_t FADE_OUT_MINIGAME = 2;
constexpr float ROLLABLE_BELOW = 0.3f;
constexpr float LAUNCH_SQUARED_SPEED = 25.0f;

}  // namespace

// Null puts the default back, so gServices can be called without a test. The object is not owned
// and has to outlive its use here.
void SetZombieRagdollServices(cZombieRagdollServices* services) { gServices = services ? services : &gDefaultServices; }

void NotifyZombieRagdollStarted(cZombieInfo* zombie) { gServices->OnRagdollStarted(zombie); }

const tRagdollBoneEntry* GetRagdollBoneRow(int32_t kind) {
    return kind >= 0 && kind < RAGDOLL_BONE_TABLE_KINDS ? gBoneTable[kind] : nullptr;
}
uint32_t GetRagdollBoneKinds() { return gBoneKinds; }
void ClearRagdollBoneTable() {
    for (auto& row : gBoneTable)
        for (tRagdollBoneEntry& entry : row) entry = tRagdollBoneEntry{};
    gBoneKinds = 0;
}

// Part 0 and unknown parts fall to bone 2. CopyRootPose and CopyToPose both ask here, which keeps
// them on the same bone.
int32_t RagdollPartToBone(int32_t part) {
    switch (part) {
        case 1: return 18;
        case 2: return 24;
        case 3: return 4;
        case 4: return 7;
        case 5: return 15;
        default: return 2;
    }
}

cZombieRagdoll::cZombieRagdoll(cScene* scene, int32_t part, tRagdollInfo* info, cRagdollPhysicsObject* ragdoll)
    : mRagdoll(ragdoll), mInfo(info), mScene(scene), mPart(part) {}

// The factory may have released the ragdoll before this slot goes, so the pointer is looked up in
// the live list before it is followed. Unlisted, it is dropped and the reset below skips the
// ragdoll. A ragdoll left after that also proves that objects is not null.
cZombieRagdoll::~cZombieRagdoll() {
    cPhysicsObjectFactory* objects = GetPhysicsObjectFactory();
    bool listed = false;
    for (int32_t i = 0; objects != nullptr && mRagdoll != nullptr && i < objects->GetLiveCount() && !listed; ++i)
        listed = objects->GetLiveObject(i) == mRagdoll;
    if (!listed) mRagdoll = nullptr;
    ResetForPool();
    if (mRagdoll != nullptr) objects->ReleaseObject(mRagdoll, 1);
    mRagdoll = nullptr;
}

float cZombieRagdoll::GetLifeTime() {
    const int32_t type = gServices->GetCurrentMiniGame();
    for (int32_t longer : LONG_LIFE_MINIGAMES)
        if (type == longer) return MINIGAME_LIFE_TIME;
    return LIFE_TIME;
}

// A pending slot becomes active, an active one has its timer raised and a free one is left alone.
// Because of fmax a call can lengthen the timer but not shorten it: with 8 left and times of 5 it
// stays 8.
void cZombieRagdoll::Activate() {
    const float life = GetLifeTime();
    if (mState == STATE_PENDING) {
        mState = STATE_ACTIVE;
        // A pending ragdoll is built but not simulated: its bodies enter the world now, with the push
        // a release from an actor left for it.
        if (mRagdoll && mRagdoll->GetRagdoll() && !mRagdoll->GetRagdoll()->IsInWorld() && physics::cWorld::Get())
            mRagdoll->AddToWorld();
        if (mRagdoll && mPushPending) mRagdoll->ApplyLinearImpulse(mPush);
        mPushPending = false;
        mLifeTimer = std::fmax(mLifeTimer, mActiveTime);
        mLifeTimer = std::fmax(mLifeTimer, life);
    } else if (mState == STATE_ACTIVE) {
        mLifeTimer = std::fmax(mLifeTimer, LIFE_TIME);
        mLifeTimer = std::fmax(mLifeTimer, life);
    }
}

void cZombieRagdoll::Release() {
    if (mJoint) {
        if (cPhysicsObjectFactory* factory = GetPhysicsObjectFactory()) factory->ReleaseJoint(mJoint);
    }
    mPinTimer = 0.0f;
    mJoint = nullptr;
    mJointObject = nullptr;
    mReleased = true;
    mJointPending = false;
}

// The unpin calls make the fixed bodies dynamic again before the ragdoll leaves the world, so it
// is not reused with a body stuck in place. Release sets mReleased, so the flag is cleared after
// it. The zombie and the gravity factor stay; ResetForPool clears those.
void cZombieRagdoll::Reset() {
    Release();
    if (mBoneBody) UnpinPropBone();
    if (mPointBody) UnpinPoint();
    if (mPinBody) UnpinActorBone();
    if (mRagdoll) mRagdoll->RemoveFromWorld();
    mState = STATE_FREE;
    mPinTimer = 0.0f;
    mLifeTimer = 0.0f;
    mJointPending = false;
    mReleased = false;
    mPoseApplied = false;
    mPushPending = false;
    mForced = false;
}

// Climbs from the bone to its parents until one maps to a ragdoll bone. If bone 9 has no body but
// its parent 8 maps to 3, the answer is 3; running past the root gives -1.
int32_t cZombieRagdoll::RagdollFindBone(int32_t bone) const {
    if (!mRagdoll || bone < 0 || bone >= mRagdoll->GetNumBones()) return -1;
    for (int32_t b = bone; b >= 0; b = mRagdoll->mAnimSkeleton->mParentIndices[b]) {
        const int32_t ragdollBone = mRagdoll->MapBone(b);
        if (ragdollBone >= 0) return ragdollBone;
    }
    return -1;
}

void cZombieRagdoll::PinToPropBone(cDynamicProp* prop, float time, int32_t ragdollBone, int32_t propNode) {
    const int32_t bone = RagdollFindBone(ragdollBone);
    if (bone < 0) return;  // a bone the ragdoll has nothing for stays free
    mBoneBody = mRagdoll->GetRagdoll()->GetBody(bone);
    physics::SetMotion(mBoneBody, physics::eMotion::FIXED);
    mBoneProp = prop;
    mBoneTimer = time;
    mBone = ragdollBone;
    mBoneNode = propNode;
}

void cZombieRagdoll::UnpinPropBone() {
    if (mBoneBody) physics::SetMotion(mBoneBody, physics::eMotion::DYNAMIC);
    mBoneBody = nullptr;
    mBoneProp = nullptr;
    mBoneTimer = 0.0f;
    mBone = DEFAULT_PROP_BONE;
    mBoneNode = DEFAULT_PROP_NODE;
}

void cZombieRagdoll::PinToPoint(cDynamicProp* prop, float time, int32_t ragdollBone, int32_t propNode,
                                const COORD3& localPoint) {
    const int32_t bone = RagdollFindBone(ragdollBone);
    if (bone < 0) return;
    mPointBody = mRagdoll->GetRagdoll()->GetBody(bone);
    physics::SetMotion(mPointBody, physics::eMotion::FIXED);
    mPointProp = prop;
    mPointTimer = time;
    mPointNode = propNode;
    mPointLocal = localPoint;
}

namespace {

MATRIX44 BodyMatrix(const physics::cBody* body) {
    const physics::tTransform t = physics::GetTransform(body);
    return MATRIX44::FromQuatTranslation(QUAT(t.rotation.x, t.rotation.y, t.rotation.z, t.rotation.w),
                                         COORD3(t.position.x, t.position.y, t.position.z));
}

}  // namespace

// Stores the body's place relative to the actor's bone, inverse(holder) x body, and
// FollowActorBone multiplies the bone's current matrix by it. At the moment of pinning the target
// is thus where the body already is. The bone and the matrix are tested before the old pin is
// dropped, so a call that fails there leaves the old pin in force.
void cZombieRagdoll::PinToActorBone(const tActorHandle& actor, int32_t ragdollBone, int32_t actorBone, float strength) {
    if (!actor.IsSet() || !mRagdoll || mRagdoll->GetRagdoll() == nullptr) return;
    const int32_t bone = RagdollFindBone(ragdollBone);
    MATRIX44 holder;
    if (bone < 0 || !gServices->GetActorBoneMatrix(actor, actorBone, holder)) return;
    if (mPinBody) UnpinActorBone();
    mPinBody = mRagdoll->GetRagdoll()->GetBody(bone);
    if (mPinBody == nullptr) return;
    MATRIX44 inverse;
    GetInverseMatrix(holder, inverse);
    MATRIX44::Multiply(inverse, BodyMatrix(mPinBody), mPinOffset);
    physics::SetMotion(mPinBody, physics::eMotion::FIXED);
    mPinActor = actor;
    mPinActorBone = actorBone;
    mPinStrength = std::clamp(strength, 0.0f, 1.0f);
}

void cZombieRagdoll::UnpinActorBone() {
    if (mPinBody) physics::SetMotion(mPinBody, physics::eMotion::DYNAMIC);
    mPinBody = nullptr;
    mPinActor.Clear();
    mPinActorBone = -1;
    mPinStrength = 0.0f;
}

// Along one axis: a bone at 10 and a body at 12 store 2; with the bone at 15 the target is 17, and
// a strength of 0.5 moves the body from 12 to 14.5. The strength is applied once per call,
// whatever the time step, and to the position alone: the rotation is taken over in full.
void cZombieRagdoll::FollowActorBone() {
    MATRIX44 holder;
    // An actor that is gone, or lost its pose (or its bone), lets the body go.
    if (!gServices->GetActorBoneMatrix(mPinActor, mPinActorBone, holder)) {
        UnpinActorBone();
        return;
    }
    MATRIX44 target;
    MATRIX44::Multiply(holder, mPinOffset, target);
    const physics::tTransform now = physics::GetTransform(mPinBody);
    const COORD3 from(now.position.x, now.position.y, now.position.z);
    const COORD3 p = from + (target.GetTranslation() - from) * mPinStrength;
    const QUAT q = target.ToQuat();
    physics::SetTransform(mPinBody, physics::tTransform{{p.x, p.y, p.z}, {q.x, q.y, q.z, q.w}});
}

void cZombieRagdoll::UnpinPoint() {
    if (mPointBody) physics::SetMotion(mPointBody, physics::eMotion::DYNAMIC);
    mPointBody = nullptr;
    mPointProp = nullptr;
    mPointTimer = 0.0f;
}

void cZombieRagdoll::PinWithJoint(cPhysicsObject* object, const tJointCinfo& description, float time) {
    mJointObject = object;
    mJointDescription = description;
    mPinTimer = time;
    // Just recorded here: the joint is created by the next Update, so the object has to last at
    // least until then.
    mJointPending = true;
    mReleased = false;
}

void cZombieRagdoll::CopyRootPose() {
    if (mPart == 0 || !mRagdoll) return;
    const int32_t root = RagdollPartToBone(mPart);
    const physics::cSkeleton& skeleton = *mRagdoll->mAnimSkeleton;
    if (root >= skeleton.GetNumBones() || skeleton.GetNumBones() <= 2) return;
    // The root's model transform relative to bone 2's: what the part keeps when it is re-based.
    MATRIX44 rootModel, baseModel;
    for (int32_t b = root; b >= 0; b = skeleton.mParentIndices[b]) {
        MATRIX44 local, product;
        mRagdoll->GetBoneTransform(local, b);
        MATRIX44::Multiply(local, rootModel, product);
        rootModel = product;
    }
    for (int32_t b = 2; b >= 0; b = skeleton.mParentIndices[b]) {
        MATRIX44 local, product;
        mRagdoll->GetBoneTransform(local, b);
        MATRIX44::Multiply(local, baseModel, product);
        baseModel = product;
    }
    MATRIX44 inverse;
    GetInverseMatrix(baseModel, inverse);
    MATRIX44::Multiply(inverse, rootModel, mPoseMatrix);
}

void cZombieRagdoll::BuildBoneMap() const {
    if (!mRagdoll || mPart < 0 || mPart >= RAGDOLL_BONE_TABLE_KINDS) return;
    // The first ragdoll of a part fills the row and later ones of that part reuse it. Source 1
    // marks a bone under its own index, source 2 one that has a body, under the ragdoll bone's
    // index, so the second loop has to come after the first.
    gBoneKinds |= 1u << mPart;
    tRagdollBoneEntry* row = gBoneTable[mPart];
    // The row has 64 entries whatever the size of the file's skeleton.
    const int32_t bones = mRagdoll->GetNumBones();
    for (int32_t b = 0; b < bones && b < RAGDOLL_BONE_TABLE_ENTRIES; ++b)
        row[b] = tRagdollBoneEntry{static_cast<int16_t>(b), 1};
    const physics::cSkeleton& ragdoll = *mRagdoll->mRagdollSkeleton;
    for (int32_t r = 0; r < ragdoll.GetNumBones(); ++r) {
        char node[64];
        std::snprintf(node, sizeof(node), "dummy01.%s", ragdoll.mBones[r].name);
        const int32_t found = mRagdoll->FindBone(node);
        if (found >= 0 && found < RAGDOLL_BONE_TABLE_ENTRIES)
            row[found] = tRagdollBoneEntry{static_cast<int16_t>(r), 2};
    }
}

// For a rollable prop, once less than ROLLABLE_PIN_TIME is left, the joint is let go when the
// ragdoll lies behind the prop's travel and less than 0.3 below it. With the prop at x = 5 moving
// towards +x and the ragdoll at x = 4, towards and travel agree and it is released.
void cZombieRagdoll::UpdateJointPin(float dt) {
    if (gServices->GetRollable(mJointObject)) {
        *mRagdoll->GetValue(0) = 3;
        if (mPinTimer < ROLLABLE_PIN_TIME) {
            const COORD3 ragdoll = mRagdoll->GetPosition();
            const COORD3 prop = mJointObject->GetPosition();
            const COORD3 velocity = mJointObject->GetLinearVelocity();
            COORD3 travel = velocity;
            travel.Normalize();
            const COORD3 towards(prop.x - ragdoll.x, 0.0f, prop.z - ragdoll.z);
            if (ragdoll.y > prop.y - ROLLABLE_BELOW && Dot(towards, travel) > 0.0f) {
                Release();
                if (velocity.LengthSquared() > LAUNCH_SQUARED_SPEED) {
                    // Thrown back against the prop's travel, with a random change in height. The
                    // second Normalize keeps that change out of the magnitude, which is 4.2 for a
                    // Random of 0 and 7 for a Random of 4.
                    COORD3 direction(-velocity.x, 0.0f, -velocity.z);
                    direction.Normalize();
                    direction.y += gServices->Random(0.2f);
                    direction.Normalize();
                    const float magnitude = (6.0f + gServices->Random(4.0f)) * 0.7f;
                    mRagdoll->ApplyLinearImpulse(direction * magnitude);
                    mRagdoll->SetMaxLinearVelocity(LAUNCH_MAX_VELOCITY);
                }
            }
        }
    }
    // The pin time runs down only while the ragdoll is moving upwards; one that hangs still or
    // sinks keeps the time it has.
    if (mJoint && mPinTimer > 0.0f && mRagdoll->GetLinearVelocity().y > 0.0f) {
        mPinTimer -= dt;
        if (mPinTimer <= 0.0f) Release();
    }
    // Topped up while pinned, so that the life time starts in full after the release.
    mLifeTimer = std::fmax(mLifeTimer, GetLifeTime());
}

void cZombieRagdoll::End() {
    cZombieInfo* zombie = mZombie;
    mLifeTimer = 0.0f;
    // Settled: the zombie keeps the slot until its dead or get-up state gives it back.
    Reset();
    mZombie = zombie;
    // In an active arena the fade-out goes ahead only in minigame 2 and for a zombie that it does
    // not list. Outside an arena the ground probe alone decides.
    if (gServices->IsMinigameArenaActive() &&
        !(gServices->GetCurrentMiniGame() == FADE_OUT_MINIGAME && !gServices->MiniGameListsZombie(zombie)))
        return;
    if (gServices->ProbeGround(zombie, true)) return;
    cZombieStartFadeOutBroadcastEvent event(zombie);
    gServices->Broadcast(event, "zombieragdoll", __LINE__);
}

void cZombieRagdoll::Update(float dt) {
    // Done before the state test, so a pending slot gets its joint too. Should creation fail, the
    // flag is cleared all the same and it is not tried again.
    if (mJointPending) {
        cPhysicsObjectFactory* factory = GetPhysicsObjectFactory();
        mJoint = factory ? factory->CreateJoint(mJointDescription) : nullptr;
        mJointPending = false;
        if (gServices->GetRollable(mJointObject) != nullptr) gServices->PostZombieReaction(mZombie, ROLLABLE_REACTION);
    }
    if (mState != STATE_ACTIVE || !mRagdoll) return;
    gServices->StoreRagdollSpeed(mZombie, mRagdoll->GetLinearVelocity().Length());
    // The joint, prop bone and point pins are tried in this order, and each returns before the
    // life timer, so a ragdoll held by one of them does not age. The actor pin further down does
    // not return: there the timer runs on.
    if (mJoint) {
        UpdateJointPin(dt);
        return;
    }
    if (mBoneBody) {
        MATRIX44 node;
        if (gServices->GetPropNodeMatrix(mBoneProp, mBoneNode, node)) {
            const QUAT q = node.ToQuat();
            const COORD3 p = node.GetTranslation();
            physics::SetTransform(mBoneBody, physics::tTransform{{p.x, p.y, p.z}, {q.x, q.y, q.z, q.w}});
        }
        mBoneTimer -= dt;
        if (mBoneTimer <= 0.0f) UnpinPropBone();
        return;
    }
    if (mPointBody) {
        MATRIX44 node;
        if (gServices->GetPropNodeMatrix(mPointProp, mPointNode, node)) {
            const QUAT q = node.ToQuat();
            const COORD3 p = node.TransformPoint(mPointLocal);
            physics::SetTransform(mPointBody, physics::tTransform{{p.x, p.y, p.z}, {q.x, q.y, q.z, q.w}});
        }
        mPointTimer -= dt;
        if (mPointTimer <= 0.0f) UnpinPoint();
        return;
    }
    if (mPinBody) FollowActorBone();
    mLifeTimer -= dt;
    // Rest ends the ragdoll only after the timer has fallen below the life time. With a timer of 8
    // and a life time of 5, one that lies still is kept for the first 3.
    if (mLifeTimer <= 0.0f || (mLifeTimer < GetLifeTime() && mRagdoll->IsAtRest())) End();
}

// ---- The zombie's side ----

float cZombieRagdoll::GetActiveTimeFor(int32_t miniGame) {
    for (int32_t longer : LONG_LIFE_MINIGAMES)
        if (miniGame == longer) return MINIGAME_ACTIVE_TIME;
    return ACTIVE_TIME;
}

void cZombieRagdoll::AttachToZombie(cZombieInfo* zombie) {
    mZombie = zombie;
    if (mRagdoll) mRagdoll->mOwner = zombie;
}

void cZombieRagdoll::Begin(cZombieInfo* zombie, float gravityFactor) {
    if (zombie == nullptr) return;
    if (zombie->GetAnimInfo() == nullptr) {
        zombie->SetBodyModeStanding();
        return;
    }
    AttachToZombie(zombie);
    // A slot that is pending or active keeps its timers, pins and bodies and goes back to pending;
    // a free one is cleared first.
    if (mState == STATE_FREE) {
        // A settled ragdoll starts over from the pool's state.
        Release();
        if (mRagdoll) mRagdoll->RemoveFromWorld();
        mActiveTime = 0.0f;
        mPinTimer = 0.0f;
        mLifeTimer = 0.0f;
        mJointPending = mReleased = mPoseApplied = mPushPending = false;
    }
    mState = STATE_PENDING;
    mActiveTime = GetActiveTimeFor(gServices->GetCurrentMiniGame());
    if (mRagdoll && (GetRagdollBoneKinds() & (1u << mPart)) == 0) BuildBoneMap();
    // The factor is kept at the half precision the bodies store it in.
    uint32_t bits = 0;
    std::memcpy(&bits, &gravityFactor, sizeof(bits));
    // Clears the low 16 bits, which rounds towards zero: 0.3 becomes 0.298828125, while 1.0 stays
    // as it is.
    bits &= 0xFFFF0000u;
    std::memcpy(&mGravityFactor, &bits, sizeof(bits));
    if (physics::cRagdollInstance* kit = mRagdoll ? mRagdoll->GetRagdoll() : nullptr)
        for (int32_t j = 0; j < kit->GetNumBones(); ++j) physics::SetGravityFactor(kit->GetBody(j), mGravityFactor);
}

bool cZombieRagdoll::IsBodyBone(int32_t bone) const {
    if (!mRagdoll || bone < 0 || bone >= MAX_MAPPED_BONES || bone >= mRagdoll->GetNumBones()) return false;
    const tRagdollBoneEntry* row = GetRagdollBoneRow(mPart);
    if (row != nullptr && row[bone].mSource == 2) return true;
    // Files that name their bodies after the bones they follow map them by their mappers.
    return mRagdoll->MapBone(bone) >= 0;
}

void cZombieRagdoll::DriveFromPose(float dt, const MATRIX44& root) {
    if (!(dt >= MIN_DRIVE_STEP) || !mRagdoll || mZombie == nullptr) return;
    cAnimationPoseBuffer* pose = mZombie->mPoseBuffer;
    if (pose != nullptr && pose->GetMatrices() != nullptr && pose->GetNumBones() > 0) {
        // The pose buffer turns the first 32 world matrices parent-relative in a copy of its own; the
        // bones past the map are left to the bind pose.
        // A ragdoll starts while the level plays: the copy takes a top-end block.
        const cModelHeapScope heap(0, MEM_TEMP);
        // Works on a copy, so that the zombie's own matrices are not turned parent-relative.
        // Declared after the heap scope, it is also destroyed before that scope ends.
        cAnimationPoseBuffer local;
        if (local.AllocateMatrices(MAX_MAPPED_BONES)) {
            local.Rebind(pose->GetModel());
            local.CopyFrom(*pose);
            MATRIX44 modelRoot;
            local.MakeParentRelative(modelRoot);
            const int32_t bones = std::min({local.GetNumBones(), mRagdoll->GetNumBones(), MAX_MAPPED_BONES});
            for (int32_t b = 0; b < bones; ++b) {
                const MATRIX44& matrix = local.GetMatrices()[b];
                QUAT q = matrix.ToQuat();
                const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
                if (length > 0.0f) q = QUAT(q.x / length, q.y / length, q.z / length, q.w / length);
                // Unmapped bones are set too: the mappers place the bodies through their parents.
                mRagdoll->SetBonePose(b, matrix.GetTranslation(), q);
            }
        }
    }
    // Reads the bone transforms set above, so it has to follow the loop; without a pose it works
    // from those the ragdoll already holds.
    CopyRootPose();
    mRagdoll->Update(dt, root);
    mPoseApplied = true;
}

void cZombieRagdoll::CopyToPose(MATRIX44* rootOut) {
    if (!mPoseApplied || !mRagdoll || mZombie == nullptr || !mRagdoll->GetRagdoll()) return;
    physics::cRagdollInstance* kit = mRagdoll->GetRagdoll();
    if (kit->GetNumBones() <= 0) return;
    MATRIX44 root;
    // The whole ragdoll takes the place of body 0 without its rotation. A part uses the full
    // transform of its own body, or that of body 0 when its bone maps to none.
    if (mPart == 0) {
        const physics::tTransform body = physics::GetTransform(kit->GetBody(0));
        root = MATRIX44::MakeTranslation(COORD3(body.position.x, body.position.y, body.position.z));
    } else {
        const int32_t ragdollBone = mRagdoll->MapBone(RagdollPartToBone(mPart));
        const physics::tTransform body = physics::GetTransform(kit->GetBody(ragdollBone >= 0 ? ragdollBone : 0));
        const MATRIX44 part = MATRIX44::FromQuatTranslation(
            QUAT(body.rotation.x, body.rotation.y, body.rotation.z, body.rotation.w),
            COORD3(body.position.x, body.position.y, body.position.z));
        MATRIX44::Multiply(part, mPoseMatrix, root);
    }
    if (rootOut != nullptr) *rootOut = root;
    mZombie->SetPosition(root.GetTranslation(), true);
    mRagdoll->ReadPose(root);
    cAnimationPoseBuffer* pose = mZombie->mPoseBuffer;
    if (pose == nullptr || pose->GetMatrices() == nullptr || mZombie->mSharedPoseBuffer) return;
    const physics::cSkeleton& skeleton = *mRagdoll->mAnimSkeleton;
    const cModel* model = pose->GetModel();
    const int32_t bones = pose->GetNumBones();
    const int32_t animBones = std::min(mRagdoll->GetNumBones(), physics::MAX_SKELETON_BONES);
    MATRIX44* out = pose->GetMatrices();
    // The ragdoll's model-space pose first: the mapped bones' transforms are exact only over the
    // parents the mappers used.
    MATRIX44 animModel[physics::MAX_SKELETON_BONES];
    for (int32_t b = 0; b < animBones; ++b) {
        MATRIX44 local;
        mRagdoll->GetBoneTransform(local, b);
        const int32_t parent = skeleton.mParentIndices[b];
        if (parent >= 0 && parent < b)
            MATRIX44::Multiply(animModel[parent], local, animModel[b]);
        else
            animModel[b] = local;
    }
    for (int32_t b = 0; b < bones; ++b) {
        if (b < animBones && IsBodyBone(b)) {
            MATRIX44::Multiply(root, animModel[b], out[b]);
            continue;
        }
        // The bind pose under the parent's copied matrix.
        const tModelNode* node = model != nullptr ? model->GetNode(b) : nullptr;
        MATRIX44 local;
        int32_t parent = -1;
        // Bones without a body hang rigidly from their parent, whose matrix this loop has already
        // written. The offset comes from the model's node, or from the skeleton's reference pose
        // where there is no node.
        if (node != nullptr) {
            local = MATRIX44::FromScaleQuatTranslation(node->mScale, node->mBindRotation, node->mBindTranslation);
            parent = node->mParent;
        } else if (b < skeleton.GetNumBones()) {
            const physics::tQsTransform& t = skeleton.mReferencePose[b];
            local = MATRIX44::FromQuatTranslation(QUAT(t.rotation.x, t.rotation.y, t.rotation.z, t.rotation.w),
                                                  COORD3(t.translation.x, t.translation.y, t.translation.z));
            parent = skeleton.mParentIndices[b];
        }
        MATRIX44::Multiply(parent >= 0 && parent < b ? out[parent] : root, local, out[b]);
    }
}

// First finds the body closest to the point, then the first bone that follows this body. Squared
// distances are enough to compare, and on a tie the earlier body wins. The search starts at
// FIRST_NEAREST_BONE, so a body followed only by lower bones gives NO_NEAREST_BONE, as does a
// ragdoll without bodies.
int32_t cZombieRagdoll::FindNearestBone(const COORD3& point) const {
    if (!mRagdoll || !mRagdoll->GetRagdoll()) return NO_NEAREST_BONE;
    physics::cRagdollInstance* kit = mRagdoll->GetRagdoll();
    int32_t nearest = -1;
    float best = 0.0f;
    for (int32_t j = 0; j < kit->GetNumBones(); ++j) {
        const physics::tVector p = physics::GetTransform(kit->GetBody(j)).position;
        const float dx = p.x - point.x, dy = p.y - point.y, dz = p.z - point.z;
        const float d = dx * dx + dy * dy + dz * dz;
        if (nearest < 0 || d < best) {
            nearest = j;
            best = d;
        }
    }
    if (nearest < 0) return NO_NEAREST_BONE;
    for (int32_t b = FIRST_NEAREST_BONE; b < MAX_MAPPED_BONES && b < mRagdoll->GetNumBones(); ++b) {
        if (!IsBodyBone(b)) continue;
        const tRagdollBoneEntry* row = GetRagdollBoneRow(mPart);
        // The same choice as in IsBodyBone: a table entry of source 2 holds the body's index,
        // otherwise the mapper is asked.
        const int32_t body = row != nullptr && row[b].mSource == 2 ? row[b].mIndex : mRagdoll->MapBone(b);
        if (body == nearest) return b;
    }
    return NO_NEAREST_BONE;
}

// Reset leaves the zombie attached, as End needs; here the slot is cut loose from it and given its
// starting values.
void cZombieRagdoll::ResetForPool() {
    Reset();
    mZombie = nullptr;
    mActiveTime = 0.0f;
    mGravityFactor = 1.0f;
    mPush = COORD3(0.0f, 0.0f, 0.0f);
    mTimers[0] = mTimers[1] = POOL_TIMER_START;
    for (uint32_t& word : mStateWords) word = 0;
    mStateFlags = 0;
    mMode = 0;
    mPosition = mVelocity = mOffset = COORD3(0.0f, 0.0f, 0.0f);
}

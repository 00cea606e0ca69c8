// The zombie ragdoll slots: their update, pins, life timer and fade-out.
#include "source/common/ai/physics/zombieragdoll.h"

#include <cmath>
#include <cstdio>

#include "library/physicslib/common/ragdollphysicsobject.h"
#include "platform/physics/physics.h"
#include "source/common/ai/physics/physicsobjectfactory.h"
#include "source/common/core/broadcastevents.h"

namespace {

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

void SetZombieRagdollServices(cZombieRagdollServices* services) { gServices = services ? services : &gDefaultServices; }

const tRagdollBoneEntry* GetRagdollBoneRow(int32_t kind) {
    return kind >= 0 && kind < RAGDOLL_BONE_TABLE_KINDS ? gBoneTable[kind] : nullptr;
}
uint32_t GetRagdollBoneKinds() { return gBoneKinds; }
void ClearRagdollBoneTable() {
    for (auto& row : gBoneTable)
        for (tRagdollBoneEntry& entry : row) entry = tRagdollBoneEntry{};
    gBoneKinds = 0;
}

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

float cZombieRagdoll::GetLifeTime() {
    const int32_t type = gServices->GetCurrentMiniGame();
    for (int32_t longer : LONG_LIFE_MINIGAMES)
        if (type == longer) return MINIGAME_LIFE_TIME;
    return LIFE_TIME;
}

void cZombieRagdoll::Activate() {
    const float life = GetLifeTime();
    if (mState == STATE_PENDING) {
        mState = STATE_ACTIVE;
        mLifeTimer = std::fmax(mLifeTimer, life);
    } else if (mState == STATE_ACTIVE) {
        mLifeTimer = std::fmax(mLifeTimer, LIFE_TIME);
        mLifeTimer = std::fmax(mLifeTimer, life);
    }
}

void cZombieRagdoll::Release() {
    if (mJoint) {
        if (cPhysicsObjectFactory* factory = GetPhysicsObjectFactory()) factory->ReleaseJoint(mJoint);
        if (void* rollable = gServices->GetRollable(mJointObject)) {
            gServices->OnRagdollLeftRollable(mRagdoll, rollable);
            gServices->ChangeAttachedRagdolls(rollable, -1);
        }
    }
    mPinTimer = 0.0f;
    mJoint = nullptr;
    mJointObject = nullptr;
    mReleased = true;
    mJointPending = false;
}

void cZombieRagdoll::Reset() {
    Release();
    if (mBoneBody) UnpinPropBone();
    if (mPointBody) UnpinPoint();
    if (mRagdoll) mRagdoll->RemoveFromWorld();
    mState = STATE_FREE;
    mPinTimer = 0.0f;
    mLifeTimer = 0.0f;
    mJointPending = false;
    mReleased = false;
}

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
    if (mJoint && mPinTimer > 0.0f && mRagdoll->GetLinearVelocity().y > 0.0f) {
        mPinTimer -= dt;
        if (mPinTimer <= 0.0f) Release();
    }
    mLifeTimer = std::fmax(mLifeTimer, GetLifeTime());
}

void cZombieRagdoll::End() {
    cZombieInfo* zombie = mZombie;
    mLifeTimer = 0.0f;
    Reset();
    if (gServices->IsMinigameArenaActive() &&
        !(gServices->GetCurrentMiniGame() == FADE_OUT_MINIGAME && !gServices->MiniGameListsZombie(zombie)))
        return;
    if (gServices->ProbeGround(zombie, true)) return;
    cZombieStartFadeOutBroadcastEvent event(zombie);
    gServices->Broadcast(event, "zombieragdoll", __LINE__);
}

void cZombieRagdoll::Update(float dt) {
    if (mJointPending) {
        cPhysicsObjectFactory* factory = GetPhysicsObjectFactory();
        mJoint = factory ? factory->CreateJoint(mJointDescription) : nullptr;
        mJointPending = false;
        if (void* rollable = gServices->GetRollable(mJointObject)) {
            gServices->OnRagdollJoinedRollable(mRagdoll, rollable);
            gServices->PostZombieReaction(mZombie, ROLLABLE_REACTION);
        }
    }
    if (mState != STATE_ACTIVE || !mRagdoll) return;
    gServices->StoreRagdollSpeed(mZombie, mRagdoll->GetLinearVelocity().Length());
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
    mLifeTimer -= dt;
    if (mLifeTimer <= 0.0f || (mLifeTimer < GetLifeTime() && mRagdoll->IsAtRest())) End();
}

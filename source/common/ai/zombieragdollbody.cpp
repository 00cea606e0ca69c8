// The zombie's physics body and ragdoll: the standing body, the ragdoll started from the pose, the
// release from an actor, the get-up keys, the test for a body lying on even ground and the
// preemptive ragdoll.
#include <algorithm>
#include <cmath>

#include "library/physicslib/common/ragdollphysicsobject.h"
#include "library/renderlib/common/animationposebuffer.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/physics/zombieragdoll.h"
#include "source/common/ai/zombiedownstates.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombieprobes.h"
#include "source/common/animation/zombieanimnodes.h"
#include "source/common/assets/assetmanagers/zombieassetphysicsmanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"

namespace {

cZombieAssetPhysicsManager* gRagdollPool = nullptr;

constexpr uint32_t LAUNCH_KEYS[] = {0x10F5CE92, 0x2AB8EEE8, 0x51EB84E2};
constexpr uint32_t VEHICLE_LAUNCH_KEY = 0x2AB8EEE8;
constexpr float LAUNCH_GRAVITY = 2.7f;
constexpr float LOW_GRAVITY = 1.0f;
constexpr float NORMAL_GRAVITY = 2.0f;
constexpr int32_t LOW_GRAVITY_MINIGAME = 2;
constexpr float START_POSE_STEP = 0.016f;

// The three keys a pending ragdoll is held for, and the event that holds it as well.
constexpr uint32_t HELD_RAGDOLL_KEYS[] = {0xA4F344B0, 0xC7972E05, 0xCADD026D};
constexpr uint32_t HOLD_RAGDOLL_EVENT = 0xD8D4EC40;
constexpr int32_t NO_PREEMPTIVE_MINIGAMES[] = {1, 4, 5};

// The get-up keys by animation-event kind: ordinary, alternate, gas zombie.
struct tGetUpKeys {
    uint32_t mOrdinary;
    uint32_t mAlternate;
    uint32_t mGas;
};
constexpr tGetUpKeys GETUP_KEYS[] = {
    {0xCADD026D, 0xCADD026D, 0xCADD026D},  // other kinds
    {0xA4F344B0, 0xD4F02669, 0x035C8B76},  // 1 on the back
    {0xC7972E05, 0xD5FEB63C, 0xA1ACA52E},  // 2 on the belly (the gas zombie draws between two)
    {0xCADD026D, 0x4F7D94B4, 0xCADD026D},  // 3
    {0xF6A7B4A9, 0xF6A7B4A9, 0xF6A7B4A9},  // 4
    {0x47925E0B, 0x47925E0B, 0x47925E0B},  // 5 on the side
};
constexpr uint32_t GAS_BELLY_SECOND_KEY = 0xEB5B94E3;
constexpr int32_t ALTERNATE_GETUP_BODYTYPES[] = {1, 3, 5, 6, 7, 11, 15, 17, 19, 21};
constexpr int32_t NUM_ALTERNATE_FLAGS = 32;

// The bones a lying body probes the ground under, and the probe length table (24 values, c + 4j).
constexpr int32_t REST_PROBE_BONES[] = {3, 6, 9, 14, 22, 28};
constexpr int32_t NUM_REST_PROBES = 6;
constexpr float REST_PROBE_DEFAULT = 0.2f;
constexpr float REST_TOLERANCE = 0.1f;

// The hand objects of these animation states are let go with the zombie.
constexpr int32_t HAND_RELEASE_STATES[] = {461, 878, 305, 816};

template <class T, size_t N>
bool IsOneOf(T value, const T (&list)[N]) {
    return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

int32_t CurrentMiniGame(cScene* scene) { return GetZombieDownStateServices().GetCurrentMiniGame(scene); }

}  // namespace

void SetZombieRagdollPool(cZombieAssetPhysicsManager* pool) { gRagdollPool = pool; }

cZombieAssetPhysicsManager* GetZombieRagdollPool(cScene* scene) {
    cZombieManager* manager = scene != nullptr ? scene->GetZombieManager() : nullptr;
    cZombieAssetPhysicsManager* pool = manager != nullptr ? manager->GetPhysicsManager() : nullptr;
    return pool != nullptr ? pool : gRagdollPool;
}

cZombieInfo* GetRagdollZombie(cScene* scene, const cPhysicsObject* object) {
    const cZombieAssetPhysicsManager* pool = object != nullptr ? GetZombieRagdollPool(scene) : nullptr;
    for (int32_t k = 0; pool != nullptr && k < cZombieAssetPhysicsManager::NUM_RAGDOLLS; ++k) {
        const cZombieRagdoll* ragdoll = pool->GetRagdoll(k);
        if (ragdoll != nullptr && ragdoll->mState != cZombieRagdoll::STATE_FREE &&
            static_cast<const cPhysicsObject*>(ragdoll->mRagdoll) == object)
            return ragdoll->mZombie;
    }
    return nullptr;
}

// ---- The body ----

tZombiePhysicsEntry* cZombieInfo::AcquireStandingBody() {
    tZombiePhysicsEntry* body = AcquirePhysicsBody();
    if (body == nullptr) return nullptr;
    constexpr int32_t STANDING_MOTION = 3;
    body->SetMode(STANDING_MOTION);
    body->SetCollisionFilter(FILTER_STANDING);
    SetPhysicsBodyPosition(GetPosition() +
                           COORD3(0.0f, (mBodyTypeInfo != nullptr ? mBodyTypeInfo->mGroundOffset : 0.0f), 0.0f));
    if (gConfig.zombie_reactivate_dead_ragdoll) {
        StartRagdoll(0, 0, false);
        if (cZombieRagdoll* ragdoll = GetRagdoll()) ragdoll->Activate();
    }
    return body;
}

bool cZombieInfo::SetPhysicsBodyPosition(const COORD3& position) {
    if (mPhysicsProxy == nullptr) return false;
    const COORD3 at = mPhysicsProxy->GetBodyPosition();
    if (at.x != position.x || at.y != position.y || at.z != position.z) mPhysicsProxy->SetBodyPosition(position);
    mPhysicsProxy->SetVelocity(COORD3(0.0f, 0.0f, 0.0f), 0.0f);
    return true;
}

void cZombieInfo::SetPosition(const COORD3& position, bool replaceBody) {
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z)) {
        dbAssertFailed("bad param, this will lead to crashes", __FILE__, __LINE__);
        return;
    }
    if (mAnimInfo != nullptr) {
        // The slots' roots move too: the next animation step takes the zombie's root from them, and
        // would put it back where it stood.
        const COORD3 shift = position - GetPosition();
        for (tZombieAnimSlot& slot : mAnimInfo->mSlots) slot.mRootPosition = slot.mRootPosition + shift;
        mAnimInfo->mCurrentRootPosition = mAnimInfo->mCurrentRootPosition + shift;
        mAnimInfo->mPreviousRootPosition = mAnimInfo->mPreviousRootPosition + shift;
    }
    StorePosition(position);
    if (replaceBody && mPhysicsProxy != nullptr) SetPhysicsBodyPosition(position);
}

void cZombieInfo::SyncPositionFromBody() {
    if (!GetUpdating() || mUpdateInfo == nullptr || !mUpdateInfo->mAnimationActive || mPhysicsProxy == nullptr ||
        !mPhysicsProxy->mInWorld || GetState() == ZOMBIESTATE_GRAPPLESECONDARY)
        return;
    // The body's centre stands the ground offset and the height offset above the zombie's feet.
    const float lift = (mBodyTypeInfo != nullptr ? mBodyTypeInfo->mGroundOffset : 0.0f) + mHeightOffset;
    COORD3 position = mPhysicsProxy->GetBodyPosition() - COORD3(0.0f, lift, 0.0f);
    if (mUpdateInfo->mCurrentAnimation == VEHICLE_LAUNCH_KEY || !std::isfinite(position.x) ||
        !std::isfinite(position.y) || !std::isfinite(position.z))
        position = GetPosition();
    // Where the step left the body is where the zombie stands: the animation goes on from there, so the
    // slots' roots move with it.
    SetPosition(position, false);
    const MATRIX44 turn = MATRIX44::FromQuatTranslation(mPhysicsProxy->GetBodyRotation(), COORD3(0.0f, 0.0f, 0.0f));
    const COORD3 forward = turn.TransformVector(COORD3(0.0f, 0.0f, 1.0f));
    if (forward.x * forward.x + forward.z * forward.z > 1e-12f) SetDesiredHeading(std::atan2(forward.x, forward.z), false);
}

// ---- The ragdoll ----

int32_t cZombieInfo::StartRagdoll(int32_t mode, int32_t kind, bool copyPose) {
    if (mSharedPoseBuffer) {
        if (AcquirePoseBuffer() == nullptr) return 0;
        if (mSharedPoseBuffer) dbAssertFailed("mSharedPoseBuffer == false", "zombieinfo", __LINE__);
    }
    if (mUpdateInfo == nullptr) return 0;
    if (mUpdateInfo->mRagdoll != nullptr) return 0;
    cZombieAssetPhysicsManager* pool = GetZombieRagdollPool(mScene);
    cZombieRagdoll* ragdoll = pool != nullptr ? pool->AcquireRagdoll(kind) : nullptr;
    if (ragdoll == nullptr) return 0;
    mUpdateInfo->mRagdoll = ragdoll;
    const float gravity = IsOneOf(mUpdateInfo->mCurrentAnimation, LAUNCH_KEYS)   ? LAUNCH_GRAVITY
                          : CurrentMiniGame(mScene) == LOW_GRAVITY_MINIGAME ? LOW_GRAVITY
                                                                              : NORMAL_GRAVITY;
    if (copyPose && mPoseBuffer != nullptr) {
        if ((GetRagdollBoneKinds() & (1u << ragdoll->mPart)) == 0) ragdoll->BuildBoneMap();
        ragdoll->AttachToZombie(this);
        const MATRIX44* root = mPoseBuffer->GetMatrix(0);
        ragdoll->DriveFromPose(START_POSE_STEP, root != nullptr ? *root : MATRIX44());
    }
    ragdoll->Begin(this, gravity);
    if (copyPose) ragdoll->mPoseApplied = true;
    NotifyZombieRagdollStarted(this);
    dbLog("[AI] Zombie %d ragdoll started: kind %d, mode %d\n", mZombieIndex, kind, mode);
    if (mode != 1) return mode - 1;
    if (!IsFrozen()) SetDesiredState(ZOMBIESTATE_RAGDOLL, false);
    // The hooks of slot 0's windows that hold its time run now that the ragdoll is live.
    if (ragdoll->mState != cZombieRagdoll::STATE_PENDING && mAnimInfo != nullptr)
        StartAnimEvents(0);
    return 0;
}

void cZombieInfo::ReleaseFromActor(cGameActor* actor) {
    if (mUpdateInfo == nullptr) return;
    mUpdateInfo->mGrapplingActor = nullptr;
    mUpdateInfo->mHoldingActor = nullptr;
    mUpdateInfo->mGrabbingActor = nullptr;
    if (!IsFrozen()) SetDesiredState(ZOMBIESTATE_RAGDOLL, false);
    StartRagdoll(1, 0, false);
    if (cZombieRagdoll* ragdoll = GetRagdoll()) {
        ragdoll->mPushPending = true;
        if (actor != nullptr) {
            const float heading = actor->GetHeading();
            COORD3 push(std::sin(heading), -1.0f, std::cos(heading));
            push.Normalize();
            ragdoll->mPush = push * RELEASE_PUSH;
        }
    }
    if (actor == nullptr) return;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    if (status.mGrappledZombie == this) status.mGrappledZombie = nullptr;
    if (status.mGrapple.mHeldZombie.Get() == this) status.mGrapple.mHeldZombie.Clear();
    // The hand objects of the impaling states are let go by the object's own use operation, which
    // the props (7) answer once held objects are reachable from the actor.
    (void)HAND_RELEASE_STATES;
}

bool cZombieInfo::UsesAlternateGetUpKeys(int32_t bodyType) {
    // The table covers BodyTypes 0 to 31; 32 to 35 share BodyType 0's record and its ordinary keys.
    if (bodyType < 0 || bodyType >= NUM_ALTERNATE_FLAGS) return false;
    return IsOneOf(bodyType, ALTERNATE_GETUP_BODYTYPES);
}

uint32_t cZombieInfo::GetGetUpAnimation(int32_t* reactionVariant) const {
    const int32_t kind = mUpdateInfo != nullptr ? mUpdateInfo->mAnimEventKind : 0;
    const tGetUpKeys& keys = kind >= 1 && kind <= 5 ? GETUP_KEYS[kind] : GETUP_KEYS[0];
    int32_t variant = mReactionVariant;
    uint32_t key = UsesAlternateGetUpKeys(mBodyType) ? keys.mAlternate : keys.mOrdinary;
    if (IsGasZombie()) {
        key = keys.mGas;
        if (kind == 2) key = GetZombieDownStateServices().RandomFloat(1.0f) > 0.5f ? keys.mGas : GAS_BELLY_SECOND_KEY;
        if (kind == 3) key = keys.mOrdinary;
        if (kind >= 3 && kind <= 5) variant = 2;
    }
    if (reactionVariant != nullptr) *reactionVariant = variant;
    return key;
}

void cZombieInfo::PlayGetUpAnimation() {
    int32_t variant = mReactionVariant;
    const uint32_t key = GetGetUpAnimation(&variant);
    mReactionVariant = variant;
    if (mUpdateInfo != nullptr) mUpdateInfo->mCurrentAnimation = key;
    PlayAnimation(ZOMBIE_ANIM_NODE, key, 0.0f, true);
    if (mUpdateInfo != nullptr) {
        mUpdateInfo->mCurrentAnimation = key;
        mUpdateInfo->mAnimationActive = true;
    }
}

float cZombieInfo::GetRestProbeLength(int32_t j, int32_t c) {
    // Only choices 0 to 3 index the table; any other (the choice is signed, -8 to 7) takes the default
    // rather than reading past the 24 values.
    if (j < 0 || j >= NUM_REST_PROBES || c < 0 || c > 3) return REST_PROBE_DEFAULT;
    if (j == 0 && c == 1) return 0.4f;
    if (j == 0 && c == 3) return 0.5f;
    if (j == 2 && c == 3) return 0.3f;
    return REST_PROBE_DEFAULT;
}

bool cZombieInfo::IsRestingOnGround(bool allowMisses) const {
    const int32_t choice = GetDeathAnimChoice();
    const float offset = mBodyTypeInfo != nullptr ? mBodyTypeInfo->mGroundOffset : 0.0f;
    float heights[NUM_REST_PROBES];
    int32_t hits = 0;
    for (int32_t j = 0; j < NUM_REST_PROBES; ++j) {
        MATRIX44 bone;
        if (!GetPoseBoneMatrix(REST_PROBE_BONES[j], &bone)) {
            if (!allowMisses) return false;
            continue;
        }
        const COORD3 from = bone.GetTranslation();
        const COORD3 to = from - COORD3(0.0f, GetRestProbeLength(j, choice) + offset, 0.0f);
        tZombieProbeHit hit;
        if (!GetZombieProbeWorld().CastLine(*this, from, to, &hit)) {
            if (!allowMisses) return false;
            continue;
        }
        heights[hits++] = hit.mPoint.y;
    }
    if (hits == 0) return false;
    float mean = 0.0f;
    for (int32_t n = 0; n < hits; ++n) mean += heights[n];
    mean /= static_cast<float>(hits);
    for (int32_t n = 0; n < hits; ++n)
        if (std::fabs(heights[n] - mean) > REST_TOLERANCE) return false;
    return true;
}

bool cZombieInfo::UpdateZombiePhysicsCheck(float dt) {
    if (mUpdateInfo == nullptr) return false;
    tZombieUpdateInfo& info = *mUpdateInfo;
    info.mPreemptiveTimer += dt;
    if (info.mPreemptiveTimer > PREEMPTIVE_PERIOD && mPhysicsProxy != nullptr) {
        // The body's contact query: whether it has lost its footing.
        constexpr int32_t SUPPORTED = 2;
        info.mPreemptiveResult = mPhysicsProxy->CheckSupport() != SUPPORTED;
        info.mPreemptiveTimer = 0.0f;
    }
    return info.mPreemptiveResult;
}

void cZombieInfo::UpdatePreemptiveRagdoll(float dt) {
    if (mUpdateInfo == nullptr || mPhysicsProxy == nullptr) return;
    const int32_t state = GetState();
    if (state == ZOMBIESTATE_RAGDOLL || state == ZOMBIESTATE_FROZENRAGDOLL || state == ZOMBIESTATE_DEAD) return;
    if (IsOneOf(CurrentMiniGame(mScene), NO_PREEMPTIVE_MINIGAMES)) return;
    tZombieUpdateInfo& info = *mUpdateInfo;
    auto preemptive = [&]() {
        return gConfig.zombie_enable_preemptive_ragdoll && !IsTakingDamage() && UpdateZombiePhysicsCheck(dt);
    };
    if (cZombieRagdoll* ragdoll = info.mRagdoll) {
        if (ragdoll->mState == cZombieRagdoll::STATE_PENDING) {
            const bool held = IsOneOf(info.mCurrentAnimation, HELD_RAGDOLL_KEYS) ||
                              HasActiveAnimEvent(HOLD_RAGDOLL_EVENT) || preemptive();
            if (!held) ReleaseRagdoll();
        } else if (ragdoll->mState == cZombieRagdoll::STATE_FREE) {
            ReleaseRagdoll();
        }
        return;
    }
    if (preemptive()) StartRagdoll(0, 0, false);
}

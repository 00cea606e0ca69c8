#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"

#include <algorithm>
#include <cmath>

#include "source/common/ai/hitinfo.h"
#include "source/common/ai/physics/zombieaabbphantom.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// The progress record that keeps a local player's health; null for a remote player, an NPC, or
// without a record.
cPlayerDataTracker* ProgressRecordOf(const cGameActor* actor) {
    if (actor == nullptr || !actor->IsPlayer() || actor->IsRemote()) return nullptr;
    const cGameData* data = cGameData::Instance();
    return data != nullptr ? data->GetTracker() : nullptr;
}

// The clothing manager keeps no outfit table yet, so nobody wears a listed outfit.
bool WearsNoOutfit(const cGameActor*, int32_t) { return false; }

// The actor as the edge detector's prober: its feet, its scene and its two tests.
tLedgeAgent LedgeAgentOf(const cGameActor& actor) {
    tLedgeAgent agent;
    agent.mKind = tLedgeAgent::KIND_ACTOR;
    agent.mPosition = actor.GetPosition();
    agent.mScene = actor.GetGameScene();
    agent.mIsNpc = actor.IsNPC();
    agent.mIsPlayerControlState0 = actor.IsPlayerControlState0();
    return agent;
}

}  // namespace

bool (*cHumanStatusInfo::sWearsOutfit)(const cGameActor*, int32_t) = WearsNoOutfit;

cHumanStatusInfo::~cHumanStatusInfo() {
    mWalkieTalkieProp.Clear();
    mWatchProp.Clear();
    mInteractionSurvivor = nullptr;
    mOwner = nullptr;
    delete mAabbPhantom;
}

cZombieAabbPhantom* cHumanStatusInfo::GetAabbPhantom() {
    if (mAabbPhantom == nullptr) {
        mAabbPhantom = new cZombieAabbPhantom();
        mAabbPhantom->Construct(nullptr);
    }
    return mAabbPhantom;
}

bool cHumanStatusInfo::FindLedge(const COORD3& direction, tLedgeResult& result) {
    result.Clear();
    if (mOwner == nullptr) return false;
    return GetAabbPhantom()->FindLedge(LedgeAgentOf(*mOwner), direction, result);
}

float cHumanStatusInfo::FindJumpHeight(const COORD3& direction) {
    if (mOwner == nullptr) return 0.0f;
    return GetAabbPhantom()->FindJumpHeight(LedgeAgentOf(*mOwner), direction);
}

void cHumanStatusInfo::Bind(cGameActor* actor, int32_t playerIndex) {
    cActorStatusInfo::Bind(actor);
    mOwner = actor;
    mPlayerIndex = playerIndex;
    mGrapple.Bind(this);
}

void cHumanStatusInfo::Reset() {
    cActorStatusInfo::Reset();
    mGrapple.Reset();
    for (tRegisteredObject& entry : mRegisteredObjects) entry = tRegisteredObject{};
    mRegisteredCount = 0;
    for (tPendingValue& entry : mPendingValues) entry = tPendingValue{};
    mStartedBlend = 0;
    mAnimEvents = tAnimEventStatus{};
    mHandMove = tHandMoveEventStatus{};
    mEventRecords = tCharacterEventRecords{};
    mStartedPriority = 0;
    mTransitionFlag = false;
    mOnPhone = mForceIdle = mHoldReset = mForcedStateCompanion = mFallRecordSet = false;
    mReadyWeaponTime = 0.0f;
    mHitReaction.Reset();
    mPendingHitDeferred = false;
    mHitSource = tActorHandle{};
    mHitSourceIndex = -1;
    mHitSourceTime = mHitTimer = -1.0f;
    mHitMarker = -999.0f;
    mHitFlag = mInterfaceAction = false;
    mVehicleEntryState = 0;
    mVehicleEntryTimer = 0.0f;
    mEntryVehicle = nullptr;
    mPath.Clear();
    mNearby = tNearbyZombieScan{};
    mChasers.mCount = mChasers.mAssigned = mChasers.mAttackersAllowed = 0;
    for (int32_t& zone : mChasers.mZoneCounts) zone = 0;
    mChasers.mLastRebuild = -1.0f;
    mSweepSampleCount = 0;
    mDead = mFatalHit = false;
    mLastZombieHitTime = -1.0f;
    mUseTargetObject = nullptr;
    // Only a player's status is a human one by rights; the NPC slots keep their construction health.
    if (mPlayerIndex != NO_PLAYER && mHealth > mHealthCap) mHealth = mHealthCap;
}

void cHumanStatusInfo::DetachAll() {
    cActorStatusInfo::DetachAll();
    for (tRegisteredObject& entry : mRegisteredObjects) entry = tRegisteredObject{};
    mRegisteredCount = 0;
    for (tPendingValue& entry : mPendingValues) entry = tPendingValue{};
    mWalkieTalkieProp.Clear();
    mWatchProp.Clear();
}

float cHumanStatusInfo::GetHealth() const {
    if (const cPlayerDataTracker* record = ProgressRecordOf(mActor)) return record->mHealth;
    return cActorStatusInfo::GetHealth();
}

void cHumanStatusInfo::SetHealth(float health) {
    cPlayerDataTracker* record = ProgressRecordOf(mActor);
    if (record == nullptr) {
        cActorStatusInfo::SetHealth(health);
        return;
    }
    if (health < record->mHealth && sWearsOutfit(mActor, ARMOUR_OUTFIT)) {
        // The armour takes the first hits whole.
        if (mArmourHits < ARMOUR_HITS) {
            ++mArmourHits;
            return;
        }
    }
    record->mHealth = std::min(health, HEALTH_PER_BLOCK * static_cast<float>(record->mHealthBlocks));
}

float cHumanStatusInfo::GetMaxHealth() const {
    if (const cPlayerDataTracker* record = ProgressRecordOf(mActor))
        return HEALTH_PER_BLOCK * static_cast<float>(record->mHealthBlocks);
    return mHealthCap;
}

bool cHumanStatusInfo::IsLowHealth() const {
    if (const cPlayerDataTracker* record = ProgressRecordOf(mActor)) return record->mHealth <= LOW_HEALTH;
    return cActorStatusInfo::IsLowHealth();
}

bool cHumanStatusInfo::IsInteractionAllowed(const cSceneObject* object) const {
    (void)object;
    return true;
}

void cHumanStatusInfo::FlushPendingValues() {
    for (tPendingValue& entry : mPendingValues) {
        if (entry.mTarget == nullptr || entry.mValue == 0) continue;
        *entry.mTarget = entry.mValue;
        entry.mValue = 0;
    }
}

const tItemAction* cHumanStatusInfo::GetCurrentItemAction(bool remote) const {
    if (mItemAction != nullptr) return mItemAction;
    if (remote || mCurrentAction < 0) return nullptr;
    return GetItemAction(mHeldItem, mCurrentAction);
}

void cHumanStatusInfo::StartState(int32_t state, const COORD3& position, float heading, int32_t blend,
                                  int32_t priority) {
    SetAnimRequest(state, nullptr, nullptr, 0, position.x, position.y, position.z, heading, 0);
    mStartedBlend = blend;
    mStartedPriority = priority;
}

void cHumanStatusInfo::ApplyKnockback(float heading, float first, float second, float damage, const COORD3& source) {
    ++mKnockbacks;
    mKnockbackHeading = heading;
    mKnockbackValues[0] = first;
    mKnockbackValues[1] = second;
    mKnockbackDamage = damage;
    mKnockbackSource = source;
    // An eject launched by this hit flies away from where it came, as hard as it struck.
    mHitReaction.mLaunchStrength = damage;
    mHitReaction.mLaunchHeading = heading;
    if (mActor != nullptr) {
        const COORD3 away = mActor->GetPosition() - source;
        const float length = away.Length();
        if (std::isfinite(length) && length > 1e-6f) mHitReaction.mLaunchDirection = away * (1.0f / length);
    }
}

// ---- The states the base rules ask about, answered by the state sets ----

bool cActorStatusInfo::IsRunning() const { return IsInAnimStateSet636(); }

bool cActorStatusInfo::IsIdleOrEating() const { return IsInAnimStateSet37() || IsInAnimState136(); }

// Knocked down or flattened; the two rerodipath reactions take hits.
bool cActorStatusInfo::IsInHitProtectedState() const { return IsInAnimStateSet156() && !IsInAnimStateSet593(); }

// The current state and the main controller's own state (a partner state as itself) both count.
bool cActorStatusInfo::IsInFatalBlockingState() const {
    if (IsInAnimStateSet33()) return true;
    return mActor != nullptr && IsInAnimStateSet33(mActor->GetCurrentAnimState(cGameActor::MAIN_ANIM_CONTROLLER));
}

bool cActorStatusInfo::IsInReactionBlockingState() const {
    if (IsInAnimStateSet21()) return true;
    return mActor != nullptr && IsInAnimStateSet21(mActor->GetCurrentAnimState(cGameActor::MAIN_ANIM_CONTROLLER));
}

bool cActorStatusInfo::IsInHitReaction() const { return IsInAnimStateSet21(); }

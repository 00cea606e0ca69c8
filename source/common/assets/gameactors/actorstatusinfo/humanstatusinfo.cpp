/*
 * Holds what a human actor's status does with health, armour, clothing, item actions, ledge
 * probes, knockback and per-actor event state. A local player's health lives in the progress
 * record, which ProgressRecordOf looks up on every access, while other actors fall back to the
 * base status, so code here goes through that lookup rather than a cached pointer. Bind must give
 * the status its actor before ledge probes find anything. Reset returns the gameplay state to its
 * defaults, and DetachAll drops pointers and prop handles. The grapple part points back to this
 * status and tells SetHealth which zombie holds the player.
 */
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"

#include <algorithm>
#include <cmath>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/clothingmanager/clothingtable.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/physics/zombieaabbphantom.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/guardedstream.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// The creation kind of the props a player carries on them (the walkie-talkie and the watch).
constexpr int32_t CARRIED_DEVICE_CALLBACK = 2;
constexpr uint32_t CARRIED_DEVICE_RENDER_FLAG = 0x1000000;
constexpr int32_t NUM_PLAYERS = 4;

// A carried device is marked and switched on, and goes to the first player who has none of its kind.
void OnCarriedDeviceCreated(cDynamicProp& prop) {
    if (prop.mTransform != nullptr) prop.mTransform->mFlag |= CARRIED_DEVICE_RENDER_FLAG;
    prop.SetHidden(true, prop.mScene, 1);
    const char* item = prop.mItemDef != nullptr ? prop.mItemDef->GetName() : nullptr;
    // Without a definition name the prop's own name hash decides, so a device can still be
    // recognised before or without its definition.
    const uint32_t hash = item != nullptr ? HashName(item) : prop.GetItemNameHash();
    const bool walkieTalkie = hash == HashName("VardoWalkieTalkie");
    // Another item of this creation kind keeps the render flag set above but is assigned to no
    // player.
    if (!walkieTalkie && hash != HashName("fe_watch")) return;
    cActorManager* actors = prop.mScene != nullptr ? prop.mScene->GetActorManager() : nullptr;
    if (actors == nullptr) return;
    // Devices are dealt out in player order, by kind. If players 0 and 1 already have a watch, a
    // new one goes to player 2; if each present player has one, the prop stays unassigned.
    for (int32_t i = 0; i < NUM_PLAYERS; ++i) {
        cGameActor* player = actors->GetPlayer(i);
        if (player == nullptr) continue;
        cHumanStatusInfo& status = player->GetStatusInfo();
        tPropHandle& slot = walkieTalkie ? status.mWalkieTalkieProp : status.mWatchProp;
        // The test resolves the handle rather than asking whether it was ever set, so a slot whose
        // prop was destroyed counts as free and can be filled again.
        if (slot.Get() != nullptr) continue;
        slot = tPropHandle::Of(&prop);
        return;
    }
}

// The progress record that keeps a local player's health; null for a remote player, an NPC, or
// without a record.
cPlayerDataTracker* ProgressRecordOf(const cGameActor* actor) {
    // Callers read null as "use the base status", so the three conditions here decide where health
    // is read and written for the whole class.
    if (actor == nullptr || !actor->IsPlayer() || actor->IsRemote()) return nullptr;
    const cGameData* data = cGameData::Instance();
    return data != nullptr ? data->GetTracker() : nullptr;
}

// Until the clothing manager is made nobody wears a listed outfit; it answers from then on.
bool WearsNoOutfit(const cGameActor*, int32_t) { return false; }

// The actor as the edge detector's prober: its feet, its scene and its two tests.
tLedgeAgent LedgeAgentOf(const cGameActor& actor) {
    // The agent is a snapshot taken for one probe. It copies the position, so it must be built
    // anew for each query and not kept while the actor moves.
    tLedgeAgent agent;
    agent.mKind = tLedgeAgent::KIND_ACTOR;
    agent.mPosition = actor.GetPosition();
    agent.mScene = actor.GetGameScene();
    agent.mIsNpc = actor.IsNPC();
    agent.mIsPlayerControlState0 = actor.IsPlayerControlState0();
    return agent;
}

}  // namespace

// One hook serves every human status. SetHealth calls it without a null test, so a replacement
// must be a real function.
bool (*cHumanStatusInfo::sWearsOutfit)(const cGameActor*, int32_t) = WearsNoOutfit;

cHumanStatusInfo::cHumanStatusInfo() {
    // Binding here gives the grapple its back pointer even before an actor is attached; Bind sets
    // it again later.
    mGrapple.Bind(this);
    // Each construction registers the same plain function for the same kind. It carries no status
    // of its own and finds the receiving player through the prop's scene.
    cEnvironmentManager::RegisterPropCallback(CARRIED_DEVICE_CALLBACK, OnCarriedDeviceCreated);
}

cHumanStatusInfo::~cHumanStatusInfo() {
    mWalkieTalkieProp.Clear();
    mWatchProp.Clear();
    mInteractionSurvivor = nullptr;
    mOwner = nullptr;
    // The phantom is the one object this destructor deletes; the survivor and the owner are merely
    // forgotten. A status that never probed has a null phantom, for which delete does nothing.
    delete mAabbPhantom;
}

// Made on the first probe and then kept until destruction, so actors that never look for a ledge
// pay nothing for it. The caller must not delete the result.
cZombieAabbPhantom* cHumanStatusInfo::GetAabbPhantom() {
    if (mAabbPhantom == nullptr) {
        mAabbPhantom = new cZombieAabbPhantom();
        mAabbPhantom->Construct(nullptr);
    }
    return mAabbPhantom;
}

bool cHumanStatusInfo::FindLedge(const COORD3& direction, tLedgeResult& result) {
    // Clearing comes before the owner test, so a false answer from an unbound status never leaves
    // an earlier probe's ledge in the caller's result.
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
    // The index also tells players from NPC slots: Reset caps health only when it is not
    // NO_PLAYER.
    mPlayerIndex = playerIndex;
    mGrapple.Bind(this);
}

// Runs on a status that stays bound. Clothing, the armour hit count, the two device handles and
// the phantom are not touched in this body, so a new field needs a decision whether it belongs
// here or outlives a reset.
void cHumanStatusInfo::Reset() {
    cActorStatusInfo::Reset();
    mGrapple.Reset();
    mLedgeProbe = tLedgeProbeRecord{};
    mLedgeFound = mLedgeGrabOff = mLedgeNoHang = mLedgeHangBlocked = mReducedLedgeClearance = false;
    mHangHeading = 0.0f;
    mHangOffset = COORD3{0.0f, 0.0f, 0.0f};
    mHangWord = 0;
    mHoldByte = mAirAttackBlocked = mAirMove = mAirMoveCompanion = mAirAttackAllowed = false;
    mHoldKind = 0;
    mCatch[0] = mCatch[1] = false;
    mProbeStrength = 0.0f;
    for (float& height : mProbeHeights) height = 0.0f;
    mGrab.Clear();
    mModeOneGrab.Clear();
    mPendingStation.Clear();
    mStationPending = false;
    mCombineTime = -1.0f;
    mPokerSeat = tPokerSeatStatus{};
    mRegrab = mDropForGrab = mMirelCall = mLeading = mTriggerUse = false;
    mTriggerVolume = -1;
    mRequestedMoveTime = mPickUpStartTime = -1.0f;
    mAccepted = mGiftGiven = mHandOver = false;
    mButtonMinigame = tButtonMinigameStatus{};
    mCollisionGroupEnd = 0.0f;
    mPoseSuspended = false;
    for (tRegisteredObject& entry : mRegisteredObjects) entry = tRegisteredObject{};
    mRegisteredCount = 0;
    // Waiting values are discarded, not delivered. Anything that must reach its target has to go
    // through FlushPendingValues first.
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
    mHitImmune = false;
    mAnimRateScale = 1.0f;
    mHitSource = tActorHandle{};
    mHitSourceIndex = -1;
    mHitSourceTime = mHitTimer = -1.0f;
    mHitMarker = -999.0f;
    mHitFlag = mInterfaceAction = false;
    mVehicleEntryState = 0;
    mVehicleEntryTimer = 0.0f;
    mEntryVehicle = nullptr;
    mReticleAimPoint = COORD3{0.0f, 0.0f, 0.0f};
    mReticleZombie.Clear();
    mVehicleUse = tVehicleUseStatus{};
    mPutDownBehind = false;
    // The missions' player-state switches start over with the actor, as at construction.
    mAttacksDisabled = mAttacksDisabledByItem = mInteractionsDisabled = false;
    mMissionDrop = mMissionMarked = mOnRadio = false;
    mZombieAttackFlags[0] = true;
    mZombieAttackFlags[1] = false;
    mZombieAttackFlags[2] = true;
    mHeldItemAnimation = 0;
    mPath.Clear();
    mNearby = tNearbyZombieScan{};
    mChasers.mCount = mChasers.mAssigned = mChasers.mAttackersAllowed = 0;
    for (int32_t& zone : mChasers.mZoneCounts) zone = 0;
    mChasers.mLastRebuild = -1.0f;
    mSweepSampleCount = 0;
    mDead = mFatalHit = false;
    mLastZombieHitTime = -1.0f;
    mDeathBodyType = -1;
    mDeathKindEnabled = false;
    mUseTargetObject = nullptr;
    // Only a player's status is a human one by rights; the NPC slots keep their construction health.
    if (mPlayerIndex != NO_PLAYER && mHealth > mHealthCap) mHealth = mHealthCap;
}

void cHumanStatusInfo::DetachAll() {
    cActorStatusInfo::DetachAll();
    for (tRegisteredObject& entry : mRegisteredObjects) entry = tRegisteredObject{};
    mRegisteredCount = 0;
    // These entries hold raw target pointers. Dropping them here keeps a later flush from writing
    // through a pointer to something already detached.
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
    // Only a real drop counts as a hit; healing or setting the same value skips the armour. With
    // 300 recorded, a call with 250 is a hit, and while the armour lasts the record stays at 300.
    if (health < record->mHealth && sWearsOutfit(mActor, ARMOUR_OUTFIT)) {
        cScene* scene = mActor != nullptr ? mActor->GetGameScene() : nullptr;
        cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
        // The armour takes the first hits whole.
        if (mArmourHits < ARMOUR_HITS) {
            ++mArmourHits;
            cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr;
            // The count was raised just before, so the hint is posted exactly once, on the hit
            // that leaves one more to absorb. With a limit of 3 that would be the second hit.
            if (mArmourHits == ARMOUR_HITS - 1 && av != nullptr) av->PostEvent(AV_EVENT_ARMOUR_HINT);
            return;
        }
        // Once it is gone, a zombie that holds the player hits through it.
        cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
        cZombieInfo* zombie = mGrapple.GetGrapplingZombie();
        // A listener may lower the health again and so re-enter this method. The flag makes that
        // inner call skip the broadcast and go on to store its value, where otherwise the two
        // could call each other without end.
        if (zombie != nullptr && broadcasts != nullptr && !mSendingArmourHit) {
            cZombieHitActorBroadcastEvent hit;
            hit.Set(zombie, mActor, 0, ARMOUR_GONE_HIT_DAMAGE, 0.0f);
            mSendingArmourHit = true;
            broadcasts->Broadcast(hit, __FILE__, __LINE__);
            mSendingArmourHit = false;
        }
    }
    // Only the upper end is bounded here; a value below zero is stored as given. The limit follows
    // the blocks owned at the time of the call.
    record->mHealth = std::min(health, HEALTH_PER_BLOCK * static_cast<float>(record->mHealthBlocks));
}

// For a local player this is the same product SetHealth caps at, so the two formulas must change
// together.
float cHumanStatusInfo::GetMaxHealth() const {
    if (const cPlayerDataTracker* record = ProgressRecordOf(mActor))
        return HEALTH_PER_BLOCK * static_cast<float>(record->mHealthBlocks);
    return mHealthCap;
}

bool cHumanStatusInfo::IsLowHealth() const {
    // The limit itself counts as low.
    if (const cPlayerDataTracker* record = ProgressRecordOf(mActor)) return record->mHealth <= LOW_HEALTH;
    return cActorStatusInfo::IsLowHealth();
}

bool cHumanStatusInfo::IsInteractionAllowed(const cSceneObject* object) const {
    (void)object;
    return true;
}

void cHumanStatusInfo::FlushPendingValues() {
    for (tPendingValue& entry : mPendingValues) {
        // Zero means nothing is waiting, so a zero cannot be delivered this way. The target stays
        // after delivery: a waiting 7 is written once, the entry's value drops to 0, and the next
        // flush skips it until a new value is set.
        if (entry.mTarget == nullptr || entry.mValue == 0) continue;
        *entry.mTarget = entry.mValue;
        entry.mValue = 0;
    }
}

const tItemAction* cHumanStatusInfo::GetCurrentItemAction(bool remote) const {
    // An explicitly set action wins over the table lookup, for a remote caller too. Without one, a
    // remote caller gets null and a local one needs a current action of 0 or more.
    if (mItemAction != nullptr) return mItemAction;
    if (remote || mCurrentAction < 0) return nullptr;
    return GetItemAction(mHeldItem, mCurrentAction);
}

// Answers 891 when nothing usable is held. The out value is written only on success, so a caller
// that reads it regardless must initialise it.
int32_t cHumanStatusInfo::GetHeldItemAnimState(int32_t* out) const {
    constexpr int32_t NO_STATE = 891;  // ANIMSTATE_MAX
    constexpr int32_t NO_ACTION = 95;  // PLAYERBUTTON_NONE
    const cDynamicProp* held = GetHeldProp();
    if (held == nullptr || held->mItemDef == nullptr || mCurrentAction < 0) return NO_STATE;
    // Only a player weapon's definition has an action table.
    const tItemAction* action = GetItemAction(held->mItemDef, mCurrentAction);
    // The required state only decides whether the row counts; the answer is the row's desired
    // state.
    if (action == nullptr || action->mButton == NO_ACTION || action->mRequiredState == NO_STATE) return NO_STATE;
    if (out != nullptr) *out = 0;
    return action->mDesiredState;
}

void cHumanStatusInfo::StartState(int32_t state, const COORD3& position, float heading, int32_t blend,
                                  int32_t priority) {
    // This only files a request. Blend and priority are not part of it and are kept beside it, so
    // each new start overwrites both.
    SetAnimRequest(state, nullptr, nullptr, 0, position.x, position.y, position.z, heading, 0);
    mStartedBlend = blend;
    mStartedPriority = priority;
}

void cHumanStatusInfo::ApplyKnockback(float heading, float first, float second, float damage, const COORD3& source) {
    // The counter moves on every call, so two knocks with identical values can still be told
    // apart.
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
        // A hit from the actor's own position has no direction and dividing by its length would
        // give no usable vector, so the previous launch direction stays. Otherwise the offset is
        // scaled to length 1, height included: an actor at (3, 0, 4) hit from the origin gets
        // (0.6, 0, 0.8).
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
    // Reached only when the status's own state is not in the set. Without an actor there is no
    // controller to ask and the answer is no.
    return mActor != nullptr && IsInAnimStateSet33(mActor->GetCurrentAnimState(cGameActor::MAIN_ANIM_CONTROLLER));
}

bool cActorStatusInfo::IsInReactionBlockingState() const {
    if (IsInAnimStateSet21()) return true;
    return mActor != nullptr && IsInAnimStateSet21(mActor->GetCurrentAnimState(cGameActor::MAIN_ANIM_CONTROLLER));
}

// Looks at the status's own state alone, unlike the blocking test above with the same set, so the
// two can differ while the main controller plays something else.
bool cActorStatusInfo::IsInHitReaction() const { return IsInAnimStateSet21(); }

// ---- Clothing ----

void cHumanStatusInfo::SetClothingPart(int32_t part, const char* suffix, int32_t statusValue, uint32_t foleyType) {
    // Bad input leaves the part's earlier record whole rather than half changed.
    if (part < 0 || part >= NUM_CLOTHING_PARTS || suffix == nullptr || !IsValidClothingSuffix(suffix)) return;
    tClothingPart& record = mClothing[part];
    record.mStatusValue = statusValue;
    SafeStrCopy(record.mSuffix, suffix, sizeof(record.mSuffix));
    // The hash is taken from the stored copy, not the argument, so text and hash agree even if the
    // copy was shortened to fit the field.
    record.mSuffixHash = HashName(record.mSuffix);
    record.mFoleyType = foleyType;
}

void cHumanStatusInfo::ClearClothingPart(int32_t part) {
    if (part < 0 || part >= NUM_CLOTHING_PARTS) return;
    tClothingPart& record = mClothing[part];
    record.mStatusValue = -1;
    record.mSuffix[0] = '\0';
    // A cleared part has empty text but the hash of "NONE", so code comparing hashes must look for
    // that one. The dispenser link is left alone.
    record.mSuffixHash = HashName("NONE");
    record.mFoleyType = 0;
}

void cHumanStatusInfo::SetClothingDispenser(int32_t part, cClothingDispenserItem* dispenser) {
    // Null is accepted and removes the link. The record only points at the dispenser and does not
    // own it.
    if (part >= 0 && part < NUM_CLOTHING_PARTS) mClothing[part].mDispenser = dispenser;
}

const cHumanStatusInfo::tClothingPart* cHumanStatusInfo::GetClothingPart(int32_t part) const {
    return part >= 0 && part < NUM_CLOTHING_PARTS ? &mClothing[part] : nullptr;
}

// One routine both writes and reads, so the order of the stream calls is the format and both
// directions change together. A failed call returns false at once; when reading, parts already
// handled keep their new values.
bool cHumanStatusInfo::SerialiseClothing(cGuardedStream& stream) {
    const bool reading = stream.IsReading();
    for (int32_t part = 0; part < NUM_CLOTHING_PARTS; ++part) {
        tClothingPart& record = mClothing[part];
        uint32_t dispenserHash = 0;
        int32_t dispenserValue = 0;
        int32_t statusValue = record.mStatusValue;
        char suffix[cGuardedStream::NAME_FIELD_SIZE] = {};
        if (!reading) {
            if (record.mDispenser != nullptr) {
                dispenserHash = record.mDispenser->GetNameHash();
                // Only a write fills these two. A read takes them from the stream to stay in step,
                // and the part's own dispenser link remains as it was.
                dispenserValue = record.mDispenser->mDispenserValue;
            }
            SafeStrCopy(suffix, record.mSuffix, sizeof(suffix));
        }
        if (!stream.Value(dispenserHash) || !stream.Value(dispenserValue) || !stream.Value(statusValue) ||
            !stream.Name(suffix))
            return false;
        if (!reading) continue;
        // Text from a stream may fill the whole field, so an end is forced before any string
        // function sees it.
        suffix[sizeof(suffix) - 1] = '\0';
        // An empty or invalid suffix clears the part, and the loop goes on because the remaining
        // parts still have to be read.
        if (suffix[0] == '\0' || !IsValidClothingSuffix(suffix)) {
            ClearClothingPart(part);
            continue;
        }
        // The foley type does not travel in the stream. The present one is handed back so that
        // SetClothingPart does not replace it.
        const uint32_t foley = record.mFoleyType;
        SetClothingPart(part, suffix, statusValue, foley);
    }
    // What the hands hold travels for the peer to see; a read does not take it into the hands (the
    // inventory's records do that).
    const cDynamicProp* held = GetHeldProp();
    int32_t heldId = held != nullptr ? held->GetInstanceId() : -1;
    // Only whether something is carried is sent, as 1 or -1, not which object it is.
    int32_t carriedId = mCarriedObject != nullptr ? 1 : -1;
    // When reading, both values land in locals and are dropped, but they must still be consumed so
    // that whatever follows in the stream lines up.
    return stream.Value(heldId) && stream.Value(carriedId);
}

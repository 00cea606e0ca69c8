// The NPC status info: its reset values, the survivors' health in their definition, the perception
// list and its refresh, the behaviour timers, the carried-hit meter, the push and the heading
// smoothing on the proxy, and the NPC's own answer to whether it may act.
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/physicslib/common/physicsproxyobject.h"
#include "library/renderlib/common/debugrender.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/survivorbehaviours.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/level.h"
#include "source/common/assets/levelnames.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"

namespace {

// The reaction number is the index, so the order of the entries carries meaning and a new reaction
// needs its name at the matching place. "None" must stay last: GetEventReactionName falls back to
// the last entry for any number outside the table. An initialiser too few would compile and leave
// a null pointer at the end.
constexpr const char* EVENT_REACTION_NAMES[cNPCStatusInfo::NUM_EVENT_REACTIONS] = {
    "EVENT_REACTION_THANKS",
    "EVENT_REACTION_NO_THANKS",
    "EVENT_REACTION_ANGRY",
    "EVENT_REACTION_BRAVE",
    "EVENT_REACTION_CALM",
    "EVENT_REACTION_CONFUSED",
    "EVENT_REACTION_SAD",
    "EVENT_REACTION_SCARED",
    "EVENT_REACTION_LAUGH",
    "EVENT_REACTION_ARGUE",
    "EVENT_REACTION_VOMIT",
    "EVENT_REACTION_UNDERSTAND",
    "EVENT_REACTION_CONVERSATION",
    "EVENT_REACTION_REJOICE",
    "EVENT_REACTION_CUSTOM_PREJOIN",
    "EVENT_REACTION_CUSTOM_1",
    "EVENT_REACTION_CUSTOM_2",
    "EVENT_REACTION_CUSTOM_3",
    "EVENT_REACTION_CLEARPREJOIN",
    "EVENT_REACTION_CUSTOM_HITREACTION",
    "EVENT_REACTION_CUSTOM_DEATH_REACTION",
    "EVENT_REACTION_CUSTOM_DEAD_REACTION",
    "EVENT_REACTION_ROAR_REACTION",
    "EVENT_REACTION_CUSTOM_4",
    "None",
};

// The largest float below 1: a draw of the generator's largest value would otherwise reach the
// upper end of a half-open range.
constexpr float BELOW_ONE = 0.99999994f;

float DrawBelowOne() { return std::min(RandomFloat(1.0f), BELOW_ONE); }

// The NPC's survivor definition; none for an NPC that is not a survivor.
cSurvivorItem* SurvivorDefinitionOf(const cGameActor* actor) {
    // Both the actor's own survivor test and the definition's type have to agree before a pointer
    // comes back. Callers use the null result as their "not a survivor" test.
    if (actor == nullptr || !actor->IsSurvivorNPC()) return nullptr;
    cNPCItem* definition = actor->GetCharacterDefinition();
    return definition != nullptr ? definition->As<cSurvivorItem>() : nullptr;
}

bool IsSurvivorNamed(const cGameActor* actor, const char* name) {
    const cSurvivorItem* survivor = SurvivorDefinitionOf(actor);
    // The name is tested before the comparison because strcmp must not be given a null pointer.
    return survivor != nullptr && survivor->GetName() != nullptr && std::strcmp(survivor->GetName(), name) == 0;
}

// Height is left out on purpose: the perception tests compare height separately against the
// vertical range, and the outer range is a squared horizontal distance.
float HorizontalDistanceSquared(const COORD3& a, const COORD3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

}  // namespace

// Compared with the carried time, not with the meter: it is how long a carried NPC keeps the full
// tolerance of 1.
float cNPCStatusInfo::sCarriedHitLimit = 3.0f;
// Meter lost per second while carried. At 0.1 a full meter of 1 takes ten seconds to empty if no
// further hit lands.
float cNPCStatusInfo::sCarriedHitFallRate = 0.1f;
// Degrees per second, converted to radians in UpdateMotion. The far rate applies while more than
// 45 degrees of a turn remain, the near rate for the rest.
float cNPCStatusInfo::sTurnRateFar = 360.0f;
float cNPCStatusInfo::sTurnRateNear = 180.0f;

// The result can be used without a null test. An actor with no NPC status gets one shared static
// block, set back to its defaults on each such call so that nothing written by an earlier caller
// shows. Do not keep that reference across calls, since the next fallback call wipes it.
tSurvivorStatus& SurvivorStatusOf(cGameActor* actor) {
    if (cNPCStatusInfo* npc = actor != nullptr ? actor->GetNPCStatusInfo() : nullptr) return npc->mSurvivor;
    static tSurvivorStatus none;
    none = tSurvivorStatus{};
    return none;
}

const tSurvivorStatus& SurvivorStatusOf(const cGameActor* actor) {
    // Dropping const is harmless because the other overload only looks the block up and changes
    // nothing in the actor; the const return type keeps the caller from writing.
    return SurvivorStatusOf(const_cast<cGameActor*>(actor));
}

// ---- The perception list ----

bool cPerceptionList::Add(const tPerceptionCandidate& candidate) {
    // A full list turns the newcomer away and does not replace a weaker entry, so the order in
    // which RefreshPerception adds things decides what is lost in a crowd.
    if (mCount >= MAX_CANDIDATES) return false;
    mCandidates[mCount++] = candidate;
    return true;
}

bool cPerceptionList::AddZombie(cZombieInfo* zombie, float distanceSquared, float priority, const COORD3& position) {
    if (zombie == nullptr) return false;
    tPerceptionCandidate candidate;
    // Only the zombie reference is filled and the actor handle keeps its default; AddActor does
    // the reverse. A reader can tell the two sorts of candidate apart by which one is set.
    candidate.mZombie = tGrappleZombieRef::Of(zombie);
    candidate.mDistanceSquared = distanceSquared;
    candidate.mPriority = priority;
    candidate.mPosition = position;
    return Add(candidate);
}

bool cPerceptionList::AddActor(cGameActor* actor, float distanceSquared, float priority, const COORD3& position) {
    if (actor == nullptr) return false;
    tPerceptionCandidate candidate;
    candidate.mActor = tActorHandle::Of(actor);
    candidate.mDistanceSquared = distanceSquared;
    candidate.mPriority = priority;
    candidate.mPosition = position;
    return Add(candidate);
}

// ---- The NPC status ----

const char* cNPCStatusInfo::GetEventReactionName(int32_t reaction) {
    // -1 is no reaction; a save or a peer can hold any other number.
    if (reaction < 0 || reaction >= NUM_EVENT_REACTIONS) return EVENT_REACTION_NAMES[NUM_EVENT_REACTIONS - 1];
    return EVENT_REACTION_NAMES[reaction];
}

void cNPCStatusInfo::ApplyGroupReaction() {
    mSurvivor.mMissionSlot = tSurvivorStatus::NO_MISSION_SLOT;
    // Only the leading PREJOIN_SLOT_WORDS words are emptied; the words after them keep their
    // values.
    std::fill(mMissionSlotWords, mMissionSlotWords + PREJOIN_SLOT_WORDS, tSurvivorStatus::NO_MISSION_SLOT);
}

void cNPCStatusInfo::ResetSurvivorLogic() {
    mAttackTarget.Clear();
    mSmallestCandidateCost = NO_CANDIDATE_COST;
    mTargetFramePhase = -1;
    mMoveGuard = mWaitingHold = mLeaderCatchUp = false;
    mLastStrikeTime = -1.0f;
    mLookAtPoint = COORD3(0.0f, 0.0f, 0.0f);
    mSpotWaitStamp = 0.0f;
}

void cNPCStatusInfo::ResetVehicleRecord() {
    mBoardingBlock = mExitSlot = 0;
    mExitPosition = mGunnerAimPoint = COORD3(0.0f, 0.0f, 0.0f);
    mGunnerAimWeight = 0.0f;
    mGunnerAimSet = false;
    mGunnerAim = TRANSFORM();
    mGunnerNextShotTime = -1.0f;
    mMountRequest = mDismountRequest = mRideOnce = false;
}

// The base class is reset first and the NPC's own values are laid over it. The whole-struct
// assignments to mSurvivor and mAIPart have to come before the single fields set further down, or
// they would undo them.
void cNPCStatusInfo::Reset() {
    cHumanStatusInfo::Reset();
    ResetVehicleRecord();
    mSurvivor = tSurvivorStatus{};
    mAIPart = tNPCAIPart{};
    mLeader.Clear();
    for (tFollowerSlot& slot : mFollowerSlots) slot = tFollowerSlot{};
    mFollowerSlotCount = 0;
    ResetSurvivorLogic();
    mIndependent = mAlwaysFace = mHoldFlag = mGreetingRequest = mActivityHook = mReactionHeadingSet = false;
    mReturnToParty = false;
    mMissionDialogue = nullptr;
    mScriptedActionName[0] = '\0';
    mInvulnerableToGrapples = false;
    mOwnSpot = mSettleOffset = mGroupCentre = mGroupLookPoint = COORD3(0.0f, 0.0f, 0.0f);
    mReactionHeading = mRegroupTimer = 0.0f;
    mGroupSpacing[0] = mGroupSpacing[1] = 0.0f;
    mGroupTag = 0;
    mCatchUp = CATCH_UP_MAX;
    mGroupMode = mFollowState = 0;
    mPathProbeMark = false;
    mCallTimer = mScaredTimer = 0.0f;
    for (cDynamicProp*& pending : mPendingAttachments) pending = nullptr;
    mPendingAttachmentCount = 0;
    mScale = tSurvivorScale{};
    mDistanceToLocalPlayer = 0.0f;
    constexpr float EYE_SCALE = 0.37f;
    constexpr float GLOBAL_EYE_HEIGHT = 1.8288222f;  // the default actor's height
    // Works out at about 0.677 above the actor's origin (1.8288222 x 0.37), the same for every NPC
    // whatever its own height.
    mEyeOffset = COORD3(0.0f, GLOBAL_EYE_HEIGHT * EYE_SCALE, 0.0f);
    // Each range is held both squared and plain, and nothing here derives one from the other.
    // Whoever changes a range has to write both; the perception tests read the squared outer one.
    mInnerRangeSquared = INNER_RANGE_SQUARED;
    mOuterRangeSquared = OUTER_RANGE_SQUARED;
    mInnerRange = INNER_RANGE;
    mOuterRange = OUTER_RANGE;
    mHoldPosition = COORD3(0.0f, 0.0f, 0.0f);
    mCarriedHitMeter = 0.0f;
    mCarriedTime = 0.0f;
    mDeathReported = false;
    mNoiseMultiplierOn = false;
    mNoiseMultiplier = 1.0f;
    mReactionAllowed = true;
    mDefeatAnnounced = false;
    const cNPCItem* definition = mActor != nullptr ? mActor->GetCharacterDefinition() : nullptr;
    const bool survivor = mActor != nullptr && mActor->IsSurvivorNPC();
    // One named survivor gets a fixed value. Any other NPC, survivor or not, draws a new one below
    // 1 at each reset, so the value does not carry over.
    mFollowValue = survivor && definition != nullptr && std::strcmp(definition->GetName(), "srv_lulu") == 0
                       ? LULU_FOLLOW_VALUE
                       : DrawBelowOne();
    // The cap sits just under NOTICE_MAX, so a draw that returns the maximum itself still stays
    // inside the half-open range.
    mNoticeTimer = std::min(RandomFloatRange(NOTICE_MIN, NOTICE_MAX), NOTICE_MAX * BELOW_ONE);
    mCountdown = 10.0f;
    mSecondCountdown = 5.0f;
    // Has to follow the assignment that replaces mSurvivor as a whole, which would otherwise put
    // the struct's default back.
    mSurvivor.mEventReaction = NO_EVENT_REACTION;
    mPreviousEventReaction = NO_EVENT_REACTION;
    for (int32_t& word : mFurtherWords) word = -1;
    mReactionLevel = 3;
    mWordTwo = 2;
    const int32_t slots[MISSION_SLOT_WORDS] = {0, 4, 5, 6, 7};
    std::copy(slots, slots + MISSION_SLOT_WORDS, mMissionSlotWords);
    // The tracked distance and the three words are the same values SetTrackedActor writes when it
    // lets an actor go; keep the two places in step.
    mTrackedDistance = 99999.0f;
    mTrackedWords[0] = mTrackedWords[1] = 0;
    mTrackedWords[2] = 1;
    mFarValue = 3.3e33f;
    mHundred = 100.0f;
    mPushAngle = 0.0f;
    mPushOrigin = mPendingOffset = COORD3(0.0f, 0.0f, 0.0f);
    mPendingOffsetSet = false;
    mConsecutiveHits = 0;
    mStagger = mHitTimer = mAlarm = mAimTime = 0.0f;
    mPerception.Clear();
    mPerception.mFound = false;
    // With 0 here the next refresh falls due as soon as the clock has passed one refresh interval.
    mPerception.mLastRefreshTime = 0.0f;
    mTrackedActor.Clear();
    mTrackedTime = 0.0f;
    const bool boss = mActor != nullptr && mActor->IsRerodipathNPC();
    cNPCAIBossStateInfo& bossState = mBossStateInfo;
    // The definition's boss type counts only for a rerodipath NPC. For any other NPC, or one
    // without a definition, the boss state is reset to no boss at all.
    bossState.Reset(boss && definition != nullptr ? definition->mBossType : BOSS_KIND_NONE);
    mBossAnim = mBossAnimSecondary = 0;
    for (bool& flag : mBossReturnFlags) flag = false;
    mProxySwitch = mHitImmune = false;
    // The events, the blender and the chooser read the boss's mover and records only where its logic
    // runs: a boss driven elsewhere shows them nothing.
    const bool driven = boss && !mActor->IsRemote();
    // Both pointers lead into this object's own mBossStateInfo, so they are valid just as long as
    // this status is and must not be carried over to another one. Readers have to expect null for
    // ordinary NPCs and remote bosses.
    mBossMover = driven ? &bossState.mMover : nullptr;
    mBossLogic = driven ? &bossState.mLogicRecords : nullptr;
    if (boss) {
        cScene* scene = mActor->GetGameScene();
        cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
        // Each link from the actor to the broadcast manager may be absent; then the event is
        // skipped and the reset carries on.
        if (cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr) {
            cBossStateChangeBroadcastEvent change;
            change.Set(mActor, RERODIPATH_EVENT);
            change.mRoutingMode = BROADCAST_LOCAL_ONLY;
            broadcasts->Broadcast(change, __FILE__, __LINE__);
        }
        // Stands outside the broadcast test, so a boss gets its definition's health even when
        // there was no one to announce the change to.
        if (definition != nullptr) SetHealth(definition->mHealthAmount);
    }
}

// The shared rule: a survivor's health is its definition's, any other NPC's the shared value; an NPC
// has no progress record to read.
float cNPCStatusInfo::GetHealth() const { return cActorStatusInfo::GetHealth(); }

void cNPCStatusInfo::SetHealth(float health) { cActorStatusInfo::SetHealth(health); }

void cNPCStatusInfo::OnLevelStart() {
    cHumanStatusInfo::OnLevelStart();
    const cLevel* level = cLevel::Instance();
    const int32_t id = level != nullptr ? level->GetLevelId() : -1;
    mLevelByte = id == LEVEL_PROLOGUE_SAFEHOUSE || id == LEVEL_SAFEHOUSE || id == LEVEL_X_TAPE_DIE;
}

bool cNPCStatusInfo::IsInteractionAllowed(const cSceneObject*) const {
    constexpr int32_t NO_INTERACTION_ACTIVITY = 21;
    // The object asked about plays no part: the NPC's current activity alone decides.
    return mSurvivor.mActivity != NO_INTERACTION_ACTIVITY;
}

// The meter stops at 1 however many hits land. It only lasts while the NPC is carried, since
// Update sets it to 0 on any frame without a partner.
void cNPCStatusInfo::AddCarriedHit() { mCarriedHitMeter = std::min(mCarriedHitMeter + CARRIED_HIT_STEP, 1.0f); }

float cNPCStatusInfo::GetCarriedHitTolerance() const {
    // Early in a carry the answer is 1, which the meter can reach but not pass. After that each
    // call makes a new random draw, so two calls in one frame can differ; ask once and keep the
    // answer.
    return mCarriedTime < sCarriedHitLimit ? 1.0f : DrawBelowOne();
}

void cNPCStatusInfo::StartPush(float angle, const COORD3& origin) {
    // An infinite angle or a bad origin would turn into NaN in the push velocity that UpdateMotion
    // computes. A refused push leaves one already running as it was; an accepted one replaces it
    // and is not added to it.
    if (!std::isfinite(angle) || !origin.IsValid()) return;
    mPushAngle = angle;
    mPushOrigin = origin;
}

// The perception list is refreshed before the survivor timers because the notice timer looks at
// how many candidates it holds this frame.
void cNPCStatusInfo::Update(float elapsed) {
    cHumanStatusInfo::Update(elapsed);
    RefreshPerception();
    if (SurvivorDefinitionOf(mActor) != nullptr) {
        UpdateSurvivorScared(elapsed);
        UpdateSurvivorCall(elapsed);
    }
    if (cScene* scene = mActor != nullptr ? mActor->GetGameScene() : nullptr) {
        // With no scene or no local player the last measured distance stays in place.
        if (const cGameActor* local = scene->GetPlayer(scene->GetLocalUserPlayer()))
            mDistanceToLocalPlayer = (local->GetPosition() - mActor->GetPosition()).Length();
    }
    mCountdown = std::max(mCountdown - elapsed, 0.0f);
    // The definition test is a precondition of UpdateSurvivorTimers, which uses the definition
    // without checking it again.
    if (SurvivorDefinitionOf(mActor) != nullptr) UpdateSurvivorTimers(elapsed);
    if (mPartner.Get() != nullptr) {
        // Carried: the time grows and the meter falls back while above 0.
        mCarriedTime += elapsed;
        if (mCarriedHitMeter > 0.0f)
            mCarriedHitMeter = std::max(mCarriedHitMeter - sCarriedHitFallRate * elapsed, 0.0f);
    } else {
        // Letting go clears both values at once, so the next carry starts again with the full
        // tolerance and an empty meter.
        mCarriedTime = 0.0f;
        mCarriedHitMeter = 0.0f;
    }
}

// Call only for an actor that has a survivor definition; both pointers are used unchecked.
void cNPCStatusInfo::UpdateSurvivorTimers(float elapsed) {
    cSurvivorItem* survivor = SurvivorDefinitionOf(mActor);
    // The notice: a free NPC (or one of skeleton kind 7) counts down while idle-aware, and with
    // something perceived starts again from the behaviour's interval. The NPC AI (notices 2 and 3, 3
    // while following the player) is not built yet: it answers the notice there.
    const bool free = mPartner.Get() == nullptr || mActor->mSkeletonKind == 7;
    // While nothing is perceived the timer runs on below 0, so the first candidate to appear
    // starts it again on that same frame. When the NPC is carried or leaves the state set, the
    // count stands still and is not reset.
    if (free && IsInAnimStateSet37()) {
        mNoticeTimer -= elapsed;
        if (mNoticeTimer < 0.0f && mPerception.GetCount() > 0)
            mNoticeTimer = survivor->GetTuning(cSurvivorItem::TUNING_NOTICE_INTERVAL);
    }
    mHitTimer = std::max(mHitTimer - elapsed, 0.0f);
    mAlarm = std::max(mAlarm - elapsed, 0.0f);
    // A tracked actor that is not a hostile NPC is let go after the grace time.
    if (cGameActor* tracked = mTrackedActor.Get(); tracked != nullptr && !tracked->IsRerodipathNPC()) {
        mTrackedTime += elapsed;
        if (mTrackedTime > TRACKED_GRACE) SetTrackedActor(nullptr);
    } else if (tracked == nullptr) {
        mTrackedTime = 0.0f;
    }
    mSpeedValue = survivor->GetTuning(cSurvivorItem::TUNING_SPEED);
}

void cNPCStatusInfo::SetTrackedActor(cGameActor* actor) {
    // Starts over for the same actor too, so a caller that keeps reporting an actor holds it past
    // the grace time.
    mTrackedTime = 0.0f;
    if (actor == nullptr) {
        mTrackedActor.Clear();
        mTrackedDistance = 99999.0f;
        mTrackedWords[0] = mTrackedWords[1] = 0;
        mTrackedWords[2] = 1;
        return;
    }
    mTrackedActor = tActorHandle::Of(actor);
    // Measured once, at the moment tracking starts, and as a full three-dimensional length, unlike
    // the squared horizontal distances in the perception list.
    if (mActor != nullptr) mTrackedDistance = (actor->GetPosition() - mActor->GetPosition()).Length();
}

void cNPCStatusInfo::RefreshPerception() {
    const float now = Now();
    // Between refreshes the list keeps its old distances and positions, so readers see values up
    // to one interval old.
    if (!(now > mPerception.mLastRefreshTime + mPerception.mRefreshInterval)) return;
    // Stamped before the early returns below, so a carried NPC or one without a scene also waits a
    // full interval before the next try.
    mPerception.mLastRefreshTime = now;
    mPerception.Clear();
    if (mActor == nullptr) return;
    if (cGameActor* tracked = mTrackedActor.Get()) {
        // The tracked actor goes in first and without any range or height test, so it has its
        // place however far away it is. A tracked hostile NPC within range is listed a second time
        // by the scan below, with priority 1.
        mPerception.AddActor(tracked, HorizontalDistanceSquared(tracked->GetPosition(), mActor->GetPosition()),
                             cPerceptionList::TRACKED_PRIORITY, tracked->GetPosition());
    }
    // A carried NPC perceives nothing beyond what it tracks.
    if (mPartner.Get() != nullptr) return;
    cScene* scene = mActor->GetGameScene();
    if (scene == nullptr) return;
    // Hostile NPCs come before zombies so that a crowd filling the list cannot push them out.
    // Empty slots are passed on as null and turned down by ConsiderHostileNPC.
    for (int32_t i = 0; i < NUM_NPC_SLOTS; ++i) ConsiderHostileNPC(scene->GetNPC(i));
    if (const cZombieManager* zombies = scene->GetZombieManager()) {
        for (int32_t i = 0; i < zombies->GetZombieCapacity(); ++i) ConsiderZombie(zombies->GetZombieInfo(i));
    }
}

// False means either that the zombie failed a test or that the list was full; the refresh loop
// ignores the difference.
bool cNPCStatusInfo::ConsiderZombie(cZombieInfo* zombie) {
    constexpr uint32_t IGNORED_FLAG = 0x2000;
    constexpr int32_t DEAD_STATE = 6;
    constexpr int32_t IGNORED_WALKER_KIND = 27;
    if (zombie == nullptr || mActor == nullptr || !zombie->IsInUse()) return false;
    if ((zombie->mFlags & IGNORED_FLAG) != 0 || zombie->mHealth <= 0.0f || zombie->GetState() == DEAD_STATE) return false;
    // The walker kind is looked at only for the plain zombie kind: the same number on another kind
    // does not exclude it.
    if (zombie->GetKind() == eZombieKind::ZOMBIE && zombie->mKind == IGNORED_WALKER_KIND) return false;
    const COORD3& position = zombie->GetPosition();
    const COORD3 own = mActor->GetPosition();
    if (std::fabs(position.y - own.y) > mPerception.mVerticalRange) return false;
    const float distanceSquared = HorizontalDistanceSquared(position, own);
    if (distanceSquared > mOuterRangeSquared) return false;
    const bool special = (zombie->mStatusFlags & cZombieInfo::STATUS_SPECIAL) != 0;
    return mPerception.AddZombie(zombie, distanceSquared, special ? cPerceptionList::SPECIAL_ZOMBIE_PRIORITY : 1.0f,
                                 position);
}

bool cNPCStatusInfo::ConsiderHostileNPC(cGameActor* npc) {
    constexpr int32_t IGNORED_BOSS_TYPE = 18;
    constexpr int32_t ANY_HEIGHT_BOSS_TYPE = 2;
    // The perceiving NPC may itself be hostile and sit in one of the scene's slots, so it has to
    // be kept from perceiving itself.
    if (npc == nullptr || npc == mActor || mActor == nullptr || !npc->IsRerodipathNPC()) return false;
    const cNPCItem* definition = npc->GetCharacterDefinition();
    // Written as "not above 0" so that a health that is not a number is turned down as well.
    if (definition == nullptr || definition->mBossType == IGNORED_BOSS_TYPE || !(npc->GetStatusInfo().GetHealth() > 0.0f))
        return false;
    const COORD3 position = npc->GetPosition();
    const COORD3 own = mActor->GetPosition();
    // Boss type 2 is perceived at any height but still has to be within the horizontal range.
    if (definition->mBossType != ANY_HEIGHT_BOSS_TYPE && std::fabs(position.y - own.y) > mPerception.mVerticalRange)
        return false;
    const float distanceSquared = HorizontalDistanceSquared(position, own);
    if (distanceSquared > mOuterRangeSquared) return false;
    // Set before the add, so it reports a hostile NPC in range even when the list has no room
    // left.
    mPerception.mFound = true;
    return mPerception.AddActor(npc, distanceSquared, 1.0f, position);
}

// The rules are tried from the most specific to the most general: carried, boss, hit state, then
// the shared human rule. The first that applies gives the answer.
bool cNPCStatusInfo::CanAct() const {
    constexpr int32_t CARRIED_ACT_STATE = 170;
    const int32_t state = GetCurrentAnimState();
    if (mPartner.Get() != nullptr) {
        const int32_t kind = mSurvivor.mBehaviourKind;
        // For these behaviour kinds the carried answer is final, and the boss and hit rules are
        // not reached. A carried NPC of another kind goes on through the rules below.
        if (kind == 1 || kind == 3 || kind == 4 || kind == 5) return state == CARRIED_ACT_STATE;
    }
    const cNPCItem* definition = mActor != nullptr ? mActor->GetCharacterDefinition() : nullptr;
    if (definition != nullptr) {
        constexpr uint32_t EVENT_BOSS_BLOCK = 0xb5c827b9u;
        switch (definition->mBossType) {
            case 3:
                // The state and the event are both needed to block. State 708 without the event
                // goes on to the rules below.
                if ((state == 708 || state == 709) && HasAnimEvent(EVENT_BOSS_BLOCK)) return false;
                break;
            case 4:
                if (state == 591) return false;
                break;
            case 2:
            case 15:
            case 22:
            case 23:
            case 24:
                // These boss types get no from here whatever state they are in.
                return false;
            default:
                break;
        }
    }
    constexpr int32_t HIT_STATE = 733;
    // Here the shared rule is not asked: only the one named survivor may act out of this state,
    // and only while its hit timer runs.
    if (state == HIT_STATE) return IsSurvivorNamed(mActor, "srv_lulu") && mHitTimer > 0.0f;
    return cHumanStatusInfo::CanAct();
}

void cNPCStatusInfo::StartTurn(float angle) {
    // A value that is not a number would pass the "not 0" test in UpdateMotion and end up in the
    // actor's heading. A valid angle, in radians, replaces what was left of an earlier turn.
    if (!std::isfinite(angle)) return;
    mSurvivor.mTurnRemaining = angle;
    mSurvivor.mTurnApplied = 0.0f;
}

bool cNPCStatusInfo::IsInBlockableMoveState(int32_t state) {
    switch (state) {
        case 636: case 637: case 638: case 651: case 656: case 657: case 726: case 730: return true;
        default: return false;
    }
}

void cNPCStatusInfo::UpdateMotion(float elapsed) {
    constexpr float TINY = 1e-20f;
    // The push shrinks by a fixed fraction per call, not per second, so a frame of no length has
    // to stop here or it would use the push up.
    if (std::fabs(elapsed) < TINY || mActor == nullptr) return;
    // The blocked time the step-over test waits on. A negative one (the cool-down after a step) is
    // counted back by the shared per-frame step, once.
    if (!IsInBlockableMoveState(GetCurrentAnimState())) {
        // Leaving these states also drops a negative cool-down, not only the time gathered so far.
        mBlockedTime = 0.0f;
    } else if (mBlockedTime >= 0.0f && mActor->mProxy != nullptr) {
        // A survivor whose definitions give no step speed walks by the default one: with none it
        // could never count as blocked.
        cSurvivorItem* survivor = SurvivorDefinitionOf(mActor);
        const float own = survivor != nullptr ? survivor->GetTuning(cSurvivorItem::TUNING_STEP_SPEED) : 0.0f;
        const float step = own > 0.0f ? own : DEFAULT_STEP_SPEED;
        if (mActor->mProxy->GetLinearVelocity().Length() < step) mBlockedTime += elapsed;
    }
    if (std::fabs(mPushAngle) > TINY) {
        // Each call takes a fixed fraction of what is left, so the steps get smaller and the angle
        // would not reach 0 by itself; the PUSH_STOP test below ends it.
        const float step = PUSH_STEP * mPushAngle;
        mPushAngle -= step;
        // The proxy turns about the vertical axis around the push origin by this frame's step.
        const COORD3 position = mActor->GetPosition();
        const COORD3 offset = position - mPushOrigin;
        const float c = std::cos(step), s = std::sin(step);
        // Turns from +z towards +x. With a quarter turn, c = 0 and s = 1, so an offset of (0, 1)
        // in x and z becomes (1, 0). The height stays the actor's own.
        const COORD3 turned(mPushOrigin.x + offset.x * c + offset.z * s, position.y,
                            mPushOrigin.z - offset.x * s + offset.z * c);
        // The actor is not moved here: the displacement is handed on as a velocity, with a flag
        // saying that there is one.
        mPushVelocity = (turned - position) * PUSH_VELOCITY_SCALE;
        mPushVelocitySet = true;
        if (std::fabs(mPushAngle) < PUSH_STOP) mPushAngle = 0.0f;
    }
    if (mPendingOffsetSet) {
        // Cleared so that the offset is applied once. It comes after the push, whose velocity was
        // worked out from the position before the offset.
        mPendingOffsetSet = false;
        mActor->SetPosition(mActor->GetPosition() + mPendingOffset);
    }
    float& remaining = mSurvivor.mTurnRemaining;
    // While the event holds the turn, the remaining angle is kept, and the turn goes on from there
    // afterwards.
    if (remaining != 0.0f && !HasAnimEvent(EVENT_HOLD_TURN)) {
        constexpr float QUARTER_PI = 0.78539816f;
        constexpr float DEGREES_TO_RADIANS = 0.017453292f;
        // Chosen again each frame from what is left. At the default rates a 90 degree turn takes
        // about 0.125 s for the first 45 degrees and 0.25 s for the last, so it eases in to its
        // end.
        const float rate = std::fabs(remaining) > QUARTER_PI ? sTurnRateFar : sTurnRateNear;
        const float most = rate * DEGREES_TO_RADIANS * elapsed;
        const float step = std::clamp(remaining, -most, most);
        mActor->SetHeading(mActor->GetHeading() + step);
        remaining -= step;
        mSurvivor.mTurnApplied += step;
        // The dropped remainder is not added to mTurnApplied, so the applied total can fall short
        // of the requested angle by up to TURN_STOP.
        if (std::fabs(remaining) < TURN_STOP) remaining = 0.0f;
    }
}

// ---- The debug display ----

const char* cNPCStatusInfo::GetNatureName(int32_t nature) {
    static constexpr const char* NAMES[] = {"Sad", "Confused", "Aggressive", "Scared", "Calm", "Brave", "Zaverud", "None"};
    constexpr int32_t COUNT = static_cast<int32_t>(sizeof(NAMES) / sizeof(NAMES[0]));
    return nature >= 0 && nature < COUNT ? NAMES[nature] : NAMES[COUNT - 1];
}

const char* cNPCStatusInfo::GetReactionLevelName(int32_t level) {
    static constexpr const char* NAMES[] = {"Low", "Medium", "High", "None"};
    constexpr int32_t COUNT = static_cast<int32_t>(sizeof(NAMES) / sizeof(NAMES[0]));
    // Reset starts the level at 3, which shows as "None" until something sets it.
    return level >= 0 && level < COUNT ? NAMES[level] : NAMES[COUNT - 1];
}

// Returns the height of the next free line, so a caller can write on below it; when nothing is
// drawn, y comes back unchanged.
float cNPCStatusInfo::DrawDebug(float x, float y, float step, tDebugLineWriter write, void* context) const {
    if (gConfig.npc_show_debug_info == 0 || write == nullptr || mActor == nullptr) return y;
    char line[128];
    auto put = [&](const char* text) {
        write(context, x - 0.05f, y, text);
        y += step;
    };
    auto putValue = [&](const char* format, float value) {
        // Longer text is cut to fit the buffer and still ends with a terminator.
        std::snprintf(line, sizeof(line), format, static_cast<double>(value));
        put(line);
    };
    const cNPCItem* definition = mActor->GetCharacterDefinition();
    const char* behaviourName = definition != nullptr && definition->GetName() != nullptr ? definition->GetName() : "";
    // The localised text table is not built yet: a set display name shows as the definition's name.
    const char* displayName = definition != nullptr && definition->mDisplayName != 0 ? behaviourName : "Missing Name";
    std::snprintf(line, sizeof(line), "%s (%s) ", displayName, behaviourName);
    put(line);
    if (cSurvivorItem* survivor = SurvivorDefinitionOf(mActor)) {
        put("Survivor Morale");
        std::snprintf(line, sizeof(line), "Nature: %s", GetNatureName(survivor->mNature));
        put(line);
        std::snprintf(line, sizeof(line), "Reaction: %s", GetEventReactionName(mSurvivor.mEventReaction));
        put(line);
        std::snprintf(line, sizeof(line), "Reaction Level: %s", GetReactionLevelName(mReactionLevel));
        put(line);
        putValue("Run Speed Factor: %1.2f", survivor->GetTuning(cSurvivorItem::TUNING_SPEED));
        if (gConfig.survivor_combat_info != 0) {
            putValue("Awareness Arc: %1.2f", survivor->GetTuning(cSurvivorItem::TUNING_AWARENESS_ARC));
            putValue("Awareness Range: %1.2f", survivor->GetTuning(cSurvivorItem::TUNING_AWARENESS_RANGE));
            putValue("Hearing Range: %1.2f", survivor->GetTuning(cSurvivorItem::TUNING_HEARING_RANGE));
            putValue("Melee Attack Range: %1.2f", survivor->GetTuning(cSurvivorItem::TUNING_MELEE_RANGE));
            const cMeleeAttackBehaviour* melee = nullptr;
            const cGunAttackBehaviour* gun = nullptr;
            for (int32_t i = 0; i < survivor->GetBehaviourCount(); ++i) {
                cSurvivorBehaviourItem* behaviour = survivor->GetBehaviour(i);
                // Only the first behaviour of each sort is kept and shown; later ones of the same
                // sort are passed over.
                if (melee == nullptr) melee = behaviour->As<cMeleeAttackBehaviour>();
                if (gun == nullptr) gun = behaviour->As<cGunAttackBehaviour>();
            }
            if (melee != nullptr) {
                putValue("Melee Attack Interval: %1.2f", survivor->GetTuning(cSurvivorItem::TUNING_MELEE_INTERVAL));
            } else {
                put("No Melee Attack Behaviour!");
            }
            if (gun != nullptr) {
                putValue("Gun Min Interval: %1.2f", gun->mMinShotInterval);
                putValue("Gun Max Interval: %1.2f", gun->mMaxShotInterval);
                putValue("Gun Engagment Dist: %1.2f", gun->mRangedEngagementDistance);
                putValue("Gun Attack Dist: %1.2f", gun->mRangedAttackDistance);
                putValue("Gun Shot Timer: %1.2f", gun->mShotTimer);
            } else {
                put("No Gun Attack Behaviour!");
            }
        }
        if (mSurvivor.mHostile) put("Hostile To Vardo");
    }
    const COORD3 position = mActor->GetPosition();
    std::snprintf(line, sizeof(line), "Position: %1.1f, %1.1f, %1.1f", static_cast<double>(position.x),
                  static_cast<double>(position.y), static_cast<double>(position.z));
    put(line);
    return y;
}

namespace {

void WriteScreenLine(void*, float x, float y, const char* text) {
    static const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    cDebugRender::DrawScreenText(x, y, white, 1.0f, text);
}

}  // namespace

void cNPCStatusInfo::DrawDebug(float position[2], float lineHeight) const {
    if (gFinal || gConfig.npc_show_debug_info == 0) return;
    // The cursor is moved past the lines just written so that the damage log starts below them.
    // The gFinal test is made only in this overload.
    position[1] = DrawDebug(position[0], position[1], lineHeight, WriteScreenLine, nullptr);
    if (gConfig.draw_damage_logs != 0) DrawDamageLog(position, lineHeight);
}

float cNPCStatusInfo::GetReachRadius() const {
    // The large skeleton is tested first, so what it holds makes no difference to its reach.
    if (mActor != nullptr && mActor->mSkeletonKind == LARGE_SKELETON_KIND) return REACH_RADIUS_LARGE;
    for (int32_t slot : {HOLD_LEFT_HAND, HOLD_RIGHT_HAND, HOLD_HEAD}) {
        if (mHoldSlots[slot].Get() != nullptr) return REACH_RADIUS_HOLDING;
    }
    return REACH_RADIUS;
}

void cNPCStatusInfo::StartReactionTimer() {
    // A negative timer means that none is running. One already running, or standing at 0, is not
    // drawn again, so repeated calls do not put the reaction off.
    if (mSurvivor.mMissionTimer >= 0.0f) return;
    const cSurvivorItem* survivor = SurvivorDefinitionOf(mActor);
    if (survivor == nullptr) return;
    mSurvivor.mMissionTimer = RandomFloatRange(survivor->mMinReactionTime, survivor->mMaxReactionTime);
}

bool cNPCStatusInfo::MayRunBehaviour() const {
    // The guard outranks every other rule, even for an NPC without a survivor definition.
    if (mMoveGuard) return true;
    const cNPCItem* definition = mActor != nullptr ? mActor->GetCharacterDefinition() : nullptr;
    if (mSurvivor.mActivity == BEHAVIOUR_ACTIVITY) {
        // Only a definition with the record both present and enabled can refuse here, and then
        // just for an independent NPC. The survivor rules below are not asked in this activity.
        if (definition == nullptr || !definition->mHasActivity21Record || !definition->mActivity21Enabled) return true;
        return !mIndependent;
    }
    const cSurvivorItem* survivor = SurvivorDefinitionOf(mActor);
    if (survivor == nullptr || !survivor->mBehavioursEnabled) return false;
    // An independent NPC is held to the same rule as a party member.
    if ((mPartyMember || mIndependent) && !survivor->mBehavioursForMembers) return false;
    return true;
}

bool cNPCStatusInfo::PassesReactionChance() const {
    const float draw = DrawBelowOne();
    // Until the age reaches the settling time only a chance above 1 passes. After it a chance of
    // 0.25 passes on draws below 0.25, and a chance of 1 passes each time because the draw stays
    // below 1. The draw is made in both cases, so the generator moves on equally.
    const float threshold = mReactionChanceAge < REACTION_CHANCE_SETTLE ? 1.0f : draw;
    return mReactionChance > threshold;
}

bool cNPCStatusInfo::MayStayPut() const {
    if (mActor != nullptr && mActor->IsPlayerControlState2()) return false;
    if (mBusyTimer > 0.0f || mPartyFlags[0] || mPartyFlags[1] || mFurtherFlag) return false;
    // Reads the spawn character, not the character definition the other methods use. Without one,
    // or with one that is not a survivor, the answer is no.
    cNPCItem* character = mActor != nullptr ? mActor->GetSpawnCharacter() : nullptr;
    const cSurvivorItem* survivor = character != nullptr ? character->As<cSurvivorItem>() : nullptr;
    return survivor != nullptr && survivor->mStaysPutOnIdleCopy;
}

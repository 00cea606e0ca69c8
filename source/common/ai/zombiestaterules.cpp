// The rules the handlers of ordinary zombies share, and the default answers of the world they ask.
#include "source/common/ai/zombiestaterules.h"

#include <cmath>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/combatmanager/zombiehitreaction.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/physics/actorproxies.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/ai/zombiedamage.h"
#include "source/common/ai/zombieeventsmanager/zombieeventsmanager.h"
#include "source/common/animation/zombieanimnodes.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcaudio.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/level.h"
#include "source/common/assets/levelnames.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"
#include "source/common/debugmenu/debugmenu.h"
#include "source/common/online/onlinesession.h"

namespace {

constexpr float SPEED_STEP = 0.0165f;
// Added to the target's scaled radius to get the distance under which ShouldChaseTarget holds an
// actor to be too near to chase.
constexpr float CONTACT_MARGIN = 0.5f + 0.27f;
// Combat's tuning scales object radii; combat answers it when it lands, 1 until then.
constexpr float COMBAT_OBJECT_RADIUS_SCALE = 1.0f;
// A squared distance, so the test needs no root; it stands for about 2.44 units on the ground
// plane.
constexpr float GRAPPLE_NEAR_SQ = 5.9459386f;
constexpr float BLOCKED_DISTANCE_SQ = 36.0f;
constexpr float BLOCKED_CHASE_TIME = 2.75f;
// Compared with an actor's chaser count: at 11 one more pursuer is accepted, at 12 none is.
constexpr int32_t MAX_PURSUERS = 12;
constexpr int32_t ANIM_STATE_UNREACHABLE = 74;
constexpr int32_t MINIGAME_GRAB_ALLOWED = 7;
constexpr int32_t POOL_FEED = 9;
// The kinds of the pending kill's hit records.
constexpr int32_t KILL_SOURCE_BODY = 7;
constexpr int32_t KILL_SOURCE_DEATH = 13;
constexpr int32_t HIT_TYPE_HEAD_OFF = 69;
constexpr int32_t HIT_TYPE_LEG_OFF = 10;
constexpr int32_t HIT_TYPE_DEATH = 50;
// Either bit alone is enough for ApplyPendingKill to treat the zombie as having lost a leg.
constexpr uint8_t REMOVED_LEGS = 0x8 | 0x10;

// Not owned: nothing here deletes it. Whoever installs an object keeps it alive until another is
// installed, or null, which brings back the default.
cZombieStateServices* gInstalled = nullptr;

// Height is ignored, so an actor straight above counts as distance 0. The result has to be
// compared with squared limits: offsets of 3 and 4 give 25, not 5.
float HorizontalDistanceSq(const COORD3& a, const COORD3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// The cast is unchecked. The address has to be that of a cGameActor, which for a zombie's target
// means testing for KIND_ACTOR first.
const cGameActor* ActorOf(const void* object) { return static_cast<const cGameActor*>(object); }
cGameActor* MutableActorOf(const void* object) { return const_cast<cGameActor*>(ActorOf(object)); }

}  // namespace

// ---- Default answers ----

float cZombieStateServices::RandomFloat(float range) { return GetZombieHitServices().RandomFloat(range); }

int32_t cZombieStateServices::RandomInt(int32_t n) {
    // Without a positive n there is no range to pick from, and the answer is 0. The clamp further
    // down covers a random value equal to the bound: with n = 4, 3.7 gives 3, and 4.0 gives 3 as
    // well instead of 4.
    if (n <= 0) return 0;
    const int32_t value = static_cast<int32_t>(RandomFloat(static_cast<float>(n)));
    return value < 0 ? 0 : value >= n ? n - 1 : value;
}

float cZombieStateServices::Now(const cScene* scene) { return scene != nullptr ? scene->GetElapsedSeconds() : 0.0f; }

bool cZombieStateServices::IsLowFrequencyPick(const cZombieInfo& zombie, int32_t pool) {
    return GetZombieHitServices().IsLowFrequencyPick(zombie, pool);
}

int32_t cZombieStateServices::GetCurrentMiniGame(const cScene* scene) {
    // Each manager on the way may be absent. The answer is then MINIGAME_NONE, so a scene without
    // managers is treated as one where no minigame runs.
    const cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    return minigames != nullptr ? minigames->GetCurrentMiniGame() : cMiniGameManager::MINIGAME_NONE;
}

bool cZombieStateServices::IsMiniGameHolding(const cScene* scene) {
    const cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    return minigames != nullptr && minigames->IsRestarting();
}

bool cZombieStateServices::IsArenaMiniGameRunning(const cScene* scene) {
    // There is no test for a particular minigame: whichever one is current makes this true.
    return GetCurrentMiniGame(scene) != cMiniGameManager::MINIGAME_NONE;
}

int32_t cZombieStateServices::GetCurrentLevel() {
    const cLevel* level = cLevel::Instance();
    return level != nullptr ? level->GetLevelId() : -1;
}

bool cZombieStateServices::IsNight(const cScene* scene) {
    const cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    // Without a time manager it counts as day, and CanAttackActor passes that on as its night
    // flag.
    const cTimeManager* time = ai != nullptr ? ai->GetTimeManager() : nullptr;
    return time != nullptr && time->IsNightTime();
}

namespace {
// A null result is an ordinary case. The questions below whether a waiting time is over then
// answer yes and the stamps do nothing, so a scene without this manager does not hold a zombie
// back.
cZombieEventsManager* EventsOf(const cScene* scene) {
    const cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetZombieEventsManager() : nullptr;
}
}  // namespace

bool cZombieStateServices::IsSpecialAnimSetOfKind(const cZombieInfo& zombie, int32_t kind) {
    const cZombieEventsManager* events = EventsOf(zombie.GetScene());
    const tZombieUpdateInfo* info = zombie.GetUpdateInfo();
    // The override set wins over the zombie's own while one is in place. PlayIdleAnimation makes
    // the same choice, so the question is about the set the idle animation is taken from.
    const cZombieAnimSetItem* set =
        info != nullptr && info->mOverrideAnimSet != nullptr ? info->mOverrideAnimSet : zombie.GetAnimSetItem();
    return events != nullptr && set != nullptr && events->IsSpecialAnimSetOfKind(kind, set);
}

bool cZombieStateServices::IsGasSpacingOver(const cScene* scene) {
    const cZombieEventsManager* events = EventsOf(scene);
    return events == nullptr || events->IsGasSpacingOver();
}

void cZombieStateServices::StampGas(const cScene* scene) {
    if (cZombieEventsManager* events = EventsOf(scene)) events->StampGas();
}

bool cZombieStateServices::IsAttackCooldownOver(const cScene* scene) {
    const cZombieEventsManager* events = EventsOf(scene);
    return events == nullptr || events->IsAttackCooldownOver();
}

void cZombieStateServices::StampLedge(const cScene* scene) {
    if (cZombieEventsManager* events = EventsOf(scene)) events->StampLedge();
}

bool cZombieStateServices::CinematicForbidsAttacks(const cZombieInfo& zombie) {
    return GetZombieHitServices().CinematicForbidsAttacks(zombie);
}

// Copies what the state rules need to know about an actor, so that they can work without
// cGameActor. A false result leaves the view untouched, and the caller has to test for it before
// reading. On success the view is reset first, and a field not set below keeps its default.
bool cZombieStateServices::DescribeActor(const cZombieInfo& zombie, const void* object, tZombieActorView* view) {
    const cGameActor* actor = ActorOf(object);
    if (actor == nullptr || view == nullptr) return false;
    const cHumanStatusInfo& status = actor->GetStatusInfo();
    *view = tZombieActorView();
    view->mValid = true;
    view->mPosition = actor->GetPosition();
    // The actor's radius, not its size: half the size is a half-extent, and the actor's own scale plays
    // no part in the contact distance.
    view->mScaledRadius = ACTOR_PROXY_RADIUS * COMBAT_OBJECT_RADIUS_SCALE;
    view->mIsPlayer = actor->IsPlayer();
    const cScene* scene = zombie.GetScene();
    view->mLocalPlayer = scene != nullptr && static_cast<const cGameActor*>(scene->GetPlayer(scene->GetLocalUserPlayer())) == actor;
    // Written as "not above zero" so that a health that is not a number counts as dead too.
    view->mDead = !(status.GetHealth() > 0.0f);
    view->mAnimState = status.GetCurrentAnimState();
    view->mGrapplingZombie = status.mGrappledZombie != nullptr;
    view->mMounted = status.GetVehicle() != nullptr || status.mRiddenProp != nullptr;
    view->mBeingGrabbed = status.mGrabZombie != nullptr;
    view->mLoadedForAllPlayers = IsActorLoadedByAllPlayers(actor);
    view->mHidden = actor->IsPlayer() && gConfig.vardo_ghost_mode;
    view->mDrivesPushable = status.mAttachedPushable.Get() != nullptr;
    view->mPursuers = status.mChaserCount;
    view->mAcceptsPursuer = status.mChaserCount < MAX_PURSUERS;
    view->mCarriedOrHandled = status.mPartner.Get() != nullptr;
    view->mControlState2 = actor->IsPlayerControlState2();
    view->mInAnimStateSet316 = status.IsInAnimStateSet316();
    view->mHoldsProp = status.GetHeldProp() != nullptr;
    return true;
}

bool cZombieStateServices::AttackHitTest(const cZombieInfo& zombie, const void* object) {
    const cGameActor* actor = ActorOf(object);
    if (actor == nullptr) return false;
    // The test is made from the actor's side: its position and heading are the frame, and the
    // zombie's position is the point placed in it.
    return cZombieInfo::IsInFrontOrBehindActor(actor->GetPosition(), actor->GetHeading(), zombie.GetPosition());
}

bool cZombieStateServices::CanAttackActor(const cZombieInfo& zombie, const void* object, float distanceSq) {
    const cGameActor* actor = ActorOf(object);
    if (actor == nullptr) return false;
    const cHumanStatusInfo& status = actor->GetStatusInfo();
    // This gathers the facts, and the zombie's own CanAttackActor decides. Mounted, driving and
    // holding a zombie are read from the same fields as in DescribeActor; the two have to agree,
    // or chasing and attacking would judge one actor differently.
    tZombieAttackTarget target;
    target.mActor = actor;
    target.mIsPlayer = actor->IsPlayer();
    target.mAnimState = status.GetCurrentAnimState();
    target.mPosition = actor->GetPosition();
    target.mAttackers = status.mAttackerCount;
    target.mProtectionTimer = status.mProtectionTimer;
    target.mProtectionPoint = status.mProtectionPoint;
    target.mMounted = status.GetVehicle() != nullptr || status.mRiddenProp != nullptr;
    target.mDrivesPushable = status.mAttachedPushable.Get() != nullptr;
    target.mHoldsZombie = status.mGrappledZombie != nullptr;
    target.mNight = IsNight(zombie.GetScene());
    target.mCinematicForbidsAttacks = CinematicForbidsAttacks(zombie);
    // While the free camera flies, the manual camera is the one that runs.
    target.mManualCamera = gDebugFreeCamera;
    return zombie.CanAttackActor(target, distanceSq);
}

bool cZombieStateServices::CanAttackZombie(const cZombieInfo& zombie, const cZombieInfo& other, float distanceSq) {
    return zombie.CanAttackZombie(other, distanceSq);
}

void cZombieStateServices::AddAttacker(const void* object, int32_t delta) {
    cGameActor* actor = MutableActorOf(object);
    if (actor == nullptr) return;
    int32_t& count = actor->GetStatusInfo().mAttackerCount;
    // The count is kept from going negative: 0 with a delta of -1 stays 0, and 1 with a delta of
    // -3 becomes 0.
    count = count + delta < 0 ? 0 : count + delta;
}

void cZombieStateServices::NoteChaser(const void* object, const cZombieInfo& zombie) {
    if (cGameActor* actor = MutableActorOf(object)) actor->GetStatusInfo().AddChaser(&zombie);
}

float cZombieStateServices::ComputeAttackDamage(cZombieInfo& zombie, const void* object) {
    cScene* scene = zombie.GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    // Without an AI manager or a victim no damage can be worked out, and the answer is 0. The hit
    // record below is a local one, filled for this one calculation.
    if (ai == nullptr || object == nullptr) return 0.0f;
    tHitInfo hit;
    hit.mVictim = MutableActorOf(object);
    hit.mAttackerZombie = &zombie;
    hit.mCausesReaction = true;
    return ai->ComputeZombieAttackDamage(hit);
}

void cZombieStateServices::BroadcastZombieHitActor(cZombieInfo& zombie, const void* object, float damage) {
    cZombieHitActorBroadcastEvent event;
    event.Set(&zombie, MutableActorOf(object), EVENT_ATTACK_TYPE_NONE, damage, zombie.GetHeading());
    GetZombieHitServices().Broadcast(zombie, event, __LINE__);
}

void cZombieStateServices::BroadcastGrappledVictim(cZombieInfo& zombie, const void* object) {
    cZombieGrappledVictimBroadcastEvent event(MutableActorOf(object), &zombie, -1);
    GetZombieHitServices().Broadcast(zombie, event, __LINE__);
}

void cZombieStateServices::ProcessHit(cZombieInfo& zombie, tHitInfo& hit) { GetZombieHitServices().ProcessHit(zombie, hit); }

const void* cZombieStateServices::FindNPC(const cScene* scene, const char* name) {
    const cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    // The actor is returned as an untyped address, like the object of a target; IsNPCInAnimState
    // and PlayNPCLine cast it back.
    return actors != nullptr ? static_cast<const void*>(actors->FindNPCByName(name, true)) : nullptr;
}

bool cZombieStateServices::IsNPCInAnimState(const void* npc, int32_t state) {
    return npc != nullptr && ActorOf(npc)->GetStatusInfo().GetCurrentAnimState() == state;
}

void cZombieStateServices::PlayNPCLine(const void* npc, const char* line) {
    cNPCAudio::Get().Play(MutableActorOf(npc), line);
}

bool cZombieStateServices::FollowRemoteState(cZombieInfo& zombie, cScene* scene, int32_t* state) {
    return cZombieInfo::FollowRemoteState(&zombie, scene, state);
}

int32_t cZombieStateServices::GetStateSyncClass(const cZombieInfo&, int32_t state) {
    return cZombieInfo::GetStateSyncClass(state);
}

void SetZombieStateServices(cZombieStateServices* services) { gInstalled = services; }

void cZombieStateServices::StartShoveReaction(cZombieInfo& zombie) {
    constexpr int32_t SHOVE_REACTION = 10;
    constexpr float SHOVE_VELOCITY_SCALE = 5.0f;
    tZombieUpdateInfo* info = zombie.GetUpdateInfo();
    if (info == nullptr) return;
    tHitInfo hit;
    hit.mVictimZombie = &zombie;
    hit.mReaction = hit.mDeathReaction = SHOVE_REACTION;
    const float heading = zombie.GetHeading();
    // The push goes the way the zombie faces: heading 0 gives (0, 0, 1) and a quarter turn gives
    // (1, 0, 0).
    hit.mImpactDirection = COORD3(std::sin(heading), 0.0f, std::cos(heading));
    // No damage is dealt, so the strength the reaction is weighed by is the health the zombie keeps.
    const int32_t reaction = ChooseZombieHitReactionType(hit, false, zombie.mHealth);
    // The selection takes a heading it may write to. The move request below uses the zombie's real
    // heading, so whatever is written here is dropped.
    float ignored = heading;
    const uint32_t animation = SelectZombieHitReaction(hit, reaction, &ignored);
    zombie.SetMoveRequest(true, animation, heading, false);
    info->mVelocityScale = SHOVE_VELOCITY_SCALE;
    info->mFlagByte2 |= tZombieUpdateInfo::FLAG2_SQUIRM_REQUEST;
    // The body's push towards a chased target is the body step's; it has no such input yet.
}

cZombieStateServices& GetZombieStateServices() {
    // Built on the first call and kept until the program ends. The installed object is looked up
    // anew on each call, so a reference held across SetZombieStateServices may still lead to the
    // earlier one.
    static cZombieStateServices sDefault;
    return gInstalled != nullptr ? *gInstalled : sDefault;
}

// ---- Shared steps ----

void RequestState(cZombieInfo* zombie, int32_t state, bool keep) {
    // Stricter than SetDesiredState: a frozen zombie takes no request here, not even TAKINGDAMAGE,
    // and an invalid state is reported and dropped, which leaves the earlier request in place. An
    // ATTACK request for a zombie without an owner is not turned into IDLE either.
    if (zombie == nullptr || zombie->IsFrozen()) return;
    if (!IsRealZombieState(state)) {
        dbAssertFailed("desired_state < ZOMBIESTATE_IDLE || desired_state >= ZOMBIESTATE_MAX", __FILE__, __LINE__);
        return;
    }
    zombie->mDesiredState = static_cast<int8_t>(state);
    tZombiePriorityCalcInfo* calc = zombie->GetPriorityCalcInfo();
    if (calc == nullptr) return;
    // The caller's choice is written first, and the rest can only turn the flag on: for a chase
    // after the local player, with no minigame running and nobody grabbing that player. A mounted
    // player is not excluded here, unlike in SetDesiredState.
    calc->Set(tZombiePriorityCalcInfo::KEEP_UPDATING, keep);
    if (state != ZOMBIESTATE_CHASE) return;
    cZombieStateServices& services = GetZombieStateServices();
    const tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    const tZombieTarget* target = info != nullptr ? info->GetCurrentTarget() : nullptr;
    if (target == nullptr || target->mKind != tZombieTarget::KIND_ACTOR) return;
    tZombieActorView actor;
    if (!services.DescribeActor(*zombie, target->mObject, &actor) || !actor.mLocalPlayer) return;
    if (!services.IsArenaMiniGameRunning(zombie->GetScene()) && !actor.mBeingGrabbed)
        calc->Set(tZombiePriorityCalcInfo::KEEP_UPDATING, true);
}

bool CheckIdleInterrupts(cZombieInfo* zombie, cScene* scene, int32_t* state) {
    const tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    if (info == nullptr) return false;
    // A pending hit is tested first, so it wins over the state a remote owner reports. A zombie
    // already in TAKINGDAMAGE is not sent there again.
    if (info->mMoveRequest.mPendingHit && zombie->GetState() != ZOMBIESTATE_TAKINGDAMAGE) {
        *state = ZOMBIESTATE_TAKINGDAMAGE;
        return true;
    }
    const int32_t owner = zombie->GetOwner();
    // A locally owned zombie decides for itself, and one without an owner has nobody to follow.
    if (zombie->IsLocallyOwned() || owner == tZombieDeadReckonInfo::OWNER_NONE) return false;
    return GetZombieStateServices().FollowRemoteState(*zombie, scene, state);
}

void ApplyPendingKill(cZombieInfo* zombie) {
    tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    // Turns harm already done to the body into a hit record, so that the death goes through
    // ProcessHit like other hits. The order of the tests is their priority: a zombie without head
    // and legs is handled as headless. With head, legs and health all left, the function returns
    // before a hit is processed.
    if (info == nullptr) return;
    tHitInfo hit;
    hit.mVictimZombie = zombie;
    hit.mContactPoint = zombie->GetPosition();
    const tZombieTarget* target = info->GetCurrentTarget();
    cGameActor* targetActor =
        target != nullptr && target->mKind == tZombieTarget::KIND_ACTOR ? MutableActorOf(target->mObject) : nullptr;
    if (zombie->IsHeadRemoved()) {
        hit.mCollisionKind = KILL_SOURCE_BODY;
        hit.mAttackType = hit.mReaction = hit.mDeathReaction = HIT_TYPE_HEAD_OFF;
        // The damage equals the health that is left, so 40 health gives a hit of 40.
        hit.mDamage = hit.mHitMagnitude = zombie->mHealth;
        hit.mAttacker = targetActor;
    } else if ((zombie->mRemovedLimbs & REMOVED_LEGS) != 0) {
        hit.mCollisionKind = KILL_SOURCE_BODY;
        hit.mAttackType = hit.mReaction = hit.mDeathReaction = HIT_TYPE_LEG_OFF;
        hit.mAttacker = targetActor;
    } else if (!(zombie->mHealth > 0.0f)) {
        hit.mCollisionKind = KILL_SOURCE_DEATH;
        hit.mAttackType = hit.mReaction = hit.mDeathReaction = HIT_TYPE_DEATH;
        // The actor the body last answered to: the one that severed its limbs.
        hit.mAttacker = zombie->mLastSeveringActor;
    } else {
        return;
    }
    GetZombieStateServices().ProcessHit(*zombie, hit);
}

bool RunCommonUpdateStart(cZombieInfo* zombie, cScene* scene, bool trip, bool kill) {
    // The common gate of the update handlers: true means go on, false means something else has
    // taken the frame or there is no update record. The order is the priority: calm, then
    // interrupts, then a trip, then a pending kill. A kill does not stop the handler, since true
    // is still returned after it.
    cZombieStateServices& services = GetZombieStateServices();
    tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    if (info == nullptr) return false;
    if (services.IsZombieCalm()) {
        RequestState(zombie, ZOMBIESTATE_IDLE);
        return false;
    }
    int32_t state = ZOMBIESTATE_NONE;
    if (CheckIdleInterrupts(zombie, scene, &state)) {
        // SetDesiredState is used because RequestState would drop TAKINGDAMAGE for a frozen zombie
        // with a pending hit. An interrupt can also leave the state at NONE; the update then stops
        // without a new request.
        if (state != ZOMBIESTATE_NONE) zombie->SetDesiredState(state, false);
        return false;
    }
    if (trip && (info->mProbeStatus & tZombieUpdateInfo::PROBE_TRIP) != 0) {
        // The bit is taken down before the reaction starts, so one trip gives one shove and not
        // another on the next update.
        info->mProbeStatus &= static_cast<uint8_t>(~tZombieUpdateInfo::PROBE_TRIP);
        services.StartShoveReaction(*zombie);
        return false;
    }
    if (kill) ApplyPendingKill(zombie);
    return true;
}

bool IsActorGrapplingNear(const cZombieInfo* zombie, const tZombieActorView& actor) {
    // mValid is tested first, so a view that was not filled answers false and its default position
    // is not measured.
    return zombie != nullptr && actor.mValid && actor.mGrapplingZombie &&
           HorizontalDistanceSq(actor.mPosition, zombie->GetPosition()) < GRAPPLE_NEAR_SQ;
}

bool ShouldChaseTarget(cZombieInfo* zombie, const tZombieTarget* target, cScene* scene, bool allowChaserLimit) {
    tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    // The check has three stages: facts that rule the target out, then range and facing for an
    // actor, then the final vetoes. It is more than a question, because on the way it can clear
    // mHasWanderTarget and refresh FLAG2_ROOM_TO_PURSUE and mChaseTimer.
    if (info == nullptr || target == nullptr || target->mKind == tZombieTarget::KIND_NONE || info->mOnFire) return false;
    cZombieStateServices& services = GetZombieStateServices();
    const bool isActor = target->mKind == tZombieTarget::KIND_ACTOR;
    tZombieActorView actor;
    if (isActor) {
        if (!services.DescribeActor(*zombie, target->mObject, &actor)) return false;
        if (IsActorGrapplingNear(zombie, actor) || actor.mMounted || !actor.mLoadedForAllPlayers || actor.mDead ||
            actor.mAnimState == ANIM_STATE_UNREACHABLE)
            return false;
        if (info->mHeldProp != nullptr && services.IsHeldPropInUse(*zombie) && actor.mGrapplingZombie) {
            info->mHasWanderTarget = false;
            return false;
        }
        // The room flag is refreshed when the timer has run out, so it can lag behind the real
        // count. The last index digit spreads the next refresh: index 20 gets 2.0, index 13 gets
        // 2.0 + 0.9 = 2.9 and index 9 gets 4.7, which keeps a crowd from refreshing in step.
        if (info->mChaseTimer <= 0.0f) {
            info->mFlagByte2 = actor.mPursuers < MAX_PURSUERS
                                   ? static_cast<uint8_t>(info->mFlagByte2 | tZombieUpdateInfo::FLAG2_ROOM_TO_PURSUE)
                                   : static_cast<uint8_t>(info->mFlagByte2 & ~tZombieUpdateInfo::FLAG2_ROOM_TO_PURSUE);
            info->mChaseTimer = 2.0f + 0.3f * static_cast<float>(zombie->GetZombieIndex() % 10);
        }
    }
    bool inRange = false;
    if (isActor) {
        // An actor with a free pursuer place starts as in range. When it is full, a gas zombie is
        // still let through, and so is another zombie if the caller allows the chaser limit and
        // the actor's player record has not gone past it.
        inRange = actor.mAcceptsPursuer;
        if (!inRange) {
            inRange = zombie->IsGasZombie();
            if (allowChaserLimit && actor.mHasPlayerRecord && actor.mChaserLimit >= actor.mChaserCount) inRange = true;
        }
        const cZombieBehaviourItem* behaviour = zombie->GetBehaviourItem();
        const float sight = behaviour != nullptr ? behaviour->mAwareOfActorToPursueLOSDistance : 10.0f;
        const float near = actor.mScaledRadius + CONTACT_MARGIN;
        const float d = HorizontalDistanceSq(actor.mPosition, zombie->GetPosition());
        // The distance band can only take the yes away. With a scaled radius of 0.5 the near limit
        // is 1.27, so an actor at 1.0 is too close to chase, and one beyond the sight distance is
        // too far. The negated form also rejects a distance that is not a number.
        if (!(d >= near * near && d <= sight * sight)) inRange = false;
        const float facingLimit = behaviour != nullptr ? behaviour->mCanAttackFacingAngle : 180.0f;
        const COORD3 to = actor.mPosition - zombie->GetPosition();
        // With both on the same spot there is no direction to measure, so the facing test is left
        // out.
        if (to.x != 0.0f || to.z != 0.0f) {
            const float angle = std::fabs(WrapAngle(std::atan2(to.x, to.z) - zombie->GetHeading())) / DEGREES_TO_RADIANS;
            // This comes last and overrides both the pursuer count and the distance band: with a
            // facing limit of 60, an actor 90 degrees to the side counts as in range even when it
            // is close.
            if (angle >= facingLimit) inRange = true;
        }
    }
    // A target that is not an actor still has inRange false and ends here. An actor being grabbed
    // gets past without being in range, except in the one minigame named in the test.
    if (!(inRange || (isActor && actor.mBeingGrabbed && services.GetCurrentMiniGame(scene) != MINIGAME_GRAB_ALLOWED)))
        return false;
    if (gConfig.zombies_ignore_all_humans || services.CinematicForbidsAttacks(*zombie)) return false;
    if (services.IsSpecialAnimSetOfKind(*zombie, 5) || zombie->IsAttackLocked()) return false;
    if (isActor && (actor.mHidden || actor.mDrivesPushable)) return false;
    if (!info->mReachable || zombie->mPhysicsProxy == nullptr || info->mOnFire) return false;
    return zombie->GetState() != ZOMBIESTATE_HANGING;
}

bool IsTargetEdible(const cZombieInfo* zombie, bool anyFrame) {
    const tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    const tZombieTarget* target = info != nullptr ? info->GetCurrentTarget() : nullptr;
    if (target == nullptr || target->mObject == nullptr) return false;
    cZombieStateServices& services = GetZombieStateServices();
    // Unless the caller asks for any frame, a zombie goes on only when it is picked from this
    // pool, which spares the look at the target on the other frames.
    if (!anyFrame && !services.IsLowFrequencyPick(*zombie, POOL_FEED)) return false;
    switch (target->mKind) {
        case tZombieTarget::KIND_PROP: return services.IsPropEdible(target->mObject);
        case tZombieTarget::KIND_ACTOR: {
            tZombieActorView actor;
            // Being dead is not enough: the body must also be in one of these two animation
            // states. A zombie target likewise needs both no health and one of two animation event
            // kinds.
            return services.DescribeActor(*zombie, target->mObject, &actor) && actor.mDead &&
                   (actor.mAnimState == 663 || actor.mAnimState == 78);
        }
        case tZombieTarget::KIND_ZOMBIE: {
            const cZombieInfo* other = static_cast<const cZombieInfo*>(target->mObject);
            const tZombieUpdateInfo* otherInfo = other->GetUpdateInfo();
            return !(other->mHealth > 0.0f) && otherInfo != nullptr &&
                   (otherInfo->mAnimEventKind == 1 || otherInfo->mAnimEventKind == 2);
        }
        default: return false;
    }
}

bool CanBecomeBlocked(const cZombieInfo* zombie, float distanceSq) {
    const tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    if (info == nullptr) return false;
    cZombieStateServices& services = GetZombieStateServices();
    if (info->mHeldProp != nullptr && services.IsHeldPropInUse(*zombie)) return false;
    if (services.IsSpecialAnimSetOfKind(*zombie, 3) || (zombie->mStatusFlags & cZombieInfo::STATUS_SPECIAL) != 0)
        return false;
    // The limit is 6 units, and a target at exactly 6 already fails.
    if (!(distanceSq < BLOCKED_DISTANCE_SQ)) return false;
    // A chasing zombie must have chased for more than 2.75 before it may become blocked, so it
    // does not give up as soon as the chase begins. In other states the tests above decide alone.
    return zombie->GetState() != ZOMBIESTATE_CHASE || info->mChaseTime > BLOCKED_CHASE_TIME;
}

void MarkTurnForResend(cZombieInfo* zombie) {
    const tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    tZombieDeadReckonInfo* network = zombie != nullptr ? zombie->GetDeadReckonInfo() : nullptr;
    // The zombie's state is sent from the machine that owns it, so a copy elsewhere has no send to
    // bring forward.
    if (info == nullptr || network == nullptr || !zombie->IsLocallyOwned()) return;
    if (GetZombieStateServices().GetStateSyncClass(*zombie, zombie->GetState()) != 2) return;
    // Signed on purpose: a turn the other way waits for the next regular send, which carries it.
    if (WrapAngle(info->mFacing - info->mSentFacing) >= ZOMBIE_TURN_RESEND)
        network->mFlags &= ~tZombieDeadReckonInfo::SEND_COUNTDOWN_MASK;
}

void RaiseSwipeLikelihood(cZombieInfo* zombie) {
    tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    if (info == nullptr) return;
    // With a random part of 0.2 the step is 0.5: a likelihood of 0.3 becomes 0.8, and 0.7 is
    // capped at 1.0.
    const float step = 0.3f + GetZombieStateServices().RandomFloat(0.5f);
    info->mSwipeLikelihood = std::fmin(info->mSwipeLikelihood + step, 1.0f);
}

void LowerSwipeLikelihood(cZombieInfo* zombie) {
    tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    if (info == nullptr) return;
    // With a random part of 0.1 the step is 0.2: 0.8 becomes 0.6, and 0.25 stops at 0.1. The floor
    // keeps the likelihood above zero.
    const float step = 0.1f + GetZombieStateServices().RandomFloat(0.2f);
    info->mSwipeLikelihood = std::fmax(info->mSwipeLikelihood - step, 0.1f);
}

bool HasCarriedPropOutsideGroup(const cZombieInfo* zombie) {
    return zombie != nullptr && zombie->GetAttachedPropCount() > 0 &&
           !GetZombieStateServices().IsSpecialAnimSetOfKind(*zombie, 5);
}

// ---- Speed factor ----

float GetZombieSpeedFactor(int32_t zombieIndex) {
    // The factor depends on the index alone, so a zombie gets the same one each time. The last
    // digit sets the size of the change and the digit before it the direction: 7 gives 1.1155, 17
    // gives 0.8845 and 20 gives 1.0. With the present step the results lie between 0.8515 and
    // 1.1485, inside the clamp.
    const int32_t index = zombieIndex < 0 ? -zombieIndex : zombieIndex;
    const float step = SPEED_STEP * static_cast<float>(index % 10);
    const float factor = (index / 10) % 2 == 0 ? 1.0f + step : 1.0f - step;
    return std::fmin(std::fmax(factor, 0.1f), 2.0f);
}

void ApplySpeedFactor(cZombieInfo* zombie) {
    tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    if (info == nullptr) return;
    const float factor = GetZombieSpeedFactor(zombie->GetZombieIndex());
    if (factor >= 0.0f && factor < 10.0f) info->mSpeedFactor = factor;
}

void ResetSpeedFactor(cZombieInfo* zombie) {
    if (tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr) info->mSpeedFactor = 1.0f;
}

// ---- Blend table ----

namespace {

// The blend a change from IDLE, CHASE or WANDER starts; the last row of each state is its "other".
const tZombieBlendRule BLEND_RULES[] = {
    {ZOMBIESTATE_IDLE, ZOMBIESTATE_CHASE, 0.0f, &cZombieAnimSetItem::mIdleToChaseBlendTime, true},
    {ZOMBIESTATE_IDLE, ZOMBIESTATE_WANDER, 0.0f, &cZombieAnimSetItem::mIdleToWanderBlendTime, false},
    {ZOMBIESTATE_IDLE, ZOMBIESTATE_ATTACK, 0.3f, nullptr, true},
    {ZOMBIESTATE_IDLE, ZOMBIESTATE_BLOCKED, 0.0f, nullptr, false},
    {ZOMBIESTATE_IDLE, ZOMBIESTATE_NONE, 0.0f, nullptr, false},
    {ZOMBIESTATE_CHASE, ZOMBIESTATE_IDLE, 0.0f, &cZombieAnimSetItem::mChaseToIdleBlendTime, true},
    {ZOMBIESTATE_CHASE, ZOMBIESTATE_WANDER, 0.3f, nullptr, false},
    {ZOMBIESTATE_CHASE, ZOMBIESTATE_ATTACK, 0.3f, nullptr, true},
    {ZOMBIESTATE_CHASE, ZOMBIESTATE_BLOCKED, 0.85f, nullptr, false},
    {ZOMBIESTATE_CHASE, ZOMBIESTATE_NONE, 0.0f, nullptr, false},
    {ZOMBIESTATE_WANDER, ZOMBIESTATE_IDLE, 0.0f, &cZombieAnimSetItem::mWanderToIdleBlendTime, true},
    {ZOMBIESTATE_WANDER, ZOMBIESTATE_CHASE, 0.3f, nullptr, false},
    {ZOMBIESTATE_WANDER, ZOMBIESTATE_ATTACK, 0.3f, nullptr, true},
    {ZOMBIESTATE_WANDER, ZOMBIESTATE_BLOCKED, 0.0f, nullptr, false},
    {ZOMBIESTATE_WANDER, ZOMBIESTATE_NONE, 0.0f, nullptr, false},
};

constexpr float BURNING_BLEND_TIME = 0.5f;

}  // namespace

const tZombieBlendRule* FindZombieBlendRule(int32_t from, int32_t to) {
    // An exact pair wins because it returns at once, while a NONE row is just remembered as the
    // fallback. CHASE to GETUP gives the last CHASE row with a blend of 0; ATTACK to IDLE has no
    // row at all and gives null.
    const tZombieBlendRule* other = nullptr;
    for (const tZombieBlendRule& rule : BLEND_RULES) {
        if (rule.mFrom != from) continue;
        if (rule.mTo == to) return &rule;
        if (rule.mTo == ZOMBIESTATE_NONE) other = &rule;
    }
    return other;
}

void ApplyZombieBlendRule(cZombieInfo* zombie, int32_t from, int32_t to, tZombieTransition* transition) {
    if (transition != nullptr) {
        transition->Clear();
        transition->mFilled = 1;
    }
    tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    const tZombieBlendRule* rule = FindZombieBlendRule(from, to);
    if (info == nullptr || rule == nullptr) return;
    float blend = rule->mBlendTime;
    // A row with a member pointer takes its time from the zombie's animation set and ignores its
    // own number; without a set the time is 0.
    if (rule->mAnimSetTime != nullptr) {
        const cZombieAnimSetItem* set = zombie->GetAnimSetItem();
        blend = set != nullptr ? set->*(rule->mAnimSetTime) : 0.0f;
    }
    // Fire overrides the table when leaving these two states: WANDER to CHASE blends for 0.3
    // normally and 0.5 while burning. A burning zombie that leaves CHASE keeps the table's time.
    if ((from == ZOMBIESTATE_IDLE || from == ZOMBIESTATE_WANDER) && info->mOnFire) blend = BURNING_BLEND_TIME;
    info->mBlendTime = blend;
    // The flag is raised here but not lowered, so a rule without alignment leaves an earlier
    // request standing.
    if (rule->mRootAlign) info->mRootAlign = true;
}

// ---- Animation ----

bool IsZombieAnimationFinished(const cZombieInfo* zombie) {
    const tZombieAnimInfo* anim = zombie != nullptr ? zombie->GetAnimInfo() : nullptr;
    // No animation counts as not finished, so a handler that waits for the end must have started
    // one first.
    if (anim == nullptr || anim->mSlots[0].mResource == nullptr) return false;
    return anim->mSlots[0].mTime >= anim->mSlots[0].mResource->mDuration;
}

bool IsZombieAnimationStarted(const cZombieInfo* zombie) {
    const tZombieAnimInfo* anim = zombie != nullptr ? zombie->GetAnimInfo() : nullptr;
    return anim != nullptr && anim->mSlots[0].mResource != nullptr && anim->mSlots[0].mTime > 0.0f;
}

void PlayZombieStateAnimation(cZombieInfo* zombie, uint32_t key, float start) {
    if (zombie == nullptr) return;
    zombie->PlayAnimation(zombie->GetAnimNode(), key, start, true);
    if (tZombieUpdateInfo* info = zombie->GetUpdateInfo()) {
        info->mAnimationActive = true;
        info->mCurrentAnimation = key;
    }
}

void PlayIdleAnimation(cZombieInfo* zombie, cScene*) {
    if (zombie == nullptr) return;
    uint32_t key = 0;
    const tZombieDeadReckonInfo* network = zombie->GetDeadReckonInfo();
    // A zombie owned elsewhere shows its owner's animation, provided the snapshot is for IDLE and
    // names one. Otherwise the key comes from the override set, then the zombie's own set, then
    // ZOMBIE_KEY_IDLE.
    if (!zombie->IsLocallyOwned() && zombie->GetOwner() != tZombieDeadReckonInfo::OWNER_NONE && network != nullptr) {
        const tZombieDeadReckonSnapshot& snapshot = network->GetCurrentSnapshot();
        if (snapshot.GetState() == ZOMBIESTATE_IDLE && snapshot.mAnimation != 0) key = snapshot.mAnimation;
    }
    if (key == 0) {
        const tZombieUpdateInfo* info = zombie->GetUpdateInfo();
        const cZombieAnimSetItem* set = info != nullptr && info->mOverrideAnimSet != nullptr ? info->mOverrideAnimSet
                                                                                             : zombie->GetAnimSetItem();
        key = set != nullptr && set->mIdleAnimation != 0 ? static_cast<uint32_t>(set->mIdleAnimation) : ZOMBIE_KEY_IDLE;
    }
    const tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    // From here on later choices replace earlier ones: a carried object beats the key picked
    // above, and body types 23 to 26 beat both that and the looter's node. Reordering these steps
    // changes which one wins.
    if (info != nullptr && info->mHeldProp != nullptr && GetZombieStateServices().HoldsCarriedObjectItem(*zombie))
        key = zombie->IsGasZombie() ? 0x638A0744u : 0xDB5061AEu;
    int32_t node = zombie->GetAnimNode();
    if (zombie->IsLooter()) node = 391;
    if (zombie->IsBodyType23To26()) {
        node = 417;
        key = 0x6872F6AEu;
    }
    zombie->PlayAnimation(node, key, zombie->mNextAnimStartTime, true);
    // The start time is good for one use. Left standing, it would make the next idle animation
    // start partway through as well.
    zombie->mNextAnimStartTime = 0.0f;
    if (tZombieUpdateInfo* mutableInfo = zombie->GetUpdateInfo()) {
        mutableInfo->mAnimationActive = true;
        mutableInfo->mCurrentAnimation = key;
    }
}

// ---- Attack columns ----

int32_t GetZombieAttackColumn(int32_t bodyType) {
    // A type above 31 is treated as type 2, which has no case below and so gets column 0: 40 gives
    // 0, while 17 gives 1.
    if (bodyType > 31) bodyType = 2;
    switch (bodyType) {
        case 1:
        case 3:
        case 5:
        case 6:
        case 7:
        case 11:
        case 15:
        case 17:
        case 19:
        case 21: return 1;
        default: return 0;
    }
}

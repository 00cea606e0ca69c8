// The mercenaries' own state handlers, as the state machine's handler table names them, and the steps
// they share. A handler never changes the state itself: it asks for one and the driver carries the
// change out.
#include "source/common/ai/mercstates.h"

#include <cmath>

#include "library/audiolib/common/audioevent.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/bulkactoraimanager/bulkactoraimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/throwsolver.h"
#include "source/common/ai/zombiedownstates.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombiesquad.h"
#include "source/common/ai/zombiestatemachine.h"
#include "source/common/ai/zombiestaterules.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

using namespace mercstate;

namespace {

constexpr float DEGREES_PER_TURN_LIMIT = 0.017453292f;  // the tuning gives degrees
constexpr int32_t MERCENARY_NODE_ID = zombiesquad::MERCENARY_NODE;
// Against a live zombie target these states bypass the squad altogether: CanEnterMercState grants
// them and NotifyMercState takes no token. Both ask through IsFightingState, so that the two stay
// in step.
constexpr int32_t FIGHTING_STATES[5] = {MERCSTATE_SHOOT, MERCSTATE_MELEE, MERCSTATE_IDLE2AIM, MERCSTATE_AIM2IDLE,
                                        MERCSTATE_GRENADE};
// Together 0x12; MercTakingDamageExit clears these two bits and keeps the rest of the byte.
constexpr uint8_t EXIT_CLEARED_FLAG2 = 0x02 | 0x10;
// Masks a field two bits wide. NETWORK_KIND_2 is that field with the upper bit set and the lower
// one clear.
constexpr uint32_t NETWORK_BITS_3_4 = 0x18;
constexpr uint32_t NETWORK_KIND_2 = 0x10;

cZombieStateServices& S() { return GetZombieStateServices(); }
float Now(const cScene* scene) { return S().Now(scene); }
// Without a scene no time passes, so the state timers stand still.
float FrameTime(const cScene* scene) { return scene != nullptr ? scene->GetFrameTime() : 0.0f; }
using zombiesquad::DirectionTo;
using zombiesquad::DistanceSq;
using zombiesquad::HorizontalSq;

bool Finished(const cZombieInfo* zombie) { return IsZombieAnimationFinished(zombie); }
uint32_t CurrentKey(const cZombieInfo* zombie) {
    const tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    return info != nullptr ? info->mCurrentAnimation : 0u;
}
bool InView(const cZombieInfo* zombie) {
    const tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    return info != nullptr && (info->mProbeStatus & tZombieUpdateInfo::PROBE_IN_VIEW) != 0;
}
// Also false without update info, so for such a mercenary every squad permission reads as refused.
bool HasSquadFlag(const cZombieInfo* zombie, uint32_t flag) {
    const tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    return info != nullptr && (info->mSquadFlags & flag) != 0;
}
const tZombieTarget* Target(const cZombieInfo* zombie) {
    const tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    return info != nullptr ? info->GetCurrentTarget() : nullptr;
}
COORD3 TargetPoint(const cZombieInfo* zombie) {
    const tZombieTarget* target = Target(zombie);
    // Without a target this is the mercenary's own position, for which FacePoint leaves the
    // heading as it is.
    return target != nullptr ? cZombieInfo::GetTargetPosition(*target) : zombie->GetPosition();
}
bool HasLiveZombieTarget(const cZombieInfo* zombie) {
    const tZombieTarget* target = Target(zombie);
    return target != nullptr && target->mKind == tZombieTarget::KIND_ZOMBIE && HasLiveTarget(zombie);
}
bool IsFightingState(int32_t state) {
    for (int32_t fighting : FIGHTING_STATES)
        if (state == fighting) return true;
    return false;
}
// May be null. NotifyMercState then skips the squad, and CanEnterMercState takes its absence as
// consent.
cBulkActorAIManager* Squad(const cZombieInfo* zombie) {
    return GetZombieSquadServices().GetSquadManager(zombie->GetScene());
}

// The interrupts, with their answer asked for; true when the update stops here.
bool Interrupted(cZombieInfo* zombie, cScene* scene, int32_t* answer = nullptr) {
    // The answer goes out through the optional pointer even when it is none. CHASE and RELENT need
    // that to keep an animation going or to leave while the update is stopped but no state was
    // given.
    int32_t state = ZOMBIESTATE_NONE;
    const bool interrupted = CheckMercInterrupts(zombie, scene, &state);
    if (answer != nullptr) *answer = state;
    if (interrupted && state != ZOMBIESTATE_NONE) {
        NotifyMercState(zombie, state);
        zombie->SetDesiredState(state, false);
    }
    return interrupted;
}

void FacePoint(cZombieInfo* zombie, const COORD3& point) {
    // There is no direction to a point straight above, below or at the mercenary itself, so the
    // heading is left alone then.
    if (HorizontalSq(point, zombie->GetPosition()) > 0.0f)
        zombie->SetDesiredHeading(DirectionTo(zombie->GetPosition(), point), true);
}

bool HasUnfinishedPath(const cZombieInfo* zombie) { return zombie->GetNextPathPoint(nullptr); }

void PlayFromTable(cZombieInfo* zombie, const tDirectionalAnim* table, int32_t count, float direction, bool turns) {
    // The row is chosen by direction in either case. turns decides whether its angle is passed on
    // as the turn the animation makes or the animation counts as turning by nothing.
    const tDirectionalAnim& entry = table[PickDirectionalAnim(zombie, table, count, direction)];
    PlayMercAnimation(zombie, MERCENARY_NODE_ID, entry.mKey, turns ? entry.mAngle : 0.0f);
}

cMercStateServices gGameMercServices;
cMercStateServices* gMercServices = nullptr;

}  // namespace

// ---- The world ----

void SetMercStateServices(cMercStateServices* services) { gMercServices = services; }
// The services set from outside are borrowed, so they must outlive their use here. Setting null
// brings the game's own back.
cMercStateServices& GetMercStateServices() { return gMercServices != nullptr ? *gMercServices : gGameMercServices; }

// ---- What mercenaries and looters share ----

void FacePathPoint(cZombieInfo* zombie) {
    COORD3 next;
    // Once the path has no next point the heading stays as it was.
    if (zombie->GetNextPathPoint(&next)) FacePoint(zombie, next);
}

// Returns the first match in attachment order and skips empty slots and props without an
// extension. The pointer is borrowed, not handed over.
cDynamicProp* FindCarriedProp(const cZombieInfo* zombie) {
    for (int32_t i = 0; i < zombie->GetAttachedPropCount(); ++i) {
        cDynamicProp* attached = zombie->GetAttachedProp(i);
        const cDynamicPropExtension* extension = attached != nullptr ? attached->GetExtension() : nullptr;
        if (extension != nullptr && extension->GetType() == CARRIED_PROP_KIND) return attached;
    }
    return nullptr;
}

COORD3 TurnedBy(const COORD3& v, float heading) {
    const float s = std::sin(heading), c = std::cos(heading);
    // A turn about the vertical axis; y passes unchanged. At heading 0 the vector stays as it is,
    // and at a quarter turn (-20, -4, 0) becomes (0, -4, 20).
    return COORD3(v.x * c + v.z * s, v.y, -v.x * s + v.z * c);
}

void ThrowCarriedProp(cZombieInfo* zombie, cDynamicProp* carried, cScene* scene) {
    cPropThrownBroadcastEvent thrown;
    thrown.mThrower.mKind = tEventObjectRef::KIND_ZOMBIE;
    thrown.mThrower.mZombie = zombie;
    thrown.mProp = carried;
    thrown.mPosition = zombie->GetPosition();
    // Velocity and spin are written in the zombie's own frame and turned by its heading, so the
    // prop leaves on the same side of the body whichever way the zombie faces.
    thrown.mVelocity = TurnedBy(COORD3(-20.0f, -4.0f, 0.0f), zombie->GetHeading());
    thrown.mSpin = TurnedBy(COORD3(0.0f, 0.0f, 5.0f), zombie->GetHeading());
    GetMercStateServices().BroadcastPropThrown(scene, thrown);
}

bool cMercStateServices::IsExclusiveCinematicPlaying(cScene* scene) {
    const cCinematicManager* cinematics = scene != nullptr ? scene->GetCinematicManager() : nullptr;
    // A missing scene or cinematic manager counts as no cinematic, so the handlers run on.
    return cinematics != nullptr && cinematics->IsExclusiveCinematicPlaying();
}

void cMercStateServices::PostBark(cZombieInfo& zombie, const char* name) {
    cAudioEvent event(name);
    const tZombieUpdateInfo* info = zombie.GetUpdateInfo();
    // Falls back to 0 as the name when there is no update info; the bark is still posted.
    event.SetInt("characterNameID", info != nullptr ? static_cast<int32_t>(info->mPost.mNameId) : 0);
    event.SetInt("ContextInstance", zombie.GetZombieIndex());
    event.SetPosition(zombie.GetPosition());
    event.SetBool("IsZombieDialog", true);
    cAudioManager::Instance().PostEvent(event, 0);
}

namespace {
// Null when the scene or its AI manager is missing. Both senders below then drop their event
// without a word to the caller.
cBroadcastManager* Broadcasts(cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetBroadcastManager() : nullptr;
}
}  // namespace

void cMercStateServices::BroadcastPropThrown(cScene* scene, cPropThrownBroadcastEvent& event) {
    if (cBroadcastManager* broadcasts = Broadcasts(scene)) broadcasts->Broadcast(event, __FILE__, __LINE__);
}

void cMercStateServices::BroadcastCreateAndThrow(cScene* scene, cCreateAndThrowPropBroadcastEvent& event) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    // The item definition is filled in here, so the grenade handler need not know the environment
    // manager. Without that manager the event goes out with the definition it came with.
    if (const cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr)
        event.mRequest.mParams.mItemDefinition = environment->FindItemToSpawn("Grenade");
    if (cBroadcastManager* broadcasts = Broadcasts(scene)) broadcasts->Broadcast(event, __FILE__, __LINE__);
}

// ---- The shared steps ----

bool CheckMercInterrupts(cZombieInfo* zombie, cScene* scene, int32_t* state) {
    *state = ZOMBIESTATE_NONE;
    const tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    // Without update info the update always stops here. The handlers count on that: once
    // Interrupted has returned false they use GetUpdateInfo() without testing it again.
    if (info == nullptr) {
        if (zombie->GetState() != MERCSTATE_IDLE) *state = MERCSTATE_IDLE;
        return true;
    }
    // A mercenary already in TAKINGDAMAGE is not sent there a second time; its update chains the
    // waiting hit itself.
    if (info->mMoveRequest.mPendingHit && zombie->GetState() != MERCSTATE_TAKINGDAMAGE) {
        *state = MERCSTATE_TAKINGDAMAGE;
        return true;
    }
    // The update stops whether or not the owner's state gives an answer, so below an Interrupted
    // call the code runs for a local mercenary or for one that nobody owns.
    if (!zombie->IsLocallyOwned() && zombie->GetOwner() != tZombieDeadReckonInfo::OWNER_NONE) {
        S().FollowRemoteState(*zombie, scene, state);
        return true;
    }
    if (GetMercStateServices().IsExclusiveCinematicPlaying(scene)) {
        // In IDLE already, the answer stays none: the update still stops, but the state is not
        // entered anew.
        if (zombie->GetState() != MERCSTATE_IDLE) *state = MERCSTATE_IDLE;
        return true;
    }
    return false;
}

void PlayMercAnimation(cZombieInfo* zombie, int32_t node, uint32_t key, float turnAngle, bool withBody) {
    zombie->PlayAnimation(node, key, 0.0f, withBody);
    // The handlers compare the recorded key to learn what is playing, such as the aim loop in AIM.
    // The turn angle is overwritten each time, so a pivot's angle does not carry over into the
    // next animation.
    if (tZombieUpdateInfo* info = zombie->GetUpdateInfo()) {
        info->mAnimationActive = true;
        info->mCurrentAnimation = key;
        info->mTurnAngle = turnAngle;
    }
}

bool IsTargetEngaged(const cZombieInfo* zombie) {
    const cGameActor* actor = GetSquadActorTarget(zombie);
    const tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    if (actor == nullptr || info == nullptr) return false;
    tSquadActorView view;
    if (!GetZombieSquadServices().DescribeActor(actor, &view)) return false;
    // Something in the line of fire counts the same as a target that is taken up: either one keeps
    // DecideMercAim from shooting.
    if (view.mInAnimStateSet156 || info->mLineOfFireBlocker >= 0) return true;
    const float delay = zombie->GetBehaviourItem() != nullptr ? zombie->GetBehaviourItem()->mDelayAfterTargetConsume : 0.0f;
    // A negative time means there was no consume yet. With a delay of 2, a consume 1.5 seconds ago
    // still holds fire and one 2 seconds ago no longer does; without behaviour data the delay is
    // 0.
    return view.mLastConsumeTime >= 0.0f && Now(zombie->GetScene()) - view.mLastConsumeTime < delay;
}

void NotifyMercState(cZombieInfo* zombie, int32_t state) {
    // Matches the exemption in CanEnterMercState: a fight with a zombie was granted without the
    // squad, so it must not use up one of the squad's tokens either.
    if (IsFightingState(state) && HasLiveZombieTarget(zombie)) return;
    if (cBulkActorAIManager* squad = Squad(zombie)) UseSquadState(*squad, zombie, state);
}

void UseSquadState(cBulkActorAIManager& squad, const cZombieInfo*, int32_t state) { squad.TakeToken(state); }

bool CanEnterMercState(cZombieInfo* zombie, int32_t state) {
    // With no update info there is nothing to fight or walk by, so IDLE is the one state left
    // open.
    if (zombie->GetUpdateInfo() == nullptr) return state == MERCSTATE_IDLE;
    const bool againstZombie = HasLiveZombieTarget(zombie);
    if (IsFightingState(state) && againstZombie) return true;
    // A zombie is fought from where the mercenary stands, so it is not chased, whatever the squad
    // would say.
    if (state == MERCSTATE_CHASE && againstZombie) return false;
    const cBulkActorAIManager* squad = Squad(zombie);
    return squad == nullptr || IsSquadSlotReady(*squad, zombie, state);
}

// Takes the token without testing it. Where a state depends on the squad's leave, ask
// CanEnterMercState first.
void RequestMercState(cZombieInfo* zombie, int32_t state) {
    NotifyMercState(zombie, state);
    zombie->SetDesiredState(state, false);
}

bool ShouldRelent(cZombieInfo* zombie) {
    const tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    // Written as a negated comparison, so a distance that is not a number also means no. Both
    // sides are squared.
    if (info == nullptr || !(DistanceSq(zombie->GetPosition(), info->mPost.mHome) > RELENT_DISTANCE_SQ)) return false;
    // Awareness of a live target keeps the mercenary out here when the target is an actor. A
    // zombie target does not stop it from going home.
    if (IsAwareOfLiveTarget(zombie) && GetSquadActorTarget(zombie) != nullptr) return false;
    return CanEnterMercState(zombie, MERCSTATE_RELENT);
}

bool IsInMeleeRange(const cZombieInfo* zombie) {
    if (!zombie->IsMeleeAllowed()) return false;
    const COORD3 target = TargetPoint(zombie);
    const COORD3& from = zombie->GetPosition();
    // The reach is measured on the ground plane; height is judged apart, below.
    if (HorizontalSq(target, from) > MELEE_RANGE_SQ) return false;
    // The difference must be wrapped: heading 3.0 and direction -3.0 differ by -6.0, which is
    // really a turn of about 0.28.
    if (std::fabs(WrapAngle(DirectionTo(from, target) - zombie->GetHeading())) > MELEE_ANGLE) return false;
    // Limits how far the target may be above the mercenary; a target lower down passes.
    return target.y - from.y <= MELEE_ABOVE;
}

void FaceAimPoint(cZombieInfo* zombie) {
    const tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    if (info == nullptr) return;
    const int32_t state = zombie->GetState();
    // The choice hangs on the state. A melee follows the target itself, AIM with the target out of
    // view looks where it is predicted to be, and everything else looks at where it was last seen.
    if (state == MERCSTATE_MELEE)
        FacePoint(zombie, TargetPoint(zombie));
    else if (state == MERCSTATE_AIM && !InView(zombie))
        FacePoint(zombie, info->mPredictedTargetPoint);
    else
        FacePoint(zombie, info->mLastSeenTargetPoint);
}

bool IsPivotNeeded(const cZombieInfo* zombie, float direction) {
    const cZombieBehaviourItem* tuning = zombie->GetBehaviourItem();
    // The tuning holds degrees: 45 becomes about 0.785 radians. Without tuning the limit is 0, so
    // any deviation asks for a pivot.
    const float limit = tuning != nullptr ? tuning->mPivotTurnLimit * DEGREES_PER_TURN_LIMIT : 0.0f;
    return std::fabs(WrapAngle(direction - zombie->GetHeading())) > limit;
}

int32_t PickDirectionalAnim(const cZombieInfo* zombie, const tDirectionalAnim* table, int32_t count, float direction) {
    const float turn = WrapAngle(direction - zombie->GetHeading());
    int32_t best = 0;
    float nearest = 1.0e9f;
    for (int32_t i = 0; i < count; ++i) {
        // Both the turn and the table's angle are wrapped, so rows for half a turn to either side
        // are equally near. With rows at 0, 1.57 and 3.14, a turn of 1.7 is off by 1.7, 0.13 and
        // 1.44 and takes the second.
        const float off = std::fabs(WrapAngle(turn - WrapAngle(table[i].mAngle)));
        // Strictly less, so of two equally near rows the earlier one is kept.
        if (off < nearest) {
            nearest = off;
            best = i;
        }
    }
    return best;
}

int32_t PickDirectionalAnimToPoint(const cZombieInfo* zombie, const tDirectionalAnim* table, int32_t count,
                                   const COORD3& point) {
    return PickDirectionalAnim(zombie, table, count, DirectionTo(zombie->GetPosition(), point));
}

float DecrementStateTimer(cZombieInfo* zombie, cScene* scene) {
    tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    if (info == nullptr) return 0.0f;
    // Held at zero, so callers can test for an expired timer with <= 0. Without update info the
    // function returns 0 as well, which reads as expired.
    info->mStateTimer = std::fmax(0.0f, info->mStateTimer - FrameTime(scene));
    return info->mStateTimer;
}

void ClearPathTrack(cZombieInfo* zombie) {
    if (tZombieUpdateInfo* info = zombie->GetUpdateInfo()) info->mPathTrack.Clear();
}

int32_t MercRandomIntRange(int32_t low, int32_t high) {
    if (high <= low) return low;
    // Both ends can come up: 2 to 4 asks for RandomInt(3), which gives 0, 1 or 2. An empty or
    // reversed range gives its low end and draws nothing.
    return low + S().RandomInt(high - low + 1);
}

namespace {
// The grenade test as AIM asks it: the squad's test, shots allowed and a token.
bool AimGrenadeTest(cZombieInfo* zombie) {
    return zombie->GrenadeTest() && HasSquadFlag(zombie, zombiesquad::SHOT_ALLOWED) &&
           CanEnterMercState(zombie, MERCSTATE_GRENADE);
}
// Needs update info, which DecideMercAim has checked. With a cooldown of 3 and the last shot 1
// second ago, 2 remain; zero or less means ready.
float ShotCooldownLeft(const cZombieInfo* zombie, float now) {
    const float cooldown = zombie->GetBehaviourItem() != nullptr ? zombie->GetBehaviourItem()->mShootCooldownTime : 0.0f;
    return cooldown - (now - zombie->GetUpdateInfo()->mLastShotTime);
}
}  // namespace

// Gives back the first choice that fits, in the order melee, strafe, closing in, grenade, shot,
// chasing a hidden target. MercAimUpdate asks for the state; none leaves the mercenary aiming. It
// also moves the shot time, so a call is not free of side effects.
int32_t DecideMercAim(cZombieInfo* zombie, cScene* scene) {
    tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    if (info == nullptr) return ZOMBIESTATE_NONE;
    const float now = Now(scene);
    const bool inView = InView(zombie);
    // A hidden target keeps the shot cooldown from running out.
    if (!inView && GetSquadActorTarget(zombie) != nullptr) info->mLastShotTime = now;
    if (IsInMeleeRange(zombie)) return MERCSTATE_MELEE;
    const bool sideA = HasSquadFlag(zombie, zombiesquad::SIDE_A_FREE);
    const bool sideB = HasSquadFlag(zombie, zombiesquad::SIDE_B_FREE);
    // Strafes for one of two reasons: something blocks the line to a visible target, or exactly
    // one side is free. With both sides free or both taken, the second reason falls away.
    if (CanEnterMercState(zombie, MERCSTATE_STRAFE) && ((info->mLineOfFireBlocker >= 0 && inView) || sideA != sideB))
        return MERCSTATE_STRAFE;
    // This chase is ordered by the squad through CLOSE_IN and goes ahead even with the target in
    // view. The chase at the end is for a target that has been lost from sight.
    if (zombie->IsMeleeAllowed() && HasSquadFlag(zombie, zombiesquad::CLOSE_IN) && zombie->CanChase())
        return MERCSTATE_CHASE;
    if (AimGrenadeTest(zombie)) return MERCSTATE_GRENADE;
    // All of it must hold at once. The cooldown here is the one a hidden target keeps pushing back
    // above, so a mercenary does not fire in the instant its target comes back into view.
    if (!IsTargetEngaged(zombie) && inView && HasSquadFlag(zombie, zombiesquad::SHOT_ALLOWED) &&
        ShotCooldownLeft(zombie, now) <= 0.0f && CanEnterMercState(zombie, MERCSTATE_SHOOT))
        return MERCSTATE_SHOOT;
    if (!inView && zombie->CanChase()) return MERCSTATE_CHASE;
    return ZOMBIESTATE_NONE;
}

// ---- IDLE ----

void MercIdleEnter(cZombieInfo* zombie, cScene* scene, tZombieTransition*) {
    // Undoes what MercWanderEnter set.
    if (tZombieUpdateInfo* info = zombie->GetUpdateInfo()) info->mPatrolling = false;
    zombie->MercIdleStep(scene);
}

void MercIdleUpdate(cZombieInfo* zombie, cScene* scene) {
    if (Interrupted(zombie, scene)) return;
    tZombieUpdateInfo& info = *zombie->GetUpdateInfo();
    const bool finished = Finished(zombie);
    // Reached by a mercenary that is neither local nor owned: it replays its idle and decides
    // nothing.
    if (!zombie->IsLocallyOwned()) {
        if (finished) zombie->MercIdleStep(scene);
        return;
    }
    // In a battle's squad mode the battle step replaces all of the decisions below.
    if (IsBattleInSquadMode(scene, zombiesquad::BATTLE_MERCENARIES)) {
        zombie->MercBattleIdleStep(scene, FrameTime(scene));
        return;
    }
    bool idleKey = false;
    for (uint32_t key : zombiesquad::IDLE_KEYS) idleKey = idleKey || info.mCurrentAnimation == key;
    // True while something other than an idle key, such as a pivot, is still playing. The facing
    // below goes on meanwhile, but no decision is made until that animation ends.
    const bool still = !idleKey && !finished;
    if (IsAwareOfLiveTarget(zombie))
        zombie->SetFacing(DirectionTo(zombie->GetPosition(), TargetPoint(zombie)));
    else
        zombie->SetDesiredHeading(info.mPost.mHeading, true);
    const bool pivot = IsPivotNeeded(zombie, info.mLookAheadHeading);
    if (still) return;
    // Going home outranks fighting: ShouldRelent has already seen to it that there is no live
    // actor target the mercenary is aware of.
    if (ShouldRelent(zombie)) {
        RequestMercState(zombie, MERCSTATE_RELENT);
    } else if (IsInMeleeRange(zombie) && CanEnterMercState(zombie, MERCSTATE_MELEE)) {
        RequestMercState(zombie, MERCSTATE_MELEE);
    } else if (IsAwareOfLiveTarget(zombie) && CanEnterMercState(zombie, MERCSTATE_IDLE2AIM)) {
        RequestMercState(zombie, MERCSTATE_IDLE2AIM);
    } else {
        // Counted down before the animation test, so the idle time runs in every frame that gets
        // here and not just once per animation.
        const float timer = DecrementStateTimer(zombie, scene);
        if (!finished) return;
        const cZombieAnimSetItem* set = zombie->GetAnimSetItem();
        // A pivot due at the end of an idle comes before wandering, so the mercenary first faces
        // the way it should.
        if (pivot) {
            PlayFromTable(zombie, IDLE_PIVOT, 4, info.mLookAheadHeading, true);
        } else if (set != nullptr && set->mExitToWanderAfterIdleEnds && timer <= 0.0f &&
                   CanEnterMercState(zombie, MERCSTATE_WANDER)) {
            RequestMercState(zombie, MERCSTATE_WANDER);
        } else {
            zombie->MercIdleStep(scene);
        }
    }
}

// ---- WANDER ----

void MercWanderEnter(cZombieInfo* zombie, cScene*, tZombieTransition*) {
    tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    if (info == nullptr) return;
    const cZombieBehaviourItem* tuning = zombie->GetBehaviourItem();
    const float low = tuning != nullptr ? tuning->mMinTimePatrol : 0.0f;
    const float high = tuning != nullptr ? tuning->mMaxTimePatrol : 0.0f;
    // The length of the patrol is drawn anew on each entry; a range that is empty or upside down
    // gives its low end.
    info->mStateTimer = high > low ? low + S().RandomFloat(high - low) : low;
    info->mPatrolling = true;
    zombie->PlayWanderAnimation();
}

void MercWanderUpdate(cZombieInfo* zombie, cScene* scene) {
    // Tested before the interrupts, so a calm mercenary leaves its patrol even when a hit or a
    // cinematic would have stopped the update.
    if (S().IsZombieCalm()) {
        RequestMercState(zombie, MERCSTATE_IDLE);
        return;
    }
    if (Interrupted(zombie, scene)) return;
    tZombieUpdateInfo& info = *zombie->GetUpdateInfo();
    // WANDER does not raise the weapon itself. It goes back to IDLE, which chooses between melee
    // and aiming.
    if (IsAwareOfLiveTarget(zombie)) {
        RequestMercState(zombie, MERCSTATE_IDLE);
        return;
    }
    const float range = zombie->GetBehaviourItem() != nullptr ? zombie->GetBehaviourItem()->mRangeChase : 0.0f;
    if (Finished(zombie)) {
        zombie->PlayWanderAnimation();
    } else if (DistanceSq(zombie->GetPosition(), info.mPost.mHome) > range * range) {
        // RELENT needs ShouldRelent, with its own distance and the squad's leave; when that fails
        // the mercenary stops in IDLE instead.
        RequestMercState(zombie, ShouldRelent(zombie) ? MERCSTATE_RELENT : MERCSTATE_IDLE);
    } else {
        const bool sideA = (info.mSquadFlags & zombiesquad::SIDE_A_FREE) != 0;
        const bool sideB = (info.mSquadFlags & zombiesquad::SIDE_B_FREE) != 0;
        // With both sides free the zombie index decides, so that a squad spreads out.
        const float even = zombie->GetZombieIndex() % 2 == 0 ? PATROL_SIDE_STEP : -PATROL_SIDE_STEP;
        // Both sides free: an even index steps to the positive side and an odd one to the
        // negative. One side free: it turns that way. Neither: the patrol ends.
        if (sideA && sideB)
            zombie->SetFacing(zombie->GetHeading() + even);
        else if (sideA)
            zombie->SetFacing(zombie->GetHeading() + PATROL_SIDE_STEP);
        else if (sideB)
            zombie->SetFacing(zombie->GetHeading() - PATROL_SIDE_STEP);
        else
            RequestMercState(zombie, ShouldRelent(zombie) ? MERCSTATE_RELENT : MERCSTATE_IDLE);
    }
    // Also counts on an update that has just replayed the animation or asked for another state.
    if (DecrementStateTimer(zombie, scene) <= 0.0f) RequestMercState(zombie, MERCSTATE_IDLE);
}

// ---- TAKINGDAMAGE ----

void MercTakingDamageEnter(cZombieInfo* zombie, cScene* scene, tZombieTransition*) {
    // Runs on entry and again from MercTakingDamageUpdate, for a restart or for the next hit in a
    // chain. Fire is looked at first, then the dodge, then the carried prop, and the plain
    // reaction is what remains.
    tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    if (info == nullptr) return;
    const float now = Now(scene);
    const float cooldown = zombie->GetBehaviourItem() != nullptr ? zombie->GetBehaviourItem()->mDodgeCooldown : 0.0f;
    // Three things must hold: the mercenary lives, the squad has marked a dodge as due, and the
    // cooldown since the last dodge is over.
    const bool dodge = !zombie->IsDead() && (info->mSquadFlags & zombiesquad::DODGE_DUE) != 0 &&
                       now > cooldown + info->mLastDodgeTime;
    const float heading = info->mMoveRequest.mHeading;
    const int32_t variant = zombie->GetZombieIndex() % 3;
    info->mReactionStarted = true;
    if (info->mOnFire) {
        const uint32_t key = BURNING_DEATH_KEYS[variant];
        PlayMercAnimation(zombie, REACTION_NODE, key, 0.0f);
        zombie->SetMoveRequest(false, key, heading, false);
        // A burning mercenary does not survive the animation: with no health left, its end leads
        // to the ragdoll or to DEAD.
        zombie->SetHealth(0.0f);
        return;
    }
    if (dodge) {
        if (zombie->IsLocallyOwned()) {
            const bool sideA = (info->mSquadFlags & zombiesquad::SIDE_A_FREE) != 0;
            const bool sideB = (info->mSquadFlags & zombiesquad::SIDE_B_FREE) != 0;
            // The one free side is taken. When both or neither are free the draw from 0 to 2 is
            // cut down to 0 or 1, and the next line catches a draw of exactly 2.0.
            int32_t side = sideA && !sideB ? 0 : sideB && !sideA ? 1 : static_cast<int32_t>(S().RandomFloat(2.0f));
            if (side < 0 || side > 1) side = 0;
            // The three variants share two rows: index 3 gives variant 0 and the first row,
            // indices 4 and 5 give variants 1 and 2 and the second.
            const uint32_t key = DODGE_KEYS[variant != 0 ? 1 : 0][side];
            PlayMercAnimation(zombie, MERCENARY_NODE_ID, key, 0.0f);
            zombie->SetMoveRequest(false, key, heading, false);
            zombie->SetDesiredHeading(heading, true);
        } else {
            // A mercenary that is not local draws no side of its own, as its draw could differ
            // from the owner's. It follows the state it is sent.
            int32_t state = ZOMBIESTATE_NONE;
            S().FollowRemoteState(*zombie, scene, &state);
            if (state != ZOMBIESTATE_NONE) RequestMercState(zombie, state);
        }
        // Stamped for both cases, so the cooldown runs for a mercenary owned elsewhere too.
        info->mLastDodgeTime = now;
        return;
    }
    if (FindCarriedProp(zombie) != nullptr) {
        // The carry reaction plays in the mercenaries' node and replaces the key that came with
        // the hit; the plain reaction below plays that key in the reaction node.
        PlayMercAnimation(zombie, MERCENARY_NODE_ID, CARRY_HIT_KEY, 0.0f);
        zombie->SetMoveRequest(false, CARRY_HIT_KEY, heading, false);
    } else {
        const uint32_t key = info->mMoveRequest.mAnimation;
        PlayMercAnimation(zombie, REACTION_NODE, key, 0.0f);
        zombie->SetMoveRequest(false, key, heading, false);
    }
    zombie->SetDesiredHeading(heading, true);
}

void MercTakingDamageUpdate(cZombieInfo* zombie, cScene* scene) {
    tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    if (info == nullptr) return;
    if (info->mMoveRequest.mRestart) {
        // Cleared first, so one request restarts the reaction once.
        info->mMoveRequest.mRestart = false;
        MercTakingDamageEnter(zombie, scene, nullptr);
    }
    // The event may be active when the prop is already gone; the lookup then finds nothing and no
    // throw is sent.
    if (zombie->HasActiveAnimEvent(EVENT_DROP_CARRIED))
        if (cDynamicProp* carried = FindCarriedProp(zombie)) ThrowCarriedProp(zombie, carried, scene);
    const bool finished = Finished(zombie);
    // The next hit waits for the window event or for the end of the current reaction, so hits that
    // come close together do not cut each other off in their first frames.
    if (info->mMoveRequest.mPendingHit && (zombie->HasActiveAnimEvent(EVENT_HIT_WINDOW) || finished)) {
        ++info->mReactionHits;
        MercTakingDamageEnter(zombie, scene, nullptr);
        return;
    }
    if (!finished) return;
    if (zombie->mHealth <= 0.0f) {
        // When the ragdoll takes over, no state is asked for; DEAD is the way out when it cannot
        // start.
        if (StartDeathRagdoll(zombie)) return;
        RequestMercState(zombie, MERCSTATE_DEAD);
    } else if (zombie->IsLocallyOwned()) {
        info->mReactionHits = 0;
        bool getUp = false;
        for (uint32_t event : GETUP_EVENTS) getUp = getUp || zombie->HasActiveAnimEvent(event);
        // A missing head decides before the get-up events: such a mercenary has health left but
        // must not rise.
        if (zombie->IsHeadRemoved())
            RequestMercState(zombie, MERCSTATE_DEAD);
        else if (getUp)
            RequestMercState(zombie, MERCSTATE_GETUP);
        else
            RequestMercState(zombie, IsAwareOfLiveTarget(zombie) ? MERCSTATE_IDLE2AIM : MERCSTATE_IDLE);
    } else {
        // A mercenary that is not local does not choose what follows the reaction. It takes the
        // state it is sent, and the squad is not told of it.
        int32_t state = ZOMBIESTATE_NONE;
        S().FollowRemoteState(*zombie, scene, &state);
        if (state != ZOMBIESTATE_NONE) zombie->SetDesiredState(state, false);
    }
}

void MercTakingDamageExit(cZombieInfo* zombie, cScene*) {
    tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    if (info == nullptr) return;
    info->mReactionWeight = 1.0f;
    info->mCollisionTimer = 0.0f;
    // The mask is 0x12, so a byte of 0x13 becomes 0x01.
    info->mFlagByte2 &= static_cast<uint8_t>(~EXIT_CLEARED_FLAG2);
    info->mReactionStarted = false;
    if (tZombieDeadReckonInfo* net = zombie->GetDeadReckonInfo())
        if ((net->mFlags & NETWORK_BITS_3_4) == NETWORK_KIND_2) net->mFlags &= ~NETWORK_BITS_3_4;
}

bool MercTakingDamageCanLeave(int32_t, cZombieInfo* zombie, tZombieTransition* transition, cScene*) {
    // With no animation started there is nothing to wait for or to cut.
    if (!IsZombieAnimationStarted(zombie)) {
        if (transition != nullptr) {
            transition->Clear();
            transition->mFilled = 1;
        }
        return true;
    }
    // In the middle of a reaction a local mercenary must stay, while one owned elsewhere may go so
    // that it can keep up with its owner. The transition is not filled in for it.
    if (!zombie->HasActiveAnimEvent(EVENT_HIT_WINDOW) && !Finished(zombie))
        return !zombie->IsLocallyOwned() && zombie->GetOwner() != tZombieDeadReckonInfo::OWNER_NONE;
    if (transition != nullptr) {
        transition->Clear();
        transition->mFilled = 1;
        // Here the window is open or the reaction has ended, and the next state is told to cut the
        // animation.
        transition->mCutAnimation = 1;
    }
    return true;
}

// ---- IDLE2AIM, RELOAD and RELOADJAM ----

void MercIdle2AimEnter(cZombieInfo* zombie, cScene* scene, tZombieTransition*) {
    tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    if (info == nullptr) return;
    const float now = Now(scene);
    // Read before it is overwritten; the interval runs between two entries. Each entry restarts
    // it, so a mercenary that keeps raising its weapon in quick succession stays silent.
    const float previous = info->mLastAimStart;
    info->mLastAimStart = now;
    if (now - previous <= BARK_INTERVAL) {
        // A quick return to aiming turns to the target while raising the weapon. After a longer
        // pause the plain raise is played, with a bark when it comes from IDLE or WANDER.
        PlayFromTable(zombie, RAISE_WEAPON, 5, DirectionTo(zombie->GetPosition(), TargetPoint(zombie)), true);
        return;
    }
    if (info->mPreviousState == MERCSTATE_IDLE || info->mPreviousState == MERCSTATE_WANDER)
        GetMercStateServices().PostBark(*zombie, "MercAwareness");
    PlayMercAnimation(zombie, MERCENARY_NODE_ID, RAISE_KEY, 0.0f);
}

void MercIdle2AimUpdate(cZombieInfo* zombie, cScene* scene) {
    if (Interrupted(zombie, scene)) return;
    FaceAimPoint(zombie);
    // AIM is entered when the weapon is up, so an interrupt is what can end this state sooner.
    if (Finished(zombie)) RequestMercState(zombie, MERCSTATE_AIM);
}

void MercReloadEnter(cZombieInfo* zombie, cScene*, tZombieTransition*) {
    GetMercStateServices().PostBark(*zombie, "MercReload");
    PlayMercAnimation(zombie, MERCENARY_NODE_ID, RELOAD_KEY, 0.0f);
}

void MercReloadJamEnter(cZombieInfo* zombie, cScene*, tZombieTransition*) {
    GetMercStateServices().PostBark(*zombie, "MercJammed");
    PlayMercAnimation(zombie, MERCENARY_NODE_ID, RELOAD_JAM_KEY, 0.0f);
}

// ---- AIM and AIM2IDLE ----

void MercAimEnter(cZombieInfo* zombie, cScene*, tZombieTransition*) {
    tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    if (info == nullptr) return;
    // Asked for before the animation is picked, since the pick goes by the look-ahead heading.
    FaceAimPoint(zombie);
    PlayFromTable(zombie, AIM, 5, info->mLookAheadHeading, false);
    zombie->ShowGun();
}

void MercAimUpdate(cZombieInfo* zombie, cScene* scene) {
    if (Interrupted(zombie, scene)) return;
    const bool local = zombie->IsLocallyOwned();
    // Decisions and pivots are tied to the loop. While the entry or a re-aim plays, the mercenary
    // just faces its target.
    const bool aimLoop = CurrentKey(zombie) == AIM_LOOP_KEY;
    const bool finished = Finished(zombie);
    if (local && !IsAwareOfLiveTarget(zombie)) {
        // Waits for the loop or for the end of another animation, so that losing the target does
        // not cut a re-aim short.
        if (aimLoop || finished) RequestMercState(zombie, MERCSTATE_IDLE);
        return;
    }
    FaceAimPoint(zombie);
    const float toTarget = DirectionTo(zombie->GetPosition(), TargetPoint(zombie));
    if (aimLoop && IsPivotNeeded(zombie, toTarget)) {
        // Changes the current key, which shuts off further pivots and decisions until this
        // animation ends and the loop is back.
        PlayFromTable(zombie, REAIM, 4, toTarget, false);
        return;
    }
    if (finished) {
        PlayMercAnimation(zombie, MERCENARY_NODE_ID, AIM_LOOP_KEY, 0.0f);
    } else if (aimLoop && local) {
        const int32_t next = DecideMercAim(zombie, scene);
        // None keeps the loop running, and the question is put again in the next update.
        if (next != ZOMBIESTATE_NONE) RequestMercState(zombie, next);
    }
}

void MercAim2IdleEnter(cZombieInfo* zombie, cScene*, tZombieTransition*) {
    PlayMercAnimation(zombie, MERCENARY_NODE_ID, LOWER_KEY, 0.0f);
    zombie->ShowGun();
}

void MercAim2IdleUpdate(cZombieInfo* zombie, cScene* scene) {
    if (Interrupted(zombie, scene)) return;
    if (Finished(zombie)) RequestMercState(zombie, MERCSTATE_IDLE);
}

// ---- CHASE ----

void MercChaseEnter(cZombieInfo* zombie, cScene*, tZombieTransition*) {
    tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    if (info == nullptr) return;
    FacePathPoint(zombie);
    PlayFromTable(zombie, CHASE_START, 5, info->mLookAheadHeading, false);
}

void MercChaseUpdate(cZombieInfo* zombie, cScene* scene) {
    int32_t answer = ZOMBIESTATE_NONE;
    if (Interrupted(zombie, scene, &answer)) {
        // Stopped without a new state, for instance when following an owner whose state has not
        // changed, the run is kept going; otherwise the mercenary would freeze at the end of its
        // animation.
        if (answer == ZOMBIESTATE_NONE && Finished(zombie))
            PlayMercAnimation(zombie, MERCENARY_NODE_ID, CHASE_LOOP_KEY, 0.0f);
        return;
    }
    if (zombie->IsLocallyOwned()) {
        if (IsInMeleeRange(zombie)) {
            RequestMercState(zombie, MERCSTATE_MELEE);
            return;
        }
        // The chase ends in AIM for two opposite reasons: the target can be shot at from here, or
        // it can no longer be followed.
        if ((InView(zombie) && zombie->IsInShootingRange()) || !zombie->CanChase()) {
            RequestMercState(zombie, MERCSTATE_AIM);
            return;
        }
    }
    if (Finished(zombie)) PlayMercAnimation(zombie, MERCENARY_NODE_ID, CHASE_LOOP_KEY, 0.0f);
    // Faces along the path while there is one, and otherwise toward where the target was last
    // seen.
    if (HasUnfinishedPath(zombie))
        FacePathPoint(zombie);
    else
        FaceAimPoint(zombie);
}

// ---- SHOOT ----

void MercShootEnter(cZombieInfo* zombie, cScene*, tZombieTransition*) {
    tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    if (info == nullptr) return;
    const cZombieBehaviourItem* tuning = zombie->GetBehaviourItem();
    // Drawn once and then kept, so the count runs on over many visits to SHOOT; AIM in between
    // does not reset it.
    if (!info->mBurstCountersSet && tuning != nullptr) {
        info->mBurstCounter = MercRandomIntRange(tuning->mMinBurstBeforeReload, tuning->mMaxBurstBeforeReload);
        info->mGestureCounter = MercRandomIntRange(tuning->mMinBurstBeforeGesture, tuning->mMaxBurstBeforeGesture);
        info->mBurstCountersSet = true;
    }
    if (Target(zombie) == nullptr) {
        RequestMercState(zombie, MERCSTATE_IDLE);
        return;
    }
    FaceAimPoint(zombie);
    // Chooses the upward shot when the target stands more than SHOOT_HIGH above the mercenary.
    const bool high = TargetPoint(zombie).y > zombie->GetPosition().y + SHOOT_HIGH;
    PlayMercAnimation(zombie, MERCENARY_NODE_ID, high ? SHOOT_HIGH_KEY : SHOOT_KEY, 0.0f);
}

void MercShootUpdate(cZombieInfo* zombie, cScene* scene) {
    tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    // Stamped before the interrupts can stop the update, so the cooldown runs from the last update
    // of the shooting rather than from its start.
    if (info != nullptr) info->mLastShotTime = Now(scene);
    if (Interrupted(zombie, scene)) return;
    if (Target(zombie) == nullptr) {
        RequestMercState(zombie, MERCSTATE_IDLE);
        return;
    }
    FaceAimPoint(zombie);
    if (!Finished(zombie)) return;
    // One finished animation is one burst. A counter drawn as 3 goes to 2, 1 and 0, so the third
    // burst leads to the reload.
    --info->mBurstCounter;
    --info->mGestureCounter;
    if (info->mBurstCounter < 1 && zombie->IsLocallyOwned()) {
        // Half of the reloads try the jam first. A refused jam falls through to the plain reload.
        const int32_t draw = S().RandomInt(2);
        const cZombieBehaviourItem* tuning = zombie->GetBehaviourItem();
        if (tuning != nullptr)
            info->mBurstCounter = MercRandomIntRange(tuning->mMinBurstBeforeReload, tuning->mMaxBurstBeforeReload);
        if (draw == 1 && CanEnterMercState(zombie, MERCSTATE_RELOADJAM))
            RequestMercState(zombie, MERCSTATE_RELOADJAM);
        else if (CanEnterMercState(zombie, MERCSTATE_RELOAD))
            RequestMercState(zombie, MERCSTATE_RELOAD);
        else
            MercShootEnter(zombie, scene, nullptr);  // refused both: one more shot, then AIM
        return;
    }
    RequestMercState(zombie, MERCSTATE_AIM);
}

// ---- MELEE ----

void MercMeleeEnter(cZombieInfo* zombie, cScene* scene, tZombieTransition*) {
    tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    if (info == nullptr) return;
    // The order to close in has been carried out. Left set, it would let DecideMercAim send the
    // mercenary chasing again after the strike.
    info->mSquadFlags &= ~zombiesquad::CLOSE_IN;
    GetMercStateServices().PostBark(*zombie, "MercMelee");
    FaceAimPoint(zombie);
    PlayMercAnimation(zombie, MERCENARY_NODE_ID, MELEE_KEY, 0.0f);
    info->mLastMeleeTime = Now(scene);
}

void MercMeleeUpdate(cZombieInfo* zombie, cScene* scene) {
    if (Interrupted(zombie, scene)) return;
    if (Finished(zombie))
        RequestMercState(zombie, MERCSTATE_AIM);
    else
        FaceAimPoint(zombie);
    // Kept up to date during the whole strike, so the time left behind is that of its last update.
    // Interrupted has made sure that the update info is there.
    zombie->GetUpdateInfo()->mLastMeleeTime = Now(scene);
}

// ---- GRENADE ----

void MercGrenadeEnter(cZombieInfo* zombie, cScene*, tZombieTransition*) {
    PlayMercAnimation(zombie, MERCENARY_NODE_ID, GRENADE_KEY, 0.0f);
    zombie->ShowThrowingProp();
    if (zombie->mBodyType == BODYTYPE_ARMY) GetMercStateServices().PostBark(*zombie, "ArmyGrenade");
}

void MercGrenadeUpdate(cZombieInfo* zombie, cScene* scene) {
    tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    // Stamped before the interrupts, so a throw that was broken off counts as well.
    if (info != nullptr) info->mLastGrenadeTime = Now(scene);
    if (Interrupted(zombie, scene)) return;
    cZombieSquadServices& squad = GetZombieSquadServices();
    const void* grenade = info->mWeaponSlots[zombiesquad::THROWING_PROP];
    COORD3 from;
    // The prop in hand must be the throwing prop itself. The null test comes first because an
    // empty hand and an empty slot would compare equal.
    if (zombie->HasActiveAnimEvent(EVENT_THROW) && info->mHeldProp != nullptr && info->mHeldProp == grenade &&
        squad.IsPropReady(grenade) && squad.GetPropPosition(grenade, &from)) {
        const COORD3 to = zombie->GetThrowTargetPoint();
        const COORD3 offset = to - from;
        const float flat = std::sqrt(offset.x * offset.x + offset.z * offset.z);
        // The angle up to the target: 3 higher at 4 away gives about 0.64 radians. It is taken off
        // the fixed throw angle before the solver is asked. Straight above or below counts as
        // level.
        const float elevation = flat > 0.0f ? std::atan2(offset.y, flat) : 0.0f;
        COORD3 velocity;
        // No throw reaches the point: the grenade stays in the hand this frame.
        if (ComputeThrowAngle(from, GRENADE_THROW_ANGLE - elevation, to, &velocity)) {
            // The grenade in the hand is hidden and a new one is created at the same position, so
            // the throw appears to be a single object.
            squad.SetPropHidden(scene, grenade, true);
            cCreateAndThrowPropBroadcastEvent create;
            create.mZombie = zombie;
            create.mRequest.mParams.mName = cStringName("ThrownGrenade");
            create.mRequest.mParams.mPosition = from;
            // Takes the solver's velocity as it stands, with its speed, not just a direction.
            create.mDirection = velocity;
            create.mDetonationDelay = GRENADE_FUSE;
            GetMercStateServices().BroadcastCreateAndThrow(scene, create);
        }
    }
    if (Finished(zombie)) RequestMercState(zombie, MERCSTATE_AIM);
}

// ---- STRAFE ----

void MercStrafeEnter(cZombieInfo* zombie, cScene*, tZombieTransition*) {
    const tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    if (info == nullptr) return;
    uint32_t key = STRAFE_A_KEY;
    const cZombieInfo* blocker = nullptr;
    // The blocker is kept as a zombie index and not as a squad slot, so the slots are searched for
    // it. No blocker, no squad or no match leaves the choice to the free sides.
    if (const cBulkActorAIManager* squad = Squad(zombie))
        for (int32_t slot = 0; slot < cBulkActorAIManager::MAX_BULK_ACTORS && info->mLineOfFireBlocker >= 0; ++slot) {
            const cZombieInfo* member = squad->GetBulkActor(slot).mZombie;
            if (member != nullptr && member->GetZombieIndex() == info->mLineOfFireBlocker) blocker = member;
        }
    if (blocker != nullptr) {
        const COORD3& from = zombie->GetPosition();
        // The signed angle from the blocker to the target. With the target at 0.2 and the blocker
        // at 0.5 it is -0.3, which gives B; zero or more gives A.
        const float side = WrapAngle(DirectionTo(from, TargetPoint(zombie)) - DirectionTo(from, blocker->GetPosition()));
        key = side < 0.0f ? STRAFE_B_KEY : STRAFE_A_KEY;
    } else if ((info->mSquadFlags & zombiesquad::SIDE_B_FREE) != 0 && (info->mSquadFlags & zombiesquad::SIDE_A_FREE) == 0) {
        key = STRAFE_B_KEY;
    }
    PlayMercAnimation(zombie, MERCENARY_NODE_ID, key, 0.0f);
}

void MercStrafeUpdate(cZombieInfo* zombie, cScene* scene) {
    if (Interrupted(zombie, scene)) return;
    if (Finished(zombie)) RequestMercState(zombie, MERCSTATE_AIM);
}

// ---- GETUP ----

void MercGetUpEnter(cZombieInfo* zombie, cScene*, tZombieTransition*) {
    uint32_t key = GETUP_KEYS[4];
    // Runs from the last event to the first, so the lowest active index overwrites the others. The
    // fifth key remains when no event is active.
    for (int32_t i = 3; i >= 0; --i)
        if (zombie->HasActiveAnimEvent(GETUP_EVENTS[i])) key = GETUP_KEYS[i];
    PlayMercAnimation(zombie, MERCENARY_NODE_ID, key, 0.0f);
}

void MercGetUpUpdate(cZombieInfo* zombie, cScene* scene) {
    if (Interrupted(zombie, scene)) return;
    if (!Finished(zombie)) return;
    // A target in reach is struck at once, without passing through IDLE. This is left to the
    // machine that owns the mercenary.
    RequestMercState(zombie, zombie->IsLocallyOwned() && IsInMeleeRange(zombie) ? MERCSTATE_MELEE : MERCSTATE_IDLE);
}

// ---- RELENT ----

void MercRelentEnter(cZombieInfo* zombie, cScene*, tZombieTransition*) {
    PlayMercAnimation(zombie, MERCENARY_NODE_ID, LOWER_KEY, 0.0f);
    // Drops the path of the chase, so that the update does not walk it and waits for one that
    // leads home.
    ClearPathTrack(zombie);
}

void MercRelentUpdate(cZombieInfo* zombie, cScene* scene) {
    int32_t answer = ZOMBIESTATE_NONE;
    if (Interrupted(zombie, scene, &answer)) {
        // Stopped with no state given, the mercenary would have nothing to play once its animation
        // ended, so it goes to IDLE.
        if (answer == ZOMBIESTATE_NONE && Finished(zombie)) RequestMercState(zombie, MERCSTATE_IDLE);
        return;
    }
    tZombieUpdateInfo& info = *zombie->GetUpdateInfo();
    if (IsAwareOfLiveTarget(zombie)) {
        RequestMercState(zombie, MERCSTATE_IDLE2AIM);
        return;
    }
    if (DistanceSq(zombie->GetPosition(), info.mPatrolPoint) <= RELENT_ARRIVED_SQ) {
        RequestMercState(zombie, MERCSTATE_IDLE);
        return;
    }
    const tPathRecord& path = info.mPathTrack;
    // Until a path arrives the fallback is replayed at each end. Returning here also guarantees at
    // least one point for the index taken below.
    if (path.mCount <= 0) {
        if (Finished(zombie)) PlayMercAnimation(zombie, MERCENARY_NODE_ID, RELENT_FALLBACK_KEY, 0.0f);
        return;
    }
    if (path.mFinished) {
        RequestMercState(zombie, MERCSTATE_IDLE);
        return;
    }
    // No turning along the path while the weapon is still being lowered.
    if (info.mCurrentAnimation != LOWER_KEY) FacePathPoint(zombie);
    if (!Finished(zombie)) return;
    // Looks two points past the cursor so that small bends near by do not set off a pivot. With 10
    // points, cursor 3 looks at 5 and cursor 8 is held at the last one, 9.
    const int32_t ahead = path.mCursor + 2 < path.mCount ? path.mCursor + 2 : path.mCount - 1;
    const COORD3& later = path.GetPoint(ahead);
    const float direction = DirectionTo(zombie->GetPosition(), later);
    if (IsPivotNeeded(zombie, direction)) {
        // Turns on the spot first; the walk follows when a later check finds the direction within
        // the limit.
        PlayFromTable(zombie, IDLE_PIVOT, 4, direction, true);
    } else {
        FacePathPoint(zombie);
        PlayMercAnimation(zombie, MERCENARY_NODE_ID, RELENT_WALK_KEY, 0.0f);
    }
}

// The path home must not outlive the state: CHASE steers by whatever unfinished path it finds.
void MercRelentExit(cZombieInfo* zombie, cScene*) { ClearPathTrack(zombie); }

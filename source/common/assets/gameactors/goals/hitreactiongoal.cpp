// The hit reaction goal: the choice of the reaction state, its special sequences and the drops it makes.
#include "source/common/assets/gameactors/goals/hitreactiongoal.h"

#include <cmath>
#include <cstring>

#include "library/physicslib/common/physicsproxyobject.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/gameactors/goals/goalsteps.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

using namespace goalsteps;

namespace {

// The reaction states.
constexpr int32_t FATAL_HIT_REACTION = 149;
constexpr int32_t FLATTEN_HIT_REACTION = 156;
constexpr int32_t GETUP = 173;
constexpr int32_t HEAVY_HIT_REACTION = 249;
constexpr int32_t HIT_REACTION = 286;
constexpr int32_t HIT_REACTION_WITH_NPC = 287;
constexpr int32_t IN_AIR_HIT_REACTION = 306;
constexpr int32_t IN_AIR_FALL_LOOP = 307;
constexpr int32_t IN_AIR_LANDING = 308;
constexpr int32_t KNOCKBACK_BOUNCE = 376;
constexpr int32_t KNOCKBACK_FREE_FALL = 377;
constexpr int32_t KNOCKBACK_LAND = 378;
constexpr int32_t KNOCKBACK_LAND_FROM_FREE_FALL = 379;
constexpr int32_t KNOCKBACK_LAUNCH = 380;
constexpr int32_t KNOCKBACK_LOOP = 381;
constexpr int32_t KNOCKBACK_TO_FREE_FALL = 382;
constexpr int32_t RERODI_HIT_LAND = 593;
constexpr int32_t RERODI_HIT_REACTION = 594;
constexpr int32_t SURVIVOR_FATAL_HIT_REACTION = 670;
constexpr int32_t SURVIVOR_GETUP = 672;
constexpr int32_t SURVIVOR_HEAVY_HIT_REACTION = 674;
constexpr int32_t SURVIVOR_HIT_REACTION = 675;
constexpr int32_t ZOMBIE_HIT_REACTION = 888;

// The reaction kinds the choice tells apart.
constexpr int32_t KIND_STAGGER = 2;
constexpr int32_t KIND_HELD = 7;
constexpr int32_t KIND_NO_MELEE = 9;
constexpr int32_t KIND_THROWN_OFF = 11;
constexpr int32_t KIND_FLATTEN = 12;
constexpr int32_t KIND_KNOCKBACK = 14;
constexpr int32_t KIND_LIGHT_STAGGER = 21;

// The skeleton kinds: the zombie-skinned actor, the carried NPC that is never dropped, and the one
// that only ever plays the plain survivor reaction.
constexpr int32_t SKELETON_ZOMBIE = 1;
constexpr int32_t SKELETON_KEPT_CARRIED = 7;
constexpr int32_t SKELETON_PLAIN_SURVIVOR = 9;

// Starting from an empty meter, four steps reach the cap of 1.
constexpr float CARRIED_HIT_STEP = 0.25f;
constexpr int32_t PIKE_MINIGAME = 9;
constexpr int32_t ACTION_LEAVE_VEHICLE = 3;
constexpr int32_t ACTION_STAY_IN_VEHICLE = 1;
constexpr float HALF_TURN = 3.14159265f;

// The LINE_ values are handed to Broadcast as the line beside BROADCAST_FILE. Each sending place
// has its own number, which tells the sends apart.
constexpr int32_t LINE_ZOMBIE_CLEAR_PENDING_HIT = 57;
constexpr int32_t LINE_DROP_HELD_PROP = 87;
constexpr int32_t LINE_DROP_CARRIED_NPC = 165;
constexpr int32_t LINE_CLEAR_PENDING_HIT = 358;
constexpr int32_t LINE_RERODI_EXIT = 388;
constexpr int32_t LINE_RERODI_RIDER_EXIT = 402;
constexpr int32_t LINE_RERODI_RIDER_STAYS = 407;
constexpr int32_t LINE_EJECT_EXIT = 605;
constexpr int32_t LINE_TURN_BACK_CLEAR = 660;

// A range test that relies on the seven knockback states being numbered without a gap, 376 to 382.
// The launch, the bounce and both landings therefore count as ejection too.
bool IsEjectionState(int32_t state) { return state >= KNOCKBACK_BOUNCE && state <= KNOCKBACK_TO_FREE_FALL; }
bool IsGetUpState(int32_t state) { return state == GETUP || state == SURVIVOR_GETUP; }
bool IsSurvivorFatalOrHeavy(int32_t state) {
    return state == SURVIVOR_HEAVY_HIT_REACTION || state == SURVIVOR_FATAL_HIT_REACTION;
}

// The pending hit's reaction kind; the "no reaction" kind and anything outside the table is no kind
// the choice tests.
int32_t PendingKind(const cHumanStatusInfo& status) {
    const int32_t kind = status.mRequestedReaction;
    return kind >= 0 && kind < cHitReactionGoal::NO_REACTION ? kind : -1;
}

cBroadcastManager* Broadcasts(const cHumanActor& actor) {
    const cScene* scene = actor.GetGameScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetBroadcastManager() : nullptr;
}

void Send(const cHumanActor& actor, cBroadcastEvent& event, int32_t line) {
    // When the scene, its AI manager or the broadcast manager is absent, the event is dropped
    // silently and the goal carries on.
    if (cBroadcastManager* broadcasts = Broadcasts(actor))
        broadcasts->Broadcast(event, cHitReactionGoal::BROADCAST_FILE, line);
}

void SendEnterExitVehicle(const cHumanActor& actor, cGameActor* rider, cDynamicProp* vehicle, int32_t action,
                          int32_t line) {
    cPlayerEnterExitVehicleBroadcastEvent event;
    // The rider may be someone other than the actor whose scene carries the event; UpdateRerodiHit
    // uses this to report the other riders of a vehicle.
    event.mActor = rider;
    event.mProp = vehicle;
    event.mAction = action;
    Send(actor, event, line);
}

// The minigame that runs, or MINIGAME_NONE.
int32_t CurrentMinigame(const cHumanActor& actor) {
    const cScene* scene = actor.GetGameScene();
    const cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    return minigames != nullptr ? minigames->GetCurrentMiniGame() : cMiniGameManager::MINIGAME_NONE;
}

float WrappedDifference(float a, float b) {
    // fmod leaves a value between minus and plus one full turn, so a single correction is enough
    // to reach the half-turn range. For a = 3 and b = -3 the difference 6 becomes about -0.28, the
    // short way round.
    float difference = std::fmod(a - b, 2.0f * HALF_TURN);
    if (difference > HALF_TURN) difference -= 2.0f * HALF_TURN;
    if (difference < -HALF_TURN) difference += 2.0f * HALF_TURN;
    return difference;
}

// Besides forcing the state this sets the two status flags that go with a forced main state. Code
// that forces the state by another route, as the get-up case in Update does, has to set them
// itself.
void ForceMain(cHumanActor& actor, int32_t state) {
    actor.ForceAnimState(state, MAIN);
    cHumanStatusInfo& status = Status(actor);
    status.mForcedStateCompanion = false;
    status.mForcedStateSet = true;
}

// The thrown actor comes to rest: neither its proxy nor its eject body carries it on.
void StopMovement(cHumanActor& actor) {
    const COORD3 still(0.0f, 0.0f, 0.0f);
    if (actor.mProxy != nullptr) actor.mProxy->SetLinearVelocity(still);
    if (cPhysicsObject* body = actor.GetEjectBody()) body->SetLinearVelocity(still);
}

void DebugPoint(cHumanActor& actor, const COORD3& point, const char* text) {
    if (cScene* scene = actor.GetGameScene())
        scene->GetDebugMarkers().AddPoint(point, 0xFFFFFF00u, text, scene->GetElapsedSeconds());
}

}  // namespace

// Decides between the heavy and the plain survivor reaction. Flatten (12) and knockback (14) are
// not among these kinds, and neither is the -1 that PendingKind gives for no usable kind.
bool cHitReactionGoal::IsStaggerKind(int32_t kind) {
    return kind == KIND_STAGGER || kind == KIND_HELD || kind == KIND_NO_MELEE || kind == KIND_THROWN_OFF ||
           kind == KIND_LIGHT_STAGGER;
}

void cHitReactionGoal::Enter() {
    if (mActor != nullptr) Status(*mActor).mHitReaction.mHitWord = 0;
}

// Needs mActor to be set, which Update checks before it calls any helper. The method just
// broadcasts the request; mPendingHit is not written here.
void cHitReactionGoal::ClearPendingHit(int32_t line) {
    cActorBroadcastEvent event(BROADCAST_TYPE_ACTOR_CLEAR_PENDING_HIT, mActor);
    Send(*mActor, event, line);
}

void cHitReactionGoal::StartZombieHitReaction() {
    cHumanActor& actor = *mActor;
    // A hit during the hold event of a reaction that already plays forces the same state again. In
    // other cases the state is merely requested. The pending hit is cleared on both paths.
    if (actor.GetCurrentAnimState(MAIN) == ZOMBIE_HIT_REACTION && actor.HasActiveAnimEvent(EVENT_ZOMBIE_HOLD))
        ForceMain(actor, ZOMBIE_HIT_REACTION);
    else
        actor.RequestAnimState(ZOMBIE_HIT_REACTION, MAIN);
    ClearPendingHit(LINE_ZOMBIE_CLEAR_PENDING_HIT);
}

bool cHitReactionGoal::Update() {
    if (mActor == nullptr) return false;
    cHumanActor& actor = *mActor;
    cHumanStatusInfo& status = Status(actor);
    if (actor.mSkeletonKind == SKELETON_ZOMBIE) {
        StartZombieHitReaction();
        return false;
    }
    // The kind, the current state and the flags below are read once, before any broadcast,
    // placement or forced state, so the whole choice works on one picture of the actor. The hit
    // record is the exception: it is a reference and shows later changes.
    const int32_t kind = PendingKind(status);
    const int32_t current = actor.GetCurrentAnimState(MAIN);
    const bool inSet21 = status.IsInAnimStateSet21();
    const bool inRerodi = current == RERODI_HIT_LAND || current == RERODI_HIT_REACTION;
    const bool inGetUp = IsGetUpState(current);
    const bool inEjection = IsEjectionState(current);
    const bool zombieHold = actor.HasActiveAnimEvent(EVENT_ZOMBIE_HOLD);
    const int32_t minigame = CurrentMinigame(actor);
    const bool survivor = actor.IsSurvivorNPC();
    tHitReactionStatus& hit = status.mHitReaction;
    const bool snap = survivor && hit.mHitSnap;
    const bool rerodipath = actor.IsRerodipathNPC();
    const bool inJumpOrCarrying = status.IsInAnimStateSet316() || status.mCarrying;
    const bool inAir = current == IN_AIR_HIT_REACTION || current == IN_AIR_FALL_LOOP;
    const bool soft = actor.HasActiveAnimEvent(EVENT_SOFT_REACTION);
    const bool keepDefault = hit.mKeepDefaultReaction;
    const bool inSet31 = status.IsInAnimStateSet31();

    if (survivor) {
        // The front event wins if both are active. With neither active the offset of an earlier
        // update stays.
        if (actor.HasActiveAnimEvent(EVENT_FACE_FRONT))
            mParams.mFacingOffset = 0.0f;
        else if (actor.HasActiveAnimEvent(EVENT_FACE_BACK))
            mParams.mFacingOffset = HALF_TURN;
    }

    // A carried NPC feels every hit on its carrier, and is let go of on the heavy ones.
    bool carrying = false;
    if (cGameActor* carried = status.mCarriedActor.Get()) {
        carrying = true;
        tHitReactionStatus& carriedHit = carried->GetStatusInfo().mHitReaction;
        // Every update with a carried actor adds a step, whatever the kind. With a tolerance of
        // 0.6, an empty meter goes to 0.25 and 0.5 without a drop, and 0.75 lets go. A tolerance
        // of 1 or more is not exceeded, because the meter stops at 1.
        carriedHit.mCarriedHitMeter = std::fmin(carriedHit.mCarriedHitMeter + CARRIED_HIT_STEP, 1.0f);
        const bool heavy = kind == KIND_KNOCKBACK || kind == KIND_THROWN_OFF || kind == KIND_STAGGER ||
                           kind == KIND_NO_MELEE || kind == KIND_HELD;
        if (carried->mSkeletonKind != SKELETON_KEPT_CARRIED &&
            (heavy || carriedHit.mCarriedHitMeter > carriedHit.mCarriedHitTolerance)) {
            cAttachToNPCBroadcastEvent drop;
            drop.SetKind2(&actor, carried);
            Send(actor, drop, LINE_DROP_CARRIED_NPC);
            // Cleared at once, so this same update already chooses a reaction for an actor with
            // free hands.
            carrying = false;
        }
    }

    // The first matching branch below wins, and the plain reaction is left if none changes it. The
    // flag done means the state is forced in this update and is also the return value; eject keeps
    // mDropHeld from cutting an ejection short in the test after the chain.
    int32_t state = HIT_REACTION;
    bool eject = false;
    bool done = false;
    if (carrying) {
        // Comes first, so an actor still carrying someone is not launched even by a knockback hit.
        state = HIT_REACTION_WITH_NPC;
    } else if (rerodipath) {
        state = mParams.mReactionState;
    } else if (inEjection) {
        // Tested before the kind, so another knockback hit in flight continues the running
        // ejection instead of launching anew. UpdateEjection then replaces the loop with the state
        // that fits the phase.
        state = KNOCKBACK_LOOP;
        eject = true;
    } else if (kind == KIND_KNOCKBACK && !survivor) {
        state = KNOCKBACK_LAUNCH;
        eject = done = true;
    } else if (kind == KIND_KNOCKBACK && !(actor.mSkeletonKind == SKELETON_PLAIN_SURVIVOR || soft || snap) &&
               !hit.mMermaidFlag) {
        // A survivor is launched only without the plain skeleton, the soft event, the snap and
        // mMermaidFlag. Otherwise a knockback falls through to the survivor branch, where it is no
        // stagger kind and gives 675, or 670 when mDropHeld is set.
        state = KNOCKBACK_LAUNCH;
        eject = done = true;
    } else if (survivor) {
        if (snap) {
            // The actor is moved first and the physics synchronised afterwards, so that the
            // physics takes over the hold position and not the place the actor just left.
            PlaceActor(actor, hit.mHoldPosition);
            actor.SyncPhysicsToTransform();
        }
        if (mParams.mDropHeld) {
            state = SURVIVOR_FATAL_HIT_REACTION;
            DropHeldProp();
        } else if (soft || snap || hit.mMermaidFlag) {
            state = SURVIVOR_HIT_REACTION;
            mParams.mReactionValue = 0;
        } else {
            state = IsStaggerKind(kind) ? SURVIVOR_HEAVY_HIT_REACTION : SURVIVOR_HIT_REACTION;
        }
        // Turns a heavy reaction back into the plain one for this skeleton. The fatal one chosen
        // through mDropHeld is kept.
        if (actor.mSkeletonKind == SKELETON_PLAIN_SURVIVOR && state != SURVIVOR_FATAL_HIT_REACTION)
            state = SURVIVOR_HIT_REACTION;
    } else if (minigame != cMiniGameManager::MINIGAME_NONE) {
        state = minigame == PIKE_MINIGAME ? HEAVY_HIT_REACTION : HIT_REACTION;
    } else if (inRerodi) {
        // A reaction already running leaves done unset here, so it can play on through
        // UpdateRerodiHit. The first hit of this kind, in the next branch, sets done and is
        // forced.
        state = RERODI_HIT_REACTION;
        eject = true;
    } else if (kind == KIND_THROWN_OFF) {
        state = RERODI_HIT_REACTION;
        eject = done = true;
    } else if (mParams.mDropHeld || !keepDefault) {
        // The kind outranks mDropHeld: kind 2 with mDropHeld gives 249, not 149. The air cases
        // come last and follow each other: an actor that jumps gets 306, and once 306 is current
        // the next update picks 307.
        if (kind == KIND_NO_MELEE || kind == KIND_STAGGER || kind == KIND_HELD)
            state = HEAVY_HIT_REACTION;
        else if (kind == KIND_FLATTEN)
            state = FLATTEN_HIT_REACTION;
        else if (mParams.mDropHeld)
            state = FATAL_HIT_REACTION;
        else if (inAir)
            state = IN_AIR_FALL_LOOP;
        else if (inJumpOrCarrying)
            state = IN_AIR_HIT_REACTION;
    }

    // This can only raise done, not take it back. A get-up is interrupted just by the survivor's
    // fatal or heavy reaction, so a plain hit during state 173 leaves done as it was. Animation
    // set 21 holds the reaction back too, unless the zombie hold event is active or mDropHeld is
    // set without an ejection.
    if ((!inGetUp || IsSurvivorFatalOrHeavy(state)) && (!inSet21 || zombieHold || (mParams.mDropHeld && !eject)))
        done = true;

    // At most one of these steps runs. Each takes done and state by reference and may change both,
    // and each requests the state itself while done is unset. For the other states nothing is
    // requested when done is unset, so the current animation plays on.
    if (state == RERODI_HIT_REACTION)
        UpdateRerodiHit(done, state);
    else if (state == KNOCKBACK_LAUNCH || state == KNOCKBACK_LOOP)
        UpdateEjection(done, state);
    else if (state == IN_AIR_HIT_REACTION || state == IN_AIR_FALL_LOOP)
        UpdateCarriedReaction(done, state);

    // The armour-loss reaction of a player whose progress record asks for it waits for the progress
    // record's armour state (the player's clothing, 12).
    if (survivor && inSet31) {
        // Here the chosen state is passed over, but done is still returned as it was worked out
        // above.
        actor.RequestAnimState(SURVIVOR_FATAL_HIT_REACTION, MAIN);
    } else if (done) {
        if (IsSurvivorFatalOrHeavy(state) && inGetUp) {
            const cAnimStateController* main = actor.GetAnimController(MAIN);
            const float time = main != nullptr ? main->GetNormalizedTime() : 0.0f;
            // The reaction starts at the mirror image of the get-up's progress: a get-up at 0.25
            // passes 0.75. The heavy state is used even if the fatal one was chosen. Flags follow
            // by hand, since ForceMain is not involved.
            ForceMainStateAt(actor, SURVIVOR_HEAVY_HIT_REACTION, 1.0f - time);
            status.mForcedStateCompanion = false;
            status.mForcedStateSet = true;
        } else {
            ForceMain(actor, state);
        }
    }
    // Stays behind the steps above because UpdateRerodiHit still reads mPendingHit to decide
    // whether the reaction starts over.
    if (status.mPendingHit) ClearPendingHit(LINE_CLEAR_PENDING_HIT);
    return done;
}

void cHitReactionGoal::UpdateRerodiHit(bool& done, int32_t& state) {
    cHumanActor& actor = *mActor;
    cHumanStatusInfo& status = Status(actor);
    tHitReactionStatus& hit = status.mHitReaction;
    // A reaction without a length is over at once: dividing by it would give no number, and such a
    // reaction would never end.
    const float elapsed = status.Now() - hit.mReactionStartTime;
    const float t = hit.mReactionDuration > 0.0f ? elapsed / hit.mReactionDuration : 1.0f;
    // Guards the vehicle events, which go out once per reaction and not on each update.
    if (!hit.mRerodiStarted) {
        hit.mRerodiStarted = true;
        if (cVehicle* vehicle = status.mVehicle) {
            cDynamicProp* prop = vehicle->GetOwner();
            SendEnterExitVehicle(actor, &actor, prop, ACTION_LEAVE_VEHICLE, LINE_RERODI_EXIT);
            tParentLink* slots = vehicle->GetAttachSlots();
            // Slot 0 is not visited, and the actor itself is skipped because its own exit has just
            // been sent. A rider whose own requested reaction is also the thrown-off kind leaves
            // as well; the others are told to stay.
            for (int32_t slot = 1; slots != nullptr && slot < vehicle->GetNumAttachSlots(); ++slot) {
                cGameActor* rider = slots[slot].mChild.GetActor();
                if (rider == nullptr || rider == &actor) continue;
                if (rider->GetStatusInfo().mRequestedReaction == KIND_THROWN_OFF)
                    SendEnterExitVehicle(actor, rider, prop, ACTION_LEAVE_VEHICLE, LINE_RERODI_RIDER_EXIT);
                else
                    SendEnterExitVehicle(actor, rider, prop, ACTION_STAY_IN_VEHICLE, LINE_RERODI_RIDER_STAYS);
            }
        }
    }
    // A new hit late in the reaction ends it with the state unchanged, so Update forces the same
    // reaction again. With a length of 2 seconds this applies after 1.3 seconds and the landing
    // below after 1.2. Past 0.65 a pending hit outranks the landing.
    if (status.mPendingHit && t > 0.65f) {
        done = true;
        return;
    }
    if (t > 0.6f && (hit.mLyingKind == 2 || hit.mGetUpAllowed)) {
        state = RERODI_HIT_LAND;
        hit.mGetUpMarked = true;
        // The thrown actor is stood upright and turned to the floor heading before its root is
        // brought in line with that heading. With done set, Update then forces the landing state.
        actor.SetUpAxis(COORD3(0.0f, 1.0f, 0.0f));
        Face(actor, hit.mFloorHeading);
        actor.SyncRootToHeading();
        done = true;
        return;
    }
    if (!done) actor.RequestAnimState(state, MAIN);
}

void cHitReactionGoal::UpdateEjection(bool& done, int32_t& state) {
    cHumanActor& actor = *mActor;
    cHumanStatusInfo& status = Status(actor);
    tEjectionRecord& record = status.mHitReaction.mEjection;
    // A copy of the phase at entry. Writes to record.mPhase below count from the next update on,
    // while the tests in this method keep using the old phase.
    const int32_t phase = record.mPhase;
    const int32_t current = actor.GetCurrentAnimState(MAIN);
    const float vertical = actor.mProxy != nullptr ? actor.mProxy->GetLinearVelocity().y : actor.GetVelocity().y;
    if (!record.mAirborne || phase == 2) {
        if (phase == 2 && record.mAirborne) {
            state = KNOCKBACK_LAND_FROM_FREE_FALL;
        } else if (phase != 2 && phase != 3 && phase != 0 && record.mVerticalThreshold > vertical) {
            state = KNOCKBACK_TO_FREE_FALL;
            record.mPhase = 1;
            // Airborne is set only when the controller really plays the transition. Until then
            // this branch can repeat; afterwards the outer else takes over with the free fall.
            // With a threshold of -2, a vertical speed of -3 leads here and -1 does not.
            if (current == KNOCKBACK_TO_FREE_FALL) record.mAirborne = true;
        } else if (phase == 2 || !record.mLandingHandled) {
            // Phase 2 comes through here on every update and stops the movement. Another phase
            // enters just once, until mLandingHandled is set, and keeps its speed.
            if (phase == 2) {
                StopMovement(actor);
                DebugPoint(actor, actor.GetPosition(), "hit ground");
                // Landed: the eject body follows the actor again until the ejection ends.
                if (status.mEjectState != 0) status.mEjectState = cActorStatusInfo::EJECT_LANDED;
            }
            record.mLandingHandled = true;
            state = KNOCKBACK_LAND;
            record.mLandingTimer = 0.0f;
        } else if (phase != 3) {
            state = KNOCKBACK_BOUNCE;
            record.mAirborne = true;
            record.mPhase = 1;
            const int32_t previous = record.mDirection;
            // Each bounce swaps the side. Direction 1 faces against the flight and direction 0
            // along it, so going from 0 to 1 adds the half turn and going from 1 to 0 adds none.
            record.mDirection = previous == 0 ? 1 : 0;
            record.mHeading =
                std::atan2(record.mFlyDirectionX, record.mFlyDirectionZ) + (previous != 1 ? HALF_TURN : 0.0f);
        }
    } else {
        state = KNOCKBACK_FREE_FALL;
        record.mPhase = 1;
    }
    // Has to follow the choice above, because it overrides the phase written there for as long as
    // the bounce is playing.
    if (current == KNOCKBACK_BOUNCE) record.mPhase = 4;

    if (!record.mEjectPositionActivated) {
        // Marked before anything else, so the eject body is started and the attached vehicle left
        // once per ejection record.
        record.mEjectPositionActivated = true;
        DebugPoint(actor, actor.GetPosition(), "activate eject pos");
        actor.Eject(true);
        if (cDynamicProp* attached = status.mAttachedVehicle.Get())
            SendEnterExitVehicle(actor, &actor, attached, ACTION_LEAVE_VEHICLE, LINE_EJECT_EXIT);
    } else if (current == KNOCKBACK_LOOP && record.mTurnBack) {
        if (phase != 0) StopMovement(actor);
        actor.Eject(false);
        // Leaves the request at the end to Update, which forces the state when done is set.
        done = true;
    }

    if (record.mTurnBack && !IsEjectionState(current) && current != KNOCKBACK_LAND) {
        const float landing = std::atan2(record.mLandingDirectionX, record.mLandingDirectionZ);
        // Takes whichever facing is nearer, so the actor turns by a quarter turn at most. Heading
        // 3.0 with landing direction 0 differs by more than 1.57, which gives direction 1 and a
        // heading of about 3.14. Clearing mTurnBack afterwards makes this a single correction.
        record.mDirection = std::fabs(WrappedDifference(actor.GetHeading(), landing)) < 0.5f * HALF_TURN ? 0 : 1;
        record.mHeading = landing + (record.mDirection == 1 ? HALF_TURN : 0.0f);
        Face(actor, record.mHeading);
        ClearPendingHit(LINE_TURN_BACK_CLEAR);
        record.mTurnBack = false;
        record.mLandingTimer = 2.0f;
    }
    if (phase == 1 || phase == 4) actor.SyncPhysicsToTransform();
    if (!done) actor.RequestAnimState(state, MAIN);

    if (cScene* scene = actor.GetGameScene()) {
        cDebugMarkerList& markers = scene->GetDebugMarkers();
        const float now = scene->GetElapsedSeconds();
        const COORD3& at = actor.GetPosition();
        // Half the height serves as the box's half width, and the actor's position is its bottom
        // centre: a height of 1.8 gives 0.9 to each side and 1.8 upwards.
        const float half = 0.5f * actor.GetHeight();
        markers.AddBox(at - COORD3(half, 0.0f, half), at + COORD3(half, actor.GetHeight(), half), 0xFF0000FFu, "aabb",
                       now);
        markers.AddPoint(at, 0xFFFFFFFFu, "ejected", now);
        if (const cPhysicsObject* body = actor.GetEjectBody())
            markers.AddPoint(body->GetPosition(), 0xFFFFFFFFu, "ejected", now);
        if (actor.mProxy != nullptr) markers.AddPoint(actor.mProxy->GetPosition(), 0xFFFFFFFFu, "ejected", now);
    }
}

void cHitReactionGoal::UpdateCarriedReaction(bool& done, int32_t& state) {
    cHumanActor& actor = *mActor;
    tHitReactionStatus& hit = Status(actor).mHitReaction;
    // Follows the landing event only while the first air reaction is chosen. In the fall loop the
    // last value is kept.
    if (state == IN_AIR_HIT_REACTION) hit.mCarryReaction = !actor.HasActiveAnimEvent(EVENT_CARRY_LANDING);
    // Lying kind 2 ends the air reaction whether or not done was set before, and Update forces the
    // landing.
    if (hit.mLyingKind == 2) {
        state = IN_AIR_LANDING;
        done = true;
        return;
    }
    if (!done) actor.RequestAnimState(state, MAIN);
}

void cHitReactionGoal::DropHeldProp() {
    cHumanActor& actor = *mActor;
    cDynamicProp* held = Status(actor).GetHeldObject();
    // The prop with this name stays in hand through every hit. A prop without a name is dropped
    // like the others, and the null test keeps strcmp from reading it.
    if (held == nullptr || (held->GetName() != nullptr && std::strcmp(held->GetName(), "ZaverudRope") == 0)) return;
    if (actor.IsPlayer()) {
        const cScene* scene = actor.GetGameScene();
        const cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
        // For a player the inventory is marked before the event goes out, so the mark is already
        // there for whoever handles the drop.
        if (cInventoryManager* inventory = ai != nullptr ? ai->GetInventoryManager() : nullptr)
            inventory->mDropHeldItem = true;
    }
    cPlayerAttachToObjectDataBroadcastEvent event;
    event.Set(&actor, held, 4, true);
    Send(actor, event, LINE_DROP_HELD_PROP);
}

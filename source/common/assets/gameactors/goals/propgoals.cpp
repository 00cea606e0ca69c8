// The prop, weapon and upper-body goals.
#include "source/common/assets/gameactors/goals/propgoals.h"

#include <cmath>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/explosive.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/playerinterface.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/animation/animationmanager.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/animation/animstateworkspace.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/gameactors/goals/goalsteps.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/controller.h"
#include "source/common/core/scene.h"

using namespace goalsteps;

namespace {

// Turns goal parameters and the actor's shared status into animation states on the main controller
// or the upper-body layer. Where a goal has an Enter, it prepares headings or times in the status
// first; Update then picks a state on every call and requests it, or forces it when it must not
// wait. The Update methods all return false, so none of them reports an end by itself. Melee moves
// also leave their strength in the process-wide gMovePower, and answers about held props, aim
// input and minigames come through replaceable static function pointers.
constexpr int32_t UPPER = cGameActor::UPPER_BODY_ANIM_CONTROLLER;
constexpr float HALF_TURN = 3.14159265f;

// The states.
constexpr int32_t CHARGE = 25;
constexpr int32_t ATTACK_WITH_NPC = 28;
constexpr int32_t CASUAL_IDLE = 62;
constexpr int32_t DLC_WEAPON_IMPACT = 121;
constexpr int32_t DLC_WEAPON_SEQUENCE = 122;
constexpr int32_t DRAGON_PUNCH = 128;
constexpr int32_t EAT_DRINK = 136;
constexpr int32_t FIELD_GOAL_KICK = 152;
constexpr int32_t GRAB_ZOMBIE = 188;
constexpr int32_t GRAB_ZOMBIE_MISS = 189;
constexpr int32_t PALMFLARE = 222;
constexpr int32_t PALMFLARE_CHARGE = 223;
constexpr int32_t HEAVY_MISS = 252;
constexpr int32_t HURRICANE_KICK = 290;
constexpr int32_t IDLE_AIM_GUN = 291;
constexpr int32_t IDLE_AIM_SHOOT_GUN = 293;
constexpr int32_t BUTTON = 312;
constexpr int32_t KICK = 375;
constexpr int32_t HAYMAKER = 386;
constexpr int32_t LEFT_HOOK = 387;
constexpr int32_t EMPTY_LAYER = 450;
constexpr int32_t PICKUP = 458;
constexpr int32_t PICKUP_ZOMBIE = 461;
constexpr int32_t PIVOT = 467;
constexpr int32_t LYING = 507;
constexpr int32_t RUB_FACE = 520;
constexpr int32_t PUTDOWN = 613;
constexpr int32_t READ_MAGAZINE = 615;
constexpr int32_t RIGHT_HOOK = 630;
constexpr int32_t SURVIVOR_HEAVY_HIT = 674;
constexpr int32_t SURVIVOR_IDLE = 677;
constexpr int32_t SURVIVOR_AIM = 678;
constexpr int32_t SURVIVOR_AIM_SHOOT = 680;
constexpr int32_t SPIT = 722;
constexpr int32_t SURVIVOR_PIVOT = 723;
constexpr int32_t SPRAY = 724;
constexpr int32_t SURVIVOR_RUN_TO_IDLE = 731;
constexpr int32_t FULL_BODY_AIM = 759;
constexpr int32_t THROW = 805;
constexpr int32_t THROW_CHARGE = 807;
constexpr int32_t THROW_IDLE = 808;
constexpr int32_t THROW_QUICK = 810;
constexpr int32_t THROW_QUICK_CHARGE = 811;
constexpr int32_t UB_HOLD_PROP = 855;
constexpr int32_t UB_PUSH_THROUGH = 857;
constexpr int32_t UB_RUN_AIM_SHOOT = 858;
constexpr int32_t UB_START_CHARGE = 859;
constexpr int32_t UB_THROW = 860;
constexpr int32_t UB_AIM_LOW = 861;
constexpr int32_t WEAPON_IMPACT = 880;
constexpr int32_t WEAPON_ON = 883;

// The special moves' actions.
constexpr int32_t ACTION_PALMFLARE = 55;
constexpr int32_t ACTION_PALMFLARE_TOGGLE = 56;
constexpr int32_t ACTION_DRAGON_PUNCH = 57;
constexpr int32_t ACTION_HURRICANE_KICK = 58;

constexpr int32_t PLAYER_BUTTON_MINIGAMES[] = {2, 4};

// The goals call their query pointers without a null test, so each pointer must hold a function at
// all times. These defaults fill that role until others are assigned.
bool NoSpecialHold(const cDynamicProp&) { return false; }
void NoSwing(cDynamicProp&) {}
bool ThrowCheckPasses(const cDynamicProp&) { return true; }

float AimInputOfSlot(const cGameActor& actor) {
    return cController::GetAnalog(cUpperBodyShootGoal::AIM_ACTION, actor.mControllerIndex, nullptr);
}
bool NoMinigamePoint(int32_t, int32_t, COORD3&) { return false; }
bool NoHeavyAimReaction(const cGameActor&) { return false; }

// Shortest signed turn from b to a, in radians. fmod keeps the result within one full turn either
// way, so a single correction is enough: a = 3.0 and b = -3.0 give 6.0, which becomes about
// -0.283.
float WrappedDifference(float a, float b) {
    float difference = std::fmod(a - b, 2.0f * HALF_TURN);
    if (difference > HALF_TURN) difference -= 2.0f * HALF_TURN;
    if (difference < -HALF_TURN) difference += 2.0f * HALF_TURN;
    return difference;
}

bool ValidZombie(const cZombieInfo* zombie) { return zombie != nullptr && zombie->IsActive() && !zombie->IsDead(); }

// Headings are measured from the +z axis toward +x, hence x comes first in atan2: a target
// straight along +x gives about 1.571, one along +z gives 0.
float HeadingTo(const COORD3& from, const COORD3& to) { return std::atan2(to.x - from.x, to.z - from.z); }

// Upper-body layer: forced while the layer is empty, requested otherwise.
void PlayUpper(cHumanActor& actor, int32_t state) {
    if (actor.GetCurrentAnimState(UPPER) == EMPTY_LAYER)
        actor.ForceAnimState(state, UPPER);
    else
        actor.RequestAnimState(state, UPPER);
}

// Forcing a main state goes together with two status flags. Calling ForceAnimState on MAIN
// directly would leave them describing an earlier state.
void ForceMain(cHumanActor& actor, int32_t state) {
    actor.ForceAnimState(state, MAIN);
    Status(actor).mForcedStateSet = true;
    Status(actor).mForcedStateCompanion = false;
}

bool MainBlending(const cHumanActor& actor) {
    const cAnimStateController* main = actor.GetAnimController(MAIN);
    return main != nullptr && main->IsBlending();
}

// Any missing link from scene to minigame manager reads as no minigame, so callers need no null
// tests of their own.
int32_t CurrentMinigame(const cHumanActor& actor) {
    const cScene* scene = actor.GetGameScene();
    const cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    return minigames != nullptr ? minigames->GetCurrentMiniGame() : cMiniGameManager::MINIGAME_NONE;
}

bool ActionPressed(const cHumanActor& actor, int32_t action) {
    const cScene* scene = actor.GetGameScene();
    cPlayerInterface* buttons = scene != nullptr ? scene->GetPlayerInterface() : nullptr;
    return buttons != nullptr && buttons->IsActionPressed(&actor, action, true);
}

// The NPC status info's target: the actor (kind 0), else the zombie (kind 1), else none (kind 2).
void SetNPCTarget(cHumanActor& actor, cGameActor* target, cZombieInfo* zombie) {
    cNPCStatusInfo* npc = actor.GetNPCStatusInfo();
    if (npc == nullptr) return;
    // The target is overwritten as a whole on each call, so an old one cannot linger: with both
    // arguments null it becomes an empty tAITarget and the kind becomes 2. An actor wins when both
    // are given.
    tAITarget& aim = npc->mSurvivor.mTarget;
    aim = target != nullptr ? tAITarget::OfActor(target) : (zombie != nullptr ? tAITarget::OfZombie(zombie) : tAITarget());
    npc->mAimTargetKind = target != nullptr ? 0 : (zombie != nullptr ? 1 : 2);
}

}  // namespace

namespace propgoals {

float GetMovePower() { return gMovePower; }
void SetMovePower(float power) { gMovePower = power; }

bool (*tHeldPropQueries::sSpecialHold)(const cDynamicProp&) = NoSpecialHold;
void (*tHeldPropQueries::sPrepareSwing)(cDynamicProp&) = NoSwing;
bool (*tHeldPropQueries::sSpecialThrowCheck)(const cDynamicProp&) = ThrowCheckPasses;
bool (*tHeldPropQueries::sAllowsCatchPitch)(const cDynamicProp&) = ThrowCheckPasses;

}  // namespace propgoals

float (*cUpperBodyShootGoal::sAimInput)(const cGameActor&) = AimInputOfSlot;
bool (*cButtonPressGoal::sMinigamePoint)(int32_t, int32_t, COORD3&) = NoMinigamePoint;
bool (*cShootGoal::sHeavyAimReaction)(const cGameActor&) = NoHeavyAimReaction;

// ---- Pick-up and put-down ----

void cPickupGoal::Enter() {
    if (mActor == nullptr) return;
    // The heading is stored once, on entry; Update only requests the animation and does not follow
    // later changes of mDirection.
    Status(*mActor).mTurnHeadingA = HeadingOf(mParams.mDirection);
    if (mParams.mTarget != nullptr && mParams.mTarget->mTransform != nullptr) {
        if (cScene* scene = mActor->GetGameScene())
            scene->GetDebugMarkers().AddRay(mParams.mTarget->mTransform->mPosition, mActor->GetPosition(),
                                            0xFF00FF00u, "pickup", scene->GetElapsedSeconds());
    }
}

bool cPickupGoal::Update() {
    // An NPC gets its turn heading from Enter but no animation from this goal.
    if (mActor != nullptr && mActor->IsPlayer()) mActor->RequestAnimState(PICKUP, MAIN);
    return false;
}

bool cPickupGoal::ForgetObject(const void* object) {
    // Null is refused first, because a goal without a target would otherwise match it and report
    // that it had let something go. On a match the raw pointer is cleared so that it cannot be
    // used after the object is gone.
    if (object == nullptr || object != mParams.mTarget) return false;
    mParams.mTarget = nullptr;
    return true;
}

void cPutDownGoal::Enter() {
    if (mActor != nullptr) Status(*mActor).mTurnHeadingA = HeadingOf(mParams.mDirection);
}

bool cPutDownGoal::Update() {
    if (mActor != nullptr && mActor->IsPlayer()) mActor->RequestAnimState(PUTDOWN, MAIN);
    return false;
}

bool cPutDownGoal::ForgetObject(const void* object) {
    // Same contract as the pick-up goal: true only when this very object was the target and has
    // now been dropped.
    if (object == nullptr || object != mParams.mTarget) return false;
    mParams.mTarget = nullptr;
    return true;
}

// ---- Attack ----

void cAttackGoal::StartMove(int32_t state, float power) {
    // A negative power means the move leaves gMovePower alone, while 0.0 is a real value and is
    // stored. The route and blend tests look at the main controller as it stands before the
    // request at the end.
    cHumanActor& actor = *mActor;
    const cAnimStateController* main = actor.GetAnimController(MAIN);
    const cAnimationManager* manager = cAnimationManager::Instance();
    // The power is the move's only once it really starts: a route to it and no blend under way.
    if (power >= 0.0f && main != nullptr && manager != nullptr && !main->IsBlending() &&
        manager->GetNextState(main->mCurrentState, state).mFound)
        propgoals::gMovePower = power;
    // The request is made even when the power was not taken, so a move asked for during a blend is
    // still requested while gMovePower keeps its earlier value.
    actor.RequestAnimState(state, MAIN);
}

bool cAttackGoal::SpecialMove() {
    cHumanActor& actor = *mActor;
    // Returning false lets Update carry on with the ordinary attacks; true means a special move
    // has used up this update.
    if (!actor.IsPlayer() || !cHumanStatusInfo::sWearsOutfit(&actor, SPECIAL_OUTFIT)) return false;
    cHumanStatusInfo& status = Status(actor);
    const int32_t current = actor.GetCurrentAnimState(MAIN);
    int32_t action = -1;
    if (ActionPressed(actor, ACTION_PALMFLARE)) {
        action = ACTION_PALMFLARE;
        StartMove(PALMFLARE, -1.0f);
    } else if (ActionPressed(actor, ACTION_PALMFLARE_TOGGLE) && (current == PALMFLARE || current == PALMFLARE_CHARGE)) {
        action = ACTION_PALMFLARE_TOGGLE;
        // The toggle swaps the two palmflare states, 222 to 223 and back, and keeps the current
        // power. Pressed in any other state it does not match, and the tests for the other two
        // actions still run.
        StartMove(current == PALMFLARE ? PALMFLARE_CHARGE : PALMFLARE, -1.0f);
    } else if (ActionPressed(actor, ACTION_DRAGON_PUNCH)) {
        action = ACTION_DRAGON_PUNCH;
        StartMove(DRAGON_PUNCH, 60.0f);
    } else if (ActionPressed(actor, ACTION_HURRICANE_KICK)) {
        action = ACTION_HURRICANE_KICK;
        StartMove(HURRICANE_KICK, 90.0f);
    }
    if (action < 0) return false;
    status.mSpecialMoveAction = action;
    return true;
}

void cAttackGoal::Kick() {
    cHumanStatusInfo& status = Status(*mActor);
    // Kinds 5 and 8 share the KICK state and differ by stage and power: 5 gives stage 1 with 5.0,
    // 8 gives stage 2 with 75.0. Kind 7, and a kick made on the phone with a kind not listed here,
    // take the default of stage 0 with 40.0.
    switch (status.mAttackKind) {
        case 5:
            status.mKickStage = 1;
            StartMove(KICK, 5.0f);
            break;
        case 8:
            status.mKickStage = 2;
            StartMove(KICK, 75.0f);
            break;
        case 11:
            // Only the turn depends on a living, active zombie; the kick itself is played either
            // way.
            if (ValidZombie(mParams.mTargetZombie))
                Face(*mActor, HeadingTo(mActor->GetPosition(), mParams.mTargetZombie->GetPosition()));
            status.mKickStage = 3;
            StartMove(FIELD_GOAL_KICK, 50.0f);
            break;
        default:
            status.mKickStage = 0;
            StartMove(KICK, 40.0f);
            break;
    }
}

void cAttackGoal::ZombieGrab(int32_t kind) {
    cHumanActor& actor = *mActor;
    cHumanStatusInfo& status = Status(actor);
    // The grab starts before the target is looked at, so the animation is requested even when
    // there is nothing to hold. A null target then ends the method with the grab fields untouched,
    // while an inactive or dead one sets mGrabNoTarget.
    StartMove(GRAB_ZOMBIE, 150.0f);
    const cZombieInfo* zombie = mParams.mTargetZombie;
    if (zombie == nullptr) return;
    if (!ValidZombie(zombie)) {
        status.mGrabNoTarget = true;
        return;
    }
    status.mGrabZombie = zombie;
    // The actor counts as in front when the direction from the zombie to it lies within a quarter
    // turn of the zombie's heading, the limit included. With the zombie heading 0, an actor on its
    // +z side gives 0 and is in front; one on its -z side gives about 3.14 and is behind.
    const float toActor = HeadingTo(zombie->GetPosition(), actor.GetPosition());
    const bool facing = std::fabs(WrappedDifference(toActor, zombie->GetHeading())) <= HALF_TURN * 0.5f;
    // In front and from behind, the stand-off from the zombie by grab kind.
    static const COORD3 kFront[] = {{0.0f, 0.0f, 0.9715f}, {0.1162f, 0.0f, 0.8792f}, {0.0492f, 0.0f, 1.6211f}};
    static const COORD3 kBehind[] = {{0.0f, 0.0f, -0.9715f}, {-0.1962f, 0.0f, -1.1425f}, {-0.0019f, 0.0f, 1.4816f}};
    // Update calls this with kinds 3, 10 and 13 only, which select rows 0, 1 and 2. Both offset
    // tables must keep that row order.
    const int32_t row = kind == 3 ? 0 : (kind == 10 ? 1 : 2);
    status.mGrabOffset = facing ? kFront[row] : kBehind[row];
    // From the front the actor is turned to face the zombie; from behind it shares the zombie's
    // heading.
    status.mGrabHeading = facing ? zombie->GetHeading() + HALF_TURN : zombie->GetHeading();
    // Adding the half turn can leave the range of plus or minus pi, so the heading is wrapped: a
    // zombie at 1.0 gives 4.142, stored as about -2.142.
    status.mGrabHeading = WrappedDifference(status.mGrabHeading, 0.0f);
}

bool cAttackGoal::Update() {
    if (mActor == nullptr) return false;
    cHumanActor& actor = *mActor;
    cHumanStatusInfo& status = Status(actor);
    const int32_t current = actor.GetCurrentAnimState(MAIN);

    // An explicit state overrides everything below, including a pending cancel, which then stays
    // set for a later update.
    if (mParams.mState != NO_STATE) {
        if (mParams.mSetHeading) Face(actor, mParams.mHeading);
        actor.RequestAnimState(mParams.mState, MAIN);
        return false;
    }
    // The cancel is used up by one update: a grab ends in its own miss state, anything else in the
    // heavy miss. Clearing the flag lets the next update attack again.
    if (status.mAttackCancel) {
        actor.RequestAnimState(current == GRAB_ZOMBIE ? GRAB_ZOMBIE_MISS : HEAVY_MISS, MAIN);
        status.mAttackCancel = false;
        return false;
    }
    cDynamicProp* held = status.GetHeldObject();
    if (mParams.mMove != nullptr) {
        if (held != nullptr && propgoals::tHeldPropQueries::sSpecialHold(*held)) {
            // The weapon must be on before the move may play. It is forced only while another
            // state is current, and the move waits as long as the query holds.
            if (current != WEAPON_ON) ForceMain(actor, WEAPON_ON);
            return false;
        }
        const int32_t move = mParams.mMove->mState;
        // The combo count lives only as long as the charge. Playback time running backwards
        // between two steps marks a finished loop, and the update that finds any other state
        // current sets the count to zero.
        if (current == CHARGE) {
            const cAnimStateController* main = actor.GetAnimController(MAIN);
            const cAnimStateWorkspace* workspace = main != nullptr ? main->GetCurrentWorkspace() : nullptr;
            // Each loop of the charge counts one.
            if (workspace != nullptr && workspace->mPreviousTime > workspace->mTime) ++status.mComboCount;
            // FULL_COMBO is 6, so the sixth loop clears the attack record, and every further
            // update of the same charge clears it again because the count stays at 6 or more.
            if (status.mComboCount >= FULL_COMBO) status.mAttackRecord = cHumanStatusInfo::tAttackRecord{};
        } else {
            status.mComboCount = 0;
        }
        if (held != nullptr) propgoals::tHeldPropQueries::sPrepareSwing(*held);
        // A move is forced only to follow up an active swing, and only once the hold event is
        // over. While that event is active, or with no follow-up marked, the move is merely
        // requested.
        const bool swing = status.mSwingActive && (status.mSwingFollowUp[0] || status.mSwingFollowUp[1]);
        if (swing && !actor.HasActiveAnimEvent(EVENT_SWING_HOLD))
            ForceMain(actor, move);
        else
            actor.RequestAnimState(move, MAIN);
        if (move == SPRAY && held != nullptr && propgoals::tHeldPropQueries::sSpecialThrowCheck(*held))
            status.mSpecialThrow = true;
        return false;
    }

    // Without a move record the order of these tests is the priority: special moves, the
    // alternative, a carried actor, kicks, and last the switch over the attack kind.
    if (SpecialMove()) return false;
    if (mParams.mAlternative) {
        actor.RequestAnimState(SPIT, MAIN);
        return false;
    }
    if (status.mCarriedActor.Get() != nullptr) {
        StartMove(ATTACK_WITH_NPC, 20.0f);
        return false;
    }
    const int32_t kind = status.mAttackKind;
    // On the phone every attack that gets this far becomes a kick, whatever its kind. The four
    // kinds listed here therefore never reach the switch below.
    if (OnPhone(actor) || kind == 5 || kind == 7 || kind == 8 || kind == 11) {
        Kick();
        return false;
    }
    switch (kind) {
        case 0:
            status.mAttackTimer = -1.0f;
            StartMove(HAYMAKER, 45.0f);
            break;
        case 3:
        case 10:
        case 13:
            ZombieGrab(kind);
            break;
        case 9:
            if (ValidZombie(mParams.mTargetZombie))
                Face(actor, HeadingTo(actor.GetPosition(), mParams.mTargetZombie->GetPosition()));
            // The power of 0.0 is stored when the pick-up starts, so the strength of an earlier
            // blow does not carry over into it.
            StartMove(PICKUP_ZOMBIE, 0.0f);
            break;
        case 16:
            status.mAttackTimer = -1.0f;
            // Repeated attacks alternate hands: a current left hook leads to the right, and any
            // other state, the right hook included, leads to the left.
            StartMove(current == LEFT_HOOK ? RIGHT_HOOK : LEFT_HOOK, 10.0f);
            break;
        default:
            break;
    }
    return false;
}

// ---- Survivor attack ----

bool cSurvivorAttackGoal::Update() {
    if (mActor == nullptr || mParams.mState == NO_STATE) return false;
    cHumanActor& actor = *mActor;
    // This rewrites the goal's own parameter, so the switch to idle lasts until the parameters are
    // set again or Reset runs. While the hold event is active, the run-to-idle state stays.
    if (mParams.mState == SURVIVOR_RUN_TO_IDLE && !actor.HasActiveAnimEvent(EVENT_RUN_TO_IDLE_HOLD))
        mParams.mState = SURVIVOR_IDLE;
    if (mParams.mSetHeading) Face(actor, mParams.mHeading);
    SetNPCTarget(actor, mParams.mTargetActor, mParams.mTargetZombie);
    if (mParams.mForce)
        ForceMain(actor, mParams.mState);
    else
        actor.RequestAnimState(mParams.mState, MAIN);
    return false;
}

// ---- Shoot and aim ----

void cShootGoal::AimLimits(const cDynamicProp* held, float& low, float& high) {
    low = -AIM_LIMIT;
    high = AIM_LIMIT;
    // An empty hand and a held item that is not a firearm both end here with the plain limits. A
    // gun's limits are in degrees and widen the range: 10 on the left moves low from -0.785 to
    // about -0.960.
    const auto* gun = held != nullptr ? dynamic_cast<const cFirearmItem*>(held->mItemDef) : nullptr;
    if (gun == nullptr) return;
    low -= gun->mAimIKLeftAngleLimit * DEGREES;
    high += gun->mAimIKRightAngleLimit * DEGREES;
}

void cShootGoal::NPCAim(float low, float high) {
    cHumanActor& actor = *mActor;
    cHumanStatusInfo& status = Status(actor);
    SetNPCTarget(actor, mParams.mTargetActor, mParams.mTargetZombie);
    const float difference = WrappedDifference(mParams.mAimHeading, actor.GetHeading());
    // Outside the limits the NPC only turns and cannot shoot, since this branch returns. One
    // already aiming or turning is sent to the aim state, any other to the pivot first, and mForce
    // then forces the aim state over either request.
    if (difference < low || difference > high) {
        const int32_t current = actor.GetCurrentAnimState(MAIN);
        const bool turning = status.IsInAnimStateSet467(current) || current == SURVIVOR_PIVOT;
        actor.RequestAnimState(status.IsInAnimStateSet291() || turning ? SURVIVOR_AIM : SURVIVOR_PIVOT, MAIN);
        if (mParams.mForce) ForceMain(actor, SURVIVOR_AIM);
        return;
    }
    // A set mAimReady selects the aim state without the shot; the shooting states below are
    // reached only while it is clear.
    if (status.mAimReady) {
        actor.RequestAnimState(SURVIVOR_AIM, MAIN);
        return;
    }
    const bool heavy = sHeavyAimReaction(actor);
    const int32_t state = heavy ? SURVIVOR_HEAVY_HIT : SURVIVOR_AIM_SHOOT;
    if (heavy) Face(actor, HALF_TURN);
    if (MainBlending(actor) || heavy)
        ForceMain(actor, state);
    else
        actor.RequestAnimState(state, MAIN);
}

bool cShootGoal::Update() {
    if (mActor == nullptr) return false;
    cHumanActor& actor = *mActor;
    cHumanStatusInfo& status = Status(actor);
    // These actors bypass the aim limits and the target bookkeeping: the state comes straight from
    // the parameters, and the heading changes only with mTurnOnly set and the hold event over.
    if (actor.IsRerodipathNPC()) {
        actor.RequestAnimState(mParams.mState, MAIN);
        if (mParams.mTurnOnly && !actor.HasActiveAnimEvent(EVENT_TURN_HOLD)) Face(actor, mParams.mAimHeading);
        return false;
    }
    float low = 0.0f;
    float high = 0.0f;
    AimLimits(status.GetHeldObject(), low, high);
    if (!actor.IsPlayer()) {
        NPCAim(low, high);
        return false;
    }
    if (cScene* scene = actor.GetGameScene())
        scene->GetDebugMarkers().AddRay(actor.GetPosition(), status.mAimTarget, 0xFFFF0000u, "aim",
                                        scene->GetElapsedSeconds());
    const float difference = WrappedDifference(mParams.mAimHeading, actor.GetHeading());
    // The difference is wrapped, so aiming at -3.0 while heading 3.0 is a turn of about 0.283 and
    // needs no pivot. Once PIVOT is current, this goal leaves both turn headings as they were,
    // even if the aim moves on.
    if ((difference < low || difference > high) && actor.GetCurrentAnimState(MAIN) != PIVOT) {
        actor.RequestAnimState(PIVOT, MAIN);
        status.mTurnHeadingA = mParams.mAimHeading;
        status.mTurnHeadingB = mParams.mAimHeading;
    }
    // As for NPCs, mAimReady picks the state without the shot. A blend under way makes the choice
    // forced instead of requested.
    const int32_t aim = status.mAimReady ? IDLE_AIM_GUN : IDLE_AIM_SHOOT_GUN;
    if (MainBlending(actor))
        ForceMain(actor, aim);
    else
        actor.RequestAnimState(aim, MAIN);
    return false;
}

// ---- Throw ----

void cThrowGoal::Exit() {
    // Clears the throw word however the goal ends, so it does not outlast the throw.
    if (mActor != nullptr) Status(*mActor).mThrowWord = 0;
}

bool cThrowGoal::Update() {
    if (mActor == nullptr) return false;
    cHumanActor& actor = *mActor;
    cHumanStatusInfo& status = Status(actor);
    const int32_t current = actor.GetCurrentAnimState(MAIN);
    if (mParams.mProp != nullptr && propgoals::tHeldPropQueries::sSpecialHold(*mParams.mProp)) {
        if (current != WEAPON_ON) ForceMain(actor, WEAPON_ON);
        return false;
    }
    // A catch is settled before any throw kind is considered. With a prop the actor waits in the
    // throw idle, with a pitch of 45 degrees if the prop allows it; without one it returns to the
    // casual idle.
    if (mParams.mCatch) {
        if (mParams.mProp != nullptr) {
            if (propgoals::tHeldPropQueries::sAllowsCatchPitch(*mParams.mProp)) status.mThrowPitch = HALF_TURN * 0.25f;
            actor.RequestAnimState(THROW_IDLE, MAIN);
        } else {
            actor.RequestAnimState(CASUAL_IDLE, MAIN);
        }
        return false;
    }
    // The table runs parallel to mKinds, and the lowest flag set wins: flags 1 and 3 together give
    // kind 1, THROW_CHARGE. With no flag set kind stays -1 and the plain throw below decides.
    static const int32_t kKindStates[4] = {THROW_QUICK, THROW_CHARGE, THROW_QUICK_CHARGE, SPRAY};
    int32_t kind = -1;
    for (int32_t i = 0; i < 4 && kind < 0; ++i)
        if (mParams.mKinds[i]) kind = i;
    if (actor.IsRerodipathNPC()) {
        actor.RequestAnimState(mParams.mState, MAIN);
    } else if (kind >= 0) {
        actor.RequestAnimState(kKindStates[kind], MAIN);
    } else if (status.mThrowReady && !actor.HasActiveAnimEvent(EVENT_THROW_HOLD)) {
        actor.RequestAnimState(THROW, MAIN);
    } else if (current != THROW) {
        // Reached when the actor is not ready or the hold event is still active. The test for
        // THROW keeps the state from being forced again on each update.
        ForceMain(actor, THROW);
    }
    // The heading waits for mThrowReady, so the actor does not turn before that point.
    if (mParams.mSetHeading && status.mThrowReady) Face(actor, mParams.mHeading);
    return false;
}

// ---- Consume ----

void cConsumeGoal::Enter() {
    // The alternative leaves the consume time as it was. Without a scene the time is stored as
    // 0.0.
    if (mActor == nullptr || mParams.mAlternative) return;
    const cScene* scene = mActor->GetGameScene();
    Status(*mActor).mConsumeTime = scene != nullptr ? scene->GetElapsedSeconds() : 0.0f;
}

bool cConsumeGoal::Update() {
    if (mActor == nullptr) return false;
    cHumanActor& actor = *mActor;
    // Here the eating plays on the upper layer over a casual idle, and mAlternative has no effect;
    // it counts only in the full-body branch.
    if (mParams.mUpperBody) {
        actor.RequestAnimState(CASUAL_IDLE, MAIN);
        PlayUpper(actor, EAT_DRINK);
    } else {
        actor.RequestAnimState(mParams.mAlternative ? READ_MAGAZINE : EAT_DRINK, MAIN);
    }
    return false;
}

// ---- The upper-body goals ----

bool cUpperBodyShootGoal::Update() {
    if (mActor == nullptr) return false;
    cHumanActor& actor = *mActor;
    // The low aim needs all three: a player, an aim input under 0.86 and the full-body aim on the
    // main controller. An NPC keeps the running shot.
    int32_t state = UB_RUN_AIM_SHOOT;
    if (actor.IsPlayer() && sAimInput(actor) < FULL_AIM && actor.GetCurrentAnimState(MAIN) == FULL_BODY_AIM)
        state = UB_AIM_LOW;
    if (mParams.mForce || actor.GetCurrentAnimState(UPPER) == EMPTY_LAYER)
        actor.ForceAnimState(state, UPPER);
    else
        actor.RequestAnimState(state, UPPER);
    return false;
}

bool cUpperBodyAttackGoal::Update() {
    if (mActor != nullptr) PlayUpper(*mActor, UB_PUSH_THROUGH);
    return false;
}

bool cUpperBodyIdleGoal::Update() {
    if (mActor != nullptr) PlayUpper(*mActor, UB_HOLD_PROP);
    return false;
}

bool cClearUpperBodyGoal::Update() {
    if (mActor == nullptr) return false;
    cHumanActor& actor = *mActor;
    if (mParams.mForce) {
        actor.ForceAnimState(EMPTY_LAYER, UPPER);
        return false;
    }
    // Without force, the layer is cleared only when nothing else is on its way in. If 855 is
    // current and 860 is desired, that change is left to finish; if both are 855, the empty state
    // is requested.
    const int32_t desired = actor.GetDesiredAnimState(UPPER);
    if (desired == actor.GetCurrentAnimState(UPPER) || desired == EMPTY_LAYER)
        actor.RequestAnimState(EMPTY_LAYER, UPPER);
    return false;
}

// ---- Grenade, weapon impact, button press and looter stun ----

bool cUseGrenadeGoal::Update() {
    if (mActor == nullptr) return false;
    cHumanActor& actor = *mActor;
    cHumanStatusInfo& status = Status(actor);
    cDynamicProp* held = status.GetHeldObject();
    cDynamicPropExtension* extension = held != nullptr ? held->GetExtension() : nullptr;
    // The cast relies on the query being made with cExplosive's own type id. With an empty hand,
    // no extension or a null answer, the goal does nothing.
    auto* grenade =
        extension != nullptr ? static_cast<cExplosive*>(extension->AnswerQuery(cExplosive::TYPE_ID)) : nullptr;
    if (grenade == nullptr) return false;
    if (mParams.mArm) {
        if (grenade->GetFuse() > 0.0f) {
            // A lit grenade leaves the hand.
            status.mGrenadeArmed = 0;
            status.ReleaseHeldObject(held);
            return false;
        }
        // The two flags form the steps of a throw: mArm starts the charge, and together with
        // mArmed also marks the grenade armed; mArmed alone clears that mark and throws. With
        // neither set nothing is played.
        if (mParams.mArmed) status.mGrenadeArmed = 1;
        PlayUpper(actor, UB_START_CHARGE);
    } else if (mParams.mArmed) {
        status.mGrenadeArmed = 0;
        PlayUpper(actor, UB_THROW);
    }
    return false;
}

bool cWeaponImpactGoal::Update() {
    if (mActor == nullptr) return false;
    const int32_t current = mActor->GetCurrentAnimState(MAIN);
    // Either of the two DLC states leads to the DLC impact, so the actor stays within that family;
    // every other state gets the common impact.
    mActor->RequestAnimState(current == DLC_WEAPON_IMPACT || current == DLC_WEAPON_SEQUENCE ? DLC_WEAPON_IMPACT
                                                                                             : WEAPON_IMPACT,
                             MAIN);
    return false;
}

bool cButtonPressGoal::Update() {
    if (mActor == nullptr) return false;
    cHumanActor& actor = *mActor;
    actor.RequestAnimState(BUTTON, MAIN);
    const int32_t minigame = CurrentMinigame(actor);
    COORD3 point{0.0f, 0.0f, 0.0f};
    // The point is filled in only when the query returns true, and the query is made only for the
    // two listed minigames. Otherwise the button press plays without a turn.
    if ((minigame == PLAYER_BUTTON_MINIGAMES[0] || minigame == PLAYER_BUTTON_MINIGAMES[1]) &&
        sMinigamePoint(minigame, actor.GetPlayerIndex(), point))
        Face(actor, HeadingTo(actor.GetPosition(), point));
    return false;
}

bool cLooterStunGoal::Update() {
    if (mActor == nullptr) return false;
    cHumanActor& actor = *mActor;
    const int32_t kind = Status(actor).mStunKind;
    // Kinds 1 and 2 force the face rub once, until it is current; 3 to 5 request lying down. Every
    // other value, 0 included, returns the actor to the casual idle.
    if (kind == 1 || kind == 2) {
        if (actor.GetCurrentAnimState(MAIN) != RUB_FACE) ForceMain(actor, RUB_FACE);
    } else if (kind >= 3 && kind <= 5) {
        actor.RequestAnimState(LYING, MAIN);
    } else {
        actor.RequestAnimState(CASUAL_IDLE, MAIN);
    }
    return false;
}

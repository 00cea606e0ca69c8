// The goal block of a human actor: one embedded object per goal kind the actor kind runs, the four goal
// ids that select the running goals, the requests that set them, and the per-frame dispatch of one
// primary goal and one upper-body goal.
#pragma once

#include <cstdint>

#include "source/common/assets/gameactors/actorgoals.h"
#include "source/common/assets/gameactors/goals/backupgoal.h"
#include "source/common/assets/gameactors/goals/beingcarriedgoal.h"
#include "source/common/assets/gameactors/goals/chargegoal.h"
#include "source/common/assets/gameactors/goals/deadgoal.h"
#include "source/common/assets/gameactors/goals/dodgegoal.h"
#include "source/common/assets/gameactors/goals/ejectedgoal.h"
#include "source/common/assets/gameactors/goals/fallgoal.h"
#include "source/common/assets/gameactors/goals/hitreactiongoal.h"
#include "source/common/assets/gameactors/goals/holdzombiegoal.h"
#include "source/common/assets/gameactors/goals/idlegoal.h"
#include "source/common/assets/gameactors/goals/jumpgoal.h"
#include "source/common/assets/gameactors/goals/laddergoal.h"
#include "source/common/assets/gameactors/goals/ledgegoal.h"
#include "source/common/assets/gameactors/goals/microgamegoal.h"
#include "source/common/assets/gameactors/goals/pivotgoal.h"
#include "source/common/assets/gameactors/goals/propgoals.h"
#include "source/common/assets/gameactors/goals/rungoal.h"
#include "source/common/assets/gameactors/goals/scriptedgoal.h"
#include "source/common/assets/gameactors/goals/spingoal.h"
#include "source/common/assets/gameactors/goals/vehiclegoals.h"
#include "source/common/assets/gameactors/goals/vomitgoal.h"
#include "source/common/assets/gameactors/goals/zombiegrapplegoal.h"

class cGameActor;
class cHumanActor;
class cPlayerComponents;
class cNPCComponents;

// X(kind, class, id): every goal kind with its request, in id order.
// clang-format off
#define GM_GOAL_KINDS(X)                                                                                    \
    X(Idle, cIdleGoal, GOAL_IDLE) X(Run, cRunGoal, GOAL_RUN) X(Jump, cJumpGoal, GOAL_JUMP)                  \
    X(Pickup, cPickupGoal, GOAL_PICKUP) X(PutDown, cPutDownGoal, GOAL_PUTDOWN) X(Fall, cFallGoal, GOAL_FALL) \
    X(Attack, cAttackGoal, GOAL_ATTACK) X(SurvivorAttack, cSurvivorAttackGoal, GOAL_SURVIVORATTACK)         \
    X(Vehicle, cVehicleGoal, GOAL_VEHICLE) X(HitReaction, cHitReactionGoal, GOAL_HITREACTION)               \
    X(Ladder, cLadderGoal, GOAL_LADDER) X(Ledge, cLedgeGoal, GOAL_LEDGE) X(Shoot, cShootGoal, GOAL_SHOOT)   \
    X(Throw, cThrowGoal, GOAL_THROW) X(Dead, cDeadGoal, GOAL_DEAD) X(Dodge, cDodgeGoal, GOAL_DODGE)         \
    X(Scripted, cScriptedGoal, GOAL_SCRIPT) X(Boss, cBossGoal, GOAL_BOSSGOAL)                               \
    X(BossMelee, cBossMeleeGoal, GOAL_BOSSMELEE) X(VehicleAttack, cVehicleAttackGoal, GOAL_VEHICLE_ATTACK)  \
    X(RemoteAnim, cRemoteAnimGoal, GOAL_REMOTE_ANIM) X(Pivot, cPivotGoal, GOAL_PIVOT)                       \
    X(Rollable, cRollableGoal, GOAL_ROLLABLE) X(Cannon, cCannonGoal, GOAL_CANNON)                           \
    X(ZombieGrapple, cZombieGrappleGoal, GOAL_ZOMBIEGRAPPLE) X(HoldZombie, cHoldZombieGoal, GOAL_HOLDZOMBIE) \
    X(BossMinigame, cBossMinigameGoal, GOAL_BOSSMINIGAME) X(Consume, cConsumeGoal, GOAL_CONSUME)            \
    X(UpperBodyShoot, cUpperBodyShootGoal, GOAL_UB_SHOOT) X(UpperBodyAttack, cUpperBodyAttackGoal, GOAL_UB_ATTACK) \
    X(ClearUpperBody, cClearUpperBodyGoal, GOAL_CLEARUPPERBODY) X(UpperBodyIdle, cUpperBodyIdleGoal, GOAL_UB_IDLE) \
    X(UseGrenade, cUseGrenadeGoal, GOAL_USE_GRENADE) X(Charge, cChargeGoal, GOAL_CHARGE)                    \
    X(WeaponImpact, cWeaponImpactGoal, GOAL_WEAPONIMPACT) X(Vomit, cVomitGoal, GOAL_VOMIT)                  \
    X(BackUp, cBackUpGoal, GOAL_BACK_UP) X(ButtonPress, cButtonPressGoal, GOAL_BUTTON_PRESS)                \
    X(BeingCarried, cBeingCarriedGoal, GOAL_BEING_CARRIED) X(LooterStun, cLooterStunGoal, GOAL_LOOTER_STUN) \
    X(Microgame, cMicrogameGoal, GOAL_MICROGAME) X(SlotMachine, cSlotMachineGoal, GOAL_SLOTMACHINE)         \
    X(Pushable, cPushableGoal, GOAL_PUSHABLE) X(Ejected, cEjectedGoal, GOAL_EJECTED)                        \
    X(PlantPike, cPlantPikeGoal, GOAL_PLANTPIKE) X(Rideable, cRideableGoal, GOAL_RIDEABLE)                  \
    X(Spin, cSpinGoal, GOAL_SPIN) X(RidePushable, cRidePushableGoal, GOAL_RIDEPUSHABLE)

// X(kind, class): the goal accessors both blocks have, in slot order; null where the block has none.
#define GM_COMMON_GOAL_ACCESSORS(X)                                                                         \
    X(Idle, cIdleGoal) X(Dead, cDeadGoal) X(Run, cRunGoal) X(Attack, cAttackGoal) X(Fall, cFallGoal)        \
    X(Pickup, cPickupGoal) X(PutDown, cPutDownGoal) X(Jump, cJumpGoal) X(Ladder, cLadderGoal)               \
    X(Ledge, cLedgeGoal) X(HitReaction, cHitReactionGoal) X(Vehicle, cVehicleGoal)                          \
    X(RidePushable, cRidePushableGoal) X(Throw, cThrowGoal) X(Shoot, cShootGoal) X(Dodge, cDodgeGoal)       \
    X(Scripted, cScriptedGoal) X(VehicleAttack, cVehicleAttackGoal) X(RemoteAnim, cRemoteAnimGoal)          \
    X(Pivot, cPivotGoal) X(Rideable, cRideableGoal) X(Rollable, cRollableGoal) X(Cannon, cCannonGoal)       \
    X(ZombieGrapple, cZombieGrappleGoal) X(HoldZombie, cHoldZombieGoal) X(BossMinigame, cBossMinigameGoal)  \
    X(UpperBodyShoot, cUpperBodyShootGoal) X(Consume, cConsumeGoal) X(Vomit, cVomitGoal)                    \
    X(UpperBodyIdle, cUpperBodyIdleGoal) X(ClearUpperBody, cClearUpperBodyGoal)                             \
    X(ButtonPress, cButtonPressGoal) X(BeingCarried, cBeingCarriedGoal) X(LooterStun, cLooterStunGoal)      \
    X(Microgame, cMicrogameGoal) X(SlotMachine, cSlotMachineGoal) X(Pushable, cPushableGoal)                \
    X(Ejected, cEjectedGoal) X(Spin, cSpinGoal)

// X(kind, class, id, reset, accessor): the player block's goal objects in block order. reset: whether
// ResetGoals resets it; accessor: COMMON (one of the shared accessors), OWN (the block's own), NONE.
#define GM_PLAYER_GOAL_OBJECTS(X)                                                                           \
    X(Idle, cIdleGoal, GOAL_IDLE, 1, COMMON) X(Dead, cDeadGoal, GOAL_DEAD, 1, COMMON)                       \
    X(Run, cRunGoal, GOAL_RUN, 1, COMMON) X(Jump, cJumpGoal, GOAL_JUMP, 1, COMMON)                          \
    X(Pickup, cPickupGoal, GOAL_PICKUP, 1, COMMON) X(PutDown, cPutDownGoal, GOAL_PUTDOWN, 1, COMMON)        \
    X(Fall, cFallGoal, GOAL_FALL, 1, COMMON) X(HitReaction, cHitReactionGoal, GOAL_HITREACTION, 1, COMMON)  \
    X(Attack, cAttackGoal, GOAL_ATTACK, 1, COMMON) X(Vehicle, cVehicleGoal, GOAL_VEHICLE, 1, COMMON)        \
    X(RidePushable, cRidePushableGoal, GOAL_RIDEPUSHABLE, 1, COMMON)                                        \
    X(Ladder, cLadderGoal, GOAL_LADDER, 1, COMMON) X(Ledge, cLedgeGoal, GOAL_LEDGE, 1, COMMON)              \
    X(Throw, cThrowGoal, GOAL_THROW, 1, COMMON) X(Shoot, cShootGoal, GOAL_SHOOT, 1, COMMON)                 \
    X(Dodge, cDodgeGoal, GOAL_DODGE, 1, COMMON) X(Scripted, cScriptedGoal, GOAL_SCRIPT, 1, COMMON)          \
    X(VehicleAttack, cVehicleAttackGoal, GOAL_VEHICLE_ATTACK, 1, COMMON)                                    \
    X(RemoteAnim, cRemoteAnimGoal, GOAL_REMOTE_ANIM, 1, COMMON) X(Pivot, cPivotGoal, GOAL_PIVOT, 1, COMMON) \
    X(Rideable, cRideableGoal, GOAL_RIDEABLE, 1, COMMON) X(Rollable, cRollableGoal, GOAL_ROLLABLE, 1, COMMON) \
    X(Cannon, cCannonGoal, GOAL_CANNON, 1, COMMON)                                                          \
    X(ZombieGrapple, cZombieGrappleGoal, GOAL_ZOMBIEGRAPPLE, 1, COMMON)                                     \
    X(HoldZombie, cHoldZombieGoal, GOAL_HOLDZOMBIE, 1, COMMON)                                              \
    X(BossMinigame, cBossMinigameGoal, GOAL_BOSSMINIGAME, 1, COMMON)                                        \
    X(UseGrenade, cUseGrenadeGoal, GOAL_USE_GRENADE, 0, NONE) X(Charge, cChargeGoal, GOAL_CHARGE, 0, NONE)  \
    X(UpperBodyShoot, cUpperBodyShootGoal, GOAL_UB_SHOOT, 1, COMMON)                                        \
    X(UpperBodyAttack, cUpperBodyAttackGoal, GOAL_UB_ATTACK, 0, NONE)                                       \
    X(Consume, cConsumeGoal, GOAL_CONSUME, 1, COMMON) X(Vomit, cVomitGoal, GOAL_VOMIT, 1, COMMON)           \
    X(ButtonPress, cButtonPressGoal, GOAL_BUTTON_PRESS, 0, COMMON)                                          \
    X(UpperBodyIdle, cUpperBodyIdleGoal, GOAL_UB_IDLE, 1, COMMON)                                           \
    X(ClearUpperBody, cClearUpperBodyGoal, GOAL_CLEARUPPERBODY, 1, COMMON)                                  \
    X(WeaponImpact, cWeaponImpactGoal, GOAL_WEAPONIMPACT, 0, OWN)                                           \
    X(LooterStun, cLooterStunGoal, GOAL_LOOTER_STUN, 0, COMMON)                                             \
    X(Microgame, cMicrogameGoal, GOAL_MICROGAME, 0, COMMON)                                                 \
    X(SlotMachine, cSlotMachineGoal, GOAL_SLOTMACHINE, 0, COMMON)                                           \
    X(Pushable, cPushableGoal, GOAL_PUSHABLE, 0, COMMON) X(Ejected, cEjectedGoal, GOAL_EJECTED, 0, COMMON)  \
    X(PlantPike, cPlantPikeGoal, GOAL_PLANTPIKE, 0, OWN) X(Spin, cSpinGoal, GOAL_SPIN, 1, COMMON)

// The NPC block's goal objects in block order, as above; its "ejected" has no accessor.
#define GM_NPC_GOAL_OBJECTS(X)                                                                              \
    X(Idle, cNPCIdleGoal, GOAL_IDLE, 1, COMMON) X(Run, cNPCRunGoal, GOAL_RUN, 1, COMMON)                    \
    X(SurvivorAttack, cSurvivorAttackGoal, GOAL_SURVIVORATTACK, 0, OWN)                                     \
    X(Throw, cThrowGoal, GOAL_THROW, 1, COMMON) X(Shoot, cShootGoal, GOAL_SHOOT, 1, COMMON)                 \
    X(Vehicle, cVehicleGoal, GOAL_VEHICLE, 1, COMMON)                                                       \
    X(RidePushable, cRidePushableGoal, GOAL_RIDEPUSHABLE, 1, COMMON)                                        \
    X(HitReaction, cHitReactionGoal, GOAL_HITREACTION, 1, COMMON)                                           \
    X(Scripted, cScriptedGoal, GOAL_SCRIPT, 1, COMMON) X(Fall, cFallGoal, GOAL_FALL, 1, COMMON)             \
    X(Jump, cJumpGoal, GOAL_JUMP, 1, COMMON) X(BossMelee, cBossMeleeGoal, GOAL_BOSSMELEE, 0, OWN)           \
    X(Boss, cBossGoal, GOAL_BOSSGOAL, 0, NONE) X(Dead, cDeadGoal, GOAL_DEAD, 1, COMMON)                     \
    X(Dodge, cDodgeGoal, GOAL_DODGE, 1, COMMON)                                                             \
    X(VehicleAttack, cVehicleAttackGoal, GOAL_VEHICLE_ATTACK, 1, COMMON)                                    \
    X(RemoteAnim, cRemoteAnimGoal, GOAL_REMOTE_ANIM, 1, COMMON) X(Pivot, cPivotGoal, GOAL_PIVOT, 1, COMMON) \
    X(Attack, cAttackGoal, GOAL_ATTACK, 1, COMMON)                                                          \
    X(UpperBodyShoot, cUpperBodyShootGoal, GOAL_UB_SHOOT, 1, COMMON)                                        \
    X(Consume, cConsumeGoal, GOAL_CONSUME, 1, COMMON) X(Vomit, cVomitGoal, GOAL_VOMIT, 1, COMMON)           \
    X(UpperBodyIdle, cUpperBodyIdleGoal, GOAL_UB_IDLE, 1, COMMON)                                           \
    X(ClearUpperBody, cClearUpperBodyGoal, GOAL_CLEARUPPERBODY, 1, COMMON)                                  \
    X(Charge, cChargeGoal, GOAL_CHARGE, 0, NONE) X(BackUp, cBackUpGoal, GOAL_BACK_UP, 1, OWN)               \
    X(ZombieGrapple, cZombieGrappleGoal, GOAL_ZOMBIEGRAPPLE, 1, COMMON)                                     \
    X(BeingCarried, cBeingCarriedGoal, GOAL_BEING_CARRIED, 0, COMMON)                                       \
    X(Ejected, cEjectedGoal, GOAL_EJECTED, 0, NONE) X(Spin, cSpinGoal, GOAL_SPIN, 1, COMMON)
// clang-format on

class cActorComponents;

// The goal block of a human actor; null for any other actor and for none.
cActorComponents* GetActorComponents(cGameActor* actor);

// The name the goal read-out shows: the table's, or "?" for an id outside it (requests take any id).
const char* GetGoalDebugName(int32_t goal);

// The block both actor kinds share: the goal state, the requests, the dispatch and the accessors.
class cActorComponents {
public:
    explicit cActorComponents(cHumanActor* actor) : mActor(actor), mOwner(actor) {}
    virtual ~cActorComponents() = default;
    cActorComponents(const cActorComponents&) = delete;
    cActorComponents& operator=(const cActorComponents&) = delete;

    // Resets the block's kept-for-reset goals in block order, then every goal id becomes 0.
    virtual void ResetGoals() = 0;
    // Per frame: exits the primary goal when another is asked for, enters the new one when the block has
    // it and updates it; then the same for the upper body, without an exit. Answers the upper-body
    // goal's Update, or whether the upper-body goal changed when it has no object.
    virtual bool UpdateGoals() = 0;
    // While "player_render_goal_info" is on: "Current Goal :" and the name of the goal asked for, from
    // (x - 0.05, y) down; y moves down three line steps.
    virtual void DrawGoalDebug(float x, float& y, float lineStep) const;
    virtual cPlayerComponents* AsPlayerComponents() { return nullptr; }
    virtual cNPCComponents* AsNPCComponents() { return nullptr; }
    // Exits the current primary goal, for throw, script, remote_anim and zombiegrapple only.
    virtual void ExitCurrentGoal();

#define GM_COMMON_GOAL_ACCESSOR(kind, goalClass) \
    virtual goalClass* Get##kind##Goal() { return nullptr; }
    GM_COMMON_GOAL_ACCESSORS(GM_COMMON_GOAL_ACCESSOR)
#undef GM_COMMON_GOAL_ACCESSOR

    // The requests: each sets the goal asked for (the upper body's for ub_shoot, ub_attack,
    // clearupperbody and ub_idle) and copies the parameters into the block's goal object when it has
    // one. The tag and line name the caller for tracing. The change takes effect at the next update.
#define GM_GOAL_REQUEST(kind, goalClass, id)                                                  \
    void RequestGoal##kind(const goalClass::tParams& params, const char* tag, int32_t line) { \
        Request<goalClass>(id, params, tag, line);                                            \
    }
    GM_GOAL_KINDS(GM_GOAL_REQUEST)
#undef GM_GOAL_REQUEST

    // Whether the primary goal asked for is the attack.
    bool IsAttacking() const { return mRequestedGoal == GOAL_ATTACK; }
    // A prop is going: the script, pick-up, put-down and vehicle goals forget it. The vehicle goal's answer.
    bool OnPropDestroyed(const void* prop);

    // The block's object of a goal id, null when it has none; the dispatch finds its goals here.
    virtual cGoal* GetGoal(int32_t goal) const;
    static bool IsUpperBodyGoal(int32_t goal) { return goal >= GOAL_UB_SHOOT && goal <= GOAL_UB_IDLE; }

    cHumanActor* GetActor() const { return mActor; }

    int32_t mRequestedGoal = GOAL_NONE;
    int32_t mCurrentGoal = GOAL_NONE;
    int32_t mRequestedUpperBodyGoal = GOAL_NONE;
    int32_t mCurrentUpperBodyGoal = GOAL_NONE;
    // The meter slot (0 to 100) that the player's health record saves.
    int32_t mMeter = 0;

protected:
    // The dispatch over primary ids 1 to lastGoal.
    bool Dispatch(int32_t lastGoal);

    // Goal objects by id, filled by the blocks from their embedded objects.
    cGoal* mGoalsById[NUM_ACTOR_GOALS] = {};

private:
    template <typename tGoal>
    void Request(int32_t goal, const typename tGoal::tParams& params, const char* tag, int32_t line) {
        (void)tag;
        (void)line;
        (IsUpperBodyGoal(goal) ? mRequestedUpperBodyGoal : mRequestedGoal) = goal;
        if (cGoal* object = mGoalsById[goal]) static_cast<tGoal*>(object)->mParams = params;
    }

    cHumanActor* mActor;
    cHumanActor* mOwner;  // the goals' owner, the same actor
};

#define GM_GOAL_OBJECT_ACCESSOR_COMMON(kind, goalClass) \
    goalClass* Get##kind##Goal() override { return &m##kind##Goal; }
#define GM_GOAL_OBJECT_ACCESSOR_OWN(kind, goalClass) \
    virtual goalClass* Get##kind##Goal() { return &m##kind##Goal; }
#define GM_GOAL_OBJECT_ACCESSOR_NONE(kind, goalClass)
#define GM_GOAL_OBJECT_ACCESSOR(kind, goalClass, id, reset, accessor) \
    GM_GOAL_OBJECT_ACCESSOR_##accessor(kind, goalClass)
#define GM_GOAL_OBJECT_MEMBER(kind, goalClass, id, reset, accessor) goalClass m##kind##Goal;

// The player actor's block: 43 goal objects; its dispatch runs ids 1 to 50, so its "ridepushable" never
// runs.
class cPlayerComponents : public cActorComponents {
public:
    static constexpr int32_t LAST_DISPATCHED_GOAL = GOAL_SPIN;
    static constexpr int32_t NUM_GOAL_OBJECTS = 43;

    explicit cPlayerComponents(cHumanActor* actor);

    void ResetGoals() override;
    bool UpdateGoals() override { return Dispatch(LAST_DISPATCHED_GOAL); }
    cPlayerComponents* AsPlayerComponents() override { return this; }

    GM_PLAYER_GOAL_OBJECTS(GM_GOAL_OBJECT_ACCESSOR)

private:
    GM_PLAYER_GOAL_OBJECTS(GM_GOAL_OBJECT_MEMBER)
};

// The NPC actor's block: 30 goal objects; its dispatch runs ids 1 to 51.
class cNPCComponents : public cActorComponents {
public:
    static constexpr int32_t LAST_DISPATCHED_GOAL = GOAL_RIDEPUSHABLE;
    static constexpr int32_t NUM_GOAL_OBJECTS = 30;

    explicit cNPCComponents(cHumanActor* actor);

    void ResetGoals() override;
    bool UpdateGoals() override { return Dispatch(LAST_DISPATCHED_GOAL); }
    cNPCComponents* AsNPCComponents() override { return this; }

    GM_NPC_GOAL_OBJECTS(GM_GOAL_OBJECT_ACCESSOR)

private:
    GM_NPC_GOAL_OBJECTS(GM_GOAL_OBJECT_MEMBER)
};

#undef GM_GOAL_OBJECT_MEMBER
#undef GM_GOAL_OBJECT_ACCESSOR
#undef GM_GOAL_OBJECT_ACCESSOR_NONE
#undef GM_GOAL_OBJECT_ACCESSOR_OWN
#undef GM_GOAL_OBJECT_ACCESSOR_COMMON

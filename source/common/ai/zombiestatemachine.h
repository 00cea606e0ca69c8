// The table-driven state machine of zombies, mercenaries and looters: four tables of 56 handlers
// (enter, update, exit, can-leave), one entry per real state. Many entries share one handler; the
// table below names each entry's function, so a shared entry is the same function in every state
// that uses it and a change to it changes all of them.
#pragma once

#include <cstdint>

#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombiestates.h"

class cScene;

using tZombieStateCanLeave = bool (*)(int32_t desiredState, cZombieInfo* zombie, tZombieTransition* transition,
                                      cScene* scene);
using tZombieStateExit = void (*)(cZombieInfo* zombie, cScene* scene);
using tZombieStateEnter = void (*)(cZombieInfo* zombie, cScene* scene, tZombieTransition* transition);
using tZombieStateUpdate = void (*)(cZombieInfo* zombie, cScene* scene);
using tZombieSnapshotWriter = void (*)(tZombieDeadReckonSnapshot& snapshot, int32_t state, cZombieInfo* zombie,
                                       cScene* scene);

// The handlers every table shares: none does nothing; allows says yes and leaves the transition
// cleared; refuses always says no; standard marks the transition filled and says yes.
void NoEnter(cZombieInfo*, cScene*, tZombieTransition*);
// In the table FROZENRAGDOLL and POSE use it. Their update cannot ask for another state, so the
// request to leave has to come from elsewhere.
void NoUpdate(cZombieInfo*, cScene*);
// Fits a state whose enter and update leave nothing behind to undo. Once a state holds something
// that must be released when it ends, its row needs an exit handler of its own.
void NoExit(cZombieInfo*, cScene*);
// Does not touch the transition, so the next enter handler gets the record just as the driver
// created it. The mercenary and looter rows use it except for taking damage and dead, where
// leaving is decided by other handlers.
bool AllowsCanLeave(int32_t, cZombieInfo*, tZombieTransition*, cScene*);
// POSE is the one row that uses it. With the driver in that state, a request for another is
// refused and ends the frame at once, before the update and the network snapshot. The zombie gets
// out only when something other than the driver changes its recorded state.
bool RefusesCanLeave(int32_t, cZombieInfo*, tZombieTransition*, cScene*);
// Looks at neither the requested state nor the zombie, so a state that must hold on until some
// moment needs its own can-leave handler instead. A null transition is accepted.
bool StandardCanLeave(int32_t, cZombieInfo*, tZombieTransition*, cScene*);

// Each state's four handlers. Columns: state, enter, update, exit, can-leave.
#define ZOMBIE_STATE_HANDLER_TABLE(X)                                                                                 \
    X(ZOMBIESTATE_IDLE, ZombieIdleEnter, ZombieIdleUpdate, ZombieIdleExit, ZombieIdleCanLeave)                        \
    X(ZOMBIESTATE_CHASE, ZombieChaseEnter, ZombieChaseUpdate, ZombieChaseExit, ZombieChaseCanLeave)                   \
    X(ZOMBIESTATE_RAGDOLL, ZombieRagdollEnter, ZombieRagdollUpdate, ZombieRagdollExit, ZombieRagdollCanLeave)         \
    X(ZOMBIESTATE_FROZENRAGDOLL, ZombieFrozenRagdollEnter, NoUpdate, ZombieFrozenRagdollExit, AllowsCanLeave)         \
    X(ZOMBIESTATE_ATTACK, ZombieAttackEnter, ZombieAttackUpdate, ZombieAttackExit, ZombieAttackCanLeave)              \
    X(ZOMBIESTATE_TAKINGDAMAGE, ZombieTakingDamageEnter, ZombieTakingDamageUpdate, ZombieTakingDamageExit,            \
      ZombieTakingDamageCanLeave)                                                                                     \
    X(ZOMBIESTATE_DEAD, ZombieDeadEnter, ZombieDeadUpdate, ZombieDeadExit, ZombieDeadCanLeave)                        \
    X(ZOMBIESTATE_CRAWLIDLE, ZombieCrawlIdleEnter, ZombieCrawlIdleUpdate, NoExit, StandardCanLeave)                   \
    X(ZOMBIESTATE_CRAWLING, ZombieCrawlingEnter, ZombieCrawlingUpdate, NoExit, StandardCanLeave)                      \
    X(ZOMBIESTATE_POSE, NoEnter, NoUpdate, NoExit, RefusesCanLeave)                                                   \
    X(ZOMBIESTATE_GETUP, ZombieGetUpEnter, ZombieGetUpUpdate, ZombieIdleExit, StandardCanLeave)                       \
    X(ZOMBIESTATE_GRAPPLE, ZombieGrappleEnter, ZombieGrappleUpdate, ZombieGrappleExit, StandardCanLeave)              \
    X(ZOMBIESTATE_WANDER, ZombieWanderEnter, ZombieWanderUpdate, ZombieIdleExit, ZombieWanderCanLeave)                \
    X(ZOMBIESTATE_SQUIRM, ZombieSquirmEnter, ZombieSquirmUpdate, ZombieIdleExit, StandardCanLeave)                    \
    X(ZOMBIESTATE_HANGING, ZombieHangingEnter, ZombieHangingUpdate, NoExit, StandardCanLeave)                         \
    X(ZOMBIESTATE_SLIPPING, ZombieSlippingEnter, ZombieSlippingUpdate, NoExit, StandardCanLeave)                      \
    X(ZOMBIESTATE_GASIDLE2CHASE, ZombieGasIdle2ChaseEnter, ZombieGasIdle2ChaseUpdate, NoExit, StandardCanLeave)       \
    X(ZOMBIESTATE_GASDEATH, ZombieGasDeathEnter, ZombieGasDeathUpdate, ZombieIdleExit, StandardCanLeave)              \
    X(ZOMBIESTATE_FEASTING, ZombieFeastingEnter, ZombieFeastingUpdate, ZombieIdleExit, ZombieFeastingCanLeave)        \
    X(ZOMBIESTATE_PICKUP, ZombiePickupEnter, ZombiePickupUpdate, NoExit, StandardCanLeave)                            \
    X(ZOMBIESTATE_HAMSTROBALLCAGE, ZombieHamstroBallCageEnter, ZombieHamstroBallCageUpdate, NoExit, StandardCanLeave) \
    X(ZOMBIESTATE_FALLING, ZombieFallingEnter, ZombieFallingUpdate, NoExit, StandardCanLeave)                         \
    X(ZOMBIESTATE_LEDGE, ZombieLedgeEnter, ZombieLedgeUpdate, ZombieLedgeExit, StandardCanLeave)                      \
    X(ZOMBIESTATE_RIDINGPUSHABLE, NoEnter, ZombieRidingPushableUpdate, NoExit, StandardCanLeave)                      \
    X(ZOMBIESTATE_GRAPPLESECONDARY, ZombieGrappleSecondaryEnter, ZombieGrappleSecondaryUpdate, NoExit,                \
      StandardCanLeave)                                                                                               \
    X(ZOMBIESTATE_HELDBYACTOR, ZombieHeldByActorEnter, ZombieHeldByActorUpdate, NoExit, StandardCanLeave)             \
    X(MERCSTATE_IDLE, MercIdleEnter, MercIdleUpdate, NoExit, AllowsCanLeave)                                          \
    X(MERCSTATE_WANDER, MercWanderEnter, MercWanderUpdate, NoExit, AllowsCanLeave)                                    \
    X(MERCSTATE_TAKINGDAMAGE, MercTakingDamageEnter, MercTakingDamageUpdate, MercTakingDamageExit,                    \
      MercTakingDamageCanLeave)                                                                                       \
    X(MERCSTATE_STRAFE, MercStrafeEnter, MercStrafeUpdate, NoExit, AllowsCanLeave)                                    \
    X(MERCSTATE_IDLE2AIM, MercIdle2AimEnter, MercIdle2AimUpdate, NoExit, AllowsCanLeave)                              \
    X(MERCSTATE_AIM, MercAimEnter, MercAimUpdate, NoExit, AllowsCanLeave)                                             \
    X(MERCSTATE_AIM2IDLE, MercAim2IdleEnter, MercAim2IdleUpdate, NoExit, AllowsCanLeave)                              \
    X(MERCSTATE_CHASE, MercChaseEnter, MercChaseUpdate, NoExit, AllowsCanLeave)                                       \
    X(MERCSTATE_SHOOT, MercShootEnter, MercShootUpdate, NoExit, AllowsCanLeave)                                       \
    X(MERCSTATE_MELEE, MercMeleeEnter, MercMeleeUpdate, NoExit, AllowsCanLeave)                                       \
    X(MERCSTATE_GRENADE, MercGrenadeEnter, MercGrenadeUpdate, NoExit, AllowsCanLeave)                                 \
    X(MERCSTATE_RELOAD, MercReloadEnter, MercIdle2AimUpdate, NoExit, AllowsCanLeave)                                  \
    X(MERCSTATE_RELOADJAM, MercReloadJamEnter, MercIdle2AimUpdate, NoExit, AllowsCanLeave)                            \
    X(MERCSTATE_GETUP, MercGetUpEnter, MercGetUpUpdate, NoExit, AllowsCanLeave)                                       \
    X(MERCSTATE_RELENT, MercRelentEnter, MercRelentUpdate, MercRelentExit, AllowsCanLeave)                            \
    X(MERCSTATE_DEAD, MercLooterDeadEnter, MercLooterDeadUpdate, ZombieDeadExit, ZombieDeadCanLeave)                  \
    X(LOOTERSTATE_IDLE, LooterIdleEnter, LooterIdleUpdate, NoExit, AllowsCanLeave)                                    \
    X(LOOTERSTATE_WANDER, LooterWanderEnter, LooterWanderUpdate, NoExit, AllowsCanLeave)                              \
    X(LOOTERSTATE_POINT, LooterPointEnter, LooterPointUpdate, NoExit, AllowsCanLeave)                                 \
    X(LOOTERSTATE_TAKINGDAMAGE, LooterTakingDamageEnter, LooterTakingDamageUpdate, MercTakingDamageExit,              \
      LooterTakingDamageCanLeave)                                                                                     \
    X(LOOTERSTATE_COMBATIDLE, LooterCombatIdleEnter, LooterCombatIdleUpdate, NoExit, AllowsCanLeave)                  \
    X(LOOTERSTATE_CHASE, LooterChaseEnter, LooterChaseUpdate, NoExit, AllowsCanLeave)                                 \
    X(LOOTERSTATE_GETUP, LooterGetUpEnter, LooterGetUpUpdate, NoExit, AllowsCanLeave)                                 \
    X(LOOTERSTATE_MELEE, LooterMeleeEnter, LooterMeleeUpdate, NoExit, AllowsCanLeave)                                 \
    X(LOOTERSTATE_TAUNT, LooterTauntEnter, LooterTauntUpdate, NoExit, AllowsCanLeave)                                 \
    X(LOOTERSTATE_RELENT, LooterRelentEnter, LooterRelentUpdate, NoExit, AllowsCanLeave)                              \
    X(LOOTERSTATE_DEAD, MercLooterDeadEnter, MercLooterDeadUpdate, ZombieDeadExit, ZombieDeadCanLeave)                \
    X(ZOMBIESTATE_REACHUP, ZombieReachUpEnter, ZombieReachUpUpdate, NoExit, StandardCanLeave)                         \
    X(ZOMBIESTATE_SLOTFONDLING, ZombieSlotFondlingEnter, ZombieSlotFondlingUpdate, ZombieSlotFondlingExit,            \
      AllowsCanLeave)                                                                                                 \
    X(ZOMBIESTATE_BLOCKED, ZombieBlockedEnter, ZombieBlockedUpdate, ZombieBlockedExit, ZombieBlockedCanLeave)

// Every handler the table names (a shared one is declared once per state that uses it, which C++
// allows).
#define ZOMBIE_STATE_HANDLER_DECLARE(state, enter, update, exit, canLeave) \
    void enter(cZombieInfo*, cScene*, tZombieTransition*);                 \
    void update(cZombieInfo*, cScene*);                                    \
    void exit(cZombieInfo*, cScene*);                                      \
    bool canLeave(int32_t, cZombieInfo*, tZombieTransition*, cScene*);
// Each of the 56 rows becomes four declarations, 224 in all. A handler name misspelled in the
// table is therefore declared here without complaint and fails only at link time, when the tables
// need its address. The macro supplies its own semicolons, so none follows this use.
ZOMBIE_STATE_HANDLER_TABLE(ZOMBIE_STATE_HANDLER_DECLARE)
#undef ZOMBIE_STATE_HANDLER_DECLARE

// The four tables, indexed by a real state (0 to 55) only.
extern const tZombieStateEnter ZombieStateEnterTable[ZOMBIESTATE_MAX];
// The driver calls an entry at most once a pass, after the transitions, for the state reached by
// then.
extern const tZombieStateUpdate ZombieStateUpdateTable[ZOMBIESTATE_MAX];
// An entry runs after can-leave has said yes and while the record still holds the old state.
extern const tZombieStateExit ZombieStateExitTable[ZOMBIESTATE_MAX];
// The index is the state being left; the first argument is the requested one. That request is
// passed on raw, before the driver corrects it, so it can be an invalid number such as -1, and a
// handler must not use it as an index unchecked.
extern const tZombieStateCanLeave ZombieStateCanLeaveTable[ZOMBIESTATE_MAX];

// What the driver calls: the four tables and the writer of the network snapshot. The game's are the
// tables above and cZombieInfo::WriteDeadReckonSnapshot; tests hand in their own.
struct tZombieStateHandlers {
    // These members point at a first element and carry no length. An array handed in needs an
    // entry for each real state, because the driver calls the entry it finds without a null check.
    // The arrays are not copied, so they have to outlive the driver's use of them.
    const tZombieStateEnter* mEnter;
    const tZombieStateUpdate* mUpdate;
    // Skipped, together with can-leave, when the recorded state is not a real one. A zombie coming
    // from NONE therefore goes straight to its first enter handler.
    const tZombieStateExit* mExit;
    const tZombieStateCanLeave* mCanLeave;
    // May be null, unlike the table entries; the driver then just clears the snapshot and sets its
    // sequence number. It is called for a locally owned zombie with a network record, once a pass,
    // after the update, and gets the state as it stands then.
    tZombieSnapshotWriter mWriteSnapshot;
};
// The extern gives the constant one definition for the whole program; a const at namespace scope
// would otherwise be private to each source file. The one-argument UpdateStateMachine runs with
// this set.
extern const tZombieStateHandlers gZombieStateHandlers;

// The driver's limits: passes a frame, transitions a pass.
constexpr int32_t ZOMBIE_STATE_MACHINE_PASSES = 5;
// Together the limits allow 5 x 5 = 25 transitions and 5 updates a frame, so two states that keep
// requesting each other cannot hang the game. Nothing is lost at the limit: request and state stay
// with the zombie, and the next frame goes on from there.
constexpr int32_t ZOMBIE_STATE_MACHINE_TRANSITIONS = 5;

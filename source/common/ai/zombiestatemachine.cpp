// The state names and kinds, the four handler tables built from the one handler table, the desired
// state and the driver that carries changes out through the handlers.
#include "source/common/ai/zombiestatemachine.h"

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

// ---- Names and kinds ----

namespace {

struct tZombieStateRecord {
    const char* mName;
    const char* mShortName;
    eZombieKind mKind;
    bool mDead;
    bool mIdle;
    bool mTakingDamage;
};

// Each row's index is its position, so ZOMBIE_STATE_TABLE has to list the states in numeric order.
// The two hand-written rows at the end answer for the Max and None markers with no kind and no
// flags.
constexpr tZombieStateRecord STATE_RECORDS[NUM_ZOMBIE_STATE_NAMES] = {
#define ZOMBIE_STATE_RECORD(state, shortName, kind, dead, idle, damage) \
    {#state, shortName, eZombieKind::kind, dead != 0, idle != 0, damage != 0},
    ZOMBIE_STATE_TABLE(ZOMBIE_STATE_RECORD)
#undef ZOMBIE_STATE_RECORD
        {"Max", "Max", eZombieKind::NONE, false, false, false},
    {"None", "None", eZombieKind::NONE, false, false, false},
};

constexpr tZombieKindInfo KIND_RECORDS[] = {
#define ZOMBIE_KIND_RECORD(kind, idle, dead, damage, node) {idle, dead, damage, node},
    ZOMBIE_KIND_TABLE(ZOMBIE_KIND_RECORD)
#undef ZOMBIE_KIND_RECORD
};

// A state number becomes a row here alone. A number below 0 or past the last row gets the None
// row, so the getters below can be handed a bad state byte: -1 gives the name "None" and false for
// dead, idle and taking damage.
const tZombieStateRecord& StateRecord(int32_t state) {
    return STATE_RECORDS[state >= 0 && state < NUM_ZOMBIE_STATE_NAMES ? state : ZOMBIESTATE_NONE];
}

}  // namespace

const char* GetZombieStateName(int32_t state) { return StateRecord(state).mName; }
const char* GetZombieStateShortName(int32_t state) { return StateRecord(state).mShortName; }
eZombieKind GetZombieStateKind(int32_t state) { return StateRecord(state).mKind; }
bool IsZombieDeadState(int32_t state) { return StateRecord(state).mDead; }
bool IsZombieIdleState(int32_t state) { return StateRecord(state).mIdle; }
bool IsZombieTakingDamageState(int32_t state) { return StateRecord(state).mTakingDamage; }

// NONE lies past the last kind, so it gets row 0, as does a number outside the table. The caller
// can therefore use the idle and dead states of the result without a check of its own.
const tZombieKindInfo& GetZombieKindInfo(eZombieKind kind) {
    const int32_t index = static_cast<int32_t>(kind);
    return KIND_RECORDS[index >= 0 && index < static_cast<int32_t>(eZombieKind::NONE) ? index : 0];
}

// ---- The shared handlers ----

void NoEnter(cZombieInfo*, cScene*, tZombieTransition*) {}
void NoUpdate(cZombieInfo*, cScene*) {}
void NoExit(cZombieInfo*, cScene*) {}
bool AllowsCanLeave(int32_t, cZombieInfo*, tZombieTransition*, cScene*) { return true; }
bool RefusesCanLeave(int32_t, cZombieInfo*, tZombieTransition*, cScene*) { return false; }
bool StandardCanLeave(int32_t, cZombieInfo*, tZombieTransition* transition, cScene*) {
    // A caller may pass no transition. Otherwise the clear has to come before the mark, so that
    // the enter handler sees a filled record with no leftovers in it.
    if (transition != nullptr) {
        transition->Clear();
        transition->mFilled = 1;
    }
    return true;
}

// A mercenary or looter dies as a zombie does, once its death-animation choice is cleared.
void MercLooterDeadEnter(cZombieInfo* zombie, cScene* scene, tZombieTransition* transition) {
    if (zombie != nullptr) zombie->SyncDeadPose();
    ZombieDeadEnter(zombie, scene, transition);
}

void MercLooterDeadUpdate(cZombieInfo* zombie, cScene* scene) { ZombieDeadUpdate(zombie, scene); }

// ---- The tables ----

const tZombieStateEnter ZombieStateEnterTable[ZOMBIESTATE_MAX] = {
#define ZOMBIE_STATE_ENTER_ENTRY(state, enter, update, exitHandler, canLeave) enter,
    ZOMBIE_STATE_HANDLER_TABLE(ZOMBIE_STATE_ENTER_ENTRY)
#undef ZOMBIE_STATE_ENTER_ENTRY
};
const tZombieStateUpdate ZombieStateUpdateTable[ZOMBIESTATE_MAX] = {
#define ZOMBIE_STATE_UPDATE_ENTRY(state, enter, update, exitHandler, canLeave) update,
    ZOMBIE_STATE_HANDLER_TABLE(ZOMBIE_STATE_UPDATE_ENTRY)
#undef ZOMBIE_STATE_UPDATE_ENTRY
};
const tZombieStateExit ZombieStateExitTable[ZOMBIESTATE_MAX] = {
#define ZOMBIE_STATE_EXIT_ENTRY(state, enter, update, exitHandler, canLeave) exitHandler,
    ZOMBIE_STATE_HANDLER_TABLE(ZOMBIE_STATE_EXIT_ENTRY)
#undef ZOMBIE_STATE_EXIT_ENTRY
};
const tZombieStateCanLeave ZombieStateCanLeaveTable[ZOMBIESTATE_MAX] = {
#define ZOMBIE_STATE_CAN_LEAVE_ENTRY(state, enter, update, exitHandler, canLeave) canLeave,
    ZOMBIE_STATE_HANDLER_TABLE(ZOMBIE_STATE_CAN_LEAVE_ENTRY)
#undef ZOMBIE_STATE_CAN_LEAVE_ENTRY
};

// The rows are in state order: each row's state is its index.
#define ZOMBIE_STATE_ROW_ORDER(state, enter, update, exitHandler, canLeave) state,
constexpr int32_t HANDLER_ROW_STATES[] = {ZOMBIE_STATE_HANDLER_TABLE(ZOMBIE_STATE_ROW_ORDER)};
#undef ZOMBIE_STATE_ROW_ORDER
// With fewer rows the handler tables would still compile, their last entries filled with null
// pointers for the driver to call. Comparing the counts turns that into a build error.
static_assert(sizeof(HANDLER_ROW_STATES) / sizeof(HANDLER_ROW_STATES[0]) == ZOMBIESTATE_MAX);
// Two swapped rows keep the count right but would run one state's handlers for another, so each
// row's state is compared with its index. Being constexpr, the loop is evaluated at build time by
// the assertion below.
constexpr bool HandlerRowsInOrder() {
    for (int32_t i = 0; i < ZOMBIESTATE_MAX; ++i)
        if (HANDLER_ROW_STATES[i] != i) return false;
    return true;
}
static_assert(HandlerRowsInOrder());

const tZombieStateHandlers gZombieStateHandlers = {ZombieStateEnterTable, ZombieStateUpdateTable, ZombieStateExitTable,
                                                   ZombieStateCanLeaveTable, cZombieInfo::WriteDeadReckonSnapshot};

// ---- The record's side ----

// The snapshot writer is the zombie network state's (zombienetstate.cpp); SyncDeadPose is the down
// states' (zombiedownstates.cpp).

namespace {

// True while the local player is a chase target worth keeping this zombie updating for: the
// zombie's current target is the local player's actor, on foot.
bool IsChasingLocalPlayerOnFoot(const cZombieInfo& zombie, cScene* scene) {
    const tZombieUpdateInfo* update = zombie.GetUpdateInfo();
    cPlayerActor* player = scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
    if (update == nullptr || player == nullptr) return false;
    const cAIManager* ai = scene->GetAIManager();
    const cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    if (minigames != nullptr && minigames->GetCurrentMiniGame() != cMiniGameManager::MINIGAME_NONE) return false;
    const tZombieTarget* target = update->GetCurrentTarget();
    if (target == nullptr || target->mKind != tZombieTarget::KIND_ACTOR) return false;
    // The player pointer is converted to cGameActor before the comparison because a base-class
    // address may differ from the derived one.
    if (target->mObject != static_cast<const cGameActor*>(player)) return false;
    return !player->GetStatusInfo().IsRidingVehicleOrPushable();
}

}  // namespace

// The request is stored here and carried out when UpdateStateMachine next compares it with the
// current state, so no handler runs inside this call. An invalid state is reported but still
// stored, and the driver then replaces it.
void cZombieInfo::SetDesiredState(int32_t state, bool keepUpdating) {
    // A frozen zombie takes only the zombie's taking-damage state.
    if (IsFrozen() && state != ZOMBIESTATE_TAKINGDAMAGE) return;
    if (GetOwner() == tZombieDeadReckonInfo::OWNER_NONE && state == ZOMBIESTATE_ATTACK) {
        // Nobody owns the zombie, so nobody could be attacked on its account.
        state = ZOMBIESTATE_IDLE;
    } else if (!IsRealZombieState(state)) {
        dbAssertFailed("desired_state < ZOMBIESTATE_IDLE || desired_state >= ZOMBIESTATE_MAX", __FILE__, __LINE__);
        dbLog("Invalid desired state %d!", state);
    }
    // The byte keeps what fits; a number that does not fit becomes -1, which the driver corrects,
    // rather than wrapping into another kind's valid state (300 would read 44).
    mDesiredState = static_cast<int8_t>(state >= -128 && state <= 127 ? state : -1);
    // The order matters: this writes the caller's choice, true or false, and the chase test after
    // it can then raise the flag but not lower it. Reversed, a false argument would cancel the
    // raise.
    if (mZombiePriorityCalcInfo != nullptr)
        mZombiePriorityCalcInfo->Set(tZombiePriorityCalcInfo::KEEP_UPDATING, keepUpdating);
    if (state == ZOMBIESTATE_CHASE && mZombiePriorityCalcInfo != nullptr && IsChasingLocalPlayerOnFoot(*this, mScene))
        mZombiePriorityCalcInfo->Set(tZombiePriorityCalcInfo::KEEP_UPDATING, true);
}

void cZombieInfo::UpdateStateMachine(cScene* scene) { UpdateStateMachine(scene, gZombieStateHandlers); }

// Each pass first carries out the requested transitions, then runs the update of the state
// reached, which may itself ask for another. IDLE with CHASE requested runs can-leave, exit and
// enter, then the chase update; if that asks for ATTACK, a second pass enters and updates ATTACK
// in the same frame. The frame ends when request and state agree after an update, when a can-leave
// refuses, or after the last pass.
void cZombieInfo::UpdateStateMachine(cScene* scene, const tZombieStateHandlers& handlers) {
    tZombiePriorityCalcInfo* calc = mZombiePriorityCalcInfo;
    if (calc == nullptr) {
        dbAssertFailed("mZombiePriorityCalcInfo", __FILE__, __LINE__);
        return;
    }
    // The zombie's own scene stands in for the ownership test alone. The handlers get the scene
    // argument as it was passed, null included.
    const cScene* ownerScene = scene != nullptr ? scene : mScene;
    const bool local = ownerScene != nullptr && GetOwner() == ownerScene->GetLocalUserPlayer();
    cZombieManager* manager = scene != nullptr ? scene->GetZombieManager() : nullptr;
    for (int32_t pass = 0; pass < ZOMBIE_STATE_MACHINE_PASSES; ++pass) {
        for (int32_t transitions = 0;
             transitions < ZOMBIE_STATE_MACHINE_TRANSITIONS && mDesiredState != calc->GetState(); ++transitions) {
            // One record serves one change: the old state's can-leave may fill it and the new
            // state's enter receives it.
            tZombieTransition transition;
            const int32_t leaving = calc->GetState();
            if (IsRealZombieState(leaving)) {
                // Exit waits for a yes, because after a refusal the zombie is still in the old
                // state and needs what that state set up. mPreviousState is written in both cases.
                const bool allowed = handlers.mCanLeave[leaving](mDesiredState, this, &transition, scene);
                if (allowed) handlers.mExit[leaving](this, scene);
                if (mUpdateInfo != nullptr) mUpdateInfo->mPreviousState = leaving;
                // A refusal ends the frame; the request stays and is tried again next frame.
                if (!allowed) return;
                // The registration goes by state number, so the old one is taken off under the old
                // number; the matching one under the new number follows further down.
                if (manager != nullptr) manager->UnregisterLowFrequencyZombie(this, leaving);
            }
            int32_t entering = mDesiredState;
            // The state changes before the enter handler runs, so a handler that reads the record
            // sees the new state. One that changes mDesiredState makes this loop take a further
            // transition.
            calc->SetState(entering);
            // These two markers have no handlers. State and request are now equal, so the loop
            // ends, and the update after it is skipped as well.
            if (entering == ZOMBIESTATE_MAX || entering == ZOMBIESTATE_NONE) continue;
            if (!IsRealZombieState(entering)) {
                dbLog("Bad error! -> Self correcting mDesiredState is %d\n", entering);
                dbAssertFailed("Self correcting an invalid mDesiredState: please report how this zombie got here",
                               __FILE__, __LINE__);
                const tZombieKindInfo& kind = GetZombieKindInfo(GetKind());
                // A corrected zombie stays within its own kind: the dead state if its record is
                // flagged DEAD, otherwise the idle one. Request and state are both rewritten,
                // since a difference between them would start another transition.
                entering = calc->Has(tZombiePriorityCalcInfo::DEAD) ? kind.mDeadState : kind.mIdleState;
                mDesiredState = static_cast<int8_t>(entering);
                calc->SetState(entering);
            }
            if (manager != nullptr) manager->RegisterLowFrequencyZombie(this, entering);
            handlers.mEnter[entering](this, scene, &transition);
            // A locally owned zombie that changed state is sent at once.
            if (local && mDeadReckonInfo != nullptr)
                mDeadReckonInfo->mFlags &= ~tZombieDeadReckonInfo::SEND_COUNTDOWN_MASK;
        }
        // The transition limit can end the loop with a request still open. The update then runs
        // for the state reached so far, and the next pass takes up the request.
        const int32_t current = calc->GetState();
        if (IsRealZombieState(current)) handlers.mUpdate[current](this, scene);
        if (local && mDeadReckonInfo != nullptr) {
            tZombieDeadReckonSnapshot& snapshot = mDeadReckonInfo->GetCurrentSnapshot();
            snapshot.Clear();
            snapshot.SetSequence(snapshot.GetSequence() + 1);
            if (handlers.mWriteSnapshot != nullptr) handlers.mWriteSnapshot(snapshot, calc->GetState(), this, scene);
        }
        if (mDesiredState == calc->GetState()) break;
    }
}

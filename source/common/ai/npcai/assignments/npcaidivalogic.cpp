/*
 * Picks and runs one state a frame for two kinds of boss. Each RunState first rates the candidate
 * states and, when the best is not the running one, returns it without running anything; the frame
 * that enters a state skips the rating, so an entered state runs at least once. The diva's flag
 * record is what her methods share: RunIdle turns it into animations and clears the gesture that
 * holds an interaction back. PostExecute has to come after RunState, since it wipes the pending
 * hit that the rating reads.
 */
#include "source/common/ai/npcai/assignments/npcaidivalogic.h"

#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/util/npcaibossutil.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"

namespace {

// The best state by score: a later candidate replaces the best only with a strictly greater score.
struct tStateChoice {
    int32_t mState;
    int32_t mScore;
    void Offer(int32_t state, int32_t score) {
        if (score > mScore) {
            mState = state;
            mScore = score;
        }
    }
};

}  // namespace

// ---- The diva ----

cNPCAIDivaStateData* cNPCAIDivaLogic::Flags() const {
    return mStateInfo != nullptr ? static_cast<cNPCAIDivaStateData*>(mStateInfo->GetKindBlock(KIND)) : nullptr;
}

int32_t cNPCAIDivaLogic::GetInteractionLevel(const cGameActor* actor) const {
    (void)actor;
    // A running interaction's 4 beats the 3 of a hit, so a blow does not break it, while death's 5
    // does.
    if (CurrentStateId() == STATE_INTERACTION) return 4;
    const cNPCAIDivaStateData* flags = Flags();
    return flags != nullptr && flags->mFlags[INTERACTION_REQUEST] && !flags->mFlags[GESTURE] ? 2 : 0;
}

int32_t cNPCAIDivaLogic::RunState(int32_t state, cGameActor* actor, tActorCommand* command) {
    if (mStateInfo == nullptr || actor == nullptr) return state;
    if (!mStateInfo->mStateChanged) {
        const cHumanStatusInfo& status = actor->GetStatusInfo();
        tStateChoice choice{STATE_IDLE, 1};
        choice.Offer(STATE_INTERACTION, GetInteractionLevel(actor));
        if (status.mDead) choice.Offer(STATE_DEAD, 5);
        // The running reaction keeps offering its 3 after PostExecute has cleared the hit, so it
        // lasts until RunReactToHit names another state.
        if (CurrentStateId() == STATE_REACT_TO_HIT || status.mPendingHit) choice.Offer(STATE_REACT_TO_HIT, 3);
        if (choice.mState != state) return choice.mState;
    }
    switch (state) {
        case STATE_IDLE: return RunIdle(actor, command);
        case STATE_INTERACTION: return RunInteraction(actor, command);
        case STATE_DEAD: return RunDead(actor, command);
        case STATE_REACT_TO_HIT: return RunReactToHit(actor, command);
        default: return state;
    }
}

int32_t cNPCAIDivaLogic::RunIdle(cGameActor* actor, tActorCommand* command) {
    cNPCAIDivaStateData* record = Flags();
    if (record == nullptr) return STATE_IDLE;
    bool* flags = record->mFlags;
    if (tActorCommand::IsAnimStateFinishing(actor, ANIM_GESTURE)) flags[GESTURE] = false;
    // A request made during a gesture rates 0, so idle still runs. Clearing the gesture here lifts
    // the request to 2 on the next frame, which beats idle's 1 and starts the interaction.
    if (flags[SECOND_INTERACTION] || flags[INTERACTION_REQUEST]) {
        command->RequestAnimState(ANIM_ATTENTION);
        flags[GESTURE] = false;
    } else if (flags[GESTURE]) {
        command->RequestAnimState(ANIM_GESTURE);
    } else if (flags[ALTERNATIVE_IDLE]) {
        command->RequestAnimState(ANIM_ALTERNATIVE_IDLE);
    } else {
        command->RequestAnimState(ANIM_POSE);
        flags[GESTURE] = false;
    }
    return STATE_IDLE;
}

int32_t cNPCAIDivaLogic::RunInteraction(cGameActor* actor, tActorCommand* command) {
    if (cNPCAIDivaStateData* record = Flags()) record->mFlags[INTERACTION_REQUEST] = false;
    if (tActorCommand::IsAnimStateFinishing(actor, ANIM_INTERACTION)) return STATE_IDLE;
    command->RequestAnimState(ANIM_INTERACTION);
    return STATE_INTERACTION;
}

int32_t cNPCAIDivaLogic::RunDead(cGameActor* actor, tActorCommand* command) {
    (void)actor;
    // Forced on the entering frame alone, so that later frames do not start the death over.
    command->RequestAnimState(ANIM_DEATH).mForce = mStateInfo != nullptr && mStateInfo->mStateChanged;
    return STATE_DEAD;
}

void cNPCAIDivaLogic::PostExecute(cGameActor* actor, int32_t state) {
    (void)state;
    BossUtilClearPendingHit(actor);
}

// ---- The mechanics ----

int32_t cNPCAIMechanicLogic::RunState(int32_t state, cGameActor* actor, tActorCommand* command) {
    if (mStateInfo == nullptr || actor == nullptr) return state;
    const bool entered = mStateInfo->mStateChanged;
    if (!entered) {
        const cHumanStatusInfo& status = actor->GetStatusInfo();
        tStateChoice choice{STATE_IDLE, 1};
        if (status.mDead) choice.Offer(STATE_DEAD, 4);
        // The 2 beats idle's 1 but not death's 4, so a hit that kills leads to the death state and
        // not to a reaction.
        if (state == STATE_REACT_TO_HIT || status.mPendingHit) choice.Offer(STATE_REACT_TO_HIT, 2);
        if (choice.mState != state) return choice.mState;
    }
    switch (state) {
        case STATE_IDLE: command->RequestAnimState(ANIM_CASUAL_IDLE); return STATE_IDLE;
        case STATE_DEAD: command->RequestAnimState(ANIM_DEATH).mForce = entered; return STATE_DEAD;
        case STATE_REACT_TO_HIT: return RunReactToHit(actor, command);
        default: return state;
    }
}

void cNPCAIMechanicLogic::PostExecute(cGameActor* actor, int32_t state) {
    (void)state;
    BossUtilClearPendingHit(actor);
}

// The recovery logic's frame.
#include "source/common/ai/playerai/playerairecoverylogic.h"

#include "source/common/assets/gameactors/gameactor.h"

cPlayerAIRecoveryLogic::cPlayerAIRecoveryLogic(cScene* scene, int32_t id)
    : cPlayerAIStandInLogic(scene, id), mOnFoot(tAILogicContext{scene, nullptr}) {}

void cPlayerAIRecoveryLogic::SetSender(tAILogicContext::tSend send) {
    mContext.mSend = send;
    mOnFoot.SetSender(send);
}

bool cPlayerAIRecoveryLogic::Step(cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr || command == nullptr) return false;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    const int32_t state = status.GetCurrentAnimState();
    bool wrote = WriteOngoingHitReaction(status, *command);
    if (!wrote && (state == STATE_IN_AIR_HIT || state == STATE_IN_AIR_FALL)) {
        // The reaction under way goes on with the block as the frame's reset left it.
        command->mType = GOAL_HITREACTION;
        wrote = true;
    }
    // A pending knock-down plays at once; in the down and get-up states the frame stays as it was.
    if (status.mPendingHit && status.mRequestedReaction == KIND_THROWN_OFF && mOnFoot.Execute(actor, command) &&
        !status.IsInAnimStateSet156())
        wrote = true;
    return wrote;
}

// The stand-in NPC logics: the recording, the scripted answers, and the default logic's own step.
#include "source/common/ai/npcai/assignments/npcaistandinlogics.h"

#include "source/common/assets/gameactors/gameactor.h"

cNPCAIStandInLogic::cNPCAIStandInLogic(cScene* scene, int32_t id)
    : cAILogic({scene, nullptr}), mId(id), mBuildStamp(++sStamp) {}

bool cNPCAIStandInLogic::Execute(cGameActor* actor, tActorCommand* command) {
    ++mExecuteCount;
    mLastActor = actor;
    if (!mScripted) return Step(actor, command);
    if (mScriptedAnswer && command != nullptr) command->mType = mScriptedGoal;
    return mScriptedAnswer;
}

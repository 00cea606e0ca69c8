// The stand-in NPC logics: the recording, the scripted answers, and the default and survivor logics'
// own steps.
#include "source/common/ai/npcai/assignments/npcaistandinlogics.h"

#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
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

bool cNPCAIDefaultLogic::Step(cGameActor* actor, tActorCommand* command) {
    return mOnFoot.Execute(actor, command);
}

bool cNPCAISurvivorLogic::Step(cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr) return false;
    if (mOnFoot.Execute(actor, command)) return true;
    cNPCItem* definition = actor->GetCharacterDefinition();
    cSurvivorItem* survivor =
        definition != nullptr ? static_cast<cSurvivorItem*>(definition->AnswerQuery(ITEM_QUERY_SURVIVOR)) : nullptr;
    return survivor != nullptr && survivor->RunBehaviours(actor, command, this);
}

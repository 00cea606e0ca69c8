#include "source/common/ai/npcai/assignments/npcaimilitialogic.h"

#include <cmath>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/ai/npcai/assignments/npcaipostmanlogic.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/util/npcaiweaponutil.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

cNPCAIMilitiaStateData* cNPCAIMilitiaLogic::Block() const {
    return mStateInfo != nullptr ? static_cast<cNPCAIMilitiaStateData*>(mStateInfo->GetKindBlock(KIND)) : nullptr;
}

int32_t cNPCAIMilitiaLogic::ScoreDead(const cGameActor* boss) { return cNPCAIPostmanLogic::ScoreDead(boss); }

int32_t cNPCAIMilitiaLogic::RunState(int32_t state, cGameActor* actor, tActorCommand* command) {
    if (state == STATE_DEAD) return RunDead(actor, command);
    return state;
}

COORD3 cNPCAIMilitiaLogic::DropPoint(const cGameActor& boss, const cNPCAIMilitiaStateData* block) {
    if (block != nullptr && block->mChosenNode >= 0 && block->mChosenNode < block->mNodeCount &&
        block->mChosenNode < cNPCAIMilitiaStateData::MAX_NODES && !block->mNodeFlag)
        return block->mNodePositions[block->mChosenNode];
    const float heading = boss.GetHeading();
    const COORD3 at = boss.GetPosition();
    return COORD3(at.x + DROP_AHEAD * std::sin(heading), at.y + DROP_RAISE, at.z + DROP_AHEAD * std::cos(heading));
}

int32_t cNPCAIMilitiaLogic::RunDead(cGameActor* boss, tActorCommand* command) {
    if (boss == nullptr || mStateInfo == nullptr) return STATE_DEAD;
    cNPCAIMilitiaStateData* block = Block();
    const bool first = mStateInfo->mStateChanged;
    const bool nodeChosen = block != nullptr && block->mChosenNode >= 0;
    if (first) {
        cDynamicProp* held = boss->GetStatusInfo().GetHeldObject();
        cDynamicProp* drop = mStateInfo->mChosenVariant == 1 && held != nullptr
                                 ? held
                                 : (block != nullptr ? block->mWeapon.Get() : nullptr);
        NPCWeaponUtilSetHeldProp(boss, nullptr, drop);
        // Once, on the frame he dies: the cue would otherwise start again every frame he lies there.
        if (nodeChosen) cAudioManager::Instance().PostByName(BATTLE_END_CUE);
    }
    if (boss->HasActiveAnimEvent(EVENT_DROP_RIFLE)) {
        if (cDynamicProp* held = boss->GetStatusInfo().GetHeldObject()) {
            NPCWeaponUtilSetHeldProp(boss, nullptr, held);
            cScene* scene = GetScene();
            cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
            cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
            // The rifle is one prop for every machine: the host or an offline game makes it.
            if (environment != nullptr && IsHostOrOffline()) {
                tPropSpawnRequest request;
                request.Set(DROPPED_RIFLE, DropPoint(*boss, block), 0, DROP_ITEM_TYPE);
                if (environment->RequestSpawnProp(request, SOURCE_FILE, __LINE__) == -1)
                    dbLog("[BOSS] Militia: \"%s\" could not be made\n", DROPPED_RIFLE);
            }
        }
    }
    if (command != nullptr) command->RequestAnimState(ANIM_DEAD).mForce = first;
    return STATE_DEAD;
}

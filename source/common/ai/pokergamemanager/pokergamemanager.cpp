// The poker game manager's drive of the table's win-percentage estimate and its announcement.
#include "source/common/ai/pokergamemanager/pokergamemanager.h"

#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

void cPokerGameManager::Update(float /*elapsed*/) { DriveWinPercentages(); }

void cPokerGameManager::DriveWinPercentages() {
    const int32_t state = mTableGame.GetWinPercentState().mRequestState;
    if (state != tPokerWinPercentState::STATE_REQUESTED && state != tPokerWinPercentState::STATE_RUNNING) return;
    if (!UpdateWinPercentages(mTableGame)) return;
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr) return;
    cPokerWinPercentBroadcastEvent event;
    event.Set(mTableGame.GetWinPercentState().mShares);
    broadcasts->Broadcast(event, "pokergamemanager", __LINE__);
}

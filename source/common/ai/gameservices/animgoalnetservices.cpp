// The actors' received animation goal records, read against the game scene's actor manager.
#include "source/common/ai/gameservices/animgoalnetservices.h"

#include "library/systemlib/common/debug.h"
#include "source/common/ai/onlineai/onlineai.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

// Routes one received animation goal unit to the actor it names. The unit must be exactly
// ANIM_GOAL_UNIT bytes; byte 0 gives the sender kind and byte 1 the index, which selects a player
// or an NPC from the game scene's actor manager. What follows the header is handed to that actor,
// whose answer becomes the result. Installing registers this function as the session's receiver,
// and removing registers null.
bool ReceiveGameAnimGoal(const uint8_t* unit, int32_t length, int32_t senderUser) {
    if (unit == nullptr || length != cOnlineAI::ANIM_GOAL_UNIT) {
        dbPrintf("animation goal: a unit of %d bytes dropped\n", length);
        return false;
    }
    cGame* game = cGame::Instance();
    cScene* scene = game != nullptr ? game->GetGameScene() : nullptr;
    cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    // Without a game, a game scene or an actor manager the unit is refused with no log line.
    if (actors == nullptr) return false;
    const int32_t kind = unit[0];
    const int32_t index = unit[1];
    cHumanActor* actor = nullptr;
    // The index comes from an unsigned byte, so only its upper bound needs a test.
    if (kind == cOnlineAI::ANIM_GOAL_SENDER_PLAYER && index < MAX_USER_PLAYERS)
        actor = actors->GetPlayer(index);
    else if (kind == cOnlineAI::ANIM_GOAL_SENDER_NPC && index < NUM_NPC_SLOTS)
        actor = actors->GetNPC(index);
    if (actor == nullptr) {
        dbPrintf("animation goal: a unit for sender kind %d index %d dropped\n", kind, index);
        return false;
    }
    return actor->StoreReceivedGoal(unit + cOnlineAI::ANIM_GOAL_HEADER, length - cOnlineAI::ANIM_GOAL_HEADER,
                                    senderUser);
}

void InstallAnimGoalNetServices() { SetAnimGoalReceiver(ReceiveGameAnimGoal); }
void RemoveAnimGoalNetServices() { SetAnimGoalReceiver(nullptr); }

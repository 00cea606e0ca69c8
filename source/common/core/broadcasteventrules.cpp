// The sending rules and setters of broadcast events that consult the scene and its managers. They
// live apart from the event readers, which stand alone wherever bytes from a peer are parsed.
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

void cZombieExplodeLimbsBroadcastEvent::Set(cScene* scene, int32_t attackType, float hitMagnitude,
                                            const COORD3& direction, int32_t limbs, cZombieInfo* zombie,
                                            cGameActor* actor, cDynamicProp* prop) {
    mFlags[0] = mFlags[1] = false;
    mAttackType = attackType;
    mHitMagnitude = hitMagnitude;
    mSliceTravelDir = direction;
    mLimbsToExplode = limbs;
    mZombie = zombie;
    mActor = actor;
    mProp = prop;
    mPlayerId = scene ? scene->GetLocalUserPlayer() : EVENT_PLAYER_NONE;
    mRandomizerSeed = static_cast<int32_t>(GetRandState(0));
}

bool HasMinigameManagers(cScene* scene) { return scene && scene->GetAIManager(); }

// The running minigame's state; -1 while none runs.
int32_t GetArenaMinigameState(cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    const int32_t type = minigames != nullptr ? minigames->GetCurrentMiniGame() : cMiniGameManager::MINIGAME_NONE;
    return type != cMiniGameManager::MINIGAME_NONE ? minigames->GetMiniGameByType(type)->GetState() : -1;
}

void cPlayerHealthChangeBroadcastEvent::Set(cGameActor* actor, float health) {
    mActor = actor;
    mAction = 0;
    mCurrentHealth = health;
    mFlag = false;
    if (GetArenaMinigameState(actor != nullptr ? actor->GetGameScene() : nullptr) != -1)
        mRoutingMode = BROADCAST_SKIP_COMPLETELY;
}

// In the chainsaw-bike game (the lawnmower or its bike tutorial) a sliced zombie also goes to the peers
// as a bladcycle kill (the attacker's index and the victim's), and the damage itself stays here.
bool SendSlicedZombieAsBladcycleKill(cScene* scene, cZombieTakingDamageBroadcastEvent& event) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    const int32_t type = minigames != nullptr ? minigames->GetCurrentMiniGame() : cMiniGameManager::MINIGAME_NONE;
    const bool bikeGame = type == cMiniGameManager::MINIGAME_LAWNMOWER || type == cMiniGameManager::MINIGAME_BIKETUTORIAL;
    const bool sliced = (event.mPackedDataU64 & cZombieTakingDamageBroadcastEvent::BIT_SLICED) != 0;
    if (!bikeGame || !sliced || ai->GetBroadcastManager() == nullptr) return true;
    const cZombieTakingDamageBroadcastEvent::tPacked packed = event.Unpack();
    cZombieKilledByBladcycleBroadcastEvent killed;
    killed.mPlayerIndex = packed.mAttackerIndex;
    killed.mZombieIndex = packed.mZombieIndex;
    killed.mRoutingMode = BROADCAST_NET_ONLY;
    ai->GetBroadcastManager()->Broadcast(killed, __FILE__, __LINE__);
    event.mRoutingMode = BROADCAST_LOCAL_ONLY;
    return true;
}

// The sending rules and setters of broadcast events that consult the scene and its managers. They
// live apart from the event readers, which stand alone wherever bytes from a peer are parsed.
#include "library/systemlib/common/timer.h"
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

// The minigames' own rules keep each minigame's state; until they are built no minigame reports one.
int32_t GetArenaMinigameState(cScene*) { return -1; }

// The battle manager: the boss battles, and the battle a starting level waits for.
#pragma once

#include "source/common/ai/placeholdermanager.h"

class cGameActor;

// A battle waiting to start: ready once both of its flags are set.
struct tPendingBattle {
    bool mReady[2] = {};
};

class cBattleManager : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;

    const tPendingBattle* GetPendingBattle() const { return mHasPendingBattle ? &mPendingBattle : nullptr; }

    // Whether the current battle takes an actor of that name; without a battle every name is taken.
    virtual bool AcceptsActorName(const char* name) const {
        (void)name;
        return true;
    }
    // The actor the current battle spawned under that name, or null.
    virtual cGameActor* FindSpawnedActor(const char* name) const {
        (void)name;
        return nullptr;
    }

    bool mHasPendingBattle = false;
    tPendingBattle mPendingBattle;
};

// The battle manager: the boss battles, and the battle a starting level waits for.
#pragma once

#include "source/common/ai/placeholdermanager.h"

// A battle waiting to start: ready once both of its flags are set.
struct tPendingBattle {
    bool mReady[2] = {};
};

class cBattleManager : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;

    const tPendingBattle* GetPendingBattle() const { return mHasPendingBattle ? &mPendingBattle : nullptr; }

    bool mHasPendingBattle = false;
    tPendingBattle mPendingBattle;
};

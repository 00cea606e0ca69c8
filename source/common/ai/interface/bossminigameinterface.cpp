#include "source/common/ai/interface/bossminigameinterface.h"

#include <cmath>

void cBossMinigameInterface::Update(float dt) {
    cPlayerInterfaceObject::Update(dt);
    if (!mRunning || !std::isfinite(dt) || dt <= 0.0f || mTimeLeft >= NO_TIME_LIMIT) return;
    mTimeLeft = mTimeLeft > dt ? mTimeLeft - dt : 0.0f;
}

void cBossMinigameInterface::Start(cGameActor* player, int32_t wiggles, float time) {
    mPlayer = tActorHandle::Of(player);
    mWiggles = wiggles;
    mTimeLeft = time;
    mRunning = true;
}

void cBossMinigameInterface::Reset() {
    mPlayer.Clear();
    mWiggles = 0;
    mTimeLeft = NO_TIME_LIMIT;
    mRunning = false;
}

void cBossMinigameInterface::Stop() { mRunning = false; }

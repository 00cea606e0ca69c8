// The button minigame driver of the boss battles, one of the scene's player-interface objects: the
// boss minigame's apply starts it for a player with a wiggle count and a time, resets it or stops it.
// What the player presses and how the time runs out are the button minigames' own; here it keeps what
// it was given and counts its time down while it runs.
#pragma once

#include <cstdint>

#include "source/common/ai/playerinterface.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"

class cGameActor;

constexpr int32_t BOSS_MINIGAME_OBJECT_INDEX = 10;

class cBossMinigameInterface : public cPlayerInterfaceObject {
public:
    static constexpr float NO_TIME_LIMIT = 1.0e20f;
    cBossMinigameInterface() : cPlayerInterfaceObject(BOSS_MINIGAME_OBJECT_INDEX) {}

    void Update(float dt) override;
    void Start(cGameActor* player, int32_t wiggles, float time);
    // No player and no time limit, not running.
    void Reset();
    void Stop();

    bool IsRunning() const { return mRunning; }
    cGameActor* GetPlayer() const { return mPlayer.Get(); }
    int32_t GetWiggles() const { return mWiggles; }
    // The seconds left while it runs, else 0.
    float GetTimeLeft() const { return mRunning ? mTimeLeft : 0.0f; }

private:
    tActorHandle mPlayer;
    int32_t mWiggles = 0;
    float mTimeLeft = NO_TIME_LIMIT;
    bool mRunning = false;
};

// The stick-wiggle games of the scene's interface objects: the boss grab (a boss holds a player, who
// wiggles the stick a given number of times within a time) and the blob game (a grabbing blob, 25
// wiggles in 3 seconds). Both report their progress to the HUD as AV event 118 and end with exactly
// one of a success and a fail byte set, which the player AI and the boss logics read.
#pragma once

#include <cstdint>

#include "source/common/ai/interface/buttongame.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"

constexpr int32_t BOSS_MINIGAME_OBJECT_INDEX = 10;
constexpr int32_t BLOB_WIGGLE_OBJECT_INDEX = 12;

// What the two games share: the actor, the times, the count and the bytes.
class cWiggleGameInterface : public cButtonGameInterface {
public:
    enum eHudState : int32_t { HUD_STARTED = 0, HUD_RUNNING = 1, HUD_SUCCEEDED = 2, HUD_FAILED = 3, HUD_ENDED = 4 };

    using cButtonGameInterface::cButtonGameInterface;

    cGameActor* GetActor() const { return mActor.Get(); }
    // The HUD's reads: the wiggles still needed and the fraction of the time left.
    int32_t GetWigglesLeft() const {
        return mWigglesRequired > mWiggles.mCounted ? mWigglesRequired - mWiggles.mCounted : 0;
    }
    float GetTimeLeftFraction() const { return mTotalTime > 0.0f ? mTimeLeft / mTotalTime : 0.0f; }

    float mTimeLeft = 0.0f;
    float mTotalTime = 0.0f;
    // -1: no count, the grab ends only from outside.
    int32_t mWigglesRequired = 0;
    tWiggleState mWiggles;
    bool mSuccess = false;
    bool mFail = false;

protected:
    // Keeps a live player actor with its stick sample at (1, 0), the count and the time; false (and
    // nothing changed) for a missing, dead or non-player actor.
    bool Begin(cGameActor* actor, int32_t wiggles, float seconds);
    void PostHud(int32_t state);
    void ClearGame();

    tActorHandle mActor;
};

class cBossMinigameInterface : public cWiggleGameInterface, public cButtonMiniGame {
public:
    static constexpr float NO_TIME_LIMIT = 1.0e20f;
    explicit cBossMinigameInterface(cScene* scene = nullptr) : cWiggleGameInterface(scene, BOSS_MINIGAME_OBJECT_INDEX) {}
    ~cBossMinigameInterface() override { if (mReadsOf >= 0) TakeOutButtonMiniGame(mReadsOf, this); }

    void Start(cGameActor* player, int32_t wiggles, float time);
    // The grab without wiggling: no player, no count, no time limit.
    void ResetUnlimited();
    // Sets exactly one of the success and fail bytes (when it ran) and zeroes the counters.
    void End();
    int32_t Reset() override;
    void Update(float dt) override;

    // Started and not ended, with its actor.
    bool IsRunning() const { return mRunning && mActor.Get() != nullptr; }
    cGameActor* GetPlayer() const { return GetActor(); }
    int32_t GetWiggles() const { return mWigglesRequired; }
    float GetTimeLeft() const { return mTimeLeft; }

    // The player logic's reads: the stages are the success and fail bytes, the result the count asked.
    float GetCountdown() const override { return mTimeLeft; }
    int32_t GetPhase() const override { return 0; }
    bool IsStarted() const override { return mSuccess; }
    bool IsSecondStage() const override { return mFail; }
    int32_t GetResult() const override { return mWigglesRequired; }

protected:
    // The battle manager's time left of the running game, which the looters read.
    virtual void WriteBattleTimeLeft(float seconds);

private:
    bool mRunning = false;
    int32_t mReadsOf = -1;
};

class cBlobWiggleGameInterface : public cWiggleGameInterface {
public:
    static constexpr int32_t WIGGLES = 25;
    static constexpr float GAME_TIME = 3.0f;
    explicit cBlobWiggleGameInterface(cScene* scene = nullptr) : cWiggleGameInterface(scene, BLOB_WIGGLE_OBJECT_INDEX) {}

    void Start(cGameActor* actor);
    int32_t Reset() override;
    void Update(float dt) override;
    bool IsRunning() const { return mTimeLeft > 0.0f; }
};

// The sequencer: the timed steps of the game-show presentations, advanced by the AV manager each
// frame while it is not idle.
#pragma once

#include <cstdint>

class cAVManager;

class cSequencer {
public:
    static constexpr int32_t STATE_IDLE = 2;
    static constexpr float MIN_STEP_SECONDS = 0.001f;

    explicit cSequencer(cAVManager* manager) : mManager(manager) {}
    // Back to idle with every time, counter and flag cleared.
    void Reset();
    // One frame: a running sequencer advances by at least a millisecond, even on a frame of no time.
    void Update(float dt);
    void Start(int32_t state);

    int32_t GetState() const { return mState; }
    float GetTotalTime() const { return mTotalTime; }
    float GetStepTimer() const { return mStepTimer; }
    float GetTimeAtStep() const { return mTimeAtStep; }
    int32_t GetStepCursor() const { return mStepCursor; }
    cAVManager* GetManager() const { return mManager; }

private:
    // The presentations' step functions; their steps belong to the game-show screens.
    void RunStep(int32_t state);

    cAVManager* mManager;
    int32_t mState = STATE_IDLE;
    float mTotalTime = 0.0f;
    float mStepTimer = 0.0f;
    float mTimeAtStep = 0.0f;
    int32_t mStepCursor = 0;
    int32_t mCounters[2] = {};
    bool mFlags[2] = {};
};

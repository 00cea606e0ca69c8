// The sequencer's frame step.
#include "source/common/ai/avmanager/sequencer.h"

#include <algorithm>

void cSequencer::Reset() {
    mState = STATE_IDLE;
    mTotalTime = 0.0f;
    mStepTimer = 0.0f;
    mTimeAtStep = 0.0f;
    mStepCursor = 0;
    mCounters[0] = mCounters[1] = 0;
    mFlags[0] = mFlags[1] = false;
}

void cSequencer::Start(int32_t state) {
    Reset();
    mState = state;
}

void cSequencer::Update(float dt) {
    if (mState == STATE_IDLE) return;
    const float step = std::max(dt, MIN_STEP_SECONDS);
    mTotalTime += step;
    mStepTimer += step;
    mStepCursor = 0;
    RunStep(mState);
    mTimeAtStep = mTotalTime;
}

void cSequencer::RunStep(int32_t) {}

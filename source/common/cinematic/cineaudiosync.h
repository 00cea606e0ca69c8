// The cinematic clock's audio synchronisation: while a cinematic's sound stream plays, a small
// controller keeps the cinematic time on the stream's own playing position, so the animations do not
// drift from the dialogue and music.
#pragma once

#include <cstdint>

#include "library/audiolib/common/audiorequesttracker.h"

// The values one correction runs with, built afresh every frame.
struct tCineAudioSyncParams {
    static constexpr int32_t MODE_FOLLOW_STREAM = 1;
    static constexpr int32_t MODE_CONTROLLER = 2;

    float mClockTime = 0.0f;
    int32_t mMode = MODE_CONTROLLER;
    float mPGain = 0.025f;
    float mIGain = 0.005f;
    float mDGain = 0.0001f;
    float mUpperTolerance = 0.015f;
    float mLowerTolerance = 0.005f;

    // The clock time with the global mode and the gains above.
    static tCineAudioSyncParams ForTime(float clockTime);
};

// The global tuning of the synchronisation: the mode (2, the controller) and the stream start flag.
// A critical hardware error of the audio engine turns both off, so cinematics run on the counter.
struct tCineAudioSyncTuning {
    int32_t mMode = tCineAudioSyncParams::MODE_CONTROLLER;
    bool mStartStream = true;
};
extern tCineAudioSyncTuning gCineAudioSyncTuning;
// What the audio engine calls when it reports a critical audio hardware error.
void OnCriticalAudioHardwareError();

class cCineAudioSync {
public:
    // One step of the audio thread: the controller's dead band is widened by it on both sides.
    static constexpr float AUDIO_STEP = 1.0f / 150.0f;
    // Errors above this are not smoothed: the clock jumps onto the stream.
    static constexpr float JUMP_LIMIT = 1.0f;
    // A stream open but not ready this long after cinematic time 0 is taken as failed.
    static constexpr float READY_TIMEOUT = 5.0f;
    // mAudioFlags bits.
    static constexpr uint32_t FLAG_DO_NOT_CORRECT = 0x1;
    static constexpr uint32_t FLAG_NON_EXCLUSIVE = 0x2;
    static constexpr float SKIP_FADE_SECONDS = 0.5f;

    // The tracker the clock follows: the sync's own unless a test puts another in.
    void SetTracker(cAudioRequestTracker* tracker) { mTracker = tracker != nullptr ? tracker : &mOwnTracker; }
    cAudioRequestTracker& GetTracker() { return *mTracker; }

    // Only when no stream is open; a non-exclusive cinematic's stream gets bit 1. The tracker posts the
    // request, held paused until its stream is ready while the global stream start flag is set.
    void StartAudioStream(cAudioMessage& request, uint32_t flags, bool exclusiveCinematic);
    bool IsAudioStreamActive() const { return mTracker->GetRequestId() != cAudioRequestTracker::NO_REQUEST; }
    // The corrected time, 0 while the stream is not ready, or the clock time unchanged when nothing is
    // corrected. A stream still not ready five seconds (on the counter) after it was first found not
    // ready is given up (logged once) and the clock runs on.
    float Correct(const tCineAudioSyncParams& params);
    // At the cinematic's end: the stream stops (fading on a skip unless it is a non-exclusive
    // cinematic's) and the controller starts afresh.
    void EndStream(bool skipping);
    void Pause() {
        if (IsAudioStreamActive()) mTracker->Pause();
    }
    void Resume() {
        if (IsAudioStreamActive()) mTracker->Resume();
    }
    void ResetController();

    // The six counters the last correction set, in milliseconds (P, I, D and MV in seconds × 1000).
    struct tCounters {
        float mAbsoluteLatency = 0.0f;
        float mCorrectedLatency = 0.0f;
        float mP = 0.0f;
        float mI = 0.0f;
        float mD = 0.0f;
        float mManipulatedValue = 0.0f;
    };
    const tCounters& GetCounters() const { return mCounters; }

    float mOffset = 0.0f;
    float mLastError = 0.0f;
    float mStartedAt = 0.0f;
    float mIntegral = 0.0f;
    uint32_t mAudioFlags = 0;

private:
    float ControllerStep(const tCineAudioSyncParams& params, float streamTime);
    void PublishCounters();

    bool mWaiting = false;
    int64_t mWaitStart = 0;  // counter value of the first not-ready frame
    cAudioRequestTracker mOwnTracker;
    cAudioRequestTracker* mTracker = &mOwnTracker;
    tCounters mCounters;
};

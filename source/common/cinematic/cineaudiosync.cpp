// The cinematic clock's audio synchronisation: the correction of the counter clock towards the stream.
#include "source/common/cinematic/cineaudiosync.h"

#include <cmath>

#include "library/systemlib/common/chartz.h"
#include "library/systemlib/common/debug.h"
#include "platform/kernel/kernel.h"

// Keeps a cinematic's counter clock in step with its audio stream. StartAudioStream hands the
// request to the tracker, Correct turns each clock time into the time to use, and EndStream stops
// the stream and clears the state. The offset, last error, start time and integral carry over from
// one Correct to the next, so the calls have to come in clock order. The global tuning is read
// when parameters are built or a stream is started.
tCineAudioSyncTuning gCineAudioSyncTuning;

// Affects parameters built and streams started from now on; a stream that is already running is
// not stopped here.
void OnCriticalAudioHardwareError() {
    gCineAudioSyncTuning.mMode = 0;
    gCineAudioSyncTuning.mStartStream = false;
}

// Only the time and the mode are set; the tolerances and gains keep the defaults of the struct.
tCineAudioSyncParams tCineAudioSyncParams::ForTime(float clockTime) {
    tCineAudioSyncParams params;
    params.mClockTime = clockTime;
    params.mMode = gCineAudioSyncTuning.mMode;
    return params;
}

void cCineAudioSync::StartAudioStream(cAudioMessage& request, uint32_t flags, bool exclusiveCinematic) {
    // A second start is ignored while a stream is active, so the running stream keeps its flags.
    if (IsAudioStreamActive()) return;
    if (!exclusiveCinematic) flags |= FLAG_NON_EXCLUSIVE;
    mAudioFlags = flags;
    mWaiting = false;
    mTracker->StartTracking(request, gCineAudioSyncTuning.mStartStream ? cAudioRequestTracker::WAIT_FOR_READY : 0u);
}

void cCineAudioSync::ResetController() {
    mOffset = 0.0f;
    mLastError = 0.0f;
    mStartedAt = 0.0f;
    mIntegral = 0.0f;
}

float cCineAudioSync::Correct(const tCineAudioSyncParams& params) {
    const float clock = params.mClockTime;
    if (!IsAudioStreamActive() || (mAudioFlags & FLAG_DO_NOT_CORRECT) != 0) return clock;
    if (!mTracker->IsReady()) {
        // Held at 0 while the stream readies; one that never does (no device, a missing asset) must not
        // hold the cinematic, and the game with it, for ever.
        const int64_t now = kernel::ReadPerformanceCounter();
        // The wait is timed by the performance counter because the cinematic's own time is held at
        // 0 meanwhile.
        if (!mWaiting) {
            mWaiting = true;
            mWaitStart = now;
        }
        const int64_t frequency = kernel::GetPerformanceFrequency();
        const double waited =
            frequency > 0 ? static_cast<double>(now - mWaitStart) / static_cast<double>(frequency) : 0.0;
        if (waited < READY_TIMEOUT) return 0.0f;
        if (!gFinal)
            dbLog("[CINEMATIC] The cinematic's stream was not ready after %.0f seconds; the clock runs on\n",
                  static_cast<double>(READY_TIMEOUT));
        mTracker->StopTracking();
        mWaiting = false;
        ResetController();
        return clock;
    }
    mWaiting = false;
    const float stream = mTracker->GetPlaybackTime();
    if (stream < 0.0f) {
        mTracker->StopTracking();
        ResetController();
        return clock;
    }
    // Both modes may change the offset, and the absolute latency below is measured against the one
    // in force before this step.
    const float oldOffset = mOffset;
    float result = clock;
    // Cleared first, so that a step in which the controller does not act publishes zeros instead
    // of old values.
    mCounters.mP = mCounters.mI = mCounters.mD = mCounters.mManipulatedValue = 0.0f;
    if (params.mMode == tCineAudioSyncParams::MODE_FOLLOW_STREAM) {
        // With the clock at 5.2 and the stream at 5.0 the offset becomes 0.2, so a later
        // controller step starts without an error.
        mOffset = clock - stream;
        result = stream;
    } else if (params.mMode == tCineAudioSyncParams::MODE_CONTROLLER) {
        result = ControllerStep(params, stream);
    }
    if (result < 0.0f) result = 0.0f;
    mCounters.mAbsoluteLatency = (clock - oldOffset - stream) * 1000.0f;
    mCounters.mCorrectedLatency = (result - stream) * 1000.0f;
    PublishCounters();
    return result;
}

float cCineAudioSync::ControllerStep(const tCineAudioSyncParams& params, float stream) {
    const float clock = params.mClockTime;
    const float upper = params.mUpperTolerance + AUDIO_STEP;
    const float lower = params.mLowerTolerance + AUDIO_STEP;
    const float error = clock - stream - mOffset;
    // The part of the error outside the band: with both limits at 0.05, an error of 0.08 gives
    // 0.03 and one of -0.08 gives -0.03. Inside the band the sign is reversed, which lets the next
    // D term see the full change of the error.
    const float banded = error > 0.0f ? error - upper : error + lower;
    if (stream == 0.0f) {
        mLastError = mStartedAt = mIntegral = 0.0f;
        return 0.0f;
    }
    // Inside the band the offset is kept, so corrections made so far remain and only the
    // controller's history is cleared.
    if (stream < 0.0f || (error >= -lower && error <= upper)) {
        mLastError = banded;
        mStartedAt = 0.0f;
        mIntegral = 0.0f;
        return clock - mOffset;
    }
    // Too far off to steer: the offset takes up the whole difference at once. With the clock at 12
    // and the stream at 9 it becomes 3 and the result is 9.
    if (std::fabs(error) > JUMP_LIMIT) {
        mOffset = clock - stream;
        mLastError = mStartedAt = mIntegral = 0.0f;
        return stream;
    }
    const float p = params.mPGain * banded;
    const float i = params.mIGain * mIntegral;
    const float d = params.mDGain * (banded - mLastError);
    const float m = p + i + d;
    // The offset accumulates the steps. A clock ahead of the stream gives a positive error, raises
    // the offset and so lowers the returned time.
    mOffset += m;
    mLastError = banded;
    // The integral starts with the step after the first one outside the band.
    if (mStartedAt == 0.0f)
        mStartedAt = clock;
    else
        mIntegral += banded;
    mCounters.mP = p * 1000.0f;
    mCounters.mI = i * 1000.0f;
    mCounters.mD = d * 1000.0f;
    mCounters.mManipulatedValue = m * 1000.0f;
    return clock - mOffset;
}

void cCineAudioSync::PublishCounters() {
    // Registered on first use and kept: the charts keep their counters for the program's life.
    static cChartzCounter* counters[6] = {};
    static constexpr const char* NAMES[6] = {"Cine.Audio Abs Latency (ms)", "Cine.Audio Cor Latency (ms)",
                                             "Cine.Audio P-gain (ms)",      "Cine.Audio I-gain (ms)",
                                             "Cine.Audio D-gain (ms)",      "Cine.Audio MV (ms)"};
    if (gChartzManager.mCounters == nullptr) return;
    // Has to stay in the order of NAMES, since both are read with the same index.
    const float values[6] = {
        mCounters.mAbsoluteLatency, mCounters.mCorrectedLatency, mCounters.mP, mCounters.mI, mCounters.mD,
        mCounters.mManipulatedValue};
    for (int32_t i = 0; i < 6; ++i) {
        if (counters[i] == nullptr)
            counters[i] = cChartzManager::GetCounter(NAMES[i], cChartzManager::GetFrameTracker("submit"));
        if (counters[i] != nullptr) counters[i]->Add(values[i]);
    }
}

void cCineAudioSync::EndStream(bool skipping) {
    if (IsAudioStreamActive()) {
        // Only skipping an exclusive cinematic fades the sound out; otherwise the stream stops
        // with a fade time of 0.
        const bool fade = skipping && (mAudioFlags & FLAG_NON_EXCLUSIVE) == 0;
        mTracker->Stop(fade ? SKIP_FADE_SECONDS : 0.0f);
        mTracker->StopTracking();
    }
    mWaiting = false;
    ResetController();
}

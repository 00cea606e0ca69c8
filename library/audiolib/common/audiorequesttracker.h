// A request followed closely by game code (the cinematic keeps its pictures on its soundtrack): the
// tracker posts the play itself, learns the request id, can hold a streamed sound paused until it has
// buffered enough to start, reads its playback time, pauses, resumes and stops it, and hears when it
// finishes or fails. It reaches the audio thread only through messages; the time and status queries are
// answered at once on the caller's thread from the store's tracking records.
#pragma once

#include <cstdint>

#include "library/audiolib/common/audiomessage.h"
#include "library/audiolib/common/audiomessagehandler.h"

class cAudioRequestTracker : public cAudioMessageHandler {
public:
    static constexpr int32_t NO_REQUEST = -1;
    static constexpr int64_t NO_TIME = -1;
    // The request starts paused and is resumed once the store reports it ready to play.
    static constexpr uint32_t WAIT_FOR_READY = 0x1;

    cAudioRequestTracker() = default;
    ~cAudioRequestTracker() override;

    // Posts the play message (with this tracker as its listener) and follows its request.
    virtual void StartTracking(cAudioMessage& message, uint32_t flags);
    virtual bool IsReady();
    // Seconds; -1 when not tracking, 0 while the audio thread does not run.
    virtual float GetPlaybackTime();
    int64_t GetStartTime() const { return mStartTime; }
    // The counter value at which the last playback time was read.
    virtual int64_t GetSampleCounter() const { return mSampleCounter; }
    virtual void Pause();
    virtual void Resume();
    // Stops the request (fading when ready and asked to) and the tracking.
    virtual void Stop(float fadeOutTime);
    virtual void StopTracking();
    // The finished and failed notices of the request followed.
    void HandleMessage(cAudioMessage& message) override;

    int32_t GetRequestId() const { return mReqID; }

protected:
    int32_t mReqID = NO_REQUEST;
    uint32_t mTrackFlags = 0;
    int64_t mStartTime = NO_TIME;
    bool mReady = false;
    int64_t mSampleCounter = 0;

private:
    // A request control (259 or 260) or a stop with the tracked id.
    void PostControl(uint32_t kind);
    bool mRegistered = false;
};

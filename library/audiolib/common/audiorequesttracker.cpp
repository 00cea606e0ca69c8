// The request tracker: one request followed through the engine's messages.
#include "library/audiolib/common/audiorequesttracker.h"

#include "library/audiolib/common/audioengine.h"
#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "platform/kernel/kernel.h"

namespace {
constexpr int32_t AUDIO_THREAD_RUNNING = 1;
}  // namespace

cAudioRequestTracker::~cAudioRequestTracker() {
    // Called from the destructor, this runs this class's own version even for a derived tracker.
    // It returns early when no request is followed, so a registration left over from a failed
    // start is undone by the check below it.
    StopTracking();
    if (mRegistered) {
        if (cAudioEngine* engine = cAudioEngine::Instance()) engine->UnregisterHandler(this);
        mRegistered = false;
    }
}

void cAudioRequestTracker::StartTracking(cAudioMessage& message, uint32_t flags) {
    cAudioEngine* engine = cAudioEngine::Instance();
    // Starting again while a request is live does not stop that sound: its id is forgotten and the
    // registration is kept. When its notice arrives later, HandleMessage finds a different id and
    // only logs it as stale.
    if (mReqID != NO_REQUEST) {
        AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_WARNING,
                    "Warning: cAudioRequestTracker stopped tracking reqID = %d while it was live.", mReqID);
        mReqID = NO_REQUEST;
    } else if (!mRegistered && engine != nullptr) {
        engine->RegisterHandler(this);
        mRegistered = true;
    }
    // The token is taken after the registration above and put into the message before it is
    // posted, so that the request already names this tracker as its listener.
    message.SetInt("Listener", GetToken());
    mTrackFlags = flags;
    mReady = false;
    mStartTime = NO_TIME;
    // With WAIT_FOR_READY the play is posted paused and has no start time until IsReady resumes
    // it. Otherwise the clock is read just before posting, and the tracker counts as ready at
    // once.
    if ((flags & WAIT_FOR_READY) != 0) {
        message.SetBool("IsPaused", true);
    } else {
        mStartTime = kernel::ReadPerformanceCounter();
        mReady = true;
    }
    const int32_t id = engine != nullptr ? engine->PostPlay(message) : NO_REQUEST;
    // A missing engine yields NO_REQUEST, which is negative, so it takes this path together with a
    // refused play. Past this return the engine is known to exist.
    if (id < 0) {
        // Registered, not tracking: the next start uses the registration.
        mTrackFlags = 0;
        mReady = false;
        mStartTime = NO_TIME;
        return;
    }
    mReqID = id;
    cAudioMessage init(AUDIOMSG_INIT_PLAYBACK_POSITION);
    init.SetInt("ReqID", id);
    engine->PostMessage(init, 0, false);
    AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_INFO, "cAudioRequestTracker: Started tracking ReqID = %d", id);
}

// With WAIT_FOR_READY this call is what starts the sound: nothing else here asks whether it has
// become ready, so the owner must keep calling until it returns true. Without the flag, or once
// ready, it answers from mReady without a query.
bool cAudioRequestTracker::IsReady() {
    if (mReqID == NO_REQUEST || (mTrackFlags & WAIT_FOR_READY) == 0 || mReady) return mReady;
    cAudioEngine* engine = cAudioEngine::Instance();
    if (engine == nullptr) return mReady;
    cAudioMessage status(AUDIOMSG_GET_REQUEST_STATUS);
    status.SetInt("ReqID", mReqID);
    cAudioMessage reply(0);
    if (engine->PostWithReply(status, reply, 0) < 0) return mReady;
    const bool ready = reply.GetBool("IsReadyForPlayback", false);
    // mReady is false whenever this point is reached, so a difference can only mean that the
    // request has just become ready. The resume is thus posted once, and the start time is counted
    // from here.
    if (ready != mReady) {
        AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_INFO, "cAudioRequestTracker - WAIT_FOR_READY complete.  ReqID = %d",
                    mReqID);
        cAudioMessage resume(AUDIOMSG_REQUEST_CONTROL_260);
        resume.SetInt("ReqID", mReqID);
        resume.SetBool("ResumeFromQueued", true);
        engine->PostMessage(resume, 0, false);
        mStartTime = kernel::ReadPerformanceCounter();
        mReady = ready;
    }
    return mReady;
}

float cAudioRequestTracker::GetPlaybackTime() {
    if (mReqID == NO_REQUEST) return -1.0f;
    cAudioEngine* engine = cAudioEngine::Instance();
    // The counter is stamped here so that it is fresh even when the answer is 0 because the thread
    // does not run. It is read again after the query so that it belongs to the moment the time was
    // obtained.
    mSampleCounter = kernel::ReadPerformanceCounter();
    if (engine == nullptr || engine->GetAudioThread().GetState() != AUDIO_THREAD_RUNNING) return 0.0f;
    cAudioMessage query(AUDIOMSG_GET_PLAYBACK_POSITION);
    query.SetInt("ReqID", mReqID);
    cAudioMessage reply(0);
    engine->PostWithReply(query, reply, 0);
    mSampleCounter = kernel::ReadPerformanceCounter();
    return reply.GetFloat("Time", 0.0f);
}

void cAudioRequestTracker::PostControl(uint32_t kind) {
    cAudioEngine* engine = cAudioEngine::Instance();
    if (mReqID == NO_REQUEST || engine == nullptr) return;
    cAudioMessage control(kind);
    control.SetInt("ReqID", mReqID);
    engine->PostMessage(control, 0, false);
}

void cAudioRequestTracker::Pause() { PostControl(AUDIOMSG_REQUEST_CONTROL_259); }

void cAudioRequestTracker::Resume() { PostControl(AUDIOMSG_REQUEST_CONTROL_260); }

void cAudioRequestTracker::Stop(float fadeOutTime) {
    if (mReqID == NO_REQUEST) return;
    if (cAudioEngine* engine = cAudioEngine::Instance()) {
        cAudioMessage stop(AUDIOMSG_STOP);
        stop.SetInt("ReqID", mReqID);
        // A request still held for readiness has not been heard, so it is stopped without a fade
        // even if one was asked for.
        if (fadeOutTime > 0.0f && mReady) stop.SetFloat("FadeOutTime", fadeOutTime);
        engine->PostMessage(stop, 0, false);
    }
    // Tracking ends without waiting for the engine's notice: the id is cleared and the handler
    // unregistered as soon as the stop is posted. This also happens when there is no engine to
    // post to.
    StopTracking();
}

// Unregisters as well as forgetting the request, so the next StartTracking registers again. The
// sound itself is not stopped; that is what Stop is for.
void cAudioRequestTracker::StopTracking() {
    if (mReqID == NO_REQUEST) return;
    if (mRegistered) {
        if (cAudioEngine* engine = cAudioEngine::Instance()) engine->UnregisterHandler(this);
        mRegistered = false;
    }
    AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_INFO, "cAudioRequestTracker: Stopped tracking ReqID = %d", mReqID);
    mReqID = NO_REQUEST;
    mTrackFlags = 0;
    mStartTime = NO_TIME;
    mReady = false;
}

void cAudioRequestTracker::HandleMessage(cAudioMessage& message) {
    const uint32_t kind = message.GetKind();
    if (kind != AUDIOMSG_REQ_FINISHED && kind != AUDIOMSG_REQ_FAILED) return;
    const int32_t id = message.GetInt("ReqID", -1);
    if (id == mReqID) {
        // Finished and failed end the tracking alike. The owner sees it as GetRequestId returning
        // NO_REQUEST and GetPlaybackTime returning -1.
        StopTracking();
        return;
    }
    AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_WARNING,
                "Warning: cAudioRequestTracker received stale finished/failed notification (Current ReqID = %d, "
                "Stale = %d)",
                mReqID, id);
}

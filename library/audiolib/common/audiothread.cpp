// The audio thread, its pass and the engine's own message kinds.
#include "library/audiolib/common/audiothread.h"

#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/decompressqueue.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/streamingsystem.h"

// Runs the audio engine on a thread of its own, fed by a message queue. Init prepares the queue
// and modules and starts ThreadMain, which repeats RunPass until Stop asks it to end. A pass
// handles queued messages, delivers finished file, decompression and streaming work, then updates
// the modules, the store and the statistics. Callers on other threads see the thread through
// mState, guarded by mMutexThread: 1 while running, 2 once a stop is asked for, 0 when it has
// finished. The store is used without a null check, so it must be set before the thread starts.
std::atomic<int32_t> cAudioThread::sRequestIdCounter{0};
// The intended length of a pass, sleep included. It is static, so the last Init sets it for every
// instance.
int32_t cAudioThread::sUpdateIntervalMs = 2;

namespace {
// The completion list this thread drains in RunPass; work queued under this number has its
// callbacks run here.
constexpr int32_t AUDIO_THREAD_LIST = 1;
constexpr float STATS_REPORT_SECONDS = 0.5f;
constexpr float SLOW_START_SECONDS = 1.0f;
}  // namespace

// Joining here keeps ThreadMain from using the object after it is gone; after an earlier Stop this
// does nothing.
cAudioThread::~cAudioThread() { Stop(); }

int32_t cAudioThread::GetUpdateIntervalMs() { return sUpdateIntervalMs; }

// What is left of the interval, kept between 0 and the interval. At 5 ms, a pass of 3 sleeps 2 and
// a pass of 9 sleeps 0; a negative elapsed time sleeps 5 at most.
int32_t cAudioThread::GetSleepMs(int32_t elapsedMs) {
    const int32_t rest = sUpdateIntervalMs - elapsedMs;
    return rest < 0 ? 0 : rest > sUpdateIntervalMs ? sUpdateIntervalMs : rest;
}

// Ids start at 0. Past 2147483647 the atomic add wraps to negative values, which PostAudioMessage
// refuses for a play. Relaxed order is enough, as only the number itself must be distinct.
int32_t cAudioThread::DrawRequestId() {
    // One atomic draw shared by every poster and the store, so that ids drawn at once are distinct.
    return sRequestIdCounter.fetch_add(1, std::memory_order_relaxed);
}

int32_t cAudioThread::GetState() {
    cMutexLock hold(mMutexThread);
    return mState;
}

// A negative amount lowers the current figure but never the delta peak, which holds the largest
// single rise. The overall peak is sampled once per pass in UpdateStats, so a rise undone before
// that sample is not seen there.
void cAudioThread::AddUsage(int32_t amount) {
    mStats.mCurrent += amount;
    if (amount > mStats.mDeltaPeak) mStats.mDeltaPeak = amount;
}

// Gives a message its immediate result. A play gets a fresh request id and returns true. The two
// queries are answered straight from the store and return false, as do failures. Other kinds have
// no id to give, so their result is -1 with true.
bool cAudioThread::PostAudioMessage(cAudioMessage& message, int32_t& result, cAudioMessage* reply) {
    switch (message.GetKind()) {
        case AUDIOMSG_PLAY: {
            const int32_t id = DrawRequestId();
            if (id < 0) {
                AudioLibLog(AUDIOLOG_REQUESTS, AUDIOLOG_WARNING,
                         "cAudioThread::PostAudioMessage - Unable to allocate free request slot!");
                result = -1;
                return false;
            }
            result = id;
            return true;
        }
        case AUDIOMSG_GET_PLAYBACK_POSITION: {
            int32_t requestId = -1;
            if (!message.FindInt("ReqID", &requestId)) {
                result = AudioResult::ERROR_BAD_PARAMETERS;
                return false;
            }
            float time = 0.0f;
            const int32_t status = mStore->GetPlaybackTime(requestId, &time);
            // Success is reported as the request's own id: for ReqID 42, status 0 gives 42, while
            // another status is passed on as it is.
            result = status == 0 ? requestId : status;
            // Filled in on failure too; the time is then 0 unless the store wrote one.
            if (reply != nullptr) reply->SetFloat("Time", time);
            return false;
        }
        case AUDIOMSG_GET_REQUEST_STATUS: {
            int32_t requestId = -1;
            if (!message.FindInt("ReqID", &requestId)) {
                result = AudioResult::ERROR_BAD_PARAMETERS;
                return false;
            }
            int32_t status = 0;
            bool ready = false;
            const int32_t answer = mStore->GetRequestStatus(requestId, &status, &ready);
            result = answer == 0 ? requestId : answer;
            if (reply != nullptr) {
                reply->SetInt("Status", status);
                reply->SetBool("IsReadyForPlayback", ready);
            }
            return false;
        }
        default: result = -1; return true;
    }
}

void cAudioThread::HandleMessage(cAudioMessage& message) {
    const uint32_t kind = message.GetKind();
    switch (kind) {
        case AUDIOMSG_PLAY:
        case AUDIOMSG_MODIFY:
        case AUDIOMSG_STOP:
        case AUDIOMSG_REQUEST_CONTROL_259:
        case AUDIOMSG_REQUEST_CONTROL_260:
        case AUDIOMSG_EDIT_REQUEST_OBJECT_FIELD: mStore->HandleStoreMessage(message); break;
        case AUDIOMSG_STOP_TRACK: mStore->StopTrack(message.GetInt("ReqID", -1), message.GetInt("TrackID", -1)); break;
        case AUDIOMSG_INIT_PLAYBACK_POSITION: {
            const int32_t requestId = message.GetInt("ReqID", -1);
            // Here -1 stands for a message without a ReqID, which is ignored.
            if (requestId != -1) mStore->InitPlaybackPosition(requestId);
            break;
        }
        case AUDIOMSG_STOP_CATEGORY: mStore->StopCategory(message.GetInt("CatID", 0)); break;
        case AUDIOMSG_FLUSH:
            mStore->Flush();
            // From the next engine update on, the modules are no longer updated, while the store's
            // pass goes on.
            if (message.GetBool("Shutdown", false)) mShuttingDown = 1;
            break;
        case AUDIOMSG_FLUSH_ASSETS: mStore->FlushAssets(message.GetInt("AssetType", 0)); break;
        case AUDIOMSG_FLUSH_BANK: mStore->FlushBank(message.GetInt("BankID", -1)); break;
        case AUDIOMSG_STOP_ALL_BUT_BYPASS: {
            // A message holds at most as many fields as the field pool; the store takes what fits here.
            constexpr int32_t MAX_BYPASS = 64;
            int32_t categories[MAX_BYPASS];
            // Serves as both the field index and the number found: with three BypassCatID fields,
            // indexes 0 to 2 are filled, index 3 is missing and the loop ends at 3. Without such a
            // field the store gets an empty list.
            int32_t count = 0;
            while (count < MAX_BYPASS && message.FindInt("BypassCatID", &categories[count], count)) ++count;
            mStore->StopAllBut(categories, count);
            break;
        }
        case AUDIOMSG_STATISTICS_SWITCH:
            mStats.mEnabled = message.GetBool("State", false);
            AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_INFO,
                     mStats.mEnabled ? "Audio Stats enabled." : "Audio Stats disabled.");
            break;
        // Only a flag: UpdateStats sends the report at its next refresh with statistics enabled,
        // so a request made while they are disabled stays pending.
        case AUDIOMSG_STATISTICS_REQUEST: mStats.mRequested = true; break;
        case AUDIOMSG_SYNCHRONISE: break;  // the reply below tells the poster everything before it is handled
        default:
            // The test against this keeps an unknown kind from calling HandleMessage on itself
            // without end.
            if (mForwardTarget != nullptr && mForwardTarget != this) mForwardTarget->HandleMessage(message);
            break;
    }
    // Each case leaves the switch by break so that this line is reached; a return in a case would
    // leave a waiting poster without its answer.
    message.ReplyComplete();
}

// Everything the thread will use is set up before it starts. The result is the thread's index, or
// -1 when there is no thread.
int32_t cAudioThread::Init(int32_t engineModel, const tAudioModuleList* modules, int32_t priority, int32_t rateHz,
                           int32_t queueCapacity) {
    InitQueue(queueCapacity > 1 ? queueCapacity : 1);

    mModuleCount = 0;
    const int32_t count = modules != nullptr ? modules->mCount : 0;
    for (int32_t i = 0; i < count && i < tAudioModuleList::MAX_MODULES; ++i) {
        cAudioEngineModule* module = modules->mModules[i];
        // A null module keeps its slot, which is why the other loops over mModules test for null.
        mModules[mModuleCount++] = module;
        if (module == nullptr) continue;
        // Init runs on the caller's thread, before registration, so no message reaches a module
        // that is not initialised. Shutdown, by contrast, runs on the audio thread.
        module->Init();
        RegisterHandler(module);
    }

    // Whole milliseconds, rounded down: 60 Hz gives 16 and 500 Hz gives 2. Rates above 1000 give
    // 0, so passes then follow each other without a timed sleep.
    sUpdateIntervalMs = rateHz > 0 ? 1000 / rateHz : 2;

    if (engineModel != ENGINE_MODEL_MULTITHREADED) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_INFO, "Audio Engine Model: Unsupported!");
        return mThreadIndex;
    }
    AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_INFO, "Audio Engine Model: Multithreaded.");
    // A thread that already runs is kept, so a repeated Init does not start a second one.
    if (mThreadIndex == -1) {
        mThreadIndex = CreateThreadWrapper(ThreadMain, priority, this, "Audio Thread", STACK_SIZE);
        if (mThreadIndex != -1) SetThreadAffinity(mThreadIndex, PROCESSOR);
    }
    if (mThreadIndex == -1) return mThreadIndex;

    const float start = GetSecondsSinceStart();
    // PostMessage refuses messages until the state is 1, so the caller is held here until posts
    // can be accepted.
    while (GetState() != 1) {
        if (GetSecondsSinceStart() - start > SLOW_START_SECONDS) {
            AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING, "Warning: Audio thread initialization taking too long.");
            // Only the waiting ends: the thread carries on starting, and its index is still
            // returned.
            break;
        }
        SleepMs(0, false);
    }
    AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_INFO, "Audio thread initialization took %1.3fs.",
             static_cast<double>(GetSecondsSinceStart() - start));
    return mThreadIndex;
}

int32_t cAudioThread::PostMessage(const cAudioMessage& message, int32_t destination, bool wait, int32_t timeoutMs) {
    // Refused before the thread reports that it runs and again as soon as Stop is called, when the
    // queue may be about to go.
    if (GetState() != 1) return -1;
    if (!wait) return Post(message, destination, nullptr, AUDIO_NO_TIME_LIMIT);
    static const uint32_t WAIT_SYNC = HashName("wait_sync");
    cAudioMessage reply(WAIT_SYNC);
    // The caller's message is const, so the reply target is attached to a copy.
    cAudioMessage posted(message);
    // The reply target lives in the field list, so a message without one gets its own first.
    if (posted.GetFieldList() == nullptr) posted.MakeUnique();
    return Post(posted, destination, &reply, timeoutMs);
}

// Must be called from another thread, because it joins the audio thread.
void cAudioThread::Stop() {
    int32_t thread = -1;
    {
        cMutexLock hold(mMutexThread);
        thread = mThreadIndex;
        if (thread != -1) mState = 2;
    }
    if (thread == -1) return;
    // Joined after the lock is released: ThreadMain takes the same mutex to read the state and to
    // set it to 0, so holding it here would block both threads.
    JoinThread(thread);
    // Makes a second Stop, such as the destructor's, return early.
    mThreadIndex = -1;
    // The queue goes with the thread, while the heap it came from still exists.
    cAudioMessageDispatcher::Stop();
}

uint32_t cAudioThread::ThreadMain(void* parameter) {
    cAudioThread& self = *static_cast<cAudioThread*>(parameter);
    // The thread owns its queue before it reports that it runs, so that no post made as soon as the
    // start-up returns is refused.
    self.Start();
    {
        cMutexLock hold(self.mMutexThread);
        self.mState = 1;
    }
    while (self.GetState() == 1) {
        const int32_t elapsed = self.RunPass();
        SleepMs(static_cast<uint32_t>(GetSleepMs(elapsed)), false);
    }
    // One last dispatch handles messages queued after the final pass, while the store and modules
    // still work. The instances are then released before any module shuts down.
    self.DispatchBatched();
    self.mStore->ReleaseAllInstances();
    for (int32_t i = 0; i < self.mModuleCount; ++i) {
        cAudioEngineModule* module = self.mModules[i];
        if (module == nullptr) continue;
        // Unregistered first, so that no message is routed to a module that has shut down.
        self.UnregisterHandler(module);
        module->Shutdown();
    }
    cMutexLock hold(self.mMutexThread);
    self.mState = 0;
    return 0;
}

// Messages come first, so their effects are in place before completions are delivered, and both
// come before the engine update of the same pass. Returns the time spent in whole milliseconds,
// rounded down: 2.9 ms counts as 2.
int32_t cAudioThread::RunPass() {
    const tTicks t0 = ReadTimer();
    DispatchBatched();
    if (cAsyncFileSystemWithCallbacks* files = GetAsyncFileSystemWithCallbacks())
        files->Update(AUDIO_THREAD_LIST, true);
    if (cAsyncDecompressQueue* decompress = GetAsyncDecompressQueue())
        decompress->DispatchCompleted(AUDIO_THREAD_LIST, true);
    if (cStreamingSystem* streaming = GetAudioStreamingSystem()) streaming->DeliverFinished(AUDIO_THREAD_LIST, true);
    UpdateEngine(t0);
    const float seconds = TimerDeltaSeconds(t0, ReadTimer());
    return cAudioVariant::SafeTruncate(seconds * 1000.0f);
}

void cAudioThread::UpdateEngine(tTicks startTicks) {
    mPassCount.fetch_add(1, std::memory_order_relaxed);
    if (!mShuttingDown) {
        for (int32_t i = 0; i < mModuleCount; ++i)
            if (mModules[i] != nullptr) mModules[i]->Update(startTicks);
    }
    mStore->UpdatePass();
    if (mPassListener != nullptr) mPassListener->ClearUpdateFlag();
    UpdateStats();
}

// Runs once per pass, but the derived figures are refreshed only when at least half a second has
// gone by.
void cAudioThread::UpdateStats() {
    tAudioThreadStats& stats = mStats;
    ++stats.mPassesCounted;
    // Taken before the early return, so that the peak is sampled on every pass and not just at a
    // refresh.
    if (stats.mCurrent > stats.mPeak) stats.mPeak = stats.mCurrent;
    const float now = GetSecondsSinceStart();
    const float elapsed = now - stats.mLastReportSeconds;
    if (elapsed < STATS_REPORT_SECONDS) return;
    // Divided by the time really elapsed, not by the nominal half second: 120 passes in 0.6 s give
    // 200.
    stats.mPassesPerSecond = cAudioVariant::SafeTruncate(static_cast<float>(stats.mPassesCounted) / elapsed);
    stats.mRunningTotal += stats.mCurrent;
    ++stats.mReportCount;
    stats.mAverage = cAudioVariant::SafeTruncate(
        static_cast<float>(static_cast<double>(stats.mRunningTotal) / (stats.mReportCount * 0.5)));
    stats.mPassesCounted = 0;
    stats.mLastReportSeconds = now;
    // Tested after the refresh, so the figures stay current even while reporting is off.
    if (!stats.mEnabled || !stats.mRequested) return;
    cAudioMessageDispatcher* own = GetDispatcher(0);
    if (own != nullptr) {
        cAudioMessage report(AUDIOMSG_STATISTICS);
        report.SetInt("OTMemStats.Current", stats.mCurrent);
        report.SetInt("OTMemStats.Peak", stats.mPeak);
        report.SetInt("OTMemStats.DeltaPeak", stats.mDeltaPeak);
        report.SetInt("OTMemStats.Average", stats.mAverage);
        report.SetInt("FPS", stats.mPassesPerSecond);
        own->Post(report, 0, nullptr, AUDIO_NO_TIME_LIMIT);
    }
    stats.mRequested = false;
}

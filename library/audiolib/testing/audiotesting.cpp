// The audio library's test fixtures.
#include "library/audiolib/testing/audiotesting.h"

#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audioobject.h"
#include "library/audiolib/common/audioparamcurve.h"
#include "library/audiolib/common/audiothread.h"
#include "library/audiolib/common/audiovariant.h"
#include "library/systemlib/common/thread.h"
#include "platform/audio/audio.h"

// Nulls the table's slots without deleting what they pointed to, and puts both counters back to 0
// so that numbering starts over for the next case.
void cAudioMessagingTestReset::ResetDispatchers() {
    cAudioMessageDispatcher::sDispatcherCounter.store(0);
    for (auto& entry : cAudioMessageDispatcher::sDispatchers) entry.store(nullptr);
    cAudioMessageHandler::sHandlerIdCounter.store(0);
}

void cAudioMessagingTestReset::ResetRequestIds(int32_t next) { cAudioThread::sRequestIdCounter.store(next); }

cAudioTestLog::cAudioTestLog() : cLogChannel("AUDIOLIB") {
    SetLevel(4);
    SetCategoryMask(0xFFFFFFFFu);
}

void cAudioTestLog::Write(uint32_t, int32_t level, const char*, const char* text) {
    std::lock_guard<std::mutex> hold(mLock);
    mLines.emplace_back(level, text != nullptr ? text : "");
}

// Copies the texts under the lock, so the caller can walk the result while other threads go on
// writing.
std::vector<std::string> cAudioTestLog::Lines() {
    std::lock_guard<std::mutex> hold(mLock);
    std::vector<std::string> lines;
    for (const auto& line : mLines) lines.push_back(line.second);
    return lines;
}

// Counts lines equal to the whole text; a line that merely contains it does not count.
int32_t cAudioTestLog::CountOf(const std::string& text) {
    std::lock_guard<std::mutex> hold(mLock);
    int32_t count = 0;
    for (const auto& line : mLines) count += line.second == text ? 1 : 0;
    return count;
}

int32_t cAudioTestLog::LevelOf(const std::string& text) {
    std::lock_guard<std::mutex> hold(mLock);
    for (const auto& line : mLines)
        if (line.second == text) return line.first;
    return 0;
}

void cAudioTestLog::Clear() {
    std::lock_guard<std::mutex> hold(mLock);
    mLines.clear();
}

// The thread system is started only when the calling thread has no index yet, and that is
// remembered, so the destructor shuts down only what this scope started.
cAudioMessagingScope::cAudioMessagingScope(const tAudioTestPools& pools) {
    if (pools.mThreads && GetCurrentThreadIndex() == -1) {
        InitThreads();
        mOwnsThreads = true;
    }
    cAudioMessagingTestReset::ResetDispatchers();
    cAudioMessagingTestReset::ResetRequestIds();
    SetAudioLogChannel(&mLog);
    // The counters and the log channel are set up even when the engine is to make the pools; then
    // the created byte count stays 0.
    if (!pools.mMake) return;
    mCreatedBytes = CreateMessagePools(0, pools.mLists, pools.mFields, pools.mStrings);
    CreateVariantMapNodePool(pools.mNodes, 0);
    if (pools.mStringPool > 0) CreateStringPool(pools.mStringPool, 0);
    CreateAudioParamCurveNodePool(pools.mCurveNodes, 0);
    // A case sees only the lines of what it does itself.
    mLog.Clear();
}

// Pools go in the reverse order of their making. The log channel is unhooked here because mLog is
// a member and dies right after this body.
cAudioMessagingScope::~cAudioMessagingScope() {
    DestroyAudioParamCurveNodePool();
    DestroyStringPool();
    // The cached-file names parsed from paths hold nodes of the pool that goes next.
    ClearDynamicObjectNames();
    DestroyVariantMapNodePool();
    DestroyMessagePools();
    SetAudioLogChannel(nullptr);
    cAudioMessagingTestReset::ResetDispatchers();
    cAudioMessagingTestReset::ResetRequestIds();
    if (mOwnsThreads) ShutdownThreads();
}

// Only the pools are left out: mThreads keeps its default, so the scope still sees to the thread
// system.
tAudioTestPools cSilentDeviceScope::NoPools() {
    tAudioTestPools pools;
    pools.mMake = false;
    return pools;
}

// mScope is built before this body and destroyed after the destructor's, so the log and the
// threads are there for the whole life of the engine.
cSilentDeviceScope::cSilentDeviceScope() : mScope(NoPools()) {
    audio::SelectDevice(audio::eDeviceChoice::Null);
    audio::SetNullDeviceScript(audio::tNullDeviceScript());
}

// The library is shut down while the null device is still selected; the script and the device
// choice are put back afterwards.
cSilentDeviceScope::~cSilentDeviceScope() {
    cAudioEngine::ShutdownAudioLibrary();
    audio::ResetNullDeviceScript();
    audio::SelectDevice(audio::eDeviceChoice::Automatic);
}

// A null result needs no clean-up by the case, as the destructor shuts the library down either
// way.
cAudioEngine* cSilentDeviceScope::Start(const tAudioEngineConfig& config, const tAudioEngineOptions& options) {
    cAudioEngine* engine = cAudioEngine::Create(3, nullptr);
    if (engine == nullptr || !engine->Init(config, options)) return nullptr;
    return engine;
}

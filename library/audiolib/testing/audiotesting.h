// What the audio library's tests share: the messaging pools made and destroyed around a case, the
// dispatcher and id counters reset (dispatcher indices go only to the first two dispatchers made), and a
// log channel that records the "AUDIOLIB" lines.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "library/audiolib/common/audioengine.h"
#include "library/audiolib/common/audiomessage.h"
#include "library/audiolib/common/audiomessagehandler.h"
#include "library/systemlib/common/debug.h"

// The counters and the dispatcher table as at process start. For fixtures only; the game never calls it.
class cAudioMessagingTestReset {
public:
    static void ResetDispatchers();
    static void ResetRequestIds(int32_t next = 0);
};

// Records every line written to it, with its level, whatever thread writes.
class cAudioTestLog : public cLogChannel {
public:
    cAudioTestLog();
    void Write(uint32_t categories, int32_t level, const char* name, const char* text) override;
    std::vector<std::string> Lines();
    int32_t CountOf(const std::string& text);
    int32_t LevelOf(const std::string& text);  // of the first such line; 0 when none
    void Clear();

private:
    std::mutex mLock;
    std::vector<std::pair<int32_t, std::string>> mLines;
};

// Pool sizes of a case.
struct tAudioTestPools {
    int32_t mLists = 64;
    int32_t mFields = 256;
    int32_t mStrings = 32;
    int32_t mNodes = 64;
    int32_t mStringPool = 0;  // the long-lived string pool; none for 0
    int32_t mCurveNodes = 64;  // the parameter curves' node pool
    bool mMake = true;        // false: the case's engine makes them
    bool mThreads = true;     // false: the thread system is left as the case has it
};

// Room for the game's kept audio events: sixteen of them, each with a handful of fields and texts.
inline tAudioTestPools GameEventTestPools() {
    tAudioTestPools pools;
    pools.mLists = 128;
    pools.mFields = 1024;
    pools.mStrings = 256;
    // Game fixtures run no audio thread; later cases of their binary start the thread system their way.
    pools.mThreads = false;
    return pools;
}

// Room for a store's requests with their local variables, and the messages that reach them.
inline tAudioTestPools StoreTestPools() {
    tAudioTestPools pools;
    pools.mFields = 512;
    pools.mStrings = 64;
    pools.mNodes = 128;
    return pools;
}

// Threads, the pools, a recording log channel and reset counters for one case; all gone at its end.
class cAudioMessagingScope {
public:
    explicit cAudioMessagingScope(const tAudioTestPools& pools = tAudioTestPools());
    ~cAudioMessagingScope();
    cAudioMessagingScope(const cAudioMessagingScope&) = delete;
    cAudioMessagingScope& operator=(const cAudioMessagingScope&) = delete;
    cAudioTestLog& Log() { return mLog; }
    int32_t GetCreatedBytes() const { return mCreatedBytes; }

private:
    cAudioTestLog mLog;
    bool mOwnsThreads = false;
    int32_t mCreatedBytes = 0;
};

// A case over the silent output device: the messaging scope with no pools of its own (the engine makes
// them), the null device selected with an empty script. At its end the audio library is shut down and
// the automatic device choice is back. Cases that start an engine do it through Start.
class cSilentDeviceScope {
public:
    cSilentDeviceScope();
    ~cSilentDeviceScope();
    cSilentDeviceScope(const cSilentDeviceScope&) = delete;
    cSilentDeviceScope& operator=(const cSilentDeviceScope&) = delete;
    // A running engine of three dispatchers with the config and options given; null when it could not
    // be made or would not start.
    cAudioEngine* Start(const tAudioEngineConfig& config = tAudioEngineConfig(),
                        const tAudioEngineOptions& options = tAudioEngineOptions());
    cAudioTestLog& Log() { return mScope.Log(); }

private:
    static tAudioTestPools NoPools();
    cAudioMessagingScope mScope;
};

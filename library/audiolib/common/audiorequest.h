// The request state: what a play message asked for, kept on the audio thread while the request waits,
// plays and lingers. Its assets by name and archive or by hash, the format hint, the mixer category and
// its sub-mix variant, the listeners to tell when it ends, its emitters (pooled surround emitters, held
// by handle), priority and times, loop count, volume and pitch, and its local variables with the ramps
// that move them; and the later messages that modify, stop, pause or resume it or edit its sound's
// objects. Curves and track modifiers read and write its local variables by name.
#pragma once

#include <cstdint>

#include "library/audiolib/common/audiomessage.h"
#include "library/audiolib/common/audioparamcurve.h"
#include "library/audiolib/common/audioplayparams.h"
#include "library/audiolib/common/audiopool.h"
#include "library/audiolib/common/audiovariant.h"

class cAudioAsset;
class cAudioAssetInstance;
class cAudioMessage;
class cSoundEffect;

// A local variable's ramp: a time-driven curve with nodes (0, 0) and (1, 1), moving the variable from
// its start value to its target between the start and end times. A ramp that has reached its target
// writes nothing more until it is retargeted.
struct tAudioRamper {
    cAudioParamCurve mCurve;
    uint32_t mKey = 0;
    float mStartTime = 0.0f;
    float mEndTime = 0.0f;
    float mStartValue = 0.0f;
    float mTargetValue = 0.0f;
    bool mRunning = false;
    tAudioRamper* mNext = nullptr;

    // The variable's value at now along the ramp.
    float ValueAt(float now) const;
    // Detached from its nodes and its owner.
    void Reset();
};
using tAudioRamperPool = cAudioPool<tAudioRamper>;
constexpr int32_t AUDIO_RAMPER_COUNT = 64;
// Made once at engine start-up from the audio heap; none before.
bool CreateAudioRamperPool(int32_t count, int32_t heap);
void DestroyAudioRamperPool();
tAudioRamperPool* GetAudioRamperPool();

// The input of a track modifier: a constant or a request's local variable, mapped from an input range
// onto an output range.
struct tValueSource {
    static constexpr int32_t KIND_CONSTANT = 0;
    static constexpr int32_t KIND_LOCAL_VARIABLE = 1;
    int32_t mKind = KIND_CONSTANT;
    uint32_t mVariable = 0;
    bool mGlobal = false;
    float mConstant = 0.0f;
    float mIn[2] = {0.0f, 1.0f};
    float mOut[2] = {0.0f, 1.0f};
};
float EvaluateValueSource(const tValueSource& source, const cAudioAssetInstance* instance);

class cAudioRequestState {
public:
    static constexpr int32_t MAX_ASSETS = 8;
    static constexpr int32_t MAX_LISTENERS = 4;
    static constexpr int32_t MAX_EMITTERS = 5;
    // The remote tool's object path: segments of at most 63 characters, at most 16 of them.
    static constexpr int32_t MAX_PATH_SEGMENTS = 16;
    static constexpr int32_t MAX_SEGMENT_LENGTH = 63;
    static constexpr float MIN_CATEGORY_INNER_RADIUS = 2.0f;

    enum : int32_t { STATE_FREE = 0, STATE_QUEUED = 1, STATE_PLAYING = 2, STATE_LINGERING = 3 };

    cAudioRequestState() = default;
    // Gives the rampers, the variables' nodes and the pooled names back.
    virtual ~cAudioRequestState();
    cAudioRequestState(const cAudioRequestState&) = delete;
    cAudioRequestState& operator=(const cAudioRequestState&) = delete;

    // The float local variable of the key (an integer one or a missing one reads 0); setting stores a
    // float and answers whether the variable changed.
    virtual float GetParameter(uint32_t keyHash) const;
    virtual bool SetParameter(uint32_t keyHash, float value);

    // 256 play, 257 modify, 258 stop, 259 and 260 pause and resume, 2048 edit field; other kinds are
    // ignored. 0, or ERROR_DATA_NOT_FOUND when a play message's assets cannot be found.
    int32_t HandleMessage(const cAudioMessage& message);
    int32_t HandleMessagePlay(const cAudioMessage& message);
    void HandleMessageModify(const cAudioMessage& message);
    void HandleMessageStop(const cAudioMessage& message);
    void HandleMessagePause(const cAudioMessage& message);
    void HandleMessageEditField(const cAudioMessage& message);

    void Reset();
    // State 3 records when the lingering began; state 0 also resets.
    void SetState(int32_t state);
    int32_t GetState() const { return mState; }

    bool AddListener(int32_t token);
    int32_t GetListener(int32_t slot) const { return slot >= 0 && slot < MAX_LISTENERS ? mListeners[slot] : 0; }
    // A record of the surround emitter pool only; it is marked in use and goes to the play parameters.
    bool AddEmitter(cAudioEmitter* emitter);
    // The live emitter of the slot; none, logged, outside the count, and none for a stale handle.
    cAudioEmitter* GetEmitter(int32_t index) const;
    int32_t GetNumEmitters() const { return mNumEmitters; }
    void ClearEmitters();
    bool AddAssetHash(uint32_t hash);
    bool AddAsset(const char* name, const char* bigFile);
    cAudioAsset* GetAsset(int32_t index) const { return index >= 0 && index < mNumAssets ? mAssets[index] : nullptr; }
    uint32_t GetAssetHash(int32_t index) const { return index >= 0 && index < mNumAssets ? mAssetHashes[index] : 0; }
    const char* GetAssetName(int32_t index) const;
    const char* GetBigFileName(int32_t index) const;
    int32_t GetNumAssets() const { return mNumAssets; }

    bool IsSoundEffectRequest() const;
    bool NeedsHighFrequencyUpdate() const { return mRampers != nullptr || mHiFreqUpdate; }
    void SetMixerCategory(int32_t id);
    int32_t GetMixerCategory() const { return mPlayParams.mMixerCategory; }
    bool ResolveAssets();
    // The category's emitter settings on an emitter and the block that plays it.
    static void ApplyCategoryEmitterSettings(int32_t category, cAudioEmitter& emitter, cAudioPlayParams& params);
    void DescribeRequest(const char* stateName) const;

    cAudioPlayParams GetPlayParams() const { return mPlayParams; }
    cAudioPlayParams& PlayParams() { return mPlayParams; }
    void SetVolume(float volume) { mPlayParams.SetVolume(volume); }
    void SetPitch(float pitch) { mPlayParams.SetPitch(pitch); }
    void SetLoopCount(int32_t count) { mPlayParams.SetLoopCount(count); }
    float GetInstanceStartTime() const;
    float GetPlaybackTime() const;
    uint16_t GetSurroundFlags() const { return mPlayParams.mSurroundFlags; }

    // ---- Local variables ----
    void ExtractLocalVariables(const cAudioMessage& message);
    // 0 and the value converted to the type asked for; ERROR_DATA_NOT_FOUND when the key holds none.
    int32_t GetLocalVariableInt(uint32_t key, int32_t* out) const;
    int32_t GetLocalVariableFloat(uint32_t key, float* out) const;
    // Every setter answers 0; with onlyIfAbsent a key that holds a value keeps it.
    int32_t SetLocalVariableInt(uint32_t key, int32_t value, bool onlyIfAbsent = false);
    int32_t SetLocalVariableFloat(uint32_t key, float value, bool onlyIfAbsent = false);
    void UpdateRampers(float now);
    const tAudioRamper* FindRamper(uint32_t key) const;
    int32_t CountRampers() const;

    cAudioAsset* mAssets[MAX_ASSETS] = {};
    cPooledAudioString mAssetNames[MAX_ASSETS];
    cPooledAudioString mBigFileNames[MAX_ASSETS];
    uint32_t mAssetHashes[MAX_ASSETS] = {};
    uint32_t mFormatHint = 0;
    bool mIsSFX = false;
    bool mNeedsStream = false;
    bool mIsPaused = false;
    bool mWaitForStream = false;
    int32_t mNumAssets = 0;
    cAudioPlayParams mPlayParams;
    cAudioVariantMap mLocalVariables;
    int32_t mListeners[MAX_LISTENERS] = {};
    tAudioRamper* mRampers = nullptr;
    // Handles of the surround emitter pool.
    uint32_t mEmitters[MAX_EMITTERS] = {};
    int32_t mNumEmitters = 0;
    bool mEmittersFromCategory = false;
    int32_t mPriority = 0;
    int32_t mReqID = -1;
    int32_t mGaspDecisionID = -1;
    float mStartTime = 0.0f;
    float mExpireTime = 0.0f;
    float mCompletionDelay = 0.0f;
    float mLingerStart = 0.0f;
    int32_t mExtra = 0;
    cAudioAssetInstance* mInstance = nullptr;
    bool mHiFreqUpdate = false;
    int32_t mState = STATE_FREE;
    int32_t mVoicesNeeded = 1;
    // Moved on each time the record goes back to the store's pool (a reset keeps it), so that a handle
    // kept across passes never names the record's next request.
    uint16_t mPoolGeneration = 0;
    // The sound effect built from a split stream's parts, owned by this request (none otherwise).
    cSoundEffect* mSplitEffect = nullptr;

private:
    void ReleaseSplitEffect();
    void ReleaseEmitters();
    void AddPooledEmitters(const cAudioMessage& message, bool toInstance);
    void AddMessageEmitters(const cAudioMessage& message, bool toInstance);
    void ReleaseRampers();
    tAudioRamper* InstallRamper(uint32_t key, float duration, float now);
    float CategoryPriority() const;
};

// The audio mixer: the tree of mixer channels every sound plays under (volume, mute, solo, priorities,
// limits, distance curves, pan and filters), the mixer layers that fade parameter maps into the channels,
// the parameter curves that drive layers, and the mixer's messages and tick. It is an engine module:
// the audio thread updates it every pass and hands it the messages addressed to it. The tree comes from
// "audiomixer.txt", read on the game thread before the mixer ticks; after that the channel array and
// the channel names do not change.
#pragma once

#include <atomic>
#include <cstdint>

#include "library/audiolib/common/audioobject.h"
#include "library/audiolib/common/audioparamcurve.h"
#include "library/audiolib/common/audiopool.h"
#include "library/audiolib/common/audiothread.h"

class cAudioMixer;
class cAudioPlayParams;
class cAudioRemoteLink;

class cAudioMixerChannel : public cAudioObject {
public:
    static constexpr uint32_t CLASS_HASH = HashName("cAudioMixerChannel");
    static constexpr const char* CLASS_NAME = "cAudioMixerChannel";
    enum eSlot : int32_t {
        SLOT_PRIORITY,
        SLOT_INSTANCES,
        SLOT_ACTIVE_VOICE_COUNT,
        SLOT_EFFECTIVE_RADIUS,
        SLOT_CHANNEL_RADIUS,
        SLOT_INNER_RADIUS,
        SLOT_REVERB_RATIO,
        SLOT_FILTER_SCALER,
        SLOT_SOURCE_FILTER_RATIO,
        SLOT_PAN_LR,
        SLOT_PAN_FB,
        SLOT_PAN_CENTER_PERCENT,
        SLOT_PAN_LFE_LEVEL,
        SLOT_PAN_BLEND,
        SLOT_COUNT
    };
    static constexpr int32_t CURVE_COUNT = 5;  // direct, reverb, low-pass direct, low-pass reverb, LFE

    cAudioMixerChannel();

    void SetValueForKey(const tAudioKey& key, const cTextSpan& value) override;
    void AddChild(cAudioObject* child) override;
    uint32_t GetClassNameHash() const override { return CLASS_HASH; }
    const char* GetClassName() const override { return CLASS_NAME; }
    cAudioObject* IsA(uint32_t classHash) const override {
        return classHash == CLASS_HASH ? AsObject() : cAudioObject::IsA(classHash);
    }
    // "Priority", "Instances" and "ActiveVoiceCount", each once.
    void AppendReportedParams(tAudioParamSlotList& list) override;
    float GetParamValue(uint32_t paramHash) const override;
    // The channel itself for every parameter GetParamValue reads by name; none for another name.
    cAudioObject* FindParam(uint32_t paramHash) override;
    // "MasterVolume", "Mute" and "Solo"; other names are ignored.
    void SetParamValue(uint32_t paramHash, float value) override;

    // The tick: the volume and working values start from their bases, layers add to them, and the end
    // clamps the working values into their ranges and publishes the changed ones.
    void StartTick();
    void AddToParameter(uint32_t paramHash, float amount);
    void EndTick();

    // Asset instances playing on the channel, published through "ActiveVoiceCount".
    // The count is published clamped to the slot's range; its owner hears of a published change.
    void AddPlayingInstance();
    void RemovePlayingInstance();
    // The channel's pan, LFE level, reverb send and source filter on a voice's play parameters.
    void ApplyToVoice(cAudioPlayParams& params) const;

    // The name from "decode_name", or the object's name without one.
    const char* GetChannelName() const { return mChannelName[0] != '\0' ? mChannelName : GetName(); }
    cAudioMixerChannel* GetParentChannel() const { return mParentChannel; }
    const tAudioParamSlot& GetSlot(int32_t slot) const { return mSlots[slot]; }

    cAudioMixer* mMixer = nullptr;  // set when the mixer registers the channel
    float mMasterVolume = 0.0f;
    float mVolume = 0.0f;  // the volume the tick works on
    // The volume as the last tick left it: what "Volume" reads, also from the game thread.
    std::atomic<float> mPublishedVolume{0.0f};
    int32_t mUseCount = 0;
    int32_t mPauseCount = 0;
    int32_t mLimitMode = 0;
    int32_t mFilterMode = 0;
    uint32_t mCurves[CURVE_COUNT];
    bool mMute = false;
    bool mSolo = false;
    bool mEnableOcclusion = false;
    bool m2DPanEnabled = false;

private:
    void PublishPlayingCount();
    cAudioMixerChannel* mParentChannel = nullptr;
    char mChannelName[NAME_SIZE] = {};
    tAudioParamSlot mSlots[SLOT_COUNT];
};

// Entries of parameter maps come in blocks of four from one shared, locked pool.
struct tAudioMixerParamMapBlock {
    static constexpr int32_t ENTRIES = 4;
    float mValues[ENTRIES] = {};
    int32_t mChannels[ENTRIES] = {};
    tAudioMixerParamMapBlock* mNext = nullptr;
};
using tAudioMixerParamMapBlockPool = cAudioPool<tAudioMixerParamMapBlock>;

class cAudioMixerParamMap : public cAudioObject {
public:
    static constexpr uint32_t CLASS_HASH = HashName("cAudioMixerParamMap");
    static constexpr const char* CLASS_NAME = "cAudioMixerParamMap";

    // Gives the blocks back to the pool.
    ~cAudioMixerParamMap() override;
    // The pool the audio store makes at its start-up; none before and after.
    static tAudioMixerParamMapBlockPool* GetEntryBlockPool();
    static bool CreateEntryBlockPool(int32_t count, int32_t heap);
    static void DestroyEntryBlockPool();

    // "decode_name" names the parameter; a key that is a registered channel's name sets its entry.
    void SetValueForKey(const tAudioKey& key, const cTextSpan& value) override;
    uint32_t GetClassNameHash() const override { return CLASS_HASH; }
    const char* GetClassName() const override { return CLASS_NAME; }
    cAudioObject* IsA(uint32_t classHash) const override {
        return classHash == CLASS_HASH ? AsObject() : cAudioObject::IsA(classHash);
    }

    // The channel's entry, updated in place or appended; false (logged) when no block can be had.
    bool SetValue(int32_t channel, float value);
    int32_t GetCount() const { return mCount; }
    bool GetEntry(int32_t index, int32_t* channel, float* value) const;
    uint32_t GetParamHash() const { return GetNameHash(); }
    bool IsVolume() const { return mIsVolume; }

private:
    int32_t mCount = 0;
    tAudioMixerParamMapBlock* mFirst = nullptr;
    bool mIsVolume = false;
};

class cAudioMixerLayer : public cAudioObject {
public:
    static constexpr uint32_t CLASS_HASH = HashName("cAudioMixerLayer");
    static constexpr const char* CLASS_NAME = "cAudioMixerLayer";
    static constexpr int32_t MAX_KILLS = 4;
    enum eState : int32_t { STATE_IDLE, STATE_WAIT, STATE_FADE_IN, STATE_HOLD, STATE_FADE_OUT, STATE_DONE };
    enum eFadeType : int32_t { FADE_INSTANT, FADE_LINEAR, FADE_EXPONENTIAL, FADE_INVERSE_EXPONENTIAL };

    void SetValueForKey(const tAudioKey& key, const cTextSpan& value) override;
    uint32_t GetClassNameHash() const override { return CLASS_HASH; }
    const char* GetClassName() const override { return CLASS_NAME; }
    cAudioObject* IsA(uint32_t classHash) const override {
        return classHash == CLASS_HASH ? AsObject() : cAudioObject::IsA(classHash);
    }
    // "Blend"; every other name reads 0.
    float GetParamValue(uint32_t paramHash) const override;
    // "Active" starts (0.5 or more) or fades out the layer; "Blend" sets the blend within 0 .. 1.
    void SetParamValue(uint32_t paramHash, float value) override;

    void Start(float now);
    void FadeOut(float now);
    void StopNow(float now);
    // One tick: the state moves on and the parameter maps add their share to the mixer's channels.
    void Update(float now);

    // The fraction of a fade at now between t0 and t1, of the type, fading in or out; 0 .. 1.
    static float FadeFraction(float now, float t0, float t1, int32_t type, bool fadingIn);
    static const char* StateName(int32_t state);

    bool IsExclusive() const { return mType == 0; }
    int32_t GetState() const { return mState; }
    const char* GetDisplayName() const { return mDisplayName[0] != '\0' ? mDisplayName : GetName(); }

    cAudioMixer* mMixer = nullptr;  // the mixer the layer was read into
    int32_t mType = 1;
    int32_t mFadeInType = FADE_INSTANT;
    int32_t mFadeOutType = FADE_INSTANT;
    float mFadeInTime = 0.0f;
    float mFadeOutTime = 0.0f;
    float mDelay = 0.0f;
    float mHoldTime = -1.0f;
    float mBlend = 1.0f;
    bool mBypass = false;
    bool mFlushAll = false;
    bool mInfinitelyResumable = false;
    bool mDisregardChannelFlags = false;
    int32_t mKillCount = 0;
    uint32_t mKill[MAX_KILLS] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    int32_t mState = STATE_IDLE;
    float mStartTime = 0.0f;
    float mStateTime = 0.0f;

private:
    void SetState(int32_t state, float now);
    void KillCategories();

    char mDisplayName[NAME_SIZE] = {};
    float mNow = 0.0f;  // the time of the latest tick, for the parameter writes between ticks
};

class cAudioMixer : public cAudioObject, public cAudioEngineModule {
public:
    static constexpr uint32_t CLASS_HASH = HashName("cAudioMixer");
    static constexpr const char* CLASS_NAME = "cAudioMixer";
    static constexpr int32_t MAX_CHANNELS = 256;
    static constexpr float TICK_SECONDS = 0.02f;
    static constexpr float SCAN_SECONDS = 0.1f;
    static constexpr int32_t SCAN_REPORTS = 9;

    // Becomes the engine's mixer.
    cAudioMixer();
    ~cAudioMixer() override;
    static cAudioMixer* Instance();

    uint32_t GetClassNameHash() const override { return CLASS_HASH; }
    const char* GetClassName() const override { return CLASS_NAME; }
    cAudioObject* IsA(uint32_t classHash) const override {
        return classHash == CLASS_HASH ? AsObject() : cAudioObject::IsA(classHash);
    }
    cAudioObject* CreateChild(const tAudioKey& classKey, const tAudioKey& header) override;
    // The first channel added registers every channel of the tree; a layer named "Default" becomes the
    // default layer.
    void AddChild(cAudioObject* child) override;

    // "audiomixer.txt" of the folder (which ends in a separator); 0 when it cannot be read, else 1.
    int32_t Load(const char* folder);
    // The text of a mixer file; true when it was read whole. The tick and the messages wait for it.
    bool LoadText(const char* text, int32_t length);
    bool IsLoaded() const { return mLoaded.load(std::memory_order_acquire); }

    // ---- Channels (from any thread once loaded) ----
    // The channel index of the name; -1, with a warning for a non-empty name, when there is none.
    int32_t FindChannel(const char* name) const;
    int32_t FindChannelQuiet(const char* name) const;
    int32_t FindChannelByHash(uint32_t nameHash) const;
    int32_t GetChannelCount() const { return mChannelCount; }
    cAudioMixerChannel* GetChannel(int32_t index) const;
    // The playing-instance count of the channel of that index; nothing outside the tree or for an
    // empty entry.
    void AddPlayingInstance(int32_t category);
    void RemovePlayingInstance(int32_t category);
    int32_t IndexOfChannel(const cAudioMixerChannel* channel) const;
    // Whether channel b is channel a or, with orBelow, lies below a.
    bool IsChannelBelow(int32_t a, int32_t b, bool orBelow) const;
    int32_t GetUseCount(int32_t index, bool subtree) const;
    int32_t GetTotalUseCount() const;
    bool AnySolo() const;
    bool HasSoloBelow(const cAudioMixerChannel* channel) const;
    // The effective value of a channel's parameter up to the root: "Volume" as a linear gain (the
    // others: "Priority" and "Instances" published, any other 1) or in decibels (the others 0).
    float GetEffectiveLinear(int32_t index, uint32_t paramHash) const;
    float GetEffectiveDecibels(int32_t index, uint32_t paramHash) const;

    // ---- The audio thread ----
    void HandleMessage(cAudioMessage& message) override;
    void Update(int64_t startTicks) override;
    // One update at a time in seconds; the work runs at most every 0.02 s.
    void Tick(float now);
    void Activate(uint32_t layerHash);
    void Deactivate(uint32_t layerHash);
    void FlushAll();
    void SetUserVolume(const char* channelName, float volume);
    cAudioMixerLayer* FindLayer(uint32_t layerHash) const;
    cAudioMixerLayer* GetExclusiveLayer() const { return mExclusive; }
    cAudioMixerLayer* GetDefaultLayer() const { return mDefault; }
    // The channels the remote tool link watches are handed to it as they register.
    void SetRemoteLink(cAudioRemoteLink* link) { mRemoteLink = link; }

    // ---- Game-side posts, to the audio thread addressed to the mixer ----
    void SetChannelVolume(const char* channelName, float volume);
    void PostKeyOnMix(const char* layerName);
    void PostKeyOffMix(const char* layerName);
    void PostPauseCategories(const uint32_t* categories, int32_t count, bool unPause, bool allButSelected);

private:
    void RegisterChannels();
    void PauseCategories(const cAudioMessage& message);
    void ReportState();
    void ScanVolumes();
    int32_t PostToMixer(const cAudioMessage& message);

    int32_t mChannelCount = 0;
    cAudioMixerChannel* mChannels[MAX_CHANNELS] = {};
    cAudioMixerLayer* mExclusive = nullptr;
    cAudioMixerLayer* mDefault = nullptr;
    uint32_t mSoloMask[MAX_CHANNELS / 32] = {};
    bool mEnabled = true;
    std::atomic<bool> mLoaded{false};
    bool mHasTicked = false;
    float mLastTick = 0.0f;
    float mNow = 0.0f;
    bool mBroadcastRequested = false;
    float mLastScan = 0.0f;
    int32_t mScanChannel = 0;
    float mReportedVolume[MAX_CHANNELS];
    cAudioRemoteLink* mRemoteLink = nullptr;
};

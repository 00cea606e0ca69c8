// Sound effects: a bank entry that plays up to sixteen tracks, each naming a sample, a stream or a
// further sound effect with its own level, pitch, delay, loop and modifiers. The sound effects and their
// tracks live in fixed pools; a bank entry describes one in the line-based legacy form or in the
// versioned object form ("//Version"). Playing one makes a group instance with one child per track,
// runs the tracks together, one at random or one after another, loops the whole effect, and stops it,
// optionally starting the tracks meant to sound only when the effect stops. All of it runs on the audio
// thread.
#pragma once

#include <cstdint>

#include "library/audiolib/common/audioasset.h"
#include "library/audiolib/common/audioobject.h"
#include "library/audiolib/common/audiosfxmodifier.h"

class cAudioAssetInstance;
class cAudioGroupInstance;
class cAudioStore;
struct tAudioAssetSource;

// Nested sound effects are followed at most this deep; a deeper or cyclic track is left unresolved.
constexpr int32_t SFX_MAX_NESTING = 8;
constexpr int32_t SFX_MAX_TRACKS = 16;
// The legacy reader's buffer: an entry is cut to one byte less.
constexpr int32_t SFX_LEGACY_BUFFER_SIZE = 8192;

// The parameter block of a sound effect and of each track. The file readers store values as read;
// playback holds each variance to its range.
class cSfxPlayParams {
public:
    void ResetPlayParams();
    // A parameter block's own key ("Volume", ... "Loop"); false for another key.
    bool ReadPlayParamKey(const tAudioKey& key, const cTextSpan& value);

    int32_t mLoopCount = 0;
    float mVolume = 0.0f;
    float mVolumeVariance = 0.0f;
    float mPitch = 0.0f;
    float mPitchVariance = 0.0f;
    float mDelay = 0.0f;
    float mDelayVariance = 0.0f;
    bool mLoop = false;
};

// A named child holding one value ("TriggerOnStop", "FadeOutTime"); its key "Value".
class cAudioProperty : public cAudioObject {
public:
    static constexpr uint32_t CLASS_HASH = HashName("cAudioProperty");
    static constexpr const char* CLASS_NAME = "cAudioProperty";
    void SetValueForKey(const tAudioKey& key, const cTextSpan& value) override;
    uint32_t GetClassNameHash() const override { return CLASS_HASH; }
    const char* GetClassName() const override { return CLASS_NAME; }
    cAudioObject* IsA(uint32_t classHash) const override {
        return classHash == CLASS_HASH ? AsObject() : cAudioObject::IsA(classHash);
    }
    bool AsBool() const { return mValue.AsInt() != 0; }
    float AsFloat() const { return mValue.AsFloat(); }
    cAudioVariant mValue;
};  // The first direct child of that name that is a property; none otherwise.
const cAudioProperty* FindProperty(const cAudioObject* owner, uint32_t nameHash);

// A parameter's definition read from text: its object name is the parameter's name, "Units", "Min",
// "Max" and "Default" its record (the id, the name's hash, is set at the block's end). Under a sound
// effect it is also a variable the effect gives its request when the request does not hold it yet:
// "Variable" names it.
class cAudioParamDefChild : public cAudioObject {
public:
    static constexpr uint32_t CLASS_HASH = HashName("cAudioParamDef");
    static constexpr const char* CLASS_NAME = "cAudioParamDef";
    cAudioParamDefChild();
    void SetValueForKey(const tAudioKey& key, const cTextSpan& value) override;
    bool OnBlockEnd() override;
    // The definition's record; its name is this object's.
    const cAudioParamDef& GetDef() const { return mDef; }
    uint32_t GetClassNameHash() const override { return CLASS_HASH; }
    const char* GetClassName() const override { return CLASS_NAME; }
    cAudioObject* IsA(uint32_t classHash) const override {
        return classHash == CLASS_HASH ? AsObject() : cAudioObject::IsA(classHash);
    }
    uint32_t mVariableHash = 0;
    float mDefault = 0.0f;

private:
    cAudioParamDef mDef;
};

// How a track routes its child's channels: up to two rows (one per input channel) of six linear gains
// and a reverb send. Read in decibels, kept as gains.
class cSurroundMatrix : public cAudioObject {
public:
    static constexpr uint32_t CLASS_HASH = HashName("cSurroundMatrix");
    static constexpr const char* CLASS_NAME = "cSurroundMatrix";
    static constexpr int32_t ROWS = 2;
    static constexpr int32_t SPEAKERS = 6;
    cSurroundMatrix();
    void SetValueForKey(const tAudioKey& key, const cTextSpan& value) override;
    bool OnBlockEnd() override;
    uint32_t GetClassNameHash() const override { return CLASS_HASH; }
    const char* GetClassName() const override { return CLASS_NAME; }
    cAudioObject* IsA(uint32_t classHash) const override {
        return classHash == CLASS_HASH ? AsObject() : cAudioObject::IsA(classHash);
    }
    // Row 0's level in dB (-100 for an index above 5), or a row's (0 outside the rows).
    float GetLevel(int32_t index) const;
    float GetLevel(int32_t row, int32_t index) const;
    float GetReverbSendDecibels() const;
    // The gain of a level in dB: 0 at -100 or below, +12's above +12.
    static float LevelToGain(float decibels);

    bool mDisabled = false;
    float mLevels[ROWS][SPEAKERS] = {};
    float mReverbSend = 0.0f;
    int32_t mRowCount = 1;
};

class cSfxTrack : public cAudioObject, public cSfxPlayParams {
public:
    static constexpr uint32_t CLASS_HASH = HashName("cSfxTrack");
    static constexpr const char* CLASS_NAME = "cSfxTrack";
    static constexpr int32_t TEXT_SIZE = 64;  // 63 characters and the terminator

    // Tracks live in their pool ("cSfxTrack::Pool"): new takes a slot (none when it is empty), delete
    // gives it back.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* slot) noexcept;

    cSfxTrack() = default;
    ~cSfxTrack() override;

    void SetValueForKey(const tAudioKey& key, const cTextSpan& value) override;
    bool OnBlockEnd() override;
    cAudioObject* CreateChild(const tAudioKey& classKey, const tAudioKey& header) override;
    void AddChild(cAudioObject* child) override;
    uint32_t GetClassNameHash() const override { return CLASS_HASH; }
    const char* GetClassName() const override { return CLASS_NAME; }
    cAudioObject* IsA(uint32_t classHash) const override {
        return classHash == CLASS_HASH ? AsObject() : cAudioObject::IsA(classHash);
    }

    // Its modifier of the kind, made when missing (a new one right after the head); none for an
    // unknown kind or when none can be had.
    cSfxTrackModifier* AddModifier(int32_t kind);
    cSfxTrackModifier* FindModifier(int32_t kind) const;
    void DestroyModifiers();
    // The name's extension after its last point replaced by the platform's sample extension (or "adw"
    // for a stream) unless it is "sfx"; false when the result does not fit.
    static bool CompleteSampleName(char* name, int32_t size, bool stream);
    void SetSample(const char* sample);
    void SetBigFile(const char* bigFile);

    bool TriggersOnStop() const;
    float GetFadeOutTime() const;

    // The per-instance operations: start the child at a time; update it at a time (its modifiers,
    // curves and matrices, then the child through its asset).
    void StartChild(cAudioAssetInstance& child, float time);
    void UpdateChild(cAudioAssetInstance& child, float effectiveTime, float now);
    // The block applied to a child (or the sound effect's to its instance): variance, level, pitch,
    // delay and loop count.
    void ApplyToInstance(cAudioAssetInstance& instance) const;

    int32_t mAssetHash = -1;
    // The resolved child asset as a handle of the bank entry; a stale one reads as unresolved.
    int32_t mResolvedBank = -1;
    int32_t mResolvedHash = -1;
    uint32_t mResolvedGeneration = 0;
    cAudioAsset* mResolvedAsset = nullptr;
    char mSample[TEXT_SIZE] = {};
    char mBigFile[TEXT_SIZE] = {};
    bool mIsStream = false;
    cSfxTrackModifier* mModifiers = nullptr;
};

// Applies a parameter block to an instance's play parameters (variance from random stream 2).
void ApplySfxPlayParams(const cSfxPlayParams& block, cAudioAssetInstance& instance);
// The random offset of a variance: steps of 0.01 from -|v| to just below |v|; 0 below 0.01.
float DrawSfxVariance(float variance, float limit);

class cSoundEffect : public cAudioObject, public cSfxPlayParams, public cAudioAsset {
public:
    static constexpr uint32_t CLASS_HASH = HashName("cSoundEffect");
    static constexpr const char* CLASS_NAME = "cSoundEffect";

    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* slot) noexcept;

    cSoundEffect() = default;
    ~cSoundEffect() override;

    // ---- Definitions ----
    void SetValueForKey(const tAudioKey& key, const cTextSpan& value) override;
    bool OnBlockEnd() override;
    cAudioObject* CreateChild(const tAudioKey& classKey, const tAudioKey& header) override;
    void AddChild(cAudioObject* child) override;
    bool RemoveChild(cAudioObject* child) override;
    uint32_t GetClassNameHash() const override { return CLASS_HASH; }
    const char* GetClassName() const override { return CLASS_NAME; }
    cAudioObject* IsA(uint32_t classHash) const override {
        return classHash == CLASS_HASH ? AsObject() : cAudioObject::IsA(classHash);
    }

    // A legacy "Sample" line's track: the new count, or -1 (logged) when the effect is full or no track
    // can be had.
    int32_t AddTrack(int32_t assetHash, const char* sample, const char* bigFile);
    cSfxTrackModifier* AllocTrackModifierGroup(int32_t track, int32_t kind);
    // Back to the state of a new slot: the tracks, children and owners given back.
    void ResetEffect();

    int32_t GetTrackCount() const { return mTrackCount; }
    cSfxTrack* GetTrack(int32_t index) const { return index >= 0 && index < mTrackCount ? mTracks[index] : nullptr; }
    int32_t GetPlaybackMode() const { return mPlaybackMode; }
    int32_t GetMixerCategoryIndex() const { return mMixerCategory; }
    // The legacy "Category" line's channel index (the versioned key holds a name hash until its block end).
    void SetLegacyCategory(int32_t index) { mMixerCategory = index; }

    // ---- The asset ----
    void Release() override;
    int32_t GetKind() const override { return AUDIO_ASSET_SOUND_EFFECT; }
    cAudioAssetInstance* CreateInstance(cAudioRequestState* request) override;
    bool IsReady() override;
    void ReleaseInstance(cAudioAssetInstance* instance) override;
    int32_t GetChannelCountFloat(int32_t selector, float* count) override;
    int32_t GetChannelCount(int32_t selector, int32_t* count) override;
    void ResumeInstance(cAudioAssetInstance* instance) override;
    void PauseInstance(cAudioAssetInstance* instance) override;
    void StopInstance(cAudioAssetInstance* instance, bool graceful) override;
    void AdvanceInstance(cAudioAssetInstance* instance, int32_t targetTrack) override;
    void UpdateInstance(cAudioAssetInstance* instance, float time) override;
    int32_t GetVoiceEstimate() const override;
    int32_t GetMixerCategory() const override { return mMixerCategory; }
    cAudioObject* GetObjectTree() override { return this; }

    bool QueuePlayback(cAudioAssetInstance* instance);
    void Stop(cAudioAssetInstance* instance, bool graceful);
    // Binds each non-stream track to its asset in the bank or a lower one; the store calls it after a
    // bank's sort.
    void ResolveAudioAssets(int32_t bank);
    // Whether a track (or a nested sound effect's, at any depth) has the hash.
    bool RefersTo(int32_t assetHash) const;
    // The track's resolved asset, or none when unresolved or its bank entry went.
    cAudioAsset* GetTrackAsset(int32_t track) const;
    // Whether a stop would do more than end the tracks at once (stop-triggered tracks, fades).
    bool ReactsToStop(int32_t depth = 0) const;

    // A sound effect of the numbered parts ("%s_0", "%s_1", ...) of a stream, or none.
    static cSoundEffect* BuildFromSplitStreams(const char* name, const char* bigFile, bool loop);

    // The pools, made once with the engine's sound-effect pools.
    static bool CreatePools(int32_t effects, int32_t tracks, int32_t envelopes, int32_t heap);
    static void DestroyPools();
    static void GetPoolFigures(int32_t pool, int32_t* used, int32_t* capacity, int32_t* highWater);
    // The store's creator of sound-effect entries.
    static int32_t Create(const tAudioAssetSource& source, cAudioAsset** asset);
    // Loads an entry (both forms); none for an empty, refused or unreadable entry.
    static cSoundEffect* Load(const char* bigFile, const void* data, int32_t length, const char* entryName);

    // Reading context: the entry's name, for the readers' messages.
    static const char* CurrentEntryName();

private:
    bool QueueTrack(cAudioGroupInstance& instance, int32_t index, cAudioRequestState* request);
    cAudioAsset* PrepareStreamTrack(cSfxTrack& track, cAudioRequestState* request);
    int32_t ChannelCount(int32_t start, int32_t* status, int32_t depth) const;
    int32_t VoiceEstimate(int32_t depth) const;
    bool RefersTo(int32_t assetHash, int32_t depth) const;
    bool IsReady(int32_t depth);
    void StopDepth(cAudioAssetInstance* instance, bool graceful, int32_t depth);
    void LogCycle(int32_t track) const;

    int16_t mTrackCount = 0;
    cSfxTrack* mTracks[SFX_MAX_TRACKS] = {};
    int16_t mLastRandomTrack = -1;
    int32_t mPlaybackMode = 0;
    int32_t mMixerCategory = 0;
    mutable bool mCycleLogged = false;
};

// The legacy line reader: an entry line by line into a sound effect; 0, or -5 on any parse error.
class cSfxLegacyLineReader {
public:
    explicit cSfxLegacyLineReader(cSoundEffect& effect, const char* bigFile) : mEffect(effect), mBigFile(bigFile) {}
    int32_t Parse(const char* text);

private:
    bool HandleLine(const char* line);
    bool HandleSample(const char* cursor);
    bool HandlePlaybackMode(const char* cursor);
    bool HandleVolumeEnvelope(const char* cursor);
    bool HandleCategory(const char* cursor);
    bool HandleTable(const char* cursor);
    bool HandleSurround(const char* cursor);

    cSoundEffect& mEffect;
    const char* mBigFile;
};

// The "Table" value of both forms into a table modifier.
void ReadSfxTableText(cSfxTrackModifierTable& table, const char* text, int32_t length);
// The sample extension of the platform's data: "wav" for wave data.
const char* GetPlatformSampleExtension();

// The asset instance: one playing occurrence of an asset for a request. The store updates it on every
// pass: it follows the pauses of its request and of its mixer category, fades out by time or along a
// curve, merges its play parameters with its parents' before the back end's voice gets them, and keeps
// its positional and acoustic settings current. What a kind of asset does with it goes through the
// asset interface; a sound effect plays one child instance per track (a group instance).
#pragma once

#include <cstdint>

#include "library/audiolib/common/audioplayparams.h"
#include "library/audiolib/common/audiopool.h"

class cAudioAsset;
class cAudioParamCurve;
class cAudioRequestState;
class cAudioMixerChannel;
class cSurroundEnvironmentManager;
class cAudioAssetInstance;

enum : int32_t {
    AUDIO_INSTANCE_IDLE = 1,
    AUDIO_INSTANCE_FINISHED = 2,
    AUDIO_INSTANCE_WAITING = 4,
    AUDIO_INSTANCE_PLAYING = 8,
    AUDIO_INSTANCE_PAUSED = 16,
    AUDIO_INSTANCE_HELD = 64,
    AUDIO_INSTANCE_FADING = 128,
};

// The clock of requests and instances: seconds of the engine timer. Tests put their own in.
using tAudioClock = float (*)();
void SetAudioClock(tAudioClock clock);
float GetAudioTime();

// The acoustic world requests and instances read: the engine's, unless a test puts one in.
cSurroundEnvironmentManager* GetRequestAcousticWorld();
void SetRequestAcousticWorld(cSurroundEnvironmentManager* world);

// The linear amplitude of a level in decibels: 0 at -100 dB or below.
float AudioDecibelsToAmplitude(float decibels);
// The level of an amplitude: -100 dB for 0 or less.
float AudioAmplitudeToDecibels(float amplitude);

// The back end's half of a sample or a stream: what plays an instance's merged parameters on the
// hardware voice it holds. The instance's drivers below decide when, and keep its state and its
// category's count of playing instances.
class cAudioVoicePlayer {
public:
    virtual ~cAudioVoicePlayer() = default;
    // Starts the instance's voice with the parameters (again, for a paused instance).
    virtual void PlayVoice(cAudioAssetInstance& instance, const cAudioPlayParams& params) = 0;
    // Gives the instance's voice back at once.
    virtual void StopVoice(cAudioAssetInstance& instance) = 0;
    // Brings the voice up to the parameters; the voice the instance holds afterwards (none once it has
    // played out), and in `state` its new state.
    virtual uint16_t UpdateVoice(cAudioAssetInstance& instance, const cAudioPlayParams& params, int32_t& state) = 0;
};

class cAudioAssetInstance {
public:
    static constexpr uint16_t NO_VOICE = 0xFFFF;

    cAudioAssetInstance() { Reset(); }
    virtual ~cAudioAssetInstance() = default;
    cAudioAssetInstance(const cAudioAssetInstance&) = delete;
    cAudioAssetInstance& operator=(const cAudioAssetInstance&) = delete;

    // "Delay" (the start time, written only while waiting), "Volume", "Amplitude" and "Pitch" (the play
    // parameters); any other key is a local variable of the root's request (0 without one).
    virtual float GetParameter(uint32_t keyHash) const;
    virtual void SetParameter(uint32_t keyHash, float value);
    // Back to idle, unbound; the request id and the start request stay.
    virtual void Reset();
    virtual int32_t GetState() const { return mState; }

    // The root's request and its id (the root is the instance without a parent).
    cAudioRequestState* GetRequest() const;
    int32_t GetReqID() const;
    const cAudioAssetInstance* GetRoot() const;

    void Pause();
    void Resume();
    void Stop(bool graceful);
    // The asset gives the instance back; one without an asset is logged.
    void Release();
    void StartFadeOut(float seconds);
    // A curve applied from now: the fade ends when the curve reports its end.
    void StartFadeCurve(const cAudioParamCurve* curve);
    bool IsFadingOut() const { return mState == AUDIO_INSTANCE_FADING || mFadeCurve != nullptr; }
    float GetPlaybackTime() const;

    // The parameters a voice gets: the parents' blocks merged in up the chain, the root's category and
    // disabled flags, then the fade curve.
    void MergeChain(cAudioPlayParams& params) const;
    void Update(float now);
    // What its voice plays: its own block, merged up the chain, with the category channel's volume.
    void MergeVoiceParams(cAudioPlayParams& params) const;
    // The drivers of an instance on a hardware voice, for the assets that play on one: resume starts
    // the voice with every parameter (finished without a voice), stop gives it back, update hands it
    // the merged parameters while playing or fading. Each instance that stops playing counts off its
    // category.
    void ResumeOnVoice(cAudioVoicePlayer& player);
    void StopOnVoice(cAudioVoicePlayer& player);
    void UpdateOnVoice(cAudioVoicePlayer& player);
    // Emitter ranges, positional levels, the zone's reverb sends and the category's settings.
    void UpdateEnvironment();

    // The category channel of the root's request, or none when its index is outside the mixer.
    cAudioMixerChannel* GetCategoryChannel() const;

    int32_t mReqID = -1;
    int32_t mStartRequest = 0;
    float mStartTime = 0.0f;
    float mPauseTime = 0.0f;
    cAudioPlayParams mPlayParams;
    cAudioAssetInstance* mParent = nullptr;
    cAudioRequestState* mRequest = nullptr;
    uint16_t mVoice = NO_VOICE;
    int32_t mState = AUDIO_INSTANCE_IDLE;
    cAudioAsset* mAsset = nullptr;
    const cAudioParamCurve* mFadeCurve = nullptr;
    float mFadeStart = 0.0f;
    float mFadeDuration = 0.0f;
    float mFadeStartAmplitude = 0.0f;
    // The back end counted a play of its asset's data for it, which its stop or end takes back once.
    bool mPlayCounted = false;
};

// A sound effect's instance: one child per track.
class cAudioGroupInstance : public cAudioAssetInstance {
public:
    static constexpr int32_t MAX_CHILDREN = 16;

    void Reset() override;
    // The largest of its own state and its children's, a held child counting as waiting and a fading
    // one as playing.
    int32_t GetState() const override;
    bool AddChild(cAudioAssetInstance* child);

    cAudioAssetInstance* mChildren[MAX_CHILDREN] = {};
    int32_t mNumChildren = 0;
    // The passes a looping sound effect has played, the track a sequential one plays, and whether a
    // graceful stop has come (its pass is the last).
    int32_t mLoopCounter = 0;
    int16_t mSequenceCursor = 0;
    bool mStopping = false;
};

// The store's pool of asset instances (four for each request), made at its start-up.
using tAudioAssetInstancePool = cAudioPool<cAudioAssetInstance, false>;
tAudioAssetInstancePool& GetAudioAssetInstancePool();
// Its pool of the sound effects' group instances, as many.
using tSoundEffectInstancePool = cAudioPool<cAudioGroupInstance, false>;
tSoundEffectInstancePool& GetSoundEffectInstancePool();
// An instance from the pool of the asset's kind (group instances for sound effects), bound to the
// asset and reset; none when that pool is empty.
cAudioAssetInstance* TakeAssetInstance(cAudioAsset* asset);
// Back to the pool it came from, its asset link cleared first.
void GiveBackAssetInstance(cAudioAssetInstance* instance);

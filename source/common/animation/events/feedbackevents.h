// Events that make an animation felt: sounds by name or hash, camera cuts and shakes, pad rumble,
// front-end custom actions and the limits of head tracking.
#pragma once

#include <cstdint>

#include "library/systemlib/common/stringname.h"
#include "source/common/animation/events/animevent.h"

// The play chance of the sound events: a percentage strictly between 0 and 100 plays when a number
// of random stream 2 modulo 100 is below it; 0 and 100 play without drawing.
constexpr int32_t SOUND_CHANCE_STREAM = 2;
bool PassesSoundChance(int32_t percentage);

// What the feedback events did over the run: sounds handed to the audio-visual manager and chances
// that failed, camera shakes started and front-end actions sent.
struct tFeedbackEventTally {
    int64_t mSoundsPlayed = 0;
    int64_t mSoundsSkipped = 0;
    int64_t mShakes = 0;
    int64_t mFrontEndActions = 0;
};
tFeedbackEventTally GetFeedbackEventTally();

// The sound types, in index order; 10 when the name is none of them.
constexpr int32_t NUM_SOUND_TYPES = 10;
extern const char* const gSoundTypeNames[NUM_SOUND_TYPES];

class cAudioAnimEvent : public cAnimEventOf<CATEGORY_AUDIOEVENT> {
public:
    static constexpr int32_t NAME_BUFFER = 32;
    void RegisterProperties() override;
    bool Finish() override;
    void OnActorUpdate(cGameActor* actor) const override;
    void OnZombieUpdate(cZombieInfo* zombie) const override;

    int32_t mType = NUM_SOUND_TYPES;
    char mAssetName[NAME_BUFFER] = {};
    uint8_t mPlaybackPercentage = 100;

private:
    cStringName* mAssetNameText = nullptr;  // the text being read, between registration and finish
};

class cHashAudioAnimEvent : public cAnimEventOf<CATEGORY_HASHAUDIOEVENT> {
public:
    void RegisterProperties() override;
    bool Finish() override;
    void OnActorUpdate(cGameActor* actor) const override;
    void OnZombieUpdate(cZombieInfo* zombie) const override;

    int32_t mType = NUM_SOUND_TYPES;
    uint32_t mAssetHash = 0;
    uint8_t mPlaybackPercentage = 100;
};

class cCameraEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    void RegisterProperties() override;
    void OnActorGainFocus(cGameActor* actor) const override;
    void OnActorLoseFocus(cGameActor* actor) const override;

    cStringName mCameraName;

private:
    void Apply(cGameActor* actor, bool on) const;
};

class cCameraShakeEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    void RegisterProperties() override;
    bool Finish() override;
    void OnActorGainFocus(cGameActor* actor) const override;
    // Levels 4 to 7 with a hand-to-hand blow, 1 to 3 without; 0 shakes nothing.
    static int32_t ShakeLevel(bool handToHand, bool light, bool medium, bool heavy, bool veryHeavy);

    bool mHandToHand = false;
    bool mLight = false;
    bool mMedium = false;
    bool mHeavy = false;
    bool mVeryHeavy = false;
    int32_t mLevel = 0;
};

class cControllerVibrateEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    static constexpr int32_t NO_SEQUENCE = 32;
    static constexpr int32_t MAX_SEQUENCE = 30;
    static constexpr int32_t NO_SEQUENCE_PLAYED_AS = 6;
    void RegisterProperties() override;
    bool Finish() override;
    void OnActorGainFocus(cGameActor* actor) const override;

    int32_t mSequence = NO_SEQUENCE;
};

class cFECustomActionEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    void RegisterProperties() override;
    bool Finish() override;
    void OnActorUpdate(cGameActor* actor) const override;

    uint32_t mActionHash = 0;
    int32_t mArg = 0;
};

// The program-wide head-tracking tuning: copies of the last limits an event finished with (in
// radians: left, right, centre up, side up, centre down, side down), the tuning words the record
// carries, and the debug override that makes the copies the limits.
struct tHeadTrackTuning {
    float mLimits[6] = {};
    float mValues[3] = {};
    float mNear = 0.05f;
    float mFar = 0.225f;
    float mExtra = 0.0f;
    bool mDebugOverride = false;
};
extern tHeadTrackTuning gHeadTrackTuning;

class cHeadTrackEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    static constexpr float DEGREES_TO_RADIANS = 0.017453292f;
    void RegisterProperties() override;
    bool Finish() override;
    void OnActorGainFocus(cGameActor* actor) const override;
    // The head-tracking record's 21 words for these limits and the tuning.
    void FillRecord(float (&words)[21], const tHeadTrackTuning& tuning) const;

    float mMaxLeftRot = 0.0f;
    float mMaxRightRot = 0.0f;
    float mMaxCenterUpRot = 0.0f;
    float mMaxSideUpRot = 0.0f;
    float mMaxCenterDownRot = 0.0f;
    float mMaxSideDownRot = 0.0f;
    float mDisableVerticalAim = 0.0f;
    float mContributions[8] = {};
};

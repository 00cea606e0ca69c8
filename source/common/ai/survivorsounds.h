// The sounds survivors react with and when, their mood level, the clothing sound materials of an
// actor, and the weighted table of survivor death scenes.
#pragma once

#include <cstdint>

// ---- Reaction sounds ----
// The sound a survivor reacts with in a status state; null for a silent state.
const char* GetSurvivorReactionSound(int32_t state);

// Trigger kinds that delay the reaction by a random time from an audio entry's delay range.
struct tSurvivorReactionDelay {
    int32_t mTriggerKind;
    const char* mEntryName;
    float mExtraSeconds;
};
// Null for a trigger kind without a delay.
const tSurvivorReactionDelay* GetSurvivorReactionDelay(int32_t triggerKind);
// minimum + (r / RandMax) * (maximum - minimum) with r from random stream 2.
float DrawSurvivorReactionDelay(float minimum, float maximum);

// What a reaction sound needs of the game; the defaults answer for a game without audio entries.
class cSurvivorReactionSounds {
public:
    virtual ~cSurvivorReactionSounds() = default;
    // Plays only while the game has a scene whose dialogue has nothing pending.
    virtual bool MayPlay() const { return false; }
    // The named audio entry's delay range; false when no entry has the name.
    virtual bool GetDelayRange(const char* entryName, float& minimum, float& maximum) const {
        (void)entryName, (void)minimum, (void)maximum;
        return false;
    }
    virtual float Now() const { return 0.0f; }
    // Plays the named sound through the survivor's audio object; startTime < 0 when it has none.
    virtual void Play(const char* name, float startTime, float extraSeconds) {
        (void)name, (void)startTime, (void)extraSeconds;
    }

    // The reaction to a state: the delay of the trigger kind, then the sound of the state, if any.
    void React(int32_t state, int32_t triggerKind);
};

// A survivor's status states as the reactions set them.
struct tSurvivorReactionState {
    static constexpr int32_t BODY_KIND_SILENT = 9;
    static constexpr int32_t SILENT_STATE = 22;
    static constexpr int32_t SUB_STATE_STATE = 18;
    static constexpr int32_t SUB_STATE_VALUE = 9;
    static constexpr float SUB_STATE_SECONDS = 30.0f;
    int32_t mBodyKind = 0;
    int32_t mState = -1;
    int32_t mPreviousState = -1;
    int32_t mFirstValue = 0;
    float mDuration = 0.0f;
    int32_t mThirdValue = 0;
    int32_t mFourthValue = 0;
    int32_t mSubStates[4] = {};
};
void SetSurvivorStateWithTimer(tSurvivorReactionState& status, int32_t state, int32_t firstValue, float duration,
                               int32_t thirdValue, int32_t fourthValue, int32_t triggerKind,
                               cSurvivorReactionSounds& sounds);

// ---- Mood ----
// 2 for mood word 0, 1 for 1, else 0.
int32_t GetSurvivorMoodLevel(int32_t moodWord);
// The mood word a survivor spawns with: from its voice's mood value (-1 counts as 100), 2 above 66,
// 1 from 34 to 66, else 0; 0 without a voice.
int32_t GetSurvivorMoodWord(bool hasVoice, int32_t moodValue);

// ---- Clothing sound materials ----
// Name hashes of the material, 0 for none; kinds above 8 take the kind 8 row, negative kinds none.
uint32_t GetFootwearMaterialHash(int32_t footwearKind);
uint32_t GetChestMaterialHash(int32_t clothingKind);
uint32_t GetLegsMaterialHash(int32_t clothingKind);

// ---- Death scenes ----
struct tSurvivorDeathScene {
    const char* mScene;
    const char* mVoice;
    bool mMale;
    bool mFemale;
    bool mRequiresFlag;
    bool mFourthFlag;
    int32_t mMinimumZombies;
    float mWeight;
    bool mConditional;
};
constexpr int32_t NUM_SURVIVOR_DEATH_SCENES = 10;
const tSurvivorDeathScene& GetSurvivorDeathScene(int32_t row);  // rows 0 to 9
// The record that stands apart from the table; the choice never picks it.
const tSurvivorDeathScene& GetFieldDeathScene();

struct tDeathSceneQuery {
    static constexpr int32_t BODY_KIND_FEMALE = 2;
    int32_t mDebugOverride = 0;  // 1 to 10 picks that row
    int32_t mZombiesNearby = 0;  // within 100 units; counts as at least 1
    int32_t mBodyKind = 0;
    bool mCarriesFlag = false;
    bool mConditionHolds = false;
    float mRandomFraction = 0.0f;  // in [0, 1)
};
// The chosen row 0 to 9, or -1 for no death scene.
int32_t ChooseSurvivorDeathScene(const tDeathSceneQuery& query);

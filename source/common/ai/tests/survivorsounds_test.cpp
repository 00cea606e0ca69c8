// Survivor reaction sounds and delays, mood, clothing sound materials and the death-scene choice.
#include "source/common/ai/survivorsounds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/systemlib/common/hash.h"

namespace {

// States are walked by index, and a nullptr entry marks a silent one. A sound does not identify
// its state: states 2 and 9 both answer SurvivorAnger.
TEST(SurvivorSounds, ReactionSoundsByStateAndTheSilentStates) {
    const char* expected[14] = {"SurvivorGratitude",
                                "SurvivorRejection",
                                "SurvivorAnger",
                                nullptr,
                                nullptr,
                                nullptr,
                                "SurvivorSadness",
                                "SurvivorScared",
                                "SurvivorLaugh",
                                "SurvivorAnger",
                                nullptr,
                                "SurvivorAffirmation",
                                nullptr,
                                "SurvivorHappiness"};
    for (int32_t state = 0; state < 14; ++state) {
        const char* sound = GetSurvivorReactionSound(state);
        if (expected[state]) {
            ASSERT_NE(sound, nullptr) << state;
            EXPECT_STREQ(sound, expected[state]);
        } else {
            EXPECT_EQ(sound, nullptr) << state;
        }
    }
    // Both values lie outside the table of 0 to 13 and must give null rather than a neighbouring
    // entry. State 22 is also the one that body kind 9 is forced into further down.
    EXPECT_EQ(GetSurvivorReactionSound(22), nullptr);
    EXPECT_EQ(GetSurvivorReactionSound(-1), nullptr);
}

// Stands in for the game behind the reaction logic: each hook gives a fixed answer and logs what
// it was asked, so the tests see exactly what React decided.
class cRecordingSounds : public cSurvivorReactionSounds {
public:
    bool MayPlay() const override { return mMayPlay; }
    bool GetDelayRange(const char* name, float& minimum, float& maximum) const override {
        mAsked.push_back(name);
        // Minimum and maximum are equal, so the random draw between them can only give 2 and the
        // start times can be checked exactly.
        minimum = 2.0f;
        maximum = 2.0f;
        return true;
    }
    float Now() const override { return 10.0f; }
    void Play(const char* name, float startTime, float extra) override {
        // The three lists grow together, so one index describes the same sound in all of them.
        mPlayed.push_back(name);
        mStartTimes.push_back(startTime);
        mExtras.push_back(extra);
    }
    bool mMayPlay = true;
    // Mutable because GetDelayRange is const yet has to log the name.
    mutable std::vector<std::string> mAsked;
    std::vector<std::string> mPlayed;
    std::vector<float> mStartTimes;
    std::vector<float> mExtras;
};

TEST(SurvivorSounds, DelaysComeFromTheTriggerKindsEntryPlusItsExtraSecond) {
    cRecordingSounds sounds;
    // The first argument is the survivor's state, which picks the sound; the second is the trigger
    // kind, which picks the delay entry.
    sounds.React(0, 4);
    sounds.React(7, 3);
    sounds.React(1, 5);   // no delay entry: no start time
    sounds.React(3, 17);  // silent state: nothing plays
    // Three names for four reactions: kind 5 has no entry and asks nothing, while kind 17 is still
    // asked although state 3 then plays nothing. The delay is therefore looked up even for a
    // silent state.
    const std::vector<std::string> asked = {"SurvivorDelayEventAttackedByVardo", "SurvivorDelayEventPressY",
                                            "SurvivorDelayEventSeeSurvivorAttackedByVardo"};
    EXPECT_EQ(sounds.mAsked, asked);
    const std::vector<std::string> played = {"SurvivorGratitude", "SurvivorScared", "SurvivorRejection"};
    EXPECT_EQ(sounds.mPlayed, played);
    // Now 10, plus the drawn 2, plus the extra second of kind 4 gives 13. Kind 3 has no extra
    // second, so the next start time is 12.
    EXPECT_FLOAT_EQ(sounds.mStartTimes[0], 13.0f);
    EXPECT_FLOAT_EQ(sounds.mExtras[0], 1.0f);
    EXPECT_FLOAT_EQ(sounds.mStartTimes[1], 12.0f);
    // A negative start time is how Play is told that there is no delay.
    EXPECT_LT(sounds.mStartTimes[2], 0.0f);
    // A pending dialogue silences every reaction.
    sounds.mMayPlay = false;
    // The same call played a sound above, so the count staying at 3 comes from mMayPlay alone.
    sounds.React(0, 4);
    EXPECT_EQ(sounds.mPlayed.size(), 3u);
    // The draw is random, so repeated draws check the two inclusive bounds instead of a value.
    for (int32_t i = 0; i < 20; ++i) {
        const float delay = DrawSurvivorReactionDelay(1.0f, 3.0f);
        EXPECT_GE(delay, 1.0f);
        EXPECT_LE(delay, 3.0f);
    }
}

TEST(SurvivorSounds, SettingAStateRemembersTheOldOneAndReactsOnlyToAChange) {
    cRecordingSounds sounds;
    tSurvivorReactionState status;
    status.mState = 1;
    SetSurvivorStateWithTimer(status, 8, 5, 4.0f, 6, 7, 0, sounds);
    EXPECT_EQ(status.mPreviousState, 1);
    EXPECT_EQ(status.mState, 8);
    EXPECT_EQ(status.mFirstValue, 5);
    EXPECT_FLOAT_EQ(status.mDuration, 4.0f);
    EXPECT_EQ(status.mThirdValue, 6);
    EXPECT_EQ(status.mFourthValue, 7);
    // Setting state 8 again overwrites the first value and the duration but plays nothing and
    // leaves the third value at 6, although 0 is passed.
    SetSurvivorStateWithTimer(status, 8, 9, 2.0f, 0, 0, 0, sounds);
    EXPECT_EQ(sounds.mPlayed.size(), 1u);
    EXPECT_EQ(status.mFirstValue, 9);
    EXPECT_FLOAT_EQ(status.mDuration, 2.0f);
    EXPECT_EQ(status.mThirdValue, 6);
    // State 18 sets the sub-states for 30 s and nothing else.
    SetSurvivorStateWithTimer(status, 18, 1, 1.0f, 0, 0, 0, sounds);
    // State 18 works as a command rather than a state: mState stays 8, and the passed duration of
    // 1 gives way to 30.
    EXPECT_EQ(status.mState, 8);
    EXPECT_EQ(status.mSubStates[3], 9);
    EXPECT_FLOAT_EQ(status.mDuration, 30.0f);
    // Body kind 9 always takes the silent state 22.
    tSurvivorReactionState silent;
    silent.mBodyKind = 9;
    // State 0 would normally play SurvivorGratitude, so the play count staying at 1 shows that the
    // forced state 22 is silent.
    SetSurvivorStateWithTimer(silent, 0, 1, 1.0f, 0, 0, 0, sounds);
    EXPECT_EQ(silent.mState, 22);
    EXPECT_EQ(sounds.mPlayed.size(), 1u);
}

TEST(SurvivorSounds, MoodLevelsAndTheSpawnMoodWord) {
    EXPECT_EQ(GetSurvivorMoodLevel(0), 2);
    EXPECT_EQ(GetSurvivorMoodLevel(1), 1);
    EXPECT_EQ(GetSurvivorMoodLevel(2), 0);
    // The values sit on both sides of each threshold: 67 gives 2, 66 and 34 give 1, 33 and 0 give
    // 0. A value of -1 lands in the top band, not the lowest.
    const std::pair<int32_t, int32_t> cases[] = {{-1, 2}, {67, 2}, {66, 1}, {34, 1}, {33, 0}, {0, 0}};
    for (const auto& [value, word] : cases) EXPECT_EQ(GetSurvivorMoodWord(true, value), word) << value;
    EXPECT_EQ(GetSurvivorMoodWord(false, 100), 0);
}

TEST(SurvivorSounds, ClothingMaterialsByKind) {
    EXPECT_EQ(GetFootwearMaterialHash(0), HashName("LeatherShoe"));
    // Kind 0 has footwear but nothing on chest or legs; a hash of 0 means no material.
    EXPECT_EQ(GetChestMaterialHash(0), 0u);
    EXPECT_EQ(GetLegsMaterialHash(0), 0u);
    EXPECT_EQ(GetFootwearMaterialHash(5), HashName("Paw"));
    EXPECT_EQ(GetChestMaterialHash(4), HashName("WindBreakerChest"));
    EXPECT_EQ(GetLegsMaterialHash(6), HashName("WDressLegs"));
    EXPECT_EQ(GetLegsMaterialHash(8), HashName("DefaultLegs"));
    // Leg kinds as high as 40 fall back to DefaultLegs, whereas a negative footwear kind gives 0
    // and no default.
    EXPECT_EQ(GetLegsMaterialHash(40), HashName("DefaultLegs"));
    EXPECT_EQ(GetFootwearMaterialHash(-1), 0u);
}

TEST(SurvivorDeathScenes, EligibilityFollowsSexFlagAndZombieCount) {
    tDeathSceneQuery male;
    male.mZombiesNearby = 0;  // counts as 1
    // Male rows with minimum 1 and no flag: only row 2 (sd_male_a); rows 5 and 6 need the condition.
    for (float fraction : {0.0f, 0.5f, 0.99f}) {
        male.mRandomFraction = fraction;
        // The answer is a 0-based index, so row 2 is 1. With a single eligible row every fraction
        // must pick it.
        EXPECT_EQ(ChooseSurvivorDeathScene(male), 1) << fraction;
    }
    male.mConditionHolds = true;
    male.mRandomFraction = 0.99f;
    // Rows 2, 5 and 6 now share a total weight of 3; 0.99 of that is 2.97, which falls in the last
    // one, index 5.
    EXPECT_EQ(ChooseSurvivorDeathScene(male), 5);
    // With the flag, row 1 holds 10 of the 13 weights.
    male.mCarriesFlag = true;
    male.mRandomFraction = 0.5f;
    // Half of 13 is 6.5, still inside the first row's weight of 10.
    EXPECT_EQ(ChooseSurvivorDeathScene(male), 0);
    // Five zombies open rows 3 and 4: weights 10, 1, 4, 4, 1, 1 (total 21).
    male.mZombiesNearby = 5;
    // The draw lands at 12 of 21: past rows 1 and 2, which end at 10 and 11, and before row 3 ends
    // at 15.
    male.mRandomFraction = 12.0f / 21.0f;
    EXPECT_EQ(ChooseSurvivorDeathScene(male), 2);
    tDeathSceneQuery female;
    female.mBodyKind = 2;
    female.mZombiesNearby = 3;
    EXPECT_EQ(ChooseSurvivorDeathScene(female), -1);  // nothing fits: no scene
    female.mZombiesNearby = 5;
    female.mRandomFraction = 0.99f;
    EXPECT_EQ(ChooseSurvivorDeathScene(female), 7);
    female.mDebugOverride = 3;
    // The override counts from 1 and skips the eligibility check: 3 gives index 2, a row the male
    // query drew above, despite the female body kind and the 0.99 fraction.
    EXPECT_EQ(ChooseSurvivorDeathScene(female), 2);
    EXPECT_STREQ(GetSurvivorDeathScene(0).mScene, "601_survivor_deaths");
    EXPECT_STREQ(GetFieldDeathScene().mVoice, "srv_jared");
    EXPECT_FLOAT_EQ(GetFieldDeathScene().mWeight, 0.0f);
}

}  // namespace

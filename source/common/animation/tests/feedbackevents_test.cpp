// The camera, sound and feedback events: the sound chance on its seeded stream, names and hashes as
// the state graph gives them, camera shakes and cuts, rumble ranges, front-end actions and the
// head-tracking record.
#include "source/common/animation/events/feedbackevents.h"

#include <gtest/gtest.h>

#include <string>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/animation/stategraphclasses.h"
#include "source/common/animation/stategraphfile.h"
#include "source/common/animation/tests/eventtestworld.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/camera/tests/camerashakeprobe.h"
#include "source/common/core/rumble.h"
#include "library/frontendlib/common/femanager.h"

namespace {

using eventtest::cEventWorld;

// Tests here build events by hand or read them from state-graph text, call their focus and update
// methods directly, and read the effect where it lands: the random stream, the sound tally, the
// camera director, the rumble state, the front-end queue or the actor's status record. Several of
// those outlive a single test, so a test compares against a count taken beforehand, or clears the
// state around its own calls. Actors matter to the outcome: the attack camera and rumble answer a
// cPlayerActor, while the fixture's plain local actor is the case that must be ignored.
class FeedbackEvents : public cEventWorld {
protected:
    cCameraDirector* Director() {
        cAVManager* av = mAI->GetAVManager();
        return av != nullptr ? av->GetCameraDirector() : nullptr;
    }
};

TEST_F(FeedbackEvents, TheSoundChanceDrawsOnlyStrictlyBetweenNoneAndAll) {
    // mDraws tells whether the percentage should consume a number. Values at or below 0 pass
    // without a draw just as 100 and above do, so 0 does not mean silent here.
    struct tCase {
        int32_t mPercentage;
        bool mDraws;
    } cases[] = {{0, false}, {100, false}, {150, false}, {-5, false}, {50, true}, {1, true}, {99, true}};
    for (const tCase& c : cases) {
        // Seeding the stream alike twice exposes a hidden draw: the number after the call equals
        // the stream's first number if the call left the stream alone.
        SeedRand(SOUND_CHANCE_STREAM, 1234);
        const bool passed = PassesSoundChance(c.mPercentage);
        const uint32_t next = Rand(SOUND_CHANCE_STREAM);
        SeedRand(SOUND_CHANCE_STREAM, 1234);
        const uint32_t first = Rand(SOUND_CHANCE_STREAM);
        if (!c.mDraws) {
            EXPECT_TRUE(passed) << c.mPercentage;
            EXPECT_EQ(next, first) << c.mPercentage;  // nothing was drawn
        } else {
            // The chance passes when the drawn number's remainder by 100 is below the percentage:
            // at 50, a remainder of 49 passes and 50 fails.
            EXPECT_EQ(passed, static_cast<int32_t>(first % 100u) < c.mPercentage) << c.mPercentage;
        }
    }
}

TEST_F(FeedbackEvents, SoundEventsReadTheirTypeNameAndChanceAndPlayEveryFrameOfTheWindow) {
    // All three events share one graph because a manager takes the main state graph once; the
    // index passed to Object follows their order in the text.
    ASSERT_TRUE(LoadGraph(Graph(CLASS_cAudioAnimEvent,
                                {"Type = \"FootStep\"\nAssetName = \"StepHard\"\nPlaybackPercentage = \"250\"",
                                 "Type = \"whistle\"\nAssetName = \"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\"\n"
                                 "PlaybackPercentage = \"-3\"",
                                 ""})));
    const auto* loud = Object<cAudioAnimEvent>(CLASS_cAudioAnimEvent, 0);
    const auto* odd = Object<cAudioAnimEvent>(CLASS_cAudioAnimEvent, 1);
    const auto* plain = Object<cAudioAnimEvent>(CLASS_cAudioAnimEvent, 2);
    ASSERT_NE(plain, nullptr);
    // Type names match without regard to case: "FootStep" is type 0, and it is written back below
    // in lower case.
    EXPECT_EQ(loud->mType, 0);
    EXPECT_STREQ(loud->mAssetName, "StepHard");
    // Percentages are clamped to 0..100 at load, so 250 becomes 100 and -3 becomes 0; an event
    // that gives none gets 100.
    EXPECT_EQ(loud->mPlaybackPercentage, 100);
    // An unknown type name is stored as NUM_SOUND_TYPES, one past the last index, and the load
    // still succeeds.
    EXPECT_EQ(odd->mType, NUM_SOUND_TYPES);
    EXPECT_EQ(std::string(odd->mAssetName), "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");  // 31 characters kept
    EXPECT_EQ(odd->mPlaybackPercentage, 0);
    EXPECT_EQ(plain->mPlaybackPercentage, 100);
    EXPECT_EQ(plain->mAssetName[0], '\0');

    ASSERT_NE(mAI->GetAVManager(), nullptr);
    cAudioManager& audio = cAudioManager::Instance();
    // Both counters are running totals, so the test takes their values first and compares
    // differences.
    const int32_t before = audio.GetPostedEventCount();
    const tFeedbackEventTally tally = GetFeedbackEventTally();
    // At 100 percent no chance is drawn, so three updates must give exactly three sounds.
    for (int32_t frame = 0; frame < 3; ++frame) loud->OnActorUpdate(&mLocal);
    EXPECT_EQ(GetFeedbackEventTally().mSoundsPlayed - tally.mSoundsPlayed, 3);
    EXPECT_EQ(audio.GetPostedEventCount() - before, 3);

    // Written back, the event gives the texts it was read from.
    char text[512];
    ASSERT_GT(FormatStateGraphObject(*const_cast<cAudioAnimEvent*>(loud), text, sizeof(text)), 0);
    const std::string written(text);
    EXPECT_NE(written.find("Type = \"footstep\""), std::string::npos) << written;
    EXPECT_NE(written.find("AssetName = \"StepHard\""), std::string::npos) << written;
    // The text comes from the stored fields, so the clamped 100 appears and not the 250 that was
    // read.
    EXPECT_NE(written.find("PlaybackPercentage = \"100\""), std::string::npos) << written;

    // The old manager takes its events with it: loud, odd and plain must not be used past this
    // point.
    RenewManager();
    ASSERT_TRUE(LoadGraph(Graph(CLASS_cHashAudioAnimEvent, {"Type = \"VGASP\"\nAssetName = \"Gasp\""})));
    const auto* hashed = Object<cHashAudioAnimEvent>(CLASS_cHashAudioAnimEvent, 0);
    ASSERT_NE(hashed, nullptr);
    EXPECT_EQ(hashed->mType, 5);
    EXPECT_EQ(hashed->mAssetHash, HashName("Gasp"));
    EXPECT_EQ(hashed->mPlaybackPercentage, 100);
}

// Without hand-to-hand, light, medium and very heavy give 1, 2 and 3; with it, light to very heavy
// give 4 to 7. Light and medium together give 2, so the stronger wins, and hand-to-hand alone
// gives 0.
TEST_F(FeedbackEvents, ShakeLevelsAndTheirPresetsReachTheCameraDirector) {
    struct tCase {
        bool mHandToHand, mLight, mMedium, mHeavy, mVeryHeavy;
        int32_t mLevel;
    } cases[] = {
        {true, false, false, true, false, 6}, {false, false, false, false, true, 3}, {true, false, false, false, true, 7},
        {true, true, false, false, false, 4}, {false, true, true, false, false, 2},  {false, false, false, false, false, 0},
        {true, false, false, false, false, 0}, {false, true, false, false, false, 1}, {true, false, true, false, false, 5},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(cCameraShakeEvent::ShakeLevel(c.mHandToHand, c.mLight, c.mMedium, c.mHeavy, c.mVeryHeavy), c.mLevel)
            << c.mHandToHand << c.mLight << c.mMedium << c.mHeavy << c.mVeryHeavy;

    cCameraDirector* director = Director();
    ASSERT_NE(director, nullptr);
    // Rows are pitch amplitude and duration, indexed by level - 1: level 4 reads row 3, 0.02 and
    // 0.5.
    const float presets[7][2] = {{0.02f, 0.3f}, {0.04f, 0.4f}, {0.06f, 0.6f}, {0.02f, 0.5f},
                                 {0.04f, 0.65f}, {0.06f, 0.8f}, {0.08f, 1.0f}};
    for (int32_t level = 0; level <= 7; ++level) {
        cCameraShakeEvent event;
        event.mLevel = level;
        // The probe is made anew in each pass and before the event runs, so its count covers this
        // level's shake alone.
        cameratest::cCameraShakeProbe shakes;
        event.OnActorGainFocus(&mLocal);
        ASSERT_EQ(shakes.Count(), level > 0 ? 1 : 0) << level;
        if (level == 0) continue;
        EXPECT_FLOAT_EQ(shakes.Last()->mPitchAmplitude, presets[level - 1][0]) << level;
        EXPECT_FLOAT_EQ(shakes.Last()->mDuration, presets[level - 1][1]) << level;
        EXPECT_FLOAT_EQ(shakes.Last()->mPeriod, 0.1f);
    }
}

TEST_F(FeedbackEvents, TheAttackCameraIsTheLocalPlayersAndOtherNamesDoNothing) {
    cCameraDirector* director = Director();
    ASSERT_NE(director, nullptr);
    cPlayerActor player(&mWorld.Scene(), 0, 0);
    const int32_t start = director->GetMode();
    cCameraEvent attack;
    attack.mCameraName.Set("attack");
    attack.OnActorGainFocus(&mLocal);  // not a player
    EXPECT_EQ(director->GetMode(), start);
    attack.OnActorGainFocus(&player);
    EXPECT_EQ(director->GetMode(), cCameraDirector::MODE_PLAYER_SPECIAL);
    EXPECT_EQ(director->GetPreviousMode(), start);
    attack.OnActorLoseFocus(&player);
    // Losing focus returns to the director's default mode, not to the previous mode it recorded.
    EXPECT_EQ(director->GetMode(), director->GetDefaultMode());

    cCameraEvent other;
    other.mCameraName.Set("Attack");  // names compare exactly
    other.OnActorGainFocus(&player);
    EXPECT_EQ(director->GetMode(), director->GetDefaultMode());
    // Checked before the poster event runs: neither the attack camera nor the unknown name may
    // notify the AI manager.
    EXPECT_TRUE(mAI->mCalls.empty());

    cCameraEvent poster;
    poster.mCameraName.Set("lookatposter");
    poster.OnActorGainFocus(&mLocal);
    poster.OnActorLoseFocus(&mLocal);
    EXPECT_EQ(mAI->mCalls, (std::vector<std::string>{"poster on", "poster off"}));
}

TEST_F(FeedbackEvents, VibrationSequencesOutsideTheirRangePlayAsSix) {
    struct tCase {
        int32_t mSequence;
        // Sequences 0 to 30 are kept; anything else is stored as 32, which plays rumble 6.
        int32_t mStored;
    } cases[] = {{-1, 32}, {0, 0}, {30, 30}, {31, 32}, {32, 32}, {1000, 32}};
    for (const tCase& c : cases) {
        cControllerVibrateEvent event;
        event.mSequence = c.mSequence;
        event.Finish();
        EXPECT_EQ(event.mSequence, c.mStored) << c.mSequence;
    }
    CreateRumbleDefinitions();
    SetRumbleOff(false);
    cPlayerActor player(&mWorld.Scene(), 0, 0);
    player.mControllerIndex = 1;
    cControllerVibrateEvent event;
    event.mSequence = 31;
    // An event built by hand has not been through the loader, so Finish is called here to turn 31
    // into 32.
    event.Finish();
    event.OnActorGainFocus(&mLocal);  // not a player: nothing
    EXPECT_FALSE(IsRumblePlaying(1, 6));
    event.OnActorGainFocus(&player);
    EXPECT_TRUE(IsRumblePlaying(1, 6));
    // Rumble state is shared beyond this test, so it is stopped and switched off before the
    // definitions it plays from are destroyed.
    StopAllRumble();
    SetRumbleOff(true);
    DestroyRumbleDefinitions();
}

TEST_F(FeedbackEvents, CustomActionsPostTheirHashAndArgumentToTheFrontEnd) {
    cFECustomActionEvent* event =
        LoadEvent<cFECustomActionEvent>(CLASS_cFECustomActionEvent, "CustomAction = \"OpenMap\"\nArg = \"7\"");
    ASSERT_NE(event, nullptr);
    // The queue is static; emptying it first makes the count of 1 below belong to this update.
    cFEManager::ClearEvents();
    event->OnActorUpdate(&mLocal);
    ASSERT_EQ(cFEManager::GetEventCount(), 1);
    const cFEManager::tEvent& sent = cFEManager::GetEvent(0);
    EXPECT_EQ(sent.mKind, 3);
    EXPECT_EQ(sent.mHash, HashName("OpenMap"));
    EXPECT_EQ(sent.mArg, 7);
    EXPECT_EQ(sent.mReserved, 0);
    cFEManager::ClearEvents();
}

TEST_F(FeedbackEvents, HeadTrackingWritesItsTwentyOneWordsInOrder) {
    // The seven inputs all differ, so a limit landing in the wrong word shows up.
    cHeadTrackEvent* event = LoadEvent<cHeadTrackEvent>(
        CLASS_cHeadTrackEvent,
        "MaxLeftRot = \"10\"\nMaxRightRot = \"20\"\nMaxCenterUpRot = \"30\"\nMaxSideUpRot = \"40\"\n"
        "MaxCenterDownRot = \"50\"\nMaxSideDownRot = \"60\"\nDisableVerticalAim = \"70\"");
    ASSERT_NE(event, nullptr);
    // Degrees to radians, pi / 180.
    const float r = 0.017453292f;
    tHeadTrackTuning tuning;
    tuning.mValues[0] = 1.0f;
    tuning.mValues[1] = 2.0f;
    tuning.mValues[2] = 3.0f;
    tuning.mExtra = 4.0f;
    float words[21];
    event->FillRecord(words, tuning);
    // Right and down limits are negated: 20 degrees right becomes -20 * r in word 0. Words 9 to 11
    // carry the tuning's values and word 14 its extra. The side limits, 40 and 60, appear in no
    // word and are checked through the global tuning instead.
    const float expected[21] = {-20 * r, 0, -50 * r, 10 * r, 0, 30 * r, -50 * r, 30 * r, 70 * r, 1, 2,
                                3,       0.05f, 0.225f, 4, 0, 0, 0, 0.1f, 0.2f, 0.6f};
    for (int32_t i = 0; i < 21; ++i) EXPECT_NEAR(words[i], expected[i], 1e-6f) << i;
    // The finish copied the limits into the tuning; the override makes the copies the limits.
    EXPECT_NEAR(gHeadTrackTuning.mLimits[3], 40 * r, 1e-6f);
    EXPECT_NEAR(gHeadTrackTuning.mLimits[5], -60 * r, 1e-6f);
    tuning.mDebugOverride = true;
    tuning.mLimits[0] = 0.5f;
    tuning.mLimits[1] = -0.5f;
    tuning.mLimits[2] = 0.25f;
    tuning.mLimits[4] = -0.25f;
    // Override limits are used as they stand, already in radians and signed: limit 0 goes to word
    // 3, 1 to word 0, 2 to words 5 and 7, and 4 to word 2.
    event->FillRecord(words, tuning);
    EXPECT_FLOAT_EQ(words[0], -0.5f);
    EXPECT_FLOAT_EQ(words[2], -0.25f);
    EXPECT_FLOAT_EQ(words[3], 0.5f);
    EXPECT_FLOAT_EQ(words[5], 0.25f);
    EXPECT_FLOAT_EQ(words[7], 0.25f);
    event->OnActorGainFocus(&mLocal);
    EXPECT_NEAR(mLocal.GetStatusInfo().mEventRecords.mHeadTrack[3], 10 * r, 1e-6f);
}

}  // namespace

// The player zombie meter: prompts and their HUD events, the timing and the two-button failure, the
// sequence patterns, stick counting outside the dead zone, and the blob meter's start.
#include "source/common/ai/playerzombiemeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <set>
#include <string>
#include <vector>

#include "source/common/assets/gameactors/gameactor.h"

namespace {

// Replaces the meter's hooks into the game with public fields: a test sets the inputs before an
// Update and reads the sounds, HUD events and counters afterwards. SequenceStep is scripted as
// well, so a sequence's real steps are tested by calling UpdateButtons directly.
class cScriptedMeter : public cPlayerZombieMeter {
public:
    cScriptedMeter() : cPlayerZombieMeter(nullptr), mPlayer(nullptr) {}

    cGameActor* GetLocalPlayer() const override { return &mPlayer; }
    bool IsGrappled(const cGameActor*) const override { return mGrappled; }
    bool ReadStick(const cGameActor*, float& x, float& y) const override {
        x = mStick[0];
        y = mStick[1];
        return true;
    }
    // The set holds levels, not presses: a button counts as down in each frame until the test
    // replaces the set, and several entries mean several buttons down at once.
    bool IsButtonPressed(int32_t button) const override { return mPressed.count(button) != 0; }
    // The same scripted value answers each draw, and the remainder keeps it below n: 3 stays 3 for
    // n = 4.
    int32_t RandomBelow(int32_t n) const override { return mRandom % n; }
    // Takes the low end of the range, so a prompt's time does not vary between runs and its
    // fractions can be checked exactly.
    float RandomBetween(float minimum, float) const override { return minimum; }
    void PlaySound(const char* name) override { mSounds.push_back(name); }
    void PostHudEvent(const tGrappleHudEvent& event) override { mHud.push_back(event); }
    void PostFailureEvent() override { ++mFailureEvents; }
    bool ZombieAllowsFailureEvent(const cGameActor*) const override { return true; }
    void FinishEscape(cGameActor*) override { ++mFinished; }
    int32_t SequenceStep(float) override { return mSequenceResult; }
    void StoreSequenceValue(cGameActor*, float value) override { mStored = value; }

    // Sets the stick and runs one 16 ms frame, so each call is one stick sample to the meter.
    void Stick(float x, float y) {
        mStick[0] = x;
        mStick[1] = y;
        Update(0.016f);
    }

    // Mutable because GetLocalPlayer is const and yet hands out a pointer through which the actor
    // can be changed.
    mutable cGameActor mPlayer;
    bool mGrappled = true;
    float mStick[2] = {0.0f, 0.0f};
    std::set<int32_t> mPressed;
    int32_t mRandom = 0;
    int32_t mSequenceResult = 0;
    std::vector<std::string> mSounds;
    std::vector<tGrappleHudEvent> mHud;
    int32_t mFailureEvents = 0;
    int32_t mFinished = 0;
    float mStored = 0.0f;
};

TEST(PlayerZombieMeter, PromptsAskForTheirButtonAndShowTheirIcon) {
    // The prompt number indexes both tables: prompt 1 wants button 46 and shows icon 2. The icon
    // is not the prompt number, as prompts 1, 2 and 3 show icons 2, 3 and 1.
    const int32_t pads[4] = {48, 46, 47, 49};
    const int32_t icons[4] = {0, 2, 3, 1};
    for (int32_t prompt = 0; prompt < 4; ++prompt) {
        cScriptedMeter meter;
        meter.mRandom = prompt;
        meter.Update(0.016f);  // the grappled local player starts the meter
        ASSERT_TRUE(meter.IsActive());
        meter.StartButtonPrompt();
        EXPECT_EQ(meter.GetButtonMode(), prompt);
        EXPECT_EQ(meter.GetHudIcon(), icons[prompt]);
        // Starting the prompt has posted the one event so far, with state 0 and the full time. In
        // these tests state 1 is a prompt still running, 2 a success and 3 a failure.
        ASSERT_EQ(meter.mHud.size(), 1u);
        EXPECT_EQ(meter.mHud[0].mState, 0);
        EXPECT_EQ(meter.mHud[0].mIcon, icons[prompt]);
        EXPECT_FLOAT_EQ(meter.mHud[0].mFraction, 1.0f);
        EXPECT_TRUE(meter.IsHudShown());
        meter.mPressed = {pads[prompt]};
        meter.Update(0.016f);
        EXPECT_EQ(meter.mSounds.back(), "HudCorrectButtonGrapple") << prompt;
        EXPECT_EQ(meter.mHud.back().mState, 2);
        EXPECT_EQ(meter.mFinished, 1);
        EXPECT_FALSE(meter.IsPromptActive());
    }
}

TEST(PlayerZombieMeter, TwoButtonsOrAWrongOneFail) {
    // The first set contains the wanted 48 and still fails because a second button is down with
    // it; otherwise pressing everything at once would win. The second set is a single wrong
    // button.
    for (const std::set<int32_t>& pressed : {std::set<int32_t>{48, 46}, std::set<int32_t>{49}}) {
        cScriptedMeter meter;
        meter.mRandom = 0;  // button 48
        meter.Update(0.016f);
        meter.StartButtonPrompt();
        meter.mPressed = pressed;
        meter.Update(0.016f);
        EXPECT_EQ(meter.mSounds.back(), "HudWrongButtonGrapple");
        EXPECT_EQ(meter.mHud.back().mState, 3);
        EXPECT_TRUE(meter.IsFailed());
        EXPECT_EQ(meter.mFinished, 0);
        EXPECT_EQ(meter.mFailureEvents, 1);
        EXPECT_FALSE(meter.IsHudShown());
    }
}

TEST(PlayerZombieMeter, APromptWithoutAPressFailsOnceItsTimeIsGone) {
    cScriptedMeter meter;
    meter.Update(0.016f);
    meter.StartButtonPrompt();
    meter.Update(0.5f);
    EXPECT_FALSE(meter.IsFailed());
    EXPECT_EQ(meter.mHud.back().mState, 1);
    EXPECT_FLOAT_EQ(meter.mHud.back().mFraction, 0.5f);
    meter.Update(0.75f);  // the time left stops at 0
    EXPECT_FALSE(meter.IsFailed());
    EXPECT_FLOAT_EQ(meter.GetTimeLeft(), 0.0f);
    // Running out of time and failing take two frames: the 0.75 s step took the time from 0.5 to 0
    // without a failure, and this Update finds no time left and fails.
    meter.Update(0.016f);
    EXPECT_TRUE(meter.IsFailed());
    EXPECT_EQ(meter.mSounds.back(), "HudWrongButtonGrapple");
}

TEST(PlayerZombieMeter, SequencesTakeTheirPatternByKind) {
    // Kind 1 takes pattern 0 whatever the draw, kind 2 takes 1 plus the draw (3 gives 4) and kind
    // 3 takes 5 plus the draw (5 gives 10). Kind 7 has no patterns of its own and falls back to 0.
    struct tCase {
        int32_t mKind, mRandom, mPattern;
    } cases[] = {{1, 3, 0}, {2, 0, 1}, {2, 3, 4}, {3, 0, 5}, {3, 5, 10}, {7, 2, 0}};
    for (const tCase& c : cases) {
        cScriptedMeter meter;
        meter.mRandom = c.mRandom;
        meter.Update(0.016f);
        meter.StartSequence(c.mKind);
        EXPECT_EQ(meter.GetSequenceMode(), c.mPattern) << c.mKind << " " << c.mRandom;
        EXPECT_EQ(meter.GetSequenceIcons()[0], cPlayerZombieMeter::PATTERN_ICONS[c.mPattern][0]);
        EXPECT_EQ(meter.GetHudIcon(), 4);
        // The opening event carries the kind, not the pattern: kind 3 with draw 5 reports 3 while
        // the sequence mode is 10.
        EXPECT_EQ(meter.mHud.back().mValue, c.mKind);
        EXPECT_FLOAT_EQ(meter.mStored, 60.0f);
    }
    cScriptedMeter kindOne;
    kindOne.Update(0.016f);
    kindOne.StartSequence(1);
    EXPECT_EQ(kindOne.GetSequenceIcons()[0], 5);
    EXPECT_EQ(kindOne.GetSequenceIcons()[1], 5);
    // A step result of -1 fails the sequence, and the failure also puts its mode back to -1.
    kindOne.mSequenceResult = -1;
    kindOne.Update(0.016f);
    EXPECT_TRUE(kindOne.IsFailed());
    EXPECT_EQ(kindOne.GetSequenceMode(), -1);
}

TEST(PlayerZombieMeter, ShakesCountOutsideTheDeadZoneAndTheShownCountGoesNegative) {
    cScriptedMeter meter;
    meter.Update(0.016f);
    // The throws change sign in each frame, so the zero count shows that the dead zone keeps them
    // out and not a missing reversal.
    for (int32_t i = 0; i < 10; ++i) meter.Stick(i % 2 ? 0.59f : -0.59f, 0.0f);
    EXPECT_EQ(meter.GetCount(), 0);
    // Each throw across the middle is one shake.
    for (int32_t i = 0; i < 11; ++i) meter.Stick(i % 2 ? 1.0f : -1.0f, 0.0f);
    // The first throw counts too, so eleven throws give 11. The remaining count is 10 less that
    // and does not stop at zero, hence -1.
    EXPECT_EQ(meter.GetCount(), 11);
    EXPECT_EQ(meter.GetRemainingCount(), -1);
    EXPECT_EQ(meter.mFinished, 0);
    // The eleventh throw left the count at 11 without an escape; it takes one more frame to
    // finish.
    meter.Stick(1.0f, 0.0f);
    EXPECT_EQ(meter.mFinished, 1);
    ASSERT_FALSE(meter.mSounds.empty());
    EXPECT_EQ(meter.mSounds.back(), "GrappleStickShakeSuccess");
}

TEST(PlayerZombieMeter, TurningCountsEachSectorPassedInOneDirection) {
    cScriptedMeter meter;
    meter.Update(0.016f);
    // A slow quarter turn in steps of 10 degrees: 90 / 22.5 gives three counted sectors past the start.
    for (int32_t step = 0; step <= 9; ++step) {
        const float angle = float(step) * 10.0f * 3.14159265f / 180.0f;
        meter.Stick(std::cos(angle), std::sin(angle));
    }
    EXPECT_EQ(meter.GetCount(), 3);
    // Without the grapple nothing counts.
    meter.mGrappled = false;
    meter.Stick(-1.0f, 0.0f);
    EXPECT_EQ(meter.GetCount(), 3);
}

TEST(PlayerZombieMeter, AGoneZombieCancelsTheMeter) {
    class cCancelled : public cScriptedMeter {
    public:
        bool IsGrapplingZombieGone(const cGameActor*) const override { return mGone; }
        bool mGone = false;
    } meter;
    meter.Update(0.016f);
    meter.mGone = true;
    meter.Update(0.016f);
    EXPECT_FALSE(meter.IsActive());
    // The cancelled flag outlives the activity. Reset clears it and puts the button mode at -1 and
    // the icon at 5.
    EXPECT_TRUE(meter.IsCancelled());
    meter.Reset();
    EXPECT_FALSE(meter.IsCancelled());
    EXPECT_EQ(meter.GetButtonMode(), -1);
    EXPECT_EQ(meter.GetHudIcon(), 5);
}

// RecordBlobHud is a free function with no test object to write to, so the events live here. The
// vector lasts for the whole program, and a test has to clear it first or it would count the
// events of an earlier one.
std::vector<tGrappleHudEvent>& BlobHud() {
    static std::vector<tGrappleHudEvent> events;
    return events;
}
void RecordBlobHud(const tGrappleHudEvent& event) { BlobHud().push_back(event); }

TEST(BlobMeter, StartsOnlyForTheGrappledLocalPlayer) {
    BlobHud().clear();
    cGameActor player(nullptr);
    cBlobMeter meter;
    // Each refused start differs from the accepted one in a single flag: this one has the first
    // flag set, the next lacks the second. Neither posts anything, which is why one event is
    // expected at the end.
    meter.Start(&player, true, true, RecordBlobHud);
    meter.Start(&player, false, false, RecordBlobHud);
    EXPECT_FALSE(meter.mActive);
    meter.Start(&player, false, true, RecordBlobHud);
    EXPECT_TRUE(meter.mActive);
    EXPECT_FLOAT_EQ(meter.mTimeLeft, 3.0f);
    ASSERT_EQ(BlobHud().size(), 1u);
    EXPECT_EQ(BlobHud()[0].mIcon, 4);
    EXPECT_EQ(BlobHud()[0].mValue, 25);
    EXPECT_FLOAT_EQ(BlobHud()[0].mFraction, 0.0f);
}

// Pad snapshots whose readings are scripted per action and slot.
template <class tBase>
class tScriptedPad : public tBase {
public:
    std::map<std::pair<int32_t, int32_t>, float> mAnalog;
    std::map<std::pair<int32_t, int32_t>, bool> mDigital;

protected:
    float ReadAnalog(int32_t action, int32_t slot) const override {
        // A lookup with [] would not compile in a const method, as it adds missing keys. A reading
        // that was not scripted counts as 0 here, and as not held in ReadDigital.
        auto found = mAnalog.find({action, slot});
        return found == mAnalog.end() ? 0.0f : found->second;
    }
    bool ReadDigital(int32_t action, int32_t slot) const override {
        auto found = mDigital.find({action, slot});
        return found != mDigital.end() && found->second;
    }
};

TEST(GrapplePadSnapshots, AxesAreNegatedWithTheirDeadZoneAndOnlyPadSlotsAnswer) {
    // The value is negated. With the dead zone a value of 0.2 to either side becomes 0; without it
    // 0.19 survives as -0.19. NaN and infinity are stored as 0 in both modes tested.
    struct tCase {
        float mValue;
        bool mDeadZone;
        float mStored;
    } cases[] = {{0.5f, true, -0.5f},  {-0.9f, true, 0.9f},  {0.2f, true, 0.0f}, {-0.2f, true, 0.0f},
                 {0.19f, false, -0.19f}, {0.0f, false, 0.0f}, {NAN, true, 0.0f}, {INFINITY, false, 0.0f}};
    for (const tCase& c : cases)
        EXPECT_EQ(cGrapplePadSnapshot::StoreAxis(c.mValue, c.mDeadZone), c.mStored) << c.mValue << c.mDeadZone;

    tScriptedPad<cGrappleInputSnapshot> first;
    // Digital actions 176 and 177 answer as buttons 2 and 3. Slots 15 and 0 are used because they
    // are the two ends of the valid range.
    first.mAnalog[{173, 15}] = 0.75f;
    first.mDigital[{176, 15}] = true;
    first.mDigital[{177, 0}] = true;
    first.Update(0.016f);
    EXPECT_EQ(first.GetAxis(15), -0.75f);
    EXPECT_TRUE(first.IsHeld(15, 2));
    EXPECT_FALSE(first.IsHeld(15, 3));
    EXPECT_TRUE(first.IsHeld(0, 3));
    // An actor without a pad asks with -1; no slot above 15 exists.
    for (int32_t slot : {-1, 16, 1000}) {
        EXPECT_EQ(first.GetAxis(slot), 0.0f) << slot;
        EXPECT_FALSE(first.IsHeld(slot, 3)) << slot;
    }
    // The maps still hold their readings, so the zero and the false below show that the getters
    // answer from what Update stored and that Reset clears it.
    first.Reset();
    EXPECT_EQ(first.GetAxis(15), 0.0f);
    EXPECT_FALSE(first.IsHeld(0, 3));

    tScriptedPad<cGrappleButtonSnapshot> second;
    second.mDigital[{296, 2}] = true;
    second.mDigital[{299, 2}] = true;
    // Both axes get the same 0.1: action 300 loses it to the dead zone, action 301 keeps it
    // negated.
    second.mAnalog[{300, 2}] = 0.1f;
    second.mAnalog[{301, 2}] = 0.1f;
    second.mDigital[{303, 2}] = true;
    second.Update(0.016f);
    EXPECT_TRUE(second.IsHeld(2));
    EXPECT_TRUE(second.IsAnyHeld(2));
    EXPECT_FALSE(second.IsAnyHeld(3));
    EXPECT_EQ(second.GetDeadZoneAxis(2), 0.0f) << "inside the dead zone";
    EXPECT_EQ(second.GetRawAxis(2), -0.1f) << "no dead zone on action 301";
    EXPECT_FALSE(second.IsLastHeld(2, 0));
    EXPECT_TRUE(second.IsLastHeld(2, 1));
    EXPECT_FALSE(second.IsHeld(-1));
    EXPECT_EQ(second.GetRawAxis(16), 0.0f);
}


// The button step of a sequence, driven frame by frame: shakes until the stick phase completes, then
// the frames' presses.
class GrappleButtonStep : public ::testing::Test {
protected:
    // Short enough that the eleven frames of StartAndShake use 0.11 s of the stick phase's 2.0 s,
    // so the phase cannot time out there.
    static constexpr float FRAME = 0.01f;
    // Starts the sequence of that kind (the random pick given) and shakes the ten presses; answers
    // the result of the completing frame.
    int32_t StartAndShake(int32_t kind, int32_t random) {
        // The draw must be set before StartSequence, which uses it to choose the combination. The
        // Update in between starts the meter.
        mMeter->mRandom = random;
        mMeter->Update(FRAME);
        mMeter->StartSequence(kind);
        for (int32_t i = 0; i < 10; ++i) {
            mMeter->mStick[0] = i % 2 ? 1.0f : -1.0f;
            EXPECT_EQ(mMeter->UpdateButtons(FRAME), cPlayerZombieMeter::BUTTONS_RUNNING);
        }
        EXPECT_EQ(mMeter->GetCount(), 10);
        // The tenth throw only brings the count to 10. The phase ends in this eleventh call, which
        // needs no throw: the stick is still at 1.0.
        return mMeter->UpdateButtons(FRAME);
    }
    // The buttons stay down until the next Press, so two equal sets in a row mean a button held
    // and not released.
    int32_t Press(std::set<int32_t> pressed) {
        mMeter->mPressed = std::move(pressed);
        return mMeter->UpdateButtons(FRAME);
    }
    // Drops the count, the mode, the held buttons and the recorded events. Tests that loop over
    // cases need this because the fixture is built once for a test, not for each case.
    void Fresh() { mMeter = std::make_unique<cScriptedMeter>(); }
    std::unique_ptr<cScriptedMeter> mMeter = std::make_unique<cScriptedMeter>();
};

TEST_F(GrappleButtonStep, CombinationsWantTheirButtonsInOrder) {
    constexpr int32_t RUN = cPlayerZombieMeter::BUTTONS_RUNNING;
    constexpr int32_t WIN = cPlayerZombieMeter::BUTTONS_SUCCESS;
    constexpr int32_t LOSE = cPlayerZombieMeter::BUTTONS_FAILURE;
    struct tCase {
        // The combination follows from kind and draw: kind 3 with draw 1 gives 6, which wants 48
        // and then 46. One result is expected for each frame, so the two lists must have the same
        // length.
        int32_t kind, random, combination;
        std::vector<std::set<int32_t>> frames;
        std::vector<int32_t> results;
    } cases[] = {
        {3, 1, 6, {{46}}, {LOSE}},
        {3, 1, 6, {{48}, {46}}, {RUN, WIN}},
        {3, 1, 6, {{48}, {48}}, {RUN, LOSE}},
        {3, 1, 6, {{48, 46}}, {LOSE}},
        {3, 1, 6, {{}, {48}, {}, {46}}, {RUN, RUN, RUN, WIN}},
        {2, 0, 1, {{48}}, {WIN}},
        {2, 3, 4, {{48}}, {LOSE}},
        {2, 3, 4, {{49}}, {WIN}},
        {3, 5, 10, {{49}, {47}}, {RUN, WIN}},
        {3, 5, 10, {{47}}, {LOSE}},
        {3, 3, 8, {{46}, {49}}, {RUN, LOSE}},
    };
    for (const tCase& c : cases) {
        Fresh();
        // The completing frame judges no button, even one held then.
        mMeter->mPressed = c.frames[0];
        // The first frame's buttons are down through all eleven shaking frames, so in the first
        // case the wrong 46 must leave the sequence running until Press has it judged.
        ASSERT_EQ(StartAndShake(c.kind, c.random), RUN) << c.combination;
        ASSERT_EQ(mMeter->GetSequenceMode(), c.combination);
        for (size_t i = 0; i < c.frames.size(); ++i)
            EXPECT_EQ(Press(c.frames[i]), c.results[i]) << "combination " << c.combination << " frame " << i;
    }
    // Without a combination the stick phase's end is the success.
    Fresh();
    EXPECT_EQ(StartAndShake(1, 0), WIN);
    EXPECT_EQ(mMeter->mHud.back().mState, 2);
    EXPECT_EQ(mMeter->mHud.back().mValue, 1);
}

TEST_F(GrappleButtonStep, TheHudFollowsEachPhaseAndStepAndTheSoundsEachPress) {
    mMeter->mRandom = 1;  // combination 6: 48 then 46
    mMeter->Update(FRAME);
    mMeter->StartSequence(3);
    mMeter->mStick[0] = -1.0f;
    mMeter->UpdateButtons(0.5f);
    const tGrappleHudEvent stick = mMeter->mHud.back();
    EXPECT_EQ(stick.mState, 1);
    EXPECT_EQ(stick.mIcon, 4);
    // The icons of combination 6: button 48 shows 0 and button 46 shows 2, as in the single
    // prompts.
    EXPECT_EQ(stick.mFirst, 0);
    EXPECT_EQ(stick.mSecond, 2);
    EXPECT_EQ(stick.mValue, 6);
    EXPECT_EQ(stick.mStep, 0);
    // One of the ten throws is made, and 0.5 s of the 2.0 s is gone, which leaves 1.5 / 2.0 =
    // 0.75.
    EXPECT_EQ(stick.mPresses, 9);
    EXPECT_FLOAT_EQ(stick.mFraction, 0.75f);
    Fresh();
    ASSERT_EQ(StartAndShake(3, 1), cPlayerZombieMeter::BUTTONS_RUNNING);
    // The stick phase reports a success of its own at step 0. The button steps after it count from
    // 1 and start with a new window of 1.0 s.
    EXPECT_EQ(mMeter->mHud.back().mState, 2);
    EXPECT_EQ(mMeter->mHud.back().mStep, 0);
    EXPECT_FLOAT_EQ(mMeter->GetTimeLeft(), 1.0f);
    struct tFrame {
        std::set<int32_t> pressed;
        int32_t phase, step;
        const char* sound;
    } frames[] = {
        {{}, 1, 1, nullptr},
        {{48}, 2, 1, "HudCorrectButtonGrapple"},
        {{}, 1, 2, nullptr},
        {{46}, 2, 2, "HudCorrectButtonGrapple"},
    };
    for (const tFrame& f : frames) {
        // Counting the sounds first makes a correct button add exactly one and an idle frame none;
        // looking at the last sound alone would accept an old one.
        const size_t sounds = mMeter->mSounds.size();
        Press(f.pressed);
        EXPECT_EQ(mMeter->mHud.back().mState, f.phase);
        EXPECT_EQ(mMeter->mHud.back().mStep, f.step);
        EXPECT_EQ(mMeter->mHud.back().mValue, 6);
        if (f.sound != nullptr) {
            ASSERT_EQ(mMeter->mSounds.size(), sounds + 1);
            EXPECT_EQ(mMeter->mSounds.back(), f.sound);
        } else {
            EXPECT_EQ(mMeter->mSounds.size(), sounds);
        }
    }
}

TEST_F(GrappleButtonStep, SilenceFailsOnceItsWindowIsSpent) {
    // The button window of 1.0 s, and the stick phase's 2.0 s.
    ASSERT_EQ(StartAndShake(3, 1), cPlayerZombieMeter::BUTTONS_RUNNING);
    // Four quarters spend the window exactly and the step still runs; the fifth frame fails.
    // Quarters and halves are exact in binary, so rounding cannot move that edge.
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(mMeter->UpdateButtons(0.25f), cPlayerZombieMeter::BUTTONS_RUNNING);
    EXPECT_EQ(mMeter->UpdateButtons(0.25f), cPlayerZombieMeter::BUTTONS_FAILURE);
    EXPECT_EQ(mMeter->mSounds.back(), "HudWrongButtonGrapple");
    const tGrappleHudEvent failed = mMeter->mHud.back();
    EXPECT_EQ(failed.mState, 3);
    EXPECT_EQ(failed.mIcon, 4);
    EXPECT_EQ(failed.mValue, 1);
    EXPECT_EQ(failed.mStep, 0);
    EXPECT_EQ(failed.mPresses, 0);
    EXPECT_FLOAT_EQ(failed.mFraction, 0.0f);

    Fresh();
    mMeter->Update(FRAME);
    mMeter->StartSequence(2);
    // No throw is made, so here the stick phase itself runs out: four frames of 0.5 s use up its
    // 2.0 s and the fifth fails.
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(mMeter->UpdateButtons(0.5f), cPlayerZombieMeter::BUTTONS_RUNNING);
    EXPECT_EQ(mMeter->UpdateButtons(0.5f), cPlayerZombieMeter::BUTTONS_FAILURE);
}

}  // namespace

// Rumble: the definition table, the per-frame priority mix into a slot's motors, countdown, looping
// and the switches, on a recording device in a controller slot.
#include "source/common/core/rumble.h"

#include <gtest/gtest.h>

#include "source/common/core/controller.h"
#include "source/common/core/tests/testinputdevice.h"

namespace {

// Drives rumble through a recording device in slot 0: StartRumble begins an effect by slot and
// definition id, UpdateRumble mixes one frame, and the device keeps the levels it is sent.
// Definitions, switches, slots and redirects are global, so the definitions are created before any
// start and TearDown puts the rest back. The device is a member of the fixture and must leave its
// slot before it is destroyed.
class RumbleTest : public ::testing::Test {
protected:
    void SetUp() override {
        CreateRumbleDefinitions();
        SetRumbleOff(false);
        cController::SetDeviceInSlot(0, &mDevice);
    }
    void TearDown() override {
        cController::SetDeviceInSlot(0, nullptr);
        cController::SetDeviceInSlot(1, nullptr);
        cController::SetRedirect(0, cController::NO_SLOT);
        SetRumblePaused(false);
        SetRumbleStopMotorsWhenPaused(false);
        SetRumbleOff(true);
        DestroyRumbleDefinitions();
    }
    // The left motor's level over a number of frames.
    std::vector<float> Frames(int count) {
        std::vector<float> levels;
        for (int i = 0; i < count; ++i) {
            // Cleared each frame so the last entry belongs to this update; -1 then means nothing
            // was sent, which differs from a sent level of 0.
            mDevice.mSent.clear();
            UpdateRumble();
            levels.push_back(mDevice.mSent.empty() ? -1.0f : mDevice.mSent.back().mLeft);
        }
        return levels;
    }

    cTestInputDevice mDevice{DEVICE_KIND_PAD, 2};
};

// Ids run through five levels for each of three durations, first steady and then as ramps. Id 20
// is a ramp with group 4, so it reaches for 1.0 over 3 frames.
TEST_F(RumbleTest, DefinitionsFollowTheTable) {
    const float levels[] = {0.1f, 0.2f, 0.3f, 0.4f, 1.0f};
    const int durations[] = {3, 5, 15};
    const cRumbleEffect* none = GetRumbleDefinition(0);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->mPriority, 0);
    EXPECT_EQ(none->mTotal, 0);
    for (int id = 1; id <= 30; ++id) {
        const cRumbleEffect* effect = GetRumbleDefinition(id);
        ASSERT_NE(effect, nullptr);
        const bool ramp = id > 15;
        const int group = (id - 1) % 15;
        EXPECT_EQ(effect->mPriority, 1);
        EXPECT_EQ(effect->mTotal, durations[group / 5]) << id;
        EXPECT_FLOAT_EQ(ramp ? effect->mEndLevel[0] : effect->mLevel[0], levels[group % 5]) << id;
        EXPECT_FLOAT_EQ(ramp ? effect->mLevel[1] : effect->mEndLevel[1], 0.0f) << id;
    }
    EXPECT_EQ(GetRumbleDefinition(31), nullptr);
    EXPECT_EQ(GetRumbleDefinition(-1), nullptr);
}

// Levels are not added: the mix is 1.0 for 3 frames, not 1.3, then 0.3 for the 12 frames left of
// the longer effect, then 0.
TEST_F(RumbleTest, SamePriorityTakesTheLargerLevelPerMotor) {
    StartRumble(0, 13, false);  // 0.3 for 15 frames
    StartRumble(0, 5, false);   // 1.0 for 3 frames
    std::vector<float> expected(3, 1.0f);
    expected.insert(expected.end(), 12, 0.3f);
    expected.push_back(0.0f);
    const std::vector<float> levels = Frames(16);
    ASSERT_EQ(levels.size(), expected.size());
    for (size_t i = 0; i < levels.size(); ++i) EXPECT_FLOAT_EQ(levels[i], expected[i]) << "frame " << i;
    EXPECT_FLOAT_EQ(mDevice.mSent.back().mRight, 0.0f);
}

// The level is the elapsed frames over the total, so the full 1.0 is never sent; the fourth frame
// is already the stop.
TEST_F(RumbleTest, RampRisesFromZeroOverItsFrames) {
    StartRumble(0, 20, false);
    const std::vector<float> levels = Frames(4);
    EXPECT_FLOAT_EQ(levels[0], 0.0f);
    EXPECT_FLOAT_EQ(levels[1], 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(levels[2], 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(levels[3], 0.0f);
}

TEST_F(RumbleTest, LowerPriorityNumberWins) {
    StartRumble(0, 0, false);   // priority 0, total 0: freed before it is ever evaluated
    StartRumble(0, 15, false);  // priority 1
    EXPECT_FLOAT_EQ(Frames(1)[0], 1.0f);
}

TEST_F(RumbleTest, DuplicateStartKeepsTheFirstCountdownAndLoopingRestarts) {
    StartRumble(0, 1, false);  // 3 frames
    Frames(2);
    // A restarted countdown would give 0.1 twice here instead of 0.1 and then 0.
    StartRumble(0, 1, false);  // ignored: still playing
    EXPECT_EQ(Frames(2), (std::vector<float>{0.1f, 0.0f}));

    StartRumble(0, 2, true);
    // Seven frames cover two full runs of 3 and the start of another, so a gap at a restart would
    // show.
    const std::vector<float> levels = Frames(7);
    for (float level : levels) EXPECT_FLOAT_EQ(level, 0.2f);
    StopRumble(0, 2);
    EXPECT_FLOAT_EQ(Frames(1)[0], 0.0f);
}

TEST_F(RumbleTest, RedirectTargetGetsTheSameMix) {
    cTestInputDevice target{DEVICE_KIND_PAD, 2};
    cController::SetDeviceInSlot(1, &target);
    cController::SetRedirect(0, 1);
    StartRumble(0, 10, false);
    UpdateRumble();
    // Slot 0's mix goes to its target too; the target's own slot (nothing playing) sends after it.
    ASSERT_EQ(target.mSent.size(), 2u);
    EXPECT_FLOAT_EQ(target.mSent[0].mLeft, 1.0f);
    EXPECT_FLOAT_EQ(target.mSent[1].mLeft, 0.0f);
    cController::SetRedirect(0, cController::NO_SLOT);
}

TEST_F(RumbleTest, SwitchesAndBadIds) {
    SetRumbleOff(true);
    StartRumble(0, 5, false);
    // The motors are sent 0 while rumble is off. The effect would last 3 frames, yet it is not
    // heard once rumble is on again.
    EXPECT_FLOAT_EQ(Frames(1)[0], 0.0f);
    SetRumbleOff(false);

    StartRumble(0, 31, false);
    StartRumble(0, -4, false);
    StartRumble(16, 5, false);
    StartRumble(-1, 5, false);
    EXPECT_FLOAT_EQ(Frames(1)[0], 0.0f);

    // Paused: nothing is mixed; with stop-when-paused the motors are stopped every frame.
    StartRumble(0, 15, false);
    SetRumblePaused(true);
    // Pausing itself stops the motors once. The two frames after the second switch is set add one
    // stop each, giving 3.
    EXPECT_EQ(mDevice.mStops, 1);
    EXPECT_EQ(Frames(1)[0], -1.0f);
    SetRumbleStopMotorsWhenPaused(true);
    Frames(2);
    EXPECT_EQ(mDevice.mStops, 3);
    SetRumblePaused(false);
    EXPECT_FLOAT_EQ(Frames(1)[0], 1.0f);
    StopAllRumble();
    EXPECT_FLOAT_EQ(Frames(1)[0], 0.0f);
}

}  // namespace

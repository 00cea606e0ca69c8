// The melee sweep: how many samples a window takes, and where each sample puts the sweep points.
#include "source/common/assets/gameactors/meleesweep.h"

#include <gtest/gtest.h>

#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/boneslots.h"
#include "source/common/assets/gameactors/humanactor.h"

namespace {

TEST(MeleeSweep, AWindowTakesItsStartItsEndAndAtMostSixStepsBetween) {
    struct tCase {
        float mDuration, mStep;
        int32_t mSamples;
    } cases[] = {
        {0.023f, 0.04f, 2},  // a window 0.01 into a frame of 0.033
        {0.2f, 0.04f, 6},    // a window over the whole frame of 0.2
        {0.5f, 0.04f, 7},    // thirteen steps become six
        {0.2f, 0.02f, 7},   {0.06f, 0.03f, 3}, {0.0f, 0.04f, 2}, {0.04f, 0.04f, 2},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(meleesweep::SampleCount(c.mDuration, c.mStep), c.mSamples) << c.mDuration << " / " << c.mStep;
}

TEST(MeleeSweep, TheFramesPartOfTheWindowGivesTheSampleTimes) {
    struct tCase {
        bool mAhead;
        float mUntil;
        bool mInside;
        float mLeft, mWindowLength, mElapsed;
        bool mFound;
        int32_t mSamples;
        float mFirst, mLast;  // seconds after the frame's start
    } cases[] = {
        {true, 0.01f, false, 0.0f, 0.5f, 0.033f, true, 2, 0.01f, 0.033f},  // begins 0.01 into the frame
        {true, 0.0f, true, 0.5f, 1.0f, 0.2f, true, 6, 0.0f, 0.2f},         // runs through the frame
        {true, 0.0f, true, 1.0f, 1.0f, 0.5f, true, 7, 0.0f, 0.5f},
        {true, 0.0f, true, 0.1f, 1.0f, 0.2f, true, 4, 0.0f, 0.1f},  // ends within it
        {true, 0.01f, false, 0.0f, 0.005f, 0.033f, true, 2, 0.01f, 0.015f},
        {true, 0.3f, false, 0.0f, 0.5f, 0.2f, false, 0, 0.0f, 0.0f},  // begins after it
        {false, 0.0f, false, 0.0f, 0.5f, 0.2f, false, 0, 0.0f, 0.0f},
    };
    // A 30-frame animation at 30 frames a second: one normalised unit per second.
    const float t0 = 0.25f, k = 1.0f;
    for (const tCase& c : cases) {
        const meleesweep::tFrameWindow window =
            meleesweep::FrameWindow(c.mAhead, c.mUntil, c.mInside, c.mLeft, c.mWindowLength, c.mElapsed);
        ASSERT_EQ(window.mFound, c.mFound) << c.mUntil << " " << c.mElapsed;
        if (!window.mFound) continue;
        float times[meleesweep::MAX_SAMPLES] = {};
        const int32_t count = meleesweep::SampleTimes(t0, k, window, meleesweep::DEFAULT_STEP, times);
        ASSERT_EQ(count, c.mSamples) << c.mUntil << " " << c.mElapsed;
        EXPECT_NEAR(times[0], t0 + c.mFirst, 1e-5f);
        EXPECT_NEAR(times[count - 1], t0 + c.mLast, 1e-5f);
        for (int32_t i = 1; i < count; ++i)
            EXPECT_NEAR(times[i] - times[i - 1], (c.mLast - c.mFirst) / float(count - 1), 1e-5f) << "evenly";
    }
}

TEST(MeleeSweep, WithoutTheAttackEventsAnswerNothingIsSampled) {
    cPlayerActor actor(nullptr, 0, 0);
    actor.GetStatusInfo().mSweepSampleCount = 3;
    EXPECT_FALSE(actor.SampleMeleeSweep(0.033f));
    EXPECT_EQ(actor.GetStatusInfo().mSweepSampleCount, 3) << "the count is cleared only when a window is found";
}

TEST(MeleeSweep, ASampleMovesOffsetPointsOutwardsAndKeepsTheRawHandProps) {
    cPlayerActor actor(nullptr, 0, 0);
    actor.mSkeletonKind = 0;
    actor.SetAnimFrame(COORD3(0.0f, 0.0f, 0.0f), 0.0f);
    cAnimationPoseBuffer* pose = actor.GetPoseBuffer();
    ASSERT_NE(pose, nullptr);
    auto place = [&](int32_t bone, const COORD3& at) {
        const int32_t index = actor.FindBoneIndex(bone);
        ASSERT_GE(index, 0);
        ASSERT_LT(index, pose->GetNumBones());
        pose->GetMatrices()[index] = MATRIX44::MakeTranslation(at);
    };
    place(BONE_HEAD, COORD3(0.3f, 1.7f, 0.4f));
    place(BONE_LEFT_CALF, COORD3(0.2f, 0.5f, 0.0f));
    place(BONE_NECK, COORD3(0.0f, 1.6f, 0.0f));
    place(BONE_LEFT_HAND_PROP, COORD3(1.0f, 1.0f, 0.0f));
    const MATRIX44 weapon = MATRIX44::MakeTranslation(COORD3(0.0f, 0.0f, 1.0f));
    actor.RecordSweepSample(weapon, 2);
    const cHumanStatusInfo& status = actor.GetStatusInfo();
    struct tCase {
        int32_t mPoint;
        COORD3 mExpected;
    } cases[] = {
        {22, {0.36f, 1.7f, 0.48f}},  // the head, pushed 0.1 away from the actor's axis
        {10, {0.2f, 0.5f, 0.0f}},    // calf offsets below zero stay on the bone
        {11, {0.2f, 0.5f, 0.0f}},   {12, {0.32f, 0.5f, 0.0f}},
        {13, {0.45f, 0.5f, 0.0f}},  {21, {0.0f, 1.6f, 0.0f}},  // without an offset
        {0, {1.0f, 1.0f, 1.0f}},                               // the hand prop under the weapon's transform
    };
    for (const tCase& c : cases) {
        const COORD3 at = status.mSweepSamples[2][c.mPoint].GetTranslation();
        EXPECT_NEAR(at.x, c.mExpected.x, 1e-5f) << c.mPoint;
        EXPECT_NEAR(at.y, c.mExpected.y, 1e-5f) << c.mPoint;
        EXPECT_NEAR(at.z, c.mExpected.z, 1e-5f) << c.mPoint;
    }
    const COORD3 raw = status.mSweepHandProps[2][0].GetTranslation();
    EXPECT_NEAR(raw.z, 0.0f, 1e-6f) << "the raw hand-prop matrix is kept apart";
    EXPECT_EQ(status.mSweepSampleCount, 3);
    // A sample outside the store writes nothing.
    actor.RecordSweepSample(weapon, cHumanStatusInfo::MAX_SWEEP_SAMPLES);
    EXPECT_EQ(status.mSweepSampleCount, 3);
}

}  // namespace

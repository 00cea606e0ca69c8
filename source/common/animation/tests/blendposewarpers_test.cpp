// The blend-choosing, attachment and pose warpers: the bike's lean cells and riding modes, the board's
// and the run's blends, seat lag and keeping upright, partner and handle steps, ledges and swings, aim
// and head limits, spine twist, rider lean and effort, the upper-body fade, the wrist and the weapon
// impact; and finite results wherever a duration, window or divisor is 0.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "library/systemlib/common/hash.h"
#include "source/common/animation/animstateworkspace.h"
#include "source/common/animation/animwarpers.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/config.h"

namespace {

// Pi / 180. The tables give angles in degrees and multiply by this, because the warpers take and
// return radians.
constexpr float DEG = 0.017453292f;
// Ordered comparisons with NaN are false, so a limit written as a comparison can let it through.
// The cases that pass it fix the fallback value that must come out instead.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// The expected cells fit a column position of 2 + 2 x lean, held to 0..4: lean 0.25 gives 2.5, so
// columns 2 and 3 share the weight equally. NaN counts as upright, column 2.
TEST(BlendChoosingWarpersTest, BikeLeanPicksItsColumnsAndModesByWeight) {
    const struct {
        const char* mName;
        // The timer is the share of the current mode and the rest goes to the desired one. At 1
        // only the current mode plays, at 0 only the desired one, and 0.5 gives each half.
        float mLean, mTimer;
        int32_t mCurrent, mDesired;
        std::vector<tBikeCell> mCells;
    } cases[] = {
        {"at rest, upright: column 2 alone", 0.0f, 1.0f, BIKE_MODE_IDLE, BIKE_MODE_IDLE, {{BIKE_MODE_IDLE, 2, 1.0f}}},
        {"lean 0.25: columns 2 and 3", 0.25f, 1.0f, BIKE_MODE_IDLE, BIKE_MODE_IDLE,
         {{BIKE_MODE_IDLE, 2, 0.5f}, {BIKE_MODE_IDLE, 3, 0.5f}}},
        {"a mode change half way, on a column", 0.0f, 0.5f, BIKE_MODE_IDLE, BIKE_MODE_GLIDE,
         {{BIKE_MODE_IDLE, 2, 0.5f}, {BIKE_MODE_GLIDE, 2, 0.5f}}},
        {"full lean one way", -1.0f, 0.0f, BIKE_MODE_IDLE, BIKE_MODE_BRAKE, {{BIKE_MODE_BRAKE, 0, 1.0f}}},
        {"full lean the other way", 1.0f, 1.0f, BIKE_MODE_GLIDE, BIKE_MODE_IDLE, {{BIKE_MODE_GLIDE, 4, 1.0f}}},
        {"past full lean is held", 3.0f, 1.0f, BIKE_MODE_IDLE, BIKE_MODE_IDLE, {{BIKE_MODE_IDLE, 4, 1.0f}}},
        {"no lean value: upright", NaN, 1.0f, BIKE_MODE_IDLE, BIKE_MODE_IDLE, {{BIKE_MODE_IDLE, 2, 1.0f}}},
    };
    for (const auto& c : cases) {
        // Two modes times two columns is the most a blend between neighbours can need. Cells
        // without weight are left out, so an upright bike at rest gives one cell and not four.
        tBikeCell cells[4];
        const int32_t count = BikeLeanCells(c.mLean, c.mCurrent, c.mDesired, c.mTimer, cells);
        // This must stop the test on a mismatch, since the loop below indexes the expected cells
        // by the returned count.
        ASSERT_EQ(count, static_cast<int32_t>(c.mCells.size())) << c.mName;
        for (int32_t i = 0; i < count; ++i) {
            // The order is checked as well as the content: the lower column comes before the
            // higher one, and the current mode before the desired one.
            EXPECT_EQ(cells[i].mMode, c.mCells[i].mMode) << c.mName << " " << i;
            EXPECT_EQ(cells[i].mColumn, c.mCells[i].mColumn) << c.mName << " " << i;
            EXPECT_NEAR(cells[i].mWeight, c.mCells[i].mWeight, 1e-6f) << c.mName << " " << i;
        }
    }
    // The table: the kind by the vehicle type's name, the hash by kind, mode and column.
    const struct {
        const char* mType;
        int32_t mKind, mMode, mColumn;
        uint32_t mHash;
    } table[] = {
        {"Scooter", 0, BIKE_MODE_IDLE, 2, 0x15a34968u},       {"ChopperBikeDouble", 1, BIKE_MODE_WHEELIE, 4, 0x663839e3u},
        {"GirlsBike", 2, BIKE_MODE_BRAKE, 0, 0xb4d2f38cu},    {"WheelchairTank", 3, BIKE_MODE_IDLE, 0, 0xbd32f2e2u},
        {"KXRBikeGreenUF", 4, BIKE_MODE_GLIDE, 3, 0xdd987453u}, {"SportsCar", 5, BIKE_MODE_ACCELERATE, 2, 0xb4c2c237u},
    };
    for (const auto& t : table) {
        // The lookup takes the hash of the type name, so the exact spelling of the name decides
        // the kind.
        EXPECT_EQ(GetBikeKind(HashName(t.mType)), t.mKind) << t.mType;
        EXPECT_EQ(GetBikeAnimHash(t.mKind, t.mMode, t.mColumn), t.mHash) << t.mType;
    }
    // The table above uses kinds up to 5 and columns up to 4. One past either gives 0, which
    // stands for no animation, instead of a read outside the table.
    EXPECT_EQ(GetBikeAnimHash(6, 0, 0), 0u);
    EXPECT_EQ(GetBikeAnimHash(0, 0, 5), 0u);
    // The kept cells are sorted, cut to the layer capacity and normalised.
    tAnimLayerRequest requests[3] = {{0.1f, nullptr}, {0.6f, nullptr}, {0.3f, nullptr}};
    // With room for two layers the 0.1 request is dropped. The other two sum to 0.9, so dividing
    // by that sum brings them back to a total of 1: about 0.667 and 0.333.
    ASSERT_EQ(NormaliseLayerRequests(requests, 3, 2), 2);
    EXPECT_NEAR(requests[0].mWeight, 0.6f / 0.9f, 1e-6f);
    EXPECT_NEAR(requests[1].mWeight, 0.3f / 0.9f, 1e-6f);
}

// Each case steps one record by a single frame. The thresholds are exclusive, so 7 degrees of
// pitch and 10 km/h of braking change nothing. A new desired mode refills the timer: the glide
// cases start from 0 and end at 0.8 or more.
TEST(BlendChoosingWarpersTest, RidingModesFollowTheirThresholdsAndTimerRates) {
    // All expected timer values depend on this step. It also equals the timer left in the last
    // case, which therefore runs out in exactly one frame.
    constexpr float DT = 0.1f;
    const struct {
        const char* mName;
        // Filled by position: the fourth value is the current mode, the fifth the desired mode and
        // the sixth the timer. Reordering the fields of the record would silently change what
        // these cases test.
        tBikeLeanRecord mStart;
        tBikeModeInputs mIn;
        int32_t mDesired, mCurrent;
        // Accelerate and glide accept a range, since their new timer is not one fixed value. In
        // the other cases both bounds are the same, which makes the check an equality.
        float mTimerLow, mTimerHigh;  // after the frame
        // A change of the desired mode and the later change of the current mode write different
        // lines. A frame that changes neither must leave the trace empty.
        const char* mTrace;
    } cases[] = {
        {"pitch above 7 degrees: wheelie", {}, {8.0f * DEG, 0, 0, 0, false, false, DT}, BIKE_MODE_WHEELIE,
         BIKE_MODE_IDLE, 0.6f, 0.6f, "\tdesired Idle -> Wheelie\n"},
        {"pitch of 7 degrees stays", {}, {7.0f * DEG, 0, 0, 0, false, false, DT}, BIKE_MODE_IDLE, BIKE_MODE_IDLE,
         0.8f, 0.8f, ""},
        {"above 57 km/h: accelerate", {}, {0, 58.0f, 0, 0, false, false, DT}, BIKE_MODE_ACCELERATE, BIKE_MODE_IDLE,
         0.6f, 2.1f, "\tdesired Idle -> Accelerate\n"},
        {"throttle above 0.8: accelerate", {}, {0, 0, 0.81f, 0, false, true, DT}, BIKE_MODE_ACCELERATE,
         BIKE_MODE_IDLE, 0.6f, 2.1f, "\tdesired Idle -> Accelerate\n"},
        {"braking backwards above 10 km/h", {}, {0, 11.0f, 0, 11.0f, true, false, DT}, BIKE_MODE_BRAKE,
         BIKE_MODE_IDLE, 0.6f, 0.6f, "\tdesired Idle -> Brake\n"},
        {"braking at 10 km/h stays", {}, {0, 10.0f, 0, 10.0f, true, false, DT}, BIKE_MODE_IDLE, BIKE_MODE_IDLE, 0.8f,
         0.8f, ""},
        {"gliding above 7 km/h once the timer ran out",
         {{}, {}, 0.0f, BIKE_MODE_IDLE, BIKE_MODE_IDLE, 0.0f, {}},
         {0, 8.0f, 0, 0, false, false, DT},
         BIKE_MODE_GLIDE,
         BIKE_MODE_IDLE,
         0.8f,
         4.8f,
         "\tdesired Idle -> Glide\n"},
        {"a glide below 7 km/h returns to idle",
         {{}, {}, 0.0f, BIKE_MODE_GLIDE, BIKE_MODE_GLIDE, 0.0f, {}},
         {0, 6.0f, 0, 0, false, false, DT},
         BIKE_MODE_IDLE,
         BIKE_MODE_GLIDE,
         0.8f,
         0.8f,
         "\tdesired Glide -> Idle\n"},
        {"the timer running out makes the desired mode current",
         {{}, {}, 0.0f, BIKE_MODE_IDLE, BIKE_MODE_WHEELIE, 0.1f, {}},
         {8.0f * DEG, 0, 0, 0, false, false, DT},
         BIKE_MODE_WHEELIE,
         BIKE_MODE_WHEELIE,
         0.0f,
         0.0f,
         "\t(POST) current Idle -> Wheelie\n"},
    };
    for (const auto& c : cases) {
        // The step changes its record in place, so each case works on a copy of its start.
        tBikeLeanRecord record = c.mStart;
        std::string trace;
        StepBikeMode(record, c.mIn, &trace);
        EXPECT_EQ(record.mDesired, c.mDesired) << c.mName;
        EXPECT_EQ(record.mCurrent, c.mCurrent) << c.mName;
        EXPECT_GE(record.mTimer, c.mTimerLow - 1e-5f) << c.mName;
        EXPECT_LE(record.mTimer, c.mTimerHigh + 1e-5f) << c.mName;
        EXPECT_EQ(trace, c.mTrace) << c.mName;
    }
    // The lean follows its input at 2.8 a second.
    EXPECT_NEAR(StepBikeLeanValue(0.0f, 1.0f, 0.1f), 0.28f, 1e-6f);
    // The step has a fixed size and does not grow with the distance: 2.8 x 0.1 = 0.28 is taken off
    // 0.5, although the target is 1.5 away.
    EXPECT_NEAR(StepBikeLeanValue(0.5f, -1.0f, 0.1f), 0.22f, 1e-6f);
    // Only 0.1 is left here, less than the 0.28 step. The value must land on the target exactly
    // and not pass it, hence the exact comparison.
    EXPECT_EQ(StepBikeLeanValue(0.9f, 1.0f, 0.1f), 1.0f);
}

// The cases run in order of priority: backward wins even with pre-jump and straight set, and
// pre-jump wins over tilt. Weights are not normalised here, so backward at 0.5 stays a single pair
// of 0.5.
TEST(BlendChoosingWarpersTest, TheBoardAndTheRunChooseTheirBlends) {
    const struct {
        const char* mName;
        float mBackward;
        bool mPreJump;
        // In a pre-jump the size of the lean is the weight of the leaning animation and its sign
        // picks the side. Up to 0.3 the upright one fills the rest (0.8 and 0.2); past that the
        // lean plays alone, so -0.5 gives one pair of 0.5.
        float mLean;
        bool mStraight;
        // Both are in radians. The tilt sets the weight, full at 30 degrees, so 15 degrees gives
        // one half. The relative direction picks the animation: 0 is ahead and PI is behind.
        float mTilt, mRelative;
        std::vector<tBoardPair> mPairs;
    } cases[] = {
        {"backward plays alone", 0.5f, true, 0.2f, true, 0.0f, 0.0f, {{0.5f, 0xbacb9ca4u}}},
        {"pre-jump lean", 0.0f, true, 0.2f, false, 0.0f, 0.0f, {{0.8f, 0xd3fcc3dbu}, {0.2f, 0x7362f548u}}},
        {"pre-jump lean the other way, past 0.3", 0.0f, true, -0.5f, false, 0.0f, 0.0f, {{0.5f, 0x74ea8dd6u}}},
        {"straight ahead", 0.0f, false, 0.0f, true, 0.0f, 0.0f, {{1.0f, 0x77a0badau}}},
        {"30 degrees of tilt ahead", 0.0f, false, 0.0f, false, 30.0f * DEG, 0.0f, {{1.0f, 0xd7b99ef7u}}},
        {"15 degrees behind", 0.0f, false, 0.0f, false, 15.0f * DEG, PI, {{0.5f, 0x77a0badau}, {0.5f, 0x2878b260u}}},
    };
    for (const auto& c : cases) {
        tBoardPair pairs[4];
        const int32_t count = ChooseBoardLayers(c.mBackward, c.mPreJump, c.mLean, c.mStraight, c.mTilt, c.mRelative, pairs);
        ASSERT_EQ(count, static_cast<int32_t>(c.mPairs.size())) << c.mName;
        for (int32_t i = 0; i < count; ++i) {
            EXPECT_EQ(pairs[i].mHash, c.mPairs[i].mHash) << c.mName << " " << i;
            EXPECT_NEAR(pairs[i].mWeight, c.mPairs[i].mWeight, 1e-5f) << c.mName << " " << i;
        }
    }
    const struct {
        // The weight rises in a straight line from speed 0.35 to 0.9 and is held outside: (0.625 -
        // 0.35) / 0.55 = 0.5.
        float mSpeed, mWeight;
    } runs[] = {{0.0f, 0.0f}, {0.35f, 0.0f}, {0.625f, 0.5f}, {0.9f, 1.0f}, {1.0f, 1.0f}};
    for (const auto& r : runs) EXPECT_NEAR(RunSyncWeight(r.mSpeed), r.mWeight, 1e-6f) << r.mSpeed;
    // Without a rollable the run only doubles its step, and only while the setting is on.
    cGameActor actor(nullptr);
    cAnimStateWorkspace workspace;
    cRunSyncWarper run;
    for (const bool doubled : {false, true}) {
        // This setting is global to the program, so it has to be put back after the loop or later
        // tests would run with doubled steps.
        gConfig.double_players_run_speed = doubled;
        // Both times are set again on each pass because the warper writes the current time. The
        // step is 0.3 - 0.2 = 0.1, and doubling adds it once more, giving 0.4.
        workspace.mPreviousTime = 0.2f;
        workspace.mTime = 0.3f;
        run.Apply(&workspace, &actor);
        EXPECT_NEAR(workspace.mTime, doubled ? 0.4f : 0.3f, 1e-6f);
        EXPECT_EQ(workspace.mLayerCount, 0);
    }
    gConfig.double_players_run_speed = false;
}

// ---- Attachments ----

TEST(AttachmentWarpersTest, SeatsLagAndKeepUprightByTheirThresholds) {
    // The frame time scales the whole change: 1 - 0.1 x 6.2 leaves 0.38 of the offset.
    EXPECT_NEAR(StepSeatLag(COORD3(1.0f, 0.0f, 0.0f), COORD3(10.0f, 0.0f, 0.0f), 0.1f).x, 1.0f - 0.1f * (0.4f + 5.8f),
                1e-6f);
    // A seat tilted about its forward axis so that its up axis has the vertical component u.
    const auto tilted = [](float u) {
        // Turning by this angle gives the up axis a vertical part of cos(angle) = u, so u = 0.5 is
        // a tilt of 60 degrees. The turn is about the forward axis, which leaves the yaw at 0 for
        // the check below.
        const float angle = std::acos(u);
        MATRIX44 seat = MatrixFromAxisAngle(COORD3(0.0f, 0.0f, 1.0f), angle);
        // A position away from the origin shows whether righting the seat loses the translation.
        seat.SetTranslation(COORD3(1.0f, 2.0f, 3.0f));
        return seat;
    };
    const struct {
        float mU, mExpectedUpY;
        bool mUnchanged;
    } cases[] = {
        {0.98f, 0.98f, true},  // above 0.95 the locator is used as it is
        {0.9f, 1.0f, false},   // 0.7 to 0.95: exactly upright
        {0.7f, 1.0f, false},
        {0.5f, 0.0f, false},   // below 0.7: leaning with the seat by 0.7 - u
    };
    for (const auto& c : cases) {
        const MATRIX44 seat = tilted(c.mU);
        const MATRIX44 kept = KeepSeatUpright(seat);
        const COORD3 up = kept.TransformVector(COORD3(0.0f, 1.0f, 0.0f));
        if (c.mUnchanged) {
            EXPECT_TRUE(kept.Equals(seat)) << c.mU;
            continue;
        }
        float expected = c.mExpectedUpY;
        // The expected value is worked out here for a leaning seat. For u = 0.5, o is 0.2: 0.8 of
        // straight up plus 0.2 of the seat's up has a vertical part of 0.9 and a length of about
        // 0.917, so y is about 0.982. At u = 0.7 o would be 0, so the lean starts without a jump.
        if (c.mU < 0.7f) {
            const COORD3 seatUp = seat.TransformVector(COORD3(0.0f, 1.0f, 0.0f));
            const float o = 0.7f - c.mU;
            expected = COORD3::SafeNormalize(COORD3(0.0f, 1.0f, 0.0f) * (1.0f - o) + seatUp * o).y;
        }
        EXPECT_NEAR(up.y, expected, 1e-5f) << c.mU;
        EXPECT_NEAR(kept.GetTranslation().y, 2.0f, 1e-6f);
        const COORD3 forward = kept.TransformVector(COORD3(0.0f, 0.0f, 1.0f));
        // The angle of the forward axis around the vertical must still be 0, as in the tilted
        // seat: righting it may remove the tilt but not turn the rider.
        EXPECT_NEAR(std::atan2(forward.x, forward.z), 0.0f, 1e-5f) << "the seat's yaw is kept";
    }
}

TEST(AttachmentWarpersTest, PartnersHandlesAndSwingsStepAsTheirRulesSay) {
    const struct {
        // Without it the partner is attached in full at once. With it the fraction grows over 0.25
        // s, so 0.125 s gives 0.5, and it is held at 1 afterwards.
        bool mShug;
        float mTime, mFraction;
    } partners[] = {{false, 0.1f, 1.0f}, {true, 0.0f, 0.0f}, {true, 0.125f, 0.5f}, {true, 0.25f, 1.0f}, {true, 0.9f, 1.0f}};
    for (const auto& p : partners) EXPECT_NEAR(PartnerAttachFraction(p.mShug, p.mTime), p.mFraction, 1e-6f) << p.mTime;
    const struct {
        // The long delta has a length of 0.5, so a step of 0.05 is a tenth of it. The short one is
        // exactly 0.05 long and is taken whole.
        COORD3 mDelta, mStep;
    } handles[] = {
        {{0.03f, 0.0f, 0.04f}, {0.03f, 0.0f, 0.04f}},  // within 0.05: onto the handle in one frame
        {{0.3f, 0.0f, 0.4f}, {0.03f, 0.0f, 0.04f}},    // farther: 0.05 towards it
    };
    for (const auto& h : handles) {
        const COORD3 step = HandleStep(h.mDelta);
        EXPECT_NEAR(step.x, h.mStep.x, 1e-6f);
        EXPECT_NEAR(step.z, h.mStep.z, 1e-6f);
    }
    const struct {
        // The part is the overlap of the frame T0..T1 with the window, divided by the window's
        // length. For 0.3..0.5 only 0.3..0.4 counts, so 0.1 / 0.4 = 0.25. The parts of successive
        // frames therefore add up to 1.
        float mT0, mT1, mStart, mEnd, mPart;
    } swings[] = {
        {0.1f, 0.2f, 0.0f, 0.4f, 0.25f},
        {0.3f, 0.5f, 0.0f, 0.4f, 0.25f},   // only the part inside the window
        {0.0f, 0.05f, 0.1f, 0.4f, 0.0f},   // before it
        {0.1f, 0.2f, 0.25f, 0.25f, 0.0f},  // a window of no length: nothing before it
        {0.2f, 0.3f, 0.25f, 0.25f, 1.0f},  // the whole offset once when reached
        {0.3f, 0.4f, 0.25f, 0.25f, 0.0f},  // and never again
    };
    for (const auto& s : swings)
        EXPECT_NEAR(SwingWindowPart(s.mT0, s.mT1, s.mStart, s.mEnd), s.mPart, 1e-6f) << s.mT0 << ".." << s.mT1;
}

TEST(AttachmentWarpersTest, TheLedgeIsTakenOncePerFocus) {
    cGameActor actor(nullptr);
    cAnimStateWorkspace workspace;
    // A reference into the actor's own status, so the values written here are the ones the warper
    // reads.
    tLedgeRecord& ledge = actor.GetStatusInfo().mWarp.mPose.mLedge;
    ledge.mPoint = COORD3(0.0f, 2.0f, 0.0f);
    ledge.mNormal = COORD3(0.0f, 0.0f, 1.0f);
    cLedgeWarper warper;
    // The foot point lies 1.7526213 below the ledge point and 0.14 of the default height out from
    // the wall along its normal.
    const COORD3 placed(0.0f, 2.0f - 1.7526213f, 0.14f * cHumanActor::DEFAULT_HEIGHT);
    const auto expectAt = [&](const COORD3& p, const char* when) {
        EXPECT_NEAR(actor.GetPosition().x, p.x, 1e-5f) << when;
        EXPECT_NEAR(actor.GetPosition().y, p.y, 1e-5f) << when;
        EXPECT_NEAR(actor.GetPosition().z, p.z, 1e-5f) << when;
    };
    warper.OnGainFocus(&workspace, &actor);
    actor.SetPosition(COORD3(0.0f, 0.0f, 1.0f));
    // A layer still blending in must not move the actor, or it would jump to the wall before the
    // animation is fully shown.
    workspace.mBlendWeight = 0.5f;
    warper.Apply(&workspace, &actor);
    expectAt(COORD3(0.0f, 0.0f, 1.0f), "not while blending in");
    workspace.mBlendWeight = 1.0f;
    warper.Apply(&workspace, &actor);
    expectAt(placed, "placed in front of the wall at its foot point");
    const COORD3 moved(0.5f, 0.0f, 3.0f);
    actor.SetPosition(moved);
    // The weight leaves 1 and comes back without a new focus. That must not arm the placement
    // again, so the actor stays where it was moved.
    workspace.mBlendWeight = 0.5f;
    warper.Apply(&workspace, &actor);
    workspace.mBlendWeight = 1.0f;
    warper.Apply(&workspace, &actor);
    expectAt(moved, "once per focus");
    // Gaining focus is what arms the placement again. The weight is still 1, so the very next
    // Apply places the actor.
    warper.OnGainFocus(&workspace, &actor);
    warper.Apply(&workspace, &actor);
    // The x of 0.5 survives: only the height and the distance from the wall are set, and the place
    // along the wall is kept.
    expectAt(COORD3(0.5f, placed.y, placed.z), "again after a new focus");
}

TEST(AttachmentWarpersTest, TheSwingSpreadsItsOffsetOverItsWindowThenDrops) {
    cGameActor actor(nullptr);
    cAnimStateWorkspace workspace;
    tSwingRecord& swing = actor.GetStatusInfo().mWarp.mPose.mSwing;
    cSwingWarper warper;
    warper.OnGainFocus(&workspace, &actor);
    // The warper switches the loop translation on for as long as it has focus. The end of the test
    // checks that losing focus switches it off.
    EXPECT_TRUE(actor.GetStatusInfo().mWarp.mLoopTranslation.mLoop);
    const struct {
        float mWindowStart, mWindowEnd;
        // Each pair is the previous and the current animation time of one frame, and each frame
        // starts where the last one ended, so no part of the window is skipped or counted twice.
        std::vector<std::pair<float, float>> mSteps;
        std::vector<float> mX;  // after each step
    } cases[] = {
        {0.2f, 0.4f, {{0.0f, 0.1f}, {0.1f, 0.3f}, {0.3f, 0.5f}, {0.5f, 0.6f}}, {0.0f, 0.5f, 1.0f, 1.0f}},
        {0.3f, 0.3f, {{0.1f, 0.2f}, {0.2f, 0.35f}, {0.35f, 0.4f}}, {0.0f, 1.0f, 1.0f}},  // no length: once
    };
    for (const auto& c : cases) {
        actor.SetPosition(COORD3(0.0f, 0.0f, 0.0f));
        // The state, window and offset are written afresh for each case, because the warper
        // replaces them when the swing turns into its drop.
        swing.mState = 1;
        swing.mWindowStart = c.mWindowStart;
        swing.mWindowEnd = c.mWindowEnd;
        swing.mOffset = COORD3(1.0f, 2.0f, 0.0f);
        for (size_t i = 0; i < c.mSteps.size(); ++i) {
            workspace.mPreviousTime = c.mSteps[i].first;
            workspace.mTime = c.mSteps[i].second;
            warper.Apply(&workspace, &actor);
            // For the window 0.2..0.4 the frame 0.1..0.3 covers half, so x is 0.5, and the frame
            // 0.3..0.5 adds the rest. Then x stays at 1, since the drop has no horizontal part.
            EXPECT_NEAR(actor.GetPosition().x, c.mX[i], 1e-5f) << c.mWindowStart << " step " << i;
        }
        // Past its window it drops: the vertical part of the offset, negated, over the next window.
        EXPECT_EQ(swing.mState, 2);
        EXPECT_EQ(swing.mOffset.x, 0.0f);
        EXPECT_EQ(swing.mOffset.y, -2.0f);
    }
    warper.OnLoseFocus(&workspace, &actor);
    EXPECT_FALSE(actor.GetStatusInfo().mWarp.mLoopTranslation.mLoop);
}

// ---- Head tracking and aim ----

TEST(AimPoseWarpersTest, AimKindsItemsWeightsAndSmoothingFrames) {
    for (const char* name : {"BaseballBat_Metal", "GolfClub", "FlamingAces", "PitchForkShotgun", "TennisRacket"})
        EXPECT_TRUE(IsAimExcludedItem(HashName(name))) << name;
    for (const char* name : {"Spraypaint", "Mustard", "Mayonnaise", "Ketchup", "ATMHacker"})
        EXPECT_TRUE(IsSprayItem(HashName(name))) << name;
    // Names on neither list must be refused by both lookups, so that these items still aim
    // normally.
    for (const char* name : {"SixShooter", "BowandArrow"}) {
        EXPECT_FALSE(IsAimExcludedItem(HashName(name))) << name;
        EXPECT_FALSE(IsSprayItem(HashName(name))) << name;
    }
    const struct {
        int32_t mBone;
        float mWeight;
    } weights[] = {{3, 0.0f}, {4, 0.0f}, {5, 0.4f}, {6, 0.6f}, {39, 0.0f}, {40, 0.0f}, {41, 0.4f}, {42, 0.6f}, {8, 0.0f}};
    // Along each of the two bone runs the weights add up to 1 (0.4 + 0.6), so the two bones
    // together take the whole spine angle. Bones outside these four take none of it.
    for (const auto& w : weights) EXPECT_EQ(SpineAimWeight(w.mBone), w.mWeight) << w.mBone;
    // Once per frame; a gap of more than one frame starts again from zero angles.
    tAimRecord aim;
    aim.mLastFrame = 10;
    aim.mSpineYaw = 0.5f;
    // Frame 11 directly follows frame 10, so the angles are kept and smoothing goes on from them.
    EXPECT_TRUE(BeginAimFrame(aim, 11));
    EXPECT_EQ(aim.mSpineYaw, 0.5f);
    aim.mLastFrame = 11;
    EXPECT_FALSE(BeginAimFrame(aim, 11)) << "a second build in the frame keeps the angles";
    EXPECT_EQ(aim.mSpineYaw, 0.5f);
    // From 11 to 13 a frame was missed, so the old angle is stale and is cleared.
    EXPECT_TRUE(BeginAimFrame(aim, 13));
    EXPECT_EQ(aim.mSpineYaw, 0.0f);
    // A quarter of the way from 0 to 0.4 is 0.1. Had the stale 0.5 been kept, the result would
    // have been 0.475.
    EXPECT_NEAR(SmoothTowards(aim.mSpineYaw, 0.4f, 0.25f), 0.1f, 1e-6f) << "no jump after the restart";
    // Only skeleton kinds 0 and 2 aim.
    cGameActor actor(nullptr);
    cAnimStateWorkspace workspace;
    actor.mSkeletonKind = 5;
    // 40 is a marker. It stays only if the warper leaves before it begins an aim frame for this
    // skeleton kind.
    actor.GetStatusInfo().mWarp.mPose.mAim.mLastFrame = 40;
    cAimGunPoseWarper().ApplyToBlendedPose(&workspace, MATRIX44{}, &actor);
    EXPECT_EQ(actor.GetStatusInfo().mWarp.mPose.mAim.mLastFrame, 40);
}

TEST(AimPoseWarpersTest, HeadLimitsAndSpineTwistDecay) {
    const struct {
        int32_t mKind;
        bool mSurvivor;
        // For kind 0 only a survivor may use the whole range of 80 degrees; others stop at 60.
        // Kind 7 is held to 45 degrees in both of its cases, even with a range of 0.
        float mRange, mLimit;
    } limits[] = {{0, false, 80.0f, 60.0f * DEG}, {0, true, 80.0f, 80.0f * DEG}, {7, true, 80.0f, 45.0f * DEG},
                  {7, false, 0.0f, 45.0f * DEG}};
    for (const auto& l : limits)
        EXPECT_NEAR(HeadTurnLimit(l.mKind, l.mSurvivor, l.mRange), l.mLimit, 1e-6f) << l.mKind << " " << l.mSurvivor;
    const float limit = 60.0f * DEG;
    EXPECT_NEAR(LimitHeadAngle(0.9f * PI, limit), limit, 1e-6f) << "a target behind turns the head to the limit";
    EXPECT_NEAR(LimitHeadAngle(-0.9f * PI, limit), -limit, 1e-6f);
    // The angle is first wrapped into a single turn and then limited. Limiting first would give 60
    // degrees instead of 0.1 rad.
    EXPECT_NEAR(LimitHeadAngle(2.0f * PI + 0.1f, limit), 0.1f, 1e-5f);
    // 0.2 rad with no target returns to 0 in four frames.
    float twist = 0.2f;
    int32_t frames = 0;
    // The exact comparison works only if the decay lands on 0 itself. The bound of 10 turns a
    // decay that never ends into a failed check instead of a hang.
    while (twist != 0.0f && frames < 10) {
        twist = StepSpineTwist(twist, false, 0.0f);
        ++frames;
    }
    EXPECT_EQ(frames, 4);
    // Towards a target: 3 degrees from rest, 18 once the twist is large, landing on it when close.
    EXPECT_NEAR(StepSpineTwist(0.0f, true, 1.0f), 3.0f * DEG, 1e-6f);
    EXPECT_NEAR(StepSpineTwist(0.5f, true, 1.5f), 0.5f + 18.0f * DEG, 1e-6f);
    // The target is only 0.02 away, less than one step, so the twist must take its exact value and
    // not swing past it.
    EXPECT_EQ(StepSpineTwist(0.5f, true, 0.52f), 0.52f);
}

// ---- Rider, upper body, wrist and impact ----

TEST(RiderPoseWarpersTest, TheRidersLeanIsHeldToItsLimitsAndEffortToItsRange) {
    tBikePoseRecord record;
    // The time step is chosen so that 0.9 x dt is 1, which lets a single call reach the limits.
    // The pitch has the opposite sign to the forward input.
    StepBikeRiderLean(record, COORD3(100.0f, 0.0f, 100.0f), 1.0f / 0.9f);
    EXPECT_NEAR(record.mRoll, 15.0f * DEG, 1e-6f);
    EXPECT_NEAR(record.mPitch, -10.0f * DEG, 1e-6f);
    // The lean builds on the kept record, so the small step has to start from rest. It gives 0.09
    // x 0.057 x 60, about 0.31 degrees.
    record = tBikePoseRecord{};
    StepBikeRiderLean(record, COORD3(1.0f, 0.0f, 0.0f), 0.1f);
    EXPECT_NEAR(record.mRoll, 0.09f * 0.057f * 60.0f * DEG, 1e-6f);
    const float idle[6] = {350, 350, 350, 350, 350, 350};
    // The samples are averaged with their signs, so one negative cancels one positive: 2800 / 6 is
    // about 467, and over 0.7 x 1000 that is about 0.667.
    const float mixed[6] = {700, -700, 700, 700, 700, 700};
    const struct {
        const float* mSamples;
        float mMax, mSteer, mEffort;
    } cases[] = {
        {idle, 1000.0f, 0.0f, 0.5f},  // at rest, idling: the idle engine over 0.7 of the maximum
        {idle, 500.0f, 0.0f, 1.0f},   // held to 1
        {mixed, 1000.0f, 0.0f, 700.0f * 4.0f / 6.0f / 700.0f},
        {idle, 1000.0f, -0.05f, 0.7f},  // plus 4 x the steering's size
    };
    // Effort is the average over 0.7 of the maximum, 350 / 700 = 0.5, plus 4 x the size of the
    // steering: 0.05 adds 0.2, giving 0.7. The steering's sign does not matter.
    for (const auto& c : cases) EXPECT_NEAR(BikeRiderEffort(c.mSamples, 6, c.mMax, c.mSteer), c.mEffort, 1e-5f);
}

TEST(RiderPoseWarpersTest, TheUpperBodyFadesInOverAFifthOfASecondAndRestartsFromItsLevel) {
    tUpperBodyBlendRecord record;
    StartUpperBodyBlend(record, 10.0f);
    EXPECT_EQ(record.mStart, 10.0f);
    EXPECT_NEAR(UpperBodyBlendFactor(record, 10.1f), 0.5f, 1e-5f);
    // A negative factor is a signal and not a weight, so callers have to test for it before they
    // blend with it.
    EXPECT_LT(UpperBodyBlendFactor(record, 10.21f), 0.0f) << "after 0.2 s the layer plays its own animation";
    StartUpperBodyBlend(record, 10.05f);
    EXPECT_EQ(record.mStart, 10.0f) << "a blend-in still running keeps its start";
    record.mBlendOut = true;
    // Blending out runs the same 0.2 s backwards: 0.05 s is a quarter of it, so the level is 1 -
    // 0.25 = 0.75.
    EXPECT_NEAR(UpperBodyBlendFactor(record, 10.05f), 0.75f, 1e-5f);
    // To go on from 0.75 the start has to move back to 10.05 - 0.75 x 0.2 = 9.9. Starting at the
    // present time would drop the level to 0 and show as a jump.
    StartUpperBodyBlend(record, 10.05f);
    EXPECT_FALSE(record.mBlendOut);
    EXPECT_NEAR(UpperBodyBlendFactor(record, 10.05f), 0.75f, 1e-5f) << "the blend-in restarts from the same level";
    // The size and both ends of the bone table are fixed, so an added, lost or shifted pair is
    // noticed.
    EXPECT_EQ(NUM_UPPER_BODY_PAIRS, 21);
    EXPECT_EQ(UPPER_BODY_PAIRS[0][0], 39);
    EXPECT_EQ(UPPER_BODY_PAIRS[0][1], 3);
    EXPECT_EQ(UPPER_BODY_PAIRS[20][0], 59);
    EXPECT_EQ(UPPER_BODY_PAIRS[20][1], 15);
}

TEST(RiderPoseWarpersTest, TheWristLetsGoAtOnceAndParasolsTakeOnlyTheirHits) {
    cGameActor actor(nullptr);
    cAnimStateWorkspace workspace;
    QUAT& wrist = actor.GetStatusInfo().mWarp.mPose.mWrist;
    // It starts away from identity, so a wrist that only eased back would fail the check.
    wrist = QUAT::FromAxisAngle(COORD3(1.0f, 0.0f, 0.0f), 0.7f, false);
    cPropWristWarper().ApplyToWorkspacePose(&workspace, MATRIX44{}, &actor);
    EXPECT_EQ(wrist, QUAT{}) << "no held object: identity in the same frame";
    for (int32_t kind = 0; kind < 8; ++kind) EXPECT_EQ(ParasolTakesHit(kind), kind == 0 || kind == 3 || kind == 4) << kind;
    // The impact rises to its pose by the peak and falls back after it.
    const struct {
        float mTimer, mWeight;
    } impacts[] = {{1.0f, 0.0f}, {0.75f, 0.5f}, {0.5f, 1.0f}, {0.25f, 0.5f}, {0.0f, 0.0f}};
    // The timer counts down from the duration, and the peak lies at duration / divisor = 0.5. At
    // 0.75 half of the rise is done and at 0.25 half of the fall is left, so both give 0.5.
    for (const auto& i : impacts) EXPECT_NEAR(ImpactWeight(1.0f, 2.0f, i.mTimer), i.mWeight, 1e-6f) << i.mTimer;
}

// Every zero duration, window or divisor gives a finite result, and the faulty entries do nothing.
TEST(RiderPoseWarpersTest, ZeroDurationsWindowsAndDivisorsGiveFiniteResults) {
    const float samples[6] = {500, 500, 500, 500, 500, 500};
    tUpperBodyBlendRecord blend;
    blend.mStart = 5.0f;
    tBikePoseRecord lean;
    // Both the input and the time are bad at once. The roll has to stay at 0, because a NaN kept
    // in the record would spoil the frames after it.
    StepBikeRiderLean(lean, COORD3(NaN, 0.0f, 1.0f), 0.0f);
    const struct {
        const char* mName;
        // The calls run while the table is built, so the values are fixed before the loop. With an
        // engine maximum of 0 only the steering term is left: 4 x 0.1 = 0.4.
        float mValue, mExpected;
    } cases[] = {
        {"an engine maximum of 0 gives no engine term", BikeRiderEffort(samples, 6, 0.0f, 0.1f), 0.4f},
        {"a negative maximum too", BikeRiderEffort(samples, 6, -3.0f, 0.0f), 0.0f},
        {"no samples", BikeRiderEffort(samples, 0, 1000.0f, 0.0f), 0.0f},
        {"impact divisor 0", ImpactWeight(1.0f, 0.0f, 0.5f), 0.0f},
        {"impact duration 0", ImpactWeight(0.0f, 2.0f, 0.5f), 0.0f},
        {"impact negative divisor", ImpactWeight(1.0f, -2.0f, 0.5f), 0.0f},
        {"impact peak too small", ImpactWeight(1e-30f, 1e30f, 0.5f), 0.0f},
        {"swing window of no length", SwingWindowPart(0.2f, 0.3f, 0.25f, 0.25f), 1.0f},
        {"a reversed swing window moves once too", SwingWindowPart(0.2f, 0.3f, 0.3f, 0.25f), 1.0f},
        {"seat lag over no time", StepSeatLag(COORD3(1, 1, 1), COORD3(5, 5, 5), 0.0f).x, 1.0f},
        {"seat lag over a time that is no number", StepSeatLag(COORD3(1, 1, 1), COORD3(5, 5, 5), NaN).x, 1.0f},
        {"upper body at its very start", UpperBodyBlendFactor(blend, 5.0f), 0.0f},
        {"run sync of no speed value", RunSyncWeight(NaN), 0.0f},
        {"rider lean over no time", lean.mRoll, 0.0f},
        {"bike lean over no time", StepBikeLeanValue(0.3f, 1.0f, 0.0f), 0.3f},
        {"partner time that is no number", PartnerAttachFraction(true, NaN), 0.0f},
        {"spine twist that is no number", StepSpineTwist(NaN, false, 0.0f), 0.0f},
    };
    for (const auto& c : cases) {
        // Being finite is checked by itself, so a failure tells a NaN or infinity apart from a
        // merely wrong number.
        EXPECT_TRUE(std::isfinite(c.mValue)) << c.mName;
        EXPECT_NEAR(c.mValue, c.mExpected, 1e-6f) << c.mName;
    }
    // An entry counts only if both of its values are above 0. Each pair breaks that rule in one
    // value.
    for (const auto& entry : {std::pair{0.0f, 1.0f}, std::pair{1.0f, 0.0f}, std::pair{-1.0f, 1.0f}})
        EXPECT_FALSE(ImpactEntryCounts(entry.first, entry.second)) << entry.first << " / " << entry.second;
    EXPECT_TRUE(ImpactEntryCounts(0.3f, 4.0f));
    tBikeModeInputs still;
    tBikeLeanRecord record;
    // The trace is optional, and null must be accepted.
    StepBikeMode(record, still, nullptr);
    EXPECT_TRUE(std::isfinite(record.mTimer));
}

}  // namespace

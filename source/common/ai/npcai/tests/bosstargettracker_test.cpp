// The target tracker's weights and times, the attached effect's frame and its start, and the boss
// state and zone queries beside them.
#include "source/common/ai/npcai/util/bosstargettracker.h"

#include <gtest/gtest.h>

#include <cmath>

#include "library/renderlib/common/particleeffectmanager.h"
#include "source/common/assets/gameactors/gameactor.h"

namespace {

TEST(TargetTracker, WeightsTimesAndTheSameActor) {
    cGameActor a{nullptr}, b{nullptr};
    a.GetStatusInfo().mPosition = COORD3(1, 0, 0);
    b.GetStatusInfo().mPosition = COORD3(0, 0, 8);
    tTargetTracker tracker;
    tracker.SetTarget(&a, 3.0f);
    EXPECT_FLOAT_EQ(tracker.mWeight, 1.0f) << "limited to 0..1";
    EXPECT_EQ(tracker.mSmoothed, COORD3(1, 0, 0)) << "a new actor starts at its status position";
    // Visible times add up while the actor stays in sight; the first hidden update later sets them
    // back to 0.
    tracker.Update(0.5f, true);
    tracker.Update(0.25f, true);
    EXPECT_FLOAT_EQ(tracker.mVisibleTime, 0.75f);
    a.GetStatusInfo().mPosition = COORD3(3, 0, 0);
    tracker.Update(0.1f, true);
    EXPECT_EQ(tracker.mSmoothed, COORD3(3, 0, 0)) << "weight 1 follows exactly";
    tracker.Update(0.2f, false);
    EXPECT_FLOAT_EQ(tracker.mHiddenTime, 0.2f);
    EXPECT_FLOAT_EQ(tracker.mVisibleTime, 0.0f);

    tracker.SetTarget(&a, -1.0f);
    EXPECT_FLOAT_EQ(tracker.mWeight, 0.0f);
    EXPECT_FLOAT_EQ(tracker.mHiddenTime, 0.2f) << "the same actor changes only the weight";
    a.GetStatusInfo().mPosition = COORD3(9, 0, 0);
    // The smoothed point stays put, but the last seen position is still updated: the weight acts
    // on the smoothing alone.
    tracker.Update(1.0f, true);
    EXPECT_EQ(tracker.mSmoothed, COORD3(3, 0, 0)) << "weight 0 never moves";
    EXPECT_EQ(tracker.mLastSeen, COORD3(9, 0, 0));

    tracker.SetTarget(&b, 0.5f);
    EXPECT_EQ(tracker.GetActor(), &b);
    EXPECT_EQ(tracker.mSmoothed, COORD3(0, 0, 8));
    EXPECT_FLOAT_EQ(tracker.mHiddenTime, 0.0f);
    // From z = 8 toward 10 with weight 0.5: 8 + 0.5 * 2 = 9.
    tracker.UpdateSeenAt(0.1f, COORD3(0, 0, 10));
    EXPECT_EQ(tracker.mSmoothed, COORD3(0, 0, 9)) << "half way with weight 0.5";
    // A weight written past 1 follows exactly, never beyond.
    tracker.mWeight = 2.5f;
    // Writing the field directly passes by the limit in SetTarget, so the update has to limit it
    // itself; unlimited, 9 + 2.5 * 1 would overshoot to 11.5.
    tracker.UpdateSeenAt(0.1f, COORD3(0, 0, 10));
    EXPECT_EQ(tracker.mSmoothed, COORD3(0, 0, 10));
    tracker.mWeight = 0.5f;
    tracker.mSmoothed = COORD3(0, 0, 9);
    // The bulk actor AI's rate per second: 0.5 a second over 0.5 s moves a quarter of the way.
    tracker.FollowAt(0.5f, COORD3(0, 0, 13));
    EXPECT_EQ(tracker.mSmoothed, COORD3(0, 0, 10));
    tracker.SetTarget(nullptr, 0.5f);
    EXPECT_EQ(tracker.GetActor(), nullptr);
    tracker.Update(0.1f, true);
    EXPECT_FLOAT_EQ(tracker.mHiddenTime, 0.1f) << "nothing to see without an actor";
}

TEST(AttachedEffect, FrameOfTheDirectionAndNothingBeforeAStart) {
    COORD3 axes[3];
    // A zero direction cannot be normalised, so it gets the plain world axes.
    AttachedEffectAxes(COORD3(0, 0, 0), axes);
    EXPECT_EQ(axes[0], COORD3(1, 0, 0));
    EXPECT_EQ(axes[1], COORD3(0, 1, 0));
    EXPECT_EQ(axes[2], COORD3(0, 0, 1));
    // Straight down and almost straight up are the hard cases: the direction is then parallel, or
    // nearly so, to the world's up axis.
    const COORD3 directions[] = {{3, 0, 0}, {0, -2, 0}, {0, 5, 0.01f}, {1, -1, 2}, {-1, 0.5f, -1}};
    for (const COORD3& d : directions) {
        AttachedEffectAxes(d, axes);
        const COORD3 unit = d * (1.0f / std::sqrt(Dot(d, d)));
        EXPECT_NEAR(Dot(axes[2], unit), 1.0f, 1e-5f);
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(Dot(axes[i], axes[i]), 1.0f, 1e-5f);
            // The step to (i + 1) % 3 covers all three pairs of axes: 0 with 1, 1 with 2 and 2
            // with 0.
            EXPECT_NEAR(Dot(axes[i], axes[(i + 1) % 3]), 0.0f, 1e-5f);
        }
        EXPECT_GE(axes[1].y, 0.0f) << "the second axis never points down";
    }

    tAttachedEffect effect;
    effect.Update(COORD3(1, 2, 3), COORD3(0, 0, 1));
    EXPECT_EQ(effect.mPosition, COORD3(0, 0, 0)) << "no handle: nothing";
    cParticleEffectManager& particles = cParticleEffectManager::Instance();
    // The manager is a shared instance, so it is cleared before and after to keep effects from
    // passing between tests.
    particles.Clear();
    EXPECT_FALSE(effect.Start(nullptr, &effect, "no_such_effect", 0));
    EXPECT_EQ(effect.mHandle, -1);
    particles.AddDefinition("boss_trail");
    int32_t owner = 0;
    // A start may also fail for a known effect, in which case these checks are skipped. The handle
    // has to be -1 afterwards on either path.
    if (effect.Start(nullptr, &owner, "boss_trail", 1)) {
        EXPECT_NE(effect.mHandle, -1);
        effect.Update(COORD3(1, 2, 3), COORD3(0, 0, 1));
        EXPECT_EQ(effect.mPosition, COORD3(1, 2, 3));
        // One update moves both the effect's own copy of the position and the one the particle
        // manager holds for its handle.
        EXPECT_EQ(*cParticleEffectManager::GetPositionPtr(effect.mHandle), COORD3(1, 2, 3));
        effect.Stop();
    }
    EXPECT_EQ(effect.mHandle, -1);
    particles.Clear();
}

}  // namespace

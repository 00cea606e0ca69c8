// The initial actor formation over a tiny ray-cast world of boxes: the fixed ring, the probe search
// around walls, the floor search, and the slot bookkeeping.
#include "source/common/core/formation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "source/common/ai/physics/worldphysics.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using gametest::cGameWorld;

struct tBox {
    COORD3 mMin;
    COORD3 mMax;
    cPhysicsObject* mObject;
};

// Segments against axis-aligned boxes; each box hit once, at the point where the segment enters it.
class cBoxWorld : public cWorldPhysics {
public:
    int32_t CastRayMultiHit(const COORD3& from, const COORD3& to, tRayHit* hits, int32_t maxHits,
                            const cPhysicsObject* ignore) override {
        ++mCasts;
        int32_t count = 0;
        for (const tBox& box : mBoxes) {
            if (box.mObject && box.mObject == ignore) continue;
            float enter = 0.0f, leave = 1.0f;
            const float start[3] = {from.x, from.y, from.z};
            const float delta[3] = {to.x - from.x, to.y - from.y, to.z - from.z};
            const float low[3] = {box.mMin.x, box.mMin.y, box.mMin.z};
            const float high[3] = {box.mMax.x, box.mMax.y, box.mMax.z};
            bool miss = false;
            for (int axis = 0; axis < 3 && !miss; ++axis) {
                if (std::fabs(delta[axis]) < 1e-9f) {
                    miss = start[axis] < low[axis] || start[axis] > high[axis];
                    continue;
                }
                float t0 = (low[axis] - start[axis]) / delta[axis];
                float t1 = (high[axis] - start[axis]) / delta[axis];
                if (t0 > t1) std::swap(t0, t1);
                enter = std::max(enter, t0);
                leave = std::min(leave, t1);
                miss = enter > leave;
            }
            if (miss || count >= maxHits) continue;
            hits[count].mPosition = from + (to - from) * enter;
            hits[count].mObject = box.mObject;
            ++count;
        }
        return count;
    }
    std::vector<tBox> mBoxes;
    int32_t mCasts = 0;
};

class InitialFormation : public ::testing::Test {
protected:
    void SetUp() override {
        mFormation = mWorld.Scene().GetFormation();
        mFormation->SetWorldPhysics(&mBoxWorld);
        mActor = mWorld.Scene().GetPlayer(1);
        mActor->mProxy = &mProxy;
        // The floor: its top at y = 0.
        mBoxWorld.mBoxes.push_back({COORD3(-50.0f, -1.0f, -50.0f), COORD3(50.0f, 0.0f, 50.0f), &mFloor});
    }
    void TearDown() override { mActor->mProxy = nullptr; }

    cGameWorld mWorld;
    cBoxWorld mBoxWorld;
    cInitialActorFormation* mFormation = nullptr;
    cGameActor* mActor = nullptr;
    cActorProxyObject mProxy{8, 0x131F9DB, 0};
    cPhysicsObject mFloor;
    cPhysicsObject mWall;
};

TEST_F(InitialFormation, FixedRingCompactSlotTwoLiesOneAndAHalfAwayAtThreeQuartersPi) {
    const float heading = 0.3f;
    mFormation->Init(COORD3(10.0f, 0.0f, -4.0f), 4.0f, heading, 0.0f, 0.0f, true);
    mFormation->SetFixedRing(true);
    ASSERT_TRUE(mFormation->AddActor(mActor, 2));
    const cInitialActorFormation::tSlot& slot = mFormation->GetSlot(2);
    float angle = heading + 3.14159265f * 0.75f;
    EXPECT_NEAR(slot.mPosition.x, 10.0f + 1.5f * std::sin(angle), 1e-4f);
    EXPECT_NEAR(slot.mPosition.z, -4.0f + 1.5f * std::cos(angle), 1e-4f);
    EXPECT_FLOAT_EQ(slot.mHeading, heading);
    EXPECT_EQ(mBoxWorld.mCasts, 0);
    // Not compact: the whole radius.
    mFormation->Init(COORD3(0.0f, 0.0f, 0.0f), 4.0f, 0.0f, 0.0f, 0.0f, false);
    mFormation->SetFixedRing(true);
    mFormation->AddActor(mActor, 2);
    EXPECT_NEAR(mFormation->GetSlot(2).mPosition.Length(), 4.0f, 1e-4f);
}

TEST_F(InitialFormation, SlotZeroIsTheCentreAndCastsNoRays) {
    mFormation->Init(COORD3(1.0f, 2.0f, 3.0f), 4.0f, 0.7f, 0.0f, 0.0f, true);
    ASSERT_TRUE(mFormation->AddActor(mActor, 0));
    EXPECT_EQ(mFormation->GetSlot(0).mPosition, COORD3(1.0f, 2.0f, 3.0f));
    EXPECT_FLOAT_EQ(mFormation->GetSlot(0).mHeading, 0.7f);
    EXPECT_EQ(mBoxWorld.mCasts, 0);
}

TEST_F(InitialFormation, FreeDirectionLandsAtTheFullRadiusOnTheFloorFacingTheCentre) {
    // Slot 1's table angle is 0, so it probes straight along the camera heading (+z here).
    mFormation->Init(COORD3(0.0f, 0.0f, 0.0f), 4.0f, 0.0f, 0.0f, 0.0f, true);
    ASSERT_TRUE(mFormation->AddActor(mActor, 1));
    const cInitialActorFormation::tSlot& slot = mFormation->GetSlot(1);
    EXPECT_NEAR(slot.mPosition.x, 0.0f, 1e-4f);
    EXPECT_NEAR(slot.mPosition.z, 4.0f, 1e-4f);
    EXPECT_NEAR(slot.mPosition.y, 0.0f, 1e-4f);  // the floor's top
    EXPECT_EQ(mFormation->GetBestCost(), 0.0f);
    EXPECT_NEAR(std::fabs(slot.mHeading), 3.14159265f, 1e-4f);  // back towards the centre
    EXPECT_EQ(mBoxWorld.mCasts, 2);                             // one probe, one floor cast
    EXPECT_EQ(mProxy.GetPosition(), COORD3(0.0f, 0.0f, 0.0f));  // proxy put back
}

TEST_F(InitialFormation, WallAheadWithAFreeSideLandsTwentyTwoAndAHalfDegreesOff) {
    // A narrow wall straight ahead from z = 1: every length along +z is blocked; 22.5 degrees to the
    // side the ray passes its edge (x = 0.41 at z = 1, beyond 0.3).
    mBoxWorld.mBoxes.push_back({COORD3(-0.3f, 0.1f, 1.0f), COORD3(0.3f, 5.0f, 6.0f), &mWall});
    mFormation->Init(COORD3(0.0f, 0.0f, 0.0f), 4.0f, 0.0f, 0.0f, 0.0f, true);
    ASSERT_TRUE(mFormation->AddActor(mActor, 1));
    EXPECT_FLOAT_EQ(mFormation->GetBestCost(), 22.5f);
    const COORD3& position = mFormation->GetSlot(1).mPosition;
    float angle = 22.5f * 0.017453292f;
    EXPECT_NEAR(position.x, 4.0f * std::sin(angle), 1e-3f);
    EXPECT_NEAR(position.z, 4.0f * std::cos(angle), 1e-3f);
    // Straight ahead: five casts of the halving search (4, 3, 2.5, 2.25, 2.125); then the first side
    // is free at once, which no wider offset can beat; then one floor cast.
    EXPECT_EQ(mBoxWorld.mCasts, 5 + 1 + 1);
    EXPECT_NEAR(position.y, 0.0f, 1e-4f);
}

TEST_F(InitialFormation, FloorSearchSkipsIgnoredObjectsAndGivesUpAfterThreeCasts) {
    cPhysicsObject ghost;
    ghost.mSkippedByPlacement = true;
    mBoxWorld.mBoxes.push_back({COORD3(-10.0f, 0.0f, 3.0f), COORD3(10.0f, 0.5f, 5.0f), &ghost});
    mFormation->Init(COORD3(0.0f, 0.0f, 0.0f), 4.0f, 0.0f, 0.0f, 0.0f, true);
    mFormation->AddActor(mActor, 1);
    EXPECT_NEAR(mFormation->GetSlot(1).mPosition.y, 0.0f, 1e-4f);  // through the ghost onto the floor

    // No floor at all: three casts of three units, and the slot keeps the last lowered height.
    mBoxWorld.mBoxes.clear();
    mBoxWorld.mCasts = 0;
    mFormation->Init(COORD3(0.0f, 0.0f, 0.0f), 4.0f, 0.0f, 0.0f, 0.0f, true);
    mFormation->AddActor(mActor, 1);
    EXPECT_EQ(mBoxWorld.mCasts, 1 + 3);
    float raise = mActor->GetCapsuleHeight() * 0.5f + 0.05f;
    EXPECT_NEAR(mFormation->GetSlot(1).mPosition.y, raise - 3.0f - raise - 6.0f, 1e-4f);
}

TEST_F(InitialFormation, ActorWithoutABodyUsesTheCentreThenTheFloor) {
    mActor->mProxy = nullptr;
    mFormation->Init(COORD3(2.0f, 0.0f, 2.0f), 4.0f, 0.0f, 0.0f, 0.0f, true);
    mFormation->AddActor(mActor, 3);
    EXPECT_EQ(mFormation->GetSlot(3).mPosition, COORD3(2.0f, 0.0f, 2.0f));
    EXPECT_EQ(mBoxWorld.mCasts, 1);
}

TEST_F(InitialFormation, SlotsAnglesAndPlacement) {
    EXPECT_FALSE(mFormation->AddActor(mActor, 9));
    EXPECT_FALSE(mFormation->AddActor(mActor, -1));
    EXPECT_EQ(mFormation->GetSlotAngleOffset(9), 0.0f);
    // Table angles 0, 0, 180, 270, 90, 225, 135, 315, 45 against the fixed-ring flag read as 0.
    EXPECT_EQ(mFormation->GetSlotAngleOffset(0), 0.0f);
    EXPECT_EQ(mFormation->GetSlotAngleOffset(1), 0.0f);
    for (int32_t slot = 2; slot < 9; ++slot) EXPECT_FLOAT_EQ(mFormation->GetSlotAngleOffset(slot), 1.5707964f);

    mFormation->Init(COORD3(0.0f, 0.0f, 0.0f), 4.0f, 0.0f, 0.0f, 0.0f, true);
    mFormation->SetFixedRing(true);
    cActorManager& actors = *mWorld.Scene().GetActorManager();
    for (int32_t slot = 0; slot < 9; ++slot) EXPECT_TRUE(mFormation->AddActor(actors.GetActor(slot), slot));
    EXPECT_EQ(mFormation->GetFirstFreeSlot(), -1);
    EXPECT_EQ(mFormation->FindActorSlot(actors.GetActor(5)), 5);
    EXPECT_EQ(mFormation->FindActorSlot(actors.GetActor(12)), -1);

    GetLocalUserRecord(0)->mState = 1;
    GetLocalUserRecord(0)->mMode = 2;
    mWorld.Scene().GetAIManager()->SetWeaponAimActive(true);
    cGameActor* placed = actors.GetActor(2);
    mFormation->PlaceActor(placed);
    EXPECT_EQ(placed->GetPosition(), mFormation->GetSlot(2).mPosition);
    EXPECT_EQ(placed->mSpawnPosition, mFormation->GetSlot(2).mPosition);
    EXPECT_EQ(placed->GetStatusInfo().mAnimRequest.mState, 389);
    EXPECT_EQ(placed->GetStatusInfo().mStartedBlend, 189);
    EXPECT_EQ(placed->GetStatusInfo().mStartedPriority, 7);
    EXPECT_TRUE(placed->mPlaced[0] && placed->mPlaced[1]);
    EXPECT_FALSE(mWorld.Scene().GetAIManager()->IsWeaponAimActive());
    EXPECT_TRUE(gFormationPlacementHappened);
    mFormation->PlaceActor(nullptr);
}

}  // namespace

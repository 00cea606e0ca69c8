// Warpers on props of an environment: the bike lean chooser on a ridden bike, whose lean and riding
// mode choose the state's animations, and the wrist that turns towards a held item's grip.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "library/systemlib/common/hash.h"
#include "source/common/ai/environmentmanager/bike.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/animation/animationmanager.h"
#include "source/common/animation/animstates.h"
#include "source/common/animation/animstateworkspace.h"
#include "source/common/animation/animwarpers.h"
#include "source/common/animation/tests/animationtesting.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// Gives an animation hash as signed decimal text for a File property. UPRIGHT becomes "363022696";
// a hash with its top bit set would come out negative.
std::string File(uint32_t hash) { return std::to_string(static_cast<int32_t>(hash)); }

// Fixture with one bike prop, a rider in its seat 0 and a workspace standing in state 10, so that
// a warper can be called directly without running the animation manager. The links between these
// objects are bare pointers and handles, which makes the order of SetUp and TearDown matter.
class PropWarperTest : public cAnimationManagerTest {
protected:
    void SetUp() override {
        cAnimationManagerTest::SetUp();
        // State 10 has the kind-0 bike's upright and lean-right idle animations.
        ASSERT_TRUE(LoadGraph("cGenericAnimState 10 {\n  cAnimRef 1 { File = \"" + File(UPRIGHT) +
                              "\" }\n  cAnimRef 2 { File = \"" + File(LEAN_RIGHT) + "\" }\n}\n"));
        mEnvironment = std::make_unique<cEnvironmentManager>(&mWorld.Scene());
        mItem = testsupport::MakeItem<cBikeItem>("Chopper");
        tDynamicPropParams params;
        // The prop is made from a bare pointer to the item. mItem is freed with the fixture
        // itself, after TearDown has already dropped the environment and its props.
        params.mItem = mItem.get();
        mProp = mEnvironment->CreateDynamicProp(params);
        ASSERT_NE(mProp, nullptr);
        mBike = std::make_unique<cBike>(mProp);
        // The fixture keeps ownership of the bike; the prop only points to it.
        mProp->SetExtension(mBike.get());
        mRider = std::make_unique<cPlayerActor>(&mWorld.Scene(), 0, 0);
        mBike->PlaceActorInSeat(mRider.get(), 0);
        // Sitting in the seat is not enough for these tests: the rider's status must also name the
        // vehicle, and clearing this handle is what later stops the lean chooser.
        mRider->GetStatusInfo().mAttachedVehicle = tPropHandle::Of(mProp);
        mWorkspace.mState = 10;
        mWorkspace.mStateNode = static_cast<cAnimState*>(mManager->GetStateNode(10));
        ASSERT_NE(mWorkspace.mStateNode, nullptr);
    }
    void TearDown() override {
        // The prop lets go of the bike before the bike is deleted, and rider and bike go before
        // the environment that holds the prop they refer to.
        mProp->SetExtension(nullptr);
        mRider.reset();
        mBike.reset();
        mEnvironment.reset();
        cAnimationManagerTest::TearDown();
    }
    static constexpr uint32_t UPRIGHT = 0x15a34968u;
    static constexpr uint32_t LEAN_RIGHT = 0x6a8a76edu;

    gametest::cGameWorld mWorld;
    std::unique_ptr<cEnvironmentManager> mEnvironment;
    std::unique_ptr<cBikeItem> mItem;
    cDynamicProp* mProp = nullptr;
    std::unique_ptr<cBike> mBike;
    std::unique_ptr<cPlayerActor> mRider;
    cAnimStateWorkspace mWorkspace;
};

TEST_F(PropWarperTest, ARiderAtRestPlaysTheUprightIdleAndALeanMixesTheNextColumn) {
    cBikeLeanChooserWarper warper;
    // Gaining focus prepares the lean record in the rider's status: idle mode, with the timer at
    // 1.
    warper.OnGainFocus(&mWorkspace, mRider.get());
    const tBikeLeanRecord& record = mRider->GetStatusInfo().mWarp.mPose.mBikeLean;
    EXPECT_EQ(record.mCurrent, BIKE_MODE_IDLE);
    EXPECT_EQ(record.mTimer, 1.0f);
    // A lean of 0 needs the upright animation alone. A lean of 0.25 lies halfway between the
    // upright and the lean-right column, so each of the two gets weight 0.5.
    const struct {
        float mLean;
        int32_t mCount;
        uint32_t mFirst, mSecond;
        float mFirstWeight;
    } cases[] = {{0.0f, 1, UPRIGHT, 0, 1.0f}, {0.25f, 2, UPRIGHT, LEAN_RIGHT, 0.5f}};
    for (const auto& c : cases) {
        // The lean already where the input asks for it.
        mRider->GetStatusInfo().mWarp.mPose.mBikeLean.mLean = c.mLean;
        mBike->mSteerInput = c.mLean;
        warper.Apply(&mWorkspace, mRider.get());
        int32_t count = 0;
        const tAnimLayerRequest* requests = mWorkspace.GetLayerRequests(&count);
        ASSERT_EQ(count, c.mCount) << c.mLean;
        EXPECT_EQ(requests[0].mAnimRef->mAnimHash, c.mFirst) << c.mLean;
        EXPECT_NEAR(requests[0].mWeight, c.mFirstWeight, 1e-6f) << c.mLean;
        // The second request is read only where two are expected; the upright row makes just one.
        if (c.mCount > 1) {
            EXPECT_EQ(requests[1].mAnimRef->mAnimHash, c.mSecond) << c.mLean;
            EXPECT_NEAR(requests[1].mWeight, 0.5f, 1e-6f) << c.mLean;
        }
    }
    // Without the attached vehicle the workspace keeps what it had.
    const uint8_t marker = mWorkspace.mMarker;
    mRider->GetStatusInfo().mAttachedVehicle.Clear();
    warper.Apply(&mWorkspace, mRider.get());
    EXPECT_EQ(mWorkspace.mMarker, marker);
}

TEST_F(PropWarperTest, TheWristTurnsATenthOfTheWayToTheHeldItemsGripEachBuild) {
    auto item = testsupport::MakeItem<cPortableItem>("Plunger");
    // The bend is a rotation of 1 radian about the x axis, the goal the wrist approaches.
    item->mRightWristBend = COORD3(1.0f, 0.0f, 0.0f);
    tDynamicPropParams params;
    params.mItem = item.get();
    cDynamicProp* held = mEnvironment->CreateDynamicProp(params);
    ASSERT_NE(held, nullptr);
    cHumanStatusInfo& status = mRider->GetStatusInfo();
    status.SetHeldObjectByBone(held, 22);
    ASSERT_EQ(status.GetHeldObject(), held);
    cPropWristWarper warper;
    // A reference into the rider's status, where the wrist is kept from one build to the next;
    // each pass of the loop goes on from the result of the one before.
    const QUAT& wrist = status.mWarp.mPose.mWrist;
    // Each build covers a tenth of what is left: 0 + 0.1 * 1 = 0.1, then 0.1 + 0.1 * 0.9 = 0.19.
    for (const float expected : {0.1f, 0.19f}) {
        warper.ApplyToWorkspacePose(&mWorkspace, MATRIX44{}, mRider.get());
        COORD3 axis;
        float angle = 0.0f;
        wrist.ToAxisAngle(axis, angle);
        // Turning by an angle about an axis equals turning by its negative about the opposite
        // axis, so only the sizes are compared.
        EXPECT_NEAR(std::fabs(angle), expected, 1e-4f);
        EXPECT_NEAR(std::fabs(axis.x), 1.0f, 1e-4f);
    }
    status.ReleaseHeldObject(held);
    // Letting go does not ease out by tenths as the approach eases in; one build is enough to
    // return to identity.
    warper.ApplyToWorkspacePose(&mWorkspace, MATRIX44{}, mRider.get());
    EXPECT_EQ(wrist, QUAT{}) << "let go: identity in the same build";
}

}  // namespace

// The treadmill: seven ignored steps, then 0.05 a frame to 1.5; 0.85 s without a runner before it
// slows, the motor stopping at once; one award after ten seconds at full speed, spent even when the
// local player is off the belt; only the first runner by player index counts; the belt's clock.
#include "source/common/ai/environmentmanager/appliance.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "library/physicslib/common/physicsobject.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using testsupport::MakeItem;

// A part with a fixed box.
class cBoxPart : public cPhysicsObject {
public:
    // The box is given directly, so the tests know the exact bounds the belt is measured by.
    cBoxPart(const COORD3& min, const COORD3& max) : mMin(min), mMax(max) {}
    void GetAabb(float* out, float tolerance) const override {
        // Minimum corner first, then maximum, each pushed outwards by the tolerance.
        const float values[6] = {mMin.x - tolerance, mMin.y - tolerance, mMin.z - tolerance,
                                 mMax.x + tolerance, mMax.y + tolerance, mMax.z + tolerance};
        for (int32_t i = 0; i < 6; ++i) out[i] = values[i];
    }
    COORD3 mMin, mMax;
};

// The defaults describe a player running in the middle of the belt, so a test changes only what it
// is about. Foot 1 is heard as the left foot and 2 as the right.
struct tRunner {
    COORD3 mPosition{0.0f, 0.1f, 0.0f};
    bool mRunning = true;
    int32_t mFoot = 1;
};

// Stands in for players, sound and animation, and records what the treadmill asks for. Runner i
// belongs to player i, and player 0 is the local one.
class cFakeGym : public cApplianceServices {
public:
    cGameActor* GetPlayerActor(const cDynamicProp&, int32_t index) override {
        return index < static_cast<int32_t>(mPlayers.size()) ? mPlayers[index] : nullptr;
    }
    cGameActor* GetLocalPlayer(const cDynamicProp&) override { return mPlayers.empty() ? nullptr : mPlayers[0]; }
    bool IsRunning(const cGameActor& actor) override { return Of(actor).mRunning; }
    int32_t GetFootContact(const cGameActor& actor) override { return Of(actor).mFoot; }
    COORD3 GetActorPosition(const cGameActor& actor) override { return Of(actor).mPosition; }
    const char* GetFootstepSurface(const cDynamicProp&) override { return "Rubber"; }
    const char* GetSoundPrefix(const cDynamicProp&) override { return "Treadmill"; }
    // The fixed handle 9 lets a test check that the motor's own sound is the one stopped.
    int32_t PlaySound(cDynamicProp&, const char* name) override {
        mSounds.push_back(name);
        return 9;
    }
    void StopSound(int32_t handle) override { mStopped.push_back(handle); }
    void AwardTreadmill(cDynamicProp&) override { ++mAwards; }
    // The entry is the address of mEntryRate, so a rate the treadmill sets can be read straight
    // from the fake.
    void* FindBeltEntry(cDynamicProp&) override { return &mEntryRate; }
    void SetEntryRate(void* entry, float rate) override { *static_cast<float*>(entry) = rate; }
    // An actor that is not in the player list gets runner 0.
    tRunner& Of(const cGameActor& actor) {
        for (size_t i = 0; i < mPlayers.size(); ++i)
            if (mPlayers[i] == &actor) return mRunners[i];
        return mRunners[0];
    }

    std::vector<cGameActor*> mPlayers;
    tRunner mRunners[4];
    std::vector<std::string> mSounds;
    std::vector<int32_t> mStopped;
    int32_t mAwards = 0;
    float mEntryRate = 0.0f;
};

class ApplianceTest : public ::testing::Test {
protected:
    static constexpr float FRAME = 0.01f;

    // The factory and the services are in place before the prop is created, because creating it
    // also builds the appliance extension that the tests drive.
    void SetUp() override {
        cGameObjectFactory::CreateInstance();
        SetApplianceServices(&mGym);
        mManager = std::make_unique<cEnvironmentManager>(&mWorld.Scene());
        mItem = MakeItem<cApplianceItem>("Treadmill");
        mItem->mPropType = 4;
        tDynamicPropParams params;
        params.mItem = mItem.get();
        mProp = mManager->CreateDynamicProp(params);
        mTreadmill = mProp->GetExtension()->AsAppliance();
        mProp->mModelInstance = &mInstance;
        // Part 0 is the deck (2 x 4), part 3 the rail up to 1.2.
        mParts.push_back(std::make_unique<cBoxPart>(COORD3(-1.0f, 0.0f, -2.0f), COORD3(1.0f, 0.2f, 2.0f)));
        for (int32_t i = 0; i < 3; ++i)
            mParts.push_back(std::make_unique<cBoxPart>(COORD3(-1.0f, 0.0f, -2.0f), COORD3(1.0f, 1.2f, 2.0f)));
        // The prop gets raw pointers from this array while mParts keeps ownership, so both must
        // outlive the prop's use of them.
        for (auto& part : mParts) mArray.push_back(part.get());
        // The rail is a part of another key: the belt's speed is not its.
        mParts[3]->mPartKey = 1;
        mProp->SetPhysicsObjectArray(static_cast<int32_t>(mArray.size()), mArray.data());
        for (int32_t i = 0; i < 2; ++i) {
            mActors.push_back(std::make_unique<cGameActor>(&mWorld.Scene()));
            mGym.mPlayers.push_back(mActors.back().get());
        }
        // The second player starts idle, so a test has one runner unless it asks for two.
        mGym.mRunners[1].mRunning = false;
    }
    void TearDown() override {
        // The parts and the model instance belong to the fixture. They are taken off the prop
        // before the manager goes, so that the prop does not free them.
        mProp->mPhysicsObjects = nullptr;
        mProp->mNumPhysicsObjects = 0;
        mProp->mModelInstance = nullptr;
        mManager.reset();
        cGameObjectFactory::DestroyInstance();
        SetApplianceServices(nullptr);
    }
    void Frames(int32_t count) {
        for (int32_t i = 0; i < count; ++i) mTreadmill->Update(FRAME);
    }

    gametest::cGameWorld mWorld;
    cFakeGym mGym;
    std::unique_ptr<cEnvironmentManager> mManager;
    std::unique_ptr<cApplianceItem> mItem;
    cTransModel mInstance;
    cDynamicProp* mProp = nullptr;
    cAppliance* mTreadmill = nullptr;
    std::vector<std::unique_ptr<cBoxPart>> mParts;
    std::vector<cPhysicsObject*> mArray;
    std::vector<std::unique_ptr<cGameActor>> mActors;
};

// Seven steps are ignored and thirty of 0.05 reach 1.5, which makes 37. After 7 + 1 + 28 = 36
// frames the belt has made 29 steps and is at 1.45.
TEST_F(ApplianceTest, TheBeltMovesOnTheEighthStepAndIsFullAfterThirtySeven) {
    ASSERT_NE(mTreadmill, nullptr);
    EXPECT_STREQ(mTreadmill->GetTypeName(), "Appliance");
    Frames(7);
    EXPECT_EQ(mTreadmill->mKind, cAppliance::KIND_TREADMILL);
    // The entry already has its rate while the belt itself still stands.
    EXPECT_EQ(mGym.mEntryRate, -1.5f);
    EXPECT_EQ(mTreadmill->mBeltSpeed, 0.0f);
    EXPECT_TRUE(mGym.mSounds.empty());  // no footsteps on a still belt
    Frames(1);
    EXPECT_FLOAT_EQ(mTreadmill->mBeltSpeed, 0.05f);
    EXPECT_EQ(mGym.mSounds, std::vector<std::string>{"TreadmillADSR"});
    Frames(28);
    EXPECT_LT(mTreadmill->mBeltSpeed, 1.5f);
    Frames(1);
    EXPECT_FLOAT_EQ(mTreadmill->mBeltSpeed, 1.5f);
    EXPECT_FLOAT_EQ(mParts[0]->mPartVelocity.z, 1.5f) << "the belt's parts carry its speed";
    EXPECT_FLOAT_EQ(mParts[3]->mPartVelocity.z, 0.0f);
    EXPECT_EQ(mGym.mSounds.back(), "FtspRubberFeetLeft");
    mGym.mRunners[0].mFoot = 2;
    Frames(1);
    EXPECT_EQ(mGym.mSounds.back(), "FtspRubberFeetRight");
}

TEST_F(ApplianceTest, LeftAloneTheBeltHoldsForAMomentThenSlowsAndReArmsTheDelay) {
    Frames(37);
    mGym.mRunners[0].mRunning = false;
    // 84 frames of 0.01 s stay just under the 0.85 s hold, and the two after them reach 0.86 s.
    Frames(84);  // 0.84 s
    EXPECT_FLOAT_EQ(mTreadmill->mBeltSpeed, 1.5f);
    EXPECT_TRUE(mGym.mStopped.empty());
    Frames(2);
    EXPECT_LT(mTreadmill->mBeltSpeed, 1.5f);
    EXPECT_EQ(mGym.mStopped, std::vector<int32_t>{9});
    Frames(40);
    EXPECT_EQ(mTreadmill->mBeltSpeed, 0.0f);
    // Once the belt stands the delay is back at seven, so the next runner has to make the ignored
    // steps again.
    EXPECT_EQ(mTreadmill->mStepDelay, 7);
    EXPECT_EQ(mGym.mStopped.size(), 1u);
}

TEST_F(ApplianceTest, TheAwardIsGivenOnceOnlyToALocalPlayerOnTheBelt) {
    Frames(37);
    // 990 frames are 9.9 s at full speed, just short of the ten seconds. The next 20 bring it to
    // 10.1 s.
    Frames(990);
    EXPECT_EQ(mGym.mAwards, 0);
    Frames(20);
    EXPECT_EQ(mGym.mAwards, 1);
    EXPECT_TRUE(mTreadmill->mAwarded);
    Frames(1100);
    EXPECT_EQ(mGym.mAwards, 1);
    // Off the belt when the time is up: spent without being given.
    mProp->mPhysicsObjects = nullptr;  // the reset would free the test's array
    mProp->mNumPhysicsObjects = 0;
    mTreadmill->Reset();
    // The reset ran without the parts, so they and the model instance are handed back before the
    // belt is run up again.
    mProp->SetPhysicsObjectArray(static_cast<int32_t>(mArray.size()), mArray.data());
    mProp->mModelInstance = &mInstance;
    Frames(37 + 990);
    // The second player takes over in the middle of the belt, which keeps it at full speed while
    // the local player stands 5 units to the side.
    mGym.mRunners[1].mRunning = true;
    mGym.mRunners[1].mPosition = mGym.mRunners[0].mPosition;
    mGym.mRunners[0].mPosition = COORD3(5.0f, 0.1f, 0.0f);
    Frames(20);
    EXPECT_TRUE(mTreadmill->mAwarded);
    EXPECT_EQ(mGym.mAwards, 1);
}

TEST_F(ApplianceTest, OnlyTheFirstRunnerByPlayerIndexSteps) {
    mGym.mRunners[1].mRunning = true;
    mGym.mRunners[1].mFoot = 2;
    // Nine frames are seven ignored steps and two of 0.05, so 0.1. If both runners stepped, 18
    // steps would leave 11 that count and give 0.55.
    Frames(9);
    // One step a frame, and only the first player's feet are heard.
    EXPECT_FLOAT_EQ(mTreadmill->mBeltSpeed, 0.1f);
    for (const std::string& sound : mGym.mSounds) EXPECT_NE(sound, "FtspRubberFeetRight");
}

TEST_F(ApplianceTest, TheBeltNeedsMoreThanThreePartsAndARunnerInItsMiddle) {
    struct tCase {
        COORD3 mPosition;
        bool mOnBelt;
    };
    // The pairs close in on each limit. Across, 0.5 is on and 0.7 off; along, 1.2 is on and 1.4
    // off; in height, 0.74 is on and 0.76 off. The deck reaches 1 and 2 units from its centre, so
    // its outer edge does not count.
    const tCase cases[] = {
        {{0.0f, 0.1f, 0.0f}, true},   {{0.5f, 0.1f, 0.0f}, true},  {{0.7f, 0.1f, 0.0f}, false},
        {{0.0f, 0.1f, 1.2f}, true},   {{0.0f, 0.1f, 1.4f}, false}, {{0.0f, -0.2f, 0.0f}, false},
        {{0.0f, 0.76f, 0.0f}, false}, {{0.0f, 0.74f, 0.0f}, true},
    };
    for (const tCase& c : cases) {
        mGym.mRunners[0].mPosition = c.mPosition;
        EXPECT_EQ(mTreadmill->IsOnBelt(mGym.mPlayers[0]), c.mOnBelt)
            << c.mPosition.x << " " << c.mPosition.y << " " << c.mPosition.z;
    }
    mGym.mRunners[0].mPosition = COORD3(0.0f, 0.1f, 0.0f);
    // The runner is back in the middle, so only the number of parts can make the answer false.
    mProp->mNumPhysicsObjects = 3;
    EXPECT_FALSE(mTreadmill->IsOnBelt(mGym.mPlayers[0]));
    EXPECT_FALSE(mTreadmill->IsOnBelt(nullptr));
}

TEST_F(ApplianceTest, TheBeltClockRunsAtTheBeltSpeedAndWrapsAtSixty) {
    // One frame lies within the seven ignored steps, so the belt still stands when the speed is
    // set by hand.
    Frames(1);
    mTreadmill->mBeltSpeed = 1.5f;
    // The clock is time multiplied by speed: 10 x 1.5 = 15, 40 x 1.5 = 60 which wraps to 0, and 41
    // x 1.5 = 61.5 which wraps to 1.5.
    EXPECT_FLOAT_EQ(mTreadmill->GetAnimationClock(10.0f), 15.0f);
    EXPECT_FLOAT_EQ(mTreadmill->GetAnimationClock(40.0f), 0.0f);  // 60 wraps to 0
    EXPECT_FLOAT_EQ(mTreadmill->GetAnimationClock(41.0f), 1.5f);
}

}  // namespace

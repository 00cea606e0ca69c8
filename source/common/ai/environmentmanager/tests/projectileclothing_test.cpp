// The costume fireball: launched only with its definition and a queued projectile, straight along the
// wearer's heading from the hand at 5 x the speed scale, carrying 80 x the damage scale, both scales
// back to 1 after; a queued prop that is gone launches nothing; the event checks state, value and player.
#include "source/common/ai/environmentmanager/projectileclothing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using testsupport::MakeItem;

// Answers a launch from fields the test sets and records what the launch asks for, so a test can
// steer each input and read back each effect without real firing.
class cRecordingLauncher : public cProjectileClothingServices {
public:
    // The name asked for is ignored: whatever mFireball points at is the answer, and its initial
    // null plays the part of a missing definition.
    const cBaseItem* FindItem(const char*) override { return mFireball; }
    float GetHeading(const cGameActor&) override { return mHeading; }
    // Succeeds for every bone but keeps the last index asked for, so a test can tell which bone
    // the shot started from. The three components differ, so a mixed-up axis would show.
    bool GetBoneWorldPosition(const cGameActor&, int32_t bone, COORD3& out) override {
        mBone = bone;
        out = COORD3(1.0f, 1.5f, 2.0f);
        return true;
    }
    void SetGravityFactor(cDynamicProp&, float factor) override { mGravity.push_back(factor); }
    // The info is copied because the reference need not outlive the call; the projectile is kept
    // as a pointer and is only compared by identity.
    void Fire(const tProjectileInfo& info, cDynamicProp& projectile, float maxDamage) override {
        mShots.push_back({info, &projectile, maxDamage});
    }
    struct tShot {
        tProjectileInfo mInfo;
        cDynamicProp* mProjectile;
        float mMaxDamage;
    };
    const cBaseItem* mFireball = nullptr;
    float mHeading = 0.0f;
    int32_t mBone = -1;
    std::vector<float> mGravity;
    std::vector<tShot> mShots;
};

class ProjectileClothingTest : public ::testing::Test {
protected:
    void SetUp() override {
        cGameObjectFactory::CreateInstance();
        SetProjectileClothingServices(&mLauncher);
        mManager = std::make_unique<cEnvironmentManager>(&mWorld.Scene());
        mFireballItem = MakeItem<cExplosiveItem>("Fireball");
        // 33 is neither 80 nor 160, the damages a launch is expected to carry, so a launch that
        // read or wrote the definition's own damage would be noticed.
        mFireballItem->mMaxDamage = 33.0f;
        mActor = std::make_unique<cGameActor>(&mWorld.Scene());
        // The records are reached through a global accessor and outlive a test, so each one is put
        // back to its defaults before use.
        for (int32_t i = 0; i < tProjectileClothing::NUM_PLAYERS; ++i)
            *GetProjectileClothing(i) = tProjectileClothing();
    }
    // The queue holding one prepared projectile.
    static void Queue(tProjectileClothing& record, cDynamicProp* projectile) {
        record.mQueue.SetCurrent(projectile);
        record.mQueue.SetRemaining(1);
    }
    void TearDown() override {
        // Done while the manager and its props still exist, since a record's queue may still hold
        // a pointer to one of them.
        for (int32_t i = 0; i < tProjectileClothing::NUM_PLAYERS; ++i)
            *GetProjectileClothing(i) = tProjectileClothing();
        mManager.reset();
        cGameObjectFactory::DestroyInstance();
        SetProjectileClothingServices(nullptr);
    }
    cDynamicProp* MakeProjectile() {
        // The prop belongs to the manager, so tests hold a bare pointer and never delete it.
        tDynamicPropParams params;
        params.mName = "FireballProp";
        return mManager->CreateDynamicProp(params);
    }

    // Declared first and therefore destroyed last: the manager and the actor are both built on its
    // scene.
    gametest::cGameWorld mWorld;
    cRecordingLauncher mLauncher;
    std::unique_ptr<cEnvironmentManager> mManager;
    std::unique_ptr<cExplosiveItem> mFireballItem;
    std::unique_ptr<cGameActor> mActor;
};

TEST_F(ProjectileClothingTest, NothingIsLaunchedWithoutTheDefinitionOrAQueuedProjectile) {
    tProjectileClothing& record = *GetProjectileClothing(0);
    record.mDamageScale = 2.0f;
    record.mSpeedScale = 3.0f;
    // A projectile is ready from the start, so the first two refusals can only come from the
    // definition. The remaining count of 1 shows that a refusal does not use it up.
    Queue(record, MakeProjectile());
    EXPECT_FALSE(record.Launch(*mActor));  // no "Fireball"
    EXPECT_EQ(record.mQueue.GetRemaining(), 1);
    // Has the right name but is not a cExplosiveItem, so finding a definition by name is not
    // enough.
    auto plain = MakeItem<cPlayerWeaponItem>("Fireball");
    mLauncher.mFireball = plain.get();
    EXPECT_FALSE(record.Launch(*mActor));  // no explosive part
    mLauncher.mFireball = mFireballItem.get();
    record.mQueue.Destroy();
    EXPECT_FALSE(record.Launch(*mActor));  // an empty queue
    // Three refusals later the scales still hold, so they wait for the next launch that succeeds.
    EXPECT_EQ(record.mDamageScale, 2.0f);
    EXPECT_EQ(record.mSpeedScale, 3.0f);
    EXPECT_TRUE(mLauncher.mShots.empty());
}

TEST_F(ProjectileClothingTest, TheFireballFliesStraightAlongTheHeadingAndTheScalesReset) {
    mLauncher.mFireball = mFireballItem.get();
    // A heading of pi/2 turns forward from +z to +x, which puts the whole speed into the x
    // component.
    mLauncher.mHeading = 1.5707964f;  // facing +x
    tProjectileClothing& record = *GetProjectileClothing(2);
    record.mDamageScale = 2.0f;
    record.mSpeedScale = 3.0f;
    record.mAttackValue = 7.0f;
    cDynamicProp* first = MakeProjectile();
    cDynamicProp* second = MakeProjectile();
    Queue(record, first);
    ASSERT_TRUE(record.Launch(*mActor));
    EXPECT_EQ(record.mQueue.GetRemaining(), 0);
    // The scales are not set again here, so this second shot shows what the first one left behind.
    Queue(record, second);
    ASSERT_TRUE(record.Launch(*mActor));
    ASSERT_EQ(mLauncher.mShots.size(), 2u);
    const auto& shot = mLauncher.mShots[0];
    EXPECT_EQ(shot.mProjectile, first);
    EXPECT_EQ(shot.mInfo.mActor, mActor.get());
    EXPECT_EQ(mLauncher.mBone, 22);
    EXPECT_EQ(shot.mInfo.mPosition.y, 1.5f);
    // 5 x the speed scale of 3 gives 15, and 80 x the damage scale of 2 gives 160.
    EXPECT_NEAR(shot.mInfo.mVelocity.x, 15.0f, 1e-4f);
    EXPECT_EQ(shot.mInfo.mVelocity.y, 0.0f);
    EXPECT_NEAR(shot.mInfo.mVelocity.z, 0.0f, 1e-4f);
    EXPECT_EQ(shot.mMaxDamage, 160.0f);
    EXPECT_EQ(mLauncher.mShots[1].mProjectile, second);
    // With both scales back at 1 the second shot has the plain 5 and 80.
    EXPECT_NEAR(mLauncher.mShots[1].mInfo.mVelocity.x, 5.0f, 1e-4f);
    EXPECT_EQ(mLauncher.mShots[1].mMaxDamage, 80.0f);
    // One factor of zero for each launch: without gravity the level velocity stays level.
    EXPECT_EQ(mLauncher.mGravity, (std::vector<float>{0.0f, 0.0f}));
    EXPECT_EQ(record.mDamageScale, 1.0f);
    EXPECT_EQ(record.mSpeedScale, 1.0f);
    EXPECT_EQ(record.mAttackValue, 0.0f);
    // The shared definition is left alone, so fireballs in flight keep their own damage.
    EXPECT_EQ(mFireballItem->mMaxDamage, 33.0f);
    // The projectile faces the heading.
    const COORD3 facing = first->mTransform->mRotation.RotateVector(COORD3(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(facing.x, 1.0f, 1e-5f);
}

TEST_F(ProjectileClothingTest, AQueuedPropThatIsGoneLaunchesNothing) {
    tProjectileClothing& record = *GetProjectileClothing(0);
    mLauncher.mFireball = mFireballItem.get();
    cDynamicProp* gone = MakeProjectile();
    Queue(record, gone);
    // The slot is read before the prop is destroyed. The queue still holds the old pointer and a
    // count of 1, so Launch has to find out for itself that the prop is gone.
    mManager->DestroyProp(gone->GetSlot());
    EXPECT_FALSE(record.Launch(*mActor));
    EXPECT_TRUE(mLauncher.mShots.empty());
}

TEST_F(ProjectileClothingTest, TheAttackEventLaunchesOnlyInItsStateForAPlayer) {
    mLauncher.mFireball = mFireballItem.get();
    // Every player's record can launch, so a refusal below comes from the event's own checks and
    // not from an empty queue.
    for (int32_t i = 0; i < tProjectileClothing::NUM_PLAYERS; ++i)
        Queue(*GetProjectileClothing(i), MakeProjectile());
    struct tCase {
        int32_t mPlayer;
        int32_t mState;
        int32_t mValue;
        bool mLaunched;
    };
    // One input is wrong in each refused case: state 221, value -1, then players 4 and -1, just
    // outside the range. Values 0 and 5 both pass, so only a negative value is refused.
    const tCase cases[] = {{0, 221, 0, false},  {0, 222, -1, false}, {4, 222, 0, false},
                           {-1, 222, 0, false}, {1, 222, 0, true},   {3, 222, 5, true}};
    for (const tCase& c : cases)
        EXPECT_EQ(OnProjectileClothingEvent(*mActor, c.mPlayer, c.mState, c.mValue), c.mLaunched) << c.mPlayer;
    EXPECT_EQ(mLauncher.mShots.size(), 2u);
}

}  // namespace

// Armed with a projectile, shots, a target limit and its two scales; the frame step counts the time
// armed. A record without shots or a name is not armed, and a long name is cut to fit.
TEST_F(ProjectileClothingTest, ArmingSetsTheProjectileAndTheFrameStepCountsTheTimeArmed) {
    tProjectileClothing& record = *GetProjectileClothing(1);
    // An unarmed record gains no armed time, yet the call is counted: this one and the two below
    // make the 3 in mUpdates.
    record.Update(0.5f);
    EXPECT_EQ(record.mArmedSeconds, 0.0f);
    record.Arm("Fireball", 99999, tProjectileClothing::NO_TARGET_LIMIT, 1.0f, 1.0f);
    ASSERT_TRUE(record.IsArmed());
    EXPECT_STREQ(record.mProjectile, "Fireball");
    EXPECT_EQ(record.mShots, 99999);
    EXPECT_EQ(record.mTargetLimit, -1);
    record.Update(0.5f);
    record.Update(0.25f);
    EXPECT_FLOAT_EQ(record.mArmedSeconds, 0.75f);
    EXPECT_EQ(record.mUpdates, 3);
    // Zero shots leave the record unarmed, but the scales passed along are stored all the same.
    record.Arm("Fireball", 0, 2, 2.0f, 3.0f);
    EXPECT_FALSE(record.IsArmed());
    EXPECT_EQ(record.mDamageScale, 2.0f);
    EXPECT_EQ(record.mSpeedScale, 3.0f);
    const std::string longName(40, 'x');
    record.Arm(longName.c_str(), 1, 2, 1.0f, 1.0f);
    // One byte of the name buffer is kept for the terminator, so at most NAME_SIZE - 1 characters
    // survive.
    EXPECT_EQ(std::string(record.mProjectile), longName.substr(0, tProjectileClothing::NAME_SIZE - 1));
    record.Arm(nullptr, 1, 2, 1.0f, 1.0f);
    EXPECT_FALSE(record.IsArmed());
}

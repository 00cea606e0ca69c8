// Pooled bullets over a scripted world: they fly at 1000 feet a second and apply their classified hits
// only on arrival; a punch-through shot takes each zombie in a row and no more, a ray that runs out of
// hits goes on for at most three segments, a target that goes while the bullet flies is skipped, remote
// shots pass through zombies, each actor a hit meets gives its own result, the tracer's length and
// effects follow the shot and the gun, and the collector turns a frame's bullets on one zombie into one
// hit.
#include "source/common/ai/environmentmanager/bullet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "library/physicslib/common/physicsobject.h"
#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderobject.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/ai/environmentmanager/propcontrolword.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/physics/actorproxies.h"
#include "source/common/ai/physics/worldcollisionlistener.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/ai/weaponmanager/shotray.h"
#include "source/common/ai/weaponmanager/tests/scriptedshotworld.h"
#include "source/common/ai/weaponmanager/zombiedamagecollector.h"
#include "source/common/ai/zombiestates.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/infoitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/assetmanagers/zombieassetanimmanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/gameactors/tests/animstatefixture.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/tests/gametestworld.h"
#include "tools/renderdata/renderdata.h"

namespace {

// Matches the rifle's punch-through count of 3, so a full row of zombies uses up a shot exactly.
constexpr int32_t NUM_ZOMBIES = 3;
// A state of the hit-protected set.
constexpr int32_t PROTECTED_STATE = 156;

// Gives each test a fresh world with a rifle prop, three zombies that can be struck and a wall. A
// test scripts what the ray meets with LayOut or world.Add, casts and starts a bullet with Fire,
// then steps it and reads the bullet's results and the damage collector.
class BulletTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The factory is a shared singleton: it is created only when none exists, and the flag
        // makes TearDown destroy only what this fixture made.
        mOwnFactory = cGameObjectFactory::Instance() == nullptr;
        if (mOwnFactory) cGameObjectFactory::CreateInstance();
        mWorld = std::make_unique<gametest::cGameWorld>();
        mPlayer = mWorld->ActivePlayer(0);
        mRifle = testsupport::MakeItem<cFirearmItem>("TestRifle");
        // Three hits per shot is what most tests count on; a test that needs another limit sets it
        // before Fire, because the cast reads it.
        mRifle->mZombiePunchThroughCount = 3;
        mRifle->mBaseBulletDamage = 10.0f;
        // The limb rows of FindShotLimb go up to bone 28, so 32 matrices cover them all.
        mPose.AllocateMatrices(32);
        for (int32_t i = 0; i < NUM_ZOMBIES; ++i) {
            mZombies[i].Renew(&mWorld->Scene(), i);
            // A body part and a pose buffer together are what ShotZombieHasBody asks for; all
            // three zombies share the one pose.
            mZombies[i].mBodyPart = &mBodies[i];
            mZombies[i].mPoseBuffer = &mPose;
            // ClassifyShotHit finds the zombie through the proxy's owner, so without this link a
            // hit would count as nothing.
            mZombieProxies[i].mProxyOwner = &mZombies[i];
        }
        mWall.mType = cWorldCollisionListener::TYPE_STATIC;
        mGun = mWorld->MakeProp("TestRifle", mRifle.get());
    }
    void TearDown() override {
        // The pose is the fixture's own and only lent to the zombies, so they let go of it before
        // anything is torn down.
        for (testsupport::cLoneZombie& zombie : mZombies) zombie.mPoseBuffer = nullptr;
        // Bullets were started with the gun prop and the scene, so they are emptied first, then
        // the props go, and the world last.
        Environment().ResetBullets();
        Environment().DestroyAllObjects();
        mWorld.reset();
        if (mOwnFactory) cGameObjectFactory::DestroyInstance();
    }
    cEnvironmentManager& Environment() { return *mWorld->Scene().GetAIManager()->GetEnvironmentManager(); }
    cZombieDamageCollector& Collector() { return *Environment().GetDamageCollector(); }
    // The given zombies in a row at 10, 20 and 30 along +z, and a wall at 50 when asked.
    void LayOut(testsupport::cScriptedShotWorld& world, int32_t zombies, bool wall) {
        // Fractions are of the 100 long ray that Fire casts, so 0.1 is z 10. The count must not
        // exceed NUM_ZOMBIES, the number of proxies.
        for (int32_t i = 0; i < zombies; ++i) world.Add(0.1f * static_cast<float>(i + 1), &mZombieProxies[i]);
        if (wall) world.Add(0.5f, &mWall, COORD3(0.0f, 0.0f, -1.0f), 7);
    }
    // A shot cast as the guns cast theirs and handed to a pooled bullet.
    cBullet* Fire(cGameActor* shooter, int32_t zombieHits = -1) {
        tShotRay ray;
        ray.mStart = COORD3(0.0f, 0.0f, 0.0f);
        ray.mEnd = COORD3(0.0f, 0.0f, 100.0f);
        cGun gun(mGun);
        // The cast measures its hits on the full 100 and only then is the end moved to where the
        // shot stops. With a wall at 0.5 the bullet is handed a ray that ends at z 50.
        ray.mEnd = CastShotRay(&mWorld->Scene(), ray, &gun);
        (void)zombieHits;
        // The pool may have no bullet to give, hence the null check here and in the callers.
        cBullet* bullet = Environment().AllocateBullet();
        if (bullet != nullptr) bullet->Start(&mWorld->Scene(), mGun, shooter, nullptr, ray, mRifle->mBaseBulletDamage);
        return bullet;
    }
    // Steps the bullet until it lands (at most the frames given).
    static void Land(cBullet& bullet, int32_t frames = 40) {
        // The frame limit keeps a bullet that never lands from hanging the test; 40 frames are
        // about 1.3 seconds.
        for (int32_t i = 0; i < frames && bullet.IsLive(); ++i) bullet.Update(1.0f / 30.0f);
    }

    bool mOwnFactory = false;
    std::unique_ptr<gametest::cGameWorld> mWorld;
    cGameActor* mPlayer = nullptr;
    std::unique_ptr<cFirearmItem> mRifle;
    // Declared before the zombies that point into it, so it is destroyed after them.
    cAnimationPoseBuffer mPose;
    tZombieBodyPart mBodies[NUM_ZOMBIES];
    testsupport::cLoneZombie mZombies[NUM_ZOMBIES];
    cZombieProxyObject mZombieProxies[NUM_ZOMBIES];
    cPhysicsObject mWall;
    cDynamicProp* mGun = nullptr;
};

// Runs each row in two steps, half the flight and then the rest, to show that the results are
// known at the start while the damage waits for the landing. The three rows cover the ways a
// segment can end: at the world, at the punch-through limit, or short of hits.
TEST_F(BulletTest, ABulletFliesAtItsSpeedAndAppliesItsHitsOnlyOnArrival) {
    const struct {
        const char* mWhat;
        int32_t mZombies;
        bool mWall;
        std::vector<int32_t> mResults;
        int32_t mCollected;
        bool mContinues;
    } cases[] = {
        {"a wall first is the world's and ends the bullet", 0, true, {cBullet::RESULT_WORLD}, 0, false},
        {"three zombies in a row each take damage, the wall behind them none",
         3,
         true,
         {cBullet::RESULT_ZOMBIE, cBullet::RESULT_ZOMBIE, cBullet::RESULT_ZOMBIE},
         3,
         false},
        {"one zombie, then the ray runs out of hits: the bullet goes on", 1, false, {cBullet::RESULT_ZOMBIE}, 1, true},
    };
    for (const auto& c : cases) {
        // The scripted world has to outlive the bullet's whole flight in this row, since a bullet
        // that goes on casts again.
        testsupport::cScriptedShotWorld world;
        LayOut(world, c.mZombies, c.mWall);
        // The collector belongs to the environment and is shared by the rows, so a row would
        // otherwise count the damage of the one before.
        Collector().Clear();
        cBullet* bullet = Fire(mPlayer);
        ASSERT_NE(bullet, nullptr) << c.mWhat;
        // In the second row the limit of 3 is used up by the zombies, so the wall at 50 is never
        // recorded.
        ASSERT_EQ(bullet->GetResultCount(), static_cast<int32_t>(c.mResults.size())) << c.mWhat;
        for (size_t i = 0; i < c.mResults.size(); ++i)
            EXPECT_EQ(bullet->GetResult(static_cast<int32_t>(i)), c.mResults[i]) << c.mWhat;
        // The stop is the last hit taken: z 30 for three zombies, z 10 for one, and z 50 for the
        // wall alone.
        const float stop = c.mZombies == 3 ? 30.0f : c.mZombies == 1 ? 10.0f : 50.0f;
        EXPECT_NEAR(bullet->GetFlightTime(), stop / cBullet::SPEED, 1e-6f) << c.mWhat;
        // Nothing lands before the flight time is over.
        bullet->Update(bullet->GetFlightTime() * 0.5f);
        EXPECT_TRUE(bullet->IsLive()) << c.mWhat;
        EXPECT_NEAR(bullet->GetPosition().z, stop * 0.5f, 1e-3f) << c.mWhat;
        EXPECT_EQ(Collector().mCount, 0) << c.mWhat;
        // A whole flight time on top of the half already flown overshoots the end, so rounding
        // cannot leave the bullet in the air.
        bullet->Update(bullet->GetFlightTime());
        EXPECT_EQ(Collector().mCount, c.mCollected) << c.mWhat;
        EXPECT_EQ(bullet->GetSegmentCount(), c.mContinues ? 2 : 1) << c.mWhat;
        EXPECT_EQ(bullet->IsLive(), c.mContinues) << c.mWhat;
        if (c.mContinues) {
            // The next segment starts a hair back along the shot and reaches 203.20247 on.
            const auto& next = world.mRays.back();
            EXPECT_NEAR(next.mFrom.z, 10.0f - 0.001f, 1e-4f) << c.mWhat;
            EXPECT_NEAR(next.mTo.z - next.mFrom.z, SHOT_REACH, 1e-3f) << c.mWhat;
            // Its ray meets the zombie it starts at again, which it passes instead of striking twice.
            EXPECT_EQ(bullet->GetResult(0), cBullet::RESULT_NONE) << c.mWhat;
            // Flying out the remaining segments must add no damage: the scripted zombie turns up
            // on their rays too and has already been struck.
            Land(*bullet);
            EXPECT_EQ(Collector().mCount, c.mCollected) << c.mWhat;
        } else {
            EXPECT_TRUE(bullet->IsFree()) << c.mWhat;
        }
        Environment().ResetBullets();
    }
}

// With nothing to hit, each segment ends short of its limit and would go on, so only the cap on
// segments can stop the bullet.
TEST_F(BulletTest, TheThirdSegmentNeverContinues) {
    testsupport::cScriptedShotWorld world;  // nothing to hit anywhere
    cBullet* bullet = Fire(mPlayer);
    ASSERT_NE(bullet, nullptr);
    for (int32_t segment = 1; segment <= 3; ++segment) {
        // Checked on entering each pass: the inner loop leaves as soon as the count changes, so a
        // segment that was skipped or ended early shows up here.
        EXPECT_EQ(bullet->GetSegmentCount(), segment);
        // One segment's flight: it lands, and either goes on as the next or is done.
        for (int32_t frame = 0; frame < 40 && bullet->IsLive() && bullet->GetSegmentCount() == segment; ++frame)
            bullet->Update(1.0f / 30.0f);
    }
    EXPECT_FALSE(bullet->IsLive());
    EXPECT_TRUE(bullet->IsFree());
    EXPECT_EQ(world.mRays.size(), 3u);  // the first cast and two continuations
}

// Two separate cases. In the first a zombie's record is reused in mid-flight; in the second the
// bullet has no shooter and its gun belongs to another machine's player.
TEST_F(BulletTest, ATargetGoneWhileItsBulletFliesIsSkippedAndRemoteShotsPassThroughZombies) {
    {
        testsupport::cScriptedShotWorld world;
        LayOut(world, 2, true);
        // A limit of 2 is spent on the two zombies, so the wall is never reached and the bullet
        // does not go on.
        mRifle->mZombiePunchThroughCount = 2;
        Collector().Clear();
        cBullet* bullet = Fire(mPlayer);
        // Taken out and handed out again, the record is in use when the bullet lands, so a plain
        // in-use check would not be enough to skip it.
        mZombies[0].TakeOutOfPlay();
        mZombies[0].TakeInUse(0, 0);  // the record handed out again: another zombie now
        Land(*bullet);
        // Only the second zombie is damaged; the first hit is dropped without ending the shot.
        ASSERT_EQ(Collector().mCount, 1);
        EXPECT_EQ(Collector().mEntries[0].mZombie, &mZombies[1]);
        Environment().ResetBullets();
    }
    {
        testsupport::cScriptedShotWorld world;
        LayOut(world, 3, true);
        mRifle->mZombiePunchThroughCount = 4;
        // No shooter: the gun's owner decides, and another machine's player owns it.
        if (mGun->mControl != nullptr) *mGun->mControl = (*mGun->mControl & ~CONTROL_OWNER_BITS) | 2u;
        Collector().Clear();
        tShotRay ray;
        ray.mEnd = COORD3(0.0f, 0.0f, 100.0f);
        // Without a gun ShotHitLimit gives 10, so all three zombies and the wall are recorded,
        // which makes the four results below.
        ray.mEnd = CastShotRay(&mWorld->Scene(), ray, nullptr);
        cBullet* bullet = Environment().AllocateBullet();
        bullet->Start(&mWorld->Scene(), mGun, nullptr, nullptr, ray, 10.0f);
        ASSERT_EQ(bullet->GetResultCount(), 4);
        // The zombies are met but give no result, and the bullet still travels on to the wall
        // behind them.
        for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(bullet->GetResult(i), cBullet::RESULT_NONE) << i;
        EXPECT_EQ(bullet->GetResult(3), cBullet::RESULT_WORLD);
        Land(*bullet);
        EXPECT_EQ(Collector().mCount, 0);
    }
}

// The rifle's damage is 10, so the head gives 10 * 4 = 40 and a limb 10 * 0.75 = 7.5. Limb 8 is
// the no-limb answer of FindShotLimb and leaves the damage as it is.
TEST_F(BulletTest, HeadHitsDealFourTimesLimbsThreeQuartersAndTheBodyItsDamage) {
    testsupport::cScriptedShotWorld world;
    cBullet* bullet = Fire(mPlayer);
    const struct {
        int32_t mLimb;
        float mDamage;
    } cases[] = {{0, 40.0f}, {1, 7.5f}, {4, 7.5f}, {8, 10.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(bullet->ZombieDamage(c.mLimb), c.mDamage) << c.mLimb;
}

TEST_F(BulletTest, ThreeBulletsOnOneZombieInAFrameGiveOneHitWithTheSumAndTheLastPoint) {
    // With one hit allowed, each bullet ends at the zombie and needs no further cast, which
    // matters because each scripted world is gone before the bullets move.
    mRifle->mZombiePunchThroughCount = 1;
    std::vector<cBullet*> bullets;
    for (int32_t i = 0; i < 3; ++i) {
        testsupport::cScriptedShotWorld world;
        // The hits lie at z 10, 11 and 12, so the last point can be told from the others.
        world.Add(0.1f + 0.01f * static_cast<float>(i), &mZombieProxies[0]);
        bullets.push_back(Fire(mPlayer));
    }
    // The count of applied hits is a running one, so the test compares it with its value before
    // the update.
    const int32_t before = Collector().GetAppliedHits();
    mZombies[0].SetHealth(100.0f);
    // One step of a second lands all three bullets in the same frame, which is what makes the
    // collector merge them: 3 * 10 = 30 damage in one entry.
    Environment().UpdateBullets(1.0f);
    EXPECT_EQ(Collector().mCount, 1);
    EXPECT_FLOAT_EQ(Collector().mEntries[0].mDamage, 30.0f);
    EXPECT_NEAR(Collector().mEntries[0].mLastHitPoint.z, 12.0f, 1e-4f);
    EXPECT_EQ(Collector().GetAppliedHits(), before + 1);
}

// First fills a collector past its capacity, then checks record by record how the gun, the
// victim's body type and the attacker shape the hit.
TEST_F(BulletTest, TheCollectorKeepsSixteenZombiesAFrameAndShapesEachHitByItsGun) {
    cZombieDamageCollector collector;
    std::vector<std::unique_ptr<testsupport::cLoneZombie>> crowd;
    // One zombie more than the collector holds: the first 16 are accepted and the 17th must be
    // refused, not written past the end.
    for (int32_t i = 0; i < 17; ++i)
        crowd.push_back(std::make_unique<testsupport::cLoneZombie>(&mWorld->Scene(), 10 + i));
    for (int32_t i = 0; i < 17; ++i)
        EXPECT_EQ(collector.AddHit(crowd[i].get(), nullptr, mPlayer, nullptr, COORD3(), 1.0f), i < 16) << i;
    EXPECT_EQ(collector.mCount, 16);

    // The two items are built alike and differ in their names, so the different results below come
    // from the name.
    auto shotgun = testsupport::MakeItem<cFirearmItem>("Shotgun");
    auto pistol = testsupport::MakeItem<cFirearmItem>("Pistol");
    cDynamicProp* shotgunProp = mWorld->MakeProp("Shotgun", shotgun.get());
    cDynamicProp* pistolProp = mWorld->MakeProp("Pistol", pistol.get());
    testsupport::cLoneZombie gas(&mWorld->Scene(), 40, BODYTYPE_GAS_ZOMBIE);
    testsupport::cLoneZombie mercenary(&mWorld->Scene(), 41, BODYTYPE_FIRST_MERCENARY);
    testsupport::cLoneZombie holder(&mWorld->Scene(), 42);
    // The position matters for the impact direction checked at the end of the test.
    gas.StorePosition(COORD3(0.0f, 0.0f, 10.0f));
    const struct {
        const char* mWhat;
        cZombieInfo* mZombie;
        cDynamicProp* mGun;
        cGameActor* mActor;
        cZombieInfo* mAttackerZombie;
        uint32_t mLimbs;
        bool mApplied;
        float mDamage;
        int32_t mDeath;
    } cases[] = {
        {"a gas zombie shot by a pistol takes at least 20", &gas, pistolProp, mPlayer, nullptr, 0, true, 20.0f, 34},
        {"by a shotgun its own damage and death 74", &gas, shotgunProp, mPlayer, nullptr, 0, true, 5.0f, 74},
        {"a head sever kills", crowd[0].get(), pistolProp, mPlayer, nullptr, 1, true, 100.0f, 34},
        {"a mercenary shot by a zombie-system human is never hit", &mercenary, pistolProp, nullptr, &holder, 0, false,
         0.0f, 0},
    };
    // Each row adds 5 damage to a collector of its own, so its entry is always index 0. The
    // pistol's 5 is raised to 20 on the gas zombie, while the shotgun's stays 5.
    for (const auto& c : cases) {
        cZombieDamageCollector one;
        ASSERT_TRUE(one.AddHit(c.mZombie, c.mGun, c.mActor, c.mAttackerZombie, COORD3(0.0f, 1.0f, 10.0f), 5.0f))
            << c.mWhat;
        // The mask is set by hand because this pistol has no limb chances to draw from; 1 is bit
        // 0, the head.
        one.mEntries[0].mLimbMask = c.mLimbs;
        tHitInfo hit;
        ASSERT_EQ(one.MakeHitRecord(0, hit), c.mApplied) << c.mWhat;
        // A refused hit leaves no record worth reading, so the field checks are skipped.
        if (!c.mApplied) continue;
        EXPECT_FLOAT_EQ(hit.mDamage, c.mDamage) << c.mWhat;
        EXPECT_EQ(hit.mDeathReaction, c.mDeath) << c.mWhat;
        EXPECT_EQ(hit.mAttackType, 4) << c.mWhat;
        EXPECT_EQ(hit.mVictimZombie, c.mZombie) << c.mWhat;
    }
    // Without an attacker the impact runs from the gun to the zombie, not from the world's origin.
    cZombieDamageCollector unheld;
    // With the gun at z 4 and the zombie at z 10 the direction is 6 along z; measured from the
    // origin it would be 10. The hit point's height of 1 plays no part in it.
    pistolProp->mTransform->mPosition = COORD3(0.0f, 0.0f, 4.0f);
    unheld.AddHit(&gas, pistolProp, nullptr, nullptr, COORD3(0.0f, 1.0f, 10.0f), 5.0f);
    tHitInfo hit;
    ASSERT_TRUE(unheld.MakeHitRecord(0, hit));
    EXPECT_EQ(hit.mImpactDirection, COORD3(0.0f, 0.0f, 6.0f));
}

// Poses the zombie so that the left arm and the head are near known points, then shoots at those
// points with guns and body types that may or may not sever.
TEST_F(BulletTest, AGunThatSeversCutsTheLimbItsBulletStrikesWhenTheLimbsChanceBeatsTheDraw) {
    // The zombies' skeleton, which names the bones a pose may place.
    cSubmitRender::Instance().Clear();
    renderdata::tBytes image;
    ASSERT_TRUE(renderdata::MakeModelImage(renderdata::SampleZombieRig(), &image));
    const int32_t handle =
        cSubmitRender::Instance().CreateModel(image.data(), static_cast<uint32_t>(image.size()), "zombie.big", 0, 0);
    cModel* skeleton = cSubmitRender::Instance().CreateModelInstance(handle);
    ASSERT_NE(skeleton, nullptr);
    cZombieAssetAnimManager& anims = *mWorld->Scene().GetZombieManager()->GetAnimManager();
    anims.SetSkeleton(skeleton);
    // Undoes the shared set-up when the test leaves, also through a failed assertion, which
    // returns early. The manager lets go of the skeleton before it is deleted.
    struct tSkeletonGone {
        cZombieAssetAnimManager& mAnims;
        cModel* mSkeleton;
        ~tSkeletonGone() {
            mAnims.SetSkeleton(nullptr);
            delete mSkeleton;
            cSubmitRender::Instance().Clear();
        }
    } gone{anims, skeleton};
    // The highest bone used below is 28, so at least 29 nodes are needed.
    ASSERT_GE(skeleton->GetNumNodes(), 29);
    // The left arm's bones about (0, 1, 10), the head's at (0, 1.7, 10), every other bone far above.
    for (int32_t bone = 0; bone < 32; ++bone) mPose.GetMatrices()[bone].SetTranslation(COORD3(0.0f, 50.0f, 0.0f));
    // Puts the three arm bones at z 9.8, 10.0 and 10.2. The segment midpoints are then 9.9 and
    // 10.1, so a shot at the middle bone is 0.1 from the arm.
    for (int32_t bone : {18, 20, 22})
        mPose.GetMatrices()[bone].SetTranslation(COORD3(0.0f, 1.0f, 10.0f + 0.1f * static_cast<float>(bone - 20)));
    for (int32_t bone : {14, 15}) mPose.GetMatrices()[bone].SetTranslation(COORD3(0.0f, 1.7f, 10.0f));
    MATRIX44 arm, head;
    // The points are read through the same call that FindShotLimb uses, so they match its bones
    // whatever the call does to the raw pose.
    ASSERT_TRUE(mZombies[0].GetPoseBoneMatrix(20, &arm));
    ASSERT_TRUE(mZombies[0].GetPoseBoneMatrix(15, &head));
    const COORD3 armPoint = arm.GetTranslation(), headPoint = head.GetTranslation();
    // At 2 to the side FindShotLimb still names the arm, being far under its bound of 100, so the
    // empty mask expected here has to come from the collector's own shorter reach.
    const COORD3 farPoint = armPoint + COORD3(2.0f, 0.0f, 0.0f);
    auto severing = testsupport::MakeItem<cFirearmItem>("SeveringRifle");
    auto limbs = std::make_unique<cLimbDestroyInfoItem>();
    limbs->mEntries[0] = {1, 1.0f, 0};  // the left arm always
    limbs->mEntries[1] = {0, 1.0f, 0};  // the head always
    limbs->mEntries[2] = {2, 0.0f, 0};  // the right arm never
    severing->AddChild(limbs.get());
    // The limb entries are added before the item is finalised, and the next check makes sure the
    // item has them.
    severing->Finalise();
    ASSERT_TRUE(severing->HasLimbDestroyInfo());
    cDynamicProp* severingGun = mWorld->MakeProp("SeveringRifle", severing.get());
    const struct {
        const char* mWhat;
        cDynamicProp* mGun;
        int32_t mBodyType;
        COORD3 mPoint;
        uint32_t mMask;
        float mDamage;
    } cases[] = {
        {"the arm it strikes is cut", severingGun, 0, armPoint, 1u << 1, 5.0f},
        {"a head cut kills whatever the summed damage", severingGun, 0, headPoint, 1u << 0, 100.0f},
        {"half a metre and more from any limb cuts nothing", severingGun, 0, farPoint, 0, 5.0f},
        {"a gun without limb chances cuts nothing", mGun, 0, armPoint, 0, 5.0f},
        {"a gas zombie keeps its limbs (and takes at least 20)", severingGun, BODYTYPE_GAS_ZOMBIE, armPoint, 0, 20.0f},
        {"so does the looter", severingGun, BODYTYPE_LOOTER, armPoint, 0, 5.0f},
        {"and a mercenary's body", severingGun, BODYTYPE_FIRST_MERCENARY, armPoint, 0, 5.0f},
        {"and the special bodies from 32 on", severingGun, 32, armPoint, 0, 5.0f},
    };
    for (const auto& c : cases) {
        // The same zombie serves all rows, so its body type and health are set anew each time; the
        // pose and the points stay the same.
        mZombies[0].mBodyType = c.mBodyType;
        mZombies[0].SetHealth(100.0f);
        cZombieDamageCollector collector;
        ASSERT_TRUE(collector.AddHit(&mZombies[0], c.mGun, mPlayer, nullptr, c.mPoint, 5.0f)) << c.mWhat;
        // The mask is checked twice, in the collected entry and in the hit record made from it, so
        // a loss between the two is noticed.
        EXPECT_EQ(collector.mEntries[0].mLimbMask, c.mMask) << c.mWhat;
        tHitInfo hit;
        ASSERT_TRUE(collector.MakeHitRecord(0, hit)) << c.mWhat;
        EXPECT_EQ(hit.mLimbMask, c.mMask) << c.mWhat;
        EXPECT_FLOAT_EQ(hit.mDamage, c.mDamage) << c.mWhat;
    }
    // A chance of 0 never beats the draw.
    mZombies[0].mBodyType = 0;
    // Brings the right arm down to z 20, well away from the left arm at z 10, so the shot can only
    // be meant for limb 2, whose chance is 0.
    for (int32_t bone : {24, 26, 28})
        mPose.GetMatrices()[bone].SetTranslation(COORD3(0.0f, 1.0f, 20.0f + 0.1f * static_cast<float>(bone - 26)));
    MATRIX44 right;
    ASSERT_TRUE(mZombies[0].GetPoseBoneMatrix(26, &right));
    cZombieDamageCollector collector;
    collector.AddHit(&mZombies[0], severingGun, mPlayer, nullptr, right.GetTranslation(), 5.0f);
    EXPECT_EQ(collector.mEntries[0].mLimbMask, 0u);
}

// Puts a different first target at z 10 in front of the same zombie and wall, and checks whether
// the bullet stops there, passes on to the others or starts a new segment.
TEST_F(BulletTest, EachActorAHitMeetsGivesItsOwnResult) {
    mRifle->mZombiePunchThroughCount = 3;
    std::vector<std::unique_ptr<cNPCItem>> characters;
    auto spawn = [&](int32_t slot, int32_t type, float height) -> cGameActor* {
        const std::string name = "shot_npc_" + std::to_string(slot);
        // A survivor needs the derived item class, so the class is chosen by the type; the list
        // owns whichever was made.
        cNPCItem* character = type == cNPCItem::NPC_TYPE_SURVIVOR
                                  ? static_cast<cNPCItem*>(new gametest::cNamed<cSurvivorItem>(name.c_str()))
                                  : new gametest::cNamed<cNPCItem>(name.c_str());
        character->mNPCType = type;
        characters.emplace_back(character);
        tSpawnNPCRequest request;
        request.mCharacter = character;
        request.mRequestedSlot = slot;
        cNPCActor* npc = mWorld->Scene().GetActorManager()->SpawnNPC(request);
        if (npc != nullptr) npc->SetPosition(COORD3(0.0f, height, 10.0f));
        return npc;
    };
    // This type is the one IsHostileShotNPC accepts.
    cGameActor* hostile = spawn(1, cNPCItem::NPC_TYPE_BOSS_RERODIPATH, 0.0f);
    cGameActor* friendly = spawn(2, cNPCItem::NPC_TYPE_SURVIVOR, 0.0f);
    // Its feet 2.1 below the ray: the ray passes over its head (1.8288 up) by more than 0.15.
    cGameActor* crouched = spawn(3, cNPCItem::NPC_TYPE_SURVIVOR, -2.1f);
    cGameActor* remote = mWorld->ActivePlayer(1);
    ASSERT_TRUE(hostile != nullptr && friendly != nullptr && crouched != nullptr && remote != nullptr);
    remote->mNotLocallyControlled = true;
    cDynamicProp* crate = mWorld->MakeProp("TestCrate", mRifle.get());
    // Its owner is a real dynamic prop, so the hit is classified as a prop and it is left to the
    // bullet to pass it.
    cPhysicsObject crateBody;  // a prop whose own physics is gone
    crateBody.mType = cWorldCollisionListener::TYPE_PROP;
    crateBody.mOwner = crate;
    const struct {
        const char* mWhat;
        cGameActor* mActor;  // null for the crate
        std::vector<int32_t> mResults;
        bool mContinues;
        int32_t mHostileState = 0;
        bool mLineClear = false;
    } cases[] = {
        {"a hostile NPC stops the bullet with a hit record", hostile, {cBullet::RESULT_HOSTILE}, false},
        {"a protected hostile NPC the shooter cannot see stops it without a hit",
         hostile,
         {cBullet::RESULT_NONE},
         false,
         PROTECTED_STATE},
        {"a protected hostile NPC in the shooter's clear sight is hit",
         hostile,
         {cBullet::RESULT_HOSTILE},
         false,
         PROTECTED_STATE,
         true},
        {"a friendly NPC stops it with a hit record", friendly, {cBullet::RESULT_FRIENDLY}, false},
        {"a shot over a friendly NPC's head goes on past him", crouched, {cBullet::RESULT_NONE}, true},
        {"another machine's player stops it without a hit", remote, {cBullet::RESULT_NONE}, false},
        // Passed: the zombie behind is taken, and the wall behind that ends the bullet.
        {"the shooter's own body is passed",
         mPlayer,
         {cBullet::RESULT_NONE, cBullet::RESULT_ZOMBIE, cBullet::RESULT_WORLD},
         false},
        {"a prop without physics is passed",
         nullptr,
         {cBullet::RESULT_NONE, cBullet::RESULT_ZOMBIE, cBullet::RESULT_WORLD},
         false},
    };
    for (const auto& c : cases) {
        // ClassifyShotHit reads players and NPCs alike through the proxy's owner, but the type
        // still follows the actor. The crate's row builds the proxy too and does not add it to the
        // world.
        cActorProxyObject proxy{c.mActor != nullptr && c.mActor->IsPlayer() ? PLAYER_PROXY_TYPE : NPC_PROXY_TYPE,
                                NPC_PROXY_MASK, 0};
        proxy.mProxyOwner = c.mActor;
        testsupport::cScriptedShotWorld world;
        // Clears the closest-hit query, the one WeaponActorHeightCheck looks along, while the
        // ordered hits of the shot itself stay as scripted. That is how a target can be both
        // struck and in clear sight.
        world.mClosestHitsClear = c.mLineClear;
        // The hostile NPC is shared by all rows, so its state is set every time, and the assertion
        // confirms that only the protected rows find it protected.
        PutInAnimState(hostile, c.mHostileState);
        ASSERT_EQ(hostile->GetStatusInfo().IsInHitProtectedState(), c.mHostileState == PROTECTED_STATE) << c.mWhat;
        world.Add(0.1f, c.mActor != nullptr ? static_cast<cPhysicsObject*>(&proxy) : &crateBody);
        // With a limit of 3 the cast takes the first target, this zombie and the wall, so a list
        // of one result means the bullet dealt with the first target and looked no further.
        world.Add(0.2f, &mZombieProxies[0]);
        world.Add(0.5f, &mWall, COORD3(0.0f, 0.0f, -1.0f), 7);
        Collector().Clear();
        cBullet* bullet = Fire(mPlayer);
        ASSERT_NE(bullet, nullptr) << c.mWhat;
        ASSERT_EQ(bullet->GetResultCount(), static_cast<int32_t>(c.mResults.size())) << c.mWhat;
        for (size_t i = 0; i < c.mResults.size(); ++i)
            EXPECT_EQ(bullet->GetResult(static_cast<int32_t>(i)), c.mResults[i]) << c.mWhat << " " << i;
        // A step of the whole flight time lands the bullet at once, so a second segment is visible
        // right after it.
        bullet->Update(bullet->GetFlightTime());
        EXPECT_EQ(bullet->GetSegmentCount(), c.mContinues ? 2 : 1) << c.mWhat;
        Environment().ResetBullets();
    }
    remote->mNotLocallyControlled = false;
}

// The first half checks how many frames the tracer lasts, the second which effects are chosen for
// a gun. The effects are chosen without a bullet, from the prop alone.
TEST_F(BulletTest, TheTracerLastsByTheShotsLengthAndShowsTheGunsEffects) {
    const struct {
        float mWallFraction;  // 0 for no wall: the ray's full 100
        int32_t mFrames;
    } lengths[] = {{0.5f, 6}, {0.0f, 8}, {0.25f, 5}};
    // The lengths are 50, 100 and 25: 50 / 30 truncates to 1 and gives 6, 100 / 30 to 3 and gives
    // 8, and 25 / 30 to 0 and gives 5.
    for (const auto& c : lengths) {
        testsupport::cScriptedShotWorld world;
        // With no wall the ray meets nothing, so its end stays at 100.
        if (c.mWallFraction > 0.0f) world.Add(c.mWallFraction, &mWall, COORD3(0.0f, 0.0f, -1.0f), 7);
        cBullet* bullet = Fire(mPlayer);
        ASSERT_NE(bullet, nullptr);
        // trunc(length / 30) + 5 frames.
        EXPECT_EQ(bullet->mTrailLength, c.mFrames) << c.mWallFraction;
        Environment().ResetBullets();
    }
    const struct {
        const char* mName;
        bool mGunship;
        int32_t mTracer;
        int32_t mMuzzle;
    } guns[] = {
        {"TestRifle", false, 50, 0},
        {"GunshipCannon", true, 0, 240},
        {"GrellMachinegun", false, 50, 324},
        {"MilitiaSniperRifle", false, 50, 324},
        {"HelicopterMiniGun", false, 0, 73},
        {"HelicopterMiniGun_PROLOG", false, 0, 73},
        {"TrainThugMachinegun", false, 0, 73},
        {"WaterGun", false, 0, 0},
        {"BHC", false, 0, 0},
        {"SBHC", false, 0, 0},
    };
    // The items differ in their names and the gunship flag and nothing else, so a renamed gun item
    // would change its effects.
    for (const auto& g : guns) {
        auto item = testsupport::MakeItem<cFirearmItem>(g.mName);
        item->mIsGunship = g.mGunship;
        cDynamicProp* prop = mWorld->MakeProp(g.mName, item.get());
        // Both start at -1, a value no row expects, so an output that is never written fails the
        // check.
        int32_t tracer = -1, muzzle = -1;
        cBullet::ChooseTracerEffects(prop, tracer, muzzle);
        EXPECT_EQ(tracer, g.mTracer) << g.mName;
        EXPECT_EQ(muzzle, g.mMuzzle) << g.mName;
    }
}

}  // namespace

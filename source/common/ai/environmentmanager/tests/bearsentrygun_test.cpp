// The bear sentry gun: it scans 0.2 s before its first aim, fires once it has a target, talks every
// eight seconds from two seconds in, aims near its target cut at obstacles, and breaks after its hits.
#include "source/common/ai/environmentmanager/bearsentrygun.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "source/common/ai/environmentmanager/bullet.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/propcontrolword.h"
#include "source/common/ai/environmentmanager/tests/propmodelbuilder.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using testsupport::MakeItem;

// Takes the place of the gun's world services. Most overrides only record what the gun asked for,
// so a test sets the few inputs (target, obstacle, exact aim) and then reads the record. The base
// class is still used for the random point when mExactAim is false.
class cRecordingSentryServices : public cSentryGunServices {
public:
    cGameActor* GetTargetActor(cBearSentryGun&) override { return mTarget; }
    // Keeps the radius for the aim test. With mExactAim set the centre itself comes back, which
    // makes the aim direction an exact number instead of one within a spread.
    COORD3 RandomPointAround(const COORD3& centre, float radius) override {
        mRadius = radius;
        return mExactAim ? centre : cSentryGunServices::RandomPointAround(centre, radius);
    }
    // The hit point is written only when an obstacle is reported; on false the caller's value is
    // left alone.
    bool FindFirstObstacle(cBearSentryGun&, const COORD3&, const COORD3& to, COORD3& hit) override {
        mLineEnd = to;
        if (!mObstacle) return false;
        hit = mObstaclePoint;
        return true;
    }
    void PreAim(cBearSentryGun&) override { ++mPreAims; }
    void UpdateFiring(cBearSentryGun&, float) override { ++mFiringSteps; }
    // No bullet is sent anywhere: the damage and the end of the hit query are all that a test
    // compares.
    void FireBullet(cBullet&, cBearSentryGun&, cGameActor*, cGameActor*, const tGunHitQuery& query,
                    float damage) override {
        mShots.push_back(damage);
        mShotEnd = query.mEnd;
    }
    const char* GetSoundPrefix(const cDynamicProp&) override { return "Bear"; }
    // A looping sound gets handle 77 and a one-shot gets 5, so a stopped handle of 77 proves that
    // it was the scan loop that ended and not a talk line. The "+loop" suffix lets one string
    // comparison check both the name and the looping flag.
    int32_t PlaySound(cDynamicProp&, const char* name, bool looping) override {
        mSounds.push_back(std::string(name) + (looping ? "+loop" : ""));
        return looping ? 77 : 5;
    }
    void StopSound(int32_t handle) override { mStoppedSounds.push_back(handle); }

    cGameActor* mTarget = nullptr;
    bool mExactAim = true;
    bool mObstacle = false;
    COORD3 mObstaclePoint{0.0f, 0.0f, 0.0f};
    COORD3 mLineEnd{0.0f, 0.0f, 0.0f};
    float mRadius = 0.0f;
    int32_t mPreAims = 0;
    int32_t mFiringSteps = 0;
    std::vector<float> mShots;
    COORD3 mShotEnd{0.0f, 0.0f, 0.0f};
    std::vector<std::string> mSounds;
    std::vector<int32_t> mStoppedSounds;
};

class cTargetPositions : public cPlayerWeaponServices {
public:
    // The same position is given for whichever actor is asked about. By default it is ten units
    // along +z, so a gun at the origin aims straight down that axis.
    COORD3 GetActorPosition(const cGameActor&) override { return mPosition; }
    COORD3 mPosition{0.0f, 0.0f, 10.0f};
};

class cRecordingBreaks : public cGameObjectServices {
public:
    // The cast is valid only after the type check, since other kinds of event can come through
    // this call too.
    void Broadcast(cDynamicProp&, cBroadcastEvent& event) override {
        if (event.mBroadcastType == cPropBreakageBroadcastEvent::TYPE)
            mBreakKinds.push_back(static_cast<cPropBreakageBroadcastEvent&>(event).mCauseOfBreak);
    }
    std::vector<int32_t> mBreakKinds;
};

class BearSentryGunTest : public ::testing::Test {
protected:
    // The factory and all three services are in place before the prop is created, because it is
    // the creation of the prop that makes the gun under test.
    void SetUp() override {
        cGameObjectFactory::CreateInstance();
        SetSentryGunServices(&mServices);
        SetPlayerWeaponServices(&mPositions);
        SetGameObjectServices(&mBreaks);
        mManager = std::make_unique<cEnvironmentManager>(&mWorld.Scene());
        mItem = MakeItem<cFirearmItem>("TeddyBearSentryGun");
        mItem->mBaseBulletDamage = 12.5f;
        tDynamicPropParams params;
        params.mItem = mItem.get();
        cDynamicProp* prop = mManager->CreateDynamicProp(params);
        // A prop without an extension, or one of another kind, leaves mGun null. That is why the
        // tests begin with an ASSERT on it: the rest of a test would dereference null.
        mGun = prop != nullptr && prop->GetExtension() != nullptr ? prop->GetExtension()->AsBearSentryGun() : nullptr;
        mTarget = std::make_unique<cGameActor>(&mWorld.Scene());
    }
    // The model instance is cleared first because a test points it at a local that is gone by now.
    // The manager goes next, while the factory, the services and mItem still exist, and only then
    // are the service pointers taken out.
    void TearDown() override {
        if (mGun != nullptr) mGun->GetOwner()->mModelInstance = nullptr;
        mManager.reset();
        cGameObjectFactory::DestroyInstance();
        SetSentryGunServices(nullptr);
        SetPlayerWeaponServices(nullptr);
        SetGameObjectServices(nullptr);
    }
    // Activated and through its entry frame, so the scan clock runs from 0.
    void StartScanning() {
        // The state is written directly, so the test needs none of the conditions of an ordinary
        // activation.
        mGun->mSentryState = cBearSentryGun::SENTRY_SCANNING;
        mGun->Update(0.0f);
    }

    gametest::cGameWorld mWorld;
    cRecordingSentryServices mServices;
    cTargetPositions mPositions;
    cRecordingBreaks mBreaks;
    std::unique_ptr<cEnvironmentManager> mManager;
    std::unique_ptr<cFirearmItem> mItem;
    std::unique_ptr<cGameActor> mTarget;
    // Not owned: it is the extension of a prop the manager made, and is dead once mManager is
    // reset.
    cBearSentryGun* mGun = nullptr;
};

TEST_F(BearSentryGunTest, IsMadeForItsItemAndAnswersItsQueries) {
    ASSERT_NE(mGun, nullptr);
    EXPECT_STREQ(mGun->GetTypeName(), "BearSentryGun");
    EXPECT_EQ(mGun->AsGun(), mGun);
    EXPECT_EQ(mGun->AsPlayerWeapon(), mGun);
    EXPECT_EQ(mGun->GetSentryState(), cBearSentryGun::SENTRY_IDLE);
    EXPECT_FALSE(mGun->CanBreak());  // no model
}

// Follows the gun through a whole cycle: idle, scanning, firing and back to idle. Each state
// change is caused by one input, and the updates are short enough to show on which one it happens.
TEST_F(BearSentryGunTest, ScansForAFifthOfASecondBeforeItsFirstAimAndFiresOnceItHasATarget) {
    ASSERT_NE(mGun, nullptr);
    StartScanning();
    // Eight seconds on from -6 is 2, which agrees with the first talk line coming just after two
    // seconds of scanning.
    EXPECT_EQ(mGun->GetTalkTime(), -6.0f);
    EXPECT_EQ(mGun->GetOwner()->mTransform->mFlag & tPropFlags::FLAG_ANIM_PAUSED, 0u);
    // The threshold is strict: at exactly 0.2 s there is no aim yet, and the next 0.01 s brings
    // it.
    mGun->Update(0.2f);
    EXPECT_EQ(mServices.mPreAims, 0);
    // No target yet: it aims and goes on scanning.
    mGun->Update(0.01f);
    EXPECT_EQ(mServices.mPreAims, 1);
    EXPECT_EQ(mGun->GetSentryState(), cBearSentryGun::SENTRY_SCANNING);
    mServices.mTarget = mTarget.get();
    mGun->Update(0.01f);
    EXPECT_EQ(mGun->GetSentryState(), cBearSentryGun::SENTRY_FIRING);
    // A count of 1 after this second update also shows that the update before it, which found the
    // target, changed the state without taking a firing step.
    mGun->Update(0.01f);
    EXPECT_EQ(mServices.mFiringSteps, 1);
    // Deactivated it goes idle: the animations pause and the scan sound stops.
    mGun->Deactivate();
    mGun->Update(0.01f);
    EXPECT_NE(mGun->GetOwner()->mTransform->mFlag & tPropFlags::FLAG_ANIM_PAUSED, 0u);
    EXPECT_EQ(mServices.mStoppedSounds, std::vector<int32_t>{77});
    EXPECT_EQ(mGun->mScanSound, -1);
}

// Without a target the gun stays in its scan, so the only sounds are the loop and the talk lines.
// The scan clock reads 2.00, 2.01, 10.00 and 10.02 after the four updates. The first talk falls at
// 2.01, so at 10.00 only 7.99 s have gone by and at 10.02 it is 8.01 s, past the period.
TEST_F(BearSentryGunTest, LoopsItsScanSoundAndTalksFromTwoSecondsEveryEight) {
    ASSERT_NE(mGun, nullptr);
    StartScanning();
    EXPECT_EQ(mServices.mSounds, std::vector<std::string>{"BearScan+loop"});
    mGun->Update(2.0f);
    EXPECT_EQ(mServices.mSounds.size(), 1u);  // not yet beyond 2.0
    mGun->Update(0.01f);
    EXPECT_EQ(mServices.mSounds, (std::vector<std::string>{"BearScan+loop", "BearTalk"}));
    mGun->Update(7.99f);
    EXPECT_EQ(mServices.mSounds.size(), 2u);
    mGun->Update(0.02f);
    EXPECT_EQ(mServices.mSounds.size(), 3u);
}

// Calls ComputeAim directly, outside any state, and changes one input between calls: first a free
// line, then an obstacle, then a target with no distance to it.
TEST_F(BearSentryGunTest, AimsNearItsTargetAlongALineCutAtTheFirstObstacle) {
    ASSERT_NE(mGun, nullptr);
    mServices.mTarget = mTarget.get();
    mGun->GetOwner()->mTransform->mPosition = COORD3(0.0f, 0.0f, 0.0f);
    mGun->ComputeAim();
    EXPECT_EQ(mServices.mRadius, 0.05f);
    EXPECT_NEAR(mGun->mAimDirection.z, 1.0f, 1e-6f);
    // With nothing in the way the line runs on well past the target at z 10.
    EXPECT_NEAR(mGun->mAimEnd.z, 203.20247f, 1e-3f);
    mServices.mObstacle = true;
    mServices.mObstaclePoint = COORD3(0.0f, 0.0f, 4.0f);
    mGun->ComputeAim();
    // The obstacle at z 4 lies before the target, and its hit point becomes the end of the aim.
    EXPECT_EQ(mGun->mAimEnd.z, 4.0f);
    // A target at the muzzle leaves no direction: the gun looks along +z.
    mPositions.mPosition = COORD3(0.0f, 0.0f, 0.0f);
    // The vector from gun to target has zero length here and cannot be normalised, so a fixed
    // direction has to take its place.
    mGun->ComputeAim();
    EXPECT_EQ(mGun->mAimDirection.z, 1.0f);
    // The real random point stays within the radius.
    mServices.mExactAim = false;
    mServices.mObstacle = false;
    mPositions.mPosition = COORD3(3.0f, 1.0f, 10.0f);
    // The draws are random, so twenty are checked against the bound and none against an exact
    // value. The small slack absorbs rounding in the subtraction and the length.
    for (int32_t i = 0; i < 20; ++i) {
        const COORD3 point = mServices.RandomPointAround(mPositions.mPosition, 0.05f);
        EXPECT_LE((point - mPositions.mPosition).Length(), 0.05f + 1e-6f);
    }
}

// The pool must exist before Fire, and ComputeAim must have run, since the shot's hit query ends
// at the stored aim end. The damage expected is the mBaseBulletDamage that SetUp gave the item.
TEST_F(BearSentryGunTest, FiresABulletWithTheFirearmsDamageAlongItsAim) {
    ASSERT_NE(mGun, nullptr);
    mManager->CreateBulletPool();
    mServices.mTarget = mTarget.get();
    mGun->ComputeAim();
    // A value other than 0, so that the check below sees Fire reset the counter.
    mGun->mFiringCounter = 3;
    mGun->Fire();
    EXPECT_EQ(mServices.mShots, std::vector<float>{12.5f});
    EXPECT_EQ(mServices.mShotEnd.z, mGun->mAimEnd.z);
    EXPECT_EQ(mGun->mFiringCounter, 0);
    mManager->FreeBulletPool();
}

// With durability 2 the first hit only lowers it to 1 and the gun goes on firing. The second hit
// finds 1, so it broadcasts the breakage and puts the gun in idle.
TEST_F(BearSentryGunTest, AGunWithHealthOneBreaksOnTheNextHitAndGoesIdle) {
    ASSERT_NE(mGun, nullptr);
    testsupport::cPropModelBuilder builder;
    builder.Mesh("bear_a", false).Mesh("bear_b", false).Mesh("COL_a", true).Mesh("COL_b", true);
    cModel model = builder.Build();
    cTransModel instance(&model);
    mGun->GetOwner()->mModelInstance = &instance;
    // The loaded flag is set by hand together with the model; the gun of the first test has
    // neither and answers false to CanBreak.
    mGun->GetOwner()->mTransform->mFlag2 |= cPlayerWeapon::FLAG2_LOADED;
    EXPECT_TRUE(mGun->CanBreak());
    mGun->mSentryState = cBearSentryGun::SENTRY_FIRING;
    mGun->GetOwner()->mDurability = 2.0f;
    mGun->TakeHit();
    EXPECT_EQ(mGun->GetOwner()->mDurability, 1.0f);
    EXPECT_EQ(mGun->GetSentryState(), cBearSentryGun::SENTRY_FIRING);
    EXPECT_TRUE(mBreaks.mBreakKinds.empty());
    mGun->TakeHit();
    EXPECT_EQ(mBreaks.mBreakKinds, std::vector<int32_t>{3});
    EXPECT_EQ(mGun->GetSentryState(), cBearSentryGun::SENTRY_IDLE);
    // The instance is a local of this test while the prop lives on until TearDown, so the pointer
    // must not outlive it.
    mGun->GetOwner()->mModelInstance = nullptr;
}

}  // namespace

// The firing step with the services' own steps, shots caught before they go out.
class cShotCatcher : public cRecordingSentryServices {
public:
    // The recording parent replaces this step with a counter. Naming the base class explicitly
    // goes past the parent to the real step, as the next two overrides do for the aim and the
    // target.
    void UpdateFiring(cBearSentryGun& gun, float seconds) override { cSentryGunServices::UpdateFiring(gun, seconds); }
    void PreAim(cBearSentryGun& gun) override { cSentryGunServices::PreAim(gun); }
    cGameActor* GetTargetActor(cBearSentryGun& gun) override { return cSentryGunServices::GetTargetActor(gun); }
    // The event stops here, so nothing that would react to it runs. Run() therefore has to stamp
    // the gun's last shot time itself.
    void SendShotEvent(cBearSentryGun&, cGunShotFiredBroadcastEvent& event) override {
        mSent.push_back(event.mProp);
        mSentTarget = event.mTarget.mKind;
    }
    std::vector<const cDynamicProp*> mSent;
    int32_t mSentTarget = -1;
};

class SentryFiringTest : public BearSentryGunTest {
protected:
    void SetUp() override {
        BearSentryGunTest::SetUp();
        // Replaces the recorder the base SetUp installed; the base TearDown clears whichever one
        // is set. From here on mServices sees no calls and the tests must read mCatcher.
        SetSentryGunServices(&mCatcher);
        // Starting at 10 s puts a last shot time of 0 far in the past, which lets a test make a
        // shot due at once.
        mWorld.Scene().SetElapsedSeconds(10.0f);
    }
    // Ticks of dt seconds of scene time; each shot counts as processed where it was sent.
    int32_t Run(float dt, int32_t ticks) {
        const size_t before = mCatcher.mSent.size();
        for (int32_t i = 0; i < ticks; ++i) {
            // Scene time moves before the step, so the gun compares its last shot with the end of
            // the tick.
            mWorld.Scene().SetElapsedSeconds(mWorld.Scene().GetElapsedSeconds() + dt);
            const size_t sent = mCatcher.mSent.size();
            mGun->UpdateFiring(dt, false);
            if (mCatcher.mSent.size() != sent) mGun->mLastShotTime = mWorld.Scene().GetElapsedSeconds();
        }
        // Only the shots of this run are counted, as mSent keeps growing over the cases of a test.
        return static_cast<int32_t>(mCatcher.mSent.size() - before);
    }
    cShotCatcher mCatcher;
};

// Rate 4 means 0.25 s between shots. At ticks of 0.05 s a shot comes every five or six ticks,
// depending on rounding at the boundary, so 40 ticks give 6 to 8. At 0.01 s it is 25 or 26 ticks,
// so 7 or 8. A 0.3 s tick is longer than the interval and each of the seven fires. A rate of zero
// or below must give no shot.
TEST_F(SentryFiringTest, FiresAtItsRateWhateverTheTickAndNeverAtRateZero) {
    ASSERT_NE(mGun, nullptr);
    struct tCase {
        float mRate, mTick;
        int32_t mTicks, mLeast, mMost;
    } cases[] = {
        // Two seconds of ticks: never two shots within a quarter second, yet one every tick past it.
        {4.0f, 0.05f, 40, 6, 8},
        {4.0f, 0.01f, 200, 7, 8},
        {4.0f, 0.3f, 7, 7, 7},
        {0.0f, 0.05f, 40, 0, 0},
        {-2.0f, 0.05f, 40, 0, 0},
    };
    for (const tCase& c : cases) {
        mItem->mFiringRate = c.mRate;
        // Counts the interval from now, so no case begins with a shot left due by the one before.
        mGun->mLastShotTime = mWorld.Scene().GetElapsedSeconds();
        const int32_t shots = Run(c.mTick, c.mTicks);
        EXPECT_GE(shots, c.mLeast) << "rate " << c.mRate << " tick " << c.mTick;
        EXPECT_LE(shots, c.mMost) << "rate " << c.mRate << " tick " << c.mTick;
    }
    EXPECT_EQ(mCatcher.mSentTarget, tEventObjectRef::KIND_NONE);
    EXPECT_EQ(mCatcher.mSent.back(), mGun->GetOwner());
}

// Rate 100 needs only 0.01 s between shots, and the last shot is put back to 0 for each case. The
// rate therefore never holds a shot back, and the owner bits alone decide: the local player 0 and
// the nobody value send, player 1 does not.
TEST_F(SentryFiringTest, OnlyTheMachineThatOwnsThePropSendsItsShots) {
    ASSERT_NE(mGun, nullptr);
    mItem->mFiringRate = 100.0f;
    cDynamicProp* prop = mGun->GetOwner();
    ASSERT_NE(prop->mControl, nullptr);
    mWorld.Scene().SetLocalUserPlayer(0);
    struct tCase {
        uint32_t mOwner;
        bool mSends;
    } cases[] = {{0, true}, {1, false}, {CONTROL_NOBODY_PLAYER, true}};
    for (const tCase& c : cases) {
        *prop->mControl = (*prop->mControl & ~CONTROL_OWNER_BITS) | c.mOwner;
        mGun->mLastShotTime = 0.0f;
        EXPECT_EQ(Run(0.1f, 1), c.mSends ? 1 : 0) << "owner " << c.mOwner;
    }
}

// A direction along +x, which the target would never give, is planted so that an aim shows as a
// change to +z. Quarter seconds are exact in binary, so three ticks make exactly 0.75 and test the
// strict comparison.
TEST_F(SentryFiringTest, AimsOnlyAfterThreeQuartersOfASecondAndWaitsAgainOnceSwitchedOff) {
    ASSERT_NE(mGun, nullptr);
    mGun->SetTarget(mTarget.get());
    mGun->mAimDirection = COORD3(1.0f, 0.0f, 0.0f);
    Run(0.25f, 3);
    EXPECT_EQ(mGun->mAimDirection, COORD3(1.0f, 0.0f, 0.0f)) << "0.75 s is not yet more than 0.75 s";
    Run(0.25f, 1);
    EXPECT_EQ(mGun->mAimDirection, COORD3(0.0f, 0.0f, 1.0f)) << "aimed at the target ahead";
    // The second argument switches the gun off: the active time returns to 0 and the animation
    // pauses, so the full wait applies again.
    mGun->UpdateFiring(0.1f, true);
    EXPECT_EQ(mGun->GetActiveTime(), 0.0f);
    EXPECT_NE(mGun->GetOwner()->mTransform->mFlag & tPropFlags::FLAG_ANIM_PAUSED, 0u);
    mGun->mAimDirection = COORD3(1.0f, 0.0f, 0.0f);
    Run(0.25f, 3);
    EXPECT_EQ(mGun->mAimDirection, COORD3(1.0f, 0.0f, 0.0f));
}

// Validity is judged only in a tick that aims. The first half second is under the 0.75 s wait and
// leaves the flag alone, the second reaches 1.0 s and sets it. Taking the target away does not
// clear it in the ticks that follow.
TEST_F(SentryFiringTest, ALostTargetIsFlaggedOnTheNextAimingTickAndNeverCleared) {
    ASSERT_NE(mGun, nullptr);
    // The actor is no boss: never a valid target.
    mGun->SetTarget(mTarget.get());
    EXPECT_FALSE(mGun->IsTargetValid());
    Run(0.5f, 1);
    EXPECT_FALSE(mGun->IsTargetLost()) << "no aim yet, no judgement";
    Run(0.5f, 1);
    EXPECT_TRUE(mGun->IsTargetLost());
    // The cast gives the null a type, so that the form of SetTarget taking an actor is called.
    mGun->SetTarget(static_cast<cGameActor*>(nullptr));
    Run(0.5f, 2);
    EXPECT_TRUE(mGun->IsTargetLost());
}

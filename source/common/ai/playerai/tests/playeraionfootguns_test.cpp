// The on-foot chain's gun and phone rows over a player actor holding a gun of the test's own: the
// shot spacing, the six-shooter's ignored presses, the shot limit and the kept target as tables of
// cases, and the phone's spacing and log lines. Broadcasts go to a recording sink.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "library/renderlib/common/boneslots.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/ai/playerai/playeraionfootlogic.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/gameactors/tests/animstatefixture.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using gametest::cGameWorld;

struct tSent {
    int32_t mType;
    int32_t mLine;
    COORD3 mStart;
};
std::vector<tSent> gSent;

void RecordSend(const cGameActor&, cBroadcastEvent& event, const char*, int32_t line) {
    COORD3 start{0.0f, 0.0f, 0.0f};
    if (event.mBroadcastType == cGunShotFiredBroadcastEvent::TYPE)
        start = static_cast<cGunShotFiredBroadcastEvent&>(event).mShotStartPosition;
    gSent.push_back({event.mBroadcastType, line, start});
}

// The logic with the pad, the clock, the weapon mode flag, the mission calls and the phone's
// notifications and log in the test's hands.
class cGunTestOnFoot : public cPlayerAIOnFootLogic {
public:
    using cPlayerAIOnFootLogic::cPlayerAIOnFootLogic;
    std::vector<int32_t> mPressed;
    bool mHasTargetB = false;
    COORD3 mTargetB{0.0f, 0.0f, 1.0f};
    float mNow = 10.0f;
    bool mWeaponMode = false;
    tPhoneCalls mCalls;
    bool mPhoneRequested = false;
    bool mMayUsePhone = true;
    std::vector<std::string> mNotified;
    std::vector<std::string> mLogged;

protected:
    bool IsActionPressed(const cGameActor&, int32_t action, bool) override {
        for (int32_t pressed : mPressed)
            if (pressed == action) return true;
        return false;
    }
    bool IsActionHeld(const cGameActor&, int32_t) override { return false; }
    bool GetTargetA(const cGameActor&, COORD3&, float&) override { return false; }
    bool GetTargetB(const cGameActor&, COORD3& offset, float& weight) override {
        offset = mTargetB;
        weight = 1.0f;
        return mHasTargetB;
    }
    float Now() const override { return mNow; }
    float FrameStep() const override { return 1.0f / 30.0f; }
    bool IsWeaponModeSet() const override { return mWeaponMode; }
    bool IsWeaponAimActive() const override { return false; }
    const cZombieManager* Zombies() const override { return nullptr; }
    tGunData AimWeaponData(const cGameActor&, const tGunData& own) const override { return own; }
    void GetCameraView(float& yaw, float& blend) const override {
        yaw = 0.0f;
        blend = 0.0f;
    }
    tPhoneCalls PhoneCalls() const override { return mCalls; }
    bool IsAnyPartnerOnPhone(const cGameActor&) const override { return false; }
    bool IsPhoneRequested(const cGameActor&) override { return mPhoneRequested; }
    bool CanUsePhone(const cGameActor&) override { return mMayUsePhone; }
    void NotifyAnswerPhone(cGameActor&) override { mNotified.push_back("answer"); }
    void NotifyHangUpPhone(cGameActor&) override { mNotified.push_back("hang up"); }
    void NotifyUserWantsToBringUpThePhone(cGameActor&) override { mNotified.push_back("bring up"); }
    void PrintLog(const char* text) override { mLogged.push_back(text); }
};

class OnFootGunAndPhone : public ::testing::Test {
protected:
    OnFootGunAndPhone() {
        mPlayer = mWorld.Scene().GetActorManager()->GetPlayer(0);
        mPlayer->ResetForPlayer(0);
        mPlayer->SetInactive(false);
        mPlayer->SetHeading(0.0f);
        Status().SetHealth(100.0f);
        mLogic.Reset();
        mLogic.SetSender(RecordSend);
        gSent.clear();
    }
    ~OnFootGunAndPhone() override {
        if (mProp != nullptr) mProp->SetExtension(nullptr);
        gPlayerAILogSwitch = true;
    }
    cHumanStatusInfo& Status() { return mPlayer->GetStatusInfo(); }
    tOnFootPlayerMemory& Memory() { return mLogic.Memory(*mPlayer); }
    // The player holds a gun of the name, rate, shot limit (0: none) and type, its prop at (1, 2, 3).
    void HoldGun(const char* name, float rate, int32_t shotLimit = 0, int32_t type = 0) {
        mItem = testsupport::MakeItem<cFirearmItem>(name);
        mItem->mMaxBulletsPerClip = 12;
        mItem->mFiringRate = rate;
        mItem->mIsBurstGun = shotLimit > 0;
        mItem->mMaxBurstBulletCount = shotLimit;
        mItem->mWeaponType = type;
        mProp = testsupport::MakeNamedProp(mProps, name, COORD3(1.0f, 2.0f, 3.0f));
        mGun = std::make_unique<cGun>(mProp);
        mProp->SetExtension(mGun.get());
        mProp->SetItemDefinition(mItem.get());
        mGun->SetItemDefinition(mItem.get());
        Status().SetHeldObjectByBone(mProp, BONE_RIGHT_HAND_PROP);
    }
    tActorCommand Run() {
        tActorCommand command;
        EXPECT_TRUE(mLogic.Execute(mPlayer, &command));
        return command;
    }
    int32_t Shots(int32_t line) const {
        int32_t count = 0;
        for (const tSent& sent : gSent) count += sent.mType == cGunShotFiredBroadcastEvent::TYPE && sent.mLine == line;
        return count;
    }

    cGameWorld mWorld;
    cPlayerActor* mPlayer = nullptr;
    cGunTestOnFoot mLogic{&mWorld.Scene(), 7};
    cEnvironmentManager mProps{nullptr};
    std::unique_ptr<cFirearmItem> mItem;
    std::unique_ptr<cGun> mGun;
    cDynamicProp* mProp = nullptr;
};

// Aiming with the stick in an aim state: a second shot needs more than 1/rate since the last one; a
// single-shot gun shoots without a shot record; a six-shooter in aim mode ignores presses within
// 0.5/rate; a gun that counts its shots stops at its limit.
TEST_F(OnFootGunAndPhone, ShotsKeepTheirSpacingAndTheSixShooterIgnoresEarlyPresses) {
    struct tCase {
        const char* mName;
        const char* mGun;
        float mRate;
        int32_t mShotLimit;
        int32_t mShotsSoFar;
        bool mWeaponMode;
        float mSinceLastShot;
        bool mExpectedShot;
        bool mExpectedUpperShoot;
        bool mExpectedAimState;
        int32_t mExpectedRow = 24;
    };
    const tCase cases[] = {
        {"past 1/rate", "Rifle", 4.0f, 0, 0, false, 0.3f, true, true, false},
        {"exactly 1/rate", "Rifle", 4.0f, 0, 0, false, 0.25f, false, false, true},
        {"within 1/rate", "Rifle", 4.0f, 0, 0, false, 0.1f, false, false, true},
        {"single shots", "Rifle", 0.0f, 0, 0, false, 0.0f, false, true, true},
        {"six-shooter: press within 0.5/rate", "SixShooter", 4.0f, 0, 0, true, 0.1f, false, false, false},
        {"six-shooter: press past 0.5/rate", "SixShooter", 4.0f, 0, 0, true, 0.2f, false, false, true},
        {"six-shooter: past 1/rate", "SixShooter", 4.0f, 0, 0, true, 0.3f, true, true, false},
        {"six-shooter outside aim mode", "SixShooter", 4.0f, 0, 0, false, 0.1f, false, false, true},
        {"below the shot limit", "Burst", 4.0f, 3, 2, false, 0.3f, true, true, false},
        {"at the shot limit: the walk takes the frame", "Burst", 4.0f, 3, 3, false, 0.3f, false, false, false, 32},
    };
    for (const tCase& c : cases) {
        mLogic.Reset();
        gSent.clear();
        HoldGun(c.mGun, c.mRate, c.mShotLimit);
        mGun->mLastShotTime = mLogic.mNow - c.mSinceLastShot;
        Memory().mShotCounter = c.mShotsSoFar;
        mLogic.mWeaponMode = c.mWeaponMode;
        mLogic.mPressed = {cPlayerAIOnFootLogic::ACTION_FIRE};
        mLogic.mHasTargetB = true;
        mLogic.mTargetB = COORD3{1.0f, 0.0f, 0.0f};
        PutInAnimState(mPlayer, 754);
        const tActorCommand command = Run();
        EXPECT_EQ(mLogic.GetLastRow(*mPlayer), c.mExpectedRow) << c.mName;
        EXPECT_EQ(command.mType, GOAL_RUN) << c.mName << ": the aim walks where the stick points";
        EXPECT_NEAR(command.mRun.mHeading, 1.5707963f, 1e-5f) << c.mName;
        EXPECT_EQ(Shots(cPlayerAIOnFootLogic::LINE_GUN_AIMED_SHOT), c.mExpectedShot ? 1 : 0) << c.mName;
        EXPECT_EQ(command.mUpperBodyType == GOAL_UB_SHOOT, c.mExpectedUpperShoot) << c.mName;
        EXPECT_EQ(command.mUpperBodyShoot.mWords[0], c.mExpectedShot ? 1 : 0) << c.mName << ": the fired flag";
        EXPECT_EQ(Memory().mAimState, c.mExpectedAimState) << c.mName;
        EXPECT_EQ(Memory().mShotCounter, c.mShotsSoFar + (c.mExpectedShot && c.mShotLimit > 0 ? 1 : 0)) << c.mName;
        if (c.mExpectedShot) {
            EXPECT_FLOAT_EQ(mGun->mLastShotTime, mLogic.mNow) << c.mName << ": the shot is stamped on the gun";
            EXPECT_FLOAT_EQ(gSent.back().mStart.y, 2.0f) << c.mName << ": from the gun's muzzle";
        }
        mProp->SetExtension(nullptr);
        mProp = nullptr;
    }
}

// Without the stick, in a shooting state: command 15 and a shot; the aim heads for a target the gun
// keeps, and the gun's frame keeps the permission whatever the facial controller plays.
TEST_F(OnFootGunAndPhone, WithoutTheStickTheGunShootsAtItsKeptTarget) {
    HoldGun("Rifle", 4.0f);
    mGun->mLastShotTime = 0.0f;
    cGameActor* other = mWorld.Scene().GetActorManager()->GetPlayer(1);
    other->SetPosition(COORD3(mPlayer->GetPosition().x + 5.0f, 0.0f, mPlayer->GetPosition().z));
    Memory().mGunTarget.mActor = tActorHandle::Of(other);
    Memory().mGunTarget.mTime = mLogic.mNow;
    mLogic.mPressed = {cPlayerAIOnFootLogic::ACTION_FIRE};
    PutInAnimState(mPlayer, 291);
    mPlayer->GetAnimController(cGameActor::FACIAL_ANIM_CONTROLLER)->mCurrentState = 857;
    const tActorCommand command = Run();
    EXPECT_EQ(mLogic.GetLastRow(*mPlayer), 24);
    ASSERT_EQ(command.mType, GOAL_SHOOT);
    EXPECT_NEAR(command.mShoot.mAimHeading, 1.5707963f, 1e-4f) << "locked on to the kept target";
    EXPECT_EQ(command.mShoot.mTargetActor, other);
    EXPECT_EQ(Shots(cPlayerAIOnFootLogic::LINE_GUN_SHOT), 1);
    EXPECT_EQ(command.mPermission, 1) << "the gun's frame skips the zombie-near and facial 857 test";
    // Out of ammunition the gun row lets the frame go.
    mGun->mTotalAmmunition = 0;
    Run();
    EXPECT_NE(mLogic.GetLastRow(*mPlayer), 24);
}

// With the gun at rest the kept target is let go (state 2) once it is gone or 0.7 s old, or while the
// actor is in the turning set; a fresh one stays.
TEST_F(OnFootGunAndPhone, TheKeptTargetIsDroppedAfterSevenTenthsOfASecond) {
    HoldGun("Rifle", 4.0f);
    cGameActor* other = mWorld.Scene().GetActorManager()->GetPlayer(1);
    const struct {
        const char* mName;
        float mAge;
        bool mTarget;
        int32_t mState;
        int32_t mExpectedState;
    } cases[] = {{"0.6 s old", 0.6f, true, 891, 0},
                 {"0.75 s old", 0.75f, true, 891, 2},
                 {"gone", 0.0f, false, 891, 2},
                 {"turning", 0.0f, true, 467, 2}};
    for (const auto& c : cases) {
        Memory().mGunTarget.Clear();
        if (c.mTarget) Memory().mGunTarget.mActor = tActorHandle::Of(other);
        Memory().mGunTarget.mTime = mLogic.mNow - c.mAge;
        Memory().mAimState = false;
        PutInAnimState(mPlayer, c.mState);
        Run();
        EXPECT_NE(mLogic.GetLastRow(*mPlayer), 24) << c.mName;
        EXPECT_EQ(Memory().mGunTarget.mState, c.mExpectedState) << c.mName;
    }
}

// The phone: nothing within 4 s of a mission change; the spacing is 0.5 s with the phone up and
// 0.25 s with it down; answered at queue level 2, brought up at level 3, hung up while up. Each
// writes its log line only with the player-AI log switch off, and never takes the frame.
TEST_F(OnFootGunAndPhone, ThePhoneKeepsItsSpacingAndLogsOnlyWithTheSwitchOff) {
    mLogic.mPhoneRequested = true;
    mLogic.mCalls.mTopQueueHasEntry = true;
    mLogic.mCalls.mLastChangeTime = 0.0f;
    gPlayerAILogSwitch = false;
    const struct {
        const char* mName;
        float mNow;
        float mLastChange;
        bool mUp;
        int32_t mLevel;
        const char* mExpected;  // notification, or "" for none
        const char* mLog;
    } cases[] = {
        {"3.9 s after a mission change", 3.9f, 0.0f, false, 2, "", ""},
        {"answered at level 2", 10.0f, 0.0f, false, 2, "answer", "[10.000] ANSWER THE PHONE\n"},
        {"down: 0.2 s later", 10.2f, 0.0f, false, 2, "", ""},
        {"down: 0.25 s later", 10.25f, 0.0f, false, 3, "bring up", "[10.250] UserWantsToBringUpThePhone\n"},
        {"up: 0.4 s later", 10.65f, 0.0f, true, 2, "", ""},
        {"up: 0.5 s later", 10.75f, 0.0f, true, 2, "hang up", "[10.750] HANG-UP THE PHONE\n"},
        {"down at level 1", 11.5f, 0.0f, false, 1, "", ""},
        {"3.9 s after a later change", 11.9f, 8.0f, false, 2, "", ""},
    };
    for (const auto& c : cases) {
        mLogic.mNotified.clear();
        mLogic.mLogged.clear();
        mLogic.mNow = c.mNow;
        mLogic.mCalls.mLastChangeTime = c.mLastChange;
        mLogic.mCalls.mActiveQueueLevel = c.mLevel;
        Status().mOnPhone = c.mUp;
        Run();
        EXPECT_NE(mLogic.GetLastRow(*mPlayer), 16) << c.mName;
        const std::string expected = c.mExpected;
        ASSERT_EQ(mLogic.mNotified.size(), expected.empty() ? 0u : 1u) << c.mName;
        if (!expected.empty()) {
            EXPECT_EQ(mLogic.mNotified[0], expected) << c.mName;
            EXPECT_FLOAT_EQ(mLogic.GetPhoneChangeTime(), c.mNow) << c.mName;
            ASSERT_EQ(mLogic.mLogged.size(), 1u) << c.mName;
            EXPECT_EQ(mLogic.mLogged[0], c.mLog) << c.mName;
        }
    }
    // On, the switch silences the lines; the hang-up still goes out.
    gPlayerAILogSwitch = true;
    mLogic.mNotified.clear();
    mLogic.mLogged.clear();
    mLogic.mNow = 20.0f;
    Status().mOnPhone = true;
    Run();
    EXPECT_EQ(mLogic.mNotified, std::vector<std::string>{"hang up"});
    EXPECT_TRUE(mLogic.mLogged.empty());
    // Without the phone request, or downed, nothing.
    mLogic.mNow = 30.0f;
    mLogic.mPhoneRequested = false;
    Run();
    Status().mDowned = true;
    mLogic.mPhoneRequested = true;
    Run();
    EXPECT_EQ(mLogic.mNotified.size(), 1u);
}

}  // namespace

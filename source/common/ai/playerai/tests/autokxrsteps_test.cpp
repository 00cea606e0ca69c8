// The automated game-show player's steps over a player actor of a game test world, with the world it
// asks (held props, vehicles, the ball, dispensers, the weapon manager, the updating zombies) in the
// test's hands and minigame doubles: the steering hold of the lawnmower and the tank, the vehicle's
// angle to a point, the order Execute tries the steps in per minigame, the shot's pacing and aim, the
// gallery throw, the pike step, the zombie dodge's hold and the permission rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "source/common/ai/minigamemanager/tests/recordingminigame.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/minigamemanager/minigameinterface.h"
#include "source/common/ai/playerai/playerai.h"
#include "source/common/ai/playerai/playeraiautokxrplayer.h"
#include "source/common/ai/playerai/playeraionfootlogic.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/animation/animstateworkspace.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/gameactors/tests/animstatefixture.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/vehicleinputtable.h"

namespace {

using gametest::cGameWorld;

constexpr float PI_F = 3.14159265f;

// The game-show player with every world answer it asks in the test's hands.
class cTestKXRPlayer : public cPlayerAIAutoKXRPlayer {
public:
    explicit cTestKXRPlayer(cScene* scene) : cPlayerAIAutoKXRPlayer(scene, LOGIC_ID) {}

    struct tInputs {
        int32_t mPlayer;
        float mSteer, mAxis, mThrottle, mBrake;
    };

    bool mSoak = true;
    float mNow = 10.0f;
    bool mGrappled = false;
    cDynamicProp* mHeld = nullptr;
    int32_t mKind = 0;
    std::vector<cZombieInfo*> mUpdating;
    // The vehicle.
    cVehicle* mVehicle = nullptr;
    COORD3 mVehiclePosition{0.0f, 0.0f, 0.0f};
    float mVehicleHeading = 0.0f;
    bool mDriver = true;
    bool mAvailable = true;
    float mEasedDrive = 1.0f;
    std::vector<tInputs> mInputs;
    std::vector<int32_t> mUserIndices;
    // The ball.
    cDynamicProp* mBall = nullptr;
    COORD3 mBallPosition{0.0f, 0.0f, 0.0f};
    // Fighting.
    std::vector<int32_t> mPresses;
    bool mMelee = false;
    int32_t mMeleeCalls = 0;
    bool mAimActive = true;
    std::vector<int32_t> mAimRequests;
    bool mWeaponMode = false;
    float mRate = 0.0f;
    int32_t mShots = 0;
    bool mItemThrows = false;
    bool mObjectThrows = false;
    bool mThrowBlocked = false;
    // Objects.
    int32_t mInventory = -1;
    cDynamicProp* mDispenser = nullptr;
    cDynamicProp* mActionSpot = nullptr;
    cDynamicProp* mZoneObject = nullptr;
    int32_t mDispensed = 0;

protected:
    bool IsSoakTestOn() const override { return mSoak; }
    float Now() const override { return mNow; }
    float FrameTime() const override { return 1.0f / 30.0f; }
    int32_t UpdatingZombieCount() const override { return static_cast<int32_t>(mUpdating.size()); }
    cZombieInfo* UpdatingZombieAt(int32_t n) const override { return mUpdating[static_cast<size_t>(n)]; }
    COORD3 PropPosition(const cDynamicProp& prop) const override {
        return &prop == mBall ? mBallPosition : COORD3{0.0f, 0.0f, 0.0f};
    }
    cDynamicProp* HeldProp(const cGameActor&) const override { return mHeld; }
    int32_t HeldPropPhysicsKind(const cGameActor&) const override { return mHeld != nullptr ? mKind : -1; }
    int32_t InventoryCount(const cGameActor&) const override { return mInventory; }
    cVehicle* RiddenVehicle(const cGameActor&) const override { return mVehicle; }
    COORD3 VehiclePosition(const cVehicle&) const override { return mVehiclePosition; }
    float VehicleHeading(const cVehicle&) const override { return mVehicleHeading; }
    bool IsVehicleDriver(const cGameActor&, const cVehicle&) const override { return mDriver; }
    bool IsVehicleAvailable(const cVehicle&) const override { return mAvailable; }
    float VehicleEasedDrive(const cVehicle&) const override { return mEasedDrive; }
    void SetVehicleInputs(int32_t player, float steer, float axis, float throttle, float brake) override {
        mInputs.push_back({player, steer, axis, throttle, brake});
    }
    void SetPropUserIndex(cVehicle&, int32_t index) override { mUserIndices.push_back(index); }
    cDynamicProp* RiddenMobileProp(const cGameActor&) const override { return mBall; }
    void PressAction(cGameActor&, int32_t action) override { mPresses.push_back(action); }
    bool MeleeMove(cGameActor&, tActorCommand& command) override {
        ++mMeleeCalls;
        if (mMelee) command.mType = GOAL_ATTACK;
        return mMelee;
    }
    bool IsWeaponAimActive() const override { return mAimActive; }
    void SetWeaponAim(int32_t value) override { mAimRequests.push_back(value); }
    bool IsWeaponModeSet() const override { return mWeaponMode; }
    float GunRate(const cDynamicProp&) const override { return mRate; }
    void BroadcastGunShot(cGameActor&, cDynamicProp&) override { ++mShots; }
    bool HeldItemThrows(const cDynamicProp&) const override { return mItemThrows; }
    bool HeldThrowObjectThrows(const cDynamicProp&) const override { return mObjectThrows; }
    bool IsAnimEventActive(const cGameActor&, uint32_t hash) const override {
        return mThrowBlocked && hash == THROW_BLOCKING_EVENT;
    }
    bool IsGrappled(const cGameActor&) const override { return mGrappled; }
    cDynamicProp* InteractionDispenser(const cGameActor&) const override { return mDispenser; }
    cDynamicProp* InteractionActionSpot(const cGameActor&) const override { return mActionSpot; }
    void Dispense(cDynamicProp&, cGameActor&) override { ++mDispensed; }
    cDynamicProp* MiniGameZoneObject(const cGameActor&) const override { return mZoneObject; }
};

class AutoKXRSteps : public ::testing::Test {
protected:
    AutoKXRSteps() {
        mPlayer = mWorld.ActivePlayer(0);
        mPlayer->SetPosition(COORD3(0.0f, 0.0f, 0.0f));
        mPlayer->SetHeading(0.0f);
        PutInAnimState(mPlayer, 891);
        SetExtraState(891);
        mLogic.SetOwner(&mAI);
        ClearSteps();
        mHeldProp = testsupport::MakeNamedProp(Environment(), "HeldProp", COORD3(0.0f, 1.0f, 0.0f));
        mOtherProp = testsupport::MakeNamedProp(Environment(), "OtherProp", COORD3(0.0f, 0.0f, 3.0f));
        mVehicleProp = testsupport::MakeNamedProp(Environment(), "Mower", COORD3(0.0f, 0.0f, 0.0f));
        mVehicle = std::make_unique<cVehicle>(mVehicleProp);
        mVehicleProp->SetExtension(mVehicle.get());
    }
    ~AutoKXRSteps() override { mVehicleProp->SetExtension(nullptr); }

    // What the steps keep between frames, back to its start (the update's own fields are the update's).
    void ClearSteps() {
        mLogic.SetTarget(nullptr);
        mLogic.mTargetPoint = COORD3(0.0f, 0.0f, 0.0f);
        mLogic.mAtTankPoint = false;
        mLogic.mTankCorner = -1;
        mLogic.mVisitDispenser = false;
        mLogic.mAimHeading = mLogic.mAimPitch = 0.0f;
        mLogic.mShotTimer = mLogic.mShotDelay = 0.0f;
        mLogic.mHamstroPoint = -1;
        mLogic.mPikeZone = -1;
        mLogic.mDodgeHoldStart = -1.0f;
    }
    cEnvironmentManager& Environment() { return *mWorld.Scene().GetAIManager()->GetEnvironmentManager(); }
    cHumanStatusInfo& Status() { return mPlayer->GetStatusInfo(); }
    tOnFootPlayerMemory& Memory() { return mAI.GetOnFootLogic()->Memory(*mPlayer); }
    void SetExtraState(int32_t state) {
        mPlayer->GetAnimController(cGameActor::FACIAL_ANIM_CONTROLLER)->mCurrentState = state;
    }
    void SetPreviousMainState(int32_t state) {
        cAnimStateWorkspace* previous =
            mPlayer->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER)->GetPreviousWorkspace();
        ASSERT_NE(previous, nullptr);
        previous->mState = state;
    }
    void InMiniGame(int32_t index) {
        mLogic.mMiniGameIndex = index;
        mLogic.mMiniGame = &mMiniGame;
    }
    // A target zombie at the point, alive and in use.
    void TargetAt(const COORD3& at) {
        mZombie.StorePosition(at);
        mLogic.SetTarget(&mZombie);
    }
    // The vehicle at the origin heading along +z, the point at the angle off that heading and the
    // distance.
    void PointAtAngle(float angle, float distance) {
        mLogic.mVehicle = mVehicle.get();
        mLogic.mTargetPoint = COORD3(distance * std::sin(angle), 0.0f, distance * std::cos(angle));
    }

    cGameWorld mWorld;
    cPlayerActor* mPlayer = nullptr;
    cPlayerAI mAI{&mWorld.Scene()};
    cTestKXRPlayer mLogic{&mWorld.Scene()};
    minigametest::cPlainMiniGame mMiniGame;
    testsupport::cLoneZombie mZombie;
    cDynamicProp* mHeldProp = nullptr;
    cDynamicProp* mOtherProp = nullptr;
    cDynamicProp* mVehicleProp = nullptr;
    std::unique_ptr<cVehicle> mVehicle;
};

// ---- Steering ----

// The steering hold: nothing in the 0.03 rad dead zone, the fine gain -4/pi for an angle below 0.3 rad
// beyond 10 m, else the coarse gain -100, clamped to -1..1; a turn sharper than 0.9 rad brakes the mower
// by 0.5 at full throttle and backs the tank up (steering reversed, brake 1, no throttle); within 6 m
// the tank stands.
TEST_F(AutoKXRSteps, TheSteeringHoldFollowsTheAngleAndTheDistance) {
    struct tCase {
        const char* mName;
        float mAngle;
        float mDistance;
        float mMowerSteer, mMowerBrake;
        float mTankSteer, mTankThrottle, mTankBrake;
    };
    const tCase cases[] = {
        {"inside the dead zone", 0.029f, 20.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f},
        {"just past the dead zone, far", 0.031f, 20.0f, -0.0394704f, 0.0f, -0.0394704f, 1.0f, 0.0f},
        {"small angle, far: fine gain", 0.2f, 20.0f, -0.2546479f, 0.0f, -0.2546479f, 1.0f, 0.0f},
        {"small angle the other way", -0.2f, 20.0f, 0.2546479f, 0.0f, 0.2546479f, 1.0f, 0.0f},
        {"small angle, just beyond 10 m", 0.2f, 10.05f, -0.2546479f, 0.0f, -0.2546479f, 1.0f, 0.0f},
        {"small angle, within 10 m: coarse", 0.2f, 9.95f, -1.0f, 0.0f, -1.0f, 1.0f, 0.0f},
        {"past the fine limit: coarse", 0.5f, 20.0f, -1.0f, 0.0f, -1.0f, 1.0f, 0.0f},
        {"sharp turn", 1.0f, 20.0f, -1.0f, 0.5f, 1.0f, 0.0f, 1.0f},
        {"sharp turn the other way", -1.0f, 20.0f, 1.0f, 0.5f, -1.0f, 0.0f, 1.0f},
        {"sharp turn close by", 1.0f, 7.0f, -1.0f, 0.5f, 1.0f, 0.0f, 1.0f},
        {"the tank within 6 m stands", 0.2f, 5.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const tCase& c : cases) {
        for (const int32_t miniGame :
             {cPlayerAIAutoKXRPlayer::MINIGAME_LAWNMOWER, cPlayerAIAutoKXRPlayer::MINIGAME_TANK}) {
            const bool mower = miniGame == cPlayerAIAutoKXRPlayer::MINIGAME_LAWNMOWER;
            InMiniGame(miniGame);
            PointAtAngle(c.mAngle, c.mDistance);
            mLogic.mInputs.clear();
            mLogic.mUserIndices.clear();
            tActorCommand command;
            ASSERT_TRUE(mower ? mLogic.DriveLawnmower(*mPlayer, command) : mLogic.DriveTank(*mPlayer, command))
                << c.mName;
            ASSERT_EQ(mLogic.mInputs.size(), 1u) << c.mName;
            const cTestKXRPlayer::tInputs& in = mLogic.mInputs[0];
            EXPECT_EQ(in.mPlayer, 0) << c.mName;
            EXPECT_NEAR(in.mSteer, mower ? c.mMowerSteer : c.mTankSteer, 1e-5f)
                << c.mName << (mower ? " mower" : " tank");
            EXPECT_FLOAT_EQ(in.mThrottle, mower ? 1.0f : c.mTankThrottle) << c.mName;
            EXPECT_FLOAT_EQ(in.mBrake, mower ? c.mMowerBrake : c.mTankBrake) << c.mName;
            EXPECT_FLOAT_EQ(in.mAxis, 0.0f) << c.mName;
            EXPECT_EQ(command.mType, GOAL_VEHICLE) << c.mName;
            EXPECT_EQ(command.mVehicle.mVehicle, mVehicle.get()) << c.mName;
            EXPECT_EQ(mLogic.mUserIndices, std::vector<int32_t>{-1}) << c.mName << ": the driver's inputs";
        }
    }
}

// The mower waits while its minigame holds it and needs an available vehicle; the tank needs its
// driver; neither acts outside its own minigame or on foot.
TEST_F(AutoKXRSteps, DrivingNeedsItsMinigameAndItsVehicle) {
    tActorCommand command;
    InMiniGame(cPlayerAIAutoKXRPlayer::MINIGAME_LAWNMOWER);
    PointAtAngle(0.2f, 20.0f);
    mMiniGame.mHoldValue = 0.5f;
    EXPECT_FALSE(mLogic.DriveLawnmower(*mPlayer, command)) << "held";
    mMiniGame.mHoldValue = 0.0f;
    mLogic.mAvailable = false;
    EXPECT_FALSE(mLogic.DriveLawnmower(*mPlayer, command)) << "not available";
    mLogic.mAvailable = true;
    EXPECT_FALSE(mLogic.DriveTank(*mPlayer, command)) << "the tank's step in the mower's minigame";
    EXPECT_TRUE(mLogic.DriveLawnmower(*mPlayer, command));
    mLogic.mVehicle = nullptr;
    EXPECT_FALSE(mLogic.DriveLawnmower(*mPlayer, command)) << "on foot";

    InMiniGame(cPlayerAIAutoKXRPlayer::MINIGAME_TANK);
    PointAtAngle(0.2f, 20.0f);
    mLogic.mDriver = false;
    EXPECT_FALSE(mLogic.DriveTank(*mPlayer, command)) << "a passenger";
    mLogic.mDriver = true;
    EXPECT_FALSE(mLogic.DriveLawnmower(*mPlayer, command));
    EXPECT_TRUE(mLogic.DriveTank(*mPlayer, command));
    EXPECT_TRUE(mLogic.mInputs.size() == 2u);
}

// The angle from the vehicle's heading to the point, wrapped to -pi..pi across the heading's seam;
// on foot there is none.
TEST_F(AutoKXRSteps, SteerAngleToWrapsAcrossTheSeam) {
    struct tCase {
        float mHeading;
        COORD3 mVehicle;
        float mDirection;
        float mAngle;
    };
    const tCase cases[] = {
        {0.0f, {0.0f, 0.0f, 0.0f}, 1.0f, 1.0f},
        {3.0f, {0.0f, 0.0f, 0.0f}, -3.0f, 2.0f * PI_F - 6.0f},
        {-3.0f, {0.0f, 0.0f, 0.0f}, 3.0f, 6.0f - 2.0f * PI_F},
        {0.5f, {5.0f, 2.0f, -5.0f}, -0.5f, -1.0f},
        {-2.5f, {0.0f, 0.0f, 0.0f}, 2.5f, 5.0f - 2.0f * PI_F},
    };
    mLogic.mVehicle = mVehicle.get();
    for (const tCase& c : cases) {
        mLogic.mVehicleHeading = c.mHeading;
        mLogic.mVehiclePosition = c.mVehicle;
        const COORD3 point = c.mVehicle + COORD3(8.0f * std::sin(c.mDirection), 1.0f, 8.0f * std::cos(c.mDirection));
        EXPECT_NEAR(mLogic.SteerAngleTo(*mPlayer, point), c.mAngle, 1e-5f) << c.mHeading << " to " << c.mDirection;
    }
    mLogic.mVehicle = nullptr;
    EXPECT_FLOAT_EQ(mLogic.SteerAngleTo(*mPlayer, COORD3(1.0f, 0.0f, 0.0f)), 0.0f);
}

// ---- Execute ----

// What Execute does per minigame: the first step in its order that acts takes the frame, and walking
// comes only where nothing before it acted and the minigame lets the player walk.
TEST_F(AutoKXRSteps, ExecuteTriesTheStepsInOrderPerMinigame) {
    struct tCase {
        const char* mName;
        int32_t mMiniGame;
        std::function<void()> mSetUp;
        bool mTook;
        int32_t mType;
    };
    const COORD3 far{0.0f, 0.0f, 8.0f};
    const tCase cases[] = {
        {"elkhorn: the melee move before the spot and the walk", 2,
         [&] {
             mLogic.mHeld = mHeldProp;
             mLogic.mMelee = true;
             TargetAt(COORD3(0.0f, 0.0f, 1.5f));
             mMiniGame.mReady = 1;
             mMiniGame.mState = 3;
             mLogic.mActionSpot = mOtherProp;
         },
         true, GOAL_ATTACK},
        {"elkhorn: no melee move, the action spot", 2,
         [&] {
             mLogic.mHeld = mHeldProp;
             TargetAt(COORD3(0.0f, 0.0f, 1.5f));
             mMiniGame.mReady = 1;
             mMiniGame.mState = 3;
             mLogic.mActionSpot = mOtherProp;
         },
         true, GOAL_BUTTON_PRESS},
        {"elkhorn: a far target is walked to", 2, [&] { TargetAt(far); }, true, GOAL_RUN},
        {"hat trick: the zone object after a dispenser that takes no frame", 4,
         [&] {
             mLogic.mDispenser = mOtherProp;
             mLogic.mZoneObject = mOtherProp;
             mMiniGame.mTargetValues[0] = 2;
         },
         true, GOAL_BUTTON_PRESS},
        {"hat trick: a busy minigame lets the player walk", 4,
         [&] {
             mLogic.mZoneObject = mOtherProp;
             mMiniGame.mTargetValues[0] = 2;
             mMiniGame.mBusy = 1;
         },
         true, GOAL_RUN},
        {"stick-it: the melee move", 10,
         [&] {
             mLogic.mHeld = mHeldProp;
             mLogic.mMelee = true;
             TargetAt(COORD3(1.0f, 0.0f, 0.0f));
         },
         true, GOAL_ATTACK},
        {"gallery: the throw, not the walk", 0,
         [&] {
             mLogic.mHeld = mHeldProp;
             TargetAt(far);
         },
         true, GOAL_THROW},
        {"bounty hunter: the shot", 6,
         [&] {
             mLogic.mHeld = mHeldProp;
             TargetAt(far);
         },
         true, GOAL_SHOOT},
        {"bounty hunter: never walks", 6, [] {}, false, GOAL_NONE},
        {"tank: staying at the point before driving", 7,
         [&] {
             mLogic.mVehicle = mVehicle.get();
             mLogic.mTargetPoint = COORD3(0.0f, 0.0f, 3.0f);
         },
         true, GOAL_VEHICLE},
        {"tank: driving to a far point", 7, [&] { mLogic.mVehicle = mVehicle.get(); }, true, GOAL_VEHICLE},
        {"tank: on foot it never walks", 7, [] {}, false, GOAL_NONE},
        {"lawnmower: driving", 1, [&] { mLogic.mVehicle = mVehicle.get(); }, true, GOAL_VEHICLE},
        {"lawnmower: held, it never walks", 1,
         [&] {
             mLogic.mVehicle = mVehicle.get();
             mMiniGame.mHoldValue = 1.0f;
         },
         false, GOAL_NONE},
        {"hamstro ball: rolling", 3, [&] { mLogic.mBall = mOtherProp; }, true, GOAL_ROLLABLE},
        {"hamstro ball: reached, it never walks", 3,
         [&] {
             mLogic.mBall = mOtherProp;
             mLogic.mBallPosition = far;
         },
         false, GOAL_NONE},
        {"pike: the zone", 9, [&] { mMiniGame.mPlayerZones[0] = 3; }, true, GOAL_PLANTPIKE},
        {"pike: without a zone, the walk", 9, [] {}, true, GOAL_RUN},
        {"bike tutorial: no point, nothing", 5, [&] { mLogic.mTargetPoint = COORD3(0.0f, 0.0f, 0.0f); }, false,
         GOAL_NONE},
    };
    for (const tCase& c : cases) {
        ClearSteps();
        mLogic.mHeld = nullptr;
        mLogic.mMelee = false;
        mLogic.mActionSpot = mLogic.mDispenser = mLogic.mZoneObject = mLogic.mBall = nullptr;
        mLogic.mVehicle = nullptr;
        mLogic.mBallPosition = COORD3(0.0f, 0.0f, 0.0f);
        mLogic.mDispensed = 0;
        mLogic.mTargetPoint = far;
        mMiniGame = minigametest::cPlainMiniGame{};
        InMiniGame(c.mMiniGame);
        c.mSetUp();
        tActorCommand command;
        EXPECT_EQ(mLogic.Execute(*mPlayer, command), c.mTook) << c.mName;
        EXPECT_EQ(command.mType, c.mType) << c.mName;
        EXPECT_EQ(command.mPermission, 1) << c.mName;
    }
}

// Execute refuses with the switch off, while a zombie grapples the player, or while an animation
// request waits; then nothing is written.
TEST_F(AutoKXRSteps, ExecuteRefusesOffGrappledOrWithAPendingRequest) {
    InMiniGame(cPlayerAIAutoKXRPlayer::MINIGAME_PIKE);
    mLogic.mTargetPoint = COORD3(0.0f, 0.0f, 8.0f);
    for (int32_t refusal = 0; refusal < 3; ++refusal) {
        mLogic.mSoak = refusal != 0;
        mLogic.mGrappled = refusal == 1;
        if (refusal == 2) Status().SetAnimRequest(300, nullptr, nullptr, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0u);
        SetExtraState(857);
        tActorCommand command;
        EXPECT_FALSE(mLogic.Execute(*mPlayer, command)) << refusal;
        EXPECT_EQ(command.mType, GOAL_NONE) << refusal;
        EXPECT_EQ(command.mPermission, 1) << refusal << ": no permission rule either";
    }
    Status().ClearAnimRequest();
    mLogic.mSoak = true;
    mLogic.mGrappled = false;
    SetExtraState(891);
    tActorCommand command;
    EXPECT_TRUE(mLogic.Execute(*mPlayer, command));
    EXPECT_EQ(command.mType, GOAL_RUN);
}

// The permission byte: held back by the facial states 858 and 861 in main states 754 to 769, by 856, 859
// and 860 at any time, by 857 and by the dodge's command; given otherwise, whatever the step did.
TEST_F(AutoKXRSteps, ThePermissionFollowsTheFacialStatesAndTheDodge) {
    testsupport::cLoneZombie ahead;
    ahead.StorePosition(COORD3(0.2f, 0.0f, 0.5f));
    struct tCase {
        int32_t mExtra;
        int32_t mMain;
        bool mZombieAhead;
        uint8_t mPermission;
    };
    const tCase cases[] = {
        {891, 891, false, 1}, {858, 754, false, 0}, {861, 769, false, 0}, {858, 770, false, 1},
        {861, 753, false, 1}, {856, 891, false, 0}, {859, 891, false, 0}, {860, 891, false, 0},
        {857, 891, false, 0}, {891, 298, false, 1}, {891, 298, true, 0},
    };
    InMiniGame(cPlayerAIAutoKXRPlayer::MINIGAME_PIKE);
    for (const tCase& c : cases) {
        mLogic.mTargetPoint = COORD3(0.0f, 0.0f, 8.0f);
        mLogic.mUpdating.clear();
        if (c.mZombieAhead) mLogic.mUpdating.push_back(&ahead);
        Memory().mNearTime = 0.5f;
        SetExtraState(c.mExtra);
        PutInAnimState(mPlayer, c.mMain);
        tActorCommand command;
        EXPECT_TRUE(mLogic.Execute(*mPlayer, command)) << c.mExtra << "/" << c.mMain;
        EXPECT_EQ(command.mType, GOAL_RUN) << c.mExtra << "/" << c.mMain << ": the walk still takes the frame";
        EXPECT_EQ(command.mPermission, c.mPermission) << c.mExtra << "/" << c.mMain;
        EXPECT_EQ(command.mUpperBodyType == GOAL_UB_ATTACK, c.mZombieAhead) << c.mExtra << "/" << c.mMain;
    }
}

// ---- Fighting ----

// A single-shot gun (rate 0 or below) paces its shots with no delay rather than an endless or negative
// one; a gun with a rate waits 1 / rate. A shot goes out only in a shooting state, then clears the
// target, the timer and the aim state byte.
TEST_F(AutoKXRSteps, AShotIsPacedByTheGunsRateAndASingleShotGunHasNoDelay) {
    struct tCase {
        float mRate;
        float mDelay;
    };
    const tCase cases[] = {{0.0f, 0.0f}, {-2.0f, 0.0f}, {4.0f, 0.25f}, {30.0f, 1.0f / 30.0f}};
    InMiniGame(cPlayerAIAutoKXRPlayer::MINIGAME_BOUNTY_HUNTER);
    mLogic.mHeld = mHeldProp;
    for (const tCase& c : cases) {
        ClearSteps();
        mLogic.mRate = c.mRate;
        mLogic.mShots = 0;
        Memory().mAimState = true;
        TargetAt(COORD3(3.0f, 0.5f, 0.0f));
        PutInAnimState(mPlayer, 291);
        tActorCommand command;
        ASSERT_TRUE(mLogic.ShootTarget(*mPlayer, command)) << c.mRate;
        EXPECT_EQ(mLogic.mShots, 1) << c.mRate;
        EXPECT_FLOAT_EQ(mLogic.mShotDelay, c.mDelay) << c.mRate;
        EXPECT_TRUE(std::isfinite(mLogic.mShotDelay)) << c.mRate;
        EXPECT_FLOAT_EQ(mLogic.mShotTimer, 0.0f) << c.mRate;
        EXPECT_EQ(mLogic.GetTarget(), nullptr) << c.mRate;
        EXPECT_FALSE(Memory().mAimState) << c.mRate;
        // The next shot waits until the timer, 1/30 s a frame, reaches the delay.
        int32_t frames = 1;
        TargetAt(COORD3(3.0f, 0.5f, 0.0f));
        for (;; ++frames) {
            tActorCommand next;
            if (mLogic.ShootTarget(*mPlayer, next)) break;
            ASSERT_LT(frames, 100) << c.mRate;
        }
        EXPECT_EQ(frames, std::max(1, static_cast<int32_t>(std::ceil(c.mDelay * 30.0f - 1e-3f)))) << c.mRate;
    }
}

// The shot faces from the player to 0.5 m below the target, its heading moved into 0..2 pi and 0.01
// added; outside a shooting state the gun command is written without a shot. The aim is asked for
// while it is off.
TEST_F(AutoKXRSteps, AShotAimsBelowTheTargetAndFiresOnlyInAShootingState) {
    struct tCase {
        COORD3 mTarget;
        float mHeading;
        float mPitch;
    };
    const tCase cases[] = {
        {{3.0f, 0.5f, 0.0f}, 0.5f * PI_F + 0.01f, 0.0f},
        {{-3.0f, 0.5f, 0.0f}, 1.5f * PI_F + 0.01f, 0.0f},
        {{0.0f, 3.5f, -3.0f}, PI_F + 0.01f, 0.25f * PI_F},
    };
    InMiniGame(cPlayerAIAutoKXRPlayer::MINIGAME_BOUNTY_HUNTER);
    mLogic.mHeld = mHeldProp;
    mLogic.mAimActive = false;
    for (const tCase& c : cases) {
        TargetAt(c.mTarget);
        tActorCommand command;
        ASSERT_TRUE(mLogic.ShootTarget(*mPlayer, command));
        EXPECT_EQ(command.mType, GOAL_SHOOT);
        EXPECT_NEAR(command.mShoot.mAimHeading, c.mHeading, 1e-5f);
        EXPECT_NEAR(mLogic.mAimPitch, c.mPitch, 1e-5f);
        EXPECT_EQ(mLogic.mShots, 0) << "not in a shooting state";
        EXPECT_EQ(mLogic.GetTarget(), &mZombie) << "the target stays until a shot";
    }
    EXPECT_EQ(mLogic.mAimRequests, (std::vector<int32_t>{1, 1, 1}));
    mLogic.mHeld = nullptr;
    tActorCommand command;
    EXPECT_FALSE(mLogic.ShootTarget(*mPlayer, command)) << "nothing held";
}

// The gallery throw faces the target itself with 0.04 added; its flag is the plain throw, the
// alternate one the throw object asks for, or none (held ready); an active blocking event holds it.
TEST_F(AutoKXRSteps, TheGalleryThrowAimsAtTheTargetWithItsFlag) {
    struct tCase {
        bool mItem;
        bool mObject;
        bool mCatch;
        bool mAlternate;
    };
    const tCase cases[] = {{true, false, false, false},
                           {false, true, false, true},
                           {true, true, false, true},
                           {false, false, true, false}};
    InMiniGame(cPlayerAIAutoKXRPlayer::MINIGAME_SHOOTING_GALLERY);
    mLogic.mHeld = mHeldProp;
    for (const tCase& c : cases) {
        mLogic.mItemThrows = c.mItem;
        mLogic.mObjectThrows = c.mObject;
        TargetAt(COORD3(0.0f, 2.0f, -3.0f));
        tActorCommand command;
        ASSERT_TRUE(mLogic.ThrowAtGalleryTarget(*mPlayer, command));
        EXPECT_EQ(command.mType, GOAL_THROW);
        EXPECT_EQ(command.mThrow.mProp, mHeldProp);
        EXPECT_TRUE(command.mThrow.mSetHeading);
        EXPECT_NEAR(command.mThrow.mHeading, PI_F + 0.04f, 1e-5f);
        EXPECT_EQ(command.mThrow.mCatch, c.mCatch) << c.mItem << c.mObject;
        EXPECT_EQ(command.mThrow.mKinds[3], c.mAlternate) << c.mItem << c.mObject;
        EXPECT_EQ(mLogic.GetTarget(), nullptr);
    }
    TargetAt(COORD3(0.0f, 0.0f, 3.0f));
    mLogic.mThrowBlocked = true;
    tActorCommand command;
    EXPECT_FALSE(mLogic.ThrowAtGalleryTarget(*mPlayer, command)) << "the blocking event";
}

// The melee step acts in elkhorn, hat trick and stick-it within 2 m: it presses actions 4 and 11 and
// faces the target when the melee selection chose a move; without one it clears the command.
TEST_F(AutoKXRSteps, MeleeStrikesWithinReachInItsMinigames) {
    mLogic.mHeld = mHeldProp;
    struct tCase {
        int32_t mMiniGame;
        COORD3 mTarget;
        bool mMelee;
        bool mAsks;
        bool mTook;
    };
    const tCase cases[] = {
        {2, {1.0f, 0.0f, 1.0f}, true, true, true},   {4, {1.0f, 0.0f, 1.0f}, true, true, true},
        {10, {1.0f, 0.0f, 1.0f}, true, true, true},  {10, {1.0f, 0.0f, 1.0f}, false, true, false},
        {6, {1.0f, 0.0f, 1.0f}, true, false, false}, {2, {0.0f, 0.0f, 2.0f}, true, false, false},
        {0, {1.0f, 0.0f, 1.0f}, true, false, false},
    };
    for (const tCase& c : cases) {
        InMiniGame(c.mMiniGame);
        TargetAt(c.mTarget);
        mLogic.mMelee = c.mMelee;
        mLogic.mPresses.clear();
        mLogic.mMeleeCalls = 0;
        tActorCommand command;
        command.mType = GOAL_IDLE;
        EXPECT_EQ(mLogic.MeleeAtTarget(*mPlayer, command), c.mTook) << c.mMiniGame;
        EXPECT_EQ(mLogic.mMeleeCalls, c.mAsks ? 1 : 0) << c.mMiniGame;
        EXPECT_EQ(mLogic.mPresses, (c.mAsks ? std::vector<int32_t>{4, 11} : std::vector<int32_t>{})) << c.mMiniGame;
        if (c.mTook) {
            EXPECT_EQ(command.mType, GOAL_ATTACK);
            EXPECT_TRUE(command.mAttack.mSetHeading);
            EXPECT_NEAR(command.mAttack.mHeading, 0.25f * PI_F, 1e-5f);
            EXPECT_EQ(mLogic.GetTarget(), nullptr);
        } else if (c.mAsks) {
            EXPECT_EQ(command.mType, GOAL_NONE) << "the command is cleared";
        }
    }
    // Held back by the hold byte and by the states of sets 21 and 173.
    InMiniGame(cPlayerAIAutoKXRPlayer::MINIGAME_ELKHORN);
    mLogic.mMelee = true;
    for (int32_t hold = 0; hold < 3; ++hold) {
        TargetAt(COORD3(1.0f, 0.0f, 1.0f));
        Status().mHoldByte = hold == 0;
        PutInAnimState(mPlayer, hold == 1 ? 21 : hold == 2 ? 173 : 891);
        tActorCommand command;
        EXPECT_FALSE(mLogic.MeleeAtTarget(*mPlayer, command)) << hold;
    }
}

// ---- Vehicles, the ball and objects ----

// The tank stays on its point (within 4 m, moving) and, on leaving it, gives up the corner.
TEST_F(AutoKXRSteps, TheTankStaysAtItsPointAndLeavingItDropsTheCorner) {
    InMiniGame(cPlayerAIAutoKXRPlayer::MINIGAME_TANK);
    mLogic.mVehicle = mVehicle.get();
    mLogic.mTargetPoint = COORD3(0.0f, 0.0f, 3.9f);
    mLogic.mTankCorner = 2;
    tActorCommand command;
    ASSERT_TRUE(mLogic.StayAtTankPoint(*mPlayer, command));
    EXPECT_EQ(command.mType, GOAL_VEHICLE);
    EXPECT_TRUE(mLogic.mAtTankPoint);
    EXPECT_EQ(mLogic.mTankCorner, 2);
    mLogic.mEasedDrive = 0.0f;
    EXPECT_FALSE(mLogic.StayAtTankPoint(*mPlayer, command)) << "not driving";
    EXPECT_FALSE(mLogic.mAtTankPoint);
    EXPECT_EQ(mLogic.mTankCorner, -1) << "left the point";
    mLogic.mTankCorner = 1;
    mLogic.mEasedDrive = 1.0f;
    mLogic.mTargetPoint = COORD3(0.0f, 0.0f, 4.1f);
    EXPECT_FALSE(mLogic.StayAtTankPoint(*mPlayer, command)) << "beyond 4 m";
    EXPECT_EQ(mLogic.mTankCorner, 1) << "was never at the point";
}

// The ball rolls toward a point 6 m or more away; closer, the ride's move is cleared and the next
// point is drawn.
TEST_F(AutoKXRSteps, TheBallRollsToItsPointUntilWithinSixMetres) {
    InMiniGame(cPlayerAIAutoKXRPlayer::MINIGAME_HAMSTRO_BALL);
    mLogic.mBall = mOtherProp;
    mLogic.mBallPosition = COORD3(1.0f, 0.0f, 1.0f);
    mLogic.mTargetPoint = COORD3(7.0f, 0.0f, 1.0f);
    mLogic.mHamstroPoint = 5;
    tActorCommand command;
    ASSERT_TRUE(mLogic.RollBall(*mPlayer, command));
    EXPECT_EQ(command.mType, GOAL_ROLLABLE);
    EXPECT_EQ(command.mRollable.mRollable, mOtherProp);
    EXPECT_FLOAT_EQ(command.mRollable.mDirection.x, 1.0f);
    EXPECT_FLOAT_EQ(command.mRollable.mDirection.z, 0.0f);
    EXPECT_FLOAT_EQ(command.mRollable.mSpeed, 1.0f);
    EXPECT_EQ(mLogic.mHamstroPoint, 5);
    mLogic.mTargetPoint = COORD3(6.9f, 0.0f, 1.0f);
    EXPECT_FALSE(mLogic.RollBall(*mPlayer, command));
    EXPECT_FLOAT_EQ(command.mRollable.mSpeed, 0.0f);
    EXPECT_FLOAT_EQ(command.mRollable.mDirection.x, 0.0f);
    EXPECT_EQ(mLogic.mHamstroPoint, -1);
}

// A dispenser at the interaction target hands over an item when the player has no inventory record,
// an empty one, or is sent to visit; it never takes the frame, and the visit ends once it handed over.
TEST_F(AutoKXRSteps, ADispenserHandsOverWhenThePlayerNeedsAnItem) {
    struct tCase {
        int32_t mMiniGame;
        int32_t mCount;
        bool mVisit;
        bool mDispenser;
        bool mDispenses;
    };
    const tCase cases[] = {
        {4, -1, false, true, true},  {4, 0, false, true, true},   {10, 3, true, true, true},
        {10, 3, false, true, false}, {10, 0, true, false, false}, {2, 0, false, true, false},
    };
    for (const tCase& c : cases) {
        InMiniGame(c.mMiniGame);
        mLogic.mInventory = c.mCount;
        mLogic.mVisitDispenser = c.mVisit;
        mLogic.mDispenser = c.mDispenser ? mOtherProp : nullptr;
        mLogic.mDispensed = 0;
        tActorCommand command;
        EXPECT_FALSE(mLogic.TakeFromDispenser(*mPlayer, command));
        EXPECT_EQ(command.mType, GOAL_NONE);
        EXPECT_EQ(mLogic.mDispensed, c.mDispenses ? 1 : 0) << c.mMiniGame << "/" << c.mCount;
        EXPECT_EQ(mLogic.mVisitDispenser, c.mVisit && !c.mDispenses) << c.mMiniGame << "/" << c.mCount;
    }
}

// The pike step: in a zone, not busy and with the zone's slot active, the zone's press sequence
// starts; in a zone the step always takes the frame with the zone; outside one only while a press runs
// or has just ended (from 464).
TEST_F(AutoKXRSteps, ThePikeStepStartsAFreeZonesPressAndHoldsWhileBusy) {
    struct tCase {
        const char* mName;
        int32_t mZone;
        bool mInProgress;
        int32_t mState;
        int32_t mPrevious;
        bool mActive;
        bool mTook;
        bool mStarts;
    };
    const tCase cases[] = {
        {"zone, free, active", 2, false, 891, 891, true, true, true},
        {"zone, the pike in progress", 2, true, 891, 891, true, true, false},
        {"zone, pressing (463)", 2, false, 463, 891, true, true, false},
        {"zone, pressing (465)", 2, false, 465, 891, true, true, false},
        {"zone, slot not active", 2, false, 891, 891, false, true, false},
        {"no zone", -1, false, 891, 891, true, false, false},
        {"no zone, the pike in progress", -1, true, 891, 891, true, true, false},
        {"no zone, pressing", -1, false, 463, 891, true, true, false},
        {"no zone, a press just ended", -1, false, 891, 464, true, true, false},
        {"no zone, still in 464", -1, false, 464, 464, true, false, false},
    };
    InMiniGame(cPlayerAIAutoKXRPlayer::MINIGAME_PIKE);
    for (const tCase& c : cases) {
        mMiniGame = minigametest::cPlainMiniGame{};
        mMiniGame.mPlayerZones[0] = c.mZone;
        mMiniGame.mPikeInProgress = c.mInProgress ? 1 : 0;
        if (c.mZone >= 0) mMiniGame.mSlotCounters[c.mZone] = c.mActive ? 2 : 1;
        PutInAnimState(mPlayer, c.mState);
        SetPreviousMainState(c.mPrevious);
        mLogic.mPikeZone = 4;
        tActorCommand command;
        EXPECT_EQ(mLogic.PikeStep(*mPlayer, command), c.mTook) << c.mName;
        EXPECT_EQ(mMiniGame.mPikeStarts, c.mStarts ? 1 : 0) << c.mName;
        if (c.mStarts) {
            EXPECT_EQ(mMiniGame.mLastPikeStartZone, c.mZone) << c.mName;
            EXPECT_EQ(mMiniGame.mLastPikeStartPlayer, 0) << c.mName;
        }
        if (c.mTook) {
            EXPECT_EQ(command.mType, GOAL_PLANTPIKE) << c.mName;
            EXPECT_EQ(command.mPlantPike.mPikeIndex, c.mZone) << c.mName;
            EXPECT_EQ(mLogic.mPikeZone, -1) << c.mName;
        } else {
            EXPECT_EQ(mLogic.mPikeZone, 4) << c.mName;
        }
    }
}

// Elkhorn uses an action spot only while its minigame runs and is ready; hat trick uses its zone
// object while its first target value is set and it is not busy.
TEST_F(AutoKXRSteps, MinigameObjectsAreUsedWhenTheMinigameTakesThem) {
    InMiniGame(cPlayerAIAutoKXRPlayer::MINIGAME_ELKHORN);
    mLogic.mActionSpot = mOtherProp;
    tActorCommand command;
    mMiniGame.mState = 3;
    EXPECT_FALSE(mLogic.UseMinigameObject(*mPlayer, command)) << "not ready";
    mMiniGame.mReady = 1;
    mMiniGame.mState = 2;
    EXPECT_FALSE(mLogic.UseMinigameObject(*mPlayer, command)) << "not running";
    mMiniGame.mState = 3;
    EXPECT_TRUE(mLogic.UseMinigameObject(*mPlayer, command));
    EXPECT_EQ(command.mType, GOAL_BUTTON_PRESS);

    InMiniGame(cPlayerAIAutoKXRPlayer::MINIGAME_HAT_TRICK);
    mMiniGame = minigametest::cPlainMiniGame{};
    tActorCommand hatTrick;
    mLogic.mZoneObject = mOtherProp;
    EXPECT_FALSE(mLogic.UseMinigameObject(*mPlayer, hatTrick)) << "target value -1";
    mMiniGame.mTargetValues[0] = 0;
    mMiniGame.mBusy = 1;
    EXPECT_FALSE(mLogic.UseMinigameObject(*mPlayer, hatTrick)) << "busy";
    mMiniGame.mBusy = 0;
    EXPECT_TRUE(mLogic.UseMinigameObject(*mPlayer, hatTrick));
    EXPECT_EQ(hatTrick.mType, GOAL_BUTTON_PRESS);
    mLogic.mZoneObject = nullptr;
    EXPECT_FALSE(mLogic.UseMinigameObject(*mPlayer, hatTrick)) << "no zone object";
}

// ---- Walking and the zombie-near reactions ----

// The walk: to a point 2 m or more away at full speed, its zombie-near flag from the run check (a prop
// of physics kind 1, 2, 5 or 6, a zombie ahead) unless the facial controller is in 857; closer, the
// move is cleared.
TEST_F(AutoKXRSteps, TheWalkGoesToThePointAndFlagsZombiesAhead) {
    testsupport::cLoneZombie ahead;
    ahead.StorePosition(COORD3(-0.2f, 0.0f, 0.5f));
    mLogic.mUpdating.push_back(&ahead);
    InMiniGame(cPlayerAIAutoKXRPlayer::MINIGAME_STICK_IT);
    mLogic.mTargetPoint = COORD3(0.0f, 0.0f, 4.0f);
    PutInAnimState(mPlayer, 298);
    struct tCase {
        bool mHeld;
        int32_t mKind;
        int32_t mExtra;
        bool mWeaponMode;
        bool mFlag;
    };
    const tCase cases[] = {
        {true, 1, 891, false, true},   {true, 2, 891, false, true},  {true, 5, 891, false, true},
        {true, 6, 891, false, true},   {true, 0, 891, false, false}, {true, 3, 891, false, false},
        {false, 1, 891, false, false}, {true, 1, 857, false, false}, {true, 1, 891, true, false},
    };
    for (const tCase& c : cases) {
        mLogic.mHeld = c.mHeld ? mHeldProp : nullptr;
        mLogic.mKind = c.mKind;
        mLogic.mWeaponMode = c.mWeaponMode;
        SetExtraState(c.mExtra);
        Memory().mNearTime = 0.5f;
        tActorCommand command;
        ASSERT_TRUE(mLogic.WalkToPoint(*mPlayer, command));
        EXPECT_EQ(command.mType, GOAL_RUN);
        EXPECT_FLOAT_EQ(command.mRun.mDirection.z, 1.0f);
        EXPECT_FLOAT_EQ(command.mRun.mSpeed, 1.0f);
        EXPECT_EQ(command.mRun.mPush, c.mFlag) << c.mHeld << "/" << c.mKind << "/" << c.mExtra << "/" << c.mWeaponMode;
    }
    // In the states of 650 a zombie seen less than 0.5 s ago still counts, without a scan.
    mLogic.mUpdating.clear();
    mLogic.mHeld = mHeldProp;
    mLogic.mKind = 1;
    mLogic.mWeaponMode = false;
    SetExtraState(891);
    PutInAnimState(mPlayer, 650);
    Memory().mLastSeenTime = mLogic.mNow - 0.4f;
    EXPECT_TRUE(mLogic.RunCheckKXR(*mPlayer));
    Memory().mLastSeenTime = mLogic.mNow - 0.6f;
    EXPECT_FALSE(mLogic.RunCheckKXR(*mPlayer));

    mLogic.mTargetPoint = COORD3(0.0f, 0.0f, 1.9f);
    tActorCommand command;
    command.mRun.mSpeed = 0.5f;
    EXPECT_FALSE(mLogic.WalkToPoint(*mPlayer, command));
    EXPECT_FLOAT_EQ(command.mRun.mSpeed, 0.0f);
    mLogic.mTargetPoint = COORD3(0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(mLogic.WalkToPoint(*mPlayer, command)) << "no point";
}

// The scan: within 0.85 m across the ground, 1 m in height and ahead; the zombie must have been near
// for more than 0.4 s; looters, mercenaries, dead and ungrabbable zombies do not count.
TEST_F(AutoKXRSteps, TheZombieScanKeepsToItsRadiusHeightAndKinds) {
    testsupport::cLoneZombie ahead, behind, high, far, looter, ungrabbable, dead;
    ahead.StorePosition(COORD3(0.3f, 0.0f, 0.75f));
    behind.StorePosition(COORD3(0.0f, 0.0f, -0.5f));
    high.StorePosition(COORD3(0.0f, 1.1f, 0.5f));
    far.StorePosition(COORD3(0.0f, 0.0f, 0.86f));
    looter.StorePosition(COORD3(0.0f, 0.0f, 0.5f));
    looter.mBodyType = 24;
    ungrabbable.StorePosition(COORD3(0.0f, 0.0f, 0.5f));
    ungrabbable.mCanBeGrabbed = false;
    dead.StorePosition(COORD3(0.0f, 0.0f, 0.5f));
    dead.mHealth = 0.0f;
    mLogic.mUpdating = {&behind, &high, &far, &looter, &ungrabbable, &dead};
    tOnFootPlayerMemory& memory = Memory();
    memory.mNearTime = 1.0f;
    EXPECT_FALSE(mLogic.ScanZombiesAheadKXR(*mPlayer, false)) << "none of these counts";
    mLogic.mUpdating.push_back(&ahead);
    memory.mNearTime = 0.0f;
    EXPECT_FALSE(mLogic.ScanZombiesAheadKXR(*mPlayer, false)) << "not near long enough";
    EXPECT_NEAR(memory.mNearTime, 1.0f / 30.0f, 1e-6f);
    memory.mNearTime = 0.5f;
    EXPECT_TRUE(mLogic.ScanZombiesAheadKXR(*mPlayer, false));
    EXPECT_FLOAT_EQ(memory.mLastSeenTime, mLogic.mNow);
    EXPECT_TRUE(memory.mFound);
    EXPECT_TRUE(memory.mSideFlags[0] != memory.mSideFlags[1]) << "one side";
}

// The dodge: in the moving states of 298 a zombie ahead writes the zombie-near command; in the facial
// state 857 without one the command is held for 0.2 s from the first such frame, and a zombie ahead
// again stops the hold so the next one starts afresh.
TEST_F(AutoKXRSteps, TheDodgeHoldsItsReactionForAFifthOfASecond) {
    testsupport::cLoneZombie ahead;
    ahead.StorePosition(COORD3(0.0f, 0.0f, 0.5f));
    PutInAnimState(mPlayer, 298);
    SetExtraState(857);
    Memory().mNearTime = 0.5f;
    auto dodge = [&](float now) {
        mLogic.mNow = now;
        tActorCommand command;
        const bool answer = mLogic.DodgeZombies(*mPlayer, command);
        EXPECT_EQ(command.mUpperBodyType == GOAL_UB_ATTACK, answer) << now;
        return answer;
    };
    EXPECT_TRUE(dodge(10.0f)) << "the hold starts";
    EXPECT_FLOAT_EQ(mLogic.mDodgeHoldStart, 10.0f);
    EXPECT_TRUE(dodge(10.19f));
    EXPECT_FALSE(dodge(10.21f)) << "the hold is over";
    EXPECT_FALSE(dodge(10.5f));
    mLogic.mUpdating = {&ahead};
    EXPECT_TRUE(dodge(11.0f)) << "a zombie ahead";
    EXPECT_LT(mLogic.mDodgeHoldStart, 0.0f) << "the hold stops";
    mLogic.mUpdating.clear();
    EXPECT_TRUE(dodge(11.3f)) << "seen 0.3 s ago";
    EXPECT_LT(mLogic.mDodgeHoldStart, 0.0f);
    EXPECT_TRUE(dodge(11.6f)) << "a new hold";
    EXPECT_FLOAT_EQ(mLogic.mDodgeHoldStart, 11.6f);
    EXPECT_TRUE(dodge(11.79f));
    EXPECT_FALSE(dodge(11.81f));

    // Outside 857 there is no hold; outside 298, with the weapon mode or a held prop of another
    // physics kind than 0, 3 and 4, no reaction at all.
    SetExtraState(891);
    EXPECT_FALSE(dodge(12.0f));
    mLogic.mUpdating = {&ahead};
    EXPECT_TRUE(dodge(12.1f));
    mLogic.mHeld = mHeldProp;
    mLogic.mKind = 3;
    EXPECT_TRUE(dodge(12.2f)) << "kind 3";
    mLogic.mKind = 1;
    EXPECT_FALSE(dodge(12.3f)) << "kind 1";
    mLogic.mHeld = nullptr;
    mLogic.mWeaponMode = true;
    EXPECT_FALSE(dodge(12.4f)) << "weapon mode";
    mLogic.mWeaponMode = false;
    PutInAnimState(mPlayer, 891);
    EXPECT_FALSE(dodge(12.5f)) << "not moving";
}

// ---- The game's answers ----

std::vector<int32_t> gSentTypes;
void RecordSend(const cGameActor&, cBroadcastEvent& event, const char*, int32_t) {
    gSentTypes.push_back(event.mBroadcastType);
}

// The game-show player answering the steps' world from the scene, with its broadcasts recorded.
class cSceneKXRPlayer : public cPlayerAIAutoKXRPlayer {
public:
    explicit cSceneKXRPlayer(cScene* scene) : cPlayerAIAutoKXRPlayer(scene, LOGIC_ID) { mContext.mSend = RecordSend; }
};

// The mower's inputs reach the scene's input table for the driver, and the vehicle is told to read
// them (user index -1); a held gun's firing rate paces the shots and each shot goes out as
// "GunShotFired".
TEST_F(AutoKXRSteps, TheGamesAnswersReachTheVehicleAndTheGun) {
    cSceneKXRPlayer logic(&mWorld.Scene());
    logic.mMiniGameIndex = cPlayerAIAutoKXRPlayer::MINIGAME_LAWNMOWER;
    logic.mTargetPoint = COORD3(0.0f, 0.0f, 20.0f);
    mVehicle->mInputSlot = 3;
    Status().mVehicle = mVehicle.get();
    tActorCommand drive;
    ASSERT_TRUE(logic.DriveLawnmower(*mPlayer, drive));
    const tVehicleInputTable& inputs = mWorld.Scene().GetVehicleInputTable();
    EXPECT_FLOAT_EQ(inputs.mPlayerThrottle[0], 1.0f);
    EXPECT_FLOAT_EQ(inputs.mPlayerBrake[0], 0.0f);
    EXPECT_EQ(mVehicle->mInputSlot, -1);
    Status().mVehicle = nullptr;

    auto item = testsupport::MakeItem<cFirearmItem>("Rifle");
    item->mFiringRate = 4.0f;
    item->mMaxBulletsPerClip = 6;
    cDynamicProp* prop = testsupport::MakeNamedProp(Environment(), "Rifle", COORD3(0.0f, 1.0f, 0.0f));
    prop->SetItemDefinition(item.get());
    cGun gun(prop);
    prop->SetExtension(&gun);
    gun.SetItemDefinition(item.get());
    Status().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] = tPropHandle::Of(prop);
    PutInAnimState(mPlayer, 291);
    logic.mMiniGameIndex = cPlayerAIAutoKXRPlayer::MINIGAME_BOUNTY_HUNTER;
    logic.SetTarget(&mZombie);
    gSentTypes.clear();
    tActorCommand shot;
    ASSERT_TRUE(logic.ShootTarget(*mPlayer, shot));
    EXPECT_FLOAT_EQ(logic.mShotDelay, 0.25f);
    EXPECT_EQ(gSentTypes, std::vector<int32_t>{cGunShotFiredBroadcastEvent::TYPE});
    Status().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] = tPropHandle{};
    prop->SetExtension(nullptr);
}

}  // namespace

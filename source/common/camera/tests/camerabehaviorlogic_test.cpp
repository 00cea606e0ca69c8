// The logic-composed cameras: each class's run order, the fields its properties write, its defaults and
// constructor changes, the finish steps of the poker and grapple cameras, destruction, and the grapple
// camera's own placement from the director's grapple camera player.
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "library/renderlib/common/boneslots.h"
#include "source/common/camera/camerabehaviorlogic.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/camera/tests/cameralogictestsupport.h"

using namespace cameratest;

namespace {

// Checks how the logic cameras are assembled from behaviour members and what those members hold
// after a definition is read. A camera's properties fill its members' fields, its finish step
// repairs bad numbers and resolves bones, and its behaviour then runs the members in list order on
// a view and a shared logic state. The grapple camera differs in taking its placement from a
// player owned by the scene's director, so its tests set that player up before the update. The
// last tests run the sample file's cameras without a scene and confirm that freeing a camera does
// not destroy its members twice.
class LogicCameraTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        Cameras().LoadText("", "test");
    }
    // Loads one definition and finds its camera by the word after the first space, so "cGrappleCam
    // Grab" followed by a newline gives "Grab". The cast is checked: a text that names another
    // class than T gives null. The expectations here let the test run on, so callers assert on the
    // pointer before they use it.
    template <typename T>
    T* Load(const char* text) {
        EXPECT_TRUE(Cameras().LoadText(text, "test")) << text;
        const char* name = std::strchr(text, ' ') + 1;
        const std::string word(name, std::strcspn(name, "\n "));
        T* camera = dynamic_cast<T*>(Cameras().FindCamera(word.c_str()));
        EXPECT_NE(camera, nullptr) << text;
        return camera;
    }
    // Follows the behaviour's child list from the first child through the sibling links, which is
    // the order the members run in. It returns addresses and not copies, so they can be compared
    // with the camera's own members.
    static std::vector<const cTextNode*> RunOrder(cLogicCam& camera) {
        std::vector<const cTextNode*> members;
        for (const cTextNode* node = camera.mBehavior.mFirstChild; node != nullptr; node = node->mNextSibling)
            members.push_back(node);
        return members;
    }
};

// The order is part of each camera's behaviour, since a later member works on the view and state
// the earlier ones left. Similar cameras differ in it: the third-person camera runs tracking
// before follow, the vehicle camera follow before tracking.
TEST_F(LogicCameraTest, EachClassRunsItsMembersInItsRunOrder) {
    auto* third = Load<cThirdPersonCam>("cThirdPersonCam T\n{\n}\n");
    auto* vehicle = Load<cVehicleBehaviorCam>("cVehicleBehaviorCam V\n{\n}\n");
    auto* range = Load<cRangeModeCam>("cRangeModeCam R\n{\n}\n");
    auto* sniper = Load<cSniperModeCam>("cSniperModeCam S\n{\n}\n");
    auto* pole = Load<cRootRelativePoleCam>("cRootRelativePoleCam P\n{\n}\n");
    auto* poker = Load<cPokerCam>("cPokerCam K\n{\n}\n");
    auto* watch = Load<cWatchCam>("cWatchCam W\n{\n}\n");
    auto* stationary = Load<cStationaryCam>("cStationaryCam F\n{\n}\n");
    auto* grapple = Load<cGrappleCam>("cGrappleCam G\n{\n}\n");
    ASSERT_TRUE(third && vehicle && range && sniper && pole && poker && watch && stationary && grapple);
    // The expected lists hold the addresses of members inside that very camera, so a list that
    // pointed into another camera of the same class would fail too.
    const struct {
        const char* mClass;
        cLogicCam* mCamera;
        std::vector<const cTextNode*> mOrder;
    } cases[] = {
        {"third person", third,
         {&third->mFieldOfView, &third->mStick, &third->mRunDirPole, &third->mTracking, &third->mFollow,
          &third->mCorners, &third->mCollision, &third->mAnticipation, &third->mSmoothPole, &third->mTransparency,
          &third->mClearance}},
        // The corner-turning and anticipation members never run.
        {"vehicle behaviour", vehicle,
         {&vehicle->mFieldOfView, &vehicle->mStick, &vehicle->mSpeedEffects, &vehicle->mFollow, &vehicle->mTracking,
          &vehicle->mCollision, &vehicle->mSmoothPole, &vehicle->mClearance, &vehicle->mTransparency}},
        {"range", range,
         {&range->mStick, &range->mPlacement, &range->mCollision, &range->mAnticipation, &range->mSmoothPole,
          &range->mReticle, &range->mFieldOfView, &range->mTransparency}},
        {"sniper", sniper,
         {&sniper->mStick, &sniper->mPlacement, &sniper->mCollision, &sniper->mAnticipation, &sniper->mReticle,
          &sniper->mZoom, &sniper->mClearance}},
        {"root-relative pole", pole, {&pole->mPlacement, &pole->mFieldOfView}},
        {"poker", poker, {&poker->mTracking, &poker->mFieldOfView, &poker->mPosition}},
        {"watch", watch, {&watch->mPropTarget, &watch->mFieldOfView, &watch->mClearance}},
        {"stationary", stationary, {&stationary->mStationary, &stationary->mTransparency}},
        {"grapple", grapple, {&grapple->mGrapple, &grapple->mTransparency}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(c.mCamera->IsLogicCam()) << c.mClass;
        EXPECT_EQ(c.mCamera->GetLogicBehavior(), &c.mCamera->mBehavior) << c.mClass;
        // Comparing the vectors covers the count, the order and the identity of the members at
        // once, so a member that is left out or linked twice also fails.
        EXPECT_EQ(RunOrder(*c.mCamera), c.mOrder) << c.mClass;
    }
    // The sticks: the aiming cameras turn with the left one, the others with the right.
    EXPECT_EQ(range->mStick.mStickToUse, ThumbStickControl::STICK_LEFT);
    EXPECT_EQ(sniper->mStick.mStickToUse, ThumbStickControl::STICK_LEFT);
    EXPECT_EQ(third->mStick.mStickToUse, ThumbStickControl::STICK_RIGHT);
    EXPECT_EQ(vehicle->mStick.mStickToUse, ThumbStickControl::STICK_RIGHT);
    EXPECT_EQ(grapple->GetCameraTypeId(), cBaseCam::TYPE_ID_GRAPPLE);
    // The base class answers null to this query and the grapple camera answers itself, so callers
    // can recognise one without a cast; the third-person camera below keeps the null.
    EXPECT_EQ(grapple->AsGrappleCam(), grapple);
    EXPECT_EQ(third->AsGrappleCam(), nullptr);
}

// The definitions have empty bodies, so what is read here is what the constructors and the
// property defaults leave, with nothing from a file mixed in.
TEST_F(LogicCameraTest, TheConstructorsChangeTheirMembersDefaults) {
    auto* third = Load<cThirdPersonCam>("cThirdPersonCam T\n{\n}\n");
    auto* vehicle = Load<cVehicleBehaviorCam>("cVehicleBehaviorCam V\n{\n}\n");
    auto* range = Load<cRangeModeCam>("cRangeModeCam R\n{\n}\n");
    auto* sniper = Load<cSniperModeCam>("cSniperModeCam S\n{\n}\n");
    auto* pole = Load<cRootRelativePoleCam>("cRootRelativePoleCam P\n{\n}\n");
    auto* watch = Load<cWatchCam>("cWatchCam W\n{\n}\n");
    ASSERT_TRUE(third && vehicle && range && sniper && pole && watch);
    EXPECT_TRUE(third->mFollow.mRestrictToAnimStates);
    EXPECT_TRUE(third->mFollow.mSlowWhenFacingAway);
    // The vehicle camera uses the same follow member as the third-person camera but has both
    // switches off, so these values belong to the owning camera's constructor and not to the
    // member.
    EXPECT_FALSE(vehicle->mFollow.mSlowWhenFacingAway);
    EXPECT_FALSE(vehicle->mFollow.mRestrictToAnimStates);
    EXPECT_TRUE(range->mTransparency.mRaysFromNeck);
    // The range camera takes a weapon's own placement into account, while the sniper and
    // root-relative pole cameras ignore it; the three share one placement member that differs by
    // this flag.
    EXPECT_FALSE(range->mPlacement.mIgnoreWeaponOverride);
    EXPECT_TRUE(sniper->mPlacement.mIgnoreWeaponOverride);
    EXPECT_TRUE(sniper->mClearance.mHideActorInstead);
    // The sniper and watch cameras both hide the actor, but at different distances: the sniper's
    // default is 0 and the watch camera's 0.5. A definition can still change the sniper's through
    // Hide_Distance, as the property test below shows.
    EXPECT_FLOAT_EQ(sniper->mClearance.mClearance, 0.0f);
    EXPECT_TRUE(pole->mPlacement.mFaceLikeRootBone);
    EXPECT_TRUE(pole->mPlacement.mIgnoreWeaponOverride);
    // The pitch on the next line counts as a forced value, so the flag and the number belong
    // together and have to be changed as a pair.
    EXPECT_TRUE(pole->mPlacement.mForcePitch);
    EXPECT_FLOAT_EQ(pole->mPlacement.mPitch, -0.0471239f);
    EXPECT_TRUE(watch->mClearance.mHideActorInstead);
    EXPECT_FLOAT_EQ(watch->mClearance.mClearance, 0.5f);
    // The defaults the property tables give, from the first to the last of the third-person camera's.
    EXPECT_FLOAT_EQ(third->mStick.mMinUserPitch, -90.0f);
    EXPECT_FLOAT_EQ(third->mStick.mMaxUserPitch, 90.0f);
    EXPECT_FLOAT_EQ(third->mStick.mBaseTurnRate, 40.0f);
    EXPECT_FLOAT_EQ(third->mRunDirPole.mPoleLengthForward, 3.0f);
    EXPECT_FLOAT_EQ(third->mRunDirPole.mDampening, 0.0f);
    EXPECT_FLOAT_EQ(third->mTracking.mCloseHeight, 1.6f);
    EXPECT_FLOAT_EQ(third->mFollow.mMaxTurnFraction, 0.6f);
    EXPECT_FLOAT_EQ(third->mFieldOfView.mFieldOfView, 45.0f);
    EXPECT_FLOAT_EQ(third->mAnticipation.mPullInGain, 0.7f);
    EXPECT_FLOAT_EQ(third->mCollision.mRayCastRadius, 0.03f);
    EXPECT_FLOAT_EQ(third->mCollision.mNearPlaneGrowth, 0.0f);
    EXPECT_FLOAT_EQ(vehicle->mSpeedEffects.mEffectSmoothing, 0.8f);
    EXPECT_FLOAT_EQ(vehicle->mSpeedEffects.mEffectDeadBand, 0.15f);
    EXPECT_FLOAT_EQ(watch->mPropTarget.mCameraOffset.y, 2.0f);
    EXPECT_FLOAT_EQ(watch->mPropTarget.mCameraOffset.z, 1.0f);
}

// Every property writes its own component field.
TEST_F(LogicCameraTest, EachPropertyWritesItsComponentField) {
    // One property of a class: its name in the file, the text after the equals sign, the number
    // expected and a reader for the field it should land in. A switch is read as 1 or 0, and a
    // vector through one of its components.
    struct tProperty {
        const char* mName;
        const char* mValue;
        float mExpected;
        // The readers capture the cast helpers below, so a plain function pointer could not hold
        // them.
        std::function<float(cBaseCam*)> mField;
    };
    // These helpers cast without a check. That holds because a row is read from a camera loaded
    // under the class name that heads its list; a row put under the wrong class would read foreign
    // memory.
    const auto third = [](cBaseCam* c) { return static_cast<cThirdPersonCam*>(c); };
    const auto vehicle = [](cBaseCam* c) { return static_cast<cVehicleBehaviorCam*>(c); };
    const auto range = [](cBaseCam* c) { return static_cast<cRangeModeCam*>(c); };
    const auto sniper = [](cBaseCam* c) { return static_cast<cSniperModeCam*>(c); };
    const auto poker = [](cBaseCam* c) { return static_cast<cPokerCam*>(c); };
    const auto watch = [](cBaseCam* c) { return static_cast<cWatchCam*>(c); };
    const auto grapple = [](cBaseCam* c) { return static_cast<cGrappleCam*>(c); };
    // A name such as FOV or Stick_Sensitivity appears under several classes, and each class binds
    // it to its own member, so it has to be tested per class. Vectors and switches are written in
    // quotes; "1,2,3" read through y must give 2 and through z must give 3, which also fixes the
    // order of the components.
    const struct {
        const char* mClass;
        std::vector<tProperty> mProperties;
    } classes[] = {
        {"cThirdPersonCam",
         {{"Stick_MinPitch", "-30", -30.0f, [=](cBaseCam* c) { return third(c)->mStick.mMinUserPitch; }},
          {"Stick_MaxPitch", "31", 31.0f, [=](cBaseCam* c) { return third(c)->mStick.mMaxUserPitch; }},
          {"Stick_Dampening", "0.25", 0.25f, [=](cBaseCam* c) { return third(c)->mStick.mDampening; }},
          {"Stick_Sensitivity", "55", 55.0f, [=](cBaseCam* c) { return third(c)->mStick.mBaseTurnRate; }},
          {"Stick_SensitivityHermite_0", "0.5", 0.5f, [=](cBaseCam* c) { return third(c)->mStick.mStartTangent; }},
          {"Stick_SensitivityHermite_1", "0.6", 0.6f, [=](cBaseCam* c) { return third(c)->mStick.mEndTangent; }},
          {"PoleLength_Base", "3.5", 3.5f, [=](cBaseCam* c) { return third(c)->mRunDirPole.mPoleLengthForward; }},
          {"PoleLength_LengthWhenRunningTowardsCam", "4.5", 4.5f,
           [=](cBaseCam* c) { return third(c)->mRunDirPole.mPoleLengthBackwards; }},
          {"PoleLength_Dampening", "0.3", 0.3f, [=](cBaseCam* c) { return third(c)->mRunDirPole.mDampening; }},
          {"Tracking_VerticalOffset", "1.1", 1.1f, [=](cBaseCam* c) { return third(c)->mTracking.mVerticalOffset; }},
          {"Tracking_VerticalOffsetAtCloseRange", "1.7", 1.7f,
           [=](cBaseCam* c) { return third(c)->mTracking.mCloseHeight; }},
          {"Tracking_VerticalDampening", "0.7", 0.7f, [=](cBaseCam* c) { return third(c)->mTracking.mSmoothing; }},
          {"Tracking_RayCastLength", "2.5", 2.5f,
           [=](cBaseCam* c) { return third(c)->mTracking.mGroundProbeLength; }},
          {"Drive_MinSpeedToStartTracking", "4", 4.0f, [=](cBaseCam* c) { return third(c)->mFollow.mMinSpeed; }},
          {"Drive_MaxSpeedTrackingSaturation", "18", 18.0f, [=](cBaseCam* c) { return third(c)->mFollow.mMaxSpeed; }},
          {"Drive_MaxTrackingRate", "0.4", 0.4f, [=](cBaseCam* c) { return third(c)->mFollow.mMaxTurnFraction; }},
          {"Drive_TrackingRateHermite_0", "0.1", 0.1f, [=](cBaseCam* c) { return third(c)->mFollow.mStartTangent; }},
          {"Drive_TrackingRateHermite_1", "0.2", 0.2f, [=](cBaseCam* c) { return third(c)->mFollow.mEndTangent; }},
          {"Drive_Speed_LERP", "0.45", 0.45f, [=](cBaseCam* c) { return third(c)->mFollow.mSpeedSmoothing; }},
          {"FOV", "50", 50.0f, [=](cBaseCam* c) { return third(c)->mFieldOfView.mFieldOfView; }},
          {"Anticipate_CastRadius", "0.06", 0.06f, [=](cBaseCam* c) { return third(c)->mAnticipation.mRayCastRadius; }},
          {"Anticipate_PlayerSpeedSaturation", "7", 7.0f,
           [=](cBaseCam* c) { return third(c)->mAnticipation.mPlayerSpeedSaturationPoint; }},
          {"Anticipate_ClosestPoleLengthOffset", "0.08", 0.08f,
           [=](cBaseCam* c) { return third(c)->mAnticipation.mObstacleMargin; }},
          {"Anticipate_InfluenceDampeningRate", "0.2", 0.2f,
           [=](cBaseCam* c) { return third(c)->mAnticipation.mWeightSmoothing; }},
          {"Anticipate_HitPercentBias", "0.65", 0.65f, [=](cBaseCam* c) { return third(c)->mAnticipation.mPullInGain; }},
          {"Collide_CastRadius", "0.04", 0.04f, [=](cBaseCam* c) { return third(c)->mCollision.mRayCastRadius; }},
          {"Collide_NearPlaneGrow", "0.1", 0.1f, [=](cBaseCam* c) { return third(c)->mCollision.mNearPlaneGrowth; }}}},
        {"cVehicleBehaviorCam",
         {{"Tracking_TargetPitch", "0.3", 0.3f, [=](cBaseCam* c) { return vehicle(c)->mFollow.mTargetPitch; }},
          {"Speed_BasePoleLength", "6", 6.0f, [=](cBaseCam* c) { return vehicle(c)->mSpeedEffects.mRestPoleLength; }},
          {"Speed_PoleLengthAtMaxSpeed", "2", 2.0f,
           [=](cBaseCam* c) { return vehicle(c)->mSpeedEffects.mFullSpeedPoleLength; }},
          {"Speed_OffsetAtMaxSpeed", "\"1,2,3\"", 2.0f,
           [=](cBaseCam* c) { return vehicle(c)->mSpeedEffects.mFullSpeedPivotOffset.y; }},
          {"Speed_CameraShakeAtMaxSpeed", "0.03", 0.03f,
           [=](cBaseCam* c) { return vehicle(c)->mSpeedEffects.mShakeAmplitude; }},
          {"Speed_MaxPitchAtMaxSpeed", "12", 12.0f,
           [=](cBaseCam* c) { return vehicle(c)->mSpeedEffects.mFullSpeedMaxPitch; }},
          {"Speed_CameraRollScaleAtMaxSpeed", "0.5", 0.5f, [=](cBaseCam* c) { return vehicle(c)->mSpeedEffects.mRollGain; }},
          {"Speed_MinPitchAtMaxSpeed", "-3", -3.0f,
           [=](cBaseCam* c) { return vehicle(c)->mSpeedEffects.mFullSpeedMinPitch; }},
          {"Speed_MinSpeedForEffectsToKickIn", "6", 6.0f,
           [=](cBaseCam* c) { return vehicle(c)->mSpeedEffects.mEffectStartSpeed; }},
          {"Speed_MinSpeedForCameraShakeToKickIn", "7", 7.0f,
           [=](cBaseCam* c) { return vehicle(c)->mSpeedEffects.mShakeStartSpeed; }},
          {"Speed_SpeedSaturation", "25", 25.0f, [=](cBaseCam* c) { return vehicle(c)->mSpeedEffects.mFullEffectSpeed; }},
          {"Speed_SpeedInfluenceHermite_0", "0.2", 0.2f,
           [=](cBaseCam* c) { return vehicle(c)->mSpeedEffects.mStartTangent; }},
          {"Speed_SpeedInfluenceHermite_1", "0.9", 0.9f,
           [=](cBaseCam* c) { return vehicle(c)->mSpeedEffects.mEndTangent; }},
          {"Speed_FOVOffsetAtMaxSpeed", "5", 5.0f,
           [=](cBaseCam* c) { return vehicle(c)->mSpeedEffects.mFullSpeedExtraFieldOfView; }},
          {"Drive_BladyclesStyle", "\"true\"", 1.0f,
           [=](cBaseCam* c) { return vehicle(c)->mFollow.mFollowWhileReversing ? 1.0f : 0.0f; }},
          {"ClipPrevention_TriggerDistance", "0.7", 0.7f, [=](cBaseCam* c) { return vehicle(c)->mClearance.mClearance; }},
          {"Stick_Sensitivity", "33", 33.0f, [=](cBaseCam* c) { return vehicle(c)->mStick.mBaseTurnRate; }},
          {"Drive_MaxTrackingRate", "0.5", 0.5f, [=](cBaseCam* c) { return vehicle(c)->mFollow.mMaxTurnFraction; }}}},
        {"cRangeModeCam",
         {{"Stick_PostDampening", "0.2", 0.2f, [=](cBaseCam* c) { return range(c)->mStick.mInputSmoothing; }},
          {"Placement_X", "0.4", 0.4f, [=](cBaseCam* c) { return range(c)->mPlacement.mIdealDistance.x; }},
          {"Placement_Y", "1.7", 1.7f, [=](cBaseCam* c) { return range(c)->mPlacement.mIdealDistance.y; }},
          {"Placement_Distance", "1.2", 1.2f, [=](cBaseCam* c) { return range(c)->mPlacement.mIdealDistance.z; }},
          {"FOV", "40", 40.0f, [=](cBaseCam* c) { return range(c)->mFieldOfView.mFieldOfView; }}}},
        {"cSniperModeCam",
         {{"EnableFocusPointProjection", "\"true\"", 1.0f,
           [=](cBaseCam* c) { return sniper(c)->mPlacement.mFocusPointProjection ? 1.0f : 0.0f; }},
          {"FOV_Min", "15", 15.0f, [=](cBaseCam* c) { return sniper(c)->mZoom.mMinFieldOfView; }},
          {"FOV_Max", "40", 40.0f, [=](cBaseCam* c) { return sniper(c)->mZoom.mMaxFieldOfView; }},
          {"FOV_Default", "25", 25.0f, [=](cBaseCam* c) { return sniper(c)->mZoom.mInitialFieldOfView; }},
          {"FOV_Rate", "0.2", 0.2f, [=](cBaseCam* c) { return sniper(c)->mZoom.mStepPerFrame; }},
          {"FOV_Dampen", "0.4", 0.4f, [=](cBaseCam* c) { return sniper(c)->mZoom.mDamping; }},
          {"Hide_Distance", "0.3", 0.3f, [=](cBaseCam* c) { return sniper(c)->mClearance.mClearance; }}}},
        {"cPokerCam",
         {{"Position_Pos", "\"1,2,3\"", 3.0f, [=](cBaseCam* c) { return poker(c)->mPosition.mPosition.z; }},
          {"Tracking_VerticalDampeningAppliesToAllAxises", "\"true\"", 1.0f,
           [=](cBaseCam* c) { return poker(c)->mTracking.mSmoothHorizontally ? 1.0f : 0.0f; }},
          {"FOV", "30", 30.0f, [=](cBaseCam* c) { return poker(c)->mFieldOfView.mFieldOfView; }}}},
        {"cWatchCam",
         {{"Position_X", "0.5", 0.5f, [=](cBaseCam* c) { return watch(c)->mPropTarget.mCameraOffset.x; }},
          {"Position_Y", "2.5", 2.5f, [=](cBaseCam* c) { return watch(c)->mPropTarget.mCameraOffset.y; }},
          {"Position_Z", "1.5", 1.5f, [=](cBaseCam* c) { return watch(c)->mPropTarget.mCameraOffset.z; }},
          {"Target_X", "0.1", 0.1f, [=](cBaseCam* c) { return watch(c)->mPropTarget.mLookOffset.x; }},
          {"Target_Y", "0.2", 0.2f, [=](cBaseCam* c) { return watch(c)->mPropTarget.mLookOffset.y; }},
          {"Target_Z", "0.3", 0.3f, [=](cBaseCam* c) { return watch(c)->mPropTarget.mLookOffset.z; }}}},
        {"cGrappleCam",
         {{"Zombie_Bone_influence", "0.5", 0.5f, [=](cBaseCam* c) { return grapple(c)->mZombieBoneInfluence; }},
          {"Target_Point_Offset", "\"0,0.1,0\"", 0.1f, [=](cBaseCam* c) { return grapple(c)->mTargetPointOffset.y; }},
          {"Pole_Length", "2.5", 2.5f, [=](cBaseCam* c) { return grapple(c)->mPoleLength; }},
          {"Initial_Orientation_influence", "0.3", 0.3f,
           [=](cBaseCam* c) { return grapple(c)->mInitialOrientationInfluence; }},
          {"Cinematic_Camera_Influence", "0.4", 0.4f, [=](cBaseCam* c) { return grapple(c)->mCinematicCameraInfluence; }},
          {"Cinematic_Orbit_Influence", "0.6", 0.6f, [=](cBaseCam* c) { return grapple(c)->mCinematicOrbitInfluence; }},
          {"FOV", "40", 40.0f, [=](cBaseCam* c) { return grapple(c)->mFOV; }},
          {"Transition_Time", "0.3", 0.3f, [=](cBaseCam* c) { return grapple(c)->mTransitionTime; }},
          {"Min_Pitch", "-5", -5.0f, [=](cBaseCam* c) { return grapple(c)->mMinPitch; }},
          {"Max_Pitch", "5", 5.0f, [=](cBaseCam* c) { return grapple(c)->mMaxPitch; }},
          {"Min_Yaw", "-1", -1.0f, [=](cBaseCam* c) { return grapple(c)->mMinYaw; }},
          {"Max_Yaw", "1", 1.0f, [=](cBaseCam* c) { return grapple(c)->mMaxYaw; }},
          {"Min_Distance", "1", 1.0f, [=](cBaseCam* c) { return grapple(c)->mMinDistance; }},
          {"Max_Distance", "50", 50.0f, [=](cBaseCam* c) { return grapple(c)->mMaxDistance; }},
          {"Priority", "2", 2.0f, [=](cBaseCam* c) { return grapple(c)->mPriority; }},
          {"Grapple_Type", "3", 3.0f, [=](cBaseCam* c) { return static_cast<float>(grapple(c)->mGrappleType); }}}},
    };
    // Numbers the cameras Bound0, Bound1 and so on. Distinct names make the lookup return the
    // camera just loaded and not one from an earlier round.
    int32_t n = 0;
    for (const auto& c : classes) {
        std::string text = std::string(c.mClass) + " Bound" + std::to_string(n++) + "\n{\n";
        // All the properties of a class go into one definition, one to a line, such as "Position_X
        // = 0.5" for the watch camera. Since they are set together, a property that wrote into a
        // neighbour's field would disturb a value that is checked afterwards.
        for (const tProperty& p : c.mProperties) text += std::string("  ") + p.mName + " = " + p.mValue + "\n";
        text += "}\n";
        // The text is printed on failure because it is put together here and cannot be read off
        // the source.
        ASSERT_TRUE(Cameras().LoadText(text.c_str(), "test")) << text;
        cBaseCam* camera = Cameras().FindCamera(("Bound" + std::to_string(n - 1)).c_str());
        ASSERT_NE(camera, nullptr) << c.mClass;
        // The fields are read after the whole definition has closed, so the values have also
        // passed the finish step. The small tolerance allows for the conversion from decimal text
        // to float.
        for (const tProperty& p : c.mProperties) EXPECT_NEAR(p.mField(camera), p.mExpected, 1e-5f) << c.mClass << " " << p.mName;
    }
}

// A bound number the file made no number (too large for a float) keeps its member's default, the
// others keep what the file gave; each finish step checks them.
TEST_F(LogicCameraTest, ABoundValueThatIsNoNumberKeepsItsDefault) {
    // Sixty digits of 2 are about 2.2e59, beyond the float maximum of about 3.4e38, so the number
    // cannot arrive as a finite value.
    const std::string huge(60, '2');
    auto* third = Load<cThirdPersonCam>(("cThirdPersonCam Huge\n{\n  FOV = " + huge + "\n  Stick_MaxPitch = 30\n}\n").c_str());
    ASSERT_NE(third, nullptr);
    EXPECT_FLOAT_EQ(third->mFieldOfView.mFieldOfView, 45.0f);
    // This property stands after the oversized one, so its 30 shows that one bad number neither
    // stops the reading nor resets the rest.
    EXPECT_FLOAT_EQ(third->mStick.mMaxUserPitch, 30.0f);
    // The finish step goes through this many bound floats. It equals the 27 rows listed for the
    // third-person camera in the property test, so a property added to the class changes both.
    EXPECT_EQ(third->GetBoundFloatCount(), 27);
    auto* grapple = Load<cGrappleCam>("cGrappleCam Grab\n{\n}\n");
    auto* poker = Load<cPokerCam>("cPokerCam Table\n{\n}\n");
    ASSERT_TRUE(grapple && poker);
    // These two cameras get their bad values written into the fields after the load, which has
    // already run the finish step once; the explicit calls below run it again.
    grapple->mTargetPointOffset.y = NAN;
    grapple->mPoleLength = INFINITY;
    poker->mPosition.mPosition.x = NAN;
    // Putting defaults back does not count as a failure: the finish step still returns true.
    EXPECT_TRUE(grapple->Finalise());
    EXPECT_TRUE(poker->Finalise());
    // The check covers the components of a vector as well: the y alone was bad, and it returns to
    // its own default of -0.05.
    EXPECT_FLOAT_EQ(grapple->mTargetPointOffset.y, -0.05f);
    EXPECT_FLOAT_EQ(grapple->mPoleLength, 3.0f);
    EXPECT_FLOAT_EQ(poker->mPosition.mPosition.x, 0.0f);
}

// The camera has a bone id of its own, and the finish step copies it to the tracking member. Code
// that changes the camera's id at run time has to call Finalise, or the tracking keeps the old
// bone.
TEST_F(LogicCameraTest, ThePokerCameraTakesItsBoneOnlyInTheFinishStep) {
    auto* poker = Load<cPokerCam>("cPokerCam Table\n{\n  Tracking_TargetBone = 1\n}\n");
    ASSERT_NE(poker, nullptr);
    EXPECT_EQ(poker->mTracking.mTargetBone, 1);
    EXPECT_STREQ(GetBoneName(poker->mTracking.mTargetBone), "BONE_ROOT");
    poker->mTargetBone = 8;
    EXPECT_EQ(poker->mTracking.mTargetBone, 1) << "nothing until the finish step runs again";
    EXPECT_TRUE(poker->Finalise());
    EXPECT_EQ(poker->mTracking.mTargetBone, 8);
    // A bone id from the file outside the table gives the root.
    for (int32_t outside : {-1, static_cast<int32_t>(NUM_BONE_SLOTS), 500}) {
        poker->mTargetBone = outside;
        poker->Finalise();
        EXPECT_EQ(poker->mTracking.mTargetBone, TrackPlayer::BONE_ROOT) << outside;
    }
}

// Here bones are given by name and turned into ids when the definition closes. The lookup ignores
// case, so "bone_head" finds 8, and a name left out uses its default.
TEST_F(LogicCameraTest, TheGrappleCameraResolvesItsBonesAndPointsItsComponentAtItself) {
    auto* grapple = Load<cGrappleCam>("cGrappleCam Grab\n{\n  Zombie_Target_Bone = \"bone_head\"\n}\n");
    auto* unknown = Load<cGrappleCam>("cGrappleCam Odd\n{\n  Vardo_Target_Bone = \"BONE_NOSE_TIP\"\n}\n");
    ASSERT_TRUE(grapple && unknown);
    EXPECT_EQ(grapple->mVardoTargetBoneId, 7);   // "BONE_NECK", the default
    EXPECT_EQ(grapple->mZombieTargetBoneId, 8);  // "BONE_HEAD", in any case
    // The component points back at the camera that contains it, because the placement needs the
    // camera's settings. The pointer is tied to this object's address, so it would be wrong in a
    // camera copied byte by byte.
    EXPECT_EQ(grapple->mGrapple.mCamera, grapple);
    // An unknown name gives the marker for no bone. It does not fall back to the default
    // "BONE_NECK", nor to the root as the poker camera's bad id does, so users of this id have to
    // expect the marker.
    EXPECT_EQ(unknown->mVardoTargetBoneId, cGrappleCam::NO_BONE);
    EXPECT_FLOAT_EQ(grapple->mFOV, 43.0f);
    EXPECT_FLOAT_EQ(grapple->mSpringConstants[1], 0.7f);
    EXPECT_FLOAT_EQ(grapple->mPriority, 0.0f);
    EXPECT_EQ(grapple->mGrappleType, 0);
}

// Adds a scene, whose director owns the grapple player the camera reads. Player() returns that
// very object by reference, so what a test writes to it is what the camera sees at its next
// update.
class GrappleCameraTest : public LogicCameraTest {
protected:
    cGrappleCameraPlayer& Player() { return mScene.GetCameraDirector()->GetGrapplePlayer(); }
    tScene mScene;
};

TEST_F(GrappleCameraTest, AnInactivePlayerLeavesTheViewAndAnActiveOneGivesItsEyeLookingAtTheTarget) {
    auto* grapple = Load<cGrappleCam>("cGrappleCam Grab\n{\n}\n");
    ASSERT_NE(grapple, nullptr);
    ASSERT_NE(mScene.GetCameraDirector(), nullptr);
    cCameraRecord view;
    view.mPosition = COORD3(9.0f, 9.0f, 9.0f);
    tCameraLogicState state;
    // Starts with no view placed and no valid target, so the flags checked below can have been
    // raised by nothing but the updates.
    state.mScene = &mScene;
    // Updates the grapple member alone. With the player inactive it must return early: the marker
    // position stays, and mViewPlaced stays false, so the state does not claim a placement that
    // was not made.
    grapple->mGrapple.Update(view, nullptr, state);
    EXPECT_EQ(view.mPosition, COORD3(9.0f, 9.0f, 9.0f));
    EXPECT_FALSE(state.mViewPlaced);

    Player().mActive = true;
    Player().mOutputView.mPosition = COORD3(0.0f, 2.0f, -3.0f);
    Player().mTargetPoint = COORD3(0.0f, 1.0f, 0.0f);
    // A roll of 0.5 about z that must not reach the view: without a cinematic override, the up
    // vector checked below keeps x = 0.
    Player().mRotation = QUAT::FromAxisAngle(COORD3(0.0f, 0.0f, 1.0f), 0.5f, true);
    // Equal to the camera's default field of view, so the value at the end is the same whether the
    // update writes it or leaves it.
    view.SetFieldOfView(43.0f);
    // Now the whole behaviour runs, with the transparency member after the grapple member, so the
    // checks below also show that the later member leaves the placement alone.
    grapple->mBehavior.Update(view, nullptr, state);
    EXPECT_EQ(view.mPosition, COORD3(0.0f, 2.0f, -3.0f));
    // From the eye (0, 2, -3) to the target (0, 1, 0) is (0, -1, 3), about (0, -0.316, 0.949) once
    // normalised. A dot product of 1 between unit vectors means that the look points the same way.
    COORD3 toTarget = Player().mTargetPoint - view.mPosition;
    toTarget.Normalize();
    EXPECT_NEAR(Dot(view.mLook, toTarget), 1.0f, 1e-5f);
    EXPECT_NEAR(view.mUp.x, 0.0f, 1e-5f) << "no roll without a cinematic override";
    EXPECT_TRUE(state.mViewPlaced);
    EXPECT_TRUE(state.mTargetValid);
    // The target point also becomes the pivot in the shared state, so members that run afterwards
    // work around the point the camera looks at.
    EXPECT_EQ(state.mPivot, Player().mTargetPoint);
    EXPECT_FLOAT_EQ(view.mFieldOfView, 43.0f);
    Player().mActive = false;
}

// With an override the orbit influence 1 adds no turn to the look, but the roll of the animated rotation
// (its row 1, column 0, within 60 degrees) still turns the up vector about the look.
TEST_F(GrappleCameraTest, AnOverrideRollsTheUpVectorAndAFullOrbitLeavesTheLook) {
    auto* grapple = Load<cGrappleCam>("cGrappleCam Grab\n{\n  Cinematic_Camera_Override = \"grab_cam\"\n}\n");
    ASSERT_NE(grapple, nullptr);
    // A non-empty name in the definition is enough to count as an override. The roll is applied on
    // that condition, so the test stops here if it does not hold.
    ASSERT_TRUE(grapple->HasCinematicOverride());
    Player().mActive = true;
    Player().mTargetPoint = COORD3(0.0f, 1.0f, 0.0f);
    cCameraRecord record;
    // The eye is 3 behind the target and at the same height, so the look without any turn is
    // exactly +z. That makes the roll about the look a plain rotation in x and y.
    record.mPosition = COORD3(0.0f, 1.0f, -3.0f);
    // 0.3 is about 17 degrees and passes unchanged. 1.4 is about 80 degrees, over the limit, so it
    // is cut to 60 degrees, which is 1.0471976, and -1.4 is cut to the same size on the other
    // side.
    const struct {
        float mAngle, mRoll;
    } cases[] = {{0.3f, 0.3f}, {1.4f, 1.0471976f}, {-1.4f, -1.0471976f}};
    for (const auto& c : cases) {
        Player().mRotation = QUAT::FromAxisAngle(COORD3(0.0f, 0.0f, 1.0f), c.mAngle, true);
        COORD3 look, up;
        float fieldOfView = 0.0f;
        grapple->ComputeOrientation(&mScene, nullptr, record, look, up, fieldOfView);
        // The look stays on +z whatever the player's rotation is, so the roll is the one part of
        // that rotation to get through.
        EXPECT_NEAR(look.z, 1.0f, 1e-5f) << c.mAngle;
        // The up vector turned about +z by the limited roll.
        const float angle = std::atan2(-up.x, up.y);
        // Turning (0, 1, 0) about +z by an angle a gives (-sin a, cos a, 0), and atan2(-x, y)
        // brings a back. Absolute values are compared, so the test fixes the size of the roll but
        // not its direction.
        EXPECT_NEAR(std::fabs(angle), std::fabs(c.mRoll), 1e-4f) << c.mAngle;
    }
    Player().mActive = false;
}

// The sample file holds one camera of each logic class; each runs a frame through an evaluator with no
// scene and leaves a finite view, as the camera file's fuzz target runs them.
TEST_F(LogicCameraTest, TheSampleFileHasOneCameraOfEachLogicClassAndEachRunsWithoutAScene) {
    std::stringstream text;
    text << std::ifstream(GM_SAMPLE_DATA_DIR "/datafile/camera.txt").rdbuf();
    ASSERT_TRUE(Cameras().LoadText(text.str().c_str(), "camera.txt"));
    // A camera's type id is the hash of its class name, so the expected ids can be computed from
    // the names and need no table of numbers.
    const struct {
        const char* mName;
        uint32_t mType;
    } cameras[] = {
        {"ThirdPersonCam", HashName("cThirdPersonCam")},   {"VehicleBehaviorCam", HashName("cVehicleBehaviorCam")},
        {"RangeModeCam", HashName("cRangeModeCam")},       {"SniperModeCam", HashName("cSniperModeCam")},
        {"RootRelativePoleCam", HashName("cRootRelativePoleCam")}, {"PokerCam", HashName("cPokerCam")},
        {"WatchCam", HashName("cWatchCam")},               {"StationaryCam", HashName("cStationaryCam")},
        {"GrappleCam", HashName("cGrappleCam")},
    };
    for (const auto& c : cameras) {
        cBaseCam* camera = Cameras().FindCamera(c.mName);
        ASSERT_NE(camera, nullptr) << c.mName;
        EXPECT_EQ(camera->GetType(), c.mType) << c.mName;
        // A fresh evaluator for each camera, so smoothing or blending from the camera before
        // cannot reach the next one.
        cCameraLogicEvaluator logic;
        logic.SetActiveBehavior(camera->GetLogicBehavior(), tCameraBlend{});
        // One frame of a thirtieth of a second with a null scene. The members have to cope with no
        // player, no director and no world, and skip what needs them.
        logic.Evaluate(nullptr, 1.0f / 30.0f);
        const cCameraRecord& view = logic.GetView();
        EXPECT_TRUE(std::isfinite(view.mPosition.x) && std::isfinite(view.mLook.y) && std::isfinite(view.mUp.z))
            << c.mName;
        // The behaviour belongs to the camera, which stays in the camera table. It is detached
        // here, before the evaluator goes out of scope at the end of the round.
        logic.SetActiveBehavior(nullptr, tCameraBlend{});
    }
    // The unchecked cast is sound because the loop above has already compared the type id of this
    // very camera.
    auto* grapple = static_cast<cGrappleCam*>(Cameras().FindCamera("GrappleCam"));
    EXPECT_EQ(grapple->mGrappleType, 0);
    EXPECT_FLOAT_EQ(grapple->mTargetPointOffset.y, -0.05f);
    EXPECT_EQ(grapple->mVardoTargetBoneId, 7);
}

// Each member is detached before the members go, so the composite destroys none of them: made and freed
// through the game object factory, every class leaves the factory as it found it.
TEST_F(LogicCameraTest, DestructionLeavesEachMemberToItsOwner) {
    cGameObjectFactory* factory = cGameObjectFactory::Instance();
    // Taken before the first creation: other objects may already be in use, so the end is compared
    // with this count and not with zero.
    const int32_t before = factory->GetTotalNumUsed();
    auto* third = factory->Create<cThirdPersonCam>();
    auto* vehicle = factory->Create<cVehicleBehaviorCam>();
    auto* grapple = factory->Create<cGrappleCam>();
    ASSERT_TRUE(third && vehicle && grapple);
    // Matches the eleven entries of the third-person camera in the run-order test, and shows that
    // the members really are linked when the camera is freed.
    EXPECT_EQ(third->mBehavior.GetMemberCount(), 11);
    // The members are fields of the camera and end with it. If they were still linked, the
    // composite would destroy them as its children and the camera would then destroy them again,
    // so its destructor has to unlink them first.
    factory->Free(third);
    factory->Free(vehicle);
    factory->Free(grapple);
    // Three objects were made and three freed. A member wrongly handed to the factory as an object
    // of its own would leave the total different from the start.
    EXPECT_EQ(factory->GetTotalNumUsed(), before);
}

}  // namespace

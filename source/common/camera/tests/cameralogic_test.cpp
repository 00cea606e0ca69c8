// The camera logic components and the evaluator: settings and the registry, ownership, the cut and
// switch rules, blends and the horizon, shakes and their pool, the phantom boxes, the view from the
// state, the camera target and a cast through a phantom in a real physics world.
#include <cmath>
#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include "library/systemlib/testing/testsupport.h"
#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/physicsobject.h"
#include "library/systemlib/common/math.h"
#include "platform/physics/physics.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/camera/cameralogiccomponents.h"
#include "source/common/camera/cameralogicevaluator.h"
#include "source/common/camera/tests/cameratestsupport.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/core/actormanager.h"
#include "source/common/debugmenu/debugmenu.h"
#include "source/common/render/renderview.h"

using namespace cameratest;

namespace {

// The span's length comes from strlen, so the terminating zero is not part of the value. The same
// route serves every settings test, whatever the type of the field behind the key.
void Set(cTextNode& node, const char* key, const char* value) {
    node.SetValueForKey(cTextKey(key), cTextSpan(value, static_cast<int32_t>(std::strlen(value))));
}

// A member that records what it is asked, in a log the test shares between members.
class tRecordingComponent : public CameraBehaviorComponent {
public:
    // The log is borrowed, so it has to outlive the member. The destroyed counter is optional and
    // stays null for members whose end no test counts.
    tRecordingComponent(std::vector<std::string>* log, const char* name, int32_t* destroyed = nullptr)
        : mLog(log), mName(name), mDestroyed(destroyed) {}
    ~tRecordingComponent() override {
        if (mDestroyed != nullptr) ++*mDestroyed;
    }
    // Keeps the parent it was handed, so a test can check that a composite passes itself and not
    // its own parent.
    void OnSnap(CameraBehaviorComponent* parent, tCameraLogicState&) override {
        mLog->push_back(std::string("snap ") + mName);
        mParent = parent;
    }
    // Logs the call and notes the actor of this frame. Unless mPlaceView is set, the state's pivot
    // and pole length stay as the evaluator left them.
    void Update(cCameraRecord&, CameraBehaviorComponent* parent, tCameraLogicState& state) override {
        mLog->push_back(std::string("update ") + mName);
        mParent = parent;
        mSeenActor = state.mActor;
        if (mPlaceView) {
            state.mPivot = mPivot;
            state.mPoleLength = mPoleLength;
        }
    }
    // Returning true reports the block as properly ended, which lets the camera's Finalise succeed
    // in the ownership test.
    bool OnBlockEnd() override {
        mLog->push_back(std::string("end ") + mName);
        return true;
    }
    std::vector<std::string>* mLog;
    const char* mName;
    int32_t* mDestroyed;
    CameraBehaviorComponent* mParent = nullptr;
    cGameActor* mSeenActor = nullptr;
    bool mPlaceView = false;
    COORD3 mPivot{0.0f, 0.0f, 0.0f};
    // Takes effect only together with mPlaceView; it is the pole length written to the state, and
    // with heading and pitch 0 the eye then stands this far along +z from mPivot.
    float mPoleLength = 5.0f;
};

// A logic camera with two members built in place, as the logic camera classes build theirs.
class tLogicCam : public cLogicCam {
public:
    uint32_t GetType() const override { return HashName("tLogicCam"); }
    // The body runs after all members are constructed, so the addresses added here belong to live
    // objects. The order of the two calls is the order in which the members run.
    tLogicCam() {
        mBehavior.AddChild(&mFirst);
        mBehavior.AddChild(&mSecond);
    }
    // The two members are part of this object and are destroyed with it. Detaching them first
    // keeps the composite from destroying them as well, which would end them twice.
    ~tLogicCam() override { mBehavior.DetachMembers(); }
    std::vector<std::string> mLog;
    // Static because it is read after the camera is gone. It keeps its value between tests, so a
    // test that counts has to set it to 0 first.
    static inline int32_t sDestroyed = 0;
    // Declared after mLog on purpose: members are destroyed in reverse order, so the log is still
    // there while the two components go.
    tRecordingComponent mFirst{&mLog, "first", &sDestroyed};
    tRecordingComponent mSecond{&mLog, "second", &sDestroyed};
};

class CameraLogicTest : public CameraTest {
protected:
    // The shake pool, the target override and the debug menu state are shared by the whole
    // process, so they are reset here and again in TearDown to keep one test from leaking into the
    // next.
    void SetUp() override {
        ResetDebugMenuState();
        CameraTest::SetUp();
        Cameras().LoadText("", "test");
        ResetCameraShakePool();
        SetCameraTargetOverride(nullptr);
    }
    void TearDown() override {
        ResetCameraShakePool();
        SetCameraTargetOverride(nullptr);
        CameraTest::TearDown();
        ResetDebugMenuState();
    }
    // The camera belongs to the camera factory once it is added. The returned pointer is for
    // inspection and must not be deleted or used after the factory is destroyed.
    static tLogicCam* AddLogicCamera(const char* name) {
        tLogicCam* camera = cGameObjectFactory::Instance()->Create<tLogicCam>();
        Cameras().AddCamera(camera, name);
        return camera;
    }
    // Looked up afresh on each call through the local user, so the caller gets the actor the scene
    // currently has for that player.
    cPlayerActor* Player() { return mScene.GetActorManager()->GetPlayer(mScene.GetLocalUserPlayer()); }

    // A fixture member, so the scene is constructed before SetUp runs and destroyed after
    // TearDown.
    tScene mScene;
    cCameraLogicEvaluator mLogic;
};

// ---- Components ----

TEST_F(CameraLogicTest, SettingsTakeKeysWithoutRegardToCaseAndValuesExactly) {
    // Three spellings lead to the same field: the positional key param_1, the named key, and the
    // named key in lower case.
    StaticFOV byParameter, byKey, byLowerKey;
    Set(byParameter, "param_1", "50");
    Set(byKey, "FOV", "50");
    Set(byLowerKey, "fov", "50");
    EXPECT_FLOAT_EQ(byParameter.mFieldOfView, 50.0f);
    EXPECT_FLOAT_EQ(byKey.mFieldOfView, 50.0f);
    EXPECT_FLOAT_EQ(byLowerKey.mFieldOfView, 50.0f);

    TrackPlayer track;
    Set(track, "TargetBone", "bone_head");
    EXPECT_EQ(track.mTargetBone, TrackPlayer::BONE_ROOT) << "a bone name in the wrong case is no bone";
    // The key is in lower case this time and the value in upper case: keys match without regard to
    // case, bone names do not.
    Set(track, "targetbone", "BONE_HEAD");
    EXPECT_EQ(track.mTargetBone, 8);
    Set(track, "VerticalOffset", "1.25");
    EXPECT_FLOAT_EQ(track.mVerticalOffset, 1.25f);

    ThumbStickControl stick;
    // A value in the wrong case leaves the right stick, which is also the default, so the exact
    // spelling has to be tried afterwards to show that the key works at all.
    Set(stick, "StickToUse", "left");
    EXPECT_EQ(stick.mStickToUse, ThumbStickControl::STICK_RIGHT);
    Set(stick, "StickToUse", "LEFT");
    EXPECT_EQ(stick.mStickToUse, ThumbStickControl::STICK_LEFT);
    Set(stick, "MinUserPitch", "-30");
    // A key the class does not know must do no harm: the pitch set just before is still -30
    // afterwards.
    Set(stick, "Unknown", "7");
    EXPECT_FLOAT_EQ(stick.mMinUserPitch, -30.0f);

    PlaceBehindActor behind;
    // A vector is written as three numbers separated by commas. Checking z proves that parsing
    // went past the second comma.
    Set(behind, "IdealDistance", "0.5,1.5,2.5");
    Set(behind, "MakeActorTransparent", "FALSE");
    EXPECT_FLOAT_EQ(behind.mIdealDistance.z, 2.5f);
    EXPECT_FALSE(behind.mMakeActorTransparent);
    UseAimingReticle reticle;
    // The default has to be overturned by "no" here and by "FALSE" above, so both words count as
    // false.
    Set(reticle, "PointActorTowardsReticle", "no");
    EXPECT_FALSE(reticle.mPointActorTowardsReticle);
}

TEST_F(CameraLogicTest, EveryClassStartsWithItsDefaults) {
    const UserDrivenFOV fov;
    // Comparing whole vectors shows all values of a class in one failure message. The comparison
    // is exact, which holds because the defaults are plain literals of the same type and no
    // arithmetic is done on them.
    EXPECT_EQ((std::vector<float>{fov.mMinFieldOfView, fov.mMaxFieldOfView, fov.mInitialFieldOfView, fov.mStepPerFrame,
                                  fov.mDamping}),
              (std::vector<float>{20.0f, 45.0f, 30.0f, 0.1f, 0.5f}));
    const TrackPlayer track;
    EXPECT_EQ(track.mTargetBone, 1);
    EXPECT_EQ((std::vector<float>{track.mVerticalOffset, track.mCloseHeight, track.mGroundProbeLength, track.mSmoothing,
                                  track.mHeightHysteresis}),
              (std::vector<float>{1.0f, 1.6f, 2.0f, 0.8f, 0.5f}));
    EXPECT_FALSE(track.mSmoothHorizontally);
    const ThumbStickControl stick;
    EXPECT_EQ((std::vector<float>{stick.mMinUserPitch, stick.mMaxUserPitch, stick.mDampening, stick.mBaseTurnRate,
                                  stick.mStartTangent, stick.mEndTangent}),
              (std::vector<float>{-90.0f, 90.0f, 0.0f, 40.0f, 1.0f, 1.0f}));
    EXPECT_EQ(stick.mStickToUse, ThumbStickControl::STICK_RIGHT);
    // Classes with a single value to check are built as temporaries; the value is read before the
    // temporary ends with the statement.
    EXPECT_FLOAT_EQ(MakePropsTransparent().mOpacity, 0.5f);
    const AnticipateEnvironmentCollisions anticipate;
    EXPECT_FLOAT_EQ(anticipate.mPlayerSpeedSaturationPoint, 6.0f);
    EXPECT_FLOAT_EQ(anticipate.mPullInGain, 0.7f);
    EXPECT_FLOAT_EQ(CollideWithEnvironment().mRayCastRadius, 0.03f);
    EXPECT_FLOAT_EQ(TurnAroundCorners().mSpeedScale, 0.3f);
    const PlaceBehindActor behind;
    EXPECT_EQ(behind.mIdealDistance, COORD3(0.0f, 2.0f, 1.0f));
    EXPECT_TRUE(behind.mMakeActorTransparent);
    const PropTarget prop;
    EXPECT_EQ(prop.mCameraOffset, COORD3(0.0f, 2.0f, 1.0f));
    EXPECT_EQ(prop.mLookOffset, COORD3(0.0f, 0.0f, 0.0f));
    const FollowMovementDirection follow;
    EXPECT_FLOAT_EQ(follow.mTargetPitch, 0.2f);
    EXPECT_TRUE(follow.mSlowWhenFacingAway);
    EXPECT_FLOAT_EQ(VehicleSpeedEffects().mFullSpeedPoleLength, 1.8f);
    EXPECT_FLOAT_EQ(KeepActorClearOfCamera().mClearance, 0.5f);
}

TEST_F(CameraLogicTest, TheRegistryCreatesItsSeventeenClassesByExactName) {
    // The order matters as well as the names: entry i of the registry is compared with entry i of
    // this list, so a class registered in another place fails the test.
    const char* names[] = {"CameraBehaviorComponent",
                           "CameraBehavior",
                           "StaticFOV",
                           "UserDrivenFOV",
                           "TrackPlayer",
                           "ThumbStickControl",
                           "MakePropsTransparent",
                           "ReferenceBehavior",
                           "UpdatePoleLengthRelativeToPlayerRunDir",
                           "CollideWithEnvironment",
                           "AnticipateEnvironmentCollisions",
                           "TurnAroundCorners",
                           "UseAimingReticle",
                           "PlaceBehindActor",
                           "PropTarget",
                           "Stage",
                           "AdjustPlacementPerSelectedWeapon"};
    const cTextNodeRegistry& registry = GetCameraComponentRegistry();
    // An assertion and not an expectation, because the loop below indexes the registry up to 16
    // and must not run past a shorter one.
    ASSERT_EQ(registry.GetCount(), 17);
    for (int32_t i = 0; i < 17; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_STREQ(registry.GetType(i).mName, names[i]);
        // The stored hash has to agree with HashName of the exact name, or a lookup by hash would
        // miss a class that a lookup by name finds.
        EXPECT_EQ(registry.GetType(i).mHash, HashName(names[i]));
        // Create hands the caller a new node that the caller must delete. The delete goes through
        // the cTextNode pointer.
        cTextNode* node = registry.Create(names[i], MAP_RENDER, 0, MEM_PERM);
        ASSERT_NE(dynamic_cast<CameraBehaviorComponent*>(node), nullptr);
        delete node;
    }
    cTextNode* fov = registry.Create("StaticFOV", MAP_RENDER, 0, MEM_PERM);
    EXPECT_NE(dynamic_cast<StaticFOV*>(fov), nullptr);
    delete fov;
    cTextNode* plain = registry.Create("AdjustPlacementPerSelectedWeapon", MAP_RENDER, 0, MEM_PERM);
    // typeid compares the exact dynamic type. A dynamic_cast would also accept a derived class and
    // so could not show that the node is the bare base.
    EXPECT_EQ(typeid(*plain), typeid(CameraBehaviorComponent)) << "a plain component that does nothing";
    delete plain;
    // Creation is exact about case, so "staticfov" yields null. KeepActorClearOfCamera,
    // FollowMovementDirection and VehicleSpeedEffects exist as classes, as the defaults test
    // shows, but cannot be created by name.
    for (const char* unknown : {"staticfov", "FixedPosition", "SmoothPoleLength", "KeepActorClearOfCamera",
                                "FollowMovementDirection", "VehicleSpeedEffects", ""})
        EXPECT_EQ(registry.Create(unknown, MAP_RENDER, 0, MEM_PERM), nullptr) << unknown;
}

TEST_F(CameraLogicTest, AReferenceResolvesOnlyInTheRegistrysTree) {
    // Declared before the tree, so it is destroyed after it; mResolved must not be followed once
    // the tree is gone.
    ReferenceBehavior reference;
    Set(reference, "Ref", "Target");
    EXPECT_FALSE(reference.OnBlockEnd()) << "the game gives the registry no tree";
    CameraBehavior root;
    auto* first = new CameraBehaviorComponent;
    auto* inner = new CameraBehavior;
    auto* target = new StaticFOV;
    // The name hash is set by hand because the node is built in code and no text gives it a name.
    // It has to equal the hash of the reference's value, "Target".
    target->mNameHash = HashName("Target");
    inner->AddChild(target);
    // A sibling without children comes first and the target sits one level down in the second one,
    // so the search has to get past a dead end and then descend.
    root.AddChild(first);
    root.AddChild(inner);
    GetCameraComponentRegistry().SetRoot(&root);
    EXPECT_TRUE(reference.OnBlockEnd());
    EXPECT_EQ(reference.mResolved, target);
    // The root is a local object. Clearing it here keeps the registry, which outlives the test,
    // from pointing at a destroyed tree.
    GetCameraComponentRegistry().SetRoot(nullptr);
}

TEST_F(CameraLogicTest, TheCompositeRunsItsMembersInOrderAndSwitchesDepthOfFieldOff) {
    std::vector<std::string> log;
    tCameraLogicState state;
    cCameraRecord view;
    CameraBehavior empty;
    // Depth of field is a global switch. It is turned on by hand so that the change made by Update
    // can be seen, even for a composite with no members.
    gPostProcessTunables.mDepthOfField = true;
    empty.OnSnap(nullptr, state);
    EXPECT_TRUE(gPostProcessTunables.mDepthOfField) << "a snap changes nothing";
    empty.Update(view, nullptr, state);
    EXPECT_FALSE(gPostProcessTunables.mDepthOfField);

    CameraBehavior composite;
    // Members made with new pass to the composite on AddChild, so the test does not delete them.
    // The pointer is kept just to read what was recorded.
    auto* a = new tRecordingComponent(&log, "a");
    auto* b = new tRecordingComponent(&log, "b");
    composite.AddChild(a);
    composite.AddChild(b);
    composite.AddChild(new cTextNode);  // no component: dropped
    EXPECT_EQ(composite.GetMemberCount(), 2);
    composite.OnSnap(nullptr, state);
    composite.Update(view, nullptr, state);
    EXPECT_EQ(log, (std::vector<std::string>{"snap a", "snap b", "update a", "update b"}));
    // The composite itself was given a null parent, so this shows that it passes its own address
    // on to its members.
    EXPECT_EQ(a->mParent, &composite);
}

TEST_F(CameraLogicTest, ALogicCameraEndsItsMembersBlocksInOrderAndDestroysThemOnce) {
    // Another test may have destroyed logic cameras before this one, so the count starts from 0
    // here.
    tLogicCam::sDestroyed = 0;
    tLogicCam* camera = AddLogicCamera("Logic");
    // Finalise reaches the members through the composite and calls OnBlockEnd on them in the order
    // they were added. No snap or update happens yet, so the log holds nothing else.
    EXPECT_TRUE(camera->Finalise());
    EXPECT_EQ(camera->mLog, (std::vector<std::string>{"end first", "end second"}));
    EXPECT_EQ(camera->GetLogicBehavior()->GetMemberCount(), 2);
    // Takes the camera with it, so the camera pointer is dead from here on and only the static
    // count may be read.
    cCameraFactory::Destroy();
    // Two members, each destroyed once, give 2. A composite that also destroyed its built-in
    // members would push the count higher.
    EXPECT_EQ(tLogicCam::sDestroyed, 2);
    // Puts a factory back before TearDown and later tests need one.
    cCameraFactory::Create();
}

// ---- The frame: cuts, switches, blends ----

TEST_F(CameraLogicTest, CutsComeFirstAfterASwitchAfterASnapAndAfterAnExclusiveCinematic) {
    tLogicCam* camera = AddLogicCamera("Logic");
    tLogicCam* other = AddLogicCamera("Other");
    AddCamera("Plain");
    mLogic.SetActiveBehaviorByName("Plain", tCameraBlend{});
    EXPECT_FALSE(mLogic.HasLogicCamera()) << "a camera that is no logic camera leaves the manager's path";
    mLogic.Evaluate(&mScene, 0.1f);
    // The cut flag is consumed by a frame that runs a composite. This frame ran none, so the flag
    // has to survive it.
    EXPECT_TRUE(mLogic.mSnap) << "nothing ran, so the first cut is still to come";

    mLogic.SetActiveBehaviorByName("Logic", tCameraBlend{});
    ASSERT_EQ(mLogic.GetCamera(), camera);
    mLogic.Evaluate(&mScene, 0.1f);
    mLogic.Evaluate(&mScene, 0.1f);
    // Two frames give one round of snaps and two rounds of updates. All members snap before the
    // first one updates, so a member may rely on its siblings having been reset.
    EXPECT_EQ(camera->mLog, (std::vector<std::string>{"snap first", "snap second", "update first", "update second",
                                                      "update first", "update second"}));
    EXPECT_EQ(camera->mFirst.mParent, camera->GetLogicBehavior());
    EXPECT_EQ(camera->mFirst.mSeenActor, Player());

    // The same composite again, no cut pending: nothing changes.
    camera->mLog.clear();
    // The request carries a blend of 2 seconds, yet the duration stays 0: asking for the composite
    // that already runs is dropped whole, blend included.
    mLogic.SetActiveBehaviorByName("Logic", tCameraBlend{2.0f, 0.0f, true});
    EXPECT_FALSE(mLogic.mSnap);
    EXPECT_FLOAT_EQ(mLogic.GetBlend().mDuration, 0.0f);
    // Another composite cuts; the manager's snap cuts.
    mLogic.SetActiveBehaviorByName("Other", tCameraBlend{});
    mLogic.Evaluate(&mScene, 0.1f);
    EXPECT_EQ(other->mLog.front(), "snap first");
    other->mLog.clear();
    // The flag is raised with no change of composite, which separates a cut asked for by the
    // manager from one caused by a switch.
    mLogic.mSnap = true;
    mLogic.Evaluate(&mScene, 0.1f);
    EXPECT_EQ(other->mLog.front(), "snap first");

    // An exclusive cinematic holds the view: no member runs, and the frame after it cuts.
    ASSERT_NE(mScene.GetCinematicManager(), nullptr);
    testsupport::cRegisteredTestArchive files({{"TestCinematic.txt", "cCinematic cinematic { Duration = 1000 Exclusive = \"false\" }\n"}});
    ASSERT_TRUE(mScene.GetCinematicManager()->StartCinematic(0, "TestCinematic"));
    // The flag is raised on the cinematic that is already playing, so the evaluator has to look at
    // it on every frame and not just when a cinematic starts.
    mScene.GetCinematicManager()->GetCurrentCinematic()->mExclusive = true;
    other->mLog.clear();
    mLogic.Evaluate(&mScene, 0.1f);
    EXPECT_TRUE(other->mLog.empty());
    mScene.GetCinematicManager()->StopCinematic();
    mLogic.Evaluate(&mScene, 0.1f);
    EXPECT_EQ(other->mLog.front(), "snap first");

    // No target: the members still run, with no actor.
    other->mLog.clear();
    // With a null scene there is no target, and the members must cope with a null actor in the
    // state. No snap appears, because the cut was used up by the frame before.
    mLogic.Evaluate(nullptr, 0.1f);
    EXPECT_EQ(other->mLog, (std::vector<std::string>{"update first", "update second"}));
    EXPECT_EQ(other->mFirst.mSeenActor, nullptr);
}

TEST_F(CameraLogicTest, TwoSwitchesInOneFrameStartOneBlendThatWeighsTheNewCamera) {
    tLogicCam* camera = AddLogicCamera("Logic");
    AddLogicCamera("Other");
    // This member places the view, so the result has numbers to check: pivot at the origin and
    // pole length 4 put the eye at z = 4.
    camera->mFirst.mPlaceView = true;
    camera->mFirst.mPivot = COORD3(0.0f, 0.0f, 0.0f);
    camera->mFirst.mPoleLength = 4.0f;
    mLogic.SetActiveBehaviorByName("Logic", tCameraBlend{});
    mLogic.Evaluate(&mScene, 0.1f);
    const COORD3 settled = mLogic.GetView().mPosition;
    EXPECT_FLOAT_EQ(settled.z, 4.0f) << "a blend of duration 0 never runs";

    // Away and back in one frame: the second switch finds the cut pending and starts the same blend over.
    mLogic.GetView().mPosition = COORD3(0.0f, 0.0f, 12.0f);
    mLogic.SetActiveBehaviorByName("Other", tCameraBlend{2.0f, 0.0f, false});
    // Logic was the last composite to run, but Other has replaced it in the meantime, so this
    // counts as a real switch. No frame ran in between, so the view the blend starts from is still
    // the one at z = 12.
    mLogic.SetActiveBehaviorByName("Logic", tCameraBlend{2.0f, 0.0f, false});
    EXPECT_FLOAT_EQ(mLogic.GetBlend().mElapsed, 0.0f);
    EXPECT_FLOAT_EQ(mLogic.GetBlendFrom().mPosition.z, 12.0f);
    mLogic.Evaluate(&mScene, 1.0f);
    EXPECT_FLOAT_EQ(mLogic.GetBlend().mElapsed, 1.0f);
    // Halfway the new camera weighs 0.625: 12 + (4 - 12) * 0.625.
    EXPECT_NEAR(mLogic.GetView().mPosition.z, 7.0f, 1e-4f);
    // Elapsed reaches 2 of 2, so the weight is 1 and the old view no longer contributes.
    mLogic.Evaluate(&mScene, 1.0f);
    EXPECT_NEAR(mLogic.GetView().mPosition.z, 4.0f, 1e-4f);
    // The elapsed time stops at the duration: a third second leaves it at 2 and does not make it
    // 3.
    mLogic.Evaluate(&mScene, 1.0f);
    EXPECT_FLOAT_EQ(mLogic.GetBlend().mElapsed, 2.0f) << "a finished blend runs no more";
}

TEST_F(CameraLogicTest, TheBlendWeightAndTheLevelHorizon) {
    // The four points lie on t + t² - t³: for 0.25 that is 0.25 + 0.0625 - 0.015625 = 0.296875,
    // and for 0.5 it is 0.5 + 0.25 - 0.125 = 0.625. The blend is therefore past the middle at half
    // time.
    const struct { float mT, mWeight; } weights[] = {{0.0f, 0.0f}, {0.25f, 0.296875f}, {0.5f, 0.625f}, {1.0f, 1.0f}};
    for (const auto& c : weights) EXPECT_FLOAT_EQ(cCameraLogicEvaluator::BlendWeight(c.mT), c.mWeight) << c.mT;

    // Views rolled about their look: the side vector comes back to the horizontal.
    for (const float heading : {0.0f, 1.0f, -2.5f}) {
        for (const float roll : {0.3f, -0.6f, 1.2f}) {
            cCameraView view;
            LookAndUpFromAngles(0.0f, heading, view.mLook, view.mUp);
            // Turning the up vector about the look leaves the look direction alone, so the roll is
            // the one thing LevelHorizon has to undo.
            view.mUp = COORD3::RotateAroundAxis(view.mUp, view.mLook, roll);
            cCameraLogicEvaluator::LevelHorizon(view);
            const COORD3 side = Cross(view.mLook, view.mUp);
            EXPECT_NEAR(side.y, 0.0f, 1e-4f) << heading << " " << roll;
            // A view hanging upside down has a level side vector too. With pitch 0 the up vector
            // has to come back to nearly (0, 1, 0), which rules that out.
            EXPECT_GT(view.mUp.y, 0.99f);
        }
    }
}

// ---- Shakes ----

TEST_F(CameraLogicTest, AShakePitchesAboutTheSideAndTurnsAboutTheUpUnderItsEnvelope) {
    cCameraShake shake;
    shake.mDuration = 1.0f;
    shake.mPeriod = 0.4f;
    shake.mEndScale = 0.5f;
    // The envelope runs from 1 to the end scale and dips below it on the way: at half time it is
    // 0.5 * 1 + 0.125 * -3.5 + 0.5 * 0.5 = 0.3125. Past the duration it stays at the end scale, so
    // 3.0 gives the same as 1.0.
    const struct {
        float mElapsed, mEnvelope;
    } envelopes[] = {{0.0f, 1.0f}, {0.5f, 0.3125f}, {1.0f, 0.5f}, {3.0f, 0.5f}};
    for (const auto& c : envelopes) {
        const float t = std::min(c.mElapsed, 1.0f);
        // A cubic Hermite curve with start value 1, start tangent -3.5, end value 0.5 and end
        // tangent 0. The table checks the same results as plain numbers, so a slip in this formula
        // would show.
        const float hermite = (2 * t * t * t - 3 * t * t + 1) * 1.0f + (t * t * t - 2 * t * t + t) * -3.5f +
                              (3 * t * t - 2 * t * t * t) * 0.5f;
        EXPECT_NEAR(shake.GetEnvelope(c.mElapsed), hermite, 1e-5f) << c.mElapsed;
        EXPECT_NEAR(shake.GetEnvelope(c.mElapsed), c.mEnvelope, 1e-5f) << c.mElapsed;
    }
    // 0.1 is a quarter of the period 0.4, where the sine is 1, so the oscillation equals the
    // envelope there, about 0.70.
    EXPECT_NEAR(shake.GetOscillation(0.1f), std::sin(2.0f * PI * 0.25f) * shake.GetEnvelope(0.1f), 1e-5f);
    cCameraShake still = shake;
    // A zero period cannot be divided by, so the oscillation has to be 0 and not an infinity or a
    // NaN that would spoil the view.
    still.mPeriod = 0.0f;
    EXPECT_FLOAT_EQ(still.GetOscillation(0.1f), 0.0f) << "a period of nothing gives no oscillation";

    // Pitch only: the look rises towards the up vector; yaw only: it turns sideways and stays level.
    cCameraView view;
    view.mPosition = COORD3(1.0f, 2.0f, 3.0f);
    cCameraShake pitch = shake;
    pitch.mPitchAmplitude = 0.2f;
    pitch.Start();
    pitch.Update(view, 0.1f);
    // Update adds the time step before it turns the view, so one step of 0.1 is compared with the
    // oscillation at 0.1. The angle is 0.2 * 0.70, about 0.14 radians.
    const float s = shake.GetOscillation(0.1f);
    EXPECT_NEAR(view.mLook.y, std::sin(0.2f * s), 1e-5f);
    EXPECT_NEAR(view.mLook.x, 0.0f, 1e-5f);
    // The up vector has to tip along with the look; if only the look moved, the two would no
    // longer be at right angles.
    EXPECT_NEAR(Dot(view.mLook, view.mUp), 0.0f, 1e-5f);
    EXPECT_EQ(view.mPosition, COORD3(1.0f, 2.0f, 3.0f));
    cCameraView turned;
    cCameraShake yaw = shake;
    yaw.mYawAmplitude = 0.2f;
    yaw.Start();
    yaw.Update(turned, 0.1f);
    // The absolute value leaves open to which side the look turns first; only the size of the turn
    // is checked.
    EXPECT_NEAR(std::fabs(turned.mLook.x), std::sin(0.2f * s), 1e-5f);
    EXPECT_NEAR(turned.mLook.y, 0.0f, 1e-5f);
    EXPECT_EQ(turned.mUp, COORD3(0.0f, 1.0f, 0.0f));
    EXPECT_FALSE(yaw.IsFinished());
    // 0.1 and 0.9 add up to the duration of 1, and reaching the duration is already enough to
    // finish.
    yaw.Update(turned, 0.9f);
    EXPECT_TRUE(yaw.IsFinished());
}

TEST_F(CameraLogicTest, ThePoolHoldsTenShakesAndDroppedOrFinishedOnesGoBack) {
    std::vector<cCameraShake*> taken;
    while (cCameraShake* shake = AcquireCameraShake()) taken.push_back(shake);
    EXPECT_EQ(taken.size(), 10u);
    EXPECT_EQ(CountFreeCameraShakes(), 0);
    // Puts all ten back at once, whoever holds them. The pointers in the list must not be used
    // after this.
    ResetCameraShakePool();

    // The render view brings its own manager and evaluator, so shakes added through the manager
    // end up in this evaluator and not in the fixture's mLogic.
    cRenderView view(cRenderView::MAIN_VIEW, false);
    cCameraManager& manager = *view.GetCameraManager();
    cCameraLogicEvaluator& logic = *view.GetCameraLogicEvaluator();
    AddLogicCamera("Logic");
    manager.SetCamera("Logic", true, 1, 0, tCameraBlend{});
    ASSERT_TRUE(logic.HasLogicCamera());
    // Eleven requests against a pool of ten: the last one finds no free shake, and the manager has
    // to put up with that quietly.
    for (int32_t i = 0; i < 11; ++i) manager.AddShake(COORD3(0.1f, 0.1f, 0.0f), 1.0f, 0.1f, 0.0f);
    EXPECT_EQ(logic.GetModifierCount(), 10) << "an eleventh shake is not added";
    EXPECT_EQ(CountFreeCameraShakes(), 0);
    // Releasing empties the slots and also returns the shakes to the pool; if it only emptied the
    // slots, the free count would stay at 0.
    logic.ReleaseModifiers();
    EXPECT_EQ(CountFreeCameraShakes(), 10);

    // Slots full of other modifiers: the shake no slot takes goes straight back.
    cCameraModifier others[10];
    // Fills all ten slots with modifiers that do not come from the pool, so slots run out while
    // shakes are still free, the reverse of the case above.
    for (cCameraModifier& other : others) ASSERT_TRUE(logic.AddModifier(&other));
    manager.AddShake(COORD3(0.1f, 0.1f, 0.0f), 1.0f, 0.1f, 0.0f);
    EXPECT_EQ(CountFreeCameraShakes(), 10);
    // The evaluator holds plain pointers to these local modifiers and outlives them, because the
    // view was declared first. They have to be out of the slots before they are destroyed.
    logic.ReleaseModifiers();

    // A shake that runs out leaves its slot in the finish step.
    manager.AddShake(COORD3(0.1f, 0.1f, 0.0f), 0.25f, 0.1f, 0.0f);
    EXPECT_EQ(CountFreeCameraShakes(), 9);
    logic.Evaluate(&mScene, 0.2f);
    EXPECT_EQ(logic.GetModifierCount(), 1);
    logic.Evaluate(&mScene, 0.2f);
    EXPECT_EQ(logic.GetModifierCount(), 0);
    EXPECT_EQ(CountFreeCameraShakes(), 10);
}

TEST_F(CameraLogicTest, TheManagersShakeTurnAndSnapReachTheEvaluatorAndTheDirectorsCompositeBlendsFromItsView) {
    cRenderView view(cRenderView::MAIN_VIEW, false);
    cCameraManager& manager = *view.GetCameraManager();
    cCameraLogicEvaluator& logic = *view.GetCameraLogicEvaluator();
    AddLogicCamera("Logic");
    manager.SetCamera("Logic", true, 1, 0, tCameraBlend{});
    // One quiet frame uses up the first cut, so the flag seen after Snap further down is really a
    // new one.
    logic.Evaluate(&mScene, 0.1f);
    EXPECT_FALSE(logic.mSnap);
    // A copy, because the next frame overwrites the view it is taken from.
    const COORD3 still = logic.GetView().mLook;
    manager.AddShake(COORD3(0.2f, 0.2f, 0.0f), 1.0f, 0.4f, 0.0f);
    logic.Evaluate(&mScene, 0.1f);
    EXPECT_GT((logic.GetView().mLook - still).Length(), 0.01f) << "the shake moves the finished view";
    manager.SetHeadingPitch(1.0f, 0.2f);
    // A reference, so the checks below read the live state after each later call.
    const tCameraLogicState& state = logic.GetState();
    // Current, desired and previous angles are set together. If one of them lagged behind, the
    // camera would go on turning towards or away from the new heading.
    EXPECT_EQ((std::vector<float>{state.mHeading, state.mDesiredHeading, state.mPreviousHeading}),
              (std::vector<float>{1.0f, 1.0f, 1.0f}));
    EXPECT_EQ((std::vector<float>{state.mPitch, state.mDesiredPitch, state.mPreviousPitch}),
              (std::vector<float>{0.2f, 0.2f, 0.2f}));
    // This one moves the desired heading alone, so the camera has a turn of 1 radian still to make
    // instead of jumping.
    logic.SetResetHeading(2.0f);
    EXPECT_FLOAT_EQ(state.mDesiredHeading, 2.0f);
    EXPECT_FLOAT_EQ(state.mHeading, 1.0f);
    // A snap raises the cut flag and also drops running modifiers, so the shake added above
    // returns to the pool.
    manager.Snap();
    EXPECT_TRUE(logic.mSnap);
    EXPECT_EQ(logic.GetModifierCount(), 0);
    EXPECT_EQ(CountFreeCameraShakes(), 10);

    CameraBehavior own;
    logic.GetView().mPosition = COORD3(0.0f, 0.0f, 9.0f);
    // A composite can be set without a camera around it. GetCamera then gives null although a
    // composite is active, so callers must not take one for the other.
    logic.SetActiveBehavior(&own, tCameraBlend{1.0f, 0.0f, true});
    EXPECT_TRUE(logic.HasLogicCamera());
    EXPECT_EQ(logic.GetCamera(), nullptr);
    EXPECT_FLOAT_EQ(logic.GetBlendFrom().mPosition.z, 9.0f);
    EXPECT_FLOAT_EQ(logic.GetBlend().mDuration, 1.0f);
}

// ---- Boxes, view from the state, target ----

TEST_F(CameraLogicTest, ThePhantomBoxIsFiveOnACutElseOnePointTwoTimesTheDistanceAndGrowsBeforeACast) {
    AddLogicCamera("Logic");
    Player()->SetPosition(COORD3(10.0f, 0.0f, 0.0f));
    mLogic.SetActiveBehaviorByName("Logic", tCameraBlend{});
    // The eye is 3 from the player, so 1.2 times the distance would be 3.6. The first frame is a
    // cut and must give 5 instead, hence 5 to 15 along x.
    mLogic.GetView().mPosition = COORD3(10.0f, 0.0f, 3.0f);
    COORD3 min, max;
    mLogic.Evaluate(&mScene, 0.1f);
    mLogic.GetPhantomBox(cCameraLogicEvaluator::PHANTOM_GROUND, min, max);
    EXPECT_EQ(min, COORD3(5.0f, -5.0f, -5.0f));
    EXPECT_EQ(max, COORD3(15.0f, 5.0f, 5.0f));
    // The view is now 5 behind the pivot the members left at the origin: the box reaches 1.2 times
    // the camera's distance from the actor.
    const COORD3 eye = mLogic.GetView().mPosition;
    // From (10, 0, 0) to an eye at (0, 0, 5) it is about 11.18, so the box reaches about 13.4 each
    // way from the actor.
    const float d = 1.2f * (COORD3(10.0f, 0.0f, 0.0f) - eye).Length();
    mLogic.Evaluate(&mScene, 0.1f);
    mLogic.GetPhantomBox(cCameraLogicEvaluator::PHANTOM_ENVIRONMENT, min, max);
    EXPECT_NEAR(min.x, 10.0f - d, 1e-4f);
    EXPECT_NEAR(max.z, d, 1e-4f);
    // Growing extends the box to hold both ends of the segment and never shrinks it: the minimum
    // stays as it was, and the maximum y rises from about 13.4 to 50.
    mLogic.GrowPhantomBox(cCameraLogicEvaluator::PHANTOM_ENVIRONMENT, COORD3(10.0f, 0.0f, 0.0f),
                          COORD3(10.0f, 50.0f, 0.0f));
    COORD3 grownMin, grownMax;
    mLogic.GetPhantomBox(cCameraLogicEvaluator::PHANTOM_ENVIRONMENT, grownMin, grownMax);
    EXPECT_EQ(grownMin, min);
    EXPECT_FLOAT_EQ(grownMax.y, 50.0f);
}

TEST_F(CameraLogicTest, TheViewFromTheStateClampsAndOrbitsAsItsFlagsSay) {
    tCameraLogicState state;
    state.mPivot = COORD3(0.0f, 1.0f, 0.0f);
    state.mCollisionPivot = COORD3(0.0f, 3.0f, 0.0f);
    state.mHeading = 0.0f;
    state.mPitch = 0.0f;
    state.mMinPoleLength = 2.0f;
    state.mMaxPoleLength = 1.5f;  // below the minimum: the lowering comes last
    // Flag bit 1 clamps the pole and bit 2 orbits the collision pivot instead of the plain one. In
    // the second case the pole of 1 is raised to 2 and then lowered to 1.5, so the maximum wins
    // when the limits cross.
    const struct {
        const char* mName;
        float mPole;
        uint32_t mFlags;
        COORD3 mEye;
    } cases[] = {
        {"no flags: the pole as it is", 6.0f, 0, {0.0f, 1.0f, 6.0f}},
        {"clamped: raised, then lowered to the maximum", 1.0f, 1, {0.0f, 1.0f, 1.5f}},
        {"about the collision pivot", 6.0f, 2, {0.0f, 3.0f, 6.0f}},
        {"both", 6.0f, 3, {0.0f, 3.0f, 1.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        cCameraRecord view;
        state.mPoleLength = c.mPole;
        cCameraLogicEvaluator::ComputeViewFromState(view, state, c.mFlags);
        EXPECT_NEAR((view.mPosition - c.mEye).Length(), 0.0f, 1e-5f);
        EXPECT_NEAR(view.mLook.z, -1.0f, 1e-5f) << "it looks at its pivot";
    }
    // A quarter turn of heading, a roll, and a placed view that is left alone.
    cCameraRecord view;
    state.mPoleLength = 2.0f;
    // A quarter turn swings the eye from +z to +x, so a pole of 2 gives x = 2. The roll tips the
    // up vector without moving the eye.
    state.mHeading = PI / 2.0f;
    state.mRoll = 0.5f;
    cCameraLogicEvaluator::ComputeViewFromState(view, state, 0);
    EXPECT_NEAR(view.mPosition.x, 2.0f, 1e-5f);
    EXPECT_NEAR(view.mUp.y, std::cos(0.5f), 1e-5f);
    state.mViewPlaced = true;
    const COORD3 placed = view.mPosition;
    // With heading 0 the eye would move to z = 2. That the position does not change shows that
    // mViewPlaced stops the computation.
    state.mHeading = 0.0f;
    cCameraLogicEvaluator::ComputeViewFromState(view, state, 0);
    EXPECT_EQ(view.mPosition, placed);
}

TEST_F(CameraLogicTest, TheTargetIsTheOverrideThePlayerOrTheDebugLookAtsNPC) {
    cGameActor* player = Player();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(GetCameraTarget(&mScene), player);
    // Collected in slot order with empty slots left out, so front and back are the first and last
    // NPCs that stepping should reach.
    std::vector<cGameActor*> npcs;
    for (int32_t slot = 0; slot < NUM_NPC_SLOTS; ++slot)
        if (cGameActor* npc = mScene.GetNPC(slot)) npcs.push_back(npc);
    // With fewer than two, the first and last would be the same actor and wrapping could not be
    // told from standing still.
    ASSERT_GE(npcs.size(), 2u);
    DebugCameraLookAtNextNPC(&mScene);
    EXPECT_EQ(GetCameraTarget(&mScene), npcs.front());
    DebugCameraLookAtPreviousNPC(&mScene);
    EXPECT_EQ(GetCameraTarget(&mScene), npcs.back()) << "previous wraps below the first";
    DebugCameraLookAtNextNPC(&mScene);
    EXPECT_EQ(GetCameraTarget(&mScene), npcs.front()) << "next wraps past the last";
    // The debug choice is still on the first NPC, so picking the second one here can only come
    // from the override.
    SetCameraTargetOverride(npcs[1]);
    EXPECT_EQ(GetCameraTarget(&mScene), npcs[1]) << "the override comes first";
    SetCameraTargetOverride(nullptr);
    // Clearing the override would bring the debug choice back, so that has to be set to the player
    // separately.
    DebugCameraLookAtPlayer(&mScene);
    EXPECT_EQ(GetCameraTarget(&mScene), player);

    // The evaluator takes the target and its slot afresh each frame, composite or not.
    player->mControllerIndex = 2;
    // No composite was ever set on this evaluator, yet target, slot and time step are filled in.
    mLogic.Evaluate(&mScene, 0.25f);
    EXPECT_EQ(mLogic.GetLastTarget(), player);
    EXPECT_EQ(mLogic.GetState().mPlayerSlot, 2);
    EXPECT_FLOAT_EQ(mLogic.GetState().mDeltaTime, 0.25f);
    // An actor without a controller has index -1, which is no valid slot, so the state falls back
    // to slot 0.
    player->mControllerIndex = -1;
    mLogic.Evaluate(&mScene, 0.25f);
    EXPECT_EQ(mLogic.GetState().mPlayerSlot, 0);
}

// ---- Phantoms in a real world ----

class CameraPhantomTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        ASSERT_TRUE(CreateLibPhysics(0x1100000));
        // The scene is made with new and not held as a plain member, because a member would be
        // constructed before the library it needs exists.
        mScene = new tScene;  // sets the physics world up
        ASSERT_TRUE(gLibPhysics->IsSetUp());
        // One shape is shared by all bodies of a test, with half extents of 0.5, so each box is 1
        // wide.
        mBox = physics::CreateBoxShape({0.5f, 0.5f, 0.5f});
    }
    void TearDown() override {
        // The order is the reverse of construction: bodies leave the library before their objects
        // are deleted, the shape goes after the bodies that use it, and the scene goes while the
        // library still exists.
        for (cPhysicsObject* object : mObjects) gLibPhysics->ReleaseEntity(object, true);
        for (cPhysicsObject* object : mObjects) delete object;
        physics::DestroyShape(mBox);
        delete mScene;
        DestroyLibPhysics();
        ResetPhysicsObjectIds();
        CameraTest::TearDown();
    }
    // Static world whose mesh flags let the camera collide with it (the camera bit 0x400 in its mask),
    // or not.
    cPhysicsObject* AddStatic(const COORD3& position, bool cameraCollides = true) {
        // The two masks differ in that one bit alone, so any difference in a cast's result comes
        // from it.
        auto* object = new cPhysicsObject(1, cameraCollides ? 0x288DF3E : 0x288DB3E, 0);
        gLibPhysics->CreateRigidBody(mBox, position, QUAT(), MOTION_FIXED, 0.0f, object, true, false);
        // Kept so that TearDown can release and delete it; the caller gets a pointer just for
        // comparing.
        mObjects.push_back(object);
        return object;
    }
    tScene* mScene = nullptr;
    physics::cShape* mBox = nullptr;
    std::vector<cPhysicsObject*> mObjects;
};

TEST_F(CameraPhantomTest, ThreePhantomsBoundTheEnvironmentCastWhichGrowsItsBoxFirst) {
    cScene* scene = mScene;
    cCameraLogicEvaluator logic;
    logic.CreatePhantoms(scene);
    EXPECT_EQ(logic.GetPhantomCount(), 3);
    // A repeated call for the same scene must not add a second set of phantoms.
    logic.CreatePhantoms(scene);
    EXPECT_EQ(logic.GetPhantomCount(), 3) << "once per world";

    // The box is centred at z = 6, so its near face lies at 5.5. On a cast from 0 to 10 that is a
    // fraction of 0.55, and the normal points back at the start.
    cPhysicsObject* wall = AddStatic(COORD3(0.0f, 1.0f, 6.0f));
    tCameraLogicState state;
    tCameraCastHit hit;
    // The boxes are empty until a frame sets them: the cast grows the environment box to hold its ends.
    ASSERT_TRUE(logic.CastAgainstEnvironment(state, scene->GetWorldPhysics(), COORD3(0.0f, 1.0f, 0.0f),
                                             COORD3(0.0f, 1.0f, 10.0f), &hit));
    EXPECT_EQ(hit.mObject, wall);
    EXPECT_NEAR(hit.mPoint.z, 5.5f, 1e-3f);
    EXPECT_NEAR(hit.mFraction, 0.55f, 1e-3f);
    EXPECT_NEAR(hit.mNormal.z, -1.0f, 1e-3f);
    COORD3 min, max;
    logic.GetPhantomBox(cCameraLogicEvaluator::PHANTOM_ENVIRONMENT, min, max);
    EXPECT_FLOAT_EQ(max.z, 10.0f);
    // At x = 3 the ray passes 2.5 beside the wall, whose side ends at 0.5. The box has grown over
    // it too, so a phantom overlap alone must not count as a hit.
    EXPECT_FALSE(logic.CastAgainstEnvironment(state, scene->GetWorldPhysics(), COORD3(3.0f, 1.0f, 0.0f),
                                              COORD3(3.0f, 1.0f, 10.0f), &hit));
    // This box stands right in the path of the next cast, so only its mask can let the ray
    // through.
    AddStatic(COORD3(-3.0f, 1.0f, 6.0f), false);
    EXPECT_FALSE(logic.CastAgainstEnvironment(state, scene->GetWorldPhysics(), COORD3(-3.0f, 1.0f, 0.0f),
                                              COORD3(-3.0f, 1.0f, 10.0f), &hit))
        << "world the camera does not collide with is passed";
    // The phantoms live in the scene's physics world, so they are released while that world still
    // exists; TearDown deletes the scene later.
    logic.ReleasePhantoms();
    EXPECT_EQ(logic.GetPhantomCount(), 0);
}

}  // namespace

// The boom cameras and their collision over a recording world of boxes, the shared dampings, and the
// fixed and placed cameras with their same-type blends.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/physicsobject.h"
#include "library/systemlib/common/fade.h"
#include "platform/physics/physics.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/staticprop.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/zonemanager/propdefmanager.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/camera/camerabehaviorboom.h"
#include "source/common/camera/camerabehaviorfixed.h"
#include "source/common/camera/cameralogicevaluator.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/camera/tests/cameratestsupport.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/controlmap.h"
#include "source/common/render/renderview.h"

using namespace cameratest;
using namespace boomcollision;

namespace {

constexpr float PI_F = 3.14159265f;
// Multiplies degrees into radians: camera text gives pitch limits in degrees, while the manager
// holds them in radians.
constexpr float DEG = PI_F / 180.0f;

// The recording world: boxes the boom's rays meet, nearest first, and every cast it was asked.
struct tBox {
    // Opposite corners of an axis-aligned box in world space; each component of mMin must not
    // exceed the one in mMax, or BoxCast's parallel test rejects points that lie between them.
    COORD3 mMin;
    COORD3 mMax;
    // Handed back as the hit's object. Null stands for a wall with no physics object behind it,
    // which FadeBlockingProp never fades.
    cPhysicsObject* mBody = nullptr;
};
// The world BoxCast sees. It is global because the cast hook is a plain function pointer with no
// room for a fixture; the fixture empties it before and after each test.
std::vector<tBox> gBoxes;
// Counts calls, hits and misses alike, so a test can check how many rays a search spent.
int32_t gCasts = 0;

// Stands in for the world cast with a slab test. A point on the ray is from + t * (to - from), t
// in 0..1; a box is hit when the latest entry over the three axes is no later than the earliest
// exit. From the origin to (0, 0, 4), a box at z 2 to 2.5 is entered at t 0.5 and left at 0.625,
// so the fraction is 0.5 and the normal points to -z.
bool BoxCast(cSceneBase*, const COORD3& from, const COORD3& to, cRayCastHit* hit) {
    ++gCasts;
    // Lies past the segment's end at 1, so the first box hit replaces it, and a value still above
    // 1 after the loop means nothing was hit.
    float best = 2.0f;
    COORD3 normal;
    cPhysicsObject* body = nullptr;
    const float o[3] = {from.x, from.y, from.z};
    const float d[3] = {to.x - from.x, to.y - from.y, to.z - from.z};
    for (const tBox& box : gBoxes) {
        const float lo[3] = {box.mMin.x, box.mMin.y, box.mMin.z};
        const float hi[3] = {box.mMax.x, box.mMax.y, box.mMax.z};
        // Starting from 0 and 1 confines the test to the segment. A ray that starts inside a box
        // keeps enter at 0 and axis at -1, so it reports fraction 0 with a zero normal.
        float enter = 0.0f, leave = 1.0f;
        int32_t axis = -1;
        bool miss = false;
        for (int32_t i = 0; i < 3 && !miss; ++i) {
            // A ray parallel to this pair of faces would divide by about zero. It can only hit if
            // its start already lies between them, and then the axis sets no bound on t.
            if (std::fabs(d[i]) < 1e-9f) {
                miss = o[i] < lo[i] || o[i] > hi[i];
                continue;
            }
            float t0 = (lo[i] - o[i]) / d[i], t1 = (hi[i] - o[i]) / d[i];
            // A ray running towards the negative side meets the upper face first, so the two times
            // are swapped to keep entry before exit.
            if (t0 > t1) std::swap(t0, t1);
            // The axis entered last is the face the ray really crosses. On an exact tie the
            // earlier axis keeps the normal.
            if (t0 > enter) {
                enter = t0;
                axis = i;
            }
            leave = std::min(leave, t1);
            miss = enter > leave;
        }
        // Keeps the nearest box; of two boxes entered at the same fraction, the one earlier in the
        // list wins.
        if (miss || enter >= best) continue;
        best = enter;
        body = box.mBody;
        normal = COORD3(0.0f, 0.0f, 0.0f);
        // The normal faces back against the ray: moving towards +x hits the face that looks to -x.
        if (axis == 0) normal.x = d[0] > 0.0f ? -1.0f : 1.0f;
        if (axis == 1) normal.y = d[1] > 0.0f ? -1.0f : 1.0f;
        if (axis == 2) normal.z = d[2] > 0.0f ? -1.0f : 1.0f;
    }
    if (best > 1.0f) return false;
    // The hit is written only on success, so on a miss the caller's structure keeps what it held.
    hit->mFraction = best;
    hit->mNormal = normal;
    hit->mObject = body;
    return true;
}

// Fixture for the cameras over the recorded boxes. It swaps the global cast hook for BoxCast and
// drives one main view, whose manager and record the tests read and write directly.
class BoomCameraTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        Cameras().LoadText("", "test");
        mView = new cRenderView(cRenderView::MAIN_VIEW, false);
        // Remembered before it is replaced, so that TearDown can hand the hook back to tests that
        // run later.
        mSavedCast = gCameraWorldCast;
        gCameraWorldCast = BoxCast;
        gBoxes.clear();
        gCasts = 0;
        // This request and the vehicle camera's pitch step are shared by all cameras, so a value
        // left by an earlier test would change the damping seen in this one.
        gCameraBoomSnapRequest = false;
        cVehicleCam::ResetAutoPitchStep();
        // A tenth of a second per frame; a test that needs another step sets its own.
        mScene.SetFrameTime(0.1f);
        // The director's minigame mode: a mode in which the stick turns the manager's camera.
        mScene.GetCameraDirector()->SetMode(cCameraDirector::MODE_MINIGAME);
    }
    void TearDown() override {
        // The hook is restored and the view deleted before the base class tears down; mScene is a
        // member, so it outlives the view.
        gCameraWorldCast = mSavedCast;
        gBoxes.clear();
        gCameraBoomSnapRequest = false;
        delete mView;
        CameraTest::TearDown();
    }
    cCameraManager& Manager() { return *mView->GetCameraManager(); }
    cCameraRecord& Record() { return mView->GetCamera(); }
    cPlayerActor* Player() { return mScene.GetActorManager()->GetPlayer(mScene.GetLocalUserPlayer()); }
    template <typename T>
    T* Load(const char* text) {
        EXPECT_TRUE(Cameras().LoadText(text, "test"));
        const char* name = std::strchr(text, ' ') + 1;
        std::string word(name, std::strcspn(name, "\n "));
        return static_cast<T*>(Cameras().FindCamera(word.c_str()));
    }
    // A boom camera with no damping of its own or of its boom, pivoting at the origin.
    cOverShoulderCam* Boom() {
        cOverShoulderCam* camera = Load<cOverShoulderCam>(
            "cOverShoulderCam Boom\n{\n  PoleLength = 4\n  BoomRotationDamp = 1\n  BoomLengthDamp = 1\n}\n");
        // With the pivot at the origin, the length of an eye position is the boom length, and the
        // boxes can be placed in boom coordinates.
        Manager().SetTargetPosition(COORD3(0.0f, 0.0f, 0.0f));
        // Clears the eased boom and the camera-changed mark, so that no earlier state takes part
        // in the next adjustment.
        Record().mBoom = cOrbit{};
        Record().mCameraChanged = false;
        return camera;
    }

    tScene mScene;
    cRenderView* mView = nullptr;
    tCameraWorldCast mSavedCast = nullptr;
};

// ---- The dampings ----

TEST_F(BoomCameraTest, TheLookDampingTurnsTheShortWayAndDropsRoll) {
    const struct {
        float mFromHeading, mToHeading, mDamping, mExpected;
    } cases[] = {
        {3.1f, -3.1f, 1.0f, -3.1f},                     // across pi: lands, the short way
        {3.1f, -3.1f, 0.5f, 3.1f + 0.0831853f * 0.5f},  // half of the short way, not -3.1
        {0.2f, 1.2f, 0.25f, 0.45f},
        {0.2f, 1.2f, 0.0f, 0.2f},
    };
    // From 3.1 to -3.1 the plain difference is -6.2, but across pi it is 2 * pi - 6.2 = 0.0831853.
    // Half damping must therefore give about 3.1416, not 0.
    for (const auto& c : cases) {
        cCameraRecord record;
        COORD3 up;
        HeadingPitchToVectors(0.0f, c.mFromHeading, record.mLook, up);
        COORD3 look;
        HeadingPitchToVectors(0.0f, c.mToHeading, look, up);
        up = COORD3(0.3f, 0.9f, 0.1f);  // a rolled up vector
        // The look and up vectors go in as the wanted orientation and come out damped; the record
        // supplies the previous look.
        DampCameraOrientation(record, look, up, c.mDamping);
        float pitch, heading, roll;
        VectorToHeadingPitch(look.x, look.y, look.z, pitch, heading, roll);
        // Compared as an angle difference, because 3.18 and -3.10 are the same heading and would
        // fail a plain comparison.
        EXPECT_NEAR(AngleDifference(heading, c.mExpected), 0.0f, 1e-4f) << c.mFromHeading << " " << c.mDamping;
        COORD3 unrolledLook, unrolledUp;
        // Rebuilding the up vector from pitch and heading alone gives the one without roll. The
        // damped up vector must match it although a rolled one went in.
        HeadingPitchToVectors(pitch, heading, unrolledLook, unrolledUp);
        ExpectNear(up, unrolledUp, 1e-5f, "no roll");
    }
    cCameraRecord record;
    record.mPosition = COORD3(1.0f, 1.0f, 1.0f);
    COORD3 eye(3.0f, 5.0f, 1.0f);
    // The eye moves a quarter of the way from the record's position: x from 1 to 3 gives 1.5, y
    // from 1 to 5 gives 2.
    DampCameraPosition(record, eye, 0.25f);
    ExpectNear(eye, COORD3(1.5f, 2.0f, 1.0f), 1e-6f, "position");
}

// ---- The boom family ----

TEST_F(BoomCameraTest, TheOverShoulderCameraSitsOnTheBoomEndAndLooksAtTheOffsetTarget) {
    // The two pole lengths differ so that the test can tell which was used, and the dampings of 1
    // let the camera arrive within a single update.
    cOverShoulderCam* camera = Load<cOverShoulderCam>(
        "cOverShoulderCam Shoulder\n{\n  PoleLength = 2\n  PoleLengthTowardsCam = 3\n  TargetOffsetY = 0.5\n"
        "  PosDamp = 1\n  TargetDamp = 1\n  BoomLengthDamp = 1\n}\n");
    // An empty body leaves the built-in values in place, which the checks below pin down.
    const cOverShoulderCam* defaults = Load<cOverShoulderCam>("cOverShoulderCam Defaults\n{\n}\n");
    ASSERT_TRUE(camera && defaults);
    EXPECT_FLOAT_EQ(defaults->mPoleLength, 15.24f);
    EXPECT_FLOAT_EQ(defaults->mPoleLengthTowardsCam, 18.288f);
    EXPECT_FLOAT_EQ(defaults->mFOV, 45.0f);
    EXPECT_FLOAT_EQ(defaults->mMinUserPitch, -15.0f);
    EXPECT_FLOAT_EQ(defaults->mMaxUserPitch, 30.0f);
    Manager().SetHeadingPitch(0.4f, 0.2f);
    Manager().SetCamera("Shoulder", true, 1, 0, tCameraBlend{});
    Manager().Update(&mScene, 0.0f);
    const COORD3 pivot = Manager().GetTargetPosition();
    // The expected length is 3, not 2, because the player faces the camera and
    // PoleLengthTowardsCam applies.
    ExpectNear(Record().mPosition, OrbitToPosition(pivot, 3.0f, 0.4f, 0.2f), 1e-4f, "boom end");
    // The camera looks at a point 0.5 above the pivot, while the boom itself is still measured
    // from the pivot.
    COORD3 toTarget = pivot + COORD3(0.0f, 0.5f, 0.0f) - Record().mPosition;
    toTarget.Normalize();
    ExpectNear(Record().mLook, toTarget, 1e-4f, "looks at the target");
    // The fresh player stands facing the camera: the boom towards the camera is taken.
    ASSERT_TRUE(Manager().DoesPlayerFaceCamera());
    EXPECT_FLOAT_EQ(Manager().mBoomLength, 3.0f);
    EXPECT_NEAR(Manager().mMaxPitch, 30.0f * DEG, 1e-6f);
    // The base heading is behind the player: its facing plus pi, wrapped.
    Player()->SetHeading(2.5f);
    camera->UpdateDefaultHeading(&mScene, &Manager(), Record());
    EXPECT_NEAR(Manager().GetBaseHeading(), 2.5f + PI_F - 2.0f * PI_F, 1e-5f);
    EXPECT_FLOAT_EQ(Manager().GetBasePitch(), 0.0f);
}

TEST_F(BoomCameraTest, TheStationarySwitchKeepsTheEyeAndSnapsTheBoom) {
    cOverShoulderCam* camera = Boom();
    gConfig.enable_stationary_cam = 1;
    COORD3 eye(7.0f, 8.0f, 9.0f);
    // With the stationary switch on, the eye passed in must come back untouched, hence the
    // tolerance of zero.
    camera->ComputePosition(&mScene, &Manager(), Record(), eye);
    ExpectNear(eye, COORD3(7.0f, 8.0f, 9.0f), 0.0f, "kept");
    // Both flags are raised so that the next DampBoom copies the boom outright and does not ease
    // from a boom that no longer matches the eye.
    EXPECT_EQ(Record().mFlags, cCameraRecord::FLAG_SNAP_BOOM_ANGLES | cCameraRecord::FLAG_SNAP_BOOM_LENGTH);
}

// The fraction is engine speed over maximum speed, held to 0..1. For a pole of 10, the length is
// 10 - 4 * f * f and the damping 1 - 0.7 * f: at 40 of 80, f is 0.5, the length 9 and the rate
// 0.65.
TEST_F(BoomCameraTest, TheVehicleCameraScalesLengthBySquaredFractionAndRateByFraction) {
    cVehicleCam* camera = Load<cVehicleCam>("cVehicleCam Car\n{\n  PoleLength = 10\n}\n");
    ASSERT_NE(camera, nullptr);
    const struct {
        float mMaxSpeed, mEngine, mFraction, mLength, mRate;
    } cases[] = {
        {1.0f, 0.0f, 0.0f, 10.0f, 1.0f},
        {80.0f, 40.0f, 0.5f, 9.0f, 0.65f},  // a quarter of the length, half of the rate
        {80.0f, 200.0f, 1.0f, 6.0f, 0.3f},  // clamped
        {80.0f, -5.0f, 0.0f, 10.0f, 1.0f},
        {0.0f, 40.0f, 0.0f, 10.0f, 1.0f},  // a divisor of zero gives no speed
        {-3.0f, 40.0f, 0.0f, 10.0f, 1.0f},
    };
    for (const auto& c : cases) {
        // Written straight into the camera, so that one loaded definition serves all rows,
        // including divisors the speed fraction must reject.
        camera->mMaxSpeedForCalcs = c.mMaxSpeed;
        const float f = camera->SpeedFraction(c.mEngine);
        EXPECT_FLOAT_EQ(f, c.mFraction) << c.mMaxSpeed << " " << c.mEngine;
        EXPECT_FLOAT_EQ(camera->BoomLengthAt(f), c.mLength);
        EXPECT_FLOAT_EQ(camera->RotationDampingAt(f), c.mRate);
    }
}

TEST_F(BoomCameraTest, TheRollableCameraEasesItsFieldOfViewAndMovesToANonPropHit) {
    cRollableCam* camera = Load<cRollableCam>("cRollableCam Roll\n{\n  TargetDamp = 1\n}\n");
    ASSERT_NE(camera, nullptr);
    Record().SetFieldOfView(40.0f);
    Record().mZoom = 10.0f;  // effective 50
    COORD3 look(0.0f, 0.0f, 1.0f), up(0.0f, 1.0f, 0.0f);
    float fieldOfView = 100.0f;
    camera->DampOrientation(Record(), look, up, fieldOfView);
    // The view starts at 40 + 10 = 50 and is asked for 100, yet moves only to 51. TargetDamp is 1
    // here, so the field of view does not follow that damping, or it would have landed at once.
    EXPECT_FLOAT_EQ(fieldOfView, 51.0f);
    // A wall between the offset target and the eye: the eye moves onto it; no damping is skipped.
    Manager().SetTargetPosition(COORD3(0.0f, 0.0f, 0.0f));
    gBoxes = {{{-5.0f, -5.0f, 2.0f}, {5.0f, 5.0f, 2.5f}}};
    COORD3 eye(0.0f, 0.0f, 4.0f);
    EXPECT_FALSE(camera->AdjustPosition(&mScene, &Manager(), Record(), eye));
    // The eye stops on the near face of the wall at z 2, without the clearance that the
    // over-shoulder boom keeps.
    EXPECT_NEAR(eye.z, 2.0f, 1e-5f);
}

// A player inside a ball far from where he climbed in: the rolling-ball camera stands on its boom from
// the ball, within its tuned pole length, not beside the rider's own place; whether the ball holds him
// already or only the attach event put him in it.
TEST_F(BoomCameraTest, TheRollableCameraStandsOnItsBoomFromTheBallItsPlayerRides) {
    ASSERT_NE(Load<cRollableCam>("cRollableCam Ball\n{\n  PoleLength = 6\n  PoleLengthTowardsCam = 6\n"
                                 "  PosDamp = 0.5\n  TargetDamp = 0.5\n}\n"),
              nullptr);
    cEnvironmentManager environment(&mScene);
    tDynamicPropParams params;
    params.mName = "Ball";
    cDynamicProp* ball = environment.CreateDynamicProp(params);
    ASSERT_NE(ball, nullptr);
    // About 165 units from the player's own place at the origin, so a boom hung from the rider
    // would miss the limit of 6 by far.
    const COORD3 rolled(160.0f, 1.0f, 40.0f);
    ball->SetPosition(rolled);
    Player()->SetPosition(COORD3(0.0f, 0.0f, 0.0f));
    cHumanStatusInfo& status = Player()->GetStatusInfo();
    // The two handles are tried one at a time, each cleared at the end of its pass, so each must
    // lead to the ball on its own.
    for (tPropHandle* held : {&status.mAttachedRollable, &status.mEvents.mMobileProp}) {
        *held = tPropHandle::Of(ball);
        Manager().SetCamera("Ball", true, 1, 0, tCameraBlend{});
        // With a damping of 0.5, twenty frames shrink even a starting error of 165 to about
        // 0.00016, well inside the tolerance below.
        for (int32_t frame = 0; frame < 20; ++frame) Manager().Update(&mScene, 0.1f);
        EXPECT_LE((Record().mPosition - rolled).Length(), 6.0f + 1e-3f) << (held == &status.mAttachedRollable);
        held->Clear();
        // Puts the eye back at the origin, so the second pass cannot succeed merely by standing
        // where the first one ended.
        Record().mPosition = COORD3(0.0f, 0.0f, 0.0f);
    }
}

TEST_F(BoomCameraTest, TheAnimViewCameraFliesAlongItsBoomUndamped) {
    cAnimViewCam* camera = Load<cAnimViewCam>("cAnimViewCam Viewer\n{\n}\n");
    ASSERT_NE(camera, nullptr);
    Manager().SetHeadingPitch(PI_F / 2.0f, 0.0f);
    COORD3 eye(1.0f, 2.0f, 3.0f);
    // The eye passed in serves as the pivot: the camera flies on from where it stood by the view
    // distance, and the old position becomes the manager's target.
    camera->ComputePosition(&mScene, &Manager(), Record(), eye);
    ExpectNear(eye, COORD3(1.0f + Manager().GetAnimViewDistance(), 2.0f, 3.0f), 1e-4f, "along +x");
    ExpectNear(Manager().GetTargetPosition(), COORD3(1.0f, 2.0f, 3.0f), 0.0f, "pivots where it stood");
}

// ---- The boom collision ----

TEST_F(BoomCameraTest, AClearBoomStaysExceptForTheSidePush) {
    cOverShoulderCam* camera = Boom();
    // The boom runs along +z from the origin to (0, 0, 4); the inset point is at z = 2.
    const struct {
        const char* mName;
        std::vector<tBox> mBoxes;
        float mExpectedX;
    } cases[] = {
        {"clear", {}, 0.0f},
        // A wall 0.1 to the inset point's side: the camera moves 0.1 away from it.
        {"wall on one side", {{{0.1f, -1.0f, 1.5f}, {0.5f, 1.0f, 3.0f}}}, -0.1f},
        {"wall on the other", {{{-0.5f, -1.0f, 1.5f}, {-0.05f, 1.0f, 3.0f}}}, 0.05f},
    };
    for (const auto& c : cases) {
        gBoxes = c.mBoxes;
        // Each row starts from a cleared boom, so the sideways push of one wall does not carry
        // over to the next.
        Record().mBoom = cOrbit{};
        COORD3 eye(0.0f, 0.0f, 4.0f);
        EXPECT_TRUE(camera->AdjustPosition(&mScene, &Manager(), Record(), eye)) << c.mName;
        // The boom's end (with the clearance) moves sideways by the wall's distance from the inset, and
        // the boom gives the clearance back.
        const COORD3 end(c.mExpectedX, 0.0f, 4.0f + CLEARANCE);
        // Scaling by (length - clearance) / length shortens the boom along its own direction. With
        // no push the end at 4 + CLEARANCE comes back to exactly 4.
        ExpectNear(eye, end * ((end.Length() - CLEARANCE) / end.Length()), 1e-4f, c.mName);
        // A sideways push is not a swing, so no snap flag may be raised.
        EXPECT_EQ(Record().mFlags, 0u) << c.mName;
    }
}

TEST_F(BoomCameraTest, ABlockedBoomSwingsUnlessTheStickTurnedItThenPullsInToNoLessThanTheMinimum) {
    cOverShoulderCam* camera = Boom();
    // A wall across the boom at z 2 to 2.5, wide enough that no swing clears it.
    const struct {
        const char* mName;
        // The walls face the boom at z 2 or 0.3. The expected pull-in is the near face less the
        // clearance, with MIN_BOOM_LENGTH as the floor when the wall is too close.
        tBox mWall;
        bool mStick;
        float mExpectedLength;
        bool mSwings;
    } cases[] = {
        {"stick: pull in", {{-0.2f, -1.0f, 2.0f}, {0.2f, 1.0f, 2.5f}}, true, 2.0f - CLEARANCE, false},
        {"no stick: swings past a narrow post", {{-0.2f, -1.0f, 2.0f}, {0.2f, 1.0f, 2.5f}}, false, 4.0f, true},
        {"no stick, wide wall: pull in",
         {{-50.0f, -50.0f, 2.0f}, {50.0f, 50.0f, 2.5f}},
         false,
         2.0f - CLEARANCE,
         false},
        {"close wall: the minimum", {{-50.0f, -50.0f, 0.3f}, {50.0f, 50.0f, 0.5f}}, true, MIN_BOOM_LENGTH, false},
    };
    for (const auto& c : cases) {
        gBoxes = {c.mWall};
        // The analog table is global, so a stick value from the previous row would otherwise still
        // count as a turn.
        gAnalog.clear();
        if (c.mStick) gAnalog[COMMAND_USER_CAM_LEFTRIGHT] = 1.0f;
        // This is what sets the user-rotated state from the stick; AdjustPosition then refuses to
        // swing against the player's own turn.
        Manager().ApplyUserInput(&mScene);
        ASSERT_EQ(Manager().IsUserRotated(), c.mStick) << c.mName;
        // Must come after ApplyUserInput, which may have turned the heading. Starting at exactly 0
        // lets the last check take a non-zero heading as proof of a swing.
        Manager().SetHeadingPitch(0.0f, 0.0f);
        Manager().SetBaseHeadingPitch(0.0f, 0.0f);
        Record().mBoom = cOrbit{};
        COORD3 eye(0.0f, 0.0f, 4.0f);
        camera->AdjustPosition(&mScene, &Manager(), Record(), eye);
        EXPECT_NEAR(eye.Length(), c.mExpectedLength, 1e-3f) << c.mName;
        EXPECT_EQ(Manager().GetHeading() != 0.0f, c.mSwings) << c.mName;
    }
}

TEST_F(BoomCameraTest, TheClearAngleSearchKeepsTheStartWhenEveryAngleIsBlocked) {
    Manager().SetTargetPosition(COORD3(0.0f, 0.0f, 0.0f));
    // The box holds the whole boom, so each cast starts inside it and hits at fraction 0 whatever
    // the angle.
    gBoxes = {{{-50.0f, -50.0f, -50.0f}, {50.0f, 50.0f, 50.0f}}};
    cOrbit boom;
    boom.mDistance = 4.0f;
    boom.mHeading = 0.3f;
    float angle = boom.mHeading;
    gCasts = 0;
    EXPECT_FLOAT_EQ(FindClearBoomAngle(&mScene, HEADING_HALVINGS, HEADING_FIRST_STEP, boom, angle), 0.3f);
    // One cast per halving: the search is bounded even when nothing is clear.
    EXPECT_EQ(gCasts, HEADING_HALVINGS);
    // A failed swing returns false and must leave the flags alone, so that the caller can fall
    // back to shortening the boom.
    EXPECT_FALSE(SwingBoomHeading(&mScene, Record(), &Manager(), boom));
    EXPECT_FALSE(SwingBoomPitch(&mScene, Record(), &Manager(), boom));
    EXPECT_EQ(Record().mFlags, 0u);
    // A post only at the start: the smallest clear turn towards the base heading, the snap flag set.
    gBoxes = {{{-0.2f, -1.0f, 2.0f}, {0.2f, 1.0f, 2.5f}}};
    boom.mHeading = 0.0f;
    // The post is symmetrical about the boom, so both sides clear it equally soon. The base
    // heading of -1 decides for the negative side.
    Manager().SetBaseHeadingPitch(-1.0f, 0.0f);
    ASSERT_TRUE(SwingBoomHeading(&mScene, Record(), &Manager(), boom));
    EXPECT_LT(boom.mHeading, 0.0f) << "towards the base heading";
    // The post's near edge is 0.2 aside at a distance of 2, so a ray from the origin clears it at
    // about atan(0.1), or 0.1 radians. The bound checks that the search stays near the smallest
    // turn and does not jump far.
    EXPECT_GT(boom.mHeading, -2.0f * HEADING_FIRST_STEP);
    // The manager's heading must follow the swing, or the next frame would build the boom from the
    // blocked angle again.
    EXPECT_FLOAT_EQ(Manager().GetHeading(), boom.mHeading);
    EXPECT_EQ(Record().mFlags, cCameraRecord::FLAG_SNAP_BOOM_ANGLES);
}

TEST_F(BoomCameraTest, TheBoomDampingCopiesOnFlagsOrTheSnapRequestAndClearsThem) {
    cOverShoulderCam* camera = Boom();
    const struct {
        const char* mName;
        float mRotation, mLength;
        uint32_t mFlags;
        bool mSnap;
        float mHeading, mDistance;
    } cases[] = {
        {"both 1", 1.0f, 1.0f, 0u, false, 1.0f, 6.0f},
        {"halves", 0.5f, 0.5f, 0u, false, 0.5f, 4.0f},
        {"angle flag", 0.5f, 0.5f, cCameraRecord::FLAG_SNAP_BOOM_ANGLES, false, 1.0f, 4.0f},
        {"length flag", 0.5f, 0.5f, cCameraRecord::FLAG_SNAP_BOOM_LENGTH, false, 0.5f, 6.0f},
        {"snap request", 0.0f, 0.0f, 0u, true, 1.0f, 6.0f},
        {"frozen", 0.0f, 0.0f, 0u, false, 0.0f, 2.0f},
    };
    // The boom runs from heading 0 and distance 2 towards 1 and 6, so half damping gives 0.5 and
    // 4, while a flag or the request gives the full target for its part.
    for (const auto& c : cases) {
        camera->mBoomRotationDamp = c.mRotation;
        camera->mBoomLengthDamp = c.mLength;
        Record().mBoom.mHeading = 0.0f;
        Record().mBoom.mDistance = 2.0f;
        Record().mBoomTarget.mHeading = 1.0f;
        Record().mBoomTarget.mDistance = 6.0f;
        Record().mBoomTarget.mCentre = COORD3(1.0f, 2.0f, 3.0f);
        Record().mFlags = c.mFlags;
        // The request outranks the dampings: with both at 0 the boom still lands on its target.
        gCameraBoomSnapRequest = c.mSnap;
        DampBoom(&mScene, *camera, Record());
        EXPECT_NEAR(Record().mBoom.mHeading, c.mHeading, 1e-6f) << c.mName;
        EXPECT_NEAR(Record().mBoom.mDistance, c.mDistance, 1e-6f) << c.mName;
        // The centre is copied in all rows, even the frozen one; only the angles and the distance
        // are eased.
        ExpectNear(Record().mBoom.mCentre, COORD3(1.0f, 2.0f, 3.0f), 0.0f, c.mName);
        // The flags hold for one step. Left standing, they would switch the damping off for good.
        EXPECT_EQ(Record().mFlags, 0u) << c.mName;
        EXPECT_FALSE(gCameraBoomSnapRequest) << c.mName << ": consumed";
    }
}

// The rows share a rate of 0.6 a second, so half a second moves the fade by 0.3: from 1 to 0.7 and
// from 0.3 back to 0.6. Steps that would pass the target stop on it, as 0.4 does at 0.3 and 0.9 at
// 1. The return value is the new fading flag, to be passed in on the next call.
TEST_F(BoomCameraTest, TheOneFadeStepMovesAtTheRateAndHoldsAFadeForOneReturn) {
    const struct {
        float mFade;
        bool mFading;
        float mTarget, mSeconds, mExpected;
        bool mExpectedFading;
    } cases[] = {
        {1.0f, false, 0.3f, 0.5f, 0.7f, true},  {0.4f, true, 0.3f, 0.5f, 0.3f, true},
        {0.3f, true, 1.0f, 0.5f, 0.3f, false},  // held: the first call back only clears the flag
        {0.3f, false, 1.0f, 0.5f, 0.6f, false}, {0.9f, false, 1.0f, 0.5f, 1.0f, false},
    };
    for (const auto& c : cases) {
        float fade = c.mFade;
        EXPECT_EQ(FadeActorTowards(fade, c.mFading, c.mTarget, c.mSeconds), c.mExpectedFading) << c.mFade;
        EXPECT_NEAR(fade, c.mExpected, 1e-6f) << c.mFade << " to " << c.mTarget;
    }
}

// The definitions hook is a plain function, so the test's manager reaches it through this pointer.
cPropDefManager* gDefinitions = nullptr;
const cPropDefManager* TestDefinitions(cSceneBase*) { return gDefinitions; }

TEST_F(BoomCameraTest, AStaticPropWhoseDefinitionCarriesTheFlagFadesInsteadOfMovingTheCamera) {
    auto definitions = std::make_unique<cPropDefManager>();
    gDefinitions = definitions.get();
    const tCameraPropDefinitions saved = gCameraPropDefinitions;
    gCameraPropDefinitions = TestDefinitions;
    // The props take the addresses of these transforms, so they are declared first and outlive the
    // props.
    tPropTransform faded, plain;
    cStaticProp fading(&mScene, &faded), solid(&mScene, &plain);
    // The two props differ in their definition flags: 0x20 is the one that FadeBlockingProp looks
    // for, 0x10 is not.
    const int32_t fadingId = definitions->Register(&fading, nullptr, 0x20, -1);
    const int32_t solidId = definitions->Register(&solid, nullptr, 0x10, -1);
    // A body counts as a prop only if its id resolves to the very object it names as its owner;
    // the last two bodies break that link in different ways.
    cPhysicsObject fadingBody(1, 0, 0), solidBody(1, 0, 0), strayBody(1, 0, 0), otherBody(1, 0, 0);
    fadingBody.mId = fadingId;
    fadingBody.mOwner = &fading;
    solidBody.mId = solidId;
    solidBody.mOwner = &solid;
    strayBody.mId = 12345;  // resolves to nothing
    strayBody.mOwner = &fading;
    otherBody.mId = fadingId;  // resolves to another object than its owner
    otherBody.mOwner = &solid;
    const struct {
        const char* mName;
        cPhysicsObject* mBody;
        bool mFades;
    } cases[] = {
        {"flag 0x20", &fadingBody, true},     {"no flag", &solidBody, false}, {"unknown id", &strayBody, false},
        {"another owner", &otherBody, false}, {"no body", nullptr, false},
    };
    mScene.SetFrameTime(0.5f);
    for (const auto& c : cases) {
        // Both props start opaque in each row, so any change in alpha comes from this row's call.
        fading.mFadeAlpha = solid.mFadeAlpha = 1.0f;
        tCameraHit hit;
        hit.mBody = c.mBody;
        EXPECT_EQ(FadeBlockingProp(&mScene, hit), c.mFades) << c.mName;
        EXPECT_NEAR(fading.mFadeAlpha, c.mFades ? 1.0f - 0.5f * gFadeRate : 1.0f, 1e-6f) << c.mName;
        EXPECT_FLOAT_EQ(solid.mFadeAlpha, 1.0f) << c.mName;
    }
    // Faded, the boom keeps its length; the prop's own step back to full opacity waits one frame.
    cOverShoulderCam* camera = Boom();
    // The same wide wall would pull a boom in to 2 - CLEARANCE if it were solid. It carries the
    // fading prop's body, so the eye must stay at 4.
    gBoxes = {{{-50.0f, -50.0f, 2.0f}, {50.0f, 50.0f, 2.5f}, &fadingBody}};
    // The turned stick rules out a swing, so an unchanged boom can only come from the fade.
    gAnalog[COMMAND_USER_CAM_LEFTRIGHT] = 1.0f;
    Manager().ApplyUserInput(&mScene);
    COORD3 eye(0.0f, 0.0f, 4.0f);
    camera->AdjustPosition(&mScene, &Manager(), Record(), eye);
    EXPECT_NEAR(eye.z, 4.0f, 1e-4f);
    // The held flag lands in the prop's transform and marks that the camera faded it this frame.
    EXPECT_NE(faded.mFlag & cProp::FLAG_FADE_HELD, 0u);
    const float held = fading.mFadeAlpha;
    // The first step towards opaque only uses up the hold and the second one raises the alpha.
    // Without the hold, the camera's fade and the prop's own recovery would pull against each
    // other in each frame.
    fading.FadeTowards(1.0f, 0.5f);
    EXPECT_FLOAT_EQ(fading.mFadeAlpha, held);
    fading.FadeTowards(1.0f, 0.5f);
    EXPECT_GT(fading.mFadeAlpha, held);
    // The hook goes back before the local definitions are destroyed, so it is never left pointing
    // at a dead manager.
    gCameraPropDefinitions = saved;
    gDefinitions = nullptr;
}

// ---- The fixed and placed cameras ----

TEST_F(BoomCameraTest, AStandardCameraWithoutDampingsNeverMovesOrTurns) {
    // No damping is given, and the default leaves the view where it is, however often the camera
    // is evaluated.
    cStandardCam* camera = Load<cStandardCam>("cStandardCam Still\n{\n  PosX = 5\n  Heading = 90\n}\n");
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetCameraTypeId(), 2);
    Record().mPosition = COORD3(1.0f, 1.0f, 1.0f);
    Record().mLook = COORD3(0.0f, 0.0f, 1.0f);
    for (int32_t i = 0; i < 3; ++i) camera->Evaluate(&mScene, &Manager(), Record(), false);
    ExpectNear(Record().mPosition, COORD3(1.0f, 1.0f, 1.0f), 0.0f, "stays");
    ExpectNear(Record().mLook, COORD3(0.0f, 0.0f, 1.0f), 1e-6f, "does not turn");
    // A snap lands on the definition's pose.
    camera->Evaluate(&mScene, &Manager(), Record(), true);
    // The last argument of Evaluate asks for a snap, which bypasses the dampings: the eye lands on
    // PosX 5, and a heading of 90 degrees looks along +x.
    ExpectNear(Record().mPosition, COORD3(5.0f, 0.0f, 0.0f), 0.0f, "snapped");
    ExpectNear(Record().mLook, COORD3(1.0f, 0.0f, 0.0f), 1e-6f, "heading 90");
}

TEST_F(BoomCameraTest, ThePoleAxisAnimatedAndHatTrickCamerasPlaceTheView) {
    // The pole pitch is in radians, unlike the standard camera's heading in degrees: 1.5708 is a
    // quarter turn, which puts the eye 2 straight above (1, 0, 0).
    cStandardPoleCam* pole = Load<cStandardPoleCam>(
        "cStandardPoleCam Pole\n{\n  PosX = 1\n  PoleLength = 2\n  PolePitch = 1.5708\n  TargetX = 1\n  TargetZ = "
        "1\n}\n");
    ASSERT_NE(pole, nullptr);
    EXPECT_EQ(pole->GetCameraTypeId(), 3);
    pole->Evaluate(&mScene, &Manager(), Record(), false);
    ExpectNear(Record().mPosition, COORD3(1.0f, 2.0f, 0.0f), 1e-4f, "straight above the centre");
    COORD3 toTarget = COORD3(1.0f, 0.0f, 1.0f) - Record().mPosition;
    toTarget.Normalize();
    ExpectNear(Record().mLook, toTarget, 1e-4f, "at the target, undamped");

    cAxisCam* axis = Load<cAxisCam>("cAxisCam Axis\n{\n  XAxis = 1\n}\n");
    cAxisCam* none = Load<cAxisCam>("cAxisCam NoAxis\n{\n}\n");
    cAnimatedCam* animated = Load<cAnimatedCam>("cAnimatedCam Track\n{\n}\n");
    // Its position and damping would carry the eye to x 9 if it were placed like a standard
    // camera; the loop below checks that evaluating it leaves the view alone.
    cMiniGameHatTrickCam* hat =
        Load<cMiniGameHatTrickCam>("cMiniGameHatTrickCam Hat\n{\n  PosX = 9\n  PosDamp = 1\n}\n");
    ASSERT_TRUE(axis && none && animated && hat);
    EXPECT_FLOAT_EQ(hat->mCameraHeight, 3.0f);
    EXPECT_FALSE(hat->AllowsUserRotation());
    Record().mPosition = COORD3(4.0f, 5.0f, 6.0f);
    Record().mLook = COORD3(0.0f, 0.0f, 1.0f);
    Record().mUp = COORD3(0.0f, 1.0f, 0.0f);
    Record().SetFieldOfView(70.0f);
    axis->Evaluate(&mScene, &Manager(), Record(), false);
    ExpectNear(Record().mLook, COORD3(1.0f, 0.0f, 0.0f), 0.0f, "axis look");
    ExpectNear(Record().mUp, COORD3(0.0f, 1.0f, 0.0f), 0.0f, "axis up");
    EXPECT_FLOAT_EQ(Record().mFieldOfView, 45.0f);
    ExpectNear(Record().mPosition, COORD3(4.0f, 5.0f, 6.0f), 0.0f, "the axis camera leaves the eye");
    // Set away from 45 again, so that the check after the loop proves that a camera in the loop
    // wrote the value.
    Record().SetFieldOfView(70.0f);
    for (cBaseCam* camera :
         {static_cast<cBaseCam*>(none), static_cast<cBaseCam*>(animated), static_cast<cBaseCam*>(hat)}) {
        camera->Evaluate(&mScene, &Manager(), Record(), false);
        ExpectNear(Record().mPosition, COORD3(4.0f, 5.0f, 6.0f), 0.0f, camera->GetName());
        // The look along +x is the one the axis camera left; none of the three cameras may turn
        // it.
        ExpectNear(Record().mLook, COORD3(1.0f, 0.0f, 0.0f), 1e-6f, camera->GetName());
    }
    EXPECT_FLOAT_EQ(Record().mFieldOfView, 45.0f) << "the unset axis camera still gives its field of view";
}

TEST_F(BoomCameraTest, SameTypeBlendsMixPropertiesTheShortWayAndOtherTypesAreNotBlended) {
    cStandardCam* a = Load<cStandardCam>(
        "cStandardCam A\n{\n  PosX = 0\n  Heading = 350\n  Roll = 350\n  TargetX = 0\n  FOV = 40\n  PosDamp = 1\n  "
        "TargetDamp = 1\n}\n");
    cStandardCam* b = Load<cStandardCam>(
        "cStandardCam B\n{\n  PosX = 10\n  Heading = 10\n  Roll = 20\n  TargetX = 4\n  FOV = 60\n  PosDamp = 1\n  "
        "TargetDamp = 1\n}\n");
    ASSERT_TRUE(a && b);
    cStandardCam blended;
    // Halfway by the short way: heading 350 to 10 is +20 and gives 360, roll 350 to 20 is +30 and
    // gives 365. The results are not wrapped back into 0..360.
    blended.Blend(*a, *b, 0.5f);
    EXPECT_FLOAT_EQ(blended.mPos.x, 5.0f);
    EXPECT_FLOAT_EQ(blended.mTarget.x, 2.0f);
    EXPECT_FLOAT_EQ(blended.mFOV, 50.0f);
    EXPECT_NEAR(std::fmod(blended.mHeading + 360.0f, 360.0f), 0.0f, 1e-3f) << "350 to 10 through 0";
    EXPECT_NEAR(blended.mRoll, 365.0f, 1e-3f);
    // Blending inside the evaluation must give the same mix: x 5, and a heading of a full turn
    // that looks along +z.
    b->EvaluateFrom(&mScene, &Manager(), Record(), a, 0.5f, true);
    EXPECT_NEAR(Record().mPosition.x, 5.0f, 1e-5f);
    EXPECT_NEAR(Record().mLook.z, 1.0f, 1e-5f);

    cStandardPoleCam* p = Load<cStandardPoleCam>("cStandardPoleCam P\n{\n  PoleHeading = 3.0\n  PoleLength = 2\n}\n");
    cStandardPoleCam* q = Load<cStandardPoleCam>("cStandardPoleCam Q\n{\n  PoleHeading = -3.0\n  PoleLength = 4\n}\n");
    ASSERT_TRUE(p && q);
    cStandardPoleCam pole;
    pole.Blend(*p, *q, 0.5f);
    EXPECT_FLOAT_EQ(pole.mPoleLength, 3.0f);
    // From 3 to -3 the short way is 0.2832, and half of it reaches pi. Wrapping may give either
    // sign there, so the magnitude is compared.
    EXPECT_NEAR(std::fabs(WrapAngle(pole.mPoleHeading)), PI_F, 1e-4f) << "3 to -3 through pi";
    // A standard camera from a pole camera: no blend of its own; the view stays as it was.
    Record().mPosition = COORD3(7.0f, 7.0f, 7.0f);
    // The snap is requested here too, yet the view stays put, because the two cameras report
    // different type ids.
    b->EvaluateFrom(&mScene, &Manager(), Record(), p, 0.5f, true);
    ExpectNear(Record().mPosition, COORD3(7.0f, 7.0f, 7.0f), 0.0f, "types 2 and 3");
}

TEST_F(BoomCameraTest, TheTigerRescueCameraZeroesThePlayersPoseOffsetsByItsExactName) {
    // One name is a letter longer and one a letter shorter, so a comparison by prefix in either
    // direction would fail a row.
    const struct {
        const char* mText;
        bool mZeroes;
    } cases[] = {
        {"cStandardCam RescueCam_Tiger\n{\n}\n", true},
        {"cStandardCam RescueCam_Tigers\n{\n}\n", false},
        {"cStandardCam RescueCam_Tige\n{\n}\n", false},
    };
    for (const auto& c : cases) {
        cStandardCam* camera = Load<cStandardCam>(c.mText);
        ASSERT_NE(camera, nullptr);
        // A non-zero offset that is not active makes both effects visible: zeroing must clear the
        // value and also switch the offset on.
        Player()->mPoseOffsetTarget = COORD3(1.0f, 0.0f, 0.0f);
        Player()->mPoseOffsetActive = false;
        COORD3 eye;
        // The pose offsets change as a side effect of computing the position, so no full
        // evaluation is needed.
        camera->ComputePosition(&mScene, &Manager(), Record(), eye);
        EXPECT_EQ(Player()->mPoseOffsetActive, c.mZeroes) << camera->GetName();
        EXPECT_EQ(Player()->mPoseOffsetTarget.x == 0.0f, c.mZeroes) << camera->GetName();
    }
}

// ---- The boom against a real world ----

bool RealCast(cSceneBase*, const COORD3& from, const COORD3& to, cRayCastHit* hit) {
    return WorldRayCast(nullptr, from, to, hit);
}

// Fixture that runs the same boom against real rigid bodies. The scene is held by pointer because
// it must be created after the physics library and deleted before it.
class BoomWorldTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        // Must come before the scene, whose constructor sets up the world inside this library.
        ASSERT_TRUE(CreateLibPhysics(0x1100000));
        mScene = new tScene;  // sets the physics world up
        ASSERT_TRUE(gLibPhysics->IsSetUp());
        Cameras().LoadText(
            "cOverShoulderCam Boom\n{\n  PoleLength = 4\n  BoomRotationDamp = 1\n  BoomLengthDamp = 1\n}\n", "test");
        mView = new cRenderView(cRenderView::MAIN_VIEW, false);
        mSavedCast = gCameraWorldCast;
        gCameraWorldCast = RealCast;
        mScene->GetCameraDirector()->SetMode(cCameraDirector::MODE_MINIGAME);
    }
    void TearDown() override {
        gCameraWorldCast = mSavedCast;
        delete mView;
        // Entities are released first, then the objects they refer to are deleted, then the
        // shapes; the scene and the library go last. Another order would leave the physics world
        // holding freed memory.
        for (cPhysicsObject* object : mObjects) gLibPhysics->ReleaseEntity(object, true);
        for (cPhysicsObject* object : mObjects) delete object;
        for (physics::cShape* shape : mShapes) physics::DestroyShape(shape);
        delete mScene;
        DestroyLibPhysics();
        // Object ids are handed out globally, so they are reset to keep later tests independent of
        // how many walls were made here.
        ResetPhysicsObjectIds();
        CameraTest::TearDown();
    }
    // Adds an immovable box given by its centre and half sizes: a centre at z 2.25 with half size
    // 0.25 has its near face at z 2. The fixture keeps the shape and the object until TearDown.
    void AddWall(const COORD3& centre, const COORD3& halfExtents) {
        mShapes.push_back(physics::CreateBoxShape({halfExtents.x, halfExtents.y, halfExtents.z}));
        auto* object = new cPhysicsObject(1, 0x288DF3E, 0);
        gLibPhysics->CreateRigidBody(mShapes.back(), centre, QUAT(), MOTION_FIXED, 0.0f, object, true, false);
        mObjects.push_back(object);
    }
    // Runs one collision step from a cleared boom and returns the corrected eye, leaving the
    // caller's position unchanged.
    COORD3 Adjust(const COORD3& pivot, const COORD3& computed) {
        auto* camera = static_cast<cOverShoulderCam*>(Cameras().FindCamera("Boom"));
        cCameraManager& manager = *mView->GetCameraManager();
        manager.SetTargetPosition(pivot);
        mView->GetCamera().mBoom = cOrbit{};
        COORD3 eye = computed;
        camera->AdjustPosition(mScene, &manager, mView->GetCamera(), eye);
        return eye;
    }
    tScene* mScene = nullptr;
    cRenderView* mView = nullptr;
    tCameraWorldCast mSavedCast = nullptr;
    std::vector<physics::cShape*> mShapes;
    std::vector<cPhysicsObject*> mObjects;
};

TEST_F(BoomWorldTest, ABoomThroughAWallPullsInAndASideWallPushesTheCameraAway) {
    gAnalog[COMMAND_USER_CAM_LEFTRIGHT] = 1.0f;  // the stick turns the camera this frame: no swing
    mView->GetCameraManager()->ApplyUserInput(mScene);
    ASSERT_TRUE(mView->GetCameraManager()->IsUserRotated());
    // A wall across the boom at z 2: pulled in to the clearance before it.
    AddWall(COORD3(0.0f, 1.0f, 2.25f), COORD3(3.0f, 3.0f, 0.25f));
    // The boom runs at height 1, through the middle of the wall, so only the pull-in acts and x
    // stays at 0.
    const COORD3 pulled = Adjust(COORD3(0.0f, 1.0f, 0.0f), COORD3(0.0f, 1.0f, 4.0f));
    EXPECT_NEAR(pulled.z, 2.0f - CLEARANCE, 1e-3f);
    EXPECT_NEAR(pulled.x, 0.0f, 1e-4f);
    // A wall 0.1 beside the inset point, to +x: the camera moves 0.1 away from it at the boom's end.
    AddWall(COORD3(10.35f, 1.0f, 2.5f), COORD3(0.25f, 1.0f, 1.0f));
    // Ten units along x, clear of the first wall, which ends at x 3. The second wall's near face
    // is at 10.35 - 0.25 = 10.1, so it stands 0.1 beside this boom.
    const COORD3 pivot(10.0f, 1.0f, 0.0f);
    const COORD3 pushed = Adjust(pivot, COORD3(10.0f, 1.0f, 4.0f));
    // Measured from the pivot: the end is pushed 0.1 to -x with the clearance still added, and the
    // next line takes the clearance off along the new direction.
    const COORD3 end = COORD3(-0.1f, 0.0f, 4.0f + CLEARANCE);
    const COORD3 expected = pivot + end * ((end.Length() - CLEARANCE) / end.Length());
    EXPECT_NEAR(pushed.x, expected.x, 2e-3f);
    EXPECT_NEAR(pushed.z, expected.z, 2e-3f);
    EXPECT_LT(pushed.x, 10.0f);
}

}  // namespace

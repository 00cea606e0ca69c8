// The weapon cameras: the weapon view's reticle offsets and aim request, the cannon's latched offsets,
// the attack camera about its subject, and the throw table's entries and lookup bounds.
#include <cmath>
#include <cstring>
#include <string>

#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/camera/camerabehaviorweapon.h"
#include "source/common/camera/cameralogicevaluator.h"
#include "source/common/camera/tests/cameratestsupport.h"
#include "source/common/core/actormanager.h"
#include "source/common/render/renderview.h"

using namespace cameratest;

namespace {

// Text definitions are loaded into the camera family, then each camera's ComputePosition and
// ComputeOrientation are called directly and compared with values worked out by hand. The scene's
// local player supplies position and heading, while the manager and record of the fixture's view
// carry the boom angles and the eye from one call to the next. The cannon offsets are static and
// outlive a camera, so the fixture resets them on both sides of a test. The throw table and
// PointAroundActor need no view and are checked from tables of cases.
constexpr float PI_F = 3.14159265f;
constexpr float DEG = PI_F / 180.0f;

class WeaponCameraTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        Cameras().LoadText("", "test");
        // The view supplies what Manager() and Record() return. It is made after the base SetUp
        // has created the camera factory and deleted before the base TearDown destroys it; keep
        // that nesting.
        mView = new cRenderView(cRenderView::MAIN_VIEW, false);
        cCannonCam::ResetLatch();
        mScene.SetFrameTime(0.1f);
    }
    void TearDown() override {
        // The latch is static, so offsets left here would be used by the next test that evaluates
        // a cannon camera.
        cCannonCam::ResetLatch();
        delete mView;
        CameraTest::TearDown();
    }
    cCameraManager& Manager() { return *mView->GetCameraManager(); }
    cCameraRecord& Record() { return mView->GetCamera(); }
    cPlayerActor* Player() { return mScene.GetActorManager()->GetPlayer(mScene.GetLocalUserPlayer()); }
    template <typename T>
    T* Load(const char* text) {
        // Loads the text, then finds the camera by the second word of its first line:
        // "cWeaponViewCam Aim\n{" gives "Aim". The text must hold a space before the name. The
        // cast is unchecked, so T has to be the class the text names.
        EXPECT_TRUE(Cameras().LoadText(text, "test"));
        const char* name = std::strchr(text, ' ') + 1;
        std::string word(name, std::strcspn(name, "\n "));
        return static_cast<T*>(Cameras().FindCamera(word.c_str()));
    }
    // The heading and pitch of a look.
    static void Angles(const COORD3& look, float& heading, float& pitch) {
        // The conversion also writes a roll, which the tests have no use for.
        float roll;
        VectorToHeadingPitch(look.x, look.y, look.z, pitch, heading, roll);
    }

    tScene mScene;
    cRenderView* mView = nullptr;
};

TEST_F(WeaponCameraTest, TheWeaponViewKeepsTheAimPointAtTheReticleOffsetAsFractionsOfTheFieldOfView) {
    const cWeaponViewCam* defaults = Load<cWeaponViewCam>("cWeaponViewCam Defaults\n{\n}\n");
    ASSERT_NE(defaults, nullptr);
    EXPECT_FLOAT_EQ(defaults->mPoleLength, 2.5f);
    EXPECT_FLOAT_EQ(defaults->mPitch, 2.4f);
    EXPECT_FLOAT_EQ(defaults->mHeading, -7.5f);
    EXPECT_FLOAT_EQ(defaults->mMinUserPitch, -10.0f);
    EXPECT_FLOAT_EQ(defaults->mMaxUserPitch, 35.0f);
    EXPECT_FLOAT_EQ(defaults->mFOV, cWeaponViewCam::DEFAULT_FOV);  // a definition without "FOV"
    // The offsets are fractions of the field of view passed in, not of the definition's. A pitch
    // of 0.1 at 50 degrees moves the look by 5 degrees, and a heading of -0.2 at 40 degrees moves
    // it by -8.
    const struct {
        float mReticlePitch, mReticleHeading, mFov;
    } cases[] = {{0.0f, 0.0f, 50.0f}, {0.1f, 0.0f, 50.0f}, {0.0f, -0.2f, 40.0f}, {0.05f, 0.05f, 60.0f}};
    for (const auto& c : cases) {
        cWeaponViewCam* camera = Load<cWeaponViewCam>("cWeaponViewCam Aim\n{\n  FOV = 30\n}\n");
        camera->mReticleScreenPitch = c.mReticlePitch;
        camera->mReticleScreenHeading = c.mReticleHeading;
        Record().mPosition = COORD3(0.0f, 0.0f, 0.0f);
        // No weapon manager in the bare scene: the aim point is the origin's, offset here to (3, 4, 4).
        camera->mTargetOffset = COORD3(3.0f, 4.0f, 4.0f);
        COORD3 look, up;
        // The value goes in as the current field of view, which scales the offsets, and comes out
        // as the 30 of the definition.
        float fov = c.mFov;
        camera->ComputeOrientation(&mScene, &Manager(), Record(), look, up, fov);
        float heading, pitch;
        Angles(look, heading, pitch);
        // From the origin, (3, 4, 4) lies 5 units away on the ground (3 and 4 along x and z) and 4
        // up, hence atan2(4, 5). The heading is measured from +z towards +x, hence atan2(3, 4).
        EXPECT_NEAR(pitch, std::atan2(4.0f, 5.0f) + c.mReticlePitch * c.mFov * DEG, 1e-4f) << c.mReticlePitch;
        EXPECT_NEAR(heading, std::atan2(3.0f, 4.0f) + c.mReticleHeading * c.mFov * DEG, 1e-4f) << c.mReticleHeading;
        EXPECT_FLOAT_EQ(fov, 30.0f);
    }
}

TEST_F(WeaponCameraTest, TheWeaponViewTurnsTheBoomBehindThePlayerAndAsksForTheWeaponAimAxes) {
    cWeaponViewCam* camera = Load<cWeaponViewCam>(
        "cWeaponViewCam Aim\n{\n  PoleLength = 2\n  PosHeadingOffset = 10\n  PosPitchOffset = -5\n}\n");
    ASSERT_NE(camera, nullptr);
    Player()->SetHeading(0.5f);
    // A heading of 2 that the camera must replace, and a pitch of 0.1, about 5.7 degrees, which
    // lies inside the default limits of -10 and 35 degrees and must survive.
    Manager().SetHeadingPitch(2.0f, 0.1f);
    COORD3 eye;
    camera->ComputePosition(&mScene, &Manager(), Record(), eye);
    // Behind a player heading of 0.5 is 0.5 + pi = 3.6416, which wraps to -2.6416.
    EXPECT_NEAR(Manager().GetHeading(), 0.5f + PI_F - 2.0f * PI_F, 1e-5f);
    EXPECT_FLOAT_EQ(Manager().GetPitch(), 0.1f);
    EXPECT_NEAR(Manager().mMaxPitch, 35.0f * DEG, 1e-6f);
    EXPECT_FLOAT_EQ(Manager().mBoomLength, 2.0f);
    // The definition's 10 and -5 degrees are added only for the eye: the boom end is placed at
    // heading -2.4671 and pitch 0.0127, while the manager keeps -2.6416 and 0.1.
    const COORD3 expected = OrbitToPosition(Manager().GetTargetPosition(), 2.0f,
                                            Manager().GetHeading() + 10.0f * DEG, 0.1f - 5.0f * DEG);
    ExpectNear(eye, expected, 1e-4f, "boom end");
    EXPECT_NEAR(Manager().GetBaseHeading(), 0.5f + PI_F - 2.0f * PI_F, 1e-5f);
}

TEST_F(WeaponCameraTest, AChangedWeaponViewRunsTheActiveCameraOnceIntoACopy) {
    cWeaponViewCam* camera = Load<cWeaponViewCam>("cWeaponViewCam Aim\n{\n}\n");
    tRecordingCam* active = AddCamera("Active");
    active->mEye = COORD3(9.0f, 9.0f, 9.0f);
    Manager().SetCamera("Active", true, 1, 0, tCameraBlend{});
    // One update through the manager comes first, so the count read next already includes the
    // active camera's own evaluation.
    Manager().Update(&mScene, 0.0f);
    const int32_t before = active->mEvaluations;
    // Only the pass with the flag set may evaluate the active camera, which is why the count rises
    // by one over both passes.
    for (const bool changed : {false, true}) {
        Record().mCameraChangedAgain = changed;
        Record().mPosition = COORD3(1.0f, 1.0f, 1.0f);
        COORD3 eye;
        camera->ComputePosition(&mScene, &Manager(), Record(), eye);
        // The active camera answers (9, 9, 9), so a run on the real record instead of a copy could
        // show up here. The tolerance is 0 because the position must not change at all.
        ExpectNear(Record().mPosition, COORD3(1.0f, 1.0f, 1.0f), 0.0f, "the copy is discarded");
        EXPECT_EQ(Record().mCameraChangedAgain, changed);
    }
    EXPECT_EQ(active->mEvaluations, before + 1);
}

TEST_F(WeaponCameraTest, EveryCannonCameraUsesTheOffsetsOfTheFirstEvaluated) {
    cCannonCam* first = Load<cCannonCam>(
        "cCannonCam First\n{\n  PosHeightOffset = 2\n  PosRightOffset = 1\n  DistanceFromPlayer = 3\n}\n");
    cCannonCam* second = Load<cCannonCam>(
        "cCannonCam Second\n{\n  PosHeightOffset = 9\n  PosRightOffset = 9\n  DistanceFromPlayer = 9\n}\n");
    ASSERT_TRUE(first && second);
    Player()->SetPosition(COORD3(5.0f, 0.0f, 5.0f));
    // The second camera's offsets are all 9, yet it has to give the same eye as the first, because
    // the latch set in the first pass still holds.
    for (cCannonCam* camera : {first, second}) {
        // Heading 0: the boom stands at +z of the player's facing plus pi, i.e. behind at -z.
        Player()->SetHeading(0.0f);
        // Both headings are set anew in each pass, since the checks below leave the player at 1
        // and the manager at a pitch of 0.2.
        Manager().SetHeadingPitch(0.0f, 0.0f);
        COORD3 eye;
        camera->ComputePosition(&mScene, &Manager(), Record(), eye);
        ASSERT_TRUE(cCannonCam::GetLatch().mLatched);
        const COORD3 dir(0.0f, 0.0f, 1.0f);  // camera to player
        // The cross product is (-1, 0, 0), so the eye is (5, 2, 5) - (0, 0, 3) + (-1, 0, 0) = (4,
        // 2, 2).
        const COORD3 expected =
            COORD3(5.0f, 2.0f, 5.0f) - dir * 3.0f + Cross(dir, COORD3(0.0f, 1.0f, 0.0f)) * 1.0f;
        ExpectNear(eye, expected, 1e-3f, camera->GetName());
        COORD3 look, up;
        float fov = 33.0f;
        Manager().SetHeadingPitch(Manager().GetHeading(), 0.2f);
        // The player turns after the eye was placed, which shows that the look's heading comes
        // from the player and not from the manager. The manager's pitch of 0.2 comes out negated,
        // as a look downwards.
        Player()->SetHeading(1.0f);
        camera->ComputeOrientation(&mScene, &Manager(), Record(), look, up, fov);
        float heading, pitch;
        Angles(look, heading, pitch);
        EXPECT_NEAR(heading, 1.0f, 1e-4f);
        EXPECT_NEAR(pitch, -0.2f, 1e-4f);
        EXPECT_FLOAT_EQ(fov, 33.0f);  // not written
    }
}

TEST_F(WeaponCameraTest, PointAroundActorTurnsTheForwardOffsetAboutUp) {
    // Second row: the forward offset (0, 0, 3) turned by a quarter is (3, 0, 0), so (1, 2, 2)
    // becomes (4, 2, 2). In the last row heading and angle add up to 3/2 pi, which puts the point
    // 2 units towards -x.
    const struct {
        float mHeading, mDistance, mHeight, mAngle;
        COORD3 mExpected;
    } cases[] = {
        {0.0f, 3.0f, 1.5f, 0.0f, {1.0f, 3.5f, 5.0f}},
        {0.0f, 3.0f, 0.0f, PI_F / 2.0f, {4.0f, 2.0f, 2.0f}},
        {PI_F / 2.0f, 2.0f, 1.0f, 0.0f, {3.0f, 3.0f, 2.0f}},
        {PI_F / 2.0f, 2.0f, 1.0f, PI_F, {-1.0f, 3.0f, 2.0f}},
    };
    cPlayerActor* actor = Player();
    actor->SetPosition(COORD3(1.0f, 2.0f, 2.0f));
    for (const auto& c : cases) {
        actor->SetHeading(c.mHeading);
        ExpectNear(PointAroundActor(*actor, c.mDistance, c.mHeight, c.mAngle), c.mExpected, 1e-4f, "point");
    }
}

TEST_F(WeaponCameraTest, TheAttackCameraFramesItsSubjectAndKeepsTheViewWithoutOne) {
    cWeaponAttackCam* camera = Load<cWeaponAttackCam>("cWeaponAttackCam Attack\n{\n}\n");
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->AsWeaponAttackCam(), camera);
    EXPECT_FLOAT_EQ(camera->mCameraRotationAroundPlayer, 1.7453f);
    EXPECT_FLOAT_EQ(camera->mTargetDistanceFromPlayer, 0.5f);
    cPlayerActor* actor = Player();
    actor->SetPosition(COORD3(0.0f, 0.0f, 0.0f));
    actor->SetHeading(0.0f);
    // The local player first, then index 99, which stands for a subject that has no actor.
    for (const int32_t subject : {mScene.GetLocalUserPlayer(), 99}) {
        Manager().mSubjectIndex = subject;
        // Set anew in each pass, so that values a camera leaves alone can be told from values it
        // writes.
        COORD3 eye(7.0f, 7.0f, 7.0f), look(0.0f, 0.0f, 1.0f), up(0.0f, 1.0f, 0.0f);
        float fov = 40.0f;
        camera->ComputePosition(&mScene, &Manager(), Record(), eye);
        // The look is expected to run from the eye just computed, so the record has to hold that
        // eye before the orientation is asked for.
        Record().mPosition = eye;
        camera->ComputeOrientation(&mScene, &Manager(), Record(), look, up, fov);
        if (subject == 99) {
            ExpectNear(eye, COORD3(7.0f, 7.0f, 7.0f), 0.0f, "no subject keeps the eye");
            ExpectNear(look, COORD3(0.0f, 0.0f, 1.0f), 0.0f, "no subject keeps the look");
            continue;
        }
        // The angle of 1.7453 is 100 degrees, which puts the eye near (2.95, 3, -0.52), to the
        // side and slightly behind. It looks at (0, 1.5, 0.5), half a unit in front of the player.
        ExpectNear(eye, PointAroundActor(*actor, 3.0f, 3.0f, 1.7453f), 1e-5f, "eye");
        COORD3 expected = PointAroundActor(*actor, 0.5f, 1.5f, 0.0f) - eye;
        expected.Normalize();
        ExpectNear(look, expected, 1e-5f, "look");
        EXPECT_NEAR(Dot(look, up), 0.0f, 1e-5f);
        EXPECT_GT(up.y, 0.0f);
        EXPECT_FLOAT_EQ(fov, 40.0f);
        COORD3 out;
        camera->GetCameraPosition(out, *actor);
        ExpectNear(out, eye, 0.0f, "the director's eye");
    }
}

TEST_F(WeaponCameraTest, TheThrowTableFillsItsSharedEntriesAndBoundsItsLookup) {
    const cWeaponThrowCamData* table = Load<cWeaponThrowCamData>(
        "cWeaponThrowCamData WeaponOverrideCam\n{\n  PositionOffset0 = \"1,2,3\"\n  FOV0 = 40\n"
        "  PositionOffset49 = \"4,5,6\"\n  FOVG01 = 50\n  PositionOffsetG02 = \"7,8,9\"\n  FOVG02 = 52\n  FOVG03 = 53\n}\n");
    ASSERT_NE(table, nullptr);
    // Entries 51 and 54 take the values of 50, and 55 those of 52. Entry 53 has its own field of
    // view and keeps a zero offset. Entry 49 is not filled from another, so its missing field of
    // view stays 0.
    const struct {
        int32_t mIndex;
        COORD3 mOffset;
        float mFov;
    } entries[] = {{0, {1, 2, 3}, 40}, {49, {4, 5, 6}, 0}, {50, {0, 0, 0}, 50}, {51, {0, 0, 0}, 50},
                   {52, {7, 8, 9}, 52}, {53, {0, 0, 0}, 53}, {54, {0, 0, 0}, 50}, {55, {7, 8, 9}, 52}};
    for (const auto& e : entries) {
        const cWeaponThrowCamData::tEntry* entry = table->GetEntry(e.mIndex);
        ASSERT_NE(entry, nullptr) << e.mIndex;
        ExpectNear(entry->mPositionOffset, e.mOffset, 1e-6f, "offset");
        EXPECT_FLOAT_EQ(entry->mFOV, e.mFov) << e.mIndex;
    }
    // The table has 56 entries, 0 to 55, and an index on either side gives null.
    EXPECT_EQ(table->GetEntry(56), nullptr);
    EXPECT_EQ(table->GetEntry(-1), nullptr);
    // A weapon that is not of the pickup kind maps class 0 to 5 onto entries 50 to 55. The other
    // cases use the pickup index, which without a weapon has to stay within 0 to 49. Anything else
    // gives -1, for which GetEntry returns null.
    const struct {
        bool mWeapon, mPickupKind;
        int32_t mClass, mPickup, mExpected;
    } lookups[] = {
        {true, false, 0, 7, 50}, {true, false, 5, 7, 55}, {true, false, 6, 7, -1},  {true, false, -1, 7, -1},
        {true, true, 2, 7, 7},   {false, false, 2, 0, 0}, {false, false, 2, 49, 49}, {false, false, 2, 50, -1},
    };
    for (const auto& l : lookups)
        EXPECT_EQ(cWeaponThrowCamData::EntryIndexFor(l.mWeapon, l.mPickupKind, l.mClass, l.mPickup), l.mExpected)
            << l.mClass << " " << l.mPickup;
}

}  // namespace

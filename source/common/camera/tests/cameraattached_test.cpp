// The attached and minigame cameras: the first-person eye and its turn, the poster's spots, the
// prop-relative and pike cameras without what they frame, and their registered defaults.
#include <cmath>
#include <cstring>
#include <string>

#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/camera/camerabehaviorattached.h"
#include "source/common/camera/tests/cameratestsupport.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/controlmap.h"
#include "source/common/render/renderview.h"

using namespace cameratest;

namespace {

// Calls the position and orientation steps of the first-person, poster, prop-relative and pike
// cameras directly, without the evaluation that normally wraps them. The cameras come from short
// text definitions, and they read the scene's local player, the render view's camera manager and
// its camera record. A test sets the manager's subject index first, since that picks the actor a
// camera follows. Out-parameters often start with marker values such as (5, 5, 5), so a camera
// that writes nothing can be told from one that writes the old view. The last test needs no
// fixture and checks the up vector built from a look direction.
constexpr float PI_F = 3.14159265f;

class AttachedCameraTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        Cameras().LoadText("", "test");
        mView = new cRenderView(cRenderView::MAIN_VIEW, false);
    }
    void TearDown() override {
        // Undoes SetUp in reverse, so the view is gone before the base fixture tears down. The
        // scene is a member and is destroyed later still, with the fixture itself.
        delete mView;
        CameraTest::TearDown();
    }
    cCameraManager& Manager() { return *mView->GetCameraManager(); }
    cCameraRecord& Record() { return mView->GetCamera(); }
    cPlayerActor* Player() { return mScene.GetActorManager()->GetPlayer(mScene.GetLocalUserPlayer()); }
    // Loads one definition and finds its camera by the word after the first space, so "cPosterCam
    // Poster" followed by a newline gives "Poster". The text must have a space right after the
    // class name, and T must be the class it names, because the static_cast checks nothing.
    template <typename T>
    T* Load(const char* text) {
        EXPECT_TRUE(Cameras().LoadText(text, "test"));
        const char* name = std::strchr(text, ' ') + 1;
        std::string word(name, std::strcspn(name, "\n "));
        return static_cast<T*>(Cameras().FindCamera(word.c_str()));
    }

    tScene mScene;
    cRenderView* mView = nullptr;
};

// The actor stands at (1, 0, 2) facing +x, so the expected eye (1.4, 1.2192, 2) is 0.4 ahead of it
// along the heading and 1.2192 above its position.
TEST_F(AttachedCameraTest, TheFirstPersonEyeSitsBeforeTheHeadAndTheAimStickTurnsTheActor) {
    cFirstPersonCam* camera = Load<cFirstPersonCam>("cFirstPersonCam Eyes\n{\n}\n");
    ASSERT_NE(camera, nullptr);
    cPlayerActor* actor = Player();
    actor->SetPosition(COORD3(1.0f, 0.0f, 2.0f));
    actor->mControllerIndex = 0;
    Manager().mSubjectIndex = mScene.GetLocalUserPlayer();
    // An input of 0.3 falls in the dead zone. Beyond it the turn is the input times -0.0349066,
    // not rescaled from the zone's edge: 0.5 gives -0.0174533, exactly half of the full turn.
    const struct {
        float mInput, mTurn;
    } cases[] = {{0.0f, 0.0f}, {0.3f, 0.0f}, {-0.3f, 0.0f}, {1.0f, -0.0349066f}, {-1.0f, 0.0349066f},
                 {0.5f, -0.0174533f}};
    for (const auto& c : cases) {
        // ComputePosition turns the actor as a side effect, so the heading is put back for each
        // row; otherwise the turns would add up.
        actor->SetHeading(PI_F / 2.0f);  // facing +x
        gAnalog[COMMAND_USER_CAM_WEAPONAIM_LEFTRIGHT] = c.mInput;
        COORD3 eye;
        camera->ComputePosition(&mScene, &Manager(), Record(), eye);
        // The eye is the same in every row, so it comes from the heading before the turn. Taken
        // after a full turn it would move sideways by about 0.4 x 0.0349 = 0.014, far beyond the
        // tolerance.
        ExpectNear(eye, COORD3(1.4f, 1.2192f, 2.0f), 1e-4f, "eye");
        EXPECT_NEAR(actor->GetHeading(), PI_F / 2.0f + c.mTurn, 1e-5f) << c.mInput;
    }
    actor->SetHeading(PI_F / 2.0f);
    Record().mPosition = COORD3(1.4f, 1.2192f, 2.0f);
    COORD3 look, up;
    // A marker that must come back unchanged: this camera leaves the field of view to its caller.
    float fov = 51.0f;
    camera->ComputeOrientation(&mScene, &Manager(), Record(), look, up, fov);
    ExpectNear(look, COORD3(1.0f, 0.0f, 0.0f), 1e-4f, "looks ahead");
    ExpectNear(up, COORD3(0.0f, 1.0f, 0.0f), 1e-4f, "up");
    EXPECT_FLOAT_EQ(fov, 51.0f);
    // No player at the subject index: the view stays.
    Manager().mSubjectIndex = 99;
    COORD3 kept(5.0f, 5.0f, 5.0f);
    camera->ComputePosition(&mScene, &Manager(), Record(), kept);
    ExpectNear(kept, COORD3(5.0f, 5.0f, 5.0f), 0.0f, "no subject");
}

// The props hide near the actor the main camera follows closely: the first-person camera's subject
// while it is the active camera, and nobody's for a poster shot (its own class), another camera or a
// subject index that names no player.
TEST_F(AttachedCameraTest, OnlyAnActiveFirstPersonCameraFollowsItsSubjectClosely) {
    cFirstPersonCam* eyes = Load<cFirstPersonCam>("cFirstPersonCam Eyes\n{\n}\n");
    cPosterCam* poster = Load<cPosterCam>("cPosterCam Poster\n{\n}\n");
    ASSERT_NE(eyes, nullptr);
    ASSERT_NE(poster, nullptr);
    tRecordingCam* other = AddCamera("Other");
    const struct {
        const char* mWhat;
        cBaseCam* mActive;
        int32_t mSubject;
        bool mFollows;
    } cases[] = {
        {"first person", eyes, mScene.GetLocalUserPlayer(), true},
        {"poster", poster, mScene.GetLocalUserPlayer(), false},
        {"another camera", other, mScene.GetLocalUserPlayer(), false},
        {"no active camera", nullptr, mScene.GetLocalUserPlayer(), false},
        {"no player at the index", eyes, 99, false},
    };
    for (const auto& c : cases) {
        // The camera recorded here is the one the manager reports as active; null stands for no
        // active camera.
        Manager().RecordLogicCamera(c.mActive);
        Manager().mSubjectIndex = c.mSubject;
        EXPECT_EQ(GetCloseFollowSubject(&mScene, &Manager()), c.mFollows ? Player() : nullptr) << c.mWhat;
    }
    EXPECT_EQ(GetCloseFollowSubject(&mScene, nullptr), nullptr);
}

// At z = -2.7 the choice changes between x = 341.7, which gives B, and 341.9, which gives A. The
// rows at 330 and 350 confirm which side belongs to which spot.
TEST_F(AttachedCameraTest, ThePosterSpotIsAOnATieAndBOnceStrictlyNearer) {
    const struct {
        float mX;
        bool mB;
    } cases[] = {{341.9f, false}, {341.7f, true}, {350.0f, false}, {330.0f, true}};
    for (const auto& c : cases) {
        const COORD3 spot = cPosterCam::NearerSpot(COORD3(c.mX, 0.0f, -2.7f));
        EXPECT_EQ(spot, c.mB ? cPosterCam::SpotB() : cPosterCam::SpotA()) << c.mX;
    }
    // Without a framed object the poster camera writes nothing.
    cPosterCam* camera = Load<cPosterCam>("cPosterCam Poster\n{\n}\n");
    // The subject is valid here, so the missing framed object alone keeps the eye from being
    // written.
    Manager().mSubjectIndex = mScene.GetLocalUserPlayer();
    COORD3 eye(5.0f, 5.0f, 5.0f);
    camera->ComputePosition(&mScene, &Manager(), Record(), eye);
    ExpectNear(eye, COORD3(5.0f, 5.0f, 5.0f), 0.0f, "nothing framed");
}

// The two kinds keep the view in different ways: the prop-relative camera copies the record's eye,
// look and field of view to its outputs, while the pike camera leaves its output untouched.
TEST_F(AttachedCameraTest, WithoutTheirPropOrMinigameThePropRelativeAndPikeCamerasKeepTheView) {
    cPropRelativeCam* booth = Load<cPropRelativeCam>("cPropRelativeCam Booth\n{\n  FOV = 30\n}\n");
    cPropRelativeCam* defaults = Load<cPropRelativeCam>("cPropRelativeCam Plain\n{\n}\n");
    cMiniGamePikeCam* pike = Load<cMiniGamePikeCam>("cMiniGamePikeCam Pike\n{\n  OrbitSpeed = 0.5\n}\n");
    ASSERT_TRUE(booth && defaults && pike);
    EXPECT_FLOAT_EQ(defaults->mFOV, 45.0f);
    EXPECT_FLOAT_EQ(defaults->GetFocusDistance(), 3.8f);
    EXPECT_FALSE(pike->AllowsUserRotation());
    Record().mPosition = COORD3(1.0f, 2.0f, 3.0f);
    Record().mLook = COORD3(1.0f, 0.0f, 0.0f);
    // 60 differs from the 30 in the booth's definition, so getting 60 back shows that the record's
    // value was used and not the camera's own.
    Record().SetFieldOfView(60.0f);
    COORD3 eye(9.0f, 9.0f, 9.0f), look, up;
    float fov = 0.0f;
    booth->ComputePosition(&mScene, &Manager(), Record(), eye);
    booth->ComputeOrientation(&mScene, &Manager(), Record(), look, up, fov);
    ExpectNear(eye, Record().mPosition, 0.0f, "record's eye");
    ExpectNear(look, Record().mLook, 0.0f, "record's look");
    EXPECT_FLOAT_EQ(fov, 60.0f);
    // The orbit angle is static and shared by all pike cameras, hence the reset to 0 at the end.
    // Computing without the minigame must not advance it.
    cMiniGamePikeCam::SetOrbitAngle(1.0f);
    eye = COORD3(9.0f, 9.0f, 9.0f);
    pike->ComputePosition(&mScene, &Manager(), Record(), eye);
    ExpectNear(eye, COORD3(9.0f, 9.0f, 9.0f), 0.0f, "no pike minigame");
    EXPECT_FLOAT_EQ(cMiniGamePikeCam::GetOrbitAngle(), 1.0f);
    cMiniGamePikeCam::SetOrbitAngle(0.0f);
}

// The results match +y with its part along the look removed. For (0.6, 0.8, 0) that is (0, 1, 0) -
// 0.8 x look = (-0.48, 0.36, 0), which normalises to (-0.8, 0.6, 0). A vertical look leaves
// nothing of +y, so +z takes its place.
TEST(CameraUpConstruction, TheUpIsSquareToTheLookAndZForAVerticalLook) {
    const struct {
        COORD3 mLook, mUp;
    } cases[] = {{{0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}}, {{0, -1, 0}, {0, 0, 1}},
                 {{0.6f, 0.8f, 0.0f}, {-0.8f, 0.6f, 0.0f}}};
    for (const auto& c : cases) ExpectNear(UpSquareToLook(c.mLook), c.mUp, 1e-5f, "up");
}

}  // namespace

// The gameplay camera in a started game scene with the sample camera file and a room of zone walls,
// nothing faked but the camera stick: coming into play from the main menu, the director's gameplay mode
// puts the over-shoulder boom behind the hero, the boom follows him, the camera stick turns it by the
// sensitivity and inversion settings, and the boom's collision keeps the eye inside the room.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "library/physicslib/common/physicslib.h"
#include "source/common/ai/gameservices/tests/startedscene.h"
#include "source/common/ai/gameservices/zonebodies.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/camera/camerabehaviorboom.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/camera/camerafactory.h"
#include "source/common/camera/cameralogicevaluator.h"
#include "source/common/camera/cameramanager.h"
#include "source/common/core/config.h"
#include "source/common/core/controlmap.h"
#include "source/common/core/game.h"
#include "source/common/render/renderview.h"

namespace {

constexpr float FRAME = 1.0f / 30.0f;
constexpr float PI_F = 3.14159265f;
constexpr float RATE = cCameraManager::STICK_TURN_RATE;
// The room: a floor whose top is at height 0 and four walls 4 m high whose inner faces stand 6 m from
// its centre.
constexpr float ROOM_HALF = 6.0f;
constexpr float WALL = 0.5f;
constexpr float WALL_HEIGHT = 4.0f;

// The camera stick the camera reads, by command.
std::map<int32_t, float> gStick;
float Stick(int32_t action, int32_t) {
    const auto found = gStick.find(action);
    return found != gStick.end() ? found->second : 0.0f;
}

// A box as a zone collision mesh wound outwards.
void BoxMesh(tZoneCollisionMesh& mesh, const char* name, const COORD3& low, const COORD3& high) {
    std::snprintf(mesh.mName, sizeof(mesh.mName), "%s", name);
    mesh.mFlags = 0x21;  // static world
    mesh.mVertexCount = 8;
    mesh.mTriangleCount = 12;
    ASSERT_TRUE(mesh.mVertices.Allocate(24));
    ASSERT_TRUE(mesh.mIndices.Allocate(36));
    for (int32_t corner = 0; corner < 8; ++corner) {
        mesh.mVertices[corner * 3 + 0] = (corner & 1) ? high.x : low.x;
        mesh.mVertices[corner * 3 + 1] = (corner & 2) ? high.y : low.y;
        mesh.mVertices[corner * 3 + 2] = (corner & 4) ? high.z : low.z;
    }
    const uint32_t indices[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                  2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    for (int32_t i = 0; i < 36; ++i) mesh.mIndices[i] = indices[i];
}

class GameplayCameraTest : public gametest::cStartedSceneTest {
protected:
    void SetUp() override {
        mSavedConfig = gConfig;
        mSavedStick = gCameraAnalogInput;
        mSavedSensitivity = gCameraSensitivityOption;
        gCameraAnalogInput = Stick;
        gStick.clear();
        gCameraBoomSnapRequest = false;
        ASSERT_TRUE(CreateLibPhysics(0x1100000));
        StartScene();
        ASSERT_NE(Scene().GetWorldPhysics(), nullptr);
        ASSERT_NE(AI()->GetLevel(), nullptr) << "the boom casts only while a level is loaded";
        const float h = ROOM_HALF, w = WALL, top = WALL_HEIGHT, out = ROOM_HALF + WALL;
        BoxMesh(mRoom[0], "floor_col", COORD3(-out, -1.0f, -out), COORD3(out, 0.0f, out));
        BoxMesh(mRoom[1], "north_col", COORD3(-out, 0.0f, h), COORD3(out, top, h + w));
        BoxMesh(mRoom[2], "south_col", COORD3(-out, 0.0f, -h - w), COORD3(out, top, -h));
        BoxMesh(mRoom[3], "east_col", COORD3(h, 0.0f, -out), COORD3(h + w, top, out));
        BoxMesh(mRoom[4], "west_col", COORD3(-h - w, 0.0f, -out), COORD3(-h, top, out));
        tZoneStaticBody body;
        body.mZone = 0;
        body.mMeshes = mRoom;
        body.mMeshCount = 5;
        ASSERT_EQ(mBodies.Place(Scene().GetWorldPhysics()->GetObjectFactory(), body), 5);

        // The sample cameras, as the way into the game loads them.
        mOwnCameras = cCameraFactory::Instance() == nullptr;
        if (mOwnCameras) cCameraFactory::Create();
        std::stringstream text;
        text << std::ifstream(GM_SAMPLE_DATA_DIR "/datafile/camera.txt").rdbuf();
        ASSERT_FALSE(text.str().empty());
        ASSERT_TRUE(cCameraFactory::Instance()->LoadText(text.str().c_str(), "camera.txt"));
        mHero = mWorld->ActivePlayer(0);
        ASSERT_EQ(Scene().GetLocalUserPlayer(), 0);
    }
    void TearDown() override {
        // The cameras go before the game object factory that made them, and the views let go first.
        if (cRenderView* main = View()) main->GetCameraManager()->ReleaseCameras();
        if (mOwnCameras) cCameraFactory::Destroy();
        mBodies.RemoveAll();
        StopScene();
        DestroyLibPhysics();
        ResetPhysicsObjectIds();
        gCameraAnalogInput = mSavedStick;
        gCameraSensitivityOption = mSavedSensitivity;
        gCameraBoomSnapRequest = false;
        gStick.clear();
        gConfig = mSavedConfig;
    }

    cRenderView* View() { return cGame::Instance()->GetViewport(cRenderView::MAIN_VIEW); }
    cCameraManager& Manager() { return *View()->GetCameraManager(); }
    const cCameraRecord& Record() { return View()->GetCamera(); }
    cCameraDirector& Director() { return *Scene().GetCameraDirector(); }
    // One frame as the game runs it: the scene's frame time, the director's modes, then the main view's
    // camera through the manager (the path the view takes for a camera that is not a logic camera).
    void Frames(int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            Scene().cSceneBase::Update(FRAME);
            Director().Update(FRAME);
            ASSERT_FALSE(View()->GetCameraLogicEvaluator()->HasLogicCamera());
            Manager().Update(&Scene(), FRAME);
        }
    }
    // The front end's main-menu camera, then the scene reset of the way into play, which resets the
    // director.
    void EnterPlayFromTheMainMenu() {
        Director().SwitchMode(cCameraDirector::MODE_MAIN_MENU);
        Frames(2);
        Director().Reset();
    }
    void PlaceHero(const COORD3& at, float heading) {
        mHero->SetPosition(at);
        mHero->SetHeading(heading);
    }
    // The eye relative to the hero's camera focus, as boom heading (atan2 of x and z) and horizontal
    // distance.
    float EyeHeadingFromHero() {
        const COORD3 d = Record().mPosition - mHero->GetPosition();
        return std::atan2(d.x, d.z);
    }
    bool LooksAtHero() {
        COORD3 toHero = mHero->GetPosition() + COORD3(0.0f, cScene::CAMERA_FOCUS_HEIGHT, 0.0f) - Record().mPosition;
        toHero.Normalize();
        return Dot(toHero, Record().mLook) > 0.98f;
    }
    const char* ActiveName() {
        const cBaseCam* active = Manager().GetActiveCamera();
        return active != nullptr && active->GetName() != nullptr ? active->GetName() : "none";
    }

    tConfig mSavedConfig;
    tCameraAnalogInput mSavedStick = nullptr;
    tCameraSensitivityOption mSavedSensitivity;
    tZoneCollisionMesh mRoom[5];
    cZoneStaticBodies mBodies;
    bool mOwnCameras = false;
    cPlayerActor* mHero = nullptr;
};

TEST_F(GameplayCameraTest, ComingIntoPlayTheBoomStandsBehindTheHeroAndFollowsHim) {
    // The hero faces +x; the main menu keeps its own fixed camera at its pose.
    PlaceHero(COORD3(1.0f, 0.0f, 0.0f), PI_F / 2.0f);
    Director().SwitchMode(cCameraDirector::MODE_MAIN_MENU);
    Frames(2);
    EXPECT_STREQ(ActiveName(), "MainMenuCam");
    EXPECT_NEAR(Record().mPosition.x, 0.0f, 1e-3f);
    EXPECT_NEAR(Record().mPosition.y, 1.7f, 1e-3f);
    EXPECT_NEAR(Record().mPosition.z, -8.0f, 1e-3f);

    Director().Reset();
    Frames(1);
    EXPECT_EQ(Director().GetMode(), cCameraDirector::MODE_GAMEPLAY);
    EXPECT_STREQ(ActiveName(), "OverShoulderCam");
    // Snapped in: behind him (to -x), level with his focus, the sample's pole length away, looking at him.
    EXPECT_NEAR(AngleDifference(EyeHeadingFromHero(), -PI_F / 2.0f), 0.0f, 0.02f);
    EXPECT_NEAR(Record().mPosition.y, cScene::CAMERA_FOCUS_HEIGHT, 0.02f);
    EXPECT_NEAR(Record().mPosition.x, 1.0f - 3.5f, 0.05f);
    EXPECT_TRUE(LooksAtHero());

    // He moves 2.5 m to +z: the boom follows him there and still looks at him from behind.
    PlaceHero(COORD3(1.0f, 0.0f, 2.5f), PI_F / 2.0f);
    Frames(1);
    EXPECT_GT(Record().mPosition.z, 0.5f) << "the eye is on its way after one frame";
    Frames(60);
    EXPECT_NEAR(Record().mPosition.x, 1.0f - 3.5f, 0.05f);
    EXPECT_NEAR(Record().mPosition.z, 2.5f, 0.05f);
    EXPECT_TRUE(LooksAtHero());

    // Coming back from another mode keeps the heading that mode left; only the way in from the menu
    // puts the boom behind him.
    const float heading = Manager().GetHeading();
    mHero->SetHeading(0.0f);
    Director().SwitchMode(cCameraDirector::MODE_NO_GROUND);
    Frames(1);
    Director().SwitchToDefaultMode();
    Frames(1);
    EXPECT_FLOAT_EQ(Manager().GetHeading(), heading);
}

TEST_F(GameplayCameraTest, TheCameraStickTurnsTheBoomBySensitivityAndInversion) {
    PlaceHero(COORD3(0.0f, 0.0f, 0.0f), 0.0f);
    EnterPlayFromTheMainMenu();
    Frames(30);
    ASSERT_EQ(Director().GetMode(), cCameraDirector::MODE_GAMEPLAY);
    const struct {
        const char* mName;
        float mX, mY;
        float mSensitivity;
        bool mInvertX, mInvertY;
        float mHeadingStep, mPitchStep;  // per frame, worked out from the turn rate
    } cases[] = {
        {"full right turns the heading down by the rate", 1.0f, 0.0f, 0.5f, false, false, -RATE, 0.0f},
        {"inverted x turns it up", 1.0f, 0.0f, 0.5f, true, false, RATE, 0.0f},
        {"the middle sensitivity lets x reach 1.75", 3.0f, 0.0f, 0.5f, false, false, -1.75f * RATE, 0.0f},
        {"no sensitivity holds x to 1", 3.0f, 0.0f, 0.0f, false, false, -RATE, 0.0f},
        {"full sensitivity lets x reach 2.5", -3.0f, 0.0f, 1.0f, false, false, 2.5f * RATE, 0.0f},
        {"full up raises the pitch", 0.0f, 1.0f, 0.5f, false, false, 0.0f, RATE},
        {"inverted y lowers it", 0.0f, 1.0f, 0.5f, false, true, 0.0f, -RATE},
    };
    for (const auto& c : cases) {
        Manager().SetHeadingPitch(PI_F, 0.1f);
        gCameraSensitivityOption.mValue = c.mSensitivity;
        gConfig.inverted_camera_x = c.mInvertX;
        gConfig.inverted_camera_y = c.mInvertY;
        gStick = {{COMMAND_USER_CAM_LEFTRIGHT, c.mX}, {COMMAND_USER_CAM_UPDOWN, c.mY}};
        Frames(1);
        EXPECT_NEAR(AngleDifference(Manager().GetHeading(), PI_F), c.mHeadingStep, 1e-5f) << c.mName;
        EXPECT_NEAR(Manager().GetPitch(), 0.1f + c.mPitchStep, 1e-5f) << c.mName;
        EXPECT_TRUE(Manager().IsUserRotated()) << c.mName;
    }
    // Held, the stick swings the eye round the hero: from behind him (-z) a quarter turn to +x in 23
    // frames at full right.
    gStick = {{COMMAND_USER_CAM_LEFTRIGHT, 1.0f}};
    gConfig.inverted_camera_x = false;
    Manager().SetHeadingPitch(PI_F, 0.0f);
    Frames(23);
    gStick.clear();
    Frames(30);
    EXPECT_FALSE(Manager().IsUserRotated());
    EXPECT_NEAR(AngleDifference(EyeHeadingFromHero(), PI_F - 23.0f * RATE), 0.0f, 0.02f);
    EXPECT_GT(Record().mPosition.x, 3.0f);
    EXPECT_TRUE(LooksAtHero());
}

TEST_F(GameplayCameraTest, TheBoomsCollisionKeepsTheEyeInsideTheRoom) {
    // The hero 1 m from each wall with his back to it: the boom (3.5 m) would leave the room.
    const struct {
        const char* mName;
        COORD3 mAt;
        float mHeading;
    } cases[] = {
        {"back to the south wall", {0.0f, 0.0f, -5.0f}, 0.0f},
        {"back to the north wall", {0.0f, 0.0f, 5.0f}, PI_F},
        {"back to the east wall", {5.0f, 0.0f, 0.0f}, -PI_F / 2.0f},
        {"back to the west wall, in a corner", {-5.0f, 0.0f, 4.5f}, PI_F / 2.0f},
    };
    for (const auto& c : cases) {
        PlaceHero(c.mAt, c.mHeading);
        EnterPlayFromTheMainMenu();
        float farthest = 0.0f;
        for (int32_t frame = 0; frame < 45; ++frame) {
            Frames(1);
            const COORD3& eye = Record().mPosition;
            farthest = std::max({farthest, std::fabs(eye.x), std::fabs(eye.z)});
        }
        EXPECT_LT(farthest, ROOM_HALF) << c.mName;
        // Pulled in along the boom: still behind him and looking at him, nearer than the pole.
        const COORD3 d = Record().mPosition - c.mAt;
        const float distance = std::sqrt(d.x * d.x + d.z * d.z);
        EXPECT_LT(distance, 1.0f) << c.mName;
        EXPECT_GT(distance, boomcollision::MIN_BOOM_LENGTH - 0.01f) << c.mName;
        EXPECT_TRUE(LooksAtHero()) << c.mName;
    }
    // Turning the camera into a wall with the stick pulls in as well, never through it.
    PlaceHero(COORD3(0.0f, 0.0f, -4.0f), 0.0f);
    EnterPlayFromTheMainMenu();
    gStick = {{COMMAND_USER_CAM_LEFTRIGHT, 3.0f}};
    for (int32_t frame = 0; frame < 90; ++frame) {
        Frames(1);
        EXPECT_LT(std::fabs(Record().mPosition.z), ROOM_HALF) << frame;
        EXPECT_LT(std::fabs(Record().mPosition.x), ROOM_HALF) << frame;
    }
}

}  // namespace

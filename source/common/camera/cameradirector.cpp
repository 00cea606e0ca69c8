// The camera director: its modes, the fixed camera, the view tests, the battle camera, the shakes and
// the reactions to the game's events.
#include "source/common/camera/cameradirector.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "library/renderlib/common/debugrender.h"
#include "library/renderlib/common/model.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/battlemanager/battleinterface.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/environmentmanager/door.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/physics/physicsobjectfactory.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/animation/animstatenames.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/level.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/camera/cameralogicevaluator.h"
#include "source/common/camera/cameramanager.h"
#include "source/common/camera/camerarecord.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/core/calltrace.h"
#include "source/common/core/config.h"
#include "source/common/core/controller.h"
#include "source/common/core/controlmapdata.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/debugmenu/debugmenu.h"
#include "source/common/render/animatedpostfxmanager.h"
#include "source/common/render/renderview.h"

// Chooses the main view's camera from a mode number. Event handlers call SetMode, and Update then
// runs the handler of the current mode, telling it whether the mode was just entered. Most
// handlers set a named camera on the view's cCameraManager, while the fixed mode installs the
// director's own behaviour in the evaluator. Plain modes are rows of PLAIN_MODES and the rest have
// handlers of their own. Blends and hold times are stored in members by whoever asks for a mode
// and are used when its handler runs. Handlers name the cameras below by index, so their order is
// fixed.
const char* const cCameraDirector::CAMERA_TABLE[NUM_TABLE_CAMERAS] = {
    "OverShoulderCam",       "OldOverShoulderCam", "VehicleCam",      "StandardMotorcycleCam",
    "AlternateWeaponViewCam", "BowlingCam",        "WorkbenchCam",    "PosterCam",
    "FirstPersonCam",        "RollableCam",        "CannonCam",       "MiniGameHatTrickCam0",
    "BossThrowCam",          "StationaryCam",      "OverShoulderCamMiniGame", "WeaponAngle1",
    "WeaponAngle2",          "WeaponAngle3",       "LargeBoxThrow",   "MiniGameHatTrickCam1",
    "WeaponAngle4",          "WeaponAngle5",       "WeaponAngle6",    "GolfingCam",
    "SniperCam",             "WheelchairTank",     "RollableCam",     "PikeOrbitCam",
    "WeaponOverrideCam",     "PushableCam",        "SkillMoveAngle1", "SkillMoveAngle2",
    "SkillMoveAngle3",       "SkillMoveAngle4",    "SkillMoveAngle5", "SkillMoveAngle6",
    "MinigameSniperCam",     "BallBustersCam",     "RescueCam",       "RescueCam_Prologue"};

namespace {

const COORD3 WORLD_UP(0.0f, 1.0f, 0.0f);

// How a plain mode sets its camera: by name (or direct) every frame or on entry only, snapped always
// or on entry, with its camera-mode number, transition kind and blend.
enum eSnap : uint8_t { SNAP_ENTERED, SNAP_ALWAYS };
// FindPlainMode matches rows by mMode before RunHandler reaches its switch, so a mode listed here
// does not get to a case there.
struct tPlainMode {
    int32_t mMode;
    const char* mCamera;
    int32_t mCameraMode;
    eSnap mSnap;
    int32_t mKind;
    float mBlend;
    // When set, the row acts on the entry frame only and a camera set by someone else afterwards
    // stays. When clear, the row is applied again each frame and brings its own camera back.
    bool mEntryOnly;
    // When set, the manager's SetCamera is called without the test in SetCameraByName for a camera
    // that is running already.
    bool mDirect;
    bool mReturnBlendOne;  // the booth cameras leave the next default camera a blend of 1 s
};
// StationaryCam serves modes 21, 22, 23 and 39 under four camera-mode numbers. SetCameraByName
// compares the number as well as the name, so going from one of them to another still counts as a
// change.
constexpr tPlainMode PLAIN_MODES[] = {
    {2, "OverShoulderCamNoGround", 1, SNAP_ENTERED, 0, 1.0f, true, false, false},
    {6, "minigame_transition_1", 3, SNAP_ALWAYS, 0, 0.0f, true, true, false},
    {8, "minigame_lockerroom_cam", 3, SNAP_ALWAYS, 0, 0.0f, false, true, false},
    {11, "WorkbenchCam", 7, SNAP_ENTERED, 0, 0.0f, false, false, false},
    {12, "PosterCam", 8, SNAP_ENTERED, 0, 0.0f, false, false, false},
    {13, "FirstPersonCam", 9, SNAP_ENTERED, 0, 0.0f, false, false, false},
    {14, "WatchCam", 10, SNAP_ALWAYS, 0, 0.0f, true, true, false},
    {15, "AnimViewCam", 27, SNAP_ENTERED, 0, 0.0f, false, false, false},
    {17, "CannonCam", 12, SNAP_ENTERED, 0, 0.0f, false, false, false},
    {19, "PikeOrbitCam", 14, SNAP_ENTERED, 0, 0.0f, false, false, false},
    {21, "StationaryCam", 15, SNAP_ENTERED, 0, 0.0f, false, false, false},
    {22, "StationaryCam", 16, SNAP_ENTERED, 0, 0.0f, false, false, false},
    {23, "StationaryCam", 17, SNAP_ENTERED, 0, 0.0f, false, false, false},
    {25, "moneybooth_camera", 21, SNAP_ALWAYS, 2, 1.0f, true, false, true},
    {26, "mechanicalbull_camera", 21, SNAP_ALWAYS, 2, 1.0f, true, false, true},
    {27, "GateHackCamera", 21, SNAP_ALWAYS, 2, 1.0f, true, false, true},
    {28, "MainMenuCam", 22, SNAP_ENTERED, 0, 0.0f, false, false, false},
    {33, "golfbooth_camera", 21, SNAP_ALWAYS, 2, 1.0f, true, false, true},
    {34, "gyroscope_camera", 21, SNAP_ALWAYS, 2, 1.0f, true, false, true},
    {36, "movietheatre_camera", 21, SNAP_ALWAYS, 2, 1.0f, true, false, true},
    {38, "standee_camera", 21, SNAP_ALWAYS, 2, 1.0f, true, false, true},
    {39, "StationaryCam", 25, SNAP_ENTERED, 0, 0.0f, false, false, false},
    {40, "peepshow_camera", 21, SNAP_ALWAYS, 2, 1.0f, true, false, true},
    {42, "PushableCam", 5, SNAP_ENTERED, 0, 0.0f, false, false, false},
};

// Null means that the mode has a handler in RunHandler's switch or none at all.
const tPlainMode* FindPlainMode(int32_t mode) {
    for (const tPlainMode& plain : PLAIN_MODES)
        if (plain.mMode == mode) return &plain;
    return nullptr;
}

tCameraBlend BlendOf(float seconds) {
    tCameraBlend blend;
    blend.mDuration = seconds;
    return blend;
}

// Turning about the world vertical axis adds the angle to the heading atan2(x, z).
COORD3 TurnVertical(const COORD3& v, float angle) {
    // A quarter turn takes (0, 0, 1), heading 0, to (1, 0, 0), heading half of PI.
    const float c = std::cos(angle), s = std::sin(angle);
    return COORD3(v.x * c + v.z * s, v.y, -v.x * s + v.z * c);
}
// A positive angle tips a forward vector down: (0, 0, 1) turned by 0.3 becomes about (0, -0.296,
// 0.955).
COORD3 TurnAboutX(const COORD3& v, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return COORD3(v.x, v.y * c - v.z * s, v.y * s + v.z * c);
}

// Mode 3's cameras by minigame type; the others take the minigame over-shoulder camera.
const char* MinigameCamera(int32_t type) {
    switch (type) {
        case 0: return "ShootingGalleryCam";
        case 1: return "ScladcyclesCam";
        case 2: return "PoundOfFleshCam";
        case 3: return "HamstroBallCam";
        case 4: return "HatTrickCam";
        case 7: return "TankCam";
        case 8: return "WheelBarrowCam";
        case 9: return "PikeCam";
        case 10: return "StickItCam";
        default: return cCameraDirector::TableCamera(14);
    }
}

// The level of the arena minigames, and the bike tutorial's.
constexpr int32_t ARENA_LEVEL = 4;
constexpr int32_t BIKE_TUTORIAL_LEVEL = 7;
// The stick's travel that counts as input, and the main-controller state during which the fixed camera
// stays.
constexpr float STICK_DEAD_ZONE = 0.1f;
constexpr int32_t FIXED_CAMERA_HOLD_STATE = 658;
// The battles by table index whose framing asks more of the player, and the one that builds its record
// and frames nothing.
constexpr int32_t BATTLE_WITHOUT_FRAMING = 2;
constexpr int32_t BATTLE_TUNDRA = 14;
constexpr int32_t BATTLE_KC = 16;
// Where the AV manager keeps the handle of mode 5's post effect.
constexpr int32_t TRANSITION_EFFECT_PLACE = 2;

}  // namespace

cCameraDirector::cCameraDirector(cScene* scene) : mScene(scene) {
    mMinigameType = MINIGAME_NONE;
    mTargetProp.Clear();
    mFixedCameraLocked = false;
    mFixedCameraInterruptible = false;
    Reset();
    // The fixed camera is built from two parts, one for the placement and one for the field of
    // view. Both are members of the director and attached by address, so CutToFixedCamera can
    // change a shot by writing to them.
    mFixedCamera.AddChild(&mFixedStage);
    mFixedCamera.AddChild(&mFixedFov);
}

cCameraDirector::~cCameraDirector() {
    // The main view must not run a fixed camera that goes with the director.
    if (cCameraLogicEvaluator* evaluator = GetEvaluator())
        if (evaluator->GetActiveBehavior() == &mFixedCamera) evaluator->SetActiveBehavior(nullptr, tCameraBlend{});
    // The children are members of the director and not separate allocations, so they are taken out
    // of the fixed camera before the members are destroyed.
    mFixedCamera.DetachMembers();
}

// ---- The main view ----

cRenderView* cCameraDirector::GetMainView() const {
    // A view given to the director goes before the game's main viewport. The result is null before
    // the game exists, and the getters below pass that null on.
    if (mView != nullptr) return mView;
    const cGame* game = cGame::Instance();
    return game != nullptr ? game->GetViewport(cRenderView::MAIN_VIEW) : nullptr;
}

cCameraManager* cCameraDirector::GetCameraManager() const {
    cRenderView* main = GetMainView();
    return main != nullptr ? main->GetCameraManager() : nullptr;
}

cCameraLogicEvaluator* cCameraDirector::GetEvaluator() const {
    cRenderView* main = GetMainView();
    return main != nullptr ? main->GetCameraLogicEvaluator() : nullptr;
}

// The record belongs to the view and is looked up again on each call, so a change of view is
// picked up without any bookkeeping here.
cCameraRecord* cCameraDirector::GetRecord() const {
    cRenderView* main = GetMainView();
    return main != nullptr ? &main->GetCamera() : nullptr;
}

cGameActor* cCameraDirector::LocalPlayer() const {
    return mScene != nullptr ? mScene->GetPlayer(mScene->GetLocalUserPlayer()) : nullptr;
}

// Without a loaded level the answer is false, and the cameras then behave as they do outside the
// arena.
bool cCameraDirector::IsArenaLevel() const {
    const cLevel* level = cLevel::Instance();
    return level != nullptr && level->GetLevelId() == ARENA_LEVEL;
}

// This is the minigame manager's current game. It is a separate value from mMinigameType, by which
// the director picks its minigame cameras.
int32_t cCameraDirector::RunningMinigame() const {
    const cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    const cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    return minigames != nullptr ? minigames->GetCurrentMiniGame() : cMiniGameManager::MINIGAME_NONE;
}

// ---- State ----

void cCameraDirector::Reset() {
    TraceServiceCall("cCameraDirector::Reset");
    mRescueTiger = false;
    mLeaveAfterHold = false;
    mReturnBlend = 0.0f;
    mFixedBlend = 0.0f;
    mModeTime = 0.0f;
    mHoldTime = 0.0f;
    // If gameplay is the current mode already, SetMode below returns early and this 0 stays, so
    // the next Update takes gameplay as just entered. Otherwise SetMode replaces it with the mode
    // being left.
    mPreviousMode = 0;
    mReturnMode = MODE_GAMEPLAY;
    // Must be cleared before SetMode, which would otherwise turn the request for gameplay into the
    // minigame mode.
    mMinigameType = MINIGAME_NONE;
    SetMode(MODE_GAMEPLAY);
    // Without a main view both fields of view keep the values they had.
    if (const cCameraRecord* record = GetRecord()) mDefaultFov = mCurrentFov = record->GetEffectiveFieldOfView();
    mHatTrickReturn = true;
    mHatTrickSide = 0;
    mGrapplePlayer.Reset();
    mFixedCameraLocked = false;
    mFixedCameraInterruptible = false;
    mResultsEntered = false;
    mFadeInTime = mFadeOutTime = mLockTime = 0.0f;
    mNoFadeOut = false;
    mHeading = 0.0f;
    mPitch = 0.0f;
}

// Only records the request; the camera changes when Update runs the handler. While a minigame type
// is set, gameplay means the minigame mode, so callers that go back to gameplay need not know
// about the minigame.
void cCameraDirector::SetMode(int32_t mode) {
    if (mode == MODE_GAMEPLAY && mMinigameType != MINIGAME_NONE) mode = MODE_MINIGAME;
    if (mode == mMode) return;
    // Going from gameplay to the fixed mode and back between two updates leaves the fixed mode as
    // the previous one, so gameplay counts as entered again and its camera is set anew.
    mPreviousMode = mMode;
    mMode = mode;
}

// Handlers can call this each frame: without snap it does nothing while the same camera runs under
// the same camera-mode number. With snap the camera is set again even if it is running already.
void cCameraDirector::SetCameraByName(const char* name, int32_t cameraMode, bool snap, int32_t transitionKind,
                                      float blend) {
    cCameraManager* manager = GetCameraManager();
    if (manager == nullptr || name == nullptr) return;
    if (!snap) {
        // A running sequence has no single camera to compare with, so the comparison is made to
        // fail and the named camera takes over from the sequence.
        const char* current = manager->HasCameraSequence() ? "" : manager->GetCameraName();
        if (std::strcmp(current, name) == 0 && manager->GetCameraMode() == cameraMode) return;
    }
    manager->SetCamera(name, snap, cameraMode, transitionKind, BlendOf(blend));
}

// The director keeps copies of the angles for the time when no manager exists; GetHeading and
// GetPitch fall back on them.
void cCameraDirector::SetHeadingPitch(float heading, float pitch) {
    mHeading = heading;
    mPitch = pitch;
    if (cCameraManager* manager = GetCameraManager()) manager->SetHeadingPitch(heading, pitch);
}

void cCameraDirector::SnapView(float heading, float pitch) {
    SetHeadingPitch(heading, pitch);
    // The manager's snap restores its base angles: they become the ones asked, or the snap would turn
    // the view back to where the camera last put them.
    if (cCameraManager* manager = GetCameraManager()) {
        manager->SetBaseHeadingPitch(heading, pitch);
        manager->Snap();
    }
}

// Sets the current and the base angles to the same values, so a snap, which restores the base,
// lands on the angles asked for. Without a manager only the director's copies are kept.
void cCameraDirector::SetBaseHeadingPitch(float heading, float pitch, bool snap) {
    SetHeadingPitch(heading, pitch);
    cCameraManager* manager = GetCameraManager();
    if (manager == nullptr) return;
    manager->SetBaseHeadingPitch(heading, pitch);
    if (snap) manager->Snap();
}

// The manager's value comes first, as it can move on after SetHeadingPitch while the director's
// copy stays where it was.
float cCameraDirector::GetHeading() const {
    const cCameraManager* manager = GetCameraManager();
    return manager != nullptr ? manager->GetHeading() : mHeading;
}

float cCameraDirector::GetPitch() const {
    const cCameraManager* manager = GetCameraManager();
    return manager != nullptr ? manager->GetPitch() : mPitch;
}

// Adds the two snap bits and leaves the record's other flags alone. Handlers call it just before
// setting a new camera, so that the boom does not swing or stretch over from the old one.
void cCameraDirector::SetRecordFlags() {
    if (cCameraRecord* record = GetRecord())
        record->mFlags |= cCameraRecord::FLAG_SNAP_BOOM_ANGLES | cCameraRecord::FLAG_SNAP_BOOM_LENGTH;
}

// Handlers that change the view call this to note the field of view in use. OnWeaponView does so
// on start and writes the value back to the record when aiming stops.
void cCameraDirector::RefreshDefaultFov() {
    if (const cCameraRecord* record = GetRecord()) mDefaultFov = record->GetEffectiveFieldOfView();
}

// ---- The frame ----

void cCameraDirector::Update(float dt) {
    // The camera-reset command turns the camera back behind the player, or behind what it rides or
    // operates; not while the player's animation is between two states.
    if (cGameActor* player = LocalPlayer()) {
        const int32_t desired = player->GetDesiredAnimState(cGameActor::MAIN_ANIM_CONTROLLER);
        // Changing means that a state is wanted and is not the current one yet. ANIMSTATE_MAX as
        // the wanted state stands for no pending change, so the reset command works then.
        const bool changing =
            desired != ANIMSTATE_MAX && desired != player->GetCurrentAnimState(cGameActor::MAIN_ANIM_CONTROLLER);
        if (!changing && player->mControllerIndex >= 0 &&
            cController::GetDigital(COMMAND_USER_CAM_RESET, player->mControllerIndex))
            if (cCameraLogicEvaluator* evaluator = GetEvaluator())
                evaluator->SetResetHeading(PI + ResetHeading(*player));
    }
    int32_t handled = mPreviousMode;
    // A handler may change the mode itself, as SetPikeSequence does, and the new mode's handler
    // then runs in the same frame. MAX_PASSES ends the loop if two handlers keep sending the mode
    // back and forth.
    for (int32_t pass = 0; pass < MAX_PASSES; ++pass) {
        const int32_t mode = mMode;
        const bool entered = mode != mPreviousMode || mode != handled;
        // The time is 0 on the entry frame and grows from the next one. With steps of 0.04 s and a
        // hold time of 0.1 s, it reads 0, 0.04, 0.08 and 0.12, so the hold is over on the third
        // update after entry.
        mModeTime = entered ? 0.0f : mModeTime + dt;
        RunHandler(mode, entered);
        if (entered) {
            const cCameraManager* manager = GetCameraManager();
            dbLog("[CAMERA] Camera director: mode %d entered from %d, camera %s under camera mode %d\n", mode,
                  handled, manager != nullptr ? manager->GetCameraName() : "none",
                  manager != nullptr ? manager->GetCameraMode() : -1);
        }
        // Stored only after the handler has run, because SetDefaultPlayerCamera reads
        // mPreviousMode on entry to learn where the game came from.
        mPreviousMode = mode;
        handled = mode;
        // The handler left the mode alone, so nothing more needs to run this frame.
        if (mMode == mode) break;
    }
    if (gConfig.show_camera_info && !gFinal) DrawCameraInfo();
}

// Gives the direction faced, and Update adds half a turn to put the boom behind it. A vehicle goes
// before an operated prop, and both go before the player's own heading.
float cCameraDirector::ResetHeading(const cGameActor& player) {
    const cActorStatusInfo& status = player.GetStatusInfo();
    if (const cVehicle* vehicle = status.GetVehicle()) return vehicle->GetHeading();
    if (const cDynamicPropExtension* operated = status.mInteractionProp) return operated->GetOwnerHeading();
    return player.GetHeading();
}

void cCameraDirector::DrawCameraInfo() const {
    const cCameraRecord* record = GetRecord();
    if (record == nullptr) return;
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // snprintf cuts a longer line off at 127 characters, so extreme coordinates cannot run past
    // the buffer.
    char line[128];
    std::snprintf(line, sizeof(line), "POSITION: x: %3.5f, y: %3.5f, z: %3.5f", record->mPosition.x,
                  record->mPosition.y, record->mPosition.z);
    cDebugRender::DrawScreenText(0.03f, 0.30f, white, 1.0f, line);
    std::snprintf(line, sizeof(line), "VIEW: x: %3.5f, y: %3.5f, z: %3.5f", record->mLook.x, record->mLook.y,
                  record->mLook.z);
    cDebugRender::DrawScreenText(0.03f, 0.38f, white, 1.0f, line);
    std::snprintf(line, sizeof(line), "UP: x: %3.5f, y: %3.5f, z: %3.5f", record->mUp.x, record->mUp.y, record->mUp.z);
    cDebugRender::DrawScreenText(0.03f, 0.46f, white, 1.0f, line);
    std::snprintf(line, sizeof(line), "FOV: %3.5f", record->GetEffectiveFieldOfView());
    cDebugRender::DrawScreenText(0.03f, 0.54f, white, 1.0f, line);
    std::snprintf(line, sizeof(line), "Heading: %3.5f, Pitch: %3.5f", record->GetHeading(), record->GetPitch());
    cDebugRender::DrawScreenText(0.03f, 0.62f, white, 1.0f, line);
}

// Looks in PLAIN_MODES first and then in the switch. A mode found in neither leaves the camera as
// it is.
void cCameraDirector::RunHandler(int32_t mode, bool entered) {
    if (const tPlainMode* plain = FindPlainMode(mode)) {
        if (plain->mEntryOnly && !entered) return;
        // Mode 8 is the one row that snaps on each call without being entry-only, so its camera is
        // set again every frame.
        const bool snap = plain->mSnap == SNAP_ALWAYS || entered;
        if (plain->mDirect) {
            if (cCameraManager* manager = GetCameraManager())
                manager->SetCamera(plain->mCamera, snap, plain->mCameraMode, plain->mKind, BlendOf(plain->mBlend));
        } else {
            SetCameraByName(plain->mCamera, plain->mCameraMode, snap, plain->mKind, plain->mBlend);
        }
        // Used up by the next entry to SetDefaultPlayerCamera, which puts the value back to 0.1
        // afterwards.
        if (plain->mReturnBlendOne) mReturnBlend = 1.0f;
        // The watch camera frames what the player watches.
        if (mode == MODE_WATCH)
            if (cCameraLogicEvaluator* evaluator = GetEvaluator()) {
                // Without a local player an empty handle is passed, so no target from an earlier
                // watch is left in the evaluator.
                const cGameActor* player = LocalPlayer();
                evaluator->SetWatchTarget(player != nullptr ? player->GetStatusInfo().mWatchProp : tPropHandle());
            }
        return;
    }
    switch (mode) {
        case MODE_GAMEPLAY: SetDefaultPlayerCamera(entered); return;
        case MODE_MINIGAME: SetMinigameCamera(entered); return;
        case MODE_GRAPPLE: mGrapplePlayer.Update(entered, mScene != nullptr ? mScene->GetFrameTime() : 0.0f); return;
        case MODE_TRANSITION: SetTransitionCamera(entered); return;
        case MODE_INTRO_PAN: SetIntroPan(entered); return;
        case MODE_VEHICLE: SetVehicleCamera(entered); return;
        case MODE_WEAPON_VIEW: SetWeaponViewCamera(entered); return;
        case MODE_ROLLABLE: SetRollableCamera(entered); return;
        case MODE_HAT_TRICK: SetHatTrickCamera(entered); return;
        case MODE_PIKE_SEQUENCE: SetPikeSequence(entered); return;
        case MODE_RESCUE: SetRescueCamera(entered); return;
        case MODE_FIXED: RunFixedCamera(entered); return;
        case MODE_PLAYER_SPECIAL:
            // The skill-move cameras come with the player's skill moves, which give none yet: the camera
            // stays as it is.
            return;
        // Sets the over-shoulder camera under camera mode 26, on entry only and only if the
        // manager's subject index names an existing player; otherwise the camera stays.
        case 43:
            if (entered && mScene != nullptr) {
                const cCameraManager* manager = GetCameraManager();
                if (manager != nullptr && mScene->GetPlayer(manager->mSubjectIndex) != nullptr)
                    SetCameraByName(TableCamera(0), 26, true, 0, 0.0f);
            }
            return;
        default: return;  // 24, 31, 32, 35 and 37 have no handler
    }
}

// Sets the over-shoulder camera on entry, and again whenever another camera's name is found
// running. Outside the arena such a change snaps with transition kind 0; in the arena it does not
// snap and takes kind 1.
void cCameraDirector::SetDefaultPlayerCamera(bool entered) {
    const char* name = TableCamera(0);
    // Come into play from the main menu (or from no mode at all), the boom has no heading of its own:
    // it starts behind the local player, level with him, once there is one. Other modes hand their
    // heading on.
    if (entered) mStartBehindPlayer = mPreviousMode == MODE_MAIN_MENU || mPreviousMode == 0;
    // The flag stays set across frames until a local player exists, so a player who appears late
    // still gets the camera behind him.
    if (mStartBehindPlayer)
        if (const cGameActor* player = LocalPlayer()) {
            mStartBehindPlayer = false;
            const float behind = WrapAngle(player->GetHeading() + PI);
            SetHeadingPitch(behind, 0.0f);
            // The base angles get the same values as the current ones, since a snap goes back to
            // the base and would undo the heading just set.
            if (cCameraManager* own = GetCameraManager()) own->SetBaseHeadingPitch(behind, 0.0f);
        }
    const cCameraManager* manager = GetCameraManager();
    // A missing manager counts as a change, which has no effect because SetCameraByName returns
    // without one.
    const bool changed = entered || manager == nullptr || std::strcmp(manager->GetCameraName(), name) != 0;
    const bool arena = IsArenaLevel();
    if (changed && !arena) SetRecordFlags();
    // The first default camera after a grapple takes transition kind 0 even in the arena. The flag
    // is cleared at once, so later changes go through the ordinary branch.
    if (mGrapplePlayer.HasJustEnded()) {
        mGrapplePlayer.ClearJustEnded();
        SetCameraByName(name, 1, changed && !arena, 0, mReturnBlend);
    } else if (changed) {
        SetCameraByName(name, 1, !arena, arena ? 1 : 0, mReturnBlend);
    }
    // A blend asked for by the mode just left is good for one change. This line runs on every
    // gameplay frame, so a longer blend must be set before gameplay is entered or it is lost.
    mReturnBlend = 0.1f;
}

// The name is worked out again each frame, so the camera follows if the minigame object comes or
// goes while the mode runs. Only the entry snaps and asks for the boom to snap.
void cCameraDirector::SetMinigameCamera(bool entered) {
    const char* name = MinigameCamera(mMinigameType);
    if (mMinigameType == MINIGAME_HAMSTRO_BALL) {
        const cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
        cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
        // The chase variant waits for the minigame's chase play; without a minigame object the
        // over-shoulder minigame camera.
        if (minigames == nullptr || minigames->GetCurrentMiniGameObject() == nullptr) name = TableCamera(14);
    }
    if (entered) SetRecordFlags();
    SetCameraByName(name, 1, entered, 1, 0.0f);
}

// On entry starts the post effect and picks one of four cameras from the current heading. On later
// frames it only waits for the moment to play the results sound.
void cCameraDirector::SetTransitionCamera(bool entered) {
    cCameraManager* manager = GetCameraManager();
    if (entered) {
        // Cleared on each entry, so that the results sound can play again after the next minigame.
        mResultsEntered = false;
        cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
        // The transition's effect is held until the camera reset stops it.
        if (cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr)
            av->SetPlayingPostEffect(TRANSITION_EFFECT_PLACE,
                                     av->PlayPostEffect(tAVPostEffectNames::MINIGAME_TRANSITION, true));
        static const char* const NAMES[4] = {"minigame_transition_1", "minigame_transition_2",
                                             "minigame_transition_3", "minigame_transition_4"};
        static constexpr float HEADINGS[4] = {0.898f, -0.698f, -2.26f, 2.44f};
        const float current = GetHeading();
        int32_t chosen = 0;
        float best = 0.0f;
        // Picks the camera whose heading lies furthest ahead in the positive sense; negative
        // differences do not count, and the first camera stays if none is positive. From heading 0
        // the differences are 0.898, -0.698, -2.26 and 2.44, so the fourth is chosen.
        for (int32_t i = 0; i < 4; ++i) {
            const float difference = WrapAngle(HEADINGS[i] - current);
            if (difference > best) {
                best = difference;
                chosen = i;
            }
        }
        if (manager != nullptr &&
            (std::strcmp(manager->GetCameraName(), NAMES[chosen]) != 0 || manager->GetCameraMode() != 3))
            manager->SetCamera(NAMES[chosen], false, 3, 1, BlendOf(0.0f));
        return;
    }
    // The results screen and its sound come once, 1.7 s in; the front end's part waits for the front end.
    if (mModeTime > 1.7f && !mResultsEntered) {
        // The mode's time stays past 1.7 s on the following frames, so without this flag the sound
        // would be posted on each of them.
        mResultsEntered = true;
        cAudioManager::Instance().PostEventByName("ResultsScreenEnter");
    }
}

// Hands the manager a sequence of two cameras on entry: a cut to the first, then a 12-second blend
// to the second. The shooting gallery has a pair of its own.
void cCameraDirector::SetIntroPan(bool entered) {
    cCameraManager* manager = GetCameraManager();
    if (!entered || manager == nullptr) return;
    const bool gallery = mMinigameType == MINIGAME_SHOOTING_GALLERY;
    tCameraSequenceEntry entries[2];
    entries[0].mName = gallery ? "minigame_bb_intro_pan_1" : "minigame_intro_pan_1";
    entries[0].mCut = true;
    entries[1].mName = gallery ? "minigame_bb_intro_pan_2" : "minigame_intro_pan_2";
    entries[1].mCut = false;
    entries[1].mBlendTime = 12.0f;
    manager->SetCameraSequence(entries, 2, 3, true);
}

void cCameraDirector::SetVehicleCamera(bool entered) {
    if (!entered) return;
    cGameActor* player = LocalPlayer();
    cVehicle* vehicle = player != nullptr ? player->GetStatusInfo().GetVehicle() : nullptr;
    const cLevel* level = cLevel::Instance();
    // The arena's own games (the tank, the lawnmower) choose theirs by the scene's arena game id, which
    // comes with the minigames: until then the arena takes the ridden vehicle's camera.
    const char* name = TableCamera(2);
    float blend = 0.0f;
    // The order of the tests matters: a wheelchair tank keeps its camera even in the tutorial
    // level, and the tutorial level's camera goes before the bike's.
    if (vehicle != nullptr && vehicle->VehicleAsWheelchairTank() != nullptr) {
        name = TableCamera(25);
    } else if (level != nullptr && level->GetLevelId() == BIKE_TUTORIAL_LEVEL) {
        name = "ScladcyclesCam";
        blend = 1.0f;
    } else if (vehicle != nullptr && vehicle->VehicleAsBike() != nullptr) {
        name = TableCamera(3);
    }
    // The boom starts behind the vehicle, or behind the player if no vehicle is found, raised by
    // 0.33 radians, about 19 degrees.
    if (vehicle != nullptr) {
        SetHeadingPitch(vehicle->GetHeading() + PI, 0.33f);
    } else if (player != nullptr) {
        SetHeadingPitch(player->GetHeading() + PI, 0.33f);
    }
    SetCameraByName(name, 5, entered, 0, blend);
}

void cCameraDirector::SetWeaponViewCamera(bool entered) {
    // The held weapon's own camera index waits for the items' camera indices; an index outside the table
    // counts as none.
    const int32_t index = mMinigameType == MINIGAME_SHOOTING_GALLERY ? 37 : 4;
    if (entered) SetRecordFlags();
    SetCameraByName(TableCamera(index), 6, entered, 0, 0.1f);
}

// In the arena the camera is checked on every frame and put back if another one has taken over.
// Elsewhere it is set once on entry, with transition kind 2 and a blend of 1 s.
void cCameraDirector::SetRollableCamera(bool entered) {
    if (IsArenaLevel()) {
        SetCameraByName("HamstroBallCam", 11, entered, 0, 0.0f);
    } else if (entered) {
        SetCameraByName("inGameRollableCam", 11, true, 2, 1.0f);
    }
}

// Side 1 uses table entry 19 and looks from heading PI; any other side uses entry 11 and heading
// 0.
void cCameraDirector::SetHatTrickCamera(bool entered) {
    const bool sideOne = mHatTrickSide == 1;
    const float heading = sideOne ? PI : 0.0f;
    if (entered) SetHeadingPitch(heading, 0.33f);
    SetCameraByName(TableCamera(sideOne ? 19 : 11), 13, entered, 0, 0.0f);
    // Reset leaves this flag set. Unless it has been cleared since, the mode goes on to the
    // minigame mode in the same Update that entered it, and the side is forgotten.
    if (mHatTrickReturn) {
        SetMode(MODE_MINIGAME);
        mHatTrickSide = 0;
    }
}

void cCameraDirector::SetPikeSequence(bool) {
    // The pike minigame's actor and sequence come with the pike minigame: without them the mode starts
    // nothing and returns to the minigame camera.
    mReturnMode = MODE_MINIGAME;
    SetMode(MODE_MINIGAME);
}

void cCameraDirector::SetRescueCamera(bool entered) {
    const char* name = mRescueTiger ? "RescueCam_Tiger"
                       : gConfig.enable_prolog_experience ? TableCamera(39)
                                                          : TableCamera(38);
    SetCameraByName(name, 24, entered, 0, 0.0f);
}

// ---- The fixed camera ----

void cCameraDirector::CutToFixedCamera(const COORD3& eye, const COORD3& look, const COORD3& up, float fieldOfView,
                                       float returnBlend, bool cut) {
    if (const cCameraRecord* record = GetRecord()) {
        const COORD3 apart = eye - record->mPosition;
        // A zero-length look on either side counts as the same direction, so the angle is 0 and
        // the distance alone decides on the blend.
        const float lengths = record->mLook.Length() * look.Length();
        // Two almost equal directions must give 0, not the arc cosine of a value just past 1.
        const float cosine = lengths > 0.0f ? std::clamp(Dot(record->mLook, look) / lengths, -1.0f, 1.0f) : 1.0f;
        const float angle = std::acos(cosine);
        // Shots less than 10 units apart and turned by less than 0.96 radians, 55 degrees, are
        // blended. The angle in radians serves as the time in seconds, with a floor of 0.3: a turn
        // of 0.5 blends for 0.5 s, one of 0.1 for 0.3 s. Otherwise mFixedBlend keeps its value,
        // which RunFixedCamera sets to 0 after use.
        if (Dot(apart, apart) < 100.0f && angle < 0.959931f) mFixedBlend = std::max(angle, 0.3f);
    }
    if (cut) mFixedBlend = 0.0f;
    mFixedStage.mPosition = eye;
    mFixedStage.mLook = look;
    mFixedStage.mUp = up;
    mFixedFov.mFieldOfView = fieldOfView;
    // The manager's angles are taken from the line between the new eye and a point 1.3 above the
    // player's position. The pitch is negated because the manager's pitch runs opposite to a
    // view's. Without a player the angles stay.
    if (const cGameActor* player = LocalPlayer()) {
        cCameraView view;
        view.mPosition = eye;
        view.LookAt(player->GetPosition() + WORLD_UP * 1.3f);
        SetHeadingPitch(view.GetHeading(), -view.GetPitch());
    }
    // If the fixed mode has been entered already, this changes nothing: the new placement replaces
    // the old one without a new entry, and mModeTime runs on.
    SetMode(MODE_FIXED);
    mReturnBlend = returnBlend;
    // A short default. Callers that want a longer shot must write mHoldTime after this call, as
    // OnDoorUsed does with 1 s.
    mHoldTime = 0.1f;
}

void cCameraDirector::SetFixedShot(const COORD3& position, const COORD3& direction, const COORD3& up,
                                   float fieldOfView, float blend) {
    // Passes the current mReturnBlend through so that it is kept. The blend is written afterwards
    // because the call may have worked out one of its own from the distance and the angle.
    CutToFixedCamera(position, direction, up, fieldOfView, mReturnBlend, false);
    mFixedBlend = blend;
}

// Call this after CutToFixedCamera, which writes mReturnBlend itself and would drop the value.
// SetFixedShot keeps it.
void cCameraDirector::SetFadeOutTime(float seconds) {
    mFadeOutTime = seconds;
    mNoFadeOut = seconds < NO_FADE_OUT_BELOW;
    // The way back to the player camera is the fade-out; without one it cuts.
    mReturnBlend = mNoFadeOut ? 0.0f : seconds;
}

// Ends the shot when the time is over even if the camera is locked, because mLeaveAfterHold is
// tested apart from the lock. It must follow the call that sets the shot, which puts mHoldTime at
// 0.1.
void cCameraDirector::SetLockTime(float seconds) {
    mLockTime = seconds;
    mHoldTime = seconds;
    mLeaveAfterHold = true;
}

void cCameraDirector::RunFixedCamera(bool entered) {
    if (entered) {
        if (cCameraLogicEvaluator* evaluator = GetEvaluator()) evaluator->SetActiveBehavior(&mFixedCamera, BlendOf(mFixedBlend));
        // The blend is good for one entry. Left in place, it would be used by the next shot that
        // lies too far away to work out its own.
        mFixedBlend = 0.0f;
        return;
    }
    if (!FixedCameraEnds()) return;
    // Cleared before leaving, so the next fixed shot does not end by a time lock meant for this
    // one.
    mLeaveAfterHold = false;
    SwitchToDefaultMode();
}

bool cCameraDirector::FixedCameraEnds() const {
    bool input = false;
    const cGameActor* player = LocalPlayer();
    if (player != nullptr && player->mControllerIndex >= 0) {
        const int32_t slot = player->mControllerIndex;
        // The sticks count only past the dead zone, so a stick resting slightly off centre does
        // not end a shot.
        input = std::fabs(gCameraAnalogInput(COMMAND_USER_CAM_LEFTRIGHT, slot)) > STICK_DEAD_ZONE ||
                std::fabs(gCameraAnalogInput(COMMAND_USER_CAM_UPDOWN, slot)) > STICK_DEAD_ZONE ||
                cController::GetDigital(COMMAND_USER_CAM_AIMING_MODE, slot) ||
                cController::GetDigital(COMMAND_PLAYER_MAIN_ITEMS_CYCLE_LEFT, slot) ||
                cController::GetDigital(COMMAND_PLAYER_MAIN_ITEMS_CYCLE_RIGHT, slot);
    }
    const bool held = mModeTime >= mHoldTime;
    // A player out of the camera's hands (saving its progress) keeps the shot; the front end's screen that
    // holds it comes with the front end.
    const bool playerHolds =
        player != nullptr && player->GetCurrentAnimState(cGameActor::MAIN_ANIM_CONTROLLER) == FIXED_CAMERA_HOLD_STATE;
    // The end of the hold time or, if allowed, the player's input ends the shot, but a lock or the
    // player's hold state blocks both. The shot of microgame 9 holds for 60 s and is
    // interruptible, so pushing the stick to 0.2 ends it early.
    if ((held || (input && mFixedCameraInterruptible)) && !mFixedCameraLocked && !playerHolds) return true;
    // The timed lock ignores mFixedCameraLocked and the player's state, so the shot leaves once
    // its time has passed.
    return mLeaveAfterHold && held;
}

// ---- The view tests ----

void cCameraDirector::FrustumCorners(const cCameraView& view, float aspect, COORD3 (&corners)[4]) {
    const float d = view.mNear;
    // The full angle, not halved: the corners lie well outside the near plane's own rectangle.
    const float h = d * std::tan(view.mFieldOfView * PI / 180.0f);
    // With a near distance of 0.1, a field of view of 45 degrees and an aspect of 1.5, h is 0.1
    // and w is 0.15. The tangent of the full angle has no bound near 90 degrees and is negative
    // beyond, so the field of view must stay below that.
    const float w = h * aspect;
    const COORD3 c = view.mPosition + view.mLook * d;
    const COORD3 r = Cross(view.mLook, view.mUp);
    corners[0] = c - r * w + view.mUp * h;
    corners[1] = c + r * w + view.mUp * h;
    corners[2] = c - r * w - view.mUp * h;
    corners[3] = c + r * w - view.mUp * h;
}

bool cCameraDirector::IsViewBlocked(const COORD3& eye, const COORD3& target, float fieldOfView, float margin) const {
    (void)margin;  // the world rays need no phantom to bound them
    cCameraView view;
    view.mPosition = eye;
    view.LookAt(target);
    view.mFieldOfView = fieldOfView;
    const cRenderView* main = GetMainView();
    // Without a main view, or with one that has no size yet, a square picture is assumed.
    const float aspect = main != nullptr && main->GetAspect() > 0.0f ? main->GetAspect() : 1.0f;
    COORD3 corners[4];
    FrustumCorners(view, aspect, corners);
    // The rays run from the corners to the target and not from the eye, so something that would
    // cover only part of the picture counts too. The first hit settles the answer.
    for (const COORD3& corner : corners) {
        cRayCastHit hit;
        if (WorldRayCast(nullptr, corner, target, &hit)) return true;
    }
    return false;
}

bool cCameraDirector::IsLineClear(const COORD3& start, const COORD3& from, const COORD3& to, int32_t steps,
                                  bool cameraFilter, const cGameActor* expected) const {
    // The camera's filter meets what the camera collides with; without it every ray meets everything.
    cWorldPhysics* world = cameraFilter && mScene != nullptr ? mScene->GetWorldPhysics() : nullptr;
    cPhysicsObject* filter = world != nullptr ? world->GetObjectFactory()->GetQueryFilter(QUERY_CAMERA) : nullptr;
    for (int32_t i = 0; i < std::max(steps, 1); ++i) {
        // The aims start at from and stop one step short of to: with 4 steps they lie at 0, 0.25,
        // 0.5 and 0.75 of the way. A step count of 0 or less is taken as 1, which tests from alone
        // and avoids a division by zero.
        const COORD3 aim = from + (to - from) * (static_cast<float>(i) / static_cast<float>(std::max(steps, 1)));
        cRayCastHit hit;
        if (!WorldRayCast(filter, start, aim, &hit)) continue;
        // With the camera filter, or without an expected actor, any hit blocks the line.
        if (cameraFilter || expected == nullptr) return false;
        // The first ray that hits something decides the whole test: the line is clear if it met
        // the expected actor's body or proxy, and the remaining aims are not cast.
        return hit.mObject != nullptr && (hit.mObject == expected->mBodyObject ||
                                         static_cast<const void*>(hit.mObject) == expected->mProxy);
    }
    return true;
}

// ---- The battle camera ----

void cCameraDirector::SetBattleCamera(const COORD3& p, const COORD3& d, const tBattleCameraParams& params) {
    cCameraManager* manager = GetCameraManager();
    // Aiming is switched off before the battle shot takes the view. This happens even if no clear
    // placement is found below and the mode stays as it was.
    if (manager != nullptr && manager->GetCameraMode() == CAMERA_MODE_WEAPON_VIEW) {
        cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
        if (ai != nullptr) ai->SetWeaponAimActive(false);
    }
    COORD3 eyes[3], targets[3];
    // Builds two placements that mirror each other by the yaw offset. With p at the origin, d =
    // (0, 0, 1), distance 5, no pitch and yaw 0.5, the second eye lies at about (2.40, 0, 4.39)
    // before its offset.
    for (int32_t i = 0; i < 2; ++i) {
        const float yaw = i == 0 ? -params.mYawOffset : params.mYawOffset;
        const COORD3 turned = TurnVertical(TurnAboutX(d, params.mPitch), yaw);
        // The offsets are turned by the heading of the turned direction, so they are measured
        // relative to that placement and not along the world's axes.
        const float heading = std::atan2(turned.x, turned.z);
        eyes[i] = p + turned * params.mDistance + TurnVertical(params.mEyeOffsets[i], heading);
        targets[i] = p + TurnVertical(params.mTargetOffsets[i], heading);
    }
    // The third placement lies straight along d, without pitch or yaw, and takes its offsets along
    // the world's axes.
    eyes[2] = p + d * params.mDistance + params.mEyeOffsets[2];
    targets[2] = p + params.mTargetOffsets[2];
    // A battle with a fixed shot gives the eye and the target itself, so neither is tested for
    // obstacles.
    if (params.mFixed) {
        if (manager != nullptr) {
            manager->mFixedEye = params.mFixedEye;
            manager->mFixedTarget = params.mFixedTarget;
        }
    } else {
        // The placement with positive yaw is tried first, then its mirror image, and the straight
        // one last.
        static constexpr int32_t ORDER[3] = {1, 0, 2};
        bool found = false;
        for (int32_t i : ORDER) {
            if (WorldSphereSweepIgnoring(nullptr, eyes[i], targets[i], 0.75f, nullptr, 0, nullptr, nullptr, nullptr))
                continue;
            if (manager != nullptr) {
                manager->mFixedEye = eyes[i];
                manager->mFixedTarget = targets[i];
            }
            found = true;
            break;
        }
        // With all three placements blocked the mode is not changed, so the camera that is running
        // stays.
        if (!found) return;
    }
    SetMode(MODE_BATTLE);
}

// Reports the battle's table index through kind, or -1 when no battle runs. Callers that do not
// need the index pass null.
cBattleInterface* cCameraDirector::RunningBattle(int32_t* kind) const {
    const cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    const cBattleManager* battles = ai != nullptr ? ai->GetBattleManager() : nullptr;
    cBattleInterface* battle = battles != nullptr ? battles->GetFirstActiveBattle() : nullptr;
    if (kind != nullptr) *kind = battle != nullptr ? battles->GetBattleIndex(battle) : -1;
    return battle;
}

void cCameraDirector::UpdateBattleCamera(cGameActor* player, cGameActor* other) {
    int32_t kind = -1;
    cBattleInterface* battle = RunningBattle(&kind);
    if (battle == nullptr || player == nullptr || !battle->UsesBattleCamera()) return;
    // These battles frame only a player this machine drives and, but for the last, one that stands in an
    // animation state.
    if (kind == cBattleManager::BATTLE_HANGMAN || kind == BATTLE_TUNDRA || kind == BATTLE_KC) {
        if (player->IsRemote()) return;
        if (kind != BATTLE_KC && player->GetCurrentAnimState(cGameActor::MAIN_ANIM_CONTROLLER) == ANIMSTATE_MAX) return;
    }
    tBattleCameraParams params;
    battle->GetBattleCameraSettings(&params);
    const COORD3 p = player->GetPosition();
    // Without another actor the first boss is framed. Without a boss either, both ends are the
    // player and the zero distance leads to the heading fallback below.
    const cGameActor* towards = other != nullptr ? other : battle->GetBossActor(0);
    const COORD3 t = towards != nullptr ? towards->GetPosition() : p;
    if (kind == BATTLE_WITHOUT_FRAMING) return;
    COORD3 d = p - t;
    // Closer than 0.1 the direction is mostly noise and dividing by the length could blow up, so
    // the player's own facing is used instead.
    const float length = d.Length();
    if (length < 0.1f) {
        COORD3 up;
        LookAndUpFromAngles(0.0f, player->GetHeading(), d, up);
    } else {
        d = d / length;
    }
    SetBattleCamera(p, d, params);
}

// Frames along a direction the caller gives, where UpdateBattleCamera works it out from two
// actors. It needs a running battle for the settings but does not ask whether that battle uses the
// battle camera.
void cCameraDirector::FrameBattleFixed(cGameActor* actor, cGameActor*, const COORD3& direction) {
    cBattleInterface* battle = RunningBattle(nullptr);
    if (battle == nullptr || actor == nullptr) return;
    tBattleCameraParams params;
    battle->GetBattleCameraSettings(&params);
    COORD3 look = direction;
    const float length = look.Length();
    if (length < 0.1f) {
        // No way to look along: the actor's heading, as the framed battle camera falls back to.
        COORD3 up;
        LookAndUpFromAngles(0.0f, actor->GetHeading(), look, up);
    } else {
        look = look / length;
    }
    SetBattleCamera(actor->GetPosition(), look, params);
}

// In any other mode this does nothing, so a caller need not know whether a battle shot was
// running.
void cCameraDirector::RestoreDefaultMode() {
    if (mMode == MODE_BOSS_STATIONARY || mMode == MODE_BATTLE) SwitchToDefaultMode();
}

// ---- Shakes ----

void cCameraDirector::AddShake(const COORD3& amplitude, float duration, float period) {
    // Written as a negated comparison so that a duration that is not a number is refused as well;
    // a test for 0 or less would let it through.
    if (!(duration > 0.0f)) return;
    if (cCameraManager* manager = GetCameraManager()) manager->AddShake(amplitude, duration, period, 0.0f);
}

// Kinds count from 1, so kind 1 is the first element of the array. A kind outside the range starts
// no shake and gives false.
bool cCameraDirector::ShakePreset(int32_t kind) {
    if (kind < 1 || kind > NUM_SHAKE_PRESETS) return false;
    const tShakePreset& preset = SHAKE_PRESETS[kind - 1];
    AddShake(COORD3(preset.mAmplitude, 0.0f, 0.0f), preset.mDuration, SHAKE_PERIOD);
    return true;
}

// Asks the manager for its camera mode and not mMode, so it goes by the camera that is set and not
// by a mode that may only have been requested.
void cCameraDirector::OnPlayerHitInWeaponView(cGameActor* victim) {
    const cCameraManager* manager = GetCameraManager();
    if (!IsLocalPlayer(victim) || manager == nullptr || manager->GetCameraMode() != CAMERA_MODE_WEAPON_VIEW) return;
    if (cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr) ai->SetWeaponAimActive(false);
}

// The second kind of hit also ends aiming, and does so even while the free camera flies; only the
// shake is held back then.
void cCameraDirector::OnHit(cGameActor*, cGameActor* victim, bool second, float strength) {
    if (second) OnPlayerHitInWeaponView(victim);
    // The manual camera flies still.
    if (gDebugFreeCamera) return;
    // Strength scales both the size and the length of the shake within limits. A strength of 2
    // counts as 1.5 and gives 0.012 for 0.27 s; one of 0.05 counts as 0.1 and gives 0.0008 for
    // 0.018 s.
    const float d = std::clamp(strength, 0.1f, 1.5f);
    AddShake(COORD3(0.008f * d, 0.008f * d, 0.008f * d), 0.18f * d, SHAKE_PERIOD);
}

// The duration only switches kind 20 on or off; the length of each shake is fixed here.
void cCameraDirector::OnScriptedShake(int32_t kind, float duration) {
    switch (kind) {
        case 18: AddShake(COORD3(0.02f, 0.0f, 0.0f), 0.5f, SHAKE_PERIOD); return;
        case 19: AddShake(COORD3(0.04f, 0.0f, 0.0f), 0.85f, SHAKE_PERIOD); return;
        case 20:
            if (duration > 0.0f) AddShake(COORD3(0.05f, 0.0f, 0.0f), 0.85f, SHAKE_PERIOD);
            return;
        default: return;
    }
}

// Without the driver test there is a small shake, whoever drives. With it, a remote driver's jolt
// is ignored, while a missing driver still gives the large shake.
void cCameraDirector::OnVehicleJolt(bool jolted, bool driverTest, const cGameActor* driver) {
    if (gDebugFreeCamera || !jolted) return;
    if (!driverTest) {
        AddShake(COORD3(0.006f, 0.0f, 0.0f), 0.135f, SHAKE_PERIOD);
        return;
    }
    if (driver != nullptr && driver->IsRemote()) return;
    // Each sideways amplitude up to 0.01 with either sign, from the scene's random numbers.
    const float a = RandomFloat(0.01f) * (RandomInt(2) == 0 ? 1.0f : -1.0f);
    const float b = RandomFloat(0.01f) * (RandomInt(2) == 0 ? 1.0f : -1.0f);
    AddShake(COORD3(0.08f, a, b), 1.0f, 0.3f);
}

// ---- Reactions ----

void cCameraDirector::OnCameraReset() {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    if (cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr) av->StopPlayingPostEffect(TRANSITION_EFFECT_PLACE);
    if (cCameraLogicEvaluator* evaluator = GetEvaluator()) {
        evaluator->ReleaseModifiers();
        // The snap, the cleared pivot and the dropped blend source go together: they keep the next
        // view from damping or blending away from the place before the reset.
        evaluator->mSnap = true;
        evaluator->GetState().mPreviousPivot = COORD3(0.0f, 0.0f, 0.0f);
        evaluator->ClearBlendFrom();
    }
    // The transition, main menu and fixed modes own the view until they end by themselves, so a
    // reset leaves them running.
    if (mMode != MODE_TRANSITION && mMode != MODE_MAIN_MENU && mMode != MODE_FIXED) SwitchToDefaultMode();
}

void cCameraDirector::OnWeaponView(cGameActor* actor, bool start) {
    if (!IsLocalPlayer(actor)) return;
    if (start) {
        SetHeadingPitch(actor->GetHeading() + PI, 0.0f);
        // Must be taken while the old camera still gives the field of view, because the stop
        // branch writes this value back to the record.
        RefreshDefaultFov();
        SetMode(MODE_WEAPON_VIEW);
        return;
    }
    // Only a weapon view that runs is stopped: an aim change outside it leaves the mode alone. The view
    // goes back to what the player rides.
    if (mMode != MODE_WEAPON_VIEW) return;
    const cActorStatusInfo& status = actor->GetStatusInfo();
    if (status.GetVehicle() != nullptr) {
        SetMode(MODE_VEHICLE);
    } else if (status.mAttachedRollable.Get() != nullptr) {
        SetMode(MODE_ROLLABLE);
    } else if (status.mAttachedCannon.Get() != nullptr) {
        SetMode(MODE_CANNON);
    } else {
        SwitchToDefaultMode();
    }
    if (cCameraRecord* record = GetRecord()) record->SetFieldOfView(mDefaultFov);
}

// Nothing happens while the minigame manager runs a game, so a pushed object does not take the
// view from the minigame's camera. OnPushEnd has the same test, so both calls are ignored
// together.
void cCameraDirector::OnPushStart(cGameActor* actor) {
    if (!IsLocalPlayer(actor) || RunningMinigame() != cMiniGameManager::MINIGAME_NONE) return;
    RefreshDefaultFov();
    SetMode(MODE_PUSHABLE);
}

void cCameraDirector::OnPushEnd(cGameActor* actor) {
    if (!IsLocalPlayer(actor) || RunningMinigame() != cMiniGameManager::MINIGAME_NONE) return;
    SwitchToDefaultMode();
    RefreshDefaultFov();
}

// Ignored during the minigame transition and the gyroscope, which keep their own cameras.
// OnMicroGameEnd switches to the rollable mode itself if the rider is still attached when the
// gyroscope ends.
void cCameraDirector::OnRollableEnter(cGameActor* actor) {
    if (!IsLocalPlayer(actor) || mMode == MODE_TRANSITION || mMode == MODE_GYROSCOPE) return;
    RefreshDefaultFov();
    SetMode(MODE_ROLLABLE);
}

// The transition holds the call back only when first is set; a call without it leaves for the
// default mode even then.
void cCameraDirector::OnRollableLeave(cGameActor* actor, bool first) {
    if (!IsLocalPlayer(actor) || (first && mMode == MODE_TRANSITION)) return;
    SwitchToDefaultMode();
    RefreshDefaultFov();
}

void cCameraDirector::SetPlayerSpecialMode(cGameActor* player, bool on) {
    if (!on) {
        SwitchToDefaultMode();
        return;
    }
    // The subject index tells the attack camera which player to frame, so it is set before the
    // mode is requested. Without a player the earlier subject stays.
    if (cCameraManager* manager = GetCameraManager(); manager != nullptr && player != nullptr)
        manager->mSubjectIndex = player->GetPlayerIndex();
    SetMode(MODE_PLAYER_SPECIAL);
}

void cCameraDirector::OnPropSetsHeading(cGameActor* actor, float heading) {
    // Only a remote actor is ignored; a call without an actor still turns the view.
    if (actor != nullptr && actor->IsRemote()) return;
    ReturnToReturnMode();
    SetBaseHeadingPitch(heading, 0.0f, true);
}

void cCameraDirector::OnDoorUsed(cGameActor* actor, cDoor* door, int32_t kind) {
    // The door can opt out of moving the camera, and only kinds 2, 5, 6 and 8 get a shot; for the
    // rest the camera stays.
    if (!IsLocalPlayer(actor) || door == nullptr || door->IsDontMoveCameraOrPlayer()) return;
    if (kind != 2 && kind != 5 && kind != 6 && kind != 8) return;
    // The door's exit is a direction already: the way the user walks through.
    const COORD3 use = door->GetUsePosition();
    const COORD3 exit = door->GetExitPosition();
    const COORD3 lift(0.0f, 1.2192148f, 0.0f);
    // The eye stands behind the user, against the exit direction, and is raised. For a use
    // position at the origin and an exit of (0, 0, 1) it is about (0, 1.22, -3.5).
    COORD3 eye = use - exit * 3.5f + lift;
    // If the opening cannot be seen from there, the eye moves up to 1.5 behind the user. The
    // nearer place is not tested again.
    if (IsViewBlocked(eye, door->GetOpeningPosition(), 43.0f, 0.02f)) eye = use - exit * 1.5f + lift;
    // Kind 2 cuts; the other kinds blend if the new eye is near the old view and turned little
    // from it.
    CutToFixedCamera(eye, exit, WORLD_UP, 43.0f, 1.0f, kind == 2);
    mHoldTime = 1.0f;
}

void cCameraDirector::OnMicroGameStart(cDynamicProp* prop, int32_t kind) {
    // Stored before the kind is looked at, so a kind that has no camera here still records its
    // prop.
    mTargetProp = tPropHandle::Of(prop);
    switch (kind) {
        case 1:
        case 15: SetMode(MODE_MECHANICAL_BULL); return;
        case 2: SetMode(MODE_MONEY_BOOTH); return;
        case 3: SetMode(MODE_GOLF_BOOTH); return;
        case 5: SetMode(MODE_GATE_HACK); return;
        case 7: SetMode(MODE_GYROSCOPE); return;
        case 12: SetMode(MODE_NO_GROUND); return;
        case 9:
            CutToFixedCamera(COORD3(68.7282f, 5.88856f, 0.2598f), COORD3(0.90348f, -0.3906f, -0.1765f),
                             COORD3(0.38335f, 0.92055f, -0.07489f), 61.0f, 1.0f, false);
            mReturnBlend = 1.0f;
            mFixedCameraInterruptible = true;
            // Written after the cut, which sets the hold time to 0.1. The shot is marked as
            // interruptible, so the player's input can end it before the minute is over.
            mHoldTime = 60.0f;
            return;
        case 13:
            CutToFixedCamera(COORD3(24.6578f, 2.89764f, -80.176224f), COORD3(0.92751f, -0.16474f, -0.33555f),
                             COORD3(0.15491f, 0.988634f, -0.05604f), 37.7f, 1.0f, false);
            mReturnBlend = 1.0f;
            return;
        case 14: {
            // Without a prop, or a prop without the two locators, there is nothing to place the eye at.
            const cModel* model =
                prop != nullptr && prop->mModelInstance != nullptr ? prop->mModelInstance->GetModel() : nullptr;
            if (model == nullptr || model->GetLocator(7) == nullptr || model->GetLocator(6) == nullptr) return;
            // The eye is placed at locator 7 and looks toward locator 6, both as they stand on the
            // prop at this moment.
            const COORD3 eye = prop->GetLocatorMatrix(7, nullptr, false).GetTranslation();
            const COORD3 toward = prop->GetLocatorMatrix(6, nullptr, false).GetTranslation();
            cCameraView view;
            view.mPosition = eye;
            view.LookAt(toward);
            CutToFixedCamera(eye, view.mLook, view.mUp, 43.0f, 1.0f, false);
            mReturnBlend = 1.0f;
            return;
        }
        default: return;
    }
}

void cCameraDirector::OnMicroGameEnd(int32_t kind) {
    mTargetProp.Clear();
    // Kinds 6 and 8 have no case in OnMicroGameStart, so there is no camera of theirs to leave.
    if (kind == 6 || kind == 8) return;
    // This kind goes back to the default mode without the snap that the remaining kinds get.
    if (kind == 12) {
        SwitchToDefaultMode();
        return;
    }
    if (cCameraManager* manager = GetCameraManager()) manager->Snap();
    // The gyroscope leaves its rider in the ball: the rollable's camera then.
    const cGameActor* player = LocalPlayer();
    if (kind == 7 && player != nullptr && player->GetStatusInfo().mAttachedRollable.Get() != nullptr) {
        SetMode(MODE_ROLLABLE);
        return;
    }
    SwitchToDefaultMode();
}

void cCameraDirector::OnPlacedBehindActor(cGameActor* actor) {
    if (mScene != nullptr)
        if (cCinematicManager* cinematics = mScene->GetCinematicManager();
            cinematics != nullptr && !cinematics->IsExclusiveCinematicPlaying())
            cinematics->StopCinematic();
    ReturnToReturnMode();
    cCameraManager* manager = GetCameraManager();
    if (manager != nullptr) manager->Snap();
    cCameraRecord* record = GetRecord();
    if (actor == nullptr || record == nullptr || manager == nullptr) return;
    // The boom target is placed round the actor directly, at the manager's current length. The
    // heading is the actor's less an eighth of PI, 22.5 degrees, and the pitch is 0.3 radians.
    record->mBoomTarget.mCentre = actor->GetPosition();
    record->mBoomTarget.mDistance = manager->mBoomLength;
    record->mBoomTarget.mHeading = actor->GetHeading() - 0.3926991f;
    record->mBoomTarget.mPitch = 0.3f;
}

void cCameraDirector::OnWatchReleased() {
    // Cleared even when the watch mode is not running, so the next default camera comes without a
    // blend unless another mode sets one first.
    mReturnBlend = 0.0f;
    if (mMode != MODE_WATCH) return;
    if (cCameraLogicEvaluator* evaluator = GetEvaluator()) evaluator->ClearWatchTarget();
    // A player seated at a poker table goes back to the table's cameras.
    const cGameActor* player = LocalPlayer();
    if (player != nullptr && player->GetStatusInfo().mPokerSeat.mSeatState != 0) {
        SetMode(MODE_POKER);
    } else {
        SwitchToDefaultMode();
    }
}

void cCameraDirector::OnPokerTableView(cDynamicProp* table, int32_t tableKind, int32_t random) {
    static const char* const FOUR[4] = {"pokercamera_overhead", "pokercamera_outerview2", "pokercamera_outerview4",
                                        "pokercamera_outerview5"};
    static const char* const SIX[6] = {"pokercamera_overhead",           "pokercamera_highrolleroutside",
                                       "pokercamera_outerview2",         "pokercamera_outerview4",
                                       "pokercamera_highrolleroutside3", "pokercamera_outerview5"};
    mTargetProp = tPropHandle::Of(table);
    // Table kind 1 picks from four cameras and the others from six: a random number of 7 gives
    // index 3 in the first case and 1 in the second. The remainder takes the sign of the number,
    // so -7 gives a negative index, which sets no camera but still enters the poker mode.
    const int32_t remainder = tableKind == 1 ? random % 4 : random % 6;
    if (remainder >= 0)
        if (cCameraManager* manager = GetCameraManager())
            manager->SetCamera(tableKind == 1 ? FOUR[remainder] : SIX[remainder], true, 18, 0, tCameraBlend{});
    SetMode(MODE_POKER);
}

void cCameraDirector::OnPokerSeatEvent(cDynamicProp* table, int32_t event, bool stripTable, int32_t closeness,
                                       bool snap) {
    static const char* const SEAT_ONE[2][4] = {
        {"PokerCameraHighRollersSeat1", "PokerCameraHighRollersQuiteCloseSeat1",
         "PokerCameraHighRollersVeryCloseSeat1", "PokerCameraHighRollersExtremeCloseSeat1"},
        {"PokerCameraStripSeat1", "PokerCameraStripQuiteCloseSeat1", "PokerCameraStripVeryCloseSeat1",
         "PokerCameraStripExtremeCloseSeat1"}};
    static const char* const SEATS[2][4] = {
        {"PokerCameraHighRollers", "PokerCameraHighRollersQuiteClose", "PokerCameraHighRollersVeryClose",
         "PokerCameraHighRollersExtremeClose"},
        {"PokerCameraStrip", "PokerCameraStripQuiteClose", "PokerCameraStripVeryClose",
         "PokerCameraStripExtremeClose"}};
    static const char* const STRIP[5] = {"pokercamera_stripregular", "pokercamera_stripfeet",
                                         "pokercamera_striphead", "pokercamera_striplowerbody",
                                         "pokercamera_stripupperbody"};
    mTargetProp = tPropHandle::Of(table);
    // Does part of what OnCameraReset does: the evaluator starts afresh from the new camera, but a
    // blend source is kept and the mode is not sent back to the default.
    if (snap)
        if (cCameraLogicEvaluator* evaluator = GetEvaluator()) {
            evaluator->ReleaseModifiers();
            evaluator->mSnap = true;
            evaluator->GetState().mPreviousPivot = COORD3(0.0f, 0.0f, 0.0f);
        }
    const char* name = nullptr;
    int32_t cameraMode = 18;
    // Guards the index into the tables of four closeness steps. A value outside 0 to 3 sets no
    // camera for events 5 to 9.
    const bool close = closeness >= 0 && closeness <= 3;
    if (event == 5 && close) {
        name = SEAT_ONE[stripTable ? 1 : 0][closeness];
    } else if (event >= 6 && event <= 9 && close) {
        name = SEATS[stripTable ? 1 : 0][closeness];
    } else if (event >= 10 && event <= 34) {
        // Each camera serves five events in a row: 10 to 14 give the first, 15 to 19 the second,
        // and 30 to 34 the last.
        name = STRIP[(event - 10) / 5];
        cameraMode = 21;
    }
    if (name != nullptr)
        if (cCameraManager* manager = GetCameraManager()) manager->SetCamera(name, true, cameraMode, 0, tCameraBlend{});
    // Entered even when the event named no camera; the camera that was running then stays in view.
    SetMode(MODE_POKER);
}

void cCameraDirector::OnGrappleStart(cGameActor* actor, intptr_t value) {
    cCameraManager* manager = GetCameraManager();
    if (manager != nullptr && manager->GetCameraMode() == CAMERA_MODE_WEAPON_VIEW) {
        cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
        if (ai != nullptr) ai->SetWeaponAimActive(false);
    }
    // The player is started even if the configuration keeps the grapple camera off, in which case
    // only the mode is left alone. OnGrappleEnd asks the player whether it is active and so copes
    // with both cases.
    mGrapplePlayer.Start(mScene, manager, GetRecord(), actor, value);
    if (!gConfig.zombie_grapple_camera_disabled) SetMode(MODE_GRAPPLE);
}

void cCameraDirector::OnGrappleEnd(cGameActor*) {
    // An end without a grapple camera (a grapple this camera never framed) leaves the mode alone.
    const bool wasActive = mGrapplePlayer.IsActive();
    if (!wasActive && mMode != MODE_GRAPPLE) return;
    SwitchToDefaultMode();
    // The gameplay camera takes the heading of the view the grapple ended on.
    const bool framed = mGrapplePlayer.GetCamera() != nullptr;
    // Read before End is called below. Without a framed camera there is no output view to go by,
    // so the current heading is kept.
    const float heading = framed ? mGrapplePlayer.mOutputView.GetHeading() : GetHeading();
    mGrapplePlayer.End();
    SetHeadingPitch(heading, cGrappleCameraPlayer::END_PITCH);
    // The default camera is set at once, snapped.
    if (mMode == MODE_GAMEPLAY) {
        SetDefaultPlayerCamera(true);
        mPreviousMode = mMode;
    }
}

void cCameraDirector::StartCutList(const char* firstCamera, int32_t count, int32_t cameraMode) {
    cCameraManager* manager = GetCameraManager();
    if (manager == nullptr || firstCamera == nullptr || count <= 0) return;
    // The arrays below have a fixed size, so a longer list is cut to the number of entries a
    // sequence can hold.
    count = std::min(count, cCameraManager::MAX_SEQUENCE_ENTRIES);
    // The series is named by a number after the last underscore: "<base>_1", "<base>_2", ...
    char names[cCameraManager::MAX_SEQUENCE_ENTRIES][64];
    const char* underscore = std::strrchr(firstCamera, '_');
    // atoi gives 0 when no number follows the underscore, which the loop below treats like a name
    // without a series.
    int32_t first = underscore != nullptr ? std::atoi(underscore + 1) : 0;
    const int32_t baseLength = underscore != nullptr ? static_cast<int32_t>(underscore - firstCamera) : -1;
    tCameraSequenceEntry entries[cCameraManager::MAX_SEQUENCE_ENTRIES];
    for (int32_t i = 0; i < count; ++i) {
        // The first entry takes the given name unchanged. From "cam_3" with a count of 3 the
        // entries are cam_3, cam_4 and cam_5; a name without a positive number is repeated for
        // every entry.
        if (i == 0 || baseLength < 0 || first <= 0) {
            SafeStrCopy(names[i], firstCamera, sizeof(names[i]));
        } else {
            std::snprintf(names[i], sizeof(names[i]), "%.*s_%d", baseLength, firstCamera, first + i);
        }
        entries[i].mName = names[i];
        entries[i].mCut = true;
    }
    manager->SetCameraSequence(entries, count, cameraMode, true);
}

void cCameraDirector::ResetAfterCinematic(bool cinematicStillPlaying) {
    // Only a cinematic that is still playing leads to the request for a catch-up frame. The
    // director's mode and camera are not touched here.
    if (!cinematicStillPlaying) return;
    if (cGame* game = cGame::Instance()) game->RequestCatchUpFrame();
}

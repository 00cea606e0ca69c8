// The camera director of the game scene: it decides what the gameplay view (viewport 14) shows. Every
// frame it runs the handler of its current camera mode (1 to 43), and most handlers set a named camera on
// the main view's camera manager; the AV manager hands it the game's events as reactions, which switch
// modes, cut to its own fixed camera, frame boss battles and shake the camera.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "library/systemlib/common/viewvolume.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/camera/cameralogiccomponents.h"
#include "source/common/camera/grapplecameraplayer.h"

class cBattleInterface;
class cCameraLogicEvaluator;
class cCameraManager;
class cCameraRecord;
class cDoor;
class cDynamicProp;
class cGameActor;
class cRenderView;
class cScene;

// What a boss battle frames its camera with, built with these defaults and then changed by the battle.
struct tBattleCameraParams {
    static constexpr int32_t NUM_OFFSETS = 3;
    bool mFixed = false;
    float mYawOffset = 0.3490658f;  // 20 degrees
    float mPitch = 0.0f;
    float mDistance = 1.828822f;
    COORD3 mTargetOffsets[NUM_OFFSETS] = {{0.0f, 0.914411f, 0.0f}, {0.0f, 0.914411f, 0.0f}, {0.0f, 0.914411f, 0.0f}};
    COORD3 mEyeOffsets[NUM_OFFSETS] = {
        {0.0f, 0.5181663f, 0.0f}, {0.0f, 0.5181663f, 0.0f}, {0.0f, 0.5181663f, 0.0f}};
    COORD3 mFixedEye{0.0f, 0.0f, 0.0f};
    COORD3 mFixedTarget{0.0f, 0.0f, 0.0f};
};

class cCameraDirector {
public:
    static constexpr int32_t NUM_MODES = 43;
    static constexpr int32_t MODE_GAMEPLAY = 1;
    static constexpr int32_t MODE_NO_GROUND = 2;
    static constexpr int32_t MODE_MINIGAME = 3;
    static constexpr int32_t MODE_GRAPPLE = 4;
    static constexpr int32_t MODE_TRANSITION = 5;
    static constexpr int32_t MODE_INTRO_PAN = 7;
    static constexpr int32_t MODE_VEHICLE = 9;
    static constexpr int32_t MODE_WEAPON_VIEW = 10;
    static constexpr int32_t MODE_WATCH = 14;
    static constexpr int32_t MODE_ROLLABLE = 16;
    static constexpr int32_t MODE_CANNON = 17;
    static constexpr int32_t MODE_HAT_TRICK = 18;
    static constexpr int32_t MODE_PIKE_SEQUENCE = 20;
    static constexpr int32_t MODE_BOSS_STATIONARY = 21;
    static constexpr int32_t MODE_BATTLE = 22;
    static constexpr int32_t MODE_FROZEN = 23;
    static constexpr int32_t MODE_POKER = 24;
    static constexpr int32_t MODE_MONEY_BOOTH = 25;
    static constexpr int32_t MODE_MECHANICAL_BULL = 26;
    static constexpr int32_t MODE_GATE_HACK = 27;
    static constexpr int32_t MODE_MAIN_MENU = 28;
    static constexpr int32_t MODE_PLAYER_SPECIAL = 29;
    static constexpr int32_t MODE_RESCUE = 30;
    static constexpr int32_t MODE_GOLF_BOOTH = 33;
    static constexpr int32_t MODE_GYROSCOPE = 34;
    static constexpr int32_t MODE_FIXED = 41;
    static constexpr int32_t MODE_PUSHABLE = 42;
    // The most handlers one frame runs when handlers keep changing the mode.
    static constexpr int32_t MAX_PASSES = 5;
    // The minigame type while none runs.
    static constexpr int32_t MINIGAME_NONE = 11;
    static constexpr int32_t MINIGAME_SHOOTING_GALLERY = 0;
    static constexpr int32_t MINIGAME_HAMSTRO_BALL = 3;
    static constexpr int32_t MINIGAME_PIKE = 9;
    // The camera-mode numbers of the manager that the director's reactions test.
    static constexpr int32_t CAMERA_MODE_WEAPON_VIEW = 6;
    // The camera name table that weapons and skill moves index.
    static constexpr int32_t NUM_TABLE_CAMERAS = 40;
    static const char* const CAMERA_TABLE[NUM_TABLE_CAMERAS];
    // The camera of a table index; none outside 0..39.
    static const char* TableCamera(int32_t index) {
        return index >= 0 && index < NUM_TABLE_CAMERAS ? CAMERA_TABLE[index] : nullptr;
    }
    // The shake presets by kind 1..7: amplitude on the first axis and duration in seconds.
    struct tShakePreset {
        float mAmplitude;
        float mDuration;
    };
    static constexpr int32_t NUM_SHAKE_PRESETS = 7;
    static constexpr float SHAKE_PERIOD = 0.1f;
    static constexpr tShakePreset SHAKE_PRESETS[NUM_SHAKE_PRESETS] = {
        {0.02f, 0.3f}, {0.04f, 0.4f}, {0.06f, 0.6f}, {0.02f, 0.5f}, {0.04f, 0.65f}, {0.06f, 0.8f}, {0.08f, 1.0f}};

    explicit cCameraDirector(cScene* scene = nullptr);
    virtual ~cCameraDirector();
    cCameraDirector(const cCameraDirector&) = delete;
    cCameraDirector& operator=(const cCameraDirector&) = delete;

    virtual void Reset();
    // The frame: the camera-reset command, the mode handlers (at most five), the camera info lines.
    virtual void Update(float dt);
    // The grapple camera: mode 4 for the grabbing actor, and back to the default camera at its end.
    virtual void OnGrappleStart(cGameActor* actor, intptr_t value);
    virtual void OnGrappleEnd(cGameActor* actor);

    cScene* GetScene() const { return mScene; }
    // The view the director drives: viewport 14 of the game, or one given (a game without viewports).
    void SetMainView(cRenderView* view) { mView = view; }
    cRenderView* GetMainView() const;
    // The heading the camera-reset command turns the camera behind: the ridden vehicle's, else the
    // operated object's, else the player's own.
    static float ResetHeading(const cGameActor& player);
    // The main view's manager, evaluator and record; none while there is no view.
    cCameraManager* GetCameraManager() const;
    cCameraLogicEvaluator* GetEvaluator() const;
    cCameraRecord* GetRecord() const;

    // ---- Modes ----
    // Mode 1 becomes 3 while a minigame runs; a change keeps the old mode as the previous one.
    void SetMode(int32_t mode);
    int32_t GetMode() const { return mMode; }
    int32_t GetPreviousMode() const { return mPreviousMode; }
    int32_t GetDefaultMode() const { return mMinigameType != MINIGAME_NONE ? MODE_MINIGAME : MODE_GAMEPLAY; }
    void SwitchMode(int32_t mode) { SetMode(mode); }
    void SwitchToDefaultMode() { SetMode(GetDefaultMode()); }
    // The mode some reactions return to (1 becomes 3 in a minigame).
    void SetReturnMode(int32_t mode) { mReturnMode = mode; }
    int32_t GetReturnMode() const { return mReturnMode; }
    void ReturnToReturnMode() { SetMode(mReturnMode); }
    // The mode and the previous mode given back as they were kept (the movie's end).
    void RestoreModes(int32_t mode, int32_t previous) {
        mMode = mode;
        mPreviousMode = previous;
    }
    void SetMinigameType(int32_t type) { mMinigameType = type; }
    // A minigame's own camera: the type's minigame mode (3), which becomes the mode to return to as well;
    // the old mode is kept as the previous one.
    void SetMinigameCamera(int32_t minigameType) {
        mMinigameType = minigameType;
        mReturnMode = MODE_MINIGAME;
        if (mMode != MODE_MINIGAME) {
            mPreviousMode = mMode;
            mMode = MODE_MINIGAME;
        }
    }
    int32_t GetMinigameType() const { return mMinigameType; }
    float GetModeTime() const { return mModeTime; }
    // The named camera on the manager, unless it is current under the same camera mode and no snap is
    // asked.
    void SetCameraByName(const char* name, int32_t cameraMode, bool snap, int32_t transitionKind, float blend);
    // The heading and pitch of the manager's view; kept here too while there is no manager.
    void SetHeadingPitch(float heading, float pitch);
    // The pike's camera: the orbit (19) while a drop point is contested, else the sequence (20), which
    // also becomes the mode to return to. Never turned into another mode as SetMode may.
    void SetPikeContested(bool contested) {
        const int32_t mode = contested ? 19 : 20;
        mReturnMode = mode;
        if (mMode != mode) {
            mPreviousMode = mMode;
            mMode = mode;
        }
    }
    void SnapView(float heading, float pitch);
    float GetHeading() const;
    float GetPitch() const;
    void Apply() {}
    // The blend of the next default camera, and the one the on-foot logic reads.
    void SetReturnBlend(float blend) { mReturnBlend = blend; }
    float GetReturnBlend() const { return mReturnBlend; }
    float GetFixedBlend() const { return mFixedBlend; }
    float GetDefaultFov() const { return mDefaultFov; }
    float GetCurrentFov() const { return mCurrentFov; }
    void SetHoldTime(float seconds) { mHoldTime = seconds; }
    float GetHoldTime() const { return mHoldTime; }
    void SetLeaveAfterHold(bool leave) { mLeaveAfterHold = leave; }
    bool IsLeaveAfterHold() const { return mLeaveAfterHold; }
    void SetFixedCameraLocked(bool locked) { mFixedCameraLocked = locked; }
    bool IsFixedCameraLocked() const { return mFixedCameraLocked; }
    bool IsFixedCameraInterruptible() const { return mFixedCameraInterruptible; }
    void SetHatTrickSide(int32_t side) { mHatTrickSide = side; }
    int32_t GetHatTrickSide() const { return mHatTrickSide; }
    void SetHatTrickReturn(bool on) { mHatTrickReturn = on; }
    bool GetHatTrickReturn() const { return mHatTrickReturn; }
    void SetRescueTiger(bool tiger) { mRescueTiger = tiger; }
    // The prop the current microgame or poker table belongs to; a prop gone since reads as none.
    cDynamicProp* GetTargetProp() const { return mTargetProp.Get(); }
    void SetTargetProp(cDynamicProp* prop) { mTargetProp = tPropHandle::Of(prop); }
    const cGrappleCameraPlayer& GetGrapplePlayer() const { return mGrapplePlayer; }
    cGrappleCameraPlayer& GetGrapplePlayer() { return mGrapplePlayer; }
    const Stage& GetFixedStage() const { return mFixedStage; }
    const StaticFOV& GetFixedFov() const { return mFixedFov; }

    // ---- Shakes ----
    void AddShake(const COORD3& amplitude, float duration, float period);
    // False, shaking nothing, for a kind outside 1..7.
    bool ShakePreset(int32_t kind);
    // A fall's shake: the amplitude in pitch and yaw.
    void Shake(float amplitude, float duration, float period) {
        AddShake(COORD3(amplitude, amplitude, 0.0f), duration, period);
    }

    // ---- The fixed camera and the view tests ----
    void CutToFixedCamera(const COORD3& eye, const COORD3& look, const COORD3& up, float fieldOfView,
                          float returnBlend, bool cut);
    // Whether the near-plane corners of a view from eye to target see the target.
    bool IsViewBlocked(const COORD3& eye, const COORD3& target, float fieldOfView, float margin) const;
    // The corners of a view's near-plane rectangle: -r+u, +r+u, -r-u, +r-u.
    static void FrustumCorners(const cCameraView& view, float aspect, COORD3 (&corners)[4]);
    bool IsLineClear(const COORD3& start, const COORD3& from, const COORD3& to, int32_t steps, bool cameraFilter,
                     const cGameActor* expected) const;

    // ---- The look-at shot of a mission ----
    // Its fade-in time, then the shot itself (a view's position, direction and up vector with a field
    // of view and the blend into it), then its fade-out time and the time it is locked; a fade-out
    // below NO_FADE_OUT_BELOW seconds sets the no-fade-out flag and the shot cuts back.
    static constexpr float NO_FADE_OUT_BELOW = 0.01f;
    void SetFadeInTime(float seconds) { mFadeInTime = seconds; }
    void SetFixedShot(const COORD3& position, const COORD3& direction, const COORD3& up, float fieldOfView,
                      float blend);
    void SetFadeOutTime(float seconds);
    // The shot is held for the lock time and then left.
    void SetLockTime(float seconds);
    bool IsNoFadeOut() const { return mNoFadeOut; }

    // ---- The battle camera ----
    void SetBattleCamera(const COORD3& position, const COORD3& direction, const tBattleCameraParams& params);
    void UpdateBattleCamera(cGameActor* player, cGameActor* other);
    void FrameBattleFixed(cGameActor* actor, cGameActor* player, const COORD3& direction);
    void RestoreDefaultMode();

    // ---- Reactions to the AV manager's notifications ----
    void OnCameraReset();
    void OnWeaponView(cGameActor* actor, bool start);
    void OnPushStart(cGameActor* actor);
    void OnPushEnd(cGameActor* actor);
    void OnRollableEnter(cGameActor* actor);
    void OnRollableLeave(cGameActor* actor, bool first);
    void SetPlayerSpecialMode(cGameActor* player, bool on);
    void OnPropSetsHeading(cGameActor* actor, float heading);
    void OnDoorUsed(cGameActor* actor, cDoor* door, int32_t kind);
    void OnMicroGameStart(cDynamicProp* prop, int32_t kind);
    void OnMicroGameEnd(int32_t kind);
    void OnPlacedBehindActor(cGameActor* actor);
    void OnWatchReleased();
    // The player hit while the camera shows the weapon view: the aiming ends.
    void OnPlayerHitInWeaponView(cGameActor* victim);
    void OnHit(cGameActor* attacker, cGameActor* victim, bool second, float strength);
    void OnScriptedShake(int32_t kind, float duration);
    // A jolt of the ridden vehicle, with the vehicle's jolt and driver tests (for the wheelchair tank the
    // jolt test of the vehicle its driver rides): a light shake when the driver test fails, else a heavy
    // one of random sideways amplitudes for a driver this machine drives.
    void OnVehicleJolt(bool jolted, bool driverTest, const cGameActor* driver);
    // The poker cameras: a table view by a random number, a seat event by its kind and closeness.
    void OnPokerTableView(cDynamicProp* table, int32_t tableKind, int32_t random);
    void OnPokerSeatEvent(cDynamicProp* table, int32_t event, bool stripTable, int32_t closeness, bool snap);
    // A camera sequence named by its first camera: its entries are the name and the next ones of its
    // numbered series, cut, under the camera mode given.
    void StartCutList(const char* firstCamera, int32_t count, int32_t cameraMode);
    // The camera manager's share of the camera reset: heading and base heading taken and snapped.
    void SetBaseHeadingPitch(float heading, float pitch, bool snap);
    // Back to the player camera after a cinematic. While the cinematic still plays, the next frame is
    // not drawn, though every viewport still gets its begin operation.
    void ResetAfterCinematic(bool cinematicStillPlaying);
    // The level is ready.
    void Restart() {}

    // The least time the fixed camera is held; a microgame that holds the fixed camera keeps it
    // locked, and one made interruptible may be left by stick input before its hold time.
    float mHoldTime = 0.0f;
    bool mFixedCameraLocked = false;
    bool mFixedCameraInterruptible = false;

protected:
    // The local player of the scene; none without a scene.
    cGameActor* LocalPlayer() const;
    bool IsLocalPlayer(const cGameActor* actor) const { return actor != nullptr && actor == LocalPlayer(); }
    bool IsArenaLevel() const;
    int32_t RunningMinigame() const;
    // The first running battle and its index in the battle table; none without a scene.
    cBattleInterface* RunningBattle(int32_t* kind) const;

private:
    void RunHandler(int32_t mode, bool entered);
    void SetDefaultPlayerCamera(bool entered);
    void SetMinigameCamera(bool entered);
    void SetTransitionCamera(bool entered);
    void SetIntroPan(bool entered);
    void SetVehicleCamera(bool entered);
    void SetWeaponViewCamera(bool entered);
    void SetRollableCamera(bool entered);
    void SetHatTrickCamera(bool entered);
    void SetPikeSequence(bool entered);
    void SetRescueCamera(bool entered);
    void RunFixedCamera(bool entered);
    bool FixedCameraEnds() const;
    void SetRecordFlags();
    void RefreshDefaultFov();
    void DrawCameraInfo() const;

    float mDefaultFov = 45.0f;
    float mCurrentFov = 45.0f;
    cScene* mScene = nullptr;
    cRenderView* mView = nullptr;
    int32_t mMode = MODE_GAMEPLAY;
    int32_t mPreviousMode = 0;
    int32_t mReturnMode = MODE_GAMEPLAY;
    cGrappleCameraPlayer mGrapplePlayer;
    bool mHatTrickReturn = true;
    int32_t mHatTrickSide = 0;
    float mModeTime = 0.0f;
    bool mLeaveAfterHold = false;
    int32_t mMinigameType = MINIGAME_NONE;
    tPropHandle mTargetProp;
    // The fixed camera: a stage and a field of view, members of a composite built in place.
    CameraBehavior mFixedCamera;
    Stage mFixedStage;
    StaticFOV mFixedFov;
    float mReturnBlend = 0.0f;
    float mFixedBlend = 0.0f;
    bool mRescueTiger = false;
    // Mode 5's post effect handle and its once-only steps.
    bool mResultsEntered = false;
    float mFadeInTime = 0.0f;
    float mFadeOutTime = 0.0f;
    float mLockTime = 0.0f;
    bool mNoFadeOut = false;
    // Mode 1 entered from the main menu waits for a local player to start the boom behind.
    bool mStartBehindPlayer = false;
    // Kept while there is no manager to hold the view.
    float mHeading = 0.0f;
    float mPitch = 0.0f;
};

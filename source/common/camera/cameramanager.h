// The camera manager each render view owns. Each frame it turns the camera the game chose into the
// view's camera record: it keeps the heading and pitch the player's stick turns, chooses the camera object
// evaluated this frame, runs camera sequences with their cuts and blends, smooths camera changes by a
// transition kind, and hands shakes and turns to the view's camera logic evaluator.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"

class cBaseCam;
class cCameraRecord;
class cCameraLogicEvaluator;
class cRenderView;
class cSceneBase;
struct tCameraBlend;

// Where the main view's camera starts: the eye the sample level is built around, looking along +z.
struct tCameraPose {
    COORD3 mPosition;
    COORD3 mLook;
    COORD3 mUp;
};
inline constexpr tCameraPose MAIN_VIEW_START_POSE{{0.0f, 1.7f, -8.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}};

// One camera of a sequence, as its caller writes it: the camera's name, whether it cuts in without a
// blend, and its blend and hold times in seconds.
struct tCameraSequenceEntry {
    const char* mName = nullptr;
    bool mCut = false;
    float mBlendTime = 0.0f;
    float mHoldTime = 0.0f;
};

// The camera sensitivity of the options: the stick's reach grows with it.
struct tCameraSensitivityOption {
    float mValue = 0.5f;
    float mMinimum = 0.0f;
    float mMaximum = 1.0f;
    // The weapon view keeps its heading preset while set.
    bool mSuppressWeaponHeading = false;
};
extern tCameraSensitivityOption gCameraSensitivityOption;

// How the camera code reads an analog command on a controller slot; the controller's unless a test
// installs its own.
using tCameraAnalogInput = float (*)(int32_t action, int32_t slot);
extern tCameraAnalogInput gCameraAnalogInput;

class cCameraManager {
public:
    // The distance the focus rules fall back to when nothing is focused.
    static constexpr float DEFAULT_FOCUS_DISTANCE = 3.8f;
    static constexpr int32_t MAIN_VIEW = 14;
    // The main-menu camera mode, under which every manager starts.
    static constexpr int32_t MODE_MAIN_MENU = 28;
    static constexpr int32_t MODE_FIXED_TARGET = 6;
    // A sequence holds at most this many cameras; a longer one is refused.
    static constexpr int32_t MAX_SEQUENCE_ENTRIES = 8;
    // Radians per frame at full deflection, not scaled by the frame time.
    static constexpr float STICK_TURN_RATE = 0.06974336f;
    static constexpr float MIN_PITCH = -0.0872665f;
    static constexpr float MAX_PITCH = 0.5235988f;
    static constexpr float WEAPON_AIM_DEAD_ZONE = 0.2f;
    static constexpr float WEAPON_AIM_FOV_SCALE = 0.005f;
    static constexpr float FACING_ANGLE = 1.3089969f;
    // A standing player's target moves only once the player is this far from it (10 inches).
    static constexpr float TARGET_HYSTERESIS = 0.2540031f;
    static constexpr float GRAVITY_TEST_HEIGHT_RATE = 3.5f;
    static constexpr float FOCUS_SMOOTHING = 0.2f;
    static constexpr float FOCUS_CAST_RADIUS = 0.1f;
    static constexpr float FOCUS_CAST_LENGTH = 200.0f;

    explicit cCameraManager(cRenderView* viewport);
    cCameraManager(const cCameraManager&) = delete;
    cCameraManager& operator=(const cCameraManager&) = delete;
    virtual ~cCameraManager() = default;

    // The camera of that name on the view's record (null or unknown: none), the snap of the next update,
    // the camera mode it is set under, and the transition that smooths the change.
    void SetCamera(const char* name, bool snap, int32_t cameraMode, int32_t transitionKind, const tCameraBlend& blend);
    // A copy of the entries is kept; a null or empty sequence is ignored, a longer one than
    // MAX_SEQUENCE_ENTRIES refused and logged. False when nothing was taken.
    bool SetCameraSequence(const tCameraSequenceEntry* entries, int32_t count, int32_t cameraMode, bool holdLastEntry);
    void ClearCameraSequence();
    bool HasCameraSequence() const { return mSequenceCount > 0; }
    void SetHeadingPitch(float heading, float pitch);
    void SetBaseHeadingPitch(float heading, float pitch) {
        mBaseHeading = heading;
        mBasePitch = pitch;
    }
    // The next input step restores the base angles; the evaluator drops its modifiers and snaps.
    void Snap();
    // Pitch and yaw amplitudes (radians) in the first two components.
    void AddShake(const COORD3& amplitude, float duration, float period, float endScale);

    // The frame's evaluation into the view's camera record; the scene's frame time is the elapsed time.
    void Update(cSceneBase* scene, float frameTime);
    void ApplyUserInput(cSceneBase* scene);
    void UpdateTargetPosition(cSceneBase* scene, int32_t focusMode);
    float GetFocusDistance(bool* valid = nullptr);
    // The smoothing a camera's evaluation runs in place of its own damping while a transition runs.
    void TransitionPosition(const cCameraRecord& record, COORD3& position) const;
    void TransitionOrientation(const cCameraRecord& record, COORD3& look, COORD3& up, float& fieldOfView);
    // Lets go of every camera object, before the camera family is cleared.
    void ReleaseCameras();
    // The logic path's bookkeeping: the camera it used, with the focus smoothed as the manager's own.
    void RecordLogicCamera(cBaseCam* camera);

    cRenderView* GetViewport() const { return mViewport; }
    cBaseCam* GetActiveCamera() const { return mActiveCamera; }
    void SetPreferredCamera(cBaseCam* camera) { mPreferredCamera = camera; }
    const char* GetCameraName() const { return mCameraName.GetText(); }
    int32_t GetCameraMode() const { return mCameraMode; }
    int32_t GetTransitionKind() const { return mTransitionKind; }
    float GetTransitionTime() const { return mTransitionTime; }
    // The blend the current camera was set with, in seconds.
    float GetBlendDuration() const { return mBlendDuration; }
    bool GetSnapNext() const { return mSnapNext; }
    float GetHeading() const { return mHeading; }
    float GetPitch() const { return mPitch; }
    float GetBaseHeading() const { return mBaseHeading; }
    float GetBasePitch() const { return mBasePitch; }
    int32_t GetSequenceIndex() const { return mSequenceIndex; }
    int32_t GetSequenceCount() const { return mSequenceCount; }
    const char* GetSequenceName(int32_t index) const {
        return index >= 0 && index < mSequenceCount ? mSequence[index].mName.GetText() : "";
    }
    // A snap asked and not yet taken by the next update.
    bool IsSnapPending() const { return mSnapPending; }
    const COORD3& GetTargetPosition() const { return mTargetPosition; }
    // The anim-view camera pivots where it stands.
    void SetTargetPosition(const COORD3& position) { mTargetPosition = position; }
    bool IsUserRotated() const { return mUserRotated; }
    bool IsPlayerStationary() const { return mPlayerStationary; }
    bool DoesPlayerFaceCamera() const { return mPlayerFacesCamera; }
    float GetAnimViewDistance() const { return mAnimViewDistance; }
    // The weapon-view camera asks for the weapon-aim axes in the next input step.
    void RequestWeaponAimInput() { mWeaponAimInput = true; }
    int32_t GetUpdateCount() const { return mUpdateCount; }

    // What one sequence step gives: the cameras to blend from and to, the cut, and the blend fraction.
    struct tSequenceStep {
        cBaseCam* mFrom = nullptr;
        cBaseCam* mTo = nullptr;
        bool mCut = false;
        float mFraction = 1.0f;
        bool mFinished = false;
    };
    tSequenceStep EvaluateSequence();

    float mBoomLength = 3.048f;
    float mMinPitch = MIN_PITCH;
    float mMaxPitch = MAX_PITCH;
    int32_t mSubjectIndex = 0;
    COORD3 mFixedEye{0.0f, 0.0f, 0.0f};
    COORD3 mFixedTarget{0.0f, 0.0f, 0.0f};
    float mFocusDistance = -1.0f;
    float mFocusDistanceTarget = -1.0f;

private:
    struct tStoredEntry {
        cStringName mName;
        bool mCut = false;
        float mBlendTime = 0.0f;
        float mHoldTime = 0.0f;
    };

    cCameraRecord* Record() const;
    cCameraLogicEvaluator* Evaluator() const;
    int32_t ViewNumber() const;

    cBaseCam* mActiveCamera = nullptr;
    cBaseCam* mPreferredCamera = nullptr;
    cRenderView* mViewport;
    cStringName mCameraName;
    tStoredEntry mSequence[MAX_SEQUENCE_ENTRIES];
    int32_t mSequenceCount = 0;
    int32_t mSequenceIndex = 0;
    float mSequenceTime = 0.0f;
    bool mHoldLastEntry = true;
    bool mSnapNext = true;
    int32_t mCameraMode = MODE_MAIN_MENU;
    int32_t mTransitionKind = 0;
    float mTransitionTime = 0.0f;
    float mBlendDuration = 0.0f;
    float mFrameTime = 0.0f;  // the scene's, of the update running
    float mHeading = 0.0f;
    float mPitch = 0.0f;
    float mBaseHeading = 0.0f;
    float mBasePitch = 0.0f;
    float mAnimViewDistance = 4.33f;
    bool mPlayerFacesCamera = false;
    COORD3 mTargetPosition{0.0f, 0.0f, 0.0f};
    bool mHasSmoothedHeight = false;
    float mSmoothedHeight = 0.0f;
    bool mSnapPending = false;
    bool mUserRotated = false;
    bool mPlayerStationary = false;
    bool mWeaponAimInput = false;
    int32_t mUpdateCount = 0;
};

// The camera director of the game scene's main view: the player camera, aimed by the formation and
// reset with the scene.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "library/systemlib/common/viewvolume.h"

// The grapple camera player as its cameras read it: whether it plays, the view it puts out, the
// spring-tracked target point and the camera animation's current rotation and translation. The grapple
// shot is not built yet, so the player never becomes active. neutral until cameras
struct tGrappleCameraPlayer {
    bool mActive = false;
    cCameraView mOutputView;
    COORD3 mTargetPoint{0.0f, 0.0f, 0.0f};
    QUAT mRotation;
    COORD3 mTranslation{0.0f, 0.0f, 0.0f};
};

class cCameraDirector {
public:
    static constexpr int32_t NAME_LENGTH = 64;
    static constexpr int32_t MODE_DEFAULT = 3;

    void Reset();
    void SetHeadingPitch(float heading, float pitch);
    void Apply();
    // The frame step the AV manager runs first in its update.
    void Update(float dt) {
        ++mUpdateCount;
        mLastFrameTime = dt;
    }
    int GetUpdateCount() const { return mUpdateCount; }
    // Back to the player camera after a cinematic. While the cinematic still plays, the next frame
    // is not drawn, though every viewport still gets its begin operation.
    void ResetAfterCinematic(bool cinematicStillPlaying);

    // The camera mode; the previous one is kept on a change. The main-menu mode and the gameplay mode set
    // their cameras on the main view.
    static constexpr int32_t MODE_GAMEPLAY = 1;
    static constexpr int32_t MODE_MAIN_MENU = 28;
    void SetMode(int32_t mode);
    int32_t GetMode() const { return mMode; }
    // The scheme value decides the default mode: 1 for scheme 11, else 3.
    static constexpr int32_t SCHEME_ALTERNATE = 11;
    void SetScheme(int32_t scheme) { mScheme = scheme; }
    int32_t GetScheme() const { return mScheme; }
    int32_t GetDefaultMode() const { return mScheme == SCHEME_ALTERNATE ? 1 : MODE_DEFAULT; }
    // A switch keeps the current mode as the previous one, and changes nothing for the same mode.
    void SwitchMode(int32_t mode) {
        if (mode != mMode) SetMode(mode);
    }
    void SwitchToDefaultMode() { SwitchMode(GetDefaultMode()); }
    // The blend of the next mode change.
    void SetBlend(float blend) { mBlend = blend; }
    float GetBlend() const { return mBlend; }
    // The camera manager's shake: the last one asked and how many were.
    // The shake goes to the main view's camera manager, the same amplitude in pitch and yaw.
    void Shake(float amplitude, float duration, float blend);
    int32_t GetShakeCount() const { return mShakes; }
    // The shake presets by level 1..7: amplitude and duration in seconds, passed on with blend 0.1.
    struct tShakePreset {
        float mAmplitude;
        float mDuration;
    };
    static constexpr int32_t NUM_SHAKE_LEVELS = 7;
    static constexpr float SHAKE_BLEND = 0.1f;
    static constexpr tShakePreset SHAKE_PRESETS[NUM_SHAKE_LEVELS] = {
        {0.02f, 0.3f}, {0.04f, 0.4f}, {0.06f, 0.6f}, {0.02f, 0.5f}, {0.04f, 0.65f}, {0.06f, 0.8f}, {0.08f, 1.0f}};
    // The combat camera request: a shake with the preset's amplitude and duration (combat asks for 4 to
    // 6); the map name picks no object here. False for a preset outside 1..7.
    bool LookAtObject(const char* mapName, int32_t preset) {
        (void)mapName;
        return StartShake(preset);
    }
    // False, shaking nothing, for a level outside 1..7.
    bool StartShake(int32_t level) {
        if (level < 1 || level > NUM_SHAKE_LEVELS) return false;
        Shake(SHAKE_PRESETS[level - 1].mAmplitude, SHAKE_PRESETS[level - 1].mDuration, SHAKE_BLEND);
        return true;
    }
    // The local player's special camera: mode 29, the mode before it kept; off goes back to the
    // default mode.
    static constexpr int32_t MODE_PLAYER_SPECIAL = 29;
    void SetPlayerSpecialMode(bool on) {
        if (on) {
            SwitchMode(MODE_PLAYER_SPECIAL);
        } else {
            SwitchToDefaultMode();
        }
    }
    float GetShakeAmplitude() const { return mShakeAmplitude; }
    float GetShakeDuration() const { return mShakeDuration; }
    float GetShakeBlend() const { return mShakeBlend; }
    int32_t GetPreviousMode() const { return mPreviousMode; }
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
    // A camera cut list named by its first camera, with its two start values.
    void StartCutList(const char* firstCamera, int32_t first, int32_t second);
    const char* GetLastCutList() const { return mLastCutList; }
    int32_t GetCutListCount() const { return mCutLists; }
    int32_t GetLastCutListValue(int32_t index) const { return mCutListValues[index & 1]; }
    // The level is ready: the director starts its cameras again.
    void Restart() { ++mRestarts; }
    int32_t GetRestartCount() const { return mRestarts; }
    // The camera manager under the director: its reset, and a view set as current and base and snapped.
    void ResetCameraManager() { ++mCameraManagerResets; }
    int32_t GetCameraManagerResetCount() const { return mCameraManagerResets; }
    void SnapView(float heading, float pitch);
    int32_t GetSnapCount() const { return mSnaps; }

    float GetHeading() const { return mHeading; }
    float GetPitch() const { return mPitch; }
    int GetApplyCount() const { return mApplyCount; }

    // The director's own reaction to an AI notification the AV manager hands on (hits, bites,
    // grapples, revivals, aim changes, doors, microgames): the last one and how many came.
    void React(int32_t notification) {
        mLastReaction = notification;
        ++mReactions;
    }
    int32_t GetLastReaction() const { return mLastReaction; }
    int32_t GetReactionCount() const { return mReactions; }
    // A locked director takes no grapple focus.
    void SetLocked(bool locked) { mLocked = locked; }
    bool IsLocked() const { return mLocked; }
    // The grapple focus on a grabbed actor: false (nothing changes) while locked or already focused.
    bool StartGrappleFocus(const void* actor, intptr_t value) {
        if (mLocked || mGrappleActor != nullptr) return false;
        mGrappleActor = actor;
        mGrappleValue = value;
        return true;
    }
    void EndGrappleFocus() {
        mGrappleActor = nullptr;
        mGrappleValue = 0;
    }
    bool IsGrappleFocusActive() const { return mGrappleActor != nullptr; }
    const void* GetGrappleActor() const { return mGrappleActor; }
    intptr_t GetGrappleValue() const { return mGrappleValue; }
    // The camera manager's base heading, the one the player camera turns back to.
    void SetBaseHeading(float heading) { mBaseHeading = heading; }
    float GetBaseHeading() const { return mBaseHeading; }
    // The mode the director keeps to go back to after a garage or station view.
    void SetStoredMode(int32_t mode) { mStoredMode = mode; }
    int32_t GetStoredMode() const { return mStoredMode; }
    // The mode a stored-mode return goes to: the stored one, except that mode 1 belongs to the
    // alternate scheme only.
    int32_t GetStoredReturnMode() const {
        return mStoredMode == 1 && mScheme != SCHEME_ALTERNATE ? GetDefaultMode() : mStoredMode;
    }
    // Where a viewport's camera looks from: the target position and its view.
    struct tViewTarget {
        int32_t mViewport = -1;
        float mPosition[3] = {};
        float mHeading = 0.0f;
        float mPitch = 0.0f;
    };
    void SetViewTarget(int32_t viewport, const float (&position)[3], float heading, float pitch) {
        mViewTarget.mViewport = viewport;
        for (int32_t i = 0; i < 3; ++i) mViewTarget.mPosition[i] = position[i];
        mViewTarget.mHeading = heading;
        mViewTarget.mPitch = pitch;
    }
    const tViewTarget& GetViewTarget() const { return mViewTarget; }
    const tGrappleCameraPlayer& GetGrapplePlayer() const { return mGrapplePlayer; }
    tGrappleCameraPlayer& GetGrapplePlayer() { return mGrapplePlayer; }

    // The least time the fixed camera is held; a microgame that holds the fixed camera keeps it
    // locked, and one made interruptible may be left by stick input before its hold time.
    float mHoldTime = 0.0f;
    bool mFixedCameraLocked = false;
    bool mFixedCameraInterruptible = false;

private:
    float mHeading = 0.0f;
    float mPitch = 0.0f;
    int mApplyCount = 0;
    int mUpdateCount = 0;
    float mLastFrameTime = 0.0f;
    int32_t mMode = MODE_DEFAULT;
    int32_t mPreviousMode = MODE_DEFAULT;
    int32_t mReturnMode = MODE_DEFAULT;
    char mLastCutList[NAME_LENGTH] = {};
    int32_t mCutLists = 0;
    int32_t mCutListValues[2] = {};
    int32_t mCameraManagerResets = 0;
    int32_t mSnaps = 0;
    int32_t mRestarts = 0;
    int32_t mScheme = 0;
    float mBlend = 0.0f;
    int32_t mShakes = 0;
    float mShakeAmplitude = 0.0f;
    float mShakeDuration = 0.0f;
    float mShakeBlend = 0.0f;
    int32_t mLastReaction = -1;
    int32_t mReactions = 0;
    bool mLocked = false;
    const void* mGrappleActor = nullptr;
    intptr_t mGrappleValue = 0;
    float mBaseHeading = 0.0f;
    int32_t mStoredMode = MODE_DEFAULT;
    tViewTarget mViewTarget;
    tGrappleCameraPlayer mGrapplePlayer;
};

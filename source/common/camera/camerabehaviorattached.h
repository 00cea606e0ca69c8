// The cameras tied to one actor, one prop or one minigame: the first-person eye in front of the
// subject's head, the poster shot from the nearer of two fixed spots, a camera fixed in the frame of
// the director's target prop, and the orbit about the local player's pike drop point.
#pragma once

#include <cstdint>

#include "source/common/camera/camerabehavior.h"

class cGameActor;

class cFirstPersonCam : public cBaseCam {
public:
    GM_CAMERA_CLASS(cFirstPersonCam)
    static constexpr float EYE_HEIGHT = 1.2192f;
    static constexpr float EYE_FORWARD = 0.4f;
    static constexpr float LOOK_DISTANCE = 2.0f;
    static constexpr float TURN_THRESHOLD = 0.3f;
    static constexpr float TURN_RATE = 0.0349066f;  // radians a frame at full deflection

    void RegisterProperties() override;
    bool Finalise() override;
    void ComputePosition(cSceneBase* context, cCameraManager* manager, cCameraRecord& record, COORD3& eye) override;
    void ComputeOrientation(cSceneBase* context, cCameraManager* manager, cCameraRecord& record, COORD3& look,
                            COORD3& up, float& fieldOfView) override;
    void DampPosition(cCameraRecord& record, COORD3& eye) override { DampCameraPosition(record, eye, mPosDamp); }
    void DampOrientation(cCameraRecord& record, COORD3& look, COORD3& up, float&) override {
        DampCameraOrientation(record, look, up, mTargetDamp);
    }

    float mPosDamp = 1.0f;
    float mTargetDamp = 1.0f;
};

// The actor the manager's active camera follows close enough to sit in front of its head: the subject
// of a first-person camera (not of a poster shot); null for any other camera.
const cGameActor* GetCloseFollowSubject(cSceneBase* context, const cCameraManager* manager);

class cPosterCam : public cFirstPersonCam {
public:
    GM_CAMERA_CLASS(cPosterCam)
    static constexpr float CAMERA_DISTANCE = 2.3f;
    static constexpr float LOOK_DISTANCE = 0.5f;
    static COORD3 SpotA() { return COORD3(347.2f, 2.0f, -2.7f); }
    static COORD3 SpotB() { return COORD3(336.4f, 2.0f, -2.7f); }
    // A on a tie; B once the actor is strictly nearer to it.
    static COORD3 NearerSpot(const COORD3& actor);

    void ComputePosition(cSceneBase* context, cCameraManager* manager, cCameraRecord& record, COORD3& eye) override;
    void ComputeOrientation(cSceneBase* context, cCameraManager* manager, cCameraRecord& record, COORD3& look,
                            COORD3& up, float& fieldOfView) override;
};

class cPropRelativeCam : public cBaseCam {
public:
    GM_CAMERA_CLASS(cPropRelativeCam)
    void RegisterProperties() override;
    bool Finalise() override;
    float GetFocusDistance() const override { return mEffectiveDepthOfField; }
    void ComputePosition(cSceneBase* context, cCameraManager* manager, cCameraRecord& record, COORD3& eye) override;
    void ComputeOrientation(cSceneBase* context, cCameraManager* manager, cCameraRecord& record, COORD3& look,
                            COORD3& up, float& fieldOfView) override;

    COORD3 mCameraOffset{0.0f, 0.0f, 0.0f};
    COORD3 mTargetOffset{0.0f, 0.0f, 0.0f};
    float mRoll = 0.0f;  // degrees
    float mFOV = 45.0f;
    float mEffectiveDepthOfField = DEFAULT_FOCUS_DISTANCE;
};

class cMiniGamePikeCam : public cBaseCam {
public:
    GM_CAMERA_CLASS(cMiniGamePikeCam)
    static constexpr float FIELD_OF_VIEW = 43.0f;

    void RegisterProperties() override;
    bool Finalise() override;
    bool AllowsUserRotation() const override { return false; }
    void ComputePosition(cSceneBase* context, cCameraManager* manager, cCameraRecord& record, COORD3& eye) override;
    void ComputeOrientation(cSceneBase* context, cCameraManager* manager, cCameraRecord& record, COORD3& look,
                            COORD3& up, float& fieldOfView) override;
    // The orbit angle every pike camera shares; tests set it.
    static float GetOrbitAngle() { return sOrbitAngle; }
    static void SetOrbitAngle(float angle) { sOrbitAngle = angle; }

    float mOrbitSpeed = 0.0f;
    float mOrbitRadius = 0.0f;
    float mOrbitHeight = 0.0f;

private:
    static inline float sOrbitAngle = 0.0f;
};

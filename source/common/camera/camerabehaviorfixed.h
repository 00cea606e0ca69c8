// The cameras whose pose comes from their definition: no player input and no collision. A standard
// camera stands at a point with fixed look angles; a pole camera sits on a fixed boom looking at a fixed
// point; the hat-trick camera is a standard camera that acts only in that minigame; the animated camera
// leaves the view to whatever else writes it (a cinematic track); the axis camera looks along an axis.
// The standard and pole cameras blend with their own kind property by property.
#pragma once

#include <cstdint>

#include "source/common/camera/camerabehavior.h"

class cStandardCam : public cBaseCam {
public:
    GM_CAMERA_CLASS(cStandardCam)
    // While no cinematic plays, this camera holds the players' first pose offsets at zero.
    static constexpr const char* TIGER_RESCUE_CAMERA = "RescueCam_Tiger";

    int32_t GetCameraTypeId() const override { return TYPE_ID_STANDARD; }
    void RegisterProperties() override;
    bool Finalise() override;
    // From another standard camera: the scratch camera takes this one's values blended from the other's.
    void EvaluateFrom(cSceneBase* context, cCameraManager* manager, cCameraRecord& record, cBaseCam* from,
                      float fraction, bool cut) override;
    void ComputePosition(cSceneBase* context, cCameraManager* manager, cCameraRecord& record, COORD3& eye) override;
    void ComputeOrientation(cSceneBase* context, cCameraManager* manager, cCameraRecord& record, COORD3& look,
                            COORD3& up, float& fieldOfView) override;
    void DampPosition(cCameraRecord& record, COORD3& eye) override { DampCameraPosition(record, eye, mPosDamp); }
    void DampOrientation(cCameraRecord& record, COORD3& look, COORD3& up, float&) override {
        DampCameraOrientation(record, look, up, mTargetDamp);
    }
    // The member-wise copy the blends use: the name, the base tuning and every field.
    void CopyFrom(const cStandardCam& other);
    // The blended values of a standard camera between two others.
    void Blend(const cStandardCam& from, const cStandardCam& to, float fraction);

    float mUnused0 = 0.0f;
    COORD3 mPos{0.0f, 0.0f, 0.0f};
    float mPosDamp = 0.0f;
    float mUnused1 = 0.0f;
    COORD3 mTarget{0.0f, 0.0f, 0.0f};  // read and blended, not aimed at
    float mPitch = 0.0f;               // degrees
    float mHeading = 0.0f;             // degrees
    float mRoll = 0.0f;                // degrees, read and blended
    float mTargetDamp = 0.0f;
    float mFOV = 45.0f;
};

// A standard camera that acts only while the hat trick runs; the stick does not turn it.
class cMiniGameHatTrickCam : public cStandardCam {
public:
    GM_CAMERA_CLASS(cMiniGameHatTrickCam)
    bool AllowsUserRotation() const override { return false; }
    void RegisterProperties() override;
    void ComputePosition(cSceneBase* context, cCameraManager* manager, cCameraRecord& record, COORD3& eye) override;
    void ComputeOrientation(cSceneBase* context, cCameraManager* manager, cCameraRecord& record, COORD3& look,
                            COORD3& up, float& fieldOfView) override;

    // Read from the file; the evaluation uses none of them.
    float mCameraHeight = 3.0f;
    COORD3 mTVPos{0.0f, 0.0f, 0.0f};
};

class cStandardPoleCam : public cBaseCam {
public:
    GM_CAMERA_CLASS(cStandardPoleCam)
    int32_t GetCameraTypeId() const override { return TYPE_ID_STANDARD_POLE; }
    void RegisterProperties() override;
    bool Finalise() override;
    void EvaluateFrom(cSceneBase* context, cCameraManager* manager, cCameraRecord& record, cBaseCam* from,
                      float fraction, bool cut) override;
    void ComputePosition(cSceneBase* context, cCameraManager* manager, cCameraRecord& record, COORD3& eye) override;
    void ComputeOrientation(cSceneBase* context, cCameraManager* manager, cCameraRecord& record, COORD3& look,
                            COORD3& up, float& fieldOfView) override;
    void CopyFrom(const cStandardPoleCam& other);
    void Blend(const cStandardPoleCam& from, const cStandardPoleCam& to, float fraction);

    COORD3 mPos{0.0f, 0.0f, 0.0f};  // the boom's centre
    float mPoleLength = 1.0f;
    float mPoleHeading = 0.0f;  // radians
    float mPolePitch = 0.0f;    // radians
    COORD3 mTarget{0.0f, 0.0f, 0.0f};
    float mPitch = 0.0f;    // degrees, added to the look
    float mHeading = 0.0f;  // degrees, added to the look
    float mRoll = 0.0f;     // degrees, read and blended
    float mFOV = 45.0f;
};

// Leaves the view as it is: whatever else writes the view (a cinematic's camera track) stays.
class cAnimatedCam : public cBaseCam {
public:
    GM_CAMERA_CLASS(cAnimatedCam)
    void ComputePosition(cSceneBase*, cCameraManager*, cCameraRecord&, COORD3&) override {}
    void ComputeOrientation(cSceneBase*, cCameraManager*, cCameraRecord&, COORD3&, COORD3&, float&) override {}

    cStringName mAnimationName;  // not registered, not read
};

// Looks along a fixed axis from wherever the view is.
class cAxisCam : public cBaseCam {
public:
    GM_CAMERA_CLASS(cAxisCam)
    static constexpr float FIELD_OF_VIEW = 45.0f;
    void RegisterProperties() override;
    bool Finalise() override;
    void ComputePosition(cSceneBase*, cCameraManager*, cCameraRecord&, COORD3&) override {}
    // A zero axis (the file gave none) leaves the look and up as they were.
    void ComputeOrientation(cSceneBase* context, cCameraManager* manager, cCameraRecord& record, COORD3& look,
                            COORD3& up, float& fieldOfView) override;

    float mXAxis = 0.0f;
    float mYAxis = 0.0f;
    float mZAxis = 0.0f;
};

// The camera behaviours: named, data-defined cameras of the camera family, found by name in the camera
// factory and evaluated by a render view's camera manager into its camera record. cBaseCam holds what
// every camera shares (its damping and depth-of-field tuning and the evaluation procedure); cLogicCam is
// the base of the cameras whose work the camera logic components do.
#pragma once

#include <cstdint>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/math.h"
#include "source/common/assets/assetfactory.h"
#include "source/common/camera/cameralogiccomponents.h"

class cCameraManager;
class cCameraRecord;
class cSceneBase;

// Raised when the debug free camera hands the view back to the players: the next camera evaluation reads
// and clears it and lands exactly where its camera computes, with no damping.
extern uint8_t gCameraReturnFlag;

// The look and up vectors of a heading and pitch (radians), and the angles of a direction (roll 0).
void HeadingPitchToVectors(float pitch, float heading, COORD3& look, COORD3& up);
void VectorToHeadingPitch(float x, float y, float z, float& pitch, float& heading, float& roll);
// The up vector square to a look, from the world's up; (0, 0, 1) when the look is vertical.
COORD3 UpSquareToLook(const COORD3& look);

// The two dampings the placed cameras share, a fixed fraction once an evaluated frame (1 no damping, 0
// frozen). Position: from the record's eye towards the new one.
void DampCameraPosition(const cCameraRecord& record, COORD3& eye, float damping);
// Look: the record's heading and pitch turn the short way towards the new look's; the up vector follows
// the damped angles, so any roll is dropped. The field of view is not touched.
void DampCameraOrientation(const cCameraRecord& record, COORD3& look, COORD3& up, float damping);

class cBaseCam : public cNamedAssetObject {
public:
    // The distance the depth of field focuses at unless a camera knows better.
    static constexpr float DEFAULT_FOCUS_DISTANCE = 3.8f;
    // Within this distance of the desired boom's point a just-set camera lands on it.
    static constexpr float BOOM_SETTLE_DISTANCE = 0.05f;
    // The camera type ids by which the manager blends two cameras of one kind.
    static constexpr int32_t TYPE_ID_NONE = 0;
    static constexpr int32_t TYPE_ID_GRAPPLE = 1;
    static constexpr int32_t TYPE_ID_STANDARD = 2;
    static constexpr int32_t TYPE_ID_STANDARD_POLE = 3;

    // The camera type id: 0 unless a class blends with its own kind or is looked up by kind.
    virtual int32_t GetCameraTypeId() const { return TYPE_ID_NONE; }
    void RegisterProperties() override;
    // A value the file gave that is no number keeps the property's default, so no view gets one.
    bool Finalise() override;
    bool ReservedQuery() const override { return true; }

    // The evaluation of the camera into the record: see camerabehavior.cpp.
    virtual void Evaluate(cSceneBase* context, cCameraManager* manager, cCameraRecord& record, bool snap);
    // A blend from another camera by the fraction: the camera evaluates with the cut as its snap.
    virtual void EvaluateFrom(cSceneBase* context, cCameraManager* manager, cCameraRecord& record, cBaseCam* from,
                              float fraction, bool cut);
    virtual void PostEvaluate(cSceneBase*, cCameraManager*, const cCameraRecord&, cCameraRecord&) {}
    virtual cBaseCam* AsWeaponAttackCam() { return nullptr; }
    virtual cBaseCam* AsGrappleCam() { return nullptr; }
    virtual bool AllowsUserRotation() const { return true; }
    virtual bool IsLogicCam() const { return false; }
    // The composite a logic camera's components run in; null for the other cameras.
    virtual CameraBehavior* GetLogicBehavior() { return nullptr; }
    // Where the depth of field focuses when the camera has no target of its own, whatever its state.
    virtual float GetFocusDistance() const { return DEFAULT_FOCUS_DISTANCE; }
    // The tuning query the camera behaviours share with the arena minigames.
    virtual float GetBehaviourTuning() const;
    // A query of four values that no camera of the base answers.
    virtual bool QueryValues(float, float, float, float) const { return false; }
    virtual void ComputePosition(cSceneBase* context, cCameraManager* manager, cCameraRecord& record,
                                 COORD3& eye) = 0;
    // True: the position needs no damping this frame.
    virtual bool AdjustPosition(cSceneBase*, cCameraManager*, cCameraRecord&, COORD3&) { return false; }
    virtual void ComputeOrientation(cSceneBase* context, cCameraManager* manager, cCameraRecord& record, COORD3& look,
                                    COORD3& up, float& fieldOfView) = 0;
    virtual void DampPosition(cCameraRecord&, COORD3&) {}
    virtual void DampOrientation(cCameraRecord&, COORD3&, COORD3&, float&) {}

    float mBoomRotationDamp = 1.0f;
    float mBoomLengthDamp = 0.2f;
    float mDefaultAimHeading = 0.0f;
    float mDefaultAimPitch = 0.0f;
    float mReticleScreenPitch = 0.0f;
    float mReticleScreenHeading = 0.0f;
    bool mDOFEnabled = false;
    float mDOFNearBlurDepth = 2.0f;
    float mDOFFocalPlaneDepth = 4.4f;
    float mDOFFarBlurDepth = 50.0f;
    float mDOFBlurCutoff = 0.9f;
    float mDOFBlurWidth = 5.0f;
    float mDOFBlurDeviation = 4.0f;
};

// A camera whose logic components place it: the view's camera logic evaluator runs them, and the
// camera's own placement operations are never to be called.
// Its classes build their members in place, attach them to mBehavior in update order and call
// mBehavior.DetachMembers() in their destructors, before the members go, so that none is destroyed
// twice.
class cLogicCam : public cBaseCam {
public:
    bool IsLogicCam() const override { return true; }
    CameraBehavior* GetLogicBehavior() override { return &mBehavior; }
    // Once the definition is read, every member finishes its own block, in run order.
    bool Finalise() override;
    // Each reports the misuse and writes nothing, so the view keeps its pose.
    void ComputePosition(cSceneBase*, cCameraManager*, cCameraRecord&, COORD3&) override;
    void ComputeOrientation(cSceneBase*, cCameraManager*, cCameraRecord&, COORD3&, COORD3&, float&) override;

    CameraBehavior mBehavior;
};

// The type hash of a camera class.
#define GM_CAMERA_CLASS(name)                                   \
    static constexpr const char* CLASS_NAME = #name;            \
    uint32_t GetType() const override { return HashName(#name); }

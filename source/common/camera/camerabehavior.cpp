// The camera behaviour base: its tuning, the evaluation every camera runs, and the logic cameras'
// placement operations that must not run.
#include "source/common/camera/camerabehavior.h"

#include <cmath>

#include "library/systemlib/common/debug.h"
#include "source/common/assets/assetproperty.h"
#include "source/common/camera/cameramanager.h"
#include "source/common/camera/camerarecord.h"
#include "source/common/core/gamecoreops.h"
#include "source/common/render/postprocess.h"

uint8_t gCameraReturnFlag = 0;

// Both vectors have length 1 and are square to each other. Heading 0 with pitch 0 looks along +z,
// a heading of a quarter turn looks along +x, and positive pitch looks up.
void HeadingPitchToVectors(float pitch, float heading, COORD3& look, COORD3& up) {
    const float sinPitch = std::sin(pitch), cosPitch = std::cos(pitch);
    const float sinHeading = std::sin(heading), cosHeading = std::cos(heading);
    look = COORD3(cosPitch * sinHeading, sinPitch, cosPitch * cosHeading);
    up = COORD3(-sinPitch * sinHeading, cosPitch, -sinPitch * cosHeading);
}

// The direction need not have length 1, as atan2 uses only the ratios. It also copes with a
// vertical direction, where x and z are 0 and a plain division would fail.
void VectorToHeadingPitch(float x, float y, float z, float& pitch, float& heading, float& roll) {
    pitch = std::atan2(y, std::sqrt(x * x + z * z));
    heading = std::atan2(x, z);
    roll = 0.0f;
}

// Takes from the world's up the part that lies along the look, which is right only for a look of
// length 1. For (0, 0.6, 0.8) that leaves (0, 0.64, -0.48), normalized to (0, 0.8, -0.6).
COORD3 UpSquareToLook(const COORD3& look) {
    const COORD3 worldUp(0.0f, 1.0f, 0.0f);
    COORD3 up = worldUp - look * Dot(worldUp, look);
    if (up.Normalize() <= 0.0f) up = COORD3(0.0f, 0.0f, 1.0f);
    return up;
}

// The record must still hold the previous eye when this runs. With damping 0.25, a move from 0 to
// 8 gives 2.
void DampCameraPosition(const cCameraRecord& record, COORD3& eye, float damping) {
    eye = record.mPosition + (eye - record.mPosition) * damping;
}

// Works on angles rather than vectors, so the result keeps unit length. With damping 0.5, a
// heading going from 170 to -170 degrees turns 20 degrees the short way and lands on 180, not on
// 0.
void DampCameraOrientation(const cCameraRecord& record, COORD3& look, COORD3& up, float damping) {
    float fromPitch, fromHeading, toPitch, toHeading, roll;
    VectorToHeadingPitch(record.mLook.x, record.mLook.y, record.mLook.z, fromPitch, fromHeading, roll);
    VectorToHeadingPitch(look.x, look.y, look.z, toPitch, toHeading, roll);
    const float pitch = fromPitch + damping * AngleDifference(toPitch, fromPitch);
    const float heading = fromHeading + damping * AngleDifference(toHeading, fromHeading);
    HeadingPitchToVectors(pitch, heading, look, up);
}

// The names are the keys a camera definition uses. A float added here also needs a row in
// Finalise, or a bad value for it goes through unchecked.
void cBaseCam::RegisterProperties() {
    RegisterAssetProperty("BoomRotationDamp", &mBoomRotationDamp);
    RegisterAssetProperty("BoomLengthDamp", &mBoomLengthDamp);
    RegisterAssetProperty("DefaultAimHeading", &mDefaultAimHeading);
    RegisterAssetProperty("DefaultAimPitch", &mDefaultAimPitch);
    RegisterAssetProperty("ReticleScreenPitch", &mReticleScreenPitch);
    RegisterAssetProperty("ReticleScreenHeading", &mReticleScreenHeading);
    RegisterAssetProperty("DOFEnabled", &mDOFEnabled);
    RegisterAssetProperty("DOFNearBlurDepth", &mDOFNearBlurDepth);
    RegisterAssetProperty("DOFFocalPlaneDepth", &mDOFFocalPlaneDepth);
    RegisterAssetProperty("DOFFarBlurDepth", &mDOFFarBlurDepth);
    RegisterAssetProperty("DOFBlurCutoff", &mDOFBlurCutoff);
    RegisterAssetProperty("DOFBlurWidth", &mDOFBlurWidth);
    RegisterAssetProperty("DOFBlurDeviation", &mDOFBlurDeviation);
}

bool cBaseCam::Finalise() {
    struct tFloat {
        float* mValue;
        float mDefault;
    };
    // These defaults repeat the member initialisers in the header, so change both together.
    const tFloat floats[] = {{&mBoomRotationDamp, 1.0f},    {&mBoomLengthDamp, 0.2f},     {&mDefaultAimHeading, 0.0f},
                             {&mDefaultAimPitch, 0.0f},     {&mReticleScreenPitch, 0.0f}, {&mReticleScreenHeading, 0.0f},
                             {&mDOFNearBlurDepth, 2.0f},    {&mDOFFocalPlaneDepth, 4.4f}, {&mDOFFarBlurDepth, 50.0f},
                             {&mDOFBlurCutoff, 0.9f},       {&mDOFBlurWidth, 5.0f},       {&mDOFBlurDeviation, 4.0f}};
    bool refused = false;
    for (const tFloat& entry : floats) {
        // Infinities are replaced as well as NaN. The camera is still accepted, since the function
        // returns true either way.
        if (std::isfinite(*entry.mValue)) continue;
        *entry.mValue = entry.mDefault;
        refused = true;
    }
    if (refused) dbLog("[CAMERA] Camera %s: a value that is no number keeps its default\n", GetName() ? GetName() : "");
    return true;
}

// Runs position first, then orientation, each as compute, blend or damp, and store. The damping
// steps read the previous pose from the record, so each result is stored only after its own
// damping.
void cBaseCam::Evaluate(cSceneBase* context, cCameraManager* manager, cCameraRecord& record, bool snap) {
    // The first frame back from the free camera lands where the camera computes.
    if (gCameraReturnFlag) {
        gCameraReturnFlag = 0;
        snap = true;
    }
    const bool transition = manager != nullptr && manager->GetTransitionKind() != 0;
    // Starting from the record's pose means that a camera which leaves a value unwritten keeps the
    // last one.
    COORD3 eye = record.mPosition;
    COORD3 look = record.mLook;
    COORD3 up = record.mUp;
    float fieldOfView = record.GetEffectiveFieldOfView();

    ComputePosition(context, manager, record, eye);
    // Called on a snap too, because it may move the eye; its result only decides whether damping
    // is skipped.
    const bool skip = AdjustPosition(context, manager, record, eye);
    if (!snap && !skip) {
        if (transition)
            manager->TransitionPosition(record, eye);
        else
            DampPosition(record, eye);
    }
    // A camera just set settles onto the desired boom once it is all but there.
    bool settled = false;
    if (record.mCameraChanged) {
        const COORD3 boom = record.mBoomTarget.OrbitToPosition();
        if ((eye - boom).Length() <= BOOM_SETTLE_DISTANCE) {
            eye = boom;
            settled = true;
        }
    }
    record.SetPosition(eye);

    // The record already holds the new eye here, so the look can be worked out from where the
    // camera now stands.
    ComputeOrientation(context, manager, record, look, up, fieldOfView);
    if (!snap) {
        if (transition)
            manager->TransitionOrientation(record, look, up, fieldOfView);
        else
            DampOrientation(record, look, up, fieldOfView);
    }
    record.SetOrientation(look, up);
    record.SetFieldOfView(fieldOfView);

    tPostProcessTunables& dof = gPostProcessTunables;
    // While a cinematic controls the depth of field, its settings are left alone. Otherwise the
    // camera writes the shared tunables, and with the effect off it writes only the switch.
    if (!dof.mDOFCinematicControl) {
        dof.mDepthOfField = mDOFEnabled;
        if (mDOFEnabled) {
            dof.mDOFNear = mDOFNearBlurDepth;
            dof.mDOFFocus = mDOFFocalPlaneDepth;
            dof.mDOFFar = mDOFFarBlurDepth;
            dof.mDOFAmount = mDOFBlurCutoff;
            dof.mDOFBlurWidth = mDOFBlurWidth;
            dof.mDOFBlurDeviation = mDOFBlurDeviation;
        }
    }
    // Cleared only now, so the orientation steps above still see the camera as just changed.
    if (settled) record.mCameraChanged = false;
    record.mCameraChangedAgain = false;
}

// The base does no blending: the source camera and the fraction are ignored, and without a cut the
// usual damping applies.
void cBaseCam::EvaluateFrom(cSceneBase* context, cCameraManager* manager, cCameraRecord& record, cBaseCam*, float,
                            bool cut) {
    Evaluate(context, manager, record, cut);
}

void cLogicCam::ComputePosition(cSceneBase*, cCameraManager*, cCameraRecord&, COORD3&) {
    dbAssert(false && "do not call!");
}

void cLogicCam::ComputeOrientation(cSceneBase*, cCameraManager*, cCameraRecord&, COORD3&, COORD3&, float&) {
    dbAssert(false && "do not call!");
}

// The members finish before the base checks its own tuning values.
bool cLogicCam::Finalise() {
    for (cTextNode* member = mBehavior.mFirstChild; member != nullptr; member = member->mNextSibling)
        member->OnBlockEnd();
    return cBaseCam::Finalise();
}

// One global value shared by the cameras that do not override this, not a setting of each camera.
float cBaseCam::GetBehaviourTuning() const { return gBehaviourTuning; }

// The fixed and placed cameras, and the same-type blends of the standard and pole cameras.
#include "source/common/camera/camerabehaviorfixed.h"

#include <cmath>
#include <cstring>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/assets/assetproperty.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/camera/cameramanager.h"
#include "source/common/camera/camerarecord.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"

namespace {

// Radians in one degree: multiply to go to radians, divide to come back to degrees.
constexpr float DEGREES = 0.017453292f;

// Linear, from (weight 1 - fraction) to (weight fraction).
float Mix(float from, float to, float fraction) { return from + (to - from) * fraction; }
COORD3 Mix(const COORD3& from, const COORD3& to, float fraction) { return from + (to - from) * fraction; }
// Along the short way round, for angles in radians and in degrees.
float MixRadians(float from, float to, float fraction) { return from + AngleDifference(to, from) * fraction; }
// AngleDifference works in radians, so both angles are converted on the way in and the difference
// is converted back. The sum is not wrapped afterwards: from 350 to 10 at 0.5 the difference is
// +20, which gives 360 rather than 0.
float MixDegrees(float from, float to, float fraction) {
    return from + AngleDifference(to * DEGREES, from * DEGREES) / DEGREES * fraction;
}

// Replaces NaN and both infinities, and does no range check. The flag is only ever set here, not
// cleared, so a caller can run one flag through a whole list of fields and test it once at the
// end.
void KeepFinite(float& value, float fallback, bool& refused) {
    if (std::isfinite(value)) return;
    value = fallback;
    refused = true;
}
// Each component is judged alone: a bad y becomes zero while a good x and z stay as read.
void KeepFinite(COORD3& value, bool& refused) {
    KeepFinite(value.x, 0.0f, refused);
    KeepFinite(value.y, 0.0f, refused);
    KeepFinite(value.z, 0.0f, refused);
}

// Carries over the name and the tuning held in cBaseCam, field by field. A base field that a
// blended camera must honour has to be listed here, or the scratch camera keeps whatever it held
// before.
void CopyBase(cBaseCam& to, const cBaseCam& from) {
    // A camera without a name is copied as an empty one, since strlen needs a real string.
    const char* name = from.GetName() != nullptr ? from.GetName() : "";
    to.SetName(name, static_cast<int32_t>(std::strlen(name)));
    to.mBoomRotationDamp = from.mBoomRotationDamp;
    to.mBoomLengthDamp = from.mBoomLengthDamp;
    to.mDefaultAimHeading = from.mDefaultAimHeading;
    to.mDefaultAimPitch = from.mDefaultAimPitch;
    to.mReticleScreenPitch = from.mReticleScreenPitch;
    to.mReticleScreenHeading = from.mReticleScreenHeading;
    to.mDOFEnabled = from.mDOFEnabled;
    to.mDOFNearBlurDepth = from.mDOFNearBlurDepth;
    to.mDOFFocalPlaneDepth = from.mDOFFocalPlaneDepth;
    to.mDOFFarBlurDepth = from.mDOFFarBlurDepth;
    to.mDOFBlurCutoff = from.mDOFBlurCutoff;
    to.mDOFBlurWidth = from.mDOFBlurWidth;
    to.mDOFBlurDeviation = from.mDOFBlurDeviation;
}

// Each step of the lookup may be null, and a break anywhere in the chain reads as no minigame
// running.
int32_t CurrentMiniGame(cSceneBase* context) {
    cScene* scene = context != nullptr ? context->AsGameScene() : nullptr;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    return minigames != nullptr ? minigames->GetCurrentMiniGame() : cMiniGameManager::MINIGAME_NONE;
}

// The two scratch cameras the blends evaluate, made once with their class defaults and never part of
// the camera family.
cStandardCam& ScratchStandardCam() {
    // Built on the first call and then reused by every standard camera that blends. Its values
    // survive between calls, so each blend has to overwrite all it relies on before evaluating.
    static cStandardCam scratch;
    return scratch;
}
cStandardPoleCam& ScratchPoleCam() {
    static cStandardPoleCam scratch;
    return scratch;
}

}  // namespace

// ---- The standard camera ----

void cStandardCam::RegisterProperties() {
    RegisterAssetProperty("PosX", &mPos.x);
    RegisterAssetProperty("PosY", &mPos.y);
    RegisterAssetProperty("PosZ", &mPos.z);
    RegisterAssetProperty("PosDamp", &mPosDamp);
    RegisterAssetProperty("Pitch", &mPitch);
    RegisterAssetProperty("Heading", &mHeading);
    RegisterAssetProperty("Roll", &mRoll);
    RegisterAssetProperty("TargetX", &mTarget.x);
    RegisterAssetProperty("TargetY", &mTarget.y);
    RegisterAssetProperty("TargetZ", &mTarget.z);
    RegisterAssetProperty("TargetDamp", &mTargetDamp);
    RegisterAssetProperty("FOV", &mFOV);
    // The base's own properties join the list after this class's.
    cBaseCam::RegisterProperties();
}

// Non-finite values go back to the defaults of the class, so the field of view returns to 45 and
// not to zero. A refused value costs one log line per camera, however many fields were bad, and
// does not itself fail the load: the result is the base's.
bool cStandardCam::Finalise() {
    bool refused = false;
    KeepFinite(mPos, refused);
    KeepFinite(mPosDamp, 0.0f, refused);
    KeepFinite(mTarget, refused);
    KeepFinite(mPitch, 0.0f, refused);
    KeepFinite(mHeading, 0.0f, refused);
    KeepFinite(mRoll, 0.0f, refused);
    KeepFinite(mTargetDamp, 0.0f, refused);
    KeepFinite(mFOV, 45.0f, refused);
    if (refused) dbLog("[CAMERA] Camera %s: a value that is no number keeps its default\n", GetName() ? GetName() : "");
    return cBaseCam::Finalise();
}

// Blend relies on this list being complete, because the destination is the reused scratch camera.
// A field left out would keep its value from an earlier blend.
void cStandardCam::CopyFrom(const cStandardCam& other) {
    CopyBase(*this, other);
    mUnused0 = other.mUnused0;
    mPos = other.mPos;
    mPosDamp = other.mPosDamp;
    mUnused1 = other.mUnused1;
    mTarget = other.mTarget;
    mPitch = other.mPitch;
    mHeading = other.mHeading;
    mRoll = other.mRoll;
    mTargetDamp = other.mTargetDamp;
    mFOV = other.mFOV;
}

// The whole of the destination is copied first and the mixed fields are then written over it, so
// the order matters. Whatever is not mixed, such as the name, the dampings and the depth of field,
// comes from the destination at any fraction. A field of view going from 45 to 60 at 0.25 becomes
// 48.75. This object must not be the from camera, or the copy would wipe the starting values.
void cStandardCam::Blend(const cStandardCam& from, const cStandardCam& to, float fraction) {
    CopyFrom(to);
    mPos = Mix(from.mPos, to.mPos, fraction);
    mTarget = Mix(from.mTarget, to.mTarget, fraction);
    mFOV = Mix(from.mFOV, to.mFOV, fraction);
    mPitch = MixDegrees(from.mPitch, to.mPitch, fraction);
    mHeading = MixDegrees(from.mHeading, to.mHeading, fraction);
    mRoll = MixDegrees(from.mRoll, to.mRoll, fraction);
}

// This camera is the destination and the other one the start. Neither is changed, as the mixture
// lives in the scratch camera. The scratch is a plain cStandardCam, so overrides in a derived
// class take no part in the blend.
void cStandardCam::EvaluateFrom(cSceneBase* context, cCameraManager* manager, cCameraRecord& record, cBaseCam* from,
                                float fraction, bool cut) {
    // The type id is what makes the static_cast below valid. With no camera or one of another
    // kind, nothing is evaluated and the record is left alone.
    if (from == nullptr || from->GetCameraTypeId() != TYPE_ID_STANDARD) return;
    cStandardCam& scratch = ScratchStandardCam();
    scratch.Blend(*static_cast<const cStandardCam*>(from), *this, fraction);
    scratch.Evaluate(context, manager, record, cut);
}

void cStandardCam::ComputePosition(cSceneBase* context, cCameraManager*, cCameraRecord&, COORD3& eye) {
    // Set ahead of the checks below, so each early return still leaves the eye placed.
    eye = mPos;
    const char* name = GetName();
    if (name == nullptr || std::strcmp(name, TIGER_RESCUE_CAMERA) != 0) return;
    cScene* scene = context != nullptr ? context->AsGameScene() : nullptr;
    if (scene == nullptr || scene->IsCinematicActive()) return;
    cActorManager* actors = scene->GetActorManager();
    for (int32_t i = 0; actors != nullptr && i < MAX_USER_PLAYERS; ++i) {
        cPlayerActor* player = actors->GetPlayer(i);
        if (player == nullptr) continue;
        // Target and current offset are both zeroed, and this is repeated for each player on every
        // call while the named camera runs. Empty player slots have been skipped above.
        player->mPoseOffsetTarget = COORD3(0.0f, 0.0f, 0.0f);
        player->mPoseOffset = COORD3(0.0f, 0.0f, 0.0f);
        player->mPoseOffsetActive = true;
    }
}

void cStandardCam::ComputeOrientation(cSceneBase*, cCameraManager*, cCameraRecord&, COORD3& look, COORD3& up,
                                      float& fieldOfView) {
    // The definition holds degrees and the helper takes radians, pitch before heading. Roll plays
    // no part in the result.
    HeadingPitchToVectors(mPitch * DEGREES, mHeading * DEGREES, look, up);
    fieldOfView = mFOV;
}

// ---- The hat-trick camera ----

void cMiniGameHatTrickCam::RegisterProperties() {
    cStandardCam::RegisterProperties();
    RegisterAssetProperty("CameraHeight", &mCameraHeight);
    RegisterAssetProperty("TVPosX", &mTVPos.x);
    RegisterAssetProperty("TVPosY", &mTVPos.y);
    RegisterAssetProperty("TVPosZ", &mTVPos.z);
}

void cMiniGameHatTrickCam::ComputePosition(cSceneBase* context, cCameraManager* manager, cCameraRecord& record,
                                           COORD3& eye) {
    // Outside the minigame the eye is left as the caller passed it in. ComputeOrientation has the
    // same test, so position and view start and stop together.
    if (CurrentMiniGame(context) == cMiniGameManager::MINIGAME_HATTRICK)
        cStandardCam::ComputePosition(context, manager, record, eye);
}

void cMiniGameHatTrickCam::ComputeOrientation(cSceneBase* context, cCameraManager* manager, cCameraRecord& record,
                                              COORD3& look, COORD3& up, float& fieldOfView) {
    if (CurrentMiniGame(context) == cMiniGameManager::MINIGAME_HATTRICK)
        cStandardCam::ComputeOrientation(context, manager, record, look, up, fieldOfView);
}

// ---- The pole camera ----

void cStandardPoleCam::RegisterProperties() {
    RegisterAssetProperty("PosX", &mPos.x);
    RegisterAssetProperty("PosY", &mPos.y);
    RegisterAssetProperty("PosZ", &mPos.z);
    RegisterAssetProperty("PoleLength", &mPoleLength);
    // The two boom angles are stored as read, in radians, while Pitch, Heading and Roll below are
    // in degrees.
    RegisterAssetProperty("PoleHeading", &mPoleHeading);
    RegisterAssetProperty("PolePitch", &mPolePitch);
    RegisterAssetProperty("Pitch", &mPitch);
    RegisterAssetProperty("Heading", &mHeading);
    RegisterAssetProperty("Roll", &mRoll);
    RegisterAssetProperty("TargetX", &mTarget.x);
    RegisterAssetProperty("TargetY", &mTarget.y);
    RegisterAssetProperty("TargetZ", &mTarget.z);
    RegisterAssetProperty("FOV", &mFOV);
    cBaseCam::RegisterProperties();
}

bool cStandardPoleCam::Finalise() {
    bool refused = false;
    KeepFinite(mPos, refused);
    KeepFinite(mPoleLength, 1.0f, refused);
    KeepFinite(mPoleHeading, 0.0f, refused);
    KeepFinite(mPolePitch, 0.0f, refused);
    KeepFinite(mTarget, refused);
    KeepFinite(mPitch, 0.0f, refused);
    KeepFinite(mHeading, 0.0f, refused);
    KeepFinite(mRoll, 0.0f, refused);
    KeepFinite(mFOV, 45.0f, refused);
    if (refused) dbLog("[CAMERA] Camera %s: a value that is no number keeps its default\n", GetName() ? GetName() : "");
    return cBaseCam::Finalise();
}

void cStandardPoleCam::CopyFrom(const cStandardPoleCam& other) {
    CopyBase(*this, other);
    mPos = other.mPos;
    mPoleLength = other.mPoleLength;
    mPoleHeading = other.mPoleHeading;
    mPolePitch = other.mPolePitch;
    mTarget = other.mTarget;
    mPitch = other.mPitch;
    mHeading = other.mHeading;
    mRoll = other.mRoll;
    mFOV = other.mFOV;
}

// Starts from a full copy of the destination, as the standard camera's blend does. Pitch, heading
// and roll are offsets to the aim here and mix as plain numbers: from -10 to 30 at 0.25 gives 0.
void cStandardPoleCam::Blend(const cStandardPoleCam& from, const cStandardPoleCam& to, float fraction) {
    CopyFrom(to);
    mPos = Mix(from.mPos, to.mPos, fraction);
    mPoleLength = Mix(from.mPoleLength, to.mPoleLength, fraction);
    mTarget = Mix(from.mTarget, to.mTarget, fraction);
    mFOV = Mix(from.mFOV, to.mFOV, fraction);
    mPitch = Mix(from.mPitch, to.mPitch, fraction);
    mHeading = Mix(from.mHeading, to.mHeading, fraction);
    mRoll = Mix(from.mRoll, to.mRoll, fraction);
    // The boom's own angles take the short way round, so the camera does not circle its centre the
    // long way. From 3.0 to -3.0 the difference is about +0.283, and halfway gives about 3.14, not
    // 0.
    mPoleHeading = MixRadians(from.mPoleHeading, to.mPoleHeading, fraction);
    mPolePitch = MixRadians(from.mPolePitch, to.mPolePitch, fraction);
}

void cStandardPoleCam::EvaluateFrom(cSceneBase* context, cCameraManager* manager, cCameraRecord& record, cBaseCam* from,
                                    float fraction, bool cut) {
    // Guards the cast below; another kind of camera leaves the record untouched.
    if (from == nullptr || from->GetCameraTypeId() != TYPE_ID_STANDARD_POLE) return;
    cStandardPoleCam& scratch = ScratchPoleCam();
    scratch.Blend(*static_cast<const cStandardPoleCam*>(from), *this, fraction);
    scratch.Evaluate(context, manager, record, cut);
}

void cStandardPoleCam::ComputePosition(cSceneBase*, cCameraManager*, cCameraRecord&, COORD3& eye) {
    const COORD3 point = OrbitToPosition(mPos, mPoleLength, mPoleHeading, mPolePitch);
    // A boom too long for a float from the file leaves the eye where it was.
    if (std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z)) eye = point;
}

void cStandardPoleCam::ComputeOrientation(cSceneBase*, cCameraManager*, cCameraRecord& record, COORD3& look, COORD3& up,
                                          float& fieldOfView) {
    // The aim is taken from the position held in the record, not from mPos or the boom's end, so
    // that position has to be current when this runs. If it coincides with the target, both atan2
    // calls give 0 and only the offsets decide the view.
    const COORD3 d = mTarget - record.mPosition;
    // The horizontal distance is never negative, which keeps the pitch within 90 degrees up or
    // down before the offset is added. A target 5 above and 5 away gives 45 degrees.
    const float pitch = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) + mPitch * DEGREES;
    // With x as the first argument, heading 0 points along +z and a quarter turn points along +x.
    const float heading = std::atan2(d.x, d.z) + mHeading * DEGREES;
    HeadingPitchToVectors(pitch, heading, look, up);
    fieldOfView = mFOV;
}

// ---- The axis camera ----

void cAxisCam::RegisterProperties() {
    RegisterAssetProperty("XAxis", &mXAxis);
    RegisterAssetProperty("YAxis", &mYAxis);
    RegisterAssetProperty("ZAxis", &mZAxis);
    cBaseCam::RegisterProperties();
}

// Zero stands in for a bad component. If that leaves all three at zero, ComputeOrientation treats
// the axis as not given; otherwise the remaining components still set the direction.
bool cAxisCam::Finalise() {
    bool refused = false;
    KeepFinite(mXAxis, 0.0f, refused);
    KeepFinite(mYAxis, 0.0f, refused);
    KeepFinite(mZAxis, 0.0f, refused);
    if (refused) dbLog("[CAMERA] Camera %s: a value that is no number keeps its default\n", GetName() ? GetName() : "");
    return cBaseCam::Finalise();
}

void cAxisCam::ComputeOrientation(cSceneBase*, cCameraManager*, cCameraRecord&, COORD3& look, COORD3& up,
                                  float& fieldOfView) {
    // Written before the zero test, so the field of view is set even when no axis is given.
    fieldOfView = FIELD_OF_VIEW;
    // No axis given: the view keeps its look and up rather than take a zero direction.
    if (mXAxis == 0.0f && mYAxis == 0.0f && mZAxis == 0.0f) return;
    // The y and z components are negated and nothing is normalised here. An axis of (0, 0, 1)
    // looks along (0, 0, -1) with up (0, 1, 0), and (0, 1, 0) looks straight down with up (0, 0,
    // -1). With a single component set, look and up are at right angles.
    look = COORD3(mXAxis, -mYAxis, -mZAxis);
    up = COORD3(0.0f, mZAxis + mXAxis, -mYAxis);
}

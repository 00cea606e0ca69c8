// The attached and minigame cameras.
#include "source/common/camera/camerabehaviorattached.h"

#include <cmath>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/assets/assetproperty.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/camera/cameramanager.h"
#include "source/common/camera/camerarecord.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/controlmap.h"
#include "source/common/core/scene.h"

namespace {

// Places and aims four cameras: one at the subject player's head, one for poster shots, one fixed
// in a prop's frame and one circling a pike drop point. ComputePosition writes the eye;
// ComputeOrientation then aims from the position held in the record, not from that eye directly,
// so the record must already carry the position to aim from. Where a subject, poster or drop point
// is missing, the outputs stay as the caller passed them, while the prop camera copies the
// record's view instead. The pike cameras share one static orbit angle that moves on with position
// calls.
constexpr float DEGREES = 0.017453292f;

cScene* GameScene(cSceneBase* context) { return context != nullptr ? context->AsGameScene() : nullptr; }

// The player the director made the manager's subject; none when the index names no player.
cPlayerActor* SubjectPlayer(cSceneBase* context, const cCameraManager* manager) {
    cScene* scene = GameScene(context);
    if (scene == nullptr || manager == nullptr) return nullptr;
    const int32_t index = manager->mSubjectIndex;
    if (index < 0 || index >= MAX_USER_PLAYERS) return nullptr;
    return scene->GetPlayer(index);
}

// Look at the target from the record's eye; (0, 0, 1) when they meet.
void LookFromRecord(const cCameraRecord& record, const COORD3& target, COORD3& look, COORD3& up) {
    look = target - record.mPosition;
    if (look.Normalize() <= 0.0f) look = COORD3(0.0f, 0.0f, 1.0f);
    up = UpSquareToLook(look);
}

// Works on a copy, so v is untouched. A zero-length vector becomes (0, 0, 1), which means an
// offset scaled from the result still has its full length when two points coincide.
COORD3 Unit(const COORD3& v) {
    COORD3 u = v;
    if (u.Normalize() <= 0.0f) u = COORD3(0.0f, 0.0f, 1.0f);
    return u;
}

// A null actor gives a null prop, so the poster camera's one test on the prop also covers the
// actor it dereferences afterwards.
const cProp* PosterObject(const cPlayerActor* actor) {
    return actor != nullptr ? actor->GetStatusInfo().mPosterObject.Get() : nullptr;
}

// The director's target prop: the current microgame's or poker table's.
cDynamicProp* TargetProp(cSceneBase* context) {
    cScene* scene = GameScene(context);
    const cCameraDirector* director = scene != nullptr ? scene->GetCameraDirector() : nullptr;
    return director != nullptr ? director->GetTargetProp() : nullptr;
}

// The local player's pike drop point while the pike minigame runs; false otherwise.
bool PikeDropPoint(cSceneBase* context, COORD3& out) {
    cScene* scene = GameScene(context);
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    if (minigames == nullptr || minigames->GetCurrentMiniGame() != cMiniGameManager::MINIGAME_PIKE) return false;
    // The scene needs no test of its own: minigames can only be non-null when it was reached
    // through a non-null scene.
    return minigames->GetPikeSlotPosition(scene->GetLocalUserPlayer(), &out);
}

// Catches infinities as well as NaN. The flag is raised but not lowered here, so one flag can
// gather the result of a whole run of calls.
void KeepFinite(float& value, float fallback, bool& refused) {
    if (std::isfinite(value)) return;
    value = fallback;
    refused = true;
}

// Takes pairs of a field's address and its fallback. However many fields are replaced, the camera
// logs one line, since the flag is tested after the loop.
bool FinishFloats(cBaseCam& camera, std::initializer_list<std::pair<float*, float>> fields) {
    bool refused = false;
    for (const auto& field : fields) KeepFinite(*field.first, field.second, refused);
    if (refused)
        dbLog("[CAMERA] Camera %s: a value that is no number keeps its default\n",
              camera.GetName() ? camera.GetName() : "");
    return refused;
}

}  // namespace

// ---- First person ----

void cFirstPersonCam::RegisterProperties() {
    RegisterAssetProperty("PosDamp", &mPosDamp);
    RegisterAssetProperty("TargetDamp", &mTargetDamp);
    cBaseCam::RegisterProperties();
}

// The fallbacks repeat the member initialisers in the class, so a changed default has to be
// changed in both places. The repair comes before the base class finalises.
bool cFirstPersonCam::Finalise() {
    FinishFloats(*this, {{&mPosDamp, 1.0f}, {&mTargetDamp, 1.0f}});
    return cBaseCam::Finalise();
}

void cFirstPersonCam::ComputePosition(cSceneBase* context, cCameraManager* manager, cCameraRecord&, COORD3& eye) {
    cPlayerActor* actor = SubjectPlayer(context, manager);
    if (actor == nullptr) return;
    // The eye is taken before the stick turns the actor. An actor at (10, 0, 5) with forward
    // vector (0, 0, 1) gives the eye (10, 1.2192, 5.4).
    eye = actor->GetPosition() + actor->GetObjectForwardVector() * EYE_FORWARD + COORD3(0.0f, EYE_HEIGHT, 0.0f);
    // The weapon-aim stick turns the actor, and the camera with it next frame.
    const int32_t slot = actor->mControllerIndex;
    // A negative controller index reads as a centred stick, so an actor without a controller keeps
    // its heading.
    const float input = slot >= 0 ? gCameraAnalogInput(COMMAND_USER_CAM_WEAPONAIM_LEFTRIGHT, slot) : 0.0f;
    // Deflections up to and including 0.3 are ignored; beyond that the full value counts, without
    // subtracting the threshold. A stick at 0.5 lowers the heading by 0.0174533 radians, about one
    // degree a call.
    if (std::fabs(input) > TURN_THRESHOLD) actor->SetHeading(actor->GetHeading() - TURN_RATE * input);
}

void cFirstPersonCam::ComputeOrientation(cSceneBase* context, cCameraManager* manager, cCameraRecord& record,
                                         COORD3& look, COORD3& up, float&) {
    const cPlayerActor* actor = SubjectPlayer(context, manager);
    if (actor == nullptr) return;
    // The target shares the eye's height and lies further along the same forward vector, 2.0
    // against 0.4, so an undamped eye looks straight along the actor's facing.
    const COORD3 target =
        actor->GetPosition() + actor->GetObjectForwardVector() * LOOK_DISTANCE + COORD3(0.0f, EYE_HEIGHT, 0.0f);
    LookFromRecord(record, target, look, up);
}

const cGameActor* GetCloseFollowSubject(cSceneBase* context, const cCameraManager* manager) {
    const cBaseCam* active = manager != nullptr ? manager->GetActiveCamera() : nullptr;
    // The type hash is compared instead of casting: cPosterCam derives from cFirstPersonCam, so a
    // cast would accept the poster shot too.
    if (active == nullptr || active->GetType() != HashName(cFirstPersonCam::CLASS_NAME)) return nullptr;
    return SubjectPlayer(context, manager);
}

// ---- Poster ----

COORD3 cPosterCam::NearerSpot(const COORD3& actor) {
    // The spots differ only in x, so the choice flips at the midpoint 341.8: an actor at x 341
    // gets B, one at x 342 gets A. It is worked out afresh on each call, so a walking actor can
    // change the spot during a shot.
    return (SpotB() - actor).Length() < (SpotA() - actor).Length() ? SpotB() : SpotA();
}

void cPosterCam::ComputePosition(cSceneBase* context, cCameraManager* manager, cCameraRecord&, COORD3& eye) {
    const cPlayerActor* actor = SubjectPlayer(context, manager);
    const cProp* framed = PosterObject(actor);
    if (framed == nullptr) return;
    // The direction runs from the actor to the poster, but the eye is set back from the fixed
    // spot. The actor's movement thus swings the camera about the spot without carrying it along.
    // With v = (0, 0, 1) and spot A the eye is (346.2, 5.4, -5.0).
    const COORD3 v = Unit(framed->GetWorldMatrix().GetTranslation() - actor->GetPosition());
    eye = NearerSpot(actor->GetPosition()) - v * CAMERA_DISTANCE + COORD3(-1.0f, 3.4f, 0.0f);
}

void cPosterCam::ComputeOrientation(cSceneBase* context, cCameraManager* manager, cCameraRecord& record,
                                    COORD3& look, COORD3& up, float&) {
    const cPlayerActor* actor = SubjectPlayer(context, manager);
    const cProp* framed = PosterObject(actor);
    if (framed == nullptr) return;
    const COORD3 spot = NearerSpot(actor->GetPosition());
    // Unlike the direction used for the eye, this one starts at the spot, so the aim point depends
    // on the actor only through the choice of spot.
    const COORD3 w = Unit(framed->GetWorldMatrix().GetTranslation() - spot);
    // LOOK_DISTANCE is this class's own 0.5, which hides the 2.0 of the first-person camera. With
    // w = (0, 0, 1) and spot A the target is (347.2, 3.3, -1.7).
    LookFromRecord(record, spot + w * LOOK_DISTANCE + COORD3(0.0f, 1.3f, 0.5f), look, up);
}

// ---- Prop-relative ----

void cPropRelativeCam::RegisterProperties() {
    RegisterAssetProperty("CameraOffsetX", &mCameraOffset.x);
    RegisterAssetProperty("CameraOffsetY", &mCameraOffset.y);
    RegisterAssetProperty("CameraOffsetZ", &mCameraOffset.z);
    RegisterAssetProperty("TargetOffsetX", &mTargetOffset.x);
    RegisterAssetProperty("TargetOffsetY", &mTargetOffset.y);
    RegisterAssetProperty("TargetOffsetZ", &mTargetOffset.z);
    RegisterAssetProperty("Roll", &mRoll);
    RegisterAssetProperty("FOV", &mFOV);
    RegisterAssetProperty("EffectiveDepthOfField", &mEffectiveDepthOfField);
    cBaseCam::RegisterProperties();
}

bool cPropRelativeCam::Finalise() {
    FinishFloats(*this, {{&mCameraOffset.x, 0.0f},
                         {&mCameraOffset.y, 0.0f},
                         {&mCameraOffset.z, 0.0f},
                         {&mTargetOffset.x, 0.0f},
                         {&mTargetOffset.y, 0.0f},
                         {&mTargetOffset.z, 0.0f},
                         {&mRoll, 0.0f},
                         {&mFOV, 45.0f},
                         {&mEffectiveDepthOfField, DEFAULT_FOCUS_DISTANCE}});
    return cBaseCam::Finalise();
}

void cPropRelativeCam::ComputePosition(cSceneBase* context, cCameraManager*, cCameraRecord& record, COORD3& eye) {
    const cDynamicProp* prop = TargetProp(context);
    // The offset is given in the prop's frame, so the camera moves and turns with the prop.
    // Without a prop the eye stays where the record has it.
    eye = prop != nullptr ? prop->GetWorldMatrix().TransformPoint(mCameraOffset) : record.mPosition;
}

void cPropRelativeCam::ComputeOrientation(cSceneBase* context, cCameraManager*, cCameraRecord& record, COORD3& look,
                                          COORD3& up, float& fieldOfView) {
    const cDynamicProp* prop = TargetProp(context);
    // With no prop the record's look, up and field of view are handed back, so the shot holds
    // still rather than jumping to a default.
    if (prop == nullptr) {
        look = record.mLook;
        up = record.mUp;
        fieldOfView = record.GetEffectiveFieldOfView();
        return;
    }
    const MATRIX44 frame = prop->GetWorldMatrix();
    // A copy of the record's view is aimed, so LookAt leaves the record itself unchanged.
    cCameraView view = record;
    view.LookAt(frame.TransformVector(mTargetOffset) + frame.GetTranslation());
    look = view.mLook;
    // Roll turns only the up vector about the finished look, so the target stays centred whatever
    // the roll. mRoll is in degrees: 90 becomes about 1.5708 radians.
    up = QUAT::FromAxisAngle(look, mRoll * DEGREES, true).RotateVector(view.mUp);
    fieldOfView = mFOV;
}

// ---- Pike orbit ----

void cMiniGamePikeCam::RegisterProperties() {
    cBaseCam::RegisterProperties();
    RegisterAssetProperty("OrbitSpeed", &mOrbitSpeed);
    RegisterAssetProperty("OrbitRadius", &mOrbitRadius);
    RegisterAssetProperty("OrbitHeight", &mOrbitHeight);
}

bool cMiniGamePikeCam::Finalise() {
    // With radius and height both at the fallback 0 the eye sits on the drop point, and a record
    // at that position makes LookFromRecord use (0, 0, 1).
    FinishFloats(*this, {{&mOrbitSpeed, 0.0f}, {&mOrbitRadius, 0.0f}, {&mOrbitHeight, 0.0f}});
    return cBaseCam::Finalise();
}

void cMiniGamePikeCam::ComputePosition(cSceneBase* context, cCameraManager*, cCameraRecord&, COORD3& eye) {
    COORD3 centre;
    if (!PikeDropPoint(context, centre)) return;
    // The speed is radians a call, not a second: 0.01 takes about 628 calls for a full circle, and
    // a second call in one frame doubles the pace. Without a drop point the angle is kept, so the
    // orbit later resumes from there.
    float angle = WrapAngle(sOrbitAngle + mOrbitSpeed);
    // Keeps the shared angle from being stored negative: a wrapped -0.1 becomes about 6.183.
    if (angle < 0.0f) angle += TWO_PI;
    sOrbitAngle = angle;
    // Angle 0 puts the eye on the +Z side of the drop point, a quarter turn on the +X side.
    eye = centre + COORD3(std::sin(angle) * mOrbitRadius, mOrbitHeight, std::cos(angle) * mOrbitRadius);
}

void cMiniGamePikeCam::ComputeOrientation(cSceneBase* context, cCameraManager*, cCameraRecord& record, COORD3& look,
                                          COORD3& up, float& fieldOfView) {
    COORD3 centre;
    if (!PikeDropPoint(context, centre)) return;
    LookFromRecord(record, centre, look, up);
    fieldOfView = FIELD_OF_VIEW;
}

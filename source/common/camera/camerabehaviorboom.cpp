// The boom cameras and their collision with the world.
#include "source/common/camera/camerabehaviorboom.h"

#include <algorithm>
#include <cmath>

#include "library/physicslib/common/physicsobject.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/minigamemanager/minigameelkhorn.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/weaponmanager/weaponmanager.h"
#include "source/common/ai/zonemanager/propdefmanager.h"
#include "source/common/assets/assetproperty.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/level.h"
#include "source/common/camera/cameramanager.h"
#include "source/common/camera/camerarecord.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/config.h"
#include "source/common/core/controlmap.h"
#include "source/common/core/scene.h"

// Holds a camera at the end of a boom about the manager's target position and keeps the world from
// blocking it. ComputePosition turns the manager's heading, pitch and length into an eye;
// AdjustPosition then casts from the pivot, fades, swings or shortens as needed, and eases the
// record's boom towards the result; ComputeOrientation aims from the record's position. Heading
// and pitch live in the manager, so a change made in one evaluation is the start of the next. This
// flag asks for one undamped boom step and is cleared by DampBoom.
bool gCameraBoomSnapRequest = false;

namespace {

constexpr float DEGREES = 0.017453292f;
constexpr float PI_F = 3.14159265f;
// The body kind of a dynamic prop, and the definition flag of a prop the camera fades.
constexpr uint32_t BODY_DYNAMIC_PROP = 2;
constexpr int32_t DEFINITION_FADES_FOR_CAMERA = 0x20;

cScene* GameScene(cSceneBase* context) { return context != nullptr ? context->AsGameScene() : nullptr; }

cAIManager* AIManagerOf(cSceneBase* context) {
    cScene* scene = GameScene(context);
    return scene != nullptr ? scene->GetAIManager() : nullptr;
}

cPlayerActor* LocalPlayer(cSceneBase* context) {
    cScene* scene = GameScene(context);
    cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    // A missing scene gives -1, which the range test below turns into a null player.
    const int32_t local = scene != nullptr ? scene->GetLocalUserPlayer() : -1;
    if (actors == nullptr || local < 0 || local >= MAX_USER_PLAYERS) return nullptr;
    return actors->GetPlayer(local);
}

int32_t CurrentMiniGame(cSceneBase* context) {
    cAIManager* ai = AIManagerOf(context);
    const cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    // A missing manager reads as no minigame, so callers can compare the result without testing
    // for null.
    return minigames != nullptr ? minigames->GetCurrentMiniGame() : cMiniGameManager::MINIGAME_NONE;
}

// The local player's elkhorn aim volume: false outside the elkhorn or without one.
bool ElkhornAimVolume(cSceneBase* context, COORD3* out) {
    cScene* scene = GameScene(context);
    cAIManager* ai = AIManagerOf(context);
    cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    // The cast also gives null when the object is of another class, so a wrong type ends as "no
    // aim volume".
    const auto* elkhorn = minigames != nullptr ? dynamic_cast<const cMiniGameElkhorn*>(
                                                     minigames->GetMiniGameByType(cMiniGameManager::MINIGAME_ELKHORN))
                                               : nullptr;
    return elkhorn != nullptr && scene != nullptr && elkhorn->GetAimVolume(scene->GetLocalUserPlayer(), out);
}

// Returns the address of the aim object inside the weapon manager, so callers change the live aim.
// The static_cast checks nothing: that member slot must hold a cWeaponManager.
cWeaponAim* WeaponAimOf(cSceneBase* context) {
    cAIManager* ai = AIManagerOf(context);
    auto* weapons = ai != nullptr ? static_cast<cWeaponManager*>(ai->GetMember(AI_MEMBER_WEAPON_MANAGER)) : nullptr;
    return weapons != nullptr ? &weapons->GetAim() : nullptr;
}

cLevel* LevelOf(cSceneBase* context) {
    cAIManager* ai = AIManagerOf(context);
    return ai != nullptr ? ai->GetLevel() : nullptr;
}

float FrameTime(cSceneBase* context) { return context != nullptr ? context->GetFrameTime() : 0.0f; }

cOrbit MakeOrbit(const COORD3& centre, float length, float heading, float pitch) {
    cOrbit orbit;
    orbit.mCentre = centre;
    orbit.mDistance = length;
    orbit.mHeading = heading;
    orbit.mPitch = pitch;
    return orbit;
}

cOrbit OrbitFromPoints(const COORD3& centre, const COORD3& point) {
    cOrbit orbit;
    orbit.SetFromPoints(centre, point);
    return orbit;
}

// A value the file gave that is no number keeps the default.
void KeepFinite(float& value, float fallback, bool& refused) {
    if (std::isfinite(value)) return;
    value = fallback;
    refused = true;
}

// Tests only that the six coordinates are finite. Zero-length casts pass.
bool IsCameraCast(const COORD3& from, const COORD3& to) {
    return std::isfinite(from.x) && std::isfinite(from.y) && std::isfinite(from.z) && std::isfinite(to.x) &&
           std::isfinite(to.y) && std::isfinite(to.z);
}

}  // namespace

// Without a level the world is not queried and the hit is left as it was.
bool CameraWorldRayCast(cSceneBase* context, const COORD3& from, const COORD3& to, cRayCastHit* hit) {
    if (LevelOf(context) == nullptr) return false;
    return WorldRayCast(nullptr, from, to, hit);
}

// Boom casts go through this pointer, so another world can be put in its place. Null means that
// nothing is hit.
tCameraWorldCast gCameraWorldCast = CameraWorldRayCast;

const cPropDefManager* LevelPropDefinitions(cSceneBase* context) {
    const cLevel* level = LevelOf(context);
    return level != nullptr ? level->GetPropDefManager() : nullptr;
}

// Replaceable in the same way as the world cast. Null means that no prop is found to fade, so a
// blocked boom has to swing or shorten.
tCameraPropDefinitions gCameraPropDefinitions = LevelPropDefinitions;

// ---- The collision steps ----

namespace boomcollision {

// Writes the hit only when it returns true; after false the caller's hit still holds its earlier
// contents and must not be read.
bool CameraRayCast(cSceneBase* context, const COORD3& from, const COORD3& to, tCameraHit& hit) {
    if (!IsCameraCast(from, to)) return false;
    cRayCastHit raw;
    raw.mFraction = -1.0f;
    if (gCameraWorldCast == nullptr || !gCameraWorldCast(context, from, to, &raw)) return false;
    // The body's kind has to be checked before its owner is cast, because static_cast would accept
    // any owner.
    cPhysicsObject* body = raw.mObject;
    // A prop put away by its game object is out of play and does not block the boom.
    if (body != nullptr && body->mType == BODY_DYNAMIC_PROP && body->mOwner != nullptr) {
        auto* prop = static_cast<cProp*>(body->mOwner);
        if (prop->IsDynamic()) {
            auto* dynamic = static_cast<cDynamicProp*>(prop);
            // IsActive counts only for a prop with an extension; one without it blocks whatever
            // its active state.
            if (dynamic->GetExtension() != nullptr && !dynamic->IsActive()) return false;
        }
    }
    // The fraction is measured along the cast: 0.25 between (0, 0, 0) and (0, 0, 8) gives the
    // point (0, 0, 2).
    hit.mPoint = from + (to - from) * raw.mFraction;
    hit.mNormal = raw.mNormal;
    hit.mBody = body;
    return true;
}

// True means the blocker is being faded, and AdjustPosition then leaves the boom at its full
// length behind it. False sends the caller on to swing or shorten the boom.
bool FadeBlockingProp(cSceneBase* context, const tCameraHit& hit) {
    const cPhysicsObject* body = hit.mBody;
    if (body == nullptr || body->mOwner == nullptr) return false;
    const cPropDefManager* definitions = gCameraPropDefinitions != nullptr ? gCameraPropDefinitions(context) : nullptr;
    // An id that resolves to nothing, or to another object than the body's, fades nothing.
    const tStreamedPropDefinition* definition =
        definitions != nullptr ? definitions->GetStreamedPropDefinition(body->mId) : nullptr;
    if (definition == nullptr || definition->mPropDef == nullptr || definition->mPropDef != body->mOwner) return false;
    cProp* prop = definition->mPropDef;
    // Both conditions are needed: the prop must be static and its definition must carry the fade
    // flag. Other blockers stay solid.
    if (prop->AsStaticProp() == nullptr || (definition->mValue & DEFINITION_FADES_FOR_CAMERA) == 0) return false;
    // Moves the fade on by one frame's time, so the prop reaches the target opacity only over
    // repeated calls while it blocks the boom.
    prop->FadeTowards(FADE_TARGET, FrameTime(context));
    return true;
}

// Looks for a clear angle near the start by halving steps. The angle argument must be a field of
// the boom argument: writing it is what moves the point that OrbitToPosition returns. With start
// 0, step 0.8 and three tries where only angles from 1.15 up are clear, it tests 0.8 (blocked),
// 1.2 (clear) and 1.0 (blocked), and gives 1.2. Tested angles stay within twice the step from the
// start.
float FindClearBoomAngle(cSceneBase* context, int32_t count, float step, cOrbit& boom, float& angle) {
    const float start = angle;
    float result = start;
    float attempt = start + step;
    float half = step / 2.0f;
    tCameraHit hit;
    for (int32_t i = 0; i < count; ++i) {
        angle = attempt;
        // A clear angle is remembered and the next try goes back towards the start; a blocked one
        // pushes the try further out. The result is therefore the last angle found clear, not the
        // last one tried.
        if (!CameraRayCast(context, boom.mCentre, boom.OrbitToPosition(), hit)) {
            result = attempt;
            attempt -= half;
        } else {
            attempt += half;
        }
        half /= 2.0f;
    }
    // The field still holds the last attempt, which may be blocked, so the result is written back.
    // If no try was clear, this restores the starting angle.
    angle = result;
    return result;
}

// Turns the boom aside at its present length and pitch. On failure the boom, the manager and the
// record's flags are as they were, so the caller can go on to try the pitch.
bool SwingBoomHeading(cSceneBase* context, cCameraRecord& record, cCameraManager* manager, cOrbit& boom) {
    if (manager == nullptr) return false;
    // The search overwrites the heading it works on, so it runs on a copy.
    cOrbit copy = boom;
    const float turn = AngleDifference(manager->GetBaseHeading(), boom.mHeading);
    // The swing is tried only on the side of the base heading; a difference of zero counts as
    // positive.
    const float sign = turn < 0.0f ? -1.0f : 1.0f;
    const float heading = FindClearBoomAngle(context, HEADING_HALVINGS, sign * HEADING_FIRST_STEP, copy, copy.mHeading);
    // An exact comparison works here because a failed search returns the very value it started
    // from.
    if (heading == boom.mHeading) return false;
    boom.mHeading = heading;
    // The manager gets the new heading too; otherwise the next evaluation would start from the
    // blocked one and have to search again.
    manager->SetHeadingPitch(heading, boom.mPitch);
    // Makes DampBoom take the angles at once. Eased, the boom would sweep through the blocked
    // stretch it has just been turned out of.
    record.mFlags |= cCameraRecord::FLAG_SNAP_BOOM_ANGLES;
    return true;
}

bool SwingBoomPitch(cSceneBase* context, cCameraRecord& record, cCameraManager* manager, cOrbit& boom) {
    if (manager == nullptr) return false;
    cOrbit copy = boom;
    // Aims for the base pitch, by plain subtraction without wrapping. With a base pitch of 0, as
    // UpdateDefaultHeading sets it, a boom at 0.5 is tried at lower pitches and one at -0.2 at
    // higher ones.
    const float sign = manager->GetBasePitch() - boom.mPitch < 0.0f ? -1.0f : 1.0f;
    const float pitch = FindClearBoomAngle(context, PITCH_HALVINGS, sign * PITCH_FIRST_STEP, copy, copy.mPitch);
    if (pitch == boom.mPitch) return false;
    boom.mPitch = pitch;
    manager->SetHeadingPitch(boom.mHeading, pitch);
    record.mFlags |= cCameraRecord::FLAG_SNAP_BOOM_ANGLES;
    return true;
}

// Looks for walls beside a boom that is clear along its length, and shifts its end away from the
// side that was hit. The first side has precedence: when it is hit, the other is not cast.
void ProbeBoomSides(cSceneBase* context, cCameraRecord&, cOrbit& boom) {
    cOrbit inset = boom;
    // The side casts start a little short of the boom's end, on a copy, so the boom itself is
    // still unchanged if neither side hits.
    inset.mDistance -= SIDE_INSET;
    const COORD3 a = inset.OrbitToPosition();
    COORD3 side = Cross(boom.mCentre - a, COORD3(0.0f, 1.0f, 0.0f));
    // The cross product with the vertical is zero for a boom pointing straight up or down; +Z then
    // stands in, so the casts keep their width.
    if (side.Normalize() <= 0.0f) side = COORD3(0.0f, 0.0f, 1.0f);
    const COORD3 d = side * SIDE_HALF_WIDTH;
    tCameraHit hit;
    COORD3 point;
    if (CameraRayCast(context, a, a + d, hit)) {
        point = boom.OrbitToPosition() - side * (hit.mPoint - a).Length();
    } else if (CameraRayCast(context, a, a - d, hit)) {
        point = boom.OrbitToPosition() + side * (hit.mPoint - a).Length();
    } else {
        return;
    }
    // Moving the end sideways changes length as well as angles, so the boom is rebuilt from its
    // two ends.
    boom = OrbitFromPoints(boom.mCentre, point);
}

// Moves the record's boom towards its target by fixed fractions a call, independent of frame time.
// With a length damping of 0.25, a boom of 4 and a target of 8 give 5, then 5.75. A damping of 1
// reaches the target in one call.
void DampBoom(cSceneBase*, const cBaseCam& camera, cCameraRecord& record) {
    cOrbit& boom = record.mBoom;
    const cOrbit& target = record.mBoomTarget;
    // The centre is not eased: the boom keeps up with its pivot, and only angles and length lag.
    boom.mCentre = target.mCentre;
    if (gCameraBoomSnapRequest || (record.mFlags & cCameraRecord::FLAG_SNAP_BOOM_ANGLES) != 0) {
        boom.mHeading = target.mHeading;
        boom.mPitch = target.mPitch;
    } else {
        // The difference is taken by AngleDifference, so a boom near the wrap point does not go
        // the long way round.
        boom.mHeading += camera.mBoomRotationDamp * AngleDifference(target.mHeading, boom.mHeading);
        boom.mPitch += camera.mBoomRotationDamp * AngleDifference(target.mPitch, boom.mPitch);
    }
    if (gCameraBoomSnapRequest || (record.mFlags & cCameraRecord::FLAG_SNAP_BOOM_LENGTH) != 0)
        boom.mDistance = target.mDistance;
    else
        boom.mDistance += camera.mBoomLengthDamp * (target.mDistance - boom.mDistance);
    // Both snap signals last for one evaluation. The flags are cleared as a whole, so any flag
    // meant for this step has to be set before it, in the same evaluation.
    gCameraBoomSnapRequest = false;
    record.mFlags = 0;
}

}  // namespace boomcollision

using namespace boomcollision;

// ---- The over-shoulder camera ----

void cOverShoulderCam::RegisterBoomProperties() {
    RegisterAssetProperty("PoleLength", &mPoleLength);
    RegisterAssetProperty("PoleLengthTowardsCam", &mPoleLengthTowardsCam);
    RegisterAssetProperty("Pitch", &mPitch);
    RegisterAssetProperty("Heading", &mHeading);
    RegisterAssetProperty("Roll", &mRoll);
    RegisterAssetProperty("FOV", &mFOV);
    RegisterAssetProperty("TargetOffsetX", &mTargetOffset.x);
    RegisterAssetProperty("TargetOffsetY", &mTargetOffset.y);
    RegisterAssetProperty("TargetOffsetZ", &mTargetOffset.z);
    RegisterAssetProperty("PosDamp", &mPosDamp);
    RegisterAssetProperty("TargetDamp", &mTargetDamp);
    RegisterAssetProperty("MinUserPitch", &mMinUserPitch);
    RegisterAssetProperty("MaxUserPitch", &mMaxUserPitch);
    cBaseCam::RegisterProperties();
}

void cOverShoulderCam::RegisterProperties() { RegisterBoomProperties(); }

// Repairs values before they are used: a NaN pitch limit or pole length would otherwise be passed
// into the manager and from there into the eye.
bool cOverShoulderCam::Finalise() {
    bool refused = false;
    KeepFinite(mPoleLength, 15.24f, refused);
    KeepFinite(mPoleLengthTowardsCam, 18.288f, refused);
    KeepFinite(mPosDamp, 1.0f, refused);
    KeepFinite(mTargetOffset.x, 0.0f, refused);
    KeepFinite(mTargetOffset.y, 0.0f, refused);
    KeepFinite(mTargetOffset.z, 0.0f, refused);
    KeepFinite(mPitch, 0.0f, refused);
    KeepFinite(mHeading, 0.0f, refused);
    KeepFinite(mRoll, 0.0f, refused);
    KeepFinite(mTargetDamp, 1.0f, refused);
    KeepFinite(mFOV, 45.0f, refused);
    KeepFinite(mMinUserPitch, -15.0f, refused);
    KeepFinite(mMaxUserPitch, 30.0f, refused);
    if (refused) dbLog("[CAMERA] Camera %s: a value that is no number keeps its default\n", GetName() ? GetName() : "");
    return cBaseCam::Finalise();
}

void cOverShoulderCam::UpdatePoleLength(cSceneBase*, cCameraManager* manager) {
    if (manager == nullptr) return;
    // Sets the length afresh on each call, which also undoes the shortening AdjustPosition wrote
    // to the same field. A boom pulled in by a wall thus asks for its full length again next time.
    manager->mBoomLength = manager->DoesPlayerFaceCamera() ? mPoleLengthTowardsCam : mPoleLength;
}

void cOverShoulderCam::UpdateDefaultHeading(cSceneBase* context, cCameraManager* manager, cCameraRecord&) {
    const cPlayerActor* player = LocalPlayer(context);
    if (player == nullptr || manager == nullptr) return;
    // Half a turn from the player's heading puts the base behind the player. The swing steps use
    // this base to choose which way to turn; it does not turn the camera by itself.
    manager->SetBaseHeadingPitch(WrapAngle(player->GetHeading() + PI_F), 0.0f);
}

void cOverShoulderCam::ComputePosition(cSceneBase* context, cCameraManager* manager, cCameraRecord& record,
                                       COORD3& eye) {
    // The stationary camera keeps its eye; the boom damping takes the desired boom.
    if (gConfig.enable_stationary_cam) {
        record.mFlags |= cCameraRecord::FLAG_SNAP_BOOM_ANGLES | cCameraRecord::FLAG_SNAP_BOOM_LENGTH;
        return;
    }
    ComputeBoomPosition(context, manager, record, eye);
}

void cOverShoulderCam::ComputeBoomPosition(cSceneBase* context, cCameraManager* manager, cCameraRecord& record,
                                           COORD3& eye) {
    if (manager == nullptr) return;
    // The elkhorn swing below changes this local heading, and the eye is computed from it, so the
    // swing shows in the same evaluation.
    float heading = manager->GetHeading();
    const float pitch = manager->GetPitch();
    cPlayerActor* player = LocalPlayer(context);
    if (player != nullptr && CurrentMiniGame(context) == cMiniGameManager::MINIGAME_ELKHORN) {
        const int32_t slot = player->mControllerIndex;
        const float x = gCameraAnalogInput(COMMAND_USER_CAM_LEFTRIGHT, slot);
        const float y = gCameraAnalogInput(COMMAND_USER_CAM_UPDOWN, slot);
        // Movement on either axis restarts the idle time. Only with both below the threshold does
        // the time add up.
        if (std::fabs(x) >= ELKHORN_STICK || std::fabs(y) >= ELKHORN_STICK) {
            mStickIdleTime = 0.0f;
        } else {
            mStickIdleTime += FrameTime(context);
            // Left alone, the camera swings round to face away from the player's aim volume.
            COORD3 aimAt;
            const COORD3* aimVolume = ElkhornAimVolume(context, &aimAt) ? &aimAt : nullptr;
            if (mStickIdleTime > ELKHORN_IDLE_SECONDS && aimVolume != nullptr) {
                const COORD3 direction = *aimVolume - player->GetPosition();
                float towards = 0.0f, unusedPitch = 0.0f;
                DirectionToHeadingPitch(direction.x, direction.y, direction.z, towards, unusedPitch);
                // The heading runs from pivot to eye, so half a turn from the aim volume's
                // direction puts the eye on the far side of the player, with the volume ahead.
                const float difference = AngleDifference(WrapAngle(towards + PI_F), heading);
                // Closes a fraction of the gap on each call and stops inside the minimum
                // difference, so the camera settles without creeping. The idle time is not reset
                // here, so the swing goes on until the stick moves.
                if (std::fabs(difference) > ELKHORN_MIN_DIFFERENCE) heading += ELKHORN_SWING * difference;
            }
        }
        manager->SetHeadingPitch(heading, pitch);
    }
    // The limits come from the file in degrees and the manager keeps radians: -15 and 30 become
    // about -0.262 and 0.524.
    manager->mMinPitch = mMinUserPitch * DEGREES;
    manager->mMaxPitch = mMaxUserPitch * DEGREES;
    // Must come before the eye is computed. AdjustPosition and ComputeOrientation read the same
    // target position later, so a stale pivot would put all three out of step.
    manager->UpdateTargetPosition(context, 0);
    UpdatePoleLength(context, manager);
    eye = OrbitToPosition(manager->GetTargetPosition(), manager->mBoomLength, heading, pitch);
    UpdateDefaultHeading(context, manager, record);
}

// Tries the mildest answer to a blocked boom first: fade the prop, swing the heading, swing the
// pitch, and only then shorten. It then damps the boom and takes the eye from it.
bool cOverShoulderCam::AdjustPosition(cSceneBase* context, cCameraManager* manager, cCameraRecord& record,
                                      COORD3& eye) {
    if (manager == nullptr) return false;
    const COORD3 pivot = manager->GetTargetPosition();
    // The boom reaches the clearance past the eye; the desired boom gives it back, so a clear boom keeps
    // the eye where it was computed and a pulled-in one stays the clearance off the wall.
    cOrbit boom = OrbitFromPoints(pivot, eye);
    boom.mDistance += CLEARANCE;
    tCameraHit hit;
    bool faded = false;
    if (CameraRayCast(context, pivot, boom.OrbitToPosition(), hit)) {
        faded = FadeBlockingProp(context, hit);
        if (!faded) {
            bool swung = false;
            // A heading the user chose is respected: the boom is not swung away from it, only
            // shortened.
            if (!manager->IsUserRotated()) {
                swung = SwingBoomHeading(context, record, manager, boom);
                if (!swung) swung = SwingBoomPitch(context, record, manager, boom);
            }
            if (!swung) {
                // The length becomes the distance to the hit, and the clearance comes off below.
                // With a hit 3 from the pivot, the target is 3 less CLEARANCE, but not under
                // MIN_BOOM_LENGTH.
                boom.mDistance = (hit.mPoint - pivot).Length();
                manager->mBoomLength = boom.mDistance;
            }
        }
    } else {
        ProbeBoomSides(context, record, boom);
    }
    // Only the desired boom is set here; the record's own boom still holds the last evaluation's
    // place, which DampBoom needs as its starting point.
    record.mBoomTarget =
        MakeOrbit(boom.mCentre, std::max(boom.mDistance - CLEARANCE, MIN_BOOM_LENGTH), boom.mHeading, boom.mPitch);
    DampBoom(context, *this, record);
    eye = record.mBoom.OrbitToPosition();
    if (faded) {
        if (const cPlayerActor* player = LocalPlayer(context)) {
            const float floor = player->GetPosition().y;
            // Behind a faded prop the boom was not shortened, so the eye can lie under the ground
            // the player stands on. More than LOW_CAMERA_LIMIT below the player's position, it is
            // lifted to that height; a smaller drop is left alone.
            if (floor > eye.y && std::fabs(eye.y - floor) > LOW_CAMERA_LIMIT) eye.y = floor;
        }
    }
    // The aim follows the boom every evaluation; a camera just set first gives the aim its defaults.
    if (cWeaponAim* aim = WeaponAimOf(context)) {
        if (record.mCameraChangedAgain) {
            aim->mAimHeadingOffset = mDefaultAimHeading;
            aim->mAimPitchOffset = mDefaultAimPitch;
        }
        // Uses the final eye, after damping and the floor correction, so the weapon aim matches
        // the position this step hands on.
        aim->UpdateCamera(OrbitFromPoints(pivot, eye), pivot);
    }
    return !record.mCameraChanged;
}

// Aims from the record's position at the pivot plus an offset along the world axes, which does not
// turn with the player. The file's pitch and heading are then added in degrees: a target 1 lower
// and 1 away gives -45, and a pitch of 10 makes it -35. Without a manager the pivot is the origin.
void cOverShoulderCam::ComputeOrientation(cSceneBase*, cCameraManager* manager, cCameraRecord& record, COORD3& look,
                                          COORD3& up, float& fieldOfView) {
    const COORD3 pivot = manager != nullptr ? manager->GetTargetPosition() : COORD3(0.0f, 0.0f, 0.0f);
    const COORD3 d = pivot + mTargetOffset - record.mPosition;
    const float pitch = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) + mPitch * DEGREES;
    const float heading = std::atan2(d.x, d.z) + mHeading * DEGREES;
    HeadingPitchToVectors(pitch, heading, look, up);
    fieldOfView = mFOV;
}

// ---- The vehicle camera ----

void cVehicleCam::RegisterProperties() {
    // The over-shoulder properties are listed again instead of being taken from
    // RegisterBoomProperties, so one added there must be added here as well to reach vehicle
    // cameras.
    RegisterAssetProperty("PoleLength", &mPoleLength);
    RegisterAssetProperty("PoleLengthTowardsCam", &mPoleLengthTowardsCam);
    RegisterAssetProperty("Pitch", &mPitch);
    RegisterAssetProperty("Heading", &mHeading);
    RegisterAssetProperty("Roll", &mRoll);
    RegisterAssetProperty("FOV", &mFOV);
    RegisterAssetProperty("TargetOffsetX", &mTargetOffset.x);
    RegisterAssetProperty("TargetOffsetY", &mTargetOffset.y);
    RegisterAssetProperty("TargetOffsetZ", &mTargetOffset.z);
    RegisterAssetProperty("PosDamp", &mPosDamp);
    RegisterAssetProperty("TargetDamp", &mTargetDamp);
    RegisterAssetProperty("MinUserPitch", &mMinUserPitch);
    RegisterAssetProperty("MaxUserPitch", &mMaxUserPitch);
    RegisterAssetProperty("MaxSpeedForCalcs", &mMaxSpeedForCalcs);
    RegisterAssetProperty("RotationDampingAtStop", &mRotationDampingAtStop);
    RegisterAssetProperty("RotationDampingAtSpeed", &mRotationDampingAtSpeed);
    RegisterAssetProperty("PoleLengthAtSpeed", &mPoleLengthAtSpeed);
    cBaseCam::RegisterProperties();
}

bool cVehicleCam::Finalise() {
    bool refused = false;
    KeepFinite(mMaxSpeedForCalcs, 1.0f, refused);
    KeepFinite(mRotationDampingAtStop, 1.0f, refused);
    KeepFinite(mRotationDampingAtSpeed, 0.3f, refused);
    KeepFinite(mPoleLengthAtSpeed, 6.0f, refused);
    if (refused) dbLog("[CAMERA] Camera %s: a value that is no number keeps its default\n", GetName() ? GetName() : "");
    // Hands on to the over-shoulder version for the shared fields. Bad values in both groups
    // therefore log two lines.
    return cOverShoulderCam::Finalise();
}

float cVehicleCam::SpeedFraction(float engineValue) const {
    // A divisor of zero or less from the file would give no fraction at all: no speed then.
    if (!(mMaxSpeedForCalcs > 0.0f)) return 0.0f;
    // With a maximum of 60, a speed of 45 gives 0.75. Negative speeds count as 0 and anything over
    // the maximum as 1, which keeps the two blends below between their end values.
    return std::clamp(engineValue / mMaxSpeedForCalcs, 0.0f, 1.0f);
}

float cVehicleCam::BoomLengthAt(float fraction) const {
    // The square holds the change back until higher speeds: from length 4 to 6, half speed gives
    // 4.5 where a straight blend would give 5.
    return mPoleLength + (mPoleLengthAtSpeed - mPoleLength) * fraction * fraction;
}

float cVehicleCam::RotationDampingAt(float fraction) const {
    // The result is the share of the heading gap closed in one call. With the fallbacks 1.0 and
    // 0.3, a camera at rest turns at once, and at half speed it closes 0.65.
    return mRotationDampingAtStop + (mRotationDampingAtSpeed - mRotationDampingAtStop) * fraction;
}

// Replaces the over-shoulder calculation rather than extending it. Without a vehicle the fraction
// stays 0, so the eye sits at the plain pole length on the manager's present heading and pitch.
void cVehicleCam::ComputePosition(cSceneBase* context, cCameraManager* manager, cCameraRecord&, COORD3& eye) {
    if (manager == nullptr) return;
    cPlayerActor* player = LocalPlayer(context);
    float heading = manager->GetHeading();
    float pitch = manager->GetPitch();
    float fraction = 0.0f;
    if (player != nullptr) {
        const cHumanStatusInfo& status = player->GetStatusInfo();
        // Only ridden vehicles are followed: the status record does not type the ridden prop of the
        // second kind yet.
        cVehicle* vehicle = status.mVehicle;
        if (vehicle != nullptr) {
            fraction = SpeedFraction(static_cast<float>(vehicle->GetKitSpeedKmh()));
            COORD3 direction = vehicle->GetLinearVelocity();
            // A vehicle that follows its facing turns the camera by its third matrix column.
            if (vehicle->FollowsFacing()) {
                const MATRIX44 matrix = vehicle->GetWorldMatrix();
                direction = COORD3(matrix.m[2], 0.0f, matrix.m[10]);
            }
            const float towards = std::atan2(direction.x, direction.z);
            // The half turn puts the camera behind the direction of travel.
            heading += AngleDifference(WrapAngle(towards + PI_F), heading) * RotationDampingAt(fraction);
            const float limit = mMaxUserPitch * DEGREES;
            // The automatic climb runs only in the lawnmower minigame, with its setting on, the
            // vertical stick under half deflection and the pitch still below the limit. It raises
            // a low camera and does not pull a high one down.
            if (CurrentMiniGame(context) == cMiniGameManager::MINIGAME_LAWNMOWER &&
                gConfig.enable_lawnmower_cam_auto_pitch &&
                std::fabs(gCameraAnalogInput(COMMAND_USER_CAM_UPDOWN, player->mControllerIndex)) < 0.5f &&
                limit > pitch) {
                // A negative step means it has not been worked out yet. The first climb derives it
                // from the limit, and later calls reuse it.
                if (sAutoPitchStep < 0.0f) sAutoPitchStep = limit / AUTO_PITCH_STEPS;
                // The minimum stops the last step from passing the limit.
                pitch = std::min(pitch + sAutoPitchStep, limit);
            }
            // Stored so the next call continues from here; otherwise neither the turn nor the
            // climb would add up over calls.
            manager->SetHeadingPitch(heading, pitch);
        }
    }
    manager->mMinPitch = mMinUserPitch * DEGREES;
    manager->mMaxPitch = mMaxUserPitch * DEGREES;
    manager->UpdateTargetPosition(context, 0);
    eye = OrbitToPosition(manager->GetTargetPosition(), BoomLengthAt(fraction), heading, pitch);
}

// ---- The rollable camera ----

void cRollableCam::ComputePosition(cSceneBase* context, cCameraManager* manager, cCameraRecord& record, COORD3& eye) {
    if (manager == nullptr) return;
    if (CurrentMiniGame(context) == cMiniGameManager::MINIGAME_HAMSTROBALL) {
        const float heading = manager->GetHeading();
        // The turn towards the carrier's ball once the ball is launched is left out for now: the boom keeps
        // its heading.
        const float towards = heading;
        manager->SetHeadingPitch(heading + HEADING_FOLLOW * AngleDifference(towards, heading), manager->GetPitch());
    } else if (LocalPlayer(context) != nullptr) {
        manager->SetHeadingPitch(manager->GetHeading(), manager->GetPitch());
    }
    // The over-shoulder step reads heading and pitch back from the manager, so it has to follow
    // the writes above.
    cOverShoulderCam::ComputePosition(context, manager, record, eye);
}

// Replaces the boom's swing and damping with a single cast. Dynamic props are faded and the eye
// stays behind them; any other hit pulls the eye straight to the hit point.
bool cRollableCam::AdjustPosition(cSceneBase* context, cCameraManager* manager, cCameraRecord&, COORD3& eye) {
    cPlayerActor* player = LocalPlayer(context);
    if (player == nullptr || manager == nullptr) return false;
    // The cast starts at the offset target, the point the orientation step aims at, rather than at
    // the bare pivot.
    const COORD3 from = manager->GetTargetPosition() + mTargetOffset;
    tCameraHit hit;
    bool moved = false;
    if (CameraRayCast(context, from, eye, hit)) {
        cProp* prop = hit.mBody != nullptr && hit.mBody->mType == BODY_DYNAMIC_PROP && hit.mBody->mOwner != nullptr
                          ? static_cast<cProp*>(hit.mBody->mOwner)
                          : nullptr;
        if (prop != nullptr) {
            prop->FadeTowards(FADE_TARGET, FrameTime(context));
        } else {
            eye = hit.mPoint;
            moved = true;
        }
    }
    cDynamicProp* ball = player->GetStatusInfo().mAttachedRollable.Get();
    if (ball != nullptr) {
        // Player and ball turn see-through only when a hit has pulled the eye in close; a short
        // boom alone does not count. Otherwise the value is 1, so the next unblocked call makes
        // them solid again.
        const float opacity = moved && (eye - from).Length() < ROLLABLE_FADE_DISTANCE ? ROLLABLE_OPACITY : 1.0f;
        player->mOpacityOverride = opacity;
        ball->mFadeAlpha = opacity;
    }
    // The new position travels through the eye reference; the result is false even when the eye
    // was moved.
    return false;
}

void cRollableCam::DampOrientation(cCameraRecord& record, COORD3& look, COORD3& up, float& fieldOfView) {
    DampCameraOrientation(record, look, up, mTargetDamp);
    const float from = record.GetEffectiveFieldOfView();
    // Closes a fixed share of the gap on each call, starting from the record's present value, so a
    // new field of view is approached gradually instead of in a jump.
    fieldOfView = from + FIELD_OF_VIEW_EASE * (fieldOfView - from);
}

// ---- The anim-view camera ----

void cAnimViewCam::ComputePosition(cSceneBase*, cCameraManager* manager, cCameraRecord&, COORD3& eye) {
    if (manager == nullptr) return;
    // The incoming eye serves as the pivot. It has to be stored as the target before the next line
    // overwrites it with the end of the orbit.
    manager->SetTargetPosition(eye);
    eye = OrbitToPosition(eye, manager->GetAnimViewDistance(), manager->GetHeading(), manager->GetPitch());
}

// The weapon cameras.
#include "source/common/camera/camerabehaviorweapon.h"

#include <cmath>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/itemclassqueries.h"
#include "source/common/ai/weaponmanager/weaponmanager.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetproperty.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/camera/camerabehaviorboom.h"
#include "source/common/camera/cameramanager.h"
#include "source/common/camera/camerarecord.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"

namespace {

// The weapon view's angle offsets, pitch limits and field of view are kept in degrees, while the
// manager, the orbit and the trigonometry take radians. This factor converts between them, so 35
// degrees becomes about 0.611. The attack camera's rotations are radians already and must not go
// through it.
constexpr float DEGREES = 0.017453292f;
constexpr float PI_F = 3.14159265f;

cScene* GameScene(cSceneBase* context) { return context != nullptr ? context->AsGameScene() : nullptr; }

// The -1 used when there is no game scene falls under the same range test as a bad index, so one
// null result covers a missing scene, a missing actor manager and an absent local player. The
// callers below test for it.
cPlayerActor* LocalPlayer(cSceneBase* context) {
    cScene* scene = GameScene(context);
    cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    const int32_t local = scene != nullptr ? scene->GetLocalUserPlayer() : -1;
    if (actors == nullptr || local < 0 || local >= MAX_USER_PLAYERS) return nullptr;
    return actors->GetPlayer(local);
}

// The cast relies on the AI_MEMBER_WEAPON_MANAGER slot holding a cWeaponManager, since nothing
// checks the type at run time. The pointer leads into that manager, so callers borrow it for the
// current evaluation and do not own it.
cWeaponAim* WeaponAimOf(cSceneBase* context) {
    cScene* scene = GameScene(context);
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    auto* weapons = ai != nullptr ? static_cast<cWeaponManager*>(ai->GetMember(AI_MEMBER_WEAPON_MANAGER)) : nullptr;
    return weapons != nullptr ? &weapons->GetAim() : nullptr;
}

// The player the director made the manager's subject; none when the index names no player.
cPlayerActor* SubjectPlayer(cSceneBase* context, const cCameraManager* manager) {
    cScene* scene = GameScene(context);
    if (scene == nullptr || manager == nullptr) return nullptr;
    const int32_t index = manager->mSubjectIndex;
    if (index < 0 || index >= MAX_USER_PLAYERS) return nullptr;
    return scene->GetPlayer(index);
}

// A value the file gave that is no number keeps the default.
void KeepFinite(float& value, float fallback, bool& refused) {
    // NaN and both infinities are replaced; a finite value passes however extreme it is. The flag
    // is set and not cleared here, so one flag can collect the result of a whole Finalise.
    if (std::isfinite(value)) return;
    value = fallback;
    refused = true;
}

// Logs one line per call, however many values were replaced. A camera without a name prints as an
// empty string, because %s needs a valid pointer.
void ReportRefused(bool refused, const cBaseCam& camera) {
    if (refused)
        dbLog("[CAMERA] Camera %s: a value that is no number keeps its default\n",
              camera.GetName() ? camera.GetName() : "");
}

}  // namespace

// Only the x and z of the forward vector are used and height replaces the vertical part, so a
// tilted actor gets a shorter reach but the same height. For an actor at the origin facing +z,
// distance 3, height 3 and a quarter turn give v = (0, 3, 3) and the point (3, 3, 0).
COORD3 PointAroundActor(const cGameActor& actor, float distance, float height, float angle) {
    const COORD3 forward = actor.GetObjectForwardVector();
    const COORD3 v(forward.x * distance, height, forward.z * distance);
    // A turn by angle about the up axis, in the heading sense of (sin h, 0, cos h).
    const float c = std::cos(angle), s = std::sin(angle);
    const COORD3 turned(v.x * c + v.z * s, v.y, v.z * c - v.x * s);
    return actor.GetPosition() + turned;
}

// ---- The weapon view ----

void cWeaponViewCam::RegisterWeaponViewProperties() {
    // Kept apart from RegisterProperties so that the cannon camera can take the same names, add
    // its own and still register the base properties once. Each name is tied to the address of a
    // member of this object.
    RegisterAssetProperty("PosHeadingOffset", &mPosHeadingOffset);
    RegisterAssetProperty("PosPitchOffset", &mPosPitchOffset);
    RegisterAssetProperty("PoleLength", &mPoleLength);
    RegisterAssetProperty("Pitch", &mPitch);
    RegisterAssetProperty("Heading", &mHeading);
    RegisterAssetProperty("Roll", &mRoll);
    RegisterAssetProperty("PosDamp", &mPosDamp);
    RegisterAssetProperty("TargetDamp", &mTargetDamp);
    RegisterAssetProperty("MinUserPitch", &mMinUserPitch);
    RegisterAssetProperty("MaxUserPitch", &mMaxUserPitch);
    RegisterAssetProperty("FOV", &mFOV);
}

void cWeaponViewCam::RegisterProperties() {
    RegisterWeaponViewProperties();
    cBaseCam::RegisterProperties();
}

// The fallbacks repeat the member initialisers in the header, so a refused value ends up the same
// as one the definition left out. Change a default in both places.
bool cWeaponViewCam::Finalise() {
    bool refused = false;
    KeepFinite(mPoleLength, 2.5f, refused);
    KeepFinite(mPosHeadingOffset, 0.0f, refused);
    KeepFinite(mPosPitchOffset, 0.0f, refused);
    KeepFinite(mPitch, 2.4f, refused);
    KeepFinite(mHeading, -7.5f, refused);
    KeepFinite(mRoll, 0.0f, refused);
    KeepFinite(mTargetDamp, 1.0f, refused);
    KeepFinite(mMinUserPitch, -10.0f, refused);
    KeepFinite(mMaxUserPitch, 35.0f, refused);
    KeepFinite(mPosDamp, 1.0f, refused);
    KeepFinite(mFOV, DEFAULT_FOV, refused);
    ReportRefused(refused, *this);
    return cBaseCam::Finalise();
}

// The boom runs from the player out to the eye, so a boom behind the player has the player's
// heading plus half a turn. Only the manager's base angles are set here, with a level pitch.
void cWeaponViewCam::UpdateDefaultHeading(cSceneBase* context, cCameraManager* manager, cCameraRecord&) {
    const cPlayerActor* player = LocalPlayer(context);
    if (player == nullptr || manager == nullptr) return;
    manager->SetBaseHeadingPitch(WrapAngle(player->GetHeading() + PI_F), 0.0f);
}

// Puts the eye on a pole of fixed length around the manager's target point. The heading comes from
// the player on each call, and only the pitch is left to the manager. AdjustPosition later reads
// the same target point as its pivot, so this must run first.
void cWeaponViewCam::ComputePosition(cSceneBase* context, cCameraManager* manager, cCameraRecord& record,
                                     COORD3& eye) {
    if (manager == nullptr) return;
    manager->RequestWeaponAimInput();
    if (const cPlayerActor* player = LocalPlayer(context)) {
        manager->SetHeadingPitch(WrapAngle(player->GetHeading() + PI_F), manager->GetPitch());
        // A camera set again is run once for what it does to the manager; its view is thrown away.
        cBaseCam* active = manager->GetActiveCamera();
        if (record.mCameraChangedAgain && active != nullptr && active != this) {
            // The other camera works on a copy, so the real record keeps its state. Clearing the
            // flag in the copy keeps a weapon view that is run this way from running the active
            // camera in its turn, and the test against this prevents a camera from evaluating
            // itself.
            cCameraRecord copy = record;
            copy.mCameraChangedAgain = false;
            active->Evaluate(context, manager, copy, false);
        }
    }
    manager->mMinPitch = mMinUserPitch * DEGREES;
    manager->mMaxPitch = mMaxUserPitch * DEGREES;
    manager->UpdateTargetPosition(context, 0);
    manager->mBoomLength = mPoleLength;
    // The offsets go into this eye only; the manager's own heading and pitch stay as they are, so
    // the offsets do not add up from frame to frame.
    const float heading = manager->GetHeading() + mPosHeadingOffset * DEGREES;
    const float pitch = manager->GetPitch() + mPosPitchOffset * DEGREES;
    eye = OrbitToPosition(manager->GetTargetPosition(), mPoleLength, heading, pitch);
    UpdateDefaultHeading(context, manager, record);
}

bool cWeaponViewCam::AdjustPosition(cSceneBase* context, cCameraManager* manager, cCameraRecord& record,
                                    COORD3& eye) {
    using namespace boomcollision;
    if (manager == nullptr) return false;
    const COORD3 pivot = manager->GetTargetPosition();
    cOrbit boom;
    boom.SetFromPoints(pivot, eye);
    // The ray is cast CLEARANCE beyond the eye, so a wall just behind the eye is found as well.
    // The same length comes off again below: a wall met 1.5 from the pivot leaves a boom of 1.5
    // less CLEARANCE, but not less than MIN_BOOM_LENGTH.
    boom.mDistance += CLEARANCE;
    tCameraHit hit;
    // Aiming never fades or swings: a blocked boom only pulls in.
    if (CameraRayCast(context, pivot, boom.OrbitToPosition(), hit)) {
        boom.mDistance = (hit.mPoint - pivot).Length();
        manager->mBoomLength = boom.mDistance;
    } else {
        ProbeBoomSides(context, record, boom);
    }
    record.mBoomTarget = boom;
    record.mBoomTarget.mDistance = std::fmax(boom.mDistance - CLEARANCE, MIN_BOOM_LENGTH);
    DampBoom(context, *this, record);
    // The eye is read from mBoom after DampBoom and not from mBoomTarget, so it is the damped boom
    // and not the one just asked for.
    eye = record.mBoom.OrbitToPosition();
    if (cWeaponAim* aim = WeaponAimOf(context)) {
        if (record.mCameraChangedAgain) {
            aim->mAimHeadingOffset = mDefaultAimHeading;
            aim->mAimPitchOffset = mDefaultAimPitch;
        }
        // The aim gets an orbit measured from the final eye, after collision and damping. Handing
        // over the boom from before those steps would let the aim and the picture disagree.
        cOrbit handed;
        handed.SetFromPoints(pivot, eye);
        aim->UpdateCamera(handed, pivot);
    }
    return !record.mCameraChanged;
}

void cWeaponViewCam::ComputeOrientation(cSceneBase* context, cCameraManager*, cCameraRecord& record, COORD3& look,
                                        COORD3& up, float& fieldOfView) {
    const cWeaponAim* aim = WeaponAimOf(context);
    const COORD3 aimPoint = aim != nullptr ? aim->mAimPoint : COORD3(0.0f, 0.0f, 0.0f);
    const COORD3 d = aimPoint + mTargetOffset - record.mPosition;
    // The reticle's screen offsets are fractions of the field of view the view has now.
    const float pitch = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) + mReticleScreenPitch * fieldOfView * DEGREES;
    // An offset of 0.1 under a field of view of 45 degrees turns the view by 4.5 degrees, about
    // 0.079 radians.
    const float heading = std::atan2(d.x, d.z) + mReticleScreenHeading * fieldOfView * DEGREES;
    HeadingPitchToVectors(pitch, heading, look, up);
    // Written last because the two reticle terms above need the incoming field of view; set
    // earlier, it would scale them by the definition's value instead.
    fieldOfView = mFOV;
}

// ---- The cannon camera ----

void cCannonCam::RegisterProperties() {
    RegisterWeaponViewProperties();
    RegisterAssetProperty("PosHeightOffset", &mPosHeightOffset);
    RegisterAssetProperty("PosRightOffset", &mPosRightOffset);
    RegisterAssetProperty("DistanceFromPlayer", &mDistanceFromPlayer);
    cBaseCam::RegisterProperties();
}

// Checks the three offsets of its own and then hands on to the weapon view's checks, so a
// definition with bad numbers in both groups logs two lines.
bool cCannonCam::Finalise() {
    bool refused = false;
    KeepFinite(mPosHeightOffset, 0.0f, refused);
    KeepFinite(mPosRightOffset, 0.0f, refused);
    KeepFinite(mDistanceFromPlayer, 0.0f, refused);
    ReportRefused(refused, *this);
    return cWeaponViewCam::Finalise();
}

// Runs the weapon view's position for its effects on the manager and for the direction from its
// eye to the player. The resulting eye is thrown away and a new one is placed from the player's
// position with the latched offsets.
void cCannonCam::ComputePosition(cSceneBase* context, cCameraManager* manager, cCameraRecord& record, COORD3& eye) {
    const cPlayerActor* player = LocalPlayer(context);
    if (player == nullptr || manager == nullptr) return;
    // Reached only once a player and a manager exist, so an evaluation without them leaves the
    // latch open for the next camera.
    if (!sLatch.mLatched) sLatch = tLatch{true, mPosHeightOffset, mPosRightOffset, mDistanceFromPlayer};
    COORD3 boomEye = eye;
    cWeaponViewCam::ComputePosition(context, manager, record, boomEye);
    const COORD3 p = player->GetPosition();
    COORD3 dir(p.x - boomEye.x, 0.0f, p.z - boomEye.z);
    // With the weapon view's eye straight above or below the player there is no horizontal
    // direction left, and +z stands in for it.
    if (dir.Normalize() <= 0.0f) dir = COORD3(0.0f, 0.0f, 1.0f);
    const COORD3 side = Cross(dir, COORD3(0.0f, 1.0f, 0.0f));
    // With the player at the origin and dir = (0, 0, 1), side is (-1, 0, 0); a height of 2, a
    // right offset of 1 and a distance of 4 then give the eye (-1, 2, -4).
    eye = p + COORD3(0.0f, sLatch.mHeight, 0.0f) - dir * sLatch.mDistance + side * sLatch.mRight;
}

// The manager's pitch belongs to the boom, from pivot to eye, so the view takes it with the
// opposite sign. The field of view is left as it came in.
void cCannonCam::ComputeOrientation(cSceneBase* context, cCameraManager* manager, cCameraRecord&, COORD3& look,
                                    COORD3& up, float&) {
    const cPlayerActor* player = LocalPlayer(context);
    if (player == nullptr || manager == nullptr) return;
    HeadingPitchToVectors(-manager->GetPitch(), WrapAngle(player->GetHeading()), look, up);
}

// ---- The attack camera ----

void cWeaponAttackCam::RegisterProperties() {
    cBaseCam::RegisterProperties();
    RegisterAssetProperty("CameraRotationAroundPlayer", &mCameraRotationAroundPlayer);
    RegisterAssetProperty("CameraHeight", &mCameraHeight);
    RegisterAssetProperty("CameraDistanceFromPlayer", &mCameraDistanceFromPlayer);
    RegisterAssetProperty("TargetRotationAroundPlayer", &mTargetRotationAroundPlayer);
    RegisterAssetProperty("TargetHeight", &mTargetHeight);
    RegisterAssetProperty("TargetDistanceFromPlayer", &mTargetDistanceFromPlayer);
}

bool cWeaponAttackCam::Finalise() {
    bool refused = false;
    KeepFinite(mCameraRotationAroundPlayer, 1.7453f, refused);
    KeepFinite(mCameraHeight, 3.0f, refused);
    KeepFinite(mCameraDistanceFromPlayer, 3.0f, refused);
    KeepFinite(mTargetRotationAroundPlayer, 0.0f, refused);
    KeepFinite(mTargetHeight, 1.5f, refused);
    KeepFinite(mTargetDistanceFromPlayer, 0.5f, refused);
    ReportRefused(refused, *this);
    return cBaseCam::Finalise();
}

void cWeaponAttackCam::GetCameraPosition(COORD3& out, const cGameActor& actor) const {
    out = PointAroundActor(actor, mCameraDistanceFromPlayer, mCameraHeight, mCameraRotationAroundPlayer);
}

// Without a subject the eye keeps the value it came in with. The manager's mSubjectIndex picks the
// player, who need not be the local one.
void cWeaponAttackCam::ComputePosition(cSceneBase* context, cCameraManager* manager, cCameraRecord&, COORD3& eye) {
    if (const cPlayerActor* subject = SubjectPlayer(context, manager)) GetCameraPosition(eye, *subject);
}

void cWeaponAttackCam::ComputeOrientation(cSceneBase* context, cCameraManager* manager, cCameraRecord& record,
                                          COORD3& look, COORD3& up, float&) {
    const cPlayerActor* subject = SubjectPlayer(context, manager);
    if (subject == nullptr) return;
    // With the defaults this is a point 0.5 in front of the subject at height 1.5, seen from an
    // eye 3 away, 100 degrees round and 3 up.
    const COORD3 target =
        PointAroundActor(*subject, mTargetDistanceFromPlayer, mTargetHeight, mTargetRotationAroundPlayer);
    look = target - record.mPosition;
    // An eye exactly on the target gives no direction, so +z is used; up is worked out afterwards
    // because it must be square to the final look.
    if (look.Normalize() <= 0.0f) look = COORD3(0.0f, 0.0f, 1.0f);
    up = UpSquareToLook(look);
}

// ---- The throw table ----

void cWeaponThrowCamData::RegisterProperties() {
    for (int32_t i = 0; i < PICKUP_ENTRIES; ++i) {
        RegisterAssetProperty(tIndexedName("PositionOffset", i), &mEntries[i].mPositionOffset);
        RegisterAssetProperty(tIndexedName("FOV", i), &mEntries[i].mFOV);
    }
    // Entries 50, 52 and 53 have keys of their own; 51, 54 and 55 are filled by Finalise.
    RegisterAssetProperty("PositionOffsetG01", &mEntries[50].mPositionOffset);
    RegisterAssetProperty("FOVG01", &mEntries[50].mFOV);
    RegisterAssetProperty("PositionOffsetG02", &mEntries[52].mPositionOffset);
    RegisterAssetProperty("FOVG02", &mEntries[52].mFOV);
    RegisterAssetProperty("PositionOffsetG03", &mEntries[53].mPositionOffset);
    RegisterAssetProperty("FOVG03", &mEntries[53].mFOV);
    cBaseCam::RegisterProperties();
}

bool cWeaponThrowCamData::Finalise() {
    // The weapon classes without keys of their own share the first and second grenade entries.
    mEntries[51] = mEntries[50];
    // In terms of throw classes, 1 and 4 take the values of class 0, and class 5 those of class 2.
    // The copies need the loaded values, so they cannot be made at registration.
    mEntries[54] = mEntries[50];
    mEntries[55] = mEntries[52];
    return cBaseCam::Finalise();
}

// A weapon of throw class 3 gives 53, and class 6 gives -1. The same weapon of the pickup-lookup
// kind with pickup index 12 gives 12, whatever its throw class.
int32_t cWeaponThrowCamData::EntryIndexFor(bool weaponRecord, bool pickupLookupKind, int32_t throwClass,
                                           int32_t pickupIndex) {
    if (weaponRecord && !pickupLookupKind)
        return throwClass >= 0 && throwClass < WEAPON_CLASS_COUNT ? WEAPON_CLASS_FIRST + throwClass : -1;
    return pickupIndex >= 0 && pickupIndex < PICKUP_ENTRIES ? pickupIndex : -1;
}

const cWeaponThrowCamData::tEntry* cWeaponThrowCamData::GetEntry(int32_t index) const {
    return index >= 0 && index < ENTRY_COUNT ? &mEntries[index] : nullptr;
}

const cWeaponThrowCamData::tEntry* cWeaponThrowCamData::GetEntryForHeldProp(const cGameActor& actor) const {
    const cDynamicProp* held = actor.GetStatusInfo().GetHeldProp();
    const cBaseItem* item = GetPropItem(held);
    if (item == nullptr) return nullptr;
    const cWeaponItem* weapon = item->As<cWeaponItem>();
    const cPortableItem* pickup = item->As<cPortableItem>();
    const bool pickupKind = IsActorOfKind(held, PICKUP_LOOKUP_KIND);
    // A weapon outside the pickup-lookup kind can do without a pickup record. Everything else
    // takes its index from that record, so a missing one ends the search here.
    if ((weapon == nullptr || pickupKind) && pickup == nullptr) return nullptr;
    return GetEntry(EntryIndexFor(weapon != nullptr, pickupKind, weapon != nullptr ? weapon->mThrowCameraClass : -1,
                                  pickup != nullptr ? pickup->mThrowCameraIndex : -1));
}

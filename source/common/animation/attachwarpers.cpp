// The attachment, ledge and vehicle warpers: they fasten the actor to a seat, a mount, a rollable, a
// partner, a handle, a ledge or a swing bar. Those that place the actor on something that moves do so in
// the late pass, once the object has moved this frame.
#include <algorithm>
#include <cmath>

#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/pushable.h"
#include "source/common/ai/environmentmanager/rollable.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/animation/animstates.h"
#include "source/common/animation/animstateworkspace.h"
#include "source/common/animation/animwarpers.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"

namespace {

// The two bone ids are ids, not indices. They go through FindBoneIndex on the skeleton of the
// actor at hand before a matrix is fetched, so the same id can serve skeletons with different bone
// orders.
constexpr int32_t BONE_ROOT_ID = 1;
constexpr int32_t BONE_PROP_PELVIS_ID = 34;
constexpr int32_t LOCATOR_DRIVER_SEAT = 23;
constexpr int32_t LOCATOR_RIGHT_HAND_HOLD = 9;
constexpr int32_t LOCATOR_LEFT_HAND_HOLD = 10;
constexpr int32_t LOCATOR_HEADWEAR = 39;
constexpr int32_t DRIVE_WITH_CHILD_STATE = 133;
constexpr int32_t SHUG_STATE = 676;
constexpr int32_t NULL_STATE = 450;
constexpr float SEAT_LAG_VELOCITY = 0.04f;
constexpr float SEAT_LAG_DECAY = 5.8f;
constexpr float UPRIGHT_THRESHOLD = 0.7f;
constexpr float KEEP_LOCATOR_THRESHOLD = 0.95f;
constexpr float SHUG_ATTACH_TIME = 0.25f;
constexpr float HANDLE_SNAP = 0.05f;
constexpr float HANDLE_TURN = 0.2f;
constexpr float FOCUS_HEIGHT = 0.85345036f;
constexpr float LEDGE_DROP = 1.7526213f;
// Twenty feet in metres, about 6.1. The ledge ray reaches this far on both sides of the actor.
constexpr float LEDGE_SEARCH = 20.0f * 0.3048037f;
constexpr float WALL_CLEARANCE = 0.35052424f;
constexpr float SWING_HAND_LIFT = 0.15f;
constexpr float GROUND_SEARCH = 10.0f;
// Just short of 1 in the normalised time RootTranslationAt takes, so the sample stands for the end
// of the animation.
constexpr float END_SAMPLE_TIME = 0.999998f;
// The floor below which a squared distance, a window length or a frame count is treated as zero
// before something is divided by it or normalised.
constexpr float STEP_EPSILON = 1e-20f;
constexpr uint32_t PROP_PUSH_EVENT = 0x4dc761e9u;
constexpr uint32_t SWING_GRIP_EVENT = 0xa6b1266bu;
constexpr uint32_t SWING_MOVE_EVENT = 0xc2476106u;
constexpr uint32_t SWING_DROP_EVENT = 0xc2409ba3u;
const COORD3 WORLD_UP(0.0f, 1.0f, 0.0f);

// A NaN fails both comparisons and comes back unchanged, which is why PartnerAttachFraction tests
// isfinite before it clamps.
float Clamp(float x, float lo, float hi) { return x < lo ? lo : (x > hi ? hi : x); }

template <typename tExtension>
tExtension* ExtensionOf(cDynamicProp* prop, tExtension* (cDynamicPropExtension::*as)()) {
    // The kind is chosen by the member function passed in, such as AsRollable. A null prop or a
    // prop with no extension gives null, so callers need only the one test on the result.
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    return extension != nullptr ? (extension->*as)() : nullptr;
}

// The model-space matrix of a bone of the actor's pose; the identity for a bone its skeleton lacks.
MATRIX44 BoneModelMatrix(const cGameActor& actor, int32_t boneId) {
    const MATRIX44* matrix = actor.FindBoneMatrix(actor.FindBoneIndex(boneId));
    return matrix != nullptr ? *matrix : MATRIX44{};
}

// The actor placed at a root frame: its translation, and its rotation as the actor keeps it, an up axis
// and a heading about it.
void PlaceAt(cGameActor& actor, const MATRIX44& root) {
    // The physics sync comes last so that it sees the position, up axis and heading of the same
    // frame.
    actor.SetPosition(root.GetTranslation());
    const COORD3 up = root.TransformVector(WORLD_UP);
    actor.SetUpAxis(COORD3::SafeNormalize(up));
    const COORD3 forward = root.TransformVector(COORD3(0.0f, 0.0f, 1.0f));
    // Heading is measured from +z towards +x: a forward of (0, 0, 1) gives 0 and (1, 0, 0) gives a
    // quarter turn. A uniform scale in the root does not change the angle, so forward is not
    // normalised.
    actor.SetHeading(std::atan2(forward.x, forward.z));
    actor.SyncPhysicsToTransform();
}

float HeightOf(const cGameActor& actor) {
    const auto* human = dynamic_cast<const cHumanActor*>(&actor);
    return human != nullptr ? human->GetHeight() : cHumanActor::DEFAULT_HEIGHT;
}

float FrameTimeOf(const cGameActor& actor) {
    // Without a scene the frame time is 0, so steps scaled by it stand still.
    const cScene* scene = actor.GetGameScene();
    return scene != nullptr ? scene->GetFrameTime() : 0.0f;
}

// The first hit of the segment, through the scene's world queries.
bool CastRay(const cGameActor& actor, const COORD3& from, const COORD3& to, COORD3* hit) {
    cScene* scene = actor.GetGameScene();
    cWorldPhysics* world = scene != nullptr ? scene->GetWorldPhysics() : nullptr;
    tRayHit hits[1];
    // The hit is written only on success. Callers pass an unset COORD3 and must not read it after
    // a false result.
    if (world == nullptr || world->CastRayMultiHit(from, to, hits, 1, nullptr) < 1) return false;
    *hit = hits[0].mPosition;
    return true;
}

// A true result makes cVehicleWarper skip KeepSeatUpright and use the seat's own tilt. If the
// scene, the AI manager or the minigame manager is absent the answer is false, so the levelling
// stays on.
bool MinigameHoldsUpright(const cGameActor& actor) {
    cScene* scene = actor.GetGameScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    return minigames != nullptr && minigames->GetInterfaceState() == 1;
}

// The root motion's translation of the pose at a normalised time (the pose's matrix 2, left local).
COORD3 RootTranslationAt(cGameActor& actor, float time) {
    MATRIX44 bone, root;
    // The bone sample itself is dropped; the call is made for the root matrix it fills in beside
    // it.
    actor.SamplePoseAtTime(bone, actor.FindBoneIndex(BONE_ROOT_ID), time, &root, false);
    return root.GetTranslation();
}

}  // namespace

// One step of a lag that is pushed against the velocity and decays towards zero. From rest, a
// velocity of 10 and a frame of 0.1 s give -(10 * 0.04) * 0.1 = -0.04. At a steady 10 the push and
// the decay balance at -0.4 / 5.8, about -0.07.
COORD3 StepSeatLag(const COORD3& lag, const COORD3& velocity, float frameTime) {
    // A negative or non-finite frame time counts as 0 and leaves the lag as it was.
    const float dt = std::isfinite(frameTime) ? std::max(frameTime, 0.0f) : 0.0f;
    return lag - (velocity * SEAT_LAG_VELOCITY + lag * SEAT_LAG_DECAY) * dt;
}

MATRIX44 KeepSeatUpright(const MATRIX44& seat) {
    const COORD3 seatUp = COORD3::SafeNormalize(seat.TransformVector(WORLD_UP));
    // A seat that is already nearly level is returned untouched, small tilt included. The
    // correction below starts only at an up.y of 0.95 or less.
    if (seatUp.y > KEEP_LOCATOR_THRESHOLD) return seat;
    const COORD3 forward = seat.TransformVector(COORD3(0.0f, 0.0f, 1.0f));
    const float yaw = std::atan2(forward.x, forward.z);
    // The share of the seat's own tilt that survives. An up.y of 0.8 gives 0, so the rider sits
    // level; 0.5 gives 0.2, mostly level; at -0.3 or lower it reaches 1 and the rider follows the
    // seat completely, as in a rollover.
    const float o = Clamp(UPRIGHT_THRESHOLD - seatUp.y, 0.0f, 1.0f);
    COORD3 up = WORLD_UP * (1.0f - o) + seatUp * o;
    // A mix of two unit vectors is shorter than a unit vector, so it is normalised before it
    // serves as an axis.
    up = COORD3::SafeNormalize(up);
    // The frame about that up axis with the seat's yaw.
    const COORD3 flat(std::sin(yaw), 0.0f, std::cos(yaw));
    // The flat forward is not at right angles to a tilted up axis. The first cross product gives a
    // side axis that is, and the second rebuilds the forward from side and up, so the frame stays
    // orthogonal.
    COORD3 side = COORD3::SafeNormalize(Cross(up, flat));
    const COORD3 ahead = Cross(side, up);
    return MATRIX44::FromAxes(side, up, ahead, seat.GetTranslation());
}

// Outside the shug state the actor is attached at once. Inside it the fraction grows with the
// state's time: 0.1 gives 0.4, and 0.25 or later gives 1. A non-finite time counts as the start.
float PartnerAttachFraction(bool inShug, float time) {
    if (!inShug) return 1.0f;
    return Clamp(std::isfinite(time) ? time / SHUG_ATTACH_TIME : 0.0f, 0.0f, 1.0f);
}

COORD3 HandleStep(const COORD3& delta) {
    // The limit is per call, not per second. A gap of 0.12 closes in three calls, of 0.05, 0.05
    // and 0.02; the last one returns the delta itself, so the target is met without overshoot.
    // Squares are compared to spare a root for short deltas.
    if (delta.LengthSquared() > HANDLE_SNAP * HANDLE_SNAP) return COORD3::SafeNormalize(delta) * HANDLE_SNAP;
    return delta;
}

// The parts of consecutive frames that cover the window add up to 1, so an offset multiplied by
// them is applied once in total at any frame rate. For a window of 0.2 to 0.6, a frame from 0.3 to
// 0.4 gets 0.1 / 0.4 = 0.25.
float SwingWindowPart(float t0, float t1, float start, float end) {
    const float length = end - start;
    // A window with no length pays out whole in the one frame that reaches its end. The test is
    // open at t0 and closed at t1, so the next frame does not pay again. Written as a negation, it
    // also catches a NaN length.
    if (!(length > STEP_EPSILON)) return t0 < end && t1 >= end ? 1.0f : 0.0f;
    const float inside = std::min(t1, end) - std::max(t0, start);
    return inside > 0.0f ? inside / length : 0.0f;
}

// ---- Seats and mounts ----

void cVehicleWarper::LateUpdate(cAnimStateWorkspace* workspace, cGameActor* actor) {
    if (workspace == nullptr || actor == nullptr) return;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    cVehicle* vehicle = status.GetVehicle();
    cDynamicProp* seatOwner = nullptr;
    int32_t locator = LOCATOR_DRIVER_SEAT;
    if (vehicle != nullptr) {
        seatOwner = vehicle->GetOwner();
        // While the vehicle's prop is not ready or the proxy update is stopped, the actor stays
        // where it is and the lag is not stepped.
        if (seatOwner == nullptr || !seatOwner->IsReady() || status.mWarp.mPose.mProxyUpdateStopped) return;
        const bool prolog = gConfig.enable_prolog_experience && status.mPartner.Get() != nullptr;
        const int32_t seat = prolog ? 0 : vehicle->GetSeatOfActor(actor);
        // The range test guards the index into the item's seat table. A vehicle without an item,
        // or a seat number out of range, keeps the driver seat locator chosen above.
        if (vehicle->mItem != nullptr && seat >= 0 && seat < cVehicleItem::NUM_SEATS)
            locator = vehicle->mItem->mSeatLocatorTypes[seat];
        tBikeLeanRecord& lean = status.mWarp.mPose.mBikeLean;
        // The lag is only stored here, not added to the placement below. It lives in the record
        // that cBikeLeanChooserWarper::OnGainFocus resets, so that reset clears it too.
        lean.mPosition = StepSeatLag(lean.mPosition, vehicle->mLinearVelocity, FrameTimeOf(*actor));
    } else {
        // With no vehicle the actor sits on the attached prop's driver seat locator, with neither
        // the lag nor the levelling.
        seatOwner = dynamic_cast<cDynamicProp*>(status.mAttachedProp);
        if (seatOwner == nullptr) return;
    }
    MATRIX44 seat = seatOwner->GetLocatorMatrix(locator, nullptr, false);
    MATRIX44 pelvisInverse = BoneModelMatrix(*actor, BONE_PROP_PELVIS_ID);
    pelvisInverse.Invert();
    const cBaseItem* item = seatOwner->mItemDef;
    const bool kxr = item != nullptr && item->GetName() != nullptr && HashName(item->GetName()) == HashName("KXRBike");
    // Levelling is for an active vehicle only. The KXRBike, the drive-with-child state and the
    // minigame interface state keep the locator's full tilt.
    if (vehicle != nullptr && seatOwner->IsActive() && !MinigameHoldsUpright(*actor) && !kxr &&
        actor->GetCurrentAnimState(cGameActor::MAIN_ANIM_CONTROLLER) != DRIVE_WITH_CHILD_STATE)
        seat = KeepSeatUpright(seat);
    MATRIX44 root;
    // Multiplying the seat by the inverse of the pose's pelvis gives the root at which the pelvis,
    // not the actor's origin, lands on the locator.
    MATRIX44::Multiply(seat, pelvisInverse, root);
    PlaceAt(*actor, root);
}

void cRidingMicrogameWarper::LateUpdate(cAnimStateWorkspace* workspace, cGameActor* actor) {
    if (workspace == nullptr || actor == nullptr) return;
    auto* mount = dynamic_cast<cDynamicProp*>(actor->GetStatusInfo().mAttachedProp);
    if (mount == nullptr) return;
    const MATRIX44 seat = mount->GetLocatorMatrix(LOCATOR_DRIVER_SEAT, nullptr, false);
    const MATRIX44 pelvis = BoneModelMatrix(*actor, BONE_PROP_PELVIS_ID);
    const COORD3 sf = seat.TransformVector(COORD3(0.0f, 0.0f, 1.0f));
    const COORD3 mf = pelvis.TransformVector(COORD3(0.0f, 0.0f, 1.0f));
    // The heading that turns the pose's pelvis forward onto the seat's forward: a seat at 90
    // degrees and a pelvis at 20 give 70. Only yaw is matched here; the up axis is left alone.
    const float yaw = std::atan2(sf.x, sf.z) - std::atan2(mf.x, mf.z);
    // The pelvis offset must be turned by the new heading before it is subtracted, or the pelvis
    // would miss the seat whenever the heading is not 0.
    const COORD3 offset = QUAT::FromAxisAngle(WORLD_UP, yaw, false).RotateVector(pelvis.GetTranslation());
    actor->SetPosition(seat.GetTranslation() - offset);
    actor->SetHeading(yaw);
    actor->SyncPhysicsToTransform();
}

void cRollableWarper::LateUpdate(cAnimStateWorkspace* workspace, cGameActor* actor) {
    if (workspace == nullptr || actor == nullptr) return;
    const cHumanStatusInfo& status = actor->GetStatusInfo();
    cDynamicProp* prop = status.mAttachedRollable.Get();
    const cRollable* rollable = ExtensionOf(prop, &cDynamicPropExtension::AsRollable);
    if (rollable == nullptr) return;
    const bool airborne = rollable->GetAirTime() > cRollable::AIRBORNE_SECONDS;
    // Once the rollable has been in the air longer than the limit, only an actor whose recorded
    // rollable state is NULL_STATE still follows it.
    if (airborne && status.mWarp.mRollableState != NULL_STATE) return;
    // Only the prop's translation is used, with a lift along world up, so the prop's rolling does
    // not turn or swing the actor.
    actor->SetPosition(prop->GetWorldMatrix().GetTranslation() + COORD3(0.0f, SEAT_OFFSET, 0.0f));
    actor->SyncPhysicsToTransform();
}

// ---- Partners and handles ----

void cAnimationPartnerWarper::LateUpdate(cAnimStateWorkspace* workspace, cGameActor* actor) {
    if (workspace == nullptr || actor == nullptr) return;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    cGameActor* partner = status.mAnimPartner.Get();
    if (partner == nullptr) return;
    const int32_t partnerState = partner->GetCurrentAnimState(cGameActor::MAIN_ANIM_CONTROLLER);
    // NO_ANIM_STATE accepts the partner in whatever state it is. Otherwise the warp waits until
    // the partner plays the recorded state, so the actor is not fastened to the wrong pose.
    if (status.mAnimPartnerState != cActorStatusInfo::NO_ANIM_STATE && partnerState != status.mAnimPartnerState) return;
    if (status.mAnimPartnerFlag) {
        const float f = PartnerAttachFraction(partnerState == SHUG_STATE, workspace->mTime);
        MATRIX44 partnerRoot;
        partner->GetObjectNodeWorldMatrix(partnerRoot, partner->FindBoneIndex(BONE_ROOT_ID), false, 2);
        MATRIX44 pelvisInverse = BoneModelMatrix(*actor, BONE_PROP_PELVIS_ID);
        pelvisInverse.Invert();
        MATRIX44 root;
        MATRIX44::Multiply(partnerRoot, pelvisInverse, root);
        const COORD3 target = root.GetTranslation();
        // Taken before PlaceAt, which moves the actor all the way to the target. The rotation is
        // applied in full at once and only the position eases: with f at 0.4, a gap of 1 shrinks
        // to 0.6 this frame.
        const COORD3 from = actor->GetPosition();
        PlaceAt(*actor, root);
        if (f < 1.0f) actor->SetPosition(from + (target - from) * f);
        // PlaceAt has already synced, but at the full target; this carries the eased position to
        // the physics.
        actor->SyncPhysicsToTransform();
        actor->SyncRootToHeading();
        return;
    }
    // Beside the partner: kept within the spacing bounds behind and beside it.
    const float heading = partner->GetHeading();
    const COORD3 fwd(std::sin(heading), 0.0f, std::cos(heading));
    const COORD3 side = Cross(WORLD_UP, fwd);
    const COORD3 rel = actor->GetPosition() - partner->GetPosition();
    // The offset is split into b, the distance behind the partner, and s, the distance along its
    // side axis. A negative b means the actor is in front.
    float b = -Dot(rel, fwd), s = Dot(rel, side);
    // Outside the band of 0.2 to 0.65 the distance is nudged by 0.03 a call, so 0.7 becomes 0.67.
    // The side distance has its own band of 0.24 to 0.75. The clamps after that are hard limits:
    // 1.2 becomes 1.17 and then 0.85.
    if (b < 0.2f)
        b += 0.03f;
    else if (b > 0.65f)
        b -= 0.03f;
    if (s > 0.75f)
        s -= 0.03f;
    else if (s < 0.24f)
        s += 0.03f;
    s = Clamp(s, 0.0f, 1.0f);
    b = Clamp(b, 0.0f, 0.85f);
    const cHumanStatusInfo& partnerStatus = partner->GetStatusInfo();
    // The spacing is written back only while the partner is in one of these two state sets, and
    // the actor keeps its own height. The turn and the shared focus below happen either way.
    if (partnerStatus.IsInAnimStateSet298() || partnerStatus.IsInAnimStateSet652()) {
        const COORD3 placed = partner->GetPosition() + side * s - fwd * b;
        actor->SetPosition(COORD3(placed.x, actor->GetPosition().y, placed.z));
    }
    const float gap = WrapTurnAngle(heading - actor->GetHeading());
    // The frame time serves directly as an angle, so the actor turns at one radian a second. A gap
    // within one step snaps to the partner's heading, which stops it from swinging back and forth.
    const float step = FrameTimeOf(*actor);
    actor->SetHeading(std::fabs(gap) <= step ? heading : actor->GetHeading() + (gap > 0.0f ? step : -step));
    actor->SyncPhysicsToTransform();
    const COORD3 focus = (actor->GetPosition() + partner->GetPosition()) * 0.5f + COORD3(0.0f, FOCUS_HEIGHT, 0.0f);
    // Both actors get the same focus point, so it does not matter whose record is read.
    for (cGameActor* each : {actor, partner}) each->GetStatusInfo().mWarp.mPose.mSharedFocus = {focus, 1.0f};
}

void cPushableAttachWarper::Apply(cAnimStateWorkspace* workspace, cGameActor* actor) {
    if (workspace == nullptr || actor == nullptr) return;
    cDynamicProp* prop = actor->GetStatusInfo().mAttachedPushable.Get();
    if (prop == nullptr || !prop->IsReady() || ExtensionOf(prop, &cDynamicPropExtension::AsPushable) == nullptr) return;
    const COORD3 target = prop->GetLocatorMatrix(LOCATOR_RIGHT_HAND_HOLD, nullptr, false).GetTranslation();
    MATRIX44 pelvis;
    actor->GetObjectNodeWorldMatrix(pelvis, actor->FindBoneIndex(BONE_PROP_PELVIS_ID), false, 2);
    // The pelvis is drawn towards the hand-hold locator: the actor's origin moves by the gap
    // between the two, at most 0.05 a call.
    actor->SetPosition(actor->GetPosition() + HandleStep(target - pelvis.GetTranslation()));
    const COORD3 forward = prop->GetWorldMatrix().TransformVector(COORD3(0.0f, 0.0f, 1.0f));
    const float wanted = std::atan2(forward.x, forward.z);
    const float gap = WrapTurnAngle(wanted - actor->GetHeading());
    // The turn is also limited per call. A gap of 0.5 becomes 0.3, then 0.1, and the third call
    // sets the wanted heading exactly.
    actor->SetHeading(std::fabs(gap) < HANDLE_TURN ? wanted : actor->GetHeading() + (gap > 0.0f ? HANDLE_TURN : -HANDLE_TURN));
}

void cPropPushActorWarper::Apply(cAnimStateWorkspace* workspace, cGameActor* actor) {
    if (workspace == nullptr || actor == nullptr) return;
    cDynamicProp* prop = actor->GetStatusInfo().GetHeldObject();
    if (prop == nullptr) return;
    int32_t locator = prop->mAttachLocatorType;
    // A locator type of 0 means the prop names none, so the attach bone decides.
    if (locator == 0)
        locator = prop->mAttachBone == 15 ? LOCATOR_LEFT_HAND_HOLD
                  : prop->mAttachBone == 8 ? LOCATOR_HEADWEAR
                                           : LOCATOR_RIGHT_HAND_HOLD;
    const COORD3 propPosition = prop->GetWorldMatrix().GetTranslation();
    // The ray runs level, halfway between the heights of the prop's origin and its grip locator;
    // both ends use this height.
    const float m = 0.5f * (propPosition.y + prop->GetLocatorMatrix(locator, nullptr, false).GetTranslation().y);
    COORD3 dir = propPosition - actor->GetPosition();
    dir.y = 0.0f;
    // An actor right above or below the prop's origin has no direction to push in, and normalising
    // the near-zero vector would give nothing usable.
    if (dir.LengthSquared() < STEP_EPSILON) return;
    dir = COORD3::SafeNormalize(dir);
    // The prop's physics kind is its definition's collision type.
    const cPhysicsItem* physics = prop->mItemDef != nullptr ? prop->mItemDef->As<cPhysicsItem>() : nullptr;
    const float reach = physics != nullptr && physics->mCollisionType == 5 ? 0.4f : 0.1f;
    const COORD3 from(actor->GetPosition().x, m, actor->GetPosition().z);
    const COORD3 end = propPosition + dir * reach;
    const COORD3 to(end.x, m, end.z);
    COORD3 hit;
    if (!CastRay(*actor, from, to, &hit)) return;
    // How far the ray's end lies past the obstacle. With the prop 1.0 away, a reach of 0.1 and a
    // hit at 0.8, d is 0.3, and the actor is moved back by that much.
    float d = std::sqrt((to.x - hit.x) * (to.x - hit.x) + (to.z - hit.z) * (to.z - hit.z));
    float frames = 0.0f;
    if (workspace->GetFramesToEvent(PROP_PUSH_EVENT, &frames) && frames > STEP_EPSILON)
        d = std::min(d, d / frames * FrameTimeOf(*actor));
    actor->SetPosition(actor->GetPosition() - dir * d);
}

// ---- Ledges and swings ----

void cLedgeWarper::OnGainFocus(cAnimStateWorkspace*, cGameActor* actor) {
    // Lets Apply place the actor once for each time the state gains focus.
    if (actor != nullptr) actor->GetStatusInfo().mWarp.mPose.mLedge.mDone = false;
}

void cLedgeWarper::Apply(cAnimStateWorkspace* workspace, cGameActor* actor) {
    if (workspace == nullptr || actor == nullptr) return;
    tLedgeRecord& ledge = actor->GetStatusInfo().mWarp.mPose.mLedge;
    if (ledge.mDone || workspace->mBlendWeight < 1.0f) return;
    // Set before the ray below, so a ray that misses is not tried again until the state gains
    // focus anew.
    ledge.mDone = true;
    const COORD3 end = RootTranslationAt(*actor, END_SAMPLE_TIME);
    // The sampled root motion is local, so it is turned by the actor's heading before it is
    // compared with the world-space ledge normal.
    ledge.mEndOffset = QUAT::FromAxisAngle(WORLD_UP, actor->GetHeading(), false).RotateVector(end);
    const COORD3 n = COORD3::SafeNormalize(ledge.mNormal);
    const COORD3& p = ledge.mPoint;
    const COORD3 position = actor->GetPosition();
    const float side = Dot(position - p, n);
    if (side >= 0.0f) {
        const COORD3 foot = position - n * side;
        // Allows for the travel still to come, so that the animation ends 0.14 of the actor's
        // height off the ledge plane. For a height of 1.8 and root motion of 0.3 towards the
        // ledge, the actor starts at 0.252 + 0.3 = 0.552 and ends at 0.252.
        const COORD3 placed = foot + n * (0.14f * HeightOf(*actor) - Dot(ledge.mEndOffset, n));
        actor->SetPosition(COORD3(placed.x, p.y - LEDGE_DROP, placed.z));
    } else {
        // Behind the ledge plane the wall is found by a ray that starts out on the normal's side
        // and runs back through the actor, so it meets the face that looks along the normal.
        const COORD3 from = position + n * LEDGE_SEARCH;
        COORD3 hit;
        if (!CastRay(*actor, from, from - n * (2.0f * LEDGE_SEARCH), &hit)) return;
        const COORD3 placed = hit - n * WALL_CLEARANCE;
        actor->SetPosition(COORD3(placed.x, p.y, placed.z));
    }
    actor->SyncPhysicsToTransform();
}

void cSwingWarper::OnGainFocus(cAnimStateWorkspace*, cGameActor* actor) {
    if (actor == nullptr) return;
    tWarperRecords& warp = actor->GetStatusInfo().mWarp;
    warp.mLoopTranslation.mLoop = true;
    warp.mPose.mSwing.mState = 0;
    // Kept for the drop, which compares it with the ground height found under the landing point.
    warp.mPose.mSwing.mStoredHeight = actor->GetPosition().y;
}

void cSwingWarper::OnLoseFocus(cAnimStateWorkspace*, cGameActor* actor) {
    if (actor != nullptr) actor->GetStatusInfo().mWarp.mLoopTranslation.mLoop = false;
}

void cSwingWarper::Apply(cAnimStateWorkspace* workspace, cGameActor* actor) {
    if (workspace == nullptr || actor == nullptr) return;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    tSwingRecord& swing = status.mWarp.mPose.mSwing;
    // State 0 measures, 1 moves the grip onto the bar, 2 lowers the actor, and 3 does nothing
    // until OnGainFocus starts again.
    if (swing.mState == 0) {
        actor->SetHeading(swing.mBarHeading);
        const cAnimStateController* main = actor->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER);
        // The heading is set on every call, but the measurement waits for the blend to end, since
        // the hands are sampled with the actor already turned to the bar.
        if (main != nullptr && main->IsBlending()) return;
        swing.mVector = COORD3(0.0f, 0.0f, 0.0f);
        float start = 0.0f, length = 0.0f;
        workspace->GetEventWindow(SWING_GRIP_EVENT, &start, &length);
        MATRIX44 right, left, root;
        actor->SamplePoseAtTime(right, 43, start, &root, true);
        actor->SamplePoseAtTime(left, 44, start, &root, true);
        // With something in hand only the left hand counts; otherwise the grip is the midpoint of
        // both.
        COORD3 grip = status.GetHeldObject() != nullptr ? left.GetTranslation()
                                                         : (left.GetTranslation() + right.GetTranslation()) * 0.5f;
        grip.y += SWING_HAND_LIFT;
        swing.mOffset = swing.mBarPoint - grip;
        // Cleared so that the grip event's window cannot carry over into the move window.
        start = length = 0.0f;
        workspace->GetEventWindow(SWING_MOVE_EVENT, &start, &length);
        swing.mWindowStart = start;
        swing.mWindowEnd = start + length;
        actor->SamplePoseAtTime(right, 43, workspace->mTime, &root, true);
        swing.mState = 1;
        return;
    }
    if (swing.mState != 1 && swing.mState != 2) return;
    const float t0 = workspace->mPreviousTime, t1 = workspace->mTime;
    if (t1 < swing.mWindowStart) return;
    // The test uses the previous time, so the frame that crosses the window's end still pays out
    // the remainder. The state advances on the frame after it.
    if (t0 < swing.mWindowEnd) {
        const float part = SwingWindowPart(t0, t1, swing.mWindowStart, swing.mWindowEnd);
        actor->SetPosition(actor->GetPosition() + swing.mOffset * part);
        return;
    }
    if (swing.mState == 1) {
        float start = 0.0f, length = 0.0f;
        workspace->GetEventWindow(SWING_DROP_EVENT, &start, &length);
        swing.mWindowStart = start;
        swing.mWindowEnd = start + length;
        // The drop undoes the vertical part of the move and adds the change in ground height. With
        // an earlier rise of 0.3, a stored height of 5.0 and ground at 4.2, the offset is -0.3 -
        // 0.8 = -1.1. If the ray misses, only the rise is undone.
        swing.mOffset = COORD3(0.0f, -swing.mOffset.y, 0.0f);
        // The landing point is predicted by adding the animation's remaining root translation,
        // turned to the heading, to the current position.
        const COORD3 end = actor->GetPosition() +
                           QUAT::FromAxisAngle(WORLD_UP, actor->GetHeading(), false)
                               .RotateVector(RootTranslationAt(*actor, END_SAMPLE_TIME));
        const COORD3 from(end.x, swing.mBarPoint.y, end.z);
        COORD3 hit;
        if (CastRay(*actor, from, from - COORD3(0.0f, GROUND_SEARCH, 0.0f), &hit))
            swing.mOffset.y -= swing.mStoredHeight - hit.y;
    }
    ++swing.mState;
}

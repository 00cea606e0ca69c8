// Where a pushed pushable stands after each physics step: steering, four ground probes, roll, pitch and
// lift, letting go on steep or stepped ground, knock-back and impacts, and the wheels' spin.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/renderlib/common/model.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/environmentmanager/pushable.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"

namespace {

constexpr float STEER_RATE = 1.2042773f;          // 69 degrees a second
// This is faster than STEER_RATE, so while an impact turn lasts the second turn in UpdateSteering
// outruns the ordinary one, which may pull the other way in the same call.
constexpr float IMPACT_STEER_RATE = 2.268928f;    // 130 degrees a second
constexpr float IMPACT_TURN_DECAY = 0.69813174f;  // 40 degrees a second
constexpr float LAWNMOWER_PROBE = 2.8f;
constexpr float PROBE = 2.2f;
// A normal this upright leans at most about 8 degrees. IsGroundTooRough calls a height difference
// a step only between two surfaces this flat.
constexpr float FLAT_UP = 0.99f;
// This is about 27 degrees of slope, beyond which the pusher loses hold of the prop.
constexpr float STEEP_UP = 0.89f;
constexpr float STEP_HEIGHT = 0.3048037f;  // one foot
constexpr float MIN_HARDPOINT_GAP = 1e-4f;
constexpr float PITCH_SHIFT = 1.2f;
// The contact normal has to lie within about 40 degrees of straight against the direction of
// travel to count as head-on.
constexpr float HEAD_ON = -0.76f;
constexpr float KNOCK_BACK_SPEED = 8.0f;
constexpr float CONTACT_TURN = 1.7f;
constexpr float FLOOR_UP = 0.76f;
constexpr int32_t ATTACH_KIND_LET_GO = 2;
constexpr int32_t RIDER_HOLD_BONE = 29;
constexpr float RIDER_HOLD_HEIGHT = 1.2192148f;  // four feet
// The ride animation keys of the animation set 7: body types 1 and 12 hold it their own way.
constexpr uint32_t RIDE_KEY_BODY_TYPES_1_12 = 0x67B8A04F;
constexpr uint32_t RIDE_KEY = 0xDA164D7A;
constexpr float MIN_BRACKET_TRAVEL_SQ = 1e-5f;
constexpr float BRACKET_HANG_UP = 0.9f;
constexpr float MIN_WHEEL_RADIUS = 1e-4f;
// The wheel and bracket node names, in the item's order.
constexpr const char* WHEEL_NODE_NAMES[cPushable::NUM_WHEEL_NODES] = {
    "car_frontwheelleft", "car_frontwheelright", "car_rearwheelleft",  "car_rearwheelright",
    "wc_bracketleft",     "wc_bracketright",     "wc_bracketrearleft", "wc_bracketrearright"};
// Each wheel's spin node and the bracket it turns in: right front, left front, right back, left back.
struct tWheelNodes {
    int32_t mSpin;
    int32_t mBracket;
    bool mFront;
};
constexpr tWheelNodes WHEEL_NODES[cPushable::NUM_WHEELS] = {
    {cPushable::NODE_FRONT_WHEEL_RIGHT, cPushable::NODE_BRACKET_RIGHT, true},
    {cPushable::NODE_FRONT_WHEEL_LEFT, cPushable::NODE_BRACKET_LEFT, true},
    {cPushable::NODE_REAR_WHEEL_RIGHT, cPushable::NODE_BRACKET_REAR_LEFT, false},
    {cPushable::NODE_REAR_WHEEL_LEFT, cPushable::NODE_BRACKET_REAR_RIGHT, false}};
const COORD3 UP{0.0f, 1.0f, 0.0f};
// In the turns below, a positive angle about this axis lowers the front of the prop and a negative
// one raises it. That is why the lift angles are zero or negative, apart from rounding.
const COORD3 RIGHT{1.0f, 0.0f, 0.0f};
const COORD3 FORWARD{0.0f, 0.0f, 1.0f};

// The matrix turned about a model-space axis through a model-space point: M x T(p) x R x T(-p).
MATRIX44 TurnAboutPoint(const MATRIX44& matrix, const COORD3& axis, float angle, const COORD3& point) {
    // The point is in the matrix's own space, not the world's. Its world position is the same
    // before and after the turn, which is what lets Place settle the rear axle first and then
    // roll, pitch and lift about it without undoing that height.
    MATRIX44 turn = MATRIX44::FromQuatTranslation(QUAT::FromAxisAngle(axis, angle, false), {0.0f, 0.0f, 0.0f});
    // T(p) R T(-p) is R with the translation p - R p.
    turn.SetTranslation(point - turn.TransformVector(point));
    MATRIX44 out;
    MATRIX44::Multiply(matrix, turn, out);
    return out;
}

// The wheel's hardpoint: right front, left front, right back, left back.
constexpr int32_t WHEEL_HARDPOINTS[cPushable::NUM_WHEELS] = {
    cPushable::LOCATOR_RIGHT_FRONT, cPushable::LOCATOR_LEFT_FRONT, cPushable::LOCATOR_RIGHT_BACK,
    cPushable::LOCATOR_LEFT_BACK};

// A node's height above its parent.
float NodeHeight(const cDynamicProp& prop, int32_t node) {
    const tModelPoseJoint* joints = prop.mModelInstance != nullptr ? prop.mModelInstance->GetJoints() : nullptr;
    return joints != nullptr && node >= 0 ? joints[node].mTranslation.y : 0.0f;
}

}  // namespace

// ---- The rules ----

float TurnTowards(float angle, float target, float maxStep) {
    // Wrapping the difference takes the short way round: from 3.0 to -3.0 radians it is about
    // +0.28, not -6.0. Within one step the target itself is returned, so the angle settles instead
    // of swinging about it.
    const float difference = WrapAngle(target - angle);
    if (std::fabs(difference) < maxStep) return target;
    return angle + SignOf(difference) * maxStep;
}

// The lower the hand is above the feet, the further the front is raised. At 1.0 m or less the
// angle is -0.75 radians, at 1.05 m it is 0.05 * 7.5 - 0.75 = -0.375, and from 1.1 m up the prop
// is practically level.
float NoFrontWheelsLiftAngle(float handHeight) {
    const float d = handHeight - 1.0f;
    if (d < 0.0f) return -0.75f;
    if (d > 0.1f) return 1.1920974e-8f;
    return d * 7.5f - 0.75f;
}

bool IsGroundTooRough(const tPushableGroundSample samples[4]) {
    for (int32_t i = 0; i < 3; ++i) {
        const tPushableGroundSample& sample = samples[i];
        if (sample.mNormal.y < STEEP_UP) return true;
        for (int32_t j = i + 1; j < 4; ++j) {
            const tPushableGroundSample& later = samples[j];
            // A hit height of exactly zero is read as no ground found, so a pair with such a
            // sample is not compared.
            if (sample.mHitHeight == 0.0f || later.mHitHeight == 0.0f) continue;
            // Height alone does not make a step: wheels on one even slope may differ by more than
            // a foot. Flat ground at 1.0 m and at 1.4 m does count, as 0.4 exceeds 0.3048 and both
            // normals point nearly straight up.
            if (std::fabs(sample.mHitHeight - later.mHitHeight) > STEP_HEIGHT && sample.mNormal.y > FLAT_UP &&
                later.mNormal.y > FLAT_UP)
                return true;
        }
    }
    return false;
}

float TiltFromOffset(float offset, float gap) {
    // Two hardpoints the model puts together give no lever to tilt about.
    if (!(std::fabs(gap) >= MIN_HARDPOINT_GAP)) return 0.0f;
    // The negated comparison above also turns a NaN gap into zero tilt, so the division here has a
    // usable divisor.
    return std::atan2(offset / std::fabs(gap), 1.0f);
}

// Low contacts are left out as the ground the prop rolls over. The limit is 0.3 m below the origin
// behind it and 0.5 m in front, so at a height of -0.4 a point in front counts and one behind does
// not.
bool IsContactCounted(float localY, float localZ) { return localZ <= 0.0f ? localY > -0.3f : localY > -0.5f; }

float WheelSpinAngle(const COORD3& travel, float radius, float propHeading) {
    // A radius of zero, which a model without wheel nodes may give, stops the spin rather than
    // dividing by it.
    if (!(radius > 0.0f)) return 0.0f;
    const float angle = travel.Length() / radius;
    const float travelHeading = std::atan2(travel.x, travel.z);
    // Length has no sign, so the direction comes from the headings: travel more than a quarter
    // turn away from the prop's heading is rolling backwards. Moving 0.3 m on a 0.15 m wheel gives
    // 2 radians, or -2 in reverse.
    return std::fabs(AngleDifference(travelHeading, propHeading)) > PI * 0.5f ? -angle : angle;
}

// ---- Steering ----

void cPushable::UpdateSteering(float seconds) {
    // Both turns work on the same offset, and Place adds that offset to the heading of whoever
    // holds the prop. This one must come first so that the impact has the last word in the step.
    mHeadingOffset = TurnTowards(mHeadingOffset, mTargetHeadingOffset, STEER_RATE * seconds);
    if (mImpactTurn != 0.0f) {
        mHeadingOffset = TurnTowards(mHeadingOffset, mTargetHeadingOffset + mImpactTurn, IMPACT_STEER_RATE * seconds);
        const float decay = IMPACT_TURN_DECAY * seconds;
        // The decay ends at exactly zero, which the test above needs in order to stop. A turn of
        // 20 degrees is gone after half a second.
        mImpactTurn = std::fabs(mImpactTurn) < decay ? 0.0f : mImpactTurn - SignOf(mImpactTurn) * decay;
    }
    if (mPushableItem == nullptr) return;
    // An impact runs in two phases: while mImpactDistance is left the prop is pushed back at the
    // apply rate, and once it is used up the prop returns at the recover rate. mPushBack does not
    // fall below zero.
    if (mImpactDistance <= 0.0f) {
        mPushBack = MaxOf(mPushBack - mPushableItem->mImpactRecoverRateMetresPerSecond * seconds, 0.0f);
        return;
    }
    // The speed is taken only as the push-back starts from rest, because later steps already show
    // the slowed motion. Vertical speed is left out.
    if (mPushBack == 0.0f) {
        const COORD3 velocity = GetLinearVelocity();
        mImpactSpeed = std::sqrt(velocity.x * velocity.x + velocity.z * velocity.z);
    }
    const float step = mPushableItem->mImpactApplyRateMetresPerSecond * seconds;
    // The offset is capped but the distance keeps counting down, so a long impact holds the prop
    // at the largest offset until the distance runs out.
    mPushBack = MinF(mPushBack + step, mPushableItem->mMaxOffsetMetres);
    mImpactDistance = MaxOf(mImpactDistance - step, 0.0f);
}

// ---- Placement ----

COORD3 cPushable::GetHardpoint(int32_t locator) const {
    // The handle is looked up at its own index, the wheels at index 0. A model without the node
    // yields the origin, so callers need no failure path and simply work with no offset.
    const int32_t index = locator == LOCATOR_HANDLE ? HANDLE_INDEX : 0;
    const tModelLocator* node = mOwnerProp->FindModelNode(locator, static_cast<uint32_t>(index));
    return node != nullptr ? node->mTranslation : COORD3{0.0f, 0.0f, 0.0f};
}

void cPushable::PlaceForPusher(float seconds, cGameActor& pusher) {
    cPushableServices& services = GetPushableServices();
    mOwnerProp->mTransform->mFlag2 &= ~tPropFlags::FLAG2_HIDDEN;
    const COORD3 hand = services.GetHandPosition(pusher);
    // Place returns false after letting go. Lifting the front then would move a prop that has just
    // been released.
    if (!Place(seconds, &pusher, nullptr, hand, pusher.GetHeading() + mHeadingOffset)) return;
    if (mPushableItem != nullptr && mPushableItem->mAlternateMode == 1) LiftFront(pusher, hand.y);
}

void cPushable::PlaceForRider(float seconds) {
    cZombieInfo* rider = mRider;
    if (rider == nullptr || !rider->IsActive() || mOwnerProp->mModelInstance == nullptr) return;
    cPushableServices& services = GetPushableServices();
    // The empty mHeldProp marks the first step of a ride. Filling it here keeps the attachment and
    // the ride animation from being started again on each step.
    if (tZombieBodyPart* part = rider->mBodyPart; part != nullptr && part->mHeldProp == nullptr) {
        rider->AttachProp(mOwnerProp);
        part->mHeldProp = mOwnerProp;
        uint32_t holdSet = 0;
        if (services.GetHoldAnimationSet(holdSet)) {
            rider->mHoldAnimationSet = holdSet;
            const bool ownHold = rider->mBodyType == 1 || rider->mBodyType == 12;
            rider->PlayAnimation(RIDE_ANIM_STATE, ownHold ? RIDE_KEY_BODY_TYPES_1_12 : RIDE_KEY);
        }
    }
    mOwnerProp->mTransform->mFlag2 &= ~tPropFlags::FLAG2_HIDDEN;
    COORD3 target;
    if (!services.GetZombieBonePosition(*rider, RIDER_HOLD_BONE, target))
        target = rider->GetPosition() + COORD3{0.0f, RIDER_HOLD_HEIGHT, 0.0f};
    // The result needs no test, as nothing follows that depends on the prop still being held.
    Place(seconds, nullptr, rider, target, rider->mHeading + mHeadingOffset);
}

// Returns false when the ground made the holder let go. The transform then already has the new
// yaw, but not the new position, and mLastPosition and mLastHeading keep their values from the
// step before.
bool cPushable::Place(float seconds, cGameActor* pusher, cZombieInfo* rider, const COORD3& target, float heading) {
    // 1. An impact's heading impulse wears off and turns the pusher with it.
    if (mImpactHeading != 0.0f) {
        // With the strength between 0 and 1, as OnContact leaves it, the turn runs at 1.8 to 5.8
        // radians a second.
        float step = SignOf(mImpactHeading) * (mImpactStrength * 4.0f + 1.8f) * seconds;
        // The last step is cut to what remains, so the impulse ends at exactly zero instead of
        // changing sign and turning back.
        if (std::fabs(step) > std::fabs(mImpactHeading)) step = mImpactHeading;
        mImpactHeading -= step;
        // The heading argument was worked out before this turn, so the prop follows it from the
        // next step on.
        if (pusher != nullptr)
            pusher->SetHeading(pusher->GetHeading() + step);
        else if (rider != nullptr)
            rider->SetDesiredHeading(rider->mHeading + step, true);
    }
    // 2. The handle meets the target.
    const QUAT rotation = QUAT::FromAxisAngle(UP, heading, false);
    // This solves position + rotated handle = target: the prop is placed backwards from the hand
    // that holds it.
    COORD3 position = target - rotation.RotateVector(GetHardpoint(LOCATOR_HANDLE));
    // 3. The lift.
    bool lifted = false;
    float liftAngle = 0.0f;
    float zOffset = -mPushBack;
    // Hand heights are measured from the feet, so the lift does not depend on how high the ground
    // lies.
    const float feet = pusher != nullptr  ? GetPlayerWeaponServices().GetActorPosition(*pusher).y
                       : rider != nullptr ? rider->GetPosition().y
                                          : target.y;
    if (pusher != nullptr && GetPushableServices().IsInLiftAnimState(*pusher)) {
        // The clamp keeps the angle between -0.72 radians with the hand at 0.5 m and zero at 0.9
        // m. At 0.7 m it is (2.25 - 1.75) * -0.72 = -0.36, and the prop moves about 0.27 m forward
        // to make up for the tilt.
        const float y = ClampF(target.y - feet, 0.5f, 0.9f);
        liftAngle = (2.25f - 2.5f * y) * -0.72f;
        zOffset = std::sin(liftAngle) * -0.78f - mPushBack;
        lifted = true;
    } else if (mPushableItem != nullptr && mPushableItem->mHasNoFrontWheels) {
        liftAngle = NoFrontWheelsLiftAngle(target.y - feet);
        zOffset = std::sin(liftAngle) * -1.2f - mPushBack;
        lifted = true;
    }
    position += rotation.RotateVector({0.0f, 0.0f, zOffset});
    // 4. The rotation is the prop's from now on; the position waits for the ground.
    mOwnerProp->mTransform->mRotation = rotation;
    // From here the work is done on this matrix, and the position is written to the transform only
    // once the ground has been accepted.
    MATRIX44 matrix = MATRIX44::FromQuatTranslation(rotation, position);
    // 5. The casts are served from a box around the point 0.6 m below the prop.
    GetPushableServices().SetGroundQueryBox(position - COORD3{2.0f, 3.85f, 2.0f}, position + COORD3{2.0f, 2.65f, 2.0f});
    // 6. to 8. The back wheels settle the height and the roll.
    const COORD3 rightBack = GetHardpoint(LOCATOR_RIGHT_BACK);
    const COORD3 leftBack = GetHardpoint(LOCATOR_LEFT_BACK);
    tPushableGroundSample samples[4];
    // The samples use the wheel order of WHEEL_HARDPOINTS: 0 right front, 1 left front, 2 right
    // back, 3 left back.
    ProbeGround(matrix.TransformPoint(rightBack), samples[2]);
    ProbeGround(matrix.TransformPoint(leftBack), samples[3]);
    // A positive offset means ground below the wheel, so the prop sinks by the mean of the two.
    // With 0.3 m on the right and 0.1 m on the left it drops 0.2 m, and the difference of 0.2 m
    // becomes the roll.
    position.y -= (samples[2].mHeightOffset + samples[3].mHeightOffset) * 0.5f;
    matrix.SetTranslation(position);
    const float roll = TiltFromOffset(samples[2].mHeightOffset - samples[3].mHeightOffset, rightBack.x - leftBack.x);
    // The pivot lies on the rear axle at the prop's centre line, so the turns about it keep the
    // mean height just found.
    const COORD3 rearPivot{0.0f, leftBack.y, leftBack.z};
    // Ground lower under the right wheels (a larger offset) lowers the right side: with our column
    // vectors that is a turn by minus the roll about the forward axis.
    matrix = TurnAboutPoint(matrix, FORWARD, -roll, rearPivot);
    // 9. and 10. The front wheels, and whether the ground lets the pushable be pushed on.
    const COORD3 rightFront = GetHardpoint(LOCATOR_RIGHT_FRONT);
    // The front is probed through the settled and rolled matrix, so these offsets hold only what
    // is left for the pitch to take up. Probing before the rear wheels are settled would count the
    // drop twice.
    ProbeGround(matrix.TransformPoint(GetHardpoint(LOCATOR_LEFT_FRONT)), samples[1]);
    ProbeGround(matrix.TransformPoint(rightFront), samples[0]);
    if (IsGroundTooRough(samples)) {
        LetGo(seconds, pusher, rider);
        return false;
    }
    // 11. The pitch about the rear axle, and the shift of the pitched prop.
    const float pitch =
        TiltFromOffset(MinF(samples[0].mHeightOffset, samples[1].mHeightOffset), rightFront.z - rightBack.z);
    // The smaller front offset belongs to the higher ground, so the pitch follows the wheel that
    // meets it first and does not press that wheel into the ground.
    matrix = TurnAboutPoint(matrix, RIGHT, pitch, rearPivot);
    // The shift runs along the prop's own forward axis: nose down moves it back, nose up moves it
    // forward. A pitch of 0.1 radians shifts it by about -0.12 m.
    matrix.SetTranslation(matrix.GetTranslation() + matrix.TransformVector(FORWARD) * (-std::sin(pitch) * PITCH_SHIFT));
    // 12. and 13.
    if (lifted) LiftAboutRearAxle(liftAngle, matrix);
    mOwnerProp->mTransform->mPosition = matrix.GetTranslation();
    mOwnerProp->mTransform->mRotation = matrix.ToQuat();
    // The next step's LetGo measures its velocity from this position.
    mLastPosition = mOwnerProp->mTransform->mPosition;
    mLastHeading = heading;
    return true;
}

void cPushable::LetGo(float seconds, cGameActor* pusher, cZombieInfo* rider) {
    // The prop leaves with the motion of its last frame.
    if (seconds > 1e-20f) SetLinearVelocity((mOwnerProp->mTransform->mPosition - mLastPosition) / seconds);
    // A pusher that is not remote is released through the attach event with the kind for letting
    // go, and a passenger goes with it. A rider is released through the zombie event below.
    if (pusher != nullptr && !GetPushableServices().IsRemote(*pusher)) {
        cAttachPropToPlayerBroadcastEvent event(20);
        event.mActor = pusher;
        event.mProp = mOwnerProp;
        event.mAttachType = ATTACH_KIND_LET_GO;
        GetGameObjectServices().Broadcast(*mOwnerProp, event);
        ReleasePassenger();
        return;
    }
    cDetachPropFromZombieBroadcastEvent event(rider, mOwnerProp);
    GetGameObjectServices().Broadcast(*mOwnerProp, event);
}

// The cast is centred on the wheel point, so it finds ground above the wheel as well as below it.
// With the 2.2 m probe a fraction of 0.5 is ground right at the wheel, and 0.6 gives 1.32 - 1.1 =
// 0.22 m below it.
void cPushable::ProbeGround(const COORD3& point, tPushableGroundSample& out) const {
    const float length = IsItemNamed("Lawnmower") ? LAWNMOWER_PROBE : PROBE;
    const COORD3 start = point + COORD3{0.0f, length * 0.5f, 0.0f};
    const COORD3 end = point - COORD3{0.0f, length * 0.5f, 0.0f};
    float fraction = 0.0f;
    COORD3 normal = UP;
    // The sample is reset first so that a miss leaves the defaults and no values from an earlier
    // probe.
    out = tPushableGroundSample();
    if (!GetPushableServices().CastGround(start, end, fraction, normal)) return;
    out.mHeightOffset = fraction * length - length * 0.5f;
    out.mNormal = normal;
    out.mHitHeight = start.y + (end.y - start.y) * fraction;
}

// The lift comes after the pitch and adds to it about the same axle. The turned matrix goes back
// to the caller, whose own write of the transform then agrees with the one made here.
void cPushable::LiftAboutRearAxle(float angle, MATRIX44& matrix) {
    const COORD3 rightBack = GetHardpoint(LOCATOR_RIGHT_BACK);
    matrix = TurnAboutPoint(matrix, RIGHT, angle, {0.0f, rightBack.y, rightBack.z});
    mOwnerProp->mTransform->mPosition = matrix.GetTranslation();
    mOwnerProp->mTransform->mRotation = matrix.ToQuat();
}

void cPushable::LiftFront(cGameActor& pusher, float handHeight) {
    if (!GetPushableServices().IsInFrontLiftAnimState(pusher)) return;
    tPropTransform& transform = *mOwnerProp->mTransform;
    const COORD3 handle = GetHardpoint(LOCATOR_HANDLE);
    const COORD3 pivot{0.0f, handle.y, handle.z};
    // This is how far the hand is above the handle, and negative when the hand is below it.
    const float d = handHeight - (transform.mPosition.y + transform.mRotation.RotateVector(pivot).y);
    if (d > 0.0f) transform.mPosition.y += d;
    // The turn is 50 degrees for each metre of difference: 0.1 m gives about 5 degrees. A hand
    // above the handle tips the front down, one below tips it up.
    MATRIX44 matrix = TurnAboutPoint(MATRIX44::FromQuatTranslation(transform.mRotation, transform.mPosition), RIGHT,
                                     d * 0.8726647f, pivot);
    transform.mRotation = matrix.ToQuat();
    transform.mPosition = matrix.GetTranslation();
    // The handle stays in the hand.
    transform.mPosition.y += handHeight - matrix.TransformPoint(pivot).y;
}

// ---- Contacts and impacts ----

bool cPushable::OnContact(const COORD3& point, const COORD3& normal, float speed) {
    // Returns true only for a head-on hit that throws the zombies off. A glancing hit returns
    // false too, but leaves an impulse for Place to wear off.
    MATRIX44 inverse;
    GetInverseMatrix(GetWorldMatrix(), inverse);
    const COORD3 local = inverse.TransformPoint(point);
    if (!IsContactCounted(local.y, local.z)) return false;
    if (normal.y >= FLOOR_UP) return false;
    cGameActor* pusher = GetPusher();
    const COORD3 forward =
        pusher != nullptr ? GetPushableServices().GetForwardVector(*pusher) : GetWorldMatrix().TransformVector(FORWARD);
    COORD3 facing = normal;
    facing.Normalize();
    // A normal may point either way out of the contact, so it is turned to oppose the travel. The
    // alignment is then zero or negative, and -1 for a square hit.
    if (Dot(facing, forward) > 0.0f) facing = -facing;
    const float alignment = Dot(facing, forward);
    // In the minigame arena a head-on hit is handled like a glancing one.
    if (alignment < HEAD_ON && !GetPushableServices().IsMinigameArena()) {
        if (pusher != nullptr) {
            // The pusher is thrown level and away from the contact, hence the dropped height and
            // the negative speed.
            COORD3 away = point - mOwnerProp->mTransform->mPosition;
            away.y = 0.0f;
            away.Normalize();
            GetPushableServices().KnockBack(*pusher, away * -KNOCK_BACK_SPEED);
        }
        DumpZombies(false, nullptr, -1, false);
        return true;
    }
    // A contact left of the centre line turns the heading the positive way, one on the right the
    // negative way. An alignment of -0.5 on the right gives 0.5 * 1.7 * -1 = -0.85 radians.
    const float turn = std::fabs(alignment) * CONTACT_TURN * (local.x < 0.0f ? 1.0f : -1.0f);
    // Only a larger turn replaces the one in progress, so repeated contacts from one scrape do not
    // add up. The strength is replaced in either case and is full from a speed of 0.2.
    if (std::fabs(turn) > std::fabs(mImpactHeading)) mImpactHeading = turn;
    mImpactStrength = MinF(std::fabs(speed) * 5.0f, 1.0f);
    return false;
}

void cPushable::ApplyImpact(const COORD3& point) {
    if (mPushableItem == nullptr) return;
    const float limit = mPushableItem->mMaxRotFromImpactDegrees * 0.0174533f;
    MATRIX44 inverse;
    GetInverseMatrix(GetWorldMatrix(), inverse);
    // Only the sideways place of the hit matters. With a limit of 0.35 radians, a hit 0.7 m to the
    // side adds 0.25, while one at 0.2 m would add 0.875 and is clamped to the limit.
    const float x = inverse.TransformPoint(point).x;
    // A hit on the centre line has no side to turn the prop to.
    if (x != 0.0f) mImpactTurn = ClampF(limit / x * 0.5f + mImpactTurn, -limit, limit);
    // A new impact sets the full distance again, which puts UpdateSteering back into its push-back
    // phase.
    mImpactDistance = mPushableItem->mDistFromImpactMetres;
}

// ---- Wheels ----

float cPushable::GetWheelRadius(int32_t wheel) const { return wheel < 2 ? mFrontWheelRadius : mRearWheelRadius; }

// Returns -1 when the node can't be used, and NodeHeight and SetNodeRotation accept that value.
int32_t cPushable::GetWheelNode(int32_t which) const {
    if (mPushableItem == nullptr || which < 0 || which >= NUM_WHEEL_NODES) return -1;
    const cModel* model = mOwnerProp->mModelInstance != nullptr ? mOwnerProp->mModelInstance->GetModel() : nullptr;
    // The item's slots are a cache of its model's node numbers, filled by the first of its props.
    if (!mPushableItem->mRuntimeFlag && model != nullptr) {
        for (int32_t i = 0; i < NUM_WHEEL_NODES; ++i) {
            char name[2 * cDynamicProp::NAME_LENGTH];
            std::snprintf(name, sizeof(name), "%s.%s", mOwnerProp->GetName(), WHEEL_NODE_NAMES[i]);
            mPushableItem->mRuntimeSlots[i] = model->FindNode(name);
        }
        // The flag is set even if some names were not found, so a failed search is remembered and
        // not repeated.
        mPushableItem->mRuntimeFlag = true;
    }
    const int32_t node = mPushableItem->mRuntimeSlots[which];
    // The cached number may come from another prop's model, so it is checked against this model's
    // node count before it indexes the joints.
    return model != nullptr && node >= 0 && node < model->GetNumNodes() ? node : -1;
}

void cPushable::SetUpWheels() {
    if (mOwnerProp->mModelInstance == nullptr || mOwnerProp->mTransform == nullptr) return;
    // The flag is set only once the model and transform exist, so an early call leaves the set-up
    // still to be done.
    mWheelsSetUp = true;
    if (mPushableItem != nullptr && mPushableItem->mHasParametricWheels) {
        // The wheel's centre above its hardpoint; a model without the nodes puts the centre at the origin.
        float rear = NodeHeight(*mOwnerProp, GetWheelNode(NODE_REAR_WHEEL_LEFT));
        // A joint's height is relative to its parent, so for a wheel in a bracket both heights are
        // added. A centre at 0.2 m over a hardpoint at 0.05 m gives a radius of 0.15 m.
        if (mPushableItem->mHasRearWheelBrackets) rear += NodeHeight(*mOwnerProp, GetWheelNode(NODE_BRACKET_REAR_LEFT));
        float front = NodeHeight(*mOwnerProp, GetWheelNode(NODE_FRONT_WHEEL_LEFT));
        if (mPushableItem->mHasFrontWheelBracket) front += NodeHeight(*mOwnerProp, GetWheelNode(NODE_BRACKET_LEFT));
        mRearWheelRadius = rear - GetHardpoint(LOCATOR_LEFT_BACK).y;
        mFrontWheelRadius = front - GetHardpoint(LOCATOR_LEFT_FRONT).y;
    }
    mLastPosition = mOwnerProp->mTransform->mPosition;
    const bool frontWheels = mPushableItem == nullptr || !mPushableItem->mHasNoFrontWheels;
    const MATRIX44 world = GetWorldMatrix();
    // The wheels' present places are the starting points for AnimateWheel. Without them the first
    // travel would be measured from old values and spin the wheels by a jump.
    for (int32_t wheel = 0; wheel < NUM_WHEELS; ++wheel)
        if (wheel >= 2 || frontWheels)
            mWheelPositions[wheel] = world.TransformPoint(GetHardpoint(WHEEL_HARDPOINTS[wheel]));
}

void cPushable::AnimateWheels(cGameActor* pusher) {
    if (mPushableItem == nullptr || !mPushableItem->mHasParametricWheels || mOwnerProp->mModelInstance == nullptr ||
        !mOwnerProp->CheckFlag2(FLAG2_LOADED))
        return;
    // With nobody holding the prop the wheels are not rolled. The brackets only swing with the
    // tilt.
    if (pusher == nullptr && mRider == nullptr) {
        if (mPushableItem->mHasFrontWheelBracket) {
            HangBracket(NODE_BRACKET_RIGHT);
            HangBracket(NODE_BRACKET_LEFT);
        }
        if (mPushableItem->mHasRearWheelBrackets) {
            HangBracket(NODE_BRACKET_REAR_RIGHT);
            HangBracket(NODE_BRACKET_REAR_LEFT);
        }
        return;
    }
    const float heading = pusher != nullptr ? pusher->GetHeading() : mRider->mHeading;
    for (const int32_t wheel : {1, 0, 2, 3}) AnimateWheel(wheel, heading);
}

void cPushable::AnimateWheel(int32_t wheel, float) {
    const COORD3 position = GetWorldMatrix().TransformPoint(GetHardpoint(WHEEL_HARDPOINTS[wheel]));
    // The travel is what this wheel's hardpoint moved since the last call, so in a curve the outer
    // wheel spins further than the inner one.
    const COORD3 travel = position - mWheelPositions[wheel];
    const tWheelNodes& nodes = WHEEL_NODES[wheel];
    const bool steered = nodes.mFront ? mPushableItem->mHasFrontWheelBracket : mPushableItem->mHasRearWheelBrackets;
    const float radius = GetWheelRadius(wheel);
    float angle = 0.0f;
    if (steered) {
        // A wheel in a turning bracket always rolls forwards in it.
        SteerBracket(travel, nodes.mBracket);
        if (radius > MIN_WHEEL_RADIUS) angle = travel.Length() / radius;
    } else {
        angle = WheelSpinAngle(travel, radius, GetOwnerHeading());
    }
    SpinWheel(wheel, angle);
    mWheelPositions[wheel] = position;
}

void cPushable::SetNodeRotation(int32_t node, const QUAT& rotation) {
    tModelPoseJoint* joints = mOwnerProp->mModelInstance != nullptr ? mOwnerProp->mModelInstance->GetJoints() : nullptr;
    if (joints != nullptr && node >= 0) joints[node].mRotation = rotation;
}

// Travel under about 3 mm over the ground is ignored, since its direction would be mostly noise
// and make the bracket flutter.
void cPushable::SteerBracket(const COORD3& travel, int32_t which) {
    if (travel.x * travel.x + travel.z * travel.z <= MIN_BRACKET_TRAVEL_SQ) return;
    const int32_t node = GetWheelNode(which);
    const tModelPoseJoint* joints = mOwnerProp->mModelInstance->GetJoints();
    if (node < 0 || joints == nullptr) return;
    const COORD3 forward = joints[node].mRotation.RotateVector(FORWARD);
    const float current = std::atan2(forward.x, forward.z);
    MATRIX44 toProp;
    GetInverseMatrix(GetWorldMatrix(), toProp);
    // The joint's rotation is relative to the prop, so the travel is brought from the world into
    // the prop's space before the angles are compared.
    const COORD3 local = toProp.TransformVector(travel);
    // BRACKET_STEP is the limit for one call and is not scaled by time.
    const float angle = TurnTowards(current, std::atan2(local.x, local.z), BRACKET_STEP);
    SetNodeRotation(node, QUAT::FromAxisAngle(UP, angle, false));
}

void cPushable::HangBracket(int32_t which) {
    const QUAT& rotation = mOwnerProp->mTransform->mRotation;
    const COORD3 up = rotation.RotateVector(UP);
    // Up to a tilt of about 26 degrees the brackets keep the angle they had.
    if (std::fabs(up.y) >= BRACKET_HANG_UP) return;
    // In the prop's space this vector's level part points the way gravity pulls, and the half turn
    // below faces the bracket against it.
    const COORD3 tilt = rotation.GetInverse().RotateVector(up - UP);
    SetNodeRotation(GetWheelNode(which), QUAT::FromAxisAngle(UP, std::atan2(tilt.x, tilt.z) + PI, false));
}

void cPushable::SpinWheel(int32_t wheel, float angle) {
    // The spin is gathered in mWheelRotations, not read back from the joint, so it survives
    // whatever else writes the pose. The new turn is applied in the wheel's own space, about its
    // axle.
    mWheelRotations[wheel] = QUAT::Multiply(mWheelRotations[wheel], QUAT::FromAxisAngle(RIGHT, angle, false));
    SetNodeRotation(GetWheelNode(WHEEL_NODES[wheel].mSpin), mWheelRotations[wheel]);
}

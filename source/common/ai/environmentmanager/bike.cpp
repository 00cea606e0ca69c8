/*
 * Turns rider input into the lean, hops, wheelies and endos of a two-wheeled vehicle, poses its
 * bones from the simulated wheels and removes it once it has expired. The driving step eases the
 * lean angle toward a target and charges hops; the balance step then applies one of four pitch
 * models through mKit. Both read the input afresh and share mBalanceValue, which the driving step
 * zeroes and either step may add to. The pose relies on rest matrices stored when the physics
 * object is created, so creation has to come first.
 */
#include "source/common/ai/environmentmanager/bike.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "library/renderlib/common/model.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/vehicledrivetrain.h"
#include "source/common/ai/environmentmanager/vehicledriving.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/config.h"
#include "source/common/core/controller.h"
#include "source/common/core/scene.h"

namespace {

// Item angles are in degrees while the maths runs in radians: 90 times this is about 1.571.
constexpr float DEGREES = PI / 180.0f;
// Floor for the speed ratio, so a zero or negative ratio gives a lean of practically nothing
// instead of one to the wrong side.
constexpr float TINY = 1e-20f;
// Below this a length or a sine is too small to divide by.
constexpr float EPSILON = 1e-6f;
// Width, in radians, of the band below the maximum wheelie angle in which pitch model 4 pushes the
// centre of mass forward.
constexpr float TEN_DEGREES = 0.17453294f;
// Shared by every bike: whether the next debug press turns the stabiliser on.
bool gStabiliserToggle = false;

// The right-hand matrix applies first, so a parent goes on the left and its child on the right.
MATRIX44 Multiply(const MATRIX44& a, const MATRIX44& b) {
    MATRIX44 out;
    MATRIX44::Multiply(a, b, out);
    return out;
}

MATRIX44 Inverse(const MATRIX44& m) {
    MATRIX44 out;
    GetInverseMatrix(m, out);
    return out;
}

// The rotation and translation of a matrix into a pose joint.
void SetJoint(tModelPoseJoint& joint, const MATRIX44& m) {
    joint.mRotation = m.ToQuat();
    joint.mTranslation = m.GetTranslation();
}

}  // namespace

// ---- Formulas ----

float GetBikeDesiredLean(const cBikeItem& item, float lean, float speedRatio, bool frontWheelUp, bool stopPose,
                         bool donut) {
    // The result is in radians and opposite in sign to the lean input. With a leaning factor of
    // 30, a ratio of 0.5 and a full lean of 1, the target is -15 degrees, about -0.262.
    const float ratio = std::max(speedRatio, TINY);
    const float wheelie = frontWheelUp ? item.mSteeringFactorInWheelie : 1.0f;
    if (stopPose) {
        // The bound is the plain number of the definition, as the data was tuned against it.
        const float bound = std::fabs(item.mMaxLeaningAtStop);
        // The angle is already in radians when it meets the bound, so a definition value of 0.5
        // allows about 28.6 degrees. Speed, wheelie and donut factors play no part in this pose.
        return std::clamp((item.mLeaningAtStop - item.mLeaningFactorAtStop * lean) * DEGREES, -bound, bound);
    }
    float desired = -item.mLeaningFactor * ratio * wheelie * lean * DEGREES;
    if (donut) desired *= item.mLeaningInDonut;
    return desired;
}

// The error is the target minus the current angle. Model 0 closes a share of it, model 1 runs a
// rate that carries over between calls, and another model number leaves angle and rate untouched.
void StepBikeLean(const cBikeItem& item, float error, float dt, float& leanAngle, float& leanRate) {
    if (item.mLeaningModel == 0) {
        // The share is per call, not per second: a dampener of 0.1 and an error of 0.5 add 0.05.
        leanAngle += item.mLeaningDampener * error;
        return;
    }
    if (item.mLeaningModel != 1) return;
    const float sign = SignOf(error);
    // Leaning further out on the same side uses the full speed-up; coming back toward upright uses
    // the restore factor, which also scales the top speed below.
    const float q = SignOf(leanAngle) == sign ? 1.0f : item.mLeaningRestoreFactor;
    // The rate is in radians per call, because it is later added to the angle without dt. A
    // speed-up of 60 at 1/60 s adds one degree to it.
    leanRate += item.mLeaningSpeedup * dt * q * DEGREES * sign;
    // Once leaned past 0.1 rad, a rate slower than the initial speed is raised to it, and one
    // still pointing away from the target is turned round.
    if (std::fabs(leanAngle) > 0.1f && std::fabs(item.mLeaningInitSpeed) * DEGREES > std::fabs(leanRate))
        leanRate = sign * item.mLeaningInitSpeed * DEGREES;
    if (std::fabs(leanRate) > std::fabs(item.mLeaningMaxSpeed * q) * DEGREES)
        leanRate = sign * q * item.mLeaningMaxSpeed * DEGREES;
    // Error over rate is the number of calls left until the target. With an error of 0.1, a rate
    // of 0.05 and an ease-out of 4, two calls are left, so the rate drops to 0.025. This comes
    // last so that the initial speed cannot undo the slowing, and the zero test on the rate must
    // precede the division.
    if (SignOf(leanRate) == sign && leanRate != 0.0f && item.mLeaningEaseout > error / leanRate &&
        item.mLeaningEaseout != 0.0f)
        leanRate = error / item.mLeaningEaseout;
    leanAngle += leanRate;
}

float GetHopCharge(float seconds) { return std::min(seconds + 0.25f, 4.0f); }

float GetWheelieFade(float maxWheelieAngleRadians, float forwardY) {
    const float top = std::sin(maxWheelieAngleRadians);
    // A maximum angle of zero would divide by zero; it yields no impulse instead.
    if (std::fabs(top) < EPSILON) return 0.0f;
    return std::min((top - std::fabs(forwardY)) / top, 1.0f);
}

// ---- Life ----

cBike::cBike(cDynamicProp* owner, int32_t type) : cWeaponizedVehicle(owner, type) {}

// Null without a prop or an item definition, so callers have to test the result.
const cBikeItem* cBike::GetBikeItem() const {
    return mOwnerProp != nullptr && mOwnerProp->mItemDef != nullptr ? mOwnerProp->mItemDef->As<cBikeItem>() : nullptr;
}

// Expire is called again on each update while durability is at or below zero. That repetition is
// what removes a bike whose rider was still seated the first time.
void cBike::Update(float seconds) {
    cWeaponizedVehicle::Update(seconds);
    if (mOwnerProp != nullptr && mOwnerProp->mDurability <= 0.0f) Expire();
}

// May be called repeatedly: the base expiry runs once, while removal waits until the front seat is
// empty, and on a wheelchair bike with a second seat until that one is empty too.
void cBike::Expire() {
    // A dead bike stays dead: what its expiry tells the rider is told once.
    if (!mExpiryPosted) cWeaponizedVehicle::Expire();
    mExpiryPosted = true;
    if (GetSeatOccupant(0) != nullptr) return;
    if (AsWheelchairBike() != nullptr && GetNumSeats() > 1 && GetSeatOccupant(1) != nullptr) return;
    // The manager removes it between frames, never from inside its own update.
    cEnvironmentManager* environment = mOwnerProp->GetEnvironment();
    if (environment != nullptr) environment->DestroyPropByPointer(mOwnerProp);
}

// ---- Geometry ----

int32_t cBike::GetBoneNode(int32_t bone) const {
    // A missing prop, a missing node table and a bone out of range all give -1, which GetPoseJoint
    // turns into null, so models lacking a bone are simply not posed there.
    if (mOwnerProp == nullptr || mOwnerProp->mNodeIndices == nullptr || bone < 0 ||
        bone >= cDynamicProp::NUM_VEHICLE_BONES)
        return -1;
    return mOwnerProp->mNodeIndices[bone];
}

// The bind pose relative to the parent node, unlike GetRestMatrix, which goes up to the root. An
// absent bone gives the identity.
MATRIX44 cBike::GetLocalRestMatrix(int32_t bone) const {
    const int32_t node = GetBoneNode(bone);
    const cModel* model = mOwnerProp != nullptr && mOwnerProp->mModelInstance != nullptr
                              ? mOwnerProp->mModelInstance->GetModel()
                              : nullptr;
    const tModelNode* record = model != nullptr && node >= 0 ? model->GetNode(node) : nullptr;
    return record != nullptr ? MATRIX44::FromQuatTranslation(record->mBindRotation, record->mBindTranslation)
                             : MATRIX44();
}

// Walks from the bone up to the root, putting each parent's bind matrix on the left. Without
// rotations, a child at (0, 0, 1) under a parent at (0, 2, 0) ends at (0, 2, 1).
MATRIX44 cBike::GetRestMatrix(int32_t bone) const {
    int32_t node = GetBoneNode(bone);
    const cModel* model = mOwnerProp != nullptr && mOwnerProp->mModelInstance != nullptr
                              ? mOwnerProp->mModelInstance->GetModel()
                              : nullptr;
    if (model == nullptr || node < 0) return MATRIX44();
    MATRIX44 result;
    // Counting the depth against the number of nodes ends the walk even if the parent links form a
    // loop.
    for (int32_t depth = 0; depth < model->GetNumNodes() && node >= 0; ++depth) {
        const tModelNode* record = model->GetNode(node);
        if (record == nullptr) break;
        result = Multiply(MATRIX44::FromQuatTranslation(record->mBindRotation, record->mBindTranslation), result);
        node = record->mParent;
    }
    return result;
}

// Points into the model instance's own joint array, so writing through it changes the pose
// directly. Null when there is no instance, no joint array or the node is out of range.
tModelPoseJoint* cBike::GetPoseJoint(int32_t node) const {
    cTransModel* instance = mOwnerProp != nullptr ? mOwnerProp->mModelInstance : nullptr;
    if (instance == nullptr || node < 0 || node >= instance->GetNumNodes() || instance->GetJoints() == nullptr)
        return nullptr;
    return &instance->GetJoints()[node];
}

COORD3 cBike::GetAxleCentre(int32_t front) const {
    if (mOwnerProp == nullptr || mOwnerProp->mNodeIndices == nullptr) return COORD3(0.0f, 0.0f, 0.0f);
    return mOwnerProp->GetVehicleBoneMatrix(front != 0 ? BIKE_BONE_FRONT_WHEEL : BIKE_BONE_REAR_WHEEL).GetTranslation();
}

// Wheel 0 is the front one, whereas GetAxleCentre takes a flag that is nonzero for the front,
// hence the swap.
COORD3 cBike::GetWheelBonePosition(int32_t wheel) const { return GetAxleCentre(wheel == 0 ? 1 : 0); }

COORD3 cBike::GetWheelWorldPosition(int32_t wheel) const {
    return GetWorldMatrix().TransformPoint(GetWheelBonePosition(wheel));
}

// The rear point is the locator as it stands, or the origin without one. The front point is moved
// onto the line from the forks to the axle, so it follows the steering and suspension pose.
COORD3 cBike::GetWheelHardPoint(int32_t wheel) const {
    const cModel* model = mOwnerProp != nullptr && mOwnerProp->mModelInstance != nullptr
                              ? mOwnerProp->mModelInstance->GetModel()
                              : nullptr;
    const tModelLocator* locator =
        model != nullptr
            ? model->FindLocator(wheel == 0 ? FRONT_HARDPOINT_LOCATOR : REAR_HARDPOINT_LOCATOR, 0xFFFFFFFFu)
            : nullptr;
    const COORD3 point = locator != nullptr ? locator->mTranslation : COORD3(0.0f, 0.0f, 0.0f);
    if (wheel != 0 || mOwnerProp == nullptr || mOwnerProp->mNodeIndices == nullptr) return point;
    const COORD3 forks = mOwnerProp->GetVehicleBoneMatrix(BIKE_BONE_FRONT_FORKS).GetTranslation();
    const COORD3 axle = mOwnerProp->GetVehicleBoneMatrix(BIKE_BONE_FRONT_WHEEL).GetTranslation();
    COORD3 axis = axle - forks;
    const float length = axis.Length();
    // If forks and axle coincide there is no direction to normalise, so the forward axis stands
    // in.
    axis = length > 0.0f ? axis * (1.0f / length) : COORD3(0.0f, 0.0f, 1.0f);
    // Projects the point onto the fork line. With forks at (0, 1, 0), the axis pointing down and a
    // locator at (0.2, 0.5, 0), the result is (0, 0.5, 0).
    return forks + axis * Dot(point - forks, axis);
}

// Besides creating the body, stores the inverse rest matrices that the pose multiplies by on each
// update. Entry 0 is relative to the forks' parent; the other three are relative to the model
// root.
cPhysicsObject* cBike::CreatePhysicsObject(cScene* world, const char* name, int32_t index, bool activate) {
    cPhysicsObject* result = cWeaponizedVehicle::CreatePhysicsObject(world, name, index, activate);
    mRestInverse[0] = Inverse(GetLocalRestMatrix(BIKE_BONE_FRONT_FORKS));
    mRestInverse[1] = Inverse(GetRestMatrix(BIKE_BONE_FRONT_SHOCKS));
    mRestInverse[2] = Inverse(GetRestMatrix(BIKE_BONE_FRONT_WHEEL));
    mRestInverse[3] = Inverse(GetRestMatrix(BIKE_BONE_REAR_FORKS));
    const MATRIX44 forks = GetRestMatrix(BIKE_BONE_REAR_FORKS);
    const MATRIX44 wheel = Multiply(forks, GetRestMatrix(BIKE_BONE_REAR_WHEEL));
    mSwingArmDrop = forks.GetTranslation().y - wheel.GetTranslation().y;
    const float length = (wheel.GetTranslation() - forks.GetTranslation()).Length();
    // Missing bones have identity rest matrices and so a length of zero, which makes the pose
    // leave the swing arm alone and avoids dividing by it.
    mSwingArmLength = length > 0.0f ? length : 0.0f;
    return result;
}

// ---- The pose ----

void cBike::UpdateProceduralAnimation(float seconds) {
    if (gConfig.vehicle_disable_procedural_animation || mOwnerProp == nullptr || mOwnerProp->mNodeIndices == nullptr)
        return;
    const MATRIX44 world = GetWorldMatrix();
    const MATRIX44 toVehicle = Inverse(world);
    MATRIX44 spun[2];
    MATRIX44 still[2];
    for (int32_t wheel = 0; wheel < 2; ++wheel) {
        // Taking both transforms into vehicle space removes the motion of the chassis, leaving
        // steering, suspension and, in the spun one, the wheel's turning.
        spun[wheel] = Multiply(toVehicle, GetWheelWorldTransform(wheel, true));
        still[wheel] = Multiply(toVehicle, GetWheelWorldTransform(wheel, false));
    }
    // A wheel bone takes the spin alone: the spun transform relative to the still one.
    auto spin = [&](int32_t bone, int32_t wheel) {
        if (tModelPoseJoint* joint = GetPoseJoint(GetBoneNode(bone)))
            joint->mRotation = Multiply(Inverse(still[wheel]), spun[wheel]).ToQuat();
    };
    spin(BIKE_BONE_REAR_WHEEL, 1);
    if (mSwingArmLength > 0.0f) {
        if (tModelPoseJoint* joint = GetPoseJoint(GetBoneNode(BIKE_BONE_REAR_FORKS))) {
            const float height = Multiply(mRestInverse[3], still[1]).GetTranslation().y;
            // Past the rest length the arm is straight down or up, never a NaN.
            const float sine = std::clamp((mSwingArmDrop + height) / mSwingArmLength, -1.0f, 1.0f);
            // A height of minus the drop leaves the arm unrotated. A drop of 0.1, a height of 0.1
            // and a length of 0.4 give a sine of 0.5, a turn of 30 degrees about the x axis.
            joint->mRotation = QUAT::FromAxisAngle(COORD3(1.0f, 0.0f, 0.0f), std::asin(sine), false);
        }
    }
    spin(BIKE_BONE_FRONT_WHEEL, 0);
    // The forks are worked back from the wheel: its still transform times the stored inverses for
    // wheel and shocks. Using the still transform keeps the wheel's spin out of the forks.
    const MATRIX44 forks = Multiply(Multiply(still[0], mRestInverse[2]), mRestInverse[1]);
    if (tModelPoseJoint* joint = GetPoseJoint(GetBoneNode(BIKE_BONE_FRONT_FORKS))) SetJoint(*joint, forks);
    const cBaseItem* item = mOwnerProp->mItemDef;
    const bool girlsBike =
        item != nullptr && item->GetName() != nullptr && std::strcmp(item->GetName(), "GirlsBike") == 0;
    // Only the translation of the shocks is written and their rotation is kept; the item with this
    // exact name keeps its shocks joint unchanged.
    if (!girlsBike) {
        if (tModelPoseJoint* joint = GetPoseJoint(GetBoneNode(BIKE_BONE_FRONT_SHOCKS)))
            joint->mTranslation =
                Multiply(Multiply(mRestInverse[0], still[0]), GetRestMatrix(BIKE_BONE_FRONT_SHOCKS)).GetTranslation();
    }
    const tModelPoseJoint* rear = GetPoseJoint(GetBoneNode(BIKE_BONE_REAR_WHEEL));
    // Copies the whole rear wheel joint, so it has to follow the spin step above or it would trail
    // by one update.
    if (tModelPoseJoint* train = GetPoseJoint(GetBoneNode(BIKE_BONE_TRAIN_WHEEL)); train != nullptr && rear != nullptr)
        *train = *rear;
    if (tModelPoseJoint* pad = GetPoseJoint(GetBoneNode(BIKE_BONE_FOOTPAD))) {
        const float rpm = mKit != nullptr ? mKit->GetEngineRpm() : 0.0f;
        // Converts revolutions per minute to this update's angle in radians: 60 rpm over 1/60 s is
        // about 0.105, or 6 degrees. Without a kit the crank stands still.
        const float turn = rpm * 2.0f * 3.14159265f / 60.0f * seconds;
        // The turn is added to the pad's present rotation, whereas the wheels are set outright
        // from their transforms.
        pad->mRotation = QUAT::Multiply(pad->mRotation, QUAT::FromAxisAngle(COORD3(1.0f, 0.0f, 0.0f), turn, false));
        // The pedals keep their attitude while the crank turns.
        for (int32_t bone : {BIKE_BONE_LEFT_FOOTPAD, BIKE_BONE_RIGHT_FOOTPAD})
            if (tModelPoseJoint* pedal = GetPoseJoint(GetBoneNode(bone)))
                pedal->mRotation = pad->mRotation.GetInverse();
    }
}

// ---- Riding ----

tBikeInput cBike::ReadInput() const {
    tBikeInput input;
    if (mOwnerProp == nullptr || mOwnerProp->mScene == nullptr) return input;
    const tVehicleInputTable& table = mOwnerProp->mScene->GetVehicleInputTable();
    input.mLean = GetVehicleSteer(this, table);
    input.mPitch = GetVehicleAxisY(this, table);
    input.mAccelerator = GetVehicleThrottle(this, table);
    input.mBrake = GetVehicleBrake(this, table);
    input.mHop = GetVehicleButton(this, table);
    const cGameActor* rider = GetDriver();
    // The index test keeps a rider without a controller from being looked up with a negative
    // index.
    input.mDebugToggle = rider != nullptr && rider->mControllerIndex >= 0 &&
                         cController::GetDigital(ACTION_DEBUG_TOGGLE, rider->mControllerIndex);
    return input;
}

// The scene clock serves only to time the hop charge; the lean is stepped by the frame time.
void cBike::UpdateDriving() {
    cWeaponizedVehicle::UpdateDriving();
    const float now =
        mOwnerProp != nullptr && mOwnerProp->mScene != nullptr ? mOwnerProp->mScene->GetElapsedSeconds() : 0.0f;
    UpdateLeanAndHop(ReadInput(), now, mFrameTime);
}

// Pitch model 2 adds to mBalanceValue here, so a driving step between that addition and its use
// would wipe it.
void cBike::UpdateBalance() {
    cWeaponizedVehicle::UpdateBalance();
    UpdateWheelies(ReadInput(), mFrameTime);
}

void cBike::UpdateLeanAndHop(const tBikeInput& input, float now, float dt) {
    if (GetDriver() == nullptr) {
        // Without a driver the bike goes upright at once instead of easing there.
        mLeanAngle = 0.0f;
        return;
    }
    const cBikeItem* item = GetBikeItem();
    if (item == nullptr || mKit == nullptr) return;
    const MATRIX44 world = GetWorldMatrix();
    const COORD3 forward = world.TransformVector(COORD3(0.0f, 0.0f, 1.0f));
    const COORD3 up = world.TransformVector(COORD3(0.0f, 1.0f, 0.0f));
    const bool grounded = HasAnyWheelContact();
    // On a steep slope or upside down the stick is ignored, and the target becomes the one for a
    // neutral stick.
    const float lean = std::fabs(forward.y) < STEEP_AXIS && up.y > 0.0f ? input.mLean : 0.0f;
    mBalanceValue = 0.0f;
    // The tuning switch: each press turns the stabilising constraint off, then on again.
    if (gConfig.vehicle_enable_debug_buttons && input.mDebugToggle) {
        mKit->SetStabiliser(gStabiliserToggle);
        gStabiliserToggle = !gStabiliserToggle;
    }

    // The charge lasts while the button is held and a wheel touches the ground. Letting go
    // releases the hop, and so does losing contact with the button still down.
    if (input.mHop && grounded) {
        if (!mHopCharging) {
            mHopCharging = true;
            mHopStartTime = now;
        }
    } else if (mHopCharging) {
        mHopCharging = false;
        // The start time is kept from the first charging step, so a hold of one second scales the
        // item's impulse by 1.25.
        mKit->ApplyImpulse(item->mVehicleJumpImpulse * GetHopCharge(now - mHopStartTime), world.GetTranslation());
    }
    // Small stick movements in the air are ignored. A factor of 90 at 1/60 s with full stick adds
    // 1.5 degrees, about 0.026 rad.
    if (!grounded && std::fabs(input.mPitch) > AIR_PITCH_INPUT)
        mBalanceValue += item->mFlip.mDeltaPitchFactor * dt * input.mPitch * DEGREES;

    const cGameActor* rider = GetDriver();
    const int32_t state = rider->GetStatusInfo().GetCurrentAnimState();
    const float ratio = GetSpeedRatio(*item, state, mKit->GetSpeedKmh());
    // Animation states 131 and 134 choose the stop pose, whose target does not depend on speed.
    const float desired = GetBikeDesiredLean(*item, lean, ratio, IsFrontWheelUp(), state == 131 || state == 134,
                                             mSpinState == SPIN_DONUT);
    // Fades the target as the balance axis tips over: an up y of 1 gives 1, 0.75 gives 0.5, and
    // 0.5 or less gives 0, which steers the lean back to upright.
    const float s = std::max(0.0f, 2.0f * mKit->GetBalanceUp().y - 1.0f);
    StepBikeLean(*item, s * desired - mLeanAngle, dt, mLeanAngle, mLeanRate);
}

void cBike::UpdateWheelies(const tBikeInput& input, float dt) {
    if (!IsOwnerReady()) return;
    const cBikeItem* item = GetBikeItem();
    if (item == nullptr) return;
    const float maxAngle = item->mMaxWheelieAngle * DEGREES;
    // The pitch limit and centre of mass are set even without a driver. Restoring the item's
    // offset on each step also means that model 4's shift never builds up from one step to the
    // next.
    mPitchLimit = maxAngle;
    if (mKit != nullptr) mKit->SetCenterOfMass(item->mCenterOfMassOffset);
    if (GetDriver() == nullptr || mKit == nullptr) return;
    const MATRIX44 world = GetWorldMatrix();
    const COORD3 forward = world.TransformVector(COORD3(0.0f, 0.0f, 1.0f));
    const COORD3 right = world.TransformVector(COORD3(1.0f, 0.0f, 0.0f));
    // Uses the same steepness limit at which the lean input is ignored.
    mKit->SetPitchMode(std::fabs(forward.y) > STEEP_AXIS ? 2 : 0);

    const float a = input.mAccelerator;
    const float b = input.mBrake;
    const float p = input.mPitch;
    const float v = mKit->GetSpeedKmh();
    const bool grounded = HasAnyWheelContact();
    const float minimum = item->mMinVehicleSpeedForWheeliesAndEndos;
    // An endo needs braking without throttle, a wheelie throttle without braking. Both need ground
    // contact, more than the minimum speed and the stick past its threshold, and the two requests
    // can never hold together.
    const bool endo = b > PEDAL_REQUEST && mDriveDirection != DRIVE_REVERSE && !(a > PEDAL_REQUEST) && grounded &&
                      v > minimum && p < -PITCH_REQUEST;
    const bool wheelie =
        !endo && a > PEDAL_REQUEST && grounded && !(b > PEDAL_REQUEST) && v > minimum && p > PITCH_REQUEST;
    // Starts are only possible from the neutral state, so going from a wheelie straight to an endo
    // request first ends the wheelie and starts the endo on a later step.
    const bool startWheelie = mWheelieState == WHEELIE_NONE && wheelie;
    const bool endWheelie = mWheelieState == WHEELIE_UP && !wheelie;
    const bool startEndo = mWheelieState == WHEELIE_NONE && endo;
    const bool endEndo = mWheelieState == WHEELIE_ENDO && !endo;
    const COORD3 front = world.TransformPoint(GetWheelHardPoint(0));
    const COORD3 rear = world.TransformPoint(GetWheelHardPoint(1));
    // While an endo starts, lasts or ends its own model is in charge; in all other cases,
    // including plain riding, the wheelie model runs.
    const int32_t model = startEndo || mWheelieState == WHEELIE_ENDO ? item->mEndoPitchModel : item->mWheeliePitchModel;

    switch (model) {
        // Model 1 acts only on changes of state, with one burst of impulses for each start or end.
        case 1: {
            COORD3 main(0.0f, 0.0f, 0.0f);
            float pitch = 0.0f;
            if (startWheelie) {
                mWheelieState = WHEELIE_UP;
                main = item->mWheelieImpulse;
                pitch = -item->mWheelieAngularImpulse;
            } else if (endWheelie) {
                mWheelieState = WHEELIE_NONE;
                main = item->mWheelieEndImpulse;
            } else if (startEndo) {
                mWheelieState = WHEELIE_ENDO;
                main = item->mEndoImpulse;
                pitch = item->mEndoAngularImpulse;
            } else if (endEndo) {
                mWheelieState = WHEELIE_NONE;
                main = item->mEndoEndImpulse;
            } else {
                // With no change of state the stabiliser goes back on, so it is off just for the
                // step that applies the impulses.
                mKit->SetStabiliser(true);
                break;
            }
            // The counter impulse opposes the main one at the other wheel. A main impulse of 100
            // and a factor of 0.5 give -50 per application.
            const COORD3 counter = main * -item->mWheelieEndoCounterImpulseFactor;
            mKit->SetStabiliser(false);
            // The prop's body and the vehicle's are one chassis here: the counter impulse goes in twice.
            mKit->ApplyImpulse(counter, rear);
            mKit->ApplyImpulse(main, front);
            mKit->ApplyImpulse(counter, rear);
            mKit->ApplyAngularImpulse(right * pitch);
            break;
        }
        case 2:
            // Model 2 raises the bike through the constraint's balance value instead of impulses,
            // so it does nothing while the stabiliser is off.
            if (!mKit->IsStabiliserOn()) break;
            if (std::fabs(p) > PITCH_REQUEST && v > minimum && a > 0.8f && b < 0.1f && p > 0.0f) {
                // A speed of 60 at 1/60 s with full stick adds one degree, about 0.0175 rad.
                const float step = item->mWheelieConstraintSpeed * dt * p * DEGREES;
                if (mWheelieState != WHEELIE_UP) {
                    // The constraint is switched only when the state changes, not on each step of
                    // a held wheelie.
                    mKit->SelectConstraint(1);
                    mWheelieState = WHEELIE_UP;
                }
                mBalanceValue += step;
            } else if (mWheelieState != WHEELIE_NONE) {
                mKit->SelectConstraint(0);
                mWheelieState = WHEELIE_NONE;
            }
            break;
        case 3: {
            if (startWheelie) {
                mWheelieState = WHEELIE_UP;
            } else if (startEndo) {
                mWheelieState = WHEELIE_ENDO;
            } else {
                // Model 3 ends when all wheels touch the ground, not when the request stops. A kit
                // without wheels counts as not touching, so its state stays.
                bool all = mKit->GetNumWheels() > 0;
                for (int32_t wheel = 0; wheel < mKit->GetNumWheels(); ++wheel)
                    all = all && mKit->IsWheelInContact(wheel);
                if (all) mWheelieState = WHEELIE_NONE;
            }
            const float k = GetWheelieFade(maxAngle, forward.y);
            const float f = item->mWheelieEndoCounterContinueImpulseFactor;
            COORD3 frontImpulse(0.0f, 0.0f, 0.0f);
            COORD3 rearImpulse(0.0f, 0.0f, 0.0f);
            if (mWheelieState == WHEELIE_UP) {
                // The push weakens with the pitch angle and the stick. With a fade of 0.5, full
                // stick and a factor of 0.4, the front gets 0.5 of the impulse and the rear -0.2.
                frontImpulse = item->mWheelieContinueImpulse * (k * p);
                rearImpulse = item->mWheelieContinueImpulse * (k * -f * p);
            } else if (mWheelieState == WHEELIE_ENDO) {
                // The stick is negative when an endo starts, so minus p makes the rear factor
                // positive and the front one the smaller opposite, as long as the fade is
                // positive.
                frontImpulse = item->mEndoContinueImpulse * (k * f * p);
                rearImpulse = item->mEndoContinueImpulse * (k * -p);
            } else {
                break;
            }
            // These impulses are applied on each step, so dt keeps their total over a second
            // independent of the step length.
            mKit->ApplyImpulse(frontImpulse * dt, front);
            mKit->ApplyImpulse(rearImpulse * dt, rear);
            break;
        }
        case 4: {
            COORD3 centre = item->mCenterOfMassOffset;
            // A raised nose counts against the stick: an input of 0.5 with a forward y of 0.1
            // leaves 0.3, and a steeper nose can turn a backward shift into a forward one.
            const float c = std::clamp(p - 2.0f * forward.y, -1.0f, 1.0f);
            // Blends the height toward the adjusted value: from -0.2 toward 0.2, half stick gives
            // 0. The z shift below takes its direction from the sign of the item's own values,
            // since only the size of c is used.
            centre.y += std::fabs(p) * (item->mLeanCenterOfMassYAdj - centre.y);
            centre.z += std::fabs(c) * (c < 0.0f ? item->mLeanMaxLeanForward : item->mLeanMaxLeanBack);
            const float flat = std::sqrt(forward.x * forward.x + forward.z * forward.z);
            // Pointing straight up or down there is no ground direction to move the centre along.
            if (flat < EPSILON) {
                mKit->SetCenterOfMass(centre);
                break;
            }
            const COORD3 origin = world.GetTranslation();
            const COORD3 ground(forward.x / flat, 0.0f, forward.z / flat);
            const COORD3 d = world.TransformPoint(centre) - origin;
            const float pitch = std::atan2(forward.y, flat);
            // For a maximum of 30 degrees the forward shift is 0 up to a pitch of 20, 1 at 25 and
            // 2 from 30 on, moving the weight ahead to resist tipping over backwards.
            const float k = std::clamp(2.0f * (pitch - (maxAngle - TEN_DEGREES)) / TEN_DEGREES, 0.0f, 2.0f);
            // Keeps the offset's height and its part along the ground heading, adds the shift and
            // drops the sideways part.
            const COORD3 moved = origin + ground * (Dot(ground, d) + k) + COORD3(0.0f, d.y, 0.0f);
            // The kit takes the centre in vehicle space, as with the plain item offset, so the
            // world point is converted back.
            mKit->SetCenterOfMass(Inverse(world).TransformPoint(moved));
            break;
        }
        default: break;
    }
}

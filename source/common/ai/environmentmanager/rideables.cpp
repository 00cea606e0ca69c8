// The train cars and the boards: the car's lift and collision settings, and the board's ride.
#include "source/common/ai/environmentmanager/rideables.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "source/common/ai/environmentmanager/dynamicpropphysics.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/core/scene.h"

namespace {

// One record per class: two owners are of a kind when their identities are the same address.
constexpr int32_t TRAIN_IDENTITY_RECORD = GAMEOBJECT_KC_TRAIN;
constexpr int32_t RIDEABLE_IDENTITY_RECORD = GAMEOBJECT_RIDEABLE;

// Used until a service is installed. Its rider status is null, so UpdateRide returns before it
// reads any input.
cRideableServices gDefaultRideableServices;
cRideableServices* gRideableServices = &gDefaultRideableServices;

const char* ItemNameOf(const cDynamicProp& prop) {
    return prop.mItemDef != nullptr ? prop.mItemDef->GetName() : prop.GetName();
}

// value moved towards target by at most step, never past it.
float MoveTowards(float value, float target, float step) {
    // For example, 0.1 towards 0.5 by 0.2 gives 0.3, and 0.4 towards 0.5 by 0.2 stops at 0.5. The
    // step must not be negative, or the value moves away from the target.
    if (value < target) return std::min(value + step, target);
    return std::max(value - step, target);
}

}  // namespace

// ---- The train car ----

const void* cKCTrain::GetIdentity() const { return &TRAIN_IDENTITY_RECORD; }

// Owner 4 differs from local player 0, so IsOwnedLocally answers false until SetOwner passes 0. A
// lock of 0 lets ownership pass.
void cKCTrain::Reset() {
    mOwnerProp->ResetState();
    mOwnerPlayer = OWNER_NONE;
    mLocalPlayer = 0;
    mOwnerLock = 0;
}

cPhysicsObject* cKCTrain::CreatePhysicsObject(cScene* world, const char* name, int32_t index, bool forceKeyframed) {
    // The prop's own body: the prop's CreatePhysicsObject would hand the call straight back here.
    cPhysicsObject* object = mOwnerProp->CreateDynamicPhysics(world, name, index, forceKeyframed);
    if (object != nullptr) {
        cPropPhysicsKit& kit = GetPropPhysicsKit();
        // The filter is set before UpdateFilter, which is called last, once the new settings are
        // in place.
        kit.SetFilter(*object, CREATED_FILTER);
        kit.SetQuality(*object, 0);
        kit.UpdateFilter(*object);
    }
    return object;
}

// Works from the position the transform record holds at the call, so the lift is right only while
// that is still the unlifted track position. Without a record the result is the origin.
COORD3 cKCTrain::GetRidePosition() const {
    const tPropTransform* record = mOwnerProp->mTransform;
    if (record == nullptr) return COORD3(0.0f, 0.0f, 0.0f);
    COORD3 position = record->mPosition + COORD3(0.0f, gTrainBossTuning.mTrainHeightOffset, 0.0f);
    const char* item = ItemNameOf(*mOwnerProp);
    if (item != nullptr && std::strcmp(item, FRONT_CAR_ITEM) == 0)
        position = position + record->mRotation.RotateVector(gTrainBossTuning.mTrainFrontOffset);
    return position;
}

// The lifted position is set before the prop's own update runs. The riding filter then replaces
// the one given at creation, on whatever main body exists this frame.
void cKCTrain::Update(float seconds) {
    if (mOwnerProp->mTransform != nullptr) mOwnerProp->SetPosition(GetRidePosition());
    mOwnerProp->Update(seconds);
    if (cPhysicsObject* object = GetMainPhysicsObject()) {
        cPropPhysicsKit& kit = GetPropPhysicsKit();
        kit.SetFilter(*object, RIDING_FILTER);
        kit.UpdateFilter(*object);
    }
}

// ---- The board ----

void SetRideableServices(cRideableServices* services) {
    // Null brings the neutral defaults back, so the pointer is never null. The installed object is
    // not owned and must outlive its use here.
    gRideableServices = services != nullptr ? services : &gDefaultRideableServices;
}
cRideableServices& GetRideableServices() { return *gRideableServices; }

// A rider off the ground counts as flat, since straight up gives an angle of 0. A normal of no
// length counts as not flat.
bool IsOnFlatGround(const tRiderStatus& status) {
    COORD3 normal =
        status.mGroundState == tRiderStatus::GROUND_STATE_ON_GROUND ? status.mGroundNormal : COORD3(0.0f, 1.0f, 0.0f);
    if (normal.Normalize() <= 0.0f) return false;
    // Rounding can push a unit normal's y just past 1, where acos would give NaN.
    const float cosine = std::clamp(normal.y, -1.0f, 1.0f);
    return std::acos(cosine) < cRideable::FLAT_GROUND_ANGLE;
}

const void* cRideable::GetIdentity() const { return &RIDEABLE_IDENTITY_RECORD; }

void cRideable::Reset() {
    cPlayerWeapon::Reset();
    mOwnerPlayer = OWNER_NONE;
    // Without a scene the local player falls back to 0, which still differs from OWNER_NONE.
    mLocalPlayer = mOwnerProp->mScene != nullptr ? mOwnerProp->mScene->GetLocalUserPlayer() : 0;
    mRiding = false;
    mRideAnimState = ANIM_NONE;
    mPushTimer = 0.0f;
    if (tDynamicPropTransform* record = mOwnerProp->GetDynamicTransform()) record->mFlag3 |= FLAG3_RIDEABLE;
}

void cRideable::Update(float seconds) {
    const cRideableItem* item = AsItem<cRideableItem>(mOwnerProp->mItemDef);
    // The ride advances only while an actor carries the board and its item is a rideable one; the
    // fly audio is updated either way.
    if (cGameActor* rider = GetParentActor(); rider != nullptr && item != nullptr) UpdateRide(*rider, *item, seconds);
    mOwnerProp->UpdateFlyAudio(seconds);
}

// One step of the ride: start it if asked, else choose the animation state, adjust speed, turn the
// rider, and write speed and lean back to the rider's status. Speed and lean live in that status,
// not in the board.
void cRideable::UpdateRide(cGameActor& rider, const cRideableItem& item, float seconds) {
    cRideableServices& services = GetRideableServices();
    tRiderStatus* status = services.GetRiderStatus(rider);
    if (status == nullptr) return;
    const tRideableInputEntry* slotInput =
        mOwnerProp->mScene != nullptr ? mOwnerProp->mScene->GetRideableInput().Get(services.GetInputSlot(rider))
                                      : nullptr;
    const tRideableInputEntry input = slotInput != nullptr ? *slotInput : tRideableInputEntry();

    if (!mRiding) {
        // The starting frame only sets the state and initial speed; movement begins with the next
        // update.
        if (input.mStart && services.IsInAnimStateSet62(rider) && !mOwnerProp->IsHidden()) {
            mRideAnimState = ANIM_CRUISE;
            status->mRideSpeed = item.mInitialSpeed;
            mRiding = true;
        }
        return;
    }

    // Keeps the division for the target lean below from dividing by zero.
    const float maxSpeed = item.mMaxRideSpeed > 0.0f ? item.mMaxRideSpeed : 1.0f;
    float speed = status->mRideSpeed;
    const float lean = input.mLean;
    // Only a negative input brakes: -0.8 gives 0.8, while 0.3 gives 0.
    const float brake = std::max(0.0f, -input.mBrake);
    const int32_t state = services.GetAnimState(rider, RIDER_LAYER);

    // Lean counts in proportion to speed: input 0.5 at speed 4 of 10 aims for 0.2, and a standing
    // board aims for 0.
    const float targetLean = lean / maxSpeed * speed;
    const float rideLean = MoveTowards(status->mRideLean, targetLean, item.mLeanRate * seconds);
    float turnInput = rideLean;
    bool leaning = true;

    const bool alternatePush = input.mAlternatePush && services.HasControllerOption(rider, ALTERNATE_PUSH_OPTION);
    // The order sets priority: a fall beats being airborne, which beats a jump. A fall or jump
    // ends the ride, yet the rest of this step still turns the rider and stores the speed.
    if ((status->mFlags & 1u) != 0) {
        mRideAnimState = ANIM_FALLEN;
        mRiding = false;
    } else if (status->mGroundState != tRiderStatus::GROUND_STATE_ON_GROUND) {
        mRideAnimState = ANIM_AIRBORNE;
    } else if (state == ANIM_CRUISE && input.mJump) {
        mRideAnimState = ANIM_JUMP_OFF;
        mRiding = false;
        status->mJumpValue = JUMP_VALUE;
        for (int32_t action : JUMP_RESET_ACTIONS) services.ResetAction(rider, action);
    } else if (alternatePush) {
        mRideAnimState = ANIM_ALTERNATE_PUSH;
    } else if (state == ANIM_ALTERNATE_PUSH || state == ANIM_ALTERNATE_PUSH_END) {
        mRideAnimState = ANIM_AFTER_ALTERNATE_PUSH;
    } else if (!input.mPush || (state != ANIM_CRUISE && state != ANIM_PUSH)) {
        // Reached without a push, or in a state that cannot push. Braking needs either a firm
        // brake while moving, or a strong lean at low speed: with a factor of 0.3 and a maximum of
        // 10, below speed 3.
        if ((brake > BRAKE_THRESHOLD && speed > 0.0f) ||
            (std::fabs(lean) > BRAKE_TURN_LEAN && speed < item.mMinSpeedBrakeTurn * maxSpeed)) {
            mRideAnimState = ANIM_BRAKE;
            speed = std::max(0.0f, speed - item.mBrakingRate * brake * seconds);
            // A braking turn uses the raw lean, since the speed-scaled one fades as the board
            // slows.
            turnInput = lean;
            leaning = false;
        } else {
            mRideAnimState = ANIM_CRUISE;
        }
    } else if (IsOnFlatGround(*status)) {
        mRideAnimState = ANIM_PUSH;
        // A timer of 0 makes the first push step on a slope give its impulse at once.
        mPushTimer = 0.0f;
    } else {
        mPushTimer -= seconds;
        if (mPushTimer < 0.0f) {
            // On a slope, a held push adds the impulse every 1.5 seconds, never beyond the maximum
            // speed.
            speed = std::clamp(speed + item.mPushImpulse, 0.0f, maxSpeed);
            mPushTimer = PUSH_INTERVAL;
        }
        mRideAnimState = ANIM_CRUISE;
    }

    speed = std::max(0.0f, speed - item.mSpeedDecayRate * seconds);
    const float turnLimit = std::fabs(item.mMaxRotationSpeed);
    // A leaning turn sharpens with speed; a braking turn does not depend on it, so the board can
    // turn while standing.
    const float turnScale = leaning ? item.mRotationSpeed * speed : item.mBrakeRotationSpeed;
    const float turnRate = std::clamp(turnInput * turnScale, -turnLimit, turnLimit);
    services.Turn(rider, seconds * turnRate);
    // Turning costs speed whichever way it goes: a rate of -0.4 with friction 0.5 over 0.1 seconds
    // takes 0.02.
    speed = std::max(0.0f, speed - seconds * std::fabs(turnRate) * item.mTurningFriction);
    status->mRideSpeed = speed;
    // The smoothed lean is kept even after a braking turn, so the next step continues from it
    // without a jump.
    status->mRideLean = rideLean;
}

/*
 * Turns a prop into a drivable vehicle: it builds the chassis and wheels from the model and item
 * definition, seats actors, and carries driver input between machines. CreatePhysicsObject sets up
 * the definition, body and kit that later calls test for null. Update then refreshes the motion,
 * completes waiting entries, runs the driving and passes a remote driver's input on;
 * PostPhysicsUpdate finds what the wheels stand on and poses them. Entering runs from
 * PlaceActorInSeat through BeginEnter to FinishEnter, at once or in a later Update, and
 * RemovePassenger undoes it. Game systems are reached largely through a replaceable services
 * object.
 */
#include "source/common/ai/environmentmanager/vehicle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/physicslib/common/physicsproxyobject.h"
#include "library/physicslib/common/vehiclephysicsobject.h"
#include "library/renderlib/common/debugrender.h"
#include "library/renderlib/common/model.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicpropdamage.h"
#include "source/common/ai/environmentmanager/dynamicpropphysics.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/propcontrolword.h"
#include "source/common/ai/environmentmanager/vehicledrivetrain.h"
#include "source/common/ai/environmentmanager/vehicledriving.h"
#include "source/common/ai/physics/physicsobjectfactory.h"
#include "source/common/ai/physics/shapefactory.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/audio/propaudioemitter.h"
#include "source/common/core/config.h"
#include "source/common/core/rumble.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"
#include "source/common/storage/guardedstream.h"

namespace {

// Occupants in these animation states are getting in or out, and the body is held still meanwhile.
constexpr int32_t TRANSITION_STATES[] = {138, 669, 866, 867};

bool IsTransitionState(int32_t state) {
    for (int32_t transition : TRANSITION_STATES)
        if (state == transition) return true;
    return false;
}

// Steer −1..1, throttle and brake 0..1: a peer's input is held to what a pad gives.
void BoundInput(float& steer, float& throttle, float& brake) {
    // Clamping does not get rid of a NaN, because comparisons with one are false and the value
    // passes through. Both callers therefore test for finite values before they call this.
    steer = std::clamp(steer, -1.0f, 1.0f);
    throttle = std::clamp(throttle, 0.0f, 1.0f);
    brake = std::clamp(brake, 0.0f, 1.0f);
}

bool AllFinite(const cVehicleNetState& record) {
    return std::isfinite(record.mSteer) && std::isfinite(record.mThrottle) && std::isfinite(record.mBrake);
}

// The one record every vehicle answers for the network code's own use.
cVehicleNetState gSharedNetState;

cVehicleServices gDefaultVehicleServices;
// The setter puts the default back when it is given null, so this pointer is never null and
// GetVehicleServices can dereference it without a test. An installed object is not owned here and
// has to live for as long as it is installed.
cVehicleServices* gVehicleServices = &gDefaultVehicleServices;

const char* SpinStateName(int32_t state) {
    switch (state) {
        case cVehicle::SPIN_QUICK: return "inQuickSpin";
        case cVehicle::SPIN_DONUT: return "inDonut";
        default: return "notInQuickSpin";
    }
}

const char* DriveDirectionName(int32_t direction) {
    switch (direction) {
        case cVehicle::DRIVE_STOPPED: return "Stopped";
        case cVehicle::DRIVE_REVERSE: return "Reverse";
        default: return "Idle";
    }
}

// The mean engine torque over the last 15 read-outs, one ring for every vehicle.
float SampleTorque(float torque) {
    static float samples[15] = {};
    static int32_t next = 0;
    samples[next] = torque;
    next = (next + 1) % 15;
    float sum = 0.0f;
    for (float sample : samples) sum += sample;
    // The factor is 1/15 whatever the number of samples taken, and the ring starts as zeros, so
    // the mean climbs at first: a steady torque of 150 reads 10 after one call, 20 after two and
    // 150 after fifteen.
    return sum * 0.06666667f;
}

// The seat loops run over four entries whatever the data says.
int32_t ClampSeats(int32_t seats) { return seats < 1 ? 1 : seats > cVehicle::MAX_SEATS ? cVehicle::MAX_SEATS : seats; }

}  // namespace

MATRIX44 cVehicleKit::GetWheelTransform(int32_t, bool, float) const { return MATRIX44(); }

void cVehicleServices::StartRumble(cGameActor& driver, int32_t effect) {
    // The leading :: is needed because the member of the same name hides the free function. A
    // driver with a negative controller index gets no rumble.
    if (driver.mControllerIndex >= 0) ::StartRumble(driver.mControllerIndex, effect, false);
}

// Gathers what the chassis needs and returns null when the definition, the world or a usable model
// box is missing; CreatePhysicsObject then gives the prop an ordinary body. The chassis is one box
// made from the model's half extents rather than from the shape list passed in. The kit handed out
// lives inside the vehicle's drivetrain, so it is valid only as long as that drivetrain.
cPhysicsObject* cVehicleServices::BuildPhysics(cVehicle& vehicle, const tCollisionDescription*, int32_t, uint32_t name,
                                               cVehicleKit** kit) {
    *kit = nullptr;
    cDynamicProp* owner = vehicle.GetOwner();
    cWorldPhysics* world = owner != nullptr && owner->mScene != nullptr ? owner->mScene->GetWorldPhysics() : nullptr;
    const cModel* model =
        owner != nullptr && owner->mModelInstance != nullptr ? owner->mModelInstance->GetModel() : nullptr;
    if (vehicle.mItem == nullptr || world == nullptr || model == nullptr) return nullptr;
    const COORD3& half = model->mBoxHalfExtents;
    // Written as a negated test so that a NaN extent is refused together with zero and negative
    // ones. The box needs some thickness along all three axes.
    if (!(half.x > 0.0f && half.y > 0.0f && half.z > 0.0f)) {
        dbLog("Vehicle %s: the model has no box for the chassis\n", owner->GetName());
        return nullptr;
    }
    tCollisionShapeDesc box;
    box.mKind = SHAPE_DESC_BOX;
    box.mSize[0] = half.x;
    box.mSize[1] = half.y;
    box.mSize[2] = half.z;
    tWheelGeometry wheels[MAX_VEHICLE_PHYSICS_WHEELS];
    // Filled for the whole array whatever wheel count the definition gives. A wheel whose locator
    // the model lacks gets a hard point of zero from GetWheelHardPoint.
    for (int32_t wheel = 0; wheel < MAX_VEHICLE_PHYSICS_WHEELS; ++wheel) {
        wheels[wheel].mHardPoint = vehicle.GetWheelHardPoint(wheel);
        wheels[wheel].mBonePosition = vehicle.GetWheelBonePosition(wheel);
    }
    // A drivetrain left from an earlier build is used again. It has to exist before the next call,
    // which takes it by reference, and the vehicle keeps it until its destructor or a failed build
    // deletes it.
    if (vehicle.mDrivetrain == nullptr) vehicle.mDrivetrain = new tVehicleDrivetrain();
    // No level kind reaches the vehicles yet: every level drives as an ordinary one.
    cVehiclePhysicsObject* body = CreateVehiclePhysics(vehicle, *vehicle.mDrivetrain, *world->GetShapeFactory(), name,
                                                       &box, 1, *vehicle.mItem, wheels, 0);
    if (body == nullptr) {
        DeleteVehicleDrivetrain(vehicle.mDrivetrain);
        return nullptr;
    }
    *kit = &vehicle.mDrivetrain->mKit;
    // The box is held as half extents but logged at full size: a half width of 0.9 prints as 1.80.
    dbLog("Vehicle %s: a chassis of %.2f x %.2f x %.2f on %d wheels\n", owner->GetName(), 2.0 * half.x, 2.0 * half.y,
          2.0 * half.z, vehicle.mItem->mNumberOfWheels);
    return body;
}

void cVehicleServices::SetRemoteDriverInput(cVehicle& vehicle, int32_t player, float throttle, float brake,
                                            float steer) {
    cDynamicProp* owner = vehicle.GetOwner();
    // The player number indexes the three input arrays directly, so a number outside the table is
    // dropped before it can reach them.
    if (owner == nullptr || owner->mScene == nullptr || player < 0 || player >= tVehicleInputTable::NUM_PLAYERS) return;
    tVehicleInputTable& table = owner->mScene->GetVehicleInputTable();
    table.mPlayerThrottle[player] = throttle;
    table.mPlayerBrake[player] = brake;
    table.mPlayerSteer[player] = steer;
}

void cVehicleServices::SetControllerMode(cVehicle& vehicle, int32_t mode) {
    cDynamicProp* owner = vehicle.GetOwner();
    if (owner == nullptr || owner->mScene == nullptr) return;
    SetVehicleControllerMode(&vehicle, owner->mScene->GetVehicleInputTable(), mode, vehicle.IsDriverLocalOrUnowned());
}

void cVehicleServices::DrawText(float x, float y, const char* text) {
    static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    cDebugRender::DrawScreenText(x, y, kWhite, 1.0f, text);
}

void SetVehicleServices(cVehicleServices* services) {
    gVehicleServices = services != nullptr ? services : &gDefaultVehicleServices;
}
cVehicleServices& GetVehicleServices() { return *gVehicleServices; }

// ---- Network state ----

void cVehicleNetState::CopyFrom(const cVehicleNetState& other) {
    cPropNetState::CopyFrom(other);
    mSteer = other.mSteer;
    mThrottle = other.mThrottle;
    mBrake = other.mBrake;
}

// The order steer, throttle, brake has to match ReadInput, since both sides walk the stream in
// step. Returns the number of bytes used, or -1 when the buffer is too small or the stream refuses
// a value.
int32_t cVehicleNetState::WriteInput(uint8_t* out, int32_t size) const {
    if (size < INPUT_WIRE_SIZE) return -1;
    float steer = mSteer, throttle = mThrottle, brake = mBrake;
    cGuardedStream stream = cGuardedStream::Writing(out, static_cast<size_t>(size));
    return stream.Value(steer) && stream.Value(throttle) && stream.Value(brake) ? INPUT_WIRE_SIZE : -1;
}

// The three values are read into locals and checked before a member changes, so a short or
// non-finite record leaves the previous input as it was. Finite values out of range are bounded
// instead of refused: a steer of 3.0 becomes 1.0.
bool cVehicleNetState::ReadInput(const uint8_t* data, int32_t size) {
    if (size < INPUT_WIRE_SIZE) {
        dbLog("cVehicleNetState::Read: the record ends before the driver input\n");
        return false;
    }
    float steer = 0.0f, throttle = 0.0f, brake = 0.0f;
    cGuardedStream stream = cGuardedStream::Reading(data, static_cast<size_t>(size));
    if (!stream.Value(steer) || !stream.Value(throttle) || !stream.Value(brake)) return false;
    if (!std::isfinite(steer) || !std::isfinite(throttle) || !std::isfinite(brake)) {
        dbLog("cVehicleNetState::Read: a driver input is not finite\n");
        return false;
    }
    BoundInput(steer, throttle, brake);
    mSteer = steer;
    mThrottle = throttle;
    mBrake = brake;
    return true;
}

int32_t cVehicleNetState::Write(uint8_t* out, int32_t size) const {
    return WriteExtendedPropNetState(*this, out, size, INPUT_WIRE_SIZE, &cVehicleNetState::WriteInput);
}

bool cVehicleNetState::Read(const uint8_t* data, int32_t size, int32_t* consumed) {
    return ReadExtendedPropNetState(*this, data, size, consumed, INPUT_WIRE_SIZE, &cVehicleNetState::ReadInput);
}

// ---- Life ----

cVehicle::cVehicle(cDynamicProp* owner, int32_t type) : cSlotAttachments(owner, type) { ResetVehicleState(); }

// The pointers are compared because a prop whose vehicle build failed carries a body of its own,
// which does not belong to the drivetrain and has to stay with the prop.
cVehicle::~cVehicle() {
    // The owner must not keep the body the drive train frees.
    if (mDrivetrain != nullptr && mOwnerProp != nullptr && mOwnerProp->mPhysicsObject != nullptr &&
        mOwnerProp->mPhysicsObject == mDrivetrain->mPhysicsObject)
        mOwnerProp->mPhysicsObject = nullptr;
    DeleteVehicleDrivetrain(mDrivetrain);
    ReleaseAudioRecord();
    // Leaving the vehicle ends any spin and its effects.
    mSpinState = SPIN_NONE;
    ReleaseSpinEffects();
}

// Clears the riders' pointers back to this vehicle and leaves the seats as they are. Each pointer
// is compared first, because a rider may have another vehicle on record by now. Code that destroys
// a vehicle with riders needs to call this beforehand, since the destructor does not.
void cVehicle::ForgetRiders() {
    for (cGameActor* rider : mSeats) {
        if (rider == nullptr) continue;
        cHumanStatusInfo& status = rider->GetStatusInfo();
        if (status.mVehicle == this) status.mVehicle = nullptr;
        if (status.mLastVehicle == this) status.mLastVehicle = nullptr;
    }
}

// The vehicle's own body goes first, and the prop's pointer to it is dropped before the body is
// destroyed, so the base class release that follows does not meet a dead body through the prop.
// While the drivetrain has a body, the owner must not be null.
void cVehicle::ReleasePhysicsObject(cScene* world) {
    if (mDrivetrain != nullptr && mDrivetrain->mPhysicsObject != nullptr) {
        if (mOwnerProp->mPhysicsObject == mDrivetrain->mPhysicsObject) mOwnerProp->mPhysicsObject = nullptr;
        DestroyVehiclePhysics(*mDrivetrain);
    }
    cDynamicPropExtension::ReleasePhysicsObject(world);
}

void cVehicle::Reset() {
    if (mOwnerProp != nullptr) mOwnerProp->ResetState();
    ResetVehicleState();
}

// Runs from the constructor, from Reset and near the end of CreatePhysicsObject, so it has to cope
// with a missing owner, definition, body or kit. Seats and waiting entries are not touched: a
// reset does not put anyone out.
void cVehicle::ResetVehicleState() {
    // RemovePassenger sets this flag when it clears the slot on a prop without a definition. It
    // spares the input slot for one reset only: the flag is cleared here, and the next reset
    // writes -1 again.
    if (mVehicleFlags & VFLAG_SLOT_WITHOUT_DEFINITION)
        mVehicleFlags = static_cast<uint8_t>(mVehicleFlags & ~VFLAG_SLOT_WITHOUT_DEFINITION);
    else
        mInputSlot = -1;
    mVehicleFlags = static_cast<uint8_t>(mVehicleFlags & ~VFLAG_HAS_DRIVER);
    const cVehicleItem* item = nullptr;
    if (mOwnerProp != nullptr && mOwnerProp->mItemDef != nullptr && mOwnerProp->mItemDef->IsA("cVehicleItem"))
        item = static_cast<const cVehicleItem*>(mOwnerProp->mItemDef);
    if (item != nullptr) SetNumSeats(item->mNumberOfSeats);
    if (mOwnerProp != nullptr && mOwnerProp->GetPhysicsObject() != nullptr) {
        mPhysicsObject = mOwnerProp->GetPhysicsObject();
        GetPropPhysicsKit().Activate(*mPhysicsObject);
        const COORD3 centre = item != nullptr ? item->mCenterOfMassOffset : COORD3(0.0f, 0.0f, 0.0f);
        // A zero offset on all three axes leaves the centre of mass the chassis was built with.
        // One component other than zero is enough for the whole vector to be applied.
        if (mKit != nullptr && (centre.x != 0.0f || centre.y != 0.0f || centre.z != 0.0f))
            mKit->SetCenterOfMass(centre);
    }

    mVehicleFlags = static_cast<uint8_t>(
        mVehicleFlags & ~(VFLAG_BRAKING | VFLAG_ACCELERATING | VFLAG_NEEDS_RIGHTING | VFLAG_DEFINITION_BOOL));
    mThrottle = mSteerInput = mForwardSpeed = 0.0f;
    mNetSteer = mNetThrottle = mNetBrake = 0.0f;
    mDriveDirection = DRIVE_IDLE;
    mSpinState = SPIN_NONE;
    for (int32_t& handle : mEffectHandles) handle = -1;
    mSideImpulse = mAcceleration = mStepVelocity = mLastPhysicsPosition = COORD3(0.0f, 0.0f, 0.0f);
    for (tPartPose& pose : mPartPoses) pose = tPartPose{};
    std::memset(mDamageStatus, 0, sizeof(mDamageStatus));
    for (cDynamicProp*& prop : mWheelContactProps) prop = nullptr;
    mNumPartAnimations = 0;
    mNumContacts = 0;
    mLastAirborneTime = mLastGroundTime = mLastMovingTime = mStuckStartTime = -1.0f;
    mStuck = 0;
    mJumpBoostUsed = 0;
    mCameraShapeIndex = -1;

    // The third flag word serves the vehicle as its priority-calculation record.
    if (mOwnerProp != nullptr) {
        if (mOwnerProp->mTransform != nullptr)
            mOwnerProp->GetDynamicTransform()->mFlag3 |= PRIORITY_CALC_BIT;
        else
            dbAssert(!"We MUST have a priority calc info by now");
    }
    mNumWheels = 0;
}

void cVehicle::Update(float seconds) {
    cVehicleServices& services = GetVehicleServices();
    // A frame of no length keeps the last acceleration rather than dividing by zero.
    if (seconds > 0.0f) {
        const float inverse = 1.0f / seconds;
        // The current velocity has not been refreshed yet, so this is the change between the last
        // two readings divided by this frame's length: readings of 10 and then 12 with a frame of
        // 0.02 s give 100.
        mAcceleration = (mLinearVelocity - mPrevLinearVelocity) * inverse;
    }
    if (gConfig.vehicle_show_center_of_mass && mPhysicsObject != nullptr) {
        const COORD3 centre = mPhysicsObject->GetPosition();
        services.DrawLine(centre, centre + COORD3(0.0f, 0.5f, 0.0f));
    }
    if (gConfig.vehicle_show_suspension && mKit != nullptr) {
        for (int32_t wheel = 0; wheel < mKit->GetNumWheels(); ++wheel) {
            const COORD3 contact = mKit->GetWheelContactPoint(wheel);
            services.DrawLine(contact, contact + mKit->GetWheelContactNormal(wheel));
        }
    }
    // The old values are saved before the new readings below replace them. The other way round,
    // previous and current would be equal and the acceleration would come out as zero.
    mPrevPosition = mPosition;
    mPrevRotation = mRotation;
    mPrevLinearVelocity = mLinearVelocity;
    mPrevAngularVelocity = mAngularVelocity;
    if (mOwnerProp != nullptr && mOwnerProp->mTransform != nullptr) {
        mPosition = mOwnerProp->mTransform->mPosition;
        mRotation = mOwnerProp->mTransform->mRotation;
    }
    mLinearVelocity = GetLinearVelocity();
    mAngularVelocity = GetAngularVelocity();
    // The motion history above is kept even while the owner is not ready. Waiting entries,
    // driving, remote input and contacts start only from here on.
    if (!IsOwnerReady()) return;

    for (cGameActor*& pending : mPendingEnters) {
        if (pending == nullptr) continue;
        cGameActor* actor = pending;
        // The entry is emptied and the count lowered before FinishEnter runs, so an actor is
        // completed once, and whatever is notified from there finds the list already up to date.
        pending = nullptr;
        --mNumPendingEnters;
        FinishEnter(actor);
    }
    const COORD3 forward = mRotation.RotateVector(COORD3(0.0f, 0.0f, 1.0f));
    const float length = forward.Length();
    // The velocity is projected on the vehicle's forward axis and turned from metres per second
    // into km/h. Moving at 10 along the heading gives 36, backwards gives -36 and a pure sideways
    // slide gives 0. The length test keeps a degenerate rotation from dividing by zero.
    mForwardSpeed = length > 0.0f ? Dot(mLinearVelocity, forward) / length * 3.6f : 0.0f;
    if (mPhysicsObject != nullptr) {
        const COORD3 body = mPhysicsObject->GetPosition();
        const float step = services.GetPhysicsStep();
        // The distance the body moved since the last update is divided by the physics step, not by
        // the frame time. A step of zero keeps the last value instead of dividing by it.
        if (step > 0.0f) mStepVelocity = (body - mLastPhysicsPosition) * (1.0f / step);
        mLastPhysicsPosition = body;
    }
    // A long frame is cut to MAX_FRAME_TIME unless the setting asks to stay in step with the
    // animation. The tyre marks get this bounded time, while the owner's own update gets the full
    // frame.
    mFrameTime = seconds < MAX_FRAME_TIME || gConfig.vehicle_syncronise_dt_with_animation ? seconds : MAX_FRAME_TIME;
    mOwnerProp->Update(seconds);

    if (mVehicleFlags & VFLAG_NEEDS_RIGHTING) {
        if (mPhysicsObject != nullptr) {
            // Rights the vehicle: it goes back to the rotation it had at creation, is lifted by
            // RIGHTING_LIFT to make room for the turned body, and has both velocities cleared so
            // that the old tumble does not carry on.
            SetOwnerRotation(mInitialRotation);
            SetOwnerPosition(mOwnerProp->mTransform->mPosition + COORD3(0.0f, RIGHTING_LIFT, 0.0f));
            SetLinearVelocity(COORD3(0.0f, 0.0f, 0.0f));
            SetAngularVelocity(COORD3(0.0f, 0.0f, 0.0f));
            mVehicleFlags = static_cast<uint8_t>(mVehicleFlags & ~VFLAG_NEEDS_RIGHTING);
            if (mKit != nullptr) {
                // The action is taken out before it is added again, so that it is not in the world
                // twice.
                if (mKit->IsActionInWorld()) mKit->RemoveAction();
                mKit->AddAction();
            }
        } else if (mRotation.RotateVector(COORD3(0.0f, 1.0f, 0.0f)).y > 0.75f) {
            // Without a body there is nothing to lift, so the request stays until the vehicle
            // stands upright by itself. An up axis with a y above 0.75 means a lean of less than
            // about 41 degrees.
            mVehicleFlags = static_cast<uint8_t>(mVehicleFlags & ~VFLAG_NEEDS_RIGHTING);
        }
    }

    UpdateDriving();
    UpdateBalance();

    const bool hasDriver = (mVehicleFlags & VFLAG_HAS_DRIVER) != 0;
    const bool connected = IsNetworkSessionActive();
    // Without a control word the owner counts as 4, which is no player number, so the remote input
    // below is skipped.
    const int32_t networkOwner =
        mOwnerProp->mControl != nullptr ? static_cast<int32_t>(*mOwnerProp->mControl & CONTROL_OWNER_BITS) : 4;
    const int32_t localPlayer = mOwnerProp->mScene != nullptr ? mOwnerProp->mScene->GetLocalUserPlayer() : 0;
    // A remote player's received input drives our copy of the car; an owner outside 0..3 (an NPC
    // driver or nobody) has no entries in the input table.
    if (connected && networkOwner != localPlayer && hasDriver && networkOwner >= 0 && networkOwner < 4)
        services.SetRemoteDriverInput(*this, networkOwner, mNetThrottle, mNetBrake, mNetSteer);

    if (mKit != nullptr) {
        const float values[5] = {mPitchLimit, mLeanAngle, mBalanceValue, mLeanRate, mSteeringAngle};
        mKit->SetVehicleValues(values);
        if (hasDriver) mKit->UpdateTyreMarks(mFrameTime);
    }
    if ((!connected || networkOwner == localPlayer) && mPhysicsObject != nullptr && mSeats[0] != nullptr &&
        (mSpinState == SPIN_DONUT || IsSpinning()))
        services.StartRumble(*mSeats[0], SPIN_RUMBLE_EFFECT);
    mOwnerProp->RefreshLightAssignment();

    // The last contact moves into the gap a finished one leaves, so the index stays put after a
    // removal and the moved contact is tested too. With A, B, C and A over, the list becomes C, B
    // and C is looked at next.
    for (int32_t i = 0; i < mNumContacts;) {
        if (services.IsContactOver(mContacts[i])) {
            mContacts[i] = mContacts[--mNumContacts];
            mContacts[mNumContacts] = nullptr;
            continue;
        }
        services.OnZombieContact(mContacts[i], *this);
        ++i;
    }

    const float now = mOwnerProp->mScene != nullptr ? mOwnerProp->mScene->GetElapsedSeconds() : 0.0f;
    // One touching wheel is enough to count as on the ground and to give the jump boost back. Each
    // update without contact moves the airborne time forward instead, and IsGroundedFor measures
    // from that time.
    if (mKit != nullptr && mKit->GetNumWheels() > 0 && HasAnyWheelContact()) {
        mLastGroundTime = now;
        mJumpBoostUsed = 0;
    } else {
        mLastAirborneTime = now;
    }
    // This comes last in the update so that it overrides any velocity that driving or righting set
    // in the same frame.
    if (mPhysicsObject != nullptr && HasOccupantInTransition()) {
        SetAngularVelocity(COORD3(0.0f, 0.0f, 0.0f));
        SetLinearVelocity(COORD3(0.0f, 0.0f, 0.0f));
    }
}

void cVehicle::Render(void* passes, int32_t passMask, float seconds) {
    if (mVehicleFlags & VFLAG_HAS_DRIVER) DrawReadout();
    if (mOwnerProp != nullptr) mOwnerProp->Render(passes, passMask, seconds);
}

void cVehicle::PrepareRender(float seconds, void* passData) {
    if (mVehicleFlags & VFLAG_HAS_DRIVER) DrawReadout();
    if (mOwnerProp != nullptr) mOwnerProp->PrepareRender(seconds, passData);
}

// Keeps one smoke effect per smoking wheel for as long as a spin lasts: spawned on the first call,
// moved to the wheel's contact point on later ones, and stopped as soon as the spin, the driver,
// the body or the AI manager is gone.
void cVehicle::UpdateSpinEffects() {
    cAIManager* ai = mOwnerProp != nullptr ? AIManagerOf(mOwnerProp->mScene) : nullptr;
    const bool spinning = mSpinState == SPIN_DONUT || IsSpinning();
    if (!spinning || ai == nullptr || mKit == nullptr || mOwnerProp->GetPhysicsObject() == nullptr ||
        GetDriver() == nullptr) {
        ReleaseSpinEffects();
        return;
    }
    // A bike smokes at its rear wheel, anything else at its two rear wheels.
    static constexpr int32_t BIKE_WHEELS[] = {1};
    static constexpr int32_t CAR_WHEELS[] = {2, 3};
    const bool bike = AsBike() != nullptr;
    const int32_t* wheels = bike ? BIKE_WHEELS : CAR_WHEELS;
    const int32_t count = bike ? 1 : 2;
    // The smoke is the owner's network player's.
    const int32_t player =
        mOwnerProp->mControl != nullptr ? static_cast<int32_t>(*mOwnerProp->mControl & CONTROL_OWNER_BITS) : 0;
    for (int32_t i = 0; i < count; ++i) {
        const COORD3 at = mKit->GetWheelContactPoint(wheels[i]);
        int32_t& handle = mEffectHandles[i];
        if (handle == -1)
            handle = ai->SpawnEffect(SPIN_SMOKE_EFFECT, mOwnerProp, -1, at.x, at.y, at.z, player,
                                     mOwnerProp->GetInstanceId());
        else
            ai->SetEffectPosition(handle, at);
        // A handle of 0 counts as a spawn that did not work. Storing -1 makes the next call try
        // again instead of moving an effect that is not there.
        if (handle == 0) handle = -1;
    }
}

void cVehicle::ReleaseSpinEffects() {
    for (int32_t i = 0; i < 6; ++i) {
        if (mEffectHandles[i] == -1) continue;
        // The handle is forgotten below even when there is no AI manager to stop the effect, so a
        // stale number is not used again later.
        if (cAIManager* ai = mOwnerProp != nullptr ? AIManagerOf(mOwnerProp->mScene) : nullptr)
            ai->StopEffect(mEffectHandles[i]);
        mEffectHandles[i] = -1;
    }
}

// Called from both render paths while there is a driver. The spin smoke is brought up to date
// before the display setting is tested, so it does not depend on the text being shown.
void cVehicle::DrawReadout() {
    cVehicleServices& services = GetVehicleServices();
    UpdateSpinEffects();
    if (!gConfig.online_display_vehicle_info || mOwnerProp == nullptr || mOwnerProp->mTransform == nullptr) return;
    const COORD3 at = mOwnerProp->mTransform->mPosition;
    char line[128];
    services.DrawWorldText(at, "Vehicle:");
    std::snprintf(line, sizeof(line), "SX: %4.2f Thtl: %4.2f", mSteerInput, mThrottle);
    services.DrawWorldText(at, line);
    std::snprintf(line, sizeof(line), "Brake: %c Accl: %c", (mVehicleFlags & VFLAG_BRAKING) ? 'Y' : 'N',
                  (mVehicleFlags & VFLAG_ACCELERATING) ? 'Y' : 'N');
    services.DrawWorldText(at, line);
    std::snprintf(line, sizeof(line), "%03dKm/h Lean: %4.2f", GetKitSpeedKmh(), mLeanAngle);
    services.DrawWorldText(at, line);
    std::snprintf(line, sizeof(line), "Acc: %3.2f,%3.2f,%3.2f", mAcceleration.x, mAcceleration.y, mAcceleration.z);
    services.DrawWorldText(at, line);
}

void cVehicle::DebugDraw(float cursor[2], float lineHeight) {
    cDynamicPropExtension::DebugDraw(cursor, lineHeight);
    cVehicleServices& services = GetVehicleServices();
    char line[512];
    // Each line moves the caller's cursor down, so whatever draws next continues below the
    // vehicle's block.
    auto put = [&](const char* text) {
        services.DrawText(cursor[0] - 0.05f, cursor[1], text);
        cursor[1] += lineHeight;
    };
    const float durability = mOwnerProp != nullptr ? mOwnerProp->mDurability : 0.0f;
    const float maximum = mItem != nullptr ? mItem->mDurability : 0.0f;
    if (gConfig.vehicle_show_info) {
        put("Vehicle Info");
        std::snprintf(line, sizeof(line), "Acc: %3.2f, %3.2f, %3.2f", mAcceleration.x, mAcceleration.y,
                      mAcceleration.z);
        put(line);
        std::snprintf(line, sizeof(line), "Torque: %3.2f",
                      SampleTorque(mKit != nullptr ? mKit->GetEngineTorque() : 0.0f));
        put(line);
        std::snprintf(line, sizeof(line), "%01d Contacting Zombie(s)", mNumContacts);
        put(line);
        std::snprintf(line, sizeof(line), "Damage: %3.1f / %3.1f", durability, maximum);
        put(line);
        if (mPhysicsObject != nullptr) {
            put("Properties");
            for (int32_t wheel = 0; mKit != nullptr && wheel < mKit->GetNumWheels(); ++wheel) {
                std::snprintf(line, sizeof(line), "  [%0i] : Strength = %3.2f, length = %3.2f", wheel,
                              mKit->GetSuspensionStrength(wheel), mKit->GetSuspensionLength(wheel));
                put(line);
            }
        }
        std::snprintf(line, sizeof(line), "Speed: %1.0fkm/h", GetSpeedKmh());
        put(line);
        std::snprintf(line, sizeof(line), "RPM: %1.0f",
                      mPhysicsObject != nullptr && mKit != nullptr ? mKit->GetEngineRpm() : 0.0f);
        put(line);
        std::snprintf(line, sizeof(line), "GEAR %i", mKit != nullptr ? mKit->GetCurrentGear() : 0);
        put(line);
        put("QUICK TURN STATE");
        put(SpinStateName(mSpinState));
        const int32_t wheels = mItem != nullptr ? mItem->mNumberOfWheels : 0;
        for (int32_t wheel = 0; wheel < wheels; ++wheel) {
            float friction[3] = {};
            if (mKit != nullptr) mKit->GetWheelFriction(wheel, friction);
            std::snprintf(line, sizeof(line), "[%01d] Fric: %3.2f, Visc. Fric: %3.2f, Max Fric: %3.2f", wheel,
                          friction[0], friction[1], friction[2]);
            put(line);
        }
        std::snprintf(line, sizeof(line), "Reversing: %s", mKit != nullptr && mKit->IsReversing() ? "Yes" : "No");
        put(line);
        std::snprintf(line, sizeof(line), "Brake / Reverse State : %s", DriveDirectionName(mDriveDirection));
        put(line);
        std::snprintf(line, sizeof(line), "Leaning angle: %.2f", mLeanAngle);
        put(line);
        std::snprintf(line, sizeof(line), "Steering angle: %.2f", mSteeringAngle);
        put(line);
    }
    if (gConfig.vehicle_show_health_info && mOwnerProp != nullptr && mOwnerProp->mTransform != nullptr) {
        char health[64];
        std::snprintf(health, sizeof(health), "Vehicle Health: %3.1f / %3.1f", durability, maximum);
        services.DrawWorldText(mOwnerProp->mTransform->mPosition, health);
    }
}

void cVehicle::OnPropRemoved(cDynamicProp* removed) {
    // These pointers last from one PostPhysicsUpdate to the next, so a prop removed in between
    // would otherwise leave a dangling one. A null argument matches only entries that are empty
    // already.
    for (cDynamicProp*& prop : mWheelContactProps)
        if (prop == removed) prop = nullptr;
    if (removed != nullptr && mOwnerProp != nullptr && mOwnerProp->GetLinked() == removed) {
        dbLog("DestroyProp(AlternateStateProp): %d-%s 0x%x\n", mOwnerProp->GetInstanceId(), mOwnerProp->GetName(),
              static_cast<uint32_t>(reinterpret_cast<uintptr_t>(mOwnerProp)));
        mOwnerProp->SetLinked(nullptr);
    }
    cDynamicPropExtension::OnPropRemoved(removed);
}

// The order is fixed: shape list, seat places, body, event bones, then the reset, and last the
// fields which that reset clears. Returns the owner's body, which is the plain one when the
// vehicle build gave none, or null without an owner.
cPhysicsObject* cVehicle::CreatePhysicsObject(cScene* world, const char* name, int32_t index, bool activate) {
    if (mOwnerProp == nullptr) return nullptr;
    const cBaseItem* definition = mOwnerProp->mItemDef;
    mItem = definition != nullptr && definition->IsA("cVehicleItem") ? static_cast<const cVehicleItem*>(definition)
                                                                     : nullptr;
    const cModel* model = mOwnerProp->mModelInstance != nullptr ? mOwnerProp->mModelInstance->GetModel() : nullptr;

    // The collidable meshes make the shape list; the camera's own shape is remembered by name.
    tCollisionDescription shapes[MAX_SHAPES];
    int32_t numShapes = 0;
    int32_t cameraShape = -1;
    // The name is matched whatever its case.
    const uint32_t cameraHashes[2] = {HashName("COL_CameraShape"), HashNameNoCase("COL_CameraShape")};
    for (int32_t mesh = 0; model != nullptr && mesh < model->GetNumMeshes(); ++mesh) {
        const tModelMesh* record = model->GetMesh(mesh);
        if (record == nullptr || !record->mCollision) continue;
        // The camera mesh is looked for before the limit is tested, so it is found even when the
        // shape list is full. What is kept is the mesh index and not the place in the list: if
        // mesh 5 is the third collidable one, 5 is stored.
        if (record->mNameHash == cameraHashes[0] || record->mNameHash == cameraHashes[1]) cameraShape = mesh;
        if (numShapes >= MAX_SHAPES) continue;
        tCollisionDescription& shape = shapes[numShapes++];
        shape.mShapeType = COLLISION_SHAPE_MESH;
        shape.mSource = record;
        shape.mMeshIndex = mesh;
        // A new body starts with the filter for an empty vehicle. FinishEnter changes the body's
        // filter once a driver is in, and RemovePassenger sets it back.
        shape.mMask = FILTER_WITHOUT_DRIVER;
        if (mItem != nullptr) {
            shape.mMass = mItem->mWeight;
            shape.mFriction = mItem->mFriction;
        }
    }

    char physicsName[3 * cDynamicProp::NAME_LENGTH];
    // The index keeps vehicles of the same name apart: a name of "level", an owner called "Cart"
    // and index 2 give "level:Cart@2", and the hash of that text names the body.
    std::snprintf(physicsName, sizeof(physicsName), "%s:%s@%d", name != nullptr ? name : "", mOwnerProp->GetName(),
                  index);
    const uint32_t shapeName = HashName(physicsName);

    // Each seat takes the model locator of its locator type, whose place the definition's seat then
    // takes unless the definition keeps its own.
    for (const void*& locator : mSeatLocators) locator = nullptr;
    // The count is clamped because it comes from data and bounds the seat loops below. Without a
    // vehicle definition it is 0, so those loops never read the definition.
    const int32_t seats = mItem != nullptr ? ClampSeats(mItem->mNumberOfSeats) : 0;
    for (int32_t i = 0; model != nullptr && i < model->GetNumLocators(); ++i) {
        const tModelLocator* locator = model->GetLocator(i);
        // The search goes on after a match, so of two locators with the same type the later one in
        // the model wins, and one locator can serve several seats that ask for its type.
        for (int32_t seat = 0; locator != nullptr && seat < seats; ++seat)
            if (locator->mType == mItem->mSeatLocatorTypes[seat]) mSeatLocators[seat] = locator;
    }
    if (mOwnerProp->mTransform != nullptr) mOwnerProp->mTransform->mFlag2 |= tPropFlags::FLAG2_PHYSICS_CREATED;
    if (mItem != nullptr && !mItem->mIgnoreSeatLocators) {
        // The locator places are written into the definition itself, so they apply to whatever
        // else uses that definition. GetExitPosition and GetSeatWorldPosition read them from
        // there.
        cVehicleItem* seatsOf = const_cast<cVehicleItem*>(mItem);
        for (int32_t seat = 0; seat < seats; ++seat)
            if (mSeatLocators[seat] != nullptr)
                seatsOf->mSeats[seat] = static_cast<const tModelLocator*>(mSeatLocators[seat])->mTranslation;
    }

    cVehicleKit* kit = nullptr;
    cPhysicsObject* body = GetVehicleServices().BuildPhysics(*this, shapes, numShapes, shapeName, &kit);
    if (body != nullptr) {
        body->SetOwner(mOwnerProp);
        if (mOwnerProp->mPhysicsObject == nullptr) mOwnerProp->mPhysicsObject = body;
        mKit = kit;
    } else {
        // Without the vehicle build the prop still gets a body of its own.
        mOwnerProp->CreateDynamicPhysics(world, name, index, false);
    }

    for (int32_t bone = 0; bone < NUM_ANIM_EVENT_BONES; ++bone) {
        mAnimEventBones[bone] = -1;
        // A name hash of 0 counts as no bone named. The entry then stays -1, as it also does when
        // no node carries the name; otherwise the first matching node is taken.
        if (model == nullptr || mItem == nullptr || mItem->mAnimEventBones[bone] == 0) continue;
        for (int32_t node = 0; node < model->GetNumNodes(); ++node) {
            const tModelNode* record = model->GetNode(node);
            if (record != nullptr && record->mNameHash == mItem->mAnimEventBones[bone]) {
                mAnimEventBones[bone] = static_cast<int16_t>(node);
                break;
            }
        }
    }

    // Has to run after the body and kit exist, because it wakes the body and applies the centre of
    // mass. It also has to run before the lines below, because it clears the camera shape, the
    // wheel count and VFLAG_DEFINITION_BOOL, which they fill in.
    ResetVehicleState();
    mCameraShapeIndex = cameraShape;
    mNumWheels = mKit != nullptr ? mKit->GetNumWheels() : 0;
    if (mNumWheels > MAX_WHEELS) mNumWheels = MAX_WHEELS;
    // Update returns the vehicle to this rotation when it rights it.
    mInitialRotation = mOwnerProp->mTransform != nullptr ? mOwnerProp->mTransform->mRotation : QUAT();
    if (activate) mOwnerProp->SetActive(true);
    if (mOwnerProp->mTransform != nullptr && (mOwnerProp->mTransform->mFlag & cDynamicProp::FLAG_ITEM_ACTIVE) != 0)
        mVehicleFlags |= VFLAG_DEFINITION_BOOL;
    return mOwnerProp->GetPhysicsObject();
}

void cVehicle::PostPhysicsUpdate(float seconds) {
    if (!IsOwnerReady()) return;
    cVehicleServices& services = GetVehicleServices();
    // Goes over the full array and not just the wheels present, so that a wheel in the air, or one
    // the vehicle does not have, gets null instead of keeping last frame's prop.
    for (int32_t wheel = 0; wheel < MAX_WHEELS; ++wheel) {
        cDynamicProp* under = nullptr;
        if (mKit != nullptr && wheel < mNumWheels && mKit->IsWheelInContact(wheel))
            under = services.FindPropAt(mKit->GetWheelContactPoint(wheel));
        // A prop withdrawn from play is no ground to the wheel.
        if (under != nullptr && under->mTransform != nullptr &&
            (under->mTransform->mFlag2 & tPropFlags::FLAG2_WITHDRAWN) != 0)
            under = nullptr;
        mWheelContactProps[wheel] = under;
    }
    UpdateProceduralAnimation(seconds);
    mOwnerProp->DefaultUpdate();
    if (mOwnerProp->mModelInstance != nullptr) mOwnerProp->mModelInstance->SetWorldMatrix(GetWorldMatrix());
}

MATRIX44 cVehicle::GetWheelWorldTransform(int32_t wheel, bool withSpin) {
    float extra = 0.0f;
    if ((AsBike() != nullptr || IsSportsCar()) && (mSpinState == SPIN_DONUT || IsSpinning()) && IsWheelDriven(wheel)) {
        const float clock =
            mOwnerProp != nullptr && mOwnerProp->mScene != nullptr ? mOwnerProp->mScene->GetElapsedSeconds() : 0.0f;
        // The extra angle comes from the scene clock and not from the wheel's own speed, so the
        // driven wheels of a bike or the sports car turn visibly during a spin. The factor 2 pi
        // makes radians out of whole turns.
        extra = clock * WHEEL_SPIN_TURNS_PER_SECOND * 2.0f * 3.14159265f;
    }
    MATRIX44 transform = mKit != nullptr ? mKit->GetWheelTransform(wheel, withSpin, extra) : MATRIX44();
    // The shift goes through the wheel's matrix before it is added, so it runs along the wheel's
    // own x axis wherever the vehicle points.
    const float offset = GetWheelVisualOffset(wheel);
    if (offset != 0.0f)
        transform.SetTranslation(transform.GetTranslation() + transform.TransformVector(COORD3(offset, 0.0f, 0.0f)));
    return transform;
}

// Writes the wheel poses into the joints of the model. The poses come in world space and are
// multiplied by the inverse of the vehicle's matrix to make them relative to the vehicle. Nothing
// is written without a kit, joints or node indices.
void cVehicle::UpdateProceduralAnimation(float) {
    if (gConfig.vehicle_disable_procedural_animation || mOwnerProp == nullptr || mKit == nullptr) return;
    cTransModel* instance = mOwnerProp->mModelInstance;
    if (instance == nullptr || instance->GetJoints() == nullptr || mOwnerProp->mNodeIndices == nullptr) return;
    MATRIX44 toOwner = GetWorldMatrix();
    toOwner.Invert();
    const cModel* model = instance->GetModel();
    const bool mirrored = model != nullptr && (model->mFlags & cModel::FLAG_ALTERNATE_AXIS) != 0;
    for (int32_t wheel = 0; wheel < 4; ++wheel) {
        const MATRIX44 world = GetWheelWorldTransform(wheel, true);
        if (gConfig.vehicle_show_wheel_transform)
            GetVehicleServices().DrawLine(world.GetTranslation(),
                                          world.GetTranslation() + world.TransformVector(COORD3(0.0f, 0.3f, 0.0f)));
        MATRIX44 local;
        MATRIX44::Multiply(toOwner, world, local);
        QUAT rotation = local.ToQuat();
        // The right-hand wheels are the left-hand ones turned about the model's up axis.
        if ((wheel & 1) != 0 && !mirrored) rotation = QUAT::Multiply(rotation, QUAT(0.0f, 1.0f, 0.0f, 0.0f));
        const int32_t node = mOwnerProp->mNodeIndices[FIRST_WHEEL_BONE + wheel];
        // A model without a bone for this wheel gives an index out of range. Skipping it keeps the
        // write inside the joint array and lets the same loop of four serve vehicles with fewer
        // wheels.
        if (node < 0 || node >= instance->GetNumNodes()) continue;
        instance->GetJoints()[node].mRotation = rotation;
        instance->GetJoints()[node].mTranslation = local.GetTranslation();
    }
}

// A key has at most one entry: starting a key that is already listed overwrites its entry, and a
// new key takes the next free one. Returns null when a new key finds the table full, so callers
// have to test the result.
cVehicle::tPartAnimation* cVehicle::StartPartAnimation(int32_t key, int32_t animation, int32_t mode, int32_t loop) {
    tPartAnimation* entry = nullptr;
    for (int32_t i = 0; i < mNumPartAnimations && entry == nullptr; ++i)
        if (mPartAnimations[i].mKey == key) entry = &mPartAnimations[i];
    if (entry == nullptr) {
        if (mNumPartAnimations >= NUM_PART_ANIMATIONS) return nullptr;
        entry = &mPartAnimations[mNumPartAnimations++];
    }
    *entry = {key, animation, 0.0f, static_cast<uint8_t>(mode), static_cast<uint8_t>(loop != 0 ? 1 : 0)};
    return entry;
}

void cVehicle::Expire() {
    if (mOwnerProp == nullptr || mOwnerProp->mTransform == nullptr) return;
    if ((mOwnerProp->mTransform->mFlag & cDynamicProp::FLAG_DAMAGED_STATE) != 0) return;
    if ((mOwnerProp->mSpawnBits & 0x2) != 0) return;
    const cGameActor* driver = mSeats[0];
    // Only a player in the driver's seat gives the sound. An empty vehicle, one with passengers
    // alone or one with an NPC at the wheel expires without it.
    if (driver == nullptr || !driver->IsPlayer() || driver->mIndex == -1) return;
    GetVehicleServices().PostAudioEvent("PropExpired", *mOwnerProp);
}

// The motion type and the frozen flag change together under the world lock, and the flag makes a
// second call do nothing. It is set even without a body, so Unfreeze finds the same state either
// way.
void cVehicle::Freeze() {
    if (mOwnerProp == nullptr || mOwnerProp->mTransform == nullptr) return;
    if ((mOwnerProp->mTransform->mFlag & cDynamicProp::FLAG_FROZEN) != 0) return;
    cPropPhysicsKit& kit = GetPropPhysicsKit();
    kit.LockWorld();
    if (mPhysicsObject != nullptr) kit.SetMotionType(*mPhysicsObject, PROP_MOTION_FIXED);
    mOwnerProp->mTransform->mFlag2 &= ~tPropFlags::FLAG2_SUB_PHYSICS;
    mOwnerProp->mTransform->mFlag |= cDynamicProp::FLAG_FROZEN;
    kit.UnlockWorld();
}

void cVehicle::Unfreeze() {
    if (mOwnerProp == nullptr || mOwnerProp->mTransform == nullptr) return;
    if ((mOwnerProp->mTransform->mFlag & cDynamicProp::FLAG_FROZEN) == 0) return;
    cPropPhysicsKit& kit = GetPropPhysicsKit();
    kit.LockWorld();
    if (mPhysicsObject != nullptr) kit.RestoreMotionType(*mPhysicsObject);
    mOwnerProp->mTransform->mFlag &= ~cDynamicProp::FLAG_FROZEN;
    kit.UnlockWorld();
}

// ---- Network ----

void* cVehicle::GetNetworkStateRecord() { return &gSharedNetState; }

// The input is compared with what was last sent and not with the last frame, so a slow drift is
// sent as soon as it adds up to more than the threshold. An unchanged input is still sent again
// once NET_RESEND_SECONDS have passed.
bool cVehicle::NeedsNetworkSend(const tPropSendTracking& tracking) const {
    const float inputs[3] = {mNetSteer, mNetThrottle, mNetBrake};
    for (int32_t i = 0; i < 3; ++i)
        if (std::fabs(inputs[i] - mLastSentInput[i]) > NET_INPUT_THRESHOLD) return true;
    return tracking.mTime > NET_RESEND_SECONDS;
}

bool cVehicle::NeedsNetUpdate(tPropSendTracking& tracking) {
    if (NeedsNetworkSend(tracking)) return true;
    return mOwnerProp != nullptr && mOwnerProp->NeedsNetUpdate(tracking, true);
}

bool cVehicle::FillNetUpdate(tPropSendTracking& tracking) {
    if (mOwnerProp == nullptr || !mOwnerProp->FillNetUpdate(tracking, true)) return false;
    // The input is marked as sent only after the update was filled. When filling fails, the
    // difference remains and the next check asks for a send again.
    MarkInputSent();
    return true;
}

void cVehicle::MarkInputSent() {
    mLastSentInput[0] = mNetSteer;
    mLastSentInput[1] = mNetThrottle;
    mLastSentInput[2] = mNetBrake;
}

// Two records are kept: mNetStateIndex names the one in use, and arriving data goes into the
// other. With index 1 record 0 is written, otherwise record 1. Several arrivals before
// ApplyNetworkState overwrite each other, so only the newest takes effect.
void cVehicle::ReadNetworkState(const cVehicleNetState& received) {
    mNetState[mNetStateIndex == 1 ? 0 : 1].CopyFrom(received);
    mNetStateDirty = 1;
}

// Switches to the waiting record, so that the next arrival is written to the other one. The prop's
// part is handed to the owner before the input's parity is tested, so a false result means that no
// new driver input was taken, not that the prop state was held back.
bool cVehicle::ApplyNetworkState(int32_t sessionParity) {
    if (mNetStateDirty == 0) return false;
    const cVehicleNetState& record = mNetState[mNetStateIndex == 1 ? 0 : 1];
    mNetStateIndex = mNetStateIndex == 1 ? 0 : 1;
    mNetStateDirty = 0;
    if (mOwnerProp != nullptr && mOwnerProp->GetEnvironment() != nullptr)
        mOwnerProp->ReceiveNetState(record, mOwnerProp->GetEnvironment()->GetPropSyncList());
    return ApplyReceivedInput(record, sessionParity);
}

bool cVehicle::ApplyReceivedInput(const cVehicleNetState& record, int32_t sessionParity) {
    // Only the lowest bit of the session value counts. With a value of 6 a record has to carry
    // parity 0; one that carries 1 comes from another context and leaves the input as it was.
    if (record.GetParity() != (sessionParity & 1)) {
        dbLog("cOnlineAI::RecvProps - discarding prop (%d %s) due to context mismatch\n",
              mOwnerProp != nullptr ? mOwnerProp->GetInstanceId() : -1,
              mOwnerProp != nullptr ? mOwnerProp->GetName() : "");
        return false;
    }
    // A peer's input drives our copy: values that are not numbers are refused, the rest bounded.
    if (!AllFinite(record)) return false;
    mNetSteer = record.mSteer;
    mNetThrottle = record.mThrottle;
    mNetBrake = record.mBrake;
    BoundInput(mNetSteer, mNetThrottle, mNetBrake);
    return true;
}

int32_t cVehicle::WriteNetworkExtra(uint8_t* out, int32_t size) const {
    cVehicleNetState input;
    FillNetState(input);
    return input.WriteInput(out, size);
}

bool ReadVehicleNetState(const cPropNetState& base, const uint8_t* data, int32_t size, cVehicleNetState& out) {
    out.cPropNetState::CopyFrom(base);
    // The size has to match exactly, although ReadInput itself would accept a longer buffer. The
    // base part has been copied by this point, so the output is only to be used when the result is
    // true.
    return size == cVehicleNetState::INPUT_WIRE_SIZE && out.ReadInput(data, size);
}

bool cVehicle::ReadNetworkExtra(const cPropNetState& base, const uint8_t* data, int32_t size) {
    cVehicleNetState received(base.mShortForm != 0);
    if (!ReadVehicleNetState(base, data, size, received)) return false;
    // Only stores the record. The input changes when ApplyNetworkState runs, so a receipt in the
    // middle of a frame does not affect driving at once.
    ReadNetworkState(received);
    return true;
}

void cVehicle::FillNetState(cVehicleNetState& out) const {
    out.mSteer = mNetSteer;
    out.mThrottle = mNetThrottle;
    out.mBrake = mNetBrake;
}

// ---- Seats ----

void cVehicle::SetNumSeats(int32_t seats) {
    // The count comes from data and bounds loops over the four seats.
    if (seats < 1 || seats > MAX_SEATS) {
        dbLog("cVehicle: NumberOfSeats %d outside 1..%d, clamped\n", seats, MAX_SEATS);
        seats = seats < 1 ? 1 : MAX_SEATS;
    }
    mNumSeats = seats;
}

// An actor that is not seated also gives 0, which is the driver's seat. Code that has to tell the
// two apart asks IsSeated first, as RemovePassenger does.
int32_t cVehicle::GetSeatOfActor(const cGameActor* actor) const {
    for (int32_t seat = 0; actor != nullptr && seat < mNumSeats; ++seat)
        if (mSeats[seat] == actor) return seat;
    return 0;
}

bool cVehicle::IsSeated(const cGameActor* actor) const {
    for (int32_t seat = 0; actor != nullptr && seat < mNumSeats; ++seat)
        if (mSeats[seat] == actor) return true;
    return false;
}

int32_t cVehicle::CountOccupants() const {
    int32_t count = 0;
    for (int32_t seat = 0; seat < mNumSeats; ++seat) count += mSeats[seat] != nullptr ? 1 : 0;
    return count;
}

bool cVehicle::HasOccupantInTransition() const {
    int32_t seats = mNumSeats;
    if (mItem != nullptr && mItem->mNumberOfSeats < seats) seats = mItem->mNumberOfSeats;
    for (int32_t seat = 0; seat < seats; ++seat)
        if (mSeats[seat] != nullptr && IsTransitionState(mSeats[seat]->GetStatusInfo().GetCurrentAnimState()))
            return true;
    return false;
}

bool cVehicle::AddPassenger(cGameActor* actor) {
    if (actor == nullptr) return false;
    // An actor already seated keeps its seat rather than taking a second one.
    if (IsSeated(actor)) return true;
    // An actor for which IsPlayerControlState0 holds is looked after from seat 1 on, so it does
    // not get the driver's seat here; others take seat 0 when it is free. Only the seat entry is
    // filled, without the rest of the entering steps.
    for (int32_t seat = actor->IsPlayerControlState0() ? 1 : 0; seat < mNumSeats; ++seat) {
        if (mSeats[seat] != nullptr && mSeats[seat] != actor) continue;
        mSeats[seat] = actor;
        return true;
    }
    return false;
}

// When the wanted seat is taken or not valid, AddPassenger decides: an actor already seated stays
// where it is, and a new one gets the first seat open to it. A true result therefore does not
// promise the seat that was asked for.
bool cVehicle::SetPassengerSeat(cGameActor* actor, int32_t seat) {
    if (actor == nullptr) return false;
    if (IsValidSeat(seat) && mSeats[seat] == nullptr) {
        // One seat per actor: a move leaves the old seat.
        for (cGameActor*& seated : mSeats)
            if (seated == actor) seated = nullptr;
        mSeats[seat] = actor;
        return true;
    }
    return AddPassenger(actor);
}

// Fills the seat whoever was in it, so the caller has to pick a free one. The seat entry is
// written before BeginEnter, because FinishEnter may run from there at once and looks up the
// actor's seat number.
void cVehicle::PlaceActorInSeat(cGameActor* actor, int32_t seat) {
    if (mOwnerProp == nullptr || actor == nullptr) return;
    const cBaseItem* item = mOwnerProp->mItemDef;
    if (item == nullptr || !item->IsA("cVehicleItem")) return;
    // The bound comes from the clamped seat count, never straight from the definition.
    if (seat < 0 || seat >= mNumSeats) return;
    if (cAIManager* ai = AIManagerOf(actor->mGameScene)) ai->OnActorEnteredVehicle(actor, mOwnerProp);
    SeatActorBody(*actor);
    actor->GetStatusInfo().mVehicle = this;
    mSeats[seat] = actor;
    // Only a player at the wheel takes the input slot; passengers and NPC drivers leave it as it
    // is. RemovePassenger sets it back to -1.
    if (seat == 0 && actor->IsPlayer()) mInputSlot = actor->mIndex;
    actor->ForceAnimState(seat == 0 ? ANIM_DRIVER_SEATED : ANIM_PASSENGER_SEATED, cGameActor::MAIN_ANIM_CONTROLLER);
    SetControllerVehicle(*actor, this);
    BeginEnter(actor);
}

// The first half of entering: it marks the controller, sends the notice and makes the driver's
// claim. The second half, FinishEnter, follows at once when the owner is ready; otherwise the
// actor waits in mPendingEnters until an Update finds the owner ready.
void cVehicle::BeginEnter(cGameActor* actor) {
    if (actor == nullptr || mOwnerProp == nullptr || mOwnerProp->mTransform == nullptr) return;
    actor->GetController().mVehicleState = VEHICLE_STATE_GETTING_IN;
    mOwnerProp->mTransform->mFlag2 |= FLAG2_DRIVER_SEAT_TAKEN;
    if (cAIManager* ai = AIManagerOf(mOwnerProp->mScene)) ai->OnNotify36(actor, this);
    if (IsDriver(actor) && actor->IsPlayer()) SetOwnerClaim(actor->mIndex, 2, true);
    if (IsOwnerReady()) {
        FinishEnter(actor);
        return;
    }
    // An actor waits once; when no entry is free its seat is given back so nobody is stranded.
    for (const cGameActor* pending : mPendingEnters)
        if (pending == actor) return;
    for (cGameActor*& pending : mPendingEnters) {
        if (pending != nullptr) continue;
        pending = actor;
        ++mNumPendingEnters;
        return;
    }
    dbLog("cVehicle: no free pending enter, %p leaves its seat\n", static_cast<void*>(actor));
    // Asked while the actor still holds its seat, because the flag below may only be cleared when
    // the driver is the one who loses it.
    const bool wasDriver = IsDriver(actor);
    for (cGameActor*& seated : mSeats)
        if (seated == actor) seated = nullptr;
    if (wasDriver) mOwnerProp->mTransform->mFlag2 &= ~FLAG2_DRIVER_SEAT_TAKEN;
    actor->GetStatusInfo().mVehicle = nullptr;
}

// The second half of entering. A driver turns on the driver flag, the engine audio's driver state,
// the body filter and the controller mode, and gets an audio record when driving from another
// machine. For a passenger as for a driver, the prop may be unfrozen, the AI manager is told the
// seat, and the body is woken.
void cVehicle::FinishEnter(cGameActor* actor) {
    if (actor == nullptr || mOwnerProp == nullptr) return;
    if (IsDriver(actor)) {
        if (cPropAudioEmitter* emitter = mOwnerProp->GetAudioEmitter()) emitter->SetDriverPresent(true);
        if (actor->IsPlayer()) SetOwnerClaim(actor->mIndex, 2, true);
        mVehicleFlags |= VFLAG_HAS_DRIVER;
        SetBodyFilter(FILTER_WITH_DRIVER);
        if (!IsDriverLocalOrUnowned()) EnsureAudioRecord();
        if (mItem != nullptr) GetVehicleServices().SetControllerMode(*this, mItem->mVehicleControllerMode);
    }
    if (mOwnerProp->mUnfrozenWord != -1 && (mOwnerProp->mUnfrozenWord & 0x2) != 0 &&
        (mOwnerProp->mUnfrozenWord & 0x1) == 0)
        mOwnerProp->UnfreezeAll(mOwnerProp->mScene);
    if (cAIManager* ai = AIManagerOf(mOwnerProp->mScene))
        ai->OnNotify151(this, reinterpret_cast<tAIWord>(actor), static_cast<tAIWord>(GetSeatOfActor(actor)));
    mBalanceValue = 0.0f;
    if (mPhysicsObject != nullptr) GetPropPhysicsKit().Activate(*mPhysicsObject);
}

// Undoes an entry at whatever stage it is. An actor still waiting is taken out of the pending
// list. Returns the seat that was left, or -1 for null or an actor without a seat; the driver test
// comes first because the seat is emptied further down.
int32_t cVehicle::RemovePassenger(cGameActor* actor, bool force) {
    const bool driver = IsDriver(actor);
    if (actor != nullptr) {
        if (driver && mOwnerProp != nullptr && mOwnerProp->mTransform != nullptr)
            mOwnerProp->mTransform->mFlag2 &= ~FLAG2_DRIVER_SEAT_TAKEN;
        for (cGameActor*& pending : mPendingEnters) {
            if (pending != actor) continue;
            pending = nullptr;
            --mNumPendingEnters;
        }
        mSpinState = SPIN_NONE;
        ReleaseSpinEffects();
        if (actor->GetStatusInfo().mVehicle == this) actor->GetStatusInfo().mVehicle = nullptr;
        SetControllerVehicle(*actor, nullptr);
    }
    int32_t seat = -1;
    if (IsSeated(actor)) {
        seat = GetSeatOfActor(actor);
        if (force || driver) {
            mVehicleFlags = static_cast<uint8_t>(mVehicleFlags & ~VFLAG_HAS_DRIVER);
            mInputSlot = -1;
            if (mOwnerProp == nullptr || mOwnerProp->mItemDef == nullptr)
                mVehicleFlags |= VFLAG_SLOT_WITHOUT_DEFINITION;
            if (IsOwnerReady()) {
                SetBodyFilter(FILTER_WITHOUT_DRIVER);
                // The input is cleared here and in the kit as well, so that an empty vehicle does
                // not drive on with its driver's last throttle and steering.
                mThrottle = mSteerInput = 0.0f;
                if (mKit != nullptr) mKit->ClearDriverInput();
                if (cPropAudioEmitter* emitter = mOwnerProp->GetAudioEmitter()) emitter->SetDriverPresent(false);
            }
        }
        mSeats[seat] = nullptr;
        mLastEjected = force;
        if (IsOwnerReady()) {
            actor->SetHeading(GetOwnerHeading());
            actor->SetPendingVector(COORD3(0.0f, 1.0f, 0.0f));
            if (cAIManager* ai = AIManagerOf(mOwnerProp->mScene)) {
                ai->OnNotify37(reinterpret_cast<tAIWord>(actor), reinterpret_cast<tAIWord>(this));
                ai->OnNotify38(actor, this, seat);
            }
            cDynamicProp* held = GetVehicleServices().GetHeldProp(*actor);
            if (held != nullptr && held->GetPhysicsObject() != nullptr)
                GetPropPhysicsKit().SetFilter(*held->GetPhysicsObject(), 0);
        }
        // The audio record belongs to a driver on another machine. The test reads the control
        // word, so it is made before SetOwnerClaim below writes to that same word.
        if (IsNetworkSessionActive() && !IsDriverLocalOrUnowned()) ReleaseAudioRecord();
    }
    if (actor != nullptr) ReleaseActorBody(*actor);
    if (actor != nullptr && actor->IsPlayer()) SetOwnerClaim(actor->mIndex, 1, false);
    if (mOwnerProp != nullptr && (mOwnerProp->mUnfrozenWord & 0x2) == 0) {
        mOwnerProp->FreezeAll(mOwnerProp->mScene);
        if (mPhysicsObject != nullptr) GetPropPhysicsKit().SetFilter(*mPhysicsObject, 0);
    }
    return seat;
}

// ---- Queries ----

bool cVehicle::CanBeModded() const {
    const cBaseItem* item = mOwnerProp != nullptr ? mOwnerProp->mItemDef : nullptr;
    const cBikeItem* bike = item != nullptr ? item->As<cBikeItem>() : nullptr;
    if (bike == nullptr || !bike->mCanBeModdable) return false;
    // A prop that holds no streamed definition answers -1, which is none of the first six.
    const int32_t index = GetPropDamageServices().GetStreamedDefinitionIndex(*mOwnerProp);
    return index >= 0 && index < MODDABLE_DEFINITIONS;
}

// Returns the place in the list counted from 1, so "ChopperBikeSingle" gives 1 and "KXRBike" gives
// 4, while 0 stands for any other item or none. Reordering the names changes the results.
int32_t cVehicle::GetBikeKindIndex() const {
    const cBaseItem* item = mOwnerProp != nullptr ? mOwnerProp->mItemDef : nullptr;
    if (item == nullptr || item->GetName() == nullptr) return 0;
    const uint32_t hash = HashName(item->GetName());
    const char* const kinds[] = {"ChopperBikeSingle", "GirlsBike", "WheelchairBike", "KXRBike"};
    for (int32_t i = 0; i < 4; ++i)
        if (hash == HashName(kinds[i])) return i + 1;
    return 0;
}

bool cVehicle::IsSportsCar() const {
    const cBaseItem* item = mOwnerProp != nullptr ? mOwnerProp->mItemDef : nullptr;
    return item != nullptr && item->GetName() != nullptr && HashName(item->GetName()) == HashName("SportsCar");
}

// A bike is driven by wheel 1, and other vehicles by wheels 2 and up, their rear ones. The
// "Hummer" is the exception, with every wheel driven.
bool cVehicle::IsWheelDriven(int32_t wheel) {
    if (VehicleAsBike() != nullptr) return wheel == 1;
    const cBaseItem* item = mOwnerProp != nullptr ? mOwnerProp->mItemDef : nullptr;
    if (item != nullptr && item->GetName() != nullptr && HashName(item->GetName()) == HashName("Hummer")) return true;
    return wheel > 1;
}

float cVehicle::GetHeight() const {
    const float base = cDynamicPropExtension::GetHeight();
    return mItem != nullptr ? base + mItem->mAxleSets[0].mRadius : base;
}

float cVehicle::GetHeading() const {
    // The body's rotation is preferred because mRotation is refreshed only in Update. The angle is
    // 0 when facing +z and a quarter turn, about 1.57, when facing +x.
    const QUAT rotation = mPhysicsObject != nullptr ? mPhysicsObject->GetRotation() : mRotation;
    const COORD3 forward = rotation.RotateVector(COORD3(0.0f, 0.0f, 1.0f));
    return std::atan2(forward.x, forward.z);
}

COORD3 cVehicle::GetLocalOffsetTo(const COORD3& point) const {
    MATRIX44 inverse;
    GetInverseMatrix(GetWorldMatrix(), inverse);
    return inverse.TransformPoint(point);
}

COORD3 cVehicle::GetExitPosition(int32_t seat) const {
    const MATRIX44 world = GetWorldMatrix();
    const cVehicleItem* item = GetDefinition();
    if (item == nullptr || !IsValidSeat(seat) || seat >= cVehicleItem::NUM_SEATS)
        return world.TransformPoint(COORD3(0.0f, 0.0f, 0.0f));
    COORD3 local = item->mSeats[seat];
    // The exit lies further out on the seat's own side: a seat at x = -0.4 moves towards negative
    // x, and a seat at exactly 0 goes to the positive side.
    local.x += local.x < 0.0f ? -EXIT_SIDE_DISTANCE : EXIT_SIDE_DISTANCE;
    return world.TransformPoint(local);
}

tVehicleDamageCurve cVehicle::GetDamageCurve(bool victimOnGround) const {
    tVehicleDamageCurve curve;
    const cVehicleItem* item = GetDefinition();
    if (item == nullptr) return curve;
    // The definition's two actor curves: the boss one for a victim that stands, the survivor one for a
    // victim lying on the ground.
    if (victimOnGround) {
        curve.mThresholdKmh = item->mDamageSURVMinSpeed;
        curve.mFactor = item->mDamageSURVPerKMH;
        curve.mBase = item->mDamageSURVFlat;
    } else {
        curve.mThresholdKmh = item->mDamageBOSSMinSpeed;
        curve.mFactor = item->mDamageBOSSPerKMH;
        curve.mBase = item->mDamageBOSSFlat;
    }
    return curve;
}

float cVehicle::GetPitch() const {
    const COORD3 forward = GetWorldMatrix().TransformVector(COORD3(0.0f, 0.0f, 1.0f));
    // Measured against the horizontal length of the forward axis: level gives 0, a raised nose is
    // positive, and a forward axis of (0, 0.5, 0.866) gives about 30 degrees in radians.
    return std::atan2(forward.y, std::sqrt(forward.x * forward.x + forward.z * forward.z));
}

// Asks only for an owner with a definition. It is a weaker test than IsOwnerReady, which asks the
// owner itself and gates Update.
bool cVehicle::IsReady() const { return mOwnerProp != nullptr && mOwnerProp->mItemDef != nullptr; }

bool cVehicle::IsTippedOver() const {
    const float limit = mItem != nullptr ? mItem->mMinYRotationRequiredToBeFlipped : 0.001f;
    const QUAT rotation =
        mOwnerProp != nullptr && mOwnerProp->mTransform != nullptr ? mOwnerProp->mTransform->mRotation : QUAT();
    // The y of the turned up axis is 1 when upright, 0 on the side and -1 on the roof. A limit of
    // 0.5 counts as tipped beyond 60 degrees; the fallback of 0.001 needs the vehicle to lie
    // practically on its side.
    return rotation.RotateVector(COORD3(0.0f, 1.0f, 0.0f)).y < limit;
}

bool cVehicle::IsCart() const {
    static const uint32_t carts[] = {HashName("IndustrialCart"), HashName("SecurityCart"), HashName("PostalCart")};
    const cBaseItem* item = mOwnerProp != nullptr ? mOwnerProp->mItemDef : nullptr;
    if (item == nullptr || item->GetName() == nullptr) return false;
    const uint32_t hash = HashName(item->GetName());
    for (uint32_t cart : carts)
        if (hash == cart) return true;
    return false;
}

bool cVehicle::IsFrontWheelUp() const {
    if (mKit == nullptr || mItem == nullptr || mNumWheels == 0) return false;
    for (int32_t wheel = 0; wheel < mNumWheels; ++wheel) {
        const tAxleSet* axle = mItem->GetAxleSetForWheel(wheel);
        const bool steers = axle != nullptr && axle->mDoesWheelSteer;
        // A steering wheel must be off the ground and any other wheel on it, so a wheel fails when
        // contact equals steering. With the whole vehicle in the air the rear wheel has no contact
        // and does not steer, the two are equal, and the answer is false.
        if (mKit->IsWheelInContact(wheel) == steers) return false;
    }
    return true;
}

bool cVehicle::IsNearerRightFrontWheel(float x, float, float z) const {
    const COORD3 left = GetWheelWorldPosition(0);
    const COORD3 right = GetWheelWorldPosition(1);
    // Squared distances are enough to compare, and height is left out. A point equally far from
    // both wheels counts as nearer the left one.
    const float toLeft = (x - left.x) * (x - left.x) + (z - left.z) * (z - left.z);
    const float toRight = (x - right.x) * (x - right.x) + (z - right.z) * (z - right.z);
    return toRight < toLeft;
}

COORD3 cVehicle::GetAxleCentre(int32_t axle) const {
    if (mOwnerProp == nullptr) return COORD3(0.0f, 0.0f, 0.0f);
    // Axle 0 is read from bones 7 and 8, and any other number from bones 5 and 6. The result is in
    // the vehicle's own space, as with GetWheelBonePosition, and needs the world matrix before it
    // is used as a place in the level.
    const int32_t first = axle == 0 ? 7 : 5;
    const COORD3 a = mOwnerProp->GetVehicleBoneMatrix(first).GetTranslation();
    const COORD3 b = mOwnerProp->GetVehicleBoneMatrix(first + 1).GetTranslation();
    return (a + b) * 0.5f;
}

COORD3 cVehicle::GetWheelBonePosition(int32_t wheel) const {
    if (mOwnerProp == nullptr) return COORD3(0.0f, 0.0f, 0.0f);
    return mOwnerProp->GetVehicleBoneMatrix(FIRST_WHEEL_BONE + wheel).GetTranslation();
}

COORD3 cVehicle::GetWheelHardPoint(int32_t wheel) const {
    const cModel* model = mOwnerProp != nullptr && mOwnerProp->mModelInstance != nullptr
                              ? mOwnerProp->mModelInstance->GetModel()
                              : nullptr;
    // The locator types run on from 31, so wheels 0 to 3 look for 31 to 34. A model without the
    // locator gives the zero point.
    const tModelLocator* locator = model != nullptr ? model->FindLocator(31 + wheel, 0xFFFFFFFFu) : nullptr;
    return locator != nullptr ? locator->mTranslation : COORD3(0.0f, 0.0f, 0.0f);
}

COORD3 cVehicle::GetWheelWorldPosition(int32_t wheel) const {
    return GetWorldMatrix().TransformPoint(GetWheelBonePosition(wheel));
}

float cVehicle::GetWheelVisualOffset(int32_t wheel) const {
    if (!IsSportsCar()) return 0.0f;
    // Odd wheels shift the opposite way to even ones. GetWheelWorldTransform applies the offset to
    // the drawn wheel only, not to the physics.
    return (wheel & 1) != 0 ? -0.3f : 0.3f;
}

bool cVehicle::HasAnyWheelContact() const {
    for (int32_t wheel = 0; mKit != nullptr && wheel < mNumWheels; ++wheel)
        if (mKit->IsWheelInContact(wheel)) return true;
    return false;
}

bool cVehicle::IsGroundedFor() const {
    if (mKit == nullptr || mNumWheels == 0 || !HasAnyWheelContact() || mOwnerProp == nullptr ||
        mOwnerProp->mScene == nullptr)
        return false;
    // Touching the ground now is not enough. The last update without any contact has to lie more
    // than GROUNDED_SECONDS back, so a brief touch between two hops does not count.
    return mOwnerProp->mScene->GetElapsedSeconds() - mLastAirborneTime > GROUNDED_SECONDS;
}

float cVehicle::GetTotalSkidEnergy() const {
    float energy = 0.0f;
    for (int32_t wheel = 0; mPhysicsObject != nullptr && mKit != nullptr && wheel < mNumWheels; ++wheel)
        energy += mKit->GetWheelSkidEnergy(wheel);
    return energy;
}

// The length of the whole velocity, so it has no sign and includes sliding and falling, unlike
// mForwardSpeed, which measures along the heading.
float cVehicle::GetSpeedKmh() const { return mLinearVelocity.Length() * 3.6f; }

int32_t cVehicle::GetKitSpeedKmh() const {
    if (mKit == nullptr || !IsOwnerReady()) return 0;
    // The cast cuts off the fraction: 59.9 reads as 59.
    return static_cast<int32_t>(mKit->GetSpeedKmh());
}

bool cVehicle::IsDriverLocalOrUnowned() const {
    // Outside a network session, or without a control word, the answer is true, so an offline
    // driver takes the local path in FinishEnter and gets no audio record.
    if (!IsNetworkSessionActive() || mOwnerProp == nullptr || mOwnerProp->mControl == nullptr) return true;
    const int32_t local = mOwnerProp->mScene != nullptr ? mOwnerProp->mScene->GetLocalUserPlayer() : 0;
    return static_cast<int32_t>(*mOwnerProp->mControl & CONTROL_OWNER_BITS) == local;
}

void cVehicle::EnsureAudioRecord() {
    // Asked for only when none is held, so a repeated FinishEnter keeps the same record, and one
    // ReleaseAudioRecord gives it back.
    if (mAudioRecord == nullptr) mAudioRecord = GetVehicleServices().FindOrCreateAudioRecord(*this);
}

void cVehicle::ReleaseAudioRecord() {
    if (mAudioRecord == nullptr) return;
    GetVehicleServices().ReleaseAudioRecord(*this, mAudioRecord);
    mAudioRecord = nullptr;
}

// A zombie already listed gives true without a second entry, so true means it is listed now. Null
// or a full list gives false. Update removes an entry when the services report its contact as
// over.
bool cVehicle::AddContact(const void* zombie) {
    if (zombie == nullptr) return false;
    for (int32_t i = 0; i < mNumContacts; ++i)
        if (mContacts[i] == zombie) return true;
    if (mNumContacts >= MAX_CONTACTS) return false;
    mContacts[mNumContacts++] = zombie;
    return true;
}

// ---- The bodies of the occupants ----

void cVehicle::SeatActorBody(cGameActor& actor) {
    if (actor.mProxy == nullptr) return;
    cPropPhysicsKit& kit = GetPropPhysicsKit();
    // A keyframed body goes where it is put and is not pushed about by forces, so the seated
    // actor's body does not fight the vehicle. The new filter is followed by UpdateFilter so that
    // the world takes it up.
    kit.SetMotionType(*actor.mProxy, PROP_MOTION_KEYFRAMED);
    kit.SetFilter(*actor.mProxy, FILTER_SEATED_ACTOR);
    kit.UpdateFilter(*actor.mProxy);
    ++actor.GetStatusInfo().mProxyRefilters;
}

// The counterpart of SeatActorBody: the motion type is restored, but the filter becomes
// FILTER_LEFT_ACTOR and not whatever it was before the actor sat down.
void cVehicle::ReleaseActorBody(cGameActor& actor) {
    if (actor.mProxy == nullptr) return;
    actor.GetController().mVehicleState = cActorController::VEHICLE_STATE_NONE;
    cPropPhysicsKit& kit = GetPropPhysicsKit();
    kit.RestoreMotionType(*actor.mProxy);
    kit.SetFilter(*actor.mProxy, FILTER_LEFT_ACTOR);
    kit.UpdateFilter(*actor.mProxy);
    ++actor.GetStatusInfo().mProxyRefilters;
}

void cVehicle::SetBodyFilter(uint32_t filter) {
    if (mPhysicsObject == nullptr) return;
    cPropPhysicsKit& kit = GetPropPhysicsKit();
    kit.SetFilter(*mPhysicsObject, filter);
    kit.UpdateFilter(*mPhysicsObject);
}

void cVehicle::SetControllerVehicle(cGameActor& actor, cVehicle* vehicle) {
    // When the vehicle is being cleared, the old one has to be read before SetVehicle overwrites
    // it, because its body is the one whose collisions need filtering again.
    cVehicle* refiltered = vehicle != nullptr ? vehicle : actor.GetController().GetVehicle();
    actor.GetController().SetVehicle(vehicle);
    if (refiltered != nullptr && refiltered->mPhysicsObject != nullptr)
        GetPropPhysicsKit().UpdateFilter(*refiltered->mPhysicsObject);
}

// ---- Helpers ----

cAIManager* cVehicle::AIManagerOf(cScene* scene) { return scene != nullptr ? scene->GetAIManager() : nullptr; }

bool cVehicle::IsOwnerReady() const { return mOwnerProp != nullptr && mOwnerProp->IsReady(); }

void cVehicle::SetOwnerClaim(int32_t player, uint32_t claim, bool clearOthers) {
    // Claims belong to players 0..3; an NPC driver (-1) and the shared owner (4) take none.
    if (player < 0 || player > 3 || mOwnerProp == nullptr || mOwnerProp->mControl == nullptr) return;
    // Entering comes here with claim 2 and clearOthers set; leaving comes with claim 1 and without
    // it.
    SetRenderLayerBits(*mOwnerProp->mControl, player, claim, clearOthers);
}

const cVehicleItem* cVehicle::GetDefinition() const {
    // The vehicle keeps its definition once its body is made; before that the prop's is the same.
    if (mItem != nullptr) return mItem;
    const cBaseItem* definition = GetOwner() != nullptr ? GetOwner()->mItemDef : nullptr;
    return definition != nullptr && definition->IsA("cVehicleItem") ? static_cast<const cVehicleItem*>(definition)
                                                                     : nullptr;
}

// The output is set to zero before the seat and definition are tested, so a false result still
// leaves a defined point, except when the pointer itself is null.
bool cVehicle::GetSeatWorldPosition(int32_t seat, COORD3* out) const {
    if (out == nullptr) return false;
    *out = COORD3(0.0f, 0.0f, 0.0f);
    if (!IsValidSeat(seat) || seat >= cVehicleItem::NUM_SEATS) return false;
    const cVehicleItem* item = GetDefinition();
    if (item == nullptr) return false;
    *out = GetWorldMatrix().TransformPoint(item->mSeats[seat]);
    return true;
}

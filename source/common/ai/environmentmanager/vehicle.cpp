#include "source/common/ai/environmentmanager/vehicle.h"

#include <cmath>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/propcontrolword.h"
#include "source/common/ai/environmentmanager/vehicledrivetrain.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

namespace {

// Occupants in these animation states are getting in or out, and the body is held still meanwhile.
constexpr int32_t TRANSITION_STATES[] = {138, 669, 866, 867};

bool IsTransitionState(int32_t state) {
    for (int32_t transition : TRANSITION_STATES)
        if (state == transition) return true;
    return false;
}

float Clamp(float value, float low, float high) { return value < low ? low : value > high ? high : value; }

bool AllFinite(const cVehicleNetState& record) {
    return std::isfinite(record.mSteer) && std::isfinite(record.mThrottle) && std::isfinite(record.mBrake);
}

void WriteFloat(uint8_t* out, float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    for (int32_t i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(bits >> (8 * i));
}

float ReadFloat(const uint8_t* in) {
    uint32_t bits = 0;
    for (int32_t i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(in[i]) << (8 * i);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// The one record every vehicle answers for the network code's own use.
cVehicleNetState gSharedNetState;

}  // namespace

// ---- Network state ----

void cVehicleNetState::CopyFrom(const cVehicleNetState& other) {
    cPropNetState::CopyFrom(other);
    mSteer = other.mSteer;
    mThrottle = other.mThrottle;
    mBrake = other.mBrake;
}

int32_t cVehicleNetState::Write(uint8_t* out, int32_t size) const {
    const int32_t base = cPropNetState::Write(out, size - INPUT_WIRE_SIZE);
    if (base < 0 || size - base < INPUT_WIRE_SIZE) return -1;
    WriteFloat(out + base, mSteer);
    WriteFloat(out + base + 4, mThrottle);
    WriteFloat(out + base + 8, mBrake);
    return base + INPUT_WIRE_SIZE;
}

bool cVehicleNetState::Read(const uint8_t* data, int32_t size, int32_t* consumed) {
    cVehicleNetState read(mShortForm != 0);
    int32_t base = 0;
    if (!read.cPropNetState::Read(data, size, &base)) return false;
    if (size - base < INPUT_WIRE_SIZE) {
        dbLog("cVehicleNetState::Read: the record ends before the driver input\n");
        return false;
    }
    read.mSteer = ReadFloat(data + base);
    read.mThrottle = ReadFloat(data + base + 4);
    read.mBrake = ReadFloat(data + base + 8);
    if (!AllFinite(read)) {
        dbLog("cVehicleNetState::Read: a driver input is not finite\n");
        return false;
    }
    read.mSteer = Clamp(read.mSteer, -1.0f, 1.0f);
    read.mThrottle = Clamp(read.mThrottle, 0.0f, 1.0f);
    read.mBrake = Clamp(read.mBrake, 0.0f, 1.0f);
    CopyFrom(read);
    if (consumed != nullptr) *consumed = base + INPUT_WIRE_SIZE;
    return true;
}

// ---- Life ----

cVehicle::cVehicle(cDynamicProp* owner) : cDynamicPropExtension(owner, TYPE_ID) { ResetVehicleState(); }

cVehicle::~cVehicle() {
    DeleteVehicleDrivetrain(mDrivetrain);
    // Leaving the vehicle ends any spin and its effects.
    mSpinState = SPIN_NONE;
    for (int32_t i = 0; i < 6; ++i) mEffectHandles[i] = -1;
}

void cVehicle::Reset() {
    if (mOwnerProp != nullptr) mOwnerProp->ResetState();
    ResetVehicleState();
}

void cVehicle::ResetVehicleState() {
    if (mVehicleFlags & VFLAG_SLOT_WITHOUT_DEFINITION)
        mVehicleFlags = static_cast<uint8_t>(mVehicleFlags & ~VFLAG_SLOT_WITHOUT_DEFINITION);
    else
        mInputSlot = -1;
    mVehicleFlags = static_cast<uint8_t>(mVehicleFlags & ~VFLAG_HAS_DRIVER);
    const cVehicleItem* item = nullptr;
    if (mOwnerProp != nullptr && mOwnerProp->mItemDef != nullptr && mOwnerProp->mItemDef->IsA("cVehicleItem"))
        item = static_cast<const cVehicleItem*>(mOwnerProp->mItemDef);
    if (item != nullptr) SetNumSeats(item->mNumberOfSeats);
    if (mOwnerProp != nullptr && mOwnerProp->GetPhysicsObject() != nullptr)
        mPhysicsObject = mOwnerProp->GetPhysicsObject();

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
    // A frame of no length keeps the last acceleration rather than dividing by zero.
    if (seconds > 0.0f) {
        const float inverse = 1.0f / seconds;
        mAcceleration = (mLinearVelocity - mPrevLinearVelocity) * inverse;
    }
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
    if (!IsOwnerReady()) return;

    for (tPendingEnter& pending : mPendingEnters) {
        if (pending.mKind != PENDING_ENTER) continue;
        cGameActor* actor = pending.mActor;
        pending = tPendingEnter{};
        --mNumPendingEnters;
        FinishEnter(actor);
    }
    const COORD3 forward = mRotation.RotateVector(COORD3(0.0f, 0.0f, 1.0f));
    const float length = forward.Length();
    mForwardSpeed = length > 0.0f ? Dot(mLinearVelocity, forward) / length * 3.6f : 0.0f;
    mFrameTime = seconds < MAX_FRAME_TIME ? seconds : MAX_FRAME_TIME;
    mOwnerProp->Update(seconds);

    if (mVehicleFlags & VFLAG_NEEDS_RIGHTING) {
        if (mPhysicsObject != nullptr) {
            SetOwnerRotation(mInitialRotation);
            SetOwnerPosition(mOwnerProp->mTransform->mPosition + COORD3(0.0f, 0.4f, 0.0f));
            SetLinearVelocity(COORD3(0.0f, 0.0f, 0.0f));
            SetAngularVelocity(COORD3(0.0f, 0.0f, 0.0f));
            mVehicleFlags = static_cast<uint8_t>(mVehicleFlags & ~VFLAG_NEEDS_RIGHTING);
        } else if (mRotation.RotateVector(COORD3(0.0f, 1.0f, 0.0f)).y > 0.75f) {
            mVehicleFlags = static_cast<uint8_t>(mVehicleFlags & ~VFLAG_NEEDS_RIGHTING);
        }
    }

    UpdateDriving();

    const float now = mOwnerProp->mScene != nullptr ? mOwnerProp->mScene->GetElapsedSeconds() : 0.0f;
    mLastAirborneTime = now;  // no kit wheels touch until the physics build gives the vehicle wheels
    if (mPhysicsObject != nullptr && HasOccupantInTransition()) {
        SetAngularVelocity(COORD3(0.0f, 0.0f, 0.0f));
        SetLinearVelocity(COORD3(0.0f, 0.0f, 0.0f));
    }
}

void cVehicle::Render(void* passes, int32_t passMask, float seconds) {
    if (mOwnerProp != nullptr) mOwnerProp->Render(passes, passMask, seconds);
}

void cVehicle::PrepareRender(float seconds, void* passData) {
    if (mOwnerProp != nullptr) mOwnerProp->PrepareRender(seconds, passData);
}

void cVehicle::OnPropRemoved(cDynamicProp* removed) {
    for (cDynamicProp*& prop : mWheelContactProps)
        if (prop == removed) prop = nullptr;
    cDynamicPropExtension::OnPropRemoved(removed);
}

// ---- Network ----

void* cVehicle::GetNetworkStateRecord() { return &gSharedNetState; }

bool cVehicle::NeedsNetworkSend(const tPropSendTracking& tracking) const {
    const float inputs[3] = {mNetSteer, mNetThrottle, mNetBrake};
    for (int32_t i = 0; i < 3; ++i)
        if (std::fabs(inputs[i] - mLastSentInput[i]) > NET_INPUT_THRESHOLD) return true;
    return tracking.mTime > NET_RESEND_SECONDS;
}

void cVehicle::MarkInputSent() {
    mLastSentInput[0] = mNetSteer;
    mLastSentInput[1] = mNetThrottle;
    mLastSentInput[2] = mNetBrake;
}

void cVehicle::ReadNetworkState(const cVehicleNetState& received) {
    mNetState[mNetStateIndex == 1 ? 0 : 1].CopyFrom(received);
    mNetStateDirty = 1;
}

bool cVehicle::ApplyNetworkState(int32_t sessionParity) {
    if (mNetStateDirty == 0) return false;
    const cVehicleNetState& record = mNetState[mNetStateIndex == 1 ? 0 : 1];
    mNetStateIndex = mNetStateIndex == 1 ? 0 : 1;
    mNetStateDirty = 0;
    return ApplyReceivedInput(record, sessionParity);
}

bool cVehicle::ApplyReceivedInput(const cVehicleNetState& record, int32_t sessionParity) {
    if (record.GetParity() != (sessionParity & 1)) {
        dbLog("cOnlineAI::RecvProps - discarding prop (%d %s) due to context mismatch\n",
              mOwnerProp != nullptr ? mOwnerProp->GetInstanceId() : -1,
              mOwnerProp != nullptr ? mOwnerProp->GetName() : "");
        return false;
    }
    // A peer's input drives our copy: values that are not numbers are refused, the rest bounded.
    if (!AllFinite(record)) return false;
    mNetSteer = Clamp(record.mSteer, -1.0f, 1.0f);
    mNetThrottle = Clamp(record.mThrottle, 0.0f, 1.0f);
    mNetBrake = Clamp(record.mBrake, 0.0f, 1.0f);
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
        if (mSeats[seat] != nullptr && IsTransitionState(mSeats[seat]->GetStatusInfo().mAnimState)) return true;
    return false;
}

bool cVehicle::AddPassenger(cGameActor* actor) {
    if (actor == nullptr) return false;
    // An actor already seated keeps its seat rather than taking a second one.
    if (IsSeated(actor)) return true;
    for (int32_t seat = actor->IsPlayerControlState0() ? 1 : 0; seat < mNumSeats; ++seat) {
        if (mSeats[seat] != nullptr && mSeats[seat] != actor) continue;
        mSeats[seat] = actor;
        return true;
    }
    return false;
}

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

void cVehicle::PlaceActorInSeat(cGameActor* actor, int32_t seat) {
    if (mOwnerProp == nullptr || actor == nullptr) return;
    const cBaseItem* item = mOwnerProp->mItemDef;
    if (item == nullptr || !item->IsA("cVehicleItem")) return;
    // The bound comes from the clamped seat count, never straight from the definition.
    if (seat < 0 || seat >= mNumSeats) return;
    if (cAIManager* ai = AIManagerOf(actor->mGameScene)) ai->OnActorEnteredVehicle(actor, mOwnerProp);
    actor->GetStatusInfo().mVehicle = this;
    mSeats[seat] = actor;
    if (seat == 0 && actor->IsPlayer()) mInputSlot = actor->mIndex;
    actor->GetStatusInfo().mAnimState = seat == 0 ? ANIM_DRIVER_SEATED : ANIM_PASSENGER_SEATED;
    BeginEnter(actor);
}

void cVehicle::BeginEnter(cGameActor* actor) {
    if (actor == nullptr || mOwnerProp == nullptr || mOwnerProp->mTransform == nullptr) return;
    mOwnerProp->mTransform->mFlag2 |= FLAG2_DRIVER_SEAT_TAKEN;
    if (cAIManager* ai = AIManagerOf(mOwnerProp->mScene)) ai->OnNotify36(actor, this);
    if (IsDriver(actor) && actor->IsPlayer()) SetOwnerClaim(actor->mIndex, 2, true);
    if (IsOwnerReady()) {
        FinishEnter(actor);
        return;
    }
    // An actor waits once; when no entry is free its seat is given back so nobody is stranded.
    for (const tPendingEnter& pending : mPendingEnters)
        if (pending.mKind == PENDING_ENTER && pending.mActor == actor) return;
    for (tPendingEnter& pending : mPendingEnters) {
        if (pending.mKind != PENDING_FREE) continue;
        pending = {PENDING_ENTER, actor};
        ++mNumPendingEnters;
        return;
    }
    dbLog("cVehicle: no free pending enter, %p leaves its seat\n", static_cast<void*>(actor));
    const bool wasDriver = IsDriver(actor);
    for (cGameActor*& seated : mSeats)
        if (seated == actor) seated = nullptr;
    if (wasDriver) mOwnerProp->mTransform->mFlag2 &= ~FLAG2_DRIVER_SEAT_TAKEN;
    actor->GetStatusInfo().mVehicle = nullptr;
}

void cVehicle::FinishEnter(cGameActor* actor) {
    if (actor == nullptr || mOwnerProp == nullptr) return;
    if (IsDriver(actor)) {
        if (actor->IsPlayer()) SetOwnerClaim(actor->mIndex, 2, true);
        mVehicleFlags |= VFLAG_HAS_DRIVER;
    }
    if (mOwnerProp->mUnfrozenWord != -1 && (mOwnerProp->mUnfrozenWord & 0x2) != 0 &&
        (mOwnerProp->mUnfrozenWord & 0x1) == 0)
        mOwnerProp->UnfreezeAll(mOwnerProp->mScene);
    if (cAIManager* ai = AIManagerOf(mOwnerProp->mScene))
        ai->OnNotify151(this, reinterpret_cast<tAIWord>(actor), static_cast<tAIWord>(GetSeatOfActor(actor)));
    mBalanceValue = 0.0f;
}

int32_t cVehicle::RemovePassenger(cGameActor* actor, bool force) {
    const bool driver = IsDriver(actor);
    if (actor != nullptr) {
        if (driver && mOwnerProp != nullptr && mOwnerProp->mTransform != nullptr)
            mOwnerProp->mTransform->mFlag2 &= ~FLAG2_DRIVER_SEAT_TAKEN;
        for (tPendingEnter& pending : mPendingEnters) {
            if (pending.mKind != PENDING_ENTER || pending.mActor != actor) continue;
            pending = tPendingEnter{};
            --mNumPendingEnters;
        }
        mSpinState = SPIN_NONE;
        for (int32_t i = 0; i < 6; ++i) mEffectHandles[i] = -1;
        if (actor->GetStatusInfo().mVehicle == this) actor->GetStatusInfo().mVehicle = nullptr;
    }
    int32_t seat = -1;
    if (IsSeated(actor)) {
        seat = GetSeatOfActor(actor);
        if (force || driver) {
            mVehicleFlags = static_cast<uint8_t>(mVehicleFlags & ~VFLAG_HAS_DRIVER);
            mInputSlot = -1;
            if (mOwnerProp == nullptr || mOwnerProp->mItemDef == nullptr)
                mVehicleFlags |= VFLAG_SLOT_WITHOUT_DEFINITION;
            if (IsOwnerReady()) mThrottle = mSteerInput = 0.0f;
        }
        mSeats[seat] = nullptr;
        mLastEjected = force;
        if (IsOwnerReady()) {
            actor->SetHeading(GetOwnerHeading());
            if (cAIManager* ai = AIManagerOf(mOwnerProp->mScene)) {
                ai->OnNotify37(reinterpret_cast<tAIWord>(actor), reinterpret_cast<tAIWord>(this));
                ai->OnNotify38(actor, this, seat);
            }
        }
    }
    if (actor != nullptr && actor->IsPlayer()) SetOwnerClaim(actor->mIndex, 1, false);
    if (mOwnerProp != nullptr && (mOwnerProp->mUnfrozenWord & 0x2) == 0) mOwnerProp->FreezeAll(mOwnerProp->mScene);
    return seat;
}

// ---- Queries ----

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

bool cVehicle::IsWheelDriven(int32_t wheel) {
    if (AsBike() != nullptr) return wheel == 1;
    const cBaseItem* item = mOwnerProp != nullptr ? mOwnerProp->mItemDef : nullptr;
    if (item != nullptr && item->GetName() != nullptr && HashName(item->GetName()) == HashName("Hummer")) return true;
    return wheel > 1;
}

float cVehicle::GetWheelVisualOffset(int32_t wheel) const {
    if (!IsSportsCar()) return 0.0f;
    return (wheel & 1) != 0 ? -0.3f : 0.3f;
}

// ---- Helpers ----

cAIManager* cVehicle::AIManagerOf(cScene* scene) { return scene != nullptr ? scene->GetAIManager() : nullptr; }

bool cVehicle::IsOwnerReady() const { return mOwnerProp != nullptr && mOwnerProp->IsReady(); }

void cVehicle::SetOwnerClaim(int32_t player, uint32_t claim, bool clearOthers) {
    // Claims belong to players 0..3; an NPC driver (-1) and the shared owner (4) take none.
    if (player < 0 || player > 3 || mOwnerProp == nullptr || mOwnerProp->mControl == nullptr) return;
    SetRenderLayerBits(*mOwnerProp->mControl, player, claim, clearOthers);
}

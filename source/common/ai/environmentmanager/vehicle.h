// cVehicle: the game object of a drivable prop, and the base of every vehicle class. It keeps up to
// four seat occupants (the driver in seat 0), runs the two halves of entering (the second waits until
// the prop is fully active) and leaving, clamps the frame time the driving model runs on, and trades
// the driver's input with the peer through its own network state record.
#pragma once

#include <cstdint>

#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/onlineai/propnetstate.h"

class cAIManager;
class cGameActor;
class cVehicleItem;
struct tVehicleDrivetrain;

// The prop state followed by the driver's steer, throttle and brake.
class cVehicleNetState : public cPropNetState {
public:
    static constexpr int32_t INPUT_WIRE_SIZE = 12;  // "mSteeringX", "mAcceleration", "mBrake"
    static constexpr int32_t SHORT_WIRE_SIZE = cPropNetState::SHORT_WIRE_SIZE + INPUT_WIRE_SIZE;
    static constexpr int32_t FULL_WIRE_SIZE = cPropNetState::FULL_WIRE_SIZE + INPUT_WIRE_SIZE;

    using cPropNetState::CopyFrom;
    using cPropNetState::cPropNetState;
    void CopyFrom(const cVehicleNetState& other);
    void ResetInput() { mSteer = mThrottle = mBrake = 0.0f; }
    int32_t GetWireSize() const { return cPropNetState::GetWireSize() + INPUT_WIRE_SIZE; }
    // The base fields, then the three inputs; -1 when it does not fit.
    int32_t Write(uint8_t* out, int32_t size) const;
    // A peer's record: false, with the record unchanged, for a short record, a base state the base
    // refuses or an input that is not finite. Steer is clamped to -1..1, the pedals to 0..1.
    bool Read(const uint8_t* data, int32_t size, int32_t* consumed = nullptr);

    float mSteer = 0.0f;
    float mThrottle = 0.0f;
    float mBrake = 0.0f;
};

class cVehicle : public cDynamicPropExtension {
    GM_GAMEOBJECT_CLASS(cVehicle, cDynamicPropExtension, GAMEOBJECT_VEHICLE)

public:
    static constexpr int32_t MAX_SEATS = 4;
    static constexpr int32_t MAX_PENDING_ENTERS = 4;
    static constexpr int32_t NUM_EFFECT_HANDLES = 8;
    static constexpr int32_t NUM_ATTACH_SLOTS = 8;
    static constexpr int32_t MAX_WHEELS = 6;
    static constexpr int32_t NETWORK_STATE_SIZE = 76;
    static constexpr float MAX_FRAME_TIME = 0.05f;
    static constexpr float NET_INPUT_THRESHOLD = 0.2f;
    static constexpr float NET_RESEND_SECONDS = 0.3f;

    // Seat animation states and the controller's vehicle state while getting in.
    static constexpr int32_t ANIM_DRIVER_SEATED = 130;
    static constexpr int32_t ANIM_PASSENGER_SEATED = 664;
    static constexpr int32_t VEHICLE_STATE_GETTING_IN = 2;
    // Collision filters of a seated actor, the body with and without a driver, and a leaving actor.
    static constexpr uint32_t FILTER_SEATED_ACTOR = 0x1287fbe;
    static constexpr uint32_t FILTER_WITH_DRIVER = 0x128f9ff;
    static constexpr uint32_t FILTER_WITHOUT_DRIVER = 0x128fdff;
    static constexpr uint32_t FILTER_LEFT_ACTOR = 0x131f9db;
    static constexpr uint32_t FLAG2_DRIVER_SEAT_TAKEN = 0x10000;
    static constexpr uint32_t PRIORITY_CALC_BIT = 0x10;  // in the owner's third flag word

    enum : uint8_t {
        VFLAG_HAS_DRIVER = 0x1,
        VFLAG_BRAKING = 0x2,
        VFLAG_ACCELERATING = 0x4,
        VFLAG_NEEDS_RIGHTING = 0x8,
        VFLAG_SLOT_WITHOUT_DEFINITION = 0x10,
        VFLAG_DEFINITION_BOOL = 0x20,
    };
    enum : int32_t { SPIN_QUICK = 0, SPIN_NONE = 1, SPIN_DONUT = 2 };
    enum : int32_t { DRIVE_IDLE = 0, DRIVE_STOPPED = 1, DRIVE_REVERSE = 2 };
    enum : int32_t { PENDING_FREE = 0, PENDING_ENTER = 1 };

    // A model part's pose; cleared by construction and reset.
    struct tPartPose {
        int32_t mId = 0;
        QUAT mRotation;
        float mValue = 0.0f;
        COORD3 mTranslation{0.0f, 0.0f, 0.0f};
        float mWeight = 0.0f;
    };
    static constexpr int32_t NUM_PART_POSES = 8;

    struct tPendingEnter {
        int32_t mKind = PENDING_FREE;
        cGameActor* mActor = nullptr;
    };

    explicit cVehicle(cDynamicProp* owner);
    ~cVehicle() override;
    // The constructor has already reset the vehicle; the factory's set-up step has nothing left.
    void Init() {}

    // The owner's reset, then the vehicle's own.
    void Reset() override;
    // The vehicle's own state reset, which construction runs directly whatever a derived class does.
    void ResetVehicleState();
    void Update(float seconds) override;
    void Render(void* passes, int32_t passMask, float seconds) override;
    void PrepareRender(float seconds, void* passData) override;
    const char* GetTypeName() const override { return "Vehicle"; }
    int32_t GetNumAttachSlots() const override { return NUM_ATTACH_SLOTS; }
    tParentLink* GetAttachSlots() override { return mAttachSlots; }
    void SetDamageStyle(int32_t style) override { mDamageStyle = style; }
    void OnPropRemoved(cDynamicProp* removed) override;
    // The driving model's frame step over the drive train the physics build made (none without one).
    virtual void UpdateDriving();

    // ---- Network ----
    void* GetNetworkStateRecord() override;
    int32_t GetNetworkStateSize() const override { return NETWORK_STATE_SIZE; }
    bool CanChangeOwner() const override { return mSeats[0] == nullptr; }
    bool HandlesNetworkSendTest() const override { return true; }
    bool HandlesNetworkWrite() const override { return true; }
    bool HandlesNetworkApply() const override { return true; }
    bool HandlesNetworkRead() const override { return true; }
    bool HandlesNetworkCorrection() const override { return HasOccupantInTransition(); }
    // True when an input moved by more than 0.2 since the last send or the last send is over 0.3 s old.
    bool NeedsNetworkSend(const tPropSendTracking& tracking) const;
    // The inputs now sent become the ones last sent.
    void MarkInputSent();
    // A received record into the buffer the index selects, marked dirty.
    void ReadNetworkState(const cVehicleNetState& received);
    // Takes the received record, switches the buffer and applies its input; false when none waits
    // or the record was discarded.
    bool ApplyNetworkState(int32_t sessionParity);
    // A record of the other session (parity bit) is discarded with a log line; otherwise its inputs,
    // when finite, become the net inputs, clamped to their ranges.
    bool ApplyReceivedInput(const cVehicleNetState& record, int32_t sessionParity);
    // Fills a record's inputs from this vehicle's net inputs.
    void FillNetState(cVehicleNetState& out) const;

    // ---- Seats ----
    int32_t GetNumSeats() const { return mNumSeats; }
    // The seat count from a definition, clamped to 1..4 (a logged error outside).
    void SetNumSeats(int32_t seats);
    bool IsValidSeat(int32_t seat) const { return seat >= 0 && seat < mNumSeats; }
    cGameActor* GetSeatOccupant(int32_t seat) const { return IsValidSeat(seat) ? mSeats[seat] : nullptr; }
    cGameActor* GetDriver() const { return mSeats[0]; }
    // 0 for an actor in no seat, as for the driver: ask IsDriver to tell them apart.
    int32_t GetSeatOfActor(const cGameActor* actor) const;
    bool IsSeated(const cGameActor* actor) const;
    bool IsDriver(const cGameActor* actor) const { return actor != nullptr && mSeats[0] == actor; }
    int32_t CountOccupants() const;
    bool HasFreeSeat() const { return CountOccupants() < mNumSeats; }
    bool HasOccupantInTransition() const;
    bool AddPassenger(cGameActor* actor);
    bool SetPassengerSeat(cGameActor* actor, int32_t seat);
    void PlaceActorInSeat(cGameActor* actor, int32_t seat);
    void BeginEnter(cGameActor* actor);
    void FinishEnter(cGameActor* actor);
    // Leaving; answers the seat the actor had, -1 when it sat in none.
    int32_t RemovePassenger(cGameActor* actor, bool force);
    bool WasLastEjected() const { return mLastEjected; }
    // An actor that leaves the game gives up its seat (NPC despawn).
    void ReleaseRider(cGameActor* actor) { RemovePassenger(actor, true); }
    int32_t GetNumPendingEnters() const { return mNumPendingEnters; }

    // ---- Queries ----
    // 1 ChopperBikeSingle, 2 GirlsBike, 3 WheelchairBike, 4 KXRBike, else 0.
    int32_t GetBikeKindIndex() const;
    bool IsSportsCar() const;
    bool IsSpinning() const { return mSpinState == SPIN_QUICK; }
    bool IsWheelDriven(int32_t wheel);
    // The model shift of a wheel along local x: 0.3 on the sports car, minus for odd wheels.
    float GetWheelVisualOffset(int32_t wheel) const;

    uint8_t mJumpBoostUsed = 0;
    float mPitchLimit = 0.0f;
    float mLeanAngle = 0.0f;
    float mBalanceValue = 0.0f;
    float mLeanRate = 0.0f;
    float mSteeringAngle = 0.0f;
    float mThrottle = 0.0f;
    int32_t mDriveDirection = DRIVE_IDLE;
    cPhysicsObject* mPhysicsObject = nullptr;
    const cVehicleItem* mItem = nullptr;
    float mFrameTime = 0.0f;
    int32_t mInputSlot = -1;
    uint8_t mVehicleFlags = 0;
    int32_t mNumWheels = 0;
    QUAT mInitialRotation;
    COORD3 mPrevPosition{0.0f, 0.0f, 0.0f};
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    QUAT mPrevRotation;
    QUAT mRotation;
    COORD3 mPrevLinearVelocity{0.0f, 0.0f, 0.0f};
    COORD3 mLinearVelocity{0.0f, 0.0f, 0.0f};
    COORD3 mPrevAngularVelocity{0.0f, 0.0f, 0.0f};
    COORD3 mAngularVelocity{0.0f, 0.0f, 0.0f};
    float mLastAirborneTime = -1.0f;
    float mLastGroundTime = -1.0f;
    float mLastMovingTime = -1.0f;
    uint8_t mStuck = 0;
    float mStuckStartTime = -1.0f;
    int32_t mSpinState = SPIN_NONE;
    float mSpinStartTime = 0.0f;
    COORD3 mSideImpulse{0.0f, 0.0f, 0.0f};
    COORD3 mAcceleration{0.0f, 0.0f, 0.0f};
    float mSteerInput = 0.0f;
    float mNetSteer = 0.0f;
    float mNetThrottle = 0.0f;
    float mNetBrake = 0.0f;
    float mForwardSpeed = 0.0f;
    int32_t mEffectHandles[NUM_EFFECT_HANDLES] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int32_t mDamageStyle = -1;
    static constexpr int32_t MAX_DAMAGE_MESHES = 64;
    uint8_t mDamageStatus[MAX_DAMAGE_MESHES] = {};
    float mLastSentInput[3] = {};
    int32_t mCameraShapeIndex = -1;
    uint8_t mNetStateDirty = 0;
    int32_t mNetStateIndex = 0;
    cVehicleNetState mNetState[2];
    cDynamicProp* mWheelContactProps[MAX_WHEELS] = {};
    const void* mSeatLocators[MAX_SEATS] = {};  // per seat, the model locator of its locator type
    COORD3 mStepVelocity{0.0f, 0.0f, 0.0f};
    COORD3 mLastPhysicsPosition{0.0f, 0.0f, 0.0f};
    tPartPose mPartPoses[NUM_PART_POSES];
    tVehicleDrivetrain* mDrivetrain = nullptr;  // the body, kit vehicle and components; owned

protected:
    // The AI manager of a scene, or none.
    static cAIManager* AIManagerOf(cScene* scene);
    bool IsOwnerReady() const;
    void SetOwnerClaim(int32_t player, uint32_t claim, bool clearOthers);

    int32_t mNumSeats = 1;
    cGameActor* mSeats[MAX_SEATS] = {};
    int32_t mNumPendingEnters = 0;
    tPendingEnter mPendingEnters[MAX_PENDING_ENTERS];
    tParentLink mAttachSlots[NUM_ATTACH_SLOTS];
    bool mLastEjected = false;
};

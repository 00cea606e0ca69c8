// cVehicle: the game object of a drivable prop, and the base of every vehicle class. It keeps up to
// four seat occupants (the driver in seat 0), runs the two halves of entering (the second waits until
// the prop is fully active) and leaving, clamps the frame time the driving model runs on, and trades
// the driver's input with the peer through its own network state record.
#pragma once

#include <cstdint>

#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/slotattachments.h"
#include "source/common/ai/onlineai/propnetstate.h"
#include "source/common/online/onlinesession.h"

class cAIManager;
class cGameActor;
class cVehicle;
class cVehicleItem;
struct tVehicleDrivetrain;
struct tCollisionDescription;
struct tHitInfo;

// What the vehicle reads from and asks of the physics kit's vehicle on its chassis; the physics build
// hands one to the vehicle with the body. The defaults answer as a kit vehicle without wheels.
class cVehicleKit {
public:
    virtual ~cVehicleKit() = default;
    virtual int32_t GetNumWheels() const { return 0; }
    virtual bool IsWheelInContact(int32_t) const { return false; }
    virtual COORD3 GetWheelContactPoint(int32_t) const { return COORD3(0.0f, 0.0f, 0.0f); }
    virtual COORD3 GetWheelContactNormal(int32_t) const { return COORD3(0.0f, 1.0f, 0.0f); }
    // The wheel's world transform, with or without the kit's own spin, turned further by the angle
    // about the axle.
    virtual MATRIX44 GetWheelTransform(int32_t wheel, bool withSpin, float extraAngle) const;
    virtual float GetWheelSkidEnergy(int32_t) const { return 0.0f; }
    // The user data of the chassis shape that is the bumper; none for a chassis without one.
    static constexpr uint32_t NO_BUMPER_SHAPE = 0xFFFFFFFFu;
    virtual uint32_t GetBumperShapeKey() const { return NO_BUMPER_SHAPE; }
    virtual float GetSuspensionStrength(int32_t) const { return 0.0f; }
    virtual float GetSuspensionLength(int32_t) const { return 0.0f; }
    // Friction, viscous friction and the most friction the wheel may have.
    virtual void GetWheelFriction(int32_t, float out[3]) const { out[0] = out[1] = out[2] = 0.0f; }
    virtual float GetEngineTorque() const { return 0.0f; }
    virtual float GetEngineRpm() const { return 0.0f; }
    virtual int32_t GetCurrentGear() const { return 0; }
    virtual bool IsReversing() const { return false; }
    virtual float GetSpeedKmh() const { return 0.0f; }
    virtual void SetCenterOfMass(const COORD3&) {}
    // Pitch limit, lean angle, balance value, lean rate and steering angle, for the two-wheeler step.
    virtual void SetVehicleValues(const float[5]) {}
    virtual void UpdateTyreMarks(float) {}
    // Steering, pedals, handbrake and reverse button back to rest.
    virtual void ClearDriverInput() {}
    // The action that steps the vehicle with the world; the kit takes the world lock itself.
    virtual bool IsActionInWorld() const { return false; }
    virtual void AddAction() {}
    virtual void RemoveAction() {}
    // The two-wheelers' balance: the up direction the balance step keeps, the stabilising constraint,
    // which constraint axis holds, and the pitch mode (2 while the bike points steeply up or down).
    virtual COORD3 GetBalanceUp() const { return COORD3(0.0f, 1.0f, 0.0f); }
    virtual bool IsStabiliserOn() const { return false; }
    virtual void SetStabiliser(bool) {}
    virtual void SelectConstraint(int32_t) {}
    virtual void SetPitchMode(int32_t) {}
    // Impulses on the chassis at a world point and about a world axis, and a world point's velocity.
    virtual void ApplyImpulse(const COORD3&, const COORD3&) {}
    virtual void ApplyAngularImpulse(const COORD3&) {}
    virtual COORD3 GetPointVelocity(const COORD3&) const { return COORD3(0.0f, 0.0f, 0.0f); }
};

// What the vehicle asks of the physics build, the driving input table, the zombies, audio, rumble
// and the debug drawing, with neutral answers until those are built; tests install their own.
class cVehicleServices {
public:
    virtual ~cVehicleServices() = default;
    // The chassis body and its kit vehicle from the shape list and the definition; none leaves the
    // owner to make its own body. The kit vehicle, when there is one, goes in kit. The default builds
    // the vehicle's drive train in its scene's physics world: model meshes carry no vertices yet, so the
    // chassis is the model's box, and the wheels stand at the wheel locators and bones.
    virtual cPhysicsObject* BuildPhysics(cVehicle& vehicle, const tCollisionDescription* shapes, int32_t count,
                                         uint32_t name, cVehicleKit** kit);
    // The world's physics step in seconds.
    virtual float GetPhysicsStep() { return 1.0f / 60.0f; }
    // A remote player's throttle, brake and steer into its entries of the vehicle's scene's input
    // table, for the local driving model; a player outside the four has none.
    virtual void SetRemoteDriverInput(cVehicle& vehicle, int32_t player, float throttle, float brake, float steer);
    // The controller mode of the vehicle's input slot in its scene's table.
    virtual void SetControllerMode(cVehicle& vehicle, int32_t mode);
    virtual void StartRumble(cGameActor& driver, int32_t effect);
    // A zombie that no longer touches the vehicle for good (its body flag 0x2000, or it starts to burn).
    virtual bool IsContactOver(const void*) { return false; }
    virtual void OnZombieContact(const void*, cVehicle&) {}
    virtual void PostAudioEvent(const char*, cDynamicProp&) {}  // neutral until game audio
    // The vehicle's record among the local player's in the scene's audio-visual reaction manager.
    virtual void* FindOrCreateAudioRecord(cVehicle&) { return nullptr; }  // neutral until game audio
    virtual void ReleaseAudioRecord(cVehicle&, void*) {}                  // neutral until game audio
    // The prop an actor holds, or none.
    virtual cDynamicProp* GetHeldProp(cGameActor&) { return nullptr; }
    // The dynamic prop whose body is at a world point, or none.
    virtual cDynamicProp* FindPropAt(const COORD3&) { return nullptr; }
    virtual void DrawText(float x, float y, const char* text);
    virtual void DrawWorldText(const COORD3&, const char*) {}
    virtual void DrawLine(const COORD3&, const COORD3&) {}
};
void SetVehicleServices(cVehicleServices* services);
cVehicleServices& GetVehicleServices();

// How hard a vehicle hits an actor at a speed: the base, and the factor for every km/h past the
// threshold. Speeds are the body's in metres per second.
struct tVehicleDamageCurve {
    float mThresholdKmh = 0.0f;
    float mFactor = 0.0f;
    float mBase = 0.0f;
    float Evaluate(float speed) const {
        const float over = speed * 3.6f - mThresholdKmh;
        return mBase + mFactor * (over > 0.0f ? over : 0.0f);
    }
};

// The prop state followed by the driver's steer, throttle and brake.
class cVehicleNetState : public cPropNetState {
public:
    static constexpr int32_t INPUT_WIRE_SIZE = 12;  // "mSteeringX", "mAcceleration", "mBrake"
    static constexpr int32_t SHORT_WIRE_SIZE = cPropNetState::SHORT_WIRE_SIZE + INPUT_WIRE_SIZE;
    static constexpr int32_t FULL_WIRE_SIZE = cPropNetState::FULL_WIRE_SIZE + INPUT_WIRE_SIZE;

    using cPropNetState::CopyFrom;
    using cPropNetState::cPropNetState;
    // The three inputs as they travel: false, with the record unchanged, when short or not finite.
    // Steer is clamped to -1..1, the pedals to 0..1.
    int32_t WriteInput(uint8_t* out, int32_t size) const;
    bool ReadInput(const uint8_t* data, int32_t size);
    void CopyFrom(const cVehicleNetState& other);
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
// A peer's prop state and the inputs after it into out; false for inputs that are short, long or not
// finite.
bool ReadVehicleNetState(const cPropNetState& base, const uint8_t* data, int32_t size, cVehicleNetState& out);

class cVehicle : public cSlotAttachments<cDynamicPropExtension> {
    GM_GAMEOBJECT_CLASS(cVehicle, cSlotAttachments<cDynamicPropExtension>, GAMEOBJECT_VEHICLE)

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

    // The owner looks up the wheel bones ("car_frontwheel_left" and the rest) when it is instantiated.
    bool HasNamedNodes() const override { return true; }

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

    // A model part's pose; cleared by construction and reset.
    struct tPartPose {
        int32_t mId = 0;
        QUAT mRotation;
        float mValue = 0.0f;
        COORD3 mTranslation{0.0f, 0.0f, 0.0f};
        float mWeight = 0.0f;
    };
    static constexpr int32_t NUM_PART_POSES = 8;


    // An animation of a model part, driving the bone its key names.
    struct tPartAnimation {
        int32_t mKey = 0;
        int32_t mAnimation = 0;
        float mTime = 0.0f;
        uint8_t mMode = 0;
        uint8_t mLoop = 0;
    };
    static constexpr int32_t NUM_PART_ANIMATIONS = 8;
    static constexpr int32_t MAX_CONTACTS = 12;
    static constexpr int32_t MAX_SHAPES = 64;
    static constexpr int32_t NUM_ANIM_EVENT_BONES = 4;
    static constexpr int32_t FIRST_WHEEL_BONE = 5;  // of the owner's vehicle node indices
    static constexpr float RIGHTING_LIFT = 0.4f;
    static constexpr float GROUNDED_SECONDS = 0.35f;
    static constexpr int32_t SPIN_RUMBLE_EFFECT = 9;
    static constexpr float WHEEL_SPIN_TURNS_PER_SECOND = 9.5f;

    explicit cVehicle(cDynamicProp* owner, int32_t type = TYPE_ID);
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
    // The shape list, the seat locators and the body with its kit vehicle; the owner's physics object.
    cPhysicsObject* CreatePhysicsObject(cScene* world, const char* name, int32_t index, bool activate) override;
    // The drive train's body goes back through the drive train (it never came from the physics object
    // factory), then the owner's own physics and effects.
    void ReleasePhysicsObject(cScene* world) override;
    // While the owner is fully active: the props under the wheels, the wheel bones, the owner's step.
    void PostPhysicsUpdate(float seconds) override;
    // The owner's read-out, then the vehicle's while "vehicle_show_info" is on.
    void DebugDraw(float cursor[2], float lineHeight) override;
    void PlayPartAnimation(int32_t key, int32_t animation, int32_t mode, int32_t loop) override {
        StartPartAnimation(key, animation, mode, loop);
    }
    // The entry of the key, a new one when absent; none when all eight are taken by other keys.
    tPartAnimation* StartPartAnimation(int32_t key, int32_t animation, int32_t mode, int32_t loop);
    int32_t GetNumPartAnimations() const { return mNumPartAnimations; }
    // ---- Damage, righting and part animations (vehicledamage.cpp) ----
    // The stored damage shown again on the model.
    void OnModelReady() override;
    // Damageable meshes around the world point (brought into the model's frame) take the definition's
    // damage level, once the vehicle's health is down to 0.85.
    void OnImpact(const COORD3& point, float, float) override;
    // Self-damage for running into a zombie; the zombie tank grinds it instead.
    virtual void OnHitZombie(tHitInfo& hit);
    float GetSurvivorHitSelfDamage() const;
    // The maximum scaled by the kit speed over the top speed, 0 below the minimum speed.
    float GetSelfDamage(float maximum) const;
    // A level on a mesh, kept in the damage status and shown with the damage style.
    void SetMeshDamage(int32_t mesh, int32_t level);
    int32_t GetMeshDamage(int32_t mesh) const;
    // Put back on the wheels by the next update.
    void RequestRighting() { mVehicleFlags |= VFLAG_NEEDS_RIGHTING; }
    // The part animations blended into the pose; true, so the owner runs no animation of its own.
    bool UpdateAnimation(float seconds, void* instance, void* pose) override;
    // "PropExpired" for a vehicle a player drives that was not already damaged or spawned to go.
    void Expire() override;
    // The owner's body frozen (fixed) or given back its motion type.
    void Freeze();
    void Unfreeze();

    // The user data of the kit vehicle's bumper shape (contacts on it push only other driven
    // vehicles); none without a kit vehicle.
    uint32_t GetBumperShapeKey() const {
        return mKit != nullptr ? mKit->GetBumperShapeKey() : cVehicleKit::NO_BUMPER_SHAPE;
    }
    // Set once a fast vehicle has hit the static world.
    void MarkCrashed() { mCrashed = true; }
    bool IsCrashed() const { return mCrashed; }

    // ---- The kit vehicle ----
    void SetKit(cVehicleKit* kit) { mKit = kit; }
    cVehicleKit* GetKit() const { return mKit; }
    bool HasAnyWheelContact() const;
    // False without wheels or touching none; else whether it has been on the ground over 0.35 s.
    bool IsGroundedFor() const;
    float GetTotalSkidEnergy() const;
    float GetSpeedKmh() const;
    // The kit's speed, 0 without a kit vehicle or before the owner is fully active.
    int32_t GetKitSpeedKmh() const;
    // The facing query: a vehicle that answers true has the vehicle camera follow its facing rather
    // than its velocity. No vehicle kind asks for it yet.
    virtual bool FollowsFacing() const { return false; }
    bool IsReversing() const { return mDriveDirection == DRIVE_REVERSE; }
    // True unless a connected game has the owner belong to another machine's player.
    bool IsDriverLocalOrUnowned() const;
    // The wheel's world transform, with the spin the driven wheels show while the car spins in place.
    MATRIX44 GetWheelWorldTransform(int32_t wheel, bool withSpin);
    virtual void UpdateProceduralAnimation(float seconds);
    // The two-wheeler step.
    virtual void UpdateBalance() {}
    // The record in the audio-visual reaction manager, made once.
    void EnsureAudioRecord();
    void ReleaseAudioRecord();
    // Tyre smoke at the driven wheels' contact points while spinning, kept in the first six handles
    // through the AI manager's effects; released there when the spin ends.
    static constexpr int32_t SPIN_SMOKE_EFFECT = 53;
    void UpdateSpinEffects();
    void ReleaseSpinEffects();
    // Zombies touching the vehicle; a full list takes no more.
    bool AddContact(const void* zombie);
    int32_t GetNumContacts() const { return mNumContacts; }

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
    // The input test, else the owner's own test with force set.
    bool NeedsNetUpdate(tPropSendTracking& tracking) override;
    // The owner's send with force set; what went out becomes the input last sent.
    bool FillNetUpdate(tPropSendTracking& tracking) override;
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
    // The three net inputs after the prop state the owner sends.
    int32_t WriteNetworkExtra(uint8_t* out, int32_t size) const override;
    // A peer's prop state and the inputs after it, into the receive buffer; false for inputs that are
    // short, long or not finite.
    bool ReadNetworkExtra(const cPropNetState& base, const uint8_t* data, int32_t size) override;
    // The owner's apply step runs the vehicle's.
    void SendNetState() override { ApplyNetworkState(GetSessionContextParity()); }

    // ---- Seats ----
    int32_t GetNumSeats() const { return mNumSeats; }
    // The seat count from a definition, clamped to 1..4 (a logged error outside).
    void SetNumSeats(int32_t seats);
    bool IsValidSeat(int32_t seat) const { return seat >= 0 && seat < mNumSeats; }
    cGameActor* GetSeatOccupant(int32_t seat) const { return IsValidSeat(seat) ? mSeats[seat] : nullptr; }
    cGameActor* GetDriver() const { return mSeats[0]; }
    // 0 for an actor in no seat, as for the driver: ask IsDriver to tell them apart.
    int32_t GetSeatOfActor(const cGameActor* actor) const;
    // The part animation a seat plays when its occupant's animation asks for it; -1 for none. The
    // vehicle items give their seats none yet, so every seat answers none.
    int32_t GetSeatAnimation(int32_t seat) const {
        (void)seat;
        return -1;
    }
    bool IsSeated(const cGameActor* actor) const;
    // The seat's point of the definition in the world; false and the zero vector without a definition
    // or for a seat outside 0..seat count - 1 (a peer names the seat).
    bool GetSeatWorldPosition(int32_t seat, COORD3* out) const;
    bool IsDriver(const cGameActor* actor) const { return actor != nullptr && mSeats[0] == actor; }
    int32_t CountOccupants() const;
    bool HasFreeSeat() const { return CountOccupants() < mNumSeats; }
    bool HasOccupantInTransition() const;
    bool AddPassenger(cGameActor* actor);
    bool SetPassengerSeat(cGameActor* actor, int32_t seat);
    void PlaceActorInSeat(cGameActor* actor, int32_t seat);
    void BeginEnter(cGameActor* actor);
    void FinishEnter(cGameActor* actor);
    // The vehicle goes while its riders stay (its world unloads): none keeps it as the vehicle it sits
    // in or sat in last.
    void ForgetRiders();
    // Leaving; answers the seat the actor had, -1 when it sat in none.
    int32_t RemovePassenger(cGameActor* actor, bool force);
    bool WasLastEjected() const { return mLastEjected; }
    // An actor that leaves the game gives up its seat (NPC despawn).
    void ReleaseRider(cGameActor* actor) { RemovePassenger(actor, true); }
    int32_t GetNumPendingEnters() const { return mNumPendingEnters; }

    // ---- Queries ----
    // The body's height with the wheel radius of the first axle.
    float GetHeight() const override;
    // atan2(x, z) of the forward axis.
    float GetHeading() const;
    // The nose's angle above the horizontal plane, positive when it points up.
    float GetPitch() const;
    // A world point in the vehicle's own frame (forward is +z): in front when z is positive.
    COORD3 GetLocalOffsetTo(const COORD3& point) const;
    // Where the rider of a seat steps out: beside the seat, on its side of the vehicle, in the world;
    // the vehicle's own place for a seat it has not or without a definition.
    static constexpr float EXIT_SIDE_DISTANCE = 1.0f;
    COORD3 GetExitPosition(int32_t seat) const;
    // The definition's curve for a victim standing or one on the ground; a vehicle without a
    // definition deals nothing.
    tVehicleDamageCurve GetDamageCurve(bool victimOnGround) const;
    // The industrial, security and postal carts.
    bool IsCart() const;
    // Ready for a rider: its prop has its item definition (one whose item is switched off has none).
    bool IsReady() const;
    // The up axis of its prop's rotation is below the definition's tilt limit (0.001 without one).
    bool IsTippedOver() const;
    // Every steering wheel off the ground and every other wheel on it.
    bool IsFrontWheelUp() const;
    // Whether a point is nearer the front right wheel than the front left in the ground plane.
    bool IsNearerRightFrontWheel(float x, float y, float z) const;
    // Model-space midpoint of axle 0 (the rear bones) or 1 (the front); a missing bone is the origin.
    virtual COORD3 GetAxleCentre(int32_t axle) const;
    virtual COORD3 GetWheelBonePosition(int32_t wheel) const;
    // The wheel's hard-point locator; the origin without one.
    virtual COORD3 GetWheelHardPoint(int32_t wheel) const;
    virtual COORD3 GetWheelWorldPosition(int32_t wheel) const;
    // 1 ChopperBikeSingle, 2 GirlsBike, 3 WheelchairBike, 4 KXRBike, else 0.
    int32_t GetBikeKindIndex() const;
    bool IsSportsCar() const;
    bool IsSpinning() const { return mSpinState == SPIN_QUICK; }
    bool IsWheelDriven(int32_t wheel);
    // The vehicle's own bike and wheelchair queries: the classes answer themselves, as for the
    // game object queries.
    cBike* VehicleAsBike() { return AsBike(); }
    cWheelchairTank* VehicleAsWheelchairTank() { return AsWheelchairTank(); }
    cWheelchairBike* VehicleAsWheelchairBike() { return AsWheelchairBike(); }
    // Whether the combo garage may take the vehicle: a moddable bike definition whose prop is in one
    // of the first six streamed definitions.
    static constexpr int32_t MODDABLE_DEFINITIONS = 6;
    bool CanBeModded() const;
    // The model shift of a wheel along local x: 0.3 on the sports car, minus for odd wheels.
    float GetWheelVisualOffset(int32_t wheel) const;

    // The byte-wide members sit together, so that the object fits its factory pool.
    uint8_t mJumpBoostUsed = 0;
    uint8_t mVehicleFlags = 0;
    uint8_t mStuck = 0;
    uint8_t mNetStateDirty = 0;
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
    int32_t mNetStateIndex = 0;
    cVehicleNetState mNetState[2];
    cDynamicProp* mWheelContactProps[MAX_WHEELS] = {};
    const void* mSeatLocators[MAX_SEATS] = {};  // per seat, the model locator of its locator type
    COORD3 mStepVelocity{0.0f, 0.0f, 0.0f};
    COORD3 mLastPhysicsPosition{0.0f, 0.0f, 0.0f};
    tPartPose mPartPoses[NUM_PART_POSES];
    tVehicleDrivetrain* mDrivetrain = nullptr;  // the body, kit vehicle and components; owned
    tPartAnimation mPartAnimations[NUM_PART_ANIMATIONS];
    int32_t mNumPartAnimations = 0;
    void* mAudioRecord = nullptr;
    int16_t mAnimEventBones[NUM_ANIM_EVENT_BONES] = {-1, -1, -1, -1};

protected:
    // The AI manager of a scene, or none.
    static cAIManager* AIManagerOf(cScene* scene);
    bool IsOwnerReady() const;
    void SetOwnerClaim(int32_t player, uint32_t claim, bool clearOthers);

    int32_t mNumSeats = 1;
    int32_t mNumPendingEnters = 0;
    cGameActor* mSeats[MAX_SEATS] = {};
    // Actors whose entering waits for the owner to be fully active; a free entry holds none.
    cGameActor* mPendingEnters[MAX_PENDING_ENTERS] = {};
    tParentLink mAttachSlots[NUM_ATTACH_SLOTS];
    cVehicleKit* mKit = nullptr;
    const void* mContacts[MAX_CONTACTS] = {};
    int32_t mNumContacts = 0;
    bool mLastEjected = false;
    bool mCrashed = false;

private:
    // The vehicle's own definition, or its prop's before the body is made; none for another kind.
    const cVehicleItem* GetDefinition() const;
    void DrawReadout();
    // The actor's body as a seated one, or back to its own motion after leaving.
    void SeatActorBody(cGameActor& actor);
    void ReleaseActorBody(cGameActor& actor);
    void SetBodyFilter(uint32_t filter);
    void SetControllerVehicle(cGameActor& actor, cVehicle* vehicle);
};

// cRollable: the ball an actor climbs into and rolls about by walking. The rider's movement input
// pushes its single body, it brakes when empty, boosts, sounds on hard ground and turns its model from
// its motion; the rider's machine sends its drive force, which the others apply. One item serves as a
// fixed gyroscope whose model the gyroscope minigame turns. Trigger volumes read its speed value and
// push its body.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/slotattachments.h"
#include "source/common/ai/onlineai/propnetstate.h"

class cRollable;
class cRollableItem;

// The prop state followed by the drive force's x and z.
class cRollableNetState : public cPropNetState {
public:
    static constexpr int32_t FORCE_WIRE_SIZE = 8;

    using cPropNetState::CopyFrom;
    using cPropNetState::cPropNetState;
    void CopyFrom(const cRollableNetState& other);
    int32_t GetWireSize() const { return cPropNetState::GetWireSize() + FORCE_WIRE_SIZE; }
    // The force as it travels; -1 when it does not fit.
    int32_t WriteForce(uint8_t* out, int32_t size) const;
    // A peer's force: false, with the record unchanged, when short or not finite.
    bool ReadForce(const uint8_t* data, int32_t size);
    // The base fields, then the force; -1 when it does not fit.
    int32_t Write(uint8_t* out, int32_t size) const;
    // A peer's record: false, with the record unchanged, for a short record, a base state the base
    // refuses or a force that is not finite.
    bool Read(const uint8_t* data, int32_t size, int32_t* consumed = nullptr);

    float mForceX = 0.0f;
    float mForceZ = 0.0f;
};

// What the gyroscope minigame tells the rider's status: the phase (0..12), the source and target
// directions (0..3, -1 for none) and the speed.
struct tGyroscopeCommand {
    int32_t mPhase = 0;
    int32_t mSource = -1;
    int32_t mTarget = -1;
    float mSpeed = 0.0f;
};

// What the ball asks of its rider, the game and the physics world; the game answers the rider
// (gameservices/rollableservices), the physics answers below are real, and the other neutral answers
// stand for what is not built yet. Tests install a floor and a body of their own.
class cRollableServices {
public:
    virtual ~cRollableServices() = default;
    // ---- The rider ----
    virtual bool IsRemote(const cGameActor&) { return false; }
    virtual int32_t GetControllerSlot(const cGameActor&) { return -1; }
    // The boost action on the rider's pad.
    virtual bool IsBoostPressed(int32_t slot);
    // The player interface's movement input: its direction and weight; false without any. The player
    // character answers this.
    virtual bool GetMovementInput(const cGameActor&, COORD3& /*direction*/, float& /*weight*/) { return false; }
    virtual COORD3 GetForwardVector(const cGameActor&) { return {0.0f, 0.0f, 1.0f}; }
    // The gyroscope's ride parameters for the rider; false while the rider rides no gyroscope. The
    // microgame rules answer this.
    virtual bool GetGyroscopeCommand(const cGameActor&, tGyroscopeCommand&) { return false; }
    virtual cPhysicsObject* GetProxyBody(const cGameActor&) { return nullptr; }
    virtual const char* GetAudioRole(const cGameActor* actor);
    // ---- The game ----
    // The player character's control state and input lock and the game options come with the player
    // character and the front end; the camera mode with the cameras; the AI mode and its object are the
    // hamstro ball minigame's.
    // The current controller state: 1 and 64 drive a ball, 4 the gyroscope.
    virtual int32_t GetControllerState() { return 1; }
    // The global input block is held while a screen of the front end takes the pad.
    virtual bool IsInputBlocked() { return false; }
    // 3 while the hamstro ball runs.
    virtual int32_t GetAIMode(const cScene*) { return 0; }
    // The object of AI mode 3: its start flag (the launch done) and time value (its clock); false
    // without one.
    virtual bool GetAIModeObject(const cScene*, bool& /*started*/, float& /*time*/) { return false; }
    virtual int32_t GetGameOption(int32_t) { return 0; }
    virtual void SetCameraMode(int32_t) {}
    // ---- Entering and leaving ----
    // The player's inventory, the game actor's proxy side and the player character's hold slots
    // answer these.
    virtual void RefreshHeldItem(cGameActor&) {}
    // The actor's proxy: the filter word, then motion type 4 when it enters or its own motion type back
    // when it leaves; then the proxy's filter is re-evaluated.
    virtual void SetProxyCollision(cGameActor&, uint32_t /*filter*/, bool /*entering*/) {}
    virtual cDynamicProp* GetHeldProp(const cGameActor&) { return nullptr; }
    virtual void DetachHeldObject(cGameActor&) {}
    // ---- The physics world ----
    // A sphere swept from one point to the other, ignoring the ball's body and the rider's proxy:
    // whether it hits.
    virtual bool SweepSphere(const COORD3& from, const COORD3& to, float radius, cPhysicsObject* ball,
                             cPhysicsObject* proxy);
    // A force on the body over the time.
    virtual void ApplyForce(cPhysicsObject& body, const COORD3& force, float seconds);
    virtual void ApplyAngularImpulse(cPhysicsObject& body, const COORD3& impulse, float seconds);
    virtual void ApplyHardKeyFrame(cPhysicsObject& body, const COORD3& position, const QUAT& rotation,
                                   float inverseTime);
    // The radius of the body's shape: half the width of its box.
    virtual float GetShapeRadius(const cPhysicsObject& body);
    // ---- Sound ----
    // An event of the bank at the ball with its play parameter and sub-mix, priority 5. Game audio
    // answers this.
    // neutral until game audio
    virtual void PlaySound(cDynamicProp&, const char* /*event*/, const char* /*bank*/, float /*parameter*/,
                           const char* /*subMix*/) {}
};
void SetRollableServices(cRollableServices* services);
cRollableServices& GetRollableServices();

// Off by default: the boost held on for every rider, and a torque with each drive force.
extern bool gRollableAlwaysBoost;
extern bool gRollableDriveTorque;

class cRollable : public cSlotAttachments<cDynamicPropExtension> {
    GM_GAMEOBJECT_CLASS(cRollable, cSlotAttachments<cDynamicPropExtension>, GAMEOBJECT_ROLLABLE)

public:
    static constexpr int32_t NUM_SLOTS = 5;
    static constexpr int32_t NETWORK_STATE_TYPE = 1;
    static constexpr int32_t NETWORK_STATE_SIZE = 72;
    static constexpr float NET_RESEND_SECONDS = 0.3f;
    static constexpr int32_t ENTERABLE_TYPE = 1;
    static constexpr uint32_t FLAG3_ROLLABLE = 0x10;
    static constexpr float DRIVE_FORCE = 3200.0f;
    static constexpr float BOOST_FACTOR = 1.5f;
    static constexpr float BOOST_SECONDS = 0.25f;
    static constexpr float BOOST_TOP_SPEED = 4.0f * 10.0f;  // per second of boost left
    // The force is per frame at 30 frames a second, whatever the frame rate.
    static constexpr float FRAME_RATE_SCALE = 29.999998f;
    static constexpr float TOP_SPEED_RESCALE = DRIVE_FORCE * 0.5f;
    static constexpr float MIN_FORCE = 0.001f;
    static constexpr float TORQUE_SCALE = 0.5f;
    static constexpr float AIRBORNE_SECONDS = 0.2f;
    static constexpr float AIRBORNE_FORCE = 4000.0f;
    static constexpr float BRAKE_FORCE = 4800.0f;
    static constexpr float PROBE_RADIUS = 0.1f;
    static constexpr float PROBE_TOP = 1.3f;
    static constexpr float PROBE_BOTTOM = 1.4f;
    static constexpr int32_t AI_MODE_CONTROLLED = 3;
    static constexpr float AI_MODE_CONTROL_SECONDS = 10.0f;
    static constexpr int32_t BOOST_ACTION = 243;
    static constexpr int32_t HIT_SOUND_RESET = 50;
    static constexpr float HIT_SOUND_PARAMETER_SCALE = 0.02f * 0.1f;
    static constexpr int32_t HIT_SOUND_PRIORITY = 5;
    static constexpr float GYROSCOPE_SPIN = 5.0f;
    static constexpr float GYROSCOPE_SETTLE = 0.1f;
    static constexpr int32_t GYROSCOPE_OPTION = 7;
    static constexpr int32_t GYROSCOPE_LAST_PHASE = 12;
    static constexpr int32_t GYROSCOPE_END_CAMERA_MODE = 16;
    static constexpr QUAT GYROSCOPE_ROTATION{0.0f, 0.707f, 0.0f, 0.707f};
    static constexpr COORD3 GYROSCOPE_POSITION{-132.149f, 1.594f, -21.223f};
    static constexpr uint32_t RIDING_PROXY_FILTER = 1;
    static constexpr uint32_t RELEASED_PROXY_FILTER = 0x131F9DB;
    static constexpr int32_t RIDING_MOTION_TYPE = 3;
    static constexpr int32_t KEYFRAMED_MOTION_TYPE = 4;
    static constexpr int32_t FIXED_MOTION_TYPE = 5;
    static constexpr int32_t ATTACH_KIND_LEAVE = 2;
    static constexpr int32_t ATTACH_EVENT_TYPE = 32;
    static constexpr const char* GYROSCOPE_ITEM = "HamsterBall_Blue_Gyroscope";
    static constexpr const char* LIGHT_MESH = "geo_ramballlightShape";

    explicit cRollable(cDynamicProp* owner);
    void Init() { Reset(); }

    void Reset() override;
    void Update(float seconds) override;
    void Render(void* passes, int32_t passMask, float seconds) override;
    void PrepareRender(float seconds, void* passData) override;
    void PostPhysicsUpdate(float seconds) override;
    const char* GetTypeName() const override { return "Rollable"; }
    cPhysicsObject* CreatePhysicsObject(cScene* world, const char* name, int32_t index, bool forceKeyframed) override;
    const cBaseItem* SetItemDefinition(const cBaseItem* definition) override;
    void OnRollRadius(float radius) override { mRadius = radius; }
    void Expire() override;
    int32_t GetNumAttachSlots() const override { return NUM_SLOTS; }
    tParentLink* GetAttachSlots() override { return mAttachSlots; }

    // ---- Network ----
    void* GetNetworkStateRecord() override;
    int32_t GetNetworkStateType() const override { return NETWORK_STATE_TYPE; }
    int32_t GetNetworkStateSize() const override { return NETWORK_STATE_SIZE; }
    bool CanChangeOwner() const override { return GetActorInsideUs() == nullptr; }
    bool HandlesNetworkSendTest() const override { return true; }
    bool HandlesNetworkWrite() const override { return true; }
    bool HandlesNetworkApply() const override { return true; }
    bool HandlesNetworkRead() const override { return true; }
    // A send once 0.3 s have passed since the last, else the owner's own test.
    bool NeedsNetUpdate(tPropSendTracking& tracking) override;
    // The owner's send; what went out becomes the force last sent.
    bool FillNetUpdate(tPropSendTracking& tracking) override;
    int32_t WriteNetworkExtra(uint8_t* out, int32_t size) const override;
    // A peer's prop state and the force after it, into the receive buffer; false for a force that is
    // short, long or not finite.
    bool ReadNetworkExtra(const cPropNetState& base, const uint8_t* data, int32_t size) override;
    void SendNetState() override;
    void ReadNetworkState(const cRollableNetState& received);
    // Takes the received record, switches the buffer, hands it to the owner and applies its force;
    // false when none waits or the record was discarded.
    bool ApplyNetworkState(int32_t sessionParity);
    // A record of the other session (parity bit) is discarded with a log line; otherwise its force
    // becomes the one the remote step applies.
    bool ApplyReceivedForce(const cRollableNetState& record, int32_t sessionParity);
    void FillNetState(cRollableNetState& out) const;
    // The gyroscope item's mode, through a save or a peer's stream.
    bool SerializeChildren(cSerializeStream& stream, uint32_t& cursor, int32_t argument) override;

    // ---- Its own ----
    cGameActor* GetActorInsideUs() const { return mParentLink.mParent.GetActor(); }
    // Enters an enterable ball (item Type 1); false for any other.
    bool Use(cGameActor* actor);
    bool CanDrive() const;
    void ToggleActor(cGameActor* actor);
    void EndGyroscope();
    // The ball's body at rest where it is: no linear or angular velocity left.
    void ResetPhysics();

    // What trigger volumes read and do: the speed value (0..1 of the top speed), the direction of
    // motion (false for a ball at rest), the ball's height and a push on its body.
    float GetSpeedValue() const { return mSpeedFraction; }
    bool GetMotionDirection(COORD3& outDirection) const;
    float GetBallHeight() const;
    void ApplyLinearImpulse(const COORD3& impulse);

    float GetBoostTime() const { return mBoostTime; }
    float GetAirTime() const { return mAirTime; }
    float GetRadius() const { return mRadius; }
    bool IsGyroscope() const { return mGyroscope; }
    void SetLightOn(bool on) { mLightOn = on; }
    const QUAT& GetRotation() const { return mRotation; }
    float GetForceX() const { return mForce[0]; }
    float GetForceZ() const { return mForce[1]; }
    int32_t GetHitSoundCountdown() const { return mHitSoundCountdown; }
    // |linear velocity| over the item's MaxSpeed, clamped to 0..1 (0 without a top speed).
    void UpdateSpeedFraction();

private:
    const cRollableItem* GetItem() const;
    bool IsGyroscopeItem() const;
    float FrameTime() const;
    bool ProbeGround();
    void Drive();
    void DriveRemote();
    void PlayHitSound();
    void Brake(float seconds);
    void UpdateModelRotation(float seconds);
    bool SpinGyroscope(float seconds);
    void ShowLight();
    void Enter(cGameActor& actor);
    void Leave(cGameActor& actor);
    // The body back to motion type 3 with its filter re-evaluated.
    void MakeBodyDynamic(cPhysicsObject& body);

    cScene* mScene = nullptr;
    int32_t mHitSoundCountdown = 0;
    float mBoostTime = 0.0f;
    float mSpeedFraction = 0.0f;
    float mAirTime = 0.0f;
    bool mLightOn = false;
    QUAT mRotation;
    float mRadius = -1.0f;
    bool mGyroscope = false;
    struct tNetBuffers {
        int32_t mPending = 0;
        int32_t mIndex = 0;
        cRollableNetState mRecords[2];
    } mNetBuffers;
    tParentLink mAttachSlots[NUM_SLOTS];
    float mForce[2] = {0.0f, 0.0f};
    float mSentForce[2] = {0.0f, 0.0f};
};

// The props that carry things along: cKCTrain, a car of the train battle's train, lifted to its riding
// height with its collision settings; and cRideable, a board a player carries like a weapon and rides
// standing, turning the rider and choosing the rider's animation from the ride input.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/playerweapon.h"
#include "source/common/ai/environmentmanager/pushable.h"
#include "source/common/ai/environmentmanager/riderstatus.h"

class cRideableItem;
struct tRideableInputEntry;

class cKCTrain : public cDynamicPropExtension, public cPropOwnership {
    GM_GAMEOBJECT_CLASS(cKCTrain, cDynamicPropExtension, GAMEOBJECT_KC_TRAIN)

public:
    static constexpr int32_t OWNER_NONE = 4;
    static constexpr uint32_t CREATED_FILTER = 392;
    static constexpr uint32_t RIDING_FILTER = 408;
    static constexpr const char* FRONT_CAR_ITEM = "KCTrain05";

    explicit cKCTrain(cDynamicProp* owner) : cDynamicPropExtension(owner, TYPE_ID) {}
    void Init() { Reset(); }

    void Reset() override;
    // The battle sets the car on its track before each update; the lift goes on once a frame.
    void Update(float seconds) override;
    const char* GetTypeName() const override { return "cKCTrain"; }
    cPhysicsObject* CreatePhysicsObject(cScene* world, const char* name, int32_t index, bool forceKeyframed) override;
    int32_t GetNumAttachSlots() const override { return 0; }
    tParentLink* GetAttachSlots() override { return nullptr; }
    // The car never asks to send: the battle moves it on every machine.
    bool HandlesNetworkSendTest() const override { return true; }

    // ---- The ownership interface ----
    const void* GetIdentity() const override;
    bool IsOwnedLocally() const override { return mOwnerPlayer == mLocalPlayer; }
    void SetOwner(int32_t networkOwner) override { mOwnerPlayer = networkOwner; }
    bool MayPassOwnership() const override { return mOwnerLock == 0; }
    void SetOwnerLock(int32_t lock) { mOwnerLock = lock; }

    // Where the car rides: its track position lifted, and the front car moved by its own offset.
    COORD3 GetRidePosition() const;

private:
    int32_t mOwnerPlayer = OWNER_NONE;
    int32_t mLocalPlayer = 0;
    int32_t mOwnerLock = 0;
};

// What the board asks of its rider; the game answers the input slot, the animation state and the turn
// (gameservices/rideableservices), and the neutral answers below stand for the rest.
class cRideableServices {
public:
    virtual ~cRideableServices() = default;
    // The rider's ride record in its status.
    virtual tRiderStatus* GetRiderStatus(cGameActor&) { return nullptr; }
    // The rider's input slot, its player index.
    virtual int32_t GetInputSlot(const cGameActor&) { return -1; }
    // Whether the rider's animation state is one a ride may start from: the game actor's state sets
    // answer this.
    virtual bool IsInAnimStateSet62(const cGameActor&) { return false; }
    virtual int32_t GetAnimState(const cGameActor&, int32_t /*layer*/) { return -1; }
    // The controller options are the ones the player sets on the options screen.
    virtual bool HasControllerOption(const cGameActor&, int32_t /*option*/) { return false; }  // neutral until menus
    virtual void ResetAction(cGameActor&, int32_t /*action*/) {}
    virtual void Turn(cGameActor&, float /*radians*/) {}
};
void SetRideableServices(cRideableServices* services);
cRideableServices& GetRideableServices();

class cRideable : public cPlayerWeapon, public cPropOwnership {
    GM_BUILT_GAMEOBJECT_CLASS(cRideable, cPlayerWeapon, GAMEOBJECT_RIDEABLE)

public:
    static constexpr int32_t OWNER_NONE = 4;
    static constexpr uint32_t FLAG3_RIDEABLE = 0x8;
    static constexpr int32_t ANIM_NONE = 891;
    static constexpr int32_t ANIM_CRUISE = 697;
    static constexpr int32_t ANIM_PUSH = 696;
    static constexpr int32_t ANIM_ALTERNATE_PUSH = 695;
    static constexpr int32_t ANIM_AFTER_ALTERNATE_PUSH = 693;
    static constexpr int32_t ANIM_ALTERNATE_PUSH_END = 687;
    static constexpr int32_t ANIM_BRAKE = 686;
    static constexpr int32_t ANIM_AIRBORNE = 690;
    static constexpr int32_t ANIM_FALLEN = 689;
    static constexpr int32_t ANIM_JUMP_OFF = 62;
    static constexpr int32_t RIDER_LAYER = 3;
    static constexpr int32_t ALTERNATE_PUSH_OPTION = 18;
    static constexpr int32_t JUMP_RESET_ACTIONS[3] = {88, 90, 6};
    static constexpr float JUMP_VALUE = -999.0f;
    static constexpr float BRAKE_THRESHOLD = 0.5f;
    static constexpr float BRAKE_TURN_LEAN = 0.25f;
    static constexpr float PUSH_INTERVAL = 1.5f;
    static constexpr float FLAT_GROUND_ANGLE = 0.01f;
    // The ride component an animation's ride frames step: the step each frame adds to the rider's
    // ride value, its maximum, and the component's controller (kind 0x1000 takes the value 1).
    static constexpr uint32_t RIDE_CONTROLLER_FULL = 0x1000;
    float mRideStep = 0.0f;
    float mRideMaximum = 1.0f;
    uint32_t mRideControllerKind = 0;
    float mRideControllerValue = 0.0f;

    explicit cRideable(cDynamicProp* owner) : cPlayerWeapon(owner, TYPE_ID) {}
    void Init() override { Reset(); }

    void Reset() override;
    void Update(float seconds) override;

    // ---- The ownership interface: a board never passes to another player ----
    const void* GetIdentity() const override;
    bool IsOwnedLocally() const override { return mOwnerPlayer == mLocalPlayer; }
    void SetOwner(int32_t networkOwner) override { mOwnerPlayer = networkOwner; }
    bool MayPassOwnership() const override { return false; }

    bool IsRiding() const { return mRiding; }
    int32_t GetRideAnimState() const { return mRideAnimState; }
    // The rider's goal takes the pending state: none is pending after.
    void ClearRideAnimState() { mRideAnimState = ANIM_NONE; }
    float GetPushTimer() const { return mPushTimer; }

private:
    void UpdateRide(cGameActor& rider, const cRideableItem& item, float seconds);

    int32_t mOwnerPlayer = OWNER_NONE;
    int32_t mLocalPlayer = 0;
    bool mRiding = false;
    int32_t mRideAnimState = ANIM_NONE;
    float mPushTimer = 0.0f;
};

// Whether the ground under a rider is flat: its normal (world up off the ground) within 0.01 radians of
// world up.
bool IsOnFlatGround(const tRiderStatus& status);

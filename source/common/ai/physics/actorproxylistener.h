// The actor proxy listener: turns what an actor's character proxy meets into gameplay (conveyors,
// walk-through, pushed and carried props, zombie run-ins, NPC avoidance, vehicle pushes and hits,
// temporary groups).
#pragma once

#include <cstdint>

#include "library/physicslib/common/contactlistener.h"
#include "library/systemlib/common/math.h"
#include "source/common/ai/physics/proxycontacttimes.h"

class cBroadcastEvent;
class cGameActor;
class cPhysicsProxyObject;
class cProp;
class cScene;
class cVehicle;
class cZombieInfo;
struct tHitInfo;

// The actor status state sets the listener asks about, each a predicate of the actor's status.
enum class eProxyStateSet : int32_t {
    ANIM_STATE_SET_21,
    ANIM_STATE_SET_123,
    ANIM_STATE_SET_137,
    ANIM_STATE_SET_138,
    ANIM_STATE_SET_162,
    ANIM_STATE_188,
    ANIM_STATE_SET_298,
    ANIM_STATE_SET_316,
    ANIM_STATE_594,  // asked with state 593 allowed
    ANIM_STATE_SET_636,
    ANIM_STATE_SET_650,
    STATE_664,
    ANIM_STATE_SET_686,
    ANIM_STATE_SET_746,
    ANIM_STATE_770,
    EXTRA_CONTROLLER_857,
    STATE_161_WITH_EVENT,
    CARRYING,
    CARRYING_ALT,
    ANIM_STATE_SET_37,
    ANIM_STATE_704,
};

// What the listener reads and writes of an actor's status and controller.
struct tProxyActorStatus {
    float mRunSpeed = 0.0f;
    bool mIncapacitated = false;
    bool mHeldZombieContact = false;
    cGameActor* mLinkedNPC = nullptr;
    float mContactTimer = 0.0f;  // the controller's
    float mLastPropContactTime = 0.0f;
    float mGrabTimeStamp = -1000.0f;
    bool mNoPush = false;
    float mVerticalMotion = 0.0f;
    float mRideSpeed = 0.0f;
    bool mDamageOnPush = false;  // the controller's
    uint32_t mFlags = 0;         // bit 0: crashed the ride
    bool mGrabOpportunity = false;
    bool mVehicleContact = false;
    int32_t mActorTypeKind = 0;  // the actor type information's kind
    int32_t mActorTypeCode = 0;
    int32_t mMainControllerState = -1;
    int32_t mMainControllerNextState = -1;
    const cZombieInfo* mGrappledZombie = nullptr;  // the one the controller grapples
    bool mRidingActive = false;                    // holds an object whose rideable extension is active
    void* mRideable = nullptr;
    float mRideCrashThreshold = 0.0f;
    COORD3 mForward{0.0f, 0.0f, 1.0f};
    // What the NPC proxies' contact filter reads: the carry mode (1 carrying) and what is carried, the
    // actor's mode, and the NPC status's busy timer, first party flag and bump-disabled word.
    int32_t mCarryMode = 0;
    const void* mCarriedObject = nullptr;
    int32_t mMode = 0;
    float mBusyTimer = 0.0f;
    bool mFirstPartyFlag = false;
    int32_t mBumpDisabled = 0;
};

// What the listener reads and writes of the zombie behind an object.
struct tProxyZombieState {
    cZombieInfo* mZombie = nullptr;
    bool mUpdating = false;
    cGameActor* mHeldBy = nullptr;
    bool mTakingDamage = false;
    int32_t mState = 0;
    int32_t mDesiredState = 0;
    bool mHasGrapplePartner = false;
    bool mUsesBodyTypeSelect = false;
    cPhysicsObject* mProxy = nullptr;
    COORD3 mBodyPosition{0.0f, 0.0f, 0.0f};
    COORD3 mBodyVelocity{0.0f, 0.0f, 0.0f};
    float mRunSpeed = 0.0f;  // stored on the body by a run-in
};

// What the listener reads and writes of the prop behind an object (its owner's prop part).
struct tProxyPropState {
    cProp* mProp = nullptr;
    // The prop's own record, which outlives the state; none: the contact starts afresh each time.
    tProxyContactTimes* mTimes = nullptr;
    bool mHasPushable = false;
    cGameActor* mPushableUser = nullptr;  // the pushable's usable actor
    COORD3 mPushableVelocity{0.0f, 0.0f, 0.0f};
    bool mHasRollable = false;
    cGameActor* mRollableActor = nullptr;
    float mSpeedSquared = 0.0f;
    bool mMarked = false;      // by the prop tracker
    bool mWeaponLike = false;  // its item answers the weapon kind query, or is a simple agent or food
    const char* mItemName = nullptr;
    float mPushValue = 0.0f;
    bool mIsVehicle = false;  // has a vehicle extension
    bool mVehicleIsBike = false;
    float mVehicleOwnHealth = 1.0f;
    bool mPushableItem = false;
    bool mRollableItem = false;
    uint32_t mFlags2 = 0;
    bool mItemWithPhysics = false;  // dispensers and vending machines
    bool mAttached = false;
    bool mPickupCandidate = false;
    float mTimeStampAge = 0.0f;  // seconds from the prop's time stamp to the level's counter
    float mHealth = 1.0f;
    cPhysicsObject* mSubObject1 = nullptr;
    const void* mGameObject = nullptr;  // the prop's game object (its extension), what a carrier links
};

constexpr int32_t MAX_VEHICLE_SEATS = 4;
constexpr int32_t SEAT_ROLE_DRIVER = 2;
constexpr int32_t SEAT_ROLE_PASSENGER = 4;

// What the listener reads of the vehicle behind a vehicle physics object.
struct tProxyVehicleState {
    cVehicle* mVehicle = nullptr;
    cProp* mProp = nullptr;
    float mHeading = 0.0f;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    float mSpeedKmh = 0.0f;
    float mForwardSpeedKmh = 0.0f;  // signed, along its forward direction
    bool mBike = false;
    bool mSeatState2 = false;
    bool mCart = false;
    bool mWheelchairTank = false;
    cGameActor* mOccupants[MAX_VEHICLE_SEATS] = {};  // seat 0 first
    int32_t mSeatRoles[MAX_VEHICLE_SEATS] = {};
    float mOwnPropHealth = 1.0f;
    bool mActorOnNearSide = false;  // the vehicle's side test for the actor's position
};

// The game the listener acts on. The game answers every operation without a default; those with one
// keep the empty world's answer until the subsystem that owns it is built. The actor passed for the
// clock and the scene is the proxy's own (null for a proxy without one).
class cActorProxyServices {
public:
    virtual ~cActorProxyServices() = default;
    virtual float GetSceneTime(cGameActor* actor) = 0;
    virtual cScene* GetScene(cGameActor* actor) = 0;
    virtual bool IsInStateSet(cGameActor* actor, eProxyStateSet set) = 0;
    virtual tProxyActorStatus* GetStatus(cGameActor* actor) = 0;
    // The state of the zombie behind a proxy (answered by the game from the zombie's record).
    virtual tProxyZombieState* GetZombie(cPhysicsObject* /*object*/) { return nullptr; }
    virtual tProxyPropState* GetProp(cPhysicsObject* object) = 0;
    virtual tProxyVehicleState* GetVehicle(cPhysicsObject* object) = 0;

    virtual void ProcessHit(tHitInfo& hit) = 0;
    // Sent through the broadcast manager of the actor's scene.
    virtual void Broadcast(cGameActor* actor, cBroadcastEvent& event, const char* sourceFile, int32_t line) = 0;
    // AI events that the AI interface has no slot for; the game answers them.
    virtual void OnActorProxyContact(cGameActor*, cPhysicsObject*, const COORD3&, const COORD3&) {}
    virtual void OnVehiclePush(cVehicle*, cGameActor*, const tObjectInteractionInput&) {}
    virtual void OnVehiclePushSpecial(cVehicle*, cGameActor*, const tObjectInteractionInput&) {}
    // The actor's turn request and the status's push record, answered by the game.
    virtual void TurnAside(cGameActor* /*actor*/, float /*angle*/, const COORD3& /*point*/) {}
    virtual void RecordPush(cGameActor* /*actor*/, const COORD3& /*push*/, float /*value*/) {}
    virtual bool SendPortableCommand(cProp* prop, int32_t command, int32_t value, int32_t pieces) = 0;
    virtual void ApplyDamage(cProp* prop, float damage) = 0;
    virtual void WakeFromRest(cProp* prop) = 0;
    virtual void DamagePropTimed(cProp* prop) = 0;
    virtual void DrawMarker(const COORD3& position) = 0;
};
// Process wide; null restores the empty world's answers.
void SetActorProxyServices(cActorProxyServices* services);
cActorProxyServices& GetActorProxyServices();

// The filter the NPC AI installs on its NPCs' character proxies: whether two bodies, each perhaps an
// actor's, may touch. A carrier meets what it carries; otherwise only two actors meet, the first an NPC
// at ease in the party in one of its open states, the second a moving player.
class cNPCProxyContactFilter : public cProxyContactFilter {
public:
    bool Allows(cPhysicsObject* a, cPhysicsObject* b) override;
};

class cActorProxyListener : public cProxyListener {
public:
    static constexpr float OVERHEAD_HEIGHT = 0.45720553f;  // 1.5 feet
    static constexpr float AVOIDANCE_TURN = 0.13962634f;   // 8 degrees
    static constexpr float GROUP_LIFETIME = 1.0f;
    static constexpr int32_t MAX_GROUP = 8;

    // Registers itself with the physics library for the proxy's character proxy.
    explicit cActorProxyListener(cPhysicsProxyObject* proxy);

    bool OnSurface(cPhysicsObject* other, tSurfacePlane* plane) override;
    void OnContactAdded(cPhysicsObject* other, const COORD3* position, const COORD3* normal) override;
    void OnContactRemoved(cPhysicsObject*, const COORD3*, const COORD3*) override {}
    void OnCharacterInteraction(tCharacterInteraction* interaction) override;
    void OnObjectInteraction(tObjectInteractionInput* input, tObjectInteractionOutput* output) override;

    cPhysicsProxyObject* GetProxy() const { return mProxy; }

    // The vehicle's push on the actor: the contact angle, whether the front is nearer, the strength
    // (its signed forward speed) and whether the push counts.
    struct tPushResponse {
        float mAngle = 0.0f;
        bool mFront = false;
        float mStrength = 0.0f;
        COORD3 mHeading{0.0f, 0.0f, 1.0f};
        COORD3 mSide{-1.0f, 0.0f, 0.0f};
        bool mAllowed = false;
    };
    static tPushResponse ComputePushResponse(const tProxyVehicleState& vehicle, const COORD3& contact);
    // Heading and side factors by vehicle class.
    static void ComputePushFactors(const tProxyVehicleState& vehicle, const tPushResponse& push, float& heading,
                                   float& side);

private:
    cGameActor* Actor() const;
    void AvoidanceTurn(cGameActor* actor, cPhysicsObject* other);
    bool ZombieInteraction(cGameActor* actor, tProxyZombieState& zombie, tObjectInteractionInput& input,
                           tObjectInteractionOutput& output);
    void VehicleInteraction(cGameActor* actor, tProxyVehicleState& vehicle, tObjectInteractionInput& input,
                            tObjectInteractionOutput& output);
    void PropInteraction(cGameActor* actor, cPhysicsObject* other, tProxyPropState* prop, bool vehicle,
                         tObjectInteractionInput& input, tObjectInteractionOutput& output);
    void WallInteraction(cGameActor* actor, const tObjectInteractionInput& input);

    cPhysicsProxyObject* mProxy = nullptr;
};

// cDynamicPropExtension: the base of every game object, the behaviour a dynamic prop hands its work
// to. The prop asks its game object first; the game object's defaults call the prop's own defaults
// back, so a class changes one piece of prop behaviour by overriding one operation. Kinds are told by
// the type queries, never by run-time type information.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cDynamicProp;
class cEnvironmentManager;
class cGameActor;
class cPhysicsObject;
class cScene;
class cSerializeStream;
class cBaseItem;
class cDynamicPropExtension;
class cPropNetState;
struct tPropSendTracking;
struct tPropSyncEntry;
struct tPathRecord;
class cPrestigePointInfoItem;

// The game object classes by type id, each with its type query, the name it reports and its direct
// base among them (NONE: it derives from the extension base itself).
// clang-format off
#define GM_GAMEOBJECT_CLASSES(X) \
    X(APPLIANCE, cAppliance, AsAppliance, "Appliance", NONE) \
    X(BEAR_SENTRY_GUN, cBearSentryGun, AsBearSentryGun, "BearSentryGun", GUN) \
    X(BIKE, cBike, AsBike, "Bike", WEAPONIZED_VEHICLE) \
    X(WHEELCHAIR_BIKE, cWheelchairBike, AsWheelchairBike, "WheelchairBike", BIKE) \
    X(WHEELCHAIR_TANK, cWheelchairTank, AsWheelchairTank, "WheelchairTank", WEAPONIZED_VEHICLE) \
    X(BLOCKING_VOLUME, cBlockingVolume, AsBlockingVolume, "BlockingVolume", NONE) \
    X(BOUNCABLE, cBouncable, AsBouncable, "Bouncable", PLAYER_WEAPON) \
    X(BUMPER, cBumper, AsBumper, "Bumper", NONE) \
    X(BUTTON_PROP, cButtonProp, AsButtonProp, "ButtonProp", NONE) \
    X(CANNON, cCannon, AsCannon, "Cannon", NONE) \
    X(CLOTHING, cClothing, AsClothing, "Clothing", NONE) \
    X(CLOTHING_DISPENSER, cClothingDispenser, AsClothingDispenser, "ClothingDispenser", NONE) \
    X(COMBO_STATION, cComboStation, AsComboStation, "ComboStation", NONE) \
    X(DOOR, cDoor, AsDoor, "Door", NONE) \
    X(DUMMY_OBJECT, cDummyObject, AsDummyObject, "DummyObject", NONE) \
    X(EXPLOSIVE, cExplosive, AsExplosive, "Explosive", PLAYER_WEAPON) \
    X(DELAYED_ACTIVATION, cDelayedActivation, AsDelayedActivation, "DelayedActivation", PLAYER_WEAPON) \
    X(GUN, cGun, AsGun, "Gun", PLAYER_WEAPON) \
    X(HELICOPTER, cHelicopter, AsHelicopter, "cHelicopter", NONE) \
    X(ITEM_DISPENSER, cItemDispenser, AsItemDispenser, "ItemDispenser", NONE) \
    X(KC_TRAIN, cKCTrain, AsKCTrain, "cKCTrain", NONE) \
    X(PLAYER_WEAPON, cPlayerWeapon, AsPlayerWeapon, "PlayerWeapon", PORTABLE_PROP) \
    X(PROJECTILE_LAUNCHER, cProjectileLauncher, AsProjectileLauncher, "ProjectileLauncher", PLAYER_WEAPON) \
    X(FIREWORKS_BAZOOKA, cFireworksBazooka, AsFireworksBazooka, "FireworkBazooka", PROJECTILE_LAUNCHER) \
    X(WEAPONIZED_VEHICLE, cWeaponizedVehicle, AsWeaponizedVehicle, "Vehicle", VEHICLE) \
    X(POKER_TABLE, cPokerTable, AsPokerTable, "PokerTable", NONE) \
    X(PORTABLE_PROP, cPortableProp, AsPortableProp, "PortableProp", NONE) \
    X(PUSHABLE, cPushable, AsPushable, "Pushable", PLAYER_WEAPON) \
    X(ROLLABLE, cRollable, AsRollable, "Rollable", NONE) \
    X(SLOT_MACHINE, cSlotMachine, AsSlotMachine, "SlotMachine", NONE) \
    X(VEHICLE, cVehicle, AsVehicle, "Vehicle", NONE) \
    X(VENDING_MACHINE, cVendingMachine, AsVendingMachine, "VendingMachine", NONE) \
    X(ZOMBIE_TANK, cZombieTank, AsZombieTank, "ZombieTank", VEHICLE) \
    X(MICRO_GAME, cMicroGame, AsMicroGame, "MicroGame", PLAYER_WEAPON) \
    X(ZOMBIE_LURE, cZombieLure, AsZombieLure, "ZombieLure", NONE) \
    X(CLUSTER_LAUNCHER, cClusterLauncher, AsClusterLauncher, "ClusterLauncher", PROJECTILE_LAUNCHER) \
    X(UTILITY_OBJECT, cUtilityObject, AsUtilityObject, "UtilityObject", NONE) \
    X(PROJECTILE_LAUNCHING_GUN, cProjectileLaunchingGun, AsProjectileLaunchingGun, "ProjectileLaunchingGun", GUN) \
    X(SLOT_MACHINE_HUGE, cSlotMachineHuge, AsSlotMachineHuge, "SlotMachineHuge", NONE) \
    X(QUEEN_BEE, cQueenBee, AsQueenBee, "QueenBee", NONE) \
    X(PAWN_SHOP_DISPLAY, cPawnShopDisplay, AsPawnShopDisplay, "PawnShopDisplay", NONE) \
    X(RIDEABLE, cRideable, AsRideable, "Rideable", PLAYER_WEAPON) \
    X(SAFEHOUSE_GATE, cSafehouseGate, AsSafehouseGate, "SafehouseGate", NONE) \
    X(WATCH_OBJECT, cWatchObject, AsWatchObject, "WatchObject", NONE)
// clang-format on

// The game object kinds by type id; GAMEOBJECT_NONE for a definition that gets none.
enum : int32_t {
    GAMEOBJECT_NONE = -1,
#define GM_GAMEOBJECT_ENUM(id, cls, query, name, base) GAMEOBJECT_##id,
    GM_GAMEOBJECT_CLASSES(GM_GAMEOBJECT_ENUM)
#undef GM_GAMEOBJECT_ENUM
        NUM_GAMEOBJECT_KINDS
};
static_assert(NUM_GAMEOBJECT_KINDS == 44);

#define GM_GAMEOBJECT_DECLARE(id, cls, query, name, base) class cls;
GM_GAMEOBJECT_CLASSES(GM_GAMEOBJECT_DECLARE)
#undef GM_GAMEOBJECT_DECLARE

// The direct base of each class by type id, GAMEOBJECT_NONE for the extension base.
inline constexpr int32_t GAMEOBJECT_BASES[NUM_GAMEOBJECT_KINDS] = {
#define GM_GAMEOBJECT_BASE(id, cls, query, name, base) GAMEOBJECT_##base,
    GM_GAMEOBJECT_CLASSES(GM_GAMEOBJECT_BASE)
#undef GM_GAMEOBJECT_BASE
};

// The type queries a class answers with itself, fixed at compile time from its base's.
struct tGameObjectQuerySet {
    uint64_t mBits = 0;

    constexpr bool Has(int32_t type) const {
        return type >= 0 && type < NUM_GAMEOBJECT_KINDS && ((mBits >> type) & 1u) != 0;
    }
    constexpr tGameObjectQuerySet With(int32_t type) const {
        tGameObjectQuerySet set = *this;
        if (type >= 0 && type < NUM_GAMEOBJECT_KINDS) set.mBits |= uint64_t{1} << type;
        return set;
    }
    constexpr bool operator==(const tGameObjectQuerySet&) const = default;
};

// The class of that type id and every class it derives from; empty outside 0..43.
constexpr tGameObjectQuerySet GetGameObjectQueries(int32_t type) {
    tGameObjectQuerySet set;
    for (int32_t depth = 0; type >= 0 && type < NUM_GAMEOBJECT_KINDS && depth < NUM_GAMEOBJECT_KINDS; ++depth) {
        set = set.With(type);
        type = GAMEOBJECT_BASES[type];
    }
    return set;
}
// What GetTypeName of the class of a type id reports; null outside 0..43.
const char* GetGameObjectTypeName(int32_t type);

// A held reference to a dynamic prop of the 2048 reused slots: the slot and the generation the slot
// had when the reference was taken. A prop destroyed since (its slot freed or reused) resolves to null.
struct tPropHandle {
    cEnvironmentManager* mManager = nullptr;
    int32_t mSlot = -1;
    uint32_t mGeneration = 0;

    static tPropHandle Of(const cDynamicProp* prop);
    cDynamicProp* Get() const;
    bool IsSet() const { return mManager != nullptr; }
    void Clear() { *this = tPropHandle(); }
};
// A held reference to an actor, whose object is reused when its slot is: the actor and the generation
// it had. An actor despawned since resolves to null.
struct tActorHandle {
    cGameActor* mActor = nullptr;
    uint32_t mGeneration = 0;

    static tActorHandle Of(cGameActor* actor);
    cGameActor* Get() const;
    bool IsSet() const { return mActor != nullptr; }
    void Clear() { *this = tActorHandle(); }
};

// One object reference of a parent link: what it names by its kind.
struct tObjectReference {
    static constexpr int32_t KIND_NONE = 0;
    static constexpr int32_t KIND_ACTOR = 1;
    static constexpr int32_t KIND_PROP = 2;
    static constexpr int32_t KIND_VEHICLE = 3;   // a vehicle game object, held through its prop
    static constexpr int32_t KIND_PUSHABLE = 4;  // a pushable game object, held through its prop

    int32_t mKind = KIND_NONE;
    tActorHandle mActor;
    tPropHandle mProp;

    void SetActor(cGameActor* actor);
    void SetProp(cDynamicProp* prop);
    // A vehicle or pushable game object (kinds 3 and 4); its owning prop is what is held.
    void SetGameObject(int32_t kind, cDynamicPropExtension* object);
    void Clear() { *this = tObjectReference(); }
    // The object read as that kind: null for any other kind and for a stale reference.
    cGameActor* GetActor() const { return mKind == KIND_ACTOR ? mActor.Get() : nullptr; }
    cDynamicProp* GetProp() const { return mKind == KIND_PROP ? mProp.Get() : nullptr; }
    cVehicle* GetVehicle() const;
    cPushable* GetPushable() const;
};

// The record of who holds a prop (mParent) and, in an attachment slot, what is attached (mChild).
struct tParentLink {
    tObjectReference mParent;
    tObjectReference mChild;
    // The parent actor when its status holds a pushable (the actor pushing it); null otherwise.
    cGameActor* GetUsableActor() const;
    void Clear() {
        mParent.Clear();
        mChild.Clear();
    }
};

// What an object attached to a prop gives the hits of the item it rides: the element of the hit (0 none).
struct tElementRecord {
    int32_t mElementKind = 0;
};

// The declarations every game object class starts with: its type id and base, the queries it answers
// and how it answers them. A class's constructor passes TYPE_ID to its base.
#define GM_GAMEOBJECT_CLASS(cls, base, id)                                                                 \
public:                                                                                                    \
    using tBase = base;                                                                                    \
    static constexpr int32_t TYPE_ID = id;                                                                 \
    static constexpr tGameObjectQuerySet QUERIES = base::QUERIES.With(id);                                 \
    static_assert(QUERIES == GetGameObjectQueries(id), "the class derives from the base its table names"); \
    tGameObjectQuerySet GetQueries() const override { return QUERIES; }                                    \
    void* AnswerQuery(int32_t type) override {                                                             \
        return type == TYPE_ID ? static_cast<cls*>(this) : base::AnswerQuery(type);                        \
    }

class cDynamicPropExtension {
public:
    static constexpr tGameObjectQuerySet QUERIES{};
    static constexpr int32_t DEFAULT_ANIMATION_SPEED = 100;
    static constexpr float FIRE_DAMAGE = 0.5f;
    static constexpr int32_t DEFAULT_NETWORK_STATE_TYPE = 2;
    static constexpr int32_t DEFAULT_NETWORK_STATE_SIZE = 64;  // the size sent without a record of its own
    static constexpr int32_t STATE_ATTACHED = 0x1;
    // Attached to an actor, but loosely enough for a blast to move it.
    static constexpr int32_t STATE_LOOSELY_ATTACHED = 0x10;

    cDynamicPropExtension(cDynamicProp* owner, int32_t type);
    virtual ~cDynamicPropExtension() = default;
    cDynamicPropExtension(const cDynamicPropExtension&) = delete;
    cDynamicPropExtension& operator=(const cDynamicPropExtension&) = delete;

    int32_t GetType() const { return mType; }

    // ---- Type queries ----
    // The queries the class answers with itself; the object as the class of a type id, or null.
    virtual tGameObjectQuerySet GetQueries() const { return QUERIES; }
    virtual void* AnswerQuery(int32_t) { return nullptr; }
#define GM_GAMEOBJECT_QUERY(id, cls, query, name, base) \
    cls* query() { return static_cast<cls*>(AnswerQuery(GAMEOBJECT_##id)); }
    GM_GAMEOBJECT_CLASSES(GM_GAMEOBJECT_QUERY)
#undef GM_GAMEOBJECT_QUERY
    bool Is(int32_t type) const { return GetQueries().Has(type); }

    // ---- What every class implements ----
    // Each runs the owner's ResetState among its own steps.
    virtual void Reset() = 0;
    // Calls the owner's Update where the class wants the prop's own per-frame work.
    virtual void Update(float seconds) = 0;
    // The owner's own drawing unless the class draws more.
    virtual void Render(void* passes, int32_t passMask, float seconds);
    virtual void PrepareRender(float seconds, void* passData);
    virtual const char* GetTypeName() const = 0;
    virtual int32_t GetNumAttachSlots() const = 0;
    virtual tParentLink* GetAttachSlots() = 0;

    // ---- Delegated operations: the defaults call the owner's own ----
    virtual void PostPhysicsUpdate(float seconds);
    virtual void Throw(cGameActor* thrower, const COORD3& linearVelocity, const COORD3& angularVelocity);
    virtual void Launch(const COORD3& linearVelocity, const COORD3& angularVelocity);
    virtual cPhysicsObject* CreatePhysicsObject(cScene* world, const char* name, int32_t index, bool forceKeyframed);
    virtual void ReleasePhysicsObject(cScene* world);
    virtual cPhysicsObject* GetPhysicsObjectAt(int32_t index) const;
    virtual cPhysicsObject* GetMainPhysicsObject() const;
    // The body a pushable is pushed by, which alone unfreezes; none for other classes.
    virtual cPhysicsObject* GetPushableBody() const { return nullptr; }
    // The class's reaction to an environment event on its prop; classes without one answer false.
    virtual bool TriggerEventReaction() { return false; }
    // The rollable's hook: the radius of its sphere body when the body is made.
    virtual void OnRollRadius(float) {}
    // The mesh a piece of another prop is made of (the portable prop's); -1 for other classes.
    virtual int32_t GetMeshIndexToEnable() const { return -1; }
    virtual const cBaseItem* SetItemDefinition(const cBaseItem* definition);
    virtual void SetDamageStyle(int32_t) {}
    virtual void ReleaseDamageStyle(cScene*, bool, uint32_t, uint32_t) {}
    cDynamicProp* GetOwner() const { return mOwnerProp; }
    virtual float GetHeight() const;
    virtual COORD3 GetLinearVelocity() const;
    virtual void SetLinearVelocity(const COORD3& velocity);
    virtual COORD3 GetAngularVelocity() const;
    virtual void SetAngularVelocity(const COORD3& velocity);
    virtual MATRIX44* GetRenderTransformBuffer() { return nullptr; }
    virtual int32_t GetRenderTransformCount() const { return 0; }
    virtual void SetActive(bool active);
    // The local player came within reach of the prop, or went beyond it again (the prop pass's notices).
    virtual void OnProximityEnter(cGameActor*, int32_t) {}
    virtual void OnProximityLeave() {}
    virtual uint64_t GetHiddenMeshMask() const { return 0; }
    virtual void OnModelReady() {}
    virtual MATRIX44 GetWorldMatrix() const;
    virtual bool HasNamedNodes() const { return false; }
    virtual void DebugDraw(float cursor[2], float lineHeight);
    virtual void OnPickedUp(cGameActor* actor);
    virtual void OnReleased(cGameActor* actor);
    virtual void PlayPartAnimation(int32_t, int32_t, int32_t, int32_t) {}
    // True when the class ran the animation itself, so the owner skips its own step.
    virtual bool UpdateAnimation(float, void*, void*) { return false; }
    virtual bool FollowsHolder() const { return true; }
    virtual void SpawnAttachments(int32_t argument);
    virtual void OnContact(cDynamicProp* other, const void* contact);
    // The owner's durability fell from the first value to the second through damage with a world hit
    // point.
    virtual void OnImpact(const COORD3&, float, float) {}
    virtual void Expire();
    virtual float GetHealthFraction() const;
    virtual bool MovesChildren() const { return false; }
    virtual void AttachActor(int32_t, cGameActor*) {}
    virtual void AttachProp(int32_t, cDynamicProp*) {}
    virtual void AttachVehicle(int32_t, cDynamicPropExtension*) {}
    virtual void AttachPushable(int32_t, cDynamicPropExtension*) {}
    virtual void DetachActor(int32_t) {}
    virtual void DetachProp(int32_t) {}
    virtual void DetachVehicle(int32_t) {}
    virtual void DetachPushable(int32_t) {}
    virtual void OnHiddenChanged(bool) {}
    virtual void OnFireDamage();
    virtual float GetAnimationClock(float clockSeconds) const { return clockSeconds; }

    // ---- Network defaults ----
    virtual void* GetNetworkStateRecord() { return nullptr; }
    virtual int32_t GetNetworkStateType() const { return DEFAULT_NETWORK_STATE_TYPE; }
    virtual int32_t GetNetworkStateSize() const { return 0; }
    virtual bool CanChangeOwner() const { return true; }
    virtual bool HandlesNetworkSendTest() const { return false; }
    virtual bool HandlesNetworkWrite() const { return false; }
    virtual bool HandlesNetworkApply() const { return false; }
    virtual bool HandlesNetworkCorrection() const { return false; }
    virtual bool HandlesNetworkRead() const { return false; }
    // The class's own network logic, run in place of the prop's where the queries above say so.
    virtual bool NeedsNetUpdate(tPropSendTracking&) { return false; }
    virtual bool FillNetUpdate(tPropSendTracking&) { return false; }
    virtual void SendNetState() {}
    // The class's own fields after the prop state on the wire: the bytes written, -1 when they do not
    // fit. A class that reads its own takes the received prop state with the bytes after it; false
    // refuses the unit.
    virtual int32_t WriteNetworkExtra(uint8_t*, int32_t) const { return 0; }
    virtual bool ReadNetworkExtra(const cPropNetState&, const uint8_t*, int32_t size) { return size == 0; }
    virtual void ApplyNetMotion(tPropSyncEntry&) {}
    virtual void OnPropRemoved(cDynamicProp* removed);

    // ---- Records the behaviour holds for other subsystems (none by default) ----
    // These answer nothing until the prop classes that move along a track, link another object or carry
    // prestige rules and elements for the item they ride on grow their own answers; none has a side
    // effect.
    // The movement track the prop follows.
    virtual tPathRecord* GetTrack() { return nullptr; }
    // The object the behaviour stands linked to (the combat code compares two props' links).
    virtual const void* GetLink() const { return nullptr; }
    // What the behaviour answers as an object attached to another prop: a value, its prestige rules
    // (those of its prop's item definition), its element record.
    virtual int32_t GetAttachedValue() const { return 0; }
    virtual const cPrestigePointInfoItem* GetPrestigeRule() const;
    virtual const tElementRecord* GetElementRecord() const { return nullptr; }
    // The three values of a prop's send information that travel to the peers' copies.
    struct tNetworkInfo {
        float mHealth = 0.0f;
        float mUses = 0.0f;
        uint32_t mAttachLocatorName = 0;
        // A portable prop's part mask, its count, its break generation and its piece's first mesh.
        uint32_t mPartMask = 0;
        int32_t mPartCount = 0;
        int32_t mBreakGeneration = 0;
        int32_t mMeshIndexToEnable = -1;
        // A pushed prop's pusher (4 for none), the player whose record it is, and its active state.
        int32_t mOwner = 4;
        int32_t mSender = 4;
        bool mActive = false;
        // A weapon's flight that has not ended (a thrown weapon sticks into what it strikes).
        bool mInFlight = false;
    };
    virtual void FillNetworkInfo(tNetworkInfo& out) const;
    // A peer's record: a health that is not finite or lies outside 0..the item's maximum, or a use
    // count that is not finite or negative, refuses the whole record (false, nothing applied).
    virtual bool ApplyNetworkInfo(const tNetworkInfo& info);
    // The props attached in the attachment slots, through a save or a peer's stream. A reading
    // stream refuses (false, nothing attached) a count above the slot count, a short stream, the
    // owner's own id, an id named twice and a prop attached to another owner.
    virtual bool SerializeChildren(cSerializeStream& stream, uint32_t& cursor, int32_t argument);
    // Whether a child a save or a peer names may hang here: not while another owner holds it, nor
    // when this prop hangs under it (logged either way).
    bool MayTakeChild(const cEnvironmentManager& environment, const cDynamicProp& child) const;
    virtual void Release() {}
    // The class's two switched behaviours: a pair is switched on when an actor takes up or holds the
    // prop in the way the pair stands for, and off when it lets go.
    static constexpr int32_t NUM_SWITCH_PAIRS = 2;
    virtual void SwitchOn(int32_t /*pair*/, cGameActor* /*actor*/) {}
    virtual void SwitchOff(int32_t /*pair*/) {}

    // ---- Non-virtual operations of the classes ----
    // The size the owner sends its state with, and the data-unit type: a class's own only with a
    // record of its own.
    int32_t GetNetSize() {
        return GetNetworkStateRecord() != nullptr ? GetNetworkStateSize() : DEFAULT_NETWORK_STATE_SIZE;
    }
    int32_t GetNetKind() {
        return GetNetworkStateRecord() != nullptr ? GetNetworkStateType() : DEFAULT_NETWORK_STATE_TYPE;
    }
    void SetOwnerPosition(const COORD3& position);
    void SetOwnerRotation(const QUAT& rotation);
    // atan2(x, z) of the owner's rotation applied to the forward axis.
    float GetOwnerHeading() const;
    // A world point in the owner's model frame: less its position, turned back by its rotation (a zero
    // rotation counts as none).
    COORD3 ToOwnerModelSpace(const COORD3& world) const;
    bool IsParentActorLocal() const;
    cGameActor* GetParentActor() const { return mParentLink.mParent.GetActor(); }
    // Values below 512 go into the nine bits, so 256..511 read back as -256..-1; larger are ignored.
    void SetAnimationSpeed(uint32_t value);
    int32_t GetAnimationSpeed() const;
    // The actor that holds, drives, rides or pushes the prop. The prop reads as the actor's
    // (parent-is-actor bit) and shows at full visibility; it keeps its collision unless it is a
    // vehicle, a cannon, a rollable or a pushable its actor pushes. Null is ClearParent.
    void SetParent(cGameActor* parent);
    // The parent link gone, with the parent-is-actor and collision bits.
    void ClearParent();
    // Clears the parent link (as ClearParent) and every attachment slot record.
    void ClearLinks();
    // Hands every prop in the attachment slots the owner's scene; the slot count.
    int32_t NotifyChildren();

    tParentLink mParentLink;
    uint8_t mStateFlags = 0;

protected:
    cDynamicProp* mOwnerProp;
    int32_t mType;
    int32_t mAnimationSpeed = 0;
};

// The KC train behaviour of a game object: its type query's answer, none without a behaviour object
// or for any other class.
cKCTrain* GameObjectAsKCTrain(const cDynamicProp* object);

// cPushable: the game object of carts, chairs, lawnmowers and the like that a player pushes in front of
// him (or a zombie rides) rather than carries. Free, it is an ordinary simulated body (body 0); pushed
// or ridden, a second, keyframed body (body 1) follows the placement computed after every physics step.
// The ownership interface here is the one the online code reaches pushed and ridden props through.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/environmentmanager/playerweapon.h"

class cPhysicsObject;
class cPushableItem;
class cScene;
class cSerializeStream;
class cZombieInfo;

// The owner of a pushed or ridden prop as the online code sees it: rideables, train cars and cannons
// implement the same four operations.
class cPropOwnership {
public:
    virtual ~cPropOwnership() = default;
    // A fixed record per class, so two owners can tell whether they are of one kind.
    virtual const void* GetIdentity() const = 0;
    virtual bool IsOwnedLocally() const = 0;
    // The owning player becomes the one the network object reports.
    virtual void SetOwner(int32_t networkOwner) = 0;
    virtual bool MayPassOwnership() const = 0;
};

// One ground probe: the surface normal, how far the ground lies below the hardpoint (positive: lower)
// and the world height of the hit (0 without one).
struct tPushableGroundSample {
    COORD3 mNormal{0.0f, 1.0f, 0.0f};
    float mHeightOffset = 0.0f;
    float mHitHeight = 0.0f;
};

// One zombie clinging to a seat: its rotation relative to the seat, how far it has been drawn onto the
// seat (0..1), and the direction and distance from the seat to the zombie when it took hold.
struct tPushableZombieSlot {
    cZombieInfo* mZombie = nullptr;
    QUAT mRotation;
    float mBlend = 0.0f;
    COORD3 mDirection{0.0f, 0.0f, 0.0f};
    float mDistance = 0.0f;
};

// What the pushable asks of the actors, the AI manager and the physics world, with neutral answers until
// those are built; tests install their own.
class cPushableServices {
public:
    virtual ~cPushableServices() = default;
    // Whether the actor's status information has its pushing flag set.
    virtual bool IsPushing(const cGameActor&) { return false; }
    virtual bool IsRemote(const cGameActor&) { return false; }
    virtual COORD3 GetForwardVector(const cGameActor&) { return {0.0f, 0.0f, 1.0f}; }
    // The translation of the actor's hand node's world matrix.
    virtual COORD3 GetHandPosition(const cGameActor& actor);
    // The lifting animation states 595, 596, 597, 603 and 607.
    virtual bool IsInLiftAnimState(const cGameActor&) { return false; }
    // The front-lifting state 601 (AlternateMode 1).
    virtual bool IsInFrontLiftAnimState(const cGameActor&) { return false; }
    virtual void KnockBack(cGameActor&, const COORD3&) {}
    virtual cPhysicsObject* GetProxyBody(const cGameActor&) { return nullptr; }
    virtual bool IsMinigameArena() { return false; }
    virtual int32_t GetLocalPlayerIndex() { return 0; }
    // A peer handed the pushable to a player: the AttachPushableToPlayer event (kind 0) for that
    // player, as received.
    virtual void GiveToPlayer(int32_t, cPushable&) {}
    // ---- The zombies on the seats ----
    // The world position of one of the zombie's bones; false without its skeleton.
    virtual bool GetZombieBonePosition(const cZombieInfo&, int32_t, COORD3&) { return false; }
    virtual bool IsZombieLocallyOwned(const cZombieInfo&) { return true; }
    // The DoridOvoravu has chipped the zombie: its damage event (kind 13) by the attacking player, and
    // the zombie manager takes the zombie back for reuse.
    virtual void ChipZombie(cZombieInfo&, int32_t) {}
    // The ElectrocutionChair's effect 213 and its sound on a zombie it throws off.
    virtual void ElectrifyZombie(cZombieInfo&, const COORD3&) {}
    // Points at the zombie's position, scaled by the local player's attribute bonus.
    virtual void AwardPoints(cZombieInfo&, int32_t) {}
    // The index of the zombie's limb nearest to the point, -1 for none.
    virtual int32_t FindNearestLimb(const cZombieInfo&, const COORD3&, float) { return -1; }
    virtual bool IsCharging(const cGameActor&) { return false; }
    // A no-collision group of the objects for the lifetime, and a new lifetime for the group they share.
    virtual void CreateGroup(cPhysicsObject* const* objects, int32_t count, float lifetime);
    virtual void SetGroupLifetime(cPhysicsObject* const* objects, int32_t count, float lifetime);
    // The AI manager's pushable taken and released notifications, its prop-expired one and the
    // inventory's held item.
    virtual void OnPushableTaken(cGameActor&, cPushable&) {}
    virtual void OnPushableReleased(cGameActor&, cPushable&) {}
    virtual void OnPropExpired(cGameActor&, cPushable&) {}
    virtual void RefreshHeldItem(cGameActor&) {}
    virtual bool IsGrabBlocked(const cGameActor&, const cPushable&) { return false; }
    virtual bool IsCarrying(const cGameActor&) { return false; }
    virtual float GetPickUpRadius(const cPushable&) { return 1.0f; }
    // The player's bonus of one attribute entry folded into a running damage divisor.
    virtual float FoldDamageBonus(const cGameActor&, int32_t, float divisor) { return divisor; }
    // ---- The physics world ----
    // The scene's ground query: the box the casts are served from, then one linear cast; false
    // without a hit.
    virtual void SetGroundQueryBox(const COORD3&, const COORD3&) {}
    virtual bool CastGround(const COORD3&, const COORD3&, float&, COORD3&) { return false; }
    virtual void ApplyHardKeyFrame(cPhysicsObject& body, const COORD3& position, const QUAT& rotation,
                                   float inverseTime);
    // The two bodies do not collide for the lifetime (-1: until released; a negative lifetime below
    // that releases the pair that soon).
    virtual void GroupPair(cPhysicsObject& a, cPhysicsObject& b, float lifetime);
    virtual void RemoveFromWorld(cPhysicsObject&) {}
    // ---- The riding zombie ----
    // Whether the zombie has its character, body and animation records.
    virtual bool IsRiderReady(const cZombieInfo& zombie);
    // The key of the scene's animation set 7, the one zombies hold a pushable with; false without it.
    // The game's pushable services answer it from the scene's animation sets.
    virtual bool GetHoldAnimationSet(uint32_t&) { return false; }
    // The zombie of a zombie index a peer names; null for none here.
    virtual cZombieInfo* FindZombie(cScene* scene, int32_t index);
    // ---- The seats ----
    // The pusher's animation state 602, in which the zombies on the seats play their idle ride.
    virtual bool IsInAnimState602(const cGameActor&) { return false; }
    virtual float RandomFloat(float maximum);
    virtual bool HasRagdoll(const cZombieInfo&) { return false; }
    // The ragdoll's root turned by the rotation and placed so that bone 2 lands on the point.
    virtual void PlaceRagdoll(cZombieInfo&, const QUAT&, const COORD3&) {}
    // The height of the zombie's root above its feet: its record's base height plus offset. Zombie
    // animation: the game's pushable services answer it from the zombie's records.
    virtual float GetZombieRootHeight(const cZombieInfo&) { return 0.0f; }
    // The arena's audio event "SubmitZombieCount" with the count and the pushing player.
    virtual void SubmitZombieCount(int32_t count, int32_t player);
};
void SetPushableServices(cPushableServices* services);
cPushableServices& GetPushableServices();

class cPushable : public cPlayerWeapon, public cPropOwnership {
    GM_BUILT_GAMEOBJECT_CLASS(cPushable, cPlayerWeapon, GAMEOBJECT_PUSHABLE)

public:
    static constexpr int32_t NUM_SEATS = 8;
    static constexpr int32_t NUM_WHEELS = 4;
    static constexpr int32_t HOLDER_NONE = 16;
    static constexpr int32_t OWNER_NONE = 4;
    // Locators of the prop's model.
    static constexpr int32_t LOCATOR_HANDLE = 9;
    static constexpr int32_t HANDLE_INDEX = 1;
    static constexpr int32_t LOCATOR_LEFT_FRONT = 31;
    static constexpr int32_t LOCATOR_RIGHT_FRONT = 32;
    static constexpr int32_t LOCATOR_LEFT_BACK = 33;
    static constexpr int32_t LOCATOR_RIGHT_BACK = 34;
    // Taking and letting go.
    static constexpr float QUICK_RELEASE_SECONDS = 0.5f;
    static constexpr float DAMPING_SECONDS = 2.0f;
    static constexpr float PUSHED_MAX_SPEED = 10.0f;
    static constexpr float FREE_MAX_SPEED = 100.0f;
    static constexpr float MOVE_TO_PUSHER_DISTANCE_SQ = 4.0f;
    static constexpr float MOVE_TO_PUSHER_LIFT = 1.0f;
    static constexpr uint32_t PUSHED_BODY_FILTER = 0x13CDBFB;
    static constexpr uint32_t PASSENGER_FILTER = 0x31B9DB;
    static constexpr float RELEASE_GROUP_SECONDS = 0.4f;
    static constexpr float MAX_DAMAGE_DIVISOR = 27.0f;
    static constexpr float GRAB_REACH_EXTRA = 0.5f;
    static constexpr float GRAB_HEIGHT_TOLERANCE = 0.4f;
    static constexpr float UPRIGHT_TILT = 0.34906587f;  // 20 degrees
    static constexpr float IMPACT_HOLD_SECONDS = 0.5f;
    static constexpr int32_t CLAIM_PUSHING = 2;
    static constexpr uint32_t FLAG_PUSHED = 0x1000000;
    static constexpr uint32_t FLAG2_PUSHED = 0x10000;

    explicit cPushable(cDynamicProp* owner);
    ~cPushable() override;

    // ---- Operations of the base it replaces ----
    void Reset() override;
    void Update(float seconds) override;
    void PostPhysicsUpdate(float seconds) override;
    const cBaseItem* SetItemDefinition(const cBaseItem* definition) override;
    cPhysicsObject* CreatePhysicsObject(cScene* world, const char* name, int32_t index, bool forceKeyframed) override;
    void ReleasePhysicsObject(cScene* world) override;
    cPhysicsObject* GetMainPhysicsObject() const override { return mActiveBody; }
    COORD3 GetLinearVelocity() const override;
    void SetLinearVelocity(const COORD3& velocity) override;
    MATRIX44 GetWorldMatrix() const override;
    void OnReleased(cGameActor* actor) override;
    bool FollowsHolder() const override { return false; }
    void Expire() override;
    void FillNetworkInfo(tNetworkInfo& out) const override;
    bool ApplyNetworkInfo(const tNetworkInfo& info) override;
    // Whether a zombie rides it and, when the stream carries it, the rider's interaction event; a
    // peer's event must name this prop and a zombie here before it is sent on. Then the base's.
    bool SerializeChildren(cSerializeStream& stream, uint32_t& cursor, int32_t argument) override;
    // The piece a broken pushable leaves names the HotelLamp item.
    bool GetPieceItem(int32_t part, const cBaseItem*& item, uint32_t& value, bool& flag) override;
    // Let go by the zombie: the ridden pair leaves the registry when a zombie rides it.
    void DetachFromZombie() override;

    // ---- The ownership interface ----
    const void* GetIdentity() const override;
    bool IsOwnedLocally() const override;
    void SetOwner(int32_t networkOwner) override;
    bool MayPassOwnership() const override { return true; }
    int32_t GetOwningPlayer() const { return mOwningPlayer; }
    int32_t GetHolder() const { return mHolder; }

    // ---- Taking and letting go ----
    virtual void SetPusher(cGameActor* actor, bool take);
    void AttachPusher(cGameActor& actor);
    void PrepareAttach(cPhysicsObject* body, float heading, const COORD3& position);
    void ReleasePusher(cGameActor& actor);
    void StopPushing(cGameActor& actor);
    bool CanGrab(const cGameActor& actor) const;
    cGameActor* GetPusher() const;
    bool IsDriven() const { return GetPusher() != nullptr || mRider != nullptr; }
    void AttachBodies(cPhysicsObject* body, const COORD3& position);
    void DetachBodies();
    void SetPassenger(cGameActor* actor);
    void ReleasePassenger();
    // The actor standing on the pushable (its rider slot), none without one.
    cGameActor* GetPassenger() const { return mPassenger.Get(); }
    void StartImpactTimer() { mImpactTimer = IMPACT_HOLD_SECONDS; }
    bool IsImpactActive() const { return mImpactTimer > 0.0f; }
    cPhysicsObject* GetBody(int32_t index) const;

    // ---- The riding zombie ----
    static constexpr int32_t RIDE_ANIM_STATE = 885;
    static constexpr int32_t EXPIRY_HIT_TYPE = 52;
    void SetRider(cZombieInfo* zombie);
    void AttachRiderBodies(cZombieInfo& zombie);
    void UpdateRider();
    void ReleaseRider();
    cZombieInfo* GetRider() const { return mRider; }

    // ---- Motion (pushablemotion.cpp) ----
    void UpdateSteering(float seconds);
    void PlaceForPusher(float seconds, cGameActor& pusher);
    void PlaceForRider(float seconds);
    // False when the ground made the pushable let go; the transform is then left as it was.
    bool Place(float seconds, cGameActor* pusher, cZombieInfo* rider, const COORD3& target, float heading);
    void ProbeGround(const COORD3& point, tPushableGroundSample& out) const;
    void LiftAboutRearAxle(float angle, MATRIX44& matrix);
    // AlternateMode 1: the pusher lifts the front, turning the prop about its handle.
    void LiftFront(cGameActor& pusher, float handHeight);
    void SetUpWheels();
    void AnimateWheels(cGameActor* pusher);
    // The prop's own contact step stays; this one is the pushed prop meeting an obstacle.
    using cPlayerWeapon::OnContact;
    // True when it knocked the pusher back.
    bool OnContact(const COORD3& point, const COORD3& normal, float speed);
    void ApplyImpact(const COORD3& point);
    float GetWheelRadius(int32_t wheel) const;
    // The model nodes of the wheels and brackets, in the item's order; resolved once per item.
    enum eWheelNode {
        NODE_FRONT_WHEEL_LEFT,
        NODE_FRONT_WHEEL_RIGHT,
        NODE_REAR_WHEEL_LEFT,
        NODE_REAR_WHEEL_RIGHT,
        NODE_BRACKET_LEFT,
        NODE_BRACKET_RIGHT,
        NODE_BRACKET_REAR_LEFT,
        NODE_BRACKET_REAR_RIGHT,
        NUM_WHEEL_NODES
    };
    static constexpr float BRACKET_STEP = 0.1012291f;  // radians a frame
    // The model node of a wheel node of the item, -1 without one.
    int32_t GetWheelNode(int32_t which) const;
    // The bracket turns toward the travel, seen in the prop's frame, by at most one step a frame.
    void SteerBracket(const COORD3& travel, int32_t which);
    // A tipped prop's bracket swings to the side away from the tilt.
    void HangBracket(int32_t which);

    // ---- Zombies on the seats (pushablezombies.cpp) ----
    static constexpr uint32_t ZOMBIE_ATTACHED = 0x800;
    static constexpr uint32_t ZOMBIE_RIDING = 0x100;
    static constexpr int32_t ATTACH_TIMER = 23;
    static constexpr int32_t LIMB_TIMER = 1;
    static constexpr float DETACH_ALL_GROUP_SECONDS = 3.0f;
    static constexpr float DETACH_GROUP_SECONDS = 0.6f;
    static constexpr float DUMP_SPREAD = 0.22439948f;  // pi / 14 a zombie
    static constexpr float LIMB_COOLDOWN_SECONDS = 0.5f;
    // The seat animations: the ElectrocutionChair's, the DoridOvoravu's, the idle ride and the ride
    // while pushed.
    static constexpr uint32_t SEAT_ANIM_ELECTROCUTION = 0xDCE17A38;
    static constexpr uint32_t SEAT_ANIM_DORID = 0x2871A3CF;
    static constexpr uint32_t SEAT_ANIM_IDLE = 0xCEC382C1;
    static constexpr uint32_t SEAT_ANIM_PUSHED = 0xA72EB48E;
    // A zombie takes the next seat; one already attached lets go instead; none detaches them all.
    // False when the seats the item allows are full.
    bool AttachZombie(cZombieInfo* zombie);
    void DetachZombie(cZombieInfo* zombie);
    int32_t GetNumZombiesAttached() const;
    cZombieInfo* GetAttachedZombie(int32_t seat) const;
    bool CanAttachZombie() const { return mAttachCooldown <= 0.0f; }
    // How many seats the item allows, held to the eight there are.
    int32_t GetNumZombiesAttachable() const;
    // Throws count zombies off (all when negative), only on the machine that controls the pushable.
    void DumpZombies(bool hard, const COORD3* direction, int32_t count, bool harmless);
    void UpdateZombies(float seconds);
    void UpdateZombieSeats(float seconds);
    bool TearLimb(cZombieInfo& zombie, const COORD3& point);
    const tPushableZombieSlot& GetZombieSlot(int32_t seat) const { return mZombieSlots[seat]; }

    const cPushableItem* GetPushableItem() const { return mPushableItem; }

    // Steering and impact state.
    float mHeadingOffset = 0.0f;
    float mPushBack = 0.0f;
    float mTargetHeadingOffset = 0.0f;
    float mImpactDistance = 0.0f;
    float mImpactTurn = 0.0f;
    float mImpactSpeed = 0.0f;
    COORD3 mLastPosition{0.0f, 0.0f, 0.0f};
    COORD3 mWheelPositions[NUM_WHEELS];
    float mLastHeading = 0.0f;
    bool mWheelsSetUp = false;
    float mRearWheelRadius = 0.0f;
    float mFrontWheelRadius = 0.0f;
    tPushableZombieSlot mZombieSlots[NUM_SEATS];
    cZombieInfo* mRider = nullptr;
    bool mRiderPending = false;
    bool mRiderWaiting = false;
    cPhysicsObject* mActiveBody = nullptr;
    uint32_t mCreateArg = 0;
    float mDampingTimer = -1.0f;
    float mLimbCooldown = 0.0f;
    QUAT mWheelRotations[NUM_WHEELS];
    bool mDeferredActivate = false;
    float mAttachCooldown = 0.0f;
    float mHeldTime = 0.0f;
    bool mQuickRelease = false;
    float mImpactHeading = 0.0f;
    float mImpactStrength = 0.0f;
    float mImpactTimer = 0.0f;
    // Which of the owner slot's two go bytes steers it (set: the first), and the arena's push byte.
    bool mUsesFirstGoByte = false;
    bool mArenaPush = false;

private:
    void ResetFields();
    // Lets go after a step or a slope: the prop keeps the motion of its last frame.
    void LetGo(float seconds, cGameActor* pusher, cZombieInfo* rider);
    void AnimateWheel(int32_t wheel, float heading);
    void SpinWheel(int32_t wheel, float angle);
    void SetNodeRotation(int32_t node, const QUAT& rotation);
    // The seat animation of one zombie; false when it dumped everyone.
    bool UpdateSeatAnimation(cZombieInfo& zombie, const cGameActor* pusher, float up);
    void PlaceOnSeat(int32_t seat, float seconds);
    // A locator's model-space position (the handle's index 1); the origin without the model or locator.
    COORD3 GetHardpoint(int32_t locator) const;
    bool IsItemNamed(const char* name) const;
    // Whether this machine decides for the pushable: its local pusher, else its owning player.
    bool ControlsPushable() const;
    // The seated zombies follow the pusher's machine.
    void TakeSeatsForPlayer(int32_t player);
    // The seat's DRIVERSEAT locator in the world.
    COORD3 GetSeatPosition(int32_t seat) const;

    const cPushableItem* mPushableItem = nullptr;
    tActorHandle mPassenger;
    tActorHandle mLastPusher;
    int32_t mOwningPlayer = OWNER_NONE;
    int32_t mHolder = HOLDER_NONE;
};

// ---- The rules of the motion, apart from the prop so each can be checked alone ----
// The angle turned toward the target the shorter way round by at most the step; the target once closer.
float TurnTowards(float angle, float target, float maxStep);
// The lift angle of a pushable without front wheels for the hand's height above the pusher's feet.
float NoFrontWheelsLiftAngle(float handHeight);
// Whether the three front samples (k0, k1, k2 against their later samples) make the pushable let go:
// a slope (up below 0.89) or a step between two flat samples above one foot.
bool IsGroundTooRough(const tPushableGroundSample samples[4]);
// atan2(offset / gap, 1), or 0 for a gap below 1e-4 (the model puts the two hardpoints together).
float TiltFromOffset(float offset, float gap);
// Whether a contact at the prop's local height and depth counts as an obstacle.
bool IsContactCounted(float localY, float localZ);
// The heading zombie k of count is thrown at, about the dump heading.
float DumpHeading(float heading, int32_t k, int32_t count);
// The hit type of a dump: 54 in the arena, else 11 hard, 84 harmless, 55 otherwise.
int32_t DumpHitType(bool hard, bool harmless, bool arena);
// The spin of a wheel over the travel, negated against the heading; 0 for a radius that is not positive.
float WheelSpinAngle(const COORD3& travel, float radius, float propHeading);

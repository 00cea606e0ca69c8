// The damage side of a zombie: the three limb tables behind the removed-limb bits and the part mask,
// the rules that turn contacts (pushables, knocked zombies, vehicles, doors and carried, thrown or
// swung props) into hit records, and what the zombie code asks of the rest of the game to apply them.
// The contact rules read plain records of what touched the zombie, which the game's collision side
// fills from the real pushables, vehicles and props; tests fill them directly.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cBroadcastEvent;
class cGameActor;
class cProp;
class cPushable;
class cScene;
class cVehicle;
class cZombieInfo;
struct tHitInfo;

// ---- The limb tables ----
inline constexpr int32_t NUM_ZOMBIE_BODY_SEGMENTS = 6;
inline constexpr int32_t NUM_ZOMBIE_LIMB_PARTS = 8;
inline constexpr int32_t NUM_ZOMBIE_LIMB_SEGMENTS = 11;
inline constexpr int32_t ZOMBIE_LIMB_NONE = 8;

enum eZombieLimb : int32_t {
    ZOMBIE_LIMB_HEAD = 0,
    ZOMBIE_LIMB_LEFT_ARM = 1,
    ZOMBIE_LIMB_RIGHT_ARM = 2,
    ZOMBIE_LIMB_LEFT_LEG = 3,
    ZOMBIE_LIMB_RIGHT_LEG = 4,
    ZOMBIE_LIMB_UPPER_BODY = 5,
    ZOMBIE_LIMB_WHOLE_BODY_KEEP_BOTTOM = 6,
    ZOMBIE_LIMB_WHOLE_BODY = 7,
};

struct tZombieBodySegment {
    int32_t mSegment;
    int32_t mRootBoneA;
    int32_t mRootBoneB;
    uint64_t mPartMaskBits;
};

struct tZombieLimbPart {
    int32_t mLimb;
    int32_t mHitBone;
    const char* mExplosionEffectName;
    const char* mFrozenVariantName;
    int32_t mSegment;
    int32_t mRagdollKind;  // 9: no separate piece
    bool mKeepOnly;
    int32_t mEffectBone;
};

struct tZombieLimbSegment {
    int32_t mLimb;
    int32_t mBoneA;
    int32_t mBoneB;
};

extern const tZombieBodySegment ZombieBodySegmentTable[NUM_ZOMBIE_BODY_SEGMENTS];
extern const tZombieLimbPart ZombieLimbPartTable[NUM_ZOMBIE_LIMB_PARTS];
extern const tZombieLimbSegment ZombieLimbSegmentTable[NUM_ZOMBIE_LIMB_SEGMENTS];
// The two effect names of a row, hashed once when first asked.
uint32_t GetLimbExplosionEffectHash(int32_t row);
uint32_t GetLimbFrozenVariantHash(int32_t row);
// The hit bone of the row whose limb number matches; 1 when none does (limb 8, none).
int32_t GetLimbHitBone(int32_t limb);
// A hit on the zombie of the type and reaction pair, its damage also its strength.
void FillZombieHit(tHitInfo& hit, cZombieInfo& zombie, int32_t type, int32_t first, int32_t second, float damage);

// ---- What touched the zombie ----

// A pushable driven into the zombie.
struct tZombiePushableContact {
    cProp* mSource = nullptr;  // the pushable's network object
    cPushable* mPushable = nullptr;
    cGameActor* mDriver = nullptr;
    bool mDriverAlive = true;
    int32_t mDriverAnimState = -1;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    // The signed distance of the contact point from the front plane, and the item's tolerance.
    float mFrontPlaneDistance = 1e9f;
    float mFrontTolerance = 0.0f;
    const char* mItemName = "";
    int32_t mAttachMode = 0;
    int32_t mAttachedCount = 0;
    int32_t mMaxAttached = 0;
    float mAttachReadiness = 0.0f;
    bool mCarriesSomething = false;
    bool mInCrushVolume = false;
    bool mArenaMode = false;              // the level's mode value is 4
    bool mArenaTimerRunning = false;      // the timer of minigame 8 runs
    bool mMinigameRefusesZombie = false;  // minigame 8 refuses this zombie as a passenger
};

// A vehicle that ran into the zombie.
struct tZombieVehicleContact {
    cProp* mSource = nullptr;  // the vehicle's network object
    cVehicle* mVehicle = nullptr;
    cGameActor* mDriver = nullptr;
    bool mDriverIncapacitated = false;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    COORD3 mVelocity{0.0f, 0.0f, 0.0f};  // m/s
    COORD3 mForward{0.0f, 0.0f, 1.0f};
    COORD3 mSide{1.0f, 0.0f, 0.0f};
    float mYaw = 0.0f;
    float mTopSpeed = 0.0f;  // m/s
    float mBoundingHeight = 0.0f;
    int32_t mKind = 0;
    bool mIsBike = false;
    bool mHasAttachment = false;
    const char* mItemName = "";
    float mDamageFactor = 0.0f;  // per km/h
    float mBaseDamage = 0.0f;
    float mWeight = 0.0f;
    float mThresholdScale = 1.0f;
    float mSpeedOffset = 0.0f;
};

// A prop touching the zombie: a door, a carried prop, or one thrown or swung.
struct tZombiePropContact {
    cProp* mProp = nullptr;
    bool mIsTrain = false;
    bool mHasTrainAuthority = true;
    // A prop driven along (the train): its move, for the zombie's own reaction to it.
    const struct tZombieMovingProp* mDriven = nullptr;
    bool mIsMovingDoor = false;
    COORD3 mDoorPivot{0.0f, 0.0f, 0.0f};
    COORD3 mDoorHingeAxis{0.0f, 1.0f, 0.0f};
    cGameActor* mHolder = nullptr;
    bool mHolderAlive = true;
    bool mHolderInAnyAnimState = false;
    bool mSpecialCarriedKind = false;
    bool mThrown = false;
    int32_t mOwnerState = 2;
    bool mIsSnowball = false;
    cGameActor* mThrower = nullptr;
    bool mThrownByLocalPlayer = false;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    COORD3 mVelocity{0.0f, 0.0f, 0.0f};
    float mThrownDamage = 0.0f;
    // The item's own reactions (-1: keep 34) and impulse strength (0 or less: keep 1.0).
    int32_t mReactionOverride[2] = {-1, -1};
    float mImpulseStrength = 0.0f;
    // The weapon rules: severing chances per limb row, and whether the weapon severs at all.
    bool mHasWeapon = false;
    bool mCanSever = false;
    float mSeverChance[NUM_ZOMBIE_LIMB_PARTS] = {};
    int32_t mSeveringMode = 0;
};

// What else touched a zombie, for the special contact reactions: the other body, the prop it stands
// for (none for the world, an actor or a bare body), that prop's item weight and its body's largest
// half extent, and the body's impact query.
struct tZombieContactObject {
    const void* mBody = nullptr;
    cProp* mProp = nullptr;
    float mItemWeight = 0.0f;
    float mHalfExtent = 0.0f;
    bool mTakesImpacts = true;
};

// A prop moved by something beyond its own flight: a driven train, a prop linked to an actor, a
// rollable an actor rides. The attacker is the actor behind the move.
struct tZombieMovingProp {
    cProp* mProp = nullptr;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    COORD3 mForward{0.0f, 0.0f, 1.0f};
    COORD3 mSide{1.0f, 0.0f, 0.0f};
    COORD3 mVelocity{0.0f, 0.0f, 0.0f};
    float mOwnerHeading = 0.0f;  // the heading of the prop's owner
    cGameActor* mAttacker = nullptr;
    bool mAttackerIncapacitated = false;
    // The signed distance of the contact point from the prop's front plane.
    float mFrontPlaneDistance = 1e9f;
    // The prop item's speed-band scale and its damage per unit of speed and base damage.
    float mThresholdScale = 1.0f;
    float mDamageFactor = 0.0f;
    float mBaseDamage = 0.0f;
};

// What the attack test reads of an actor (its status info, its hands and the game around it).
struct tZombieAttackTarget {
    const cGameActor* mActor = nullptr;
    bool mBeingRemoved = false;
    bool mValid = true;
    bool mIsPlayer = false;          // the status's player test
    bool mPlayerControlled = false;  // the status's controlled flag is clear
    int32_t mAnimState = -1;         // the current animation state
    int32_t mMainControllerState = -1;
    bool mInAnimStateSet22 = false;
    bool mHoldingUpdatingZombie = false;
    bool mInAnimStateSet298 = false;
    bool mInAnimStateSet33 = false;
    bool mNoAttackFlags = false;  // either of the status's two no-attack flags
    bool mImmune = false;         // the status immunity byte
    bool mCarrying = false;       // IsCarryingState
    bool mCarryingAlt = false;    // IsCarryingStateAlt
    float mTimeSinceAttacked = 1e9f;
    bool mNight = false;
    bool mNarrowFacing = false;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    int32_t mAttackers = 0;
    float mProtectionTimer = 0.0f;
    COORD3 mProtectionPoint{0.0f, 0.0f, 0.0f};
    bool mMounted = false;
    bool mHoldsZombie = false;
    bool mDrivesPushable = false;
    const char* mHeldItemName = nullptr;  // none: empty hands
    // The camera and the cinematic: cameras and cinematics answer these.
    bool mManualCamera = false;
    bool mCinematicForbidsAttacks = false;
};

// What the hit rules ask of the rest of the game. The defaults reach the scene's AI manager; tests
// install a recording stand-in.
class cZombieHitServices {
public:
    virtual ~cZombieHitServices() = default;
    virtual int32_t ProcessHit(cZombieInfo& zombie, tHitInfo& hit);
    virtual void Broadcast(cZombieInfo& zombie, cBroadcastEvent& event, int32_t line);
    virtual int32_t SpawnEffectOnZombie(cZombieInfo& zombie, int32_t effect, int32_t bone, const COORD3& offset,
                                        bool alive);
    // RandomFloat(range): a float in [0, range).
    virtual float RandomFloat(float range);
    // The limb row (8 none) nearest a point, measured over the limb segments of the zombie's pose, and
    // the pose bone nearest it, which the combat manager answers.
    virtual int32_t FindNearestLimb(const cZombieInfo& zombie, const COORD3& point);
    virtual int32_t FindNearestBone(const cZombieInfo& zombie, const COORD3& point);
    // An impulse on the zombie's physics body.
    virtual void ApplyImpulse(cZombieInfo& zombie, const COORD3& direction, float strength);
    // The pushable's slow-down at a contact point: it turns away from the blow.
    virtual void TellPushableContact(const tZombiePushableContact& pushable, const COORD3& point);
    // The pushable catching the zombie: the event "AttachZombieToMoveable" with a hit.
    virtual void AttachToPushable(cZombieInfo& zombie, const tZombiePushableContact& pushable, uint32_t animation,
                                  const COORD3& direction, float impulse);
    // The vehicle's own hit hook.
    virtual void TellVehicleHit(const tZombieVehicleContact& vehicle, tHitInfo& hit);
    // The AI events a prop contact raises: the contact list's reaction ran, and a prop's blow ended.
    virtual void OnZombiePropContact(cZombieInfo& zombie, const void* owner, int32_t value, const COORD3& point);
    virtual void OnPropHitZombie(cProp* prop, cZombieInfo& zombie, const COORD3& point);
    // A thrown prop struck the zombie: the environment manager lets a bouncable spring on from it.
    virtual void OnThrownPropHitZombie(cGameActor* thrower, cProp* prop, cZombieInfo& zombie);
    // A thrown player weapon tries to stick where it struck.
    virtual void StickThrownWeapon(cProp* prop, cZombieInfo& zombie, cGameActor* thrower, const COORD3& point,
                                   const COORD3& velocity, int32_t bone);
    // A pushed object has struck the zombie: the prestige manager records it for the kill.
    virtual void OnPushedObjectHit(cZombieInfo& zombie, const tZombiePushableContact& pushable);
    // The points of a vehicle-launch kill: prestige for the local player, raised by its attribute bonus,
    // shown at the zombie.
    virtual void AwardPoints(cZombieInfo& zombie, int32_t points);
    // Whether the zombie is among this frame's picks of the low-frequency pool: its zombie manager's
    // picks; a zombie with no manager is always picked.
    virtual bool IsLowFrequencyPick(const cZombieInfo& zombie, int32_t pool);
    // Whether the zombie's held prop answers the slot-29 behaviour query of its game object: the
    // pushable query.
    virtual bool HeldPropAnswersSlot29(const cZombieInfo& zombie);
    // Whether the zombie's scene plays a cinematic that its zombies ignore ("Ignore"): none engages.
    virtual bool CinematicForbidsAttacks(const cZombieInfo& zombie);
    // ---- What the collision reactions ask ----
    // The prop the zombie is impaled on (cZombieInfo::GetHoldingProp).
    virtual cProp* GetImpalingProp(const cZombieInfo& zombie);
    // The limb row nearest the point within the radius (8 none), from the zombie's pose.
    virtual int32_t FindNearestLimbWithin(const cZombieInfo& zombie, const COORD3& point, float radius);
    // The actor carrying a prop, its health value, damage to it, and its impaling point (model node
    // 19, the prop itself without one).
    virtual cGameActor* GetPropCarrier(const cProp* prop);
    virtual float GetPropHealth(const cProp* prop);
    virtual void DamageProp(cProp* prop, float amount);
    virtual COORD3 GetImpalePoint(cProp* prop);
    virtual COORD3 GetPropPosition(const cProp* prop);
    // The zombie's body is in that motion mode.
    virtual bool IsBodyInMotionMode(const cZombieInfo& zombie, int32_t mode);
    // A push on the zombie's ragdoll (kept for a pending one); false without a ragdoll.
    virtual bool PushRagdoll(cZombieInfo& zombie, const COORD3& push);
    // A prop of the blast-source kind (the item-name table's entry 266).
    virtual bool IsBlastSource(const cProp* prop);
    // In a network game, whether the connection mesh takes this much more gameplay data now.
    virtual bool AcceptsGameplayData(const cZombieInfo& zombie, int32_t bytes);
};
void SetZombieHitServices(cZombieHitServices* services);
cZombieHitServices& GetZombieHitServices();

// At most one prop-contact reaction per (zombie, prop) pair while the pair stays in the list. The
// list has 32 slots; a pair that finds none is not stored.
class cZombiePropContactList {
public:
    static constexpr int32_t MAX_CONTACTS = 32;
    // No tuning data gives the limits: the first contact of a pair reacts, and a zombie already
    // reeling reacts to a second prop.
    static constexpr int32_t DEFAULT_CONTACT_LIMIT = -1;
    static constexpr int32_t DEFAULT_SECOND_LIMIT = 0;

    explicit cZombiePropContactList(const void* owner = nullptr) : mOwner(owner) {}
    // True when the zombie's own prop-contact reaction ran. Its event names the list's owner, or the
    // prop touched when the list has none.
    bool Report(cZombieInfo& zombie, const tZombiePropContact& prop, int32_t value, const COORD3& point,
                const COORD3& ragdollPoint);
    void Clear();
    // The pair's slot back (the contact ended).
    void Remove(const cZombieInfo* zombie, const cProp* prop);
    int32_t GetCount() const;

    int32_t mContactLimit = DEFAULT_CONTACT_LIMIT;
    int32_t mSecondLimit = DEFAULT_SECOND_LIMIT;

private:
    struct tEntry {
        const cZombieInfo* mZombie = nullptr;
        const cProp* mProp = nullptr;
        bool mActive = false;
        bool mHandled = false;
    };
    const void* mOwner = nullptr;
    tEntry mEntries[MAX_CONTACTS];
};

// The door's push on a zombie: the part of (point - pivot) across the hinge axis, normalised; (0, 0, 1)
// when it has no length.
COORD3 GetDoorPushDirection(const COORD3& pivot, const COORD3& hingeAxis, const COORD3& point);
// The caught animation of a pushable by the relative angle; false when the angle cancels the catch.
bool ChoosePushableAttachAnim(float angle, const char* itemName, uint32_t* key);
// Bone folding of the weapon rules without strike-point mode.
int32_t FoldWeaponBone(int32_t bone);

// ---- Hit reactions ----
// Adjusts a hit's first reaction to the zombie's situation.
// The zombie is the hit's victim zombie; the attacker's animation state is read from its status.
int32_t ChooseZombieHitReactionType(const tHitInfo& hit, bool forced, float strength);

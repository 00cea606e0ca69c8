// The combat manager: the gameplay manager that turns contacts into hits. It keeps a short table of
// recent weapon hits on zombies, answers the bone and heading queries of the hit code, and each frame
// runs the blade check of ridden blade bikes.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/combatmanager/zombiehitreaction.h"
#include "source/common/ai/placeholdermanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/attackinfo.h"
#include "source/common/assets/gameactors/goals/propgoals.h"

class cBaseItem;
class cDynamicPropExtension;
class cExplosiveItem;
class cWeaponItem;
class cDynamicProp;
class cGameActor;
class cHumanStatusInfo;
class cPhysicsObject;
class cPlayerWeapon;
class cVehicle;
struct tPhysicsContact;
struct tAttackInfo;
struct tShapeCastHit;

// The switch of special zombies' arc attacks: off, an arc attack strikes nothing.
inline bool gZombieArcAttacks = true;

// The damage of the unarmed or air move under way, which combat's hits read: 20 at start; the player's
// moves set it as they begin (the attack goal's move power: one value), and the field-goal kick sets
// it to 75 for its own blow.
inline float& gUnarmedMoveDamage = propgoals::gMovePower;

class cCombatManager : public cPlaceholderManager {
public:
    static constexpr int32_t NUM_RECENT_HITS = 20;
    static constexpr float RECENT_HIT_COOL_DOWN = 0.1f;  // seconds
    static constexpr int32_t FIRST_HIT_BONE = 3;
    static constexpr int32_t LAST_HIT_BONE = 29;
    static constexpr int32_t NO_NEAREST_BONE = 30;
    // The blade roots among the model's nodes, and the reactions of a blade hit.
    static constexpr int32_t BLADE_NODES[2] = {25, 26};
    static constexpr int32_t BLADE_MINIGAME_REACTION = 41;  // "bikereactions"
    static constexpr int32_t BLADE_REACTION = 44;           // "weaponslicehorizontal"
    static constexpr int32_t BLADE_ATTACK_TYPE = 7;         // "weaponheavy"
    static constexpr int32_t BLADE_HIT_BONE = 3;
    // The battle whose first actor rides with blades as the local player does.
    static constexpr int32_t BLADE_BATTLE = 21;

    struct tRecentHit {
        tZombieHandle mZombie;
        const void* mKey = nullptr;  // in practice the weapon's attack action record
        float mTime = 0.0f;
    };

    using cPlaceholderManager::cPlaceholderManager;

    void Init() override {
        ClearRecentHits();
        for (tContactStamp& stamp : mContactStamps) stamp = tContactStamp();
        for (tBumpStamp& stamp : mBumpStamps) stamp = tBumpStamp();
    }
    // The blade check of the local player's ride and of the blade battle's actor.
    void Update(float dt) override;

    // A bullet that struck a dynamic prop (the shooter actor and the hit record): the helicopter
    // weighs it by where it struck.
    void OnBulletHitProp(tAIWord shooter, tAIWord record) override;
    // A held portable prop that a bullet struck leaves its holder's hands, the shooter its last
    // thrower (virtual so that a test records it).
    static constexpr float KNOCK_OUT_RELEASE = -1.0f;
    virtual void KnockOutOfHands(cGameActor* shooter, cDynamicProp* prop);
    // Every portable prop attached to the struck prop is knocked off it the same way, and the
    // attachments hear of each (AI event 30).
    static constexpr int32_t MAX_KNOCKED_OFF = 16;
    void KnockOffAttached(cGameActor* shooter, cDynamicProp* prop);

    // The reaction animation a surviving zombie plays for the hit and reaction index (0 for none), and
    // the heading it takes for it.
    uint32_t SelectZombieHitReaction(const tHitInfo& hit, int32_t reaction, float* heading) const {
        return ::SelectZombieHitReaction(hit, reaction, heading);
    }

    // ---- Melee attack frames ----
    static constexpr float DEFAULT_MELEE_DAMAGE = 25.0f;
    static constexpr float KICK_DAMAGE = 75.0f;
    static constexpr float FACEBREAKER_DAMAGE = 70.0f;
    static constexpr float HELD_ZOMBIE_MAGNITUDE = 2.0f;
    static constexpr float HIT_DIRECTION_LIMIT = 1.134464f;  // 65 degrees either side of the heading
    static constexpr float WORN_ITEM_RADIUS = 0.18288222f;
    static constexpr float WORN_ITEM_RADIUS_KIND_9 = 0.7924896f;
    static constexpr int32_t WORN_ITEM_NODE_KIND_9 = 24;
    static constexpr float WORN_ITEM_AHEAD = 0.3048037f;
    static constexpr int32_t WORN_ITEM_MAX_BODIES = 32;
    static constexpr uint32_t GRAB_KIND_MASK = 0xFFEF;
    static constexpr int32_t ATTACK_FIELD_GOAL_KICK = 31;  // "fieldgoalkick"
    static constexpr int32_t ATTACK_FACEBREAKER = 19;
    static constexpr int32_t ATTACK_BELLYFLOP = 20;
    static constexpr int32_t ATTACK_PICKUP_ZOMBIE = 27;
    static constexpr int32_t NO_DAMAGE_MINIGAME = 4;
    static constexpr int32_t KICK_PRESTIGE_KIND = 25;
    static constexpr int32_t KICK_SHAKE_PRESET = 4;
    static constexpr uint32_t KICK_TARGET_EVENT = 0x2593B3EA;
    static constexpr uint32_t STAYS_HITTABLE_EVENT = 0xE66014AD;
    // The reaction a weapon's missing or empty action gives: "lightreaction2".
    static constexpr int32_t WEAPON_ACTION_REACTION = 1;

    // The attack frames of actors (AI event 48) and of boss NPCs (69): the stages in their order.
    void OnNotify48(cGameActor* attacker, const tAttackInfo* attack) override { HandleAttackEvent(attacker, attack); }
    void OnNotify69(cGameActor* attacker, const tAttackInfo* attack) override {
        HandleNPCAttackEvent(attacker, attack);
    }
    // An attack gains focus on its actor (92) and loses it (93).
    void OnNotify92(cGameActor* attacker, tAIWord attack) override;
    void OnNotify93(tAIWord actor, tAIWord attack) override;
    // Attack focus: the start resets the attack record, picks the target (a single-target block keeps
    // the zombie it locked, else it takes and locks the actor's current target zombie) and clears the
    // miss and hit-landed marks; the end of a single-target block that asks for it marks a miss when
    // nothing landed. Nothing for a busy actor.
    void OnAttackFocusGained(cGameActor* actor, const tAttackInfo* attack);
    void OnAttackFocusLost(cGameActor* actor, const tAttackInfo* attack);
    // The marks of the actor's latest attack (false for an actor with no record).
    bool HasAttackLanded(const cGameActor* actor) const;
    bool HasAttackMissed(const cGameActor* actor) const;
    // A single-target blow of the actor's attack reached its target.
    void MarkAttackLanded(cGameActor* actor);
    // The player weapon in the actor's hands, which hears its attacks start and end; none without one.
    static cPlayerWeapon* HeldPlayerWeapon(const cGameActor& actor);
    void HandleAttackEvent(cGameActor* attacker, const tAttackInfo* attack);
    void HandleNPCAttackEvent(cGameActor* attacker, const tAttackInfo* attack);

    // The player's combat rank (1 on a new game), and the tuning lerp factor it gives: (rank - 1) / 6,
    // kept within 0..1 whatever rank a save brought.
    void SetCombatRank(int32_t rank) { mCombatRank = rank; }
    int32_t GetCombatRank() const { return mCombatRank; }
    float GetTuningLerpFactor() const;

    // The base melee damage of the attacker.
    float GetMeleeDamage(const cGameActor* attacker) const;
    // The reaction (or, fatal, the death reaction) the attacker gives with the attack block.
    static int32_t GetAttackReaction(const cGameActor* attacker, const tAttackInfo* attack, bool fatal);
    // The magnitude of a zombie hit of this attack: its range lerped by the tuning factor.
    float GetHitMagnitude(const tAttackInfo& attack) const;
    // The direction kept within 65 degrees of the attacker's heading, the side it lay on.
    static COORD3 ClampHitDirection(const cGameActor* attacker, const COORD3& direction);
    // A connected network co-op game.
    bool IsOnlineCoop() const;
    // True when the actor victim cannot be struck by melee now; false without a victim.
    bool IsHitImmune(cGameActor* victim, const cGameActor* attacker) const;
    // An object struck by melee: once per animation of the attacker (a zombie body again when its owner
    // allows repeated hits).
    void MeleeHitProp(cGameActor* attacker, cDynamicProp* prop, const tAttackInfo* attack, const COORD3& impact,
                      const COORD3& contact);
    void MeleeHitZombieBody(cGameActor* attacker, cZombieInfo* owner, const void* body, const tAttackInfo* attack,
                            const COORD3& impact, const COORD3& contact, int32_t bodyPart);
    // The hold slot's weapon prop a swing uses: the left hand's with the left flag, else the right's.
    static cDynamicProp* GetWeaponInHand(const cGameActor* attacker, bool left);
    // The standard zombie hit of a stage, before the stage sets what it has of its own.
    tHitInfo BuildStandardZombieHit(cGameActor* attacker, cZombieInfo* zombie, const tAttackInfo* attack, float damage,
                                    cProp* source, const COORD3& impact) const;
    // The standard zombie hit of a stage, handed to hit processing: 1 when an event went out.
    int32_t ProcessStandardZombieHit(cGameActor* attacker, cZombieInfo* zombie, const tAttackInfo* attack,
                                     float damage, cProp* source, const COORD3& impact, const COORD3& contact,
                                     float magnitude);

    // The stages of this manager (virtual so that a test sees the dispatch's order).
    virtual void WornItemAttack(cGameActor* attacker, const tAttackInfo& attack);
    // What a worn item does to an actor it strikes: a reaction, and the boss's knock of a player.
    void WornItemHitActor(cGameActor* attacker, cGameActor* victim, const tAttackInfo& attack,
                          const tShapeCastHit& hit);
    virtual void GrabZombie(cGameActor* attacker, const tAttackInfo& attack);
    virtual void ReleaseGrabbedZombie(cGameActor* attacker);
    virtual void HeldZombieMelee(cGameActor* attacker, const tAttackInfo& attack);
    virtual void FieldGoalKick(cGameActor* attacker, const tAttackInfo& attack);
    // The sweeps and area stages the dispatch reaches.
    virtual void WeaponSwingSweep(cGameActor* attacker, const tAttackInfo& attack) {
        ProcessWeaponSwing(attacker, attack);
    }
    virtual void LimbSweep(cGameActor* attacker, const tAttackInfo& attack) { ProcessLimbSwing(attacker, attack); }
    virtual void StompAttack(cGameActor* attacker, const tAttackInfo& attack) { ProcessStomp(attacker, attack); }
    virtual void RadiusAttack(cGameActor* attacker, const tAttackInfo& attack) {
        ProcessRadiusAttack(attacker, attack);
    }
    // The frames the dispatch has taken, and whether the next one is logged (the first of every attack).
    int32_t GetAttackFrameCount() const { return mAttackFrames; }

    // ---- Melee area attacks: a region around the attacker on the attack's frame ----
    static constexpr float DEGREES = 0.017453292f;
    static constexpr float MIN_RADIUS_HEIGHT = 0.05f;
    static constexpr float PUSH_ASIDE_SKIP_DRAW = 0.3f;
    static constexpr int32_t SKELETON_KIND_HEAVY = 9;
    static constexpr float SKELETON_KIND_HEAVY_DAMAGE = 200.0f;
    static constexpr int32_t ATTACK_MELEE_LIGHT = 0;
    static constexpr int32_t ATTACK_STOMP = 10;
    static constexpr int32_t ATTACK_ELBOW_DROP = 21;
    static constexpr int32_t ATTACK_DROP_KICK = 22;
    static constexpr int32_t ATTACK_HAYMAKER = 24;
    static constexpr int32_t ATTACK_DUMMY = 34;
    static constexpr int32_t ATTACK_JUMP_KICK = 35;
    static constexpr float BLOCK_RAY_RAISE = 0.35f;
    static constexpr float RADIUS_PROP_RAY_LENGTH = 1.0f;
    static constexpr float RADIUS_PROP_RAY_RAISES[2] = {0.35f, 1.05f};
    static constexpr float STOMP_AHEAD = 0.3f;
    static constexpr float MIN_STOMP_HEIGHT = 0.1f;
    static constexpr float STOMP_LIMB_REACH = 0.35f;
    static constexpr int32_t STOMP_SHAKE_PRESET = 4;
    static constexpr int32_t STOMP_TORSO_SHAKE_PRESET = 6;
    static constexpr float STOMP_RAY_AHEAD[2] = {0.25f, 0.55f};
    static constexpr float STOMP_RAY_LENGTH = 1.1f;
    static constexpr uint32_t MELEE_SWEEP_FILTER = 258;
    // The outcome of the elbow-drop and jump-kick tests: struck, the reactions, the damage factor and
    // the hit type the blow keeps (-1: the block's).
    struct tAreaHitRule {
        bool mStruck = false;
        int32_t mReaction = 0;
        int32_t mDeathReaction = 0;
        float mDamageFactor = 1.0f;
        int32_t mAttackType = -1;
    };
    // The attack's centre: the attacker's position moved along its heading by the block's offset.
    static COORD3 GetAttackCentre(const cGameActor* attacker, const tAttackInfo& attack);
    // Whether the point lies in the block's angle window seen from the centre (inclusive).
    static bool IsInAttackWindow(const cGameActor* attacker, const tAttackInfo& attack, const COORD3& centre,
                                 const COORD3& point);
    void ProcessRadiusAttack(cGameActor* attacker, const tAttackInfo& attack);
    bool IsActorInAttackRange(const cGameActor* victim, const cGameActor* attacker, const tAttackInfo& attack) const;
    // The tests of hit types 21 (drop height clamped to 0..3) and 22 and 35 (0..5.8), by the horizontal
    // distance from the centre and the angle off the attacker's heading.
    static tAreaHitRule ElbowDropTest(float distance, float angle, float dropHeight, float attackRadius);
    static tAreaHitRule JumpKickTest(float distance, float angle, float dropHeight, float attackRadius);
    // True when a prop whose item stops melee stands between the attacker and the point.
    bool IsMeleeBlocked(const cGameActor* attacker, const COORD3& point) const;
    void ProcessRadiusProps(cGameActor* attacker, const tAttackInfo* attack);
    void ProcessStomp(cGameActor* attacker, const tAttackInfo& attack);
    // True when the zombie was stomped (a blow or a finisher went out).
    bool StompZombie(cGameActor* attacker, cZombieInfo* zombie, const tAttackInfo& attack);
    // The limb finisher: up to count limbs nearer than 0.35 to the foot; true when one was removed.
    bool StompExplodeLimbs(cGameActor* attacker, cZombieInfo* zombie, const COORD3& foot, int32_t count,
                           bool allowTorso);
    void ProcessStompProps(cGameActor* attacker, const tAttackInfo& attack);
    // The stomp's reach towards a lying zombie: 1.1 along its body, 0.65 across.
    static float StompReach(const COORD3& foot, const cZombieInfo& zombie);

    // ---- Melee swing sweeps: the motion between recorded frames ----
    static constexpr int32_t MAX_SWEEP_CONTACTS = 32;
    static constexpr int32_t NO_TRACKED_POINT = 23;
    static constexpr int32_t MAX_LIMB_POINTS = 5;
    static constexpr float BEHIND_LIMIT = 2.6179938f;  // 150 degrees
    static constexpr float RECAST_STEP = 0.01f;
    static constexpr float MIN_RECAST_SQUARED = 0.0025f;
    static constexpr int32_t MAX_SEGMENT_CASTS = 8;
    static constexpr int32_t BLADE_START_NODE = 42;
    static constexpr int32_t BLADE_END_NODE = 43;
    static constexpr uint32_t NO_BLADE_EVENT = 0xFE9398CE;
    static constexpr uint32_t LIMB_FILTER_EVENT = 0xC156D99A;
    static constexpr uint32_t HAYMAKER_EVENT = 0x39490907;
    static constexpr int32_t HAYMAKER_SHAKE_PRESET = 5;
    static constexpr int32_t FRONT_KICK_REACTION = 36;
    // The tracked points of a limb (0..4, the block's limb order), 23 closing a shorter list.
    static const int32_t LIMB_TRACKED_POINTS[tAttackInfo::NUM_LIMBS][MAX_LIMB_POINTS];
    // A contact of a sweep.
    struct tSweepContact {
        COORD3 mPosition{0.0f, 0.0f, 0.0f};
        COORD3 mNormal{0.0f, 0.0f, 0.0f};
        float mFraction = 0.0f;
        cPhysicsObject* mObject = nullptr;
        int32_t mBodyPart = -1;
    };
    // The tracked point that carries the weapon: 22 for hold kind 8, 0 for 15, else 1.
    static int32_t GetWeaponTrackedPoint(const cDynamicProp* weapon);
    void ProcessWeaponSwing(cGameActor* attacker, const tAttackInfo& attack);
    void ProcessLimbSwing(cGameActor* attacker, const tAttackInfo& attack);
    void ProcessRemoteWeaponSwing(cGameActor* attacker, const tAttackInfo& attack);
    void ProcessRemoteLimbSwing(cGameActor* attacker, const tAttackInfo& attack);
    // The three rays of each blade between the two placements, in one batch; the contacts kept.
    static int32_t CastBladeRays(cDynamicProp* weapon, const COORD3& p0, const QUAT& r0, const COORD3& p1,
                                 const QUAT& r1, tSweepContact* contacts, int32_t maxContacts);
    static bool HasBladeNodes(const cDynamicProp* weapon);
    static constexpr int32_t NUM_BLADES = 2;
    // The item whose handler takes a weapon's zombie hit: the weapon's own, or for a part of a combo
    // weapon that has a parent and no holder, the item of the parent's linked object; null for none.
    static const cWeaponItem* ZombieHitHandler(const cDynamicProp* weapon);
    static bool IsBehindAttacker(const cGameActor* attacker, const cZombieInfo* zombie);
    // The actor whose character proxy the body is; null for any other body.
    static cGameActor* ActorOfBody(cPhysicsObject* object);
    static bool IsRegisterWeaponTarget(const cBaseItem* weapon, const cZombieInfo* zombie);
    static bool HeldObjectIsWeapon(const cDynamicProp* object);
    bool HaymakerFinisher(cGameActor* attacker, cZombieInfo* zombie, const COORD3& contact);
    void LimbHitZombie(cGameActor* attacker, cZombieInfo* zombie, const tAttackInfo& attack, const COORD3& impact,
                       const COORD3& contact);
    void PushAsideZombie(cGameActor* attacker, cZombieInfo* zombie, const tAttackInfo& attack, const COORD3& contact);
    void LimbHitActor(cGameActor* attacker, cGameActor* victim, const tAttackInfo& attack, const COORD3& contact);

    // ---- Explosions: every updating zombie, every NPC and the players against the blast ----
    static constexpr int32_t EXPLOSION_ATTACK_TYPE = 15;       // "explosion"
    static constexpr int32_t EXPLOSION_DEFAULT_REACTION = 34;  // "weaponheavy", for a definition's -1
    static constexpr int32_t RAGDOLL_REACTION = 38;
    static constexpr float EXPLOSION_IMPULSE_FACTOR = 1.5f;
    static constexpr float EXPLOSION_UPWARD_OFFSET = 1.5f;
    static constexpr float FREEZER_RATE_FACTOR = 0.05f;
    static constexpr float FREEZER_TIME_FACTOR = 30.0f;
    static constexpr float EXPLOSION_FIRE_MIN = 40.0f;  // seconds
    static constexpr float EXPLOSION_FIRE_MAX = 70.0f;
    static constexpr int32_t EXPLOSION_EVENT_UNITS = 20;  // the event room one affected zombie takes
    static constexpr int32_t EXPLOSION_RAGDOLL_BONE = 2;
    static constexpr int32_t ATTACHED_BLAST_FIRST_KIND = 4;
    static constexpr int32_t ATTACHED_BLAST_LAST_KIND = 9;
    static constexpr uint32_t LIMB_MASK_WHOLE_BODY = 0x80;
    static constexpr uint32_t LIMB_MASK_ATTACHED_HEAVY = 0x40;
    static constexpr uint32_t LIMB_MASK_ATTACHED = 0x20;
    static constexpr int32_t ATTACHED_REACTION = 2;
    static constexpr int32_t FROZEN_SOLID_STATE = 2;
    static constexpr int32_t LIMB_EVENT_FREEZER_MASK = 1;
    static constexpr int32_t BRASSWINGBALL_OUTFIT = 7;
    // The body types an explosion passes by.
    static constexpr int32_t UNBLASTABLE_BODY_TYPES[2] = {6, 9};
    static constexpr float ACTOR_HALF_HEIGHT = 0.9144f;
    static constexpr int32_t PLAYER_SLOTS = 4;
    // AI event 132: the exploding game object with the actor who set it off (or none).
    void OnNotify132(tAIWord attacker, tAIWord object) override {
        OnExplosion(reinterpret_cast<cGameActor*>(attacker), reinterpret_cast<cDynamicPropExtension*>(object));
    }
    void OnExplosion(cGameActor* attacker, cDynamicPropExtension* object);
    // The zombie pass; the count of zombies affected.
    int32_t ExplodeOnZombies(cGameActor* attacker, cDynamicPropExtension* object);
    // One NPC or player; true when a hit went out.
    bool ExplodeOnActor(cGameActor* attacker, cDynamicPropExtension* object, cGameActor* actor);
    // The point of the segment nearest the point (the segment's start when it is shorter than 1e-20).
    static COORD3 NearestSegmentPoint(const COORD3& start, const COORD3& end, const COORD3& point);
    // The limb the medium-radius draws choose: an arm half the time, then a leg half the time in its
    // place; 0 for none.
    uint32_t DrawBlastLimb();
    // One draw of the game's random numbers in 0..1 (virtual so that a test scripts the draws).
    virtual float DrawUnit();
    // Whether the line from the victim to the centre is clear (virtual so that a test scripts it).
    virtual bool IsBlastLineClear(const COORD3& from, const COORD3& centre) const;
    // The exploding prop's own body while its blast is dealt out: the line ends inside it.
    const cPhysicsObject* mBlastBody = nullptr;
    // A blast's hit handed to hit processing (virtual so that a test records it).
    virtual int32_t ProcessBlastHit(tHitInfo& hit);
    // The limb event of a frozen zombie a freezer bomb shatters.
    virtual void SendBlastShatter(cGameActor* attacker, cZombieInfo* zombie, cDynamicProp* prop,
                                  const COORD3& direction);
    int32_t GetLastExplosionCount() const { return mLastExplosionCount; }

    // ---- Collision damage: contacts of props, vehicles and actors ----
    static constexpr float COLLISION_DAMAGE_INTERVAL = 1.5f;  // seconds between one prop's contact damages
    static constexpr float CONTACT_DEFAULT_DAMAGE = 10.0f;    // melee, carried and thrown props
    static constexpr float BULLET_DEFAULT_DAMAGE = 25.0f;
    static constexpr float RIDEABLE_DAMAGE = 5.0f;
    static constexpr float RIDEABLE_INTERVAL = 0.8f;
    static constexpr int32_t NO_RIDEABLE_DAMAGE_MINIGAME = 3;
    static constexpr int32_t NO_VEHICLE_DAMAGE_BATTLE = 21;
    static constexpr float CARDBOARD_BOX_DAMAGE = 200.0f;
    static constexpr float HEAVY_PROP_FACTOR = 75.0f;
    static constexpr float HEAVY_PROP_MAX_DAMAGE = 75.0f;
    static constexpr int32_t THROWN_PROP_ATTACK_TYPE = 3;  // "thrownprop"
    static constexpr int32_t VEHICLE_ATTACK_TYPE = 9;      // "vehicle"
    static constexpr int32_t VEHICLE_RAMMING_STATE = 2;
    static constexpr int32_t DETONATING_HIT_LIMIT = 3;
    // Prop FLAG2 bit 21: the prop flies from its owner's throw.
    static constexpr uint32_t FLAG2_THROWN_BY_OWNER = 0x200000;
    // The props' last contact damage times (and a rideable's last strike), kept for the props that took
    // one lately: a stamp older than the longest interval answers as no stamp does, so a full table
    // gives its oldest entry to a new prop.
    static constexpr int32_t NUM_CONTACT_STAMPS = 32;
    struct tContactStamp {
        tPropHandle mProp;
        float mDamageTime = -1.0f;
        float mRideableTime = -1.0f;
    };
    // The collision damage step: a raw strength to damage (1, 3, 5, 10 or 20; 0 for none).
    static float CollisionDamageStep(float strength);
    // The prop's rate limit: true, and the time stamped, when the scene time is more than the interval
    // past its last collision damage.
    bool TakeCollisionDamageTime(cDynamicProp* prop);
    // A vehicle's collision damage for a base damage: b x min(speed, full) / full; 0 for an
    // invulnerable prop, below the minimum speed or an unassembled vehicle (its speed counts 0).
    static float VehicleCollisionDamage(float base, float speedKmh, float minimumKmh, float fullKmh,
                                        bool assembled, bool invulnerable);
    float VehicleCollisionDamage(const cVehicle* vehicle, float base) const;
    // The driver: the rider, else the local player riding along as a passenger.
    cGameActor* GetVehicleDriver(const cVehicle* vehicle) const;
    // Whether the vehicle's parts are all there; the vehicle game object is built whole.
    virtual bool IsVehicleAssembled(const cVehicle* vehicle) const { return vehicle != nullptr; }
    // The vehicle's speed in km/h (virtual so that a test sets it).
    virtual float GetVehicleSpeedKmh(const cVehicle* vehicle) const;
    // AI events 102, 106, 130, 149, 150, 152, 154 and 157 as the contacts and hits raise them.
    void OnNotify102(tAIWord actor, tAIWord prop, tAIWord weapon, tAIWord attack, tAIWord impulse,
                     tAIWord point) override;
    void OnNotify106(tAIWord actor, tAIWord carried, tAIWord prop, tAIWord point) override;
    void OnVehiclePropHit(tAIWord vehicle, tAIWord prop, tAIWord report, tAIWord) override;
    void OnPropHitStatic(cVehicle* a, cVehicle* b, const tPhysicsContact* contact) override;
    void OnPropHitActor(tAIWord thrown, tAIWord struck, tAIWord report) override;
    void OnNotify157(tAIWord object, tAIWord rideable, tAIWord point) override;
    // A vehicle that struck an actor, with the contact's collision report.
    void OnVehicleHitActor(cVehicle* vehicle, cGameActor* actor, tAIWord report) override;
    void OnMeleeHitProp(cGameActor* actor, cDynamicProp* prop, cDynamicProp* weapon, const tAttackInfo* attack,
                        const COORD3& point, const COORD3& impulse);
    void OnCarriedObjectHitProp(cGameActor* actor, cDynamicProp* carried, cDynamicProp* prop, const COORD3& point);
    void OnThrownPropHitProp(cDynamicProp* thrown, cDynamicProp* struck, const COORD3& point, const COORD3& normal);
    void OnObjectHitRideable(cDynamicProp* object, cDynamicProp* rideable, const COORD3& point);
    void OnVehicleHitProp(cVehicle* vehicle, cDynamicProp* prop, const COORD3& point);
    void OnVehiclesCollide(cVehicle* a, cVehicle* b, const COORD3& point);
    void HitActorWithVehicle(cVehicle* vehicle, cGameActor* actor, const COORD3& point);
    void OnObjectHitActor(cGameActor* actor, cDynamicProp* object, const COORD3& point);
    // AI event 54: an object that struck an actor at the point.
    void OnObjectCollision(tAIWord actor, tAIWord object, tAIWord point) override;
    // Bumps: a boss or survivor that runs into an object whose bump hurts (an active RC helicopter or
    // heli blade) is struck by it at the midpoint between them, at most once every 3.0 s, and the
    // object takes 5.0. AI event 10 brings the bump; its melee flag is not read.
    static constexpr float BUMP_INTERVAL = 3.0f;
    static constexpr float BUMP_DAMAGE = 5.0f;
    static constexpr int32_t NUM_BUMP_STAMPS = 10;
    void OnNotify10(tAIWord actor, tAIWord object, tAIWord) override;
    void OnActorBumpedObject(cGameActor* actor, cDynamicProp* object);
    static bool HurtsOnBump(const cDynamicProp* object);
    // The damage a melee blow deals a prop before the step: the weapon's, 10 without one.
    float GetMeleePropDamage(const cGameActor* actor, const cDynamicProp* weapon, const tAttackInfo* attack) const;
    // A contact's prop damage, handed to the prop's damage operation (virtual so a test records it).
    virtual void DamageProp(cDynamicProp* prop, float amount, const COORD3* point);
    // A prop struck at the point along the impulse: a utility object turns by where, any other prop
    // that moves is pushed (virtual so a test records it).
    virtual void PushStruckProp(cDynamicProp* prop, const COORD3& point, const COORD3& impulse);
    // A contact's hit on an actor handed to hit processing (virtual so that a test records it).
    virtual int32_t ProcessContactHit(tHitInfo& hit);

    // ---- Limb loss and shattering: the zombie damage and limb-explosion events ----
    static constexpr int32_t NUM_LIMBS = 8;
    static constexpr int32_t KILL_LIMB = 7;
    static constexpr uint32_t LIMB_EVENT_MASK = 0xFF;  // bits 0..7 name the limbs
    static constexpr uint32_t SHATTER_LIMBS = 0x38;    // both legs and the upper body
    static constexpr float LIMB_MIN_STRENGTH = 3.0f;
    static constexpr float LIMB_MAX_STRENGTH = 10.0f;
    static constexpr float LIMB_EXPLOSION_LIFT = 5.0f;
    static constexpr float LIMB_LIFT = 1.0f;
    static constexpr float SHATTER_VELOCITY_FACTOR = 1.0f;
    static constexpr int32_t SHATTER_EFFECT = 210;
    // AI events 59 and 60: a zombie damage event applied here, from an actor or from a zombie.
    void OnMeleeHit(cGameActor* actor, cZombieInfo* zombie, cProp* prop, int32_t, float, tAIWord damage) override;
    void OnNotify60(tAIWord attacker, tAIWord zombie, tAIWord, tAIWord, tAIWord, tAIWord damage) override;
    // AI event 63: a limb-explosion event applied here.
    void OnNotify63(cGameActor* actor, cZombieInfo* zombie, cProp* other, tAIWord event) override;
    void OnZombieDamagedByActor(cGameActor* actor, cZombieInfo* zombie, cProp* prop,
                                const class cZombieTakingDamageBroadcastEvent& damage);
    void OnZombieDamagedByZombie(cZombieInfo* attacker, cZombieInfo* zombie,
                                 const cZombieTakingDamageBroadcastEvent& damage);
    void OnZombieLimbsExploded(cGameActor* actor, cZombieInfo* zombie, cProp* other,
                               const class cZombieExplodeLimbsBroadcastEvent& event);
    // The zombie cut in two by the plane through the point along the direction: it dies and keeps one
    // side; the spare, when there is one, stands in its place with the other side and the slice's
    // effect. True when the spare became the second half. The cut sits a little off the plane, further
    // for the two big saws.
    static constexpr float SLICE_OFFSET = 0.001f;
    static constexpr float SLICE_OFFSET_PINK_CHAINSAW = 0.05f;
    static constexpr float SLICE_OFFSET_CEMENT_SAW = 0.1f;
    static constexpr int32_t SLICE_EFFECT = 13;
    bool SliceZombie(cGameActor* actor, cZombieInfo* zombie, cZombieInfo* spare, const COORD3& point,
                     const COORD3& direction, bool updateSpare);
    // Each limb of the mask flies off as a piece of the zombie's own body.
    void SeverLimbs(cGameActor* actor, cZombieInfo* zombie, uint32_t mask, cProp* prop);
    bool LoseLimbs(cZombieInfo* zombie, const cZombieExplodeLimbsBroadcastEvent& event, cProp* other,
                   cGameActor* actor);
    bool ShatterWholeBody(cZombieInfo* zombie, const cZombieExplodeLimbsBroadcastEvent& event, cProp* other);
    // The strength a limb piece flies with: the event's, kept within 3..10.
    static float LimbPieceStrength(float strength) {
        return strength < LIMB_MIN_STRENGTH ? LIMB_MIN_STRENGTH : strength > LIMB_MAX_STRENGTH ? LIMB_MAX_STRENGTH
                                                                                              : strength;
    }
    // The piece of the limb placed at its bone, flying with the velocity; none when the debris budget
    // is spent or the item is missing (virtual so that a test records it).
    virtual cDynamicProp* SpawnLimbPiece(cZombieInfo* zombie, int32_t limb, const COORD3& velocity, int32_t propId,
                                         bool frozen);
    // A limb-explosion event sent on (virtual so that a test records it).
    virtual void SendLimbEvent(class cZombieExplodeLimbsBroadcastEvent& event);
    // The zombie's removal once its body is gone (virtual so that a test records it).
    virtual void RemoveZombieBody(cZombieInfo* zombie);

    // ---- Particle hits: sprays and thrown liquids striking zombies and actors ----
    // The record the particle collision test raises AI events 107 and 108 with.
    struct tParticleHit {
        int32_t mKind = 0;
        uint8_t* mResult = nullptr;  // two bytes, both set to 1 when an actor's hit was processed
        COORD3 mDirection{0.0f, 0.0f, 1.0f};
        cZombieInfo* mZombie = nullptr;
        cGameActor* mActor = nullptr;
        int32_t mSourcePropId = -1;
        int32_t mOwnerId = -1;  // a zombie's: the emitting player's network id; an actor's: a further id
        float mDamageReduction = 0.0f;
        int32_t mOwnerNetworkId = -1;  // an actor's: the emitting player's network id
    };
    static constexpr int32_t PARTICLE_HIT_REACTION = 52;  // "lightstagger"
    static constexpr int32_t FROZEN_ATTACK_TYPE = 26;     // "frozen"
    static constexpr float PARTICLE_PUSH = 0.2f;
    static constexpr float PARTICLE_PUSH_RANGE = 3.0f;
    static constexpr int32_t NUM_NETWORK_PLAYER_IDS = 14;
    // The player kinds of their own: a looter's spray, and the particle that holds the zombies' own
    // events off.
    static constexpr int32_t PARTICLE_KIND_LOOTER_SPRAY = 23;
    static constexpr int32_t PARTICLE_KIND_ZOMBIE_EVENTS = 47;
    static constexpr int32_t LOOTER_BODY_TYPE = 22;
    // An ordinary zombie's frost from a freezing spray: each hit raises its target level by the step,
    // to the minimum at least.
    static constexpr float PARTICLE_FREEZE_TIME = 30.0f;
    static constexpr float PARTICLE_FREEZE_RATE = 0.05f;
    static constexpr float PARTICLE_FREEZE_MINIMUM = 0.2f;
    static constexpr float PARTICLE_FREEZE_STEP = 0.1f;
    // What a particle kind does to a zombie, and to a player or an NPC.
    enum class eParticleEffect { NONE, STANDARD_HIT, PUSH, FROST_HIT, ZOMBIE_SIDE };
    static eParticleEffect GetZombieParticleEffect(int32_t kind);
    void OnNotify107(tAIWord hit) override {
        if (hit != 0) OnParticleHitZombie(*reinterpret_cast<const tParticleHit*>(hit));
    }
    void OnNotify108(tAIWord hit) override {
        if (hit != 0) OnParticleHitActor(*reinterpret_cast<const tParticleHit*>(hit));
    }
    void OnParticleHitZombie(const tParticleHit& particle);
    void OnParticleHitActor(const tParticleHit& particle);
    void ParticleHitPlayer(const tParticleHit& particle, cGameActor* player);
    void ParticleHitNPC(const tParticleHit& particle, cGameActor* npc);
    // The player a network id names: present player slots only; none for any other id.
    cGameActor* GetPlayerByNetworkId(int32_t id) const;
    // A particle's hit handed to hit processing (virtual so that a test records it).
    virtual int32_t ProcessParticleHit(tHitInfo& hit);

    // ---- Zombie melee: a zombie's attack frame ----
    static constexpr float ZOMBIE_REACH = 0.9144f;
    static constexpr float ZOMBIE_ATTACK_CONE = 1.4137167f;  // 81 degrees either side, exclusive
    static constexpr float ZOMBIE_ON_ZOMBIE_DAMAGE = 25.0f;
    static constexpr int32_t ZOMBIE_ON_ZOMBIE_REACTION = 52;        // "lightstagger"
    static constexpr int32_t ZOMBIE_ON_ZOMBIE_DEATH_REACTION = 50;  // "tokneesanddie"
    // AI event 58: the zombie and the attack block of its attack frame.
    void OnNotify58(tAIWord zombie, tAIWord attack) override {
        OnZombieAttack(reinterpret_cast<cZombieInfo*>(zombie), reinterpret_cast<const tAttackInfo*>(attack));
    }
    void OnZombieAttack(cZombieInfo* zombie, const tAttackInfo* attack);
    // Within the reach (squared distances, strictly) and the cone around the zombie's heading.
    static bool IsInZombieReach(const COORD3& zombiePosition, float zombieHeading, const COORD3& target, float reach);
    bool ZombieAttackActor(cGameActor* actor, cZombieInfo* zombie, const tAttackInfo& attack, const COORD3& position,
                           float heading);
    // The zombie's reach: its behaviour's attack radius for kind 22 (when it gives one), else the
    // common reach.
    static float ZombieReachOf(const cZombieInfo& zombie);
    // The actor a zombie's blow passes by whatever its place: carrying an actor, grappling outside
    // the two grapple-hit windows (states 159 and 160, and 161, while their events play), down, seated in a
    // closed vehicle, in a hit-protected state or in its hit-reaction set.
    static bool IsSparedByZombieBlows(const cGameActor& actor);
    bool ZombieAttackZombie(cZombieInfo* zombie, const tAttackInfo& attack);
    int32_t SpecialZombieAreaAttack(cZombieInfo* zombie, const tAttackInfo& attack);
    // A zombie's blow handed to hit processing (virtual so that a test records it).
    virtual int32_t ProcessZombieMeleeHit(tHitInfo& hit);

    // ---- Recent hits: one swing strikes a zombie once ----
    // True while this zombie and key were hit no longer than the cool-down ago.
    bool IsRecentHit(const cZombieInfo* zombie, const void* key) const;
    // Takes the first entry that is empty, holds this zombie or has expired, else the oldest.
    void AddRecentHit(cZombieInfo* zombie, const void* key);
    // Clears every entry of the zombie, as it is released.
    void ForgetZombie(const cZombieInfo* zombie);
    void ClearRecentHits();
    const tRecentHit& GetRecentHit(int32_t index) const { return mRecentHits[index]; }

    // ---- Bone and heading queries ----
    // The pose bone 3..29 nearest the point (strictly nearer wins, bones in ascending order); 30
    // without a zombie or pose.
    static int32_t FindNearestBone(const cZombieInfo* zombie, const COORD3& point);
    // The same search with each pose bone named through the zombie skeleton's bone map: with radii, the
    // body's thick bones (spine, thighs, clavicles, neck, upper arms) reach out by their radius, taken
    // off their distance; 30 without a zombie or pose.
    static int32_t FindNearestBoneInSkeleton(const cZombieInfo* zombie, const COORD3& point, bool useRadii);
    // The radius a bone id takes off its distance in that search; 0 for the bones without one.
    static float GetBoneRadius(int32_t boneId);
    // The bone id, of the 24 body bones of a human actor, whose pose position lies nearest the point
    // (strictly nearer wins, in list order); 24 without an actor or a pose.
    static constexpr int32_t NUM_ACTOR_HIT_BONES = 24;
    static constexpr int32_t NO_ACTOR_BONE = 24;
    static const int32_t ACTOR_HIT_BONES[NUM_ACTOR_HIT_BONES];
    static int32_t FindNearestActorBone(const cGameActor* actor, const COORD3& point);
    // The hit group of a bone: the value a hit record's bone takes; 1 for bones of no group.
    static int32_t GroupHitBone(int32_t bone);
    // Signed differences wrapped into -pi..pi: the zombie's heading less the actor's; the actor's
    // heading less the heading from the prop to the actor; the actor's heading less the heading of the
    // prop's travel (0 while the prop hardly moves).
    static float GetZombieActorHeadingDifference(const cZombieInfo& zombie, const cGameActor& actor);
    static float GetPropActorHeadingDifference(const cGameActor& actor, const COORD3& propPosition);
    static float GetPropVelocityHeadingDifference(const cGameActor& actor, const COORD3& propVelocity);
    // Two headings' difference a - b, worked in turns so that any two headings wrap into -pi..pi.
    static float HeadingDifference(float a, float b);
    // Orders limb candidates by distance, nearest first, and the least of a list of floats.
    static bool IsNearerLimb(float a, float b) { return a < b; }
    static float MinimumOf(const float* values, int32_t count);

    // ---- Blade bikes ----
    // One blade's ray: from its root along its axis for the blade length; with the blades on and the
    // bike above 30 km/h ("ChainsawBike") or 10 km/h, both ends reach out on the root's side of the
    // bike's centre, the start further.
    struct tBladeRay {
        COORD3 mStart{0.0f, 0.0f, 0.0f};
        COORD3 mEnd{0.0f, 0.0f, 0.0f};
    };
    static tBladeRay GetBladeRay(const COORD3& root, const COORD3& axis, float length, const COORD3& centre,
                                 const COORD3& lateral, bool chainsaw, bool bladesOn, float speedKmh);
    // The vehicle the actor rides when it is active and its blades are on (during minigames 1 and 5,
    // or as the "ChainsawBike"); null otherwise.
    cVehicle* GetBladeVehicle(cGameActor* actor) const;
    // The actors whose blades the frame checks, in order: the local player, then the first actor of the
    // blade battle when it runs and this machine drives that actor. The count.
    int32_t GetBladeActors(cGameActor* (&actors)[2]) const;
    // One actor's blade check: false when a struck zombie had no health left, which ends the frame's
    // check.
    bool CheckBlades(cGameActor* actor);
    // The two blades' rays cast into the world: each first zombie body met takes a blade hit from the
    // actor (the whole of its health, travelling along the bike's travel); false, the rest of the
    // frame's check skipped, at a zombie without health left. With the debug lines on, both blades are
    // drawn.
    bool StrikeWithBlades(cGameActor* actor, const tBladeRay (&rays)[2], int32_t reaction, const COORD3& travel);
    // The nearest zombie body along the ray; none when the ray meets no zombie.
    static cZombieInfo* FindZombieOnRay(const COORD3& from, const COORD3& to);

private:
    // The stages the frame runs, in order, for the two events.
    void DispatchAttackFrame(cGameActor* attacker, const tAttackInfo& attack, bool bossEvent);
    // The frame's limb rays from one tracked point's motion, re-cast past each contact; the count.
    static int32_t CastLimbSegment(const COORD3& from, const COORD3& to, tSweepContact* contacts, int32_t maxContacts);
    // The weapon's contacts between two recorded frames: its blade rays, else its body cast from the
    // first frame's place to the second's (the body is left at the first frame's place).
    static int32_t CastWeaponSegment(cDynamicProp* weapon, cPhysicsObject* body, bool blades, float tolerance,
                                     const MATRIX44& m0, const MATRIX44& m1, tSweepContact* contacts);
    // Every contact of the attack's active limbs between the recorded frames, with the limb's path
    // (the attacker's facing where the limb stood still).
    template <typename tVisit>
    static void ForEachLimbContact(const cHumanStatusInfo& status, const tAttackInfo& attack, int32_t frames,
                                   const COORD3& forward, tVisit visit);
    // The recorded frames a sweep may read: the record's count, within its capacity.
    static int32_t SweepFrames(const cHumanStatusInfo& status);
    tRecentHit mRecentHits[NUM_RECENT_HITS];
    tContactStamp mContactStamps[NUM_CONTACT_STAMPS];
    // The bumping actors' last counted bumps; an entry whose actor is gone is free.
    struct tBumpStamp {
        tActorHandle mActor;
        float mTime = -1.0f;
    };
    tBumpStamp mBumpStamps[NUM_BUMP_STAMPS];
    // The actor's entry, taken when it has none (a free one, else the oldest).
    tBumpStamp& BumpStampOf(cGameActor* actor);
    // The focus marks of the attacking actors, one entry per actor (players and NPCs together); an
    // entry whose actor is gone is free.
    struct tAttackFocus {
        tActorHandle mActor;
        bool mHitLanded = false;
        bool mMissed = false;
    };
    static constexpr int32_t NUM_ATTACK_FOCI = PLAYER_SLOTS + 10;
    tAttackFocus mAttackFoci[NUM_ATTACK_FOCI];
    const tAttackFocus* FindAttackFocus(const cGameActor* actor) const;
    // The actor's entry, taken when it has none (a free one, else the first).
    tAttackFocus& AttackFocusOf(cGameActor* actor);
    // The prop's entry, taken when it has none.
    tContactStamp& ContactStampOf(const cDynamicProp* prop);
    // True, and the time stamped, when the scene time is more than the interval past the stamp.
    bool TakeStamp(float& stamp, float interval) const;
    int32_t mSweptFrames = 0;
    int32_t mSweepZombieStrikes = 0;
    int32_t mCombatRank = 1;
    int32_t mAttackFrames = 0;
    int32_t mLastExplosionCount = 0;
    const tAttackInfo* mLoggedAttack = nullptr;
    float Now() const;
    // The once-per-animation rule: false (the report dropped) when the attacker's main animation is the
    // one that last struck an object; otherwise that animation is stored.
    static bool TakeObjectStrike(cGameActor* attacker, bool repeatAllowed);
};

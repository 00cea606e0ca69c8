// The combat manager: the gameplay manager that turns contacts into hits. It keeps a short table of
// recent weapon hits on zombies, answers the bone and heading queries of the hit code, and each frame
// runs the blade check of ridden blade bikes.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/combatmanager/zombiehitreaction.h"
#include "source/common/ai/placeholdermanager.h"
#include "source/common/ai/zombieinfo.h"

class cDynamicProp;
class cGameActor;
class cVehicle;
struct tAttackInfo;

// The damage of the unarmed or air move under way, which combat's hits read: 20 at start; the player's
// moves set it as they begin, and the field-goal kick sets it to 75 for its own blow.
inline float gUnarmedMoveDamage = 20.0f;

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

    void Init() override { ClearRecentHits(); }
    // The blade check of the local player's ride and of the blade battle's actor.
    void Update(float dt) override;

    // A bullet that struck a dynamic prop (the shooter actor and the hit record): the helicopter
    // weighs it by where it struck.
    void OnBulletHitProp(tAIWord shooter, tAIWord record) override;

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
    // The standard zombie hit of a stage, handed to hit processing: 1 when an event went out.
    int32_t ProcessStandardZombieHit(cGameActor* attacker, cZombieInfo* zombie, const tAttackInfo* attack,
                                     float damage, cProp* source, const COORD3& impact, const COORD3& contact,
                                     float magnitude);

    // The stages of this manager (virtual so that a test sees the dispatch's order).
    virtual void WornItemAttack(cGameActor* attacker, const tAttackInfo& attack);
    virtual void GrabZombie(cGameActor* attacker, const tAttackInfo& attack);
    virtual void ReleaseGrabbedZombie(cGameActor* attacker);
    virtual void HeldZombieMelee(cGameActor* attacker, const tAttackInfo& attack);
    virtual void FieldGoalKick(cGameActor* attacker, const tAttackInfo& attack);
    // The sweeps and area stages belong to the melee swing sweeps and melee area attacks, which are not
    // built: until then their frames strike nothing.
    virtual void WeaponSwingSweep(cGameActor* attacker, const tAttackInfo& attack) { (void)attacker, (void)attack; }
    virtual void LimbSweep(cGameActor* attacker, const tAttackInfo& attack) { (void)attacker, (void)attack; }
    virtual void StompAttack(cGameActor* attacker, const tAttackInfo& attack) { (void)attacker, (void)attack; }
    virtual void RadiusAttack(cGameActor* attacker, const tAttackInfo& attack) { (void)attacker, (void)attack; }
    // The frames the dispatch has taken, and whether the next one is logged (the first of every attack).
    int32_t GetAttackFrameCount() const { return mAttackFrames; }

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
    tRecentHit mRecentHits[NUM_RECENT_HITS];
    int32_t mCombatRank = 1;
    int32_t mAttackFrames = 0;
    const tAttackInfo* mLoggedAttack = nullptr;
    float Now() const;
    // The once-per-animation rule: false (the report dropped) when the attacker's main animation is the
    // one that last struck an object; otherwise that animation is stored.
    static bool TakeObjectStrike(cGameActor* attacker, bool repeatAllowed);
};

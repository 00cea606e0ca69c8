// The tiger's boss logic (kind 3): its states rated every frame in a fixed order, the prowl and the
// charge, the strike, the pounces (on foot, at a rider, from a raised zone, with a leap), the maul with
// its button minigame, the relent that turns it on a zombie or sends it to a perch, the meals of the
// battle's food, the push out of the battle's zones, and the rams of fast vehicles. Everything of one
// tiger lives in its state info's block; the node and zone lists are the running battle's, gathered
// again every frame so that nothing outlives the battle's data.
#pragma once

#include <cstdint>

#include "source/common/ai/npcai/assignments/npcaibosslogic.h"

struct cNPCAITundraStateData;
struct tBossTargetCandidate;
class cBattleTundra;
class cMarkedZone;
class cDynamicProp;
class cProp;
class cZombieInfo;

class cNPCAITundraLogic : public cNPCAIBossLogic {
public:
    static constexpr int32_t KIND = 3;
    // The boss states the tiger uses.
    static constexpr int32_t STATE_RELENT = 5;
    static constexpr int32_t STATE_MELEE = 16;
    static constexpr int32_t STATE_MELEE_SPECIAL = 18;
    static constexpr int32_t STATE_MELEE_POUNCE = 20;
    static constexpr int32_t STATE_CHARGE = 22;
    static constexpr int32_t STATE_SCRIPTED = 32;
    // The tiger's animation states, and those it asks of its target.
    static constexpr int32_t ANIM_DEAD = 706;
    static constexpr int32_t ANIM_EAT_MEAT = 707;
    static constexpr int32_t ANIM_HIGH_WINDUP = 708;
    static constexpr int32_t ANIM_HIGH_FLIGHT = 709;
    static constexpr int32_t ANIM_HIT = 710;
    static constexpr int32_t ANIM_LOCOMOTION = 712;
    static constexpr int32_t ANIM_RELENT_POSE = 713;
    static constexpr int32_t ANIM_MAUL = 715;
    static constexpr int32_t ANIM_STRIKE = 716;
    static constexpr int32_t ANIM_GROUND_WINDUP = 717;  // also the blocked pose
    static constexpr int32_t ANIM_GROUND_FLIGHT = 718;
    static constexpr int32_t ANIM_RELENT_END = 719;
    static constexpr int32_t ANIM_EAT = 720;
    static constexpr int32_t ANIM_TARGET_MAULED = 522;
    static constexpr int32_t ANIM_TARGET_POUNCED = 523;
    // The battle's markers of the tiger's kind.
    static constexpr int32_t NODE_AREA = 4;
    static constexpr int32_t NODE_PERCH = 6;
    static constexpr int32_t MAX_ZONES = 32;
    static constexpr int32_t MAX_AREA_NODES = 64;
    static constexpr int32_t MAX_PERCH_NODES = 32;
    // The perch and prey search.
    static constexpr float SEARCH_RAISE = 2.0f;
    static constexpr float PERCH_MIN_DISTANCE = 25.0f;
    static constexpr float PERCH_MAX_DISTANCE = 99999.0f;
    static constexpr float PREY_MIN_DISTANCE_SQ = 400.0f;
    static constexpr float PREY_MAX_HEIGHT = 0.3048037f;
    static constexpr int32_t ZOMBIE_STATE_EXCLUDED = 6;
    // Scores and tests of fixed value.
    static constexpr float RELENT_HEIGHT = 1.6f;
    static constexpr float HIT_END_TOLERANCE = 0.01f;
    static constexpr float REGROUP_SECONDS = 4.0f;
    static constexpr float HIT_REACTION_QUIET_SECONDS = 5.0f;
    static constexpr float PUSH_OUT_MARGIN = 0.3048f;
    static constexpr float BLOCK_PROBE_LENGTH = 4.5f;
    static constexpr float BLOCK_PROBE_RAISE = 1.0f;
    static constexpr int32_t RAM_HIT_TYPE = 9;
    static constexpr int32_t RAM_BONE = 24;
    static constexpr int32_t FAST_VEHICLE_KIND = 2;
    static constexpr const char* SURVIVOR_NAME = "srv_otto";
    static constexpr const char* STEAK_NAME = "Steak";
    // The animation events the states follow.
    static constexpr uint32_t EVENT_EFFECT = 0x3c395ab6u;
    static constexpr uint32_t EVENT_POUNCE = 0xe66014adu;
    static constexpr uint32_t EVENT_EAT_STRIKE = 0x2d117b12u;
    static constexpr uint32_t EVENT_EAT = 0x28c890e0u;

    using cNPCAIBossLogic::cNPCAIBossLogic;

    // ---- The frame ----
    void Reset() override;
    void Update(cGameActor* actor, float dt) override;
    void PostExecute(cGameActor* actor, int32_t state) override;
    int32_t RunState(int32_t state, cGameActor* actor, tActorCommand* command) override;
    void OnStateChange(int32_t oldState, int32_t newState) override;
    bool ShouldSwitchTarget(cGameActor* candidate) override;
    // Inside the arena polygon; false before its nodes are gathered.
    bool IsTargetInReach(cGameActor* actor) override;
    void ScoreTarget(tBossTargetCandidate& candidate) override;
    void MoveTo(const COORD3& point, float heading) override;

    // ---- The listener ----
    // An actor picked up an object, let go of one, a prop left the world: the food the tiger may eat,
    // kept on the host or offline while the tundra battle runs.
    void OnPlayerTookObject(cGameActor* actor, cProp* prop) override;
    void OnNotify23(cGameActor* actor, cProp* prop) override;
    void OnNotify46(cProp* prop) override;
    // A boss minigame ended (player, boss, end state): an escape from this tiger's maul.
    void OnBossGrappleEnd(tAIWord player, tAIWord boss, tAIWord endState) override;
    // An actor and a prop touched: a fast vehicle that rams the tiger hurts it.
    void OnObjectCollision(tAIWord actor, tAIWord object, tAIWord fromWeapon) override;
    // A player hit the tiger: the base's accounting, then the damage list and the fire flag.
    void OnWeaponHitObjectB(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType, float damage,
                            const COORD3* detail) override;

    // ---- The arbitration ----
    int32_t ArbitrateState(int32_t state);
    int32_t ScoreIdle();
    int32_t ScoreDead();
    int32_t ScoreMelee();
    int32_t ScoreCharge();
    int32_t ScoreRelent();
    int32_t ScoreScripted();
    int32_t ScoreReactToHit();
    int32_t MeleePouncePriority();

    // ---- The states ----
    int32_t RunIdle(cGameActor* actor, tActorCommand* command);
    int32_t RunDead(cGameActor* actor, tActorCommand* command);
    int32_t RunReactToHit(cGameActor* actor, tActorCommand* command);
    int32_t RunMelee(cGameActor* actor, tActorCommand* command);
    int32_t RunCharge(cGameActor* actor, tActorCommand* command);
    int32_t RunRelent(cGameActor* actor, tActorCommand* command);
    int32_t RunScripted(cGameActor* actor, tActorCommand* command);
    int32_t RunMeleePounce(cGameActor* actor, tActorCommand* command);
    int32_t RunMaul(cGameActor* actor, tActorCommand* command);

    // ---- The operations the states share ----
    // The three lists from the running battle's markers; true when none is empty.
    bool GatherNodes();
    // Started once the tundra battle runs and the clock is above 0.
    bool IsReady() const;
    // The perch point and the prey, chosen as Relent begins.
    void FindPerchAndPrey(cGameActor* boss);
    // The food prop id within the cone and radius, or -1 (the locked first entry, when set).
    int32_t FindFood(const cGameActor* boss, float angle, float radius) const;
    // The prop is present, has come to rest and nobody holds it.
    bool IsFoodReady(int32_t id) const;
    bool IsFoodReachable(cGameActor* boss, const COORD3& food) const;
    bool IsSteak(const cProp* prop) const;
    bool IsStateMinTimeElapsed() const;
    bool IsAnimNearEnd(int32_t anim, float tolerance) const;
    // The first zone shape that holds the point, null for none.
    const cMarkedZone* FindZoneOf(const COORD3& point) const;
    const cMarkedZone* FindZoneOfTarget() const;
    // The point moved out of every zone shape that holds it, 0.3048 beyond the edge.
    COORD3 PushOutOfZones(const COORD3& point, float heading) const;
    // The fraction along the probe ahead at which a prop with a model blocks the way, else -1.
    float GetBlockedDistance(cGameActor* boss, float length) const;
    bool CanLeap() const;
    // Whether the vehicle's ram hurts the tiger: faster than "fast_vehicle_speed", or of kind 2.
    bool IsRammingVehicle(const cDynamicProp* prop) const;
    // The common move step: the blocked pose, or the mover's step with the locomotion.
    void MoveStep(cGameActor* actor, tActorCommand* command);

    // The running battle's tundra battle, null while another runs.
    cBattleTundra* Battle() const;
    // The bound tiger's block; null without a state info.
    cNPCAITundraStateData* Block() const;
    // The tundra battle's tiger's block, for the listeners, which run outside the tiger's frame.
    cNPCAITundraStateData* BattleTigerBlock() const;
    int32_t GetZoneCount() const { return mZoneCount; }
    int32_t GetAreaNodeCount() const { return mAreaCount; }
    int32_t GetPerchNodeCount() const { return mPerchCount; }

    // The pounce kinds' wind-up and flight: 4 after the flight, 3 after the wind-up, 2 while running.
    int32_t ExecutePounce(cGameActor* actor, tActorCommand* command, int32_t windup, int32_t flight);
    // The state a pounce's result leads to: the maul or Relent after the flight, Melee (Charge for the
    // high kind) after a wind-up that never landed.
    int32_t PounceOutcome(int32_t result, bool high) const;

private:
    bool IsFoodListenerActive() const;
    void HoldStart(cGameActor* actor, tActorCommand* command);
    float TimeInState() const;
    float CurrentMaxTime() const;
    bool IsTimeUp() const;
    bool IsFirstFrame() const;
    bool IsTargetDown();

    const cMarkedZone* mZones[MAX_ZONES] = {};
    int32_t mZoneCount = -1;
    const cBossNode* mAreaNodes[MAX_AREA_NODES] = {};
    int32_t mAreaCount = -1;
    const cBossNode* mPerchNodes[MAX_PERCH_NODES] = {};
    int32_t mPerchCount = -1;
};

// The chef's boss logic (kind 0): twelve states rated every frame in a fixed order, the kitchen his
// fight keeps to, the throws of pans, dishes and knives with a thrown pan steered after the target,
// the block against gunfire, the charge that ends in a grapple with its button minigame, the clearout
// of whoever crowds him and the retreat to a node away from the target. Everything of one chef lives
// in his state info's block; the logic object serves whichever chef it is bound to.
#pragma once

#include <cstdint>

#include "source/common/ai/npcai/assignments/npcaibosslogic.h"

struct cNPCAIBastienStateData;
struct tBossTargetCandidate;
class cBattleBastien;

class cNPCAIBastienLogic : public cNPCAIBossLogic {
public:
    static constexpr int32_t KIND = 0;
    // The boss states the chef uses.
    static constexpr int32_t STATE_GET_BETTER_POSITION = 8;
    static constexpr int32_t STATE_RETREAT = 9;
    static constexpr int32_t STATE_CLEAROUT = 15;
    static constexpr int32_t STATE_MELEE = 16;
    static constexpr int32_t STATE_MELEE_BLOCK = 17;
    static constexpr int32_t STATE_CHARGE = 22;
    static constexpr int32_t STATE_THROW_PROP = 25;
    static constexpr int32_t STATE_SCRIPTED = 32;
    static constexpr int32_t STATE_DEBUG = 38;
    // The throw weapons, in the block's numbering.
    enum eWeapon : int32_t { WEAPON_PAN, WEAPON_TWO_KNIVES, WEAPON_DISHES, WEAPON_DISH_SPREAD, WEAPON_MULTI_KNIVES };
    // The chef's animation states.
    static constexpr int32_t ANIM_BLOCK = 3;
    static constexpr int32_t ANIM_DODGE = 4;
    static constexpr int32_t ANIM_CLEAROUT = 5;
    static constexpr int32_t ANIM_CLEAROUT_ZOMBIE = 6;
    static constexpr int32_t ANIM_RETREAT = 7;
    static constexpr int32_t ANIM_DEATH = 8;
    static constexpr int32_t ANIM_HIT = 9;
    static constexpr int32_t ANIM_LOCOMOTION = 10;
    static constexpr int32_t ANIM_SLASH = 11;
    static constexpr int32_t ANIM_THROW_WINDUP = 12;
    static constexpr int32_t ANIM_THROW_RELEASE = 13;
    static constexpr int32_t ANIM_THROW_RECOVERY = 14;
    static constexpr int32_t ANIM_GRAB_LUNGE = 19;
    // The node types of the chef's placements.
    static constexpr int32_t NODE_KITCHEN = 4;
    static constexpr int32_t NODE_RETREAT = 6;
    static constexpr int32_t MAX_RETREAT_NODES = 4;
    // The battle props, by their slots in the Bastien battle.
    enum eProp : int32_t {
        PROP_PAN,
        PROP_THROWING_PAN,
        PROP_STACK_OF_DISHES,
        PROP_THROWING_DISHES,
        PROP_KNIFE_LEFT,
        PROP_KNIFE_RIGHT,
        PROP_GRAPPLE_FOOD,
        NUM_PROPS
    };
    // The pressure tests' fixed values: no definition file changes them.
    static constexpr float RECENT_WINDOW = 7.0f;
    static constexpr float PRESSURE_DAMAGE = 200.0f;
    static constexpr int32_t PRESSURE_HITS = 3;
    static constexpr float CLEAROUT_REPEAT_SECONDS = 2.0f;
    // The attach values of the prop event that shows and hides a battle prop.
    static constexpr int32_t ATTACH_HIDE = 9;
    static constexpr int32_t ATTACH_SHOW = 10;

    using cNPCAIBossLogic::cNPCAIBossLogic;

    // ---- The frame ----
    void Update(cGameActor* actor, float dt) override;
    void PostExecute(cGameActor* actor, int32_t state) override;
    int32_t RunState(int32_t state, cGameActor* actor, tActorCommand* command) override;
    void OnStateChange(int32_t oldState, int32_t newState) override;
    void PreExecute() override;
    bool ShouldSwitchTarget(cGameActor* candidate) override;
    void MoveTo(const COORD3& point, float heading) override;
    // With a node: its place and, when asked, its own heading turned by the battle's; without one the
    // boss holds where he stands.
    virtual void MoveToNodeFacing(int32_t node, bool useNodeHeading, float heading);
    // The listener: a thrown pan of this logic's chef is steered after the target.
    void OnPropThrown(tAIWord thrower, tAIWord prop) override;
    // His own picture: the kitchen's edges, in one colour while the target stands inside and another
    // while it does not; nothing while the logic's clock is 0.
    static constexpr uint32_t ARENA_INSIDE_COLOUR = 0xFF00FF00u;
    static constexpr uint32_t ARENA_OUTSIDE_COLOUR = 0xFFFF0000u;
    int32_t DebugDisplay(cZoneDebugDrawer& drawer) override;
    // The chef hit a player in his battle: the base's damage-dealt accounting, then his cues.
    void OnPlayerKnockedA(tAIWord attacker, tAIWord victim, tAIWord weapon, tAIWord hitType, tAIWord damage,
                          tAIWord detail) override;

    // ---- The arbitration: each priority, and the winner from the current state ----
    int32_t ArbitrateState(int32_t state);
    int32_t IdlePriority();
    int32_t DeadPriority();
    int32_t MeleePriority();
    int32_t ChargePriority();
    int32_t RetreatPriority();
    int32_t ClearoutPriority();
    int32_t ThrowPropPriority();
    int32_t MeleeBlockPriority();
    int32_t ReactToHitPriority();

    // ---- The states ----
    int32_t RunIdle(cGameActor* actor, tActorCommand* command);
    int32_t RunDead(cGameActor* actor, tActorCommand* command);
    int32_t RunDebug(cGameActor* actor, tActorCommand* command);
    int32_t RunMelee(cGameActor* actor, tActorCommand* command);
    int32_t RunCharge(cGameActor* actor, tActorCommand* command);
    int32_t RunRetreat(cGameActor* actor, tActorCommand* command);
    int32_t RunClearout(cGameActor* actor, tActorCommand* command);
    int32_t RunScripted(cGameActor* actor, tActorCommand* command);
    int32_t RunThrowProp(cGameActor* actor, tActorCommand* command);
    int32_t RunMeleeBlock(cGameActor* actor, tActorCommand* command);
    int32_t RunReactToHit(cGameActor* actor, tActorCommand* command);
    int32_t RunGetBetterPosition(cGameActor* actor, tActorCommand* command);

    // ---- The operations the states share ----
    // Crowded: over the last 7 s, 200 damage or the hit limit from attackers within 2 (the start-up
    // copy of the clearout range). The limit is 1 just after a clearout, else 3.
    bool NeedsClearout();
    // Shot at: 3 hits in 7 s from beyond "clearout_range", with the target within the throw range.
    bool IsUnderRangedAttack();
    bool IsInKitchen(const cGameActor* actor);
    bool IsZombieInFront();
    void ChooseThrowWeapon();
    void SetUpThrow();
    void AimThrow(bool firstFrame);
    void SteerThrownPan(cGameActor* boss);
    // The steered pan's velocity: sideways to the boss-to-target heading, to the side nearer the
    // target, at "throw_steer_speed" (magnified near the target).
    static COORD3 PanSteerVelocity(const COORD3& boss, const COORD3& target, const COORD3& prop);
    // The retreat node's index in the battle's node list, -1 for none.
    int32_t FindRetreatNode(cGameActor* boss, float minDistance, float maxDistance);
    int32_t FindThrowNode(cGameActor* actor, float minDistance, float maxDistance);
    bool NodeSeesTarget(int32_t node);
    // Posts the show or hide of a battle prop, only when it changes its state.
    void SetPropAttached(int32_t slot, bool show);

    // The hits on the bound boss, over all candidates, in the last window seconds from attackers whose
    // distance lay in [minDistance, maxDistance].
    int32_t CountRecentHitsAll(float window, float minDistance, float maxDistance) const;
    float SumRecentDamageAll(float window, float minDistance, float maxDistance) const;
    // The node of the index in the running battle's node list; null when it is gone.
    const cBossNode* NodeAt(int32_t index) const;
    // The bound chef's block; null without a state info.
    cNPCAIBastienStateData* Block() const;

private:
    // The running battle's Bastien battle, null while another runs.
    cBattleBastien* Battle() const;
    void Hold(cGameActor* actor, tActorCommand* command);
    // The target's candidate: distance squared (-1 without one, counted as near), bearing, down.
    float TargetDistanceSq();
    float TargetBearing();
    bool IsTargetDown();
    // Down now, or got up less than the seconds ago.
    bool WasDownWithin(const tBossTargetCandidate& candidate, float seconds) const;
    bool IsTargetOnVehicle() const;
    float HeadingToTarget() const;
    float TimeInState() const;
    // The current state's max_time (-1: none).
    float CurrentMaxTime() const;
    bool IsFirstFrame() const;
};

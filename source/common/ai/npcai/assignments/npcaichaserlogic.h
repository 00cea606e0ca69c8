// The chaser's boss logic (kind 7), the second magician: every frame a desire per candidate state,
// the highest winning; it scores the battle's nodes to ambush, approach and escape, charges in phases
// (turn, wind-up, run, strike), strikes at a prop it keeps bumping into, sweeps around itself when
// cornered and flees to an escape node after taking hits. Its memory lives in the chaser record of
// the boss state info; the logic keeps the props it bumped and its node scratch table.
#pragma once

#include <cstdint>

#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/npcai/assignments/npcaimagicianlogic.h"

struct cChaserBossData;
class cDynamicProp;

class cNPCAIChaserLogic : public cNPCAIMagicianLogic {
public:
    static constexpr int32_t KIND = KIND_CHASER;
    // The boss states the chaser uses.
    static constexpr int32_t STATE_MOVE = 2;
    static constexpr int32_t STATE_CHASE = 3;
    static constexpr int32_t STATE_RELENT = 5;
    static constexpr int32_t STATE_CHARGE = 22;
    // His animation states, and the one of his target that ends Relent.
    static constexpr int32_t ANIM_VULNERABLE = 273;
    static constexpr int32_t ANIM_TAUNT = 274;
    static constexpr int32_t ANIM_CLEAROUT = 275;
    static constexpr int32_t ANIM_DEATH = 277;
    static constexpr int32_t ANIM_HIT = 278;
    static constexpr int32_t ANIM_ESCAPE_TAUNT = 279;
    static constexpr int32_t ANIM_STANCE = 281;
    static constexpr int32_t ANIM_MELEE = 282;
    static constexpr int32_t ANIM_CHARGE_STRIKE = 283;
    static constexpr int32_t ANIM_CHARGE_WINDUP = 285;
    static constexpr int32_t ANIM_TARGET_KNOCKED_DOWN = 268;
    // The nodes he scores: his kind's nodes of type 1; the return node is the bomber's (6, 2).
    static constexpr int32_t NODE_TYPE = 1;
    static constexpr int32_t RETURN_NODE_KIND = 6;
    static constexpr int32_t RETURN_NODE_TYPE = 2;
    static constexpr int32_t MAX_NODES = 73;
    static constexpr int32_t CLEAR_LINE_TESTS = 10;
    static constexpr int32_t NUM_CONTACTS = 10;
    static constexpr int32_t BLOCKING_CONTACTS = 120;
    // A prop in this state word is not counted, and a blocking prop leaves it to end the blow.
    static constexpr int32_t PROP_STATE_IGNORED = 2;
    static constexpr float NO_TARGET_DISTANCE_SQ = 9999.0f;
    static constexpr float SIGHT_RAISE = 1.5f;
    static constexpr float LOOK_AHEAD = 2.0f;
    static constexpr float CHARGE_FACING = 0.0872665f;  // 5 degrees
    static constexpr float CHARGE_ARRIVAL = 1.0f;
    static constexpr float CHARGE_SPEED = 2.0f;
    static constexpr float RECENT_STRIKE_SECONDS = 3.0f;
    static constexpr float VULNERABLE_SECONDS = 0.5f;
    static constexpr float QUIET_HIT_SECONDS = 0.72f;
    static constexpr float ESCAPE_DAMAGE = 1.0f;
    static constexpr float OUT_OF_ARENA_SECONDS = 2.0f;
    static constexpr float ESCAPE_TAUNT_INTERVAL = 15.0f;
    static constexpr float SQUARE_FEET = 0.0929053f;
    static constexpr float NO_LIMIT = 1.0e20f;
    static constexpr const char* CHARGE_HIT_SOUND = "ChaserChargeHitBody";

    // One row of the node scoring.
    struct tNodeEntry {
        float mKey = -1.0f;
        bool mClear = false;
        int32_t mAmbushScore = 0;
        int32_t mEscapeScore = 0;
        int32_t mProximityScore = 0;
        int32_t mNode = -1;
    };
    enum class eNodeScore { Ambush, Escape, Proximity };
    // A prop he bumped into and how often in this obstacle window; held by handle, so that a prop
    // removed meanwhile reads as none.
    struct tContact {
        tPropHandle mProp;
        int32_t mCount = 0;
    };

    using cNPCAIMagicianLogic::cNPCAIMagicianLogic;

    // ---- The frame ----
    // The boss logic's own reset and the target distance; the shared magician memory stays.
    void Reset() override;
    void Update(cGameActor* actor, float dt) override;
    int32_t RunState(int32_t state, cGameActor* actor, tActorCommand* command) override;
    void OnStateChange(int32_t oldState, int32_t newState) override;

    // ---- The listener: the damage events only while the magicians' battle runs ----
    // An actor bumped into a prop.
    void OnNotify10(tAIWord actor, tAIWord prop, tAIWord fromWeapon) override;
    // A boss hurt a player: his own hits are logged, and any boss becomes the last striker (the base's
    // log of hits dealt is not kept).
    void OnPlayerKnockedA(tAIWord attacker, tAIWord victim, tAIWord weapon, tAIWord hitType, tAIWord damage,
                          tAIWord detail) override;
    // An NPC hurt a boss.
    void OnBossHitByNPC(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType, float damage,
                        const COORD3* detail) override;
    // A player hurt a boss.
    void OnWeaponHitObjectB(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType, float damage,
                            const COORD3* detail) override;

    // ---- The desires, each from the current state ----
    int32_t ChooseState(int32_t state);
    int32_t DesireTaunt(int32_t state) const;
    int32_t DesireChase() const;
    int32_t DesireMelee(int32_t state) const;
    int32_t DesireCharge(int32_t state) const;
    int32_t DesireRelent(int32_t state) const;
    int32_t DesireVulnerable(int32_t state) const;
    int32_t DesireClearout(int32_t state) const;
    int32_t DesireReactToHit(int32_t state) const;
    bool IsEscapeWanted() const;
    bool IsClearoutWanted(int32_t state) const;

    // ---- The node choice ----
    // Scores the gathered nodes and keeps the best by the score as the chosen node and position;
    // false, with nothing chosen, when no gathered node is left.
    bool ChooseNode(eNodeScore score);
    // The return node while the target has been out of the arena for 2 s in a running battle, else
    // the best escape score.
    bool ChooseEscapeNode();
    const tNodeEntry& GetNodeEntry(int32_t rank) const { return mNodes[rank]; }

    // ---- The contacts ----
    const tContact& GetContact(int32_t index) const { return mContacts[index]; }
    void ClearContacts();

    // The chaser record of the bound boss; null without a state info.
    cChaserBossData* Block() const;

private:
    int32_t RunMove(cGameActor* actor, tActorCommand* command);
    int32_t RunChase(cGameActor* actor, tActorCommand* command);
    int32_t RunMelee(cGameActor* actor, tActorCommand* command);
    int32_t RunCharge(cGameActor* actor, tActorCommand* command);
    int32_t RunRelent(cGameActor* actor, tActorCommand* command);
    int32_t RunTaunt(cGameActor* actor, tActorCommand* command);
    int32_t RunClearout(cGameActor* actor, tActorCommand* command);
    int32_t RunVulnerable(cGameActor* actor, tActorCommand* command);
    int32_t RunHit(cGameActor* actor, tActorCommand* command);
    int32_t RunDead(cGameActor* actor, tActorCommand* command);
    int32_t RunDebug(cGameActor* actor, tActorCommand* command);

    // The mover's order towards the point facing the target, its step, and the stance; the mover's
    // step answers.
    bool MoveFacingTarget(cGameActor* actor, tActorCommand* command, const COORD3& point);
    void FaceTargetInPlace(cGameActor* actor, tActorCommand* command);
    void RequestStance(tActorCommand* command);
    // The animation turned towards the heading (the target's without one), turn pi.
    cBossGoal::tParams& RequestFacing(cGameActor* actor, tActorCommand* command, int32_t animState);
    bool IsFirstFrame() const;
    bool IsDone(const cGameActor* actor, int32_t animState) const;
    float HeightDifference() const;
    float FlatDistanceToTarget() const;
    bool IsTargetDown() const;
    // The bomber of the running battle is there and alive.
    bool IsBomberAlive() const;
    // The target has been outside the arena for longer than the seconds.
    bool IsTargetOutFor(float seconds) const;
    bool HasNoRecentContact(const cChaserBossData& block) const;
    cDynamicProp* BlockingProp(const cChaserBossData& block) const;
    void GatherNodes(cChaserBossData& block);

    float mTargetDistanceSquared = NO_TARGET_DISTANCE_SQ;
    tContact mContacts[NUM_CONTACTS];
    tNodeEntry mNodes[MAX_NODES];
};

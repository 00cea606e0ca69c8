// The helicopter's boss logic (kind 2): the boss actor is only the gunner through whom the NPC AI runs
// it; the helicopter prop of the helicopter battle flies between its hover positions A and B, strafes
// through the battle's attack zones, lets its gunner shoot from a hover and is caught by the crane's
// winch. Every flight is one move of a 21-row table, announced to every machine as BossBattleAction
// and played by the battle. The states are rated every frame; what one helicopter remembers lives in
// its state info's block, and the zone lists are the running battle's, taken afresh every frame.
#pragma once

#include <cstdint>

#include "source/common/ai/npcai/assignments/npcaibosslogic.h"

struct cNPCAIHelicopterStateData;
struct tBossTargetCandidate;
class cBattleInterface;
class cHelicopter;
class cMarkedZone;

class cNPCAIHelicopterLogic : public cNPCAIBossLogic {
public:
    static constexpr int32_t KIND = 2;
    static constexpr int32_t BATTLE_INDEX = 6;
    static constexpr int32_t STATE_SHOOT = 27;
    static constexpr int32_t STATE_MELEE = 16;
    static constexpr int32_t STATE_VULNERABLE = 33;
    static constexpr int32_t STATE_GET_BETTER_POSITION = 8;
    static constexpr int32_t ANIM_CREW = 812;
    // The moves.
    static constexpr int32_t NUM_MOVES = 21;
    static constexpr int32_t NO_MOVE = 21;
    static constexpr int32_t MOVE_HOVER_A = 0;
    static constexpr int32_t MOVE_HOVER_B = 3;
    static constexpr int32_t MOVE_ESCAPE_WINCH = 4;
    static constexpr int32_t MOVE_PULL_WINCH = 5;
    static constexpr int32_t MOVE_RECOVER_TO_A = 6;
    static constexpr int32_t MOVE_DEATH_A = 7;
    static constexpr int32_t MOVE_DEATH_B = 8;
    static constexpr int32_t MOVE_HIT_REACTION = 9;
    static constexpr int32_t FIRST_STRAFE = 11;
    // The attack zones: numbers 1 to 10; 11 for none.
    static constexpr int32_t MAX_ZONES = 11;
    static constexpr int32_t NO_ZONE = 11;
    static constexpr int32_t MAX_BATTLE_ZONES = 80;
    // The sound slots of the helicopter prop.
    static constexpr int32_t SOUND_NONE = -1;
    static constexpr int32_t SOUND_DEATH = 1;
    static constexpr int32_t SOUND_BURST = 2;
    static constexpr int32_t SOUND_SHOT = 3;
    // The BossBattleAction actions: the crane's alarm on and off, a looping and a placed move.
    static constexpr int32_t ACTION_ALARM_ON = 5;
    static constexpr int32_t ACTION_ALARM_OFF = 6;
    // The player animation state of the winch's pull, with its flags.
    static constexpr int32_t PLAYER_WINCH_ACTION = 62;
    static constexpr int32_t PLAYER_WINCH_ACTION_FLAGS = 282;
    static constexpr float MINIGAME_DELAY = 8.0f;
    static constexpr float DOWN_GIVE_UP_SECONDS = 1.0f;
    static constexpr float HEAD_WHEN_LYING = 1.1f;
    static constexpr float HEAD_BELOW_TOP = 0.15240185f;
    static constexpr float FEET_RAISE = 0.3048f;
    static constexpr int32_t TARGET_LYING_ANIM = 76;
    static constexpr uint32_t PROP_READY_FLAGS = 0xF;
    static constexpr const char* WINCH_VOLUME_NAME = "HelicopterBattleWinch";
    static constexpr const char* SOURCE_FILE = "npc/assignments/npcaihelicopterlogic";

    struct tMove {
        int32_t mId;
        const char* mAnimation;
        int32_t mStart;
        int32_t mEnd;
        bool mLoops;
        int32_t mHold;
    };
    static const tMove MOVES[NUM_MOVES];
    // From A to A, A to B, B to A, B to B: current position times 2 plus target position.
    static constexpr int32_t POSITION_MOVES[4] = {0, 1, 2, 3};
    // The sound slot a move plays, SOUND_NONE for none (and for ids outside the table).
    static int32_t SoundSlotOfMove(int32_t move);

    explicit cNPCAIHelicopterLogic(cScene* scene);

    // ---- The frame ----
    void Reset() override;
    void Update(cGameActor* actor, float dt) override;
    int32_t RunState(int32_t state, cGameActor* actor, tActorCommand* command) override;
    void OnStateChange(int32_t oldState, int32_t newState) override;
    bool ShouldSwitchTarget(cGameActor* candidate) override;
    // By nearness to the winch: 10000 less 100 a metre, at least 1, halved for a survivor.
    void ScoreTarget(tBossTargetCandidate& candidate) override;

    // ---- The listener ----
    // Anyone entering the winch's trigger volume while the alarm is on catches the helicopter.
    void OnTriggerVolumeEntered(tAIWord actor, tAIWord volume) override;

    // ---- Binding ----
    // The helicopter battle's helicopter once its prop is fully set up: it opens in the winch.
    bool BindProp();
    // The battle's zones of kind 2: numbers 0 and up serve the strafes, -2 and -1 the positions A and B.
    bool CollectZones();

    // ---- The arbitration ----
    int32_t ArbitrateState(int32_t state);
    int32_t ScoreDead();
    int32_t ScoreShoot();
    int32_t ScoreMelee();
    int32_t ScoreVulnerable();
    int32_t ScoreReactToHit();

    // ---- The states ----
    int32_t RunDead(cGameActor* actor, tActorCommand* command);
    int32_t RunShoot(cGameActor* actor, tActorCommand* command);
    int32_t RunMelee(cGameActor* actor, tActorCommand* command);
    int32_t RunVulnerable(cGameActor* actor, tActorCommand* command);
    int32_t RunReactToHit(cGameActor* actor, tActorCommand* command);
    int32_t RunGetBetterPosition(cGameActor* actor, tActorCommand* command);

    // ---- Moves ----
    // Announces the move; false without a prop, for an id outside the table, or while the prop still
    // plays a move and force is false.
    bool PlayMove(int32_t id, bool force);
    // The move from the current position to the target; only A and B have one.
    bool PlayPositionMove(int32_t target);
    void OnMoveChanged(int32_t oldMove, int32_t newMove);
    // The start position of the strafe an attack zone number leads to; the winch for 11 or none.
    int32_t AttackZoneStartPosition(int32_t zone) const;

    // ---- Zones and sight ----
    bool IsInAttackZone(int32_t zone, const cGameActor* actor) const;
    bool IsInPositionZone(int32_t position, const cGameActor* actor) const;
    // The target's zone by the position's order of preference, 11 for none.
    int32_t FindAttackZone(int32_t position) const;
    int32_t FindAnyAttackZone() const;
    bool CanSeeTarget(const cGameActor* shooter, const cGameActor* target) const;
    void FireShot();

    // The bound boss's block; null without a state info.
    cNPCAIHelicopterStateData* Block() const;
    cHelicopter* Helicopter() const;
    cBattleInterface* Battle() const;
    int32_t GetCurrentMove() const { return mCurrentMove; }
    int32_t GetAttackZoneCount() const { return mAttackZoneCount; }
    int32_t GetPositionZoneCount() const { return mPositionZoneCount; }

private:
    float TimeInState() const;
    bool IsFirstFrame() const;
    // Seconds since the target was last down; -1 while it is down, 1e20 without a target.
    float TimeSinceTargetDown() const;
    float TargetWinchDistance() const;
    int32_t OtherSide(int32_t position) const;
    void SendAction(int32_t action, int32_t battleType);
    bool IsDrivenHere() const;

    int32_t mCurrentMove = MOVE_HOVER_A;
    const cMarkedZone* mPositionZones[MAX_ZONES] = {};
    int32_t mPositionZoneCount = 0;
    const cMarkedZone* mAttackZones[MAX_ZONES] = {};
    int32_t mAttackZoneCount = 0;
    bool mZonesOverflowLogged = false;
};

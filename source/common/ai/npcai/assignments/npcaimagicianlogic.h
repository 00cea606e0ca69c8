// The magicians (the bomber, kind 6, and the chaser, kind 7), who fight the players together in the
// magicians' battle: the base of both logics. Each keeps the zone its target stands in and since when;
// both share one memory of the boss that last hurt a player and of the magician a player last hurt from
// close by; a boss's hit on another boss goes on to the battle's own handler.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/npcai/assignments/npcaibosslogic.h"

class cBattleHighRollers;
class cZoneDebugDrawer;

// What both magicians remember, one record for the whole program: not per boss, not in any state info
// and not replayed. The actors are held by handle, so a boss that has gone reads as none.
struct tMagicianMemory {
    tActorHandle mLastStriker;  // the boss that last hurt a player while the battle ran
    float mLastStrikeTime = 0.0f;
    tActorHandle mEngagedMagician;  // the magician a player last hurt from within "engage_proximity"
    float mEngageTime = 0.0f;
    float mEngageChangeTime = 0.0f;  // when the engaged magician last became another boss
};

class cNPCAIMagicianLogic : public cNPCAIBossLogic {
public:
    static constexpr int32_t KIND_BOMBER = 6;
    static constexpr int32_t KIND_CHASER = 7;
    static constexpr int32_t BATTLE_MAGICIANS = 8;
    // The arena's polygon: the battle's nodes of kind key 7 and type 4, at most 30.
    static constexpr int32_t ARENA_NODE_KIND = 7;
    static constexpr int32_t ARENA_NODE_TYPE = 4;
    static constexpr int32_t MAX_ARENA_NODES = 30;
    static constexpr int32_t ZONE_CIRCLES = 0;
    static constexpr int32_t ZONE_ARENA = 1;
    static constexpr int32_t ZONE_NONE = -1;
    static constexpr float ZONE_CHANGE_NEVER = -100000.0f;
    // The states both magicians name.
    static constexpr int32_t STATE_GET_BETTER_POSITION = 8;
    static constexpr int32_t STATE_TAUNT = 11;
    static constexpr int32_t STATE_CLEAROUT = 15;
    static constexpr int32_t STATE_MELEE = 16;
    static constexpr int32_t STATE_MELEE_SPECIAL = 18;
    static constexpr int32_t STATE_SHOOT = 27;
    static constexpr int32_t STATE_VULNERABLE = 33;
    static constexpr int32_t STATE_DEBUG = 38;
    // The debug picture: 12 segments a circle, a spoke from every third point; two colours by zone.
    static constexpr int32_t DEBUG_CIRCLE_SEGMENTS = 12;
    static constexpr uint32_t DEBUG_IN_ZONE_COLOUR = 0xFFFF4040u;
    static constexpr uint32_t DEBUG_OUT_OF_ZONE_COLOUR = 0xFF40FF40u;

    explicit cNPCAIMagicianLogic(cScene* scene);

    // ---- The logic ----
    // The base's reset, the zone forgotten and the shared memory cleared.
    void Reset() override;
    void PostExecute(cGameActor* actor, int32_t state) override { PostExecuteClearHit(actor, state); }
    int32_t RunState(int32_t state, cGameActor* actor, tActorCommand* command) override = 0;

    // ---- The target zone ----
    // 0 inside either circle of zone one (the circles win over the arena), 1 inside the arena polygon,
    // else -1. The circles' centres are battle-local, taken as they are while no battle runs; the arena
    // needs the running battle. -1 without an actor.
    int32_t ClassifyTargetZone(const cGameActor* actor) const;
    // Refreshes the target's battle-local position and zone (-1 without a target); a change of zone is
    // stamped with the logic's clock.
    void UpdateTargetZone(const cGameActor* target);
    // The target has stood outside the arena for more than "zone_duration" seconds.
    bool IsTargetGone() const;
    // Seconds since the target's zone last changed.
    float TimeSinceZoneChange() const { return mClock - mZoneChangeTime; }
    int32_t GetTargetZone() const { return mTargetZone; }
    const COORD3& GetTargetLocalPosition() const { return mTargetLocalPosition; }
    float GetZoneChangeTime() const { return mZoneChangeTime; }

    // ---- The battle ----
    // The running battle while it is the magicians' one, else null.
    cBattleHighRollers* GetMagiciansBattle() const;
    // A boss-on-boss hit handed unchanged to the running magicians' battle: 1 when handed on, else 0.
    int32_t ForwardToBattle(tAIWord attacker, tAIWord victim, tAIWord object, tAIWord hitType, tAIWord damage,
                            tAIWord detail) const;

    // ---- The listener: each does nothing unless the magicians' battle runs ----
    // A boss hurt a player: the base's log, and the boss becomes the last striker.
    void OnPlayerKnockedA(tAIWord attacker, tAIWord victim, tAIWord weapon, tAIWord hitType, tAIWord damage,
                          tAIWord detail) override;
    // A player hurt a boss: the base's log; a hit from within "engage_proximity" makes that boss the
    // engaged magician. The magicians pass only their own boss's hits here.
    void OnWeaponHitObjectB(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType, float damage,
                            const COORD3* detail) override;
    void OnBossHitByBoss(tAIWord attacker, tAIWord victim, tAIWord object, tAIWord hitType, tAIWord damage,
                         tAIWord detail) override {
        ForwardToBattle(attacker, victim, object, hitType, damage, detail);
    }
    // The zone picture, shared by both magicians: both circles and the arena polygon, each bright while
    // the target stands in it. Nothing while the logic's clock is 0. Answers the lines drawn.
    int32_t DrawZoneDebug(cZoneDebugDrawer& drawer) const;
    void DebugDisplay();

    // Both magicians read and write the one record.
    static inline tMagicianMemory sMemory;

protected:
    // The damage amount of a listener word.
    static float DamageOf(tAIWord damage);

    int32_t mTargetZone = ZONE_NONE;
    COORD3 mTargetLocalPosition{1.0e20f, 1.0e20f, 1.0e20f};
    float mZoneChangeTime = ZONE_CHANGE_NEVER;
};

// The magicians (the bomber, kind 6, and the chaser, kind 7), one logic object per kind: the zone
// their target stands in, which both keep in one shared record, and the boss-on-boss hit they hand to
// their battle. Their states come later; until then they rest on the base in Idle.
#pragma once

#include <cstdint>

#include "source/common/ai/npcai/assignments/npcaibosslogic.h"

// Where the magicians' target stood last (battle coordinates), its zone class and when it changed.
struct tMagicianZoneRecord {
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    int32_t mClass = -1;
    float mTime = -1.0f;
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

    using cNPCAIBossLogic::cNPCAIBossLogic;
    void Reset() override;
    int32_t RunState(int32_t state, cGameActor* actor, tActorCommand* command) override {
        (void)actor;
        (void)command;
        return state;
    }
    // 0 inside either circle (the circles win over the arena), 1 inside the arena polygon, else -1;
    // -1 without an actor or a running battle.
    int32_t ClassifyTargetZone(const cGameActor* actor) const;
    // Records the actor's battle position and, when its class changes, the class and the time.
    void UpdateTargetZone(const cGameActor* actor);
    // A boss-on-boss hit handed to the magicians' battle while it runs: 1 when handed on, else 0.
    int32_t ForwardToBattle(tAIWord attacker, tAIWord victim, tAIWord object, tAIWord hitType, tAIWord damage,
                            tAIWord detail) const;

    // Both magicians read and write the one record.
    static inline tMagicianZoneRecord sZoneRecord;
};

// The army's boss logic (kinds 22 to 24, one object per kind): each gunner sits on an army helicopter
// that hovers in its loop, and shoots at his target while the gun is aimed and the target in range.
// The helicopter, its loop and the loop's place are the army battle's to give, in the gunner's block.
#pragma once

#include <cstdint>

#include "source/common/ai/npcai/assignments/npcaibosslogic.h"
#include "source/common/ai/npcai/bossstates/bosskindblocks.h"

class cHelicopter;

class cNPCAIArmyLogic : public cNPCAIBossLogic {
public:
    static constexpr int32_t FIRST_KIND = 22;
    static constexpr int32_t LAST_KIND = 24;
    static constexpr int32_t ANIM_GUNNER = 20;
    static constexpr const char* LOOP_NAMES[cNPCAIArmyStateData::NUM_LOOPS] = {
        "battle_army_helicopter_1_loop~prop.anm", "battle_army_helicopter_2_loop~prop.anm"};
    static constexpr const char* SOURCE_FILE = "npc/assignments/npcaiarmylogic";

    static bool IsArmyKind(int32_t kind) { return kind >= FIRST_KIND && kind <= LAST_KIND; }

    using cNPCAIBossLogic::cNPCAIBossLogic;

    void Update(cGameActor* actor, float dt) override;
    void PostExecute(cGameActor* actor, int32_t state) override;
    int32_t RunState(int32_t state, cGameActor* actor, tActorCommand* command) override;
    // Only a player, seen from 1.5 above the gunner.
    bool IsTargetVisible(cGameActor* actor) override;

    // The hover step of Idle: the loop, then a shot when the gun is aimed, firing and in range.
    void RunArmyStep(cGameActor* actor, tActorCommand* command);
    // Plays the effect (the hover loop's animation) on the helicopter, moved first to the node's place
    // and turned by its three angles when a node is given; false without a helicopter or while it is
    // hidden.
    bool PlaceHelicopter(const char* effectName, const cNPCAIArmyStateData::tPlacement* node);

    // The bound gunner's block; null without one (kind 24 keeps none).
    cNPCAIArmyStateData* Block() const;
    cHelicopter* Helicopter() const;
};

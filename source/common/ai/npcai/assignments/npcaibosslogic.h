// The boss logics the NPC AI keeps, one per boss kind. Each listens to the AI events through the AI
// manager's list, where it stands after the NPC AI. Until the boss framework's logics replace them,
// each is a stand-in: it writes no command (a boss whose logic answers false gets no command that
// frame) and counts its resets.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/npcai/npclogic.h"
#include "source/common/ai/placeholdermanager.h"

struct tAITarget;
class cBattleInterface;

class cNPCAIBossLogic : public cPlaceholderManager, public cAILogic {
public:
    // The steering service: the flat unit direction toward the goal along the agent's path, with the
    // two obstacle avoidance weights. Until the boss framework's steering with its avoidance takes
    // over, it heads for the plan's current point (the goal itself without one).
    static COORD3 SteerTowards(const tAITarget& agent, const COORD3& goal, float avoidWeight, float separateWeight);

    cNPCAIBossLogic(cScene* scene, int32_t kind) : cPlaceholderManager(scene), cAILogic({scene, nullptr}), mKind(kind) {}

    // The boss framework's logic of the kind writes the boss's command here; the stand-in writes none.
    bool Execute(cGameActor* actor, tActorCommand* command) override {
        (void)actor;
        (void)command;
        ++mExecuteCount;
        return false;
    }
    void Reset() override { ++mResetCount; }
    // The notices the NPC AI hands on: the full gameplay reset and the level-ready step.
    void OnLevelTransitionFinishing() override { ++mGameplayResetCount; }
    void OnNotify143() override { ++mLevelReadyCount; }

    // The first running battle of the scene's battle manager, in its order, or null.
    cBattleInterface* GetActiveBattle() const;
    // That battle only when it is the battle of the index (a second running battle is not looked at).
    cBattleInterface* GetActiveBattleWithIndex(int32_t index) const;

    int32_t GetKind() const { return mKind; }
    // The kind the last set-up of a boss stored.
    void SetKind(int32_t kind) { mKind = kind; }
    int32_t GetResetCount() const { return mResetCount; }
    int32_t GetExecuteCount() const { return mExecuteCount; }
    int32_t GetGameplayResetCount() const { return mGameplayResetCount; }
    int32_t GetLevelReadyCount() const { return mLevelReadyCount; }

private:
    int32_t mKind;
    int32_t mResetCount = 0;
    int32_t mExecuteCount = 0;
    int32_t mGameplayResetCount = 0;
    int32_t mLevelReadyCount = 0;
};

// The boss logics the NPC AI keeps, one per boss kind. Each listens to the AI events through the AI
// manager's list, where it stands after the NPC AI. Until the boss framework's logics replace them,
// each is a stand-in: it writes no command (a boss whose logic answers false gets no command that
// frame), runs the boss's mover and counts its resets.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/npcai/npclogic.h"
#include "source/common/ai/placeholdermanager.h"

struct tAITarget;
class cBattleInterface;
class cBossMover;
class cBossNode;

class cNPCAIBossLogic : public cPlaceholderManager, public cAILogic {
public:
    // The steering service: the flat unit direction toward the goal along the agent's path, with the
    // two obstacle avoidance weights. Until the boss framework's steering with its avoidance takes
    // over, it heads for the plan's current point (the goal itself without one).
    static COORD3 SteerTowards(const tAITarget& agent, const COORD3& goal, float avoidWeight, float separateWeight);

    cNPCAIBossLogic(cScene* scene, int32_t kind) : cPlaceholderManager(scene), cAILogic({scene, nullptr}), mKind(kind) {}

    // The boss framework's logic of the kind writes the boss's command here; the stand-in binds the
    // boss's mover and runs its step, and writes no command.
    bool Execute(cGameActor* actor, tActorCommand* command) override;

    // The boss of this frame and its mover (its state info's, where its logic runs); false, with
    // nothing bound, for an actor without a mover here.
    bool BindBoss(cGameActor* boss);
    void PostExecuteClearHit(cGameActor* boss, int32_t finalState);  // clears the boss's pending hit
    cGameActor* GetBoundBoss() const { return mBoss; }
    cBossMover* GetBoundMover() const { return mMover; }

    // ---- Movement orders: they only fill the bound mover, whose step of the frame acts on them ----
    // Headings towards an actor or a point are those of the horizontal offset from the boss. Without
    // speeds, the mover's current ones.
    virtual void MoveToFacingActor(const COORD3& destination, const cGameActor* actor, float moveSpeed,
                                   float turnSpeed);
    virtual void MoveToFacingActor(const COORD3& destination, const cGameActor* actor);
    virtual void MoveToFacingPoint(const COORD3& destination, const COORD3& point, float moveSpeed, float turnSpeed);
    virtual void MoveToFacingPoint(const COORD3& destination, const COORD3& point);
    virtual void SetMoveTarget(const COORD3& point, float heading, float moveSpeed, float turnSpeed);
    virtual void MoveTo(const COORD3& point, float heading);
    // The node's location and its yaw.
    virtual void MoveToNode(const cBossNode* node, float moveSpeed, float turnSpeed);
    virtual void MoveToNode(const cBossNode* node);
    // The boss's own position and heading.
    virtual void HoldPosition(float moveSpeed, float turnSpeed);
    virtual void HoldPosition();
    void Reset() override {
        ++mResetCount;
        mBoss = nullptr;
        mMover = nullptr;
    }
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
    cGameActor* mBoss = nullptr;
    cBossMover* mMover = nullptr;
    int32_t mResetCount = 0;
    int32_t mExecuteCount = 0;
    int32_t mGameplayResetCount = 0;
    int32_t mLevelReadyCount = 0;
};

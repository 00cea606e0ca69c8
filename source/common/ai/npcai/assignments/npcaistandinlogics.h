// The NPC logics of the NPC AI, one class per logic id. Those whose own behaviour is built elsewhere
// stand in here: each records how often it was asked and reset and, when a script gives it one,
// answers with a scripted goal, so that the logic pass around them can be driven and watched.
#pragma once

#include <cstdint>

#include "source/common/ai/npcai/npclogic.h"

class cScene;

class cNPCAIStandInLogic : public cAILogic {
public:
    cNPCAIStandInLogic(cScene* scene, int32_t id);

    bool Execute(cGameActor* actor, tActorCommand* command) override;
    void Reset() override { mResetStamp = ++sStamp; }

    // From now on Execute answers this, writing the goal into the command when it answers true.
    void Script(bool answer, int32_t goal) {
        mScripted = true;
        mScriptedAnswer = answer;
        mScriptedGoal = goal;
    }
    void ClearScript() { mScripted = false; }

    int32_t GetId() const { return mId; }
    int32_t GetExecuteCount() const { return mExecuteCount; }
    // When the logic was built and last reset, on one counter shared by all of them.
    uint32_t GetBuildStamp() const { return mBuildStamp; }
    uint32_t GetResetStamp() const { return mResetStamp; }
    static uint32_t NextStamp() { return ++sStamp; }

protected:
    // The logic's own answer while it has no script.
    virtual bool Step(cGameActor* actor, tActorCommand* command) {
        (void)actor;
        (void)command;
        return false;
    }

private:
    static inline uint32_t sStamp = 0;
    int32_t mId;
    bool mScripted = false;
    bool mScriptedAnswer = false;
    int32_t mScriptedGoal = 0;
    int32_t mExecuteCount = 0;
    const cGameActor* mLastActor = nullptr;
    uint32_t mBuildStamp = 0;
    uint32_t mResetStamp = 0;
};

// A player logic whose behaviour is built by a later change, and the base of the player logics and of the
// fall logic players and NPCs share: the recording stand-in, which also stamps its asks and its own
// per-frame update on the same counter.
class cPlayerAIStandInLogic : public cNPCAIStandInLogic {
public:
    cPlayerAIStandInLogic(cScene* scene, int32_t id) : cNPCAIStandInLogic(scene, id) {}

    bool Execute(cGameActor* actor, tActorCommand* command) override {
        mExecuteStamp = NextStamp();
        return cNPCAIStandInLogic::Execute(actor, command);
    }
    // The logic's own per-frame update (the automated players have one).
    virtual void UpdateSelf(float dt) {
        (void)dt;
        ++mUpdateCount;
        mUpdateStamp = NextStamp();
    }

    int32_t GetUpdateCount() const { return mUpdateCount; }
    uint32_t GetExecuteStamp() const { return mExecuteStamp; }

private:
    int32_t mUpdateCount = 0;
    uint32_t mExecuteStamp = 0;
    uint32_t mUpdateStamp = 0;
};

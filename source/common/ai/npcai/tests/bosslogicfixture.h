// What the boss-logic tests share: a probe over a boss logic that sets its clock and animation, the
// battle text parsed into the battle asset factory, actors placed and their main animation posed, and
// a boss put into a state and one state run.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "library/systemlib/common/timer.h"
#include "source/common/ai/battlemanager/battleinterface.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/animation/animstateworkspace.h"
#include "source/common/assets/assetfactory.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace bosslogictest {

// A boss logic whose clock and animation the test sets instead of the frame.
template <class tLogic>
class tBossLogicProbe : public tLogic {
public:
    using tLogic::tLogic;
    void SetClock(float now) { this->mClock = now; }
    void SetAnim(int32_t current, float normalizedTime = 0.0f) {
        this->mAnimState = this->mDesiredAnimState = current;
        this->mAnimNormalizedTime = normalizedTime;
    }
};

// A boss's character: the named item, a boss of the kind.
class cBossCharacter : public gametest::cNamed<cNPCItem> {
public:
    cBossCharacter(const char* name, int32_t kind) : cNamed(name) {
        mNPCType = NPC_TYPE_BOSS_RERODIPATH;
        mBossType = kind;
    }
};

// The battle running and ready, elapsed seconds in.
inline void RunBattle(cBattleInterface& battle, float elapsed) {
    battle.mState = cBattleInterface::STATE_RUNNING;
    battle.mReady = true;
    battle.mElapsed = elapsed;
}

// Every state definition of the kind named by its kind and state, as the definitions file would.
inline void NameStates(int32_t kind) {
    for (int32_t state = 0; state < NUM_BOSS_STATES; ++state) {
        BossStateDefTable[kind][state].mKind = kind;
        BossStateDefTable[kind][state].mState = state;
    }
}

// The character spawned as an NPC asking for the slot; null when the scene has no room.
inline cNPCActor* SpawnNPC(cScene& scene, cNPCItem& character, int32_t slot) {
    tSpawnNPCRequest request;
    request.mCharacter = &character;
    request.mRequestedSlot = slot;
    return scene.GetActorManager()->SpawnNPC(request);
}

// The battle file's text read as the named battle file.
inline bool Parse(cProtoAssetFactory& factory, const std::string& text, const char* fileName) {
    const char* cursor = text.c_str();
    return factory.ParseFile(text.c_str(), &cursor, nullptr, 0, fileName);
}

// The scene's clock at now, in whole ticks; the elapsed seconds it yields, for the logic's clock.
inline float SetSceneNow(cScene& scene, float now) {
    scene.SetClock(SecondsToTicks(now));
    scene.SetElapsedSeconds(TicksToSeconds(scene.GetClock()));
    return scene.GetElapsedSeconds();
}

inline void Place(cGameActor* actor, const COORD3& at, float heading = 0.0f) {
    actor->GetStatusInfo().mPosition = at;
    actor->SetPosition(at);
    actor->SetHeading(heading);
}

inline cAnimStateController* Main(cGameActor* actor) {
    return actor->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER);
}

inline void Anim(cGameActor* actor, int32_t state) {
    Main(actor)->mCurrentState = state;
    Main(actor)->mDesiredState = state;
}

// The animation current at a normalized time (1 for its end, 0 just begun).
inline void AnimAt(cGameActor* actor, int32_t state, float normalizedTime) {
    Anim(actor, state);
    cAnimStateWorkspace* workspace = Main(actor)->GetCurrentWorkspace();
    ASSERT_NE(workspace, nullptr);
    workspace->mTime = normalizedTime;
    workspace->mPreviousTime = normalizedTime;
}

inline cNPCAIBossStateInfo& Info(cNPCActor* boss) { return boss->GetNPCStatusInfo()->mBossStateInfo; }

// The boss in the state since enteredAt as of now; first says whether this is its first frame.
inline void Enter(cNPCActor* boss, int32_t state, float enteredAt, float now, bool first = false) {
    ApplyBossStateChange(boss, nullptr, state, enteredAt, false, now);
    Info(boss).mCurrentEnterTime = enteredAt;
    Info(boss).mStateChanged = first;
}

template <class tLogic>
int32_t Run(tLogic& logic, cNPCActor* boss, tActorCommand& command, int32_t state) {
    command.Reset();
    return logic.RunState(state, boss, &command);
}

}  // namespace bosslogictest

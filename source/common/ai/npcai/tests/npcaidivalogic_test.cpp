// The diva's and the mechanics' state steps on a bound boss: the choice by scores (skipped on the
// frame a state is entered), the animations of each state and the shared react-to-hit step.
#include "source/common/ai/npcai/assignments/npcaidivalogic.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using gametest::cGameWorld;
using gametest::cNamed;

constexpr int32_t IDLE = cNPCAIBossLogic::STATE_IDLE;
constexpr int32_t DEAD = cNPCAIBossLogic::STATE_DEAD;
constexpr int32_t HIT = cNPCAIBossLogic::STATE_REACT_TO_HIT;
constexpr int32_t TALK = cNPCAIBossLogic::STATE_INTERACTION;

// A boss of the kind bound to its logic by one frame in a running, ready battle.
template <class tLogic>
class BoundBoss {
public:
    // Builds the world, a running battle and the boss in the order they depend on each other, then
    // runs one frame so that Step can call the logic on a boss it already knows.
    explicit BoundBoss(int32_t kind) : mLogic(&mWorld.Scene()) {
        cScene& scene = mWorld.Scene();
        cBattleInterface* battle = scene.GetAIManager()->GetBattleManager()->GetBattle(4);
        // The battle is put straight into its running state and marked loaded and ready, so no
        // battle data file is read here.
        battle->mState = cBattleInterface::STATE_RUNNING;
        battle->mDataLoaded = battle->mReady = true;
        // The type and kind are filled in before the spawn, since the request carries just a
        // pointer to this character.
        mCharacter.mNPCType = cNPCItem::NPC_TYPE_BOSS_RERODIPATH;
        mCharacter.mBossType = kind;
        tSpawnNPCRequest request;
        request.mCharacter = &mCharacter;
        request.mRequestedSlot = 0;
        mBoss = scene.GetActorManager()->SpawnNPC(request);
        mWorld.ActivePlayer(0)->SetAnimFrame(COORD3(3.0f, 0.0f, 0.0f), 0.0f);
        mLogic.SetKind(kind);
        scene.SetClock(SecondsToTicks(5.0f));
        // Derived back from the tick clock instead of written as 5, so both clocks agree even if
        // the conversion to ticks rounds.
        scene.SetElapsedSeconds(TicksToSeconds(scene.GetClock()));
        tActorCommand command;
        // The command of this binding frame is dropped; the tests read mCommand, which Step fills.
        mLogic.Execute(mBoss, &command);
    }
    cNPCAIBossStateInfo& Info() { return mBoss->GetNPCStatusInfo()->mBossStateInfo; }
    // The step of the state with the status and the entered flag as given.
    int32_t Step(int32_t state, bool entered, bool dead, bool pendingHit) {
        // The change is applied first and the entered flag written after it, so the value the case
        // asks for stands whatever the change left there.
        ApplyBossStateChange(mBoss, nullptr, state, 0.0f, false, 5.0f);
        Info().mStateChanged = entered;
        mBoss->GetStatusInfo().mDead = dead;
        mBoss->GetStatusInfo().mPendingHit = pendingHit;
        // Cleared before each run, so a step that asks for nothing leaves GOAL_NONE and not the
        // previous case's animation.
        mCommand.Reset();
        return mLogic.RunState(state, mBoss, &mCommand);
    }

    cNamed<cNPCItem> mCharacter{"SampleBoss"};
    // Must stay declared before mLogic, whose initializer takes this world's scene, and after
    // mCharacter, which then outlives the world holding the boss spawned from it.
    cGameWorld mWorld;
    tLogic mLogic;
    cNPCActor* mBoss = nullptr;
    tActorCommand mCommand;
};

}  // namespace

TEST(DivaLogic, ChoosesByScoresAndPlaysEachStatesAnimation) {
    BoundBoss<cNPCAIDivaLogic> diva(cNPCAIDivaLogic::KIND);
    ASSERT_NE(diva.mBoss, nullptr);
    // The cast holds because the block is asked for by the diva's own kind. The pointer reaches
    // the boss's live record, so flags written here are what the next step reads.
    auto* record = static_cast<cNPCAIDivaStateData*>(diva.Info().GetKindBlock(cNPCAIDivaLogic::KIND));
    ASSERT_NE(record, nullptr);
    // Marks a row where the step must issue no command at all.
    constexpr int32_t NONE = -1;
    struct tCase {
        const char* mName;
        int32_t mState;
        bool mEntered, mDead, mPendingHit;
        // The order must match the record's flag indices, since the loop copies them by position.
        bool mFlags[4];  // request, gesture, second interaction, alternative idle
        int32_t mNext, mAnim;
        bool mForce;
    };
    // A short flag list leaves the rest false: {true} is a request alone, {false, true} a gesture
    // alone. In the ReactToHit rows, the entered frame stays in HIT with 286 forced, while the
    // same state with the flag off returns IDLE and issues nothing.
    const tCase cases[] = {
        {"dead with a pending hit: Dead beats ReactToHit", IDLE, false, true, true, {}, DEAD, NONE, false},
        {"in Interaction a hit does not interrupt", TALK, false, false, true, {true}, TALK, 113, false},
        {"a fresh request loses to a hit", IDLE, false, false, true, {true}, HIT, NONE, false},
        {"a fresh request without a gesture", IDLE, false, false, false, {true}, TALK, NONE, false},
        {"a request during a gesture keeps Idle, at attention", IDLE, false, false, false, {true, true}, IDLE, 111,
         false},
        {"the gesture", IDLE, false, false, false, {false, true}, IDLE, 107, false},
        {"the second interaction", IDLE, false, false, false, {false, false, true}, IDLE, 111, false},
        {"the alternative idle", IDLE, false, false, false, {false, false, false, true}, IDLE, 108, false},
        {"the plain pose", IDLE, false, false, false, {}, IDLE, 109, false},
        {"entered Idle with a hit: no choice on that frame", IDLE, true, false, true, {}, IDLE, 109, false},
        {"ReactToHit entered: the reaction once", HIT, true, false, false, {}, HIT, 286, true},
        {"ReactToHit a run later: back to Idle", HIT, false, false, false, {}, IDLE, NONE, false},
        {"Dead entered: the direct request", DEAD, true, true, false, {}, DEAD, 78, true},
        {"Dead later", DEAD, false, true, false, {}, DEAD, 78, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        // All four flags are rewritten for each row because the record is shared by the rows and a
        // step may clear some of them.
        for (int32_t i = 0; i < 4; ++i) record->mFlags[i] = c.mFlags[i];
        EXPECT_EQ(diva.Step(c.mState, c.mEntered, c.mDead, c.mPendingHit), c.mNext);
        if (c.mAnim == NONE) {
            EXPECT_EQ(diva.mCommand.mType, GOAL_NONE);
            continue;
        }
        EXPECT_EQ(diva.mCommand.mBoss.mState, c.mAnim);
        EXPECT_EQ(diva.mCommand.mBoss.mForce, c.mForce);
    }
    // The interaction takes the request; attention and the plain pose drop the gesture.
    record->mFlags[cNPCAIDivaLogic::INTERACTION_REQUEST] = true;
    // Entered is true, so this is the first frame of the interaction, the one expected to use up
    // the request.
    diva.Step(TALK, true, false, false);
    EXPECT_FALSE(record->mFlags[cNPCAIDivaLogic::INTERACTION_REQUEST]);
    record->mFlags[cNPCAIDivaLogic::GESTURE] = true;
    record->mFlags[cNPCAIDivaLogic::SECOND_INTERACTION] = true;
    // The gesture and the second interaction are both set while the request is already cleared, so
    // the gesture must give way to the second interaction.
    diva.Step(IDLE, true, false, false);
    EXPECT_FALSE(record->mFlags[cNPCAIDivaLogic::GESTURE]);
    EXPECT_EQ(diva.mLogic.GetInteractionLevel(diva.mBoss), 0);
    // No hit is pending here: entering the state is enough to issue the reaction. Step has reset
    // the command, so both flags checked next come from this run.
    diva.Step(HIT, true, false, false);
    EXPECT_EQ(diva.mCommand.mBoss.mNetworkSync && diva.mCommand.mBoss.mDefaultForce, true);
}

// Runs one table for both kinds, each on a new world and boss, so nothing carries over from the
// first kind to the second.
TEST(MechanicLogic, DeathOutranksTheHitAndTheHitStepAsksOnce) {
    for (int32_t kind : {cNPCAIMechanicLogic::KIND_A, cNPCAIMechanicLogic::KIND_B}) {
        SCOPED_TRACE(kind);
        BoundBoss<cNPCAIMechanicLogic> mechanic(kind);
        // A failure here leaves the whole test, so the second kind would not run either.
        ASSERT_NE(mechanic.mBoss, nullptr);
        constexpr int32_t NONE = -1;
        struct tCase {
            const char* mName;
            int32_t mState;
            bool mEntered, mDead, mPendingHit;
            int32_t mNext, mAnim;
            bool mForce;
        };
        // Compare the first and last rows: with death and a hit together, IDLE moves to DEAD
        // without a command, while DEAD stays and asks for 78 unforced. The force flag is expected
        // just on the first run of the hit and dead steps.
        const tCase cases[] = {
            {"a hit and death in one frame", IDLE, false, true, true, DEAD, NONE, false},
            {"a hit", IDLE, false, false, true, HIT, NONE, false},
            {"idle", IDLE, false, false, false, IDLE, 62, false},
            {"the hit step's first run", HIT, true, false, false, HIT, 286, true},
            {"the hit step a run later", HIT, false, false, false, IDLE, NONE, false},
            {"dead, first run", DEAD, true, true, false, DEAD, 78, true},
            {"dead never reacts to hits", DEAD, false, true, true, DEAD, 78, false},
        };
        for (const tCase& c : cases) {
            SCOPED_TRACE(c.mName);
            EXPECT_EQ(mechanic.Step(c.mState, c.mEntered, c.mDead, c.mPendingHit), c.mNext);
            if (c.mAnim == NONE) {
                EXPECT_EQ(mechanic.mCommand.mType, GOAL_NONE);
                continue;
            }
            EXPECT_EQ(mechanic.mCommand.mBoss.mState, c.mAnim);
            EXPECT_EQ(mechanic.mCommand.mBoss.mForce, c.mForce);
        }
    }
}

// The tundra battle: the missions hear how it ended, tamed it is won whatever the tiger's health, the
// meat is laid out once and not after a resume, and the survivor is spared while his health is low.
#include "source/common/ai/battlemanager/battletundra.h"

#include <gtest/gtest.h>

#include "source/common/ai/battlemanager/tests/battlecharacters.h"

#include <cstring>

#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/tests/factoryscope.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using battletest::cCharacter;

class BattleTundraTest : public testing::Test {
protected:
    cMissionManager& Missions() { return *mWorld.Scene().GetAIManager()->GetMissionManager(); }
    testsupport::tGameObjectFactoryScope mFactory;
    gametest::cGameWorld mWorld;
    cBattleTundra mBattle{tBattleRecord{&mWorld.Scene(), "Tundra", cBattleTundra::INDEX, 42}};
};

TEST_F(BattleTundraTest, TheMissionsHearWhetherTheTigerWasTamed) {
    struct tCase {
        bool mTamed;
        const char* mEvent;
        int32_t mOutcome;
    };
    const tCase cases[] = {{true, "TundraLived", cBattleInterface::OUTCOME_WON},
                           {false, "TundraDead", cBattleInterface::OUTCOME_UNDECIDED}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mEvent);
        mBattle.mTamed = c.mTamed;
        // No tiger registered: only taming decides; the base rule waits for a registered boss.
        if (c.mTamed) EXPECT_EQ(mBattle.GetPlayersOutcome(), c.mOutcome);
        const int32_t before = Missions().GetMissionEventCount();
        mBattle.OnEnd();
        EXPECT_EQ(Missions().GetMissionEventCount(), before + 1);
        EXPECT_EQ(Missions().GetLastMissionEventHash(), HashName(c.mEvent));
    }
    EXPECT_FALSE(mBattle.IsEnding());
    EXPECT_FLOAT_EQ(mBattle.GetEndTimeScale(), 1.0f);
}

TEST_F(BattleTundraTest, TheMeatIsLaidOutOnceAndNotAfterAResume) {
    EXPECT_TRUE(mBattle.WantsMeat());
    mBattle.mMeatId = 7;
    EXPECT_FALSE(mBattle.WantsMeat()) << "made already";
    mBattle.Reset();
    EXPECT_EQ(mBattle.mMeatId, -1);
    mBattle.PrepareData();  // what a resume runs
    EXPECT_TRUE(mBattle.mResumed);
    EXPECT_FALSE(mBattle.WantsMeat()) << "resumed";
    mBattle.OnSuspend();
    EXPECT_TRUE(mBattle.WantsMeat());
    mBattle.UnloadBattleData();
}

TEST_F(BattleTundraTest, TheSurvivorIsSparedWhileHisHealthIsLow) {
    cCharacter otto{"srv_otto"};
    cCharacter other{"srv_other"};
    cNPCActor* survivor = battletest::SpawnNPC(mWorld, otto, 2, 2);
    cNPCActor* stranger = battletest::SpawnNPC(mWorld, other, 3, 2);
    ASSERT_NE(survivor, nullptr);
    ASSERT_NE(stranger, nullptr);
    struct tCase {
        const char* mWhat;
        cNPCActor* mVictim;
        float mHealth;
        int32_t mControlState;
        float mExpected;
    };
    const tCase cases[] = {
        {"at 100", survivor, 100.0f, 2, 0.0f},
        {"below", survivor, 30.0f, 2, 0.0f},
        {"above", survivor, 150.0f, 2, 25.0f},
        {"not under AI control", survivor, 30.0f, 0, 25.0f},
        {"another NPC", stranger, 30.0f, 2, 25.0f},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        c.mVictim->mControlState = c.mControlState;
        c.mVictim->GetStatusInfo().SetHealth(c.mHealth);
        tHitInfo hit;
        hit.mVictim = c.mVictim;
        hit.mDamage = 25.0f;
        mBattle.OnHit(hit);
        EXPECT_FLOAT_EQ(hit.mDamage, c.mExpected);
    }
}

}  // namespace

// The Bastien battle hands the chef his kitchen on the host: the grapple food down to the throwing pan
// in that order, then the pan, each as an attach of the prop to him.
#include "source/common/ai/battlemanager/battlebastien.h"

#include <gtest/gtest.h>

#include "source/common/camera/cameradirector.h"

#include "source/common/ai/battlemanager/tests/battlecharacters.h"

#include <cstring>
#include <vector>

#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/npcai/bossstates/bosskindblocks.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/ai/tests/factoryscope.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

std::vector<const cDynamicProp*>& Attached() {
    static std::vector<const cDynamicProp*> attached;
    return attached;
}
void Record(cScene*, const cBroadcastEvent& event) {
    if (const auto* attach = dynamic_cast<const cPlayerAttachToObjectDataBroadcastEvent*>(&event))
        Attached().push_back(attach->mProp);
}

TEST(BattleBastienTest, TheChefIsHandedHisKitchenFromTheGrappleFoodDownToThePan) {
    testsupport::tGameObjectFactoryScope factory;
    gametest::cGameWorld world;
    battletest::cCharacter definition("boss_chef", 0);
    ASSERT_NE(battletest::SpawnNPC(world, definition, 2, 2), nullptr);
    cDynamicProp* props[cBattleBastien::NUM_PROPS] = {};
    for (int32_t i = 0; i < cBattleBastien::NUM_PROPS; ++i) props[i] = world.MakeProp(cBattleBastien::PROP_NAMES[i]);
    cBattleBastien battle(tBattleRecord{&world.Scene(), "Bastien", cBattleBastien::INDEX, 28});
    battle.RegisterBosses();
    EXPECT_TRUE(battle.UsesGrappleMeter());
    Attached().clear();
    world.Broadcasts().SetSendObserver(Record);
    battle.OnReadyHost();
    world.Broadcasts().SetSendObserver(nullptr);
    const std::vector<const cDynamicProp*> expected = {props[6], props[5], props[4], props[3],
                                                       props[2], props[1], props[0]};
    EXPECT_EQ(Attached(), expected);
    battle.OnReady();
    EXPECT_EQ(props[cBattleBastien::THROWING_PAN_PROP]->mThrowKind, 22);
    EXPECT_EQ(props[cBattleBastien::THROWING_PAN_PROP]->mThrowValueB, 10);
}

// The chef's fall counts as beaten only while he holds nobody; the framing is his own.
TEST(BattleBastienTest, TheChefIsBeatenOnlyWhenHeHoldsNobody) {
    testsupport::tGameObjectFactoryScope factory;
    gametest::cGameWorld world;
    battletest::cCharacter definition("boss_chef", 0);
    cNPCActor* chef = battletest::SpawnNPC(world, definition, 2, 2);
    ASSERT_NE(chef, nullptr);
    cBattleBastien battle(tBattleRecord{&world.Scene(), "Bastien", cBattleBastien::INDEX, 28});
    battle.RegisterBosses();
    battle.OnStart();
    const tAIWord word = reinterpret_cast<tAIWord>(static_cast<cGameActor*>(chef));
    battle.OnBossGrappleStart(0, word);
    chef->GetStatusInfo().SetHealth(0.0f);
    battle.UpdateBattle(0.0f);
    EXPECT_FALSE(battle.mBeaten) << "he holds a player";
    battle.OnBossGrappleEnd(0, word, 3);
    battle.UpdateBattle(0.0f);
    EXPECT_TRUE(battle.mBeaten);
    tBattleCameraParams framing;
    battle.GetBattleCameraSettings(&framing);
    EXPECT_NEAR(framing.mYawOffset, 1.308997f, 1e-5f);
    EXPECT_NEAR(framing.mPitch, -0.872665f, 1e-5f);
    EXPECT_FLOAT_EQ(framing.mDistance, 3.0f);
    EXPECT_FLOAT_EQ(framing.mTargetOffsets[1].y, 1.3f);
    EXPECT_FLOAT_EQ(framing.mEyeOffsets[0].y, 2.5f);
}

// The chef's blockable blows: none on the victim he holds, grapple blows in the grapple's middle stages,
// plain ones otherwise, each counted. Blows on him do nothing while he blocks or winds up a throw, for
// the types his guard takes; other types, and every blow in other states, land.
TEST(BattleBastienTest, TheChefsBlowsAndHisGuardReshapeHits) {
    testsupport::tGameObjectFactoryScope factory;
    gametest::cGameWorld world;
    battletest::cCharacter definition("boss_chef", 0);
    cNPCActor* chef = battletest::SpawnNPC(world, definition, 2, 2);
    ASSERT_NE(chef, nullptr);
    cBattleBastien battle(tBattleRecord{&world.Scene(), "Bastien", cBattleBastien::INDEX, 28});
    battle.RegisterBosses();
    cNPCAIBastienStateData* block = battle.ChefBlock();
    ASSERT_NE(block, nullptr);
    gametest::cTestActor victim(world);
    struct tBlow {
        const char* mWhat;
        int32_t mType;
        int32_t mStage;
        bool mHeld;
        int32_t mType2;  // after the battle
        bool mIgnored;
        int32_t mCount;  // the chef's blows counted so far
    };
    const tBlow blows[] = {
        {"stage 0", 3, 0, false, 7, false, 1},      {"stage 2", 3, 2, false, 5, false, 2},
        {"stage 3", 3, 3, false, 5, false, 3},      {"stage 4", 3, 4, false, 7, false, 4},
        {"a held victim", 3, 2, true, 3, true, 4},  {"another type", 2, 2, false, 2, false, 4},
    };
    for (const tBlow& b : blows) {
        SCOPED_TRACE(b.mWhat);
        block->mGrapplePhase = b.mStage;
        victim.GetStatusInfo().mButtonMinigame.mBossGame = b.mHeld;
        tHitInfo hit;
        hit.mAttacker = chef;
        hit.mVictim = &victim;
        hit.mAttackType = b.mType;
        hit.mCausesReaction = true;
        battle.OnHit(hit);
        EXPECT_EQ(hit.mAttackType, b.mType2);
        EXPECT_EQ(hit.mIgnored, b.mIgnored);
        EXPECT_EQ(block->mHitCount, b.mCount);
    }
    struct tGuard {
        int32_t mChefState;
        int32_t mType;
        bool mCleared;
    };
    const tGuard guards[] = {
        {3, 3, true},  {3, 4, true},   {12, 14, true}, {12, 15, true}, {3, 16, true},
        {3, 2, false}, {10, 3, false}, {9, 4, false},
    };
    for (const tGuard& g : guards) {
        SCOPED_TRACE(testing::Message() << "state " << g.mChefState << " type " << g.mType);
        chef->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER)->mCurrentState = g.mChefState;
        tHitInfo hit;
        hit.mAttacker = &victim;
        hit.mVictim = chef;
        hit.mAttackType = g.mType;
        hit.mDamage = 30.0f;
        hit.mCausesReaction = true;
        battle.OnHit(hit);
        EXPECT_FLOAT_EQ(hit.mDamage, g.mCleared ? 0.0f : 30.0f);
        EXPECT_EQ(hit.mCausesReaction, !g.mCleared);
    }
}

// Off guard the chef clears blows only while his guard count is below its limit; his block and wind-up
// clear them without counting, and blows his guard cannot take are never counted.
TEST(BattleBastienTest, OffGuardBlowsAreClearedUntilTheGuardCountReachesItsLimit) {
    testsupport::tGameObjectFactoryScope factory;
    gametest::cGameWorld world;
    battletest::cCharacter definition("boss_chef", 0);
    cNPCActor* chef = battletest::SpawnNPC(world, definition, 2, 2);
    ASSERT_NE(chef, nullptr);
    cBattleBastien battle(tBattleRecord{&world.Scene(), "Bastien", cBattleBastien::INDEX, 28});
    battle.RegisterBosses();
    cNPCAIBastienStateData* block = battle.ChefBlock();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->mGuardLimit, 0) << "untuned, every off-guard blow lands";
    gametest::cTestActor attacker(world);
    struct tBlow {
        const char* mWhat;
        int32_t mLimit;
        int32_t mChefState;
        int32_t mType;
        bool mCleared;
        int32_t mCount;  // after the blow
    };
    const tBlow blows[] = {
        {"no limit", 0, 10, 3, false, 0},      {"first of two", 2, 10, 3, true, 1},
        {"while blocking", 2, 3, 4, true, 1},  {"not a guarded type", 2, 10, 2, false, 1},
        {"second of two", 2, 9, 16, true, 2},  {"limit reached", 2, 10, 3, false, 2},
        {"still reached", 2, 10, 14, false, 2}, {"limit raised", 3, 10, 15, true, 3},
    };
    for (const tBlow& b : blows) {
        SCOPED_TRACE(b.mWhat);
        block->mGuardLimit = b.mLimit;
        chef->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER)->mCurrentState = b.mChefState;
        tHitInfo hit;
        hit.mAttacker = &attacker;
        hit.mVictim = chef;
        hit.mAttackType = b.mType;
        hit.mDamage = 30.0f;
        hit.mCausesReaction = true;
        battle.OnHit(hit);
        EXPECT_FLOAT_EQ(hit.mDamage, b.mCleared ? 0.0f : 30.0f);
        EXPECT_EQ(hit.mCausesReaction, !b.mCleared);
        EXPECT_EQ(block->mGuardCount, b.mCount);
    }
}

// The spark of a guarded grab blow leaves along six tenths of the chef's facing and a sideways share.
TEST(BattleBastienTest, TheGuardSparkLeavesForwardAndToTheSide) {
    const COORD3 north = cBattleBastien::SparkDirection(0.0f, 0.2f);
    EXPECT_NEAR(north.x, 0.2f, 1e-5f);
    EXPECT_NEAR(north.z, 0.6f, 1e-5f);
    const COORD3 east = cBattleBastien::SparkDirection(1.5707964f, -0.15f);
    EXPECT_NEAR(east.x, 0.6f, 1e-5f);
    EXPECT_NEAR(east.z, 0.15f, 1e-5f);
    EXPECT_FLOAT_EQ(north.y, 0.0f);
}

}  // namespace

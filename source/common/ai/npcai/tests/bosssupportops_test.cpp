// The small operations the other boss logics share, on a boss bound to its logic in its running
// battle: the capped damage total, the melee reach's draw, the hangman's clearout test, the twins' slot
// table and painting throw, the magicians' target zones, the dead score, the militia's dropped rifle,
// the deviant's ranges, the time in a state, the down test and the protester's battle area.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/battlemanager/battleutil.h"
#include "source/common/ai/npcai/assignments/npcaideviantlogic.h"
#include "source/common/ai/npcai/assignments/npcaihangmanlogic.h"
#include "source/common/ai/npcai/assignments/npcaimagicianlogic.h"
#include "source/common/ai/npcai/assignments/npcaimilitialogic.h"
#include "source/common/ai/npcai/assignments/npcaipostmanlogic.h"
#include "source/common/ai/npcai/assignments/npcaitwinsduallogic.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/assets/levelobjects.h"
#include "source/common/assets/tests/testfamily.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

constexpr float NOW = 50.0f;

bool Parse(cProtoAssetFactory& factory, const std::string& text) {
    const char* cursor = text.c_str();
    return factory.ParseFile(text.c_str(), &cursor, nullptr, 0, "battle.txt");
}

// A boss of the logic's kind at the origin facing +z, bound by one frame in its running battle, whose
// nodes the test may give.
template <class tLogic>
class cBoundBoss {
public:
    cBoundBoss(int32_t kind, int32_t battleIndex, const std::string& nodes = "") : mLogic(&mWorld.Scene()) {
        cScene& scene = mWorld.Scene();
        mBattle = scene.GetAIManager()->GetBattleManager()->GetBattle(battleIndex);
        if (!nodes.empty()) {
            EXPECT_TRUE(Parse(*scene.GetBattleAssetManager(), nodes));
            mBattle->LoadBattleData("data/datafile/battles/absent.txt");
        }
        mBattle->mState = cBattleInterface::STATE_RUNNING;
        mBattle->mDataLoaded = mBattle->mReady = true;
        mCharacter.mNPCType = cNPCItem::NPC_TYPE_BOSS_RERODIPATH;
        mCharacter.mBossType = kind;
        tSpawnNPCRequest request;
        request.mCharacter = &mCharacter;
        request.mRequestedSlot = 0;
        mBoss = scene.GetActorManager()->SpawnNPC(request);
        Place(mBoss, COORD3(0.0f, 0.0f, 0.0f));
        Place(mWorld.ActivePlayer(0), COORD3(0.0f, 0.0f, 3.0f));
        mLogic.SetKind(kind);
        scene.SetClock(SecondsToTicks(NOW));
        scene.SetElapsedSeconds(TicksToSeconds(scene.GetClock()));
        tActorCommand command;
        mLogic.Execute(mBoss, &command);
    }
    ~cBoundBoss() {
        mBattle->mState = cBattleInterface::STATE_IDLE;
        mBattle->UnloadBattleData();
    }
    static void Place(cGameActor* actor, const COORD3& at) {
        actor->GetStatusInfo().mPosition = at;
        actor->SetPosition(at);
        actor->SetHeading(0.0f);
    }
    cNPCAIBossStateInfo& Info() { return mBoss->GetNPCStatusInfo()->mBossStateInfo; }
    template <class tBlock>
    tBlock* Block(int32_t kind) {
        return static_cast<tBlock*>(Info().GetKindBlock(kind));
    }
    // Hits on the boss by the player, a second ago, from that far.
    void Hits(int32_t count, float distance, float damage) {
        tBossTargetCandidate* candidate = Info().FindCandidate(mWorld.ActivePlayer(0));
        ASSERT_NE(candidate, nullptr);
        for (int32_t i = 0; i < count; ++i) candidate->mFirstList.Add(NOW - 1.0f, damage, 1, distance);
    }

    testfamily::cFamilyFixture mFamily;
    gametest::cNamed<cNPCItem> mCharacter{"SampleBoss"};
    gametest::cGameWorld mWorld;
    tLogic mLogic;
    cBattleInterface* mBattle = nullptr;
    cNPCActor* mBoss = nullptr;
};

}  // namespace

TEST(BossSupportOperations, TheCappedTotalAddsTheRemainderAtItsCapAndAllWithoutOne) {
    struct tCase {
        float mCap, mTotal, mAmount, mAdded;
    } const cases[] = {
        {-1.0f, 1000.0f, 250.0f, 250.0f},  // no cap: everything
        {100.0f, 80.0f, 50.0f, 20.0f},     // passes the cap: the remainder
        {100.0f, 100.0f, 5.0f, 0.0f},      // at the cap: nothing
        {100.0f, 10.0f, 5.0f, 5.0f},
    };
    for (const tCase& c : cases) {
        tCappedAccumulator total;
        total.mCap = c.mCap;
        total.mTotal = c.mTotal;
        EXPECT_FLOAT_EQ(total.Add(c.mAmount), c.mAdded) << c.mCap << " " << c.mTotal;
        EXPECT_FLOAT_EQ(total.mLast, c.mAdded);
        EXPECT_FLOAT_EQ(total.mTotal, c.mTotal + c.mAdded);
    }
}

TEST(BossSupportOperations, TheHangmansMeleeReachClearoutTestAndStamps) {
    const tHangmanBossTuning saved = gHangmanBossTuning;
    cBoundBoss<cNPCAIHangmanLogic> hangman(cNPCAIHangmanLogic::KIND, cBattleManager::BATTLE_HANGMAN);
    ASSERT_NE(hangman.mBoss, nullptr);
    ASSERT_NE(hangman.mLogic.GetStateInfo(), nullptr);
    gHangmanBossTuning.mMeleeClosePercentage = 1.0f;
    for (int32_t i = 0; i < 20; ++i) EXPECT_FLOAT_EQ(hangman.mLogic.ChooseMeleeRange(), 1.5f);
    gHangmanBossTuning.mMeleeClosePercentage = 0.0f;
    EXPECT_FLOAT_EQ(hangman.mLogic.ChooseMeleeRange(), 2.25f) << "no vehicle and a draw never below 0";
    // Two hits from within reach are not enough; the third is; a hit from beyond it does not count.
    hangman.Hits(2, 1.0f, 10.0f);
    hangman.Hits(1, 5.0f, 10.0f);
    EXPECT_FALSE(hangman.mLogic.IsClearoutNeeded());
    hangman.Hits(1, 2.0f, 10.0f);
    EXPECT_TRUE(hangman.mLogic.IsClearoutNeeded());
    // Damage from within reach that reaches the sum is enough as well.
    tTimedEntryList& hits = hangman.Info().FindCandidate(hangman.mWorld.ActivePlayer(0))->mFirstList;
    for (tTimedEntryList::tEntry& entry : hits.mEntries) tTimedEntryList::InitEntry(entry);
    hits.Init();
    hangman.Hits(1, 1.0f, 499.0f);
    EXPECT_FALSE(hangman.mLogic.IsClearoutNeeded());
    hangman.Hits(1, 1.0f, 1.0f);
    EXPECT_TRUE(hangman.mLogic.IsClearoutNeeded());
    EXPECT_FLOAT_EQ(hangman.mLogic.TimeSinceStamp(-0.5f), 1e20f);
    EXPECT_FLOAT_EQ(hangman.mLogic.TimeSinceStamp(NOW - 2.0f), 2.0f);
    // The damage total takes every hit while it has no cap.
    EXPECT_FLOAT_EQ(hangman.mLogic.AddCapped(30.0f), 30.0f);
    EXPECT_FLOAT_EQ(hangman.Block<cNPCAIHangmanStateData>(5)->mDamageTaken.mTotal, 30.0f);
    gHangmanBossTuning = saved;
}

TEST(BossSupportOperations, TheTwinsSlotTableAnswersNoneOutsideItAndWithoutAStamp) {
    cBoundBoss<cNPCAITwinsDualLogic> twin(cNPCAITwinsDualLogic::KIND_FIRST, 20);
    auto* block = twin.Block<cNPCAITwinsStateData>(cNPCAITwinsDualLogic::KIND_FIRST);
    ASSERT_NE(block, nullptr);
    cGameActor* player = twin.mWorld.ActivePlayer(0);
    block->mTimedSlots[0].mActor = tActorHandle::Of(player);
    block->mTimedSlots[0].mTime = NOW - 3.0f;
    block->mTimedSlots[1].mActor = tActorHandle::Of(player);  // no stamp
    struct tCase {
        int32_t mIndex;
        bool mFound;
        float mSeconds;
    } const cases[] = {{0, true, 3.0f}, {1, false, 1e20f}, {-1, false, 1e20f}, {2, false, 1e20f}};
    for (const tCase& c : cases) {
        float seconds = 0.0f;
        EXPECT_EQ(twin.mLogic.GetTimedSlot(c.mIndex, &seconds), c.mFound ? player : nullptr) << c.mIndex;
        EXPECT_FLOAT_EQ(seconds, c.mSeconds) << c.mIndex;
    }
    block->mPaintingThrow.mIndex = 1;
    block->mPaintingThrow.mPoints[0] = COORD3(1.0f, 2.0f, 3.0f);
    twin.mLogic.ResetPaintingSlot();
    EXPECT_EQ(block->mPaintingThrow.mIndex, -1);
    EXPECT_FALSE(block->mPaintingThrow.mHeldObject.IsSet());
    EXPECT_FLOAT_EQ(block->mPaintingThrow.mPoints[0].x, 1e20f);
}

// The arena is the square (-10..10, -10..10) of the chaser's type-4 nodes; the circles stand where the
// tuning puts them in the battle's frame (at the origin here).
TEST(BossSupportOperations, TheMagiciansCirclesWinOverTheirArenaAndAZoneChangeIsStamped) {
    const tMagicianZoneBossTuning saved = gMagicianZoneBossTuning;
    gMagicianZoneBossTuning.mZone1Center = COORD3(0.0f, 0.0f, 0.0f);
    gMagicianZoneBossTuning.mZone1Radius = 2.0f;
    gMagicianZoneBossTuning.mZone1aCenter = COORD3(30.0f, 0.0f, 0.0f);
    gMagicianZoneBossTuning.mZone1aRadius = 3.0f;
    cBoundBoss<cNPCAIMagicianLogic> magician(cNPCAIMagicianLogic::KIND_CHASER, cNPCAIMagicianLogic::BATTLE_MAGICIANS,
                                             R"(
        cBossNode A0 { Boss = "boss_magician2" Type = 4 Location = "-10,0,-10" }
        cBossNode A1 { Boss = "boss_magician2" Type = 4 Location = "10,0,-10" }
        cBossNode A2 { Boss = "boss_magician2" Type = 4 Location = "10,0,10" }
        cBossNode A3 { Boss = "boss_magician2" Type = 4 Location = "-10,0,10" }
    )");
    cGameActor* player = magician.mWorld.ActivePlayer(0);
    struct tCase {
        COORD3 mAt;
        int32_t mZone;
    } const cases[] = {
        {{1.0f, 0.0f, 0.0f}, 0},     // the first circle, inside the arena too
        {{31.0f, 0.0f, 1.0f}, 0},    // the second circle, outside the arena
        {{5.0f, 0.0f, 5.0f}, 1},     // the arena only
        {{15.0f, 0.0f, 15.0f}, -1},  // neither
    };
    for (const tCase& c : cases) {
        cBoundBoss<cNPCAIMagicianLogic>::Place(player, c.mAt);
        EXPECT_EQ(magician.mLogic.ClassifyTargetZone(player), c.mZone) << c.mAt.x << "," << c.mAt.z;
    }
    EXPECT_EQ(magician.mLogic.ClassifyTargetZone(nullptr), -1);
    cNPCAIMagicianLogic::sZoneRecord = tMagicianZoneRecord();
    cBoundBoss<cNPCAIMagicianLogic>::Place(player, COORD3(5.0f, 0.0f, 5.0f));
    magician.mLogic.UpdateTargetZone(player);
    EXPECT_EQ(cNPCAIMagicianLogic::sZoneRecord.mClass, 1);
    EXPECT_FLOAT_EQ(cNPCAIMagicianLogic::sZoneRecord.mTime, NOW);
    EXPECT_FLOAT_EQ(cNPCAIMagicianLogic::sZoneRecord.mPosition.x, 5.0f);
    // Only the battle of the magicians takes their boss-on-boss hits.
    EXPECT_EQ(magician.mLogic.ForwardToBattle(0, 0, 0, 0, 0, 0), 1);
    magician.mBattle->mState = cBattleInterface::STATE_IDLE;
    EXPECT_EQ(magician.mLogic.ForwardToBattle(0, 0, 0, 0, 0, 0), 0);
    gMagicianZoneBossTuning = saved;
}

TEST(BossSupportOperations, AnArenaOfNoNodesHoldsNobody) {
    const tMagicianZoneBossTuning saved = gMagicianZoneBossTuning;
    gMagicianZoneBossTuning.mZone1Radius = gMagicianZoneBossTuning.mZone1aRadius = 0.0f;
    cBoundBoss<cNPCAIMagicianLogic> magician(cNPCAIMagicianLogic::KIND_BOMBER, cNPCAIMagicianLogic::BATTLE_MAGICIANS);
    EXPECT_EQ(magician.mLogic.ClassifyTargetZone(magician.mWorld.ActivePlayer(0)), -1);
    gMagicianZoneBossTuning = saved;
}

TEST(BossSupportOperations, TheDeadScoreAndTheMilitiasDroppedRifle) {
    cBoundBoss<cNPCAIMilitiaLogic> militia(cNPCAIMilitiaLogic::KIND, 10);
    EXPECT_EQ(cNPCAIPostmanLogic::ScoreDead(militia.mBoss), 0);
    militia.mBoss->GetStatusInfo().mDead = true;
    EXPECT_EQ(cNPCAIMilitiaLogic::ScoreDead(militia.mBoss), 12);
    EXPECT_EQ(cNPCAIPostmanLogic::ScoreDead(militia.mWorld.ActivePlayer(0)), 0) << "not an NPC";
    // A foot ahead along his heading and a unit up, unless a node is chosen and its flag clear.
    auto* block = militia.Block<cNPCAIMilitiaStateData>(cNPCAIMilitiaLogic::KIND);
    ASSERT_NE(block, nullptr);
    militia.mBoss->SetHeading(1.5707964f);
    COORD3 at = cNPCAIMilitiaLogic::DropPoint(*militia.mBoss, block);
    EXPECT_NEAR(at.x, 0.3048037f, 1e-5f);
    EXPECT_NEAR(at.y, 1.0f, 1e-5f);
    EXPECT_NEAR(at.z, 0.0f, 1e-5f);
    block->mNodeCount = 1;
    block->mNodePositions[0] = COORD3(4.0f, 0.0f, 4.0f);
    block->mChosenNode = 0;
    EXPECT_FLOAT_EQ(cNPCAIMilitiaLogic::DropPoint(*militia.mBoss, block).x, 4.0f);
    block->mNodeFlag = true;
    EXPECT_NEAR(cNPCAIMilitiaLogic::DropPoint(*militia.mBoss, block).x, 0.3048037f, 1e-5f);
    tActorCommand command;
    militia.Info().mStateChanged = true;
    EXPECT_EQ(militia.mLogic.RunDead(militia.mBoss, &command), cNPCAIBossLogic::STATE_DEAD);
    EXPECT_EQ(command.mBoss.mState, cNPCAIMilitiaLogic::ANIM_DEAD);
    EXPECT_TRUE(command.mBoss.mForce) << "the direct request on the frame he dies";
}

TEST(BossSupportOperations, TheDeviantCommitsTheRootsOfHisRanges) {
    cBoundBoss<cNPCAIDeviantLogic> deviant(cNPCAIDeviantLogic::KIND, 3);
    auto* ranges = deviant.Block<cDeviantBossData>(cNPCAIDeviantLogic::KIND);
    ASSERT_NE(ranges, nullptr);
    ranges->mRangesSquared[0] = 9.0f;
    ranges->mRangesSquared[1] = -4.0f;
    ranges->mRangeFlag = true;
    deviant.mLogic.CommitRangeRoots();
    EXPECT_FLOAT_EQ(ranges->mRanges[0], 3.0f);
    EXPECT_FLOAT_EQ(ranges->mRanges[1], 0.0f) << "a square not above 0 has no root";
    EXPECT_FLOAT_EQ(ranges->mCommittedRangesSquared[1], -4.0f);
    EXPECT_FALSE(ranges->mRangeFlag);
    EXPECT_FALSE(cNPCAIDeviantLogic::IsActivityKind19(deviant.mBoss));
    deviant.mBoss->GetNPCStatusInfo()->mSurvivor.mActivity = 19;
    EXPECT_TRUE(cNPCAIDeviantLogic::IsActivityKind19(deviant.mBoss));
}

// The protester's area is the square (-5..5, -5..5) of his type-4 nodes.
TEST(BossSupportOperations, TheBattleAreaTheStateTimeAndTheDownTest) {
    cBoundBoss<cNPCAIBossStandInLogic> protester(4, 13, R"(
        cBossNode C0 { Boss = "boss_protester" Type = 4 Location = "-5,0,-5" }
        cBossNode C1 { Boss = "boss_protester" Type = 4 Location = "5,0,-5" }
        cBossNode C2 { Boss = "boss_protester" Type = 4 Location = "5,0,5" }
        cBossNode C3 { Boss = "boss_protester" Type = 4 Location = "-5,0,5" }
    )");
    auto* block = protester.Block<cNPCAIProtesterStateData>(4);
    ASSERT_NE(block, nullptr);
    cGameActor* player = protester.mWorld.ActivePlayer(0);
    EXPECT_FALSE(protester.mLogic.IsInBattleArea(player)) << "no corners yet";
    cLevelBossNode* found[cNPCAIProtesterStateData::MAX_GROUP_NODES] = {};
    const int32_t count = protester.mBattle->FindNodes(4, 4, found, cNPCAIProtesterStateData::MAX_GROUP_NODES);
    ASSERT_EQ(count, 4);
    for (int32_t i = 0; i < count; ++i)
        block->mNodeGroups[cNPCAIProtesterStateData::AREA_NODES][i] =
            BattleNodeIndexOf(&protester.mWorld.Scene(), found[i]);
    block->mNodeCounts[cNPCAIProtesterStateData::AREA_NODES] = count;
    EXPECT_TRUE(protester.mLogic.IsInBattleArea(player));
    cBoundBoss<cNPCAIBossStandInLogic>::Place(player, COORD3(7.0f, 0.0f, 0.0f));
    EXPECT_FALSE(protester.mLogic.IsInBattleArea(player));
    EXPECT_FALSE(protester.mLogic.IsInBattleArea(nullptr));
    protester.mBattle->mState = cBattleInterface::STATE_IDLE;
    cBoundBoss<cNPCAIBossStandInLogic>::Place(player, COORD3(0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(protester.mLogic.IsInBattleArea(player)) << "no battle runs";
    protester.mBattle->mState = cBattleInterface::STATE_RUNNING;

    protester.Info().mCurrentEnterTime = NOW - 2.0f;
    EXPECT_TRUE(protester.mLogic.IsStateTimeAbove(1.5f));
    EXPECT_FALSE(protester.mLogic.IsStateTimeAbove(2.5f));
    EXPECT_FALSE(cNPCAIBossLogic::IsActorInAnimStateSets(nullptr, true));
    EXPECT_FALSE(cNPCAIBossLogic::IsActorInAnimStateSets(player, false)) << "standing";
    EXPECT_FALSE(cNPCAIBossLogic::IsActorInAnimStateSets(player, true));
}

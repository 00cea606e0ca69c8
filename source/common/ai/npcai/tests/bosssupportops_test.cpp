// The small operations the other boss logics share, on a boss bound to its logic in its running
// battle: the capped damage total, the melee reach's draw, the hangman's clearout test, the twins' slot
// table and painting throw, the magicians' target zones, the dead score, the militia's dropped rifle,
// the deviant's ranges, the time in a state, the down test, the protester's battle area and the
// blocks' debug pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/battlemanager/battleutil.h"
#include "source/common/ai/npcai/assignments/npcaideviantlogic.h"
#include "source/common/ai/npcai/assignments/npcaihangmanlogic.h"
#include "source/common/ai/npcai/assignments/npcaibomberlogic.h"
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

// The scene clock stands at this second in every bound boss, so stamps in the tests are written
// relative to it: NOW - 3.0f reads back as 3 seconds ago.
constexpr float NOW = 50.0f;

// The start pointer and the cursor both point into the text's own buffer. The cursor is a local,
// so how far the parse got is dropped and only its success comes back.
bool Parse(cProtoAssetFactory& factory, const std::string& text) {
    const char* cursor = text.c_str();
    return factory.ParseFile(text.c_str(), &cursor, nullptr, 0, "battle.txt");
}

// A boss of the logic's kind at the origin facing +z, bound by one frame in its running battle, whose
// nodes the test may give.
template <class tLogic>
class cBoundBoss {
public:
    // The order of the steps matters: nodes are loaded first, then the battle is marked running,
    // the boss is spawned and placed, the clock is set, and only then does the logic run its
    // frame. That frame therefore sees a finished battle, a player in place and the time NOW.
    cBoundBoss(int32_t kind, int32_t battleIndex, const std::string& nodes = "") : mLogic(&mWorld.Scene()) {
        cScene& scene = mWorld.Scene();
        mBattle = scene.GetAIManager()->GetBattleManager()->GetBattle(battleIndex);
        // The node text has to be in the battle asset manager before LoadBattleData runs. Without
        // text the load is skipped and the battle keeps no nodes from the test.
        if (!nodes.empty()) {
            EXPECT_TRUE(Parse(*scene.GetBattleAssetManager(), nodes));
            mBattle->LoadBattleData("data/datafile/battles/absent.txt");
        }
        // The battle is not started in the regular way: its state and both readiness flags are
        // written by hand, which is why the destructor has to take the state back.
        mBattle->mState = cBattleInterface::STATE_RUNNING;
        mBattle->mDataLoaded = mBattle->mReady = true;
        mCharacter.mNPCType = cNPCItem::NPC_TYPE_BOSS_RERODIPATH;
        mCharacter.mBossType = kind;
        tSpawnNPCRequest request;
        request.mCharacter = &mCharacter;
        request.mRequestedSlot = 0;
        mBoss = scene.GetActorManager()->SpawnNPC(request);
        // Both face +z with heading 0, and the player stands 3 units straight ahead of the boss.
        Place(mBoss, COORD3(0.0f, 0.0f, 0.0f));
        Place(mWorld.ActivePlayer(0), COORD3(0.0f, 0.0f, 3.0f));
        mLogic.SetKind(kind);
        // The elapsed seconds are read back from the clock in ticks rather than set to NOW
        // directly, so the two times agree even after rounding to ticks.
        scene.SetClock(SecondsToTicks(NOW));
        scene.SetElapsedSeconds(TicksToSeconds(scene.GetClock()));
        // This one frame binds the logic to the boss. Its command is thrown away; tests that look
        // at a command run their own frame with a fresh one.
        tActorCommand command;
        mLogic.Execute(mBoss, &command);
    }
    // The body runs before any member is destroyed, so the battle pointer is still good here. The
    // state goes idle first and the data is unloaded after it, while the world still stands.
    ~cBoundBoss() {
        mBattle->mState = cBattleInterface::STATE_IDLE;
        mBattle->UnloadBattleData();
    }
    // The position is kept both in the status info and in the actor, so both are written; setting
    // just one would leave them apart. The heading goes back to 0 as well, so a test that needs
    // another heading sets it after this call.
    static void Place(cGameActor* actor, const COORD3& at) {
        actor->GetStatusInfo().mPosition = at;
        actor->SetPosition(at);
        actor->SetHeading(0.0f);
    }
    cNPCAIBossStateInfo& Info() { return mBoss->GetNPCStatusInfo()->mBossStateInfo; }
    // The cast is unchecked: the block type has to be the one that belongs to the kind. A null
    // block passes through as null, which is why the tests assert on the result before they use
    // it.
    template <class tBlock>
    tBlock* Block(int32_t kind) {
        return static_cast<tBlock*>(Info().GetKindBlock(kind));
    }
    // Hits on the boss by the player, a second ago, from that far.
    void Hits(int32_t count, float distance, float damage) {
        // A failed assertion here leaves only this helper, not the test that called it; the test
        // would go on without the hits.
        tBossTargetCandidate* candidate = Info().FindCandidate(mWorld.ActivePlayer(0));
        ASSERT_NE(candidate, nullptr);
        // Each hit is a separate entry stamped 49 (NOW - 1), so both the number of hits and their
        // summed damage grow with the count.
        for (int32_t i = 0; i < count; ++i) candidate->mFirstList.Add(NOW - 1.0f, damage, 1, distance);
    }

    // The order of the members is part of the setup. The logic is constructed from the world's
    // scene, so the world stands above it, and the character stands above the world so that it
    // outlives the boss spawned from it.
    testfamily::cFamilyFixture mFamily;
    gametest::cNamed<cNPCItem> mCharacter{"SampleBoss"};
    gametest::cGameWorld mWorld;
    tLogic mLogic;
    // Neither pointer is owned: the battle comes from the scene's battle manager and the boss from
    // its actor manager.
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
        // The last amount is what was really added, not what was asked for: with cap 100 and total
        // 80, adding 50 leaves 20 here.
        EXPECT_FLOAT_EQ(total.mLast, c.mAdded);
        // The total grows by the returned amount alone, so 80 plus 50 ends at exactly 100.
        EXPECT_FLOAT_EQ(total.mTotal, c.mTotal + c.mAdded);
    }
}

TEST(BossSupportOperations, TheHangmansMeleeReachClearoutTestAndStamps) {
    // The tuning is one global object that other tests read too, so it is copied here and put back
    // at the end.
    const tHangmanBossTuning saved = gHangmanBossTuning;
    cBoundBoss<cNPCAIHangmanLogic> hangman(cNPCAIHangmanLogic::KIND, cBattleManager::BATTLE_HANGMAN);
    ASSERT_NE(hangman.mBoss, nullptr);
    ASSERT_NE(hangman.mLogic.GetStateInfo(), nullptr);
    // With a share of 1 each draw has to give the close reach; twenty calls are made because the
    // choice is drawn anew on each of them.
    gHangmanBossTuning.mMeleeClosePercentage = 1.0f;
    for (int32_t i = 0; i < 20; ++i) EXPECT_FLOAT_EQ(hangman.mLogic.ChooseMeleeRange(), 1.5f);
    // With a share of 0 no draw can fall under it, so a single call is enough to show the far
    // reach.
    gHangmanBossTuning.mMeleeClosePercentage = 0.0f;
    EXPECT_FLOAT_EQ(hangman.mLogic.ChooseMeleeRange(), 2.25f) << "no vehicle and a draw never below 0";
    // Two hits from within reach are not enough; the third is; a hit from beyond it does not count.
    hangman.Hits(2, 1.0f, 10.0f);
    hangman.Hits(1, 5.0f, 10.0f);
    EXPECT_FALSE(hangman.mLogic.IsClearoutNeeded());
    // The hits within reach now number three, at 1, 1 and 2 units. Their damage is only 30, far
    // below the sum tested further down, so it is the count that decides.
    hangman.Hits(1, 2.0f, 10.0f);
    EXPECT_TRUE(hangman.mLogic.IsClearoutNeeded());
    // Damage from within reach that reaches the sum is enough as well.
    tTimedEntryList& hits = hangman.Info().FindCandidate(hangman.mWorld.ActivePlayer(0))->mFirstList;
    // The three counted hits would keep the answer true by themselves, so every entry and then the
    // list itself is reset before the damage is tested alone.
    for (tTimedEntryList::tEntry& entry : hits.mEntries) tTimedEntryList::InitEntry(entry);
    hits.Init();
    hangman.Hits(1, 1.0f, 499.0f);
    EXPECT_FALSE(hangman.mLogic.IsClearoutNeeded());
    // 499 + 1 = 500 reaches the sum with just two hits, one short of the count that would be
    // enough by itself.
    hangman.Hits(1, 1.0f, 1.0f);
    EXPECT_TRUE(hangman.mLogic.IsClearoutNeeded());
    // A negative stamp means never stamped and answers 1e20, so a check for enough time passed
    // succeeds. A real stamp of 48 gives 50 - 48 = 2.
    EXPECT_FLOAT_EQ(hangman.mLogic.TimeSinceStamp(-0.5f), 1e20f);
    EXPECT_FLOAT_EQ(hangman.mLogic.TimeSinceStamp(NOW - 2.0f), 2.0f);
    // The damage total takes every hit while it has no cap.
    EXPECT_FLOAT_EQ(hangman.mLogic.AddCapped(30.0f), 30.0f);
    // The total lives in the boss's block, not in the logic, so the test reads the same 30 there
    // that AddCapped returned.
    EXPECT_FLOAT_EQ(hangman.Block<cNPCAIHangmanStateData>(5)->mDamageTaken.mTotal, 30.0f);
    gHangmanBossTuning = saved;
}

TEST(BossSupportOperations, TheTwinsSlotTableAnswersNoneOutsideItAndWithoutAStamp) {
    cBoundBoss<cNPCAITwinsDualLogic> twin(cNPCAITwinsDualLogic::KIND_FIRST, 20);
    auto* block = twin.Block<cNPCAITwinsStateData>(cNPCAITwinsDualLogic::KIND_FIRST);
    ASSERT_NE(block, nullptr);
    cGameActor* player = twin.mWorld.ActivePlayer(0);
    // A slot counts only with both an actor and a stamp; this one has both, stamped at 47.
    block->mTimedSlots[0].mActor = tActorHandle::Of(player);
    block->mTimedSlots[0].mTime = NOW - 3.0f;
    block->mTimedSlots[1].mActor = tActorHandle::Of(player);  // no stamp
    // Index 1 holds an actor without a stamp, while -1 and 2 lie just off either end of the table.
    // All three give the same answer as an empty slot.
    struct tCase {
        int32_t mIndex;
        bool mFound;
        float mSeconds;
    } const cases[] = {{0, true, 3.0f}, {1, false, 1e20f}, {-1, false, 1e20f}, {2, false, 1e20f}};
    for (const tCase& c : cases) {
        // Starting from 0 shows that the call writes the time on a miss too: 1e20 has to replace
        // it.
        float seconds = 0.0f;
        EXPECT_EQ(twin.mLogic.GetTimedSlot(c.mIndex, &seconds), c.mFound ? player : nullptr) << c.mIndex;
        EXPECT_FLOAT_EQ(seconds, c.mSeconds) << c.mIndex;
    }
    // The slot is filled with values unlike the reset ones, so that the checks below can tell that
    // the reset wrote them.
    block->mPaintingThrow.mIndex = 1;
    block->mPaintingThrow.mPoints[0] = COORD3(1.0f, 2.0f, 3.0f);
    twin.mLogic.ResetPaintingSlot();
    // An index of -1 stands for none, and 1e20 marks a point that is not set.
    EXPECT_EQ(block->mPaintingThrow.mIndex, -1);
    EXPECT_FALSE(block->mPaintingThrow.mHeldObject.IsSet());
    EXPECT_FLOAT_EQ(block->mPaintingThrow.mPoints[0].x, 1e20f);
}

// The arena is the square (-10..10, -10..10) of the chaser's type-4 nodes; the circles stand where the
// tuning puts them in the battle's frame (at the origin here).
TEST(BossSupportOperations, TheMagiciansCirclesWinOverTheirArenaAndAZoneChangeIsStamped) {
    const tMagicianZoneBossTuning saved = gMagicianZoneBossTuning;
    // The first circle lies wholly inside the arena and the second wholly outside it, so the cases
    // can show that a circle wins within the arena and also counts beyond it.
    gMagicianZoneBossTuning.mZone1Center = COORD3(0.0f, 0.0f, 0.0f);
    gMagicianZoneBossTuning.mZone1Radius = 2.0f;
    gMagicianZoneBossTuning.mZone1aCenter = COORD3(30.0f, 0.0f, 0.0f);
    gMagicianZoneBossTuning.mZone1aRadius = 3.0f;
    // The bound boss is the bomber, yet the nodes name the other magician: the arena comes from
    // the battle's nodes and not from those of the boss that asks.
    cBoundBoss<cNPCAIBomberLogic> magician(cNPCAIMagicianLogic::KIND_BOMBER, cNPCAIMagicianLogic::BATTLE_MAGICIANS,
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
    // Traced: (1, 0, 0) is 1 from the first centre, within 2. (31, 0, 1) is about 1.41 from the
    // second, within 3. (5, 0, 5) is about 7.07 from the first centre, so only the arena holds it,
    // and (15, 0, 15) is past the arena's 10.
    for (const tCase& c : cases) {
        cBoundBoss<cNPCAIBomberLogic>::Place(player, c.mAt);
        EXPECT_EQ(magician.mLogic.ClassifyTargetZone(player), c.mZone) << c.mAt.x << "," << c.mAt.z;
    }
    EXPECT_EQ(magician.mLogic.ClassifyTargetZone(nullptr), -1);
    // After a reset there is no zone, and the change lies so far in the past (50 + 100000 seconds
    // ago) that no wait since the last change can still be running.
    magician.mLogic.Reset();
    EXPECT_EQ(magician.mLogic.GetTargetZone(), -1);
    EXPECT_FLOAT_EQ(magician.mLogic.GetZoneChangeTime(), -100000.0f);
    cBoundBoss<cNPCAIBomberLogic>::Place(player, COORD3(5.0f, 0.0f, 5.0f));
    tActorCommand command;
    magician.mLogic.Execute(magician.mBoss, &command);
    magician.mLogic.UpdateTargetZone(player);
    EXPECT_EQ(magician.mLogic.GetTargetZone(), 1);
    // The zone went from -1 to 1, and the stamp is the scene's time, which has not moved since the
    // setup.
    EXPECT_FLOAT_EQ(magician.mLogic.GetZoneChangeTime(), NOW);
    // The battle's frame is at the origin here, so the local position equals the world position.
    EXPECT_FLOAT_EQ(magician.mLogic.GetTargetLocalPosition().x, 5.0f);
    // No target is outside every zone.
    magician.mLogic.UpdateTargetZone(nullptr);
    EXPECT_EQ(magician.mLogic.GetTargetZone(), -1);
    // Only the battle of the magicians takes their boss-on-boss hits.
    EXPECT_EQ(magician.mLogic.ForwardToBattle(0, 0, 0, 0, 0, 0), 1);
    // The same call with the same arguments goes from 1 to 0 once the battle is idle, so the
    // answer depends on the running state.
    magician.mBattle->mState = cBattleInterface::STATE_IDLE;
    EXPECT_EQ(magician.mLogic.ForwardToBattle(0, 0, 0, 0, 0, 0), 0);
    gMagicianZoneBossTuning = saved;
}

TEST(BossSupportOperations, AnArenaOfNoNodesHoldsNobody) {
    const tMagicianZoneBossTuning saved = gMagicianZoneBossTuning;
    // With both radii at 0 the circles cannot hold the player at (0, 0, 3), which leaves the arena
    // to answer, and no nodes were given for it.
    gMagicianZoneBossTuning.mZone1Radius = gMagicianZoneBossTuning.mZone1aRadius = 0.0f;
    cBoundBoss<cNPCAIBomberLogic> magician(cNPCAIMagicianLogic::KIND_BOMBER, cNPCAIMagicianLogic::BATTLE_MAGICIANS);
    EXPECT_EQ(magician.mLogic.ClassifyTargetZone(magician.mWorld.ActivePlayer(0)), -1);
    gMagicianZoneBossTuning = saved;
}

TEST(BossSupportOperations, TheDeadScoreAndTheMilitiasDroppedRifle) {
    cBoundBoss<cNPCAIMilitiaLogic> militia(cNPCAIMilitiaLogic::KIND, 10);
    EXPECT_EQ(cNPCAIPostmanLogic::ScoreDead(militia.mBoss), 0);
    // The score follows the dead flag in the status info: 0 while it is clear and 12 once it is
    // set.
    militia.mBoss->GetStatusInfo().mDead = true;
    EXPECT_EQ(cNPCAIMilitiaLogic::ScoreDead(militia.mBoss), 12);
    EXPECT_EQ(cNPCAIPostmanLogic::ScoreDead(militia.mWorld.ActivePlayer(0)), 0) << "not an NPC";
    // A foot ahead along his heading and a unit up, unless a node is chosen and its flag clear.
    auto* block = militia.Block<cNPCAIMilitiaStateData>(cNPCAIMilitiaLogic::KIND);
    ASSERT_NE(block, nullptr);
    // Heading 0 faces +z, so a quarter turn faces +x: the foot ahead shows up in x, and z stays
    // near 0.
    militia.mBoss->SetHeading(1.5707964f);
    COORD3 at = cNPCAIMilitiaLogic::DropPoint(*militia.mBoss, block);
    EXPECT_NEAR(at.x, 0.3048037f, 1e-5f);
    EXPECT_NEAR(at.y, 1.0f, 1e-5f);
    EXPECT_NEAR(at.z, 0.0f, 1e-5f);
    // One node, chosen by index 0, with its flag still clear: the drop point moves from beside the
    // boss to the node, at x = 4.
    block->mNodeCount = 1;
    block->mNodePositions[0] = COORD3(4.0f, 0.0f, 4.0f);
    block->mChosenNode = 0;
    EXPECT_FLOAT_EQ(cNPCAIMilitiaLogic::DropPoint(*militia.mBoss, block).x, 4.0f);
    // Setting the flag puts the drop point back ahead of the boss although the node is still
    // chosen.
    block->mNodeFlag = true;
    EXPECT_NEAR(cNPCAIMilitiaLogic::DropPoint(*militia.mBoss, block).x, 0.3048037f, 1e-5f);
    tActorCommand command;
    // Marks this as the first frame of the state, the one on which the animation is requested with
    // force.
    militia.Info().mStateChanged = true;
    EXPECT_EQ(militia.mLogic.RunDead(militia.mBoss, &command), cNPCAIBossLogic::STATE_DEAD);
    EXPECT_EQ(command.mBoss.mState, cNPCAIMilitiaLogic::ANIM_DEAD);
    EXPECT_TRUE(command.mBoss.mForce) << "the direct request on the frame he dies";
}

TEST(BossSupportOperations, TheDeviantCommitsTheRootsOfHisRanges) {
    cBoundBoss<cNPCAIDeviantLogic> deviant(cNPCAIDeviantLogic::KIND, 3);
    auto* ranges = deviant.Block<cDeviantBossData>(cNPCAIDeviantLogic::KIND);
    ASSERT_NE(ranges, nullptr);
    // 9 has the root 3. The negative square must end as 0, because a square root taken of it would
    // be NaN and would spoil later comparisons.
    ranges->mRangesSquared[0] = 9.0f;
    ranges->mRangesSquared[1] = -4.0f;
    ranges->mRangeFlag = true;
    deviant.mLogic.CommitRangeRoots();
    EXPECT_FLOAT_EQ(ranges->mRanges[0], 3.0f);
    EXPECT_FLOAT_EQ(ranges->mRanges[1], 0.0f) << "a square not above 0 has no root";
    // The committed squares keep the raw value, so -4 stays here while its root is 0.
    EXPECT_FLOAT_EQ(ranges->mCommittedRangesSquared[1], -4.0f);
    EXPECT_FALSE(ranges->mRangeFlag);
    EXPECT_FALSE(cNPCAIDeviantLogic::IsActivityKind19(deviant.mBoss));
    // The activity is read from the survivor part of the NPC's status; no other change is needed
    // to turn the answer.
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
    // The array has as many entries as the capacity passed to FindNodes, so the search cannot
    // write past it.
    cLevelBossNode* found[cNPCAIProtesterStateData::MAX_GROUP_NODES] = {};
    const int32_t count = protester.mBattle->FindNodes(4, 4, found, cNPCAIProtesterStateData::MAX_GROUP_NODES);
    ASSERT_EQ(count, 4);
    // The block keeps indexes of nodes instead of pointers, so each node found is turned into its
    // index in this scene first.
    for (int32_t i = 0; i < count; ++i)
        block->mNodeGroups[cNPCAIProtesterStateData::AREA_NODES][i] =
            BattleNodeIndexOf(&protester.mWorld.Scene(), found[i]);
    // The count is what makes the corners take part; until it is set the area is empty and holds
    // nobody.
    block->mNodeCounts[cNPCAIProtesterStateData::AREA_NODES] = count;
    EXPECT_TRUE(protester.mLogic.IsInBattleArea(player));
    // The player leaves (0, 0, 3), inside the square, for x = 7, which is 2 past its edge.
    cBoundBoss<cNPCAIBossStandInLogic>::Place(player, COORD3(7.0f, 0.0f, 0.0f));
    EXPECT_FALSE(protester.mLogic.IsInBattleArea(player));
    EXPECT_FALSE(protester.mLogic.IsInBattleArea(nullptr));
    // The player goes back to the middle of the square, so only the idle battle can make the
    // answer false. The running state is put back afterwards.
    protester.mBattle->mState = cBattleInterface::STATE_IDLE;
    cBoundBoss<cNPCAIBossStandInLogic>::Place(player, COORD3(0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(protester.mLogic.IsInBattleArea(player)) << "no battle runs";
    protester.mBattle->mState = cBattleInterface::STATE_RUNNING;

    // Entered at 48 with the clock at 50 makes 2 seconds in the state, between the two limits
    // asked about.
    protester.Info().mCurrentEnterTime = NOW - 2.0f;
    EXPECT_TRUE(protester.mLogic.IsStateTimeAbove(1.5f));
    EXPECT_FALSE(protester.mLogic.IsStateTimeAbove(2.5f));
    EXPECT_FALSE(cNPCAIBossLogic::IsActorInAnimStateSets(nullptr, true));
    EXPECT_FALSE(cNPCAIBossLogic::IsActorInAnimStateSets(player, false)) << "standing";
    EXPECT_FALSE(cNPCAIBossLogic::IsActorInAnimStateSets(player, true));
}

namespace {

// Keeps what a picture draws.
class cRecordingDrawer : public cZoneDebugDrawer {
public:
    struct tLine {
        COORD3 mFrom, mTo;
        uint32_t mColour;
    };
    // Lines are kept in the order they are drawn; the tests below pick them out by index and so
    // depend on that order.
    void DrawLine(const COORD3& from, const COORD3& to, uint32_t colour) override {
        mLines.push_back({from, to, colour});
    }
    void DrawText(const COORD3&, const char* text, uint32_t) override { mTexts.emplace_back(text); }
    std::vector<tLine> mLines;
    std::vector<std::string> mTexts;
};

// The returned value and the number of lines are held apart because they can differ: the chaser's
// picture returns its 74 nodes but draws 222 lines.
struct tPictureCase {
    const char* mName;
    std::function<int32_t(cRecordingDrawer&)> mDraw;
    int32_t mResult;
    size_t mLines;
    std::vector<std::string> mTexts;
};

}  // namespace

TEST(BossSupportOperations, TheBlocksDebugPicturesDrawBehindTheirKeys) {
    // Four global tunings are changed below, some of them inside the cases, so all four are saved
    // here and restored at the end.
    const tMagicianOneBossTuning bomberKeys = gMagicianOneBossTuning;
    const tMagicianTwoBossTuning chaserKeys = gMagicianTwoBossTuning;
    const tPostmanBossTuning postmanKeys = gPostmanBossTuning;
    const tUltimateFanBossTuning fanKeys = gUltimateFanBossTuning;
    gMagicianOneBossTuning.mPeripheralVision = 120.0f;

    cBomberBossData bomber;
    bomber.mHeadPosition = COORD3(1.0f, 2.0f, 3.0f);
    cChaserBossData chaser;
    chaser.mAmbushNodeCount = 100;  // more than the table holds
    cNPCAIPostmanStateData postman;
    postman.mAimElevation = 0.3f;
    postman.mPrep = 0.25f;
    cNPCAIUltimateFanStateData fan;
    // 2.5 and 1.0 sit exactly on the limits between the colours, to show on which side a value at
    // the limit falls.
    const float magnitudes[cNPCAIUltimateFanStateData::NUM_FORCES] = {3.0f, 2.5f, 1.5f, 1.0f, 0.5f, 0.0f};
    for (int32_t i = 0; i < cNPCAIUltimateFanStateData::NUM_FORCES; ++i) {
        // A unit direction along +x makes the x of each line's end equal to the magnitude.
        fan.mForces[i].mDirection = COORD3(1.0f, 0.0f, 0.0f);
        fan.mForces[i].mMagnitude = magnitudes[i];
        fan.mForces[i].mLabel = "f";
    }

    // The order of the cases matters: each picture's off case stands before the one that turns its
    // key on, since the key then stays on until the end of the test.
    const std::vector<tPictureCase> cases = {
        {"bomber cone", [&](cRecordingDrawer& d) { return bomber.DrawVisionCone(0.0f, 0, d); }, 3, 3, {}},
        {"chaser off", [&](cRecordingDrawer& d) { return chaser.DrawAmbushNodes(COORD3(), d); }, 0, 0, {}},
        {"chaser nodes",
         [&](cRecordingDrawer& d) {
             // The key is set when the case runs, not when the table is built, so the off case
             // before it still finds it clear. The count of 100 is cut to 74 nodes at three lines
             // each.
             gMagicianTwoBossTuning.mRenderAmbushNodes = true;
             return chaser.DrawAmbushNodes(COORD3(), d);
         },
         74,
         3 * 74,
         {}},
        {"postman off", [&](cRecordingDrawer& d) { return postman.DrawThrow(d); }, 0, 0, {}},
        {"postman throw",
         [&](cRecordingDrawer& d) {
             gPostmanBossTuning.mDebugRender = true;
             return postman.DrawThrow(d);
         },
         8,
         8,
         {"Prep: 0.250"}},
        {"fan off", [&](cRecordingDrawer& d) { return fan.DrawForces(d); }, 0, 0, {}},
        {"fan forces",
         [&](cRecordingDrawer& d) {
             // Eight lines come from six forces, each with its label, and two more lines without
             // any text.
             gUltimateFanBossTuning.mUfDebugRender = true;
             return fan.DrawForces(d);
         },
         8,
         8,
         {"f", "f", "f", "f", "f", "f"}},
    };
    for (const tPictureCase& c : cases) {
        // A new drawer for each case keeps the counts from adding up.
        cRecordingDrawer drawer;
        EXPECT_EQ(c.mDraw(drawer), c.mResult) << c.mName;
        EXPECT_EQ(drawer.mLines.size(), c.mLines) << c.mName;
        EXPECT_EQ(drawer.mTexts, c.mTexts) << c.mName;
    }

    // The cone's edges are half its width off the heading, from the eye point; half as wide in 269.
    const auto edgeAngle = [&](int32_t animState) {
        cRecordingDrawer drawer;
        bomber.DrawVisionCone(0.0f, animState, drawer);
        const COORD3 edge = drawer.mLines[0].mTo - drawer.mLines[0].mFrom;
        const COORD3 middle = drawer.mLines[1].mTo - drawer.mLines[1].mFrom;
        EXPECT_NEAR(edge.Length(), cBomberBossData::CONE_LENGTH, 1e-4f);
        EXPECT_FLOAT_EQ(drawer.mLines[0].mFrom.y, 2.0f);
        EXPECT_EQ(drawer.mLines[0].mColour, cBomberBossData::CONE_CALM_COLOUR);
        // Dividing by 9 assumes two lines of length 3, so it has to change along with CONE_LENGTH.
        // The clamp keeps a rounding error just past 1 from making acos return NaN.
        return std::acos(std::clamp(Dot(edge, middle) / 9.0f, -1.0f, 1.0f));
    };
    // A vision of 120 degrees gives 60 to each side, 1.0471976 radians; the narrow cone gives 30,
    // 0.5235988 radians.
    EXPECT_NEAR(edgeAngle(0), 1.0471976f, 1e-3f);
    EXPECT_NEAR(edgeAngle(cBomberBossData::NARROW_CONE_ANIM_STATE), 0.5235988f, 1e-3f);
    // Set only after the angle checks, because edgeAngle also expects the calm colour.
    bomber.mTargetNoticed = true;
    cRecordingDrawer alerted;
    bomber.DrawVisionCone(0.0f, 0, alerted);
    EXPECT_EQ(alerted.mLines[0].mColour, cBomberBossData::CONE_ALERT_COLOUR);

    // The postman's eight points go a quarter of pi apart round the aim, all tilted alike.
    cRecordingDrawer throwLines;
    postman.DrawThrow(throwLines);
    // The elevation is the angle between each line and the aim, so every unit line gives cos(0.3),
    // about 0.955.
    for (const auto& line : throwLines.mLines)
        EXPECT_NEAR(Dot(line.mTo - line.mFrom, postman.mAimDirection), std::cos(0.3f), 1e-4f);
    // The fifth point is four steps of 45 degrees from the first, half a turn, while the second is
    // a single step away. On unit lines that is about 0.59 apart against 0.23.
    const COORD3 first = throwLines.mLines[0].mTo, second = throwLines.mLines[1].mTo, fifth = throwLines.mLines[4].mTo;
    EXPECT_GT((first - fifth).Length(), (first - second).Length()) << "the fifth point is across the aim";

    // The fan's forces are scaled by their magnitudes and coloured above 2.5, above 1, or else.
    cRecordingDrawer forces;
    fan.DrawForces(forces);
    // The limits are strict: 3.0 is strong, but 2.5 is already medium, and 1.0 is weak while 1.5
    // is medium.
    const uint32_t colours[] = {cNPCAIUltimateFanStateData::STRONG_COLOUR, cNPCAIUltimateFanStateData::MEDIUM_COLOUR,
                                cNPCAIUltimateFanStateData::MEDIUM_COLOUR, cNPCAIUltimateFanStateData::WEAK_COLOUR,
                                cNPCAIUltimateFanStateData::WEAK_COLOUR,   cNPCAIUltimateFanStateData::WEAK_COLOUR};
    for (int32_t i = 0; i < cNPCAIUltimateFanStateData::NUM_FORCES; ++i) {
        EXPECT_EQ(forces.mLines[i].mColour, colours[i]) << i;
        EXPECT_FLOAT_EQ(forces.mLines[i].mTo.x, magnitudes[i]) << i;
    }
    // The six forces take indexes 0 to 5, so this is the first of the two lines drawn after them.
    EXPECT_EQ(forces.mLines[6].mColour, cNPCAIUltimateFanStateData::LINE_COLOUR);

    gMagicianOneBossTuning = bomberKeys;
    gMagicianTwoBossTuning = chaserKeys;
    gPostmanBossTuning = postmanKeys;
    gUltimateFanBossTuning = fanKeys;
}

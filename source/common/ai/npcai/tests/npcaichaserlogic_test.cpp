// The chaser's logic on the running magicians' battle: the arena square (-30..30 on both axes), the
// battle's return node, a few chaser nodes parsed into the battle's lists, the chaser at the origin and
// the player as his target. The desire table from each state, the node scores and the ten clear-line
// tests, the contact rule and a prop removed mid-state, the four charge phases, the relent that ends at
// the same node, the escape and clearout tests with the bomber dead, and the choices without nodes.
#include "source/common/ai/npcai/assignments/npcaichaserlogic.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "library/physicslib/common/physicsobject.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlehighrollers.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/npcai/bossstates/bosskindblocks.h"
#include "source/common/ai/npcai/bossstates/npcaibossmover.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstargetcandidate.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/tests/bosslogicfixture.h"
#include "source/common/ai/npcai/util/bosssight.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/assets/levelobjects.h"
#include "source/common/assets/tests/testfamily.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using bosslogictest::AnimAt;
using bosslogictest::Main;
using bosslogictest::Place;
using Logic = cNPCAIChaserLogic;
using Data = cChaserBossData;
constexpr int32_t IDLE = Logic::STATE_IDLE;
constexpr int32_t DEAD = Logic::STATE_DEAD;
constexpr int32_t MOVE = Logic::STATE_MOVE;
constexpr int32_t CHASE = Logic::STATE_CHASE;
constexpr int32_t RELENT = Logic::STATE_RELENT;
constexpr int32_t HIT = Logic::STATE_REACT_TO_HIT;
constexpr int32_t TAUNT = Logic::STATE_TAUNT;
constexpr int32_t CLEAROUT = Logic::STATE_CLEAROUT;
constexpr int32_t MELEE = Logic::STATE_MELEE;
constexpr int32_t CHARGE = Logic::STATE_CHARGE;
constexpr int32_t VULNERABLE = Logic::STATE_VULNERABLE;
constexpr int32_t DEBUG = Logic::STATE_DEBUG;
constexpr float NOW = 100.0f;
constexpr int32_t DOWN = 156;  // a state of the set of lying players

// The scripted rays: a ray that starts or ends at a blocked point hits a body-less surface.
std::vector<COORD3> gBlocked;
int32_t gRays = 0;
bool Near(const COORD3& a, const COORD3& b) {
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z) < 0.01f;
}
bool BlockedRayCast(cPhysicsObject*, const COORD3& from, const COORD3& to, cRayCastHit* hit) {
    ++gRays;
    for (const COORD3& point : gBlocked)
        if (Near(point, to) || Near(point, from)) {
            hit->mFraction = 0.5f;
            hit->mObject = nullptr;
            return true;
        }
    return false;
}

class cTestChaser : public bosslogictest::tBossLogicProbe<cNPCAIChaserLogic> {
public:
    using tBossLogicProbe::tBossLogicProbe;
    void SetAnim(int32_t current, int32_t desired) {
        mAnimState = current;
        mDesiredAnimState = desired;
    }
    void SetZone(int32_t zone, float changedAt) {
        mTargetZone = zone;
        mZoneChangeTime = changedAt;
    }
};

bool Parse(cProtoAssetFactory& factory, const std::string& text) {
    return bosslogictest::Parse(factory, text, "battle_highrollers.txt");
}

// The chaser at the origin facing +z in the running magicians' battle; the player 25 ahead of him.
class ChaserLogicTest : public testing::Test {
protected:
    void SetUp() override {
        mSavedTuning = gMagicianTwoBossTuning;
        mSavedZone = gMagicianZoneBossTuning;
        mSavedBomber = gMagicianOneBossTuning;
        // The circles of zone one far away: the arena square alone decides the zone.
        gMagicianZoneBossTuning.mZone1Center = COORD3(500.0f, 0.0f, 500.0f);
        gMagicianZoneBossTuning.mZone1aCenter = COORD3(-500.0f, 0.0f, 500.0f);
        gBlocked.clear();
        gRays = 0;
        SetBossRayCast(BlockedRayCast);
        cScene& scene = mWorld.Scene();
        mBattle = static_cast<cBattleHighRollers*>(
            scene.GetAIManager()->GetBattleManager()->GetBattle(cNPCAIMagicianLogic::BATTLE_MAGICIANS));
        ASSERT_NE(mBattle, nullptr);
        ASSERT_TRUE(Parse(*scene.GetBattleAssetManager(), NodeText()));
        mBattle->LoadBattleData("data/datafile/battles/absent.txt");
        ASSERT_TRUE(mBattle->mDataLoaded);
        bosslogictest::RunBattle(*mBattle, NOW);
        mBoss = Spawn(mChaserItem, 0);
        ASSERT_NE(mBoss, nullptr);
        mBattle->mBosses[cBattleHighRollers::CHASER_SLOT].mActor = tActorHandle::Of(mBoss);
        Place(mWorld.ActivePlayer(0), {0.0f, 0.0f, 25.0f});
        Place(mBoss, {0.0f, 0.0f, 0.0f});
        for (int32_t state = 0; state < NUM_BOSS_STATES; ++state) {
            BossStateDefTable[Logic::KIND][state].mKind = Logic::KIND;
            BossStateDefTable[Logic::KIND][state].mState = state;
        }
        mLogic.SetKind(Logic::KIND);
        SetNow(NOW);
        tActorCommand command;
        ASSERT_TRUE(mLogic.Execute(mBoss, &command));
        mPlayer = mLogic.GetTarget();
        ASSERT_NE(mPlayer, nullptr);
        Place(mPlayer, {0.0f, 0.0f, 25.0f});
        ASSERT_NE(Block(), nullptr);
        // A clean record after the first frame: no contact, no damage, the first obstacle window open.
        Block()->Reset();
        Block()->mNodeCount = Data::NOT_GATHERED;
        Block()->mObstacleWindow = 10.0f;
        mLogic.Update(mBoss, 0.0f);
        mLogic.SetZone(cNPCAIMagicianLogic::ZONE_ARENA, 0.0f);
    }
    void TearDown() override {
        SetBossRayCast(nullptr);
        gMagicianTwoBossTuning = mSavedTuning;
        gMagicianZoneBossTuning = mSavedZone;
        gMagicianOneBossTuning = mSavedBomber;
        ResetBossDefinitionsForTest();
        mBattle->UnloadBattleData();
    }
    virtual std::string NodeText() const {
        return R"(
            cBossNode A0 { Boss = "boss_magician2" Type = 4 Location = "-30,0,-30" }
            cBossNode A1 { Boss = "boss_magician2" Type = 4 Location = "30,0,-30" }
            cBossNode A2 { Boss = "boss_magician2" Type = 4 Location = "30,0,30" }
            cBossNode A3 { Boss = "boss_magician2" Type = 4 Location = "-30,0,30" }
            cBossNode Back { Boss = "boss_magician1" Type = 2 Location = "0,0,-25" }
            cBossNode N0 { Boss = "boss_magician2" Type = 1 Location = "0,0,30" }
            cBossNode N1 { Boss = "boss_magician2" Type = 1 Location = "5,0,10" }
            cBossNode N2 { Boss = "boss_magician2" Type = 1 Location = "-20,0,0" }
            cBossNode N3 { Boss = "boss_magician2" Type = 1 Location = "0,0,-20" }
        )";
    }
    cNPCActor* Spawn(cNPCItem& item, int32_t slot) { return bosslogictest::SpawnNPC(mWorld.Scene(), item, slot); }
    void SetNow(float now) { mLogic.SetClock(bosslogictest::SetSceneNow(mWorld.Scene(), now)); }
    cNPCAIBossStateInfo& Info() { return bosslogictest::Info(mBoss); }
    Data* Block() { return mLogic.Block(); }
    cBossMover& Mover() { return *GetBossMover(mBoss); }
    void Enter(int32_t state, float enteredAt = NOW) { bosslogictest::Enter(mBoss, state, enteredAt, NOW); }
    void EnterFirstFrame(int32_t state) {
        Enter(state);
        Info().mStateChanged = true;
    }
    int32_t Run(int32_t state) {
        const int32_t next = bosslogictest::Run(mLogic, mBoss, mCommand, state);
        Info().mStateChanged = false;
        return next;
    }
    // A hit on the chaser the seconds ago, from the distance.
    void TookHit(float amount, float secondsAgo, float distance) {
        tDamageHistory& taken = Block()->mDamageTaken;
        const float now = taken.mCurrentTime;
        taken.mCurrentTime = now - secondsAgo;
        taken.Add(amount, distance);
        taken.mCurrentTime = now;
    }
    void PutBomber(bool dead) {
        if (mBomber == nullptr) mBomber = Spawn(mBomberItem, 1);
        ASSERT_NE(mBomber, nullptr);
        mBattle->mBosses[cBattleHighRollers::BOMBER_SLOT].mActor = tActorHandle::Of(mBomber);
        mBomber->GetStatusInfo().mDead = dead;
    }

    testfamily::cFamilyFixture mFamily;
    gametest::cGameWorld mWorld;
    bosslogictest::cBossCharacter mChaserItem{"boss_magician2", Logic::KIND};
    bosslogictest::cBossCharacter mBomberItem{"boss_magician1", cNPCAIMagicianLogic::KIND_BOMBER};
    tMagicianTwoBossTuning mSavedTuning;
    tMagicianZoneBossTuning mSavedZone;
    tMagicianOneBossTuning mSavedBomber;
    cBattleHighRollers* mBattle = nullptr;
    cNPCActor* mBoss = nullptr;
    cNPCActor* mBomber = nullptr;
    cGameActor* mPlayer = nullptr;
    cTestChaser mLogic{&mWorld.Scene()};
    tActorCommand mCommand;
};

}  // namespace

// Each desire from the current state, from Move's 2 (Dead's 13 when dead); a later state wins only
// with a strictly greater desire, so Debug's 12 never passes Dead and Idle never wins.
TEST_F(ChaserLogicTest, TheDesireTableChoosesFromTheCurrentState) {
    struct tCase {
        const char* mName;
        int32_t mState;
        float mDistance;  // of the player ahead of him
        float mHeight;    // of the player over him
        bool mSees, mContact, mTargetDown, mPendingHit, mDead, mDebug, mChargeReady;
        int32_t mHitsTaken;  // 2 s ago, from 1 m
        int32_t mWinner;
    };
    const tCase cases[] = {
        {"a quiet target out of sight far off: Chase 3", IDLE, 25, 0, false, false, false, false, false, false, false,
         0, CHASE},
        {"in contact, out of sight: Move 2", IDLE, 25, 0, false, true, false, false, false, false, false, 0, MOVE},
        {"in contact, seen in the band: Charge 5 over Chase 3", IDLE, 12, 0, true, true, false, false, false, false,
         true, 0, CHARGE},
        {"charge not due: Chase 3", IDLE, 12, 0, true, true, false, false, false, false, false, 0, CHASE},
        {"seen beyond the band: Move 2", IDLE, 25, 0, true, true, false, false, false, false, true, 0, MOVE},
        {"too high for a chase: Move 2", IDLE, 12, 2, true, true, false, false, false, false, false, 0, MOVE},
        {"within melee range: Melee 4", IDLE, 1, 0, true, true, false, false, false, false, true, 0, MELEE},
        {"within melee range but too high: Move 2", IDLE, 1, 2, true, true, false, false, false, false, true, 0, MOVE},
        {"in Charge: 8 over Relent 6", CHARGE, 12, 0, true, true, true, false, false, false, true, 0, CHARGE},
        {"the target down: Relent 6", MOVE, 12, 0, true, true, true, false, false, false, true, 0, RELENT},
        {"a hit pending: ReactToHit 10 over Charge 5", IDLE, 12, 0, true, true, false, true, false, false, true, 0,
         HIT},
        {"a pending hit in Relent: Relent 6", RELENT, 12, 0, true, true, false, true, false, false, true, 0, RELENT},
        {"a hit pending, cornered: Clearout 11 over ReactToHit 10", IDLE, 2, 0, true, true, false, true, false, false,
         true, 6, CLEAROUT},
        {"in Clearout: 11, no ReactToHit", CLEAROUT, 12, 0, true, true, false, true, false, false, true, 0, CLEAROUT},
        {"the debug task: Debug 12 over Clearout 11", IDLE, 2, 0, true, true, false, false, false, true, true, 6,
         DEBUG},
        {"dead: Dead 13 over Debug 12", IDLE, 2, 0, true, true, false, false, true, true, true, 6, DEAD},
        {"dead in Move: Dead 13 over ReactToHit", MOVE, 12, 0, true, true, false, true, true, false, true, 0, DEAD},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        Block()->Reset();
        Place(mPlayer, {0.0f, c.mHeight, c.mDistance});
        Place(mBoss, {0.0f, 0.0f, 0.0f});
        mLogic.Update(mBoss, 0.0f);
        Block()->mSeesTarget = c.mSees;
        if (c.mContact) Block()->mDamageDealt.Add(5.0f, 1.0f);
        for (int32_t i = 0; i < c.mHitsTaken; ++i) TookHit(100.0f, 2.0f, 1.0f);
        Block()->mChargeTimer = c.mChargeReady ? 12.0f : 0.0f;
        Block()->mChargeInterval = 12.0f;
        Main(mPlayer)->mCurrentState = c.mTargetDown ? DOWN : 0;
        mBoss->GetStatusInfo().mPendingHit = c.mPendingHit;
        mBoss->GetStatusInfo().mDead = c.mDead;
        gMagicianTwoBossTuning.mUseDebugTask = c.mDebug;
        mLogic.SetAnim(0, 0);
        Enter(c.mState);
        EXPECT_EQ(mLogic.ChooseState(c.mState), c.mWinner);
        // The winner, when it is not the current state, is what the frame answers.
        if (c.mWinner != c.mState) { EXPECT_EQ(Run(c.mState), c.mWinner); }
    }
}

// The target down within 3 s of a strike by the other magician calls for a taunt (7, over Relent's
// 6); a strike of his own does not. The vulnerable time makes Vulnerable (9) desired for 0.5 s.
TEST_F(ChaserLogicTest, TauntAfterTheOtherMagiciansStrikeAndTheVulnerableHalfSecond) {
    PutBomber(false);
    Place(mPlayer, {0.0f, 0.0f, 25.0f});
    mLogic.Update(mBoss, 0.0f);
    Main(mPlayer)->mCurrentState = DOWN;
    cNPCAIMagicianLogic::sMemory.mLastStriker = tActorHandle::Of(mBomber);
    cNPCAIMagicianLogic::sMemory.mLastStrikeTime = NOW - 2.0f;
    EXPECT_EQ(mLogic.ChooseState(MOVE), TAUNT);
    cNPCAIMagicianLogic::sMemory.mLastStrikeTime = NOW - 3.0f;
    EXPECT_EQ(mLogic.ChooseState(MOVE), RELENT) << "3 s after the strike";
    cNPCAIMagicianLogic::sMemory.mLastStriker = tActorHandle::Of(mBoss);
    cNPCAIMagicianLogic::sMemory.mLastStrikeTime = NOW - 1.0f;
    EXPECT_EQ(mLogic.ChooseState(MOVE), RELENT) << "his own strike";
    Main(mPlayer)->mCurrentState = 0;
    Block()->mDamageDealt.Add(1.0f, 1.0f);
    Block()->mVulnerableTime = NOW - 0.4f;
    EXPECT_EQ(mLogic.ChooseState(MOVE), VULNERABLE);
    Block()->mVulnerableTime = NOW - 0.5f;
    EXPECT_EQ(mLogic.ChooseState(MOVE), MOVE);
    cNPCAIMagicianLogic::sMemory = tMagicianMemory();
}

// The chaser at the origin, the player 10 ahead; N1 hidden from the player. Each score worked out from
// the rules (ambush and escape distances in feet, squared: 37.2, 148.6, 58.1 and 334.5 m^2), and each
// choice takes the best of its own score.
TEST_F(ChaserLogicTest, EachNodeScoresAsTheRulesGiveAndEachChoiceTakesItsBest) {
    Place(mPlayer, {0.0f, 0.0f, 10.0f});
    gBlocked = {COORD3(5.0f, 1.5f, 10.0f)};
    mLogic.Update(mBoss, 0.0f);
    ASSERT_EQ(Block()->mNodeCount, 4);
    struct tScores {
        float mKey;
        bool mClear;
        int32_t mAmbush, mEscape, mProximity;
    };
    const tScores expected[4] = {
        {400.0f, true, 0, 2, 600},    // N0 (0, 0, 30): behind the player, in his sight
        {25.0f, false, 20, 16, 475},  // N1 (5, 0, 10): beside the player, hidden from him
        {500.0f, true, 0, 12, 500},   // N2 (-20, 0, 0): to the chaser's side
        {900.0f, true, 0, 17, 100},   // N3 (0, 0, -20): behind the chaser
    };
    const struct {
        Logic::eNodeScore mScore;
        int32_t mChosen;
        COORD3 mAt;
    } choices[] = {{Logic::eNodeScore::Ambush, 1, {5.0f, 0.0f, 10.0f}},
                   {Logic::eNodeScore::Escape, 3, {0.0f, 0.0f, -20.0f}},
                   {Logic::eNodeScore::Proximity, 0, {0.0f, 0.0f, 30.0f}}};
    for (const auto& choice : choices) {
        SCOPED_TRACE(static_cast<int32_t>(choice.mScore));
        ASSERT_TRUE(mLogic.ChooseNode(choice.mScore));
        EXPECT_EQ(Block()->mChosenNode, choice.mChosen);
        EXPECT_FLOAT_EQ(Block()->mChosenPosition.x, choice.mAt.x);
        EXPECT_FLOAT_EQ(Block()->mChosenPosition.z, choice.mAt.z);
        int32_t seen = 0;
        for (int32_t rank = 0; rank < Logic::MAX_NODES; ++rank) {
            const Logic::tNodeEntry& entry = mLogic.GetNodeEntry(rank);
            if (entry.mNode < 0) continue;
            ++seen;
            ASSERT_LT(entry.mNode, 4);
            const tScores& e = expected[entry.mNode];
            EXPECT_FLOAT_EQ(entry.mKey, e.mKey) << entry.mNode;
            EXPECT_EQ(entry.mClear, e.mClear) << entry.mNode;
            EXPECT_EQ(entry.mAmbushScore, e.mAmbush) << entry.mNode;
            EXPECT_EQ(entry.mEscapeScore, e.mEscape) << entry.mNode;
            EXPECT_EQ(entry.mProximityScore, e.mProximity) << entry.mNode;
        }
        EXPECT_EQ(seen, 4);
    }
    // Out of the arena for more than 2 s in a running battle: straight to the return node, unscored.
    mLogic.SetZone(cNPCAIMagicianLogic::ZONE_NONE, NOW - 2.5f);
    ASSERT_TRUE(mLogic.ChooseEscapeNode());
    EXPECT_EQ(Block()->mChosenNode, Data::RETURN_NODE) << "marked apart from his own first node";
    EXPECT_FLOAT_EQ(Block()->mChosenPosition.z, -25.0f);
    mLogic.SetZone(cNPCAIMagicianLogic::ZONE_NONE, NOW - 1.5f);
    ASSERT_TRUE(mLogic.ChooseEscapeNode());
    EXPECT_EQ(Block()->mChosenNode, 3) << "out for less than 2 s: scored";
}

// Twelve nodes along a line from the player: only the ten farthest cast a ray, so the two nearest count
// as seen from him, and the approach goes to the nearest of the ten rather than to them.
class ChaserTwelveNodesTest : public ChaserLogicTest {
protected:
    std::string NodeText() const override {
        std::string text;
        for (int32_t i = 0; i < 12; ++i)
            text += "cBossNode N" + std::to_string(i) + " { Boss = \"boss_magician2\" Type = 1 Location = \"" +
                    std::to_string(2 * (i + 1)) + ",0,25\" }\n";
        return text;
    }
};

TEST_F(ChaserTwelveNodesTest, OnlyTheTenFarthestNodesGetAClearLineTest) {
    ASSERT_EQ(Block()->mNodeCount, 12);
    gRays = 0;
    ASSERT_TRUE(mLogic.ChooseNode(Logic::eNodeScore::Proximity));
    EXPECT_EQ(gRays, 10);
    for (int32_t rank = 0; rank < 12; ++rank) {
        const Logic::tNodeEntry& entry = mLogic.GetNodeEntry(rank);
        EXPECT_EQ(entry.mClear, entry.mNode >= 2) << entry.mNode;
    }
    EXPECT_EQ(Block()->mChosenNode, 2);
    EXPECT_EQ(mLogic.GetNodeEntry(0).mProximityScore, 1000 - 36);
}

// No chaser node and no return node: no choice is made (never a node of none); Move and Relent face the
// target where they stand, and the escape from a player out of the arena is scored (and finds none).
class ChaserWithoutNodesTest : public ChaserLogicTest {
protected:
    std::string NodeText() const override {
        return R"(
            cBossNode A0 { Boss = "boss_magician2" Type = 4 Location = "-30,0,-30" }
            cBossNode A1 { Boss = "boss_magician2" Type = 4 Location = "30,0,-30" }
            cBossNode A2 { Boss = "boss_magician2" Type = 4 Location = "30,0,30" }
        )";
    }
};

TEST_F(ChaserWithoutNodesTest, MoveAndRelentFaceTheTargetInPlace) {
    ASSERT_EQ(Block()->mNodeCount, 0);
    EXPECT_FALSE(mLogic.ChooseNode(Logic::eNodeScore::Ambush));
    mLogic.SetZone(cNPCAIMagicianLogic::ZONE_NONE, NOW - 5.0f);
    EXPECT_FALSE(mLogic.ChooseEscapeNode()) << "no return node: scored, and nothing to score";
    mLogic.SetZone(cNPCAIMagicianLogic::ZONE_ARENA, NOW - 5.0f);
    EXPECT_EQ(Block()->mChosenNode, BOSS_NO_ID);
    Place(mBoss, {1.0f, 0.0f, 2.0f}, 1.0f);
    Block()->mDamageDealt.Add(1.0f, 1.0f);  // in contact: no chase
    for (int32_t state : {MOVE, RELENT}) {
        SCOPED_TRACE(state);
        EnterFirstFrame(state);
        Block()->mSeesTarget = false;
        EXPECT_EQ(Run(state), state);
        EXPECT_EQ(Block()->mChosenNode, BOSS_NO_ID);
        EXPECT_FLOAT_EQ(Mover().mTarget.x, 1.0f);
        EXPECT_FLOAT_EQ(Mover().mTarget.z, 2.0f);
        EXPECT_NEAR(Mover().mTargetHeading, std::atan2(-1.0f, 23.0f), 1e-5f) << "facing the player";
        EXPECT_EQ(mCommand.mBoss.mState, Logic::ANIM_STANCE);
    }
}

// More than 120 bumps into one prop within the obstacle window make it the blocking prop, which keeps
// Melee at 4 until his blow plays while the prop's state word is not 2. A prop in state word 2 is not
// counted, and with all ten entries taken by other props an eleventh is not either; a prop removed
// mid-state reads as none, frees its entry and ends the hold.
TEST_F(ChaserLogicTest, TheContactRuleMakesABlockingPropAndARemovedPropLetsGo) {
    const auto bump = [this](cDynamicProp* prop, int32_t times) {
        for (int32_t i = 0; i < times; ++i)
            mLogic.OnNotify10(reinterpret_cast<tAIWord>(mBoss), reinterpret_cast<tAIWord>(prop), 0);
    };
    cDynamicProp* crate = mWorld.MakeProp("Crate");
    cDynamicProp* barrel = mWorld.MakeProp("Barrel");
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(barrel, nullptr);
    barrel->mState = Logic::PROP_STATE_IGNORED;
    Block()->mDamageDealt.Add(1.0f, 1.0f);  // in contact, the player far: Move
    bump(barrel, 200);
    bump(crate, 120);
    mLogic.Update(mBoss, 0.1f);
    EXPECT_EQ(Block()->mBlockingProp.Get(), nullptr) << "120 bumps";
    EXPECT_EQ(mLogic.GetContact(0).mCount, 120) << "the barrel was never counted";
    EXPECT_EQ(mLogic.ChooseState(MOVE), MOVE);
    bump(crate, 1);
    mLogic.Update(mBoss, 0.1f);
    ASSERT_EQ(Block()->mBlockingProp.Get(), crate);
    EXPECT_EQ(mLogic.ChooseState(MOVE), MELEE);
    // His blow with the prop in state word 2 keeps it; once the word changes the blow lets it go.
    Enter(MELEE);
    crate->mState = Logic::PROP_STATE_IGNORED;
    mLogic.SetAnim(Logic::ANIM_MELEE, Logic::ANIM_MELEE);
    EXPECT_EQ(Run(MELEE), MELEE);
    EXPECT_EQ(Block()->mBlockingProp.Get(), crate);
    crate->mState = 0;
    EXPECT_EQ(Run(MELEE), MELEE);
    EXPECT_EQ(Block()->mBlockingProp.Get(), nullptr);
    EXPECT_EQ(mLogic.GetContact(0).mCount, 0) << "the list emptied";
    // Ten props fill the list; an eleventh finds no entry.
    cDynamicProp* props[11] = {};
    for (cDynamicProp*& prop : props) {
        prop = mWorld.MakeProp("Chair");
        ASSERT_NE(prop, nullptr);
        bump(prop, 1);
    }
    for (int32_t i = 0; i < Logic::NUM_CONTACTS; ++i) EXPECT_EQ(mLogic.GetContact(i).mProp.Get(), props[i]) << i;
    // The blocking prop removed in the middle of his Melee: gone from the record and the list, and its
    // entry taken by the eleventh prop.
    bump(props[3], 130);
    mLogic.Update(mBoss, 0.1f);
    ASSERT_EQ(Block()->mBlockingProp.Get(), props[3]);
    mLogic.SetAnim(0, 0);
    ASSERT_TRUE(mWorld.Scene().GetAIManager()->GetEnvironmentManager()->DestroyProp(tPropHandle::Of(props[3]).mSlot));
    EXPECT_EQ(Block()->mBlockingProp.Get(), nullptr);
    EXPECT_EQ(mLogic.GetContact(3).mProp.Get(), nullptr);
    mLogic.Update(mBoss, 0.1f);
    EXPECT_EQ(Run(MELEE), MELEE);
    EXPECT_EQ(mLogic.ChooseState(MOVE), MOVE) << "no blocking prop holds Melee";
    bump(props[10], 1);
    EXPECT_EQ(mLogic.GetContact(3).mProp.Get(), props[10]);
    EXPECT_EQ(mLogic.GetContact(3).mCount, 1);
    // The window's end empties the list.
    mLogic.Update(mBoss, 10.0f);
    EXPECT_EQ(mLogic.GetContact(0).mProp.Get(), nullptr);
    EXPECT_FLOAT_EQ(Block()->mObstacleWindow, gMagicianTwoBossTuning.mObstacleContactTimer);
}

// The charge: turn, wind-up, run and strike; begun during the cooldown it starts with the run. Facing
// the seen player within 5 degrees the run goes straight through (approach 2, arrival 1, no turning);
// the strike within "charge_attack_range" aims along the direction to him, and its end clears the
// cooldown.
TEST_F(ChaserLogicTest, TheChargeRunsItsFourPhasesAndTheCooldownSkipsTheWindUp) {
    Place(mPlayer, {0.0f, 0.0f, 12.0f});
    Block()->mDamageDealt.Add(1.0f, 1.0f);
    mLogic.Update(mBoss, 0.0f);
    Block()->mSeesTarget = true;
    EnterFirstFrame(CHARGE);
    EXPECT_EQ(Run(CHARGE), CHARGE);
    EXPECT_EQ(Block()->mChargePhase, Data::CHARGE_WINDUP) << "turned already: the wind-up begins";
    EXPECT_EQ(mCommand.mBoss.mState, Logic::ANIM_CHARGE_WINDUP);
    EXPECT_FLOAT_EQ(Block()->mChargeInterval, gMagicianTwoBossTuning.mTauntCooldownTimer);
    AnimAt(mBoss, Logic::ANIM_CHARGE_WINDUP, 1.0f);
    EXPECT_EQ(Run(CHARGE), CHARGE);
    EXPECT_EQ(Block()->mChargePhase, Data::CHARGE_RUN);
    // During the cooldown a new charge runs at once.
    Block()->mChargeCooldownUntil = NOW + 5.0f;
    EnterFirstFrame(CHARGE);
    Run(CHARGE);
    EXPECT_EQ(Block()->mChargePhase, Data::CHARGE_RUN);
    EXPECT_EQ(Mover().mApproachMode, 2);
    EXPECT_FLOAT_EQ(Mover().mArrivalDistance, Logic::CHARGE_ARRIVAL);
    EXPECT_FLOAT_EQ(Mover().mMoveSpeed, Logic::CHARGE_SPEED);
    EXPECT_FLOAT_EQ(Mover().mTurnSpeed, 0.0f);
    // Turned 10 degrees away, the run keeps turning and stops at "stop_dist".
    mLogic.Update(mBoss, 0.0f);
    Block()->mSeesTarget = true;
    Place(mBoss, {0.0f, 0.0f, 0.0f}, 0.1745329f);
    Run(CHARGE);
    EXPECT_EQ(Mover().mApproachMode, 0);
    EXPECT_FLOAT_EQ(Mover().mArrivalDistance, gMagicianTwoBossTuning.mStopDist);
    EXPECT_FLOAT_EQ(Mover().mTurnSpeed, gMagicianTwoBossTuning.mTurnSpeed);
    // Within reach: the strike along the direction to the player.
    Place(mBoss, {0.0f, 0.0f, 0.0f});
    Place(mPlayer, {2.0f, 0.0f, 0.0f});
    Block()->mChargePhase = Data::CHARGE_RUN;
    EXPECT_EQ(Run(CHARGE), CHARGE);
    EXPECT_EQ(Block()->mChargePhase, Data::CHARGE_STRIKE);
    EXPECT_EQ(mCommand.mBoss.mState, Logic::ANIM_CHARGE_STRIKE);
    EXPECT_NEAR(Block()->mChargePoint.x, 1.0f, 1e-6f);
    EXPECT_NEAR(mCommand.mBoss.mHeading, 1.5707963f, 1e-5f);
    EXPECT_EQ(Run(CHARGE), CHARGE) << "the strike plays";
    AnimAt(mBoss, Logic::ANIM_CHARGE_STRIKE, 1.0f);
    EXPECT_EQ(Run(CHARGE), IDLE);
    EXPECT_EQ(Block()->mChargePhase, Data::CHARGE_NONE);
    EXPECT_FLOAT_EQ(Block()->mChargeCooldownUntil, 0.0f);
}

// Relent reaching its escape node with the player in sight chooses again; the same node ends it in
// Move with the wind-up cooldown "charge_cooldown_time" ahead. Out of sight it stays, the node let go.
class ChaserOneNodeTest : public ChaserLogicTest {
protected:
    std::string NodeText() const override {
        return R"(cBossNode N0 { Boss = "boss_magician2" Type = 1 Location = "0,0,0" })";
    }
};

TEST_F(ChaserOneNodeTest, RelentAtTheSameEscapeNodeTwiceEndsInMoveWithTheCooldown) {
    Place(mPlayer, {0.0f, 0.0f, 12.0f});
    mLogic.Update(mBoss, 0.0f);
    for (bool sees : {false, true}) {
        SCOPED_TRACE(sees);
        Block()->mSeesTarget = sees;
        Block()->mChargeCooldownUntil = 0.0f;
        EnterFirstFrame(RELENT);
        mCommand.Reset();
        const int32_t next = mLogic.RunState(RELENT, mBoss, &mCommand);
        Info().mStateChanged = false;
        EXPECT_EQ(next, sees ? MOVE : RELENT);
        EXPECT_EQ(Block()->mChosenNode, sees ? 0 : BOSS_NO_ID);
        EXPECT_FLOAT_EQ(Block()->mChargeCooldownUntil, sees ? NOW + gMagicianTwoBossTuning.mChargeCooldownTime : 0.0f);
    }
    // Leaving Relent lets the node go.
    mLogic.OnStateChange(RELENT, MOVE);
    EXPECT_EQ(Block()->mChosenNode, BOSS_NO_ID);
}

// Reaching his own first node, then sent on to the battle's return node, is no repeat of a node: he
// stays in Relent with no cooldown.
TEST_F(ChaserLogicTest, RelentAtHisFirstNodeThenTheReturnNodeIsNoRepeat) {
    mLogic.Update(mBoss, 0.0f);
    mLogic.SetZone(cNPCAIMagicianLogic::ZONE_NONE, NOW - 2.5f);
    Block()->mSeesTarget = true;
    Block()->mChargeCooldownUntil = 0.0f;
    Block()->mLastEscapeTauntTime = NOW;
    EnterFirstFrame(RELENT);
    Block()->mChosenNode = 0;
    Block()->mChosenPosition = mBoss->GetPosition();
    mCommand.Reset();
    EXPECT_EQ(mLogic.RunState(RELENT, mBoss, &mCommand), RELENT);
    EXPECT_EQ(Block()->mChosenNode, Data::RETURN_NODE);
    EXPECT_FLOAT_EQ(Block()->mChargeCooldownUntil, 0.0f);
}

// The escape and clearout tests by hits and damage taken (from 1 m, 2 s ago, none within 0.72 s), the
// player 2 m off, with the bomber alive and dead: dead, the clearout needs twice the damage or hits and
// the escape 2 x "num_hits_b4_escape" - 2 hits.
TEST_F(ChaserLogicTest, TheEscapeAndClearoutNeedMoreWhileTheBomberIsDead) {
    struct tCase {
        const char* mName;
        bool mBomberDead;
        int32_t mHits;
        float mAmount;
        float mLatest;  // seconds ago of the last hit
        bool mEscape, mClearout;
    };
    const tCase cases[] = {
        {"alive, one hit", false, 1, 10, 2, true, false},
        {"alive, one hit just now", false, 1, 10, 0.5f, false, false},
        {"alive, three hits", false, 3, 10, 2, true, true},
        {"alive, 250 in one hit", false, 1, 250, 2, true, true},
        {"dead, three hits", true, 3, 10, 2, false, false},
        {"dead, four hits", true, 4, 10, 2, true, false},
        {"dead, 250 in one hit", true, 1, 250, 2, false, false},
        {"dead, 500 in two hits", true, 2, 250, 2, false, true},
        {"dead, six hits", true, 6, 10, 2, true, true},
    };
    Place(mPlayer, {0.0f, 0.0f, 2.0f});
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        PutBomber(c.mBomberDead);
        Block()->Reset();
        mLogic.Update(mBoss, 0.0f);
        for (int32_t i = 0; i < c.mHits; ++i) TookHit(c.mAmount, i + 1 == c.mHits ? c.mLatest : 2.0f, 1.0f);
        EXPECT_EQ(mLogic.IsEscapeWanted(), c.mEscape);
        EXPECT_EQ(mLogic.IsClearoutWanted(MOVE), c.mClearout);
        EXPECT_FALSE(mLogic.IsClearoutWanted(VULNERABLE));
    }
    // The battle's call for his clearout holds for "take_damage_timer" seconds; leaving Clearout ends it.
    Block()->Reset();
    mLogic.Update(mBoss, 0.0f);
    mBattle->mClearoutTime[cBattleHighRollers::CHASER_SLOT] = NOW - 2.0f;
    EXPECT_TRUE(mLogic.IsClearoutWanted(MOVE));
    mLogic.OnStateChange(CLEAROUT, IDLE);
    EXPECT_FLOAT_EQ(mBattle->mClearoutTime[cBattleHighRollers::CHASER_SLOT], -1.0f);
    EXPECT_FALSE(mLogic.IsClearoutWanted(MOVE));
    // A player in the circles of zone one holds the escape by hits, a player gone calls for it.
    mLogic.SetZone(cNPCAIMagicianLogic::ZONE_CIRCLES, 0.0f);
    TookHit(10.0f, 2.0f, 1.0f);
    EXPECT_FALSE(mLogic.IsEscapeWanted());
    Block()->Reset();
    mLogic.SetZone(cNPCAIMagicianLogic::ZONE_NONE, NOW - gMagicianOneBossTuning.mZoneDuration - 0.1f);
    EXPECT_TRUE(mLogic.IsEscapeWanted());
}

// Move: untouched, he goes for the node nearest the player by the approach score; in contact, for the
// best ambush (a tie goes to the node farther from the player, scored first). At the node his state
// starts again and the props he bumped are let go; past the statedef's min_time he rushes the player until
// its max_time, and gives up (Idle) on a player 3 m above him within the taunting distance.
TEST_F(ChaserLogicTest, MoveGoesToItsNodeWaitsThenRushesThePlayer) {
    BossStateDefTable[Logic::KIND][MOVE].mMinTime = 2.0f;
    BossStateDefTable[Logic::KIND][MOVE].mMaxTime = 6.0f;
    EnterFirstFrame(MOVE);
    EXPECT_EQ(Run(MOVE), MOVE);
    EXPECT_EQ(Block()->mChosenNode, 0) << "the node nearest the player";
    Block()->mDamageDealt.Add(1.0f, 1.0f);
    Block()->mSeesTarget = false;  // no chase in the taunting band
    EnterFirstFrame(MOVE);
    EXPECT_EQ(Run(MOVE), MOVE);
    ASSERT_EQ(Block()->mChosenNode, 1) << "the ambush at 10 beside the player, tied with the node behind him";
    EXPECT_FALSE(Block()->mAtMoveNode);
    EXPECT_FLOAT_EQ(Mover().mTarget.x, 5.0f);
    EXPECT_FLOAT_EQ(Mover().mTarget.z, 10.0f);
    EXPECT_EQ(mCommand.mBoss.mState, Logic::ANIM_STANCE);
    // Arrived, facing the player: the wait begins now.
    cDynamicProp* crate = mWorld.MakeProp("Crate");
    ASSERT_NE(crate, nullptr);
    mLogic.OnNotify10(reinterpret_cast<tAIWord>(mBoss), reinterpret_cast<tAIWord>(crate), 0);
    Place(mBoss, {5.0f, 0.0f, 10.0f}, std::atan2(-5.0f, 15.0f));
    SetNow(NOW + 1.0f);
    EXPECT_EQ(Run(MOVE), MOVE);
    EXPECT_TRUE(Block()->mAtMoveNode);
    EXPECT_EQ(Block()->mChosenNode, BOSS_NO_ID);
    EXPECT_FLOAT_EQ(Info().mCurrentEnterTime, NOW + 1.0f);
    EXPECT_EQ(mLogic.GetContact(0).mProp.Get(), nullptr);
    const struct {
        float mAt;      // seconds after the arrival
        float mHeight;  // of the player
        float mAhead;   // of the player along z
        int32_t mNext;
        bool mRushes;
    } steps[] = {{1.5f, 0, 25, MOVE, false},
                 {3.0f, 0, 25, MOVE, true},
                 {3.0f, 3.5f, 15, IDLE, true},
                 {3.0f, 3.5f, 25, MOVE, true},
                 {7.5f, 0, 25, MOVE, false}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.mAt);
        SetNow(NOW + 1.0f + step.mAt);
        Place(mPlayer, {0.0f, step.mHeight, step.mAhead});
        EXPECT_EQ(Run(MOVE), step.mNext);
        EXPECT_FLOAT_EQ(Mover().mTarget.z, step.mRushes ? step.mAhead : 10.0f);
    }
}

// His listener, only while the magicians' battle runs: his hits on a player go to the damage he dealt
// (the base's log of hits dealt is not kept), with "ChaserChargeHitBody" at the hit point in Charge; any
// boss's hit makes it the last striker. Hits on him from players and NPCs go to the damage he took; a
// player's from within "engage_proximity" makes him the engaged magician.
TEST_F(ChaserLogicTest, HisListenerKeepsTheHitsTakenAndDealtWhileHisBattleRuns) {
    PutBomber(false);
    Place(mPlayer, {0.0f, 0.0f, 2.0f});
    const COORD3 hitPoint(0.5f, 1.0f, 1.5f);
    const auto amount = [](float value) { return static_cast<tAIWord>(std::bit_cast<uint32_t>(value)); };
    const auto word = [](const void* pointer) { return reinterpret_cast<tAIWord>(pointer); };
    cAudioManager& audio = cAudioManager::Instance();
    const auto sounded = [&audio]() {
        for (int32_t i = 0; i < audio.GetPostedEventCount(); ++i)
            if (std::string(audio.GetPostedEvent(i)->GetName()) == Logic::CHARGE_HIT_SOUND) return true;
        return false;
    };
    const tBossTargetCandidate* candidate = Info().FindCandidate(mPlayer);
    ASSERT_NE(candidate, nullptr);
    const int32_t logged = candidate->mSecondList.mNextIndex;
    for (bool running : {false, true}) {
        SCOPED_TRACE(running);
        mBattle->mState = running ? cBattleInterface::STATE_RUNNING : cBattleInterface::STATE_IDLE;
        Block()->Reset();
        cNPCAIMagicianLogic::sMemory = tMagicianMemory();
        audio.ClearPostedEvents();
        Enter(CHARGE);
        mLogic.OnPlayerKnockedA(word(mBoss), word(mPlayer), 0, 0, amount(20.0f), word(&hitPoint));
        EXPECT_FLOAT_EQ(Block()->mDamageDealt.SumInWindow(1.0f, -1.0f, 1e20f), running ? 20.0f : 0.0f);
        EXPECT_FLOAT_EQ(Block()->mDamageDealt.SumInWindow(1.0f, 2.0f, 2.1f), running ? 20.0f : 0.0f) << "2 m off";
        EXPECT_EQ(sounded(), running);
        EXPECT_EQ(cNPCAIMagicianLogic::sMemory.mLastStriker.Get(), running ? mBoss : nullptr);
        mLogic.OnPlayerKnockedA(word(mBomber), word(mPlayer), 0, 0, amount(5.0f), word(&hitPoint));
        EXPECT_FLOAT_EQ(Block()->mDamageDealt.SumInWindow(1.0f, -1.0f, 1e20f), running ? 20.0f : 0.0f);
        EXPECT_EQ(cNPCAIMagicianLogic::sMemory.mLastStriker.Get(), running ? mBomber : nullptr);
        EXPECT_EQ(candidate->mSecondList.mNextIndex, logged);
        mLogic.OnWeaponHitObjectB(mPlayer, mBoss, nullptr, 0, 30.0f, nullptr);
        mLogic.OnBossHitByNPC(nullptr, mBoss, nullptr, 0, 7.0f, nullptr);
        EXPECT_FLOAT_EQ(Block()->mDamageTaken.SumInWindow(1.0f, -1.0f, 1e20f), running ? 37.0f : 0.0f);
        EXPECT_EQ(Block()->mDamageTaken.CountInWindow(1.0f, 0.0f, 0.1f), running ? 1 : 0) << "no attacker: 0 m";
        EXPECT_EQ(cNPCAIMagicianLogic::sMemory.mEngagedMagician.Get(), running ? mBoss : nullptr);
    }
    // A hit of his in Move sounds nothing.
    audio.ClearPostedEvents();
    Enter(MOVE);
    mLogic.OnPlayerKnockedA(word(mBoss), word(mPlayer), 0, 0, amount(20.0f), word(&hitPoint));
    EXPECT_FALSE(sounded());
    audio.ClearPostedEvents();
    cNPCAIMagicianLogic::sMemory = tMagicianMemory();
}

// The short states: Taunt and Clearout empty both damage histories as they begin, ask for their
// animation once he faces the player and end with it (Clearout in Relent); Vulnerable ends with its
// animation and clears the vulnerable time, and leaving it empties the damage taken; ReactToHit asks for
// the hit (the death at no health) and, the reaction over, lets the pending hit go; Dead holds its
// animation from its first frame.
TEST_F(ChaserLogicTest, TheShortStatesPlayTheirAnimationsAndEndAsTheyShould) {
    const auto recordHits = [this]() {
        TookHit(5.0f, 0.5f, 1.0f);
        Block()->mDamageDealt.Add(5.0f, 1.0f);
    };
    const struct {
        int32_t mState, mAnim, mAfter;
    } plays[] = {{TAUNT, Logic::ANIM_TAUNT, IDLE}, {CLEAROUT, Logic::ANIM_CLEAROUT, RELENT}};
    for (const auto& play : plays) {
        SCOPED_TRACE(play.mState);
        Block()->Reset();
        recordHits();
        Block()->mChosenNode = 2;
        EnterFirstFrame(play.mState);
        EXPECT_EQ(Run(play.mState), play.mState);
        EXPECT_EQ(Block()->mDamageTaken.CountInWindow(10.0f, -1.0f, 1e20f), 0);
        EXPECT_EQ(Block()->mDamageDealt.CountInWindow(10.0f, -1.0f, 1e20f), 0);
        EXPECT_EQ(mCommand.mBoss.mState, play.mAnim) << "facing him already";
        AnimAt(mBoss, play.mAnim, 0.5f);
        EXPECT_EQ(Run(play.mState), play.mState);
        EXPECT_EQ(mCommand.mBoss.mState, play.mAnim);
        AnimAt(mBoss, play.mAnim, 1.0f);
        EXPECT_EQ(Run(play.mState), play.mAfter);
        EXPECT_EQ(mCommand.mBoss.mState, Logic::ANIM_STANCE);
    }
    EXPECT_EQ(Block()->mChosenNode, BOSS_NO_ID) << "the sweep lets the node go";
    // Vulnerable.
    Block()->mVulnerableTime = NOW - 0.1f;
    Enter(VULNERABLE);
    AnimAt(mBoss, 0, 0.0f);
    EXPECT_EQ(Run(VULNERABLE), VULNERABLE);
    EXPECT_EQ(mCommand.mBoss.mState, Logic::ANIM_VULNERABLE);
    AnimAt(mBoss, Logic::ANIM_VULNERABLE, 1.0f);
    EXPECT_EQ(Run(VULNERABLE), IDLE);
    EXPECT_FLOAT_EQ(Block()->mVulnerableTime, 0.0f);
    recordHits();
    mLogic.OnStateChange(VULNERABLE, IDLE);
    EXPECT_EQ(Block()->mDamageTaken.CountInWindow(10.0f, -1.0f, 1e20f), 0);
    EXPECT_EQ(Block()->mDamageDealt.CountInWindow(10.0f, -1.0f, 1e20f), 1) << "only the damage taken";
    // ReactToHit, alive and at no health.
    AnimAt(mBoss, 0, 0.0f);
    for (float health : {50.0f, 0.0f}) {
        SCOPED_TRACE(health);
        mBoss->GetStatusInfo().SetHealth(health);
        mBoss->GetStatusInfo().mPendingHit = true;
        EnterFirstFrame(HIT);
        EXPECT_EQ(Run(HIT), HIT);
        EXPECT_EQ(mCommand.mBoss.mState, health > 0.0f ? Logic::ANIM_HIT : Logic::ANIM_DEATH);
        EXPECT_TRUE(mCommand.mBoss.mNetworkSync);
        EXPECT_TRUE(mCommand.mBoss.mDefaultForce);
        mLogic.SetAnim(0, 0);
        EXPECT_EQ(Run(HIT), health > 0.0f ? IDLE : DEAD);
        EXPECT_FALSE(mBoss->GetStatusInfo().mPendingHit);
    }
    // Dead.
    mBoss->GetStatusInfo().mDead = true;
    EnterFirstFrame(DEAD);
    EXPECT_EQ(Run(DEAD), DEAD);
    EXPECT_EQ(mCommand.mBoss.mState, Logic::ANIM_DEATH);
    EXPECT_TRUE(mCommand.mBoss.mForce);
    EXPECT_EQ(Run(DEAD), DEAD);
    EXPECT_FALSE(mCommand.mBoss.mForce);
}

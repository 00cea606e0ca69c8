// The mascot's logic in the running mascot battle, with the player 5 m ahead of it as its target: the
// 21-row arbitration (its ties and the rows the file defaults never let win), the shot trigger's two
// windows, the slip spots, what PostExecute clears, the props put back after a shot, the flame blend,
// the side target bounds, a target without a record, and the recorded path's bound.
#include "source/common/ai/npcai/assignments/npcaimascotlogic.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/battlemanager/battlemascot.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/npcai/bossstates/bosskindblocks.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/tests/bosslogicfixture.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/assets/levelobjects.h"
#include "source/common/assets/tests/testfamily.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using bosslogictest::Place;
using Logic = cNPCAIMascotLogic;
using Data = cNPCAIMascotStateData;
constexpr float NOW = 100.0f;

std::vector<std::pair<const cDynamicProp*, int32_t>>* gAttached = nullptr;
std::vector<std::pair<const cDynamicProp*, int32_t>>* gActions = nullptr;
void RecordSent(cScene*, const cBroadcastEvent& event) {
    if (const auto* attach = dynamic_cast<const cPlayerAttachToObjectDataBroadcastEvent*>(&event))
        if (gAttached != nullptr) gAttached->push_back({attach->mProp, attach->mState});
    if (const auto* action = dynamic_cast<const cPropActionBroadcastEvent*>(&event))
        if (gActions != nullptr) gActions->push_back({action->mProp, action->mAction});
}

class cTestMascot : public bosslogictest::tBossLogicProbe<cNPCAIMascotLogic> {
public:
    using tBossLogicProbe::tBossLogicProbe;
};

class MascotLogicTest : public testing::Test {
public:
    void SetUp() override {
        mSavedTuning = gMascotBossTuning;
        cScene& scene = mWorld.Scene();
        mBattle = scene.GetAIManager()->GetBattleManager()->GetBattle(cBattleMascot::INDEX);
        ASSERT_NE(dynamic_cast<cBattleMascot*>(mBattle), nullptr) << "the manager places the mascot battle";
        bosslogictest::RunBattle(*mBattle, NOW);
        mBattle->mDataLoaded = true;
        mBoss = bosslogictest::SpawnNPC(scene, mCharacter, 0);
        ASSERT_NE(mBoss, nullptr);
        Place(mBoss, {0.0f, 0.0f, 0.0f});
        Place(mWorld.ActivePlayer(0), {0.0f, 0.0f, 5.0f});
        bosslogictest::NameStates(Logic::KIND);
        mLogic.SetKind(Logic::KIND);
        mLogic.SetClock(bosslogictest::SetSceneNow(scene, NOW));
        tActorCommand command;
        ASSERT_TRUE(mLogic.Execute(mBoss, &command));
        mPlayer = mLogic.GetTarget();
        ASSERT_NE(mPlayer, nullptr);
        ASSERT_NE(Block(), nullptr);
        gAttached = &mAttached;
        gActions = &mActions;
        mWorld.Broadcasts().SetSendObserver(RecordSent);
    }
    void TearDown() override {
        gAttached = nullptr;
        gActions = nullptr;
        gMascotBossTuning = mSavedTuning;
        ResetBossDefinitionsForTest();
        mBattle->mState = cBattleInterface::STATE_IDLE;
        for (tPropHandle& partner : mBattle->mPartners) partner.Clear();
    }
    cNPCAIBossStateInfo& Info() { return bosslogictest::Info(mBoss); }
    Data* Block() { return mLogic.Block(); }
    tBossTargetCandidate& Target() { return *Info().FindCandidate(mPlayer); }
    void Enter(int32_t state, bool first = false) { bosslogictest::Enter(mBoss, state, NOW, NOW, first); }
    // A fresh record and state info's flags, so that each case starts from the same place.
    void Fresh() {
        *Block() = Data();
        mBoss->GetStatusInfo().mPendingHit = false;
        mBoss->GetStatusInfo().mDead = false;
        Enter(Logic::STATE_IDLE);
    }
    // The four partner props, each a crate of the sample's kind.
    void GivePartnerProps() {
        cEnvironmentManager* environment = mWorld.Scene().GetAIManager()->GetEnvironmentManager();
        mItems.AddTopLevel(mItem.get());
        cItemManager::SetInstance(&mItems);
        for (int32_t i = 0; i < 4; ++i) {
            tPropSpawnRequest request;
            request.Set(mItem->GetName(), COORD3(2.0f + i, 0.0f, 0.0f), 0, 0);
            mProps[i] = environment->GetDynamicPropByInstanceId(environment->RequestSpawnProp(request, __FILE__, __LINE__));
            ASSERT_NE(mProps[i], nullptr);
            mBattle->mPartners[i] = tPropHandle::Of(mProps[i]);
        }
    }

    testfamily::cFamilyFixture mFamily;
    bosslogictest::cBossCharacter mCharacter{"boss_mascot", Logic::KIND};
    gametest::cGameWorld mWorld;
    std::unique_ptr<cUtilityItem> mItem = testsupport::MakeItem<cUtilityItem>("MascotTestProp");
    testsupport::cBorrowedItems mItems;
    cTestMascot mLogic{&mWorld.Scene()};
    cBattleInterface* mBattle = nullptr;
    cNPCActor* mBoss = nullptr;
    cGameActor* mPlayer = nullptr;
    cDynamicProp* mProps[4] = {};
    std::vector<std::pair<const cDynamicProp*, int32_t>> mAttached;
    std::vector<std::pair<const cDynamicProp*, int32_t>> mActions;
    tMascotBossTuning mSavedTuning;
};

// Each case sets what the frame sees; the winner and its priority follow from the table's order, a tie
// going to the earlier row.
TEST_F(MascotLogicTest, TheArbitrationTakesTheHighestRowAndTheEarlierOnATie) {
    struct tCase {
        const char* mName;
        std::function<void(MascotLogicTest&)> mSet;
        int32_t mCurrent;
        int32_t mState;
        int32_t mPriority;
    };
    const tCase cases[] = {
        {"nothing asked: the patrol", [](MascotLogicTest&) {}, Logic::STATE_IDLE, Logic::STATE_PATROL, 2},
        {"patrol off: idle", [](MascotLogicTest&) { gMascotBossTuning.mMascotDisablePatrol = true; },
         Logic::STATE_IDLE, Logic::STATE_IDLE, 1},
        {"a taunt ties nothing and beats the blossom after a burn",
         [](MascotLogicTest& t) { t.Block()->mTauntPending = t.Block()->mBlossomAfterBurn = true; },
         Logic::STATE_IDLE, Logic::STATE_TAUNT, 12},
        {"the blossom after a burn alone", [](MascotLogicTest& t) { t.Block()->mBlossomAfterBurn = true; },
         Logic::STATE_IDLE, Logic::STATE_WINDUP, 6},
        {"the blossom after getting up", [](MascotLogicTest& t) { t.Block()->mBlossomAfterGetup = true; },
         Logic::STATE_IDLE, Logic::STATE_WINDUP, 21},
        {"in the blossom without its spin event", [](MascotLogicTest&) {}, Logic::STATE_WINDUP,
         Logic::STATE_WINDUP, 26},
        {"a charge result over a pending charge",
         [](MascotLogicTest& t) {
             t.Block()->mChargeResult = Data::CHARGE_ACTOR;
             t.Block()->mChargePending = true;
         },
         Logic::STATE_IDLE, Logic::STATE_CHARGE_FINISH, 14},
        {"the hat over a charge result",
         [](MascotLogicTest& t) {
             t.Block()->mChargeResult = Data::CHARGE_OBSTACLE;
             t.Block()->mHatPending = true;
         },
         Logic::STATE_IDLE, Logic::STATE_CHARGE_PREPARE, 15},
        {"down: vulnerable", [](MascotLogicTest& t) { t.Block()->mIsDown = true; }, Logic::STATE_IDLE,
         Logic::STATE_VULNERABLE, 24},
        {"a hit while down over vulnerable",
         [](MascotLogicTest& t) {
             t.Block()->mIsDown = true;
             t.mBoss->GetStatusInfo().mPendingHit = true;
         },
         Logic::STATE_IDLE, Logic::STATE_REACT_TO_HIT, 25},
        {"a hit standing", [](MascotLogicTest& t) { t.mBoss->GetStatusInfo().mPendingHit = true; },
         Logic::STATE_IDLE, Logic::STATE_REACT_TO_HIT, 19},
        {"slipped", [](MascotLogicTest& t) { t.Block()->mSlipped = true; }, Logic::STATE_IDLE,
         Logic::STATE_REACT_TO_HIT, 25},
        {"dead over everything", [](MascotLogicTest& t) {
             t.Block()->mSlipped = true;
             t.mBoss->GetStatusInfo().mDead = true;
         },
         Logic::STATE_IDLE, Logic::STATE_DEAD, 27},
        {"the burn request", [](MascotLogicTest& t) { t.Block()->mBurnRequest = true; }, Logic::STATE_IDLE,
         Logic::STATE_MELEE, 11},
        {"stop and burn off", [](MascotLogicTest& t) {
             t.Block()->mBurnRequest = true;
             gMascotBossTuning.mMascotDisableStopAndBurn = true;
         },
         Logic::STATE_IDLE, Logic::STATE_PATROL, 2},
        {"the arm test only when switched on", [](MascotLogicTest&) { gMascotBossTuning.mMascotDisableIkTest = false; },
         Logic::STATE_IDLE, Logic::STATE_THROW_PLAYER, 17},
        {"in the hit reaction", [](MascotLogicTest&) {}, Logic::STATE_REACT_TO_HIT, Logic::STATE_REACT_TO_HIT, 26},
        {"the murderball request", [](MascotLogicTest& t) { t.Block()->mMurderballRequest = true; },
         Logic::STATE_IDLE, Logic::STATE_PATROL, 2},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        gMascotBossTuning = mSavedTuning;
        Fresh();
        c.mSet(*this);
        int32_t priority = 0;
        EXPECT_EQ(mLogic.Arbitrate(c.mCurrent, &priority), c.mState);
        EXPECT_EQ(priority, c.mPriority);
    }
    // With the file's defaults the arm test, the jump up and the better position never win, whatever
    // else is asked.
    gMascotBossTuning = tMascotBossTuning();
    for (int32_t current : {Logic::STATE_IDLE, Logic::STATE_PATROL, Logic::STATE_CHASE}) {
        Fresh();
        const int32_t winner = mLogic.Arbitrate(current);
        EXPECT_NE(winner, Logic::STATE_THROW_PLAYER);
        EXPECT_NE(winner, Logic::STATE_JUMP_UP);
        EXPECT_NE(winner, Logic::STATE_GET_BETTER_POSITION);
        EXPECT_EQ(mLogic.GetBetterPositionPriority(current), 1);
        EXPECT_EQ(mLogic.JumpUpPriority(current), 1);
    }
}

// The hits that trigger the clearout shot: counted over the window ending now, their damage summed over
// the same window a second earlier; only shots (hit kind 4) count.
TEST_F(MascotLogicTest, TheClearoutShotCountsHitsUpToNowAndDamageUpToASecondBefore) {
    struct tHit {
        float mAgo;
        float mDamage;
        int32_t mKind;
    };
    struct tCase {
        const char* mName;
        std::vector<tHit> mHits;
        int32_t mPriority;
    };
    const std::vector<tHit> fiveNow(5, tHit{0.0f, 1.0f, 4});
    const tCase cases[] = {
        {"five shots now", fiveNow, 22},
        {"four shots", std::vector<tHit>(4, tHit{0.0f, 1.0f, 4}), 1},
        {"five blows of another kind", std::vector<tHit>(5, tHit{0.0f, 1.0f, 3}), 1},
        {"five shots, one before the window", {{0, 1, 4}, {1, 1, 4}, {2, 1, 4}, {2.5f, 1, 4}, {2.6f, 1, 4}}, 1},
        {"heavy damage just now: not yet", {{0.5f, 101.0f, 4}}, 1},
        {"heavy damage a second ago", {{1.0f, 101.0f, 4}}, 22},
        {"heavy damage at the damage window's start", {{3.5f, 101.0f, 4}}, 22},
        {"heavy damage before it", {{3.6f, 101.0f, 4}}, 1},
        {"damage of exactly the limit", {{1.0f, 100.0f, 4}}, 1},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        Fresh();
        for (tBossTargetCandidate& candidate : Info().mCandidates) candidate.mFirstList = tTimedEntryList();
        for (tTimedEntryList::tEntry& entry : Target().mFirstList.mEntries) entry = tTimedEntryList::tEntry();
        for (const tHit& hit : c.mHits) Target().mFirstList.Add(NOW - hit.mAgo, hit.mDamage, hit.mKind, 1.0f);
        EXPECT_EQ(mLogic.ShootClearoutPriority(Logic::STATE_IDLE), c.mPriority);
    }
    // A tie at 22: the mad shot under way (an earlier row) keeps the trigger's clearout shot out.
    GivePartnerProps();
    Fresh();
    for (int32_t i = 0; i < 5; ++i) Target().mFirstList.Add(NOW, 1.0f, 4, 1.0f);
    int32_t priority = 0;
    EXPECT_EQ(mLogic.Arbitrate(Logic::STATE_SHOOT_MADLY, &priority), Logic::STATE_SHOOT_MADLY);
    EXPECT_EQ(priority, 22);
    EXPECT_EQ(mLogic.Arbitrate(Logic::STATE_IDLE), Logic::STATE_SHOOT_CLEAROUT);
    // Not in the battle's first seconds.
    mBattle->mElapsed = gMascotBossTuning.mMascotMurderballInitialCooldown;
    EXPECT_EQ(mLogic.ShootClearoutPriority(Logic::STATE_IDLE), 1);
}

// The mascot slips on a spot of the kinds 1, 2, 5, 11 and 16 whose squared radius is at least 0.3, when
// it stands strictly inside it and is in its boss mode.
TEST_F(MascotLogicTest, TheMascotSlipsOnlyOnLargeSpotsOfTheSlipperyKinds) {
    struct tCase {
        int32_t mKind;
        float mRadiusSquared;
        float mDistance;
        int32_t mPriority;
    };
    const tCase cases[] = {{1, 1.0f, 0.5f, 23},  {2, 1.0f, 0.5f, 23},   {5, 1.0f, 0.5f, 23}, {11, 1.0f, 0.5f, 23},
                           {16, 1.0f, 0.5f, 23}, {3, 1.0f, 0.5f, 1},    {1, 0.29f, 0.1f, 1}, {1, 0.3f, 0.1f, 23},
                           {1, 1.0f, 1.0f, 1},   {1, 4.0f, 1.9f, 23}};
    mBoss->GetStatusInfo().mNpcMode = cBossMover::BOSS_NPC_MODE;
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mKind << " " << c.mRadiusSquared << " " << c.mDistance);
        cScene::tSurfaceSpotList* spots = mWorld.Scene().GetSurfaceSpots(c.mKind);
        ASSERT_NE(spots, nullptr);
        spots->mCount = 1;
        // Height plays no part.
        spots->mSpots[0].mPosition = COORD3(c.mDistance, 7.0f, 0.0f);
        spots->mSpots[0].mRadiusSquared = c.mRadiusSquared;
        EXPECT_EQ(mLogic.InteractionPriority(Logic::STATE_IDLE), c.mPriority);
        spots->mCount = 0;
    }
    mBoss->GetStatusInfo().mNpcMode = 0;
    cScene::tSurfaceSpotList* spots = mWorld.Scene().GetSurfaceSpots(1);
    spots->mCount = 1;
    spots->mSpots[0] = {COORD3(0.0f, 0.0f, 0.0f), 1.0f};
    EXPECT_EQ(mLogic.InteractionPriority(Logic::STATE_IDLE), 1) << "not in its boss mode";
    spots->mCount = 0;
}

// PostExecute clears the single-frame requests and the charge result, so that what the battle sets
// lives for one Execute; a charge that ran past its target ends with result 2 once the pass is a
// second old. The stopwatch keeps counting outside Vulnerable, which then ends at once.
TEST_F(MascotLogicTest, PostExecuteClearsTheFrameRequestsAndEndsAChargeThatPassedItsTarget) {
    Fresh();
    Data& block = *Block();
    block.mSlipped = block.mMurderballRequest = block.mBurnRequest = block.mHitOnPatrol = true;
    block.mBlossomAfterBurn = block.mBlossomAfterGetup = block.mHatPending = block.mTauntPending = true;
    block.mChargeResult = Data::CHARGE_ACTOR;
    mLogic.PostExecute(mBoss, Logic::STATE_IDLE);
    EXPECT_FALSE(block.mSlipped || block.mMurderballRequest || block.mBurnRequest || block.mHitOnPatrol ||
                 block.mBlossomAfterBurn || block.mBlossomAfterGetup);
    EXPECT_EQ(block.mChargeResult, Data::CHARGE_NONE);
    EXPECT_TRUE(block.mHatPending && block.mTauntPending) << "not single-frame requests";

    struct tCase {
        float mPassedAgo;
        int32_t mState;
        int32_t mResult;
    };
    for (const tCase& c : {tCase{1.5f, Logic::STATE_CHARGE, Data::CHARGE_PASSED}, tCase{0.5f, Logic::STATE_CHARGE, -1},
                           tCase{1.5f, Logic::STATE_IDLE, -1}}) {
        SCOPED_TRACE(testing::Message() << c.mPassedAgo << " " << c.mState);
        mLogic.mChargePassedTime = NOW - c.mPassedAgo;
        mLogic.PostExecute(mBoss, c.mState);
        EXPECT_EQ(block.mChargeResult, c.mResult);
    }

    mLogic.mVulnerableElapsed = 0.0f;
    mLogic.mVulnerableLimit = 4.0f;
    for (int32_t frame = 0; frame < 130; ++frame) mLogic.Update(mBoss, 1.0f / 30.0f);
    Enter(Logic::STATE_VULNERABLE);
    block.mHatPending = false;
    tActorCommand command;
    EXPECT_EQ(mLogic.RunVulnerable(mBoss, &command), Logic::STATE_IDLE) << "the spell ran out in Idle";
}

// The hit reaction picks its variant and the state it returns to from what came before: a slip
// (unless already vulnerable) lays the mascot down for the slip's spell, a hit on patrol goes back to
// the patrol, a hit while vulnerable back to the spell.
TEST_F(MascotLogicTest, TheHitReactionReturnsToWhatTheHitInterrupted) {
    struct tCase {
        int32_t mPrevious;
        bool mSlipped;
        int32_t mVariant;
        int32_t mDefault;
        bool mSpellRestarts;
    };
    const tCase cases[] = {{Logic::STATE_IDLE, true, 2, Logic::STATE_VULNERABLE, true},
                           {Logic::STATE_PATROL, true, 2, Logic::STATE_VULNERABLE, true},
                           {Logic::STATE_VULNERABLE, true, 0, Logic::STATE_VULNERABLE, false},
                           {Logic::STATE_PATROL, false, 1, Logic::STATE_PATROL, false},
                           {Logic::STATE_CHASE, false, 0, Logic::STATE_IDLE, false}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mPrevious << " slipped " << c.mSlipped);
        Fresh();
        Enter(c.mPrevious);
        Enter(Logic::STATE_REACT_TO_HIT, true);
        Block()->mSlipped = c.mSlipped;
        mLogic.mVulnerableElapsed = 9.0f;
        tActorCommand command;
        EXPECT_EQ(mLogic.RunReactToHit(mBoss, &command), Logic::STATE_REACT_TO_HIT);
        EXPECT_EQ(Info().mChosenVariant, c.mVariant);
        EXPECT_EQ(Info().mDefaultState, c.mDefault);
        EXPECT_EQ(mLogic.mVulnerableElapsed == 0.0f, c.mSpellRestarts);
        EXPECT_EQ(command.mBoss.mState, Logic::ANIM_HIT);
        EXPECT_TRUE(command.mBoss.mForce);
    }
}

// Leaving any of the three shots puts the hat and the launcher away (9) and the flamethrowers on the
// arms (10), even into another shot; every change of state switches both flames off.
TEST_F(MascotLogicTest, LeavingAShotPutsThePropsBackAndEveryChangeSwitchesTheFlamesOff) {
    GivePartnerProps();
    struct tCase {
        int32_t mOld;
        int32_t mNew;
        bool mAttaches;
    };
    const tCase cases[] = {{Logic::STATE_SHOOT, Logic::STATE_IDLE, true},
                           {Logic::STATE_SHOOT_CLEAROUT, Logic::STATE_SHOOT_MADLY, true},
                           {Logic::STATE_SHOOT_MADLY, Logic::STATE_CHARGE, true},
                           {Logic::STATE_PATROL, Logic::STATE_SHOOT, false}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mOld << " -> " << c.mNew);
        mAttached.clear();
        mActions.clear();
        mLogic.OnStateChange(c.mOld, c.mNew);
        using tSent = std::vector<std::pair<const cDynamicProp*, int32_t>>;
        EXPECT_EQ(mActions, (tSent{{mProps[0], 3}, {mProps[1], 3}}));
        const tSent attached = c.mAttaches ? tSent{{mProps[2], 9}, {mProps[3], 9}, {mProps[0], 10}, {mProps[1], 10}}
                                           : tSent{};
        EXPECT_EQ(mAttached, attached);
    }
}

// With a near target beside it the arm blends in by 0.067 a frame: the flame lights on the 12th frame
// (0.804 > 0.8) and, once the target is gone, the weight is at most 0.8 again on the third frame. Out
// of the four firing states the weight decays and nothing is sent.
TEST_F(MascotLogicTest, TheFlameLightsOnTheTwelfthFrameAndFadesOnTheThirdAfter) {
    GivePartnerProps();
    Fresh();
    const float near = 1.0f;
    int32_t lit = -1;
    for (int32_t frame = 1; frame <= 15; ++frame) {
        mActions.clear();
        mLogic.mRightFlameTarget.mDistance = near;
        mLogic.UpdateRightFlame();
        if (lit < 0 && !mActions.empty()) lit = frame;
    }
    EXPECT_EQ(lit, 12);
    EXPECT_EQ(mActions, (std::vector<std::pair<const cDynamicProp*, int32_t>>{{mProps[1], 2}}));
    EXPECT_FLOAT_EQ(Info().mArmAims[cNPCAIBossStateInfo::ARM_RIGHT].mWeight, 1.0f);
    EXPECT_TRUE(Info().mArmAims[cNPCAIBossStateInfo::ARM_RIGHT].mActive);
    std::vector<bool> above;
    for (int32_t frame = 1; frame <= 3; ++frame) {
        mLogic.mRightFlameTarget.Reset();
        mLogic.UpdateRightFlame();
        above.push_back(Info().mArmAims[cNPCAIBossStateInfo::ARM_RIGHT].mWeight >
                        gMascotBossTuning.mMascotFlameFireAtIkValue);
    }
    EXPECT_EQ(above, (std::vector<bool>{true, true, false}));
    // Out of the firing states: decays, sends nothing.
    Enter(Logic::STATE_TAUNT);
    mActions.clear();
    const float before = Info().mArmAims[cNPCAIBossStateInfo::ARM_RIGHT].mWeight;
    mLogic.mRightFlameTarget.mDistance = near;
    mLogic.UpdateRightFlame();
    EXPECT_FLOAT_EQ(Info().mArmAims[cNPCAIBossStateInfo::ARM_RIGHT].mWeight, before - 0.067f);
    EXPECT_TRUE(mActions.empty());
}

// A side target lies ahead and strictly between the sideways bounds, positive to the right; straight
// ahead is none unless the least sideways distance is negative.
TEST_F(MascotLogicTest, SideTargetsLieStrictlyWithinTheirBoundsAhead) {
    const float max = 20.0f * Logic::FOOT;
    struct tCase {
        COORD3 mPoint;
        float mMinFt;
        bool mRight;
        bool mLeft;
    };
    // The mascot faces +z: its right is -x.
    const tCase cases[] = {
        {{-1.0f, 0.0f, 2.0f}, 0.0f, true, false}, {{1.0f, 0.0f, 2.0f}, 0.0f, false, true},
        {{0.0f, 0.0f, 2.0f}, 0.0f, false, false}, {{0.0f, 0.0f, 2.0f}, -1.0f, true, true},
        {{-1.0f, 0.0f, -2.0f}, 0.0f, false, false}, {{-1.0f, 0.0f, 0.0f}, 0.0f, false, false},
        {{-max, 0.0f, 2.0f}, 0.0f, false, false}, {{-(max - 0.01f), 0.0f, 2.0f}, 0.0f, true, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mPoint.x << "," << c.mPoint.z << " min " << c.mMinFt);
        gMascotBossTuning.mMascotFlameMinSideDistFt = c.mMinFt;
        mLogic.mRightFlameTarget.Reset();
        mLogic.mLeftFlameTarget.Reset();
        mLogic.SideTest(c.mPoint);
        EXPECT_EQ(mLogic.mRightFlameTarget.mFound, c.mRight);
        EXPECT_EQ(mLogic.mLeftFlameTarget.mFound, c.mLeft);
    }
    // The nearer ahead replaces the farther.
    gMascotBossTuning.mMascotFlameMinSideDistFt = 0.0f;
    mLogic.mRightFlameTarget.Reset();
    mLogic.SideTest({-1.0f, 0.0f, 4.0f});
    mLogic.SideTest({-1.0f, 0.0f, 2.0f});
    mLogic.SideTest({-1.0f, 0.0f, 3.0f});
    EXPECT_FLOAT_EQ(mLogic.mRightFlameTarget.mDistance, 2.0f);
}

// Players count as side targets only on the upper level, whatever the mascot's own level.
TEST_F(MascotLogicTest, PlayersAreSideTargetsOnlyOnTheUpperLevel) {
    ASSERT_TRUE(bosslogictest::Parse(*mWorld.Scene().GetBattleAssetManager(),
                                     "cBossNode Floor { Boss = \"boss_mascot\" Type = 11 Location = \"0,0,0\" "
                                     "TargetLocation = \"0,5,0\" Radius = 1 }\n",
                                     "battle_mascot.txt"));
    mBattle->mDataLoaded = false;
    mBattle->LoadBattleData("data/datafile/battles/absent.txt");
    mLogic.LoadArena();
    ASSERT_NE(mLogic.FloorNode(), nullptr);
    struct tCase {
        float mMascotHeight;
        float mPlayerHeight;
        bool mFound;
    };
    for (const tCase& c : {tCase{0.0f, 5.0f, true}, tCase{0.0f, 0.0f, false}, tCase{5.0f, 5.0f, true},
                           tCase{5.0f, 0.0f, false}, tCase{0.0f, 2.5f, false}}) {
        SCOPED_TRACE(testing::Message() << c.mMascotHeight << " " << c.mPlayerHeight);
        Place(mBoss, {0.0f, c.mMascotHeight, 0.0f});
        Place(mPlayer, {-1.0f, c.mPlayerHeight, 3.0f});
        mLogic.FindFlameTargets();
        EXPECT_EQ(mLogic.mRightFlameTarget.mFound, c.mFound);
        EXPECT_FALSE(mLogic.mLeftFlameTarget.mFound);
    }
    mBattle->UnloadBattleData();
}

// A target without a candidate record is out of every range: the stop and burn ends, the chase asks
// for no burn, and the patrol shot has no distance to exceed.
TEST_F(MascotLogicTest, ATargetWithoutARecordFailsEveryRangeTest) {
    Fresh();
    Enter(Logic::STATE_MELEE);
    Target().mDistanceSq = 1.0f;
    tActorCommand command;
    EXPECT_EQ(mLogic.RunMelee(mBoss, &command), Logic::STATE_MELEE) << "in range with its record";
    Target().mIdentity = tBossTargetCandidate::NO_IDENTITY;
    ASSERT_EQ(Info().FindCandidate(mPlayer), nullptr);
    EXPECT_LT(mLogic.TargetDistanceSquared(), 0.0f);
    EXPECT_EQ(mLogic.RunMelee(mBoss, &command), Logic::STATE_IDLE);
    EXPECT_EQ(mLogic.ShootPriority(Logic::STATE_IDLE), 1);
}

// After a long chase with the target in sight the mascot asks to burn it when near, else to shoot;
// a target without a record is asked for nothing.
TEST_F(MascotLogicTest, ALongChaseAsksForABurnNearAndAShotFar) {
    const float burn = 20.0f * Logic::FOOT;
    struct tCase {
        const char* mName;
        float mChaseSeconds;
        bool mVisible;
        float mDistanceSq;
        bool mRecord;
        bool mBurn;
        bool mShot;
    };
    const tCase cases[] = {
        {"near", 5.0f, true, burn * burn - 0.1f, true, true, false},
        {"far", 5.0f, true, burn * burn, true, false, true},
        {"not yet long", 3.0f, true, 1.0f, true, false, false},
        {"out of sight", 5.0f, false, 1.0f, true, false, false},
        {"without a record", 5.0f, true, 1.0f, false, false, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        Fresh();
        bosslogictest::Enter(mBoss, Logic::STATE_CHASE, NOW - c.mChaseSeconds, NOW);
        tBossTargetCandidate* record = Info().FindCandidate(mPlayer);
        ASSERT_NE(record, nullptr);
        record->mVisible.Update(c.mVisible, NOW);
        record->mDistanceSq = c.mDistanceSq;
        const int32_t identity = record->mIdentity;
        if (!c.mRecord) record->mIdentity = tBossTargetCandidate::NO_IDENTITY;
        mLogic.Update(mBoss, 1.0f / 30.0f);
        EXPECT_EQ(Block()->mBurnRequest, c.mBurn);
        EXPECT_EQ(Block()->mMurderballRequest, c.mShot);
        record->mIdentity = identity;
    }
}

// The quick debug's recorded patrol path takes 24 points and no more.
TEST_F(MascotLogicTest, TheRecordedPatrolPathStopsAtItsTwentyFourPoints) {
    for (int32_t i = 0; i < Logic::MAX_RECORDED_POINTS; ++i) EXPECT_TRUE(mLogic.RecordPathPoint({1.0f * i, 0.0f, 0.0f}));
    EXPECT_FALSE(mLogic.RecordPathPoint({99.0f, 0.0f, 0.0f}));
    EXPECT_EQ(mLogic.mRecordedPath.mNumPoints, 24);
    EXPECT_FLOAT_EQ(mLogic.mRecordedPath.mPoints[23].x, 23.0f);
    mLogic.Reset();
    EXPECT_EQ(mLogic.mRecordedPath.mNumPoints, 0);
}

}  // namespace

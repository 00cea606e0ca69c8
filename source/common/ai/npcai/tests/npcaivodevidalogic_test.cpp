// Vodevida's logic on the gunship battle's least form: Vodevida in its boss slot at the origin facing
// +z with the player as his target. The rating with its ties and its order, the handler chain, the
// step zones with the rear pair no key line reaches, the step, dodge and combo choices, the thrown
// prop's reach, the aim blends, the parry's release and the flare's creation.
#include "source/common/ai/npcai/assignments/npcaivodevidalogic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "library/physicslib/common/physicsproxyobject.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlegunship.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/tests/bosslogicfixture.h"
#include "source/common/ai/npcai/util/npcaigunshipbarrage.h"
#include "source/common/ai/tests/factoryscope.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/level.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using bosslogictest::Place;
using Logic = cNPCAIVodevidaLogic;
using Block = cNPCAIVodevidaStateData;
constexpr int32_t GUNSHIP = 15;
constexpr int32_t GUNSHIP_LEVEL = 38;
constexpr float NOW = 100.0f;
constexpr float FOOT = 0.3048037f;
constexpr float DEGREE = 0.017453292f;

constexpr int32_t IDLE = Logic::STATE_IDLE;
constexpr int32_t DEAD = Logic::STATE_DEAD;
constexpr int32_t HIT = Logic::STATE_REACT_TO_HIT;
constexpr int32_t MELEE = Logic::STATE_MELEE;
constexpr int32_t CLEAROUT = Logic::STATE_CLEAROUT;
constexpr int32_t DODGE = Logic::STATE_DODGE;
constexpr int32_t MOVE = Logic::STATE_MOVE;
constexpr int32_t STEP = Logic::STATE_MELEE_MOVE;
constexpr int32_t RELENT = Logic::STATE_RELENT;
constexpr int32_t APPROACH = Logic::STATE_APPROACH;
constexpr int32_t BLOCKING = Logic::STATE_PROJECTILE_BLOCK;
constexpr int32_t PARRY = Logic::STATE_PARRY;
constexpr int32_t KICK = Logic::STATE_INTERACTION;
constexpr int32_t SPECIAL = Logic::STATE_MELEE_SPECIAL;
constexpr int32_t SHOOT = Logic::STATE_SHOOT;
constexpr int32_t TAUNT = Logic::STATE_TAUNT;
constexpr int32_t FLARE = Logic::STATE_THROW_PROP;
constexpr int32_t VULNERABLE = Logic::STATE_VULNERABLE;

// The draws the choices make, in order; past the script, 0.
std::vector<int32_t> gDraws;
std::vector<int32_t> gDrawLimits;
int32_t ScriptedDraw(int32_t n) {
    gDrawLimits.push_back(n);
    if (gDraws.empty()) return 0;
    const int32_t value = gDraws.front();
    gDraws.erase(gDraws.begin());
    return value;
}

std::vector<int32_t>* gSent = nullptr;
std::vector<std::string>* gSentNames = nullptr;
std::vector<cPropThrownBroadcastEvent> gThrown;
void RecordSent(cScene*, const cBroadcastEvent& event) {
    if (gSent != nullptr) gSent->push_back(event.mBroadcastType);
    if (const auto* thrown = dynamic_cast<const cPropThrownBroadcastEvent*>(&event)) gThrown.push_back(*thrown);
    if (const auto* request = dynamic_cast<const cPropCreationRequestBroadcastEvent*>(&event)) {
        const cBaseItem* item = request->mParams.mItemDefinition;
        if (gSentNames != nullptr && item != nullptr && item->GetName() != nullptr)
            gSentNames->push_back(item->GetName());
    }
}

// The logic with the handlers it runs recorded, and their answers scripted when asked.
class cTestVodevida : public cNPCAIVodevidaLogic {
public:
    using cNPCAIVodevidaLogic::cNPCAIVodevidaLogic;
    int32_t RunHandler(int32_t state, cGameActor* actor, tActorCommand* command) override {
        mRan.push_back(state);
        if (mScripted) {
            for (const auto& answer : mAnswers)
                if (answer.first == state) return answer.second;
            return state;
        }
        return cNPCAIVodevidaLogic::RunHandler(state, actor, command);
    }
    void DropTarget() { mTarget = nullptr; }
    bool mScripted = false;
    std::vector<std::pair<int32_t, int32_t>> mAnswers;
    std::vector<int32_t> mRan;
};

class VodevidaLogicTest : public testing::Test {
protected:
    void SetUp() override {
        mSavedTuning = gVodevidaBossTuning;
        Logic::sRandomInt = ScriptedDraw;
        gDraws.clear();
        gDrawLimits.clear();
        cScene& scene = mWorld.Scene();
        scene.GetAIManager()->GetLevel()->SetLevel(GUNSHIP_LEVEL, 0, 0, 0, 0);
        Battles().StartBattle(GUNSHIP, 1);
        ASSERT_EQ(Battle().mState, cBattleInterface::STATE_RUNNING);
        bosslogictest::RunBattle(Battle(), NOW);
        mBoss = bosslogictest::SpawnNPC(scene, mBossDefinition, 2);
        ASSERT_NE(mBoss, nullptr);
        Battle().RegisterBosses();
        ASSERT_EQ(Battle().GetBossActor(cBattleGunship::BOSS_SLOT), mBoss);
        for (int32_t i = 1; i < 4; ++i) scene.GetActorManager()->GetPlayer(i)->SetInactive(true);
        Place(mWorld.ActivePlayer(0), {0.0f, 0.0f, 1.0f});
        Place(mBoss, {0.0f, 0.0f, 0.0f});
        mLogic.SetKind(Logic::KIND);
        bosslogictest::SetSceneNow(scene, NOW);
        tActorCommand command;
        ASSERT_TRUE(mLogic.Execute(mBoss, &command));
        mPlayer = mLogic.GetTarget();
        ASSERT_NE(mPlayer, nullptr);
        ASSERT_NE(Data(), nullptr);
        ASSERT_TRUE(Data()->Ready()) << "the battle runs and the time is past 0";
        // Every step and dodge lands on the roof unless a case says otherwise.
        for (Block::tTransition& record : Data()->mTransitions) record.mAvailable = 1;
        gSent = &mSent;
        gSentNames = &mSentNames;
        mWorld.Broadcasts().SetSendObserver(RecordSent);
    }
    void TearDown() override {
        gSent = nullptr;
        gSentNames = nullptr;
        mWorld.Broadcasts().SetSendObserver(nullptr);
        Logic::sRandomInt = RandomInt;
        gVodevidaBossTuning = mSavedTuning;
        Battles().EndBattleByIndex(GUNSHIP);
    }
    cBattleManager& Battles() { return *mWorld.Scene().GetAIManager()->GetBattleManager(); }
    cBattleGunship& Battle() { return *static_cast<cBattleGunship*>(Battles().mBattles[GUNSHIP]); }
    cNPCAIBossStateInfo& Info() { return bosslogictest::Info(mBoss); }
    Block* Data() { return mLogic.Block(); }
    tBossTargetCandidate& Target() { return *Info().FindCandidate(mPlayer); }
    void Enter(int32_t state) { bosslogictest::Enter(mBoss, state, NOW, NOW); }
    // The player where the case puts him, the sectors rebuilt round the boss.
    void PlaceTarget(const COORD3& at) {
        Place(mPlayer, at);
        Target().mDistanceSq = at.x * at.x + at.z * at.z;
        mLogic.UpdateMeleeCone();
        mLogic.UpdateStepZones();
    }

    tVodevidaBossTuning mSavedTuning;
    testsupport::tGameObjectFactoryScope mFactory;
    gametest::cGameWorld mWorld;
    bosslogictest::cBossCharacter mBossDefinition{"cast_vodevida_boss", Logic::KIND};
    cTestVodevida mLogic{&mWorld.Scene()};
    cNPCActor* mBoss = nullptr;
    cGameActor* mPlayer = nullptr;
    std::vector<int32_t> mSent;
    std::vector<std::string> mSentNames;
};

// The rule alone: from Idle at 0, a later state takes the lead only with a strictly higher score, so
// of equal scores the one rated first stays. The pairs the fight relies on: Parry 14 over Melee 6,
// Melee 6 over the step's 5, Vulnerable 17 over the flare's 16, but not over Dead 20 or the hit
// reactions 18 and 19.
TEST(VodevidaRating, ALaterStateLeadsOnlyWithAStrictlyHigherScore) {
    struct tCase {
        const char* mWhat;
        std::vector<std::pair<int32_t, int32_t>> mScores;  // state, score
        int32_t mWinner;
    };
    const tCase cases[] = {
        {"nothing scores: Idle", {}, IDLE},
        {"parry over melee", {{MELEE, 6}, {PARRY, 14}}, PARRY},
        {"melee over the step", {{MELEE, 6}, {STEP, 5}}, MELEE},
        {"vulnerable over the flare", {{FLARE, 16}, {VULNERABLE, 17}}, VULNERABLE},
        {"dead stays over vulnerable", {{DEAD, 20}, {FLARE, 16}, {VULNERABLE, 17}}, DEAD},
        {"a knocked reaction stays over vulnerable", {{HIT, 18}, {VULNERABLE, 17}}, HIT},
        {"the held reaction stays over vulnerable", {{HIT, 19}, {VULNERABLE, 17}}, HIT},
        {"a tie keeps the earlier: block before the kick", {{BLOCKING, 11}, {KICK, 11}}, BLOCKING},
        {"a tie keeps the earlier: melee before the step", {{MELEE, 11}, {STEP, 11}}, MELEE},
        {"a taunt beats nothing", {{TAUNT, 1}}, TAUNT},
    };
    for (const tCase& c : cases) {
        int32_t scores[Logic::NUM_RATED_STATES] = {};
        for (const auto& [state, score] : c.mScores)
            for (int32_t i = 0; i < Logic::NUM_RATED_STATES; ++i)
                if (Logic::RATED_STATES[i] == state) scores[i] = score;
        EXPECT_EQ(Logic::PickState(scores), c.mWinner) << c.mWhat;
    }
}

// The same pairs from the scores the boss's own records give: the target in the melee cone with the
// melee type 1 (and the parry opportunity), the target in a step zone on the roof, the boss dead and
// the vulnerable request set, the exploit flag with the vulnerable request.
TEST_F(VodevidaLogicTest, TheScoresOfHisRecordsPickParryMeleeDeadAndTheReaction) {
    struct tCase {
        const char* mWhat;
        bool mParry;
        bool mDead;
        bool mVulnerable;
        bool mExploit;
        int32_t mWinner;
    };
    const tCase cases[] = {
        {"parry 14 over melee 6", true, false, false, false, PARRY},
        {"melee 6 over the step 5", false, false, false, false, MELEE},
        {"vulnerable 17 over melee", false, false, true, false, VULNERABLE},
        {"dead 20 over vulnerable 17", false, true, true, false, DEAD},
        {"the forced reaction 18 over vulnerable 17", false, false, true, true, HIT},
    };
    for (const tCase& c : cases) {
        Enter(IDLE);
        // 45 degrees to his right, 4 feet off: in the melee cone and the right side step.
        PlaceTarget({std::sin(45.0f * DEGREE) * 4.0f * FOOT, 0.0f, std::cos(45.0f * DEGREE) * 4.0f * FOOT});
        Data()->mMeleeType = Block::MELEE_ATTACK;
        Data()->mTargetZoneClass = GUNSHIP_ZONE_MELEE;
        Data()->ParryOpportunity() = c.mParry;
        Data()->VulnerableRequest() = c.mVulnerable;
        Data()->Exploit() = c.mExploit;
        mBoss->GetStatusInfo().mDead = c.mDead;
        ASSERT_TRUE(Data()->MeleeCone().mContainsTarget) << c.mWhat;
        ASSERT_TRUE(mLogic.IsTargetInAnyStepZone()) << c.mWhat;
        EXPECT_EQ(mLogic.ScoreMelee(), 6) << c.mWhat;
        EXPECT_EQ(mLogic.ScoreMeleeMove(), 5) << c.mWhat;
        EXPECT_EQ(mLogic.ArbitrateState(IDLE), c.mWinner) << c.mWhat;
    }
}

// The flare's 16 from his records: his gun held in 771, no flare out, the target standing on the roof
// (the allowable zone) for longer than "VODEVIDA_FLARE_THROW_ON_ROOF_TIMER", not in zone group 2, the
// gunship outside the orbit arc that bars the throw. Vulnerable 17 takes over from it, Dead 20 from both.
TEST_F(VodevidaLogicTest, TheFlaresScoreGivesWayToVulnerableAndBothToDeath) {
    cMarkedZone roof, group2;
    const COORD3 corners[] = {{-10, -1, -10}, {10, -1, -10}, {10, -1, 10}, {-10, -1, 10}};
    for (int32_t i = 0; i < cMarkedZone::NUM_POINTS; ++i) roof.mPoints[i] = corners[i];
    roof.mHeight = 5.0f;
    group2.mPoints[0] = COORD3(0.0f, -1.0f, 1.0f);
    group2.mCircleRadius = 0.5f;
    group2.mHeight = 5.0f;
    Battle().mAllowableZone = &roof;
    // The target has stood on the roof since long before: no frame saw him off it.
    for (auto& times : mLogic.mAllowableZoneTimes) times[1] = 0.0f;
    // Without the flare, Shoot's 2 leads: the target stands on the roof, off the melee platform.
    cAnimStateController* main = mBoss->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER);
    ASSERT_NE(main, nullptr);
    struct tCase {
        const char* mWhat;
        int32_t mAnim;
        float mOrbit;
        bool mFlareOut;
        bool mInGroup2;
        bool mVulnerable;
        bool mDead;
        int32_t mFlareScore;
        int32_t mWinner;
    };
    const tCase cases[] = {
        {"the flare 16", Logic::ANIM_GUN_HOLD, 0.5f, false, false, false, false, 16, FLARE},
        {"vulnerable 17 over the flare", Logic::ANIM_GUN_HOLD, 0.5f, false, false, true, false, 16, VULNERABLE},
        {"dead 20 over both", Logic::ANIM_GUN_HOLD, 0.5f, false, false, true, true, 16, DEAD},
        {"the gunship in the barred arc", Logic::ANIM_GUN_HOLD, 3.0f, false, false, false, false, 0, SHOOT},
        {"a flare already out", Logic::ANIM_GUN_HOLD, 0.5f, true, false, false, false, 0, SHOOT},
        {"the target in zone group 2", Logic::ANIM_GUN_HOLD, 0.5f, false, true, false, false, 0, SHOOT},
        {"not in his gun pose", Logic::ANIM_LOCOMOTION, 0.5f, false, false, false, false, 0, SHOOT},
    };
    for (const tCase& c : cases) {
        Enter(IDLE);
        PlaceTarget({0.0f, 0.0f, 1.0f});
        main->mCurrentState = main->mDesiredState = c.mAnim;
        Battle().mOrbit.mAngle = c.mOrbit;
        Battle().mSecondZoneGroup[0] = c.mInGroup2 ? &group2 : nullptr;
        Data()->mFlarePropId = c.mFlareOut ? 7 : BOSS_NO_ID;
        Data()->VulnerableRequest() = c.mVulnerable;
        mBoss->GetStatusInfo().mDead = c.mDead;
        EXPECT_EQ(mLogic.ScoreThrowProp(), c.mFlareScore) << c.mWhat;
        EXPECT_EQ(mLogic.ArbitrateState(IDLE), c.mWinner) << c.mWhat;
    }
    Battle().mAllowableZone = nullptr;
    Battle().mSecondZoneGroup[0] = nullptr;
}

// Until he is ready (the gunship battle running, the time past 0) he only faces his target: 785 aimed
// at it, the mover's arrival at "stop_distance" and its pivot limit "pivot_turn_limit" within pi.
TEST_F(VodevidaLogicTest, UntilHeIsReadyHeOnlyFacesHisTarget) {
    Data()->Ready() = false;
    Enter(MELEE);
    gVodevidaBossTuning.mPivotTurnLimit = 7.0f;
    Battles().EndBattleByIndex(GUNSHIP);
    tActorCommand command;
    EXPECT_EQ(mLogic.RunState(MELEE, mBoss, &command), IDLE);
    EXPECT_FALSE(Data()->Ready());
    EXPECT_EQ(command.mBoss.mState, Logic::ANIM_LOCOMOTION);
    EXPECT_EQ(command.mBoss.mTarget, mPlayer);
    ASSERT_NE(mLogic.GetBoundMover(), nullptr);
    EXPECT_EQ(mLogic.GetBoundMover()->mArrivalDistance, gVodevidaBossTuning.mStopDistance);
    EXPECT_NEAR(mLogic.GetBoundMover()->mPivotAngle, 3.14159265f, 1e-5f);
    Battles().StartBattle(GUNSHIP, 1);
}

// Each handler's answer is fed once to each later handler of the fixed order, never back to an
// earlier one: a handler that answers a later state lets that state run in the same call.
TEST_F(VodevidaLogicTest, EachHandlersAnswerFeedsOnlyTheLaterHandlers) {
    struct tCase {
        const char* mWhat;
        int32_t mState;
        std::vector<std::pair<int32_t, int32_t>> mAnswers;
        std::vector<int32_t> mRan;
        int32_t mResult;
    };
    const tCase cases[] = {
        {"Idle stays", IDLE, {}, {IDLE}, IDLE},
        {"Idle to Shoot runs Shoot too", IDLE, {{IDLE, SHOOT}}, {IDLE, SHOOT}, SHOOT},
        {"Move to Parry to ThrowProp", MOVE, {{MOVE, PARRY}, {PARRY, FLARE}}, {MOVE, PARRY, FLARE}, FLARE},
        {"Shoot to Dodge stops: Dodge is earlier", SHOOT, {{SHOOT, DODGE}}, {SHOOT}, DODGE},
        {"ThrowProp to Shoot stops", FLARE, {{FLARE, SHOOT}}, {FLARE}, SHOOT},
        {"Vulnerable, the last, runs alone", VULNERABLE, {{VULNERABLE, IDLE}}, {VULNERABLE}, IDLE},
        {"ReactToHit to Vulnerable", HIT, {{HIT, VULNERABLE}}, {HIT, VULNERABLE}, VULNERABLE},
    };
    mLogic.mScripted = true;
    for (const tCase& c : cases) {
        mLogic.mAnswers = c.mAnswers;
        mLogic.mRan.clear();
        tActorCommand command;
        EXPECT_EQ(mLogic.RunHandlerChain(c.mState, mBoss, &command), c.mResult) << c.mWhat;
        EXPECT_EQ(mLogic.mRan, c.mRan) << c.mWhat;
    }
}

// The step zones round the boss at the origin facing +z, and the highest available zone holding the
// target: the rear pair (4 and 5) keep 67.5 degrees, 0 to 8 feet and 123.75 degrees off his heading
// whatever the first step-side set says; a zone whose move does not land on the roof is passed over;
// a target in none gives 11.
TEST_F(VodevidaLogicTest, TheStepZoneIsTheHighestAvailableOneHoldingTheTarget) {
    gVodevidaBossTuning.mStepSideAngleOffset = 10.0f;
    gVodevidaBossTuning.mStepSideAngleCone = 5.0f;
    gVodevidaBossTuning.mStepSideMaxrange = 1.0f;
    Enter(IDLE);
    PlaceTarget({0.0f, 0.0f, 1.0f});
    for (int32_t zone : {4, 5}) {
        const tSectorZone& sector = Data()->StepZone(zone).mZone;
        EXPECT_NEAR(sector.mArcWidth, 67.5f * DEGREE, 1e-5f) << zone;
        EXPECT_EQ(sector.mInnerRadius, 0.0f) << zone;
        EXPECT_NEAR(sector.mOuterRadius, 8.0f * FOOT, 1e-5f) << zone;
        EXPECT_NEAR(sector.mHeadingOffset, (zone == 4 ? 123.75f : -123.75f) * DEGREE, 1e-5f) << zone;
    }
    gVodevidaBossTuning = mSavedTuning;
    // At a bearing (degrees off his heading, positive towards +x) and a distance in feet.
    auto at = [](float bearing, float feet) {
        return COORD3(std::sin(bearing * DEGREE) * feet * FOOT, 0.0f, std::cos(bearing * DEGREE) * feet * FOOT);
    };
    struct tCase {
        const char* mWhat;
        COORD3 mAt;
        int32_t mUnavailable;  // a step record that does not land, -1 none
        int32_t mZone;
    };
    const tCase cases[] = {
        {"close ahead: back step (3) over the side pair", at(0.0f, 1.0f), -1, 3},
        {"ahead at 6.5 ft: forward (0)", at(0.0f, 6.5f), -1, 0},
        {"rear right, 5 ft: rear side 4", at(123.75f, 5.0f), -1, 4},
        {"rear left, 5 ft: rear side 5", at(-123.75f, 5.0f), -1, 5},
        {"rear right, its move off the roof: none", at(123.75f, 5.0f), 4, Logic::NO_STEP_ZONE},
        {"behind, 5 ft: the turn (6)", at(180.0f, 5.0f), -1, 6},
        {"far ahead, 15 ft: roll forward (7)", at(0.0f, 15.0f), -1, 7},
        {"ahead right, 10 ft: forward side (8) before the roll", at(30.0f, 10.0f), -1, 8},
        {"ahead left, 10 ft: forward side (9)", at(-30.0f, 10.0f), -1, 9},
        {"ahead left, 10 ft, 9 unavailable: none", at(-30.0f, 10.0f), 9, Logic::NO_STEP_ZONE},
        {"beyond every zone: none", at(0.0f, 30.0f), -1, Logic::NO_STEP_ZONE},
    };
    for (const tCase& c : cases) {
        for (int32_t i = 0; i < Block::NUM_STEP_ZONES; ++i) Data()->StepRecord(i).mAvailable = i != c.mUnavailable;
        PlaceTarget(c.mAt);
        EXPECT_EQ(mLogic.ChooseStepZone(), c.mZone) << c.mWhat;
    }
}

// Each measured move turned by his heading lands beside him, and the roof decides whether it is
// available; the available dodges are the number of dodge variants.
TEST_F(VodevidaLogicTest, TheMovesLandByHisHeadingAndTheRoofDecidesTheirAvailability) {
    cMarkedZone roof;
    const COORD3 corners[] = {{-2, -1, -2}, {2, -1, -2}, {2, -1, 2}, {-2, -1, 2}};
    for (int32_t i = 0; i < cMarkedZone::NUM_POINTS; ++i) roof.mPoints[i] = corners[i];
    roof.mHeight = 5.0f;
    Battle().mAllowableZone = &roof;
    Data()->DodgeRecord(0).mTranslation = COORD3(0.0f, 0.0f, 1.0f);  // lands 1 to his side
    Data()->DodgeRecord(1).mTranslation = COORD3(0.0f, 0.0f, 3.0f);  // off the roof
    Data()->DodgeRecord(2).mTranslation = COORD3(-1.5f, 0.0f, 0.0f);
    Place(mBoss, {0.0f, 0.0f, 0.0f}, 1.5707964f);  // facing +x
    mLogic.UpdateTransitionRecords();
    Battle().mAllowableZone = nullptr;
    EXPECT_NEAR(Data()->DodgeRecord(0).mLandingPoint.x, 1.0f, 1e-5f);
    EXPECT_NEAR(Data()->DodgeRecord(0).mLandingPoint.z, 0.0f, 1e-5f);
    EXPECT_NEAR(Data()->DodgeRecord(2).mLandingPoint.z, 1.5f, 1e-5f);
    EXPECT_EQ(Data()->DodgeRecord(0).mAvailable, 1);
    EXPECT_EQ(Data()->DodgeRecord(1).mAvailable, 0);
    EXPECT_EQ(Data()->DodgeRecord(2).mAvailable, 1);
    EXPECT_EQ(Data()->mDodgeVariants, 2);
}

// The dodge: the drawn n-th of the available dodges; too few available gives a drawn 0 to 2 and
// false; equal zone classes with the target's close hits past the threshold give 3. A count that came
// from elsewhere never draws past the three dodges.
TEST_F(VodevidaLogicTest, TheDodgeIsTheDrawnAvailableOneOrThreeUnderPressure) {
    struct tCase {
        const char* mWhat;
        int32_t mVariants;
        int32_t mAvailable[3];
        std::vector<int32_t> mDraws;
        int32_t mHits;
        int32_t mBossClass;
        bool mResult;
        int32_t mVariant;
        int32_t mFirstLimit;
    };
    const tCase cases[] = {
        {"second of three", 3, {1, 1, 1}, {1}, 0, 2, true, 1, 3},
        {"second available is dodge 2", 2, {1, 0, 1}, {1}, 0, 2, true, 2, 2},
        {"none available: a drawn 0 to 2", 0, {0, 0, 0}, {2}, 0, 2, false, 2, 3},
        {"counted three but one available", 3, {0, 1, 0}, {2, 1}, 0, 2, false, 1, 3},
        {"four hits of kind 4, same classes: 3", 3, {1, 1, 1}, {0}, 4, 2, true, 3, 3},
        {"four hits but other classes: the draw", 3, {1, 1, 1}, {0}, 4, 0, true, 0, 3},
        {"three hits are not past the threshold", 3, {1, 1, 1}, {0}, 3, 2, true, 0, 3},
        {"a count of 7 draws below 3", 7, {1, 1, 1}, {2}, 0, 2, true, 2, 3},
    };
    for (const tCase& c : cases) {
        Data()->mDodgeVariants = c.mVariants;
        for (int32_t i = 0; i < 3; ++i) Data()->DodgeRecord(i).mAvailable = c.mAvailable[i];
        for (auto& entry : Target().mFirstList.mEntries) tTimedEntryList::InitEntry(entry);
        for (int32_t i = 0; i < c.mHits; ++i) Target().mFirstList.Add(NOW - 1.0f, 5.0f, 4, 1.0f);
        Data()->mBossZoneClass = c.mBossClass;
        Data()->mTargetZoneClass = 2;
        gDraws = c.mDraws;
        gDrawLimits.clear();
        EXPECT_EQ(mLogic.ChooseDodgeVariant(), c.mResult) << c.mWhat;
        EXPECT_EQ(Info().mChosenVariant, c.mVariant) << c.mWhat;
        ASSERT_FALSE(gDrawLimits.empty()) << c.mWhat;
        EXPECT_EQ(gDrawLimits.front(), c.mFirstLimit) << c.mWhat;
    }
}

// The combo: drawn among the five others, never the current one (a current one from elsewhere is
// taken into 0 to 5 first); the melee's variant is the combo's entry of (1, 2, 4, 6, 5, 3).
TEST_F(VodevidaLogicTest, TheComboIsDrawnAmongTheOtherFiveAndNamesItsVariant) {
    struct tCase {
        int32_t mCurrent;
        int32_t mDraw;
        int32_t mCombo;
    };
    const tCase cases[] = {{0, 0, 1}, {0, 4, 5}, {3, 2, 2}, {3, 3, 4}, {5, 4, 4}, {9, 4, 4}, {-2, 0, 1}};
    for (const tCase& c : cases) {
        Data()->mMeleeCombo = c.mCurrent;
        gDraws = {c.mDraw};
        gDrawLimits.clear();
        mLogic.ChooseMeleeCombo();
        EXPECT_EQ(Data()->mMeleeCombo, c.mCombo) << c.mCurrent << " drew " << c.mDraw;
        EXPECT_EQ(gDrawLimits, std::vector<int32_t>{5});
    }
    Enter(IDLE);
    ApplyBossStateChange(mBoss, nullptr, MELEE, NOW, false, NOW);
    Data()->mMeleeCombo = 0;
    gDraws = {2};
    tActorCommand command;
    EXPECT_EQ(mLogic.RunMelee(mBoss, &command), MELEE);
    EXPECT_EQ(Data()->mMeleeCombo, 3);
    EXPECT_EQ(Info().mChosenVariant, 6);
    EXPECT_EQ(command.mBoss.mState, Logic::ANIM_MELEE);
}

// A thrown prop reaches him when he stands within its ballistic range plus 10 feet and its line of
// flight passes within 5 feet of him; one flying away from him never does.
TEST(VodevidaThrows, APropReachesHimWithinItsRangeAndFiveFeetOfItsLine) {
    struct tCase {
        const char* mWhat;
        COORD3 mAt;
        COORD3 mVelocity;
        COORD3 mBoss;
        bool mReaches;
    };
    const tCase cases[] = {
        {"straight at him", {0, 1, 0}, {0, 0, 10}, {0, 1, 5}, true},
        {"a yard off the line", {0, 1, 0}, {0, 0, 10}, {0.9f, 1, 5}, true},
        {"two metres off the line", {0, 1, 0}, {0, 0, 10}, {2, 1, 5}, false},
        {"lobbed high: the line passes over him", {0, 1, 0}, {0, 3, 10}, {0, 0, 5}, false},
        {"beyond its range and 10 feet", {0, 1, 0}, {0, 0, 2}, {0, 1, 20}, false},
        {"thrown away from him, though its tangent is near 0", {0, 1, 0}, {0, 0, -10}, {0, 1, 1}, false},
        {"thrown across him, at right angles", {0, 1, 0}, {10, 0, 0}, {0, 1, 1}, false},
    };
    for (const tCase& c : cases) EXPECT_EQ(Logic::WillThrowReach(c.mAt, c.mVelocity, c.mBoss), c.mReaches) << c.mWhat;
}

// The scores of the hit reaction: none while he is uninterruptible (after a dodge), 18 with the
// exploit flag or a hit with the vulnerable request, 12 for a hit unless a burst of damage lately made
// him shrug hits off; the dodge scores 13 in Idle for any pending hit, even below its thresholds.
TEST_F(VodevidaLogicTest, TheHitReactionAndDodgeScoresFollowHisPendingHit) {
    struct tCase {
        const char* mWhat;
        bool mHit;
        bool mVulnerable;
        bool mExploit;
        float mUninterruptible;  // seconds still to run
        float mShrugUntil;
        int32_t mReaction;
        int32_t mDodge;
    };
    const tCase cases[] = {
        {"no hit", false, false, false, 0.0f, 0.0f, 0, 0},
        {"a hit: 12 and the dodge in Idle", true, false, false, 0.0f, 0.0f, 12, 13},
        {"a hit with the vulnerable request: 18", true, true, false, 0.0f, 0.0f, 18, 13},
        {"the exploit flag alone: 18", false, false, true, 0.0f, 0.0f, 18, 0},
        {"a hit while he shrugs hits off", true, false, false, 0.0f, NOW + 2.0f, 0, 13},
        {"uninterruptible after a dodge: nothing", true, true, true, 1.0f, 0.0f, 0, 13},
    };
    Enter(IDLE);
    for (const tCase& c : cases) {
        mBoss->GetStatusInfo().mPendingHit = c.mHit;
        Data()->VulnerableRequest() = c.mVulnerable;
        Data()->Exploit() = c.mExploit;
        mLogic.mUninterruptibleWatch.mElapsed = 0.0f;
        mLogic.mUninterruptibleWatch.mLimit = c.mUninterruptible;
        mLogic.mExploitUntil = c.mShrugUntil;
        EXPECT_EQ(mLogic.ScoreReactToHit(), c.mReaction) << c.mWhat;
        EXPECT_EQ(mLogic.ScoreDodge(), c.mDodge) << c.mWhat;
    }
}

// The aim blends: down with the after-shoot flag, up with the lean flag, each by the blend rate and
// within 0 to 1, marked active; with neither both are 0 and inactive.
TEST_F(VodevidaLogicTest, TheAimBlendsFollowTheLeanAndAfterShootFlags) {
    struct tCase {
        const char* mWhat;
        bool mAfterShoot;
        bool mLean;
        float mFrom;
        float mTo;
        bool mActive;
    };
    const tCase cases[] = {
        {"lean: up by the rate", false, true, 0.5f, 0.6f, true},
        {"lean: not past 1", false, true, 0.95f, 1.0f, true},
        {"after the shot: down", true, false, 0.5f, 0.4f, true},
        {"after the shot: not below 0", true, true, 0.05f, 0.0f, true},
        {"neither: off", false, false, 0.7f, 0.0f, false},
    };
    for (const tCase& c : cases) {
        mLogic.mAfterShoot = c.mAfterShoot;
        mLogic.mLeanToTarget = c.mLean;
        Data()->mBlends[0] = Data()->mBlends[1] = c.mFrom;
        mLogic.BlendIK();
        for (int32_t i = 0; i < 2; ++i) {
            EXPECT_NEAR(Data()->mBlends[i], c.mTo, 1e-6f) << c.mWhat;
            EXPECT_EQ(Data()->mBlendActive[i], c.mActive) << c.mWhat;
        }
    }
}

// The handlers' first frames: the death by how he fell, the hit reaction's variant and where it
// leads (a knockdown makes him vulnerable), the step's variant from the step zone or a draw, the
// taunt's request cleared, and the get-up's side from where the target stands.
TEST_F(VodevidaLogicTest, TheHandlersFirstFramesChooseTheirAnimationsAndVariants) {
    tActorCommand command;
    auto enterFrom = [&](int32_t previous, int32_t state) {
        Enter(previous);
        ApplyBossStateChange(mBoss, nullptr, state, NOW, false, NOW);
        command.Reset();
    };
    struct tDeath {
        const char* mWhat;
        int32_t mPrevious;
        bool mVulnerable;
        int32_t mAnim;
    };
    const tDeath deaths[] = {
        {"vulnerable", IDLE, true, Logic::ANIM_DEATH_VULNERABLE},
        {"while shooting", SHOOT, false, Logic::ANIM_DEATH_SHOOTING},
        {"otherwise", MELEE, false, Logic::ANIM_DEATH},
    };
    for (const tDeath& c : deaths) {
        Data()->VulnerableRequest() = c.mVulnerable;
        enterFrom(c.mPrevious, DEAD);
        EXPECT_EQ(mLogic.RunDead(mBoss, &command), DEAD) << c.mWhat;
        EXPECT_EQ(command.mBoss.mState, c.mAnim) << c.mWhat;
        EXPECT_TRUE(command.mBoss.mForce) << c.mWhat;
    }
    Data()->VulnerableRequest() = false;
    // The knockdown request: variant 2, vulnerable for "vulnerable_timer", then Vulnerable.
    Data()->KnockdownRequest() = true;
    enterFrom(IDLE, HIT);
    EXPECT_EQ(mLogic.RunReactToHit(mBoss, &command), HIT);
    EXPECT_EQ(command.mBoss.mState, Logic::ANIM_REACT);
    EXPECT_EQ(Info().mChosenVariant, 2);
    EXPECT_TRUE(Data()->VulnerableRequest());
    EXPECT_FALSE(Data()->KnockdownRequest());
    EXPECT_EQ(mLogic.mVulnerableWatch.mLimit, gVodevidaBossTuning.mVulnerableTimer);
    EXPECT_EQ(mLogic.GetDefaultState(), VULNERABLE);
    // From Vulnerable: variant 3 and back to Vulnerable.
    Data()->KnockdownRequest() = true;
    enterFrom(VULNERABLE, HIT);
    mLogic.RunReactToHit(mBoss, &command);
    EXPECT_EQ(Info().mChosenVariant, 3);
    EXPECT_EQ(mLogic.GetDefaultState(), VULNERABLE);
    // The step's variant: the zone holding the target, else a draw of ten.
    PlaceTarget({0.0f, 0.0f, 6.5f * FOOT});
    enterFrom(IDLE, STEP);
    EXPECT_EQ(mLogic.RunMeleeMove(mBoss, &command), STEP);
    EXPECT_EQ(Info().mChosenVariant, 0);
    EXPECT_EQ(command.mBoss.mState, Logic::ANIM_STEP);
    PlaceTarget({0.0f, 0.0f, 40.0f * FOOT});
    gDraws = {7};
    gDrawLimits.clear();
    enterFrom(IDLE, STEP);
    mLogic.RunMeleeMove(mBoss, &command);
    EXPECT_EQ(Info().mChosenVariant, 7);
    EXPECT_EQ(gDrawLimits, std::vector<int32_t>{10});
    // The taunt clears its request on entry.
    mLogic.mTauntRequest = true;
    enterFrom(IDLE, TAUNT);
    EXPECT_EQ(mLogic.RunTaunt(mBoss, &command), TAUNT);
    EXPECT_FALSE(mLogic.mTauntRequest);
    EXPECT_EQ(command.mBoss.mState, Logic::ANIM_TAUNT);
    // Vulnerable runs out: the request goes and he gets up towards the target's side.
    for (const auto& [x, variant] : {std::pair<float, int32_t>{2.0f, 1}, {-2.0f, 0}}) {
        Place(mPlayer, {x, 0.0f, 1.0f});
        Data()->VulnerableRequest() = true;
        mLogic.mVulnerableWatch.mElapsed = 3.0f;
        mLogic.mVulnerableWatch.mLimit = 2.5f;
        enterFrom(IDLE, VULNERABLE);
        EXPECT_EQ(mLogic.RunVulnerable(mBoss, &command), VULNERABLE) << x;
        EXPECT_FALSE(Data()->VulnerableRequest()) << x;
        EXPECT_EQ(Info().mChosenVariant, variant) << x;
        EXPECT_EQ(command.mBoss.mState, Logic::ANIM_GET_UP) << x;
    }
}

// Shoot: a target on the melee platform for longer than "giveup_approach_timer" makes him give up
// shooting and dodge, unless he dodged within that time; with nobody to shoot he waits in 772.
TEST_F(VodevidaLogicTest, ShootGivesUpForADodgeWhenSomeoneHoldsThePlatform) {
    struct tCase {
        const char* mWhat;
        float mOnPlatformFor;  // seconds, 0: off it
        float mDodgedAgo;      // seconds since he left Dodge, 0: never
        int32_t mResult;
    };
    const tCase cases[] = {
        {"nobody on the platform: the shooting idle", 0.0f, 0.0f, SHOOT},
        {"on it 3 s: give up and dodge", 3.0f, 0.0f, DODGE},
        {"on it 1 s: not yet", 1.0f, 0.0f, SHOOT},
        {"on it 3 s, dodged a second ago", 3.0f, 1.0f, SHOOT},
    };
    for (const tCase& c : cases) {
        Enter(IDLE);
        Info().mExitTimes[DODGE] = c.mDodgedAgo > 0.0f ? NOW - c.mDodgedAgo : -1.0f;
        ApplyBossStateChange(mBoss, nullptr, SHOOT, NOW, false, NOW);
        Info().mStateChanged = false;
        Target().mInArea.mTrueTime = c.mOnPlatformFor > 0.0f ? NOW : 0.0f;
        Target().mInArea.mFalseTime = c.mOnPlatformFor > 0.0f ? NOW - c.mOnPlatformFor : NOW;
        tActorCommand command;
        EXPECT_EQ(mLogic.RunShoot(mBoss, &command), c.mResult) << c.mWhat;
        if (c.mResult == SHOOT && c.mOnPlatformFor == 0.0f) {
            EXPECT_EQ(command.mBoss.mState, Logic::ANIM_SHOOT_IDLE) << c.mWhat;
        }
    }
}

// Shoot counts a shot for each active shot event: the gap before the next is the longer one while an
// even number of shots is left and the shorter one while an odd number is; the reload's event empties
// the count and takes the shorter gap.
TEST_F(VodevidaLogicTest, ShootCountsShotsByTheirEventsAndGapsThemByTheShotsLeft) {
    struct tCase {
        const char* mWhat;
        uint32_t mEvent;
        int32_t mCountBefore;
        int32_t mCount;
        float mGap;
    };
    const float longer = gVodevidaBossTuning.mInbetweenShootIdleTimerMax;
    const float shorter = gVodevidaBossTuning.mInbetweenShootIdleTimerMin;
    const tCase cases[] = {
        {"the first of 7: 6 left", Logic::EVENT_SHOT, 0, 1, longer},
        {"the second: 5 left", Logic::EVENT_SHOT, 1, 2, shorter},
        {"the sixth: 1 left", Logic::EVENT_SHOT, 5, 6, shorter},
        {"the seventh: none left, the gap stands", Logic::EVENT_SHOT, 6, 7, 9.0f},
        {"the reload", Logic::EVENT_RELOAD, 7, 0, shorter},
        {"no event", 0u, 3, 3, 9.0f},
    };
    Enter(IDLE);
    ApplyBossStateChange(mBoss, nullptr, SHOOT, NOW, false, NOW);
    Info().mStateChanged = false;
    for (const tCase& c : cases) {
        Data()->mShotCount = c.mCountBefore;
        Data()->mShotWatch.mElapsed = 5.0f;
        Data()->mShotWatch.mLimit = 9.0f;
        mBoss->mActiveAnimEvents[0] = c.mEvent;
        mBoss->mActiveAnimEventCount = c.mEvent != 0u ? 1 : 0;
        tActorCommand command;
        mLogic.RunShoot(mBoss, &command);
        EXPECT_EQ(Data()->mShotCount, c.mCount) << c.mWhat;
        EXPECT_EQ(Data()->mShotWatch.mLimit, c.mGap) << c.mWhat;
    }
    mBoss->mActiveAnimEventCount = 0;
}

// The prop he kicks, held by its instance id: the point he walks to is one unit from it on his side,
// and the id becomes his kick prop; a prop that has gone gives the invalid position. His flare is the
// prop of his flare id only while it carries the flare flag.
TEST_F(VodevidaLogicTest, TheKickPointAndTheFlareAreFoundByInstanceId) {
    cDynamicProp* prop = mWorld.MakeProp("SampleCrate");
    ASSERT_NE(prop, nullptr);
    ASSERT_NE(prop->mTransform, nullptr);
    prop->mTransform->mPosition = COORD3(3.0f, 0.5f, 4.0f);
    COORD3 point;
    mLogic.GetPointBehindProp(point, prop->GetInstanceId());
    EXPECT_NEAR(point.x, 3.0f - 0.6f, 1e-5f);
    EXPECT_NEAR(point.z, 4.0f - 0.8f, 1e-5f);
    EXPECT_EQ(Data()->mKickPropId, prop->GetInstanceId());
    mLogic.GetPointBehindProp(point, prop->GetInstanceId() + 100);
    EXPECT_EQ(point.x, GUNSHIP_INVALID_POSITION.x) << "no such prop";
    Data()->mFlarePropId = prop->GetInstanceId();
    prop->mTransform->mFlag &= ~Logic::FLARE_PROP_FLAG;
    EXPECT_EQ(mLogic.GetFlareProp(), nullptr) << "not flagged as a flare";
    prop->mTransform->mFlag |= Logic::FLARE_PROP_FLAG;
    EXPECT_EQ(mLogic.GetFlareProp(), prop);
    mLogic.GetFlarePosition(point);
    EXPECT_EQ(point.x, 3.0f);
    Data()->mFlarePropId = BOSS_NO_ID;
    EXPECT_EQ(mLogic.GetFlareProp(), nullptr);
}

// The parry's disarm throws the target's held prop: 5 along the target's heading less a quarter of
// pi and 3 up, spun by "disarm_ang_velocity" turned by his heading; nothing for empty hands.
TEST_F(VodevidaLogicTest, TheDisarmThrowsTheHeldPropOffToTheSide) {
    gThrown.clear();
    mLogic.DisarmActor(mPlayer);
    EXPECT_TRUE(gThrown.empty()) << "empty hands";
    cDynamicProp* prop = mWorld.MakeProp("SampleCrate");
    ASSERT_NE(prop, nullptr);
    mPlayer->GetStatusInfo().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] = tPropHandle::Of(prop);
    mLogic.DisarmActor(mPlayer);
    mPlayer->GetStatusInfo().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] = tPropHandle();
    ASSERT_EQ(gThrown.size(), 1u);
    const cPropThrownBroadcastEvent& thrown = gThrown.front();
    EXPECT_EQ(thrown.mProp, prop);
    EXPECT_EQ(thrown.mThrower.mActor, mPlayer);
    EXPECT_NEAR(thrown.mVelocity.x, -5.0f * std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(thrown.mVelocity.y, 3.0f, 1e-5f);
    EXPECT_NEAR(thrown.mVelocity.z, 5.0f * std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(thrown.mSpin.x, gVodevidaBossTuning.mDisarmAngVelocity.x, 1e-5f);
}

// With the battle's gun in his hand, leaning in, the aim blended past 0.9, the gap run out and shots
// left, he fires: the shot's direction is the unit vector from the gun to where the tracker has the
// target, 790 is asked for along it and both blends drop to 0.8.
TEST_F(VodevidaLogicTest, HoldingTheGunHeFiresAlongTheTrackedTargetPoint) {
    auto gunItem = testsupport::MakeItem<cFirearmItem>("VodevidaHandGun");
    cDynamicProp* gun = mWorld.MakeProp("VodevidaHandGun", gunItem.get());
    ASSERT_NE(gun, nullptr);
    ASSERT_NE(gun->GetExtension(), nullptr);
    ASSERT_NE(gun->mTransform, nullptr);
    Battle().mWeapons[cBattleGunship::WEAPON_HAND_GUN] = tPropHandle::Of(gun);
    gun->GetExtension()->mParentLink.mParent.SetActor(mBoss);
    gun->mTransform->mPosition = COORD3(0.0f, 1.0f, 0.0f);
    cMarkedZone roof;
    const COORD3 corners[] = {{-10, -1, -10}, {10, -1, -10}, {10, -1, 10}, {-10, -1, 10}};
    for (int32_t i = 0; i < cMarkedZone::NUM_POINTS; ++i) roof.mPoints[i] = corners[i];
    roof.mHeight = 5.0f;
    Battle().mAllowableZone = &roof;
    ASSERT_TRUE(mLogic.HasGunReady());
    EXPECT_EQ(mLogic.ScoreMelee(), 0) << "no melee with the gun in hand";
    Enter(IDLE);
    ApplyBossStateChange(mBoss, nullptr, SHOOT, NOW, false, NOW);
    Info().mStateChanged = false;
    PlaceTarget({3.0f, 0.0f, 4.0f});
    const auto fire = [&](tActorCommand& command) {
        Data()->mBlends[0] = Data()->mBlends[1] = 0.95f;
        Data()->mShotWatch.mElapsed = 1.0f;
        Data()->mShotWatch.mLimit = 0.5f;
        Data()->mShotCount = 2;
        mBoss->GetStatusInfo().mBusy = 1;
        EXPECT_EQ(mLogic.RunShoot(mBoss, &command), SHOOT);
    };
    // Not yet following anyone, the tracker's point is no aim: he fires at the target itself.
    Data()->mShotTracker = tTargetTracker();
    tActorCommand untracked;
    fire(untracked);
    EXPECT_EQ(untracked.mBoss.mState, Logic::ANIM_FIRE);
    EXPECT_NEAR(Data()->mShotDirection.x / Data()->mShotDirection.z, 0.75f, 1e-5f);
    EXPECT_GT(Data()->mShotDirection.z, 0.0f);
    Data()->mShotTracker.mActor = tActorHandle::Of(mPlayer);
    Data()->mShotTracker.mSmoothed = COORD3(3.0f, 1.0f, 4.0f);
    tActorCommand command;
    fire(command);
    mBoss->GetStatusInfo().mBusy = 0;
    Battle().mAllowableZone = nullptr;
    Battle().mWeapons[cBattleGunship::WEAPON_HAND_GUN] = tPropHandle();
    EXPECT_EQ(command.mBoss.mState, Logic::ANIM_FIRE);
    EXPECT_NEAR(Data()->mShotDirection.x, 0.6f, 1e-5f);
    EXPECT_NEAR(Data()->mShotDirection.z, 0.8f, 1e-5f);
    EXPECT_NEAR(command.mBoss.mHeading, std::atan2(0.6f, 0.8f), 1e-5f);
    EXPECT_EQ(Data()->mBlends[0], 0.8f);
    EXPECT_EQ(Data()->mBlends[1], 0.8f);
    EXPECT_TRUE(mLogic.mLeanToTarget);
}

// A parry left before its grab has played out releases his keyframed body as its end would.
TEST_F(VodevidaLogicTest, LeavingAParryEarlyReleasesHisBody) {
    Enter(IDLE);
    ApplyBossStateChange(mBoss, nullptr, PARRY, NOW, false, NOW);
    tActorCommand command;
    EXPECT_EQ(mLogic.RunParry(mBoss, &command), PARRY);
    EXPECT_EQ(mLogic.mParryBodyHeld, mBoss->mProxy != nullptr);
    mLogic.mParryBodyHeld = true;
    mLogic.OnStateChange(PARRY, DODGE);
    EXPECT_FALSE(mLogic.mParryBodyHeld);
    if (mBoss->mProxy != nullptr) {
        EXPECT_NE(mBoss->mProxy->GetMotionType(), MOTION_KEYFRAMED);
        EXPECT_EQ(mBoss->mProxy->mMask, Logic::RESTORED_COLLISION_FILTER);
    }
}

// A parry whose target is gone before the grab starts does not wait for it: his body is let go.
TEST_F(VodevidaLogicTest, AParryWithoutATargetGivesUpAndReleasesHisBody) {
    Enter(IDLE);
    ApplyBossStateChange(mBoss, nullptr, PARRY, NOW, false, NOW);
    tActorCommand command;
    EXPECT_EQ(mLogic.RunParry(mBoss, &command), PARRY);
    Info().mStateChanged = false;
    mLogic.DropTarget();
    tActorCommand later;
    EXPECT_NE(mLogic.RunParry(mBoss, &later), PARRY);
    EXPECT_FALSE(mLogic.mParryBodyHeld);
    if (mBoss->mProxy != nullptr) { EXPECT_EQ(mBoss->mProxy->mMask, Logic::RESTORED_COLLISION_FILTER); }
}

// The flare throw's first frame asks for "VodevidaFlare_PlayerVersion" with a new instance id that
// his block keeps, and marks it in flight; the throw is the long one past "flare_throw_range_threshold".
TEST_F(VodevidaLogicTest, TheFlareThrowAsksForTheFlareWithANewId) {
    auto flare = testsupport::MakeItem<cUtilityItem>(Logic::FLARE_ITEM);
    testsupport::cBorrowedItems items;
    items.AddTopLevel(flare.get());
    cItemManager::SetInstance(&items);
    Enter(IDLE);
    ApplyBossStateChange(mBoss, nullptr, FLARE, NOW, false, NOW);
    Data()->mFlareLandingPoint = COORD3(0.0f, 0.0f, 31.0f * FOOT);
    tActorCommand command;
    EXPECT_EQ(mLogic.RunThrowFlare(mBoss, &command), FLARE);
    cItemManager::SetInstance(nullptr);
    ASSERT_EQ(mSentNames, std::vector<std::string>{Logic::FLARE_ITEM});
    EXPECT_NE(Data()->mFlarePropId, BOSS_NO_ID);
    EXPECT_TRUE(Data()->FlareInFlight());
    EXPECT_TRUE(Data()->LongThrow());
    EXPECT_EQ(command.mBoss.mState, Logic::ANIM_THROW_FLARE) << "his gun is down";
}

// The battle's zone tests the logic reads: a zone with a radius is an upright cylinder over its base,
// any other a four-corner zone, both with their height; a missing zone holds nothing. Outside the
// allowable zone a point is clamped into its corners' box and does not stand; the orbit angle is
// taken into 0 to 2 pi.
TEST_F(VodevidaLogicTest, TheBattlesZonesHoldPointsByShapeAndHeight) {
    cMarkedZone quad, cylinder;
    const COORD3 corners[] = {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}};
    for (int32_t i = 0; i < cMarkedZone::NUM_POINTS; ++i) quad.mPoints[i] = corners[i];
    quad.mHeight = 3.0f;
    cylinder.mPoints[0] = COORD3(10.0f, 1.0f, 10.0f);
    cylinder.mCircleRadius = 2.0f;
    cylinder.mHeight = 2.0f;
    struct tCase {
        const char* mWhat;
        COORD3 mAt;
        bool mInQuad;      // group 1 and the allowable zone
        bool mInCylinder;  // group 3
    };
    const tCase cases[] = {
        {"inside the quad", {2, 1, 2}, true, false},
        {"above the quad", {2, 3.5f, 2}, false, false},
        {"beside the quad", {5, 1, 2}, false, false},
        {"inside the cylinder", {11, 2, 10}, false, true},
        {"under the cylinder's base", {11, 0.5f, 10}, false, false},
        {"outside its radius", {12.5f, 2, 10}, false, false},
    };
    cBattleGunship& battle = Battle();
    battle.mOrigin = COORD3(0.0f, 0.0f, 0.0f);
    battle.mHeading = 0.0f;
    for (const tCase& c : cases) {
        EXPECT_FALSE(battle.IsInAllowableZone(c.mAt)) << "no zones yet: " << c.mWhat;
        EXPECT_TRUE(battle.IsOnPlatform(c.mAt)) << "no allowable zone: " << c.mWhat;
    }
    battle.mAllowableZone = &quad;
    battle.mFirstZoneGroup[3] = &quad;
    battle.mSmallZoneGroup[1] = &cylinder;
    for (const tCase& c : cases) {
        EXPECT_EQ(battle.IsInAllowableZone(c.mAt), c.mInQuad) << c.mWhat;
        EXPECT_EQ(battle.IsInZoneGroup1(c.mAt), c.mInQuad) << c.mWhat;
        EXPECT_FALSE(battle.IsInZoneGroup2(c.mAt)) << c.mWhat;
        EXPECT_EQ(battle.IsInZoneGroup3(c.mAt), c.mInCylinder) << c.mWhat;
        EXPECT_EQ(battle.IsOnPlatform(c.mAt), c.mInQuad) << c.mWhat;
    }
    COORD3 clamped;
    EXPECT_FALSE(battle.ClampToAllowableZone({6.0f, 1.0f, -2.0f}, clamped));
    EXPECT_NEAR(clamped.x, 4.0f, 1e-5f);
    EXPECT_NEAR(clamped.z, 0.0f, 1e-5f);
    battle.mAllowableZone = nullptr;
    battle.mFirstZoneGroup[3] = nullptr;
    battle.mSmallZoneGroup[1] = nullptr;
    for (const float angle : {-2.35621f, 7.0f, 1.0f}) {
        battle.mOrbit.mAngle = angle;
        EXPECT_GE(battle.GetOrbitAngle(), 0.0f) << angle;
        EXPECT_LT(battle.GetOrbitAngle(), 6.2831854f) << angle;
        EXPECT_NEAR(std::cos(battle.GetOrbitAngle()), std::cos(angle), 1e-5f) << angle;
    }
}

}  // namespace

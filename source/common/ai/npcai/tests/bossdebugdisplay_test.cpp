// The boss debug display on a recording drawer: the shared circle and sector drawings, the base's
// target scores and clearout circle under their settings, the chef's kitchen, and that none of it
// changes the boss's state info or draws in the final game.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlebastien.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/npcai/assignments/npcaibastienlogic.h"
#include "source/common/ai/npcai/assignments/npcaideviantlogic.h"
#include "source/common/ai/npcai/assignments/npcaivodevidalogic.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/npcai/bossstates/bosskindblocks.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/tests/bosslogicfixture.h"
#include "source/common/ai/npcai/util/bossnodes.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/assets/tests/testfamily.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// Keeps what a picture draws.
class cRecordingDrawer : public cZoneDebugDrawer {
public:
    struct tLine {
        COORD3 mFrom, mTo;
        uint32_t mColour;
    };
    struct tText {
        COORD3 mAt;
        std::string mText;
        uint32_t mColour;
    };
    void DrawLine(const COORD3& from, const COORD3& to, uint32_t colour) override {
        mLines.push_back({from, to, colour});
    }
    void DrawText(const COORD3& at, const char* text, uint32_t colour) override {
        mTexts.push_back({at, text, colour});
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const tText& text : mTexts) texts.push_back(text.mText);
        return texts;
    }
    std::vector<tLine> mLines;
    std::vector<tText> mTexts;
};

float HeadingOf(const COORD3& centre, const COORD3& point) {
    return std::atan2(point.x - centre.x, point.z - centre.z);
}

}  // namespace

TEST(BossDebugDrawings, CirclesAndSectorsDrawTheirSegmentsAndLabels) {
    tCylinderZone circle;
    circle.mCentreX = 1.0f;
    circle.mBaseHeight = 2.0f;
    circle.mCentreZ = 3.0f;
    struct tCircleCase {
        float mRadius;
        bool mFine;
        const char* mLabel;
        size_t mLines;
        size_t mTexts;
    } circles[] = {{0.0f, true, "none", 0, 0},  {-1.0f, true, "none", 0, 0},   {NAN, true, "none", 0, 0},
                   {2.0f, true, "fine", 12, 1}, {2.0f, false, "coarse", 4, 1}, {2.0f, false, nullptr, 4, 0}};
    for (const tCircleCase& c : circles) {
        circle.mRadius = c.mRadius;
        cRecordingDrawer drawer;
        DebugDrawCircleZone(circle, 0xFF112233u, c.mLabel, c.mFine, drawer);
        ASSERT_EQ(drawer.mLines.size(), c.mLines) << c.mRadius << " " << c.mFine;
        ASSERT_EQ(drawer.mTexts.size(), c.mTexts) << c.mRadius;
        // A closed ring at the centre's height, every point on the radius, the label at the centre.
        for (size_t i = 0; i < drawer.mLines.size(); ++i) {
            const auto& line = drawer.mLines[i];
            EXPECT_FLOAT_EQ(line.mFrom.y, 2.0f);
            EXPECT_NEAR(std::hypot(line.mFrom.x - 1.0f, line.mFrom.z - 3.0f), 2.0f, 1e-5f);
            EXPECT_NEAR((line.mTo - drawer.mLines[(i + 1) % drawer.mLines.size()].mFrom).Length(), 0.0f, 1e-5f);
            EXPECT_EQ(line.mColour, 0xFF112233u);
        }
        if (c.mTexts == 1) {
            EXPECT_EQ(drawer.mTexts[0].mText, c.mLabel);
            EXPECT_NEAR((drawer.mTexts[0].mAt - COORD3(1.0f, 2.0f, 3.0f)).Length(), 0.0f, 1e-6f);
        }
    }
    // The fine ring's points are 30 degrees apart.
    circle.mRadius = 2.0f;
    cRecordingDrawer fine;
    DebugDrawCircleZone(circle, 0, nullptr, true, fine);
    const COORD3 centre(1.0f, 2.0f, 3.0f);
    EXPECT_NEAR(HeadingOf(centre, fine.mLines[1].mFrom) - HeadingOf(centre, fine.mLines[0].mFrom), 0.5235988f, 1e-4f);

    // Sectors: both arcs in 30-degree steps with the last shortened, the two ends joined, at base +
    // raise; nothing for an outer radius not above 0.
    tSectorZone sector;
    sector.mInnerRadius = 1.0f;
    sector.mOuterRadius = 3.0f;
    sector.mHeading = 0.5f;
    sector.mHeadingOffset = -0.5f;  // the axis is +z
    sector.mCentreX = 0.0f;
    sector.mBaseHeight = 1.0f;
    sector.mCentreZ = 0.0f;
    struct tSectorCase {
        float mArcDegrees;
        float mOuter;
        size_t mLines;  // two arcs of the steps and the two ends
    } sectors[] = {{67.5f, 3.0f, 2 * 3 + 2},
                   {60.0f, 3.0f, 2 * 2 + 2},
                   {120.0f, 3.0f, 2 * 4 + 2},
                   {45.0f, 0.0f, 0},
                   {45.0f, -2.0f, 0}};
    for (const tSectorCase& c : sectors) {
        sector.mArcWidth = c.mArcDegrees * 0.017453292f;
        sector.mOuterRadius = c.mOuter;
        cRecordingDrawer drawer;
        sector.DebugDraw(0xFF00FF00u, "melee trigger", 0.5f, drawer);
        ASSERT_EQ(drawer.mLines.size(), c.mLines) << c.mArcDegrees << " " << c.mOuter;
        if (c.mLines == 0) {
            EXPECT_TRUE(drawer.mTexts.empty());
            continue;
        }
        EXPECT_EQ(drawer.Texts(), std::vector<std::string>{"melee trigger"});
        for (const auto& line : drawer.mLines) EXPECT_FLOAT_EQ(line.mFrom.y, 1.5f) << "base + raise";
        const size_t steps = (c.mLines - 2) / 2;
        // The inner arc runs from the axis less half the arc to the axis plus half.
        const COORD3 origin(0.0f, 1.5f, 0.0f);
        const float half = sector.mArcWidth * 0.5f;
        EXPECT_NEAR(HeadingOf(origin, drawer.mLines[0].mFrom), -half, 1e-4f);
        EXPECT_NEAR(HeadingOf(origin, drawer.mLines[steps - 1].mTo), half, 1e-4f);
        EXPECT_NEAR((drawer.mLines[0].mFrom - origin).Length(), 1.0f, 1e-5f);
        EXPECT_NEAR((drawer.mLines[steps].mFrom - origin).Length(), 3.0f, 1e-5f);
        // The last step is the one shortened: 67.5 = 30 + 30 + 7.5.
        if (c.mArcDegrees == 67.5f) {
            const auto& last = drawer.mLines[steps - 1];
            EXPECT_NEAR(HeadingOf(origin, last.mTo) - HeadingOf(origin, last.mFrom), 7.5f * 0.017453292f, 1e-4f);
        }
        // The ends join the inner arc to the outer.
        const auto& end = drawer.mLines[2 * steps + 1];
        EXPECT_NEAR((end.mFrom - origin).Length(), 1.0f, 1e-5f);
        EXPECT_NEAR((end.mTo - origin).Length(), 3.0f, 1e-5f);
        EXPECT_NEAR(HeadingOf(origin, end.mTo), half, 1e-4f);
    }
}

namespace {

using bosslogictest::Place;

bool Parse(cProtoAssetFactory& factory, const std::string& text) {
    return bosslogictest::Parse(factory, text, "battle_bastien.txt");
}

constexpr float NOW = 100.0f;

// The chef's logic with its target and clock set by the test.
class cTestLogic : public bosslogictest::tBossLogicProbe<cNPCAIBastienLogic> {
public:
    using tBossLogicProbe::tBossLogicProbe;
    void DropTarget() { mTarget = nullptr; }
};

// The chef at the origin in his running battle, his kitchen the square (-4..4, 2..10), the player
// turned on ahead of him inside it; the debug settings off until a case turns them on.
class BossDebugDisplayTest : public testing::Test {
protected:
    void SetUp() override {
        mSavedTargetInfo = gConfig.show_boss_target_info;
        mSavedClearout = gConfig.show_boss_clearout_range;
        mSavedReplay = gConfig.enable_boss_replay;
        mSavedFinal = gFinal;
        gFinal = 0;
        cScene& scene = mWorld.Scene();
        mBattle = static_cast<cBattleBastien*>(scene.GetAIManager()->GetBattleManager()->GetBattle(0));
        ASSERT_TRUE(Parse(*scene.GetBattleAssetManager(), R"(
            cBossNode K0 { Boss = "boss_chef" Type = 4 Location = "-4,0,2" }
            cBossNode K1 { Boss = "boss_chef" Type = 4 Location = "4,0,2" }
            cBossNode K2 { Boss = "boss_chef" Type = 4 Location = "4,0,10" }
            cBossNode K3 { Boss = "boss_chef" Type = 4 Location = "-4,0,10" }
        )"));
        mBattle->LoadBattleData("data/datafile/battles/absent.txt");
        ASSERT_TRUE(mBattle->mDataLoaded);
        bosslogictest::RunBattle(*mBattle, NOW);
        mBoss = bosslogictest::SpawnNPC(scene, mChef, 0);
        ASSERT_NE(mBoss, nullptr);
        mBattle->RegisterBosses();
        Place(mWorld.ActivePlayer(0), {0.0f, 0.0f, 6.0f});
        Place(mBoss, {0.0f, 0.0f, 0.0f});
        mLogic.SetKind(cNPCAIBastienLogic::KIND);
        bosslogictest::SetSceneNow(scene, NOW);
        tActorCommand command;
        ASSERT_TRUE(mLogic.Execute(mBoss, &command));
        mPlayer = mLogic.GetTarget();
        ASSERT_NE(mPlayer, nullptr);
        Place(mPlayer, {0.0f, 0.0f, 6.0f});
    }
    void TearDown() override {
        gConfig.show_boss_target_info = mSavedTargetInfo;
        gConfig.show_boss_clearout_range = mSavedClearout;
        gConfig.enable_boss_replay = mSavedReplay;
        gFinal = mSavedFinal;
        ResetBossDefinitionsForTest();
        mBattle->UnloadBattleData();
    }
    cNPCAIBossStateInfo& Info() { return bosslogictest::Info(mBoss); }
    // The boss's replay record, which takes every part of his state info.
    std::vector<uint8_t> Record() {
        gConfig.enable_boss_replay = 1;
        cBossReplayStream stream;
        Info().WriteReplay(stream);
        gConfig.enable_boss_replay = 0;
        return std::vector<uint8_t>(stream.Data(), stream.Data() + stream.Size());
    }

    testfamily::cFamilyFixture mFamily;
    gametest::cGameWorld mWorld;
    bosslogictest::cBossCharacter mChef{"boss_chef", cNPCAIBastienLogic::KIND};
    cBattleBastien* mBattle = nullptr;
    cNPCActor* mBoss = nullptr;
    cGameActor* mPlayer = nullptr;
    cTestLogic mLogic{&mWorld.Scene()};
    decltype(gConfig.show_boss_target_info) mSavedTargetInfo = 0;
    decltype(gConfig.show_boss_clearout_range) mSavedClearout = 0;
    decltype(gConfig.enable_boss_replay) mSavedReplay = 0;
    uint8_t mSavedFinal = 0;
};

}  // namespace

// The target's six score lines and "PRIMARY TARGET" above him, the clearout circle round the boss,
// each only under its setting; the state info's record is the same after the pass.
TEST_F(BossDebugDisplayTest, TheBasePassDrawsTheScoresAndTheClearoutCircleUnderTheirSettings) {
    tBossTargetCandidate& target = *Info().FindCandidate(mPlayer);
    target.mScore = 37;
    target.mVsBossScore = 12;
    target.mVsBossExcessiveScore = 10;
    target.mDistanceScore = 30;
    target.mBattleZoneScore = 4;
    Info().mTuning.mClearoutRangeSquared = 6.25f;
    // The target alone in the ranking; the other places name no candidate.
    Info().mScoreRanking[0] = {static_cast<int32_t>(&target - Info().mCandidates), 37.0f};
    for (int32_t i = 1; i < NUM_BOSS_CANDIDATES; ++i) Info().mScoreRanking[i] = {-1, 0.0f};
    const std::vector<uint8_t> before = Record();
    struct tCase {
        bool mTargetInfo, mClearout;
        size_t mTexts, mLines;
    } cases[] = {{false, false, 0, 0}, {true, false, 7, 0}, {false, true, 1, 12}, {true, true, 8, 12}};
    for (const tCase& c : cases) {
        gConfig.show_boss_target_info = c.mTargetInfo;
        gConfig.show_boss_clearout_range = c.mClearout;
        cRecordingDrawer drawer;
        mLogic.DrawBaseDebugDisplay(drawer);
        EXPECT_EQ(drawer.mTexts.size(), c.mTexts) << c.mTargetInfo << c.mClearout;
        EXPECT_EQ(drawer.mLines.size(), c.mLines) << c.mTargetInfo << c.mClearout;
    }
    cRecordingDrawer drawer;
    mLogic.DrawBaseDebugDisplay(drawer);
    const std::vector<std::string> expected = {
        "preferred = 0 ",         "score = 37            ", "vs Boss = 12          ", "vs Boss excessive = 10",
        "distance score = 30   ", "battle zone = 4      ",  "PRIMARY TARGET",         "clearout range"};
    EXPECT_EQ(drawer.Texts(), expected);
    EXPECT_EQ(drawer.mTexts[6].mColour, cNPCAIBossLogic::DEBUG_PRIMARY_COLOUR);
    EXPECT_EQ(drawer.mTexts[7].mColour, cNPCAIBossLogic::DEBUG_CLEAROUT_COLOUR);
    EXPECT_NEAR(drawer.mTexts[0].mAt.y, 2.0f, 1e-6f) << "the first line 2 above the candidate";
    EXPECT_NEAR(drawer.mTexts[0].mAt.z, 6.0f, 1e-6f);
    EXPECT_GT(drawer.mTexts[0].mAt.y, drawer.mTexts[6].mAt.y);
    // The circle of the clearout range's root round the boss.
    EXPECT_NEAR(std::hypot(drawer.mLines[0].mFrom.x, drawer.mLines[0].mFrom.z), 2.5f, 1e-5f);
    EXPECT_EQ(drawer.mLines[0].mColour, cNPCAIBossLogic::DEBUG_CLEAROUT_COLOUR);
    EXPECT_EQ(Record(), before) << "the display changes nothing";
}

// The first place of the ranking, when it is not the target, shows how long it has been top-scored;
// every candidate other than the target reads "NOT TARGET", a boss and an empty slot are left out, and
// without a target nothing is drawn.
TEST_F(BossDebugDisplayTest, TheTargetInfoMarksTheTopScoredCandidateThatIsNotTheTarget) {
    gConfig.show_boss_target_info = 1;
    gametest::cNamed<cNPCItem> survivor{"srv_onlooker"};
    cNPCActor* other = bosslogictest::SpawnNPC(mWorld.Scene(), survivor, 1);
    ASSERT_NE(other, nullptr);
    Place(other, {3.0f, 0.0f, 3.0f});
    tActorCommand command;
    ASSERT_TRUE(mLogic.Execute(mBoss, &command));
    ASSERT_EQ(mLogic.GetTarget(), mPlayer);
    const auto slotOf = [&](const cGameActor* actor) {
        const tBossTargetCandidate* candidate = Info().FindCandidate(actor);
        return candidate != nullptr ? static_cast<int32_t>(candidate - Info().mCandidates) : -1;
    };
    ASSERT_GE(slotOf(other), 0);
    ASSERT_GE(slotOf(mBoss), 0);
    tBossTargetCandidate& onlooker = *Info().FindCandidate(other);
    onlooker.mTopScored.mFalseTime = NOW - 1.25f;
    onlooker.mTopScored.mTrueTime = NOW;
    onlooker.mScore = 3;
    // A slot naming nobody and the boss himself are not shown.
    const int32_t empty = slotOf(other) == 13 ? 12 : 13;
    tBossRankEntry ranking[NUM_BOSS_CANDIDATES] = {
        {slotOf(other), 3.0f}, {empty, 2.0f}, {slotOf(mBoss), 1.0f}, {slotOf(mPlayer), 0.0f}};
    for (int32_t i = 4; i < NUM_BOSS_CANDIDATES; ++i) ranking[i] = {empty, 0.0f};
    std::memcpy(Info().mScoreRanking, ranking, sizeof(ranking));
    cRecordingDrawer drawer;
    mLogic.DebugTargetInfo(drawer);
    ASSERT_EQ(drawer.mTexts.size(), 14u) << "two candidates of seven lines";
    EXPECT_EQ(drawer.mTexts[0].mText, "preferred = 0 , 1.25 ");
    EXPECT_EQ(drawer.mTexts[1].mText, "score = 3            ");
    EXPECT_EQ(drawer.mTexts[6].mText, "NOT TARGET");
    EXPECT_EQ(drawer.mTexts[6].mColour, cNPCAIBossLogic::DEBUG_NOT_TARGET_COLOUR);
    EXPECT_NEAR(drawer.mTexts[0].mAt.x, 3.0f, 1e-6f);
    EXPECT_EQ(drawer.mTexts[7].mText, "preferred = 3 ");
    EXPECT_EQ(drawer.mTexts[13].mText, "PRIMARY TARGET");

    mLogic.DropTarget();
    cRecordingDrawer none;
    mLogic.DebugTargetInfo(none);
    EXPECT_TRUE(none.mTexts.empty());
}

// The chef's kitchen edges, in the inside colour while his target stands in it and the outside colour
// once he leaves; nothing while the logic's clock is 0. In the final game the battle's pass draws
// nothing at all.
TEST_F(BossDebugDisplayTest, TheChefsKitchenShowsWhetherHisTargetIsInsideIt) {
    const std::vector<uint8_t> before = Record();
    cRecordingDrawer inside;
    mLogic.DebugDisplay(inside);
    ASSERT_EQ(inside.mLines.size(), 4u);
    EXPECT_NEAR((inside.mLines[0].mFrom - COORD3(-4.0f, 0.0f, 2.0f)).Length(), 0.0f, 1e-6f);
    EXPECT_NEAR((inside.mLines[3].mTo - COORD3(-4.0f, 0.0f, 2.0f)).Length(), 0.0f, 1e-6f) << "closed";
    for (const auto& line : inside.mLines) EXPECT_EQ(line.mColour, cNPCAIBastienLogic::ARENA_INSIDE_COLOUR);
    EXPECT_EQ(Record(), before);

    Place(mPlayer, {0.0f, 0.0f, 20.0f});
    cRecordingDrawer outside;
    mLogic.DebugDisplay(outside);
    ASSERT_EQ(outside.mLines.size(), 4u);
    EXPECT_EQ(outside.mLines[0].mColour, cNPCAIBastienLogic::ARENA_OUTSIDE_COLOUR);

    // The battle's pass: the base's then the chef's own; nothing at all in the final game.
    gConfig.show_boss_clearout_range = 1;
    cRecordingDrawer battle;
    mLogic.DrawBattleDebugDisplay(battle);
    EXPECT_EQ(battle.mLines.size(), 12u + 4u);
    gFinal = 1;
    cRecordingDrawer final;
    mLogic.DrawBattleDebugDisplay(final);
    EXPECT_TRUE(final.mLines.empty() && final.mTexts.empty());
    gFinal = 0;

    mLogic.SetClock(0.0f);
    cRecordingDrawer stopped;
    mLogic.DebugDisplay(stopped);
    EXPECT_TRUE(stopped.mLines.empty());
}

// ---- Vodevida's pictures ----

namespace {

// Vodevida's block with its cone, step zones and moves laid out round a boss at the origin.
struct tVodevidaPicture {
    tVodevidaPicture() {
        saved = gVodevidaBossTuning;
        block.mMeleeType = cNPCAIVodevidaStateData::MELEE_KICK_PROP;
        auto sector = [](tSectorZone& zone, float heading) {
            zone.mInnerRadius = 0.5f;
            zone.mOuterRadius = 2.0f;
            zone.mArcWidth = 0.5235988f * 2.0f;  // two whole steps
            zone.mHeading = heading;
        };
        sector(block.MeleeCone().mZone, 0.0f);
        block.MeleeCone().mContainsTarget = true;
        for (int32_t i = 0; i < cNPCAIVodevidaStateData::NUM_STEP_ZONES; ++i) {
            sector(block.StepZone(i).mZone, 0.3f * static_cast<float>(i));
            block.StepZone(i).mContainsTarget = i == 4;
        }
        for (int32_t i = 0; i < cNPCAIVodevidaStateData::NUM_TRANSITIONS; ++i) {
            block.mTransitions[i].mLandingPoint = COORD3(0.0f, 0.0f, 0.5f * static_cast<float>(i + 1));
            block.mTransitions[i].mAvailable = i % 2;
        }
        block.mFlareDebugActive = true;
        block.mFlareDebugCentre = COORD3(0.0f, 0.0f, 0.0f);
        block.mFlareAimPoint = COORD3(5.0f, 0.0f, 5.0f);
        block.mFlareLandingPoint = COORD3(6.0f, 0.0f, 5.0f);
    }
    ~tVodevidaPicture() { gVodevidaBossTuning = saved; }
    std::vector<uint8_t> Record() const {
        cBossReplayStream stream;
        block.WriteReplay(stream);
        return std::vector<uint8_t>(stream.Data(), stream.Data() + stream.Size());
    }
    tVodevidaBossTuning saved;
    cNPCAIVodevidaStateData block;
};

}  // namespace

// Each part of the block's picture under its own key, as exact texts; the block's record is the same
// after every picture.
TEST(VodevidaDebugDisplay, TheBlocksPictureDrawsEachPartUnderItsKey) {
    tVodevidaPicture picture;
    const std::vector<uint8_t> before = picture.Record();
    const COORD3 boss(0.0f, 0.0f, 0.0f);
    tVodevidaBossTuning& keys = gVodevidaBossTuning;
    struct tCase {
        const char* mName;
        bool* mKey;
        size_t mLines;
        std::vector<std::string> mTexts;
    } cases[] = {
        {"nothing", nullptr, 0, {}},
        {"tactic", &keys.mShowTacticDebug, 0, {"tactic = KICK PROP"}},
        {"melee cone", &keys.mDrawMeleecone, 2 * 2 + 2, {"melee trigger"}},
        {"step cone",
         &keys.mDrawStepCone,
         10 * (2 * 2 + 2),
         {"STEP_FORWARD", "STEP_LEFT", "STEP_RIGHT", "STEP_BACK", "STEP_ROLL_LEFT", "STEP_ROLL_RIGHT", "STEP_TURN_180",
          "STEP_FORWARD_RIGHT", "STEP_FORWARD_LEFT", "STEP_ROLL_FORWARD"}},
        {"dodge check", &keys.mDrawDodgeCheck, 3, {"dodge 0 = < 0.50 >", "dodge 1 = < 1.00 >", "dodge 2 = < 1.50 >"}},
        {"step check",
         &keys.mDrawStepCheck,
         10,
         {"STEP_FORWARD",    "step < 2.00 >",     "STEP_LEFT",     "step < 2.50 >",     "STEP_RIGHT",
          "step < 3.00 >",   "STEP_BACK",         "step < 3.50 >", "STEP_ROLL_LEFT",    "step < 4.00 >",
          "STEP_ROLL_RIGHT", "step < 4.50 >",     "STEP_TURN_180", "step < 5.00 >",     "STEP_FORWARD_RIGHT",
          "step < 5.50 >",   "STEP_FORWARD_LEFT", "step < 6.00 >", "STEP_ROLL_FORWARD", "step < 6.50 >"}},
    };
    for (const tCase& c : cases) {
        if (c.mKey != nullptr) *c.mKey = true;
        cRecordingDrawer drawer;
        cNPCAIVodevidaLogic::DrawBlockDebug(picture.block, boss, drawer);
        EXPECT_EQ(drawer.mLines.size(), c.mLines) << c.mName;
        EXPECT_EQ(drawer.Texts(), c.mTexts) << c.mName;
        if (c.mKey != nullptr) *c.mKey = false;
    }
    // Inside and available show in one colour, the rest in another.
    keys.mDrawStepCone = true;
    keys.mDrawDodgeCheck = true;
    cRecordingDrawer coloured;
    cNPCAIVodevidaLogic::DrawBlockDebug(picture.block, boss, coloured);
    EXPECT_EQ(coloured.mTexts[4].mColour, cNPCAIVodevidaLogic::DEBUG_INSIDE_COLOUR) << "the target in step zone 4";
    EXPECT_EQ(coloured.mTexts[3].mColour, cNPCAIVodevidaLogic::DEBUG_STEP_COLOUR);
    EXPECT_EQ(coloured.mTexts[10].mColour, cNPCAIVodevidaLogic::DEBUG_OUTSIDE_COLOUR) << "dodge 0 unavailable";
    EXPECT_EQ(coloured.mTexts[11].mColour, cNPCAIVodevidaLogic::DEBUG_INSIDE_COLOUR) << "dodge 1 available";
    EXPECT_EQ(picture.Record(), before) << "the pictures change nothing";

    // Names looked up by a block value stay inside their tables.
    const struct {
        int32_t mValue;
        const char* mTactic;
        const char* mStep;
    } names[] = {{-1, "tactic = UNKNOWN", "UNKNOWN"},       {0, "tactic = UNKNOWN", "STEP_FORWARD"},
                 {1, "tactic = MELEE", "STEP_LEFT"},        {3, "tactic = KICK OFF", "STEP_BACK"},
                 {4, "tactic = UNKNOWN", "STEP_ROLL_LEFT"}, {9, "tactic = UNKNOWN", "STEP_ROLL_FORWARD"},
                 {10, "tactic = UNKNOWN", "UNKNOWN"},       {7, "tactic = UNKNOWN", "STEP_FORWARD_RIGHT"}};
    for (const auto& n : names) {
        EXPECT_STREQ(cNPCAIVodevidaLogic::GetTacticName(n.mValue), n.mTactic) << n.mValue;
        EXPECT_STREQ(cNPCAIVodevidaLogic::GetStepName(n.mValue), n.mStep) << n.mValue;
    }
}

// The three flare circles: the long-throw threshold's feet in metres round the stored point, the two
// targets at two feet, coloured by whether the aim was found.
TEST(VodevidaDebugDisplay, TheFlareTargetsAreThreeCircles) {
    tVodevidaPicture picture;
    const std::vector<uint8_t> before = picture.Record();
    cRecordingDrawer drawer;
    cNPCAIVodevidaLogic::DrawFlareDebug(picture.block, drawer);
    EXPECT_EQ(drawer.Texts(),
              (std::vector<std::string>{"Long Range Threshold", "Natural Flare Target", "Adjusted Flare Target"}));
    ASSERT_EQ(drawer.mLines.size(), 36u);
    EXPECT_NEAR(drawer.mLines[0].mFrom.Length(), 9.144111f, 1e-4f) << "30 feet";
    EXPECT_NEAR((drawer.mLines[12].mFrom - picture.block.mFlareAimPoint).Length(), 0.6096074f, 1e-5f);
    EXPECT_NEAR((drawer.mLines[24].mFrom - picture.block.mFlareLandingPoint).Length(), 0.6096074f, 1e-5f);
    EXPECT_EQ(drawer.mLines[0].mColour, cNPCAIVodevidaLogic::DEBUG_OUTSIDE_COLOUR);
    picture.block.FlareAimFound() = true;
    cRecordingDrawer found;
    cNPCAIVodevidaLogic::DrawFlareDebug(picture.block, found);
    EXPECT_EQ(found.mLines[0].mColour, cNPCAIVodevidaLogic::DEBUG_INSIDE_COLOUR);
    picture.block.FlareAimFound() = false;
    EXPECT_EQ(picture.Record(), before);
}

// ---- The deviant's picture ----

// Each part of the deviant block's picture under its own key, as exact texts; the target stands in the
// front sector only; the block's record is the same after every picture.
TEST(DeviantDebugDisplay, TheBlocksPictureDrawsEachPartUnderItsKey) {
    const tDeviantBossTuning saved = gDeviantBossTuning;
    tDeviantBossTuning& keys = gDeviantBossTuning;
    cDeviantBossData block;
    block.mEffort = 12.34f;
    for (int32_t i = 0; i < cDeviantBossData::NUM_SECTORS; ++i) {
        tSectorZone& sector = block.mSectors[i];
        sector.mOuterRadius = 2.0f;
        sector.mArcWidth = 0.5235988f * 2.0f;  // two whole steps
        sector.mHeadingOffset = 0.6f * static_cast<float>(1 - i);
        sector.mCentreX = sector.mBaseHeight = sector.mCentreZ = 0.0f;
        sector.mUnused = i == cDeviantBossData::SECTOR_FRONT;
    }
    auto record = [&block] {
        cBossReplayStream stream;
        block.WriteReplay(stream);
        return std::vector<uint8_t>(stream.Data(), stream.Data() + stream.Size());
    };
    const std::vector<uint8_t> before = record();
    const COORD3 boss(0.0f, 0.0f, 0.0f);
    struct tCase {
        const char* mName;
        bool* mKey;
        size_t mLines;
        std::vector<std::string> mTexts;
    } cases[] = {
        {"nothing", nullptr, 0, {}},
        {"effort", &keys.mDeviantShowDebugEffort, 0, {"effort 12.3 / 75.0"}},
        {"ranges", &keys.mDeviantShowDebugRanges, 3 * (2 * 2 + 2), {}},
        {"melee cone", &keys.mDeviantDrawMeleeCone, 12, {"melee approach"}},
    };
    for (const tCase& c : cases) {
        if (c.mKey != nullptr) *c.mKey = true;
        cRecordingDrawer drawer;
        EXPECT_EQ(cNPCAIDeviantLogic::DrawBlockDebug(block, boss, drawer), static_cast<int32_t>(c.mLines)) << c.mName;
        EXPECT_EQ(drawer.mLines.size(), c.mLines) << c.mName;
        EXPECT_EQ(drawer.Texts(), c.mTexts) << c.mName;
        if (c.mKey != nullptr) *c.mKey = false;
    }
    // The sector holding the target in one colour, the others in another; the circle is the approach
    // distance's feet in metres.
    keys.mDeviantShowDebugRanges = true;
    cRecordingDrawer ranges;
    cNPCAIDeviantLogic::DrawBlockDebug(block, boss, ranges);
    EXPECT_EQ(ranges.mLines[0].mColour, cNPCAIDeviantLogic::DEBUG_OUTSIDE_COLOUR) << "side A";
    EXPECT_EQ(ranges.mLines[6].mColour, cNPCAIDeviantLogic::DEBUG_INSIDE_COLOUR) << "front";
    EXPECT_EQ(ranges.mLines[12].mColour, cNPCAIDeviantLogic::DEBUG_OUTSIDE_COLOUR) << "side B";
    keys.mDeviantShowDebugRanges = false;
    keys.mDeviantDrawMeleeCone = true;
    cRecordingDrawer circle;
    cNPCAIDeviantLogic::DrawBlockDebug(block, boss, circle);
    EXPECT_NEAR(circle.mLines[0].mFrom.Length(), 18.0f * 0.3048037f, 1e-4f);
    // Sectors not yet built round him draw nothing.
    keys.mDeviantShowDebugRanges = true;
    cRecordingDrawer unbuilt;
    cNPCAIDeviantLogic::DrawBlockDebug(cDeviantBossData(), boss, unbuilt);
    EXPECT_EQ(unbuilt.mLines.size(), 12u) << "the circle only";
    EXPECT_EQ(record(), before) << "the pictures change nothing";
    gDeviantBossTuning = saved;
}

// The mascot's arena on a scripted mascot battle: its nodes, paths and zones parsed into the battle's
// lists, the mascot and the player as its target, and boxes in a physics world for the casts through
// the battle's phantom. The lists read once within their bounds and again after a reload, the floor
// levels, the patrol choice, advance and walks, the chase, the jumps' score order and phases, the
// grotto jump's search, the arc and line casts, the climb and the better position without a node.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/physicsobject.h"
#include "platform/physics/physics.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/battlemanager/battlemascot.h"
#include "source/common/ai/npcai/assignments/npcaimascotlogic.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/npcai/bossstates/bosskindblocks.h"
#include "source/common/ai/npcai/bossstates/npcaibossmover.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/tests/bosslogicfixture.h"
#include "source/common/ai/physics/physicsobjectfactory.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/assets/tests/testfamily.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using bosslogictest::AnimAt;
using bosslogictest::Place;
using Logic = cNPCAIMascotLogic;
constexpr float NOW = 100.0f;
constexpr float FOOT = 0.3048037f;

class cTestMascot : public bosslogictest::tBossLogicProbe<cNPCAIMascotLogic> {
public:
    using tBossLogicProbe::tBossLogicProbe;
    void SetTarget(cGameActor* target) { mTarget = target; }
};

std::string Node(const char* name, int32_t type, const COORD3& at, const COORD3& to = COORD3(0, 0, 0),
                 float radius = 0.0f) {
    const auto v = [](const COORD3& p) {
        return "\"" + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + "\"";
    };
    return std::string("cBossNode ") + name + " { Boss = \"boss_mascot\" Type = " + std::to_string(type) +
           " Location = " + v(at) + " TargetLocation = " + v(to) + " Radius = " + std::to_string(radius) + " }\n";
}

std::string Path(const std::string& name, int32_t type, const std::vector<COORD3>& points, const char* extra = "") {
    std::string text = "cPatrolPath " + name + " { Boss = \"boss_mascot\" Type = " + std::to_string(type) +
                       " NumPoints = " + std::to_string(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        text += " Point" + std::to_string(i) + " = \"" + std::to_string(points[i].x) + "," +
                std::to_string(points[i].y) + "," + std::to_string(points[i].z) + "\"";
    return text + " " + extra + " }\n";
}

// A quad zone over x0..x1, z0..z1 at height 0, one unit high.
std::string Quad(const std::string& name, int32_t type, float x0, float x1, float z0, float z1) {
    const auto p = [](float x, float z) { return "\"" + std::to_string(x) + ",0," + std::to_string(z) + "\""; };
    return "cMarkedZone " + name + " { Boss = \"boss_mascot\" Type = " + std::to_string(type) +
           " Height = 1 Point0 = " + p(x0, z0) + " Point1 = " + p(x1, z0) + " Point2 = " + p(x1, z1) +
           " Point3 = " + p(x0, z1) + " }\n";
}

// The arena: the lower floor at height 0 and the upper at 5, a tolerance of 1; a grotto over x 23..27,
// z -2..2; patrols 0 low (a corridor of 2), 1 upper, 2 in the grotto, 3 low with its reference at (1, 0, 1) though its
// points lie far off, 4 raised; one stair from (-10, 0, 0) up to (-10, 5, 4); a better position below
// and one above; one jump-up and one jump-down node.
std::string Arena() {
    return Node("Floor", Logic::NODE_FLOOR, {0, 0, 0}, {0, 5, 0}, 1.0f) + Quad("Grotto", 2, 23, 27, -2, 2) +
           Path("Low", 1, {{0, 0, 0}, {0, 0, 10}, {0, 0, 20}}, "Radius = 2") +
           Path("High", 0, {{0, 5, 40}, {0, 5, 50}}) + Path("Cave", 4, {{25, 0, -1}, {25, 0, 1}}) +
           Path("LowFar", 1, {{60, 0, 0}, {60, 0, 10}}, "UseActivatePoint = \"true\" ActivatePoint = \"1,0,1\"") +
           Path("Raised", 2, {{5, 0, 0}, {5, 0, 10}}) + Path("Stair", 3, {{-10, 0, 0}, {-10, 5, 4}}) +
           Node("BelowSpot", 5, {10, 0, 0}, {10, 5, 2}) + Node("AboveSpot", 5, {10, 5, 10}, {10, 0, 12}) +
           Node("Up", 13, {-20, 0, 0}, {-20, 5, 6}) + Node("Down", 14, {-30, 5, 0}, {-30, 0, 6});
}

class MascotNavigationTest : public testing::Test {
protected:
    virtual std::string ArenaText() const { return Arena(); }
    void SetUp() override { Start(ArenaText()); }
    void Start(const std::string& arena) {
        mSavedTuning = gMascotBossTuning;
        ASSERT_TRUE(CreateLibPhysics(0x1100000));
        ASSERT_TRUE(gLibPhysics->Setup(false));
        mWorld = std::make_unique<gametest::cGameWorld>();
        cScene& scene = mWorld->Scene();
        mBattle =
            static_cast<cBattleMascot*>(scene.GetAIManager()->GetBattleManager()->GetBattle(cBattleMascot::INDEX));
        ASSERT_NE(mBattle, nullptr);
        ASSERT_TRUE(bosslogictest::Parse(*scene.GetBattleAssetManager(), arena, "battle_mascot.txt"));
        mBattle->LoadBattleData("data/datafile/battles/absent.txt");
        ASSERT_TRUE(mBattle->mDataLoaded);
        ASSERT_NE(mBattle->mAreaPhantom, nullptr);
        bosslogictest::RunBattle(*mBattle, NOW);
        mBoss = bosslogictest::SpawnNPC(scene, mMascotItem, 0);
        ASSERT_NE(mBoss, nullptr);
        mBattle->mBosses[cBattleMascot::BOSS_SLOT] = {true, tActorHandle::Of(mBoss), Logic::KIND};
        mPlayer = mWorld->ActivePlayer(0);
        Place(mPlayer, {0.0f, 0.0f, 5.0f});
        for (int32_t i = 1; i < 4; ++i)
            if (cGameActor* other = scene.GetPlayer(i)) Place(other, {100.0f * static_cast<float>(i), 0.0f, 500.0f});
        Place(mBoss, {0.0f, 0.0f, 0.0f});
        mBoss->GetStatusInfo().mNpcMode = cBossMover::BOSS_NPC_MODE;
        mLogic = std::make_unique<cTestMascot>(&scene);
        mLogic->SetKind(Logic::KIND);
        SetNow(NOW);
        tActorCommand command;
        mLogic->Execute(mBoss, &command);
        ASSERT_EQ(mLogic->GetBoundBoss(), mBoss);
        mLogic->SetTarget(mPlayer);
    }
    void ReleaseWalls() {
        for (cPhysicsObject* body : mBodies) gLibPhysics->ReleaseEntity(body, true);
        for (cPhysicsObject* body : mBodies) delete body;
        for (physics::cShape* shape : mShapes) physics::DestroyShape(shape);
        mBodies.clear();
        mShapes.clear();
    }
    void TearDown() override {
        ReleaseWalls();
        gMascotBossTuning = mSavedTuning;
        mLogic.reset();
        if (mBattle != nullptr) mBattle->UnloadBattleData();
        mWorld.reset();
        ResetBossDefinitionsForTest();
        DestroyLibPhysics();
        ResetPhysicsObjectIds();
    }
    void SetNow(float now) { mLogic->SetClock(bosslogictest::SetSceneNow(mWorld->Scene(), now)); }
    cNPCAIMascotStateData& Block() { return *mLogic->Block(); }
    void Enter(int32_t state, bool first) { bosslogictest::Enter(mBoss, state, NOW, NOW, first); }
    cNPCAIBossStateInfo& Info() { return bosslogictest::Info(mBoss); }
    // One frame of a runner, its command fresh.
    using tRunner = int32_t (Logic::*)(cGameActor*, tActorCommand*);
    int32_t Run(tRunner runner) {
        mCommand.Reset();
        return (mLogic.get()->*runner)(mBoss, &mCommand);
    }
    // A fixed box of the half size at the centre, in the world the casts see.
    void Wall(const COORD3& centre, const COORD3& half) {
        physics::cShape* shape = physics::CreateBoxShape({half.x, half.y, half.z});
        auto* body = new cPhysicsObject(1, 0x288DB3E, 0);
        gLibPhysics->CreateRigidBody(shape, centre, QUAT(), MOTION_FIXED, 0.0f, body, true, false);
        mBodies.push_back(body);
        mShapes.push_back(shape);
    }

    testfamily::cFamilyFixture mFamily;
    std::unique_ptr<gametest::cGameWorld> mWorld;
    bosslogictest::cBossCharacter mMascotItem{"boss_mascot", Logic::KIND};
    tMascotBossTuning mSavedTuning;
    cBattleMascot* mBattle = nullptr;
    cNPCActor* mBoss = nullptr;
    cGameActor* mPlayer = nullptr;
    std::unique_ptr<cTestMascot> mLogic;
    tActorCommand mCommand;
    std::vector<cPhysicsObject*> mBodies;
    std::vector<physics::cShape*> mShapes;
};

}  // namespace

// A world whose path finder finds no way anywhere.
class cNoWayWorld : public cBossMoverWorld {
public:
    float GetSceneTime(const cGameActor&) override { return NOW; }
    void SetProbeBox(std::shared_ptr<cPhysicsPhantomObject>&, const COORD3&, const COORD3&) override {}
    bool CastProbe(cPhysicsPhantomObject*, const COORD3&, const COORD3&, bool, tBossProbeHit*) override {
        return false;
    }
    void FindBossPath(cGameActor&, const COORD3&, const COORD3&, const tPathRequest&, tPathRecord&) override {}
    bool SnapToNavMesh(cGameActor&, COORD3&, float, uint8_t) override { return false; }
    bool IsClearLineBetween(cGameActor&, const COORD3&, const COORD3&, int32_t, float) override { return true; }
    cGameActor* GetSlotActor(cGameActor&, int32_t) override { return nullptr; }
};

// The lists' own arena: two floor nodes, a node of another boss, a stair of one point before five
// whole ones, 18 grottos among other zones, and more better-position and jump nodes than are kept.
class MascotArenaListsTest : public MascotNavigationTest {
protected:
    std::string ArenaText() const override {
        std::string arena = Node("Floor", Logic::NODE_FLOOR, {0, 0, 0}, {0, 5, 0}, 1.0f) +
                            Node("SecondFloor", Logic::NODE_FLOOR, {0, 9, 0}, {0, 9, 0}, 1.0f) +
                            "cBossNode Other { Boss = \"boss_sexdeviant\" Type = 14 Location = \"0,0,0\" }\n" +
                            Path("Short", 3, {{0, 0, 0}}) + Path("Low", 1, {{0, 0, 0}, {0, 0, 5}}) +
                            Path("High", 0, {{0, 5, 0}, {0, 5, 5}});
        for (int32_t i = 0; i < 5; ++i) arena += Path("Stair" + std::to_string(i), 3, {{1, 0, 0}, {1, 5, 5}});
        for (int32_t i = 0; i < 18; ++i) {
            arena += Quad("Grotto" + std::to_string(i), 2, 0, 1, 0, 1);
            if (i % 6 == 0) arena += Quad("Store" + std::to_string(i), 1, 0, 1, 0, 1);
        }
        for (int32_t i = 0; i < 3; ++i) arena += Node(("Better" + std::to_string(i)).c_str(), 5, {1, 0, 0});
        for (int32_t i = 0; i < 3; ++i) arena += Node(("Up" + std::to_string(i)).c_str(), 13, {2, 0, 0}, {2, 5, 2});
        for (int32_t i = 0; i < 18; ++i) arena += Node(("Down" + std::to_string(i)).c_str(), 14, {3, 5, 0}, {3, 0, 2});
        return arena;
    }
};

// Each list takes the first of its kind-8 objects up to its bound, once: a second read adds nothing.
TEST_F(MascotArenaListsTest, ReadOnceWithinTheirBounds) {
    Logic& logic = *mLogic;
    for (int32_t pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "first read" : "read again");
        ASSERT_NE(logic.FloorNode(), nullptr);
        EXPECT_EQ(logic.FloorNode()->mLocation.y, 0.0f) << "the first floor node";
        EXPECT_EQ(logic.mPatrolCount, 2);
        EXPECT_EQ(logic.mClimbCount, Logic::NUM_CLIMBS);
        for (int32_t i = 0; i < logic.mClimbCount; ++i) EXPECT_EQ(logic.mClimbs[i].GetPointCount(), 2) << i;
        EXPECT_EQ(logic.mGrottoCount, Logic::NUM_GROTTOS);
        for (int32_t i = 0; i < logic.mGrottoCount; ++i) EXPECT_EQ(logic.GrottoZone(i)->mZoneType, 2) << i;
        EXPECT_NE(logic.BetterPositionNode(1), nullptr);
        EXPECT_TRUE(logic.mJumpUpLoaded);
        EXPECT_TRUE(logic.mJumpDownLoaded);
        for (const tMascotJumpRecord& jump : logic.mJumpUp) EXPECT_NE(logic.JumpNode(jump), nullptr);
        for (const tMascotJumpRecord& jump : logic.mJumpDown) {
            ASSERT_NE(logic.JumpNode(jump), nullptr);
            EXPECT_EQ(logic.JumpNode(jump)->mNodeType, Logic::NODE_JUMP_DOWN) << "the other boss's node is not taken";
        }
        logic.LoadArena();
    }
}

// The lower test comes first; a grotto is lower whatever its height; with neither height near, the
// point stands between the levels. The zone class follows: 2 in a grotto, 1 below, -1 elsewhere.
TEST_F(MascotNavigationTest, FloorLevelsAndZoneClasses) {
    struct tCase {
        const char* mWhat;
        COORD3 mPoint;
        float mRadius;
        int32_t mLevel, mZoneClass;
    };
    const tCase cases[] = {
        {"near the lower height", {0, 0.9f, 0}, 1.0f, Logic::LEVEL_LOWER, Logic::ZONE_CLASS_LOWER},
        {"near the upper height", {0, 4.1f, 0}, 1.0f, Logic::LEVEL_UPPER, Logic::ZONE_CLASS_NONE},
        {"between", {0, 2.5f, 0}, 1.0f, Logic::LEVEL_BETWEEN, Logic::ZONE_CLASS_NONE},
        {"exactly the tolerance away", {0, 1.0f, 0}, 1.0f, Logic::LEVEL_BETWEEN, Logic::ZONE_CLASS_NONE},
        {"both heights near: lower", {0, 2.5f, 0}, 3.0f, Logic::LEVEL_LOWER, Logic::ZONE_CLASS_LOWER},
        {"in the grotto at the upper height", {25, 5, 0}, 1.0f, Logic::LEVEL_LOWER, Logic::ZONE_CLASS_GROTTO},
    };
    auto* floor = const_cast<cBossNode*>(mLogic->FloorNode());
    ASSERT_NE(floor, nullptr);
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        floor->mRadius = c.mRadius;
        EXPECT_EQ(mLogic->FloorLevel(c.mPoint), c.mLevel);
        EXPECT_EQ(mLogic->ZoneClass(c.mPoint), c.mZoneClass);
    }
}

// The type wanted comes from where the target stands; among those the nearest reference point wins
// (the activate point where the path uses one, else the centroid). The patrol then advances only
// once the mascot is within 6 feet of its current point.
TEST_F(MascotNavigationTest, PatrolChoiceAndAdvance) {
    struct tCase {
        const char* mWhat;
        COORD3 mTarget;
        bool mNoLowPatrols;
        int32_t mPatrol;
    };
    const tCase cases[] = {
        {"below, near the low path's centroid", {0, 0, 12}, false, 0},
        {"below, near the other's activate point", {0, 0, 0}, false, 3},
        {"below without low patrols: the raised one", {0, 0, 12}, true, 4},
        {"between the levels counts as below", {0, 2.5f, 12}, false, 0},
        {"above", {0, 5, 0}, false, 1},
        {"in the grotto", {25, 0, 0}, false, 2},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        gMascotBossTuning.mMascotDisableLowPatrols = c.mNoLowPatrols;
        EXPECT_EQ(mLogic->ChoosePatrol(c.mTarget), c.mPatrol);
    }
    gMascotBossTuning.mMascotDisableLowPatrols = false;
    // Taken up at the point nearest the mascot, then walked on point by point.
    Place(mPlayer, {0, 0, 12});
    Place(mBoss, {0, 0, 9});
    mLogic->mCurrentPatrol = -1;
    mLogic->UpdatePatrol(mBoss);
    ASSERT_EQ(mLogic->mCurrentPatrol, 0);
    tPatrolPathRecord& low = mLogic->mPatrols[0];
    EXPECT_EQ(low.mCurrentPoint, 1);
    const float reach = std::sqrt(Logic::PATROL_ADVANCE_SQUARED);
    for (const float away : {reach + 0.01f, reach - 0.01f}) {
        low.mCurrentPoint = 1;
        low.mDirection = tPatrolPathRecord::FORWARD;
        Place(mBoss, {0, 0, 10.0f - away});
        mLogic->UpdatePatrol(mBoss);
        EXPECT_EQ(low.mCurrentPoint, away < reach ? 2 : 1) << away;
    }
}

// Idle walks the current patrol, slower within its corridor, or stands with patrols off; Patrol walks
// it at full speed; Chase runs at the target and gives up to Patrol when the mover finds no way.
TEST_F(MascotNavigationTest, PatrolWalksAndChase) {
    using tRunner = int32_t (Logic::*)(cGameActor*, tActorCommand*);
    struct tCase {
        const char* mWhat;
        tRunner mRunner;
        COORD3 mAt;
        bool mPatrolOff;
        int32_t mNext, mAnim;
        float mSpeed;
        COORD3 mGoal;
    };
    const COORD3 point(0, 0, 10), target(0, 0, 5);
    const tCase cases[] = {
        {"Idle in the corridor", &Logic::RunIdle, {1, 0, 5}, false, Logic::STATE_IDLE, 411, 0.6f, point},
        {"Idle off the path", &Logic::RunIdle, {8, 0, 5}, false, Logic::STATE_IDLE, 411, 1.0f, point},
        {"Idle with patrols off", &Logic::RunIdle, {8, 0, 5}, true, Logic::STATE_IDLE, 404, -1.0f, point},
        {"Patrol in the corridor", &Logic::RunPatrol, {1, 0, 5}, false, Logic::STATE_PATROL, 411, 1.0f, point},
        {"Chase with no way there", &Logic::RunChase, {8, 0, -20}, false, Logic::STATE_PATROL, 891, 1.0f, target},
        {"Chase at the target", &Logic::RunChase, {0, 0, 4}, false, Logic::STATE_CHASE, 411, 1.0f, target},
    };
    cNoWayWorld noWay;
    cBossMoverWorld* world = GetBossMoverWorld();
    SetBossMoverWorld(&noWay);
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        gMascotBossTuning.mMascotDisablePatrol = c.mPatrolOff;
        mLogic->mCurrentPatrol = 0;
        mLogic->mPatrols[0].mCurrentPoint = 1;
        Info().mMover.mMoveSpeed = -1.0f;
        Info().mMover.mTarget = BOSS_INVALID_POSITION;
        Place(mBoss, c.mAt, 0.0f);
        Enter(Logic::STATE_IDLE, false);
        EXPECT_EQ(Run(c.mRunner), c.mNext);
        EXPECT_EQ(mCommand.mBoss.mState, c.mAnim);
        EXPECT_FLOAT_EQ(Info().mMover.mMoveSpeed, c.mSpeed);
        if (c.mSpeed >= 0.0f) { EXPECT_EQ(Info().mMover.mTarget, c.mGoal); }
    }
    SetBossMoverWorld(world);
}

// The grotto jump tries 0, +45, -45, +90 and -90 degrees from the mascot's heading and takes the
// first clear arc that leaves the grotto; with every arc blocked it jumps towards -90 degrees.
TEST_F(MascotNavigationTest, GrottoJumpSearchOrder) {
    const float d = gMascotBossTuning.mMascotJumpGrottoDistFt * FOOT;
    const float quarter = 0.7853982f;
    struct tCase {
        const char* mWhat;
        std::vector<int32_t> mBlocked;  // the steps of 45 degrees walled off
        int32_t mLanding;
    };
    const tCase cases[] = {
        {"nothing in the way: ahead", {}, 0},
        {"ahead walled: +45", {0}, 1},
        {"then -45", {0, 1}, -1},
        {"then +90", {0, 1, -1}, 2},
        {"then -90", {0, 1, -1, 2}, -2},
        {"all walled: -90", {0, 1, -1, 2, -2}, -2},
    };
    const COORD3 p(25, 0, 0);
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        ReleaseWalls();
        // A block 1.5 m out along each walled direction, across the arc's three rays.
        for (const int32_t step : c.mBlocked) {
            const float a = static_cast<float>(step) * quarter;
            Wall(COORD3(p.x + 1.5f * std::sin(a), 2.2f, p.z + 1.5f * std::cos(a)), COORD3(0.3f, 0.8f, 0.3f));
        }
        Place(mBoss, p, 0.0f);
        Enter(Logic::STATE_JUMP_UTILITY, true);
        Run(&Logic::RunJumpUtility);
        const float a = static_cast<float>(c.mLanding) * quarter;
        const COORD3 landing = mLogic->mGrottoJumpNode.mTargetLocation;
        EXPECT_NEAR(landing.x, p.x + d * std::sin(a), 1e-3f);
        EXPECT_NEAR(landing.z, p.z + d * std::cos(a), 1e-3f);
        EXPECT_EQ(mLogic->mGrottoJumpNode.mLocation, p);
        EXPECT_EQ(mLogic->JumpNode(mLogic->mGrottoJump), &mLogic->mGrottoJumpNode);
    }
}

// The arc's three rays rise from 3 feet up at 35, 40 and 45 degrees for half the way: a box that only
// the steepest meets blocks it, one beyond their reach does not. The line runs 1 foot above both ends.
TEST_F(MascotNavigationTest, ArcAndLineCasts) {
    struct tCase {
        const char* mWhat;
        COORD3 mCentre, mHalf;
        bool mArcClear, mLineClear;
    };
    const tCase cases[] = {
        {"nothing", {0, -50, 0}, {0.1f, 0.1f, 0.1f}, true, true},
        {"in the way of the 45 degree ray only", {0, 4.4f, 3.5f}, {0.5f, 0.15f, 0.05f}, false, true},
        {"beyond half the way", {0, 5, 4.6f}, {0.5f, 5, 0.1f}, true, false},
        {"under the line", {0, 0.1f, 8}, {0.5f, 0.1f, 0.1f}, true, true},
        {"across the line", {0, 0.25f, 8}, {0.5f, 0.1f, 0.1f}, true, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        ReleaseWalls();
        Wall(c.mCentre, c.mHalf);
        EXPECT_EQ(mLogic->IsJumpArcClear(COORD3(0, 0, 0), COORD3(0, 0, 10)), c.mArcClear);
        EXPECT_EQ(mLogic->IsLineClear(COORD3(0, 0, 0), COORD3(0, 0, 10)), c.mLineClear);
    }
    // The phantom takes the box of the arc's rays grown by 1 m on every side.
    mLogic->IsJumpArcClear(COORD3(0, 0, 0), COORD3(0, 0, 10));
    physics::tVector low, high;
    physics::GetPhantomAabb(mBattle->mAreaPhantom->mPhantom, low, high);
    const float raise = 3.0f * FOOT;
    EXPECT_NEAR(low.x, -1.0f, 1e-4f);
    EXPECT_NEAR(high.x, 1.0f, 1e-4f);
    EXPECT_NEAR(low.y, raise - 1.0f, 1e-4f);
    EXPECT_NEAR(high.y, raise + 5.0f * std::sin(0.7853982f) + 1.0f, 1e-4f);
    EXPECT_NEAR(low.z, -1.0f, 1e-4f);
    EXPECT_NEAR(high.z, 5.0f * std::cos(0.61086524f) + 1.0f, 1e-4f);
}

// A jump up, frame by frame: the run-up to the take-off point 20 feet behind the node, the turn to the
// landing, the approach to within 5 feet of the node, where the jump record is filled, the take-off,
// the flight and the landing, after which the mascot is back in Idle. The one node's record is taken
// although it scores far below the -1 of the record without a node.
TEST_F(MascotNavigationTest, JumpUpPhases) {
    gMascotBossTuning.mMascotDisableJumpUp = false;
    const float takeOff = gMascotBossTuning.mMascotMoveupTakeoffDistFt * FOOT;
    const float airTime = gMascotBossTuning.mMascotJumpupAirtime;
    cHumanStatusInfo& status = mBoss->GetStatusInfo();
    struct tStep {
        const char* mWhat;
        COORD3 mAt;
        float mHeading;
        int32_t mAnim;  // the animation current and desired before the frame, 0 for none
        float mAnimTime;
        int32_t mMovement;
        bool mRising;
        int32_t mPhase, mRequested, mNext;
    };
    constexpr int32_t UP = Logic::STATE_JUMP_UP;
    const tStep steps[] = {
        {"far off, facing away: the run-up", {-20, 0, 70}, 0.0f, 0, 0, 0, false, 0, 411, UP},
        {"within the stop distance of the take-off point", {-20, 0, -takeOff + 1.7f}, 3.0f, 0, 0, 0, false, 1, 411, UP},
        {"turned nearly to the landing", {-20, 0, -takeOff + 1.7f}, 0.25f, 0, 0, 0, false, 2, 411, UP},
        {"approaching the node", {-20, 0, -3}, 0.0f, 0, 0, 0, false, 2, 411, UP},
        {"within 5 feet of it", {-20, 0, -1.5f}, 0.0f, 0, 0, 0, false, 3, 409, UP},
        {"the take-off playing, movement not yet free", {-20, 0, -1.5f}, 0.0f, 409, 0.5f, 0, false, 4, 409, UP},
        {"rising", {-20, 1, 0}, 0.0f, 409, 0.9f, 0, true, 4, 409, UP},
        {"falling", {-20, 4, 4}, 0.0f, 398, 0.5f, 0, false, 4, 398, UP},
        {"landed", {-20, 5, 6}, 0.0f, 398, 0.9f, 2, false, 5, 397, UP},
        {"the landing playing", {-20, 5, 6}, 0.0f, 397, 0.5f, 2, false, 5, 397, UP},
        {"the landing done", {-20, 5, 6}, 0.0f, 397, 1.0f, 2, false, 5, 397, Logic::STATE_IDLE},
    };
    bool first = true;
    for (const tStep& s : steps) {
        SCOPED_TRACE(s.mWhat);
        Place(mBoss, s.mAt, s.mHeading);
        if (s.mAnim != 0) AnimAt(mBoss, s.mAnim, s.mAnimTime);
        status.mMovementMode = s.mMovement;
        status.mWarp.mBossJump.mRising = s.mRising;
        Enter(UP, first);
        first = false;
        EXPECT_EQ(Run(&Logic::RunJumpUp), s.mNext);
        EXPECT_EQ(mLogic->mJumpPhase, s.mPhase);
        EXPECT_EQ(mCommand.mBoss.mState, s.mRequested);
        if (s.mPhase == 0) {
            ASSERT_NE(mLogic->JumpNode(mLogic->mJumpUp[0]), nullptr) << "the record with a node goes first";
            EXPECT_LT(mLogic->mJumpUp[0].mTotalScore, -1.0f);
            EXPECT_NEAR(Info().mMover.mTarget.z, -takeOff, 1e-3f);
        }
        if (s.mPhase == 3) {
            const tBossJumpRecord& jump = status.mWarp.mBossJump;
            EXPECT_EQ(jump.mStart, s.mAt);
            EXPECT_EQ(jump.mTarget, COORD3(-20, 5, 6));
            EXPECT_FLOAT_EQ(jump.mStartTime, NOW);
            EXPECT_FLOAT_EQ(jump.mEndTime, NOW + airTime);
        }
    }
}

// The jumps are scored for the mascot and target of the frame: a mascot spawned again after the lists
// were read is scored where it stands, and so is a new target.
TEST_F(MascotNavigationTest, JumpsAreScoredForTheMascotAndTargetOfTheFrame) {
    Place(mBoss, {500, 0, 500});
    cNPCActor* again = bosslogictest::SpawnNPC(mWorld->Scene(), mMascotItem, 1);
    ASSERT_NE(again, nullptr);
    again->GetStatusInfo().mNpcMode = cBossMover::BOSS_NPC_MODE;
    Place(again, {-20, 0, -2}, 0.0f);
    ASSERT_TRUE(mLogic->BindBoss(again));
    mLogic->SetTarget(mPlayer);
    const float near = mLogic->JumpScore(mLogic->mJumpUp[0]);
    Place(again, {-20, 0, -40}, 0.0f);
    EXPECT_GT(near, mLogic->JumpScore(mLogic->mJumpUp[0])) << "farther from the take-off";
    Place(again, {-20, 0, -2}, 0.0f);
    Place(mPlayer, {-20, 5, 6});
    EXPECT_GT(mLogic->JumpScore(mLogic->mJumpUp[0]), near) << "the target at the landing";
}

// A jump down is given up when the target comes back up before the run-up ends, never later.
TEST_F(MascotNavigationTest, JumpDownIsGivenUpOnlyInTheRunUp) {
    Place(mPlayer, {0, 5, 0});
    Place(mBoss, {-30, 5, 20});
    Enter(Logic::STATE_JUMP_DOWN, true);
    EXPECT_EQ(Run(&Logic::RunJumpDown), Logic::STATE_IDLE) << "the target came up: no jump";
    Enter(Logic::STATE_JUMP_DOWN, false);
    mLogic->mJumpPhase = 1;
    EXPECT_EQ(Run(&Logic::RunJumpDown), Logic::STATE_JUMP_DOWN) << "turning for the jump: it goes on";
}

// The climb: walk to the stair's foot, start within 3 feet of it (in 3D), climb towards its second
// point for at most 5 seconds, and stop once close to it.
TEST_F(MascotNavigationTest, ClimbPhases) {
    constexpr int32_t CLIMB = Logic::STATE_CLIMB_UP;
    struct tStep {
        const char* mWhat;
        COORD3 mAt;
        int32_t mPhaseBefore;  // -1: the state's first frame
        int32_t mAnim;
        float mAnimTime, mSince;
        int32_t mPhase, mRequested;
        bool mForced;
        int32_t mNext;
    };
    const tStep steps[] = {
        {"away from the foot", {0, 0, 0}, -1, 0, 0, 0, 0, 411, false, CLIMB},
        {"just outside 3 feet of the foot", {-10, 0, 0.92f}, 0, 0, 0, 0, 0, 411, false, CLIMB},
        {"3 feet counts the height too", {-10, 0.9f, 0}, 0, 0, 0, 0, 1, 410, true, CLIMB},
        {"starting", {-10, 0, 0}, 1, 410, 0.5f, 0, 1, 410, false, CLIMB},
        {"started", {-10, 0, 0}, 1, 410, 1.0f, 0, 2, 410, false, CLIMB},
        {"climbing", {-10, 2, 2}, 2, 413, 0.5f, 5.0f, 2, 413, false, CLIMB},
        {"climbing too long", {-10, 2, 2}, 2, 413, 0.5f, 5.1f, 2, 413, false, Logic::STATE_IDLE},
        {"at the top", {-10, 5, 3.5f}, 2, 413, 0.5f, 1.0f, 3, 413, false, CLIMB},
    };
    for (const tStep& s : steps) {
        SCOPED_TRACE(s.mWhat);
        Place(mBoss, s.mAt);
        if (s.mAnim != 0) AnimAt(mBoss, s.mAnim, s.mAnimTime);
        Enter(CLIMB, s.mPhaseBefore < 0);
        if (s.mPhaseBefore >= 0) {
            Block().mClimbPhase = s.mPhaseBefore;
            Block().mClimbRecord = 0;
            Block().mClimbPhaseStart = NOW - s.mSince;
        }
        EXPECT_EQ(Run(&Logic::RunClimbUp), s.mNext);
        EXPECT_EQ(Block().mClimbPhase, s.mPhase);
        EXPECT_EQ(mCommand.mBoss.mState, s.mRequested);
        EXPECT_EQ(mCommand.mBoss.mForce, s.mForced);
        if (s.mRequested == 411) {
            EXPECT_EQ(mCommand.mBoss.mTarget, nullptr);
            EXPECT_EQ(Block().mClimbStart, COORD3(-10, 0, 0));
            EXPECT_NEAR(Block().mClimbHeading, std::atan2(0.0f, 4.0f), 1e-6f);
        }
    }
}

// The better position: the node on the mascot's own side of the upper level; from within 6 feet of
// its take-off point the mascot is put at its landing. Without a node on its side it stops and idles.
TEST_F(MascotNavigationTest, BetterPositionAndNoNodeOnTheMascotsSide) {
    EXPECT_EQ(mLogic->ChooseBetterPositionNode({0, 0, 0}), 0);
    EXPECT_EQ(mLogic->ChooseBetterPositionNode({0, 5, 0}), 1);
    constexpr int32_t BETTER = Logic::STATE_GET_BETTER_POSITION;
    Place(mBoss, {10, 0, 1.8f}, 0.5f);
    Enter(BETTER, true);
    EXPECT_EQ(Run(&Logic::RunGetBetterPosition), Logic::STATE_IDLE);
    EXPECT_EQ(mBoss->GetPosition(), COORD3(10, 5, 2));
    EXPECT_FLOAT_EQ(mBoss->GetHeading(), 0.5f);
    mLogic->mBetterPositionNodes[0] = -1;
    EXPECT_EQ(mLogic->ChooseBetterPositionNode({0, 0, 0}), -1);
    Place(mBoss, {0, 0, 0});
    Enter(BETTER, true);
    EXPECT_EQ(Run(&Logic::RunGetBetterPosition), Logic::STATE_IDLE);
    EXPECT_EQ(mLogic->mBetterPositionChoice, -1);
    EXPECT_EQ(Info().mMover.mMoveSpeed, 0.0f) << "it holds where it stands";
}

// Levels apart, the better position is wanted only while a node stands on the mascot's side.
TEST_F(MascotNavigationTest, BetterPositionIsNotWantedWithoutANodeOnTheMascotsSide) {
    gMascotBossTuning.mMascotDisableGetBetterPos = false;
    Place(mBoss, {0, 5, 0});
    Place(mPlayer, {0, 0, 0});
    EXPECT_EQ(mLogic->GetBetterPositionPriority(Logic::STATE_IDLE), 5);
    mLogic->mBetterPositionNodes[1] = -1;
    EXPECT_EQ(mLogic->GetBetterPositionPriority(Logic::STATE_IDLE), 1);
}

// The battle's data read again while the mascot lives (a test battle started anew): the lists drop
// the objects of the first load, which are gone, and take those of the new one.
TEST_F(MascotNavigationTest, ArenaIsReadAgainAfterTheBattlesDataIsReloaded) {
    mBattle->mMissionStarted = false;
    mBattle->UnloadBattleData();
    cScene& scene = mWorld->Scene();
    ASSERT_TRUE(bosslogictest::Parse(
        *scene.GetBattleAssetManager(),
        Node("Floor", Logic::NODE_FLOOR, {0, 0, 0}, {0, 7, 0}, 2.0f) + Path("Only", 0, {{0, 7, 0}, {0, 7, 5}}),
        "battle_mascot.txt"));
    mBattle->LoadBattleData("data/datafile/battles/absent.txt");
    mBattle->mState = cBattleInterface::STATE_RUNNING;
    // Before the lists are read again, what they hold is looked up in the new load, never the freed one.
    EXPECT_EQ(mLogic->FloorLevel({0, 6, 0}), Logic::LEVEL_UPPER);
    EXPECT_EQ(mLogic->BetterPositionNode(0), nullptr);
    EXPECT_EQ(mLogic->JumpNode(mLogic->mJumpUp[0]), nullptr);
    mLogic->LoadArena();
    ASSERT_NE(mLogic->FloorNode(), nullptr);
    EXPECT_EQ(mLogic->FloorNode()->mRadius, 2.0f);
    EXPECT_EQ(mLogic->mPatrolCount, 1);
    EXPECT_EQ(mLogic->mClimbCount, 0);
    EXPECT_EQ(mLogic->mGrottoCount, 0);
    EXPECT_EQ(mLogic->BetterPositionNode(0), nullptr);
    EXPECT_FALSE(mLogic->mJumpUpLoaded);
    EXPECT_EQ(mLogic->JumpNode(mLogic->mJumpDown[0]), nullptr);
    EXPECT_EQ(mLogic->FloorLevel({0, 6, 0}), Logic::LEVEL_UPPER);
}

// The level changes' priorities from where the mascot and the target stand. With the file's defaults
// the mascot goes up only by the stairs: the better position and the jump up stay at 1.
TEST_F(MascotNavigationTest, LevelChangePriorities) {
    struct tCase {
        const char* mWhat;
        COORD3 mMascot, mTarget;
        bool mAllOn;  // the better position and the jump up switched on
        int32_t mCurrent, mClimbPhase;
        int32_t mBetter, mUp, mDown, mGrotto, mClimb;
    };
    constexpr int32_t IDLE = Logic::STATE_IDLE;
    const COORD3 below(0, 0, 0), above(0, 5, 0), grotto(25, 0, 0);
    const tCase cases[] = {
        {"target above, defaults", below, above, false, IDLE, 3, 1, 1, 1, 1, 10},
        {"target above, all on", below, above, true, IDLE, 3, 5, 8, 1, 1, 10},
        {"both below", below, below, true, IDLE, 3, 1, 1, 1, 1, 1},
        {"mascot above, target below", above, below, true, IDLE, 3, 5, 1, 9, 1, 1},
        {"mascot in the grotto", grotto, below, true, IDLE, 3, 1, 1, 1, 16, 1},
        {"climbing, phase 2", below, below, true, Logic::STATE_CLIMB_UP, 2, 1, 1, 1, 1, 26},
        {"climbing, phase 1", below, below, true, Logic::STATE_CLIMB_UP, 1, 1, 1, 1, 1, 10},
        {"in GetBetterPosition", below, below, true, Logic::STATE_GET_BETTER_POSITION, 3, 5, 1, 1, 1, 1},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        gMascotBossTuning.mMascotDisableGetBetterPos = gMascotBossTuning.mMascotDisableJumpUp = !c.mAllOn;
        Place(mBoss, c.mMascot);
        Place(mPlayer, c.mTarget);
        Block().mClimbPhase = c.mClimbPhase;
        EXPECT_EQ(mLogic->GetBetterPositionPriority(c.mCurrent), c.mBetter);
        EXPECT_EQ(mLogic->JumpUpPriority(c.mCurrent), c.mUp);
        EXPECT_EQ(mLogic->JumpDownPriority(c.mCurrent), c.mDown);
        EXPECT_EQ(mLogic->JumpUtilityPriority(c.mCurrent), c.mGrotto);
        EXPECT_EQ(mLogic->ClimbUpPriority(c.mCurrent), c.mClimb);
    }
    // In its own state each keeps its priority wherever the two stand.
    EXPECT_EQ(mLogic->JumpUpPriority(Logic::STATE_JUMP_UP), 8);
    EXPECT_EQ(mLogic->JumpDownPriority(Logic::STATE_JUMP_DOWN), 9);
    EXPECT_EQ(mLogic->JumpUtilityPriority(Logic::STATE_JUMP_UTILITY), 16);
    // The whole table with the defaults: below a target above, the mascot takes the stairs.
    gMascotBossTuning = mSavedTuning;
    Place(mBoss, below);
    Place(mPlayer, above);
    EXPECT_EQ(mLogic->Arbitrate(IDLE), Logic::STATE_CLIMB_UP);
}

// Path following in a game scene: an NPC's walk through its own work space and the scene's
// scheduler round a wall, the look-ahead that finds a character in the way, with the obstruction
// line of the one character who has one, at most once per interval, and a follower off its plan's
// height moved on along it only where the main view cannot see it.
#include "source/common/ai/pathscheduler/pathscheduler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "library/audiolib/testing/audiotesting.h"
#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/physicsobject.h"
#include "library/renderlib/common/frustum.h"
#include "library/systemlib/common/viewvolume.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/physics/physics.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/npcai/npcai.h"
#include "source/common/ai/pathfinding/navmesh.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/render/renderview.h"
#include "tools/navmeshwrite/navmeshwrite.h"

namespace {

constexpr float CELL = 2.0f;
constexpr uint32_t NPC_TYPE = 4096, PROP_MASK = 0x13CDBFB;

COORD3 Cell(int32_t column, int32_t row) { return COORD3(column * CELL + 1.0f, 0.0f, row * CELL + 1.0f); }

class PathFollowTest : public ::testing::Test {
protected:
    // The events read back are messages: their fields come from these pools.
    cAudioMessagingScope mAudioPools{GameEventTestPools()};

    void SetUp() override {
        ASSERT_TRUE(CreateLibPhysics(0x1100000));
        ASSERT_TRUE(gLibPhysics->Setup(false));
        // The scene's own physics world answers the look-ahead's sweeps.
        mWorld = std::make_unique<gametest::cGameWorld>();
        // Five by five cells with a wall across column 2 but for its top row.
        navmeshwrite::tMesh mesh;
        for (int32_t row = 0; row < 5; ++row)
            for (int32_t column = 0; column < 5; ++column) {
                const float x = column * CELL, z = row * CELL;
                navmeshwrite::AddPolygon(mesh, {{x, 0, z}, {x + CELL, 0, z}, {x + CELL, 0, z + CELL}, {x, 0, z + CELL}},
                                         column == 2 && row < 4 ? 2 : 1);
            }
        testsupport::cFinalSwitch logging(1);
        AI().GetNavMesh()->LoadFromText("nm_test.txt", navmeshwrite::MeshText(mesh).c_str());
        cAudioManager::Instance().ClearPostedEvents();
    }
    void TearDown() override {
        for (cPhysicsObject* object : mObjects) gLibPhysics->ReleaseEntity(object, true);
        for (cPhysicsObject* object : mObjects) delete object;
        for (physics::cShape* shape : mShapes) physics::DestroyShape(shape);
        mWorld.reset();
        mCharacters.clear();
        DestroyLibPhysics();
        ResetPhysicsObjectIds();
    }
    cNPCAI& AI() { return *static_cast<cNPCAI*>(mWorld->Scene().GetAIManager()->GetMember(AI_MEMBER_NPC_AI)); }
    cPathRequestScheduler& Scheduler() {
        return *static_cast<cPathRequestScheduler*>(mWorld->Scene().GetAIManager()->GetMember(AI_MEMBER_PATH_SCHEDULER));
    }
    cNPCActor* Spawn(int32_t slot, const char* name, const COORD3& at) {
        mCharacters.push_back(std::make_unique<gametest::cNamed<cNPCItem>>(name));
        tSpawnNPCRequest request;
        request.mCharacter = mCharacters.back().get();
        request.mRequestedSlot = slot;
        cNPCActor* npc = mWorld->Scene().GetActorManager()->SpawnNPC(request);
        if (npc != nullptr) npc->SetPosition(at);
        return npc;
    }
    cPhysicsObject* Box(uint32_t type, const COORD3& low, const COORD3& high) {
        const COORD3 half = (high - low) * 0.5f;
        physics::cShape* shape = physics::CreateBoxShape({half.x, half.y, half.z});
        mShapes.push_back(shape);
        auto* object = new cPhysicsObject(type, PROP_MASK, 0);
        gLibPhysics->CreateRigidBody(shape, (low + high) * 0.5f, QUAT(), MOTION_FIXED, 0.0f, object, true, false);
        mObjects.push_back(object);
        return object;
    }
    static int32_t VoiceLines() {
        const cAudioManager& audio = cAudioManager::Instance();
        int32_t count = 0;
        for (int32_t i = 0; i < audio.GetPostedEventCount(); ++i) {
            const cAudioEvent* event = audio.GetPostedEvent(i);
            count += event != nullptr && std::strcmp(event->GetName(), cPathRequestScheduler::VOICE_EVENT) == 0;
        }
        return count;
    }

    std::vector<std::unique_ptr<cNPCItem>> mCharacters;
    std::unique_ptr<gametest::cGameWorld> mWorld;
    std::vector<cPhysicsObject*> mObjects;
    std::vector<physics::cShape*> mShapes;
};

}  // namespace

TEST_F(PathFollowTest, AnNPCsWalkToAPointGetsASearchedPlanRoundTheWallInItsOwnWorkSpace) {
    cNPCActor* npc = Spawn(0, "walker", Cell(0, 0));
    ASSERT_NE(npc, nullptr);
    cWorkSpace* own = AI().GetAgentWorkSpace(npc);
    ASSERT_NE(own, nullptr);
    const tPathRecord& plan = npc->GetStatusInfo().mPath;
    const COORD3 goal = Cell(4, 0);
    Scheduler().FollowPathTo(*npc, goal);
    EXPECT_TRUE(plan.mJobPending);
    for (int32_t frame = 0; frame < 200 && plan.mCount == 0; ++frame) {
        Scheduler().Update(1.0f / 30.0f);
        if (plan.mCount == 0 && !plan.mJobPending) Scheduler().FollowPathTo(*npc, goal);
    }
    ASSERT_GE(plan.mCount, 3) << "round the wall, not straight through it";
    EXPECT_EQ(plan.mWorkSpace, own);
    bool overTheGap = false;
    for (int32_t i = 0; i < plan.mCount; ++i) overTheGap |= plan.GetPoint(i).z > 4 * CELL - 1.0f;
    EXPECT_TRUE(overTheGap);
    // No stop distance: the plan ends on the goal itself.
    EXPECT_LE((plan.GetPoint(plan.mCount - 1) - goal).Length(), 0.01f);

    // The same goal again walks the plan on without a new search; a goal moved a cell replans.
    const int32_t searches = Scheduler().GetJobCount();
    Scheduler().FollowPathTo(*npc, goal);
    EXPECT_EQ(Scheduler().GetJobCount(), searches);
    Scheduler().FollowPathTo(*npc, Cell(4, 1));
    EXPECT_EQ(Scheduler().GetJobCount(), searches + 1);
}

// The look-ahead meets a character two metres ahead each half second for ten seconds: every follower
// is marked obstructed and replans; the one character with the line says it at 0, 5 and 10 s, as
// the interval's timer runs down only between meetings and plays once it is below zero.
TEST_F(PathFollowTest, ACharacterInTheWayGivesTheObstructionLineAtMostOnceAnInterval) {
    cNPCActor* speaker = Spawn(0, cPathRequestScheduler::VOICE_CAST, Cell(0, 0));
    cNPCActor* other = Spawn(1, "cast_other", Cell(0, 0));
    ASSERT_NE(speaker, nullptr);
    ASSERT_NE(other, nullptr);
    Box(NPC_TYPE, COORD3(1.6f, 0.0f, 0.6f), COORD3(2.4f, 1.8f, 1.4f));
    tPathRequest request = DefaultPathRequest();
    request.mProbeType = cPathFinder::MESH_PROBE;
    request.mFlags = 0;
    auto meet = [&](cNPCActor* npc) {
        tPathRecord& plan = npc->GetStatusInfo().mPath;
        cWorkSpace& space = *AI().GetAgentWorkSpace(npc);
        Scheduler().CancelPlan(plan);
        plan.ClearPoints();
        plan.AddPoint(Cell(0, 0));
        plan.AddPoint(Cell(3, 0));
        plan.mCursor = 1;
        plan.mOnTrack = true;
        cPathRequestScheduler::SetPathGoal(plan, space, Cell(3, 0), request);
        plan.mPlanGoal = Cell(3, 0);
        npc->GetStatusInfo().mPathObstructed = false;
        Scheduler().UpdateAgentPathFollow(tAITarget::OfActor(npc), plan, space);
        EXPECT_TRUE(npc->GetStatusInfo().mPathObstructed);
        EXPECT_EQ(plan.mCount, 0) << "cleared for the new search";
        EXPECT_NE(Scheduler().FindJob(plan), nullptr);
    };
    std::vector<float> spoken;
    for (int32_t step = 0; step <= 20; ++step) {
        const float now = step * 0.5f;
        mWorld->Scene().SetElapsedSeconds(now);
        const int32_t before = VoiceLines();
        meet(speaker);
        meet(other);
        if (VoiceLines() > before) spoken.push_back(now);
        EXPECT_LE(VoiceLines() - before, 1);
    }
    EXPECT_EQ(spoken, (std::vector<float>{0.0f, 5.0f, 10.0f}));
}

// The main view from the eye towards the point; the follow step asks its frustum what is in view.
void AimMainView(const COORD3& eye, const COORD3& target) {
    cCameraView camera;
    camera.mPosition = eye;
    camera.LookAt(target);
    const float fieldOfView = 60.0f, aspect = 4.0f / 3.0f, nearDistance = 0.1f, farDistance = 500.0f;
    MATRIX44 viewProjection;
    MATRIX44::Multiply(MATRIX44::MakePerspective(fieldOfView, aspect, nearDistance, farDistance),
                       camera.GetViewMatrix(), viewProjection);
    const cRenderView* view = cGame::Instance()->GetViewport(cGame::MAIN_VIEWPORT);
    ASSERT_NE(view, nullptr);
    const_cast<cFrustum&>(view->GetFrustum()) =
        cFrustum(eye, camera.mLook, fieldOfView, aspect, nearDistance, farDistance, viewProjection);
}

// A follower a metre above its plan (it was carried or fell) is moved to the plan's next point when
// neither it nor the point is in view; in view it keeps its place and the plan is cleared for a new
// search.
TEST_F(PathFollowTest, AFollowerOffItsPlansHeightJumpsAlongItOnlyOutOfView) {
    cNPCActor* npc = Spawn(0, "jumper", Cell(0, 0));
    ASSERT_NE(npc, nullptr);
    // The spawn gave it its physics proxy: a follower with its own body.
    ASSERT_NE(npc->mProxy, nullptr);
    tPathRecord& plan = npc->GetStatusInfo().mPath;
    cWorkSpace& space = *AI().GetAgentWorkSpace(npc);
    const COORD3 lifted = Cell(0, 0) + COORD3(0.0f, 1.0f, 0.0f);
    for (const bool seen : {false, true}) {
        if (seen)
            AimMainView(COORD3(5.0f, 20.0f, -15.0f), Cell(2, 2));
        else
            AimMainView(COORD3(5.0f, 20.0f, -15.0f), COORD3(5.0f, 20.0f, -100.0f));
        npc->SetPosition(lifted);
        plan.ClearPoints();
        for (int32_t column = 0; column < 3; ++column) plan.AddPoint(Cell(column, 0));
        plan.mCursor = 1;
        cPathRequestScheduler::SetPathGoal(plan, space, Cell(2, 0), tPathRequest());
        Scheduler().AdvancePathFollowingPlan(tAITarget::OfActor(npc), plan);
        if (seen) {
            EXPECT_EQ(plan.mCount, 0);
            EXPECT_EQ(npc->GetPosition(), lifted);
        } else {
            ASSERT_EQ(plan.mCount, 3);
            EXPECT_EQ(plan.mCursor, 2);
            EXPECT_LE((npc->GetPosition() - Cell(1, 0)).Length(), 0.01f) << "on the plan's next point";
        }
    }
}

// A turn ahead is a leg from the current point that turns away from the heading by more than the
// threshold, on the positive side only, and never on the last point.
TEST(PathFollowingPlan, ATurnAheadIsOnlyOnTheHeadingsSideAndNeverOnTheLastPoint) {
    const float QUARTER = 0.78539816f;
    // From the origin the legs run along +z (heading 0), then +x (heading pi/2), then -z (pi).
    cNPCPathFollowingPlan plan;
    plan.AddPoint(COORD3(0.0f, 0.0f, 0.0f));
    plan.AddPoint(COORD3(0.0f, 0.0f, 4.0f));
    plan.AddPoint(COORD3(4.0f, 0.0f, 4.0f));
    struct tCase {
        int32_t cursor;
        float heading;
        bool turn;
    } cases[] = {
        {0, 0.0f, false},            // straight on
        {0, 1.0f, true},             // the leg lies 1 rad to the heading's negative side
        {0, -3.0f, false},           // the other sign, however large
        {0, QUARTER, false},         // exactly the threshold is no turn
        {1, 3.1f, true},             // the second leg, from facing back the way it came
        {1, 0.0f, false},
        {2, 3.0f, false},            // the last point has no leg after it
    };
    for (const tCase& c : cases) {
        plan.GetPath().mCursor = c.cursor;
        EXPECT_EQ(plan.IsTurnAhead(c.heading, QUARTER), c.turn) << c.cursor << " " << c.heading;
    }
    plan.GetPath().mCursor = 0;
    plan.GetPath().mFinished = true;
    EXPECT_FALSE(plan.IsTurnAhead(1.0f, QUARTER));
    EXPECT_FALSE(cNPCPathFollowingPlan().IsTurnAhead(1.0f, QUARTER));
}

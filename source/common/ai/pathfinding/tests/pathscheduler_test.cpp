// The path request scheduler over a written mesh: the frame's budget between its queues, jobs that
// fill plans, and the path-follow step's replanning and arrival.
#include "source/common/ai/pathscheduler/pathscheduler.h"

#include <gtest/gtest.h>

#include <memory>

#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/pathfinding/navmesh.h"
#include "source/common/core/sceneobject.h"
#include "tools/navmeshwrite/navmeshwrite.h"

namespace {

// A scheduler over its own finder and mesh, and agents that are plain scene objects with their own
// plans and work spaces.
class PathSchedulerTest : public ::testing::Test {
protected:
    void SetUp() override {
        navmeshwrite::tMesh mesh;
        navmeshwrite::AddGrid(mesh, 0.0f, 0.0f, 0.0f, 2.0f, 10, 10);
        testsupport::cFinalSwitch logging(1);
        mMesh->LoadFromText("nm_test.txt", navmeshwrite::MeshText(mesh).c_str());
        mFinder->SetWorld(nullptr, mMesh.get());
        mScheduler->SetPathFinder(mFinder.get());
    }
    struct tAgent {
        std::unique_ptr<cSceneObject> mObject = std::make_unique<cSceneObject>(nullptr, 0);
        std::unique_ptr<cWorkSpace> mSpace = std::make_unique<cWorkSpace>();
        tPathRecord mPlan;
        tAITarget Target() const { return tAITarget::OfObject(mObject.get()); }
    };
    // A mesh request without obstacle avoidance, priority or normal.
    static tPathRequest Request(bool priority) {
        tPathRequest request = DefaultPathRequest();
        request.mProbeType = cPathFinder::MESH_PROBE;
        request.mFlags = tPathRequest::FLAG_INCREMENTAL | (priority ? tPathRequest::FLAG_PRIORITY : 0u);
        request.mValidators[1] = request.mValidators[2] = nullptr;
        return request;
    }
    void Goal(tAgent& agent, const COORD3& at, const COORD3& goal, bool priority) {
        agent.mObject->SetPosition(at);
        cPathRequestScheduler::SetPathGoal(agent.mPlan, *agent.mSpace, goal, Request(priority));
    }
    void Follow(tAgent& agent) { mScheduler->UpdateAgentPathFollow(agent.Target(), agent.mPlan, *agent.mSpace); }
    void RunUntilPlanned(tAgent& agent, int32_t frames = 100) {
        for (int32_t i = 0; i < frames && agent.mPlan.mCount == 0; ++i) {
            Follow(agent);
            mScheduler->Update(1.0f / 30.0f);
        }
    }

    std::unique_ptr<cNavMesh> mMesh = std::make_unique<cNavMesh>();
    std::unique_ptr<cPathFinder> mFinder = std::make_unique<cPathFinder>("Everyone else", false);
    std::unique_ptr<cPathRequestScheduler> mScheduler = std::make_unique<cPathRequestScheduler>(nullptr);
};

}  // namespace

TEST(PathSchedulerShares, TheNormalQueueTakesItsShareOfTwentyAndAtLeastOne) {
    struct tCase {
        int32_t mPriority, mNormal, mPriorityShare, mNormalShare;
    };
    const tCase cases[] = {{1, 3, 5, 15}, {2, 0, 20, 0}, {0, 5, 0, 20}, {10, 50, 4, 16}, {0, 0, 0, 0}};
    for (const tCase& c : cases) {
        int32_t priority = -1, normal = -1;
        cPathRequestScheduler::ShareBudget(c.mPriority, c.mNormal, &priority, &normal);
        EXPECT_EQ(priority, c.mPriorityShare) << c.mPriority << " " << c.mNormal;
        EXPECT_EQ(normal, c.mNormalShare) << c.mPriority << " " << c.mNormal;
    }
    // 19 priority jobs leave the one normal job its one expansion.
    int32_t priority = 0, normal = 0;
    cPathRequestScheduler::ShareBudget(19, 1, &priority, &normal);
    EXPECT_EQ(normal, 1);
}

TEST_F(PathSchedulerTest, PriorityJobsTakeTurnsAndTheOldestNormalJobTakesTheWholeShare) {
    tAgent fast, slow[3];
    Goal(fast, COORD3(1, 0, 1), COORD3(19, 0, 19), true);
    for (tAgent& agent : slow) Goal(agent, COORD3(1, 0, 1), COORD3(19, 0, 19), false);
    Follow(fast);
    for (tAgent& agent : slow) Follow(agent);
    EXPECT_EQ(mScheduler->GetNumPriorityJobs(), 1);
    EXPECT_EQ(mScheduler->GetNumNormalJobs(), 3);
    EXPECT_TRUE(fast.mPlan.mJobPending);
    mScheduler->Update(1.0f / 30.0f);
    EXPECT_EQ(mScheduler->GetLastPriorityShare(), 5);
    EXPECT_EQ(mScheduler->GetLastNormalShare(), 15);
    EXPECT_EQ(fast.mSpace->GetExpansions(), 5) << "the one priority job takes its queue's share";
    EXPECT_EQ(slow[0].mSpace->GetExpansions(), 15) << "the oldest normal job takes the share";
    EXPECT_EQ(slow[1].mSpace->GetNumCandidates(), 0);
    EXPECT_EQ(slow[2].mSpace->GetNumCandidates(), 0);

    // Every job ends with a plan that starts at the agent and ends at the goal, current index 1.
    for (int32_t frame = 0; frame < 200 && (mScheduler->GetNumPriorityJobs() + mScheduler->GetNumNormalJobs()) > 0;
         ++frame)
        mScheduler->Update(1.0f / 30.0f);
    for (const tAgent* agent : {&fast, &slow[0], &slow[1], &slow[2]}) {
        ASSERT_GE(agent->mPlan.mCount, 2);
        EXPECT_EQ(agent->mPlan.mCursor, 1);
        EXPECT_FALSE(agent->mPlan.mJobPending);
        EXPECT_EQ(agent->mPlan.mPlanGoal, COORD3(19, 0, 19));
        EXPECT_LE((agent->mPlan.GetPoint(agent->mPlan.mCount - 1) - COORD3(19, 0, 19)).Length(), 0.01f);
    }
}

TEST_F(PathSchedulerTest, TheFollowStepReplansForAMovedGoalAndFinishesOnArrival) {
    tAgent agent;
    Goal(agent, COORD3(1, 0, 1), COORD3(15, 0, 1), true);
    RunUntilPlanned(agent);
    ASSERT_GE(agent.mPlan.mCount, 2);
    // A goal moved 0.9 horizontally keeps the plan; by 1.0 a new job starts from the agent.
    agent.mPlan.mRequestedGoal = COORD3(15, 0, 1.9f);
    Follow(agent);
    EXPECT_EQ(mScheduler->FindJob(agent.mPlan), nullptr);
    agent.mPlan.mRequestedGoal = COORD3(15, 0, 2.0f);
    Follow(agent);
    const tPathJob* job = mScheduler->FindJob(agent.mPlan);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->mFrom, COORD3(1, 0, 1));
    EXPECT_EQ(job->mGoal, COORD3(15, 0, 2.0f));
    for (int32_t frame = 0; frame < 100 && mScheduler->FindJob(agent.mPlan) != nullptr; ++frame)
        mScheduler->Update(1.0f / 30.0f);
    EXPECT_EQ(agent.mPlan.mPlanGoal, COORD3(15, 0, 2.0f));

    // Walking the plan moves its cursor on; within 0.5 of the last point the plan is finished and
    // the next step clears it.
    agent.mObject->SetPosition(COORD3(8, 0, 1.2f));
    Follow(agent);
    EXPECT_GT(agent.mPlan.mCursor, 1);
    EXPECT_FALSE(agent.mPlan.IsStale());
    agent.mObject->SetPosition(COORD3(14.6f, 0, 2.0f));
    Follow(agent);
    EXPECT_TRUE(agent.mPlan.IsStale());
    Follow(agent);
    EXPECT_EQ(agent.mPlan.mCount, 0);
    EXPECT_EQ(mScheduler->FindJob(agent.mPlan), nullptr);

    // A full ring drops its point 0 for a 21st point.
    tPathRecord ring;
    for (int32_t i = 0; i <= tPathRecord::MAX_POINTS; ++i) ring.AddPoint(COORD3(static_cast<float>(i), 0, 0));
    EXPECT_EQ(ring.mCount, tPathRecord::MAX_POINTS);
    EXPECT_EQ(ring.GetPoint(0).x, 1.0f);
}

TEST_F(PathSchedulerTest, AGoneAgentsJobGoesWithoutTouchingItsPlanAndResetDropsAll) {
    tAgent agent;
    Goal(agent, COORD3(1, 0, 1), COORD3(19, 0, 19), false);
    Follow(agent);
    ASSERT_EQ(mScheduler->GetNumNormalJobs(), 1);
    mScheduler->CancelAgent(agent.Target());
    EXPECT_EQ(mScheduler->GetNumNormalJobs(), 0);
    EXPECT_FALSE(agent.mPlan.mJobPending);
    // An agent whose object is gone: its job is dropped at its next step.
    tAgent gone;
    Goal(gone, COORD3(1, 0, 1), COORD3(19, 0, 19), true);
    mScheduler->AddJob(tAITarget(), *gone.mSpace, COORD3(1, 0, 1), COORD3(19, 0, 19), Request(true), gone.mPlan);
    mScheduler->Update(1.0f / 30.0f);
    EXPECT_EQ(mScheduler->GetNumPriorityJobs(), 0);
    // Full queues refuse: 10 priority jobs.
    tAgent many[cPathRequestScheduler::NUM_PRIORITY_JOBS + 1];
    int32_t added = 0;
    for (tAgent& a : many)
        added += mScheduler->AddJob(a.Target(), *a.mSpace, COORD3(1, 0, 1), COORD3(3, 0, 3), Request(true), a.mPlan) != nullptr;
    EXPECT_EQ(added, cPathRequestScheduler::NUM_PRIORITY_JOBS);
    mScheduler->OnLevelTransitionFinishing();
    EXPECT_EQ(mScheduler->GetNumPriorityJobs(), 0);
}

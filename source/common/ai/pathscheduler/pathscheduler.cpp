// The path request scheduler: its two queues and the frame's budget of expansions, the jobs' searches
// and legs, and the path-follow step of every agent.
#include "source/common/ai/pathscheduler/pathscheduler.h"

#include <algorithm>
#include <cmath>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/gameservices/worldcollisionservices.h"
#include "source/common/ai/npcai/npcai.h"
#include "source/common/ai/pathfinding/clearline.h"
#include "source/common/ai/pathfinding/dynamicobstacleavoidance.h"
#include "source/common/ai/pathfinding/navmesh.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/render/renderview.h"

namespace {

constexpr int32_t MESH = cPathFinder::MESH_PROBE;

// An exact comparison with no tolerance: a goal of exactly (0, 0, 0) counts as no goal in the
// follow step.
bool IsZero(const COORD3& p) { return p.x == 0.0f && p.y == 0.0f && p.z == 0.0f; }

float FlatDistanceSquared(const COORD3& a, const COORD3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// The distance between the plan segment and the vertical segment through the point, reaching the
// height either way: the horizontal distance, and how far the segment's nearest point lies beyond
// the vertical reach.
float RateSegment(const COORD3& a, const COORD3& b, const COORD3& point, float reach) {
    // The nearest point is found in the horizontal plane alone, and its height then follows from
    // t. A segment of no horizontal length gives t = 0, so passing the same point twice measures
    // the distance to that point.
    const float ex = b.x - a.x, ez = b.z - a.z;
    const float length = ex * ex + ez * ez;
    float t = length > 0.0f ? ((point.x - a.x) * ex + (point.z - a.z) * ez) / length : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const COORD3 nearest = a + (b - a) * t;
    const float flat = FlatDistanceSquared(nearest, point);
    // Height counts only beyond the reach. For a segment from (0, 0, 0) to (10, 0, 0), the point
    // (5, 4, 4) and a reach of 1, t is 0.5, flat is 16 and over is 4 - 1 = 3, which gives sqrt(16
    // + 9) = 5.
    const float over = std::max(0.0f, std::fabs(nearest.y - point.y) - reach);
    return std::sqrt(flat + over * over);
}

const cFrustum* MainFrustum() {
    const cGame* game = cGame::Instance();
    const cRenderView* view = game != nullptr ? game->GetViewport(cGame::MAIN_VIEWPORT) : nullptr;
    return view != nullptr ? &view->GetFrustum() : nullptr;
}

// Without a game or a main view there is no frustum and the answer is false, so agents are then
// treated as in view and not moved along their plans.
bool IsOffView(const COORD3& point) {
    const cFrustum* frustum = MainFrustum();
    return frustum != nullptr && !frustum->IsSphereVisible(point, cPathRequestScheduler::OFF_VIEW_RADIUS);
}

}  // namespace

cPathRequestScheduler::cPathRequestScheduler(cScene* scene) : cPlaceholderManager(scene) {}

// A finder set on the scheduler itself wins over the one of the scene's NPC AI. Null is a normal
// answer, and the search steps then wait with their jobs kept.
cPathFinder* cPathRequestScheduler::Finder() const {
    if (mOwnFinder != nullptr) return mOwnFinder;
    const cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    const cAIInterface* member = ai != nullptr ? ai->GetMember(AI_MEMBER_NPC_AI) : nullptr;
    return member != nullptr ? static_cast<const cNPCAI*>(member)->GetPathFinder(cNPCAI::PATH_FINDER_EVERYONE)
                             : nullptr;
}

const cNavMesh* cPathRequestScheduler::Mesh() const {
    const cPathFinder* finder = Finder();
    return finder != nullptr ? finder->GetMesh() : nullptr;
}

// Goes through DropJob, not RemoveJob, so no plan is written to and the plans need not be alive
// any more. The work spaces must be, since DropJob gives up their searches.
void cPathRequestScheduler::Reset() {
    for (int32_t i = 0; i < mNumPriority; ++i) DropJob(mPriority[i]);
    for (int32_t i = 0; i < mNumNormal; ++i) DropJob(mNormal[i]);
    mNumPriority = mNumNormal = 0;
    mPriorityCursor = mNormalCursor = 0;
}

// Splits one frame's expansions by the number of jobs in the two queues. Both shares are 0 when
// there are no jobs, which Update takes as nothing to do.
void cPathRequestScheduler::ShareBudget(int32_t priority, int32_t normal, int32_t* priorityShare,
                                        int32_t* normalShare) {
    *priorityShare = *normalShare = 0;
    if (priority + normal <= 0) return;
    // Integer division rounds the normal share down and the priority queue gets the rest: 10
    // priority and 50 normal jobs give 20 * 50 / 60 = 16 normal and 4 priority.
    int32_t share = EXPANSIONS_PER_FRAME * normal / (priority + normal);
    // Keeps a normal job from starving when the division gives 0, as 20 * 1 / 21 would.
    if (normal > 0 && share < 1) share = 1;
    *normalShare = share;
    *priorityShare = EXPANSIONS_PER_FRAME - share;
}

// Queues a job without starting its search. There is no check for a second job on the same plan,
// so callers look with FindJob or go through Replan first. The agent and the request are copied,
// while the plan and the work space are held by pointer and must stay where they are.
tPathJob* cPathRequestScheduler::AddJob(const tAITarget& agent, cWorkSpace& space, const COORD3& from,
                                        const COORD3& goal, const tPathRequest& request, tPathRecord& plan) {
    const bool priority = (request.mFlags & tPathRequest::FLAG_PRIORITY) != 0;
    tPathJob* queue = priority ? mPriority : mNormal;
    int32_t& count = priority ? mNumPriority : mNumNormal;
    // A full queue refuses before the plan is touched, so mJobPending stays as it was. A follower
    // with an empty plan simply asks again at its next step.
    if (count >= (priority ? NUM_PRIORITY_JOBS : NUM_NORMAL_JOBS)) return nullptr;
    tPathJob& job = queue[count++];
    job = tPathJob();
    job.mState = tPathJob::SEARCHING;
    job.mFrom = from;
    job.mGoal = goal;
    job.mLegStart = from;
    job.mLegIndex = -1;
    // The job keeps its own copy because the work space's request can be overwritten by a later
    // SetPathGoal, also one for another agent sharing that space.
    job.mRequest = request;
    // The scheduler steps the search itself, one expansion a call.
    job.mRequest.mFlags |= tPathRequest::FLAG_INCREMENTAL;
    job.mPlan = &plan;
    job.mStarted = false;
    job.mAgent = agent;
    job.mWorkSpace = &space;
    plan.mJobPending = true;
    ++mJobsAdded;
    // The pointer leads into the queue's array. Removing an earlier job shifts the later ones
    // down, so it must not be kept across a removal.
    return &job;
}

// Plans are matched by address, which is what ties a job to its agent's plan throughout the
// scheduler.
tPathJob* cPathRequestScheduler::FindJob(const tPathRecord& plan) {
    for (int32_t i = 0; i < mNumPriority; ++i)
        if (mPriority[i].mPlan == &plan) return &mPriority[i];
    for (int32_t i = 0; i < mNumNormal; ++i)
        if (mNormal[i].mPlan == &plan) return &mNormal[i];
    return nullptr;
}

// Closes the gap while keeping the order, which the normal queue needs to serve its oldest job
// first. The cursor keeps pointing at the same job: with 4 jobs and the cursor at 3, removing
// index 1 moves it to 2. When the cursor's own job goes, it stays and finds the next one there, or
// wraps to 0 at the end.
void cPathRequestScheduler::RemoveAt(tPathJob* queue, int32_t& count, int32_t& cursor, int32_t index) {
    for (int32_t i = index; i + 1 < count; ++i) queue[i] = queue[i + 1];
    --count;
    queue[count] = tPathJob();
    if (cursor > index) --cursor;
    if (cursor >= count) cursor = 0;
}

// Releases the work space only if this job's plan still owns the search, so a search that another
// agent has started there since is left running. The plan is compared by address and not read.
void cPathRequestScheduler::DropJob(tPathJob& job) {
    if (job.mWorkSpace != nullptr && job.mWorkSpace->mSearchOwner == job.mPlan) job.mWorkSpace->mSearchOwner = nullptr;
    job.mState = tPathJob::FINISHED;
    job.mPlan = nullptr;
}

void cPathRequestScheduler::RemoveJob(tPathJob& job) {
    // The plan is written to only while the agent is valid and still owns it; otherwise the
    // pointer may lead to a plan that no longer exists. This has to come before DropJob, which
    // clears mPlan.
    if (job.mPlan != nullptr && IsAgentValid(job)) job.mPlan->mJobPending = false;
    DropJob(job);
    // The address tells which queue holds the job, so the reference must be to an element of a
    // queue, not to a copy. After the removal it refers to the next job or to a blank place, and
    // callers must not go on using it as the old job.
    if (&job >= mPriority && &job < mPriority + mNumPriority)
        RemoveAt(mPriority, mNumPriority, mPriorityCursor, static_cast<int32_t>(&job - mPriority));
    else if (&job >= mNormal && &job < mNormal + mNumNormal)
        RemoveAt(mNormal, mNumNormal, mNormalCursor, static_cast<int32_t>(&job - mNormal));
}

// Identity depends on the kind: the actor, the zombie, the scene for the local player, or both
// object and prop for an object.
void cPathRequestScheduler::CancelAgent(const tAITarget& agent) {
    auto same = [&](const tPathJob& job) {
        const tAITarget& a = job.mAgent;
        if (a.mKind != agent.mKind) return false;
        switch (a.mKind) {
            case tAITarget::KIND_ACTOR: return a.mActorRef.Get() == agent.mActorRef.Get();
            case tAITarget::KIND_ZOMBIE: return a.mZombieRef.mZombie == agent.mZombieRef.mZombie;
            case tAITarget::KIND_LOCAL_PLAYER: return a.mScene == agent.mScene;
            case tAITarget::KIND_OBJECT: return a.mObject == agent.mObject && a.mProp.Get() == agent.mProp.Get();
            default: return false;
        }
    };
    // Runs from the back because a removal shifts the later jobs down; going forward would skip
    // the job after each removed one.
    for (int32_t i = mNumPriority - 1; i >= 0; --i)
        if (same(mPriority[i])) RemoveJob(mPriority[i]);
    for (int32_t i = mNumNormal - 1; i >= 0; --i)
        if (same(mNormal[i])) RemoveJob(mNormal[i]);
}

// Uses DropJob and RemoveAt directly, so that only the plan's address is used and nothing in the
// plan is read or written.
void cPathRequestScheduler::CancelPlan(const tPathRecord& plan) {
    for (int32_t i = mNumPriority - 1; i >= 0; --i)
        if (mPriority[i].mPlan == &plan) {
            DropJob(mPriority[i]);
            RemoveAt(mPriority, mNumPriority, mPriorityCursor, i);
        }
    for (int32_t i = mNumNormal - 1; i >= 0; --i)
        if (mNormal[i].mPlan == &plan) {
            DropJob(mNormal[i]);
            RemoveAt(mNormal, mNumNormal, mNormalCursor, i);
        }
}

void cPathRequestScheduler::OnNotify46(cProp* prop) {
    if (prop == nullptr) return;
    for (tPathJob* queue : {mPriority, mNormal}) {
        const int32_t count = queue == mPriority ? mNumPriority : mNumNormal;
        for (int32_t i = count - 1; i >= 0; --i) {
            const tAITarget& agent = queue[i].mAgent;
            // An object agent can hold its target as a prop or as a plain object, so the address
            // is compared with both.
            if (agent.mKind == tAITarget::KIND_OBJECT &&
                (static_cast<const void*>(agent.mProp.Get()) == prop || static_cast<const void*>(agent.mObject) == prop))
                RemoveJob(queue[i]);
        }
    }
}

void cPathRequestScheduler::OnNotify116(cGameActor* actor) {
    if (actor != nullptr) CancelAgent(tAITarget::OfActor(actor));
}

// Decides whether the job may go on and whether its plan may be written to. The local player is
// exempt from the ownership test, and so is an agent that has no track of its own.
bool cPathRequestScheduler::IsAgentValid(const tPathJob& job) const {
    if (!job.mAgent.IsValid()) return false;
    // An agent whose kind names its plan must still own the one the job fills.
    const tPathRecord* track = job.mAgent.GetTrack();
    return job.mAgent.mKind == tAITarget::KIND_LOCAL_PLAYER || track == nullptr || track == job.mPlan;
}

void cPathRequestScheduler::StartJob(tPathJob& job, const COORD3& from) {
    const cNavMesh* mesh = Mesh();
    tPathRequest& request = job.mRequest;
    // Only a mesh request whose mask is exactly 1 is widened, and only if the polyhedron under the
    // start has the blocked bit and lacks bit 1. The added bit stays in the job's request, so
    // restarts and later legs search with it too.
    if (request.mProbeType == MESH && request.mMask == 1 && mesh != nullptr) {
        // An agent standing on a blocked polyhedron may leave it.
        const cNavPolyhedron* under =
            mesh->GetPolyhedron(mesh->FindPolyhedron(from, BLOCKED_START_MASK, true, cNavMesh::ANY_HEIGHT));
        if (under != nullptr && (under->mMask & BLOCKED_MASK_BIT) != 0 && (under->mMask & 1) == 0)
            request.mMask |= BLOCKED_MASK_BIT;
    }
    if (cPathFinder* finder = Finder()) {
        finder->StartSearch(*job.mWorkSpace, from, job.mGoal, request, &job.mAgent);
        // Marks the work space as holding this plan's search. StepSearch and StepLeg compare this
        // mark before every step to find out whether another job has started a search there in
        // between.
        job.mWorkSpace->mSearchOwner = job.mPlan;
    }
    job.mStarted = true;
}

// A further leg is worth searching while more than two points lie beyond the current one: 5 points
// with the cursor at 1 leave 3 and qualify, 4 points leave 2 and don't.
bool cPathRequestScheduler::WantsNextLeg(const tPathJob& job) const {
    return (job.mRequest.mFlags & tPathRequest::FLAG_LEGS) != 0 && job.mPlan->mCount - job.mPlan->mCursor - 1 > 2;
}

// Searches again from the point after the agent's current one to the goal, so the stretch being
// walked stays as it is while the rest is improved. With the cursor at 1 the leg starts at point
// 2. The REFINING state makes Update call StepLeg from now on and keeps the job in its queue.
void cPathRequestScheduler::StartNextLeg(tPathJob& job) {
    tPathRecord& plan = *job.mPlan;
    job.mLegIndex = plan.mCursor + 1;
    job.mLegStart = plan.GetPoint(std::min(job.mLegIndex, plan.mCount - 1));
    StartJob(job, job.mLegStart);
    job.mState = tPathJob::REFINING;
}

// Gives the job one call of FindPath. Any answer other than FOUND or FAILED leaves the job
// SEARCHING for its next turn, and the old plan's points can still be followed meanwhile.
void cPathRequestScheduler::StepSearch(tPathJob& job) {
    if (!IsAgentValid(job)) {
        RemoveJob(job);
        return;
    }
    cPathFinder* finder = Finder();
    if (finder == nullptr) return;
    if (!job.mStarted) {
        // A mesh job waits for the level's mesh.
        const cNavMesh* mesh = Mesh();
        // The job stays queued and unstarted, and tries again at its next turn. Starting without
        // polyhedra would fail the search and lose the job.
        if (job.mRequest.mProbeType == MESH && (mesh == nullptr || mesh->GetNumPolyhedra() == 0)) return;
        StartJob(job, job.mFrom);
    } else if (job.mWorkSpace->mSearchOwner != job.mPlan) {
        // Another search took the shared work space: this one starts again.
        StartJob(job, job.mFrom);
    }
    tPathRecord& plan = *job.mPlan;
    // A shared work space's request copy may have been written by another agent's goal since.
    job.mWorkSpace->GetRequest() = job.mRequest;
    const int32_t answer = finder->FindPath(*job.mWorkSpace, job.mFrom, job.mGoal, job.mRequest, &plan, &job.mAgent);
    if (answer == cPathFinder::FOUND) {
        job.mState = tPathJob::DONE;
        job.mStepped = true;
        // The old points are kept up to here, so the agent has something to follow until the new
        // plan is ready to replace them.
        plan.ClearPoints();
        finder->BuildPlan(*job.mWorkSpace, plan, JOB_SPACING, JOB_SUBDIVISION);
        // The follow step compares this goal with the requested one to see whether the goal has
        // moved since.
        plan.mPlanGoal = job.mWorkSpace->GetGoal();
        // Point 0 is where the search began, so the agent heads for point 1. A plan of a single
        // point has nothing but point 0 to head for.
        plan.mCursor = plan.mCount > 1 ? 1 : 0;
        ++mFound;
        // The first plan of each kind of agent, once a run: the runs that only read the log see who
        // searched.
        const int32_t kind = job.mAgent.mKind;
        if (kind >= 0 && kind < NUM_LOGGED_KINDS && !mLoggedPlan[kind]) {
            dbLog("[PATH] Planned %d points over %d expansions from (%.2f, %.2f, %.2f) to (%.2f, %.2f, %.2f) for a "
                  "kind %d agent\n",
                  plan.mCount, job.mWorkSpace->GetExpansions(), job.mFrom.x, job.mFrom.y, job.mFrom.z, job.mGoal.x,
                  job.mGoal.y, job.mGoal.z, kind);
            mLoggedPlan[kind] = true;
        }
        // Starting a leg turns DONE into REFINING, so the removal test at the end lets the job
        // live on.
        if (WantsNextLeg(job)) StartNextLeg(job);
    } else if (answer == cPathFinder::FAILED) {
        job.mState = tPathJob::FAILED;
        job.mStepped = true;
        // A failed search leaves an empty plan and its job is removed below. If the goal still
        // stands, the next follow step finds no points and no job and queues a new search.
        plan.ClearPoints();
        ++mFailed;
    }
    if (job.mState == tPathJob::DONE || job.mState == tPathJob::FAILED) RemoveJob(job);
}

// Steps the search of one leg. The job ends once its agent is invalid, its request has no legs, or
// fewer than 3 points lie beyond the cursor, which the walking agent moves on between the steps.
void cPathRequestScheduler::StepLeg(tPathJob& job) {
    if (!IsAgentValid(job) || (job.mRequest.mFlags & tPathRequest::FLAG_LEGS) == 0 ||
        job.mPlan->mCount - job.mPlan->mCursor - 1 < 3) {
        RemoveJob(job);
        return;
    }
    cPathFinder* finder = Finder();
    if (finder == nullptr) return;
    // The restart is from the leg's start, not from mFrom, because MergeLeg joins the result to
    // the plan at mLegIndex.
    if (job.mWorkSpace->mSearchOwner != job.mPlan) StartJob(job, job.mLegStart);
    tPathRecord& plan = *job.mPlan;
    job.mWorkSpace->GetRequest() = job.mRequest;
    const int32_t answer =
        finder->FindPath(*job.mWorkSpace, job.mLegStart, job.mGoal, job.mRequest, &plan, &job.mAgent);
    if (answer == cPathFinder::FOUND) {
        job.mStepped = true;
        finder->MergeLeg(*job.mWorkSpace, plan, job.mLegIndex, JOB_SPACING, JOB_SUBDIVISION);
        job.mState = tPathJob::DONE;
        if (WantsNextLeg(job)) StartNextLeg(job);
    } else if (answer == cPathFinder::FAILED) {
        // A leg that fails leaves the plan's points as they are. With enough points left, another
        // leg is begun from the point after the cursor, which may have moved on by then.
        job.mStepped = true;
        job.mState = tPathJob::DONE;
        if (plan.mCount - plan.mCursor - 1 > 2) StartNextLeg(job);
    }
    if (job.mState == tPathJob::DONE) RemoveJob(job);
}

// The budget is counted per call and does not grow with dt. The priority queue is served first,
// one step per job in turn, and then the normal queue spends its share on one job after another.
void cPathRequestScheduler::Update(float dt) {
    (void)dt;
    int32_t priorityShare = 0, normalShare = 0;
    ShareBudget(mNumPriority, mNumNormal, &priorityShare, &normalShare);
    if (priorityShare + normalShare == 0) return;
    // The flag is set when a search or leg ends and lasts for the rest of the frame. A priority
    // job that goes straight on to its next leg therefore waits until the next frame.
    for (int32_t i = 0; i < mNumPriority; ++i) mPriority[i].mStepped = false;
    for (int32_t i = 0; i < mNumNormal; ++i) mNormal[i].mStepped = false;
    int32_t expansions = 0;
    for (int32_t n = 0; n < priorityShare && mNumPriority > 0; ++n) {
        if (mPriorityCursor >= mNumPriority) mPriorityCursor = 0;
        const int32_t index = mPriorityCursor;
        tPathJob& job = mPriority[index];
        // Comparing the count before and after tells whether the step removed the job, since the
        // reference can't be trusted for that after a removal.
        const int32_t before = mNumPriority;
        if (job.mState == tPathJob::FINISHED) {
            RemoveJob(job);
            continue;
        }
        // A job that has finished a search this frame still uses up its turn, but makes no
        // expansion.
        if (!job.mStepped) {
            ++expansions;
            if (job.mState == tPathJob::SEARCHING)
                StepSearch(job);
            else if (job.mState == tPathJob::REFINING)
                StepLeg(job);
        }
        // A removed job's place holds the next one already.
        if (mNumPriority == before && mNumPriority > 0) mPriorityCursor = (index + 1) % mNumPriority;
    }
    for (int32_t n = 0; n < normalShare && mNumNormal > 0; ++n) {
        // The cursor is not moved on here, so one job gets the whole share until it leaves the
        // queue. With a share of 15 and a job that ends after 6 steps, the next job gets the other
        // 9.
        tPathJob& job = mNormal[mNormalCursor < mNumNormal ? mNormalCursor : 0];
        if (job.mState == tPathJob::FINISHED) {
            RemoveJob(job);
            continue;
        }
        ++expansions;
        if (job.mState == tPathJob::SEARCHING)
            StepSearch(job);
        else if (job.mState == tPathJob::REFINING)
            StepLeg(job);
    }
    LogFrame(priorityShare, normalShare, expansions);
}

// Update returns before this call when both queues are empty, so the stored values remain those of
// the last frame that had jobs.
void cPathRequestScheduler::LogFrame(int32_t priorityShare, int32_t normalShare, int32_t expansions) {
    mLastPriorityShare = priorityShare;
    mLastNormalShare = normalShare;
    mLastExpansions = expansions;
    // Once a run: the budget line shows the scheduler at work for the runs that only read the log.
    if (!mLoggedBudget && expansions > 0) {
        dbLog("[PATH] Scheduler budget: %d priority and %d normal of %d expansions, %d made\n", priorityShare,
              normalShare, EXPANSIONS_PER_FRAME, expansions);
        mLoggedBudget = true;
    }
}

// ---- Path following ----

void cPathRequestScheduler::SetPathGoal(tPathRecord& plan, cWorkSpace& space, const COORD3& goal,
                                        const tPathRequest& request) {
    // Starts no search. The goal and the request are only stored, and the next follow step
    // compares them with the plan and queues a job if one is needed.
    plan.mRequestedGoal = goal;
    plan.mWorkSpace = &space;
    space.GetRequest() = request;
}

// Removing the old job first keeps one job per plan. It also releases the work space, so the new
// job begins its own search from where the agent stands now.
void cPathRequestScheduler::Replan(const tAITarget& agent, tPathRecord& plan, cWorkSpace& space) {
    if (tPathJob* job = FindJob(plan)) RemoveJob(*job);
    AddJob(agent, space, agent.GetPosition(), plan.mRequestedGoal, space.GetRequest(), plan);
}

// For agents that bring their own plan and work space; an agent lacking either is passed over.
void cPathRequestScheduler::UpdateAgentPathFollow(const tAITarget& agent) {
    tPathRecord* plan = agent.GetTrack();
    cWorkSpace* space = agent.GetWorkSpace();
    if (plan == nullptr || space == nullptr) return;
    UpdateAgentPathFollow(agent, *plan, *space);
}

void cPathRequestScheduler::UpdateAgentPathFollow(const tAITarget& agent, tPathRecord& plan, cWorkSpace& space) {
    if (IsZero(plan.mRequestedGoal)) return;
    plan.mWorkSpace = &space;
    const tPathRequest& request = space.GetRequest();
    tPathJob* job = FindJob(plan);
    // There is nothing to follow yet. A job already queued for this plan is left to finish, so
    // calling this every frame does not queue a second one.
    if (plan.mCount == 0) {
        if (job == nullptr) AddJob(agent, space, agent.GetPosition(), plan.mRequestedGoal, request, plan);
        return;
    }
    // Arrival puts the cursor at the point count, and this step, one call later, clears the plan
    // and stops any job still refining it.
    if (plan.IsStale()) {
        plan.ClearPoints();
        if (job != nullptr) RemoveJob(*job);
        return;
    }
    const COORD3 position = agent.GetPosition();
    // mGoalMoved is compared with a squared distance that ignores height: a goal moved by 0.9
    // counts as 0.81.
    const bool moved = FlatDistanceSquared(plan.mRequestedGoal, plan.mPlanGoal) >= request.mGoalMoved;
    // Measured in full 3D from the plan's first point, not from its nearest segment, and only for
    // requests that keep on track.
    const bool strayed = request.mKeepOnTrack != 0 && (position - plan.GetPoint(0)).Length() > request.mRadius;
    if (moved || !plan.mOnTrack || strayed) {
        // The cursor still moves on, so the agent can follow the old points while the new search
        // runs.
        AdvancePathFollowingPlan(agent, plan);
        // A search already under way is not thrown away for a newer goal. If its result no longer
        // fits the goal, the next step sees that and replans; otherwise a goal that keeps moving
        // would restart the search again and again and it might never end.
        if (job == nullptr || job->mState != tPathJob::SEARCHING) Replan(agent, plan, space);
        return;
    }
    if (request.HasValidator(cDynamicObstacleAvoidance::ValidateEdge)) {
        const COORD3 up(0.0f, LOOK_AHEAD_RAISE, 0.0f);
        const COORD3 from = position + up;
        // The line is raised at both ends and aims at the current point, cut to LOOK_AHEAD_LENGTH
        // if that point is farther away, so obstacles beyond that distance do not cause a replan
        // yet.
        COORD3 toward = plan.GetPoint(std::min(plan.mCursor, plan.mCount - 1)) + up - from;
        const float length = toward.Length();
        if (length > LOOK_AHEAD_LENGTH) toward = toward * (LOOK_AHEAD_LENGTH / length);
        // There is one place more than the request can ignore, for the agent's own physics object,
        // which would otherwise block its own line. The clamp below keeps a wrong count from
        // running past the array.
        cPhysicsObject* ignore[1 + tPathRequest::MAX_IGNORED] = {};
        int32_t ignored = 0;
        if (cPhysicsObject* own = agent.GetPhysicsObject()) ignore[ignored++] = own;
        for (int32_t i = 0; i < std::clamp(request.mNumIgnored, 0, tPathRequest::MAX_IGNORED); ++i)
            if (request.mIgnored[i] != nullptr) ignore[ignored++] = request.mIgnored[i];
        cPhysicsObject* hit = nullptr;
        tClearLineOptions options;
        options.mRadius = LOOK_AHEAD_RADIUS;
        options.mMask = request.mMask;
        options.mIgnore.mObjects = ignore;
        options.mIgnore.mCount = ignored;
        options.mHitObject = &hit;
        // An agent already at the point has no line to test. A blocked line replans only if an
        // object was reported as hit.
        if (length > 0.0f && !IsClearLineBetween(GetScene(), from, from + toward, CLEAR_LINE_OBJECT, options) &&
            hit != nullptr) {
            cGameActor* actor = agent.mKind == tAITarget::KIND_ACTOR ? agent.GetActor() : nullptr;
            if (actor != nullptr) actor->GetStatusInfo().mPathObstructed = true;
            const cNPCItem* character = actor != nullptr ? actor->GetSpawnCharacter() : nullptr;
            static const uint32_t zaverud = HashName(VOICE_CAST);
            // A character in her way, not a prop: her line, at most once per interval.
            if (character != nullptr && character->GetNameHash() == zaverud && GetOwningProp(hit) == nullptr) {
                const float now = GetScene() != nullptr ? GetScene()->GetElapsedSeconds() : 0.0f;
                if (mVoiceTimer < 0.0f) {
                    cNPCAI::PlayVoice(actor, VOICE_EVENT);
                    mVoiceTimer = VOICE_INTERVAL;
                } else {
                    // The timer runs down by the scene time since the last such encounter, and the
                    // line may be spoken again once it is below 0. The stamp is renewed on either
                    // path, so the time between two encounters is counted once.
                    mVoiceTimer -= now - mVoiceStamp;
                }
                mVoiceStamp = now;
            }
            // Unlike for a moved goal, the old points go at once, because they lead into the
            // obstacle. The agent has no plan until the new search is done.
            plan.ClearPoints();
            Replan(agent, plan, space);
            return;
        }
    }
    AdvancePathFollowingPlan(agent, plan);
}

// Moves the cursor to match where the agent is, and reports through the plan itself: the cursor at
// the count means arrived, mOnTrack false asks for a replan, and no points means the plan was
// given up.
void cPathRequestScheduler::AdvancePathFollowingPlan(const tAITarget& agent, tPathRecord& plan) {
    if (plan.mCount <= 0) return;
    const cWorkSpace* space = plan.mWorkSpace;
    const float r = space != nullptr ? space->GetRequest().mRadius : 0.5f;
    const bool keepOnTrack = space != nullptr && space->GetRequest().mKeepOnTrack != 0;
    const COORD3 position = agent.GetPosition();
    bool second = false;
    COORD3 ahead = position;
    if (agent.IsInMode9()) {
        if (const cGameActor* actor = agent.GetActor()) {
            // An agent in this mode is also tested at a point ahead by its forward vector, so it
            // can turn to the next segment before it has reached it.
            ahead = position + actor->GetObjectForwardVector();
            second = true;
        }
    }
    const COORD3& last = plan.GetPoint(plan.mCount - 1);
    // Passing the last point twice makes this the distance to that point. Within r the plan is
    // finished, and the cursor beyond the last index marks it so for the next follow step.
    if (RateSegment(last, last, position, VERTICAL_REACH) < r) {
        plan.mCursor = plan.mCount;
        return;
    }
    int32_t best = -1;
    float bestRating = 3.3e33f;
    bool found = false;
    // Runs from the end and takes the first segment close enough, so where a plan passes near
    // itself the agent takes the later part. The cursor gets the segment's far end: close to the
    // segment between points 2 and 3, it becomes 3.
    for (int32_t i = plan.mCount - 1; i >= 1; --i) {
        const COORD3& a = plan.GetPoint(i);
        const COORD3& b = plan.GetPoint(i - 1);
        const float rating = RateSegment(a, b, position, VERTICAL_REACH);
        const float aheadRating = second ? RateSegment(a, b, ahead, VERTICAL_REACH) : 3.3e33f;
        if (rating < bestRating) {
            bestRating = rating;
            best = i;
        }
        if (rating < r || aheadRating < r) {
            plan.mCursor = i;
            found = true;
            break;
        }
    }
    if (!found) {
        // Too far from every segment, so the next follow step replans. A request that keeps on
        // track meanwhile heads for the nearest segment; a plan of one point has no segment and
        // leaves best at -1.
        plan.mOnTrack = false;
        if (!keepOnTrack || best < 0) return;
        plan.mCursor = best;
    }
    // A follower off the plan's height: one out of view is moved along it, any other replans.
    if (agent.GetOwnObject() == nullptr) return;
    const COORD3& current = plan.GetPoint(std::min(plan.mCursor, plan.mCount - 1));
    // A height difference up to the tolerance needs no correction and ends the step here.
    if (!(std::fabs(position.y - current.y) > HEIGHT_TOLERANCE)) return;
    if (IsOffView(position)) {
        for (int32_t i = plan.mCursor; i < plan.mCount; ++i) {
            const COORD3& point = plan.GetPoint(i);
            // Looks for the first point from the cursor on that is out of view and not lower than
            // the goal by the tolerance or more. The agent and its destination are thus both out
            // of view when it is moved.
            if (!(point.y - plan.mRequestedGoal.y > -HEIGHT_TOLERANCE) || !IsOffView(point)) continue;
            // An agent that can't be placed fails the same way for any later point, so the search
            // stops and the plan is cleared below.
            if (!agent.MoveTo(point)) break;
            // The agent now stands on point i, so it heads for the next one. If i was the last
            // point, this equals the count and the plan counts as finished.
            plan.mCursor = i + 1;
            if (cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr) {
                // The position was copied before the move, so this effect appears at the old place
                // and the next one at the new.
                ai->SpawnEffect(JUMP_EFFECT, nullptr, -1, position.x, position.y, position.z, 0, -1);
                ai->SpawnEffect(JUMP_EFFECT, nullptr, -1, point.x, point.y, point.z, 0, -1);
            }
            return;
        }
    }
    // With the points gone, the next follow step queues a new search from the agent's actual
    // position and height.
    plan.ClearPoints();
}

// Can be called repeatedly with a changing goal: it stores the goal and runs one follow step at
// once, which replans only when the plan no longer fits. An actor without a track or a work space
// is left alone.
void cPathRequestScheduler::FollowPathTo(cGameActor& actor, const COORD3& goal) {
    tPathRequest request = DefaultPathRequest();
    request.mStopDistance = 0.0f;
    request.mProbeType = MESH;
    request.mNumIgnored = 0;
    const tAITarget agent = tAITarget::OfActor(&actor);
    tPathRecord* plan = agent.GetTrack();
    cWorkSpace* space = agent.GetWorkSpace();
    if (plan == nullptr || space == nullptr) return;
    SetPathGoal(*plan, *space, goal, request);
    UpdateAgentPathFollow(agent, *plan, *space);
}

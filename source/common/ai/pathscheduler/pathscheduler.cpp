// The path scheduler's least form: straight tracks answered at once, and their path-follow step.
#include "source/common/ai/pathscheduler/pathscheduler.h"

#include <cmath>

#include "source/common/ai/pathfinding/pathfinder.h"

namespace {

bool IsFinite(const COORD3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

float DistanceSquared(const COORD3& a, const COORD3& b) {
    const COORD3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

}  // namespace

bool cPathScheduler::RequestPath(cWorkSpace& space, const COORD3& from, const tPathAgentRequest& request,
                                 cNPCPathFollowingPlan& plan) {
    ++mRequests;
    mLastRequest = request;
    plan.Clear();
    plan.mGoalTolerance = request.mGoalTolerance;
    plan.mSecondTolerance = request.mSecondTolerance;
    if (!IsFinite(from) || !IsFinite(request.mGoal)) return false;
    // The straight track needs no search, so the work space is taken and given back at once.
    space.Init();
    plan.GetPath().AddPoint(request.mGoal);
    space.Release();
    return true;
}

void cPathScheduler::UpdateAgentPathFollow(const COORD3& position, cNPCPathFollowingPlan& plan) {
    tPathRecord& path = plan.GetPath();
    if (path.mCount <= 0 || path.mFinished) return;
    const float pass = plan.mSecondTolerance;
    while (path.mCursor < path.mCount - 1 && DistanceSquared(position, path.GetPoint(path.mCursor)) <= pass * pass)
        ++path.mCursor;
    const float goal = plan.mGoalTolerance;
    if (DistanceSquared(position, path.mEnd) <= goal * goal) {
        path.mCursor = path.mCount;
        path.mFinished = true;
    }
}

// The path scheduler: the queued path searches of the agents and their path-follow step.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/placeholdermanager.h"

class cNPCPathFollowingPlan;
class cWorkSpace;

// What an agent asks for: the goal, how near the goal the path may end, the second (point-passing)
// tolerance and the agent type (4 steers around obstacles).
struct tPathAgentRequest {
    COORD3 mGoal{0.0f, 0.0f, 0.0f};
    float mGoalTolerance = 0.0f;
    float mSecondTolerance = 0.0f;
    int32_t mAgentType = 0;
};

class cPathScheduler : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;

    // Takes the agent's request into its plan, searching in the agent's work space. The path search
    // over the navigation mesh (path finding) is not built: until it is, every request is answered at
    // once with a straight track from the agent to the goal. False for a goal that is not finite.
    bool RequestPath(cWorkSpace& space, const COORD3& from, const tPathAgentRequest& request,
                     cNPCPathFollowingPlan& plan);
    // The path-follow step: the points the agent has come within the second tolerance of are passed,
    // and the track goes stale once the agent stands within the goal tolerance of its end.
    void UpdateAgentPathFollow(const COORD3& position, cNPCPathFollowingPlan& plan);

    int32_t GetRequestCount() const { return mRequests; }
    const tPathAgentRequest& GetLastRequest() const { return mLastRequest; }

private:
    int32_t mRequests = 0;
    tPathAgentRequest mLastRequest;
};

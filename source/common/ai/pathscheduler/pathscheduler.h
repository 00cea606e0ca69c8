// The path request scheduler: the moving agents' searches, queued and stepped a few expansions a
// frame, and the path-follow step that keeps each agent's plan valid and walks it on.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/pathfinding/pathfinder.h"
#include "source/common/ai/placeholdermanager.h"
#include "source/common/assets/gameactors/aitarget.h"

class cProp;

// A queued search: its agent (held by handle), the plan it fills and the agent's work space.
struct tPathJob {
    static constexpr int32_t FINISHED = 0;
    static constexpr int32_t SEARCHING = 1;
    static constexpr int32_t REFINING = 2;
    static constexpr int32_t DONE = 3;
    static constexpr int32_t FAILED = 4;

    int32_t mState = FINISHED;
    bool mStepped = false;
    COORD3 mFrom{0.0f, 0.0f, 0.0f};
    COORD3 mGoal{0.0f, 0.0f, 0.0f};
    COORD3 mLegStart{0.0f, 0.0f, 0.0f};
    int32_t mLegIndex = -1;
    tPathRequest mRequest;
    tPathRecord* mPlan = nullptr;
    bool mStarted = false;
    tAITarget mAgent;
    cWorkSpace* mWorkSpace = nullptr;
};

class cPathRequestScheduler : public cPlaceholderManager {
public:
    static constexpr int32_t NUM_PRIORITY_JOBS = 10;
    static constexpr int32_t NUM_NORMAL_JOBS = 50;
    static constexpr int32_t EXPANSIONS_PER_FRAME = 20;
    static constexpr float JOB_SPACING = 5.0f;
    static constexpr float JOB_SUBDIVISION = 15.0f;
    static constexpr uint8_t BLOCKED_START_MASK = 0x81;
    static constexpr uint8_t BLOCKED_MASK_BIT = 0x80;
    static constexpr float LOOK_AHEAD_RAISE = 0.15f;
    static constexpr float LOOK_AHEAD_LENGTH = 2.0f;
    static constexpr float LOOK_AHEAD_RADIUS = 0.1f;
    static constexpr float VOICE_INTERVAL = 4.0f;
    static constexpr float VERTICAL_REACH = 2.0f;
    static constexpr float HEIGHT_TOLERANCE = 0.2f;
    static constexpr float OFF_VIEW_RADIUS = 5.0f;
    static constexpr int32_t JUMP_EFFECT = 114;
    static constexpr const char* VOICE_EVENT = "ZaverudObstruct";
    static constexpr const char* VOICE_CAST = "cast_zaverud";

    explicit cPathRequestScheduler(cScene* scene);

    // Operation 1 and the reset of event 140: every job dropped.
    void Init() override { Reset(); }
    void Reset();
    // The frame's 20 expansions shared between the queues.
    void Update(float dt) override;
    void OnLevelTransitionFinishing() override { Reset(); }
    // A released prop or actor takes its jobs with it.
    void OnNotify46(cProp* prop) override;
    void OnNotify116(cGameActor* actor) override;

    // A new job for the plan, priority or normal by the request; null when its queue is full.
    tPathJob* AddJob(const tAITarget& agent, cWorkSpace& space, const COORD3& from, const COORD3& goal,
                     const tPathRequest& request, tPathRecord& plan);
    tPathJob* FindJob(const tPathRecord& plan);
    void RemoveJob(tPathJob& job);
    void CancelAgent(const tAITarget& agent);
    // The zombie's jobs go with it, whatever became of its handle.
    void CancelPlan(const tPathRecord& plan);

    // The agent's goal and request into its plan and work space.
    static void SetPathGoal(tPathRecord& plan, cWorkSpace& space, const COORD3& goal, const tPathRequest& request);
    // The path-follow step, each frame: a job when the plan is empty, a new one when the goal moved,
    // the agent strayed or the way ahead is blocked; otherwise the plan walked on.
    void UpdateAgentPathFollow(const tAITarget& agent, tPathRecord& plan, cWorkSpace& space);
    // The same for an agent whose plan and work space its kind names; nothing for one without.
    void UpdateAgentPathFollow(const tAITarget& agent);
    void AdvancePathFollowingPlan(const tAITarget& agent, tPathRecord& plan);
    // A human actor's walk to the point through its own work space.
    void FollowPathTo(cGameActor& actor, const COORD3& goal);

    int32_t GetNumPriorityJobs() const { return mNumPriority; }
    int32_t GetNumNormalJobs() const { return mNumNormal; }
    // The last frame's shares and the expansions made, and the searches found since the start.
    int32_t GetLastPriorityShare() const { return mLastPriorityShare; }
    int32_t GetLastNormalShare() const { return mLastNormalShare; }
    int32_t GetJobCount() const { return mJobsAdded; }

    // The finder the jobs search with: the NPC AI's "Everyone else" unless one is given (tests).
    void SetPathFinder(cPathFinder* finder) { mOwnFinder = finder; }

    // The shares for the queue sizes: the normal queue's int(20 nN / (nP + nN)), at least 1 with normal jobs.
    static void ShareBudget(int32_t priority, int32_t normal, int32_t* priorityShare, int32_t* normalShare);

private:
    cPathFinder* Finder() const;
    const cNavMesh* Mesh() const;
    bool IsAgentValid(const tPathJob& job) const;
    void StartJob(tPathJob& job, const COORD3& from);
    void StepSearch(tPathJob& job);
    void StepLeg(tPathJob& job);
    bool WantsNextLeg(const tPathJob& job) const;
    void StartNextLeg(tPathJob& job);
    // Drops the job without reading its plan: the agent that owned it is gone.
    void DropJob(tPathJob& job);
    void RemoveAt(tPathJob* queue, int32_t& count, int32_t& cursor, int32_t index);
    void Replan(const tAITarget& agent, tPathRecord& plan, cWorkSpace& space);
    void LogFrame(int32_t priorityShare, int32_t normalShare, int32_t expansions);

    int32_t mPriorityCursor = 0;
    int32_t mNumPriority = 0;
    tPathJob mPriority[NUM_PRIORITY_JOBS];
    int32_t mNormalCursor = 0;
    int32_t mNumNormal = 0;
    tPathJob mNormal[NUM_NORMAL_JOBS];
    float mVoiceTimer = -1.0f;
    float mVoiceStamp = -1.0f;

    int32_t mLastPriorityShare = 0;
    int32_t mLastNormalShare = 0;
    int32_t mLastExpansions = 0;
    int32_t mFound = 0;
    int32_t mFailed = 0;
    int32_t mJobsAdded = 0;
    cPathFinder* mOwnFinder = nullptr;
    bool mLoggedBudget = false;
    static constexpr int32_t NUM_LOGGED_KINDS = 5;
    bool mLoggedPlan[NUM_LOGGED_KINDS] = {};
};

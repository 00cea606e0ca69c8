// The guide arrow's game side: which level the current mission's goal lies in, the chain of levels that
// leads there (the route table with the missions' overrides and a fail-over to the city exterior), the
// exit that leads to the next level, the point the arrow aims at, whether it shows and why not, and its
// debug page. The mission manager fills the frame's view of the world and owns the arrow; the render
// library's arrow is held for its drawing only, so the logic also runs where nothing is drawn.
#pragma once

#include <cstdint>

#include "library/renderlib/common/dynamicrenderer.h"
#include "library/systemlib/common/math.h"
#include "source/common/ai/missionmanager/mission.h"

struct tDebugTextCursor;

// Debug switches: the debug page and reasons, the override tables left out, the exit search left out,
// the draw switched off, and the quick start test that forces the arrow on.
extern bool gGuideArrowDebug;
extern bool gGuideArrowNoOverrides;
extern bool gGuideArrowNoExits;
extern bool gGuideArrowHidden;
extern bool gEnableQuickPressStartTesting;

// A way out of the current level: a trigger volume or a door.
struct tGuideExit {
    const char* mName = "";
    COORD3 mPosition;
    int32_t mLevel = MISSION_AREA_NONE;  // the level it leads to
    bool mEnabled = true;
    bool mDoor = false;
};

// What the arrow reads of the world this frame.
struct tGuideArrowView {
    // The guide mission: none when mMissionName is null.
    const char* mMissionName = nullptr;
    COORD3 mMissionGoal;
    int32_t mMissionGoalLevel = MISSION_AREA_NONE;
    int32_t mCurrentLevel = MISSION_AREA_NONE;
    COORD3 mPlayerPosition;
    COORD3 mEyePosition;
    const tGuideExit* mExits = nullptr;
    int32_t mExitCount = 0;
    bool mSecondTableBlocked = false;
    // The visibility test's conditions, in its order.
    bool mCinematicPlaying = false;
    bool mPlayerDead = false;
    bool mZombieGrappling = false;
    bool mPlayingPoker = false;
    bool mInHudOrWatchScreen = true;
    bool mLoadingScreen = false;
    bool mBlackUnderlay = false;
    bool mSniperRanged = false;
    bool mUsingMicrogame = false;
    bool mRescueCinematic = false;
};

// Where the arrow's reports go: telemetry errors (a format and up to three texts) and the route page.
struct tGuideArrowReports {
    void (*mError)(void* context, const char* format, const char* a, const char* b, const char* c) = nullptr;
    void (*mRoute)(void* context, const char* const* names, const char* const* values, int32_t count) = nullptr;
    void* mContext = nullptr;
};

// How the arrow asks the path finder for its way to the immediate goal: false when there is none;
// otherwise up to *count points (the count written back) and whether the way reaches the goal in one
// straight leg.
struct tGuideArrowPathFinder {
    bool (*mFind)(void* context, const COORD3& from, const COORD3& to, COORD3* points, int32_t* count,
                  bool* direct) = nullptr;
    void* mContext = nullptr;
};

class cGuideArrowLogic {
public:
    enum eState : int32_t { GAS_LEVELGOAL_INVALID = 0, GAS_LEVELGOAL_VALID = 1, GAS_PATH_COMPLETE = 2 };
    static constexpr int32_t ROUTE_FAILOVER_LEVEL = 29;  // the city exterior
    static constexpr float GOAL_TAKE_OVER_DISTANCE = 1.0f;
    static constexpr float PATH_DRIFT_DISTANCE = 2.0f;
    static constexpr float LEVEL_HEIGHT_TOLERANCE = 2.7f;
    static constexpr int32_t AIM_SAMPLES = 4;
    static constexpr float AIM_FIRST_DISTANCE = 5.0f;
    static constexpr float AIM_LAST_DISTANCE = 15.0f;
    static constexpr int32_t MAX_PATH_POINTS = 20;
    static constexpr int32_t NAME_LENGTH = 64;
    static constexpr int32_t ROUTE_PAIRS = 6;

    // The path to the immediate goal: its points, and whether it reaches the goal directly.
    struct tPath {
        COORD3 mPoints[MAX_PATH_POINTS];
        int32_t mCount = 0;
        bool mDirect = false;
        bool mValid = false;
        // The point the follower heads for now.
        const COORD3& Current() const { return mPoints[mCount > 1 ? 1 : 0]; }
    };

    // The route result: the levels and whether it failed over.
    struct tLevelRoute {
        cGuideRoute::tRoute mRoute;
        bool mFailedOver = false;
    };

    explicit cGuideArrowLogic(const cGuideRoute& routes);
    cGuideArrowLogic(const cGuideArrowLogic&) = delete;
    cGuideArrowLogic& operator=(const cGuideArrowLogic&) = delete;

    // State, route and exit name cleared, goals zeroed.
    void Init();
    void Update(const tGuideArrowView& view);
    // Draws the arrow while visible; the caller chooses the main view.
    void Render(const tGuideArrowView& view);
    // The debug page's lines, each handed to the writer; the marker at the aim point is placed.
    void DebugText(void (*write)(void* context, const char* line), void* context);

    // The route search with the overrides and the fail-over.
    tLevelRoute FindLevelRoute(int32_t from, int32_t goal, const char* mission, bool secondTableBlocked);
    // The goal level an override gives, or -1.
    static int32_t FindOverride(int32_t from, const char* mission, bool secondTableBlocked);
    // The exit to the level nearest the position; null when none.
    static const tGuideExit* FindExit(const tGuideArrowView& view, int32_t level);
    // The average of the path's points at 5, 8.33, 11.67 and 15 along it (its end past its length).
    static COORD3 AverageAlongPath(const tPath& path);
    // The heading (about the vertical, from +z towards +x) from the eye to the aim point; the eye's
    // height stands in for the point's when they differ by less than the tolerance.
    static float HeadingTowards(const COORD3& eye, const COORD3& aim, COORD3* level);

    void SetReports(const tGuideArrowReports& reports) { mReports = reports; }
    void SetPathFinder(const tGuideArrowPathFinder& finder) { mPathFinder = finder; }
    void RequestRecalculate() { mRecalculate = true; }
    eState GetState() const { return mState; }
    static const char* StateName(int32_t state);
    bool IsVisible() const { return mVisible; }
    // Hidden until its next update decides again (a menu over the game hides it).
    void Hide() { mVisible = false; }
    const char* GetReason() const { return mReason; }
    const char* GetExitName() const { return mExitName; }
    int32_t GetNextLevel() const { return mNextLevel; }
    const cGuideRoute::tRoute& GetRoute() const { return mRoute; }
    const COORD3& GetImmediateGoal() const { return mImmediateGoal; }
    const COORD3& GetAimPoint() const { return mAimPoint; }
    bool IsAimValid() const { return mAimValid; }
    // The draws made while shown, and the draw nodes they added to the frames.
    int32_t GetDrawCount() const { return mDraws; }
    int32_t GetDrawNodeCount() const { return mDrawNodes; }
    cGuideArrow& GetMarker() { return mMarker; }

private:
    void StepInvalid(const tGuideArrowView& view);
    void StepValid(const tGuideArrowView& view);
    void StepComplete(const tGuideArrowView& view);
    bool TestVisible(const tGuideArrowView& view);
    void SetReason(const char* reason);
    void Error(const char* format, const char* a, const char* b = "", const char* c = "");
    // The path finder's way from the player to the immediate goal; not valid without one.
    tPath RequestPath(const COORD3& from, const COORD3& to);

    const cGuideRoute& mRoutes;
    cGuideArrow mArrow;
    cGuideArrow mMarker;
    tGuideArrowReports mReports;
    tGuideArrowPathFinder mPathFinder;
    bool mVisible = false;
    COORD3 mMissionGoal;
    int32_t mMissionGoalLevel = MISSION_AREA_NONE;
    bool mHasMissionGoal = false;
    COORD3 mImmediateGoal;
    bool mImmediateGoalValid = false;
    int32_t mNextLevel = MISSION_AREA_NONE;
    COORD3 mAimPoint;
    bool mAimValid = false;
    tPath mPath;
    bool mRecalculate = false;
    eState mState = GAS_LEVELGOAL_INVALID;
    bool mFailedOver = false;
    cGuideRoute::tRoute mRoute;
    char mExitName[NAME_LENGTH] = {};
    char mReason[NAME_LENGTH] = {};
    // The last error logged: the search runs every frame, and a condition that holds is said once.
    char mLastLoggedError[256] = {};
    // The last missing exit reported: current level, next level and mission, so that it is not posted
    // twice in a row.
    int32_t mMissingExitFrom = -1;
    int32_t mMissingExitTo = -1;
    char mMissingExitMission[NAME_LENGTH] = {};
    // Kept for the debug page.
    char mMissionName[NAME_LENGTH] = {};
    int32_t mCurrentLevel = MISSION_AREA_NONE;
    int32_t mDraws = 0;
    int32_t mDrawNodes = 0;
};

// The guide arrow's route search, state machine, visibility test, draw and debug page.
#include "source/common/ai/missionmanager/guidearrowlogic.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"
#include "source/common/assets/levelnames.h"

// Leads the player towards the mission goal with a three-state machine that takes one step per
// Update. The invalid state copies the goal and finds the next level on the route, the valid state
// picks the exit or the goal itself and asks for a walking path, and the complete state watches
// for drift once the path is direct. After the step, Update tests visibility and drops back to the
// invalid state when the goal has changed. Render draws from the visibility and aim point that
// Update left, so Update has to come first in a frame.
bool gGuideArrowDebug = false;
// When set, FindLevelRoute skips both override tables and routes to the mission's own goal level.
bool gGuideArrowNoOverrides = false;
// When set, StepValid returns at once: the state stays valid, with the aim and path it had before.
bool gGuideArrowNoExits = false;
// Read only by Render, so the states and the reason text go on changing while the arrow is hidden.
bool gGuideArrowHidden = false;
// Forces mVisible at the end of Update and drops the mission goal line from the debug page. Render
// still needs a valid aim before it draws.
bool gEnableQuickPressStartTesting = false;

namespace {

// While the player stands in mFrom during the mission, the route is searched to mGoal instead of
// the mission's level. mGoal need not be next to mFrom, as the route search fills in the levels
// between.
struct tOverride {
    const char* mMission;
    int32_t mFrom;
    int32_t mGoal;
};

// clang-format off
constexpr tOverride OVERRIDES[] = {
    {"Case1-2", 39, 1},                 {"Case2-2", 29, 6},                {"Case2-2", 47, 12},
    {"Case2-2", 28, 12},                {"Case2-2", 6, 12},                {"Case2-2", 12, 46},
    {"Case2-2", 42, 29},                {"Case6-2", 12, 29},               {"Case6-2", 42, 29},
    {"Case6-2", 47, 29},                {"Case6-2", 28, 29},               {"Case7-2", 39, 1},
    {"Case7-2", 1, 2},                  {"Case7-2", 2, 42},                {"Case7-2", 42, 46},
    {"Case7-2", 29, 42},                {"Case7-2", 12, 29},               {"TheFacts", 39, 29},
    {"HappilyEverAfterSortOf", 46, 12}, {"Lost", 46, 12},                  {"ShortSighted", 46, 12},
    {"WelcomeToTheFamily", 46, 12},     {"WorkersCompensation", 46, 12},   {"Lush-iousLady", 46, 12},
    {"KXRUltimateFan1", 46, 12},        {"BrainsOverBrawn", 46, 12},       {"BarnBurner", 46, 12},
    {"OnceBitten", 46, 12},             {"CodeBlue", 46, 12},              {"Chef", 46, 12},
    {"Protester", 46, 12},              {"AnIndustrialFashion", 46, 12},   {"RockHeroes", 46, 12},
    {"OvertimeQueenCase", 29, 12},      {"OvertimeQueenCase", 6, 12},      {"OvertimeQueenCase", 47, 12},
    {"OvertimeUSB", 30, 12},            {"Tundra", 46, 12},                {"PawnShopScoop", 46, 12},
};
// These rows can be switched off by the caller's blocked flag. In Case1-2 level 39 leads to 1 by
// the first table, and level 1 then leads to 29 only while this table is open. No pair of mission
// and level stands in both tables.
constexpr tOverride SECOND_OVERRIDES[] = {
    {"Case1-2", 1, 29},             {"BrainsOverBrawn", 1, 29},   {"WorkersCompensation", 2, 29},
    {"WorkersCompensation", 42, 29}, {"BarnBurner", 1, 29},        {"BarnBurner", 42, 29},
    {"HappilyEverAfterSortOf", 2, 29}, {"ShortSighted", 2, 29},    {"Lush-iousLady", 2, 29},
    {"Lush-iousLady", 42, 29},      {"Protester", 2, 29},         {"Protester", 42, 29},
};
// clang-format on
static_assert(sizeof(OVERRIDES) / sizeof(OVERRIDES[0]) == 39, "the first override table has 39 entries");
static_assert(sizeof(SECOND_OVERRIDES) / sizeof(SECOND_OVERRIDES[0]) == 12, "the second table has 12 entries");

// The levels whose exit is a named volume.
struct tNamedExit {
    int32_t mLevel;
    const char* mVolume;
};
constexpr tNamedExit NAMED_EXITS[] = {
    {LEVEL_UNDERGROUND, "LoadingBay"}, {LEVEL_LABORATORY, "LabEntrance3"}, {LEVEL_PROLOGUE, "Safehouse_exit"}};

// The result goes into %s formats, where a null pointer is not allowed.
const char* LevelText(int32_t level) {
    const char* name = GetLevelName(level);
    return name != nullptr ? name : "LEVEL_NONE";
}

// The first matching row wins, and mission names are compared with case. Callers take -1 as no
// row, so level 0 would still be a valid goal.
int32_t FindIn(const tOverride* table, size_t count, int32_t from, const char* mission) {
    for (size_t i = 0; i < count; ++i)
        if (table[i].mFrom == from && std::strcmp(table[i].mMission, mission) == 0) return table[i].mGoal;
    return -1;
}

bool IsSafehouseLevel(int32_t level) {
    return level == LEVEL_SAFEHOUSE || level == LEVEL_ROOFTOP_SAFEHOUSE || level == LEVEL_PROLOGUE_SAFEHOUSE;
}

// Disabled transition volumes still lead on in the three cases the story walks through them.
bool DisabledVolumesCount(const char* mission, int32_t from, int32_t to) {
    if (mission == nullptr) return false;
    if (to == LEVEL_CROWN_POINT && IsSafehouseLevel(from))
        return std::strcmp(mission, "Quellix1") == 0 || std::strcmp(mission, "Case1-2") == 0;
    return to == LEVEL_ARENA_BACKSTAGE && from == LEVEL_SOUTH_PLAZA && std::strcmp(mission, "Case1-3") == 0;
}

float Distance(const COORD3& a, const COORD3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bool IsZero(const COORD3& p) { return p.x == 0.0f && p.y == 0.0f && p.z == 0.0f; }

// The target must hold NAME_LENGTH characters. Longer text is cut and still terminated, and null
// gives an empty string.
void Copy(char* to, const char* from) { std::snprintf(to, cGuideArrowLogic::NAME_LENGTH, "%s", from ? from : ""); }

}  // namespace

cGuideArrowLogic::cGuideArrowLogic(const cGuideRoute& routes) : mRoutes(routes) {
    Copy(mReason, "cGuideArrow::cGuideArrow()");
}

void cGuideArrowLogic::Init() {
    mState = GAS_LEVELGOAL_INVALID;
    mRoute = cGuideRoute::tRoute{};
    mExitName[0] = '\0';
    mMissionGoal = COORD3{};
    mMissionGoalLevel = MISSION_AREA_NONE;
    mHasMissionGoal = false;
    mImmediateGoal = COORD3{};
    mImmediateGoalValid = false;
    mNextLevel = MISSION_AREA_NONE;
    mAimValid = false;
    mFailedOver = false;
    mRecalculate = false;
    mPath = tPath{};
    Copy(mReason, "cGuideArrow::Init()");
    // Forgetting the last text lets the same error be logged again after a restart.
    mLastLoggedError[0] = '\0';
}

const char* cGuideArrowLogic::StateName(int32_t state) {
    switch (state) {
        case GAS_LEVELGOAL_INVALID: return "GAS_LEVELGOAL_INVALID";
        case GAS_LEVELGOAL_VALID: return "GAS_LEVELGOAL_VALID";
        case GAS_PATH_COMPLETE: return "GAS_PATH_COMPLETE";
        default: return "Unhandled state.";
    }
}

void cGuideArrowLogic::SetReason(const char* reason) { Copy(mReason, reason); }

// The format may use up to three %s; callers pad the rest with empty strings. The log is written
// only when the text differs from the last one logged, so a failure repeated each frame gives one
// line, while the report callback is called every time.
void cGuideArrowLogic::Error(const char* format, const char* a, const char* b, const char* c) {
    char text[256];
    std::snprintf(text, sizeof(text), format, a, b, c);
    if (std::strcmp(text, mLastLoggedError) != 0) {
        dbLog("[GUIDE] %s\n", text);
        std::snprintf(mLastLoggedError, sizeof(mLastLoggedError), "%s", text);
    }
    if (mReports.mError != nullptr) mReports.mError(mReports.mContext, format, a, b, c);
}

int32_t cGuideArrowLogic::FindOverride(int32_t from, const char* mission, bool secondTableBlocked) {
    if (mission == nullptr) return -1;
    const int32_t goal = FindIn(OVERRIDES, sizeof(OVERRIDES) / sizeof(OVERRIDES[0]), from, mission);
    if (goal >= 0 || secondTableBlocked) return goal;
    return FindIn(SECOND_OVERRIDES, sizeof(SECOND_OVERRIDES) / sizeof(SECOND_OVERRIDES[0]), from, mission);
}

cGuideArrowLogic::tLevelRoute cGuideArrowLogic::FindLevelRoute(int32_t from, int32_t goal, const char* mission,
                                                               bool secondTableBlocked) {
    const char* name = mission != nullptr ? mission : "";
    bool overridden = false;
    // In Case2-2 at level 29, for example, the goal becomes 6, whatever level the mission named.
    if (!gGuideArrowNoOverrides) {
        const int32_t override = FindOverride(from, name, secondTableBlocked);
        if (override >= 0) {
            goal = override;
            overridden = true;
        }
    }
    tLevelRoute result;
    result.mRoute = mRoutes.FindRoute(from, goal);
    // A route of one level has no next level to walk to, so it counts as a failure just like an
    // empty one.
    if (result.mRoute.mCount <= 1) {
        if (overridden)
            Error("Can't find an override path from %s to %s in '%s'.", LevelText(from), LevelText(goal), name);
        // The flag is set even if the failover search finds nothing. A failover route of one level
        // is accepted here, and StepInvalid then takes that level as the next one.
        result.mFailedOver = true;
        result.mRoute = mRoutes.FindRoute(from, ROUTE_FAILOVER_LEVEL);
        if (result.mRoute.mCount < 1)
            Error("No failover path from %s to GLIMMER_EXTERIOR in '%s'.%s", LevelText(from), name, "");
    }
    // The reported goal is the wanted or overridden one even after a failover; the failover pair
    // tells them apart. The count test also guards the read of mLevels[1].
    if (result.mRoute.mCount > 1 && mReports.mRoute != nullptr) {
        const char* const names[ROUTE_PAIRS] = {"missionname", "override",  "failover",
                                                "fromlevel",   "nextlevel", "goallevel"};
        const char* const values[ROUTE_PAIRS] = {name,
                                                 overridden ? "true" : "false",
                                                 result.mFailedOver ? "true" : "false",
                                                 LevelText(from),
                                                 LevelText(result.mRoute.mLevels[1]),
                                                 LevelText(goal)};
        mReports.mRoute(mReports.mContext, names, values, ROUTE_PAIRS);
    }
    return result;
}

// The result points into the view's exit list, so it must not be kept beyond the view. Null means
// that no exit leads to the level.
const tGuideExit* cGuideArrowLogic::FindExit(const tGuideArrowView& view, int32_t level) {
    for (const tNamedExit& named : NAMED_EXITS) {
        if (named.mLevel != level) continue;
        for (int32_t i = 0; i < view.mExitCount; ++i) {
            const tGuideExit& exit = view.mExits[i];
            // A named volume wins over nearer exits, and its own mLevel is not checked. If it is
            // disabled or absent, the search goes on below with the nearest exit.
            if (!exit.mDoor && exit.mEnabled && std::strcmp(exit.mName, named.mVolume) == 0) return &exit;
        }
    }
    const bool disabledCount = DisabledVolumesCount(view.mMissionName, view.mCurrentLevel, level);
    const tGuideExit* nearest = nullptr;
    float best = 0.0f;
    for (int32_t i = 0; i < view.mExitCount; ++i) {
        const tGuideExit& exit = view.mExits[i];
        if (exit.mLevel != level) continue;
        // A door's mEnabled is not looked at: only transition volumes have to be enabled. The one
        // named casino door is passed over even when it is the nearest.
        if (exit.mDoor) {
            if (level == LEVEL_MAREMONT_CASINO && std::strcmp(exit.mName, "MaremontVaultDoor") == 0) continue;
        } else if (!exit.mEnabled && !disabledCount) {
            continue;
        }
        const float d = Distance(exit.mPosition, view.mPlayerPosition);
        // The strict comparison keeps the earlier of two exits at the same distance.
        if (nearest == nullptr || d < best) {
            nearest = &exit;
            best = d;
        }
    }
    return nearest;
}

// The count goes in as the room in mPoints and comes back as the number found. With no path
// finder, a failed search or no points, the path is returned without mValid being set here.
cGuideArrowLogic::tPath cGuideArrowLogic::RequestPath(const COORD3& from, const COORD3& to) {
    tPath path;
    if (mPathFinder.mFind == nullptr) return path;
    int32_t count = MAX_PATH_POINTS;
    bool direct = false;
    if (!mPathFinder.mFind(mPathFinder.mContext, from, to, path.mPoints, &count, &direct) || count <= 0) return path;
    path.mCount = count < MAX_PATH_POINTS ? count : MAX_PATH_POINTS;
    path.mDirect = direct;
    path.mValid = true;
    return path;
}

// Averages points sampled at even distances along the path, which rounds off corners close to the
// player. AIM_SAMPLES has to be above 1, since the spacing divides by one less.
COORD3 cGuideArrowLogic::AverageAlongPath(const tPath& path) {
    if (path.mCount <= 0) return COORD3{};
    COORD3 sum{};
    for (int32_t s = 0; s < AIM_SAMPLES; ++s) {
        const float want = AIM_FIRST_DISTANCE + (AIM_LAST_DISTANCE - AIM_FIRST_DISTANCE) * s / (AIM_SAMPLES - 1);
        // A path shorter than the wanted distance gives its end point for this sample.
        COORD3 point = path.mPoints[path.mCount - 1];
        float walked = 0.0f;
        for (int32_t i = 1; i < path.mCount; ++i) {
            const COORD3& a = path.mPoints[i - 1];
            const COORD3& b = path.mPoints[i];
            const float length = Distance(a, b);
            // On segments of 3 and 4 with 5 wanted, the second segment is entered at 3 walked and
            // t is (5 - 3) / 4 = 0.5, its middle. The length test skips doubled points, which
            // would divide by zero.
            if (length > 0.0f && walked + length >= want) {
                const float t = (want - walked) / length;
                point = COORD3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
                break;
            }
            walked += length;
        }
        sum = COORD3(sum.x + point.x, sum.y + point.y, sum.z + point.z);
    }
    return COORD3(sum.x / AIM_SAMPLES, sum.y / AIM_SAMPLES, sum.z / AIM_SAMPLES);
}

void cGuideArrowLogic::StepInvalid(const tGuideArrowView& view) {
    if (view.mMissionName == nullptr) return;
    mMissionGoal = view.mMissionGoal;
    mMissionGoalLevel = view.mMissionGoalLevel;
    mHasMissionGoal = true;
    // A goal at the origin means that the mission has no waypoint yet, so the state stays invalid
    // and the next Update tries again.
    if (IsZero(mMissionGoal)) return;
    if (mMissionGoalLevel != view.mCurrentLevel) {
        const tLevelRoute route =
            FindLevelRoute(view.mCurrentLevel, mMissionGoalLevel, view.mMissionName, view.mSecondTableBlocked);
        mRoute = route.mRoute;
        mFailedOver = route.mFailedOver;
        if (mRoute.mCount == 0) return;
        // A one-level route can come only from the failover, and then its single level is used.
        const int32_t next = mRoute.mCount > 1 ? mRoute.mLevels[1] : mRoute.mLevels[0];
        // The exit is looked up here only to report a missing one, and only when the next level
        // changes. StepValid does the lookup that counts.
        if (next != mNextLevel && FindExit(view, next) == nullptr)
            Error("No exit to level %s.%s%s", LevelText(next), "", "");
        mNextLevel = next;
    }
    mState = GAS_LEVELGOAL_VALID;
}

void cGuideArrowLogic::StepValid(const tGuideArrowView& view) {
    if (gGuideArrowNoExits || view.mMissionName == nullptr) return;
    // In the goal's own level the arrow leads to the goal itself, and the route, exit name and
    // failover mark of earlier levels are cleared for the debug page.
    if (view.mCurrentLevel == mMissionGoalLevel) {
        mImmediateGoal = mMissionGoal;
        mRoute = cGuideRoute::tRoute{};
        mExitName[0] = '\0';
        mFailedOver = false;
    } else {
        const tGuideExit* exit = FindExit(view, mNextLevel);
        if (exit == nullptr) {
            // The old exit no longer leads on: the arrow hides until a way is found.
            mState = GAS_LEVELGOAL_INVALID;
            mImmediateGoalValid = false;
            mAimValid = false;
            // The invalid state will lead back here within frames, so the same level pair and
            // mission is reported once in a row.
            const bool repeat = mMissingExitFrom == view.mCurrentLevel && mMissingExitTo == mNextLevel &&
                                std::strcmp(mMissingExitMission, view.mMissionName) == 0;
            if (!repeat && !mRecalculate)
                Error("Can't find an exit from %s to %s in '%s'.", LevelText(view.mCurrentLevel), LevelText(mNextLevel),
                      view.mMissionName);
            mMissingExitFrom = view.mCurrentLevel;
            mMissingExitTo = mNextLevel;
            Copy(mMissingExitMission, view.mMissionName);
            return;
        }
        Copy(mExitName, exit->mName);
        mImmediateGoal = exit->mPosition;
    }
    mImmediateGoalValid = true;
    mPath = RequestPath(view.mPlayerPosition, mImmediateGoal);
    // Without a path the aim is dropped too, which hides the arrow until a later pass through the
    // invalid state succeeds.
    if (!mPath.mValid) {
        mState = GAS_LEVELGOAL_INVALID;
        mImmediateGoalValid = false;
        mAimValid = false;
        return;
    }
    mAimValid = true;
    // A direct path needs no rounding: the arrow aims at the goal and the search stops. Otherwise
    // the state stays valid and the path is asked for again at each Update, following the player.
    if (mPath.mDirect) {
        mAimPoint = mImmediateGoal;
        mState = GAS_PATH_COMPLETE;
    } else {
        mAimPoint = AverageAlongPath(mPath);
    }
}

// Small moves of the goal are adopted here, before Update compares the goals exactly. A target
// that walks slowly would otherwise throw the state back to invalid at every step.
void cGuideArrowLogic::StepComplete(const tGuideArrowView& view) {
    if (view.mMissionName != nullptr && view.mMissionGoalLevel == mMissionGoalLevel &&
        Distance(view.mMissionGoal, mMissionGoal) < GOAL_TAKE_OVER_DISTANCE) {
        mMissionGoal = view.mMissionGoal;
        if (view.mCurrentLevel == mMissionGoalLevel) mImmediateGoal = mMissionGoal;
    }
    // Once the path's current point is too far from the aim, the valid state has to ask for a new
    // path.
    if (Distance(mPath.Current(), mAimPoint) > PATH_DRIFT_DISTANCE) mState = GAS_LEVELGOAL_VALID;
}

// Every test runs, so the last failing reason is the one kept: a dead player without a mission
// reads "no active mission". Failing reasons are stored only with gGuideArrowDebug on.
bool cGuideArrowLogic::TestVisible(const tGuideArrowView& view) {
    bool visible = true;
    SetReason("guide arrow is visible");
    const auto fail = [&](bool failing, const char* reason) {
        if (!failing) return;
        visible = false;
        if (gGuideArrowDebug) SetReason(reason);
    };
    fail(view.mCinematicPlaying, "cinematics are playing");
    fail(view.mPlayerDead, "player is dead");
    fail(view.mZombieGrappling, "zombie grappling");
    fail(view.mPlayingPoker, "playing poker");
    fail(!mImmediateGoalValid, "mImmediateGoalPosition is not valid");
    fail(!view.mInHudOrWatchScreen, "not in HUD or watch screen");
    fail(view.mLoadingScreen, "loading or transition screen is active");
    fail(view.mBlackUnderlay, "black underlay is active");
    fail(view.mSniperRanged, "ranged mode with a sniper rifle");
    fail(view.mUsingMicrogame, "using a microgame");
    fail(view.mMissionName != nullptr && IsZero(view.mMissionGoal), "mission waypoint is (0,0,0)");
    fail(view.mMissionName == nullptr, "no active mission");
    fail(view.mRescueCinematic, "showing survivor rescue cinematic");
    return visible;
}

void cGuideArrowLogic::Update(const tGuideArrowView& view) {
    Copy(mMissionName, view.mMissionName);
    mCurrentLevel = view.mCurrentLevel;
    switch (mState) {
        case GAS_LEVELGOAL_INVALID: StepInvalid(view); break;
        case GAS_LEVELGOAL_VALID: StepValid(view); break;
        case GAS_PATH_COMPLETE: StepComplete(view); break;
    }
    mVisible = TestVisible(view);
    // This comes after the step on purpose. A goal that StepInvalid has just copied from this view
    // compares equal, so a fresh valid state passes.
    if (mState != GAS_LEVELGOAL_INVALID) {
        if (view.mMissionName == nullptr) {
            mVisible = false;
            SetReason("no active mission");
            mState = GAS_LEVELGOAL_INVALID;
        } else if (mRecalculate || view.mMissionGoalLevel != mMissionGoalLevel ||
                   Distance(view.mMissionGoal, mMissionGoal) != 0.0f) {
            mRecalculate = false;
            mPath = tPath{};
            // The old aim stays usable while the route is worked out again, so the arrow need not
            // blink out.
            mVisible = mVisible && mAimValid;
            SetReason("recalculating state");
            mState = GAS_LEVELGOAL_INVALID;
        }
    }
    if (gEnableQuickPressStartTesting) {
        mVisible = true;
        SetReason("gEnableQuickPressStartTesting");
    }
}

// The heading is in radians from +z towards +x: an aim straight along +x gives about 1.57. Height
// plays no part in it and only affects the level output, which may be null. An aim straight above
// or below gives 0.
float cGuideArrowLogic::HeadingTowards(const COORD3& eye, const COORD3& aim, COORD3* level) {
    COORD3 target = aim;
    if (std::fabs(aim.y - eye.y) < LEVEL_HEIGHT_TOLERANCE) target.y = eye.y;
    if (level != nullptr) *level = target;
    const float dx = target.x - eye.x, dz = target.z - eye.z;
    return dx == 0.0f && dz == 0.0f ? 0.0f : std::atan2(dx, dz);
}

void cGuideArrowLogic::Render(const tGuideArrowView& view) {
    mArrow.SetVisible(mVisible && mAimValid && !gGuideArrowHidden);
    if (!mArrow.IsVisible()) return;
    mArrow.SetPosition(view.mPlayerPosition);
    mArrow.SetHeading(HeadingTowards(view.mEyePosition, mAimPoint, nullptr));
    // The node counter is read only when a render object exists, so Draw can run without one; the
    // difference around it is what the arrow added.
    const bool render = RenderObjectExists();
    const int32_t before = render ? cSubmitRender::Instance().GetDrawNodeCount() : 0;
    mArrow.Draw();
    ++mDraws;
    if (render) mDrawNodes += cSubmitRender::Instance().GetDrawNodeCount() - before;
}

void cGuideArrowLogic::DebugText(void (*write)(void* context, const char* line), void* context) {
    char line[256];
    // All lines share one buffer, so the write callback has to use or copy its text before it
    // returns.
    const auto out = [&](const char* format, auto... args) {
        std::snprintf(line, sizeof(line), format, args...);
        write(context, line);
    };
    // The marker shows the averaged aim point rather than the goal, and is left out while there is
    // no valid state.
    if (mState != GAS_LEVELGOAL_INVALID) {
        mMarker.SetPosition(mAimPoint);
        mMarker.SetVisible(true);
        mMarker.Draw();
    }
    out("%s", "Guide Arrow:");
    out("%s", StateName(mState));
    if (!gEnableQuickPressStartTesting)
        out("    Mission Goal: %s @ ( %.1f, %.1f, %.1f )", LevelText(mMissionGoalLevel), mMissionGoal.x, mMissionGoal.y,
            mMissionGoal.z);
    out("    This Level Goal: %s @ ( %.1f, %.1f, %.1f )", mExitName, mImmediateGoal.x, mImmediateGoal.y,
        mImmediateGoal.z);
    switch (mState) {
        case GAS_LEVELGOAL_INVALID:
            out("%s", "    Problem: Can't determine the next level (levelpathfinder needs more routes).");
            break;
        case GAS_LEVELGOAL_VALID: out("%s", "    Working: Sending you to the next level on your route."); break;
        case GAS_PATH_COMPLETE: out("%s", "    Success: Guide Arrow is happy -- path complete."); break;
        default: out("%s", "    Problem: Unhandled state."); break;
    }
    if (mFailedOver) out("%s", "    Failed over to Glimmer Exterior.");
    // The first level is the one the player is in and gets blanks; the later ones get an arrow. In
    // the goal's own level the route is empty and the block is skipped.
    if (mRoute.mCount > 0) {
        out("%s", "    Level Route:");
        for (int32_t i = 0; i < mRoute.mCount; ++i)
            out("        %s %s", i == 0 ? "      " : "==>", LevelText(mRoute.mLevels[i]));
    }
    if (!mVisible) out("Guide Arrow is not being shown (%s).", mReason);
}

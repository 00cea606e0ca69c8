// The mission manager's guide arrow: the frame's view of the world it reads, its draw in the main view
// and its debug page.
#include <cmath>
#include <cstdio>

#include "library/renderlib/common/debugrender.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/ai/gameservices/maincameraview.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/npcai/npcai.h"
#include "source/common/ai/npcai/pathrecord.h"
#include "source/common/ai/pathfinding/pathfinder.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/fe/fescreenmanager.h"
#include "source/common/render/renderview.h"

namespace {

// Trigger volumes of this kind lead to another level.
constexpr int32_t LEVEL_TRANSITION_KIND = 3;
// An active mission of this type can take the arrow when no current story mission is set.
constexpr int32_t GUIDE_MISSION_TYPE = 15;
// A plan point farther than this off the line from the way's start to its end turns the way.
constexpr float GUIDE_PATH_TURN = 0.1f;

}  // namespace

// The current story mission wins outright. Failing that, the first entry of the active list that
// is both marked active and of the guide type is taken, so the list's order decides between
// several. Null leaves the view's mission name and goal as they were.
cMission* cMissionManager::FindGuideMission() const {
    if (mCurrentStoryMission != nullptr) return mCurrentStoryMission;
    for (int32_t i = 0; i < mActiveList.mCount; ++i)
        if (mActiveList.mEntries[i]->mActive && mActiveList.mEntries[i]->mKind == GUIDE_MISSION_TYPE)
            return mActiveList.mEntries[i];
    return nullptr;
}

// Handed to the guide arrow as a plain callback with the manager as its context. On entry the
// count holds the room in the points array, on success the number of points written. A false from
// a missing part or a failed search leaves points, count and direct untouched.
bool cMissionManager::FindGuidePath(void* context, const COORD3& from, const COORD3& to, COORD3* points,
                                    int32_t* count, bool* direct) {
    const cMissionManager* missions = static_cast<const cMissionManager*>(context);
    const cScene* scene = missions->mScene;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cNPCAI* npcs = ai != nullptr ? static_cast<cNPCAI*>(ai->GetMember(AI_MEMBER_NPC_AI)) : nullptr;
    cPathFinder* finder = npcs != nullptr ? npcs->GetPathFinder(cNPCAI::PATH_FINDER_EVERYONE) : nullptr;
    cWorkSpace* space = missions->mGuideWorkSpace;
    if (finder == nullptr || space == nullptr || points == nullptr || count == nullptr) return false;
    tPathRequest request = DefaultPathRequest();
    request.mProbeType = cPathFinder::MESH_PROBE;
    request.mFlags = 0;
    tPathRecord plan;
    if (FindPathForAgent(nullptr, *finder, *space, from, to, request, &plan) != cPathFinder::FOUND) return false;
    // The count is read as a capacity before it is overwritten. A plan of 40 points with room for
    // 32 gives the first 32, so the written way can stop short of the goal.
    const int32_t kept = plan.mCount < *count ? plan.mCount : *count;
    for (int32_t i = 0; i < kept; ++i) points[i] = plan.GetPoint(i);
    *count = kept;
    // The plan is cut into even steps; the way is direct when no step turns off the line from its start
    // to its end.
    if (direct != nullptr) {
        *direct = true;
        // Directness is judged on the whole plan, including points that did not fit the caller's
        // array. Height plays no part: the line and the offsets use x and z.
        const COORD3 first = plan.GetPoint(0);
        const COORD3 along = plan.GetPoint(plan.mCount - 1) - first;
        const float length = std::sqrt(along.x * along.x + along.z * along.z);
        // A plan that ends where it starts has length 0. The loop is then skipped, which avoids
        // the division by zero and leaves the way direct. The first and last points lie on the
        // line and need no test.
        for (int32_t i = 1; length > 0.0f && i + 1 < plan.mCount; ++i) {
            const COORD3 offset = plan.GetPoint(i) - first;
            // The cross product over the length is the sideways distance. From (0, 0) to (10, 0)
            // in x and z, a point at (5, 0.3) gives 3 / 10 = 0.3, above 0.1, so the way turns.
            if (std::fabs(offset.x * along.z - offset.z * along.x) / length > GUIDE_PATH_TURN) *direct = false;
        }
    }
    return kept > 0;
}

// Fills a view that still has its defaults. The view keeps a pointer to the caller's exits array,
// so the array has to outlive the view's use.
void cMissionManager::FillGuideView(tGuideArrowView& view, tGuideExit* exits, int32_t capacity) const {
    view.mCurrentLevel = GetCurrentLevelId();
    view.mSecondTableBlocked = mGuideSecondTableBlocked;
    if (const cMission* mission = FindGuideMission()) {
        view.mMissionName = mission->mName.GetText();
        mission->GetObjectivePosition(0, view.mMissionGoal, view.mMissionGoalLevel);
    }
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    if (mScene != nullptr)
        if (const cPlayerActor* player = mScene->GetPlayer(mScene->GetLocalUserPlayer()))
            view.mPlayerPosition = player->GetPosition();
    COORD3 forward;
    // The eye starts at the player's position, so this line has to follow the player lookup and
    // precede the camera call.
    view.mEyePosition = view.mPlayerPosition;
    GetMainCameraView(view.mEyePosition, forward);
    // The level's transition volumes; the doors' target levels join them with the door props.
    const cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    for (int32_t i = 0;
         environment != nullptr && i < cEnvironmentManager::MAX_TRIGGER_VOLUMES && view.mExitCount < capacity; ++i) {
        const cTriggerVolumeProp* volume = environment->GetTriggerVolume(i);
        const cTriggerVolume* definition = volume != nullptr ? volume->GetTriggerDefinition() : nullptr;
        // The skip comes before the exit count is raised, which keeps the exits packed without
        // gaps.
        if (definition == nullptr || definition->mActionType != LEVEL_TRANSITION_KIND) continue;
        tGuideExit& exit = exits[view.mExitCount++];
        exit.mName = volume->mName.GetText();
        exit.mPosition = volume->mPosition;
        exit.mLevel = definition->GetLevelId();
        // An inactive volume is still listed, marked as not enabled.
        exit.mEnabled = volume->IsActive();
    }
    view.mExits = exits;
    const cCinematicManager* cinematics = mScene != nullptr ? mScene->GetCinematicManager() : nullptr;
    view.mCinematicPlaying = cinematics != nullptr && cinematics->GetCurrentCinematic() != nullptr;
    cFEScreenManager* fe = cFEScreenManager::Get();
    view.mLoadingScreen = fe != nullptr && fe->IsLoadingBlocking();
}

// Builds a fresh view for drawing instead of keeping the one UpdateStore made.
void cMissionManager::Render(int32_t viewKind) {
    const cGame* game = cGame::Instance();
    if (viewKind != 0 || game == nullptr || game->GetCurrentViewportIndex() != cRenderView::MAIN_VIEW) return;
    tGuideExit exits[MAX_GUIDE_EXITS];
    tGuideArrowView view;
    FillGuideView(view, exits, MAX_GUIDE_EXITS);
    mGuideArrow->Render(view);
}

void cMissionManager::DebugText(int32_t, tDebugTextCursor* cursor, float lineHeight) {
    if (!gGuideArrowDebug || cursor == nullptr) return;
    cDebugRender* render = GetDebugRender();
    if (render == nullptr) return;
    struct tWriter {
        cDebugRender* mRender;
        tDebugTextCursor* mCursor;
        float mStep;
    } writer{render, cursor, lineHeight};
    // The callback captures nothing, so it converts to a plain function pointer and gets its state
    // through the context. The writer lives in this stack frame.
    mGuideArrow->DebugText(
        [](void* context, const char* line) {
            auto* w = static_cast<tWriter*>(context);
            w->mRender->DrawText(w->mCursor->mX, w->mCursor->mY, 1.0f, 1.0f, 1.0f, 1.0f, line, 0.0f, false, 1.0f);
            // The caller's own cursor moves, so text written afterwards continues below: three
            // lines of height 12 move it by 36.
            w->mCursor->mY += w->mStep;
        },
        &writer);
}

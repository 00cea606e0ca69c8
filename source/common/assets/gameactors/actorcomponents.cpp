// The goal blocks' construction, reset, dispatch, exit, prop forgetting and goal read-out.
#include "source/common/assets/gameactors/actorcomponents.h"

#include "library/renderlib/common/debugrender.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/config.h"

namespace {

// The goals with an exit step. The dead goal's ends the downed state and gives back the living
// collision filter when a partner's revival (or a respawn) asks for another goal.
constexpr int32_t GOALS_WITH_EXIT[] = {GOAL_THROW, GOAL_DEAD, GOAL_SCRIPT, GOAL_REMOTE_ANIM, GOAL_ZOMBIEGRAPPLE};

// The goals that forget a prop that goes, in this order; the vehicle goal's answer is the block's.
constexpr int32_t FORGET_ORDER[] = {GOAL_SCRIPT, GOAL_PICKUP, GOAL_PUTDOWN, GOAL_VEHICLE};

}  // namespace

#define GM_GOAL_OBJECT_INIT(kind, goalClass, id, reset, accessor) , m##kind##Goal(actor)
#define GM_GOAL_OBJECT_BY_ID(kind, goalClass, id, reset, accessor) mGoalsById[id] = &m##kind##Goal;
// Through the id lookup, which a test block may answer with its own objects.
#define GM_GOAL_OBJECT_RESET(kind, goalClass, id, reset, accessor) \
    if (cGoal* object = (reset) ? GetGoal(id) : nullptr) object->Reset();

cPlayerComponents::cPlayerComponents(cHumanActor* actor)
    : cActorComponents(actor) GM_PLAYER_GOAL_OBJECTS(GM_GOAL_OBJECT_INIT) {
    GM_PLAYER_GOAL_OBJECTS(GM_GOAL_OBJECT_BY_ID)
    cPlayerComponents::ResetGoals();
}

void cPlayerComponents::ResetGoals() {
    GM_PLAYER_GOAL_OBJECTS(GM_GOAL_OBJECT_RESET)
    mRequestedGoal = mCurrentGoal = mRequestedUpperBodyGoal = mCurrentUpperBodyGoal = GOAL_NONE;
}

cNPCComponents::cNPCComponents(cHumanActor* actor) : cActorComponents(actor) GM_NPC_GOAL_OBJECTS(GM_GOAL_OBJECT_INIT) {
    GM_NPC_GOAL_OBJECTS(GM_GOAL_OBJECT_BY_ID)
    cNPCComponents::ResetGoals();
}

void cNPCComponents::ResetGoals() {
    GM_NPC_GOAL_OBJECTS(GM_GOAL_OBJECT_RESET)
    mRequestedGoal = mCurrentGoal = mRequestedUpperBodyGoal = mCurrentUpperBodyGoal = GOAL_NONE;
}

#undef GM_GOAL_OBJECT_RESET
#undef GM_GOAL_OBJECT_BY_ID
#undef GM_GOAL_OBJECT_INIT

cActorComponents* GetActorComponents(cGameActor* actor) {
    auto* human = dynamic_cast<cHumanActor*>(actor);
    return human != nullptr ? human->GetComponents() : nullptr;
}

const char* GetGoalDebugName(int32_t goal) {
    const char* name = GetActorGoalName(goal);
    return name[0] != '\0' ? name : "?";
}

cGoal* cActorComponents::GetGoal(int32_t goal) const {
    return goal >= 0 && goal < NUM_ACTOR_GOALS ? mGoalsById[goal] : nullptr;
}

void cActorComponents::ExitCurrentGoal() {
    for (int32_t goal : GOALS_WITH_EXIT) {
        if (mCurrentGoal != goal) continue;
        if (cGoal* object = GetGoal(goal)) object->Exit();
        return;
    }
}

bool cActorComponents::Dispatch(int32_t lastGoal) {
    const bool changed = mRequestedGoal != mCurrentGoal;
    if (changed) ExitCurrentGoal();
    // The upper-body ids run only on their own channel.
    const bool dispatched = mRequestedGoal >= 1 && mRequestedGoal <= lastGoal && !IsUpperBodyGoal(mRequestedGoal);
    if (cGoal* primary = dispatched ? GetGoal(mRequestedGoal) : nullptr) {
        if (changed) primary->Enter();
        primary->Update();
    }

    const bool upperChanged = mRequestedUpperBodyGoal != mCurrentUpperBodyGoal;
    bool answer = upperChanged;
    const int32_t upperGoal = mRequestedUpperBodyGoal == GOAL_NONE ? GOAL_CLEARUPPERBODY : mRequestedUpperBodyGoal;
    if (cGoal* upper = IsUpperBodyGoal(upperGoal) ? GetGoal(upperGoal) : nullptr) {
        if (upperChanged) upper->Enter();
        answer = upper->Update();
    }

    mCurrentGoal = mRequestedGoal;
    mCurrentUpperBodyGoal = mRequestedUpperBodyGoal;
    return answer;
}

bool cActorComponents::OnPropDestroyed(const void* prop) {
    bool answer = false;
    for (int32_t goal : FORGET_ORDER) {
        cGoal* object = GetGoal(goal);
        const bool forgot = object != nullptr && object->ForgetObject(prop);
        if (goal == GOAL_VEHICLE) answer = forgot;
    }
    return answer;
}

void cActorComponents::DrawGoalDebug(float x, float& y, float lineStep) const {
    if (gConfig.player_render_goal_info == 0) return;
    static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    cDebugRender::DrawScreenText(x - 0.05f, y, kWhite, 1.0f, "Current Goal :");
    y += lineStep;
    cDebugRender::DrawScreenText(x - 0.05f, y, kWhite, 1.0f, GetGoalDebugName(mRequestedGoal));
    y += 2.0f * lineStep;
}

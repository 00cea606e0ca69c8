// The goal block's per-frame switching, its reset order, the animation goal's send test and the gift
// table.
#include "source/common/assets/gameactors/actorgoals.h"

#include <cmath>
#include <cstring>

#include "library/renderlib/common/debugrender.h"

namespace {

constexpr const char* GOAL_NAMES[] = {
#define GM_ACTOR_GOAL_NAME(enumerator, name) name,
    GM_ACTOR_GOALS(GM_ACTOR_GOAL_NAME)
#undef GM_ACTOR_GOAL_NAME
};
static_assert(sizeof(GOAL_NAMES) / sizeof(GOAL_NAMES[0]) == NUM_ACTOR_GOALS);

// The goals with an end step.
constexpr int32_t GOALS_WITH_END[] = {GOAL_THROW, GOAL_SCRIPT, GOAL_REMOTE_ANIM, GOAL_ZOMBIEGRAPPLE};

// The order the block resets its components in; -1 stands for the unselected component. Goals 32,
// 36 to 38, 41 and 43 to 48 are not reset.
constexpr int32_t UNSELECTED = -1;
constexpr int32_t RESET_ORDER[] = {
    GOAL_IDLE,           GOAL_DEAD,         GOAL_RUN,      GOAL_JUMP,     GOAL_PICKUP, GOAL_PUTDOWN,
    GOAL_FALL,           GOAL_HITREACTION,  GOAL_ATTACK,   GOAL_VEHICLE,  UNSELECTED,  GOAL_LADDER,
    GOAL_LEDGE,          GOAL_THROW,        GOAL_SHOOT,    GOAL_DODGE,    GOAL_SCRIPT, GOAL_VEHICLE_ATTACK,
    GOAL_REMOTE_ANIM,    GOAL_PIVOT,        GOAL_RIDEABLE, GOAL_ROLLABLE, GOAL_CANNON, GOAL_ZOMBIEGRAPPLE,
    GOAL_HOLDZOMBIE,     GOAL_BOSSMINIGAME, GOAL_UB_SHOOT, GOAL_CONSUME,  GOAL_VOMIT,  GOAL_UB_IDLE,
    GOAL_CLEARUPPERBODY, GOAL_SPIN,
};

constexpr int32_t FORGET_ORDER[] = {GOAL_SCRIPT, GOAL_PICKUP, GOAL_PUTDOWN, GOAL_VEHICLE};


// The heading as a share of a turn, its whole turns dropped.
float TurnFraction(float heading) {
    const float turns = heading / TWO_PI;
    return turns - std::trunc(turns);
}

float DistanceSquared(const COORD3& a, const COORD3& b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

}  // namespace

const char* GetActorGoalName(int32_t goal) { return goal >= 0 && goal < NUM_ACTOR_GOALS ? GOAL_NAMES[goal] : ""; }

bool cActorComponents::HasLowerBodyComponent(int32_t goal) {
    return (goal >= 1 && goal <= 3) || (goal >= 5 && goal <= 8) || goal == 10 || goal == 11 ||
           (goal >= 13 && goal <= 19) || (goal >= 22 && goal <= 30) || (goal >= 36 && goal <= 39) || goal == 41 ||
           (goal >= 43 && goal <= 50);
}

bool cActorComponents::HasUpperBodyComponent(int32_t goal) {
    return goal == GOAL_NONE || goal == GOAL_UB_SHOOT || goal == GOAL_UB_ATTACK || goal == GOAL_CLEARUPPERBODY ||
           goal == GOAL_UB_IDLE;
}

cGoal* cActorComponents::GetGoalComponent(int32_t goal) {
    if (goal == GOAL_NONE) goal = GOAL_CLEARUPPERBODY;
    if (!HasLowerBodyComponent(goal) && !HasUpperBodyComponent(goal)) return nullptr;
    return &mComponents[goal];
}

void cActorComponents::EndLowerBodyGoal() {
    for (int32_t goal : GOALS_WITH_END) {
        if (mCurrentGoal != goal) continue;
        if (cGoal* component = GetGoalComponent(goal)) component->Exit();
        return;
    }
}

bool cActorComponents::UpdateGoals() {
    const bool lowerChanged = mRequestedGoal != mCurrentGoal;
    if (lowerChanged) EndLowerBodyGoal();
    if (HasLowerBodyComponent(mRequestedGoal)) {
        if (cGoal* component = GetGoalComponent(mRequestedGoal)) {
            if (lowerChanged) component->Enter();
            component->Update();
        }
    }

    const bool upperChanged = mRequestedUpperGoal != mCurrentUpperGoal;
    bool answer = upperChanged;
    cGoal* upper = HasUpperBodyComponent(mRequestedUpperGoal) ? GetGoalComponent(mRequestedUpperGoal) : nullptr;
    if (upper != nullptr) {
        if (upperChanged) upper->Enter();
        answer = upper->Update();
    }

    mCurrentGoal = mRequestedGoal;
    mCurrentUpperGoal = mRequestedUpperGoal;
    return answer;
}

void cActorComponents::Reset() {
    for (int32_t goal : RESET_ORDER) {
        cGoal* component = goal == UNSELECTED ? GetUnselectedComponent() : GetGoalComponent(goal);
        if (component != nullptr) component->Reset();
    }
    mRequestedGoal = mCurrentGoal = mRequestedUpperGoal = mCurrentUpperGoal = GOAL_NONE;
}

bool cActorComponents::OnPropDestroyed(const void* prop) {
    bool answer = false;
    for (int32_t goal : FORGET_ORDER) {
        cGoal* component = GetGoalComponent(goal);
        const bool forgot = component != nullptr && component->ForgetObject(prop);
        if (goal == GOAL_VEHICLE) answer = forgot;
    }
    return answer;
}

bool tAnimGoalRecord::NeedsSend(const tAnimGoalRecord& last) const {
    if (((mGoalWord ^ last.mGoalWord) & GOAL_WORD_MASK) != 0 || mGoalWordAfter != last.mGoalWordAfter) return true;
    if (((mSecondGoalWord ^ last.mSecondGoalWord) & GOAL_WORD_MASK) != 0 ||
        mSecondGoalWordAfter != last.mSecondGoalWordAfter)
        return true;
    if (DistanceSquared(mPosition, last.mPosition) >= SEND_DISTANCE_SQUARED) return true;
    float turn = TurnFraction(last.mHeading) - TurnFraction(mHeading);
    if (turn > 0.5f) turn -= 1.0f;
    if (turn < -0.5f) turn += 1.0f;
    if (std::fabs(turn * TWO_PI) >= SEND_HEADING) return true;
    return DistanceSquared(mVelocity, last.mVelocity) >= SEND_VELOCITY_SQUARED;
}

void tAnimGoalSync::Reset() {
    mFlags &= ~RESET_MASK;
    mSendTimer = 0.0f;
    mSendRate = 0.0f;
    for (tAnimGoalRecord& record : mRecords) record.Reset();
}

const char* const gGiftItemNames[NUM_GIFT_ITEMS] = {
    "BeachBall",          "GiantStuffedRabbit", "GiantStuffedBear",
    "GiantStuffedDonkey", "GiantStuffedBull",   "GiantStuffedElephant",
    "FunnyPainting",      "WaterGun",           "Dolly",
    "BagofMarbles",       "PonyOnStick",        "TunDra",
};

int32_t FindGiftItem(const char* name) {
    if (name == nullptr) return -1;
    for (int32_t i = 0; i < NUM_GIFT_ITEMS; ++i)
        if (std::strcmp(gGiftItemNames[i], name) == 0) return i;
    return -1;
}

bool IsNewGift(const char* name, const uint8_t (&given)[NUM_GIFT_ITEMS]) {
    const int32_t gift = FindGiftItem(name);
    return gift < 0 || given[gift] != 1;
}

void cActorComponents::DrawDebugGoal(float x, float& y, float lineStep) const {
    if (!sShowDebugGoals) return;
    static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    cDebugRender::DrawScreenText(x - 0.05f, y, kWhite, 1.0f, "Current Goal :");
    y += lineStep;
    const char* name = GetActorGoalName(mRequestedGoal);
    cDebugRender::DrawScreenText(x - 0.05f, y, kWhite, 1.0f, name != nullptr ? name : "");
    y += 2.0f * lineStep;
}

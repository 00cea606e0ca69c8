// The goal names, the animation goal's send test and the gift table.
#include "source/common/assets/gameactors/actorgoals.h"

#include <cmath>
#include <cstring>

namespace {

constexpr const char* GOAL_NAMES[] = {
#define GM_ACTOR_GOAL_NAME(enumerator, name) name,
    GM_ACTOR_GOALS(GM_ACTOR_GOAL_NAME)
#undef GM_ACTOR_GOAL_NAME
};
static_assert(sizeof(GOAL_NAMES) / sizeof(GOAL_NAMES[0]) == NUM_ACTOR_GOALS);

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

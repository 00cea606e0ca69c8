// The time manager's clock queries.
#include "source/common/ai/timemanager/timemanager.h"

#include "source/common/assets/level.h"
#include "source/common/assets/levelnames.h"

namespace {
constexpr int32_t SECONDS_PER_DAY = 86400;
constexpr int32_t FIRST_DAY_HOUR = 7;
constexpr int32_t LAST_DAY_HOUR = 18;
}  // namespace

void cTimeManager::AdvanceTime(int32_t days, int32_t hours, int32_t minutes, int32_t seconds) {
    int64_t total = ((int64_t{mDays} * 24 + mHours) * 60 + mMinutes) * 60 + mSeconds;
    total += ((int64_t{days} * 24 + hours) * 60 + minutes) * 60 + seconds;
    if (total < 0) total = 0;
    mSeconds = static_cast<int32_t>(total % 60);
    mMinutes = static_cast<int32_t>(total / 60 % 60);
    mHours = static_cast<int32_t>(total / 3600 % 24);
    const int64_t allDays = total / SECONDS_PER_DAY;
    mDays = allDays > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(allDays);
}

int32_t cTimeManager::GetTimeOfDay() const {
    if (sDebugHour >= 0) return sDebugHour * 3600;
    const int64_t seconds = int64_t{mHours} * 3600 + int64_t{mMinutes} * 60 + mSeconds;
    return static_cast<int32_t>(((seconds % SECONDS_PER_DAY) + SECONDS_PER_DAY) % SECONDS_PER_DAY);
}

bool cTimeManager::IsNightTime() const {
    const cLevel* level = cLevel::Instance();
    if (level != nullptr && level->GetLevelId() == LEVEL_ARENA_MINIGAMES) return false;
    const int32_t hour = sDebugHour >= 0 ? sDebugHour : mHours;
    return hour < FIRST_DAY_HOUR || hour > LAST_DAY_HOUR;
}

// The time manager: the game clock in days, hours, minutes and seconds, and whether it is night.
#pragma once

#include <cstdint>

#include "source/common/ai/placeholdermanager.h"

class cTimeManager : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;

    void SetClock(int32_t days, int32_t hours, int32_t minutes, int32_t seconds) {
        mDays = days;
        mHours = hours;
        mMinutes = minutes;
        mSeconds = seconds;
    }

    // The clock's seconds since midnight.
    int32_t GetTimeOfDay() const;
    // Night is an hour before 7 or after 18, outside the level whose arena hosts the minigames.
    bool IsNightTime() const;

    int32_t mDays = 0;
    int32_t mHours = 0;
    int32_t mMinutes = 0;
    int32_t mSeconds = 0;
};

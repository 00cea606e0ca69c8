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

    // Moves the clock on by the span, carrying seconds into minutes, minutes into hours and hours into
    // days; the clock never goes back past day 0, hour 0.
    void AdvanceTime(int32_t days, int32_t hours, int32_t minutes, int32_t seconds);

    // The clock's seconds since midnight; with a debug hour, that hour on the hour, whatever the clock.
    int32_t GetTimeOfDay() const;
    // Night is an hour before 7 or after 18 (the debug hour where one is set), outside the level whose
    // arena hosts the minigames.
    bool IsNightTime() const;

    // The debug hour (0 to 23) fixes the time of day program-wide; -1 (or any other value) lets the
    // clock be read again.
    static void SetDebugHour(int32_t hour) { sDebugHour = hour >= 0 && hour < 24 ? hour : -1; }
    static int32_t GetDebugHour() { return sDebugHour; }

    int32_t mDays = 0;
    int32_t mHours = 0;
    int32_t mMinutes = 0;
    int32_t mSeconds = 0;
    // The clock's stop flag: a player's death outside online co-op stops it; the story clock's own
    // running (missions and the story clock) reads it.
    bool mStopped = false;
    // The story clock's pause, which a mission's start and stop clear.
    bool mPaused = false;

private:
    static inline int32_t sDebugHour = -1;
};

// The time manager: the story clock in days, hours, minutes and seconds, running at the program-wide
// time scale while gameplay runs, synchronised from the host, saved with the game, and the story's
// endings it chooses at its two ending points and starts on every machine.
#pragma once

#include <cstdint>

#include "source/common/ai/placeholdermanager.h"

class cMissionManager;

// What the MissionTrigger ending event carries: the ending's type, whether it plays as a level (and
// which), else the cinematic that plays it.
struct tClockEnding {
    static constexpr int32_t NAME_LENGTH = 64;
    int32_t mEndingType = 0;
    bool mPlayAsLevel = false;
    int32_t mLevel = 0;
    char mCinematicName[NAME_LENGTH] = {};
};

class cTimeManager : public cPlaceholderManager {
public:
    static constexpr int32_t DEFAULT_TIME_SCALE = 12;
    static constexpr float SYNC_INTERVAL_SECONDS = 300.0f;
    static constexpr int32_t SECONDS_PER_DAY = 86400;
    // The story ends at hour 103 (day 4, 07:00), the prologue's at 19:00 of day 0.
    static constexpr int32_t STORY_END_SECONDS = 370800;
    static constexpr int32_t PROLOGUE_STORY_END_SECONDS = 68400;
    static constexpr int32_t PROLOGUE_DEADLINE_HOUR = 19;
    static constexpr int32_t EARLY_DEADLINE_HOUR = 81;
    static constexpr int32_t LATE_DEADLINE_HOUR = 103;
    static constexpr int32_t CALENDAR_FIRST_DAY = 25;
    static constexpr int32_t PROLOGUE_CALENDAR_FIRST_DAY = 12;
    static constexpr int32_t NUM_ENDING_TYPES = 6;
    // The stream flags: what is read is applied only with APPLY; TIME_ONLY takes the four time fields
    // alone (the sync event's 16 bytes, and a joining player's section).
    static constexpr uint32_t SERIALISE_APPLY = 0x40000;
    static constexpr uint32_t SERIALISE_TIME_ONLY = 0x100000;
    static constexpr int32_t TIME_RECORD_BYTES = 16;
    // The whole clock record: the time, five flag bytes and the ending type.
    static constexpr int32_t CLOCK_RECORD_BYTES = TIME_RECORD_BYTES + 5 + 4;
    // The five key missions of the mission manager, in its order.
    enum eKeyMission : int32_t { KEY_OVERTIME, KEY_THE_FACTS, KEY_QUELLIX5, KEY_QUELLIX4_GIVE, KEY_CASE6_1 };

    explicit cTimeManager(cScene* scene) : cPlaceholderManager(scene) { Reset(); }

    // ---- Setting the clock ----
    // Zeroes the four fields, then adds the span.
    void SetClock(int32_t days, int32_t hours, int32_t minutes, int32_t seconds);
    void SetTime(int32_t secondsSinceDayZero) { SetClock(0, 0, 0, secondsSinceDayZero); }
    void AddHours(int32_t hours) { AdvanceTime(0, hours, 0, 0); }
    // 07:00:00 of this day when the hour is 8 or less, else of the next day.
    void SkipToMorning();
    // Moves the clock on by the span, carrying seconds into minutes, minutes into hours and hours into
    // days by division; a negative span (logged) never takes the clock back past day 0, 00:00:00.
    void AdvanceTime(int32_t days, int32_t hours, int32_t minutes, int32_t seconds);

    // ---- Reading the clock ----
    int32_t GetWholeSeconds() const;
    float GetTotalSeconds() const;
    int32_t GetHour12() const;
    bool IsAM() const { return mHours < 12 || mHours > 23; }
    // The clock's seconds since midnight; with a debug hour, that hour on the hour, whatever the clock.
    int32_t GetTimeOfDay() const;
    // Night is an hour before 7 or after 18 (the debug hour where one is set), outside the level whose
    // arena hosts the minigames.
    bool IsNightTime() const;
    int32_t GetCalendarDay() const;
    int32_t GetSecondsUntilStoryEnd() const;
    int32_t GetMinutesOfRemainingHour() const { return GetSecondsUntilStoryEnd() % 3600 / 60; }
    int32_t GetSecondsUntilDeadlineHour(bool earlyMark) const;

    // The debug hour (0 to 23) fixes the time of day program-wide; -1 (or any other value) lets the
    // clock be read again.
    static void SetDebugHour(int32_t hour) { sDebugHour = hour >= 0 && hour < 24 ? hour : -1; }
    static int32_t GetDebugHour() { return sDebugHour; }

    // ---- The program-wide switches ----
    // Game seconds one real second adds (the casino's poker table slows and stops it).
    static void SetTimeScale(int32_t scale) { sTimeScale = scale < 0 ? 0 : scale; }
    static int32_t GetTimeScale() { return sTimeScale; }
    // The two story halts: one a mission sets, one the test interpreter sets; either stops the
    // ending check.
    static void SetMissionStoryHalt(bool halt) { sMissionStoryHalt = halt; }
    static void SetTestStoryHalt(bool halt) { sTestStoryHalt = halt; }
    static bool IsStoryHalted() { return sMissionStoryHalt || sTestStoryHalt; }
    // The debug text shows with the setting "enable_debug_text" or while the harness switches it on.
    static void SetDebugText(bool on) { sDebugText = on; }
    static bool IsDebugTextOn();

    // ---- The manager ----
    // New-game state: day 0, 00:00:00, the time scale back to 12, no ending.
    void Reset();
    void Init() override {
        mEndingAsLevel = false;
        mEndingType = 0;
        mEndingCinematicPlayed = false;
    }
    // Only while the gameplay flow runs and the game-show flow does not: the frame's advance.
    void Update(float frameTime) override;
    // The real time taken in (not while paused or frozen); with a whole second gathered the host's
    // synchronisation when due, the count at the time scale and the ending check.
    void AdvanceFrame(float frameTime);
    void CheckStoryEndings();
    // Starts the ending on this machine (every machine runs it from the ending event).
    void EndGame(const tClockEnding& ending);
    // An ending played as a level plays its cinematic once that level is ready.
    void OnLevelReady() override;
    void DebugText(int32_t viewKind, tDebugTextCursor* cursor, float step) override;
    // Days, hours, minutes, seconds, then forward, paused, game over, final phase, ending as level and
    // the ending type; TIME_ONLY the first four. A read record is checked whole: out of range, it
    // applies nothing and fails.
    bool Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) override;
    // The sync event's 16 bytes into the clock; false (nothing applied, logged) when they are out of
    // range.
    bool ApplyTimeRecord(const uint8_t* bytes, int32_t size);
    // The ending record's checks: type 0..5, level 0..82, a name terminated within its 64 characters.
    static bool IsValidEnding(const tClockEnding& ending);
    // The telemetry letter of an ending type: 'E' for 0 down to '@' for 5.
    static char GetEndingLetter(int32_t endingType) { return static_cast<char>(69 - endingType); }
    // The text the debug display shows last, for the harness.
    const char* GetDebugLine() const { return mDebugLine; }
    void FormatDebugLine(char* out, int32_t size) const;
    float GetSecondFraction() const { return mSecondFraction; }
    float GetSyncTimer() const { return mSyncTimer; }
    int32_t GetSyncsSent() const { return mSyncsSent; }

    int32_t mDays = 0;
    int32_t mHours = 0;
    int32_t mMinutes = 0;
    int32_t mSeconds = 0;
    // The clock freeze: a player's death outside online co-op and the automated player's co-op modes
    // set it; the clock then stands still, real time not accumulated.
    bool mStopped = false;
    // The story clock's pause, which a mission's start and stop clear.
    bool mPaused = false;
    bool mForward = true;
    bool mGameOver = false;
    bool mFinalPhase = false;
    bool mEndingAsLevel = false;
    // The ending level's cinematic has played: a level ready later (a restart, a joining player)
    // does not play it again. Not saved: a loaded game over plays it once more.
    bool mEndingCinematicPlayed = false;
    int32_t mEndingType = 0;
    bool mOvertimeFailed = false;

private:
    void SendSync();
    void SendEnding(const tClockEnding& ending);
    void PlayEndingCinematic(const char* name, int32_t routingMode);
    cMissionManager* Missions() const;

    float mSecondFraction = 0.0f;
    float mSyncTimer = 0.0f;
    int32_t mSyncsSent = 0;
    int32_t mLoggedMinute = -1;
    char mDebugLine[48] = {};

    static inline int32_t sDebugHour = -1;
    static inline int32_t sTimeScale = DEFAULT_TIME_SCALE;
    static inline bool sMissionStoryHalt = false;
    static inline bool sTestStoryHalt = false;
    static inline bool sDebugText = false;
};

// The story clock: its advance, derived values, synchronisation, save record and story endings.
#include "source/common/ai/timemanager/timemanager.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/renderlib/common/debugrender.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/level.h"
#include "source/common/assets/levelnames.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"
#include "source/common/core/telemetrymanager.h"
#include "source/common/fe/feservices.h"
#include "source/common/flow/flow.h"
#include "source/common/flow/gamestatemanager.h"
#include "source/common/online/onlinesession.h"

namespace {

// The day runs from 7 to 18 inclusive: 18:59 still counts as day, while 19:00 and 06:59 count as
// night.
constexpr int32_t FIRST_DAY_HOUR = 7;
constexpr int32_t LAST_DAY_HOUR = 18;
constexpr int32_t MORNING_HOUR = 7;
// Up to 08:59 a skip stays on the same day, so 08:30 goes back to 07:00; from 09:00 on it lands on
// the next day's 07:00.
constexpr int32_t LAST_SKIP_SAME_DAY_HOUR = 8;
constexpr int32_t MAX_INT = 0x7FFFFFFF;
constexpr const char* ENDING_MISSION = "Start";
static_assert(LEVEL_SAFEHOUSE == 40 && LEVEL_PROLOGUE_SAFEHOUSE == 18, "the safe-house levels");
static_assert(LEVEL_KCOT_BATTLE == 44 && LEVEL_GLIMMER_EXTERIOR == 29, "the ending levels");
// SendSync hands over exactly this many bytes and ApplyTimeRecord refuses any other size, so the
// two constants must change together.
static_assert(cTimeManager::TIME_RECORD_BYTES == cMissionTriggerBroadcastEvent::SYNC_TIME_BYTES,
              "the sync event carries the time record");

// The fields of the clock's record, read or written in one order; a failing step stops the rest.
class cClockRecordIO {
public:
    // The cursor is held by reference, so each field moves the caller's position on. A failure
    // sticks: later calls leave the stream alone, and the caller needs to ask Ok() only once,
    // after the last field.
    cClockRecordIO(cSerializeStream& stream, uint32_t& cursor) : mStream(stream), mCursor(cursor) {}
    void Int(int32_t& value) {
        uint32_t word = static_cast<uint32_t>(value);
        if (mOk) mOk = SerializeWord(mStream, mCursor, word);
        value = static_cast<int32_t>(word);
    }
    void Byte(uint8_t& value) {
        if (mOk) mOk = mStream.SerializeBlock(mCursor, &value, 1, 0);
    }
    bool Ok() const { return mOk; }

private:
    cSerializeStream& mStream;
    uint32_t& mCursor;
    bool mOk = true;
};

// A staging copy between the stream and the manager. A record being read lands here first and is
// checked as a whole, so a bad one never leaves the clock half changed. The array order is the
// stored order: changing it changes the save format.
struct tClockRecord {
    int32_t mTime[4] = {};   // days, hour, minute, second
    uint8_t mFlags[5] = {};  // forward, paused, game over, final phase, ending as level
    int32_t mEndingType = 0;
};

// Returns null for a good record, otherwise a phrase that completes the log line "The clock record
// has ...". The day has no upper limit here because the readers of the clock saturate.
const char* CheckClockRecord(const tClockRecord& record, bool timeOnly) {
    if (record.mTime[0] < 0) return "a negative day";
    if (record.mTime[1] < 0 || record.mTime[1] > 23) return "an hour outside 0..23";
    if (record.mTime[2] < 0 || record.mTime[2] > 59) return "a minute outside 0..59";
    if (record.mTime[3] < 0 || record.mTime[3] > 59) return "a second outside 0..59";
    // The switches and the ending type are not part of a time-only record and still hold their
    // defaults, so there is nothing more to check.
    if (timeOnly) return nullptr;
    for (uint8_t flag : record.mFlags)
        if (flag > 1) return "a switch that is neither 0 nor 1";
    if (record.mEndingType < 0 || record.mEndingType >= cTimeManager::NUM_ENDING_TYPES)
        return "an ending type outside 0..5";
    return nullptr;
}

}  // namespace

// ---- Setting the clock ----

void cTimeManager::SetClock(int32_t days, int32_t hours, int32_t minutes, int32_t seconds) {
    // Starting from zero lets AdvanceTime carry fields that are too large: 0 days, 25 hours and 61
    // minutes becomes day 1, 02:01:00. The fraction of a second already gathered is kept.
    mDays = mHours = mMinutes = mSeconds = 0;
    AdvanceTime(days, hours, minutes, seconds);
}

void cTimeManager::AdvanceTime(int32_t days, int32_t hours, int32_t minutes, int32_t seconds) {
    // A negative span is logged but still applied; the clamp below keeps the result from going
    // under day 0, 00:00:00.
    if (days < 0 || hours < 0 || minutes < 0 || seconds < 0)
        dbLog("[CLOCK] A negative span (%d, %d, %d, %d): the clock stops at day 0\n", days, hours, minutes, seconds);
    // The sum is made in 64 bits because 32 bits overflow after about 24855 days, while the day
    // count itself may go up to MAX_INT.
    int64_t total = ((int64_t{mDays} * 24 + mHours) * 60 + mMinutes) * 60 + mSeconds;
    total += ((int64_t{days} * 24 + hours) * 60 + minutes) * 60 + seconds;
    if (total < 0) total = 0;
    // The total is split back into fields that are in range: 93784 seconds gives 4 seconds, 3
    // minutes, 26 % 24 = 2 hours and 1 day.
    mSeconds = static_cast<int32_t>(total % 60);
    mMinutes = static_cast<int32_t>(total / 60 % 60);
    mHours = static_cast<int32_t>(total / 3600 % 24);
    // Past the largest day the day count stays put, while the time of day still follows the total.
    const int64_t allDays = total / SECONDS_PER_DAY;
    mDays = allDays > MAX_INT ? MAX_INT : static_cast<int32_t>(allDays);
}

void cTimeManager::SkipToMorning() {
    const int32_t day = mHours <= LAST_SKIP_SAME_DAY_HOUR ? mDays : mDays + (mDays < MAX_INT ? 1 : 0);
    SetClock(day, MORNING_HOUR, 0, 0);
}

// ---- Reading the clock ----

int32_t cTimeManager::GetWholeSeconds() const {
    // Summed in 64 bits and then capped, so a very late clock reads as MAX_INT instead of wrapping
    // to a negative time that would look early to the deadline tests.
    const int64_t seconds =
        int64_t{mSeconds} + 60 * int64_t{mMinutes} + 3600 * int64_t{mHours} + int64_t{SECONDS_PER_DAY} * mDays;
    return seconds > MAX_INT ? MAX_INT : static_cast<int32_t>(seconds);
}

float cTimeManager::GetTotalSeconds() const {
    // The fraction counts real seconds, so it is scaled to game time before it is added: at a
    // scale of 60, half a real second adds 30 game seconds.
    return static_cast<float>(GetWholeSeconds()) + static_cast<float>(sTimeScale) * mSecondFraction;
}

int32_t cTimeManager::GetHour12() const {
    // Midnight reads as 12 and noon stays 12; 13 becomes 1 and 23 becomes 11.
    if (mHours == 0) return 12;
    return mHours > 12 ? mHours - 12 : mHours;
}

int32_t cTimeManager::GetTimeOfDay() const {
    // A debug hour of 0 or more replaces the time of day with that full hour. The clock itself
    // runs on unchanged.
    if (sDebugHour >= 0) return sDebugHour * 3600;
    const int64_t seconds = int64_t{mHours} * 3600 + int64_t{mMinutes} * 60 + mSeconds;
    // The remainder in C++ keeps the sign of its left side; adding a day and taking it again
    // brings a negative value into the day, so -3600 would become 82800.
    return static_cast<int32_t>(((seconds % SECONDS_PER_DAY) + SECONDS_PER_DAY) % SECONDS_PER_DAY);
}

bool cTimeManager::IsNightTime() const {
    const cLevel* level = cLevel::Instance();
    // The minigame arena is never at night, whatever the clock or the debug hour says.
    if (level != nullptr && level->GetLevelId() == LEVEL_ARENA_MINIGAMES) return false;
    const int32_t hour = sDebugHour >= 0 ? sDebugHour : mHours;
    return hour < FIRST_DAY_HOUR || hour > LAST_DAY_HOUR;
}

int32_t cTimeManager::GetCalendarDay() const {
    const int32_t first = gConfig.enable_prolog_experience ? PROLOGUE_CALENDAR_FIRST_DAY : CALENDAR_FIRST_DAY;
    // The limit is tested by subtraction, since adding first could overflow before the test.
    return mDays > MAX_INT - first ? MAX_INT : mDays + first;
}

int32_t cTimeManager::GetSecondsUntilStoryEnd() const {
    const int32_t end = gConfig.enable_prolog_experience ? PROLOGUE_STORY_END_SECONDS : STORY_END_SECONDS;
    const int32_t now = GetWholeSeconds();
    return now >= end ? 0 : end - now;
}

int32_t cTimeManager::GetSecondsUntilDeadlineHour(bool earlyMark) const {
    // The mark counts hours from day 0, midnight, not the hour of the day: a mark of 72 leaves
    // 7200 seconds at day 2, 22:00. In the prologue earlyMark makes no difference.
    const int32_t mark = gConfig.enable_prolog_experience ? PROLOGUE_DEADLINE_HOUR
                         : earlyMark                      ? EARLY_DEADLINE_HOUR
                                                          : LATE_DEADLINE_HOUR;
    const int32_t now = GetWholeSeconds();
    return now >= mark * 3600 ? 0 : mark * 3600 - now;
}

// ---- The manager ----

void cTimeManager::Reset() {
    // The clock returns to day 0, midnight, running forward with no ending chosen. Clearing
    // mFinalPhase also sends CheckStoryEndings back to its first ending point.
    mDays = mHours = mMinutes = mSeconds = 0;
    mSecondFraction = 0.0f;
    mSyncTimer = 0.0f;
    sTimeScale = DEFAULT_TIME_SCALE;
    mForward = true;
    mPaused = false;
    mGameOver = false;
    mFinalPhase = false;
    mOvertimeFailed = false;
    mEndingAsLevel = false;
    mEndingType = 0;
    mEndingCinematicPlayed = false;
}

void cTimeManager::Update(float frameTime) {
    const cFlow* flow = cFlow::Instance();
    // Game time stands still without a flow, outside gameplay and during a gameshow. AdvanceFrame
    // adds the pause and stop tests, so a direct call to it bypasses only the flow conditions.
    if (flow == nullptr || !flow->IsGameplayFlowActive() || flow->IsGameshowFlowActive()) return;
    AdvanceFrame(frameTime);
}

void cTimeManager::AdvanceFrame(float frameTime) {
    // Leaving before the timers grow means that paused time is not saved up, and the clock does
    // not jump when it resumes.
    if (mPaused || mStopped) return;
    // A frame time that is not a plain non-negative number adds nothing.
    const float elapsed = std::isfinite(frameTime) && frameTime > 0.0f ? frameTime : 0.0f;
    mSecondFraction += elapsed;
    mSyncTimer += elapsed;
    // Everything below waits for a whole real second, so the clock, the sync and the ending test
    // run at most once per second gathered, not on every frame.
    if (mSecondFraction < 1.0f) return;
    const double whole = std::floor(static_cast<double>(mSecondFraction));
    // Only the whole seconds are used up. With 2.25 gathered, 2 are spent and 0.25 stays; at a
    // scale of 60 the clock moves by 120 seconds.
    mSecondFraction = static_cast<float>(static_cast<double>(mSecondFraction) - whole);
    // The sync goes out before the clock moves, so it carries the time before this step. The timer
    // restarts even when SendSync found no broadcast manager.
    if (mSyncTimer > SYNC_INTERVAL_SECONDS) {
        SendSync();
        mSyncTimer = 0.0f;
    }
    const double span = whole * sTimeScale;
    // Capped before the cast, because converting a double beyond the range of an int is undefined.
    // The cap also lets the value be negated without overflow.
    const int32_t seconds = span > MAX_INT ? MAX_INT : static_cast<int32_t>(span);
    // The clock only ever counts forward here; with forward cleared it would count back.
    if (mForward)
        AdvanceTime(0, 0, 0, seconds);
    else
        AdvanceTime(0, 0, 0, -seconds);
    // Tested after the advance, so that a deadline passed in this step counts at once.
    CheckStoryEndings();
}

cMissionManager* cTimeManager::Missions() const {
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetMissionManager() : nullptr;
}

void cTimeManager::SendSync() {
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr) return;
    uint8_t record[TIME_RECORD_BYTES] = {};
    cAIMemoryStream writer(record, sizeof(record), false);
    uint32_t cursor = 0;
    // The record holds the four time fields only; the switches and the ending are left out of a
    // sync.
    if (!Serialise(&writer, &cursor, SERIALISE_TIME_ONLY)) return;
    cMissionTriggerBroadcastEvent sync;
    sync.SetSyncTime(record, TIME_RECORD_BYTES);
    sync.mRoutingMode = BROADCAST_HOST_ONLY;
    // Counts the syncs handed to the broadcast manager, not those that arrived.
    ++mSyncsSent;
    broadcasts->Broadcast(sync, __FILE__, __LINE__);
}

bool cTimeManager::ApplyTimeRecord(const uint8_t* bytes, int32_t size) {
    if (bytes == nullptr || size != TIME_RECORD_BYTES) return false;
    uint8_t copy[TIME_RECORD_BYTES];
    // The stream works on a local copy, so the caller's const bytes are never handed to it.
    std::memcpy(copy, bytes, sizeof(copy));
    cAIMemoryStream reader(copy, sizeof(copy), true);
    uint32_t cursor = 0;
    // Without SERIALISE_APPLY the record would only be checked. A value out of range returns false
    // and leaves the clock as it was.
    return Serialise(&reader, &cursor, SERIALISE_TIME_ONLY | SERIALISE_APPLY);
}

// ---- The story endings ----

void cTimeManager::CheckStoryEndings() {
    cMissionManager* missions = Missions();
    cScene* scene = GetScene();
    if (missions == nullptr || scene == nullptr) return;
    // One ending is enough: mGameOver, set in EndGame, stops any further choice. Only the host or
    // an offline game chooses, and the choice then travels as an event from SendEnding.
    if (missions->GetCurrentModule() == 1 || mGameOver || IsStoryHalted() || !IsHostOrOffline()) return;
    cCinematicManager* cinematics = scene->GetCinematicManager();
    // A running cinematic only puts the choice off; the test comes round again with the next whole
    // second.
    if (cinematics != nullptr && cinematics->GetCurrentCinematic() != nullptr) return;
    const cMission* overtime = missions->GetKeyMission(KEY_OVERTIME);
    const cMission* facts = missions->GetKeyMission(KEY_THE_FACTS);
    const cMission* quellix5 = missions->GetKeyMission(KEY_QUELLIX5);
    const cMission* quellix4 = missions->GetKeyMission(KEY_QUELLIX4_GIVE);
    const cMission* case6 = missions->GetKeyMission(KEY_CASE6_1);
    // A mission file without the story's key missions has no story ending to choose.
    if (overtime == nullptr || facts == nullptr || quellix5 == nullptr || quellix4 == nullptr || case6 == nullptr)
        return;
    // Widened to 64 bits so that adding 1 to a deadline near MAX_INT below cannot overflow.
    const int64_t now = GetWholeSeconds();
    tClockEnding ending;
    // mFinalPhase is set in the other branch, so at least one check has to pass through there
    // first. In here the order of the tests is their priority: a finished overtime mission decides
    // before the facts mission is looked at.
    if (now > facts->mScheduledStart && mFinalPhase) {
        // Ending point B: tested every frame until one holds.
        if (overtime->IsSucceeded()) {
            ending.mEndingType = 5;
            SafeStrCopy(ending.mCinematicName, "067_kc_boss_death", tClockEnding::NAME_LENGTH);
        } else if (overtime->IsFailed()) {
            mOvertimeFailed = true;
            ending.mEndingType = 0;
            ending.mPlayAsLevel = true;
            // Endings 0 and 3 of this branch start a level; their cinematic follows in
            // OnLevelReady, which knows the same two types.
            ending.mLevel = LEVEL_KCOT_BATTLE;
        } else if (!facts->IsSucceeded() && int64_t{facts->GetDeadline()} < now) {
            ending.mEndingType = 3;
            ending.mPlayAsLevel = true;
            ending.mLevel = LEVEL_GLIMMER_EXTERIOR;
        } else if (facts->IsSucceeded() && quellix5->IsFailed()) {
            ending.mEndingType = 4;
            SafeStrCopy(ending.mCinematicName, "070_ending_b", tClockEnding::NAME_LENGTH);
        } else {
            return;
        }
    } else {
        // Ending point A.
        if (int64_t{case6->GetDeadline()} + 1 < now && !mFinalPhase) mFinalPhase = true;
        // The story goes on while it is intact and neither mission has failed. The line above may
        // already have opened the final phase: with a case6 deadline of 1000, that happens from
        // second 1002 on, and a later check can then take the first branch.
        if (missions->IsStoryIntact() && !quellix4->IsFailed() && !case6->IsFailed()) return;
        const int32_t level = missions->GetCurrentLevelId();
        // Away from both safe houses the ending is always 1. Inside one, an abandoned story or a
        // failed quellix4 gives 0, and what remains gives 2.
        if (level != LEVEL_SAFEHOUSE && level != LEVEL_PROLOGUE_SAFEHOUSE) {
            ending.mEndingType = 1;
            SafeStrCopy(ending.mCinematicName, "073_ending_e1", tClockEnding::NAME_LENGTH);
        } else if (missions->mStoryAbandoned || quellix4->IsFailed()) {
            // The same type number as the failed overtime mission, but played as a cinematic.
            // mPlayAsLevel tells the two apart, so the type alone does not identify an ending.
            ending.mEndingType = 0;
            SafeStrCopy(ending.mCinematicName, "075_ending_f", tClockEnding::NAME_LENGTH);
        } else {
            ending.mEndingType = 2;
            SafeStrCopy(ending.mCinematicName, "072_ending_d", tClockEnding::NAME_LENGTH);
        }
    }
    // Sending does not end the game here; mGameOver changes only once EndGame runs with the
    // ending.
    SendEnding(ending);
}

void cTimeManager::SendEnding(const tClockEnding& ending) {
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    // Nothing is marked as chosen when this leaves early, so the next check can try again.
    if (broadcasts == nullptr) return;
    cMissionTriggerBroadcastEvent event;
    if (ending.mPlayAsLevel)
        event.SetEndingLevel(ending.mEndingType, ending.mLevel);
    else
        event.SetEndingCinematic(ending.mEndingType, ending.mCinematicName);
    event.mRoutingMode = BROADCAST_NORMAL;
    dbLog("[CLOCK] Ending %d chosen at day %d %02d:%02d:%02d\n", ending.mEndingType, mDays, mHours, mMinutes, mSeconds);
    broadcasts->Broadcast(event, __FILE__, __LINE__);
}

bool cTimeManager::IsValidEnding(const tClockEnding& ending) {
    if (ending.mEndingType < 0 || ending.mEndingType >= NUM_ENDING_TYPES) return false;
    // A level ending is judged by its level number alone, since its cinematic name is not used.
    if (ending.mPlayAsLevel) return ending.mLevel >= 0 && ending.mLevel < LEVEL_COUNT;
    // The name must end within its buffer, because EndGame prints it and passes it on as a C
    // string.
    return std::memchr(ending.mCinematicName, '\0', tClockEnding::NAME_LENGTH) != nullptr;
}

void cTimeManager::PlayEndingCinematic(const char* name, int32_t routingMode) {
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr) return;
    // The scene needs no test of its own: a broadcast manager can only have been found through it.
    cPlayCinematicBroadcastEvent cinematic(scene->GetLocalUserPlayer(), name, false);
    cinematic.mRoutingMode = routingMode;
    broadcasts->Broadcast(cinematic, __FILE__, __LINE__);
}

void cTimeManager::EndGame(const tClockEnding& ending) {
    // Checked before any state changes, so a bad record leaves the running game untouched.
    if (!IsValidEnding(ending)) {
        dbLog("[CLOCK] An ending record out of range (type %d, level %d): ignored\n", ending.mEndingType,
              ending.mLevel);
        return;
    }
    mGameOver = true;
    mEndingType = ending.mEndingType;
    mEndingAsLevel = ending.mPlayAsLevel;
    // Arms OnLevelReady, which plays the cinematic of a level ending once that level is up.
    mEndingCinematicPlayed = false;
    cScene* scene = GetScene();
    dbLog("[CLOCK] Ending %d starts: %s %s\n", ending.mEndingType, ending.mPlayAsLevel ? "level" : "cinematic",
          ending.mPlayAsLevel ? GetLevelName(ending.mLevel) : ending.mCinematicName);
    if (ending.mPlayAsLevel) {
        cFlow* flow = cFlow::Instance();
        GamestateMan* gameState = flow != nullptr ? flow->GetGameStateManager() : nullptr;
        if (gameState != nullptr && scene != nullptr) gameState->StartLevel(scene, ending.mLevel, ENDING_MISSION, 0);
    } else {
        PlayEndingCinematic(ending.mCinematicName, BROADCAST_LOCAL_ONLY);
    }
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (cTelemetryManager* telemetry = ai != nullptr ? ai->GetTelemetryManager() : nullptr) {
        const cGameActor* player = scene->GetPlayer(scene->GetLocalUserPlayer());
        // Without a local player the report is still made, from the origin. The scene is known to
        // exist here, as the telemetry manager was reached through it.
        const COORD3 position = player != nullptr ? player->GetPosition() : COORD3(0.0f, 0.0f, 0.0f);
        const char letter[2] = {GetEndingLetter(ending.mEndingType), '\0'};
        telemetry->ReportPosition("GAMEOVER", position, letter, "", "");
    }
    // Without a network session the quit event goes out as well. The game state flag is cleared
    // even when there is no broadcast manager to send it.
    if (!IsNetworkSessionActive()) {
        cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
        if (broadcasts != nullptr) {
            cQuitOnlineBroadcastEvent quit;
            quit.mLogoutReason = 0;
            quit.mRoutingMode = BROADCAST_NORMAL;
            broadcasts->Broadcast(quit, __FILE__, __LINE__);
        }
        feservices::SetGameStateFlag(false);
    }
}

void cTimeManager::OnLevelReady() {
    if (!mGameOver || !mEndingAsLevel || mEndingCinematicPlayed) return;
    // Only types 0 and 3 have a cinematic after their level; for any other type nothing plays and
    // the played mark stays clear.
    const char* cinematic = mEndingType == 0 ? "063a_ending_a2" : mEndingType == 3 ? "071_ending_c" : nullptr;
    if (cinematic == nullptr) return;
    // Marked before the broadcast, so a further ready call for the level does not play it twice.
    mEndingCinematicPlayed = true;
    PlayEndingCinematic(cinematic, BROADCAST_NORMAL);
}

// ---- Debug text ----

bool cTimeManager::IsDebugTextOn() { return sDebugText || gConfig.enable_debug_text; }

void cTimeManager::FormatDebugLine(char* out, int32_t size) const {
    if (out == nullptr || size <= 0) return;
    // Days are shown from 1: day 0 at 08:05:09 reads "Game Day 1 08:05:09". The largest day is
    // shown as it is, since adding 1 would overflow.
    std::snprintf(out, static_cast<size_t>(size), "Game Day %d %02d:%02d:%02d", mDays < MAX_INT ? mDays + 1 : mDays,
                  mHours, mMinutes, mSeconds);
}

void cTimeManager::DebugText(int32_t, tDebugTextCursor*, float) {
    if (!IsDebugTextOn()) return;
    // Kept in a member so that the drawing and the log below share one line; the log works without
    // a debug renderer too.
    FormatDebugLine(mDebugLine, sizeof(mDebugLine));
    if (cDebugRender* render = GetDebugRender())
        render->DrawText(0.05f, 0.075f, 1.0f, 1.0f, 1.0f, 1.0f, mDebugLine, 0.0f, false, 1.0f);
    // The log shows the clock running once a game minute while its text is up.
    const int32_t minute = GetWholeSeconds() / 60;
    // Compares for a change, not an increase, so a clock that is set back is logged as well.
    if (minute != mLoggedMinute) {
        mLoggedMinute = minute;
        dbLog("[CLOCK] %s\n", mDebugLine);
    }
}

// ---- The save record ----

bool cTimeManager::Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) {
    if (stream == nullptr || cursor == nullptr) return false;
    const bool timeOnly = (flags & SERIALISE_TIME_ONLY) != 0;
    const bool reading = stream->IsReading();
    tClockRecord record;
    if (!reading) {
        // The members are copied out only for writing. When reading, the record keeps its defaults
        // until the stream fills it.
        record.mTime[0] = mDays;
        record.mTime[1] = mHours;
        record.mTime[2] = mMinutes;
        record.mTime[3] = mSeconds;
        // This order must match the indices used when the switches are applied below; a mismatch
        // would swap them in every save.
        const bool flagsNow[5] = {mForward, mPaused, mGameOver, mFinalPhase, mEndingAsLevel};
        for (int32_t i = 0; i < 5; ++i) record.mFlags[i] = flagsNow[i] ? 1 : 0;
        record.mEndingType = mEndingType;
    }
    // The work is done on a copy of the cursor, so a failed or rejected record leaves the caller's
    // position where it was.
    uint32_t at = *cursor;
    cClockRecordIO io(*stream, at);
    for (int32_t& value : record.mTime) io.Int(value);
    // The time comes first in both forms, so a time-only record is simply the beginning of a full
    // one.
    if (!timeOnly) {
        for (uint8_t& flag : record.mFlags) io.Byte(flag);
        io.Int(record.mEndingType);
    }
    if (!io.Ok()) {
        if (reading) dbLog("[CLOCK] The clock record is cut short: nothing applied\n");
        return false;
    }
    if (reading) {
        // The check runs without SERIALISE_APPLY too: such a read validates the record and moves
        // the cursor past it but changes no member.
        if (const char* fault = CheckClockRecord(record, timeOnly)) {
            dbLog("[CLOCK] The clock record has %s: nothing applied\n", fault);
            return false;
        }
        if ((flags & SERIALISE_APPLY) != 0) {
            // Assigned directly, as the ranges are already checked and nothing needs carrying. The
            // fraction of a second keeps its value.
            mDays = record.mTime[0];
            mHours = record.mTime[1];
            mMinutes = record.mTime[2];
            mSeconds = record.mTime[3];
            if (!timeOnly) {
                mForward = record.mFlags[0] != 0;
                mPaused = record.mFlags[1] != 0;
                // A game over read in afresh plays its ending level's cinematic again.
                if (!mGameOver) mEndingCinematicPlayed = false;
                // Has to come after the test above, which needs the old value to tell whether the
                // game was already over.
                mGameOver = record.mFlags[2] != 0;
                mFinalPhase = record.mFlags[3] != 0;
                mEndingAsLevel = record.mFlags[4] != 0;
                mEndingType = record.mEndingType;
            }
        }
    }
    *cursor = at;
    return true;
}

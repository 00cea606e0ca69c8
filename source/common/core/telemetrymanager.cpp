// The telemetry manager's report kinds, its per-frame sampling and its notifications.
#include "source/common/core/telemetrymanager.h"

#include <cstdio>
#include <cstring>

#include "library/systemlib/common/textscan.h"
#include "library/systemlib/common/timer.h"
#include "source/common/core/sceneobject.h"
#include "source/common/core/telemetry.h"

namespace {

// Turns game events and periodic samples into records of named fields and hands them to mPoster,
// which by default passes them to cTelemetry. The constructor copies each kind's page and field
// names into mKinds and appends three common fields. The formatting methods turn numbers and
// positions into text and end in ReportEvent, where PostRecord adds the common values. Update
// drives the timed reports, while notifications report pickups, awards and level changes, and
// collect sampled kills until FlushKills. ReportEvent does not test IsTelemetryEnabled, so its
// callers must. The sample table is shared by the whole program, not owned by a manager.
struct tKindTable {
    const char* mPage;
    // A row with fewer fields leaves the rest null, and BuildKinds skips those. A kind's number is
    // its row index in KINDS, so inserting or moving a row changes what the numbers mean.
    const char* mFields[5];
};

// The kinds' pages and own fields; the common fields follow every kind's own.
const tKindTable KINDS[TELEMETRY_KIND_COUNT] = {
    {"gravemarch/sessionstart.php", {"sku", "gamertag", "changelist", "module"}},
    {"gravemarch/sessionupdate.php", {"bongid", "who", "duration", "autovardo", "soak"}},
    {"gravemarch/zombieskilled.php", {"level", "x", "y", "z", "killer"}},
    {"gravemarch/levels.php", {"level", "duration"}},
    {"gravemarch/asserts.php", {"msg", "file", "line", "number"}},
    {"gravemarch/vardoposition.php", {"level", "loc1", "loc2", "loc3", "loc4"}},
    {"gravemarch/safetyfloor.php", {"level", "who", "x", "y", "z"}},
    {"gravemarch/itempickup.php", {"level", "x", "y", "z", "item"}},
    {"gravemarch/mission.php", {"name", "action"}},
    {"gravemarch/vardostuck.php", {"level", "start", "end"}},
    {"gravemarch/animation.php", {"name", "hits"}},
    {"gravemarch/minigame.php", {"minigame", "score", "numplayers", "playerswithpoints"}},
    {"gravemarch/vardohealthchange.php", {"level", "location", "oldhealth", "newhealth", "reason"}},
    {"gravemarch/vardomoneychange.php", {"level", "location", "oldmoney", "newmoney", "reason"}},
    {"gravemarch/gameevent.php", {"event", "location", "arg1", "arg2", "arg3"}},
    {"gravemarch/gotprestige.php", {"level", "location", "amount", "how"}},
    {"gravemarch/deltaevent.php", {"level", "prestige", "kills", "money", "time"}},
    {"gravemarch/clothing.php", {"article", "duration"}},
    {"gravemarch/coopweapons.php", {"name", "spawned", "attached", "completed"}},
    {"gravemarch/highwatermark.php", {"label", "location", "arg1", "arg2", "arg3"}},
    {"gravemarch/framerate.php", {"level", "location", "times"}},
    {"gravemarch/guidearrowassert.php", {"format", "str1", "str2", "str3"}},
    {"gravemarch/framerate2.php", {"level", "location", "times"}},
};
// PostRecord and ReportPage fill in the values by position, so this order must match theirs: game
// time, session id, changelist.
const char* const COMMON_FIELDS[3] = {"gametime", "sessionid", "changelist"};

void PostToTelemetry(const char* page, int32_t count, const cStringName* names, const cStringName* values) {
    // Both flags are off: the changelist is already one of the common fields, and the session
    // start record has a field of its own for the sku.
    cTelemetry::ReportFields(page, count, names, values, false, false);
}

void SetValue(cStringName& value, const char* text) {
    char cut[TELEMETRY_VALUE_LENGTH + 1];
    // Cuts the text to TELEMETRY_VALUE_LENGTH characters and turns null into an empty value.
    // Passing it through "%s" keeps percent signs in the text from being read as formats.
    std::snprintf(cut, sizeof(cut), "%s", text ? text : "");
    value.Set(cut);
}

void FormatPosition(const COORD3& position, const char* format, char* out, size_t size) {
    // The format must hold exactly three floating-point conversions. With "%2.1f,%2.1f,%2.1f" the
    // position (12.34, 4, -7.5) becomes "12.3,4.0,-7.5".
    std::snprintf(out, size, format, position.x, position.y, position.z);
}

// On these levels Update still advances the level and session times but sends no samples,
// positions, session updates or period records.
bool SkipsSampling(int32_t level) {
    return level == LEVEL_X_GAMEPLAY_ZOO || level == LEVEL_X_METRICS_BOX || level == LEVEL_X_SHADER_ZOO ||
           level == LEVEL_X_SURVIVOR_BOX;
}

// An entry whose name is empty is free; the other members mean something only while the name is
// set.
tTelemetrySample gSamples[NUM_TELEMETRY_SAMPLES];
// What a sample reads for a counter it was not given.
const volatile int32_t gZeroCell = 0;
// The string pool's figures, copied each frame so that the sample can read them as values.
volatile int32_t gStringPoolAllocated = 0;
volatile int32_t gStringPoolInUse = 0;
// A constant kept in a variable, because a sample reads its three figures through pointers.
volatile int32_t gStringPoolCapacity = cStringName::LONG_NAME_POOL_SIZE;
constexpr float STRING_POOL_PERIOD_MINUTES = 10.9f;

}  // namespace

// Registering a name again, in whatever case, frees its old entry and fills the first free one, so
// the counters are replaced and the elapsed time starts over. False means an empty name or no free
// entry.
bool RegisterTelemetrySample(const char* name, float periodMinutes, const volatile int32_t* first,
                             const volatile int32_t* second, const volatile int32_t* third) {
    if (name == nullptr || name[0] == '\0') return false;
    // Only 19 characters are kept, so only those are compared: a longer name finds its own entry.
    for (tTelemetrySample& sample : gSamples) {
        if (sample.mName[0] != '\0' && CompareTextNoCase(sample.mName, name, TELEMETRY_SAMPLE_NAME_LENGTH) == 0) {
            sample.mName[0] = '\0';
            break;
        }
    }
    for (tTelemetrySample& sample : gSamples) {
        if (sample.mName[0] != '\0') continue;
        // The pointers are kept and read on later frames, so the counters must outlive the entry.
        sample.mValues[0] = first != nullptr ? first : &gZeroCell;
        sample.mValues[1] = second != nullptr ? second : &gZeroCell;
        sample.mValues[2] = third != nullptr ? third : &gZeroCell;
        // Stored in seconds, because UpdateSamples adds up frame times: 10.9 minutes become 654
        // seconds.
        sample.mPeriod = periodMinutes * 60.0f;
        sample.mElapsed = 0.0f;
        // The copy below brings no terminator of its own; the zeroed array supplies it.
        std::memset(sample.mName, 0, sizeof(sample.mName));
        std::memcpy(sample.mName, name, strnlen(name, TELEMETRY_SAMPLE_NAME_LENGTH));
        return true;
    }
    return false;
}

void ClearTelemetrySamples() {
    for (tTelemetrySample& sample : gSamples) sample = tTelemetrySample{};
}

const tTelemetrySample& GetTelemetrySample(int32_t index) {
    // Returned for an index out of range, so the caller gets an entry with no name instead of
    // reading past the table. It is static so that the reference stays valid.
    static const tTelemetrySample NONE;
    return index >= 0 && index < NUM_TELEMETRY_SAMPLES ? gSamples[index] : NONE;
}

cTelemetryManager::cTelemetryManager(const tTelemetrySources& sources, tTelemetryPoster poster)
    : mSources(sources), mPoster(poster ? poster : PostToTelemetry) {
    BuildKinds();
    const int64_t now = mSources.mTimeNow ? mSources.mTimeNow() : GetTimeNow();
    const uint64_t address = mSources.mAddressWord ? mSources.mAddressWord() : 0;
    // The address word fills the upper 32 bits and the time since the epoch the lower 32: a word
    // of 1 and a difference of 5 give 4294967301. Without the cast to 32 bits a negative
    // difference would spread its sign over the address.
    const uint64_t id = (address << 32) | static_cast<uint32_t>(now - TELEMETRY_SESSION_EPOCH);
    std::snprintf(mSessionId, sizeof(mSessionId), "%llu", static_cast<unsigned long long>(id));
    for (COORD3& position : mPositions) position = COORD3(0.0f, 0.0f, 0.0f);
    // Checked once, at construction. As the table is shared, a second manager replaces this entry
    // instead of adding another.
    if (IsTelemetryEnabled())
        RegisterTelemetrySample("stringpool", STRING_POOL_PERIOD_MINUTES, &gStringPoolAllocated, &gStringPoolInUse,
                                &gStringPoolCapacity);
}

void cTelemetryManager::UpdateSamples(float dt) {
    // Refreshed before the loop, so that a string pool sample due in this frame reads current
    // figures.
    gStringPoolAllocated = cStringName::LongNamePoolAllocated();
    gStringPoolInUse = cStringName::LongNamePoolInUse();
    for (tTelemetrySample& sample : gSamples) {
        if (sample.mName[0] == '\0') continue;
        sample.mElapsed += dt;
        if (!(sample.mElapsed > sample.mPeriod)) continue;
        // Starts again from zero, so the time past the period is not carried over and the next
        // report waits for a full period.
        sample.mElapsed = 0.0f;
        int32_t values[3];
        for (int32_t i = 0; i < 3; ++i) values[i] = sample.mValues[i] != nullptr ? *sample.mValues[i] : 0;
        // 19 is the row with the fields label, location, arg1, arg2 and arg3: the sample's name,
        // the player's position and the three counters.
        ReportPositionEvent(19, sample.mName, PlayerPosition(), values[0], values[1], values[2]);
    }
}

cTelemetryManager::~cTelemetryManager() {
    if (!IsTelemetryEnabled()) return;
    // OnLevelLeft flushes too, but it runs only when a level was set; this call also covers kills
    // gathered without one.
    FlushKills();
    if (mLevel >= 0) OnLevelLeft();
}

void cTelemetryManager::BuildKinds() {
    for (int32_t kind = 0; kind < TELEMETRY_KIND_COUNT; ++kind) {
        tKind& entry = mKinds[kind];
        entry.mPage = KINDS[kind].mPage;
        int32_t count = 0;
        for (const char* field : KINDS[kind].mFields)
            if (field) entry.mNames[count++].Set(field);
        // The common names go last, so they sit at mFieldCount - 3 and after. The kind with level
        // and duration has five fields, with gametime at index 2.
        for (const char* field : COMMON_FIELDS) entry.mNames[count++].Set(field);
        entry.mFieldCount = count;
    }
}

int32_t cTelemetryManager::GetFieldCount(int32_t kind) const {
    return kind >= 0 && kind < TELEMETRY_KIND_COUNT ? mKinds[kind].mFieldCount : 0;
}

const char* cTelemetryManager::GetPage(int32_t kind) const {
    return kind >= 0 && kind < TELEMETRY_KIND_COUNT ? mKinds[kind].mPage : "";
}

int32_t cTelemetryManager::GetGameTime() const {
    int32_t day, hour, minute, second;
    // Without a readable clock the result is -1, which UpdatePeriods takes as a reason to do
    // nothing and PostRecord sends as it is.
    if (!mSources.mGameClock || !mSources.mGameClock(&day, &hour, &minute, &second)) return -1;
    // Day 1 at 02:03:04 gives 86400 + 7200 + 180 + 4 = 93784.
    return second + 60 * minute + 3600 * hour + 86400 * day;
}

const char* cTelemetryManager::LevelName() const {
    const char* name = mSources.mLevelName ? mSources.mLevelName(mLevel) : nullptr;
    return name ? name : "";
}

COORD3 cTelemetryManager::PlayerPosition() const {
    COORD3 position(0.0f, 0.0f, 0.0f);
    if (mSources.mPlayerPosition) mSources.mPlayerPosition(&position);
    return position;
}

// The caller has filled the kind's own values, and the array needs room for three more. The common
// values are taken at the time of posting, so a stored kill carries the game time of its flush,
// not of the kill.
void cTelemetryManager::PostRecord(int32_t kind, cStringName* values) {
    tKind& entry = mKinds[kind];
    const int32_t first = entry.mFieldCount - 3;
    char gameTime[16];
    std::snprintf(gameTime, sizeof(gameTime), "%d", GetGameTime());
    SetValue(values[first], gameTime);
    SetValue(values[first + 1], mSessionId);
    SetValue(values[first + 2], cTelemetry::GetChangeList());
    mPoster(entry.mPage, entry.mFieldCount, entry.mNames, values);
}

void cTelemetryManager::ReportEvent(int32_t kind, const char* a, const char* b, const char* c, const char* d,
                                    const char* e) {
    if (kind < 0 || kind >= TELEMETRY_KIND_COUNT) return;
    const char* texts[5] = {a, b, c, d, e};
    const int32_t own = mKinds[kind].mFieldCount - 3;
    // Texts beyond the kind's own fields are ignored: a kind with two of them uses only a and b.
    // The values go into the shared mValues, so each event overwrites the one before.
    for (int32_t i = 0; i < own; ++i) SetValue(mValues[i], texts[i]);
    PostRecord(kind, mValues);
}

// Posts to a page that needs no row in KINDS. A count above eight drops the whole record rather
// than cutting it, and with a count above zero both arrays must be present, though single entries
// may be null.
void cTelemetryManager::ReportPage(const char* page, int32_t count, const char* const* names,
                                   const char* const* values) {
    constexpr int32_t OWN_LIMIT = 8;
    if (!IsTelemetryEnabled() || page == nullptr || count < 0 || count > OWN_LIMIT) return;
    cStringName fieldNames[OWN_LIMIT + 3];
    cStringName fieldValues[OWN_LIMIT + 3];
    for (int32_t i = 0; i < count; ++i) {
        fieldNames[i].Set(names[i] != nullptr ? names[i] : "");
        SetValue(fieldValues[i], values[i]);
    }
    char gameTime[16];
    std::snprintf(gameTime, sizeof(gameTime), "%d", GetGameTime());
    const char* common[3] = {gameTime, mSessionId, cTelemetry::GetChangeList()};
    for (int32_t i = 0; i < 3; ++i) {
        fieldNames[count + i].Set(COMMON_FIELDS[i]);
        SetValue(fieldValues[count + i], common[i]);
    }
    mPoster(page, count + 3, fieldNames, fieldValues);
}

void cTelemetryManager::ReportEventIfEnabled(int32_t kind, const char* a, const char* b, const char* c, const char* d,
                                             const char* e) {
    if (IsTelemetryEnabled()) ReportEvent(kind, a, b, c, d, e);
}

void cTelemetryManager::ReportIntEvent(int32_t kind, const char* text, int32_t a, int32_t b, int32_t c, int32_t d) {
    // Sixteen bytes hold the longest 32-bit number, "-2147483648", with its terminator.
    char values[4][16];
    const int32_t numbers[4] = {a, b, c, d};
    for (int32_t i = 0; i < 4; ++i) std::snprintf(values[i], sizeof(values[i]), "%d", numbers[i]);
    ReportEventIfEnabled(kind, text, values[0], values[1], values[2], values[3]);
}

void cTelemetryManager::ReportVectorEvent(int32_t kind, const char* text, const COORD3& position, int32_t a, int32_t b,
                                          const char* last) {
    char where[64], first[16], second[16];
    FormatPosition(position, "%2.1f,%2.1f,%2.1f", where, sizeof(where));
    std::snprintf(first, sizeof(first), "%d", a);
    std::snprintf(second, sizeof(second), "%d", b);
    ReportEventIfEnabled(kind, text, where, first, second, last);
}

void cTelemetryManager::ReportActorEvent(const cSceneObject* actor, float oldValue, float newValue, const char* text) {
    char where[64], before[16], after[16];
    FormatPosition(actor ? actor->GetPosition() : COORD3(0.0f, 0.0f, 0.0f), "%2.1f,%2.1f,%2.1f", where, sizeof(where));
    // The cast drops the fraction, so 99.9 is reported as 99. A missing actor is reported at the
    // origin.
    std::snprintf(before, sizeof(before), "%d", static_cast<int32_t>(oldValue));
    std::snprintf(after, sizeof(after), "%d", static_cast<int32_t>(newValue));
    ReportEventIfEnabled(TELEMETRY_KIND_ACTOR_EVENT, LevelName(), where, before, after, text ? text : "");
}

void cTelemetryManager::ReportPositionEvent(int32_t kind, const char* text, const COORD3& position, int32_t a,
                                            int32_t b, int32_t c) {
    char where[64], values[3][16];
    FormatPosition(position, "%2.1f,%2.1f,%2.1f", where, sizeof(where));
    const int32_t numbers[3] = {a, b, c};
    for (int32_t i = 0; i < 3; ++i) std::snprintf(values[i], sizeof(values[i]), "%d", numbers[i]);
    ReportEventIfEnabled(kind, text, where, values[0], values[1], values[2]);
}

void cTelemetryManager::ReportFloatEvent(int32_t kind, const char* a, const char* b, float c, float d, float e) {
    char values[3][32];
    const float numbers[3] = {c, d, e};
    // Two decimals are kept, so 3.14159 goes out as "3.14"; a number too long for the buffer is
    // cut, not written past its end.
    for (int32_t i = 0; i < 3; ++i) std::snprintf(values[i], sizeof(values[i]), "%2.2f", numbers[i]);
    ReportEventIfEnabled(kind, a, b, values[0], values[1], values[2]);
}

void cTelemetryManager::ReportPosition(const char* event, const COORD3& position, const char* a, const char* b,
                                       const char* c) {
    char where[64];
    FormatPosition(position, "%2.1f,%2.1f,%2.1f", where, sizeof(where));
    ReportEventIfEnabled(TELEMETRY_GAME_EVENT, event, where, a, b, c);
}

void cTelemetryManager::ReportSessionStart() {
    if (!IsTelemetryEnabled()) return;
    const uint32_t address = mSources.mAddressWord ? mSources.mAddressWord() : 0;
    // This field carries the machine's address word, lowest byte first, and stays "0" when the
    // word is zero or has no source.
    char gamertag[20] = "0";
    if (address)
        std::snprintf(gamertag, sizeof(gamertag), "%u.%u.%u.%u", address & 255, address >> 8 & 255, address >> 16 & 255,
                      address >> 24);
    ReportEvent(TELEMETRY_SESSION_START, GetSkuName(), gamertag, cTelemetry::GetChangeList(), "QV2");
    const char* name = mSources.mPlayerName ? mSources.mPlayerName() : nullptr;
    // Kept as a member because the later session updates in Update send the same name. The update
    // sent just below has an empty duration.
    std::snprintf(mPlayerName, sizeof(mPlayerName), "%s", name ? name : "unknown");
    ReportEvent(TELEMETRY_SESSION_UPDATE, "", mPlayerName, "", "", "");
}

void cTelemetryManager::Update(float dt) {
    // A long stall counts as two seconds at most. It also bounds the position loop below to two
    // passes, since less than one second is left over from the frame before.
    if (dt > 2.0f) dt = 2.0f;
    mLevelTime += dt;
    mSessionTime += dt;
    // Stands after the time sums, so that OnLevelLeft still gets a level's full time if telemetry
    // is enabled by then.
    if (SkipsSampling(mLevel) || !IsTelemetryEnabled()) return;
    UpdateSamples(dt);

    if (mLevel != LEVEL_ARENA_MINIGAMES && mLevel != LEVEL_BIKETUTORIAL && mLevel != LEVEL_MAIN_MENU) {
        mPositionTimer += dt;
        while (mPositionTimer >= 1.0f) {
            // Subtracting keeps the remainder: 0.4 s plus a frame of 0.7 s takes one position and
            // leaves 0.1 s. Two passes in one frame store two readings taken at the same moment.
            mPositionTimer -= 1.0f;
            mPositions[mPositionCount++] = PlayerPosition();
            if (mPositionCount == 4) {
                char locations[4][64];
                for (int32_t i = 0; i < 4; ++i)
                    FormatPosition(mPositions[i], "%2.2f,%2.2f,%2.2f", locations[i], sizeof(locations[i]));
                ReportEvent(TELEMETRY_POSITION, LevelName(), locations[0], locations[1], locations[2], locations[3]);
                // Four positions make one record, about one every four seconds. The reset also
                // keeps the index within the four entries.
                mPositionCount = 0;
            }
        }
    }

    if (mSessionTime > mNextSessionUpdate) {
        char duration[32];
        std::snprintf(duration, sizeof(duration), "%2.2f", mSessionTime);
        ReportEvent(TELEMETRY_SESSION_UPDATE, "", mPlayerName, duration, "", "");
        // Counted from the current time, not from the boundary that was passed, so a late update
        // moves the following ones back too.
        mNextSessionUpdate = mSessionTime + TELEMETRY_SESSION_UPDATE_SECONDS;
    }
    UpdatePeriods();
}

void cTelemetryManager::UpdatePeriods() {
    const int32_t gameTime = GetGameTime();
    if (gameTime < 0) return;
    // A clock that jumped (a skip of time, a load) gives no period record, but its boundaries move on.
    const bool steady = mLastGameTime >= 0 && gameTime - mLastGameTime < TELEMETRY_CLOCK_JUMP_SECONDS &&
                        gameTime - mLastGameTime > -TELEMETRY_CLOCK_JUMP_SECONDS;
    // Integer division rounds down to the start of the period. If the period were 100 seconds, 250
    // would give 200 and the next boundary would be 300.
    const int32_t period = gameTime / TELEMETRY_PERIOD_SECONDS * TELEMETRY_PERIOD_SECONDS;
    if (gameTime >= mNextDelta) {
        int32_t prestige = 0, kills = 0, money = 0;
        if (mSources.mProgress) mSources.mProgress(&prestige, &kills, &money);
        // After a return to the main menu mNextDelta is 0, so the first pass only stores the
        // starting figures. Later passes send the difference since the pass before.
        if (steady && mNextDelta > 0) {
            char values[4][16];
            std::snprintf(values[0], sizeof(values[0]), "%d", prestige - mLastPrestige);
            std::snprintf(values[1], sizeof(values[1]), "%d", kills - mLastKills);
            std::snprintf(values[2], sizeof(values[2]), "%d", money - mLastMoney);
            std::snprintf(values[3], sizeof(values[3]), "%d", period);
            ReportEvent(TELEMETRY_DELTA, LevelName(), values[0], values[1], values[2], values[3]);
        }
        // Stored even when nothing was sent, so what changed across a clock jump does not turn up
        // in the next difference.
        mLastPrestige = prestige;
        mLastKills = kills;
        mLastMoney = money;
        mNextDelta = period + TELEMETRY_PERIOD_SECONDS;
    }
    if (gameTime >= mNextClothing) {
        const char* parts[6] = {"", "", "", "", "", ""};
        if (mSources.mClothing) mSources.mClothing(parts);
        char names[4][TELEMETRY_VALUE_LENGTH + 1];
        // Six parts make four articles: the first two and the last two are each joined with "-",
        // and the middle two stand alone.
        std::snprintf(names[0], sizeof(names[0]), "%s-%s", parts[0] ? parts[0] : "", parts[1] ? parts[1] : "");
        std::snprintf(names[1], sizeof(names[1]), "%s", parts[2] ? parts[2] : "");
        std::snprintf(names[2], sizeof(names[2]), "%s", parts[3] ? parts[3] : "");
        std::snprintf(names[3], sizeof(names[3]), "%s-%s", parts[4] ? parts[4] : "", parts[5] ? parts[5] : "");
        for (int32_t i = 0; i < 4; ++i) {
            // Compared before the name is overwritten. The duration is one full period if the
            // article is the same as at the last boundary and 0 if it changed; it does not add up
            // over several periods.
            mArticles[i].mDuration = std::strcmp(mArticles[i].mName, names[i]) == 0 ? TELEMETRY_PERIOD_SECONDS : 0;
            std::memcpy(mArticles[i].mName, names[i], sizeof(names[i]));
        }
        if (steady && mNextClothing > 0) {
            for (int32_t i = 0; i < 4; ++i) {
                char duration[16];
                std::snprintf(duration, sizeof(duration), "%d", mArticles[i].mDuration);
                ReportEvent(TELEMETRY_CLOTHING, mArticles[i].mName, duration);
            }
        }
        mNextClothing = period + TELEMETRY_PERIOD_SECONDS;
    }
    // Reached only with a valid clock, so after a gap without one the next reading is compared
    // with the last valid reading.
    mLastGameTime = gameTime;
}

void cTelemetryManager::OnZombieKilled(const char* weaponName, const char* heldItemName, bool zombieKiller,
                                       const COORD3* victimPosition) {
    // One kill in ten is sampled.
    if (--mKillCounter > 0) return;
    // From 10, nine calls return early and the tenth gets here. The count restarts before the
    // checks below, so a tenth kill they reject is not replaced by the next one.
    mKillCounter = 10;
    if (!IsTelemetryEnabled() || mLevel == LEVEL_ARENA_MINIGAMES || !victimPosition) return;
    // The index stays in range because the array is flushed as soon as it is full. Each row needs
    // eight values: the five set here and the three that PostRecord adds.
    cStringName* sample = mKillSamples[mKillSampleCount++];
    char x[32], y[32], z[32];
    std::snprintf(x, sizeof(x), "%f", victimPosition->x);
    std::snprintf(y, sizeof(y), "%f", victimPosition->y);
    std::snprintf(z, sizeof(z), "%f", victimPosition->z);
    // The weapon's name comes first, then the held item's; only without either does the killer's
    // type choose between "ZOMBIE" and "MELEE".
    const char* killer = weaponName && weaponName[0]       ? weaponName
                         : heldItemName && heldItemName[0] ? heldItemName
                         : zombieKiller                    ? "ZOMBIE"
                                                           : "MELEE";
    SetValue(sample[0], LevelName());
    SetValue(sample[1], x);
    SetValue(sample[2], y);
    SetValue(sample[3], z);
    SetValue(sample[4], killer);
    if (mKillSampleCount == TELEMETRY_KILL_SAMPLES) FlushKills();
}

void cTelemetryManager::FlushKills() {
    for (int32_t i = 0; i < mKillSampleCount; ++i) PostRecord(TELEMETRY_ZOMBIES_KILLED, mKillSamples[i]);
    // Reset so that a second flush, as when OnLevelLeft follows in the destructor, posts nothing
    // twice.
    mKillSampleCount = 0;
}

void cTelemetryManager::OnPlayerTookObject(cGameActor* actor, cProp* prop) {
    if (mSources.mDescribePickup == nullptr || actor == nullptr || prop == nullptr) return;
    tTelemetryPickup pickup;
    mSources.mDescribePickup(actor, prop, &pickup);
    OnItemPickedUp(pickup.mLocalPlayer, pickup.mPosition, pickup.mItemName);
}

void cTelemetryManager::OnNotify61(cGameActor* killer, cZombieInfo* killerZombie, cProp* weapon, cZombieInfo* victim,
                                   tAIWord) {
    // Without a source the defaults are passed on, and the call still counts towards the one kill
    // in ten. The position pointer refers to this local, so it is valid only during the call.
    tTelemetryKill kill;
    if (mSources.mDescribeKill != nullptr) mSources.mDescribeKill(killer, killerZombie, weapon, victim, &kill);
    OnZombieKilled(kill.mWeaponName, kill.mHeldItemName, kill.mZombieKiller,
                   kill.mHasVictimPosition ? &kill.mVictimPosition : nullptr);
}

void cTelemetryManager::OnItemPickedUp(bool localPlayer, const COORD3& position, const char* itemName) {
    // Pickups by players other than the local one are not reported.
    if (!localPlayer || !IsTelemetryEnabled()) return;
    char x[32], y[32], z[32];
    std::snprintf(x, sizeof(x), "%f", position.x);
    std::snprintf(y, sizeof(y), "%f", position.y);
    std::snprintf(z, sizeof(z), "%f", position.z);
    ReportEvent(TELEMETRY_ITEM_PICKUP, LevelName(), x, y, z, itemName);
}

void cTelemetryManager::OnPrestigeAwarded(int32_t amount, int32_t how) {
    // The last text is empty because the record has only four fields of its own: level, location,
    // amount and how.
    if (IsTelemetryEnabled()) ReportVectorEvent(TELEMETRY_PRESTIGE, LevelName(), PlayerPosition(), amount, how, "");
}

void cTelemetryManager::OnLevelStarted(int32_t level) {
    mLevel = level;
    mLevelTime = 0.0f;
    // Only the main menu resets the period state. Moving between other levels keeps it, so a
    // difference can span a level change.
    if (level != LEVEL_MAIN_MENU) return;
    mNextDelta = 0;
    // A negative last time makes the next clock reading count as unsteady, so it sends no period
    // record.
    mLastGameTime = -1;
    mLastPrestige = mLastKills = mLastMoney = 0;
    // Unlike mNextDelta this starts above zero, so the first clothing boundary can already send
    // records if the clock is steady.
    mNextClothing = 450;
    for (tArticle& article : mArticles) article = tArticle{};
    mNextSessionUpdate = TELEMETRY_SESSION_UPDATE_SECONDS;
}

void cTelemetryManager::OnLevelLeft() {
    if (IsTelemetryEnabled()) {
        FlushKills();
        if (mLevel != LEVEL_X_METRICS_BOX) {
            char minutes[32];
            // The duration goes out in minutes: 90 seconds give "1.500000".
            std::snprintf(minutes, sizeof(minutes), "%f", mLevelTime / 60.0f);
            ReportEvent(TELEMETRY_LEVELS, LevelName(), minutes);
        }
    }
    // Cleared even when telemetry is off. mLevel stays set, so the destructor calls this again for
    // the last level, with the time counted from here.
    mLevelTime = 0.0f;
}

// The telemetry manager: a gameplay manager that turns play into telemetry records of 23 kinds (session
// start and updates, kills, levels, positions, pickups, deltas, clothing and the game's own reports),
// each a page and named fields ending with the game time, the session id and the changelist.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/ai/aiinterface.h"
#include "source/common/assets/levelnames.h"

constexpr int32_t TELEMETRY_KIND_COUNT = 23;
constexpr int32_t TELEMETRY_KIND_ACTOR_EVENT = 12;
constexpr int32_t TELEMETRY_MAX_FIELDS = 8;
constexpr int32_t TELEMETRY_KILL_SAMPLES = 10;
constexpr int32_t TELEMETRY_VALUE_LENGTH = 63;
constexpr int64_t TELEMETRY_SESSION_EPOCH = 1254268800;
constexpr float TELEMETRY_SESSION_UPDATE_SECONDS = 61.0f;
constexpr int32_t TELEMETRY_PERIOD_SECONDS = 900;
constexpr int32_t TELEMETRY_CLOCK_JUMP_SECONDS = 20;

enum eTelemetryKind : int32_t {
    TELEMETRY_SESSION_START = 0,
    TELEMETRY_SESSION_UPDATE = 1,
    TELEMETRY_ZOMBIES_KILLED = 2,
    TELEMETRY_LEVELS = 3,
    TELEMETRY_ASSERTS = 4,
    TELEMETRY_POSITION = 5,
    TELEMETRY_ITEM_PICKUP = 7,
    TELEMETRY_HEALTH_CHANGE = 12,
    TELEMETRY_GAME_EVENT = 14,
    TELEMETRY_PRESTIGE = 15,
    TELEMETRY_DELTA = 16,
    TELEMETRY_CLOTHING = 17,
};

// The telemetry samples: up to 20 named triples of 32-bit counters, each reported (kind 19) with the
// player's position once its period has passed.
constexpr int32_t NUM_TELEMETRY_SAMPLES = 20;
constexpr int32_t TELEMETRY_SAMPLE_NAME_LENGTH = 19;
struct tTelemetrySample {
    char mName[TELEMETRY_SAMPLE_NAME_LENGTH + 1] = {};  // empty: a free entry
    const volatile int32_t* mValues[3] = {};            // a shared zero cell for a counter not given
    float mPeriod = 0.0f;                               // seconds
    float mElapsed = 0.0f;                              // seconds since the last report
};
// Registers the sample or replaces the one of the same name (ignoring case, within the 19 characters
// kept); false for no name or when every entry is taken. The period is given in minutes.
bool RegisterTelemetrySample(const char* name, float periodMinutes, const volatile int32_t* first,
                             const volatile int32_t* second, const volatile int32_t* third);
void ClearTelemetrySamples();
const tTelemetrySample& GetTelemetrySample(int32_t index);

// What a pick-up and a kill show of the game's objects, read by the game for the manager.
struct tTelemetryPickup {
    bool mLocalPlayer = false;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    const char* mItemName = "";
};
struct tTelemetryKill {
    const char* mWeaponName = nullptr;
    const char* mHeldItemName = nullptr;
    bool mZombieKiller = false;
    bool mHasVictimPosition = false;
    COORD3 mVictimPosition{0.0f, 0.0f, 0.0f};
};

// What the manager reads of other subsystems; a missing source gives the neutral answer (no clock,
// no address, "unknown" player, zero values, no pick-up or kill records).
struct tTelemetrySources {
    int64_t (*mTimeNow)() = nullptr;         // calendar seconds
    uint32_t (*mAddressWord)() = nullptr;    // the machine's address word, 0 without one
    const char* (*mPlayerName)() = nullptr;  // null without one
    bool (*mPlayerPosition)(COORD3* position) = nullptr;
    // The game clock: false without one.
    bool (*mGameClock)(int32_t* day, int32_t* hour, int32_t* minute, int32_t* second) = nullptr;
    void (*mProgress)(int32_t* prestige, int32_t* kills, int32_t* moneyAndSpent) = nullptr;
    // Headwear, facewear, chest, legs, hands, feet.
    void (*mClothing)(const char* names[6]) = nullptr;
    const char* (*mLevelName)(int32_t level) = nullptr;
    void (*mDescribePickup)(const cGameActor* actor, const cProp* prop, tTelemetryPickup* out) = nullptr;
    void (*mDescribeKill)(const cGameActor* killer, const cZombieInfo* killerZombie, const cProp* weapon,
                          const cZombieInfo* victim, tTelemetryKill* out) = nullptr;
};

// Where records go: the telemetry queue, unless a test listens instead.
using tTelemetryPoster = void (*)(const char* page, int32_t count, const cStringName* names, const cStringName* values);

class cSceneObject;

class cTelemetryManager : public cAIInterface {
public:
    explicit cTelemetryManager(const tTelemetrySources& sources, tTelemetryPoster poster = nullptr);
    ~cTelemetryManager() override;

    void Init() override {}
    void Update(float dt) override;
    // An actor took hold of a prop, and a zombie was killed: the pick-up and kill records.
    void OnPlayerTookObject(cGameActor* actor, cProp* prop) override;
    void OnNotify61(cGameActor* killer, cZombieInfo* killerZombie, cProp* weapon, cZombieInfo* victim,
                    tAIWord damage) override;
    void BuildKinds();

    void ReportEvent(int32_t kind, const char* a, const char* b = "", const char* c = "", const char* d = "",
                     const char* e = "");
    void ReportEventIfEnabled(int32_t kind, const char* a, const char* b = "", const char* c = "", const char* d = "",
                              const char* e = "");
    void ReportIntEvent(int32_t kind, const char* text, int32_t a, int32_t b, int32_t c, int32_t d);
    void ReportVectorEvent(int32_t kind, const char* text, const COORD3& position, int32_t a, int32_t b,
                           const char* last);
    void ReportPositionEvent(int32_t kind, const char* text, const COORD3& position, int32_t a, int32_t b, int32_t c);
    // Kind 12: the text, the actor's position and the old and new values.
    void ReportActorEvent(const cSceneObject* actor, float oldValue, float newValue, const char* text);
    void ReportFloatEvent(int32_t kind, const char* a, const char* b, float c, float d, float e);
    void ReportPosition(const char* event, const COORD3& position, const char* a, const char* b, const char* c);
    void ReportSessionStart();
    // A page of its own pairs (up to 8) outside the kind table, with the common fields after them; only
    // while telemetry is on.
    void ReportPage(const char* page, int32_t count, const char* const* names, const char* const* values);

    void OnZombieKilled(const char* weaponName, const char* heldItemName, bool zombieKiller,
                        const COORD3* victimPosition);
    void OnItemPickedUp(bool localPlayer, const COORD3& position, const char* itemName);
    // Kind 15: the level, the local player's position, the amount and how it was earned (the
    // notice's message id, 0 for none).
    void OnPrestigeAwarded(int32_t amount, int32_t how);
    void OnLevelStarted(int32_t level);
    void OnLevelLeft();
    void FlushKills();

    const char* GetSessionId() const { return mSessionId; }
    // The player's position from its source, the origin without one.
    COORD3 PlayerPosition() const;
    void SetPoster(tTelemetryPoster poster) { mPoster = poster ? poster : mPoster; }
    int32_t GetGameTime() const;  // -1 without a clock
    // The level the manager reports for (-1 before one starts) and its name.
    int32_t GetLevel() const { return mLevel; }
    const char* LevelName() const;
    int32_t GetFieldCount(int32_t kind) const;
    const char* GetPage(int32_t kind) const;

private:
    struct tKind {
        const char* mPage = "";
        int32_t mFieldCount = 0;
        cStringName mNames[TELEMETRY_MAX_FIELDS];
    };

    void PostRecord(int32_t kind, cStringName* values);
    void UpdatePeriods();
    void UpdateSamples(float dt);

    tTelemetrySources mSources;
    tTelemetryPoster mPoster;
    char mPlayerName[64] = "unknown";
    tKind mKinds[TELEMETRY_KIND_COUNT];
    cStringName mValues[TELEMETRY_MAX_FIELDS];
    cStringName mKillSamples[TELEMETRY_KILL_SAMPLES][TELEMETRY_MAX_FIELDS];
    int32_t mKillSampleCount = 0;
    int32_t mKillCounter = 10;
    int32_t mLevel = -1;
    float mLevelTime = 0.0f;
    float mSessionTime = 0.0f;
    float mNextSessionUpdate = TELEMETRY_SESSION_UPDATE_SECONDS;
    COORD3 mPositions[4];
    int32_t mPositionCount = 0;
    float mPositionTimer = 0.0f;
    int32_t mNextDelta = 0;
    int32_t mLastGameTime = -1;
    int32_t mLastPrestige = 0, mLastKills = 0, mLastMoney = 0;
    int32_t mNextClothing = 450;
    struct tArticle {
        int32_t mDuration = 0;
        char mName[TELEMETRY_VALUE_LENGTH + 1] = {};
    } mArticles[4];
    char mSessionId[24] = {};
};

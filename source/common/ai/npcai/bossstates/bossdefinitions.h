// The boss kinds and boss states, the statedef and locodef tables that every boss logic reads, and the
// loader of the boss definition files ("data/datafile/battles/<kind name>.txt", one per kind, read
// once per run) that fills them and the kinds' tuning values.
#pragma once

#include <cstdint>

#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/assets/worldobjects.h"

// A boss kind, 0 to 24 (BOSS_KIND_NONE, 25, for none); the names are BOSS_KIND_NAMES.
using tBossKind = int32_t;
// A boss state, 0 to 51 (BOSS_STATE_NONE, 52, for none).
using tBossStateId = int32_t;
constexpr int32_t NUM_BOSS_STATES = 52;
constexpr tBossStateId BOSS_STATE_NONE = 52;

// The guard word that follows the kind name table; the boss replay record uses it as its guard value.
constexpr uint32_t BOSS_KIND_TABLE_GUARD = 0xB055B055u;

// The state names in id order, with the null entry of BOSS_STATE_NONE.
extern const char* const BOSS_STATE_NAMES[NUM_BOSS_STATES + 1];

// The timing and distance data of one kind in one state (row kind, column state).
struct tBossStateDef {
    static constexpr float NO_TIME = -1.0f;
    static constexpr float NO_DISTANCE_LIMIT = 1.0e20f;

    tBossKind mKind = BOSS_KIND_NONE;       // the row's kind once the loader has run
    tBossStateId mState = BOSS_STATE_NONE;  // the column's state once the loader has run
    float mMinTime = NO_TIME;               // seconds the state should last at least
    float mMaxTime = NO_TIME;               // seconds it should last at most
    float mMinDelay = NO_TIME;              // seconds between leaving the state and entering it again
    float mMinDist = 0.0f;                  // the target distance band of the state
    float mMaxDist = NO_DISTANCE_LIMIT;
    float mMaxAngle = 3.1415927f;  // radians, -pi to pi: the largest angle towards the target
};

// 25 kinds x 52 states.
inline tBossStateDef BossStateDefTable[NUM_BOSS_KINDS][NUM_BOSS_STATES];

// The record of a kind and state, null outside the table.
inline const tBossStateDef* GetBossStateDef(tBossKind kind, tBossStateId state) {
    if (kind < 0 || kind >= NUM_BOSS_KINDS || state < 0 || state >= NUM_BOSS_STATES) return nullptr;
    return &BossStateDefTable[kind][state];
}

// The helicopter logic's attack records; its constructor names some of them.
struct tHelicopterAnimRecord {
    static constexpr int32_t NAME_LENGTH = 64;
    int32_t mKind = 21;
    char mName[NAME_LENGTH] = {};
    int32_t mValueA = 2;
    int32_t mValueB = 2;
    bool mFlag = false;
    int32_t mValueC = 0;
};
constexpr int32_t NUM_HELICOPTER_ANIM_RECORDS = 21;
inline tHelicopterAnimRecord HelicopterAnimRecords[NUM_HELICOPTER_ANIM_RECORDS];

// The helicopter's attack map (entry 0 no attack, 21; entries 1 to 10 the attack rows 11 to 20) and the
// selected attack row, "target_anim" (21: none, fighting on the spot).
constexpr int32_t NUM_HELICOPTER_ATTACK_MAP_ENTRIES = 11;
constexpr int32_t HELICOPTER_NO_ATTACK = 21;
inline int32_t gHelicopterAttackMap[NUM_HELICOPTER_ATTACK_MAP_ENTRIES] = {21, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
// Both back to their start values; every read of a helicopter block's key runs it first.
void ResetAttackMap();

// What the loader did: files read whole, files whose read ended at an error, locodefs in the table,
// tuning values that broke their checks and kept their defaults.
struct tBossDefinitionSummary {
    int32_t mFilesRead = 0;
    int32_t mFilesRefused = 0;
    int32_t mLocoDefsKept = 0;
    int32_t mTuningValuesRefused = 0;
};

// Reads every kind's file once per run (later calls do nothing), checks the tuning values the logics
// count with or divide by, and logs one summary line.
void LoadBossDefinitions();
const tBossDefinitionSummary& GetBossDefinitionSummary();
// Reads one file's text (terminated); false when the read ended at an error, which is logged with
// the path and the token. What was read before the error stays.
bool ParseBossDefinitionText(const char* text, const char* path = "");

// Tests only: every table, flag and tuning value back to its start value, so that the loader runs
// again.
void ResetBossDefinitionsForTest();

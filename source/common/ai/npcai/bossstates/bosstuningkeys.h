// The tuning key lines of the boss definition files: the key lists of the boss kinds (each entry a key
// name, a type and the tuning value it sets, in list order), the four value readers and the parser
// table by kind. A key matches when its name begins with the key token, case-blind; the first entry
// in list order wins.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/assets/worldobjects.h"

enum class eBossTuningType : uint8_t { Bool, Int, Float, Vector };

struct tBossTuningEntry {
    const char* mKey = "";
    eBossTuningType mType = eBossTuningType::Int;
    bool* mBool = nullptr;
    int32_t* mInt = nullptr;
    float* mFloat = nullptr;
    COORD3* mVector = nullptr;
};
constexpr tBossTuningEntry BoolKey(const char* key, bool* value) {
    return {key, eBossTuningType::Bool, value, nullptr, nullptr, nullptr};
}
constexpr tBossTuningEntry IntKey(const char* key, int32_t* value) {
    return {key, eBossTuningType::Int, nullptr, value, nullptr, nullptr};
}
constexpr tBossTuningEntry FloatKey(const char* key, float* value) {
    return {key, eBossTuningType::Float, nullptr, nullptr, value, nullptr};
}
constexpr tBossTuningEntry VectorKey(const char* key, COORD3* value) {
    return {key, eBossTuningType::Vector, nullptr, nullptr, nullptr, value};
}

struct tBossTuningList {
    const char* mName;
    const tBossTuningEntry* mEntries;
    int32_t mCount;
};

// Every key list, in kind order of first use (the magician zone list after the two magicians').
enum class eBossTuningList : uint8_t {
    Chef,
    Helicopter,
    Tundra,
    Protester,
    Hangman,
    MagicianOne,
    MagicianTwo,
    MagicianZone,
    Mascot,
    Deviant,
    Postman,
    Militia,
    Twins,
    Vodevida,
    Train,
    Thug,
    KC,
    Diva,
    UltimateFan,
    Army,
    Count
};
constexpr int32_t NUM_BOSS_TUNING_LISTS = static_cast<int32_t>(eBossTuningList::Count);
const tBossTuningList& GetBossTuningList(eBossTuningList list);

// A number of the files: optional sign, digits with at most one point (at least one digit), optional
// exponent, read from the token's start in the "C" grammar ("nan", "inf" and hexadecimal are not
// numbers). NotANumber stores 0; OutOfRange (beyond the float range) stores 0 as well.
enum class eBossNumber : uint8_t { Ok, NotANumber, OutOfRange };
eBossNumber ParseBossFloat(const char* token, int32_t length, float* out);

// Whether the key token (length > 0) is the beginning of the key name, case-blind. An empty token
// or an empty key name never matches.
bool BossTuningKeyMatches(const char* token, int32_t length, const char* key);

// On a match: steps over one character after blanks (meant to be "="), reads the value token and
// stores it; the cursor ends behind the value. Without a match nothing is consumed or stored.
// int: optional "-" and digits, saturating at the 32-bit limits, no digit 0; bool: the int reading,
// any non-zero 1 (so the word true reads 0); float: the decimal grammar, anything else 0, a value
// beyond the float range 0 (logged); vector: three floats, one character stepped over between them.
bool ReadTuningInt(const char** cursor, const char* token, int32_t length, const char* key, int32_t* value);
bool ReadTuningBool(const char** cursor, const char* token, int32_t length, const char* key, bool* value);
bool ReadTuningFloat(const char** cursor, const char* token, int32_t length, const char* key, float* value);
bool ReadTuningVector(const char** cursor, const char* token, int32_t length, const char* key, COORD3* value);

// Tries the list's entries in order; true when one matched and read its value.
bool ParseBossTuning(const tBossTuningList& list, const char** cursor, const char* token, int32_t length);

// A kind's parser of its key lists (cursor standing behind the token); null for kinds 1, 20 and 21.
using tBossTuningParser = bool (*)(const char** cursor, const char* token, int32_t length);
extern const tBossTuningParser BossTuningParsers[NUM_BOSS_KINDS];

// The militia battle's phase values: when it applies a phase, these five tuning values and the two
// further settings take the phase's row of its own table.
struct tMilitiaPhaseTuning {
    float mRunSpeedWarp = 0.0f;
    float mReloadSpeedWarp = 0.0f;
    float mMeleeStopDistance = 0.0f;
    float mMaxMeleeChaseTime = 0.0f;
    int32_t mMeleeSpecialCount = 0;
    float mValueA = 0.0f;
    float mValueB = 0.0f;
};
void ApplyMilitiaPhaseTuning(const tMilitiaPhaseTuning& phase);
// The phase "debug_jump" asks the battle to jump to, or -1; a request (neither -1 nor the current
// phase) is taken: "debug_jump" goes back to -1.
int32_t TakeMilitiaDebugJump(int32_t currentPhase);

// The checks a few values take once the files are read: the counts the logics count with (never
// below 0), the values they divide by (above 0; the bomber's "shot_count", which it divides by
// less one, at least 2) and the segments a rope or cable is built of (1 to the chain's limit). A value
// that breaks its rule is logged and its default is kept.
enum class eBossTuningRule : uint8_t { Count, Positive, AtLeastTwo, Segments };
struct tBossTuningCheck {
    eBossTuningList mList;
    const char* mKey;  // the entry's exact name: the first entry of the list so named
    eBossTuningRule mRule;
};
const tBossTuningCheck* GetBossTuningChecks(int32_t* count);
// The entry a check names, null when its list has none so named (or it is no int or float entry).
const tBossTuningEntry* FindBossTuningCheckEntry(const tBossTuningCheck& check);
// The checked values as they stand (before the files: their defaults), to put back what breaks a rule.
struct tBossTuningCheckedValues {
    static constexpr int32_t CAPACITY = 96;
    double mValues[CAPACITY] = {};
};
tBossTuningCheckedValues CaptureBossTuningCheckedValues();
// Every checked value that breaks its rule takes its value from the capture again, with one log line
// each; answers how many were put back.
int32_t EnforceBossTuningChecks(const tBossTuningCheckedValues& defaults);

// The definition file being read, named in the readers' log lines.
void SetBossTuningSource(const char* path);

// Every tuning value back to its default (tests).
void ResetBossTuningToDefaults();

// The boss definition files: the block walk, the statedef and locodef readers and the once-only
// loader. The files are outside input: every reader stops at the terminator, refuses what does not
// fit the tables and logs the path and the token where a read ends early.
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/systemlib/common/datafilemanager.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/textnode.h"
#include "library/systemlib/common/textscan.h"
#include "source/common/ai/npcai/bossstates/bosstuningkeys.h"
#include "source/common/ai/npcai/bosstuning.h"

// Turns the boss definition texts into BossStateDefTable, gBossLocoDefs and, through each kind's
// own parser, the tuning values. LoadBossDefinitions walks the kinds and hands each loaded text to
// ParseBossDefinitionText, which passes every bossdef block to ReadBossDef and from there to the
// statedef, locodef or tuning reader. One cursor runs through all of them: each reader returns it
// past what it consumed, and a null cursor travels back up and stops the file. The failure flag
// travels separately in tReadContext and decides whether a file counts as read or refused. The
// tuning checks and the summary follow the last file, and gLoaded then turns later calls into
// no-ops.
const char* const BOSS_STATE_NAMES[NUM_BOSS_STATES + 1] = {
    "Idle",
    "Dead",
    "Move",
    "Chase",
    "Dodge",
    "Relent",
    "ReactToHit",
    "RunToPoint",
    "GetBetterPosition",
    "Retreat",
    "Return",
    "Taunt",
    "Reload",
    "SwapWeapons",
    "Cover",
    "Clearout",
    "Melee",
    "MeleeBlock",
    "MeleeSpecial",
    "MeleeMove",
    "MeleePounce",
    "ProjectileBlock",
    "Charge",
    "ChargeFinish",
    "ChargePrepare",
    "ThrowProp",
    "ThrowPlayer",
    "Shoot",
    "ShootClearout",
    "ShootMadly",
    "Windup",
    "Minigame",
    "Scripted",
    "Vulnerable",
    "Approach",
    "Interaction",
    "Parry",
    "Patrol",
    "Debug",
    "JumpUp",
    "JumpDown",
    "JumpUtility",
    "ClimbUp",
    "ClimbDown",
    "Ice",
    "Wire",
    "Fireworks",
    "FacingDonut",
    "CrazyDonut",
    "Stuck",
    "Reverse",
    "ZombieClearout",
    nullptr,
};

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double TWO_PI = 2.0 * PI;
constexpr double RADIANS_PER_DEGREE = PI / 180.0;
// The fixed part of PATH_FORMAT takes 26 characters and the terminator one, which leaves 37 for
// the kind name; snprintf cuts a longer name short rather than writing past the buffer.
constexpr int32_t PATH_LENGTH = 64;
constexpr const char* PATH_FORMAT = "data/datafile/battles/%s.txt";

bool gLoaded = false;
tBossDefinitionSummary gSummary;

// The file being read, for the log lines.
struct tReadContext {
    // Borrowed from the caller, not copied: the text must outlive the context.
    const char* mPath = "";
    bool mFailed = false;
};

// A token that stops the read, logged with the file's path.
void Refuse(tReadContext& context, const char* what, const char* token, int32_t length) {
    // Only marks the failure and logs it; the caller still has to return null or false for the
    // read to stop.
    context.mFailed = true;
    // The precision bounds the print to the token's length, because a token is a stretch of the
    // file's text with no terminator of its own.
    dbLog("[BOSS] \"%s\": %s \"%.*s\"; the rest of the file is ignored\n", context.mPath, what,
          static_cast<int>(length), token != nullptr ? token : "");
}

bool Matches(const char* token, int32_t length, const char* keyword) {
    return BossTuningKeyMatches(token, length, keyword);
}

// "Expecting a character": after blanks, one character is consumed, whatever it is; never the
// terminator.
const char* ExpectCharacter(const char* cursor) {
    cursor = SkipWhitespace(cursor);
    return *cursor != '\0' ? cursor + 1 : cursor;
}

// The kind whose name begins with the token, in kind order; kind 20's empty name is never matched.
tBossKind MatchKind(const char* token, int32_t length) {
    for (tBossKind kind = 0; kind < NUM_BOSS_KINDS; ++kind)
        if (Matches(token, length, BOSS_KIND_NAMES[kind])) return kind;
    return BOSS_KIND_NONE;
}

// Scans in id order and returns the first match, so the order of BOSS_STATE_NAMES both fixes the
// ids and decides between names that match the same token. "Chase" gives 3, its index in the
// table.
tBossStateId MatchState(const char* token, int32_t length) {
    for (tBossStateId state = 0; state < NUM_BOSS_STATES; ++state)
        if (Matches(token, length, BOSS_STATE_NAMES[state])) return state;
    return BOSS_STATE_NONE;
}

// Steps over the "=" and takes the value token; false (logged) when the text ends first.
bool ReadValue(tReadContext& context, const char** cursor, const char* key, int32_t keyLength, const char** value,
               int32_t* length) {
    *cursor = NextToken(ExpectCharacter(*cursor), value, length);
    if (*length > 0) return true;
    Refuse(context, "the file ends before the value of", key, keyLength);
    return false;
}

// A float field of a statedef or locodef: a value beyond the float range keeps the field (logged;
// stored says whether the field was written). False when the text ends before the value.
bool ReadFieldFloat(tReadContext& context, const char** cursor, const char* key, int32_t keyLength, float* out,
                    bool* stored = nullptr) {
    // Cleared before anything can return, so a caller that passes stored never sees a leftover
    // true.
    if (stored != nullptr) *stored = false;
    const char* value = nullptr;
    int32_t length = 0;
    if (!ReadValue(context, cursor, key, keyLength, &value, &length)) return false;
    float parsed = 0.0f;
    // Only OutOfRange keeps the old field; any other result stores what was parsed.
    if (ParseBossFloat(value, length, &parsed) == eBossNumber::OutOfRange) {
        dbLog("[BOSS] \"%s\": the value \"%.*s\" of \"%.*s\" is beyond the float range; the field is kept\n",
              context.mPath, static_cast<int>(length), value, static_cast<int>(keyLength), key);
        // True although nothing was stored: the value token has been consumed, so the reader can
        // go on with the next key.
        return true;
    }
    *out = parsed;
    if (stored != nullptr) *stored = true;
    return true;
}

// Degrees to radians reduced by whole turns into 0 to 2 pi, or -pi to pi; the remainder keeps huge
// angles from looping.
float WrapDegreesPositive(float degrees) {
    // fmod keeps the sign of the angle, so a negative one still needs a turn added: -90 degrees is
    // about -1.571 and becomes 4.712, while 450 degrees leaves 1.571.
    double radians = std::fmod(static_cast<double>(degrees) * RADIANS_PER_DEGREE, TWO_PI);
    if (radians < 0.0) radians += TWO_PI;
    // A tiny negative remainder plus a whole turn can round to exactly two pi, which this folds
    // back to 0 to keep the range half open.
    if (radians >= TWO_PI) radians = 0.0;
    return static_cast<float>(radians);
}
float WrapDegreesSigned(float degrees) {
    double radians = static_cast<double>(degrees) * RADIANS_PER_DEGREE;
    // Angles already within half a turn skip the reduction. 270 degrees is about 4.712, which fmod
    // leaves alone and the subtraction below turns into -1.571; -270 degrees comes out as 1.571
    // the same way.
    if (radians > PI || radians < -PI) {
        radians = std::fmod(radians, TWO_PI);
        if (radians > PI) radians -= TWO_PI;
        if (radians < -PI) radians += TWO_PI;
    }
    return static_cast<float>(radians);
}

// Reads one statedef after its keyword: the state name, one opening character, then keys up to the
// closing brace. Returns the cursor past the brace, or null once an error has been logged.
const char* ReadStateDef(tReadContext& context, tBossKind kind, const char* cursor) {
    const char* token = nullptr;
    int32_t length = 0;
    cursor = NextToken(cursor, &token, &length);
    const tBossStateId state = MatchState(token, length);
    if (state == BOSS_STATE_NONE) {
        Refuse(context, length > 0 ? "unknown boss state" : "the file ends before the state of a statedef", token,
               length);
        return nullptr;
    }
    // The fields are written straight into the shared table, so those read before an error stay,
    // and a key the file leaves out keeps the value it had.
    tBossStateDef& def = BossStateDefTable[kind][state];
    cursor = ExpectCharacter(cursor);
    for (;;) {
        cursor = NextToken(cursor, &token, &length);
        if (length == 0) {
            Refuse(context, "the file ends inside the statedef of", BOSS_STATE_NAMES[state],
                   static_cast<int32_t>(std::strlen(BOSS_STATE_NAMES[state])));
            return nullptr;
        }
        // No nesting is counted: the first lone closing brace ends the statedef.
        if (token[0] == '}' && length == 1) return cursor;
        float* field = nullptr;
        bool time = false;
        if (Matches(token, length, "min_time")) {
            field = &def.mMinTime, time = true;
        } else if (Matches(token, length, "max_time")) {
            field = &def.mMaxTime, time = true;
        } else if (Matches(token, length, "min_delay")) {
            field = &def.mMinDelay, time = true;
        } else if (Matches(token, length, "min_dist")) {
            field = &def.mMinDist;
        } else if (Matches(token, length, "max_dist")) {
            field = &def.mMaxDist;
        } else if (Matches(token, length, "max_angle")) {
            // The angle takes its own path because it needs converting and may be negative, which
            // the clamp at the end of the loop would destroy. Without the stored test, an
            // out-of-range value would replace the field with 0 radians instead of keeping it.
            float degrees = 0.0f;
            bool stored = false;
            if (!ReadFieldFloat(context, &cursor, token, length, &degrees, &stored)) return nullptr;
            if (stored) def.mMaxAngle = WrapDegreesSigned(degrees);
            continue;
        } else {
            // Only the key itself is dropped here; whatever follows it comes round as further
            // tokens and is tested against the keys again.
            continue;  // a stray token
        }
        float value = 0.0f;
        bool stored = false;
        if (!ReadFieldFloat(context, &cursor, token, length, &value, &stored)) return nullptr;
        // Negative input is normalised by the type of field: "min_time = -5" stores NO_TIME, which
        // is -1, while "min_dist = -5" stores 0.
        if (stored) *field = value < 0.0f ? (time ? tBossStateDef::NO_TIME : 0.0f) : value;
    }
}

// Finishes a locodef and adds it to its kind's block. The record arrives by value with its angles
// still in degrees, so this must be the one place that converts them; a second pass would treat
// radians as degrees.
void AppendLocoDef(tReadContext& context, tBossKind kind, tBossLocoDef def) {
    tBossLocoDefBlock& block = gBossLocoDefs[kind];
    // A full block drops the record but does not mark the context as failed, so the rest of the
    // file is still read and the file can count as read whole.
    if (block.mCount >= NUM_BOSS_LOCODEFS) {
        dbLog("[BOSS] \"%s\": kind %s already holds %d locodefs; the locodef is refused\n", context.mPath,
              BOSS_KIND_NAMES[kind], NUM_BOSS_LOCODEFS);
        return;
    }
    def.mInAngle = WrapDegreesPositive(def.mInAngle);
    def.mOutAngle = WrapDegreesPositive(def.mOutAngle);
    def.mTurnAngle = WrapDegreesPositive(def.mTurnAngle);
    def.mWarpTurnAngle = WrapDegreesPositive(def.mWarpTurnAngle);
    // Written as a negated comparison so that a NaN, which fails every comparison, also ends up at
    // the minimum.
    if (!(def.mSpeedWarp >= tBossLocoDef::MIN_SPEED_WARP)) def.mSpeedWarp = tBossLocoDef::MIN_SPEED_WARP;
    if (def.mSpeedWarp > tBossLocoDef::MAX_SPEED_WARP) def.mSpeedWarp = tBossLocoDef::MAX_SPEED_WARP;
    // The count always names the next free slot; the check at the top keeps it inside the array.
    block.mDefs[block.mCount++] = def;
}

// Reads one locodef after its keyword and returns the cursor past its closing brace, or null when
// the text ends first. Unlike a statedef it has no name before the opening character.
const char* ReadLocoDef(tReadContext& context, tBossKind kind, const char* cursor) {
    // Collected in a local record and appended only at the closing brace, so a locodef cut off by
    // an error or the end of the text leaves nothing in the table.
    tBossLocoDef def;
    cursor = ExpectCharacter(cursor);
    const char* token = nullptr;
    int32_t length = 0;
    for (;;) {
        cursor = NextToken(cursor, &token, &length);
        if (length == 0) {
            Refuse(context, "the file ends inside a locodef of", BOSS_KIND_NAMES[kind],
                   static_cast<int32_t>(std::strlen(BOSS_KIND_NAMES[kind])));
            return nullptr;
        }
        if (token[0] == '}' && length == 1) {
            AppendLocoDef(context, kind, def);
            return cursor;
        }
        const char* value = nullptr;
        int32_t valueLength = 0;
        if (Matches(token, length, "name")) {
            if (!ReadValue(context, &cursor, token, length, &value, &valueLength)) return nullptr;
            def.mName = HashName(value, valueLength);
        } else if (Matches(token, length, "id") || Matches(token, length, "chooser_value")) {
            if (!ReadValue(context, &cursor, token, length, &value, &valueLength)) return nullptr;
            def.mId = ParseInt(value);
        } else if (Matches(token, length, "in_speed")) {
            if (!ReadFieldFloat(context, &cursor, token, length, &def.mInSpeed)) return nullptr;
        } else if (Matches(token, length, "in_angle")) {
            if (!ReadFieldFloat(context, &cursor, token, length, &def.mInAngle)) return nullptr;
        } else if (Matches(token, length, "out_speed")) {
            if (!ReadFieldFloat(context, &cursor, token, length, &def.mOutSpeed)) return nullptr;
        } else if (Matches(token, length, "out_angle")) {
            if (!ReadFieldFloat(context, &cursor, token, length, &def.mOutAngle)) return nullptr;
        } else if (Matches(token, length, "turn_angle")) {
            if (!ReadFieldFloat(context, &cursor, token, length, &def.mTurnAngle)) return nullptr;
        } else if (Matches(token, length, "warp_turn_angle")) {
            if (!ReadFieldFloat(context, &cursor, token, length, &def.mWarpTurnAngle)) return nullptr;
        } else if (Matches(token, length, "speed_warp")) {
            if (!ReadFieldFloat(context, &cursor, token, length, &def.mSpeedWarp)) return nullptr;
        } else if (Matches(token, length, "trans") || Matches(token, length, "translation")) {
            // Three floats, one character stepped over before each (the "=", then the commas).
            float* components[3] = {&def.mTrans.x, &def.mTrans.y, &def.mTrans.z};
            // For "trans = 1, 2, 3" the three rounds step over the "=", the first comma and the
            // second comma. A component beyond the float range keeps its default while the others
            // are still read.
            for (float* component : components)
                if (!ReadFieldFloat(context, &cursor, token, length, component)) return nullptr;
        }
        // Other tokens are skipped.
    }
}

// The kind's summary flags from every record it holds; moving-warp-turn is only ever set.
void SummariseLocoDefs(tBossKind kind) {
    tBossLocoDefBlock& block = gBossLocoDefs[kind];
    const bool warped = block.mMovingWarpTurn;
    SetLocoCapabilities(block);
    block.mMovingWarpTurn = block.mMovingWarpTurn || warped;
}

// One "bossdef" block after its keyword; null to stop the file.
const char* ReadBossDef(tReadContext& context, const char* cursor) {
    const char* token = nullptr;
    int32_t length = 0;
    cursor = NextToken(cursor, &token, &length);
    // The kind comes from the block's own token, not from the file's name, and selects both the
    // table row and the parser used below.
    const tBossKind kind = MatchKind(token, length);
    if (kind == BOSS_KIND_NONE) {
        Refuse(context, length > 0 ? "unknown boss kind" : "the file ends before the kind of a bossdef", token, length);
        return nullptr;
    }
    cursor = ExpectCharacter(cursor);
    const tBossTuningParser parser = BossTuningParsers[kind];
    for (;;) {
        cursor = NextToken(cursor, &token, &length);
        // The cursor is not null here, so ParseBossDefinitionText finds the end for itself. A
        // bossdef without its closing brace therefore does not fail the file, whereas an unclosed
        // statedef or locodef does.
        if (length == 0) break;  // the end of the text ends the block
        if (token[0] == '}' && length == 1) break;
        if (Matches(token, length, "statedef")) {
            cursor = ReadStateDef(context, kind, cursor);
        } else if (Matches(token, length, "locodef")) {
            cursor = ReadLocoDef(context, kind, cursor);
        } else if (parser != nullptr) {
            // A key the parser does not know is not consumed: its "=" and value come round as tokens.
            parser(&cursor, token, length);
        }
        if (cursor == nullptr) break;
    }
    // Runs after a failed read too, so the flags match the locodefs that were appended before the
    // error.
    SummariseLocoDefs(kind);
    return cursor;
}

void ResetTables() {
    for (tBossKind kind = 0; kind < NUM_BOSS_KINDS; ++kind) {
        // This also puts mKind and mState back to their none values; LoadBossDefinitions stamps
        // them again.
        for (tBossStateId state = 0; state < NUM_BOSS_STATES; ++state) BossStateDefTable[kind][state] = {};
        gBossLocoDefs[kind] = tBossLocoDefBlock{};
    }
    for (tHelicopterAnimRecord& record : HelicopterAnimRecords) record = tHelicopterAnimRecord{};
}

int32_t CountLocoDefs() {
    int32_t count = 0;
    for (const tBossLocoDefBlock& block : gBossLocoDefs) count += block.mCount;
    return count;
}

}  // namespace

void ResetAttackMap() {
    gHelicopterAttackMap[0] = HELICOPTER_NO_ATTACK;
    // Entry 1 becomes 11 and entry 10 becomes 20; entry 0 is set apart because it stands for no
    // attack.
    for (int32_t i = 1; i < NUM_HELICOPTER_ATTACK_MAP_ENTRIES; ++i) gHelicopterAttackMap[i] = 10 + i;
    gHelicopterBossTuning.mTargetAnim = HELICOPTER_NO_ATTACK;
}

bool ParseBossDefinitionText(const char* text, const char* path) {
    tReadContext context;
    context.mPath = path != nullptr ? path : "";
    // Null text counts as nothing to read, not as a failure. It returns before the tuning source
    // is set, so each call that sets the source also clears it.
    if (text == nullptr) return true;
    SetBossTuningSource(context.mPath);
    const char* cursor = text;
    const char* token = nullptr;
    int32_t length = 0;
    while (cursor != nullptr) {
        cursor = NextToken(cursor, &token, &length);
        if (length == 0) break;
        if (Matches(token, length, "bossdef")) cursor = ReadBossDef(context, cursor);
        // Any other token is skipped.
    }
    SetBossTuningSource("");
    return !context.mFailed;
}

void LoadBossDefinitions() {
    // The flag is set at the end even when there was no data file manager, so the manager must
    // exist before the first call; otherwise the kinds keep their defaults and later calls do not
    // try again.
    if (gLoaded) return;
    gSummary = {};
    // The values the checks below may put back: the defaults, since no file has been read yet.
    const tBossTuningCheckedValues defaults = CaptureBossTuningCheckedValues();
    cDataFileManager* files = cDataFileManager::HasInstance() ? cDataFileManager::Instance() : nullptr;
    for (tBossKind kind = 0; kind < NUM_BOSS_KINDS; ++kind) {
        for (tBossStateId state = 0; state < NUM_BOSS_STATES; ++state) {
            BossStateDefTable[kind][state].mKind = kind;
            BossStateDefTable[kind][state].mState = state;
        }
        tBossLocoDefBlock& block = gBossLocoDefs[kind];
        // Resetting the count is enough to empty the block: old records past it are ignored until
        // an append overwrites them.
        block.mCount = 0;
        block.mStartsWithTurn = block.mStopsWithTurn = block.mMovingTurn = block.mMovingWarpTurn = false;
        if (files == nullptr) continue;
        char path[PATH_LENGTH];
        std::snprintf(path, sizeof(path), PATH_FORMAT, BOSS_KIND_NAMES[kind]);
        // Lowers only the ASCII capitals, independent of locale. The log lines show this lowered
        // path.
        for (char* c = path; *c != '\0'; ++c)
            if (*c >= 'A' && *c <= 'Z') *c = static_cast<char>(*c - 'A' + 'a');
        if (!files->FileExists(path)) continue;  // the kind keeps its defaults
        char* text = files->LoadFile(path, MAP_TEMP, 0, MEM_TEMP, 4);
        // A file that is missing or does not load counts neither as read nor as refused, so the
        // two counts can add up to less than the number of kinds.
        if (text == nullptr) continue;
        if (ParseBossDefinitionText(text, path)) {
            ++gSummary.mFilesRead;
        } else {
            ++gSummary.mFilesRefused;
        }
        // Released only after the parse, since the cursor and the tokens point into this buffer.
        operator delete[](text);
    }
    // Counted from the tables rather than while reading, so records refused by a full block are
    // left out and those kept from a refused file are included.
    gSummary.mLocoDefsKept = CountLocoDefs();
    // One pass after the last file, so the checks judge the final values, whichever file set them.
    gSummary.mTuningValuesRefused = EnforceBossTuningChecks(defaults);
    gLoaded = true;
    dbLog("[BOSS] Boss definitions: %d files read, %d refused, %d locodefs kept\n", gSummary.mFilesRead,
          gSummary.mFilesRefused, gSummary.mLocoDefsKept);
}

// All counts are zero until the loader has run.
const tBossDefinitionSummary& GetBossDefinitionSummary() { return gSummary; }

void ResetBossDefinitionsForTest() {
    gLoaded = false;
    gSummary = {};
    ResetTables();
    ResetBossTuningToDefaults();
}

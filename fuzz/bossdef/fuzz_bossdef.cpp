// Fuzz target of the boss definition files: arbitrary text through the definition walk (every kind's
// tuning reader, the statedef and locodef readers and the value readers), then each kind's tuning
// parser over the text's tokens. The tables must stay within their capacities and every value finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "library/systemlib/common/textscan.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/npcai/bossstates/bosstuningkeys.h"

namespace {

constexpr float PI = 3.14159266f;
constexpr float TWO_PI = 6.28318531f;
constexpr int32_t MAX_PARSER_TOKENS = 64;

bool IsFinite(const COORD3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void CheckTables() {
    for (tBossKind kind = 0; kind < NUM_BOSS_KINDS; ++kind) {
        for (tBossStateId state = 0; state < NUM_BOSS_STATES; ++state) {
            const tBossStateDef& def = BossStateDefTable[kind][state];
            fuzzsupport::Check(std::isfinite(def.mMinTime) && std::isfinite(def.mMaxTime) &&
                               std::isfinite(def.mMinDelay) && def.mMinDist >= 0.0f && def.mMaxDist >= 0.0f);
            fuzzsupport::Check(def.mMaxAngle >= -PI && def.mMaxAngle <= PI);
        }
        const tBossLocoDefBlock& block = gBossLocoDefs[kind];
        fuzzsupport::Check(block.mCount >= 0 && block.mCount <= NUM_BOSS_LOCODEFS);
        for (int32_t i = 0; i < block.mCount; ++i) {
            const tBossLocoDef& def = block.mDefs[i];
            for (const float angle : {def.mInAngle, def.mOutAngle, def.mTurnAngle, def.mWarpTurnAngle})
                fuzzsupport::Check(angle >= 0.0f && angle <= TWO_PI);
            fuzzsupport::Check(def.mSpeedWarp >= tBossLocoDef::MIN_SPEED_WARP &&
                               def.mSpeedWarp <= tBossLocoDef::MAX_SPEED_WARP);
            fuzzsupport::Check(std::isfinite(def.mInSpeed) && std::isfinite(def.mOutSpeed) && IsFinite(def.mTrans));
        }
    }
    for (int32_t l = 0; l < NUM_BOSS_TUNING_LISTS; ++l) {
        const tBossTuningList& list = GetBossTuningList(static_cast<eBossTuningList>(l));
        for (int32_t i = 0; i < list.mCount; ++i) {
            const tBossTuningEntry& entry = list.mEntries[i];
            if (entry.mFloat != nullptr) fuzzsupport::Check(std::isfinite(*entry.mFloat));
            if (entry.mVector != nullptr) fuzzsupport::Check(IsFinite(*entry.mVector));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::QuietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::vector<char> text(data, data + size);
    text.push_back('\0');  // every text handed to the reader ends in a NUL
    ResetBossDefinitionsForTest();
    ParseBossDefinitionText(text.data(), "fuzz.txt");
    CheckTables();
    for (tBossKind kind = 0; kind < NUM_BOSS_KINDS; ++kind) {
        const tBossTuningParser parser = BossTuningParsers[kind];
        if (parser == nullptr) continue;
        const char* cursor = text.data();
        const char* token = nullptr;
        int32_t length = 0;
        // The first tokens are enough to reach every reader; the walk above took the whole text.
        for (int32_t tokens = 0; tokens < MAX_PARSER_TOKENS; ++tokens) {
            cursor = NextToken(cursor, &token, &length);
            if (length == 0) break;
            parser(&cursor, token, length);
        }
    }
    CheckTables();
    return 0;
}

/*
 * Compares two records for a sort, with a negative answer when the first goes ahead. Score entries
 * go straight through LargerFirst, while node ranks pass CompareClass first and get to their value
 * or key only when both fall in the same class. The sort may therefore use one key without mixing
 * the classes.
 */
#include "source/common/ai/npcai/bossstates/bosssortorders.h"

#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"

namespace {

// Larger first; a value that is no number after every number, so that the order stays strict.
int32_t LargerFirst(float a, float b) {
    if (a > b) return -1;
    if (a < b) return 1;
    const bool aNumber = a == a;
    const bool bNumber = b == b;
    if (aNumber != bNumber) return aNumber ? -1 : 1;
    return 0;
}

int32_t LargerFirst(int32_t a, int32_t b) { return a > b ? -1 : (a < b ? 1 : 0); }

int32_t ValueClass(float value) { return value > 0.0f ? 0 : (value == 0.0f ? 1 : 2); }

int32_t CompareClass(const tBossNodeRank& a, const tBossNodeRank& b) {
    // The class numbers are negated because LargerFirst puts the larger one ahead: classes 0 and 2
    // become 0 and -2, so the positive value leads.
    return LargerFirst(-ValueClass(a.mValue), -ValueClass(b.mValue));
}

int32_t CompareByKey(const tBossNodeRank& a, const tBossNodeRank& b, int32_t key) {
    if (const int32_t byClass = CompareClass(a, b); byClass != 0) return byClass;
    return LargerFirst(a.mKeys[key], b.mKeys[key]);
}

}  // namespace

int32_t CompareScoreAscending(const tBossRankEntry& a, const tBossRankEntry& b) {
    return LargerFirst(b.mValue, a.mValue);
}

int32_t CompareScoreDescending(const tBossRankEntry& a, const tBossRankEntry& b) {
    return LargerFirst(a.mValue, b.mValue);
}

int32_t CompareNodeRankByValue(const tBossNodeRank& a, const tBossNodeRank& b) {
    if (const int32_t byClass = CompareClass(a, b); byClass != 0) return byClass;
    return LargerFirst(a.mValue, b.mValue);
}

int32_t CompareNodeRankByKeyA(const tBossNodeRank& a, const tBossNodeRank& b) { return CompareByKey(a, b, 0); }
int32_t CompareNodeRankByKeyB(const tBossNodeRank& a, const tBossNodeRank& b) { return CompareByKey(a, b, 1); }
int32_t CompareNodeRankByKeyC(const tBossNodeRank& a, const tBossNodeRank& b) { return CompareByKey(a, b, 2); }

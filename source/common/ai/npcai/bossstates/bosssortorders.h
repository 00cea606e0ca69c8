// The orders the boss logics sort by: score lists (the candidate rankings among them) and the rank
// records of a search over boss nodes. Each compares two records for a standard sort: negative puts
// the first argument first, 0 when they tie.
#pragma once

#include <cstdint>

struct tBossRankEntry;

// One boss node's rank in a search: a signed value, a word, three integer keys and the node's index.
struct tBossNodeRank {
    float mValue = 0.0f;
    int32_t mWord = 0;
    int32_t mKeys[3] = {};
    int32_t mNode = 0;
};

// By the entry's score (its second field): smaller first / larger first.
int32_t CompareScoreAscending(const tBossRankEntry& a, const tBossRankEntry& b);
int32_t CompareScoreDescending(const tBossRankEntry& a, const tBossRankEntry& b);

// Node ranks go by class first: a value above 0, then a value of 0, then a value below 0 (a value that
// is no number counts as below 0), so that every order is a strict weak one. Within a class the larger
// value, or the larger first, second or third key, goes first.
int32_t CompareNodeRankByValue(const tBossNodeRank& a, const tBossNodeRank& b);
int32_t CompareNodeRankByKeyA(const tBossNodeRank& a, const tBossNodeRank& b);
int32_t CompareNodeRankByKeyB(const tBossNodeRank& a, const tBossNodeRank& b);
int32_t CompareNodeRankByKeyC(const tBossNodeRank& a, const tBossNodeRank& b);

// The comparison as the "goes first" test a standard sort takes.
template <class T, int32_t (*COMPARE)(const T&, const T&)>
struct tBossSortOrder {
    bool operator()(const T& a, const T& b) const { return COMPARE(a, b) < 0; }
};

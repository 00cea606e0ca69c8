// The achievements granted and the combo-card and game-show checks.
#include "source/common/ai/achievementmanager/achievementmanager.h"

#include <algorithm>

#include "library/systemlib/common/debug.h"
#include "source/common/core/config.h"
#include "source/common/storage/playerdatatracker.h"

namespace {
struct tKindAward {
    int32_t mKind;
    int32_t mCount;
    int32_t mAchievement;
};
constexpr tKindAward KIND_AWARDS[] = {{9, 8, 41}, {10, 4, 42}, {11, 2, 43}, {13, 1, 50}};
constexpr int32_t FIRST_COUNTED_KIND = 9;
constexpr int32_t LAST_COUNTED_KIND = 13;
constexpr int32_t LAST_SUMMED_KIND = 12;
constexpr int32_t ALL_CARDS_COUNT = 48;  // more than this: every card
constexpr int32_t ALL_CARDS_ACHIEVEMENT = 45;
constexpr int32_t HALF_CARDS_COUNT = 25;
constexpr int32_t HALF_CARDS_ACHIEVEMENT = 44;
}  // namespace

cAchievementManager& cAchievementManager::Instance() {
    static cAchievementManager manager;
    return manager;
}

bool cAchievementManager::AwardAchievement(int32_t id) {
    if (gConfig.enable_prolog_experience || gConfig.enable_e3_demo_experience || HasAchievement(id)) return false;
    mAwarded.push_back(id);
    dbPrintf("[ACHIEVEMENT] Achievement %d granted\n", id);
    return true;
}

bool cAchievementManager::HasAchievement(int32_t id) const {
    return std::find(mAwarded.begin(), mAwarded.end(), id) != mAwarded.end();
}

void cAchievementManager::Clear() { mAwarded.clear(); }

void cAchievementManager::ClearCardCategories() {
    std::fill(std::begin(mCardCategories), std::end(mCardCategories), -1);
}

void cAchievementManager::CheckCollectionAwards(const cPlayerDataTracker& tracker) {
    int32_t counts[LAST_COUNTED_KIND + 1] = {};
    for (int32_t card = 0; card < NUM_CARDS; ++card) {
        const int32_t kind = mCardCategories[card];
        if (kind >= FIRST_COUNTED_KIND && kind <= LAST_COUNTED_KIND && tracker.GetComboCardState(card) != 0)
            ++counts[kind];
    }
    for (const tKindAward& award : KIND_AWARDS)
        if (counts[award.mKind] >= award.mCount) AwardAchievement(award.mAchievement);
    int32_t summed = 0;
    for (int32_t kind = FIRST_COUNTED_KIND; kind <= LAST_SUMMED_KIND; ++kind) summed += counts[kind];
    if (summed > ALL_CARDS_COUNT)
        AwardAchievement(ALL_CARDS_ACHIEVEMENT);
    else if (summed >= HALF_CARDS_COUNT)
        AwardAchievement(HALF_CARDS_ACHIEVEMENT);
}

void cAchievementManager::CheckGameShowAwards(int32_t player, const tGameShowState& state) {
    if (state.mBikeTutorialLevel) return;
    if (player == state.mLocalPlayer) AwardAchievement(GAME_SHOW_PLAYED_ACHIEVEMENT);
    if (state.mResultCounters[0] == state.mResultCounters[1] && state.mLocalPlayerRank == 0)
        AwardAchievement(GAME_SHOW_WON_ACHIEVEMENT);
}

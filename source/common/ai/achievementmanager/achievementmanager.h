// The achievement manager in its least form: the achievements this machine's user has been granted,
// by id, and the two checks that the level-ups and the game show run. The periodic progress checks and
// the online service's awards grow here.
#pragma once

#include <cstdint>
#include <vector>

class cPlayerDataTracker;

class cAchievementManager {
public:
    // The one manager of the process, like the progress record it reads.
    static cAchievementManager& Instance();

    // Nothing while "enable_prolog_experience" or "enable_e3_demo_experience" is on; an achievement
    // already granted is not granted again. True when it was granted now.
    bool AwardAchievement(int32_t id);
    bool HasAchievement(int32_t id) const;
    const std::vector<int32_t>& GetAwarded() const { return mAwarded; }
    void Clear();

    // The combo cards' kinds: the "AchievementCategory" of each card's combo item by card index, -1
    // for a card without one.
    static constexpr int32_t NUM_CARDS = 50;
    void SetCardCategory(int32_t card, int32_t category) {
        if (card >= 0 && card < NUM_CARDS) mCardCategories[card] = category;
    }
    int32_t GetCardCategory(int32_t card) const { return card >= 0 && card < NUM_CARDS ? mCardCategories[card] : -1; }
    void ClearCardCategories();

    // The cards the record owns counted by kind: 8 of kind 9 award 41, 4 of kind 10 award 42, 2 of
    // kind 11 award 43, 1 of kind 13 awards 50; of kinds 9 to 12 together, more than 48 award 45, else
    // 25 or more award 44.
    void CheckCollectionAwards(const cPlayerDataTracker& tracker);

    // What the game-show check reads of the game.
    struct tGameShowState {
        bool mBikeTutorialLevel = false;
        int32_t mLocalPlayer = 0;
        // The game-show record's two result counters: the events played and the events set.
        int32_t mResultCounters[2] = {};
        int32_t mLocalPlayerRank = -1;
    };
    static constexpr int32_t GAME_SHOW_PLAYED_ACHIEVEMENT = 38;
    static constexpr int32_t GAME_SHOW_WON_ACHIEVEMENT = 39;
    // Nothing in the bike tutorial level; the local player's index awards 38, and a show whose counters
    // agree with the local player ranked first awards 39.
    void CheckGameShowAwards(int32_t player, const tGameShowState& state);

private:
    cAchievementManager() { ClearCardCategories(); }

    int32_t mCardCategories[NUM_CARDS];
    std::vector<int32_t> mAwarded;
};

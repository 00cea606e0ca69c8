// The achievement manager in its least form: the achievements this machine's user has been granted,
// by id, and the two checks that the level-ups and the game show run. The periodic progress checks and
// the online service's awards grow here.
#pragma once

#include <cstdint>
#include <vector>

class cPlayerDataTracker;

// The debug switch of the collection display.
extern bool gCollectionDebug;

// What the periodic check reads of the local player's progress and of the game around it.
struct tAchievementProgress {
    int32_t mMaskedZombiesNearby = 0;
    int32_t mZombiesKilled = 0;
    int32_t mGasZombieKills = 0;
    int32_t mRerodipathsDefeated = 0;
    int32_t mMoneySpent = 0;
    bool mHostOrOffline = true;
    int32_t mRescuedSurvivors = 0;
    // The safe house's survivor records, and how many of them from the first on were met.
    int32_t mSurvivorRecords = 0;
    int32_t mMetInOrder = 0;
};

// The platform's achievement service for the active local user, the progress the checks read and what
// an award leaves behind.
class cAchievementServices {
public:
    virtual ~cAchievementServices() = default;
    // The service takes awards now; a refusal leaves the check for a later frame.
    virtual bool CanReceiveNow() = 0;
    virtual bool IsEarned(int32_t id) = 0;
    // The id awarded through the service; whether it took it.
    virtual bool AwardOnPlatform(int32_t id) = 0;
    virtual bool GetProgress(tAchievementProgress* progress) = 0;
    virtual void SetProgressFlag(int32_t flag) = 0;
    // The telemetry report "achieved" at the local player's place.
    virtual void ReportAchieved(int32_t id) = 0;
    // The harness scripts whether the platform's least form takes awards; a real service ignores it.
    virtual void ScriptPlatform(bool) {}
};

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
    // A story mission succeeded in a network game: the tracker keeps its name, and the nineteenth
    // different one earns the co-op story award.
    static constexpr int32_t COOP_STORY_ACHIEVEMENT = 31;
    void OnCoopStoryMissionSucceeded(cPlayerDataTracker& tracker, const char* mission);
    static constexpr int32_t GAME_SHOW_PLAYED_ACHIEVEMENT = 38;
    static constexpr int32_t GAME_SHOW_WON_ACHIEVEMENT = 39;
    // Nothing in the bike tutorial level; the local player's index awards 38, and a show whose counters
    // agree with the local player ranked first awards 39.
    void CheckGameShowAwards(int32_t player, const tGameShowState& state);

    // ---- The progress checks ----
    static constexpr float CHECK_INTERVAL = 2.0f;
    void SetServices(cAchievementServices* services) { mServices = services; }
    cAchievementServices* GetServices() const { return mServices; }
    // Every two seconds, once the platform takes awards, the progress checks in their order.
    void Update(float frameTime);
    void RunChecks(const tAchievementProgress& progress);
    float GetCheckTimer() const { return mCheckTimer; }
    // Level 25 awards 19, level 50 awards 20.
    void OnLevelUp(int32_t level);
    // The three hit counters the damage notification raises.
    static constexpr int32_t NUM_HIT_COUNTERS = 3;
    int32_t mHitCounters[NUM_HIT_COUNTERS] = {};
    // The collection display: eleven lines from y 0.22, 0.018 apart at x 0.03, then the last item.
    static constexpr float COLLECTION_X = 0.03f;
    static constexpr float COLLECTION_Y = 0.22f;
    static constexpr float COLLECTION_STEP = 0.018f;
    static constexpr float COLLECTION_LAST_Y = 0.436f;
    static constexpr int32_t NUM_COLLECTION_LINES = 11;
    static void FormatCollectionLines(const int32_t (&counts)[NUM_COLLECTION_LINES], const char* last,
                                      char (&lines)[NUM_COLLECTION_LINES + 1][64]);
    // The filled entries at the front of each of the record's collection lists, in the display's order:
    // counting stops at the first empty entry or at the list's end.
    static void CountCollections(const cPlayerDataTracker& tracker, int32_t (&counts)[NUM_COLLECTION_LINES]);
    // The collection display, drawn while its debug switch is on. The record names no last collected
    // item, so its line shows none.
    static void DrawCollectionDebug(const cPlayerDataTracker* tracker);

private:
    cAchievementManager() { ClearCardCategories(); }

    cAchievementServices* mServices = nullptr;
    float mCheckTimer = 0.0f;

    int32_t mCardCategories[NUM_CARDS];
    std::vector<int32_t> mAwarded;
};

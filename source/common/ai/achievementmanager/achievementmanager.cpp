// The achievements granted and the combo-card and game-show checks.
#include "source/common/ai/achievementmanager/achievementmanager.h"

#include <algorithm>
#include <cstdio>

#include "library/renderlib/common/debugrender.h"
#include "library/systemlib/common/debug.h"
#include "source/common/core/config.h"
#include "source/common/storage/playerdatatracker.h"

namespace {
// Decides when achievements are granted and keeps the list of those granted here. Checks come from
// several sides: a timed poll of progress from the platform services, single events such as a
// level-up or a finished mission, combo-card counts and game-show results. They all end in
// AwardAchievement, which refuses an id already held, so a check may run again while its condition
// still holds. Card checks depend on the category table, where a cleared entry counts for nothing.
// A separate debug path counts the tracker's collection lists, formats them and draws them without
// granting anything.
struct tKindAward {
    int32_t mKind;
    int32_t mCount;
    int32_t mAchievement;
};
// Kind, cards needed, achievement: eight held cards of kind 9 grant 41. Kind 12 has no award of
// its own but still counts towards the sum, while kind 13 has an award and stays out of the sum.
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

// Returns true only for a new grant; a blocked, repeated or refused one gives false.
bool cAchievementManager::AwardAchievement(int32_t id) {
    if (gConfig.enable_prolog_experience || gConfig.enable_e3_demo_experience || HasAchievement(id)) return false;
    // Through the platform when the game has one: an achievement it holds already, or one it does not
    // take, is not granted here either.
    if (mServices != nullptr && (mServices->IsEarned(id) || !mServices->AwardOnPlatform(id))) return false;
    // Recorded only after the platform took it, so a refused id stays absent from the list and a
    // later check asks again.
    mAwarded.push_back(id);
    dbPrintf("[ACHIEVEMENT] Achievement %d granted\n", id);
    if (mServices != nullptr) mServices->ReportAchieved(id);
    return true;
}

void cAchievementManager::OnCoopStoryMissionSucceeded(cPlayerDataTracker& tracker, const char* mission) {
    if (tracker.AddCoopStoryMission(mission) == cPlayerDataTracker::NUM_COOP_STORY_MISSIONS)
        AwardAchievement(COOP_STORY_ACHIEVEMENT);
}

// The timer restarts only when the services can receive. Until then it stays past the interval, so
// each call tries again instead of waiting another full interval.
void cAchievementManager::Update(float frameTime) {
    mCheckTimer += frameTime;
    if (mCheckTimer < CHECK_INTERVAL || mServices == nullptr) return;
    if (!mServices->CanReceiveNow()) return;
    // Restarted before the progress is read, so a failed read also waits a full interval.
    mCheckTimer = 0.0f;
    tAchievementProgress progress;
    if (mServices->GetProgress(&progress)) RunChecks(progress);
}

// The progress flags are set on each pass while their condition holds, whatever AwardAchievement
// returned.
void cAchievementManager::RunChecks(const tAchievementProgress& progress) {
    struct tThreshold {
        int32_t mCount;
        int32_t mAchievement;
    };
    // Only the first of the chain that holds.
    constexpr tThreshold KILL_CHAIN[] = {{72000, 4}, {53596, 3}, {5000, 2}, {500, 1}};
    if (progress.mMaskedZombiesNearby >= 10) AwardAchievement(35);
    // Highest count first, since the loop stops at the first match: 60000 kills miss 72000, reach
    // 53596 and grant 3 alone. In rising order, 500 would hide the rest.
    for (const tThreshold& step : KILL_CHAIN)
        if (progress.mZombiesKilled >= step.mCount) {
            AwardAchievement(step.mAchievement);
            break;
        }
    if (progress.mGasZombieKills >= 1000) AwardAchievement(27);
    if (mHitCounters[0] >= 1000) {
        AwardAchievement(7);
        if (mServices != nullptr) mServices->SetProgressFlag(15);
    }
    if (mHitCounters[1] >= 1000) AwardAchievement(8);
    if (mHitCounters[2] >= 100) AwardAchievement(47);
    // Ten or more grant 6 without 5; five to nine grant 5.
    if (progress.mRerodipathsDefeated >= 10) {
        AwardAchievement(6);
        if (mServices != nullptr) mServices->SetProgressFlag(13);
    } else if (progress.mRerodipathsDefeated >= 5) {
        AwardAchievement(5);
    }
    if (progress.mHostOrOffline) {
        if (progress.mRescuedSurvivors >= 61) {
            AwardAchievement(16);
            if (mServices != nullptr) mServices->SetProgressFlag(12);
        } else if (progress.mRescuedSurvivors >= 21) {
            AwardAchievement(15);
        }
    }
    // Everybody met needs somebody to have met.
    if (progress.mSurvivorRecords > 0 && progress.mMetInOrder >= progress.mSurvivorRecords) AwardAchievement(46);
    if (progress.mMoneySpent >= 6000000) AwardAchievement(33);
}

void cAchievementManager::OnLevelUp(int32_t level) {
    if (level == 25) AwardAchievement(19);
    if (level == 50) AwardAchievement(20);
}

void cAchievementManager::FormatCollectionLines(const int32_t (&counts)[NUM_COLLECTION_LINES], const char* last,
                                                char (&lines)[NUM_COLLECTION_LINES + 1][64]) {
    struct tLine {
        const char* mFormat;
        int32_t mCapacity;
    };
    // Rows pair with the counts by position, so their order must match the list order in
    // CountCollections.
    constexpr tLine LINES[NUM_COLLECTION_LINES] = {
        {"Melee  %d / %d", 141}, {"Thrown  %d / %d", 14}, {"Firearm  %d / %d", 8},  {"Explosive  %d / %d", 6},
        {"Novelty  %d / %d", 38}, {"Combo  %d / %d", 49},  {"Food  %d / %d", 40},    {"Drinks  %d / %d", 9},
        {"Consumed  %d / %d", 9}, {"Outfits  %d / %d", 89}, {"Stores  %d / %d", 98}};
    for (int32_t n = 0; n < NUM_COLLECTION_LINES; ++n)
        std::snprintf(lines[n], sizeof(lines[n]), LINES[n].mFormat, counts[n], LINES[n].mCapacity);
    std::snprintf(lines[NUM_COLLECTION_LINES], sizeof(lines[NUM_COLLECTION_LINES]), "Last:  %s",
                  last != nullptr ? last : "");
}

bool gCollectionDebug = false;

void cAchievementManager::CountCollections(const cPlayerDataTracker& tracker, int32_t (&counts)[NUM_COLLECTION_LINES]) {
    const cPlayerDataTracker::tLifetimeStatistics& lists = tracker.mStatistics;
    // Counts entries up to the first zero, so a list must be filled from the front: 5, 9, 0, 7
    // counts as 2.
    auto front = [](const auto& list) {
        int32_t count = 0;
        for (const int32_t entry : list) {
            if (entry == 0) break;
            ++count;
        }
        return count;
    };
    const int32_t all[NUM_COLLECTION_LINES] = {front(lists.mGroup1),       front(lists.mGroup2),       front(lists.mGroup3),
                                               front(lists.mGroup4),       front(lists.mGroup5),       front(lists.mGroup6),
                                               front(lists.mGroup7),       front(lists.mGroup8First),  front(lists.mGroup8Second),
                                               front(lists.mGroup9),       front(lists.mGroup11)};
    std::copy(std::begin(all), std::end(all), std::begin(counts));
}

void cAchievementManager::DrawCollectionDebug(const cPlayerDataTracker* tracker) {
    // The renderer is fetched only with the switch on and a tracker given; a null one ends the
    // call.
    cDebugRender* render = gCollectionDebug && tracker != nullptr ? GetDebugRender() : nullptr;
    if (render == nullptr) return;
    int32_t counts[NUM_COLLECTION_LINES] = {};
    CountCollections(*tracker, counts);
    char lines[NUM_COLLECTION_LINES + 1][64];
    FormatCollectionLines(counts, nullptr, lines);
    for (int32_t n = 0; n < NUM_COLLECTION_LINES; ++n)
        render->DrawText(COLLECTION_X, COLLECTION_Y + COLLECTION_STEP * static_cast<float>(n), 1.0f, 1.0f, 1.0f, 1.0f,
                         lines[n], 0.0f, false, 1.0f);
    render->DrawText(COLLECTION_X, COLLECTION_LAST_Y, 1.0f, 1.0f, 1.0f, 1.0f, lines[NUM_COLLECTION_LINES], 0.0f, false,
                     1.0f);
}

bool cAchievementManager::HasAchievement(int32_t id) const {
    return std::find(mAwarded.begin(), mAwarded.end(), id) != mAwarded.end();
}

// Forgets only the local list; an id the services report as earned is still refused.
void cAchievementManager::Clear() { mAwarded.clear(); }

void cAchievementManager::ClearCardCategories() {
    // -1 lies outside the counted kinds, so CheckCollectionAwards skips such a card.
    std::fill(std::begin(mCardCategories), std::end(mCardCategories), -1);
}

void cAchievementManager::CheckCollectionAwards(const cPlayerDataTracker& tracker) {
    // Indexed by the kind itself, so slots below FIRST_COUNTED_KIND stay zero.
    int32_t counts[LAST_COUNTED_KIND + 1] = {};
    for (int32_t card = 0; card < NUM_CARDS; ++card) {
        const int32_t kind = mCardCategories[card];
        // The range test also keeps the index inside counts, as for a cleared category of -1.
        if (kind >= FIRST_COUNTED_KIND && kind <= LAST_COUNTED_KIND && tracker.GetComboCardState(card) != 0)
            ++counts[kind];
    }
    for (const tKindAward& award : KIND_AWARDS)
        if (counts[award.mKind] >= award.mCount) AwardAchievement(award.mAchievement);
    int32_t summed = 0;
    for (int32_t kind = FIRST_COUNTED_KIND; kind <= LAST_SUMMED_KIND; ++kind) summed += counts[kind];
    // The first test is strict: 49 cards grant 45, 48 still grant 44, and 24 grant neither.
    if (summed > ALL_CARDS_COUNT)
        AwardAchievement(ALL_CARDS_ACHIEVEMENT);
    else if (summed >= HALF_CARDS_COUNT)
        AwardAchievement(HALF_CARDS_ACHIEVEMENT);
}

void cAchievementManager::CheckGameShowAwards(int32_t player, const tGameShowState& state) {
    if (state.mBikeTutorialLevel) return;
    if (player == state.mLocalPlayer) AwardAchievement(GAME_SHOW_PLAYED_ACHIEVEMENT);
    // Looks at the local player's rank, not at the player argument; rank 0 is the one that wins,
    // and only with both result counters equal.
    if (state.mResultCounters[0] == state.mResultCounters[1] && state.mLocalPlayerRank == 0)
        AwardAchievement(GAME_SHOW_WON_ACHIEVEMENT);
}

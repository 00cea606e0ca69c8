// The player's progress record and its save streams. The streams carry exactly the fields listed, in
// a fixed order, with no lengths or versions of their own: the container's version is the only one.
#include "source/common/storage/playerdatatracker.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/timer.h"
#include "source/common/storage/guardedstream.h"

namespace {

// The index is the outfit part. The resets use this table, and so does a load that meets a saved
// name it cannot use, so reordering it would give parts one another's defaults.
constexpr const char* DEFAULT_OUTFIT[cPlayerDataTracker::NUM_OUTFIT_PARTS] = {
    "base", "naked", "", "default", "Banana_Hammock", "default", "Default_Riding_Boots_under"};

// Row order matters twice: GrantReward hands out the first unowned row, and Serialize stores one
// owned byte per row in this order. A row inserted in the middle would shift the owned bytes of
// existing saves onto other skills.
constexpr cPlayerDataTracker::tSkillRow SKILL_TABLE[cPlayerDataTracker::NUM_SKILL_ROWS] = {
    {{2236, 2161, 2186, 2211, 2211}, 0, "skill_leanbackslam"}, {{2226, 2151, 2176, 2201, 2201}, 0, "skill_jumpkick"},
    {{2238, 2163, 2188, 2213, 2213}, 0, "skill_ddt"},          {{2240, 2165, 2190, 2215, 2215}, 0, "skill_curbstomp"},
    {{2232, 2157, 2182, 2207, 2207}, 0, "skill_frontkick"},    {{2229, 2154, 2179, 2204, 9503}, 0, "skill_dodgeroll"},
    {{2227, 2152, 2177, 2202, 2202}, 0, "skill_dbldropkick"},  {{2230, 2155, 2180, 2205, 2205}, 0, "skill_footsweep"},
    {{2231, 2156, 2181, 2206, 2206}, 0, "skill_elbowdrop"},    {{2225, 2150, 2175, 2200, 2200}, 0, "skill_haymaker"},
    {{2235, 2160, 2185, 2210, 2210}, 0, "skill_fieldgoal"},    {{2234, 2159, 2184, 2209, 2209}, 0, "skill_facebreaker"},
    {{2228, 2153, 2178, 2203, 2203}, 0, "skill_handsoff"},     {{2237, 2162, 2187, 2212, 2212}, 0, "skill_bellyflop"},
    {{2233, 2158, 2183, 2208, 2208}, 0, "skill_upandover"},
};

// The types whose counts are kept; every other type counts 0.
constexpr bool IsCountedType(int32_t type) {
    // This list and the cases of IsCountInRange name the same types and have to change together,
    // or a count could be stored that GetCountByType reports as 0.
    return type == 1 || type == 3 || type == 7 || type == 8 || type == 9 || type == 15;
}

// A total with an amount added, held within 0 and the largest amount.
int32_t AddClamped(int32_t total, int64_t amount) {
    // The sum is formed in 64 bits, so it cannot overflow before it is held: 2147483000 plus 1000
    // gives INT32_MAX, and 100 plus -300 gives 0.
    const int64_t sum = static_cast<int64_t>(total) + amount;
    return sum < 0 ? 0 : sum > INT32_MAX ? INT32_MAX : static_cast<int32_t>(sum);
}

// Taking the array by reference keeps its real size in sizeof; a pointer would clear just the
// pointer's own width.
template <typename T, size_t N>
void Zero(T (&values)[N]) {
    std::memset(values, 0, sizeof(values));
}

template <typename T, size_t N>
bool Carry(cGuardedStream& stream, T (&values)[N], size_t count = N) {
    // A count below N carries the front part of an array, and a count above N stops at the array's
    // end. When the stream fails midway, the elements before that point have already been
    // replaced.
    for (size_t i = 0; i < count && i < N; ++i)
        if (!stream.Value(values[i])) return false;
    return true;
}

bool CarrySkillSlot(cGuardedStream& stream, cPlayerDataTracker::tSkillSlot& slot) {
    // These three bytes are part of a slot's saved width. They are written as zeros and dropped on
    // a read; leaving them out would shift every field after the slot.
    uint8_t padding[3] = {0, 0, 0};
    return stream.Value(slot.mSkillId) && stream.Value(slot.mFlag) && stream.Bytes(padding, sizeof(padding));
}

}  // namespace

float cPlayerDataTracker::mPlayerSpeed = cPlayerDataTracker::DEFAULT_PLAYER_SPEED;
float cPlayerDataTracker::mPlayerSpeedOverride = 0.0f;
int32_t cPlayerDataTracker::mSpeedLevel = 0;

cPlayerDataTracker::cPlayerDataTracker() { ResetAll(); }

// Copying whole rows also clears mOwned, since the table holds 0 there. The tracker needs its own
// copy because owning a skill is recorded in the row itself.
void cPlayerDataTracker::RestoreSkillTable() {
    for (int32_t row = 0; row < NUM_SKILL_ROWS; ++row) mSkillTable[row] = SKILL_TABLE[row];
}

// Puts the whole record back to its starting values, including what ResetForNewGame leaves alone,
// such as the progress flags, the lifetime statistics, the outfit and the co-op missions.
void cPlayerDataTracker::ResetAll() {
    mGasZombieKills = 0;
    Zero(mProgressFlags);
    // Flags 17 to 22 start raised. They are written directly, so no message is posted as
    // SetProgressFlag might do.
    for (int32_t flag = 17; flag <= 22; ++flag) mProgressFlags[flag] = 1;
    mLevel = 1;
    mPrestigePoints = 0;
    mValue16 = 0;
    mQuickstepBonus = 0.0f;
    mCombatLevel = 1;
    mTuningIndex = 0;
    mHealthBlocks = 4;
    mCount = 4;
    mSecondTuningLevel = 1;
    Zero(mFillerRewards);
    mMoney = 2000;
    mMoneyEarned = 0;
    mMoneySpent = 0;
    mMoneyEarnedFromSource1 = 0;
    mSpecialSkillFlag = 0;
    RestoreSkillTable();
    for (tComboEntry& entry : mComboEntries) entry = tComboEntry{{0, 1, 0}};
    std::memset(&mStatistics, 0, sizeof(mStatistics));
    for (int32_t part = 0; part < NUM_OUTFIT_PARTS; ++part) mOutfit[part].Set(DEFAULT_OUTFIT[part]);
    mByteAfterCounts = 0;
    Zero(mUnlockValues);
    Zero(mFiveBytes);
    mLastComboCard = 0;
    mSkill599 = 0;
    Zero(mCoopStoryMissions);
    for (cStringName& name : mCoopStoryMissionNames) name.Set("");
    ResetProgress();
}

void cPlayerDataTracker::ResetProgress() {
    // Health is derived from the number of blocks, so callers must set mHealthBlocks before
    // calling this: 4 blocks give 400.
    mHealth = float(mHealthBlocks) * 100.0f;
    mPrestigePointsTotal = 0;
    mValue16 = 0;
    mQuickstepBonus = 0.0f;
    Zero(mCounters7);
    Zero(mRerodipathKeys);
    for (tSkillSlot& slot : mSkillSlots) slot = tSkillSlot{0, 0};
    Zero(mAwardBytes);
    Zero(mBeachBallProgress);
    Zero(mPokerFlags);
    Zero(mPokerOpponentValues);
    Zero(mFiveValues);
    Zero(mCountsByType);
    Zero(mProgressBytes);
    Zero(mRerodiKills);
    Zero(mOnceAwardGiven);
    mAllFiveAwardGiven = 0;
    mAward10000Given = 0;
    Zero(mSparDummyHits);
    mSpecialItemFlag = 0;
    mSkill599 = 0;
}

namespace {
constexpr int32_t ONCE_AWARD_TEXT_ID = 2915;
constexpr int32_t ALL_FIVE_AWARD_TEXT_ID = 2916;
constexpr int32_t STANDALONE_AWARD_TEXT_ID = 2918;
constexpr int32_t AWARD_10000_TEXT_ID = 2937;
constexpr int32_t STANDALONE_AWARD_KIND = 5;
}  // namespace

namespace {
cPlayerDataTrackerServices gNeutralServices;
// This pointer is never null: it starts at the neutral object, and SetServices(nullptr) returns to
// it, so the methods here call through it without a check. The tracker does not own what it is
// given, so a services object must stay alive until it is replaced.
cPlayerDataTrackerServices* gServices = &gNeutralServices;

constexpr int32_t AV_EVENT_PRESTIGE_NOTICE = 95;
constexpr int32_t AV_EVENT_PRESTIGE_AT = 96;
constexpr int32_t AV_EVENT_LEVEL_REWARD = 98;

// The values live in a temporary list that ends with the call, so a service that wants them later
// has to copy them.
void PostAV(int32_t id, std::initializer_list<int32_t> values = {}, const COORD3* position = nullptr) {
    gServices->PostAVEvent(id, values.begin(), static_cast<int32_t>(values.size()), position);
}
}  // namespace

void cPlayerDataTracker::SetServices(cPlayerDataTrackerServices* services) {
    gServices = services != nullptr ? services : &gNeutralServices;
}

cPlayerDataTrackerServices& cPlayerDataTracker::GetServices() { return *gServices; }

// The common route for prestige points. A refusal returns false before anything has changed, which
// is why methods with a once-only flag test for refusal themselves before they set it. Both the
// level's points and the running total grow, each held within 0 and INT32_MAX.
bool cPlayerDataTracker::AddPrestigePoints(int32_t amount, int32_t messageId, int32_t kind, int32_t extra) {
    if (gServices->IsPrestigeRefused()) return false;
    mPrestigePoints = AddClamped(mPrestigePoints, amount);
    mPrestigePointsTotal = AddClamped(mPrestigePointsTotal, amount);
    PostAV(cPlayerDataTracker::AV_EVENT_PRESTIGE_ADDED);
    // A messageId of 0 means that the points are added without the text notice; the general event
    // above is still posted.
    if (messageId != 0) PostAV(AV_EVENT_PRESTIGE_NOTICE, {amount, messageId, kind, extra});
    gServices->ReportPrestige(amount, messageId);
    // The level check comes last, so the events of this award are posted before those of a level
    // it brings.
    CheckLevelUp(false);
    return true;
}

bool cPlayerDataTracker::AwardPrestigePointsAt(int32_t amount, const COORD3& position, int32_t kindFlag, bool scatter) {
    if (!AddPrestigePoints(amount, 0, GENERIC_AWARD_KIND)) return false;
    COORD3 at = position;
    // The shift is applied to a copy, with a fresh draw for each axis. A draw of 0 gives
    // -AWARD_SCATTER, the largest draw gives +AWARD_SCATTER, and one in the middle leaves the
    // coordinate about where it was.
    if (scatter) {
        // A draw of 0 to 3 from the one generator, less half of it.
        auto shift = [] {
            return static_cast<float>(Rand(0)) / static_cast<float>(RandMax(0)) * (2.0f * AWARD_SCATTER) -
                   AWARD_SCATTER;
        };
        at.x += shift();
        at.y += shift();
        at.z += shift();
    }
    PostAV(AV_EVENT_PRESTIGE_AT, {amount, kindFlag}, &at);
    return true;
}

// ---- Levels ----

namespace {
// Rows as stored: columns 0 to 8 are the increments of categories 6, 7, 8 and 0 to 5.
constexpr int32_t
    PROGRESSION_ROWS[cPlayerDataTracker::NUM_PROGRESSION_ROWS][cPlayerDataTracker::NUM_PROGRESSION_COLUMNS] = {
        {0, 0, 0, 0, 4, 4, 0, 1, 1, 1, 10},         {0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 20000},
        {0, 1, 1, 2, 2, 2, 0, 1, 1, 3, 40000},      {0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 60000},
        {0, 1, 1, 0, 0, 0, 0, 0, 0, 5, 80000},      {0, 0, 1, 0, 0, 0, 0, 0, 0, 6, 110000},
        {0, 1, 0, 0, 0, 0, 1, 0, 0, 7, 140000},     {0, 0, 1, 0, 0, 0, 0, 0, 0, 8, 170000},
        {0, 0, 1, 0, 0, 0, 0, 0, 0, 9, 200000},     {0, 0, 1, 0, 0, 0, 0, 0, 0, 10, 230000},
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 11, 280000},    {0, 1, 1, 5, 2, 1, 0, 1, 1, 12, 330000},
        {0, 0, 1, 0, 0, 0, 0, 0, 0, 13, 380000},    {0, 0, 1, 0, 0, 0, 0, 0, 0, 14, 430000},
        {0, 1, 0, 0, 0, 0, 0, 0, 0, 15, 480000},    {0, 0, 1, 0, 0, 0, 0, 0, 0, 16, 550000},
        {0, 0, 1, 0, 0, 0, 0, 0, 0, 17, 620000},    {0, 0, 1, 0, 0, 0, 0, 0, 0, 18, 690000},
        {0, 1, 0, 0, 0, 0, 0, 0, 0, 19, 760000},    {0, 0, 1, 0, 0, 0, 0, 0, 0, 20, 830000},
        {0, 0, 1, 0, 0, 0, 0, 0, 0, 21, 920000},    {0, 1, 1, 1, 1, 1, 1, 0, 1, 22, 1010000},
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 23, 1100000},   {0, 0, 1, 0, 0, 0, 0, 0, 0, 24, 1190000},
        {0, 0, 1, 0, 0, 0, 0, 0, 0, 25, 1280000},   {0, 1, 0, 0, 0, 0, 0, 0, 0, 26, 1380000},
        {0, 0, 1, 3, 0, 1, 0, 1, 0, 27, 1480000},   {0, 1, 1, 0, 0, 0, 0, 0, 0, 28, 1580000},
        {0, 0, 1, 0, 0, 0, 0, 0, 0, 29, 1680000},   {0, 0, 0, 0, 0, 0, 0, 0, 0, 30, 1780000},
        {0, 1, 1, 0, 0, 0, 0, 0, 0, 31, 1910000},   {0, 0, 1, 3, 2, 1, 0, 2, 1, 32, 2040000},
        {0, 0, 1, 0, 0, 0, 0, 0, 0, 33, 2170000},   {0, 0, 1, 0, 0, 0, 0, 0, 0, 34, 2300000},
        {0, 0, 1, 0, 0, 0, 0, 0, 0, 35, 2430000},   {0, 1, 0, 0, 0, 0, 0, 0, 0, 36, 2580000},
        {0, 0, 1, 0, 0, 0, 1, 0, 0, 37, 2730000},   {0, 0, 0, 0, 0, 0, 0, 0, 0, 38, 2880000},
        {0, 1, 1, 0, 0, 0, 0, 0, 0, 39, 3030000},   {0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 3180000},
        {0, 0, 1, 0, 0, 0, 0, 0, 0, 41, 3350000},   {0, 0, 0, 6, 1, 2, 0, 1, 0, 42, 3520000},
        {0, 1, 1, 0, 0, 0, 0, 0, 0, 43, 3690000},   {0, 0, 0, 0, 0, 0, 0, 0, 0, 44, 3860000},
        {0, 0, 1, 0, 0, 0, 0, 0, 0, 45, 4030000},   {0, 1, 0, 0, 0, 0, 0, 0, 0, 46, 4210000},
        {0, 0, 2, 0, 0, 0, 0, 0, 0, 47, 4390000},   {0, 0, 1, 0, 0, 0, 0, 0, 0, 48, 4570000},
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 49, 4750000},   {0, 1, 1, 0, 0, 0, 0, 0, 0, 50, 5000000},
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 51, INT32_MAX},
};
// The column of each reward category.
constexpr int32_t CATEGORY_COLUMN[] = {3, 4, 5, 6, 7, 8, 0, 1, 2};
// Indexed by reward category; a 0 means that GrantReward posts no message, as for the two filler
// categories.
constexpr int32_t REWARD_MESSAGE[] = {0, 3119, 3120, 3121, 3122, 3123, 0, 3147, 3146};
}  // namespace

// Turns the stored increments into running totals on the first call and keeps the result in a
// static, so later calls return the same table. Row n then holds what a player of level n should
// own in total, which is what LevelUp compares against.
const int32_t (&cPlayerDataTracker::GetProgressionTable())[NUM_PROGRESSION_ROWS][NUM_PROGRESSION_COLUMNS] {
    static const auto* summed = [] {
        static int32_t rows[NUM_PROGRESSION_ROWS][NUM_PROGRESSION_COLUMNS];
        std::memcpy(rows, PROGRESSION_ROWS, sizeof(rows));
        // Row 0 holds the starting amounts, so the sums begin at row 1. In the health column row 0
        // has 4 and row 2 adds 2, giving 6 at level 2; row 11 adds 2 more, giving 8. The next
        // level and its points are absolute values and stay out of the sum.
        for (int32_t row = 1; row < NUM_PROGRESSION_ROWS; ++row)
            for (int32_t column = 0; column < COLUMN_NEXT_LEVEL; ++column) rows[row][column] += rows[row - 1][column];
        return &rows;
    }();
    return *summed;
}

// Returns whether at least one level was gained. During the prologue the lower cap applies, but
// the points stay in mPrestigePoints, so a later check outside the prologue can still turn them
// into levels.
bool cPlayerDataTracker::CheckLevelUp(bool silent) {
    const int32_t cap = gServices->IsPrologue() ? PROLOGUE_MAX_LEVEL : MAX_LEVEL;
    const auto& table = GetProgressionTable();
    bool gained = false;
    // A loop is needed because one award can cross several thresholds: 45000 points at level 1
    // pass 20000 and 40000 and stop short of 60000, which gives level 3. The lower bound on mLevel
    // also keeps a bad level from indexing the table.
    while (mLevel >= MIN_LEVEL && mLevel < cap && mPrestigePoints >= table[mLevel][COLUMN_NEXT_LEVEL_POINTS]) {
        LevelUp(silent);
        gained = true;
    }
    return gained;
}

int32_t cPlayerDataTracker::CountOwnedSkillMoves() const {
    int32_t owned = 0;
    for (const tSkillRow& row : mSkillTable) owned += row.mOwned != 0;
    return owned;
}

int32_t cPlayerDataTracker::CountOwnedLevelUpCards() const {
    int32_t owned = 0;
    // Just the first NUM_LEVEL_UP_CARDS entries are level-up rewards, so owning a later card does
    // not reduce the card deficit in LevelUp.
    for (int32_t card = 0; card < NUM_LEVEL_UP_CARDS; ++card) owned += mComboEntries[card].mValues[0] != 0;
    return owned;
}

namespace {
// One category drawn from a list that holds each as often as its deficit; the fallback when none has.
int32_t PickCategory(const int32_t* deficits, int32_t first, int32_t last, int32_t fallback) {
    // The list makes the draw weighted: deficits of 2 for health and 1 for attack put health in
    // twice and attack in once, so health is twice as likely. Entries beyond MAX_PICK_ENTRIES are
    // left out.
    int32_t list[cPlayerDataTracker::MAX_PICK_ENTRIES];
    int32_t count = 0;
    for (int32_t category = first; category <= last; ++category)
        for (int32_t n = 0; n < deficits[category] && count < cPlayerDataTracker::MAX_PICK_ENTRIES; ++n)
            list[count++] = category;
    if (count == 0) return fallback;
    return list[Rand(0) % static_cast<uint32_t>(count)];
}
}  // namespace

// Raises the level by one and grants two rewards, drawn from the categories where the player is
// behind the new level's totals. Because the totals are cumulative, a category passed over at one
// level keeps its deficit and can be drawn at a later one.
void cPlayerDataTracker::LevelUp(bool silent) {
    ++mLevel;
    if (!silent) gServices->OnLevelUp(mLevel, mPrestigePoints);
    // Held to the last row, so a level at the end of the table cannot read past it.
    const int32_t row = mLevel < NUM_PROGRESSION_ROWS ? mLevel : NUM_PROGRESSION_ROWS - 1;
    const int32_t* target = GetProgressionTable()[row];
    // The order here is the reward category's number and must match CATEGORY_COLUMN and
    // REWARD_MESSAGE; swapping two entries would measure one category against another's target.
    const int32_t have[] = {mFillerRewards[FILLER_B],
                            mHealthBlocks,
                            mCount,
                            mTuningIndex,
                            mCombatLevel,
                            mSecondTuningLevel,
                            mFillerRewards[FILLER_A],
                            CountOwnedSkillMoves(),
                            CountOwnedLevelUpCards()};
    int32_t deficits[9];
    for (int32_t category = 0; category < 9; ++category) {
        // Rewards gained outside levelling can put the player ahead of the target; that negative
        // difference becomes 0, so the category is not drawn. At level 2 the health target is 6,
        // so a player with 4 blocks has a deficit of 2.
        const int32_t deficit = target[CATEGORY_COLUMN[category]] - have[category];
        deficits[category] = deficit > 0 ? deficit : 0;
    }
    // The first draw covers filler A, skills and cards, the second the bars and slots. When the
    // first falls to filler A, the second starts at health instead of filler B, so filler B can
    // then come up just as the fallback when nothing else is owed.
    const int32_t first = PickCategory(deficits, REWARD_FILLER_A, REWARD_CARD, REWARD_FILLER_A);
    const int32_t second = PickCategory(deficits, first == REWARD_FILLER_A ? REWARD_HEALTH : REWARD_FILLER_B,
                                        REWARD_RANGED, REWARD_FILLER_B);
    if (!silent) PostAV(AV_EVENT_LEVEL_REWARD, {LEVEL_UP_MESSAGE});
    GrantReward(second, silent);
    GrantReward(first, silent);
    // The refill follows both rewards, because a health reward raises the maximum.
    mHealth = GetMaxHealth();
    gServices->OnHealthChanged(mHealth);
}

// Applies one reward. A bar already at its maximum stays there, yet its message is still posted
// unless the call is silent; an unknown category returns without a message.
void cPlayerDataTracker::GrantReward(int32_t category, bool silent) {
    int32_t parameter = -1;
    switch (category) {
        case REWARD_FILLER_B: ++mFillerRewards[FILLER_B]; break;
        case REWARD_HEALTH:
            if (mHealthBlocks < MAX_HEALTH_BARS) ++mHealthBlocks;
            mHealth = GetMaxHealth();
            gServices->OnHealthChanged(mHealth);
            break;
        case REWARD_INVENTORY:
            if (mCount < MAX_INVENTORY_SLOTS) ++mCount;
            break;
        case REWARD_SPEED:
            if (mTuningIndex < MAX_SPEED_BARS) ++mTuningIndex;
            // The speed is recomputed from the bar count instead of being increased, so repeated
            // rewards at the maximum do not add up. mPlayerSpeed is static and therefore shared by
            // every tracker object.
            mPlayerSpeed = BASE_RUN_SPEED + RUN_SPEED_PER_BAR * static_cast<float>(mTuningIndex);
            // Base and bonus together stay at the quickstep's speed.
            if (mQuickstepBonus > 0.0f)
                mQuickstepBonus = QUICKSTEP_RUN_SPEED - RUN_SPEED_PER_BAR * static_cast<float>(mTuningIndex);
            break;
        case REWARD_ATTACK:
            if (mCombatLevel < MAX_ATTACK_BARS) ++mCombatLevel;
            break;
        case REWARD_RANGED:
            if (mSecondTuningLevel < MAX_RANGED_BARS) ++mSecondTuningLevel;
            break;
        case REWARD_FILLER_A: ++mFillerRewards[FILLER_A]; break;
        case REWARD_SKILL:
            // Gives the first skill in table order that is not owned yet. With all of them owned
            // nothing changes, and the message goes out with the parameter -1.
            for (int32_t skill = 0; skill < NUM_SKILL_ROWS; ++skill) {
                if (mSkillTable[skill].mOwned) continue;
                mSkillTable[skill].mOwned = 1;
                parameter = skill;
                gServices->AnnounceSkillMove(skill);
                break;
            }
            break;
        case REWARD_CARD:
            for (int32_t card = 0; card < NUM_LEVEL_UP_CARDS; ++card) {
                if (mComboEntries[card].mValues[0]) continue;
                mComboEntries[card].mValues[0] = 1;
                // The card is remembered as the latest one, and its number becomes the message
                // parameter.
                mLastComboCard = parameter = card;
                gServices->CheckCollectionAwards();
                break;
            }
            break;
        default: return;
    }
    if (!silent && REWARD_MESSAGE[category] != 0) PostAV(AV_EVENT_LEVEL_REWARD, {REWARD_MESSAGE[category], parameter});
}

float cPlayerDataTracker::GetRunSpeed(float speedModifier) const {
    return speedModifier + mQuickstepBonus + mPlayerSpeed;
}

// ---- Survivors, rerodipaths, missions and pending points ----

bool cPlayerDataTracker::AwardSurvivorPoints(bool saved, int32_t amount) {
    if (amount <= 0) return false;
    return saved ? AddPrestigePoints(amount, SURVIVOR_SAVED_MESSAGE, 1)
                 : AddPrestigePoints(amount, SURVIVOR_FOUND_MESSAGE, 0);
}

bool cPlayerDataTracker::AwardRerodipathPoints(uint32_t key, int32_t amount) {
    // The element after the last key holds the number of keys in use. It can come from a save, so
    // it is held to the array's range before it bounds the search or picks the next entry.
    int32_t& count = mRerodipathKeys[NUM_RERODIPATH_KEYS];
    const int32_t used = count < 0 ? 0 : count > NUM_RERODIPATH_KEYS ? NUM_RERODIPATH_KEYS : count;
    for (int32_t n = 0; n < used; ++n)
        if (static_cast<uint32_t>(mRerodipathKeys[n]) == key) return false;
    if (used == NUM_RERODIPATH_KEYS) {
        // The static flag limits the log line to once per run, however many further keys arrive.
        static bool sLogged = false;
        if (!sLogged) dbPrintf("[PRESTIGE] The rerodipath list is full: a further rerodipath pays nothing\n");
        sLogged = true;
        return false;
    }
    // Refusal is tested before the key is stored; otherwise a refused rerodipath would count as
    // known and could not pay later.
    if (gServices->IsPrestigeRefused()) return false;
    // With 3 keys in use, the new one goes to index 3 and the count becomes 4. The key is kept
    // even when the amount is 0 or less, and the result is then still true.
    mRerodipathKeys[used] = static_cast<int32_t>(key);
    count = used + 1;
    if (amount > 0) AddPrestigePoints(amount, RERODIPATH_MESSAGE);
    return true;
}

bool cPlayerDataTracker::AwardPendingPoints(int32_t amount) { return amount > 0 && AddPrestigePoints(amount, 0); }

namespace {
int32_t WithBonus(int32_t amount, float bonus) {
    // The bonus is a fraction added to 1, and the conversion drops the rest: 15 with a bonus of
    // 0.25 is 18.75 and pays 18.
    return static_cast<int32_t>(static_cast<float>(amount) * (1.0f + bonus));
}
}  // namespace

bool cPlayerDataTracker::OnRerodiKill22(float bonus) {
    // The kill is counted before the award, so it stays counted even when the points are refused
    // and the result is false.
    mRerodiKills[0] = AddClamped(mRerodiKills[0], 1);
    return AddPrestigePoints(WithBonus(RERODI_22_POINTS, bonus), RERODI_22_MESSAGE);
}

bool cPlayerDataTracker::OnRerodiKill23To26(float bonus) {
    mRerodiKills[1] = AddClamped(mRerodiKills[1], 1);
    return AddPrestigePoints(WithBonus(RERODI_23_TO_26_POINTS, bonus),
                             gServices->IsPrologue() ? RERODI_23_TO_26_PROLOGUE_MESSAGE : RERODI_23_TO_26_MESSAGE);
}

// Counts the kill first, then pays its own points and whatever milestones the new count reaches.
// The counting does not depend on whether prestige is accepted.
void cPlayerDataTracker::OnZombieKilled(int32_t points, const tZombieKill& zombie, int32_t reason) {
    if (zombie.mGasZombie) ++mGasZombieKills;
    const int32_t count = ++mCounters7[0];
    if (points != 0) AwardPrestigePointsAt(points, zombie.mPosition, reason, false);
    for (const tKillMilestone& milestone : KILL_MILESTONES) {
        // The milestones are tested independently, so one kill can pay several: with intervals of
        // 50 and 100, kill 100 reaches both. An interval must not be 0, since it is the divisor.
        if (count % milestone.mEvery != 0) continue;
        int32_t award = milestone.mPoints;
        // The scale is added to 1: an award of 1000 with a scale of 0.5 pays 1500. Fractions are
        // dropped.
        if (zombie.mMilestoneAttributeUnlocked)
            award = static_cast<int32_t>(static_cast<float>(award) * (zombie.mMilestoneAttributeScale + 1.0f));
        AwardMilestone(award, milestone.mMessageId, MILESTONE_AWARD_KIND, count);
    }
}

void cPlayerDataTracker::AwardMilestone(int32_t points, int32_t messageId, int32_t kind, int32_t count) {
    AddPrestigePoints(points, messageId, kind, count);
}

bool cPlayerDataTracker::AwardStripPoints(int32_t points) {
    AddPrestigePoints(points, STRIP_POINTS_TEXT_ID);
    // The stages are just read here, so the caller has to store the latest one first. A single
    // opponent short of STRIP_STAGE_DONE ends the call with the ordinary points alone.
    for (int32_t stage : mPokerOpponentValues)
        if (stage != STRIP_STAGE_DONE) return false;
    AddPrestigePoints(ALL_STRIPPED_BONUS, ALL_STRIPPED_TEXT_ID);
    return true;
}

void cPlayerDataTracker::AwardOnceByKind(const tOnceAward& award) {
    // A refused award keeps its flag clear, so that it pays another time.
    if (award.mKind < 0 || award.mKind >= NUM_ONCE_AWARD_KINDS || mOnceAwardGiven[award.mKind] ||
        gServices->IsPrestigeRefused())
        return;
    // Refusal has been ruled out above, so the flag can be set before the points are paid.
    mOnceAwardGiven[award.mKind] = 1;
    // The standalone kind has its own text and returns early, so it takes no part in the bonus for
    // the others.
    if (award.mKind == STANDALONE_AWARD_KIND) {
        AddPrestigePoints(award.mAmount, STANDALONE_AWARD_TEXT_ID);
        return;
    }
    AddPrestigePoints(award.mAmount, ONCE_AWARD_TEXT_ID);
    if (mAllFiveAwardGiven) return;
    // The standalone kind's number is also the upper bound here: kinds 0 to 4 must all have paid
    // before the bonus is due. The bonus has its own flag, so it is paid once.
    for (int32_t kind = 0; kind < STANDALONE_AWARD_KIND; ++kind)
        if (!mOnceAwardGiven[kind]) return;
    AddPrestigePoints(ALL_FIVE_AWARD_BONUS, ALL_FIVE_AWARD_TEXT_ID);
    mAllFiveAwardGiven = 1;
}

void cPlayerDataTracker::AwardOnce10000() {
    if (mAward10000Given || gServices->IsPrestigeRefused()) return;
    mAward10000Given = 1;
    AddPrestigePoints(ALL_FIVE_AWARD_BONUS, AWARD_10000_TEXT_ID);
}

bool cPlayerDataTracker::AwardStandee(const char* definitionName) {
    if (definitionName == nullptr || std::strcmp(definitionName, "Standee") != 0 || mAwardBytes[STANDEE_AWARD_BYTE] ||
        gServices->IsPrestigeRefused())
        return false;
    mAwardBytes[STANDEE_AWARD_BYTE] = 1;
    AddPrestigePoints(STANDEE_AWARD_POINTS, STANDEE_AWARD_TEXT_ID);
    return true;
}

// One of a named set pays the first time, the whole set its bonus once every one has paid; the award
// bytes hold one flag a name and the set's done flag after them.
bool cPlayerDataTracker::AwardOneOfSet(const char* name, const tSetAward& set) {
    // Once the set's done flag is up, no member is looked at again. With three names starting at
    // byte f, the flags are f to f+2 and the done flag is f+3.
    if (name == nullptr || mAwardBytes[set.mFirstByte + set.mCount] || gServices->IsPrestigeRefused()) return false;
    const uint32_t hash = HashName(name);
    int32_t member = 0;
    while (member < set.mCount && set.mNames[member] != hash) ++member;
    // A name outside the set and a member that has already paid both end here without a change.
    // True is returned just when a member pays.
    if (member == set.mCount || mAwardBytes[set.mFirstByte + member]) return false;
    mAwardBytes[set.mFirstByte + member] = 1;
    AddPrestigePoints(set.mPoints, set.mTextId);
    for (int32_t other = 0; other < set.mCount; ++other)
        if (!mAwardBytes[set.mFirstByte + other]) return true;
    mAwardBytes[set.mFirstByte + set.mCount] = 1;
    AddPrestigePoints(set.mBonusPoints, set.mBonusTextId);
    return true;
}

bool cPlayerDataTracker::AwardPeepShow(const char* propName) {
    // The hashes are computed at compile time, and their order decides which award byte belongs to
    // which show. These bytes are saved, so reordering the names would move the flags in existing
    // saves.
    static constexpr uint32_t SHOW_NAMES[NUM_PEEP_SHOWS] = {HashName("PeepShow1"), HashName("PeepShow2"),
                                                            HashName("PeepShow3")};
    return AwardOneOfSet(propName, {SHOW_NAMES, NUM_PEEP_SHOWS, PEEP_SHOW_AWARD_BYTE, PEEP_SHOW_POINTS,
                                    PEEP_SHOW_TEXT_ID, ALL_PEEP_SHOWS_POINTS, ALL_PEEP_SHOWS_TEXT_ID});
}

bool cPlayerDataTracker::AwardFitnessBike(const char* definitionName) {
    static constexpr uint32_t BIKE_NAMES[NUM_FITNESS_BIKES] = {
        HashName("fitness_bike_01"), HashName("fitness_bike_02"), HashName("fitness_bike_03"),
        HashName("fitness_bike_04"), HashName("fitness_bike_05")};
    return AwardOneOfSet(definitionName, {BIKE_NAMES, NUM_FITNESS_BIKES, FITNESS_BIKE_AWARD_BYTE, FITNESS_BIKE_POINTS,
                                          FITNESS_BIKE_TEXT_ID, ALL_FITNESS_BIKES_POINTS, ALL_FITNESS_BIKES_TEXT_ID});
}

// Starts the story over but keeps what is not tied to one playthrough: progress flags, lifetime
// statistics, outfit, unlock values and co-op missions are not touched here.
void cPlayerDataTracker::ResetForNewGame() {
    mLevel = 1;
    mPrestigePoints = 0;
    mMoney = 2000;
    mMoneyEarned = 0;
    mMoneySpent = 0;
    mMoneyEarnedFromSource1 = 0;
    mCombatLevel = 1;
    mTuningIndex = 0;
    mHealthBlocks = 4;
    mCount = 4;
    mSecondTuningLevel = 1;
    Zero(mFillerRewards);
    RestoreSkillTable();
    // This has to follow the assignment of mHealthBlocks above, because ResetProgress derives the
    // current health from it.
    ResetProgress();
    for (tComboEntry& entry : mComboEntries) entry = tComboEntry{{0, 1, 0}};
    mSpecialSkillFlag = 0;
    mPlayerSpeed = DEFAULT_PLAYER_SPEED;
    // The start-up override replaces the default speed just when gFinal is false and the override
    // is above 0.
    if (!gFinal && mPlayerSpeedOverride > 0.0f) mPlayerSpeed = mPlayerSpeedOverride;
}

int32_t cPlayerDataTracker::GetCountByType(int32_t type) const {
    if (type < 0 || type >= NUM_COUNTS_BY_TYPE || !IsCountedType(type)) return 0;
    return mCountsByType[type];
}

bool cPlayerDataTracker::IsCountInRange(int32_t type, int32_t value) {
    // The default case makes this an index check too: SetCountByType relies on it to refuse types
    // that have no count, including negative ones and ones past the array.
    switch (type) {
        case 1:
        case 3:
        case 7:
        case 15: return value >= 0 && value <= MAX_MICROGAME_LEVEL;
        case 8: return value >= 0 && value <= MAX_MONEY_TOSS_COUNT;
        // Type 9 has no range, so whatever value it is given is kept, even a negative one.
        case 9: return true;
        default: return false;
    }
}

bool cPlayerDataTracker::SetCountByType(int32_t type, int32_t value) {
    if (!IsCountInRange(type, value)) return false;
    mCountsByType[type] = value;
    return true;
}

const char* cPlayerDataTracker::GetOutfitPartName(int32_t part) const {
    if (part < 0 || part >= NUM_OUTFIT_PARTS) return nullptr;
    return mOutfit[part].GetText();
}

void cPlayerDataTracker::RestoreOutfit(tPutOnPart putOn, void* context) const {
    if (putOn == nullptr) return;
    for (int32_t part = 0; part < NUM_OUTFIT_PARTS; ++part) putOn(context, part, mOutfit[part].GetText());
}

// Changes the player's money and the totals kept beside it. mMoneyChanged is raised on both paths,
// whether or not the amount ends up different.
void cPlayerDataTracker::AddMoney(int32_t amount, int32_t reason, bool set) {
    mMoneyChanged = 1;
    // Setting replaces the money directly: a negative amount becomes 0, no event is posted, and
    // the earned and spent totals stay as they were.
    if (set) {
        mMoney = amount < 0 ? 0 : amount;
        return;
    }
    mMoney = AddClamped(mMoney, amount);
    GetServices().PostAVEvent(AV_EVENT_MONEY, &amount, 1, nullptr);
    if (amount < 0) {
        // The amount is widened before its sign is changed, because negating INT32_MIN in 32 bits
        // would overflow. Spending 300 therefore adds a positive 300 to the spent total.
        mMoneySpent = AddClamped(mMoneySpent, -static_cast<int64_t>(amount));
        return;
    }
    mMoneyEarned = AddClamped(mMoneyEarned, amount);
    if (reason == MONEY_REASON_COUNTED) mMoneyEarnedFromSource1 = AddClamped(mMoneyEarnedFromSource1, amount);
}

void cPlayerDataTracker::ResetOutfitToDefaults() {
    for (int32_t part = 0; part < NUM_OUTFIT_PARTS; ++part) mOutfit[part].Set(DEFAULT_OUTFIT[part]);
}

const char* cPlayerDataTracker::GetDefaultOutfitPartName(int32_t part) {
    if (part < 0 || part >= NUM_OUTFIT_PARTS) return nullptr;
    return DEFAULT_OUTFIT[part];
}

bool cPlayerDataTracker::HasSkill(int32_t skillId) const {
    // An id of 0 marks a free slot, so asking for 0 tells whether there is room instead of finding
    // a skill. The same holds for CountKey, which then counts the free slots.
    for (const tSkillSlot& slot : mSkillSlots)
        if (slot.mSkillId == skillId) return true;
    return false;
}

int32_t cPlayerDataTracker::CountKey(int32_t skillId) const {
    int32_t count = 0;
    for (const tSkillSlot& slot : mSkillSlots)
        if (slot.mSkillId == skillId) ++count;
    return count;
}

void cPlayerDataTracker::ReportStatistics() {
    cPlayerDataTrackerServices& services = GetServices();
    tLeaderboardStat row;
    row.mUserId = services.GetActiveUserId();
    // The row reports the running total and not mPrestigePoints, which SetLevel overwrites with a
    // level's starting value.
    row.mValue = mPrestigePointsTotal;
    services.CacheLeaderboardStat(row);
}

void cPlayerDataTracker::RefreshDerived() {
    mDerivedValue = mLevel * 100;
    bool held[NUM_PERSISTENT_SKILLS] = {};
    // Which skills are kept must be noted before the slots are cleared on the next line. The later
    // loop then packs them from slot 0, in the order of PERSISTENT_SKILLS and with their slot
    // flags at 0.
    for (int32_t kept = 0; kept < NUM_PERSISTENT_SKILLS; ++kept) held[kept] = HasSkill(PERSISTENT_SKILLS[kept]);
    for (tSkillSlot& slot : mSkillSlots) slot = tSkillSlot{0, 0};
    // Each kept skill once, whatever number of slots held it, so the combo hint cannot pile up.
    int32_t next = 0;
    for (int32_t kept = 0; kept < NUM_PERSISTENT_SKILLS; ++kept)
        if (held[kept]) mSkillSlots[next++] = tSkillSlot{PERSISTENT_SKILLS[kept], 0};
}

bool cPlayerDataTracker::UnlockComboCard(int32_t card, bool shown) {
    // When SetComboValue returns false, no event is posted, mLastComboCard keeps its value and the
    // collection awards are not checked.
    if (!SetComboValue(card, 0)) return false;
    if (shown)
        PostAV(AV_EVENT_COMBO_CARD_SHOWN, {card});
    else
        PostAV(AV_EVENT_LEVEL_REWARD, {COMBO_CARD_UNLOCKED_TEXT, card});
    mLastComboCard = card;
    gServices->CheckCollectionAwards();
    return true;
}

void cPlayerDataTracker::UnlockComboCardsQuietly(int32_t lastCard) {
    bool any = false;
    // The |= evaluates its right side for every card in the range. A short-circuiting || would
    // stop calling SetComboValue after the first success and leave the remaining cards locked.
    for (int32_t card = 0; card <= lastCard && card < NUM_COMBO_ENTRIES; ++card) any |= SetComboValue(card, 0);
    // One check after the loop covers the whole batch; no card events are posted and
    // mLastComboCard stays as it is.
    if (any) gServices->CheckCollectionAwards();
}

int32_t cPlayerDataTracker::CountCollected() const {
    int32_t count = 0;
    // An entry counts once if its first or third value is set, so {1, 1, 1} adds 1 and the reset
    // state {0, 1, 0} adds nothing.
    for (const tComboEntry& entry : mComboEntries) count += entry.mValues[0] != 0 || entry.mValues[2] != 0;
    return count;
}

int32_t cPlayerDataTracker::GetCoopStoryMissionCount() const {
    int32_t count = 0;
    for (uint32_t hash : mCoopStoryMissions)
        if (hash != 0) ++count;
    return count;
}

int32_t cPlayerDataTracker::AddCoopStoryMission(const char* name) {
    if (name == nullptr) return 0;
    const uint32_t hash = HashTextCrc(name);
    bool known = hash == 0;  // a hash of 0 would read as a free entry
    // The whole list is searched before a free entry is taken, so a mission is kept once wherever
    // it stands. With the list full, a new name is dropped and the returned count stays the same.
    for (uint32_t held : mCoopStoryMissions) known = known || held == hash;
    for (int32_t i = 0; i < NUM_COOP_STORY_MISSIONS && !known; ++i) {
        if (mCoopStoryMissions[i] != 0) continue;
        mCoopStoryMissions[i] = hash;
        // The hash and the name share one index, so both must be written together.
        mCoopStoryMissionNames[i].Set(name);
        break;
    }
    return GetCoopStoryMissionCount();
}

bool cPlayerDataTracker::RemoveSkill(int32_t skillId) {
    bool removed = false;
    for (tSkillSlot& slot : mSkillSlots) {
        // Id 0 is excluded, or clearing free slots would be reported as a removal. Every slot with
        // the id is emptied and the others stay where they are; AddSkill fills the gaps later.
        if (slot.mSkillId != skillId || skillId == 0) continue;
        slot = tSkillSlot{0, 0};
        removed = true;
    }
    return removed;
}

// Checks the values that could do harm when they come from a file: levels and bars used in tables
// or formulas, counts that must not be negative, and bytes used as flags.
bool cPlayerDataTracker::IsValid() const {
    if (mLevel < MIN_LEVEL || mLevel > MAX_LEVEL) return false;
    if (mCombatLevel < 1 || mCombatLevel > MAX_COMBAT_LEVEL) return false;
    if (mTuningIndex < 0 || mTuningIndex > MAX_TUNING_INDEX) return false;
    if (mSecondTuningLevel < 1 || mSecondTuningLevel > MAX_SECOND_TUNING_LEVEL) return false;
    if (mMoney < 0 || mHealthBlocks < 0) return false;
    if (mFillerRewards[FILLER_A] < 0 || mFillerRewards[FILLER_B] < 0 || mRerodiKills[0] < 0 || mRerodiKills[1] < 0)
        return false;
    // This element is the number of keys in use and must fit the list; the keys themselves may
    // have any value.
    if (mRerodipathKeys[NUM_RERODIPATH_KEYS] < 0 || mRerodipathKeys[NUM_RERODIPATH_KEYS] > NUM_RERODIPATH_KEYS)
        return false;
    for (uint8_t collected : mBeachBallProgress)
        if (collected > 1) return false;
    for (const tComboEntry& entry : mComboEntries)
        for (uint8_t value : entry.mValues)
            if (value > 1) return false;
    return true;
}

// The order of the fields is the save format, and the same calls count, write and read it. A read
// that fails midway leaves the earlier fields replaced, so reading into a separate object first
// protects the player's record.
bool cPlayerDataTracker::Serialize(cGuardedStream& stream, uint32_t) {
    if (!stream.Value(mLevel) || !stream.Value(mPrestigePoints) || !stream.Value(mMoney)) return false;
    if (!stream.Value(mCombatLevel) || !stream.Value(mTuningIndex) || !stream.Value(mHealthBlocks) ||
        !stream.Value(mCount) || !stream.Value(mSecondTuningLevel) || !Carry(stream, mFillerRewards))
        return false;
    // Just the owned byte of each row travels; the ids and names remain those of the built-in
    // table.
    for (tSkillRow& row : mSkillTable)
        if (!stream.Value(row.mOwned)) return false;
    for (tComboEntry& entry : mComboEntries)
        if (!stream.Bytes(entry.mValues, sizeof(entry.mValues))) return false;
    return true;
}

bool cPlayerDataTracker::SerialiseTailWords(cGuardedStream& stream, uint32_t) {
    return stream.Value(mUnlockValues[0]) && stream.Value(mUnlockValues[1]);
}

// Accepts ASCII letters, digits and underscores, so path separators and dots cannot get into a
// file name. An empty name passes, which SerialiseProgress handles separately by putting the
// default on.
bool cPlayerDataTracker::IsOutfitPartName(const char* name) {
    if (name == nullptr) return false;
    int32_t length = 0;
    for (; name[length] != '\0'; ++length) {
        const char c = name[length];
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        // The length test runs on each character, so a name of exactly MAX_OUTFIT_NAME_LENGTH
        // passes, one more fails, and an overlong text is not scanned to its end.
        if (!allowed || length >= MAX_OUTFIT_NAME_LENGTH) return false;
    }
    return true;
}

bool cPlayerDataTracker::SerialiseProgress(cGuardedStream& stream, uint32_t mode, bool hostOrOffline,
                                           bool (*clothing)(cGuardedStream&, uint32_t)) {
    if (!Carry(stream, mRerodipathKeys) || !stream.Value(mSpecialSkillFlag) || !stream.Value(mMoneySpent)) return false;
    // The slots travel through this image and not straight from the member. A host or offline
    // player fills it with the persistent skills, the first slot found for each; a network client
    // writes it empty.
    tSkillSlot image[NUM_SKILL_SLOTS] = {};
    if (!stream.IsReading() && hostOrOffline) {
        int32_t packed = 0;
        for (int32_t skill : PERSISTENT_SKILLS)
            for (const tSkillSlot& slot : mSkillSlots)
                if (slot.mSkillId == skill) {
                    image[packed++] = slot;
                    break;
                }
    }
    // The full number of slots is carried whatever they hold, so the section's size does not
    // depend on the skills. A network client also reads them, which keeps the stream in step for
    // the clothing and the outfit after them.
    for (tSkillSlot& slot : image)
        if (!CarrySkillSlot(stream, slot)) return false;
    // A network client keeps its own skills: only a host's or offline player's read replaces them.
    // The image comes from a file: its padding was never kept, and an empty or negative id is no
    // skill, so the list takes the real ids packed from its first slot.
    if (stream.IsReading() && hostOrOffline) {
        int32_t packed = 0;
        for (tSkillSlot& slot : mSkillSlots) slot = tSkillSlot{0, 0};
        for (const tSkillSlot& slot : image)
            if (slot.mSkillId > 0) mSkillSlots[packed++] = slot;
    }
    // Nothing in the stream marks whether the clothing part is present, so a save written with
    // this callback must also be read with one.
    if (clothing != nullptr && !clothing(stream, mode)) return false;
    for (int32_t part = 0; part < NUM_OUTFIT_PARTS; ++part) {
        if (!stream.Name(mOutfit[part])) return false;
        // The name becomes part of a clothing file name: only a plain name of the allowed length is
        // taken from a save.
        if (stream.IsReading() && !IsOutfitPartName(mOutfit[part].GetText())) {
            dbLog("Outfit part %d: the saved name \"%s\" is no clothing name, \"%s\" is worn instead\n", part,
                  mOutfit[part].GetText(), DEFAULT_OUTFIT[part]);
            mOutfit[part].Set(DEFAULT_OUTFIT[part]);
        }
        if (mOutfit[part].GetText()[0] == '\0') mOutfit[part].Set(DEFAULT_OUTFIT[part]);
    }
    return true;
}

// Carries the progress of one playthrough in a fixed field order. Unlike SerialiseProgress above,
// it carries every skill slot as it stands, without picking out the persistent ones.
bool cPlayerDataTracker::SerializeProgress(cGuardedStream& stream, uint32_t) {
    if (!stream.Value(mPrestigePointsTotal) || !stream.Value(mMoneyEarned) || !stream.Value(mHealth) ||
        !stream.Value(mValue16) || !Carry(stream, mCounters7) || !Carry(stream, mRerodiKills))
        return false;
    for (tSkillSlot& slot : mSkillSlots)
        if (!CarrySkillSlot(stream, slot)) return false;
    // The award bytes go in pieces: this call and the next step over the byte at
    // ALL_TELEVISIONS_BYTE, and those from FURTHER_AWARD_BYTES on follow after the counts. The
    // skipped byte is not saved, so a read leaves it as the object had it.
    if (!stream.Bytes(mAwardBytes, ALL_TELEVISIONS_BYTE) ||
        !stream.Bytes(mAwardBytes + ALL_TELEVISIONS_BYTE + 1, FURTHER_AWARD_BYTES - ALL_TELEVISIONS_BYTE - 1))
        return false;
    if (!Carry(stream, mBeachBallProgress) || !Carry(stream, mPokerFlags) || !Carry(stream, mPokerOpponentValues) ||
        !Carry(stream, mFiveValues))
        return false;
    // mByteAfterCounts sits between the third and fourth progress bytes in the format, which is
    // why the array is not carried whole.
    if (!stream.Value(mProgressBytes[0]) || !stream.Value(mProgressBytes[1]) || !stream.Value(mProgressBytes[2]) ||
        !stream.Value(mByteAfterCounts) || !stream.Value(mProgressBytes[3]))
        return false;
    if (!Carry(stream, mCountsByType)) return false;
    if (!stream.Bytes(mAwardBytes + FURTHER_AWARD_BYTES, NUM_AWARD_BYTES - FURTHER_AWARD_BYTES)) return false;
    // The format's order differs from the array's: index 2 travels first and index 3 last.
    constexpr int32_t FIVE_BYTE_ORDER[5] = {2, 1, 0, 4, 3};
    for (int32_t index : FIVE_BYTE_ORDER)
        if (!stream.Value(mFiveBytes[index])) return false;
    // The clothing parts the player's status info keeps: with no player they travel as zeros and an
    // empty name, and a read has nobody to hand them to.
    for (int32_t part = 0; part < NUM_OUTFIT_PARTS; ++part) {
        // These locals exist to keep the section's layout. On a read they take in the saved
        // values, which are dropped at the end of each pass.
        int32_t itemId = 0, itemValue = 0, clothingValue = 0;
        char name[cGuardedStream::NAME_FIELD_SIZE] = {};
        if (!stream.Value(itemId) || !stream.Value(itemValue) || !stream.Value(clothingValue) || !stream.Name(name))
            return false;
    }
    return true;
}

bool cPlayerDataTracker::SerializeStatistics(cGuardedStream& stream, uint32_t) {
    tLifetimeStatistics& s = mStatistics;
    // The first two values of group 5 travel twice, once before group 3 and again with the whole
    // group; on a read the second copy is the one that remains. Of group 3, at most six values are
    // carried.
    if (!Carry(stream, s.mGroup1) || !Carry(stream, s.mGroup2) || !Carry(stream, s.mGroup4) ||
        !Carry(stream, s.mGroup5, 2) || !Carry(stream, s.mGroup3, 6) || !Carry(stream, s.mGroup5) ||
        !Carry(stream, s.mGroup6) || !Carry(stream, s.mGroup7))
        return false;
    // The two halves of group 8 are interleaved, first[0], second[0], first[1] and so on, so they
    // cannot be carried as two whole arrays.
    for (int32_t i = 0; i < 9; ++i)
        if (!stream.Value(s.mGroup8First[i]) || !stream.Value(s.mGroup8Second[i])) return false;
    return stream.Value(s.mByte) && Carry(stream, s.mGroup9) && Carry(stream, s.mGroup10) &&
           Carry(stream, s.mGroup11) && stream.Value(mMoneyEarnedFromSource1);
}

bool cPlayerDataTracker::SerializeSecondPart(cGuardedStream& stream, uint32_t mode) {
    return stream.Values(mProgressFlags) && SerializeStatistics(stream, mode);
}

int32_t cPlayerDataTracker::GetSaveSize(uint32_t mode) {
    // A counting stream has no area and changes no field, so running the real routine gives a size
    // that cannot drift from what is written. The result is -1 if the routine fails.
    cGuardedStream counting = cGuardedStream::Counting();
    return Serialize(counting, mode) ? static_cast<int32_t>(counting.GetPosition()) : -1;
}

int32_t cPlayerDataTracker::GetSecondPartSize(uint32_t mode) {
    cGuardedStream counting = cGuardedStream::Counting();
    return SerializeSecondPart(counting, mode) ? static_cast<int32_t>(counting.GetPosition()) : -1;
}

int32_t cPlayerDataTracker::PostNextLoadingMessage(tLoadingMessagePoster post) {
    // The stored count is held to the array's size before it bounds the loop, so a bad value
    // cannot lead past the last message.
    const int32_t count = mNumLoadingMessages < 0                      ? 0
                          : mNumLoadingMessages > MAX_LOADING_MESSAGES ? MAX_LOADING_MESSAGES
                                                                       : mNumLoadingMessages;
    for (int32_t i = 0; i < count; ++i) {
        tLoadingMessageEntry& entry = mLoadingMessages[i];
        if (entry.mShown == 1) continue;
        // The entry is marked before it is posted, and also when there is no poster, so each call
        // moves on to the next message. The result is the index of the entry used, or -1 when none
        // is left.
        entry.mShown = 1;
        // The third value is used just when it is non-zero and preferred by the setting; otherwise
        // the second one goes out.
        const int32_t second = entry.mValue3 != 0 && sPreferThirdLoadingValue ? entry.mValue3 : entry.mValue2;
        if (post) post(LOADING_MESSAGE_PRIORITY, entry.mText, entry.mValue1, second);
        return i;
    }
    return -1;
}

namespace {
// The last entry of each table is the price of a step the table has no own price for.
constexpr int32_t STAKE_PRICES[] = {500,   1000,   2000,   5000,   10000,  15000,  20000, 30000,
                                    50000, 75000, 100000, 150000, 250000, 500000, 100};
constexpr int32_t PROGRESS_PRICES[] = {100, 250, 500, 1000, 2500, 5000, 10000, 25000, 50000, 100000, 100};
}  // namespace

int32_t cPlayerDataTracker::GetStakePrice(uint32_t index) {
    // Index 3 costs 5000 and the last entry, 14, costs 100. Past the table the price is 0, and
    // because the index is unsigned, a negative number passed in becomes huge and gives 0 as well.
    return index < std::size(STAKE_PRICES) ? STAKE_PRICES[index] : 0;
}

int32_t cPlayerDataTracker::GetProgressPrice(int32_t index) {
    // The index is signed here, so the lower bound is tested explicitly: 3 costs 1000, while -1
    // and 11 give 0.
    return index >= 0 && index < static_cast<int32_t>(std::size(PROGRESS_PRICES)) ? PROGRESS_PRICES[index] : 0;
}

// ---- One-time collections ----

namespace {

// A collection: where its member bytes and its all-done byte lie among the award bytes, what a member
// and the bonus pay, and how its members are named.
struct tCollection {
    // Members take mCount bytes from here and the done byte follows them: the televisions use 0 to
    // 52 and 53. The award bytes are saved by position, so these numbers must not overlap another
    // award's bytes or change once saves exist.
    int32_t mFirstByte;
    int32_t mCount;
    int32_t mDoneByte;
    int32_t mAmount;  // 0: the member's own amount
    int32_t mMessage;
    int32_t mBonus;
    int32_t mBonusMessage;
    const char* const* mNames;  // null: the numbered family below
    const char* mFirstName;     // the family's member 0
    const char* mPrefix;        // members 1 on: prefix and a two-digit number
    int32_t mFirstNumber;       // the number of member 1 (or of member 0 when there is no first name)
};

// A name's position is its member number and so selects its saved award byte. New names belong at
// the end, with room made in the byte ranges.
constexpr const char* CLOTHING_RACKS[] = {"ClothingRack_RF_ST_01",  "ClothingRack_RF_ST_02",  "ClothingRack_RF_ST_03",
                                          "ClothingRack_PAL_KK_01", "ClothingRack_PAL_KK_02", "ClothingRack_PAL_KK_03"};
constexpr const char* STOVES[] = {"Stove_FB_01",    "Stove_FB_02",  "Stove_FB_03",  "Stove_FB_04", "Stove_FB_05",
                                  "Stove_FB_06",    "Stove_BF_01",  "Stove_RD_01",  "Stove_RD_02", "Stove_YUC_01",
                                  "Stove_DINER_01", "Stove_WWG_01", "Stove_WWG_02", "Stove_BJ_01", "Stove_LW_01"};
constexpr const char* TORCH[] = {"torch_0"};
constexpr const char* POSTERS[] = {
    "ZxP_Arena_S_01",  "ZxP_Arena_S_02", "ZxP_Silver_S_01", "ZxP_Silver_L_01", "ZxP_Silver_L_02", "ZxP_Parad_S_01",
    "ZxP_Parad_S_02",  "ZxP_Park_S_01",  "ZxP_Park_L_01",   "ZxP_Corv_S_01",   "ZxP_Corv_S_02",   "ZxP_Corv_S_03",
    "ZxP_Crown_S_01",  "ZxP_Crown_S_02", "ZxP_Crown_L_01",  "ZxP_Crown_L_02",  "ZxP_SPlaza_S_01", "ZxP_SPlaza_S_02",
    "ZxP_SPlaza_S_03", "ZxP_Zovu_S_01",  "ZxP_Zovu_S_02",   "ZxP_Zovu_S_03",   "ZxP_Crest_S_01",  "ZxP_Crest_S_02",
    "ZxP_Crest_S_03",  "ZxP_Crest_S_04", "ZxP_Crest_S_05",  "ZxP_Marem_S_01",  "ZxP_Marem_S_02",  "ZxP_Marem_L_01",
    "ZxP_Slot_S_01",   "ZxP_Slot_S_02",  "ZxP_Food_S_01",   "ZxP_Food_S_02",   "ZxP_Food_S_03",   "ZxP_Parad_L_03"};

// In the order of eCollection; the torch's two bytes are its first lighting and its bonus.
constexpr tCollection COLLECTIONS[cPlayerDataTracker::NUM_COLLECTIONS] = {
    {0, 53, 53, 0, 3127, 10000, 3127, nullptr, "tv", "tv_", 2},
    {68, 6, 74, 1000, 2902, 10000, 2903, nullptr, "NeonFish", "NeonFish", 2},
    {61, 6, 67, 1000, 2908, 10000, 2909, CLOTHING_RACKS, nullptr, nullptr, 0},
    {75, 7, 82, 1000, 2900, 10000, 2901, nullptr, nullptr, "spar_dummy_", 1},
    {85, 5, 90, 1000, 2913, 10000, 2914, nullptr, nullptr, "fitness_bike_", 1},
    {152, 6, 158, 1000, 2904, 10000, 2905, nullptr, nullptr, "treadmill_", 1},
    {136, 15, 151, 1000, 2938, 10000, 2939, STOVES, nullptr, nullptr, 0},
    {133, 1, 134, 1000, 2906, 10000, 2907, TORCH, nullptr, nullptr, 0},
    {95, 36, 131, 1000, 2911, 300000, 2919, POSTERS, nullptr, nullptr, 0},
};

// A television's own amount by its number ("tv" is number 1).
int32_t TelevisionAmount(int32_t number) {
    // Numbers named in neither condition, 9 to 24 and 34 to 49, pay 250.
    if (number <= 2 || (number >= 6 && number <= 8) || (number >= 31 && number <= 33)) return 500;
    if ((number >= 3 && number <= 5) || (number >= 25 && number <= 30) || number >= 50) return 100;
    return 250;
}

}  // namespace

// Turns an instance name into a member number, or -1 when it does not belong. Collections with a
// name list are searched directly; the others build the number from a prefix and two digits. The
// comparison is case-sensitive.
int32_t cPlayerDataTracker::FindCollectionMember(int32_t collection, const char* instanceName) {
    if (collection < 0 || collection >= NUM_COLLECTIONS || instanceName == nullptr) return -1;
    const tCollection& c = COLLECTIONS[collection];
    if (c.mNames != nullptr) {
        for (int32_t member = 0; member < c.mCount; ++member)
            if (std::strcmp(c.mNames[member], instanceName) == 0) return member;
        return -1;
    }
    int32_t member = 0;
    if (c.mFirstName != nullptr) {
        if (std::strcmp(c.mFirstName, instanceName) == 0) return 0;
        member = 1;
    }
    const size_t prefix = std::strlen(c.mPrefix);
    if (std::strncmp(instanceName, c.mPrefix, prefix) != 0) return -1;
    const char* digits = instanceName + prefix;
    // Exactly two digits must follow the prefix. The tests stop at the first mismatch, so a text
    // that ends early is not read past its terminator.
    if (digits[0] < '0' || digits[0] > '9' || digits[1] < '0' || digits[1] > '9' || digits[2] != '\0') return -1;
    const int32_t number = (digits[0] - '0') * 10 + (digits[1] - '0');
    // For "tv_05" member is 1 and the first number 2, so the index is 1 + 5 - 2 = 4. "tv_01" gives
    // 0, below member, and is refused, because that place belongs to "tv"; "tv_54" gives 53 and
    // lies past the last member.
    const int32_t index = member + number - c.mFirstNumber;
    return index >= member && index < c.mCount ? index : -1;
}

// Pays for a member the first time it is reported, and for the whole collection when enough
// members have paid. The result is true when the member paid, whether or not the bonus came with
// it.
bool cPlayerDataTracker::ReportCollectionMember(int32_t collection, const char* instanceName) {
    const int32_t member = FindCollectionMember(collection, instanceName);
    // A refused award leaves the member to pay another time.
    if (member < 0 || gServices->IsPrestigeRefused()) return false;
    const tCollection& c = COLLECTIONS[collection];
    // A finished collection stops reacting.
    if (mAwardBytes[c.mDoneByte] || mAwardBytes[c.mFirstByte + member]) return false;
    mAwardBytes[c.mFirstByte + member] = 1;
    // Televisions have no common amount. Their numbers start at 1 and the members at 0, so
    // "tv_05", member 4, is looked up as number 5 and pays 100.
    const int32_t amount = c.mAmount != 0 ? c.mAmount : TelevisionAmount(member + 1);
    AddPrestigePoints(amount, c.mMessage);
    int32_t done = 0;
    for (int32_t n = 0; n < c.mCount; ++n) done += mAwardBytes[c.mFirstByte + n] != 0;
    const bool posters = collection == COLLECTION_POSTERS;
    // Posters need POSTER_BONUS_COUNT members, the other collections their full number. The torch
    // has one member, so its first lighting pays 1000 and the bonus of 10000 in the same call.
    if (done < (posters ? POSTER_BONUS_COUNT : c.mCount)) return true;
    mAwardBytes[c.mDoneByte] = 1;
    AddPrestigePoints(c.mBonus, c.mBonusMessage);
    if (posters) gServices->AwardAchievement(POSTER_ACHIEVEMENT);
    return true;
}

bool cPlayerDataTracker::OnSparDummyHit(const char* instanceName) {
    const int32_t dummy = FindCollectionMember(COLLECTION_SPAR_DUMMIES, instanceName);
    if (dummy < 0 || mAwardBytes[COLLECTIONS[COLLECTION_SPAR_DUMMIES].mFirstByte + dummy]) return false;
    // Hits are counted per dummy and pay when the threshold is reached. If the award is refused at
    // that point, the count stays at or above the threshold, so the next hit tries again.
    if (++mSparDummyHits[dummy] < SPAR_DUMMY_HITS_TO_PAY) return false;
    return ReportCollectionMember(COLLECTION_SPAR_DUMMIES, instanceName);
}

bool cPlayerDataTracker::AwardTestOfStrength() {
    if (mAwardBytes[TEST_OF_STRENGTH_BYTE] || gServices->IsPrestigeRefused()) return false;
    mAwardBytes[TEST_OF_STRENGTH_BYTE] = 1;
    AddPrestigePoints(TEST_OF_STRENGTH_POINTS, TEST_OF_STRENGTH_MESSAGE);
    return true;
}

// ---- The story lists ----

uint8_t cPlayerDataTracker::AddSkill(int32_t skillId, bool silent) {
    // This skill is kept as a flag of its own and takes no slot; the 0 returned here is not a slot
    // number.
    if (skillId == SKILL_599) {
        mSkill599 = 1;
        return 0;
    }
    // NUM_SKILL_SLOTS is one past the last slot and tells the caller that no free one was found.
    uint8_t entry = NUM_SKILL_SLOTS;
    // The combo hint is held once: a second request returns the slot it already has and posts
    // nothing. Other skills may fill several slots, which CountKey counts.
    if (skillId == COMBO_HINT_SKILL)
        for (int32_t n = 0; n < NUM_SKILL_SLOTS; ++n)
            if (mSkillSlots[n].mSkillId == skillId) return static_cast<uint8_t>(n);
    for (int32_t n = 0; n < NUM_SKILL_SLOTS; ++n) {
        if (mSkillSlots[n].mSkillId != 0) continue;
        mSkillSlots[n] = tSkillSlot{skillId, 0};
        entry = static_cast<uint8_t>(n);
        break;
    }
    if (!silent) {
        if (skillId == SKILL_WITH_NOTICE) PostAV(SKILL_NOTICE_EVENT);
        if (skillId == COMBO_HINT_SKILL) PostAV(COMBO_HINT_EVENT);
        if (skillId == SPECIAL_ITEM_SKILLS[0] || skillId == SPECIAL_ITEM_SKILLS[1]) mSpecialItemFlag = 1;
    }
    return entry;
}

namespace {
// The position of a name is its index in mBeachBallProgress, which is saved, so the order has to
// stay.
constexpr const char* COLLECTIBLES[cPlayerDataTracker::NUM_COLLECTIBLES] = {
    "BeachBall",          "GiantStuffedRabbit", "GiantStuffedBear",
    "GiantStuffedDonkey", "GiantStuffedBull",   "GiantStuffedElephant",
    "FunnyPainting",      "WaterGun",           "Dolly",
    "BagofMarbles",       "PonyOnStick",        "TunDra"};
constexpr const char* NOT_A_COLLECTED_ITEM = "WingManJar";

int32_t FindCollectible(const char* name) {
    if (name == nullptr) return -1;
    for (int32_t n = 0; n < cPlayerDataTracker::NUM_COLLECTIBLES; ++n)
        if (std::strcmp(COLLECTIBLES[n], name) == 0) return n;
    return -1;
}
}  // namespace

const char* cPlayerDataTracker::GetCollectibleName(int32_t index) {
    return index >= 0 && index < NUM_COLLECTIBLES ? COLLECTIBLES[index] : nullptr;
}

uint8_t cPlayerDataTracker::GetCollectibleFlag(const char* name) const {
    const int32_t index = FindCollectible(name);
    // An unknown or null name reads as 0, the same as an item not collected yet.
    return index >= 0 ? mBeachBallProgress[index] : 0;
}

bool cPlayerDataTracker::SetCollectibleFlag(const char* name) {
    const int32_t index = FindCollectible(name);
    if (index < 0) return false;
    mBeachBallProgress[index] = 1;
    return true;
}

// Adds an item's hash to a list packed from the front and returns how many are held, or -1 for a
// null name and the excluded item. An item already held changes nothing but still returns the
// count.
int32_t cPlayerDataTracker::AddCollectedItem(const char* itemName) {
    if (itemName == nullptr || std::strcmp(itemName, NOT_A_COLLECTED_ITEM) == 0) return -1;
    const int32_t hash = static_cast<int32_t>(HashName(itemName));
    int32_t* hashes = CollectedItemHashes();
    int32_t count = MAX_COLLECTED_ITEMS;
    bool present = false;
    for (int32_t n = 0; n < MAX_COLLECTED_ITEMS; ++n) {
        if (hashes[n] == hash) present = true;
        if (hashes[n] != 0) continue;
        // The increment makes the count include the new item: with two held, a third goes to index
        // 2 and the count is 3. If the loop finds no free entry, the count stays at
        // MAX_COLLECTED_ITEMS.
        if (!present) hashes[n++] = hash;
        count = n;
        break;
    }
    if (count == 1) gServices->AwardAchievement(FIRST_COLLECTED_ACHIEVEMENT);
    if (count == MAX_COLLECTED_ITEMS) gServices->AwardAchievement(ALL_COLLECTED_ACHIEVEMENT);
    return count;
}

// Returns the number of entries in use, whether the id was added, was already there or found no
// room. A result equal to count therefore means that the list is full.
int32_t cPlayerDataTracker::AddNumberedId(int32_t id, int32_t* ids, int32_t count) {
    if (ids == nullptr || count <= 0) return 0;
    int32_t used = 0;
    bool present = false;
    for (int32_t n = 0; n < count; ++n) {
        if (ids[n] == id) present = true;
        // The id goes into the first free entry unless it was seen before that. This relies on
        // entries being filled from the front, as a copy behind a gap would be noticed too late.
        // The loop runs on so that the later entries are counted.
        if (ids[n] == 0 && !present) {
            ids[n] = id;
            present = true;
        }
        used += ids[n] != 0;
    }
    return used;
}

// ---- The missions' player-state operations ----

namespace {
// The messages of progress flags 8 to 16.
constexpr int32_t FIRST_MESSAGE_FLAG = 8;
// Indexed from flag 8: flag 10 is row 2 and gives 50685. Flags outside 8 to 16 have no message and
// give 0.
constexpr int32_t PROGRESS_FLAG_MESSAGES[] = {85014, 50662, 50685, 50721, 50684, 50689, 50633, 50688, 50695};
constexpr int32_t NUM_FLAG_MESSAGES = static_cast<int32_t>(std::size(PROGRESS_FLAG_MESSAGES));
constexpr int32_t FIRST_CLEARED_FLAG = 1;
constexpr int32_t LAST_CLEARED_FLAG = 4;

// The value held to [low, high]; a value outside is said in the log.
int32_t HoldTo(const char* what, int32_t value, int32_t low, int32_t high) {
    if (value >= low && value <= high) return value;
    const int32_t held = value < low ? low : high;
    dbLog("[TRACKER] %s %d is outside %d..%d; %d is kept\n", what, value, low, high, held);
    return held;
}
}  // namespace

bool cPlayerDataTracker::UnlockSkillEntry(int32_t index) {
    if (index < 0 || index >= NUM_SKILL_ROWS) return false;
    // Nothing is announced here, but the skill counts as owned, so LevelUp sees a smaller skill
    // deficit afterwards.
    mSkillTable[index].mOwned = 1;
    return true;
}

bool cPlayerDataTracker::UnlockListEntry(int32_t index) {
    if (index < 0 || index >= NUM_COMBO_ENTRIES) return false;
    mComboEntries[index].mValues[0] = 1;
    return true;
}

// Puts the player at a level without granting its rewards. Since the level targets are running
// totals, later level-ups see the missing rewards as larger deficits. MAX_LEVEL itself is refused.
bool cPlayerDataTracker::SetLevel(int32_t level) {
    if (level < MIN_LEVEL || level >= MAX_LEVEL) {
        dbLog("[TRACKER] Level %d is outside %d..%d; the level stays %d\n", level, MIN_LEVEL, MAX_LEVEL - 1, mLevel);
        return false;
    }
    mLevel = level;
    // The points become those at which the level begins: level 2 gets 20000 from row 1, so
    // CheckLevelUp next acts at 40000. The running total is not changed.
    mPrestigePoints = GetProgressionTable()[level - 1][COLUMN_NEXT_LEVEL_POINTS];
    return true;
}

int32_t cPlayerDataTracker::GetProgressFlagMessage(int32_t index) {
    const int32_t row = index - FIRST_MESSAGE_FLAG;
    return row >= 0 && row < NUM_FLAG_MESSAGES ? PROGRESS_FLAG_MESSAGES[row] : 0;
}

bool cPlayerDataTracker::SetProgressFlag(int32_t index, uint8_t value) {
    if (index < 0 || index >= NUM_PROGRESS_FLAGS) return false;
    // Flags 1 to 4 are stored as 0 whatever value is passed, so they cannot be raised through this
    // method.
    if (index >= FIRST_CLEARED_FLAG && index <= LAST_CLEARED_FLAG) value = 0;
    // The old value must be read before it is replaced. Just a change from 0 to non-zero posts the
    // message, so setting a raised flag again stays quiet.
    const bool raised = mProgressFlags[index] == 0 && value != 0;
    mProgressFlags[index] = value;
    const int32_t message = GetProgressFlagMessage(index);
    if (raised && message != 0) GetServices().PostAVEvent(AV_EVENT_PROGRESS_MESSAGE, &message, 1, nullptr);
    return true;
}

void cPlayerDataTracker::SetHealthBlocks(int32_t blocks) {
    // A request for 2 blocks is logged and kept as 4. The current health is left alone; no refill
    // happens here as it does in a level-up.
    mHealthBlocks = HoldTo("Health blocks", blocks, 4, MAX_HEALTH_BARS);
}

void cPlayerDataTracker::SetInventorySlots(int32_t slots) {
    mCount = HoldTo("Inventory slots", slots, 4, MAX_INVENTORY_SLOTS);
}

void cPlayerDataTracker::SetAttackBars(int32_t bars) {
    mCombatLevel = HoldTo("Attack bars", bars, 1, MAX_ATTACK_BARS);
}

void cPlayerDataTracker::SetRangedBars(int32_t bars) {
    mSecondTuningLevel = HoldTo("Ranged attack bars", bars, 1, MAX_RANGED_BARS);
}

int32_t cPlayerDataTracker::AddCountedThing(const char* name) {
    if (name == nullptr || name[0] == '\0') return 0;
    const int32_t size = static_cast<int32_t>(std::size(mStatistics.mGroup11));
    // The list holds name hashes, so the same name reported twice is counted once.
    const int32_t used = AddNumberedId(static_cast<int32_t>(HashName(name)), mStatistics.mGroup11, size);
    if (used == size) gServices->AwardAchievement(COUNTED_THINGS_ACHIEVEMENT);
    return used;
}

int32_t cPlayerDataTracker::AddCounterEntry(int32_t id) {
    if (id == 0) return 0;  // 0 marks a free entry
    const int32_t size = static_cast<int32_t>(std::size(mStatistics.mGroup9));
    const int32_t used = AddNumberedId(id, mStatistics.mGroup9, size);
    // This test is a threshold and not an equality, so the award call is repeated with each later
    // call beyond it.
    if (used > COUNTER_PASSED_AT) gServices->AwardAchievement(COUNTER_PASSED_ACHIEVEMENT);
    if (used == size) {
        gServices->AwardAchievement(COUNTER_FULL_ACHIEVEMENT);
        // Going through SetProgressFlag means that a message for this flag, if it has one, is
        // posted just the first time the list is found full.
        SetProgressFlag(COUNTER_FULL_FLAG, 1);
    }
    return used;
}

// The player's progress record and its save streams. The streams carry exactly the fields listed, in
// a fixed order, with no lengths or versions of their own: the container's version is the only one.
#include "source/common/storage/playerdatatracker.h"

#include <cstdint>
#include <cstring>
#include <iterator>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/storage/guardedstream.h"

namespace {

constexpr const char* DEFAULT_OUTFIT[cPlayerDataTracker::NUM_OUTFIT_PARTS] = {
    "base", "naked", "", "default", "Banana_Hammock", "default", "Default_Riding_Boots_under"};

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

// The skills a host's or offline player's transfer stream carries, in this order.
constexpr int32_t TRANSFER_SKILLS[] = {85019, 85009, 85022, 85023, 85024};

// The types whose counts are kept; every other type counts 0.
constexpr bool IsCountedType(int32_t type) {
    return type == 1 || type == 3 || type == 7 || type == 8 || type == 9 || type == 15;
}

template <typename T, size_t N>
void Zero(T (&values)[N]) {
    std::memset(values, 0, sizeof(values));
}

template <typename T, size_t N>
bool Carry(cGuardedStream& stream, T (&values)[N], size_t count = N) {
    for (size_t i = 0; i < count && i < N; ++i)
        if (!stream.Value(values[i])) return false;
    return true;
}

bool CarrySkillSlot(cGuardedStream& stream, cPlayerDataTracker::tSkillSlot& slot) {
    uint8_t padding[3] = {0, 0, 0};
    return stream.Value(slot.mSkillId) && stream.Value(slot.mFlag) && stream.Bytes(padding, sizeof(padding));
}

}  // namespace

float cPlayerDataTracker::mPlayerSpeed = cPlayerDataTracker::DEFAULT_PLAYER_SPEED;
float cPlayerDataTracker::mPlayerSpeedOverride = 0.0f;
int32_t cPlayerDataTracker::mSpeedLevel = 0;

cPlayerDataTracker::cPlayerDataTracker() { ResetAll(); }

void cPlayerDataTracker::RestoreSkillTable() {
    for (int32_t row = 0; row < NUM_SKILL_ROWS; ++row) mSkillTable[row] = SKILL_TABLE[row];
}

void cPlayerDataTracker::ResetAll() {
    mGasZombieKills = 0;
    Zero(mProgressFlags);
    for (int32_t flag = 17; flag <= 22; ++flag) mProgressFlags[flag] = 1;
    mLevel = 1;
    mPrestigePoints = 0;
    mValue16 = 0;
    mUnstoredFloat = 0.0f;
    mCombatLevel = 1;
    mTuningIndex = 0;
    mHealthBlocks = 4;
    mCount = 4;
    mSecondTuningLevel = 1;
    Zero(mTwoValues);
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
    mUnstoredValue = 0;
    mUnstoredByte = 0;
    ResetProgress();
}

void cPlayerDataTracker::ResetProgress() {
    mHealth = float(mHealthBlocks) * 100.0f;
    mPrestigePointsTotal = 0;
    mValue16 = 0;
    mUnstoredFloat = 0.0f;
    Zero(mCounters7);
    Zero(mCounters21);
    for (tSkillSlot& slot : mSkillSlots) slot = tSkillSlot{0, 0};
    Zero(mAwardBytes);
    Zero(mBeachBallProgress);
    Zero(mPokerFlags);
    Zero(mPokerOpponentValues);
    Zero(mFiveValues);
    Zero(mCountsByType);
    Zero(mProgressBytes);
    Zero(mTwoValuesBeforeOutfit);
    Zero(mOnceAwardGiven);
    mAllFiveAwardGiven = 0;
    mAward10000Given = 0;
}

namespace {
constexpr int32_t ONCE_AWARD_TEXT_ID = 2915;
constexpr int32_t ALL_FIVE_AWARD_TEXT_ID = 2916;
constexpr int32_t STANDALONE_AWARD_TEXT_ID = 2918;
constexpr int32_t AWARD_10000_TEXT_ID = 2937;
constexpr int32_t STANDALONE_AWARD_KIND = 5;
}  // namespace

void cPlayerDataTracker::AddPrestigePoints(int32_t amount, int32_t) {
    mPrestigePoints += amount;
    mPrestigePointsTotal += amount;
}

void cPlayerDataTracker::OnZombieKilled(int32_t points, const tZombieKill& zombie, int32_t reason) {
    if (zombie.mGasZombie) ++mGasZombieKills;
    const int32_t count = ++mCounters7[0];
    if (points != 0) AwardPrestigePointsAt(points, zombie.mPosition, 0.0f, reason);
    for (const tKillMilestone& milestone : KILL_MILESTONES) {
        if (count % milestone.mEvery != 0) continue;
        int32_t award = milestone.mPoints;
        if (zombie.mMilestoneAttributeUnlocked)
            award = static_cast<int32_t>(static_cast<float>(award) * (zombie.mMilestoneAttributeScale + 1.0f));
        AwardMilestone(award, milestone.mMessageId, MILESTONE_AWARD_KIND, count);
    }
}

void cPlayerDataTracker::AwardPrestigePointsAt(int32_t points, const COORD3&, float, int32_t reason) {
    AddPrestigePoints(points, reason);
}

void cPlayerDataTracker::AwardMilestone(int32_t points, int32_t messageId, int32_t, int32_t) {
    AddPrestigePoints(points, messageId);
}

bool cPlayerDataTracker::AwardStripPoints(int32_t points) {
    AddPrestigePoints(points, STRIP_POINTS_TEXT_ID);
    for (int32_t stage : mPokerOpponentValues)
        if (stage != STRIP_STAGE_DONE) return false;
    AddPrestigePoints(ALL_STRIPPED_BONUS, ALL_STRIPPED_TEXT_ID);
    return true;
}

void cPlayerDataTracker::AwardOnceByKind(const tOnceAward& award) {
    if (award.mKind < 0 || award.mKind >= NUM_ONCE_AWARD_KINDS || mOnceAwardGiven[award.mKind]) return;
    mOnceAwardGiven[award.mKind] = 1;
    if (award.mKind == STANDALONE_AWARD_KIND) {
        AddPrestigePoints(award.mAmount, STANDALONE_AWARD_TEXT_ID);
        return;
    }
    AddPrestigePoints(award.mAmount, ONCE_AWARD_TEXT_ID);
    if (mAllFiveAwardGiven) return;
    for (int32_t kind = 0; kind < STANDALONE_AWARD_KIND; ++kind)
        if (!mOnceAwardGiven[kind]) return;
    AddPrestigePoints(ALL_FIVE_AWARD_BONUS, ALL_FIVE_AWARD_TEXT_ID);
    mAllFiveAwardGiven = 1;
}

void cPlayerDataTracker::AwardOnce10000() {
    if (mAward10000Given) return;
    mAward10000Given = 1;
    AddPrestigePoints(ALL_FIVE_AWARD_BONUS, AWARD_10000_TEXT_ID);
}

bool cPlayerDataTracker::AwardStandee(const char* definitionName) {
    if (definitionName == nullptr || std::strcmp(definitionName, "Standee") != 0 || mAwardBytes[STANDEE_AWARD_BYTE])
        return false;
    mAwardBytes[STANDEE_AWARD_BYTE] = 1;
    AddPrestigePoints(STANDEE_AWARD_POINTS, STANDEE_AWARD_TEXT_ID);
    return true;
}

bool cPlayerDataTracker::AwardPeepShow(const char* propName) {
    static constexpr uint32_t SHOW_NAMES[NUM_PEEP_SHOWS] = {HashName("PeepShow1"), HashName("PeepShow2"),
                                                            HashName("PeepShow3")};
    if (propName == nullptr || mAwardBytes[PEEP_SHOW_DONE_BYTE]) return false;
    const uint32_t name = HashName(propName);
    int32_t show = 0;
    while (show < NUM_PEEP_SHOWS && SHOW_NAMES[show] != name) ++show;
    if (show == NUM_PEEP_SHOWS || mAwardBytes[PEEP_SHOW_AWARD_BYTE + show]) return false;
    mAwardBytes[PEEP_SHOW_AWARD_BYTE + show] = 1;
    AddPrestigePoints(PEEP_SHOW_POINTS, PEEP_SHOW_TEXT_ID);
    for (int32_t other = 0; other < NUM_PEEP_SHOWS; ++other)
        if (!mAwardBytes[PEEP_SHOW_AWARD_BYTE + other]) return true;
    mAwardBytes[PEEP_SHOW_DONE_BYTE] = 1;
    AddPrestigePoints(ALL_PEEP_SHOWS_POINTS, ALL_PEEP_SHOWS_TEXT_ID);
    return true;
}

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
    Zero(mTwoValues);
    RestoreSkillTable();
    ResetProgress();
    for (tComboEntry& entry : mComboEntries) entry = tComboEntry{{0, 1, 0}};
    mSpecialSkillFlag = 0;
    mPlayerSpeed = DEFAULT_PLAYER_SPEED;
    if (!gFinal && mPlayerSpeedOverride > 0.0f) mPlayerSpeed = mPlayerSpeedOverride;
}

int32_t cPlayerDataTracker::GetCountByType(int32_t type) const {
    if (type < 0 || type >= NUM_COUNTS_BY_TYPE || !IsCountedType(type)) return 0;
    return mCountsByType[type];
}

bool cPlayerDataTracker::IsCountInRange(int32_t type, int32_t value) {
    switch (type) {
        case 1:
        case 3:
        case 7:
        case 15: return value >= 0 && value <= MAX_MICROGAME_LEVEL;
        case 8: return value >= 0 && value <= MAX_MONEY_TOSS_COUNT;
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

namespace {

// A total with an amount added, held within 0 and the largest amount.
int32_t AddClamped(int32_t total, int64_t amount) {
    const int64_t sum = static_cast<int64_t>(total) + amount;
    return sum < 0 ? 0 : sum > INT32_MAX ? INT32_MAX : static_cast<int32_t>(sum);
}

}  // namespace

void cPlayerDataTracker::AddMoney(int32_t amount, int32_t reason, bool set) {
    mMoneyChanged = 1;
    if (set) {
        mMoney = amount < 0 ? 0 : amount;
        return;
    }
    mMoney = AddClamped(mMoney, amount);
    if (amount < 0) {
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
    for (const tSkillSlot& slot : mSkillSlots)
        if (slot.mSkillId == skillId) return true;
    return false;
}

bool cPlayerDataTracker::IsValid() const {
    if (mLevel < MIN_LEVEL || mLevel > MAX_LEVEL) return false;
    if (mCombatLevel < 1 || mCombatLevel > MAX_COMBAT_LEVEL) return false;
    if (mTuningIndex < 0 || mTuningIndex > MAX_TUNING_INDEX) return false;
    if (mSecondTuningLevel < 1 || mSecondTuningLevel > MAX_SECOND_TUNING_LEVEL) return false;
    if (mMoney < 0 || mHealthBlocks < 0) return false;
    for (const tComboEntry& entry : mComboEntries)
        for (uint8_t value : entry.mValues)
            if (value > 1) return false;
    return true;
}

bool cPlayerDataTracker::Serialize(cGuardedStream& stream, uint32_t) {
    if (!stream.Value(mLevel) || !stream.Value(mPrestigePoints) || !stream.Value(mMoney)) return false;
    if (!stream.Value(mCombatLevel) || !stream.Value(mTuningIndex) || !stream.Value(mHealthBlocks) ||
        !stream.Value(mCount) || !stream.Value(mSecondTuningLevel) || !Carry(stream, mTwoValues))
        return false;
    for (tSkillRow& row : mSkillTable)
        if (!stream.Value(row.mOwned)) return false;
    for (tComboEntry& entry : mComboEntries)
        if (!stream.Bytes(entry.mValues, sizeof(entry.mValues))) return false;
    return true;
}

bool cPlayerDataTracker::SerializeTransfer(cGuardedStream& stream, uint32_t mode, bool hostOrOffline,
                                           bool (*clothing)(cGuardedStream&, uint32_t)) {
    if (!Carry(stream, mCounters21) || !stream.Value(mSpecialSkillFlag) || !stream.Value(mMoneySpent)) return false;
    tSkillSlot image[NUM_SKILL_SLOTS] = {};
    if (!stream.IsReading() && hostOrOffline) {
        int32_t packed = 0;
        for (int32_t skill : TRANSFER_SKILLS)
            for (const tSkillSlot& slot : mSkillSlots)
                if (slot.mSkillId == skill) {
                    image[packed++] = slot;
                    break;
                }
    }
    for (tSkillSlot& slot : image)
        if (!CarrySkillSlot(stream, slot)) return false;
    // A network client keeps its own skills: only a host's or offline player's read replaces them.
    if (stream.IsReading() && hostOrOffline) std::memcpy(mSkillSlots, image, sizeof(mSkillSlots));
    if (clothing != nullptr && !clothing(stream, mode)) return false;
    for (int32_t part = 0; part < NUM_OUTFIT_PARTS; ++part) {
        if (!stream.Name(mOutfit[part])) return false;
        if (mOutfit[part].GetText()[0] == '\0') mOutfit[part].Set(DEFAULT_OUTFIT[part]);
    }
    return true;
}

bool cPlayerDataTracker::SerializeProgress(cGuardedStream& stream, uint32_t) {
    if (!stream.Value(mPrestigePointsTotal) || !stream.Value(mMoneyEarned) || !stream.Value(mHealth) ||
        !stream.Value(mValue16) || !Carry(stream, mCounters7) || !Carry(stream, mTwoValuesBeforeOutfit))
        return false;
    for (tSkillSlot& slot : mSkillSlots)
        if (!CarrySkillSlot(stream, slot)) return false;
    if (!stream.Bytes(mAwardBytes, ALL_TELEVISIONS_BYTE) ||
        !stream.Bytes(mAwardBytes + ALL_TELEVISIONS_BYTE + 1, FURTHER_AWARD_BYTES - ALL_TELEVISIONS_BYTE - 1))
        return false;
    if (!Carry(stream, mBeachBallProgress) || !Carry(stream, mPokerFlags) || !Carry(stream, mPokerOpponentValues) ||
        !Carry(stream, mFiveValues))
        return false;
    if (!stream.Value(mProgressBytes[0]) || !stream.Value(mProgressBytes[1]) || !stream.Value(mProgressBytes[2]) ||
        !stream.Value(mByteAfterCounts) || !stream.Value(mProgressBytes[3]))
        return false;
    if (!Carry(stream, mCountsByType)) return false;
    if (!stream.Bytes(mAwardBytes + FURTHER_AWARD_BYTES, NUM_AWARD_BYTES - FURTHER_AWARD_BYTES)) return false;
    constexpr int32_t FIVE_BYTE_ORDER[5] = {2, 1, 0, 4, 3};
    for (int32_t index : FIVE_BYTE_ORDER)
        if (!stream.Value(mFiveBytes[index])) return false;
    // The clothing parts the player's status info keeps: with no player they travel as zeros and an
    // empty name, and a read has nobody to hand them to.
    for (int32_t part = 0; part < NUM_OUTFIT_PARTS; ++part) {
        int32_t itemId = 0, itemValue = 0, clothingValue = 0;
        char name[cGuardedStream::NAME_FIELD_SIZE] = {};
        if (!stream.Value(itemId) || !stream.Value(itemValue) || !stream.Value(clothingValue) || !stream.Name(name))
            return false;
    }
    return true;
}

bool cPlayerDataTracker::SerializeStatistics(cGuardedStream& stream, uint32_t) {
    tLifetimeStatistics& s = mStatistics;
    if (!Carry(stream, s.mGroup1) || !Carry(stream, s.mGroup2) || !Carry(stream, s.mGroup4) ||
        !Carry(stream, s.mGroup5, 2) || !Carry(stream, s.mGroup3, 6) || !Carry(stream, s.mGroup5) ||
        !Carry(stream, s.mGroup6) || !Carry(stream, s.mGroup7))
        return false;
    for (int32_t i = 0; i < 9; ++i)
        if (!stream.Value(s.mGroup8First[i]) || !stream.Value(s.mGroup8Second[i])) return false;
    return stream.Value(s.mByte) && Carry(stream, s.mGroup9) && Carry(stream, s.mGroup10) &&
           Carry(stream, s.mGroup11) && stream.Value(mMoneyEarnedFromSource1);
}

int32_t cPlayerDataTracker::PostNextLoadingMessage(tLoadingMessagePoster post) {
    const int32_t count = mNumLoadingMessages < 0                      ? 0
                          : mNumLoadingMessages > MAX_LOADING_MESSAGES ? MAX_LOADING_MESSAGES
                                                                       : mNumLoadingMessages;
    for (int32_t i = 0; i < count; ++i) {
        tLoadingMessageEntry& entry = mLoadingMessages[i];
        if (entry.mShown == 1) continue;
        entry.mShown = 1;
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
    return index < std::size(STAKE_PRICES) ? STAKE_PRICES[index] : 0;
}

int32_t cPlayerDataTracker::GetProgressPrice(int32_t index) {
    return index >= 0 && index < static_cast<int32_t>(std::size(PROGRESS_PRICES)) ? PROGRESS_PRICES[index] : 0;
}

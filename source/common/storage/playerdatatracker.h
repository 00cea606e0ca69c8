// The player's progress record: level, prestige points, money, skills, outfit, award progress and
// lifetime statistics, with the byte streams in which it is saved. A stream read goes into a copy that
// is checked before it replaces the record, so a corrupt or edited save changes nothing.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"

class cGuardedStream;

class cPlayerDataTracker {
public:
    static constexpr int32_t NUM_PROGRESS_FLAGS = 24;
    static constexpr int32_t MIN_LEVEL = 1;
    static constexpr int32_t MAX_LEVEL = 50;
    static constexpr int32_t MAX_COMBAT_LEVEL = 7;
    static constexpr int32_t MAX_TUNING_INDEX = 3;
    static constexpr int32_t MAX_SECOND_TUNING_LEVEL = 5;
    static constexpr int32_t NUM_SKILL_ROWS = 15;
    static constexpr int32_t SKILL_IDS_PER_ROW = 5;
    static constexpr int32_t NUM_COMBO_ENTRIES = 50;
    static constexpr int32_t NUM_SKILL_SLOTS = 64;
    static constexpr int32_t NUM_OUTFIT_PARTS = 7;
    static constexpr int32_t NUM_COUNTS_BY_TYPE = 16;
    // The award bytes in the order of the award table; the all-televisions byte is the 54th.
    static constexpr int32_t NUM_AWARD_BYTES = 170;
    static constexpr int32_t ALL_TELEVISIONS_BYTE = 53;
    static constexpr int32_t FURTHER_AWARD_BYTES = 159;  // the ten further bytes and the one more
    static constexpr int32_t STATS_STREAM_SIZE = 205;
    static constexpr float DEFAULT_PLAYER_SPEED = 83.0f;

    struct tSkillRow {
        int32_t mIds[SKILL_IDS_PER_ROW];
        uint8_t mOwned;
        const char* mName;
    };
    struct tSkillSlot {
        int32_t mSkillId;
        uint8_t mFlag;
    };
    struct tComboEntry {
        uint8_t mValues[3];
    };
    // The twelve groups of lifetime counters.
    struct tLifetimeStatistics {
        int32_t mGroup1[141];
        int32_t mGroup2[14];
        int32_t mGroup3[8];
        int32_t mGroup4[6];
        int32_t mGroup5[38];
        int32_t mGroup6[49];
        int32_t mGroup7[40];
        int32_t mGroup8First[9];
        int32_t mGroup8Second[9];
        uint8_t mByte;
        int32_t mGroup9[89];
        int32_t mGroup10[19];
        int32_t mGroup11[98];
    };

    cPlayerDataTracker();
    virtual ~cPlayerDataTracker() = default;

    void ResetAll();
    void ResetForNewGame();
    void ResetProgress();

    // The weapon bonuses of the player's progress: the attack factor (combat level - 1) / 6 and the
    // throwing factor (second tuning level - 1) / 4.
    float GetAttackProgressionFactor() const { return static_cast<float>(mCombatLevel - 1) / 6.0f; }
    float GetThrowingProgressionFactor() const { return static_cast<float>(mSecondTuningLevel - 1) / 4.0f; }
    // A combo card's state: 1 once the player has coloured it, else 0 (also for a number out of range).
    int32_t GetComboCardState(int32_t card) const {
        return card >= 0 && card < NUM_COMBO_ENTRIES ? mComboEntries[card].mValues[0] : 0;
    }
    // The card coloured (unlocked); true the first time. A number out of range changes nothing.
    bool UnlockComboCard(int32_t card) { return SetComboValue(card, 0); }
    // The card built at a workbench (the entry's third value); true the first time.
    bool MarkComboCardBuilt(int32_t card) { return SetComboValue(card, 2); }
    bool IsComboCardBuilt(int32_t card) const {
        return card >= 0 && card < NUM_COMBO_ENTRIES && mComboEntries[card].mValues[2] != 0;
    }
    // The stake level the stake-priced booths charge by, and the prices of the stake levels and of the
    // progress steps (0 past the table's end).
    uint32_t GetStakeLevel() const { return mStakeLevel; }
    static int32_t GetStakePrice(uint32_t index);
    static int32_t GetProgressPrice(int32_t index);
    uint8_t GetProgressFlag(int32_t n) const { return (n >= 0 && n < NUM_PROGRESS_FLAGS) ? mProgressFlags[n] : 0; }
    // The microgame values: kinds 1, 15, 3 and 7 keep a level 0 to 3, kind 8 a count 0 to 10, kind 9
    // any value; every other kind reads 0 and cannot be set.
    int32_t GetCountByType(int32_t type) const;
    static constexpr int32_t MAX_MICROGAME_LEVEL = 3;
    static constexpr int32_t MAX_MONEY_TOSS_COUNT = 10;
    static bool IsCountInRange(int32_t type, int32_t value);
    // The one range check every writer of a microgame value goes through (the economy's synchronised
    // setter and a peer's MicroGameSetLevel); false, and nothing stored, outside the kind's range.
    bool SetCountByType(int32_t type, int32_t value);
    const char* GetOutfitPartName(int32_t part) const;
    static const char* GetDefaultOutfitPartName(int32_t part);
    // The seven stored parts in order through the put-on given (an empty stored name too: that part
    // comes off), as the level start and restart put the player's own clothes back on.
    using tPutOnPart = void (*)(void* context, int32_t part, const char* suffix);
    void RestoreOutfit(tPutOnPart putOn, void* context) const;
    // The seven stored parts back to their defaults, as a profile reset leaves them.
    void ResetOutfitToDefaults();
    // The clothing manager's call whenever a part goes on (with 0); -1 until the first one.
    void OnClothingChanged(int32_t value) { mClothingChange = value; }
    int32_t GetClothingChange() const { return mClothingChange; }
    // The minigame value a minigame sets while it runs (the begun minigame saves and restores it).
    int32_t GetMinigameValue() const { return mMinigameValue; }
    void SetMinigameValue(int32_t value) { mMinigameValue = value; }
    // A game show's winnings kept when the network game ends: both money totals rise and the money
    // is marked changed.
    void AddGameShowMoney(int32_t amount) {
        mMoney += amount;
        mMoneyEarned += amount;
        mMoneyChanged = 1;
    }
    bool IsMoneyChanged() const { return mMoneyChanged != 0; }
    // The wallet: set makes the money the amount; otherwise the amount is added (negative to take),
    // the spent or earned total follows it, and reason 1 also counts towards the third total. The
    // money never goes below 0 and no total wraps past the largest amount.
    static constexpr int32_t MONEY_REASON_COUNTED = 1;
    void AddMoney(int32_t amount, int32_t reason, bool set);
    bool HasSkill(int32_t skillId) const;
    // The combo-hint skill: owned, or granted by the special flag.
    static constexpr int32_t COMBO_HINT_SKILL = 85019;
    bool HasSpecialSkill() const { return HasSkill(COMBO_HINT_SKILL) || mSpecialSkillFlag != 0; }
    static float GetPlayerSpeed() { return mPlayerSpeed; }
    // The configuration's "override_players_speed_scalar", handed over by the game start-up; it is
    // used only while gFinal is off and it is above 0.
    static void SetPlayerSpeedOverride(float speed) { mPlayerSpeedOverride = speed; }
    // The debug quick step changes the speed in memory only.
    static void SetPlayerSpeed(float speed) { mPlayerSpeed = speed; }
    // The walking speed of each of the four speed levels. The mission actions choose the level; it
    // stays 0 until they are built. A level outside 0..3 is ignored.
    static constexpr int32_t NUM_SPEED_LEVELS = 4;
    static constexpr float SPEED_LEVEL_SPEEDS[NUM_SPEED_LEVELS] = {83.0f, 92.0f, 101.0f, 110.0f};
    static int32_t GetSpeedLevel() { return mSpeedLevel; }
    static void SetSpeedLevel(int32_t level) {
        if (level >= 0 && level < NUM_SPEED_LEVELS) mSpeedLevel = level;
    }
    static float GetSpeedLevelSpeed() { return SPEED_LEVEL_SPEEDS[mSpeedLevel]; }

    // The stream routines; each returns false at the first item that cannot be carried. A reading
    // stream fills this record directly: callers that read outside input go through a copy and
    // IsValid (cGameData's section readers do).
    bool Serialize(cGuardedStream& stream, uint32_t mode);
    // The player's clothing state travels between the skill image and the outfit names.
    bool SerializeTransfer(cGuardedStream& stream, uint32_t mode, bool hostOrOffline,
                           bool (*clothing)(cGuardedStream&, uint32_t) = nullptr);
    bool SerializeProgress(cGuardedStream& stream, uint32_t mode);
    bool SerializeStatistics(cGuardedStream& stream, uint32_t mode);
    // Every value with a stated range inside it; names are terminated by the stream.
    bool IsValid() const;

    // The fields, in the record's order.
    void* mScene = nullptr;
    uint8_t mProgressFlags[NUM_PROGRESS_FLAGS];
    int32_t mLevel;
    int32_t mPrestigePoints;
    int32_t mPrestigePointsTotal;
    float mHealth;
    uint16_t mValue16;
    float mUnstoredFloat;
    int32_t mCounters7[7];  // the first is the kill count
    int32_t mCombatLevel;
    int32_t mTuningIndex;
    int32_t mHealthBlocks;
    int32_t mCount;
    int32_t mSecondTuningLevel;
    int32_t mTwoValues[2];
    int32_t mMoney;
    int32_t mMoneyEarned;
    int32_t mMinigameValue = 0;
    uint8_t mMoneyChanged = 0;
    int32_t mMoneySpent;
    int32_t mMoneyEarnedFromSource1;
    uint8_t mSpecialSkillFlag;
    int32_t mCounters21[21];
    tSkillRow mSkillTable[NUM_SKILL_ROWS];
    tComboEntry mComboEntries[NUM_COMBO_ENTRIES];
    tSkillSlot mSkillSlots[NUM_SKILL_SLOTS];
    uint8_t mAwardBytes[NUM_AWARD_BYTES];
    tLifetimeStatistics mStatistics;
    int32_t mTwoValuesBeforeOutfit[2];
    cStringName mOutfit[NUM_OUTFIT_PARTS];
    uint8_t mBeachBallProgress[12];
    uint8_t mProgressBytes[4];
    uint8_t mPokerFlags[3];
    static constexpr int32_t NUM_POKER_OPPONENTS = 5;
    int32_t mPokerOpponentValues[NUM_POKER_OPPONENTS];
    // Each strip opponent's chip stack from its last hand; the save keeps no field for it.
    int32_t mPokerOpponentStacks[NUM_POKER_OPPONENTS] = {};
    int32_t mFiveValues[5];
    int32_t mCountsByType[NUM_COUNTS_BY_TYPE];
    uint8_t mByteAfterCounts;
    int32_t mUnlockValues[2];
    uint8_t mFiveBytes[5];
    int32_t mUnstoredValue;
    uint8_t mUnstoredByte;
    uint32_t mStakeLevel = 0;
    int32_t mClothingChange = -1;  // not stored

    // ---- One-time prestige awards ----
    static constexpr int32_t NUM_ONCE_AWARD_KINDS = 6;
    static constexpr int32_t ALL_FIVE_AWARD_BONUS = 10000;
    struct tOnceAward {
        int32_t mKind;  // 0 to 5
        int32_t mAmount;
    };
    // Adds prestige points with the text id the player is shown for them.
    virtual void AddPrestigePoints(int32_t amount, int32_t textId);

    // ---- The strip table's record ----
    static constexpr int32_t NUM_POKER_FLAGS = 3;
    static constexpr int32_t STRIP_STAGE_DONE = 5;
    static constexpr int32_t NOT_A_STRIP_OPPONENT = 6;
    static constexpr int32_t STRIP_POINTS_TEXT_ID = 2969;
    static constexpr int32_t ALL_STRIPPED_TEXT_ID = 2970;
    static constexpr int32_t ALL_STRIPPED_BONUS = 10000;
    // Poker flags 0 to 2; false for any other.
    bool GetPokerFlag(int32_t flag) const { return flag >= 0 && flag < NUM_POKER_FLAGS && mPokerFlags[flag] != 0; }
    // The strip stage stored for the opponent of that character name, 6 for anyone else. Defined with
    // the poker game manager, which keeps the strip survivors' names.
    int32_t GetPokerOpponentValue(const char* characterName) const;
    // Adds the points, and once every strip opponent is fully stripped the all-stripped bonus too;
    // answers whether they all are.
    bool AwardStripPoints(int32_t points);
    // Awards a kind once: kinds 0 to 4 also earn the all-five bonus when the last of them is awarded;
    // kind 5 stands alone. A kind already awarded, or one outside 0 to 5, adds nothing.
    void AwardOnceByKind(const tOnceAward& award);
    // Once per game: 10000 points.
    void AwardOnce10000();
    // The photo standee's award: 1000 points with text 2917 (award kind 3), once per game and only for
    // the definition "Standee"; false when nothing was awarded.
    static constexpr int32_t STANDEE_AWARD_BYTE = 83;
    static constexpr int32_t STANDEE_AWARD_POINTS = 1000;
    static constexpr int32_t STANDEE_AWARD_TEXT_ID = 2917;
    static constexpr int32_t STANDEE_AWARD_KIND = 3;
    bool AwardStandee(const char* definitionName);
    // The peep-show award: 1000 points with text 2920 the first time each of the shows "PeepShow1" to
    // "PeepShow3" pays, and 10000 with text 2921 once all three have; nothing for another name or once
    // the whole award is done. The award bytes after the exercise bikes' keep the three shows and the
    // done flag. False when nothing was awarded.
    static constexpr int32_t PEEP_SHOW_AWARD_BYTE = 91;
    static constexpr int32_t NUM_PEEP_SHOWS = 3;
    static constexpr int32_t PEEP_SHOW_DONE_BYTE = PEEP_SHOW_AWARD_BYTE + NUM_PEEP_SHOWS;
    static constexpr int32_t PEEP_SHOW_POINTS = 1000;
    static constexpr int32_t PEEP_SHOW_TEXT_ID = 2920;
    static constexpr int32_t ALL_PEEP_SHOWS_POINTS = 10000;
    static constexpr int32_t ALL_PEEP_SHOWS_TEXT_ID = 2921;
    bool AwardPeepShow(const char* propName);
    // The whisperer machine's prophecy counter and the gate sections the gate hack has closed: the
    // first two of the five progress values, saved with the progress.
    int32_t GetProphecyCounter() const { return mFiveValues[0]; }
    void SetProphecyCounter(int32_t counter) { mFiveValues[0] = counter; }
    int32_t GetGateSectionCount() const { return mFiveValues[1]; }
    void SetGateSectionCount(int32_t count) { mFiveValues[1] = count; }
    uint8_t mOnceAwardGiven[NUM_ONCE_AWARD_KINDS];
    uint8_t mAllFiveAwardGiven;
    uint8_t mAward10000Given;

    // ---- The zombie kill tally ----
    // What the tally reads of a killed zombie and of the local player's milestone attribute.
    struct tZombieKill {
        COORD3 mPosition{0.0f, 0.0f, 0.0f};
        bool mGasZombie = false;
        bool mMilestoneAttributeUnlocked = false;  // the local player's attribute 19
        float mMilestoneAttributeScale = 0.0f;     // its scaled value
    };
    struct tKillMilestone {
        int32_t mEvery;
        int32_t mPoints;
        int32_t mMessageId;
    };
    static constexpr tKillMilestone KILL_MILESTONES[] = {{50, 500, 2967}, {1000, 20000, 2968}};
    static constexpr int32_t MILESTONE_AWARD_KIND = 2;
    // Counts the kill (gas zombies also on their own), awards the kill's points at the zombie and every
    // milestone the new count reaches.
    void OnZombieKilled(int32_t points, const tZombieKill& zombie, int32_t reason);
    // Prestige points shown at a world position; the points are the player's wherever they are shown.
    virtual void AwardPrestigePointsAt(int32_t points, const COORD3& position, float jitter, int32_t reason);
    // A milestone's points with the message the player is shown for them.
    virtual void AwardMilestone(int32_t points, int32_t messageId, int32_t kind, int32_t count);
    int32_t GetZombieKillCount() const { return mCounters7[0]; }
    // Not part of the saved record: the save streams keep their fixed layout.
    int32_t mGasZombieKills = 0;

    // ---- Loading-screen messages ----
    struct tLoadingMessageEntry {
        int32_t mValue1 = 0;
        int32_t mWords[2] = {};
        int32_t mValue2 = 0;
        int32_t mValue3 = 0;
        uint8_t mShown = 0;
        char mText[64] = {};
    };
    static constexpr int32_t MAX_LOADING_MESSAGES = 32;
    static constexpr int32_t LOADING_MESSAGE_PRIORITY = 2;
    using tLoadingMessagePoster = void (*)(int32_t priority, const char* text, int32_t first, int32_t second);
    // Posts the first message not shown yet and marks it shown; its second value is value 3 when that
    // is set and the switch asks for it, else value 2. The entry's index, or -1 once every message has
    // been shown (nothing is posted then).
    int32_t PostNextLoadingMessage(tLoadingMessagePoster post);
    static void SetPreferThirdLoadingValue(bool on) { sPreferThirdLoadingValue = on; }
    tLoadingMessageEntry mLoadingMessages[MAX_LOADING_MESSAGES];
    int32_t mNumLoadingMessages = 0;
    static inline bool sPreferThirdLoadingValue = false;

private:
    bool SetComboValue(int32_t card, int32_t value) {
        if (card < 0 || card >= NUM_COMBO_ENTRIES || mComboEntries[card].mValues[value] != 0) return false;
        mComboEntries[card].mValues[value] = 1;
        return true;
    }

private:
    void RestoreSkillTable();
    static float mPlayerSpeed;
    static float mPlayerSpeedOverride;
    static int32_t mSpeedLevel;
};

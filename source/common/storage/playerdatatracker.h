// The player's progress record: level, prestige points, money, skills, outfit, award progress and
// lifetime statistics, with the byte streams in which it is saved. A stream read goes into a copy that
// is checked before it replaces the record, so a corrupt or edited save changes nothing.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"

class cGuardedStream;

// One leaderboard statistic row: whose it is (the platform's id of the user) and its value.
struct tLeaderboardStat {
    uint64_t mUserId = 0;
    int32_t mValue = 0;
};

// What the tracker asks of the running game: whether an award is refused, the prologue, the notices
// it posts, the player a level-up changes and the achievements it grants. Without the game nothing is
// refused and nothing is shown.
class cPlayerDataTrackerServices {
public:
    virtual ~cPlayerDataTrackerServices() = default;
    // The local player's no-prestige flag, or a minigame other than the bike tutorial running.
    virtual bool IsPrestigeRefused() { return false; }
    // The setting "enable_prolog_experience".
    virtual bool IsPrologue() { return false; }
    // An audio-visual event with up to four values, and a position for the floating numbers.
    virtual void PostAVEvent(int32_t, const int32_t*, int32_t, const COORD3*) {}
    // The telemetry record of an award: the amount and its message id.
    virtual void ReportPrestige(int32_t, int32_t) {}
    // The AI event that announces a level-up; the level reached.
    virtual void OnLevelUp(int32_t, int32_t) {}
    // The local player's health and maximum set, through a PlayerHealthChange broadcast. (The
    // inventory reads its size from the tracker.)
    virtual void OnHealthChanged(float) {}
    // A skill move granted: its announcement.
    virtual void AnnounceSkillMove(int32_t) {}
    virtual void AwardAchievement(int32_t) {}
    // The combo-card achievement checks, after a level-up grants a card.
    virtual void CheckCollectionAwards() {}
    // The active online user's platform id (0 for none), and the user's statistics cache taking a row.
    virtual uint64_t GetActiveUserId() { return 0; }
    virtual void CacheLeaderboardStat(const tLeaderboardStat&) {}  // neutral until online sessions
};

class cPlayerDataTracker {
public:
    // The game's answers, process-wide like the tracker; null puts back the neutral set.
    static void SetServices(cPlayerDataTrackerServices* services);
    static cPlayerDataTrackerServices& GetServices();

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
    // The card coloured (unlocked); true the first time, which also raises the card's reaction (104
    // with the card when shown, else 98 with text 3146 and the card), keeps it as the last unlocked and
    // recounts the collection awards. A number out of range changes nothing.
    static constexpr int32_t AV_EVENT_COMBO_CARD_SHOWN = 104;
    static constexpr int32_t COMBO_CARD_UNLOCKED_TEXT = 3146;
    bool UnlockComboCard(int32_t card, bool shown);
    // Every card up to the last coloured at once, with one recount and no reactions (the start-up's
    // grant of every card would otherwise queue one message a card).
    void UnlockComboCardsQuietly(int32_t lastCard);
    // How many of the 50 cards are coloured or built.
    int32_t CountCollected() const;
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
    // Winnings not yet paid into a save slot; the cash-out moves them into one.
    int32_t GetCashInHand() const { return mCashInHand; }
    void SetCashInHand(int32_t cash) { mCashInHand = cash; }
    // The wallet: set makes the money the amount; otherwise the amount is added (negative to take),
    // the spent or earned total follows it, and reason 1 also counts towards the third total. The
    // money never goes below 0 and no total wraps past the largest amount.
    static constexpr int32_t MONEY_REASON_COUNTED = 1;
    // An amount added (not set) is shown through this AV event with the amount.
    static constexpr int32_t AV_EVENT_MONEY = 97;
    void AddMoney(int32_t amount, int32_t reason, bool set);
    bool HasSkill(int32_t skillId) const;
    // How many of the 64 key-item slots hold the id (the medicine is kept as one entry a dose).
    int32_t CountKey(int32_t skillId) const;
    // After a load or a quit: the derived value from the level, and the skill slots emptied but for the
    // kept skills, each put back once with its "new" flag clear.
    void RefreshDerived();
    // The player's data to the platform's statistics: one row of the active user's id and the lifetime
    // prestige points, the tracker's score.
    void ReportStatistics();
    int32_t GetDerivedValue() const { return mDerivedValue; }
    // The story missions finished in network games: a name is kept once (by its HashDataCrc, 0 marking
    // a free entry) up to 19 of them. The number kept after the call; 0 for a null name.
    static constexpr int32_t NUM_COOP_STORY_MISSIONS = 19;
    int32_t AddCoopStoryMission(const char* name);
    int32_t GetCoopStoryMissionCount() const;
    // Every slot holding the skill is emptied; false when none held it.
    bool RemoveSkill(int32_t skillId);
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
    // The two unlock values that close the tracker (4 bytes each); the unlock section then carries the
    // minigame manager's stream.
    bool SerialiseTailWords(cGuardedStream& stream, uint32_t mode);
    // The character section's progress piece: the 21 rerodipath words (84 bytes), the special-skill
    // flag, the money spent, the 64-entry skill image of the persistent skills, the player's clothing
    // state and the seven outfit names. Only a host or an offline player writes the skills and lets a
    // read replace them; a client's image is zero and its own list stays. A read takes only the image's
    // ids above 0, and an outfit name only as a file-name part (see IsOutfitPartName): anything else
    // gives the part's default, logged.
    bool SerialiseProgress(cGuardedStream& stream, uint32_t mode, bool hostOrOffline,
                           bool (*clothing)(cGuardedStream&, uint32_t) = nullptr);
    // The save layout's name for the same piece.
    bool SerializeTransfer(cGuardedStream& stream, uint32_t mode, bool hostOrOffline,
                           bool (*clothing)(cGuardedStream&, uint32_t) = nullptr) {
        return SerialiseProgress(stream, mode, hostOrOffline, clothing);
    }
    // The skills the progress piece keeps, in the order it packs them.
    static constexpr int32_t NUM_PERSISTENT_SKILLS = 5;
    static constexpr int32_t PERSISTENT_SKILLS[NUM_PERSISTENT_SKILLS] = {85019, 85009, 85022, 85023, 85024};
    // An outfit name names clothing files (a part's prefix and this suffix): at most 31 characters of
    // letters, digits and '_'; the empty name too (the part is left off).
    static constexpr int32_t MAX_OUTFIT_NAME_LENGTH = 31;
    static bool IsOutfitPartName(const char* name);
    bool SerializeProgress(cGuardedStream& stream, uint32_t mode);
    bool SerializeStatistics(cGuardedStream& stream, uint32_t mode);
    // The sizes the save layout measures: the stats stream, and the second record group (the 24
    // progress flags, then the statistics stream) that the profile keeps.
    int32_t GetSaveSize(uint32_t mode);
    int32_t GetSecondPartSize(uint32_t mode);
    bool SerializeSecondPart(cGuardedStream& stream, uint32_t mode);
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
    float mQuickstepBonus;  // extra run speed while a quickstep lasts; not stored
    int32_t mCounters7[7];  // the first is the kill count
    int32_t mCombatLevel;
    int32_t mTuningIndex;
    int32_t mHealthBlocks;
    int32_t mCount;
    int32_t mSecondTuningLevel;
    // The level-up picks of the empty stat category (B) and of the empty skill category (A).
    static constexpr int32_t FILLER_B = 0;
    static constexpr int32_t FILLER_A = 1;
    int32_t mFillerRewards[2];
    int32_t mMoney;
    int32_t mMoneyEarned;
    int32_t mMinigameValue = 0;
    uint8_t mMoneyChanged = 0;
    int32_t mMoneySpent;
    int32_t mCashInHand = 0;
    int32_t mMoneyEarnedFromSource1;
    uint8_t mSpecialSkillFlag;
    // The name hashes of the rerodipaths already paid for, and their count in the last entry.
    static constexpr int32_t NUM_RERODIPATH_KEYS = 20;
    int32_t mRerodipathKeys[NUM_RERODIPATH_KEYS + 1];
    tSkillRow mSkillTable[NUM_SKILL_ROWS];
    tComboEntry mComboEntries[NUM_COMBO_ENTRIES];
    tSkillSlot mSkillSlots[NUM_SKILL_SLOTS];
    uint8_t mAwardBytes[NUM_AWARD_BYTES];
    tLifetimeStatistics mStatistics;
    // Kills of body type 22, and of body types 23 to 26.
    int32_t mRerodiKills[2];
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
    int32_t mLastComboCard;  // the card the last level-up granted; not stored
    uint8_t mSkill599;       // skill 599 is kept here instead of in the skill list; not stored
    uint32_t mCoopStoryMissions[NUM_COOP_STORY_MISSIONS] = {};  // not stored
    cStringName mCoopStoryMissionNames[NUM_COOP_STORY_MISSIONS];
    uint32_t mStakeLevel = 0;
    int32_t mClothingChange = -1;  // not stored
    int32_t mDerivedValue = 0;     // the level times 100, set by RefreshDerived; not stored

    // ---- One-time prestige awards ----
    static constexpr int32_t NUM_ONCE_AWARD_KINDS = 6;
    static constexpr int32_t ALL_FIVE_AWARD_BONUS = 10000;
    struct tOnceAward {
        int32_t mKind;  // 0 to 5
        int32_t mAmount;
    };
    // Adds prestige points to the current points and the lifetime total (both stop at the largest
    // int32), posts the award's notices and levels up while the points reach the next level. A message
    // id of 0 shows no notice. False, and nothing added, while the game refuses awards.
    static constexpr int32_t GENERIC_AWARD_KIND = 3;
    static constexpr int32_t AV_EVENT_PRESTIGE_ADDED = 31;
    virtual bool AddPrestigePoints(int32_t amount, int32_t messageId, int32_t kind = GENERIC_AWARD_KIND,
                                   int32_t extra = 0);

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
    // The strip stage of the opponent whose character name has that hash; anyone else is not stored.
    void SetPokerOpponentValue(uint32_t characterNameHash, int32_t stage);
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
    // The fitness bikes' award: 1000 points with text 2913 the first time for each of "fitness_bike_01"
    // to "fitness_bike_05", 10000 with text 2914 once all five have paid; false when nothing was awarded.
    static constexpr int32_t FITNESS_BIKE_AWARD_BYTE = 85;
    static constexpr int32_t NUM_FITNESS_BIKES = 5;
    static constexpr int32_t FITNESS_BIKES_DONE_BYTE = FITNESS_BIKE_AWARD_BYTE + NUM_FITNESS_BIKES;
    static constexpr int32_t FITNESS_BIKE_POINTS = 1000;
    static constexpr int32_t FITNESS_BIKE_TEXT_ID = 2913;
    static constexpr int32_t ALL_FITNESS_BIKES_POINTS = 10000;
    static constexpr int32_t ALL_FITNESS_BIKES_TEXT_ID = 2914;
    bool AwardFitnessBike(const char* definitionName);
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
    // Prestige points shown as a floating number at a world position (AV event 96 with the amount, the
    // point and the kind flag); with scatter each coordinate first moves by -1.5 to 1.5. The points are
    // added with no message and the generic kind.
    static constexpr float AWARD_SCATTER = 1.5f;
    virtual bool AwardPrestigePointsAt(int32_t amount, const COORD3& position, int32_t kindFlag, bool scatter);
    // A milestone's points with the message the player is shown for them.
    virtual void AwardMilestone(int32_t points, int32_t messageId, int32_t kind, int32_t count);
    int32_t GetZombieKillCount() const { return mCounters7[0]; }
    // The soothsayer's next message (0 to 14); a larger index leaves it, so the last message repeats.
    static constexpr uint32_t MAX_OMEN_INDEX = 14;
    static constexpr int32_t OMEN_MESSAGE = 2945;
    static constexpr int32_t OMEN_AWARD_KIND = 3;
    void SetOmenIndex(uint32_t index) {
        if (index <= MAX_OMEN_INDEX) mOmenIndex = index;
    }
    uint32_t GetOmenIndex() const { return mOmenIndex; }
    bool AwardOmenPoints(int32_t amount) { return AddPrestigePoints(amount, OMEN_MESSAGE, OMEN_AWARD_KIND, 0); }
    uint32_t mOmenIndex = 0;
    // Not part of the saved record: the save streams keep their fixed layout.
    int32_t mGasZombieKills = 0;

    // ---- Levels and the progression table ----
    // Each row: the nine category increments (cumulative once summed), the next level's number and the
    // points at which it begins. Row 0 holds the starting stats.
    static constexpr int32_t NUM_PROGRESSION_ROWS = 51;
    static constexpr int32_t NUM_PROGRESSION_COLUMNS = 11;
    static constexpr int32_t PROLOGUE_MAX_LEVEL = 5;
    static constexpr int32_t COLUMN_NEXT_LEVEL = 9;
    static constexpr int32_t COLUMN_NEXT_LEVEL_POINTS = 10;
    // The reward categories of a level-up pick, in the order of the table's columns 3 to 8 then 0 to 2.
    enum eReward : int32_t {
        REWARD_FILLER_B = 0,
        REWARD_HEALTH = 1,
        REWARD_INVENTORY = 2,
        REWARD_SPEED = 3,
        REWARD_ATTACK = 4,
        REWARD_RANGED = 5,
        REWARD_FILLER_A = 6,
        REWARD_SKILL = 7,
        REWARD_CARD = 8,
    };
    static constexpr int32_t MAX_HEALTH_BARS = 12;
    static constexpr int32_t MAX_INVENTORY_SLOTS = 12;
    static constexpr int32_t MAX_SPEED_BARS = 3;
    static constexpr int32_t MAX_ATTACK_BARS = 7;
    static constexpr int32_t MAX_RANGED_BARS = 5;
    static constexpr int32_t NUM_LEVEL_UP_CARDS = 34;  // the cards a level-up can grant
    static constexpr int32_t MAX_PICK_ENTRIES = 100;
    static constexpr float BASE_RUN_SPEED = 83.0f;
    static constexpr float RUN_SPEED_PER_BAR = 9.0f;
    static constexpr float QUICKSTEP_RUN_SPEED = 87.0f;
    static constexpr int32_t LEVEL_UP_MESSAGE = 3102;
    // The table summed once: row r holds the cumulative target of each category at level r.
    static const int32_t (&GetProgressionTable())[NUM_PROGRESSION_ROWS][NUM_PROGRESSION_COLUMNS];
    // Levels up while the level is below its cap (50, 5 in the prologue) and the points reach the
    // current row's next-level points; true when at least one level was gained.
    bool CheckLevelUp(bool silent);
    // One level: the level rises, then one pick among the skill categories and one among the stats,
    // each drawn by the categories' deficits against the new level's row.
    void LevelUp(bool silent);
    // Applies one reward (a stat stops at its maximum, its notice still shows).
    void GrantReward(int32_t category, bool silent);
    float GetMaxHealth() const { return float(mHealthBlocks) * 100.0f; }
    // The player's speed modifier, the quickstep bonus and the base run speed.
    float GetRunSpeed(float speedModifier = 0.0f) const;
    int32_t CountOwnedSkillMoves() const;
    int32_t CountOwnedLevelUpCards() const;

    // ---- Survivors, rerodipaths, missions and pending points ----
    static constexpr int32_t SURVIVOR_SAVED_MESSAGE = 3104;
    static constexpr int32_t SURVIVOR_FOUND_MESSAGE = 2930;
    static constexpr int32_t RERODIPATH_MESSAGE = 3118;
    static constexpr int32_t MISSION_MESSAGE = 3144;
    static constexpr int32_t RERODI_22_POINTS = 500;
    static constexpr int32_t RERODI_22_MESSAGE = 3116;
    static constexpr int32_t RERODI_23_TO_26_POINTS = 1000;
    static constexpr int32_t RERODI_23_TO_26_MESSAGE = 3115;
    static constexpr int32_t RERODI_23_TO_26_PROLOGUE_MESSAGE = 28101;
    // Saved pays with kind 1, found with kind 0; an amount of 0 or less pays nothing.
    bool AwardSurvivorPoints(bool saved, int32_t amount);
    // Once per rerodipath key: false for a key already paid, and for a new key once the list is full
    // (so that none pays twice).
    bool AwardRerodipathPoints(uint32_t key, int32_t amount);
    bool AwardPendingPoints(int32_t amount);
    bool AddMissionPrestigePoints(int32_t amount) { return AddPrestigePoints(amount, MISSION_MESSAGE); }
    // The kill counts and their points; the bonus is the local player's scaled rerodi attribute when it
    // is active, else 0.
    bool OnRerodiKill22(float bonus);
    bool OnRerodiKill23To26(float bonus);

    // ---- One-time collections ----
    enum eCollection : int32_t {
        COLLECTION_TELEVISIONS,
        COLLECTION_NEON_FISH,
        COLLECTION_CLOTHING_RACKS,
        COLLECTION_SPAR_DUMMIES,
        COLLECTION_FITNESS_BIKES,
        COLLECTION_TREADMILLS,
        COLLECTION_STOVES,
        COLLECTION_TORCH,
        COLLECTION_POSTERS,
        NUM_COLLECTIONS,
    };
    static constexpr int32_t SPAR_DUMMY_HITS_TO_PAY = 20;
    static constexpr int32_t NUM_SPAR_DUMMIES = 7;
    static constexpr int32_t POSTER_BONUS_COUNT = 33;
    static constexpr int32_t POSTER_ACHIEVEMENT = 36;
    static constexpr int32_t TEST_OF_STRENGTH_BYTE = 132;
    static constexpr int32_t TEST_OF_STRENGTH_POINTS = 5000;
    static constexpr int32_t TEST_OF_STRENGTH_MESSAGE = 2912;
    // The member of that instance name within the collection, -1 for none.
    static int32_t FindCollectionMember(int32_t collection, const char* instanceName);
    // A member done: it pays once, and the collection's bonus pays once when the last member (for the
    // posters, the 33rd) is done. False when nothing was paid.
    bool ReportCollectionMember(int32_t collection, const char* instanceName);
    // A hit on a spar dummy: the 20th pays it (true: the dummy then takes portable command 1); hits on
    // a paid dummy, or on a prop that is none, count nothing.
    bool OnSparDummyHit(const char* instanceName);
    // The confirmed sledgehammer strike: 5000 points once.
    bool AwardTestOfStrength();
    int32_t mSparDummyHits[NUM_SPAR_DUMMIES] = {};  // not stored: a reload starts the counts again

    // ---- The story lists ----
    static constexpr int32_t SKILL_599 = 599;
    static constexpr int32_t SKILL_WITH_NOTICE = 85001;
    static constexpr int32_t SKILL_NOTICE_EVENT = 41;
    static constexpr int32_t COMBO_HINT_EVENT = 124;
    static constexpr int32_t SPECIAL_ITEM_SKILLS[2] = {85012, 85037};
    // The entry the id went to (the present entry for the combo-hint skill, 0 for skill 599, 64 when
    // the list is full).
    uint8_t AddSkill(int32_t skillId, bool silent);
    static constexpr int32_t NUM_COLLECTIBLES = 12;
    static constexpr int32_t MAX_COLLECTED_ITEMS = 49;
    static constexpr int32_t FIRST_COLLECTED_ACHIEVEMENT = 17;
    static constexpr int32_t ALL_COLLECTED_ACHIEVEMENT = 18;
    // The flag of the collectible of exactly that name; 0 for no row.
    uint8_t GetCollectibleFlag(const char* name) const;
    uint8_t GetCollectibleFlagByIndex(int32_t index) const {
        return index >= 0 && index < NUM_COLLECTIBLES ? mBeachBallProgress[index] : 0;
    }
    static const char* GetCollectibleName(int32_t index);
    // Marks the collectible of that name collected; false for no row.
    bool SetCollectibleFlag(const char* name);
    // An item collected: its hash goes into the first free entry unless present; the count of entries
    // filled (49 when full). The first and the 49th award their achievements. "WingManJar" is no item
    // of the list: -1.
    int32_t AddCollectedItem(const char* itemName);
    // The id into the first free entry of the caller's array unless present; the entries used.
    static int32_t AddNumberedId(int32_t id, int32_t* ids, int32_t count);
    // The collected items' hashes live in the lifetime statistics' 49-entry group, so they last across
    // games as the achievements they count do.
    int32_t* CollectedItemHashes() { return mStatistics.mGroup6; }
    uint8_t mSpecialItemFlag = 0;  // set by the special-item skills; not stored

    // ---- The missions' player-state operations ----
    // The placed flag of the gift of exactly that name (the collectibles' table); false for no row.
    bool MarkGiftPlaced(const char* name) { return SetCollectibleFlag(name); }
    // The slot machines' power; the caller refreshes the powered props and sounds the switch.
    void SetZovuzirPower(bool on) { mZovuzirPower = on ? 1 : 0; }
    bool IsZovuzirPowerOn() const { return mZovuzirPower != 0; }
    // Entries 0..14 of the skill table, 0..49 of the unlock list; other indexes are ignored.
    bool UnlockSkillEntry(int32_t index);
    bool UnlockListEntry(int32_t index);
    // Levels 1..49: the level and the points at which it begins. Other levels are ignored (logged):
    // 0 or less would read before the progression table.
    bool SetLevel(int32_t level);
    // One of the 24 progress flags; indexes 1..4 are always stored as 0. A flag going from clear to set
    // raises AV event 19 with its row's message (rows 8..16). False for an index outside the flags.
    static constexpr int32_t AV_EVENT_PROGRESS_MESSAGE = 19;
    static int32_t GetProgressFlagMessage(int32_t index);
    bool SetProgressFlag(int32_t index, uint8_t value);
    // The size values the missions set, held to their ranges (logged when a value was outside).
    void SetHealthBlocks(int32_t blocks);
    void SetInventorySlots(int32_t slots);
    void SetAttackBars(int32_t bars);
    void SetRangedBars(int32_t bars);
    // The achievement counters: a counted thing (by name) joins the 98-entry list once, and a full list
    // earns achievement 34; an id joins the 89-entry counter once, more than 9 earn achievement 21 and
    // a full counter achievement 22 and progress flag 16. Both answer the entries used.
    static constexpr int32_t COUNTED_THINGS_ACHIEVEMENT = 34;
    static constexpr int32_t COUNTER_PASSED_ACHIEVEMENT = 21;
    static constexpr int32_t COUNTER_PASSED_AT = 9;
    static constexpr int32_t COUNTER_FULL_ACHIEVEMENT = 22;
    static constexpr int32_t COUNTER_FULL_FLAG = 16;
    int32_t AddCountedThing(const char* name);
    int32_t AddCounterEntry(int32_t id);
    // While set, the AI's requests to its listeners are refused with the front end's error sound.
    uint8_t mRequestBlock = 0;
    uint8_t mZovuzirPower = 0;  // not stored: the save streams keep their fixed layout
    // The map and the case files given to the player (the pause menu dims their entries until then),
    // and the demo's quit from the pause menu. Not stored: the save streams keep their fixed layout.
    uint8_t mMapUnlocked = 0;
    uint8_t mCaseFilesUnlocked = 0;
    uint8_t mDemoQuit = 0;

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
    struct tSetAward {
        const uint32_t* mNames;  // the members' name hashes
        int32_t mCount;
        int32_t mFirstByte;
        int32_t mPoints, mTextId, mBonusPoints, mBonusTextId;
    };
    bool AwardOneOfSet(const char* name, const tSetAward& set);
    static float mPlayerSpeed;
    static float mPlayerSpeedOverride;
    static int32_t mSpeedLevel;
};

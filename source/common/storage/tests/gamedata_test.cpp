// Player profile and progress records: the stream layouts, section round trips, damaged sections left
// unapplied, game-show events, rank and bonus, downloaded icons, and a whole save through the device.
#include "source/common/storage/gamedata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "library/systemlib/testing/testsupport.h"
#include "platform/online/protect.h"
#include "source/common/storage/playerdatatracker.h"
#include "source/common/storage/savedevice.h"

namespace {

// Each call below pairs its mode word with the matching stream direction: WRITE for writing and
// for counting sizes, READ for reading.
constexpr uint32_t WRITE = cGameData::MODE_WRITE, READ = cGameData::MODE_READ;

// A plain copy of the skill slots taken before the tracker is reset, so the slots that are read
// back have something to be compared with.
struct tSkillSlotImage {
    cPlayerDataTracker::tSkillSlot mSlots[cPlayerDataTracker::NUM_SKILL_SLOTS];
};

// Each test gets a newly created game data instance with its tracker at the defaults, and both
// pointers are borrowed: the instance is destroyed in TearDown, so no test may keep them longer.
class GameDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        cGameData::Create();
        mData = cGameData::Instance();
        mTracker = mData->GetTracker();
        // The expected numbers in the tests, such as level 1 and money 2000, are the values this
        // reset leaves.
        mTracker->ResetAll();
    }
    // The host query and the attribute source are set through static functions, so they do not
    // belong to one instance. Both are cleared here; otherwise the attribute values set by the
    // rank test would still break ties in the tests that run after it.
    void TearDown() override {
        cGameData::SetHostOrOfflineQuery(nullptr);
        cGameModeGameShow::SetAttributeSource(nullptr);
        cGameData::Destroy();
    }
    // Changes every kind of field the sections carry.
    void FillTracker() {
        mTracker->mLevel = 17;
        mTracker->mPrestigePoints = 12345;
        mTracker->mMoney = 99999;
        mTracker->mCombatLevel = 6;
        mTracker->mTuningIndex = 2;
        mTracker->mSecondTuningLevel = 5;
        mTracker->mSkillTable[3].mOwned = 1;
        mTracker->mComboEntries[49] = {{1, 0, 1}};
        mTracker->mRerodipathKeys[19] = -7;
        // The element after the last key is a count saved together with the keys. 20 is the
        // largest value used here that loads; the damaged section test shows that 21 is refused.
        mTracker->mRerodipathKeys[cPlayerDataTracker::NUM_RERODIPATH_KEYS] = 20;
        mTracker->mFillerRewards[cPlayerDataTracker::FILLER_A] = 3;
        mTracker->mRerodiKills[1] = 4;
        mTracker->mBeachBallProgress[11] = 1;
        // Index 48 is the last of the 49 entries in this group, so a group written one entry short
        // would lose it.
        mTracker->mStatistics.mGroup6[48] = 0x1234;  // a collected item's hash
        mTracker->mMoneySpent = 500;
        // Two slots away from the start are filled, with a gap before them, so the round trip also
        // shows that skills return to their own slots and are not moved to the front.
        mTracker->mSkillSlots[10] = {85022, 1};
        mTracker->mSkillSlots[11] = {85019, 0};
        mTracker->mOutfit[4].Set("Tuxedo_Pants");
        mTracker->mPrestigePointsTotal = 777;
        mTracker->mHealth = 250.5f;
        mTracker->mValue16 = 0xBEEF;
        mTracker->mAwardBytes[0] = 1;
        // Index 169 lies beyond the 158 award bytes that the world section counts, so this entry
        // checks that the bytes return to their own indices and not just in sequence.
        mTracker->mAwardBytes[169] = 1;
        mTracker->mFiveBytes[2] = 9;
        mTracker->mCountsByType[15] = 4;
        mTracker->mProgressFlags[3] = 1;
        mTracker->mStatistics.mGroup11[97] = 31;
        mTracker->mStatistics.mGroup8Second[8] = 5;
        mTracker->mMoneyEarnedFromSource1 = 42;
        // Four different bytes, so a lost or misplaced byte changes the value.
        mTracker->mUnlockValues[1] = 0x01020304;
    }
    cGameData* mData = nullptr;
    cPlayerDataTracker* mTracker = nullptr;
};

TEST_F(GameDataTest, StatsStreamAfterResetIsTheKnownTwoHundredFiveBytes) {
    // The area is larger than the stream and filled with 0xAA, so the check of byte 205 at the end
    // shows that nothing was written past the stream.
    std::vector<uint8_t> bytes(300, 0xAA);
    cGuardedStream stream = cGuardedStream::Writing(bytes.data(), bytes.size());
    ASSERT_TRUE(mTracker->Serialize(stream, WRITE));
    ASSERT_EQ(stream.GetPosition(), 205u);
    // level 1, prestige points 0, money 2000, combat level 1, tuning 0, health blocks 4, count 4,
    // second tuning 1, two zeros, fifteen owned flags 0, then fifty combo entries {0, 1, 0}.
    const std::vector<uint8_t> head = {1, 0, 0, 0, 0, 0, 0, 0, 0xD0, 0x07, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0,
                                       4, 0, 0, 0, 4, 0, 0, 0, 1,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // These 40 bytes are ten four-byte values with the low byte first: 0xD0, 0x07 is 208 + 7 x 256
    // = 2000, the starting money.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 40), head);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 40, bytes.begin() + 55), std::vector<uint8_t>(15, 0));
    // Each combo entry takes three bytes, so 50 entries fill bytes 55 to 204. The remainder i % 3
    // picks the place inside an entry, and only the middle one is 1.
    for (int32_t i = 0; i < 150; ++i) EXPECT_EQ(bytes[55 + i], i % 3 == 1 ? 1 : 0) << i;
    EXPECT_EQ(bytes[205], 0xAA);
}

TEST_F(GameDataTest, TheTrackersSizesAreItsStatsStreamAndTheProfilesSecondRecordGroup) {
    EXPECT_EQ(mTracker->GetSaveSize(WRITE), 205);
    // The 24 progress flags, then the statistics stream: the statistics section the profile keeps.
    EXPECT_EQ(mTracker->GetSecondPartSize(WRITE), 24 + 520 * 4 + 5);
    // 24 + 2080 + 5 = 2109 bytes. The tracker's second part and the profile's statistics section
    // must agree, since both stand for the same layout.
    EXPECT_EQ(mTracker->GetSecondPartSize(WRITE), mData->GetStatisticsSize(WRITE));
    FillTracker();
    // The area has exactly the counted size, so the write succeeds only if the count is not too
    // small.
    std::vector<uint8_t> area(size_t(mTracker->GetSecondPartSize(WRITE)));
    cGuardedStream writing = cGuardedStream::Writing(area.data(), area.size());
    ASSERT_TRUE(mTracker->SerializeSecondPart(writing, WRITE));
    cPlayerDataTracker copy;
    // One byte is held back to make the last field fail. The failed stream is then replaced by a
    // new one, because the full read has to start again at byte 0.
    cGuardedStream reading = cGuardedStream::Reading(area.data(), area.size() - 1);
    EXPECT_FALSE(copy.SerializeSecondPart(reading, READ)) << "a short part fails";
    reading = cGuardedStream::Reading(area.data(), area.size());
    ASSERT_TRUE(copy.SerializeSecondPart(reading, READ));
    EXPECT_EQ(copy.GetProgressFlag(3), 1);
    EXPECT_EQ(copy.mStatistics.mGroup11[97], 31);
    EXPECT_EQ(copy.mMoneyEarnedFromSource1, 42);
}

TEST_F(GameDataTest, DefaultsOfTheRecord) {
    EXPECT_EQ(mTracker->GetProgressFlag(16), 0);
    EXPECT_EQ(mTracker->GetProgressFlag(17), 1);
    EXPECT_EQ(mTracker->GetProgressFlag(22), 1);
    // The flags are numbered 0 to 23, so 24 is the first index outside them and gives 0.
    EXPECT_EQ(mTracker->GetProgressFlag(24), 0);
    const char* outfit[] = {"base", "naked", "", "default", "Banana_Hammock", "default", "Default_Riding_Boots_under"};
    for (int32_t part = 0; part < 7; ++part) EXPECT_STREQ(mTracker->GetOutfitPartName(part), outfit[part]);
    // There are seven outfit parts, 0 to 6. An index past them gives null and not an empty name,
    // which is a real default for part 2.
    EXPECT_EQ(mTracker->GetOutfitPartName(7), nullptr);
    EXPECT_EQ(mTracker->mHealth, 400.0f);
    EXPECT_EQ(mTracker->mSkillTable[5].mIds[4], 9503);
    // Type 2 answers 0 whatever is stored for it, while type 3 beside it gives its stored count.
    mTracker->mCountsByType[2] = 5;
    mTracker->mCountsByType[3] = 6;
    EXPECT_EQ(mTracker->GetCountByType(2), 0);
    EXPECT_EQ(mTracker->GetCountByType(3), 6);
}

TEST_F(GameDataTest, EverySectionRoundTripsAndCountsWhatItWrites) {
    FillTracker();
    tSkillSlotImage written;
    std::memcpy(written.mSlots, mTracker->mSkillSlots, sizeof(written.mSlots));
    // One section by number: its counted size, a write into an area, a read from it.
    cGameData& data = *mData;
    // The three helpers number the sections the same way, with the world section as the default
    // case, so one loop can run the same checks on all four.
    auto count = [&data](int32_t section) {
        switch (section) {
            case 0: return data.GetUnlocksSize(WRITE);
            case 1: return data.GetStatisticsSize(WRITE);
            case 2: return data.GetSlotCharacterSize(WRITE);
            default: return data.GetSlotWorldSize(WRITE);
        }
    };
    // The room is passed apart from the area, so a caller can claim less room than the vector
    // really has and no byte outside it is at risk.
    auto write = [&data](int32_t section, std::vector<uint8_t>& area, size_t room) {
        switch (section) {
            case 0: return data.WriteUnlocks(area.data(), room, WRITE);
            case 1: return data.WriteStatistics(area.data(), room, WRITE);
            case 2: return data.WriteSlotCharacter(area.data(), room, WRITE);
            default: return data.WriteSlotWorld(area.data(), room, WRITE);
        }
    };
    auto read = [&data](int32_t section, const std::vector<uint8_t>& area) {
        switch (section) {
            case 0: return data.ReadUnlocks(area.data(), area.size(), READ);
            case 1: return data.ReadStatistics(area.data(), area.size(), READ);
            case 2: return data.ReadSlotCharacter(area.data(), area.size(), READ);
            default: return data.ReadSlotWorld(area.data(), area.size(), READ);
        }
    };
    const char* names[] = {"unlocks", "statistics", "character", "world"};
    // unlocks 8; statistics 24 + (141+14+6+2+6+38+49+40+18+89+19+98) x 4 + 1 + 4;
    // character 205 + 21x4 + 1 + 4 + 64x8 + 7x64; world 4+4+4+2+28+8 + 512 + 158 award bytes + 12+3+20+20 + 5
    // + 64 + 11 + 5 + 7 x (12 + 64).
    const int32_t expectedSizes[] = {8, 24 + 520 * 4 + 5, 205 + 89 + 512 + 448,
                                     50 + 512 + 158 + 55 + 5 + 64 + 11 + 5 + 7 * 76};
    std::vector<uint8_t> areas[4];
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        const int32_t size = count(i);
        // The count is compared with a total worked out by hand, for example 1254 for the
        // character section and 1392 for the world section. A field added to a section changes its
        // layout and fails here first.
        EXPECT_EQ(size, expectedSizes[i]);
        areas[i].assign(size_t(size), 0);
        ASSERT_TRUE(write(i, areas[i], areas[i].size()));
        // The refused write uses the same area that is read back below, and the tracker has not
        // changed since the good write.
        EXPECT_FALSE(write(i, areas[i], areas[i].size() - 1));  // bounded by its area
    }
    // Without this reset the tracker would still hold the filled values and the checks below would
    // pass even if the reads did nothing.
    mTracker->ResetAll();
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        ASSERT_TRUE(read(i, areas[i]));
    }
    EXPECT_EQ(mTracker->mLevel, 17);
    EXPECT_EQ(mTracker->mComboEntries[49].mValues[2], 1);
    EXPECT_EQ(mTracker->mMoneySpent, 500);
    EXPECT_STREQ(mTracker->GetOutfitPartName(4), "Tuxedo_Pants");
    EXPECT_EQ(mTracker->mValue16, 0xBEEF);
    EXPECT_EQ(mTracker->mHealth, 250.5f);
    EXPECT_EQ(mTracker->mAwardBytes[169], 1);
    EXPECT_EQ(mTracker->mFiveBytes[2], 9);
    EXPECT_EQ(mTracker->mStatistics.mGroup11[97], 31);
    EXPECT_EQ(mTracker->mStatistics.mGroup8Second[8], 5);
    EXPECT_EQ(mTracker->mMoneyEarnedFromSource1, 42);
    EXPECT_EQ(mTracker->mUnlockValues[1], 0x01020304);
    EXPECT_EQ(mTracker->GetProgressFlag(3), 1);
    EXPECT_EQ(mTracker->mRerodipathKeys[19], -7);
    EXPECT_EQ(mTracker->mRerodipathKeys[cPlayerDataTracker::NUM_RERODIPATH_KEYS], 20);
    EXPECT_EQ(mTracker->mFillerRewards[cPlayerDataTracker::FILLER_A], 3);
    EXPECT_EQ(mTracker->mRerodiKills[1], 4);
    EXPECT_EQ(mTracker->GetCollectibleFlag("TunDra"), 1);
    // The accessor gives the entry that FillTracker stored in the seventh statistics group.
    EXPECT_EQ(mTracker->CollectedItemHashes()[48], 0x1234);
    // All slots are compared, the empty ones too, so a skill that turned up in a second slot would
    // also fail.
    for (int32_t slot = 0; slot < cPlayerDataTracker::NUM_SKILL_SLOTS; ++slot) {
        EXPECT_EQ(mTracker->mSkillSlots[slot].mSkillId, written.mSlots[slot].mSkillId);
        EXPECT_EQ(mTracker->mSkillSlots[slot].mFlag, written.mSlots[slot].mFlag);
    }
}

TEST_F(GameDataTest, TransferStreamPacksTheKnownSkillsForAHostAndNothingForAClient) {
    // The higher id is put in the lower slot, so the packed order below can only come from the
    // order of the ids the stream looks for, not from the slots.
    mTracker->mSkillSlots[5] = {85024, 1};
    mTracker->mSkillSlots[9] = {85019, 0};
    mTracker->mSkillSlots[12] = {1234, 1};  // not a transferred skill
    std::vector<uint8_t> area(2000, 0);
    cGuardedStream writer = cGuardedStream::Writing(area.data(), area.size());
    ASSERT_TRUE(mTracker->SerializeTransfer(writer, WRITE, true));
    // The skill image follows 21 four-byte values, a flag byte and a four-byte word, which puts it
    // at byte 89.
    const uint8_t* image = area.data() + 84 + 1 + 4;
    // Each entry is a four-byte id, a flag byte and three zero bytes. 0x1B + 0x4C x 256 + 0x01 x
    // 65536 = 27 + 19456 + 65536 = 85019, and 0x20 in the first byte makes it 85024.
    const uint8_t expected[16] = {0x1B, 0x4C, 0x01, 0, 0, 0, 0, 0, 0x20, 0x4C, 0x01, 0, 1, 0, 0, 0};
    EXPECT_EQ(std::memcmp(image, expected, sizeof(expected)), 0);  // 85019 first, then 85024
    // The third entry is empty, so skill 1234 was left out; its low byte would be 0xD2.
    EXPECT_EQ(image[16], 0);

    // A client's read keeps its own skill slots; a host's read takes the image.
    cGuardedStream clientReader = cGuardedStream::Reading(area.data(), area.size());
    cPlayerDataTracker client;
    client.mSkillSlots[0] = {5, 1};
    ASSERT_TRUE(client.SerializeTransfer(clientReader, READ, false));
    EXPECT_EQ(client.mSkillSlots[0].mSkillId, 5);
    cGuardedStream hostReader = cGuardedStream::Reading(area.data(), area.size());
    // The same bytes go into the same tracker and only the host argument differs. The image
    // replaces the slots as a whole: skill 5 is gone from slot 0 and slot 2 reads as empty.
    ASSERT_TRUE(client.SerializeTransfer(hostReader, READ, true));
    EXPECT_EQ(client.mSkillSlots[0].mSkillId, 85019);
    EXPECT_EQ(client.mSkillSlots[1].mSkillId, 85024);
    EXPECT_EQ(client.mSkillSlots[2].mSkillId, 0);
}

TEST_F(GameDataTest, OutOfRangeOrShortSectionsAreNotApplied) {
    // The good section is written from a tracker at its defaults, and each case then damages one
    // byte of a copy.
    const int32_t size = mData->GetSlotCharacterSize(WRITE);
    std::vector<uint8_t> good(size_t(size), 0);
    ASSERT_TRUE(mData->WriteSlotCharacter(good.data(), good.size(), WRITE));
    // The offsets point into the section's little-endian layout. Level starts at 0 and money at 8,
    // so byte 11 is the top byte of the money and 0x80 there makes it negative; byte 35 does the
    // same for the value at 32. Byte 55 is the first byte of the first combo entry, and 205 + 20 x
    // 4 is the count after the twenty keys.
    struct tCase {
        const char* mWhat;
        size_t mOffset;
        uint8_t mValue;
    } cases[] = {
        {"level 0", 0, 0},
        {"level 51", 0, 51},
        {"combat level 8", 12, 8},
        {"tuning index 4", 16, 4},
        {"second tuning 6", 28, 6},
        {"negative money", 11, 0x80},
        {"combo value 2", 55, 2},
        {"negative filler rewards", 35, 0x80},
        {"21 rerodipath keys", 205 + 20 * 4, 21},
    };
    // The section holds 2000, so a money of 1 that survives proves the section is checked before
    // it is applied. Some of the bad fields come after the money in the stream, and they must
    // still leave it alone.
    mTracker->mMoney = 1;
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        std::vector<uint8_t> bad = good;
        bad[c.mOffset] = c.mValue;
        EXPECT_FALSE(mData->ReadSlotCharacter(bad.data(), bad.size(), READ));
        EXPECT_EQ(mTracker->mMoney, 1);  // nothing applied
    }
    // The same rule holds for a section that ends one byte early: the tracker keeps its values.
    EXPECT_FALSE(mData->ReadSlotCharacter(good.data(), good.size() - 1, READ));
    EXPECT_EQ(mTracker->mMoney, 1);

    // An outfit name with no terminator inside its 64 bytes ends at byte 63, which is too long for a
    // clothing name: the part wears its default and the rest of the section is applied.
    std::vector<uint8_t> longName = good;
    // The seven names close the section, so its last 64 bytes are the name of part 6.
    std::memset(longName.data() + size - 64, 'x', 64);
    ASSERT_TRUE(mData->ReadSlotCharacter(longName.data(), longName.size(), READ));
    EXPECT_STREQ(mTracker->GetOutfitPartName(6), cPlayerDataTracker::GetDefaultOutfitPartName(6));
    // The money from the section proves that the other fields were taken in spite of the bad name.
    EXPECT_EQ(mTracker->mMoney, 2000);
}

// The start-up overrides: only game modes 1 and 2 take them; the events replace the drawn ones (a type
// outside the minigames is no event), the round becomes the current event with the scores and the
// played events marked; a round of 0 or less takes no scores.
TEST_F(GameDataTest, GameShowOverridesReplaceTheEventsAndTheRoundOnlyInTheirModes) {
    // The manager belongs to the game data instance, so the game show object is borrowed and lives
    // no longer than the test.
    cGameModeGameShow* show = mData->GetGameModeManager()->GetGameModeGameShow();
    cGameModeGameShow::tOverrides overrides;
    overrides.mEvents = true;
    // The list has one entry for each event place. A refused type keeps its place as an empty
    // event and does not move the later ones up, so type 10 stays at index 3.
    const int32_t types[] = {3, 12, -1, 10};
    std::copy(std::begin(types), std::end(types), overrides.mEventTypes);
    overrides.mRound = true;
    overrides.mScores[0] = 100;
    overrides.mScores[3] = 400;
    // The round is kept within the list: 9 ends at 4, where every event counts as played, and -3
    // ends at 0.
    struct tCase {
        int32_t mMode, mRound;
        bool mApplied;
        int32_t mCurrent, mScore0;
    } cases[] = {{0, 2, false, 0, 0}, {3, 2, false, 0, 0}, {1, 2, true, 2, 100}, {2, 9, true, 4, 100},
                 {2, 0, true, 0, 0},  {1, -3, true, 0, 0}};
    for (const tCase& c : cases) {
        show->ClearEvents();
        // One event of type 5 is there before each call. An ignored override leaves count 1 and
        // type 5; an applied one gives count 4 and type 3.
        show->AddEvent(5);
        overrides.mRoundCount = c.mRound;
        show->ApplyGameShowOverrides(c.mMode, overrides);
        EXPECT_EQ(show->mEventCount, c.mApplied ? 4 : 1) << c.mMode << " " << c.mRound;
        EXPECT_EQ(show->mEventTypes[0], c.mApplied ? 3 : 5) << c.mMode;
        EXPECT_EQ(show->mCurrentEvent, c.mCurrent) << c.mMode << " " << c.mRound;
        EXPECT_EQ(show->mEvents[0].mFirstValues[0], c.mScore0) << c.mMode << " " << c.mRound;
        // The checks below are about replaced events, so the modes that ignore the override stop
        // here.
        if (!c.mApplied) continue;
        EXPECT_EQ(show->mEventTypes[1], cGameModeGameShow::EVENT_NONE);
        EXPECT_EQ(show->mEventTypes[2], cGameModeGameShow::EVENT_NONE);
        EXPECT_EQ(show->mEventTypes[3], 10);
        // Events before the current one are marked as played. With round 2 these are events 0 and
        // 1, and events 2 and 3 stay at 0.
        for (int32_t event = 0; event < cGameModeGameShow::MAX_EVENTS; ++event)
            EXPECT_EQ(show->mEvents[event].mValue, event < c.mCurrent ? cGameModeGameShow::EVENT_PLAYED : 0)
                << c.mRound << " event " << event;
    }
    // The scores count towards the ranks of a game show put into its third round.
    overrides.mRoundCount = 2;
    // Ranks add up only events before the current one, so the scores have to lie in such an event
    // to count. Player 3 with 400 comes first and player 0 with 100 second.
    show->ApplyGameShowOverrides(1, overrides);
    EXPECT_EQ(show->GetPlayerRank(3), 0);
    EXPECT_EQ(show->GetPlayerRank(0), 1);
}

TEST_F(GameDataTest, GameShowEventsRankAndBonus) {
    cGameModeGameShow* show = mData->GetGameModeManager()->GetGameModeGameShow();
    EXPECT_STREQ(show->GetName().GetText(), "GameModeGameShow");
    // AddEvent returns the number of events in the list, and the types are chosen to match that
    // number.
    for (int32_t type : {1, 2, 3, 4}) EXPECT_EQ(show->AddEvent(type), type);
    // A fifth event is not added; the full list of four stays and its count is returned.
    EXPECT_EQ(show->AddEvent(7), 4);
    EXPECT_EQ(show->mEventCount, 4);
    // The last event has index 3, so 4 stands for a show that has run through its list, and the
    // current type is then 11.
    show->mCurrentEvent = 4;
    EXPECT_EQ(show->GetCurrentEventType(), 11);

    // A first value of 0 or less gives no bonus, however large the third is: 0 with 100000 gives
    // 0, while 1 with 100000 gives 15.
    struct tBonus {
        int32_t a, b, c, expected;
    } bonuses[] = {{3, 0, 1, 5}, {1, 0, 100000, 15}, {0, 0, 100000, 0}, {-1, 0, 0, 0}, {3, 100, 0, 4}, {1, 10, 0, 2}};
    for (const tBonus& bonus : bonuses) {
        show->SetPlayerBonus(1, bonus.a, bonus.b, bonus.c);
        EXPECT_EQ(show->GetPlayerBonus(1), bonus.expected) << bonus.a << " " << bonus.b << " " << bonus.c;
    }

    // Totals over the events before the current one: player 0 has 10, player 1 has 10, player 2 has
    // 30, player 3 has 0; the attribute values break the tie of players 0 and 1.
    show->ClearEvents();
    show->AddEvent(1);
    show->AddEvent(2);
    show->mEvents[0].mFirstValues[0] = 4;
    // Both values of an event count towards the total: 4 + 6 here equals the single 10 of player 1
    // and makes the tie.
    show->mEvents[0].mSecondValues[0] = 6;
    show->mEvents[0].mFirstValues[1] = 10;
    show->mEvents[0].mFirstValues[2] = 30;
    show->mEvents[1].mFirstValues[3] = 99;  // not played yet
    // With event 1 as the current one only event 0 is added up, so the 99 of player 3 does not
    // lift him from the last place.
    show->mCurrentEvent = 1;
    // The array is static so that the lambda can read it without a capture, and so that a later
    // change to it takes effect at the next rank query.
    static int32_t attributes[4] = {5, 8, 0, 0};
    cGameModeGameShow::SetAttributeSource([](int32_t player) { return attributes[player]; });
    // A rank is the number of players ahead, so 0 is the best. Player 1 stands before player 0
    // because an attribute of 8 beats 5.
    EXPECT_EQ(show->GetPlayerRank(2), 0);
    EXPECT_EQ(show->GetPlayerRank(1), 1);
    EXPECT_EQ(show->GetPlayerRank(0), 2);
    EXPECT_EQ(show->GetPlayerRank(3), 3);
    // Two players equal in both share rank 1, since only player 2 is ahead of either.
    attributes[0] = attributes[1] = 8;  // equal in both: neither is ahead
    EXPECT_EQ(show->GetPlayerRank(0), 1);
    EXPECT_EQ(show->GetPlayerRank(1), 1);
}

TEST_F(GameDataTest, IconEntriesAreRelativeNamesInsideTheirPackage) {
    // A line end is cut off before the name is joined to the package, so a lone carriage return
    // counts as empty. A part that is exactly two dots is refused after either kind of slash,
    // while "..a" is an ordinary name.
    struct tCase {
        const char* mText;
        const char* mEntry;  // null: refused
    } cases[] = {
        {"icons\r\n", "pkg/icons"},
        {"set/a.tex", "pkg/set/a.tex"},
        {"x", "pkg/x"},
        {"\r", nullptr},
        {"", nullptr},
        {"../secret", nullptr},
        {"a/../b", nullptr},
        {"/etc/x", nullptr},
        {"C:\\x", nullptr},
        {"a\\..", nullptr},
        {"..a", "pkg/..a"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mText);
        // The icon list is shared and grows with each accepted entry, so it is emptied to make
        // index 0 the entry of this case.
        cGameData::ClearIcons();
        EXPECT_EQ(mData->AddIconEntry("pkg", c.mText), c.mEntry != nullptr);
        if (c.mEntry) {
            EXPECT_STREQ(mData->GetIcon(0), c.mEntry);
        }
    }
    cGameData::ClearIcons();
    // The same name is added again and again without being merged, and the list stops at 16.
    for (int32_t i = 0; i < 20; ++i) mData->AddIconEntry("pkg", "icons");
    EXPECT_EQ(mData->GetIconCount(), 16);
}

TEST_F(GameDataTest, ProfileSurvivesASaveAndLoadThroughTheDevice) {
    testsupport::cTempFolder temp;
    online::ResetUsers();
    // The key folder and the save root are both placed in the temporary folder before the device
    // is created, so the test leaves the real ones alone.
    online::SetProtectionKeyFolder(temp.File("keys").c_str());
    cSaveDevice::SetRootFolder((temp.Path() + "/").c_str());
    cSaveDevice::Create();
    ASSERT_GT(cSaveDevice::CreateSaveFolder(), 0);
    FillTracker();
    cSaveDevice::AllocateBuffer(cSaveDevice::FRONT_END_PAYLOAD_SIZE);
    // The payload belongs to the device's buffer, so it can only be fetched after the buffer is
    // allocated.
    uint8_t* payload = cSaveDevice::GetPayload(0);
    const size_t size = size_t(cSaveDevice::GetPayloadSize());
    // The statistics follow the unlocks directly, with no gap. The same offset is used for the
    // load below, so both sides must take it from the same size.
    const int32_t unlocks = mData->GetUnlocksSize(WRITE);
    ASSERT_TRUE(mData->WriteUnlocks(payload, cGameData::FRONT_AREA_SIZE, WRITE));
    // The two sections share the front area, and the statistics may use only what the unlocks
    // leave of it.
    ASSERT_TRUE(mData->WriteStatistics(payload + unlocks, size_t(cGameData::FRONT_AREA_SIZE - unlocks), WRITE));
    ASSERT_TRUE(mData->WriteSlot(payload, size, 1));
    ASSERT_TRUE(cSaveDevice::BeginWrite("gravemarch2.sav"));
    // A write goes on over several updates: 0x60001 means it is still running, and the loop ends
    // at any other status, so a failure shows in the check after it and does not hang the test.
    uint32_t status = cSaveDevice::Update();
    while (status == 0x60001) status = cSaveDevice::Update();
    ASSERT_EQ(status, 0x60000u);

    mTracker->ResetAll();
    // A new buffer is allocated for the load, so the old payload pointer must not be used again;
    // it is fetched anew after the read.
    cSaveDevice::AllocateBuffer(cSaveDevice::FRONT_END_PAYLOAD_SIZE);
    ASSERT_TRUE(cSaveDevice::BeginRead("gravemarch2.sav"));
    ASSERT_EQ(cSaveDevice::Update(), 0x50000u);
    payload = cSaveDevice::GetPayload(0);
    // The slot's first 12 bytes are its summary: level, prestige points, money.
    const uint8_t* summary = payload + cGameData::SlotOffset(1);
    EXPECT_EQ(summary[0], 17);
    // 99999 is 0x01869F, so its three low bytes are enough: 0x9F + 0x86 x 256 + 0x01 x 65536.
    EXPECT_EQ(summary[8] | (summary[9] << 8) | (summary[10] << 16), 99999);
    ASSERT_TRUE(mData->ReadUnlocks(payload, cGameData::FRONT_AREA_SIZE, READ));
    ASSERT_TRUE(mData->ReadStatistics(payload + unlocks, size_t(cGameData::FRONT_AREA_SIZE - unlocks), READ));
    ASSERT_TRUE(mData->ReadSlot(payload, size, 1));
    EXPECT_EQ(mTracker->mLevel, 17);
    EXPECT_EQ(mTracker->mPrestigePointsTotal, 777);
    EXPECT_EQ(mTracker->mStatistics.mGroup11[97], 31);
    EXPECT_EQ(mTracker->mUnlockValues[1], 0x01020304);
    EXPECT_FALSE(mData->ReadSlot(payload, size, 0));  // an empty slot holds level 0
    // The refused slot leaves the loaded profile as it was.
    EXPECT_EQ(mTracker->mLevel, 17);
    cSaveDevice::Destroy();
    // The root folder is static and would otherwise still name the temporary folder in later
    // tests.
    cSaveDevice::SetRootFolder(nullptr);
    online::ResetUsers();
}

}  // namespace

namespace {

// One recorded call. The text is kept as a string of its own, so it stays valid whatever happens
// to the tracker's entry.
struct tPostedMessage {
    int32_t mPriority;
    std::string mText;
    int32_t mFirst;
    int32_t mSecond;
};
// The tracker is given a plain function with no context argument, so the calls are gathered in a
// list that outlives the test; a test has to clear it first.
std::vector<tPostedMessage>& PostedMessages() {
    static std::vector<tPostedMessage> posted;
    return posted;
}
void PostMessage(int32_t priority, const char* text, int32_t first, int32_t second) {
    PostedMessages().push_back({priority, text, first, second});
}

TEST(PlayerDataTrackerLoadingMessages, EachMessagePostsOnceAndTheSearchEndsAtTheTable) {
    PostedMessages().clear();
    auto tracker = std::make_unique<cPlayerDataTracker>();
    // Only the first three entries take part in the search.
    tracker->mNumLoadingMessages = 3;
    auto& entries = tracker->mLoadingMessages;
    // This entry is already marked as shown, so the first search passes over it and answers 1, the
    // index of the next entry.
    entries[0] = {11, {}, 20, 30, 1, "shown"};
    entries[1] = {12, {}, 21, 31, 0, "second"};
    entries[2] = {13, {}, 22, 0, 0, "third"};
    EXPECT_EQ(tracker->PostNextLoadingMessage(PostMessage), 1);
    // From here on the entry's other value is posted when it is not 0. Entry 2 has 0 there and
    // falls back to 22.
    cPlayerDataTracker::SetPreferThirdLoadingValue(true);
    EXPECT_EQ(tracker->PostNextLoadingMessage(PostMessage), 2);
    ASSERT_EQ(PostedMessages().size(), 2u);
    EXPECT_EQ(PostedMessages()[0].mPriority, 2);
    EXPECT_EQ(PostedMessages()[0].mText, "second");
    EXPECT_EQ(PostedMessages()[0].mFirst, 12);
    EXPECT_EQ(PostedMessages()[0].mSecond, 21);
    EXPECT_EQ(PostedMessages()[1].mSecond, 22);  // no third value to prefer
    // Every message shown: nothing is posted and the answer is -1.
    EXPECT_EQ(tracker->PostNextLoadingMessage(PostMessage), -1);
    EXPECT_EQ(PostedMessages().size(), 2u);
    // Clearing the mark makes entry 1 available again, and this time it posts 31 where it posted
    // 21 before.
    entries[1].mShown = 0;
    EXPECT_EQ(tracker->PostNextLoadingMessage(PostMessage), 1);
    EXPECT_EQ(PostedMessages().back().mSecond, 31);
    // The preference is static and shared by all trackers, so it is put back for the tests that
    // follow.
    cPlayerDataTracker::SetPreferThirdLoadingValue(false);
}

}  // namespace

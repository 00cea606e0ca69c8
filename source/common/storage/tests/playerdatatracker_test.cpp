// The player data tracker's one-time prestige awards: each kind pays once, the first five kinds together
// earn a bonus once, and the standalone kinds never count towards it. Its progress piece and the co-op
// story-mission list.
#include "source/common/storage/playerdatatracker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "source/common/storage/guardedstream.h"

namespace {

// Notes each award and then passes it on to the real tracker, so a test can check both the order
// of the calls and the points that result from them.
class cRecordingTracker : public cPlayerDataTracker {
public:
    // The call is recorded before it is forwarded, so an award is listed even if the base class
    // were to turn it down.
    bool AddPrestigePoints(int32_t amount, int32_t textId, int32_t kind, int32_t extra) override {
        mAwards.emplace_back(amount, textId);
        return cPlayerDataTracker::AddPrestigePoints(amount, textId, kind, extra);
    }
    std::vector<std::pair<int32_t, int32_t>> mAwards;  // amount, text id
};

using tAwards = std::vector<std::pair<int32_t, int32_t>>;

// Kinds 0 to 4 form the set of five and kind 5 stands alone. The set is completed in two steps so
// that the bonus can be seen to come with the last kind and not earlier.
TEST(OnceAwards, EachKindPaysOnceAndAllFiveEarnTheBonusOnce) {
    cRecordingTracker tracker;
    tracker.AwardOnceByKind({5, 300});
    for (int32_t kind = 0; kind < 4; ++kind) tracker.AwardOnceByKind({kind, 100 + kind});
    // What counts is the kind and not the amount, so 999 for a kind already paid adds nothing.
    tracker.AwardOnceByKind({2, 999});  // repeated: nothing
    EXPECT_EQ(tracker.mAwards, (tAwards{{300, 2918}, {100, 2915}, {101, 2915}, {102, 2915}, {103, 2915}}));
    tracker.mAwards.clear();
    tracker.AwardOnceByKind({4, 104});
    // The award of the last kind goes out first and the bonus after it, each with its own text.
    EXPECT_EQ(tracker.mAwards, (tAwards{{104, 2915}, {10000, 2916}}));
    // 810 from the six kinds plus the bonus makes 10810, so a new tracker starts at 0 points.
    EXPECT_EQ(tracker.mPrestigePoints, 300 + 100 + 101 + 102 + 103 + 104 + 10000);
    tracker.mAwards.clear();
    // Repeating the kind that completed the set must not pay the bonus a second time either.
    tracker.AwardOnceByKind({4, 104});
    tracker.AwardOnceByKind({5, 300});
    EXPECT_TRUE(tracker.mAwards.empty());
}

TEST(OnceAwards, KindFiveNeverCompletesTheFive) {
    cRecordingTracker tracker;
    // Five awards are given but kind 4 is missing, so a check that merely counted awards would pay
    // the bonus here by mistake.
    for (int32_t kind : {0, 1, 2, 3, 5}) tracker.AwardOnceByKind({kind, 1});
    EXPECT_EQ(tracker.mAwards.size(), 5u);
    EXPECT_EQ(tracker.mAllFiveAwardGiven, 0);
}

TEST(OnceAwards, KindsOutsideTheTableDoNothing) {
    cRecordingTracker tracker;
    // The valid kinds run from 0 to 5; -1 and 6 are the nearest values outside them on either
    // side.
    tracker.AwardOnceByKind({-1, 50});
    tracker.AwardOnceByKind({6, 50});
    EXPECT_TRUE(tracker.mAwards.empty());
    EXPECT_EQ(tracker.mPrestigePoints, 0);
}

TEST(OnceAwards, TenThousandOncePerGame) {
    cRecordingTracker tracker;
    tracker.AwardOnce10000();
    tracker.AwardOnce10000();
    EXPECT_EQ(tracker.mAwards, (tAwards{{10000, 2937}}));
    // A new game makes the award available again. The recorded list belongs to the test class and
    // is not cleared by it, so it then holds two entries.
    tracker.ResetForNewGame();
    tracker.AwardOnce10000();
    EXPECT_EQ(tracker.mAwards.size(), 2u);
}

// The kill tally: each kill's own points go out at the zombie, every 50th kill and every 1000th kill
// award their milestones (the 1000th both), scaled by the local player's milestone attribute.
class cKillRecordingTracker : public cPlayerDataTracker {
public:
    // Keeps the points and the place of each award given at a zombie, then lets the real method
    // add the points.
    bool AwardPrestigePointsAt(int32_t points, const COORD3& position, int32_t kindFlag, bool scatter) override {
        mAtPoints.push_back(points);
        mLastPosition = position;
        return cPlayerDataTracker::AwardPrestigePointsAt(points, position, kindFlag, scatter);
    }
    void AwardMilestone(int32_t points, int32_t messageId, int32_t kind, int32_t count) override {
        mMilestones.emplace_back(points, messageId);
        EXPECT_EQ(kind, 2);
        // The kill must already be counted when its milestone is awarded, so that the count passed
        // along is the new one, for example 50 and not 49.
        EXPECT_EQ(count, GetZombieKillCount());
        cPlayerDataTracker::AwardMilestone(points, messageId, kind, count);
    }
    std::vector<int32_t> mAtPoints;
    COORD3 mLastPosition{0.0f, 0.0f, 0.0f};
    tAwards mMilestones;  // points, message id
};

// Each case sets the tally just before or after a milestone and adds one kill, so one call shows
// everything that count awards.
TEST(ZombieKillTally, MilestonesAwardAtTheirCounts) {
    struct tCase {
        int32_t mKillsBefore;
        bool mAttributeUnlocked;
        float mAttributeScale;
        tAwards mMilestones;
    };
    // A milestone follows from the count after the kill: 99 becomes 100, a multiple of 50, and 999
    // becomes 1000, a multiple of both. With the attribute the points grow by its scale: 500 x (1
    // + 0.25) = 625, and 20000 x (1 + 0.5) = 30000.
    const tCase cases[] = {
        {48, false, 0.0f, {}},
        {49, false, 0.0f, {{500, 2967}}},
        {99, false, 0.0f, {{500, 2967}}},
        {999, false, 0.0f, {{500, 2967}, {20000, 2968}}},
        {1000, false, 0.0f, {}},
        {49, true, 0.25f, {{625, 2967}}},
        {999, true, 0.5f, {{750, 2967}, {30000, 2968}}},
    };
    for (const tCase& c : cases) {
        cKillRecordingTracker tracker;
        // The tally is kept in the first entry of this array, which is the one GetZombieKillCount
        // answers from.
        tracker.mCounters7[0] = c.mKillsBefore;
        cPlayerDataTracker::tZombieKill kill;
        kill.mMilestoneAttributeUnlocked = c.mAttributeUnlocked;
        kill.mMilestoneAttributeScale = c.mAttributeScale;
        tracker.OnZombieKilled(0, kill, 0);
        EXPECT_EQ(tracker.GetZombieKillCount(), c.mKillsBefore + 1);
        // The order matters as well: at 1000 kills the award for every 50th comes before the
        // larger one.
        EXPECT_EQ(tracker.mMilestones, c.mMilestones) << "after " << c.mKillsBefore;
        EXPECT_TRUE(tracker.mAtPoints.empty()) << "a kill without points awards none at the zombie";
    }
}

// Two kills stay far below the first milestone, so the change in prestige points is only what the
// kills themselves paid.
TEST(ZombieKillTally, KillPointsGoOutAtTheZombieAndGasKillsCountApart) {
    cKillRecordingTracker tracker;
    const int32_t before = tracker.mPrestigePoints;
    cPlayerDataTracker::tZombieKill kill;
    kill.mPosition = COORD3(1.0f, 2.0f, 3.0f);
    kill.mGasZombie = true;
    tracker.OnZombieKilled(25, kill, 7);
    kill.mGasZombie = false;
    // A kill with 0 points still raises the tally but gives no award at the zombie, so only the 25
    // is recorded.
    tracker.OnZombieKilled(0, kill, 7);
    EXPECT_EQ(tracker.GetZombieKillCount(), 2);
    EXPECT_EQ(tracker.mGasZombieKills, 1);
    EXPECT_EQ(tracker.mAtPoints, (std::vector<int32_t>{25}));
    // The position reaches the award unchanged from the kill record.
    EXPECT_FLOAT_EQ(tracker.mLastPosition.z, 3.0f);
    EXPECT_EQ(tracker.mPrestigePoints, before + 25);
    tracker.ResetAll();
    EXPECT_EQ(tracker.mGasZombieKills, 0);
}

}  // namespace

namespace {

// The wallet: an award adds (or takes), the totals follow the sign and the counted reason, a set
// replaces the money, and nothing goes below 0 or wraps past the largest amount.
TEST(PlayerMoney, AwardsMoveTheMoneyAndTheirTotals) {
    // The totals count the whole amount even when the money stops at a limit: taking 500 from 300
    // leaves 0 but spends 500, and an award near INT32_MAX still earns 1000000. A set changes no
    // total, not even with reason 1, and a negative set gives 0.
    const struct {
        int32_t mMoney, mAmount, mReason;
        bool mSet;
        int32_t mNewMoney, mEarned, mSpent, mCounted;
    } cases[] = {
        {2000, 1000000, 1, false, 1002000, 1000000, 0, 1000000},
        {2000, 500000, 0, false, 502000, 500000, 0, 0},
        {2000, -500, 0, false, 1500, 0, 500, 0},
        {300, -500, 0, false, 0, 0, 500, 0},
        {2000, 750, 1, true, 750, 0, 0, 0},
        {2000, -5, 0, true, 0, 0, 0, 0},
        {INT32_MAX - 10, 1000000, 1, false, INT32_MAX, 1000000, 0, 1000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mMoney) + " + " + std::to_string(c.mAmount));
        cPlayerDataTracker tracker;
        // The money and the three totals are set by hand, so each check sees the effect of a
        // single call.
        tracker.mMoney = c.mMoney;
        tracker.mMoneyEarned = 0;
        tracker.mMoneySpent = 0;
        tracker.mMoneyEarnedFromSource1 = 0;
        tracker.AddMoney(c.mAmount, c.mReason, c.mSet);
        EXPECT_EQ(tracker.mMoney, c.mNewMoney);
        EXPECT_EQ(tracker.mMoneyEarned, c.mEarned);
        EXPECT_EQ(tracker.mMoneySpent, c.mSpent);
        EXPECT_EQ(tracker.mMoneyEarnedFromSource1, c.mCounted);
        // The change mark is raised in every case, for an award as well as for a set.
        EXPECT_TRUE(tracker.IsMoneyChanged());
    }
}

}  // namespace

// A strip award pays its points; once all five strip opponents stand at stage 5 it pays the bonus
// after them and says so.
TEST(StripAwards, PointsThenTheBonusOnceAllFiveAreStripped) {
    // One opponent at stage 4 is enough to hold the bonus back, and the points themselves are paid
    // whatever the stages are.
    struct tCase {
        int32_t mStages[cPlayerDataTracker::NUM_POKER_OPPONENTS];
        bool mAll;
        tAwards mAwards;
    };
    const tCase cases[] = {
        {{5, 5, 5, 5, 4}, false, {{5000, 2969}}},
        {{0, 0, 0, 0, 0}, false, {{5000, 2969}}},
        {{5, 5, 5, 5, 5}, true, {{5000, 2969}, {10000, 2970}}},
    };
    for (const tCase& c : cases) {
        cRecordingTracker tracker;
        for (int32_t i = 0; i < cPlayerDataTracker::NUM_POKER_OPPONENTS; ++i)
            tracker.mPokerOpponentValues[i] = c.mStages[i];
        // The return value tells whether all five are at stage 5, so a caller need not look at the
        // stages itself.
        EXPECT_EQ(tracker.AwardStripPoints(5000), c.mAll);
        EXPECT_EQ(tracker.mAwards, c.mAwards);
    }
}

TEST(StripAwards, PokerFlagsOutsideTheThreeAreClear) {
    cPlayerDataTracker tracker;
    // The stored flags are all set, so a clear answer for 3 or -1 can only come from the range
    // check.
    for (uint8_t& flag : tracker.mPokerFlags) flag = 1;
    EXPECT_TRUE(tracker.GetPokerFlag(0));
    EXPECT_TRUE(tracker.GetPokerFlag(2));
    EXPECT_FALSE(tracker.GetPokerFlag(3));
    EXPECT_FALSE(tracker.GetPokerFlag(-1));
}

namespace {

TEST(SoothsayerOmens, TheIndexStaysWithinTheMessagesAndTheOmenPointsCarryTheirMessage) {
    cRecordingTracker tracker;
    // 14 is the last valid index, and larger ones are held at it: 15 and 200 both give 14.
    const uint32_t indices[] = {3, 14, 15, 200};
    const uint32_t expected[] = {3, 14, 14, 14};
    for (int32_t n = 0; n < 4; ++n) {
        tracker.SetOmenIndex(indices[n]);
        EXPECT_EQ(tracker.GetOmenIndex(), expected[n]) << indices[n];
    }
    EXPECT_TRUE(tracker.AwardOmenPoints(250));
    EXPECT_EQ(tracker.mAwards, (tAwards{{250, 2945}}));
}

}  // namespace

// ---- The progress piece and the tail words ----

namespace {

constexpr uint32_t WRITE_MODE = 0x10000;
constexpr uint32_t READ_MODE = 0x40000;
// Where the skill image starts in the progress piece: after the 84-byte block, the flag and the word.
constexpr size_t SKILL_IMAGE_OFFSET = 84 + 1 + 4;
// 64 slots of eight bytes each: the id, the flag and three bytes of padding.
constexpr size_t SKILL_IMAGE_SIZE = 64 * 8;
constexpr size_t NAME_SIZE = cGuardedStream::NAME_FIELD_SIZE;

// Writes into an area with room to spare and cuts it to the bytes really written, so the size of
// the result is the size of the piece.
std::vector<uint8_t> WriteProgress(cPlayerDataTracker& tracker, bool hostOrOffline) {
    std::vector<uint8_t> area(2000, 0);
    cGuardedStream writer = cGuardedStream::Writing(area.data(), area.size());
    EXPECT_TRUE(tracker.SerialiseProgress(writer, WRITE_MODE, hostOrOffline));
    area.resize(writer.GetPosition());
    return area;
}

// A read counts as good only if it also uses up every byte, so a reader that stops early fails
// even though the tracker reports success.
bool ReadProgress(cPlayerDataTracker& tracker, const std::vector<uint8_t>& bytes, bool hostOrOffline) {
    cGuardedStream reader = cGuardedStream::Reading(bytes.data(), bytes.size());
    return tracker.SerialiseProgress(reader, READ_MODE, hostOrOffline) && reader.GetPosition() == bytes.size();
}

// Lists the ids in slot order and leaves out empty slots, which have id 0. Gaps between the slots
// do not show in the result.
std::vector<int32_t> SkillIds(const cPlayerDataTracker& tracker) {
    std::vector<int32_t> ids;
    for (const cPlayerDataTracker::tSkillSlot& slot : tracker.mSkillSlots)
        if (slot.mSkillId != 0) ids.push_back(slot.mSkillId);
    return ids;
}

}  // namespace

// The saved skills are chosen and ordered by a fixed list: 85001 is not on it and is dropped, and
// 85019 from slot 2 comes before 85023 from slot 1.
TEST(ProgressPiece, AHostKeepsThePersistentSkillsInTheirOrderAndAClientKeepsItsOwn) {
    cPlayerDataTracker host;
    host.mSkillSlots[0] = {85001, 1};
    host.mSkillSlots[1] = {85023, 1};
    host.mSkillSlots[2] = {85019, 0};
    host.mRerodipathKeys[3] = 0x1234;
    host.mSpecialSkillFlag = 1;
    host.mMoneySpent = 4500;
    const std::vector<uint8_t> saved = WriteProgress(host, true);
    // 89 + 512 + 7 x 64 = 1049 bytes, whatever the number of skills, because the image always has
    // its full size.
    EXPECT_EQ(saved.size(), SKILL_IMAGE_OFFSET + SKILL_IMAGE_SIZE + 7 * NAME_SIZE);

    cPlayerDataTracker loaded;
    // A skill that was there before the load must be gone after it: a host's load replaces all the
    // slots.
    loaded.mSkillSlots[10] = {777, 1};
    ASSERT_TRUE(ReadProgress(loaded, saved, true));
    EXPECT_EQ(SkillIds(loaded), (std::vector<int32_t>{85019, 85023}));
    // The flag moves with its id, so slot 1 now has the 1 of skill 85023.
    EXPECT_EQ(loaded.mSkillSlots[1].mFlag, 1);
    EXPECT_EQ(loaded.mRerodipathKeys[3], 0x1234);
    EXPECT_EQ(loaded.mSpecialSkillFlag, 1);
    EXPECT_EQ(loaded.mMoneySpent, 4500);

    // A client's load takes the rest of the piece but not the skills.
    cPlayerDataTracker client;
    client.mSkillSlots[0] = {85001, 1};
    client.mSkillSlots[4] = {85024, 0};
    ASSERT_TRUE(ReadProgress(client, saved, false));
    EXPECT_EQ(SkillIds(client), (std::vector<int32_t>{85001, 85024}));
    EXPECT_EQ(client.mMoneySpent, 4500);
    // A client's own save carries no skills at all.
    const std::vector<uint8_t> fromClient = WriteProgress(client, false);
    for (size_t i = 0; i < SKILL_IMAGE_SIZE; ++i) ASSERT_EQ(fromClient[SKILL_IMAGE_OFFSET + i], 0) << i;
}

// The piece is written from an empty tracker and the entries are then put into its image by hand,
// since the writer itself would not produce such ids.
TEST(ProgressPiece, TheSavedSkillImageGivesOnlyItsRealIdsAndIgnoresItsPadding) {
    cPlayerDataTracker host;
    std::vector<uint8_t> saved = WriteProgress(host, true);
    // Ids of 0 or less are skipped even with their flag set, and the ones after them move up, so
    // the third and fourth entries land in slots 0 and 1.
    const struct {
        int32_t mId;
        uint8_t mFlag;
        uint8_t mPadding;
    } entries[] = {{0, 1, 0}, {-5, 1, 0}, {85022, 1, 0xEE}, {85009, 0, 0x7F}};
    for (size_t i = 0; i < std::size(entries); ++i) {
        uint8_t* entry = saved.data() + SKILL_IMAGE_OFFSET + i * 8;
        std::memcpy(entry, &entries[i].mId, 4);  // the stream is little-endian, as is this machine
        entry[4] = entries[i].mFlag;
        // The three bytes after the flag are filled with junk, which must change neither the id
        // nor the flag.
        std::memset(entry + 5, entries[i].mPadding, 3);
    }
    cPlayerDataTracker loaded;
    ASSERT_TRUE(ReadProgress(loaded, saved, true));
    EXPECT_EQ(SkillIds(loaded), (std::vector<int32_t>{85022, 85009}));
    EXPECT_EQ(loaded.mSkillSlots[0].mFlag, 1);
    EXPECT_EQ(loaded.mSkillSlots[1].mFlag, 0);
}

TEST(ProgressPiece, OutfitNamesLoadOnlyAsClothingNamesElseAsTheirDefaults) {
    // A name loads if it has at most 31 characters and consists of letters, digits and underscores
    // as in the accepted cases. A slash, a space, a dot or a colon makes the part wear its
    // default, and the load as a whole still succeeds.
    const struct {
        int32_t mPart;
        const char* mSaved;
        const char* mLoaded;
    } cases[] = {
        {3, "", "default"},  // an empty name gives the part's default
        {2, "", ""},         // whose default is empty
        {0, "Shirt_Plaid_02", "Shirt_Plaid_02"},
        {4, "abcdefghijklmnopqrstuvwxyz_1234", "abcdefghijklmnopqrstuvwxyz_1234"},  // 31 characters
        {4, "abcdefghijklmnopqrstuvwxyz_12345", "Banana_Hammock"},                  // 32
        {1, "../../saves/gravemarch2", "naked"},
        {5, "Hat Top", "default"},
        {6, "Boots.qzt", "Default_Riding_Boots_under"},
        {2, "C:\\clothes", ""},
    };
    for (const auto& c : cases) {
        cPlayerDataTracker saving;
        std::vector<uint8_t> saved = WriteProgress(saving, true);
        char* name =
            reinterpret_cast<char*>(saved.data() + SKILL_IMAGE_OFFSET + SKILL_IMAGE_SIZE + c.mPart * NAME_SIZE);
        // The field holds the default name at this point, so it is cleared first. The zeros also
        // end the new name, as the copy below leaves out the terminator.
        std::memset(name, 0, NAME_SIZE);
        std::memcpy(name, c.mSaved, std::strlen(c.mSaved));
        cPlayerDataTracker loaded;
        ASSERT_TRUE(ReadProgress(loaded, saved, true)) << c.mSaved;
        EXPECT_STREQ(loaded.GetOutfitPartName(c.mPart), c.mLoaded) << c.mSaved;
    }
}

TEST(ProgressPiece, AShortStreamFailsAndTheTailWordsTravelInOrder) {
    cPlayerDataTracker tracker;
    const std::vector<uint8_t> saved = WriteProgress(tracker, true);
    // The cuts fall before the first byte, right after the key block, one entry into the skill
    // image and one byte before the end, so a failure in each of these places has to reach the
    // caller.
    for (size_t cut : {size_t(0), size_t(84), SKILL_IMAGE_OFFSET + 8, saved.size() - 1}) {
        cGuardedStream reader = cGuardedStream::Reading(saved.data(), cut);
        EXPECT_FALSE(tracker.SerialiseProgress(reader, READ_MODE, true)) << cut;
    }

    tracker.mUnlockValues[0] = 0x01020304;
    // A negative value shows that the sign survives the four bytes.
    tracker.mUnlockValues[1] = -7;
    uint8_t area[8] = {};
    cGuardedStream writer = cGuardedStream::Writing(area, sizeof(area));
    ASSERT_TRUE(tracker.SerialiseTailWords(writer, WRITE_MODE));
    // The low byte of the first word comes first, which fixes both the byte order and the order of
    // the words.
    EXPECT_EQ(area[0], 0x04);
    cPlayerDataTracker loaded;
    cGuardedStream reader = cGuardedStream::Reading(area, sizeof(area));
    ASSERT_TRUE(loaded.SerialiseTailWords(reader, READ_MODE));
    EXPECT_EQ(loaded.mUnlockValues[0], 0x01020304);
    EXPECT_EQ(loaded.mUnlockValues[1], -7);
    // The first word still fits into seven bytes but the second does not, and that is enough to
    // fail the read.
    cGuardedStream shortReader = cGuardedStream::Reading(area, 7);
    EXPECT_FALSE(loaded.SerialiseTailWords(shortReader, READ_MODE));
}

TEST(CoopStoryMissions, ANameCountsOnceAndTheTableHoldsNineteen) {
    cPlayerDataTracker tracker;
    // The method returns the number of missions held after the call. A null name adds nothing, so
    // the answer is still 0.
    EXPECT_EQ(tracker.AddCoopStoryMission(nullptr), 0);
    EXPECT_EQ(tracker.AddCoopStoryMission("Mission_01"), 1);
    EXPECT_EQ(tracker.AddCoopStoryMission("Mission_01"), 1);
    for (int32_t n = 2; n <= 19; ++n)
        EXPECT_EQ(tracker.AddCoopStoryMission(("Mission_" + std::to_string(n)).c_str()), n);
    // The table is full, so a new name is dropped and the count stays at 19.
    EXPECT_EQ(tracker.AddCoopStoryMission("Mission_20"), cPlayerDataTracker::NUM_COOP_STORY_MISSIONS);
    // This is a new name as well, since the loop added "Mission_5" without the zero, and it is
    // dropped in the same way.
    EXPECT_EQ(tracker.AddCoopStoryMission("Mission_05"), cPlayerDataTracker::NUM_COOP_STORY_MISSIONS);
}

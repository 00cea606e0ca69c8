// The animation bank manager: groups and load buffers, slot choice by budget, loading from data, files
// and asynchronous completions, the five channel indexes and their upkeep, and refused banks.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "library/renderlib/common/animbankmanager.h"
#include "library/renderlib/common/animdecompressionbuffer.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/testing/testsupport.h"
#include "tools/renderdata/renderdata.h"

namespace {

using renderdata::tAnimBankFile;
using renderdata::tBytes;
using testsupport::cAssertRecorder;

// Both numbers index the slot table of the layout test, where entry 3 is 4 and entry 5 is 2. The
// counts come from SetUp, so the budget cases with four entries and the tests that fill group 5
// with two banks depend on the figures there.
constexpr int32_t SMALL_GROUP = 3;   // four slots, no load buffers
constexpr int32_t BUFFER_GROUP = 5;  // two slots with load buffers (the asynchronous group)

// Encodes the sample walk afresh and returns the bytes by value, so a test can pack them into a
// bank or drop them without touching another test's data.
tBytes Walk() {
    tBytes bytes;
    renderdata::MakeAnimation(renderdata::SampleCharacterWalk(), &bytes);
    return bytes;
}

// A bank with the given animation names per channel, each the sample walk.
tBytes Bank(const std::vector<std::vector<std::string>>& channels) {
    // The walk is encoded once and copied for each name, so the animations of a bank differ in
    // their names alone. A lookup that tells two of them apart must therefore have gone by the
    // name.
    const tBytes walk = Walk();
    tAnimBankFile bank;
    for (size_t channel = 0; channel < channels.size(); ++channel)
        for (const std::string& name : channels[channel]) bank.mChannels[channel].push_back({name, walk});
    tBytes image;
    // A non-fatal check, because the fatal ASSERT macros return without a value and cannot be used
    // in a function that returns one. On failure the image comes back anyway and the caller's own
    // checks fail as well.
    EXPECT_TRUE(renderdata::MakeAnimBankImage(bank, &image));
    return image;
}

// More than the 4096 bytes of the test's load buffers.
tBytes BigBank() {
    // Forty names with a separate copy of the walk each. The size is not computed here; a test
    // that needs it to exceed the load buffer asserts that itself.
    std::vector<std::string> names;
    for (int32_t i = 0; i < 40; ++i) names.push_back("big" + std::to_string(i));
    return Bank({names});
}

// Writes the bytes as they are, in binary mode so that no line-end translation changes them. This
// lets a test put bytes on disk that form no archive, which the bank file writer is not meant to
// produce.
bool WriteBytes(const std::string& path, const tBytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Asks the channel's index by name hash and does not look into the slots' archives. A bank that is
// loaded but not indexed therefore answers false here, while FindEntry on its slot still finds the
// animation.
bool Found(const cAnimBankManager& banks, int32_t channel, const char* name) {
    return banks.FindAnimationInBank(channel, HashName(name)) != nullptr;
}

// Gives each test a manager of its own, initialised with small budgets, so a full group needs two
// or four banks instead of dozens. The assert recorder and the debug switch are shared by the
// whole process, so they are put back around each test.
class AnimBankTest : public ::testing::Test {
protected:
    void SetUp() override {
        cAssertRecorder::Clear();
        tAnimBankBudgets budgets;
        budgets.mBoss = {0, 4, 0};
        budgets.mWeapon = {0, 28, 0};
        // The first number is the size of a load buffer and the second the number of slots: two
        // slots with 4096 bytes each here, against 4 slots and no buffer for the entry in the
        // first line.
        budgets.mBulkActor = {4096, 2, 0};
        budgets.mSurvivor = {0, 23, 0};
        budgets.mShared = {0, 0, 0};
        mBanks.Init(budgets);
    }
    void TearDown() override {
        // One test turns this global on. Clearing it here rather than at the end of that test also
        // covers the case where a fatal check leaves the test early.
        gDebugNPCBudget = false;
        cAssertRecorder::Clear();
    }

    bool LoadData(const char* name, int32_t group, const tBytes& image, int32_t budget = 0, uint32_t flags = 0,
                  int32_t* slot = nullptr) {
        // The helper takes the budget before the flags, while Load wants the flags first. The
        // final null leaves the choice of the slot to the budgets; a test that wants a certain
        // slot calls Load itself.
        return mBanks.Load(name, group, flags, budget, 0, slot, image.data(), static_cast<uint32_t>(image.size()),
                           nullptr);
    }

    cAnimBankManager mBanks;
};

TEST_F(AnimBankTest, InitLaysOutTheGroupsBuffersAndIndexes) {
    // Entries 3 to 7 are the slot counts SetUp passed in, in the same order: 4, 28, 2, 23 and 0.
    // The 32s and the final 1 are not set there.
    const int32_t slots[cAnimBankManager::NUM_BANK_GROUPS] = {32, 32, 32, 4, 28, 2, 23, 0, 1};
    for (int32_t group = 0; group < cAnimBankManager::NUM_BANK_GROUPS; ++group) {
        EXPECT_EQ(mBanks.GetNumSlots(group), slots[group]) << group;
        // Group 7 has no slots at all, so asking for the buffer of its slot 0 must give null
        // rather than read past an empty table.
        EXPECT_EQ(mBanks.GetLoadBuffer(group, 0) != nullptr, group == BUFFER_GROUP) << group;
    }
    EXPECT_NE(mBanks.GetLoadBuffer(BUFFER_GROUP, 1), nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(mBanks.GetLoadBuffer(BUFFER_GROUP, 0)) % 256, 0u);
    // The capacity of 128 for channel 3 is the limit that the full index test passes with 130
    // animations.
    const int32_t capacities[NUM_ANIM_BANK_CHANNELS] = {2600, 2600, 128, 128, 256};
    for (int32_t channel = 0; channel < NUM_ANIM_BANK_CHANNELS; ++channel) {
        EXPECT_EQ(mBanks.GetAnimationIndex(channel).GetCapacity(), capacities[channel]);
        EXPECT_EQ(mBanks.GetAnimationIndex(channel).GetUsed(), 0);
    }
    // A budget of -1 marks a free slot. It lies below any request used here, so the search for the
    // lowest budget finds free slots without a case of their own.
    EXPECT_EQ(mBanks.GetBudget(0, 0), -1);
    // Group 8 has a single slot, so index 1 is the first one past its end.
    EXPECT_EQ(mBanks.GetSlot(8, 1), nullptr);
    // The halves of the 28 weapon slots.
    const struct { int32_t mIndex, mFirst, mEnd; } halves[] = {{0, 0, 14}, {1, 14, 28}, {2, 0, 28}, {-1, 0, 28}};
    // Index 0 and 1 name the two halves of 28 slots, 0 to 14 and 14 to 28 with the end excluded.
    // The other two values tried, 2 and -1, give the whole range.
    for (const auto& half : halves) {
        int32_t first = -1, end = -1;
        cAnimBankManager::GetHalfSlotRange(half.mIndex, &first, &end);
        EXPECT_EQ(first, half.mFirst) << half.mIndex;
        EXPECT_EQ(end, half.mEnd) << half.mIndex;
    }
}

TEST_F(AnimBankTest, ASlotIsChosenByTheLowestBudgetBelowTheRequest) {
    // Budgets are set by earlier requests (each takes the first lowest slot), a slot freed by unloading.
    const struct {
        std::vector<int32_t> mEarlier;
        int32_t mFreed;
        int32_t mExpected;
        bool mAsserts;
    } cases[] = {
        {{5, 6, 3, 7}, 1, 1, false},   // 5, -1, 3, 7: the free slot
        {{5, 6, 3, 7}, -1, 2, false},  // 5, 6, 3, 7: the 3 goes
        {{5, 6, 7, 8}, -1, 0, true},   // nothing below 4: slot 0, asserted
    };
    for (const auto& c : cases) {
        // Puts the four slots back to -1. The requests 5, 6, 3, 7 then land in slots 0, 1, 2 and 3
        // in turn, because each takes the first slot still at -1.
        mBanks.ResetBudgets(SMALL_GROUP);
        for (int32_t budget : c.mEarlier)
            ASSERT_NE(mBanks.AllocateSlot("other.big", SMALL_GROUP, nullptr, budget), nullptr);
        // Unloading slot 1 drops its budget from 6 to -1, which is lower than the 3 in slot 2, so
        // the free slot wins over the cheapest occupied one.
        if (c.mFreed >= 0) mBanks.UnloadBank(SMALL_GROUP, c.mFreed);
        cAssertRecorder::Clear();
        // Starts as a pointer that is not null, so the later check proves that AllocateSlot writes
        // null for a group without load buffers instead of leaving the variable alone.
        void* buffer = reinterpret_cast<void*>(1);
        cAnimBankSlot* slot = mBanks.AllocateSlot("new.big", SMALL_GROUP, &buffer, 4);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->GetIndex(), c.mExpected);
        EXPECT_EQ(buffer, nullptr);
        // The slot takes the new request's budget even when it was given up under an assert: in
        // the last case slot 0 falls from 5 to 4.
        EXPECT_EQ(mBanks.GetBudget(SMALL_GROUP, c.mExpected), 4);
        EXPECT_EQ(cAssertRecorder::Saw("gDebugNPCBudget"), c.mAsserts);
    }
    // With the debug switch on, the full group gives up slot 0 without asserting.
    gDebugNPCBudget = true;
    cAssertRecorder::Clear();
    // The last case left the budgets at 4, 6, 7 and 8, so a request of 1 has no slot below it and
    // would assert with the switch off.
    ASSERT_NE(mBanks.AllocateSlot("late.big", SMALL_GROUP, nullptr, 1), nullptr);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

TEST_F(AnimBankTest, ALoadedBankIsNotLoadedAgainAndOnlyItsOwnGroupTakesTheBudget) {
    // One image serves both names, which shows that a bank counts as loaded by its name and not by
    // its content.
    const tBytes image = Bank({{"walk"}});
    int32_t slot = -1;
    ASSERT_TRUE(LoadData("a.big", SMALL_GROUP, image, 2, 0, &slot));
    EXPECT_EQ(slot, 0);
    ASSERT_TRUE(LoadData("z.big", 0, image, 0));
    const cAnimBankSlot* loaded = mBanks.GetSlot(SMALL_GROUP, 0);
    // The archive pointer is kept to compare after the repeated request. A reload into the same
    // slot would leave the name unchanged and could go unnoticed.
    const cBigFile* archive = loaded->GetArchive();
    // Again in its group (the name compares case-blind): nothing loaded, the budget taken over.
    EXPECT_FALSE(LoadData("A.BIG", SMALL_GROUP, image, 9));
    EXPECT_EQ(loaded->GetArchive(), archive);
    EXPECT_EQ(mBanks.GetBudget(SMALL_GROUP, 0), 9);
    // Loaded in group 0: nothing loaded, and no slot of the requested group takes the budget.
    EXPECT_FALSE(LoadData("z.big", SMALL_GROUP, image, 7));
    EXPECT_EQ(mBanks.GetBudget(SMALL_GROUP, 0), 9);
    EXPECT_EQ(mBanks.GetBudget(SMALL_GROUP, 1), -1);
    EXPECT_EQ(mBanks.GetBankCount(SMALL_GROUP), 1);
    // Both banks hold an animation called "walk" and both entries stay in the channel's index.
    // Equal names from different banks are not merged, so unloading one bank leaves the other's
    // entry.
    EXPECT_EQ(mBanks.GetAnimationIndex(0).GetUsed(), 2);
    EXPECT_EQ(mBanks.FindBank(SMALL_GROUP, "a.BIG"), 0);
    EXPECT_EQ(mBanks.FindBank(SMALL_GROUP, "z.big"), -1);
}

TEST_F(AnimBankTest, ChannelsAreIndexedAndTheFacialFlagSkipsTheFace) {
    const tBytes image = Bank({{"run"}, {"run_root"}, {"wave"}, {"blink"}, {"grip"}});
    for (uint32_t flags : {0u, ANIM_BANK_SKIP_FACIAL}) {
        // Empties the manager before the second round. Without it "all.big" would still count as
        // loaded, and Load would return false instead of applying the facial flag.
        mBanks.UnloadAll(false);
        ASSERT_TRUE(LoadData("all.big", 0, image, 0, flags));
        const cAnimBankSlot* slot = mBanks.GetSlot(0, 0);
        EXPECT_FALSE(slot->IsEmpty());
        EXPECT_STREQ(slot->GetName(), "all.big");
        EXPECT_EQ(slot->GetChannel(3).IsOpen(), flags == 0);
        EXPECT_EQ(Found(mBanks, 3, "blink"), flags == 0);
        EXPECT_EQ(mBanks.FindAnimationAnyBank(HashName("blink")), flags == 0);
        // The null keeps the other names at their channel numbers; the loop below leaves channel 3
        // out, since its result depends on the flag.
        const char* names[] = {"run", "run_root", "wave", nullptr, "grip"};
        for (int32_t channel : {0, 1, 2, 4}) {
            EXPECT_TRUE(Found(mBanks, channel, names[channel])) << channel;
            EXPECT_TRUE(mBanks.FindAnimationAnyBank(HashName(names[channel])));
            EXPECT_STREQ(mBanks.FindAnimationEntry(channel, HashName(names[channel])), names[channel]);
        }
        // An index holds only its own channel's animations.
        EXPECT_FALSE(Found(mBanks, 1, "run"));
        // What the index hands out reads as an animation, and the bank finds it directly as well.
        const tAnimBankEntry* entry = mBanks.FindAnimationEntryInBank(0, HashName("run"));
        ASSERT_NE(entry, nullptr);
        tAnimation animation;
        EXPECT_TRUE(tAnimation::Read(entry->mData, entry->mSize, &animation));
        EXPECT_EQ(animation.mSkeletonKey, renderdata::SAMPLE_CHARACTER_SKELETON_KEY);
        uint32_t size = 0;
        // The direct search by name gives the same address as the index entry, so the index refers
        // to the bank's bytes and holds no copy. Entries must not outlive the bank they came from.
        EXPECT_EQ(slot->FindEntry(0, "run", &size), entry->mData);
        EXPECT_EQ(size, entry->mSize);
        // "wave" is in the bank but in channel 2, so a direct search of channel 0 does not spill
        // over into the other channels.
        EXPECT_EQ(slot->FindEntry(0, "wave", &size), nullptr);
        EXPECT_FALSE(mBanks.FindAnimationAnyBank(HashName("absent")));
    }
}

TEST_F(AnimBankTest, CompressedChannelsAreIndexedFromBlocksTheChannelKeeps) {
    tAnimBankFile packed;
    packed.mChannels[0] = {{"walk", Walk()}, {"limp", Walk()}};
    packed.mChannels[4] = {{"grip", Walk()}};
    packed.mCompression = BIG_FILE_COMPRESSION_ZLIB;
    tBytes image;
    ASSERT_TRUE(renderdata::MakeAnimBankImage(packed, &image));
    ASSERT_TRUE(LoadData("packed.big", 0, image));
    // Two animations in one channel show that unpacking the second does not overwrite or move the
    // first, as both entries must still read after the load has finished.
    for (const char* name : {"walk", "limp"}) {
        const tAnimBankEntry* entry = mBanks.FindAnimationEntryInBank(0, HashName(name));
        ASSERT_NE(entry, nullptr) << name;
        tAnimation animation;
        EXPECT_TRUE(tAnimation::Read(entry->mData, entry->mSize, &animation));
        // The bank finds the same block by name: it belongs to the channel, not to each caller.
        EXPECT_EQ(mBanks.GetSlot(0, 0)->FindEntry(0, name, nullptr), entry->mData);
    }
    EXPECT_TRUE(Found(mBanks, 4, "grip"));
    mBanks.UnloadBank(0, 0);
    // The entries point into blocks that belong to the channel, so they have to leave the index
    // together with the bank.
    EXPECT_EQ(mBanks.GetAnimationIndex(0).GetUsed(), 0);
}

TEST_F(AnimBankTest, UnloadingRemovesExactlyTheSlotsAnimations) {
    ASSERT_TRUE(LoadData("one.big", 0, Bank({{"a", "b"}, {"c"}})));
    ASSERT_TRUE(LoadData("two.big", 0, Bank({{"d"}, {"e"}, {}, {}, {"f"}})));
    ASSERT_TRUE(LoadData("three.big", SMALL_GROUP, Bank({{"g"}})));
    // Channel 0 holds a and b from the first bank, d from the second and g from the third, which
    // makes 4. Unloading the first bank takes a and b away and leaves 2.
    EXPECT_EQ(mBanks.GetAnimationIndex(0).GetUsed(), 4);
    mBanks.UnloadBank(0, 0);
    EXPECT_FALSE(Found(mBanks, 0, "a"));
    EXPECT_FALSE(Found(mBanks, 0, "b"));
    EXPECT_FALSE(Found(mBanks, 1, "c"));
    EXPECT_TRUE(Found(mBanks, 0, "d"));
    EXPECT_TRUE(Found(mBanks, 1, "e"));
    EXPECT_TRUE(Found(mBanks, 4, "f"));
    // "g" sits in slot 0 of another group. Removal must compare the group as well as the slot
    // number, or unloading slot 0 of group 0 would take this entry too.
    EXPECT_TRUE(Found(mBanks, 0, "g"));
    EXPECT_EQ(mBanks.GetAnimationIndex(0).GetUsed(), 2);
    EXPECT_EQ(mBanks.GetBudget(0, 0), -1);
    EXPECT_EQ(mBanks.GetSlot(0, 0)->GetName(), nullptr);
    EXPECT_EQ(mBanks.FindFreeSlot(0), mBanks.GetSlot(0, 0));
    // Groups past 8 are ignored; a whole group goes with UnloadGroup.
    mBanks.UnloadGroup(9);
    // A group number past the table must return before any slot is touched; the next check shows
    // that group 0 still has its bank.
    mBanks.UnloadBank(9, 0);
    EXPECT_TRUE(mBanks.IsGroupInUse(0));
    mBanks.UnloadGroup(0);
    EXPECT_FALSE(mBanks.IsGroupInUse(0));
    EXPECT_FALSE(Found(mBanks, 0, "d"));
    EXPECT_TRUE(Found(mBanks, 0, "g"));
    // The survivor group unloads by name.
    ASSERT_TRUE(LoadData("survivor.big", cAnimBankManager::SURVIVOR_GROUP, Bank({{"h"}})));
    mBanks.UnloadBankByName("SURVIVOR.big");
    EXPECT_FALSE(Found(mBanks, 0, "h"));
    EXPECT_EQ(mBanks.GetBankCount(cAnimBankManager::SURVIVOR_GROUP), 0);
}

TEST(AnimBankFileInfo, FindsBySignedBinarySearch) {
    cAnimBankFileInfo index;
    // The search must cope with an index that has no storage yet, and two lines below with one
    // that has room but no entries.
    EXPECT_EQ(index.Find(0), nullptr);
    ASSERT_TRUE(index.Allocate(3));
    EXPECT_EQ(index.Find(0), nullptr);
    // Added out of order on purpose. As signed numbers they sort to -5, 3, 9; compared as
    // unsigned, -5 would be a huge value and end up last. Hash 3 gets slot 1 so that removing slot
    // 0 later leaves exactly that entry.
    for (int32_t hash : {9, -5, 3}) {
        tAnimBankEntry entry;
        entry.mNameHash = hash;
        entry.mGroup = 0;
        entry.mSlot = hash == 3 ? 1 : 0;
        ASSERT_TRUE(index.Add(entry));
    }
    // Has to follow the last Add and come before Find, because a binary search over unsorted
    // entries can miss hashes that are present.
    index.Sort();
    EXPECT_EQ(index.GetEntry(0).mNameHash, -5);
    for (int32_t hash : {-5, 3, 9}) {
        ASSERT_NE(index.Find(hash), nullptr) << hash;
        EXPECT_EQ(index.Find(hash)->mNameHash, hash);
    }
    // 4 falls into the gap between 3 and 9, and -6 lies below the first entry, so the search must
    // end without a match both inside and at the edge.
    EXPECT_EQ(index.Find(4), nullptr);
    EXPECT_EQ(index.Find(-6), nullptr);
    // Full: asserted and refused.
    cAssertRecorder::Clear();
    EXPECT_FALSE(index.Add(tAnimBankEntry()));
    EXPECT_TRUE(cAssertRecorder::Saw("mEntries.Used() < mEntries.Size()"));
    cAssertRecorder::Clear();
    index.RemoveSlot(0, 0);
    EXPECT_EQ(index.GetUsed(), 1);
    EXPECT_NE(index.Find(3), nullptr);
    EXPECT_EQ(index.Find(9), nullptr);
}

TEST_F(AnimBankTest, AFullIndexKeepsWhatFitsAndAsserts) {
    std::vector<std::string> names;
    // 130 names against a capacity of 128. The load still succeeds, with two animations missing
    // from the index, so a true result does not promise that each animation can be found through
    // it.
    for (int32_t i = 0; i < 130; ++i) names.push_back("face" + std::to_string(i));
    ASSERT_TRUE(LoadData("faces.big", 0, Bank({{}, {}, {}, names})));
    EXPECT_EQ(mBanks.GetAnimationIndex(3).GetUsed(), 128);
    // Once for each of the two animations left out.
    size_t full = 0;
    for (const std::string& text : cAssertRecorder::Take())
        if (text.find("mEntries.Used() < mEntries.Size()") != std::string::npos) ++full;
    EXPECT_EQ(full, 2u);
}

TEST_F(AnimBankTest, RefusedBanksLeaveTheSlotFreeAndBadAnimationsAreLeftOut) {
    // An animation that does not read is left out of the index; the bank's others are there.
    tAnimBankFile mixed;
    // Forty bytes of 0xEE are stored in the archive like any other entry; they fail only when they
    // are read as an animation. The load goes on and names the entry in its log.
    mixed.mChannels[0] = {{"good", Walk()}, {"bad", tBytes(40, 0xEE)}};
    tBytes image;
    ASSERT_TRUE(renderdata::MakeAnimBankImage(mixed, &image));
    testing::internal::CaptureStdout();
    ASSERT_TRUE(LoadData("mixed.big", 0, image));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("cAnimBankManager::Load(mixed.big)\n"), std::string::npos);
    EXPECT_NE(log.find("\"bad\""), std::string::npos);
    EXPECT_TRUE(Found(mBanks, 0, "good"));
    EXPECT_FALSE(Found(mBanks, 0, "bad"));
    EXPECT_EQ(mBanks.GetAnimationIndex(0).GetUsed(), 1);

    // Bytes that are no archive, and a bank bigger than its load buffer: false, the slot free.
    const tBytes big = BigBank();
    // Guards the case below: if the bank fitted into the 4096 bytes, the refusal would no longer
    // test the size check.
    ASSERT_GT(big.size(), 4096u);
    const struct {
        const char* mName;
        int32_t mGroup;
        tBytes mImage;
    } refused[] = {{"junk.big", 0, tBytes(64, 0x11)}, {"big.big", BUFFER_GROUP, big}};
    for (const auto& c : refused) {
        testing::internal::CaptureStdout();
        // Starts at -1 so that the check after the load proves that the chosen slot is reported
        // even when the bank is refused. The number is then used to look at that slot.
        int32_t slot = -1;
        EXPECT_FALSE(LoadData(c.mName, c.mGroup, c.mImage, 3, 0, &slot)) << c.mName;
        testing::internal::GetCapturedStdout();
        ASSERT_GE(slot, 0);
        // The request had given the slot a budget of 3. It must return to -1, or the empty slot
        // would count as occupied in later searches by budget.
        EXPECT_EQ(mBanks.GetBudget(c.mGroup, slot), -1) << c.mName;
        EXPECT_EQ(mBanks.GetSlot(c.mGroup, slot)->GetName(), nullptr) << c.mName;
        EXPECT_EQ(mBanks.FindBank(c.mGroup, c.mName), -1);
    }
    // No bank with an "a" has been accepted up to this point, so finding it after the next load
    // can be credited to that load.
    EXPECT_FALSE(Found(mBanks, 0, "a"));
    // A bank that fits goes into the slot's load buffer.
    ASSERT_TRUE(LoadData("small.big", BUFFER_GROUP, Bank({{"a"}})));
    // Equal addresses mean that the bytes were copied into the slot's own buffer and are used
    // there, so the vector passed in may go away after the call.
    EXPECT_EQ(mBanks.GetSlot(BUFFER_GROUP, 0)->GetArchive()->GetImage(), mBanks.GetLoadBuffer(BUFFER_GROUP, 0));
    EXPECT_TRUE(Found(mBanks, 0, "a"));
    // A group number past the table is no group.
    EXPECT_FALSE(LoadData("x.big", 9, image));
}

TEST_F(AnimBankTest, FilesLoadReloadAndAMissingOneLeavesTheSlotFree) {
    // Threads come first and the file system second; the end of the test takes them down the other
    // way round, after the banks are unloaded.
    InitThreads();
    ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
    testsupport::cTempFolder folder;
    const std::string first = folder.File("first.big");
    const std::string second = folder.File("second.big");
    tAnimBankFile walk, limp;
    walk.mChannels[0].push_back({"walk", Walk()});
    limp.mChannels[0].push_back({"limp", Walk()});
    ASSERT_TRUE(renderdata::WriteAnimBankFile(first, walk));
    ASSERT_TRUE(renderdata::WriteAnimBankFile(second, limp));
    int32_t slot = -1;
    // Null data with a size of 0 makes Load open the file that the name gives. The name doubles as
    // the bank's name for later searches.
    ASSERT_TRUE(mBanks.Load(first.c_str(), 0, 0, 1, 0, &slot, nullptr, 0, nullptr));
    EXPECT_TRUE(Found(mBanks, 0, "walk"));
    // Reloading the slot from another file replaces its animations.
    testing::internal::CaptureStdout();
    // This form takes a slot number instead of a budget and replaces what that slot holds, while
    // the longer form picks a slot by budget.
    EXPECT_TRUE(mBanks.Load(second.c_str(), 0, 0, slot, 0));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("cAnimBankManager::Load(" + second + ")\n"),
              std::string::npos);
    EXPECT_FALSE(Found(mBanks, 0, "walk"));
    EXPECT_TRUE(Found(mBanks, 0, "limp"));
    EXPECT_EQ(mBanks.GetAnimationIndex(0).GetUsed(), 1);
    // Into a load buffer from the file.
    ASSERT_TRUE(mBanks.Load(first.c_str(), BUFFER_GROUP, 0, 1, 0, nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(mBanks.GetSlot(BUFFER_GROUP, 0)->GetArchive()->GetImage(), mBanks.GetLoadBuffer(BUFFER_GROUP, 0));
    // One entry is "limp" in group 0 and the other "walk" in the buffer group; the replaced "walk"
    // of group 0 is not counted.
    EXPECT_EQ(mBanks.GetAnimationIndex(0).GetUsed(), 2);
    // A missing file: false and the slot free again.
    testing::internal::CaptureStdout();
    const std::string absent = folder.File("absent.big");
    EXPECT_FALSE(mBanks.Load(absent.c_str(), SMALL_GROUP, 0, 5, 0, &slot, nullptr, 0, nullptr));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(mBanks.GetBudget(SMALL_GROUP, slot), -1);
    EXPECT_EQ(mBanks.GetBankCount(SMALL_GROUP), 0);

    // A reload that fails leaves the slot free, and the bank it held can be loaded again by name.
    const std::string larger = folder.File("larger.big");
    const std::string junk = folder.File("junk.big");
    ASSERT_TRUE(WriteBytes(larger, BigBank()));
    ASSERT_TRUE(WriteBytes(junk, tBytes(64, 0x11)));
    const struct {
        const char* mWhat;
        int32_t mGroup;
        std::string mPath;
    } failed[] = {{"missing", 0, absent},
                  {"larger than the image", 0, larger},
                  {"too big for the buffer", BUFFER_GROUP, larger},
                  {"no archive", 0, junk},
                  {"no archive into the buffer", BUFFER_GROUP, junk}};
    for (const auto& c : failed) {
        // Both groups are emptied because the case before ended with first.big loaded. A bank
        // already held in another group is not loaded again, so the next Load would return false.
        mBanks.UnloadGroup(0);
        mBanks.UnloadGroup(BUFFER_GROUP);
        ASSERT_TRUE(mBanks.Load(first.c_str(), c.mGroup, 0, 1, 0, &slot, nullptr, 0, nullptr)) << c.mWhat;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(mBanks.Load(c.mPath.c_str(), c.mGroup, 0, slot, 0)) << c.mWhat;
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(mBanks.GetBudget(c.mGroup, slot), -1) << c.mWhat;
        EXPECT_EQ(mBanks.GetSlot(c.mGroup, slot)->GetName(), nullptr) << c.mWhat;
        // If the old name stayed behind after the failed reload, the Load below would take the
        // bank for present and return false without bringing the animations back.
        EXPECT_EQ(mBanks.FindBank(c.mGroup, first.c_str()), -1) << c.mWhat;
        EXPECT_FALSE(Found(mBanks, 0, "walk")) << c.mWhat;
        ASSERT_TRUE(mBanks.Load(first.c_str(), c.mGroup, 0, 1, 0, &slot, nullptr, 0, nullptr)) << c.mWhat;
        EXPECT_TRUE(Found(mBanks, 0, "walk")) << c.mWhat;
    }

    // A bank file too big for the load buffer is refused before the bank it would replace goes.
    mBanks.UnloadGroup(BUFFER_GROUP);
    // Both slots get a budget of 1, so the request of 5 below would take slot 0, the first of the
    // lowest. It is reported as the chosen slot although its bank stays.
    ASSERT_TRUE(LoadData("enemy.big", BUFFER_GROUP, Bank({{"lurch"}}), 1));
    ASSERT_TRUE(LoadData("other.big", BUFFER_GROUP, Bank({{"crawl"}}), 1));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(mBanks.Load(larger.c_str(), BUFFER_GROUP, 0, 5, 0, &slot, nullptr, 0, nullptr));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(slot, 0);
    EXPECT_STREQ(mBanks.GetSlot(BUFFER_GROUP, 0)->GetName(), "enemy.big");
    EXPECT_EQ(mBanks.GetBudget(BUFFER_GROUP, 0), 1);
    EXPECT_TRUE(Found(mBanks, 0, "lurch"));
    mBanks.UnloadAll(false);
    cFileSystem::Shutdown();
    ShutdownThreads();
}

TEST_F(AnimBankTest, ARefusedBankKeepsTheBankItWouldReplace) {
    ASSERT_TRUE(LoadData("enemy.big", BUFFER_GROUP, Bank({{"lurch"}}), 1));
    ASSERT_TRUE(LoadData("other.big", BUFFER_GROUP, Bank({{"crawl"}}), 1));
    const tBytes big = BigBank();
    // A hundred bytes fit into the load buffer easily, so this image passes the size check and is
    // refused only because it is no archive.
    const tBytes junk(100, 0x5A);
    auto kept = [&](const char* what) {
        EXPECT_STREQ(mBanks.GetSlot(BUFFER_GROUP, 0)->GetName(), "enemy.big") << what;
        EXPECT_EQ(mBanks.GetBudget(BUFFER_GROUP, 0), 1) << what;
        EXPECT_TRUE(Found(mBanks, 0, "lurch")) << what;
        // The bank's image lies in the slot's load buffer. Copying refused bytes there before
        // checking them would destroy it, and this direct search would fail even with the name and
        // the index intact.
        EXPECT_NE(mBanks.GetSlot(BUFFER_GROUP, 0)->FindEntry(0, "lurch", nullptr), nullptr) << what;
        EXPECT_EQ(mBanks.GetBankCount(BUFFER_GROUP), 2) << what;
    };
    // Given bytes, by budget and into a given slot.
    for (const tBytes* image : {&big, &junk}) {
        testing::internal::CaptureStdout();
        int32_t slot = -1;
        EXPECT_FALSE(LoadData("new.big", BUFFER_GROUP, *image, 5, 0, &slot));
        EXPECT_EQ(slot, 0);
        // The last argument names the slot directly, so the budget of 0 does not matter for the
        // choice. The refusal must come before the slot is cleared on this path too.
        EXPECT_FALSE(mBanks.Load("new.big", BUFFER_GROUP, 0, 0, 0, nullptr, image->data(),
                                 static_cast<uint32_t>(image->size()), mBanks.GetSlot(BUFFER_GROUP, 0)));
        testing::internal::GetCapturedStdout();
        kept(image == &big ? "big" : "junk");
    }
    // Asynchronous completions into the full group (slot 0 is the one they would take).
    for (const tBytes* image : {&big, &junk}) {
        tAnimBankLoadRequest load;
        // Load takes over this block and sets the pointer to null, even when it refuses the bank.
        // Each request therefore needs a new allocation and the test must not free it.
        load.mData = new (MAP_ANIMATION_DATA, 0, MEM_PERM) uint8_t[image->size()];
        std::memcpy(load.mData, image->data(), image->size());
        load.mSize = static_cast<uint32_t>(image->size());
        load.mScriptName = "late";
        testing::internal::CaptureStdout();
        EXPECT_FALSE(mBanks.Load(load));
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(load.mData, nullptr);
        kept(image == &big ? "async big" : "async junk");
    }
}

TEST_F(AnimBankTest, AsynchronousCompletionsFillTheirGroupWithoutIndexing) {
    const tBytes image = Bank({{"script_walk"}});
    // Builds a request around a copy of the bytes, so the same image can be used for several
    // completions although each one consumes its block.
    auto request = [&](const char* name, const tBytes& bytes) {
        tAnimBankLoadRequest load;
        load.mData = new (MAP_ANIMATION_DATA, 0, MEM_PERM) uint8_t[bytes.size()];
        std::memcpy(load.mData, bytes.data(), bytes.size());
        load.mSize = static_cast<uint32_t>(bytes.size());
        load.mScriptName = name;
        return load;
    };
    testing::internal::CaptureStdout();
    tAnimBankLoadRequest load = request("intro", image);
    EXPECT_TRUE(mBanks.Load(load));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("cAnimBankManager::Load Async script:(intro)\n"),
              std::string::npos);
    EXPECT_EQ(load.mData, nullptr);
    const cAnimBankSlot* slot = mBanks.GetSlot(BUFFER_GROUP, 0);
    EXPECT_STREQ(slot->GetName(), "intro");
    EXPECT_EQ(slot->GetArchive()->GetImage(), mBanks.GetLoadBuffer(BUFFER_GROUP, 0));
    EXPECT_NE(slot->FindEntry(0, "script_walk", nullptr), nullptr);
    // The animation is in the archive but not in the channel index, so it can be reached through
    // the slot and not through the lookups that go by index.
    EXPECT_FALSE(Found(mBanks, 0, "script_walk"));
    // The same script again has no slot: its data is freed. One too big for the buffer is refused.
    load = request("intro", image);
    EXPECT_FALSE(mBanks.Load(load));
    const tBytes big = BigBank();
    testing::internal::CaptureStdout();
    load = request("huge", big);
    EXPECT_FALSE(mBanks.Load(load));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(mBanks.FindBank(BUFFER_GROUP, "huge"), -1);
    // The refused bank would have taken slot 1, since "intro" holds slot 0. Its budget is back at
    // -1 and the slot can be chosen again.
    EXPECT_EQ(mBanks.GetBudget(BUFFER_GROUP, 1), -1);
    // Bytes that are no archive are refused too.
    load = request("junk", tBytes(100, 0x5A));
    EXPECT_FALSE(mBanks.Load(load));
    EXPECT_EQ(mBanks.GetBankCount(BUFFER_GROUP), 1);
    // A full group gives up slot 0; what the replaced bank had in the indexes goes with it.
    mBanks.UnloadGroup(BUFFER_GROUP);
    ASSERT_TRUE(LoadData("enemy.big", BUFFER_GROUP, Bank({{"lurch"}}), 1));
    ASSERT_TRUE(LoadData("other.big", BUFFER_GROUP, Bank({{"crawl"}}), 1));
    cAssertRecorder::Clear();
    load = request("outro", image);
    EXPECT_TRUE(mBanks.Load(load));
    // The assert shows that neither budget of 1 lay below the request's own, so slot 0 was given
    // up as the last resort and not as the cheapest.
    EXPECT_TRUE(cAssertRecorder::Saw("gDebugNPCBudget"));
    EXPECT_STREQ(mBanks.GetSlot(BUFFER_GROUP, 0)->GetName(), "outro");
    EXPECT_FALSE(Found(mBanks, 0, "lurch"));
    EXPECT_TRUE(Found(mBanks, 0, "crawl"));
    // Only "crawl" is left: "lurch" went with its bank, and the new bank's "script_walk" is not
    // added for an asynchronous load.
    EXPECT_EQ(mBanks.GetAnimationIndex(0).GetUsed(), 1);
}

}  // namespace

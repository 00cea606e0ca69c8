// The save and load wrapper over the save device in a folder of its own: the measured layout, the
// start-up probe, a slot saved and loaded back through the post-load states, the dialogs of an empty or
// damaged save, the refusal to overwrite a save that failed to read, and the transfers of another
// edition's save over a device that holds its container too.
#include "source/common/fe/screen/fesaveloadwrapper.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/online/protect.h"
#include "source/common/fe/fedialogkeys.h"
#include "source/common/fe/fesavedialog.h"
#include "source/common/fe/fesynchronizer.h"
#include "source/common/fe/fesystem.h"
#include "source/common/fe/gameoptions.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/guardedstream.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// Runs the save and load wrapper frame by frame against a save device in a temporary folder and
// checks what it reports. The wrapper reaches the game through a table of callbacks, which the
// tests fill with functions that mostly log into one global record of this type. A test typically
// picks a slot in the options, calls StartOperation, updates until the operation ends, then reads
// the record, the tracker, the options or the file. The device, game data and options are
// singletons that the fixture creates before a test and destroys after it.
struct tRecord {
    std::vector<uint32_t> mDialogs;
    std::vector<uint32_t> mScreenEvents;
    std::vector<std::string> mDone;
    std::vector<uint32_t> mOpenDialogs;
    int32_t mRespawns = 0;
    int32_t mButtonResets = 0;
    std::vector<int32_t> mCarryResets;
    int32_t mSceneReloads = 0;
    std::vector<int32_t> mSceneStates;
    bool mGameplayFlow = false;
};
// A replacement with tRecord() also empties the open dialog list and turns mGameplayFlow off, so a
// test that needs the flow running sets it after the replacement.
tRecord gRecord;

// Called by the wrapper through mSaveGame. Level and money come from the tracker but the clock is
// fixed, so a saved slot's header shows day 4 for the 3 days given. The slot is selected before
// the fill, so that the summary belongs to the slot whose data is written next.
bool SaveWithSummary(uint8_t* payload, int32_t size, int32_t slot) {
    tSaveStoryState state;
    state.mLevel = cGameData::Instance()->GetTracker()->mLevel;
    state.mMoney = cGameData::Instance()->GetTracker()->mMoney;
    state.mDays = 3;
    state.mHour = 9;
    GetSaveDialog().SelectEntry(slot);
    GetSaveDialog().FillSaveSummary(true, state);
    return cGameData::Instance()->WriteSlot(payload, size_t(size), slot);
}

// The statistics rows the tracker reports, under a user id of our own.
class cStatsRecorder : public cPlayerDataTrackerServices {
public:
    static constexpr uint64_t USER_ID = 0x1122334455667788ull;
    uint64_t GetActiveUserId() override { return USER_ID; }
    void CacheLeaderboardStat(const tLeaderboardStat& row) override { mRows.push_back(row); }
    std::vector<tLeaderboardStat> mRows;
};

// Leaves mHasContainer unset, and a wrapper built on this world refuses the transfers between
// editions. The lambdas read gRecord when called, so replacing the record or changing
// mGameplayFlow takes effect on a wrapper that already exists.
cFESaveLoadWrapper::tWorld RecordingWorld() {
    cFESaveLoadWrapper::tWorld world;
    world.mSaveGame = SaveWithSummary;
    world.mResetButtons = [] { ++gRecord.mButtonResets; };
    world.mRespawnPlayer = [] { ++gRecord.mRespawns; };
    // One list keeps the history of shown dialogs, the other those still open. A dialog stays open
    // until the wrapper closes it, as mIsDialogOpen reads the second list and no player answers
    // here.
    world.mShowDialog = [](cFESaveLoadWrapper*, uint32_t key, const char*) {
        gRecord.mDialogs.push_back(key);
        gRecord.mOpenDialogs.push_back(key);
    };
    world.mIsDialogOpen = [](uint32_t key) {
        for (uint32_t open : gRecord.mOpenDialogs)
            if (open == key) return true;
        return false;
    };
    world.mCloseDialog = [](cFESaveLoadWrapper*, uint32_t key) { std::erase(gRecord.mOpenDialogs, key); };
    world.mSendToActiveScreen = [](const tFEEventRecord& event) { gRecord.mScreenEvents.push_back(event.mNameHash); };
    world.mDone = [](const char* name) { gRecord.mDone.emplace_back(name); };
    world.mIsGameplayFlowRunning = [] { return gRecord.mGameplayFlow; };
    world.mResetCarrySlot = [](int32_t slot) { gRecord.mCarryResets.push_back(slot); };
    world.mReloadScene = [] { ++gRecord.mSceneReloads; };
    world.mSetSceneState = [](int32_t value) { gRecord.mSceneStates.push_back(value); };
    return world;
}

// The fixture device: it holds the other editions' containers as well as the full game's.
cFESaveLoadWrapper::tWorld FixtureWorld() {
    cFESaveLoadWrapper::tWorld world = RecordingWorld();
    // The argument is ignored, so a container counts as present even when no save file was
    // written; the missing file is then found later, by the read.
    world.mHasContainer = [](int32_t) { return true; };
    return world;
}

// GoogleTest builds a new fixture per test, so each test gets its own temporary folder, and the
// keys and the saves both lie beneath it. SetUp names the folders before the device is created,
// and TearDown goes the other way: the wrapper is deleted before the options, game data and device
// it works with.
class SaveLoadWrapperTest : public ::testing::Test {
protected:
    void SetUp() override {
        gRecord = tRecord();
        online::ResetUsers();
        online::SetProtectionKeyFolder(mTemp.File("keys").c_str());
        online::SetSignedInUser(nullptr);
        cSaveDevice::SetRootFolder((mTemp.Path() + "/").c_str());
        cSaveDevice::Create();
        cGameData::Create();
        cGameData::Instance()->GetTracker()->ResetAll();
        cGameOptions::Create();
        mWrapper = new cFESaveLoadWrapper(RecordingWorld());
        cFESystem::SwitchScreenSet(cFESystem::SCREEN_SET_IN_GAME);
    }
    void TearDown() override {
        // A recorder set by a test is a local of the test body and is gone by now, so the pointer
        // is cleared before anything below can report through it.
        cPlayerDataTracker::SetServices(nullptr);
        delete mWrapper;
        cGameOptions::Destroy();
        cGameData::Destroy();
        cSaveDevice::Destroy();
        cSaveDevice::SetRootFolder(nullptr);
        online::ResetUsers();
        cFESystem::SwitchScreenSet(cFESystem::SCREEN_SET_NONE);
    }
    // Frames until the operation is over (or a bound is reached).
    void Run(int32_t frames = 40) {
        // The bound of 40 frames stops an operation that does not end from hanging the test. The
        // extra Update gives a finished wrapper one idle frame, so a late dialog or event would
        // still reach the record.
        for (int32_t frame = 0; frame < frames && mWrapper->IsActive(); ++frame) mWrapper->Update();
        mWrapper->Update();
    }
    bool Shown(uint32_t key) const {
        for (uint32_t shown : gRecord.mDialogs)
            if (shown == key) return true;
        return false;
    }
    std::string SavePath() const { return mTemp.Path() + "/saves/gravemarch2.sav"; }
    // The saved file's payload: after the protected checksum and the version, before the checksum again.
    std::vector<uint8_t> SavedPayload() const {
        std::ifstream in(SavePath(), std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        const size_t payload = size_t(cSaveDevice::FRONT_END_PAYLOAD_SIZE);
        // A missing or short file gives an empty result. Without this check the unsigned
        // subtraction below could wrap to a huge offset.
        if (bytes.size() < payload + 4) return {};
        // The file is N + 4 + payload + N bytes long, so halving what is left without the version
        // and the payload gives N, and the payload starts at N + 4. With an N of 20 the leftover
        // is 40 and the start is 24.
        const size_t start = (bytes.size() - 4 - payload) / 2 + 4;
        return {bytes.begin() + std::ptrdiff_t(start), bytes.begin() + std::ptrdiff_t(start + payload)};
    }
    // Saves the tracker as this slot's game and leaves a clean record. The done list must be empty
    // on entry, because it is compared with exactly one event. A failed ASSERT returns from this
    // helper alone; the calling test runs on, with the failure already counted.
    void SaveSlot(int32_t slot, int32_t level) {
        cGameData::Instance()->GetTracker()->mLevel = level;
        cGameData::Instance()->GetTracker()->mMoney = 4500;
        cGameOptions::Instance()->mSlotHeaders.mCurrentIndex = slot;
        ASSERT_TRUE(mWrapper->StartOperation(cFESaveLoadWrapper::OP_SAVE_SLOT, false));
        Run();
        ASSERT_EQ(gRecord.mDone, std::vector<std::string>{"SaveDone"});
        gRecord = tRecord();
    }

    void UseFixtureDevice() {
        // The new wrapper starts with fresh counts and no transfer data, so a test calls this
        // before the steps it counts.
        delete mWrapper;
        mWrapper = new cFESaveLoadWrapper(FixtureWorld());
    }
    std::vector<uint8_t> FileBytes(const std::string& path) const {
        // A file that does not exist reads as no bytes, which lets a test prove that no save was
        // made.
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::string OtherEditionPath() const {
        return mTemp.Path() + "/saves/" + cSaveDevice::GetSaveKindString(cFESaveLoadWrapper::TITLE_PROLOGUE);
    }
    // The other edition's save: slot n holds a game at levels[n] (0 for an empty slot).
    void WriteOtherEditionSave(const int32_t (&levels)[3]) {
        cSaveDevice::CreateSaveFolder();
        cSaveDevice::AllocateBuffer(cSaveDevice::FRONT_END_PAYLOAD_SIZE);
        uint8_t* payload = cSaveDevice::GetPayload(0);
        cGameOptions stored;
        cPlayerDataTracker* tracker = cGameData::Instance()->GetTracker();
        for (int32_t slot = 0; slot < 3; ++slot) {
            // An empty slot still gets data, at level 1; what marks it empty is its header, with
            // level 0 and mFilled 0. For {7, 0, 3} the tracker saves levels 7, 1 and 3 while the
            // headers say 7, 0 and 3.
            tracker->mLevel = levels[slot] > 0 ? levels[slot] : 1;
            tracker->mMoney = 700 + slot;
            ASSERT_TRUE(cGameData::Instance()->WriteSlot(payload, size_t(cSaveDevice::FRONT_END_PAYLOAD_SIZE), slot));
            stored.mSlotHeaders.mEntries[slot].mFilled = levels[slot] > 0 ? 1 : 0;
            stored.mSlotHeaders.mEntries[slot].mLevel = levels[slot];
            stored.mSlotHeaders.mEntries[slot].mPrestigePoints = 123;
            stored.mSlotHeaders.mEntries[slot].mMoney = 700 + slot;
        }
        ASSERT_TRUE(mWrapper->WriteFrontArea(payload, cSaveDevice::FRONT_END_PAYLOAD_SIZE, stored));
        ASSERT_TRUE(cSaveDevice::BeginWrite(cSaveDevice::GetSaveKindString(cFESaveLoadWrapper::TITLE_PROLOGUE)));
        // BeginWrite starts the write, Update carries it on, and the status reads 0x60000 once it
        // is complete. The loop gives up after ten frames and the check below then fails.
        for (int32_t frame = 0; frame < 10 && cSaveDevice::GetStatus() != 0x60000; ++frame) cSaveDevice::Update();
        ASSERT_EQ(cSaveDevice::GetStatus(), 0x60000u);
        cSaveDevice::FreeBuffers();
        // The tracker still holds slot 2's values, which could otherwise go into the next save or
        // pass for loaded ones.
        tracker->ResetAll();
    }

    testsupport::cTempFolder mTemp;
    cFESaveLoadWrapper* mWrapper = nullptr;
};

TEST_F(SaveLoadWrapperTest, TheFirstOperationMeasuresTheLayoutAndTheBootProbesThePrologueFirst) {
    ASSERT_TRUE(mWrapper->StartOperation(cFESaveLoadWrapper::OP_BOOT, false));
    EXPECT_EQ(mWrapper->GetOptionsSize(), 56);
    EXPECT_EQ(mWrapper->GetHeaderTableSize(), 77);
    EXPECT_GT(mWrapper->GetProfileSize(), 0);
    // The options, headers and profile share the 3000 bytes ahead of the first slot, so their sum
    // must not pass that mark.
    EXPECT_LE(56 + 77 + mWrapper->GetProfileSize(), 3000);
    EXPECT_EQ(gRecord.mButtonResets, 1) << "the player's buttons are cleared as it starts";
    EXPECT_FALSE(mWrapper->StartOperation(cFESaveLoadWrapper::OP_SAVE_SLOT, false)) << "one at a time";
    EXPECT_EQ(gRecord.mButtonResets, 1) << "a refused operation changes nothing";
    Run();
    ASSERT_EQ(mWrapper->GetProbeCount(), 2);
    // The probes are kept in the order they were made, the prologue's 31901 first and then 31900.
    EXPECT_EQ(mWrapper->GetProbe(0), 31901);
    EXPECT_EQ(mWrapper->GetProbe(1), 31900);
    EXPECT_EQ(mWrapper->GetReadCount(), 0) << "no save of this edition to read";
    EXPECT_EQ(gRecord.mDone, std::vector<std::string>{"Bootup_Done"});
    EXPECT_EQ(gRecord.mScreenEvents, std::vector<uint32_t>{HashName("Bootup_Done")});
    EXPECT_EQ(mWrapper->GetOperation(), cFESaveLoadWrapper::OP_NONE);
    EXPECT_FALSE(cFESaveLoadWrapper::IsSaveFlagSet());
}

TEST_F(SaveLoadWrapperTest, ALoadOfAnEmptyContainerShowsNoFileAndLeavesNothingRunning) {
    const int32_t loads[] = {cFESaveLoadWrapper::OP_LOAD_CHARACTER, cFESaveLoadWrapper::OP_LOAD_GAME};
    for (int32_t op : loads) {
        gRecord = tRecord();
        cGameOptions::Instance()->mSlotHeaders.mCurrentIndex = 0;
        ASSERT_TRUE(mWrapper->StartOperation(op, false));
        Run();
        EXPECT_TRUE(Shown(fedialogkeys::HASH_DLG_SAVE_LOAD_NO_FILE)) << op;
        EXPECT_EQ(mWrapper->GetOperation(), cFESaveLoadWrapper::OP_NONE) << op;
        EXPECT_TRUE(gRecord.mDone.empty()) << op;
    }
    EXPECT_FALSE(mWrapper->StartOperation(cFESaveLoadWrapper::OP_MERGE_OTHER_EDITION, false))
        << "no other edition's save in this build";
    EXPECT_FALSE(mWrapper->StartOperation(13, false));
}

TEST_F(SaveLoadWrapperTest, ASavedSlotLoadsBackThroughThePostLoadStates) {
    SaveSlot(1, 12);
    std::ifstream saved(SavePath(), std::ios::binary);
    ASSERT_TRUE(saved.good());
    EXPECT_EQ(cGameOptions::Instance()->mSlotHeaders.mEntries[1].mLevel, 12);
    EXPECT_EQ(cGameOptions::Instance()->mSlotHeaders.mEntries[1].mDay, 4);

    // The game moves on; the options and headers in memory are forgotten.
    cGameData::Instance()->GetTracker()->mLevel = 2;
    // Level, header and music level are changed to values that differ from the saved 12, 12 and
    // 10, so the checks below can pass only if the file was really read.
    cGameOptions::Instance()->mSlotHeaders.mEntries[1].mLevel = 0;
    cGameOptions::Instance()->mMusicLevel = 4;
    cGameOptions::Instance()->mSlotHeaders.mCurrentIndex = 1;
    ASSERT_TRUE(mWrapper->StartOperation(cFESaveLoadWrapper::OP_LOAD_GAME, false));
    std::vector<int32_t> states;
    // Steps by hand instead of through Run, to log the post-load state after each frame. Repeats
    // are folded, so the list shows the path and not the frame count; the first 0 is the time
    // spent reading and the last 0 the end of the load.
    for (int32_t frame = 0; frame < 40 && mWrapper->IsActive(); ++frame) {
        mWrapper->Update();
        if (states.empty() || states.back() != mWrapper->GetPostLoadState())
            states.push_back(mWrapper->GetPostLoadState());
    }
    // States 1 to 3 pass within the frame the read finishes and its dialog closes.
    const std::vector<int32_t> expected = {0, 4, 5, 6, 0};
    EXPECT_EQ(states, expected);
    EXPECT_EQ(gRecord.mRespawns, 1);
    EXPECT_EQ(gRecord.mDone, std::vector<std::string>{"Full_Load_Done"});
    EXPECT_EQ(cGameData::Instance()->GetTracker()->mLevel, 12);
    EXPECT_EQ(cGameOptions::Instance()->mMusicLevel, 10) << "the saved options";
    EXPECT_EQ(mWrapper->GetOperation(), cFESaveLoadWrapper::OP_NONE);

    // A character load reports only once its dialog is down, and refreshes the tracker's derived value.
    gRecord = tRecord();
    // Zeroed so that 1200 has to come from the refresh after this read and not from the full load
    // above.
    cGameData::Instance()->GetTracker()->mDerivedValue = 0;
    ASSERT_TRUE(mWrapper->StartOperation(cFESaveLoadWrapper::OP_LOAD_CHARACTER, false));
    Run();
    EXPECT_EQ(gRecord.mDone, std::vector<std::string>{"Char_Load_Done"});
    EXPECT_EQ(cGameData::Instance()->GetTracker()->GetDerivedValue(), 1200);
}

TEST_F(SaveLoadWrapperTest, TheProfilesSecondPartFollowsTheProfileAndComesBackWithEachLoad) {
    cPlayerDataTracker* tracker = cGameData::Instance()->GetTracker();
    tracker->mProgressFlags[3] = 1;
    tracker->mStatistics.mGroup1[0] = 77;
    tracker->mPrestigePointsTotal = 9000;
    SaveSlot(0, 6);
    // The second part: the 24 progress flags, then the lifetime statistics, right after the profile.
    const int32_t second = 56 + 77 + mWrapper->GetProfileSize();
    EXPECT_EQ(mWrapper->GetSecondProfilePartSize(), cGameData::Instance()->GetStatisticsSize(cGameData::MODE_WRITE));
    EXPECT_LE(second + mWrapper->GetSecondProfilePartSize(), 3000);
    const std::vector<uint8_t> payload = SavedPayload();
    ASSERT_EQ(payload.size(), size_t(cSaveDevice::FRONT_END_PAYLOAD_SIZE));
    // Flag 3 lies three bytes into the part, as a flag takes one byte, and the first statistic
    // follows the 24 flags at offset 24. Its first byte holds the whole 77.
    EXPECT_EQ(payload[second + 3], 1);
    EXPECT_EQ(payload[second + 24], 77);

    // Both loads of a slot take the part back with it, and report the loaded score to the statistics.
    cStatsRecorder stats;
    cPlayerDataTracker::SetServices(&stats);
    const int32_t loads[] = {cFESaveLoadWrapper::OP_LOAD_CHARACTER, cFESaveLoadWrapper::OP_LOAD_GAME};
    for (int32_t op : loads) {
        stats.mRows.clear();
        // Overwrites what was saved before each load, so a value left in memory cannot pass for
        // one taken from the file.
        tracker->mPrestigePointsTotal = 1;
        tracker->mProgressFlags[3] = 0;
        tracker->mStatistics.mGroup1[0] = 5;
        cGameOptions::Instance()->mSlotHeaders.mCurrentIndex = 0;
        gRecord = tRecord();
        ASSERT_TRUE(mWrapper->StartOperation(op, false));
        Run();
        ASSERT_EQ(gRecord.mDone.size(), 1u) << op;
        EXPECT_EQ(tracker->mProgressFlags[3], 1) << op;
        EXPECT_EQ(tracker->mStatistics.mGroup1[0], 77) << op;
        ASSERT_EQ(stats.mRows.size(), 1u) << op;
        EXPECT_EQ(stats.mRows[0].mUserId, cStatsRecorder::USER_ID) << op;
        // The row holds the tracker's points as the read left them: a character load keeps its own.
        EXPECT_EQ(stats.mRows[0].mValue, op == cFESaveLoadWrapper::OP_LOAD_GAME ? 9000 : 1) << op;
    }
}

TEST_F(SaveLoadWrapperTest, ASecondSlotSaveKeepsTheFirstSlotsHeaderAndData) {
    SaveSlot(0, 8);
    cGameOptions::Instance()->ResetSlotHeaders();  // a fresh session: nothing read back yet
    // With the headers in memory blank, slot 0 survives because its header and data are still
    // taken from the file; a save built from memory alone would lose them.
    SaveSlot(2, 14);
    cGameOptions::Instance()->mSlotHeaders.mCurrentIndex = 0;
    ASSERT_TRUE(mWrapper->StartOperation(cFESaveLoadWrapper::OP_LOAD_GAME, false));
    Run();
    EXPECT_EQ(gRecord.mDone, std::vector<std::string>{"Full_Load_Done"});
    EXPECT_EQ(cGameData::Instance()->GetTracker()->mLevel, 8);
    EXPECT_EQ(cGameOptions::Instance()->mSlotHeaders.mEntries[0].mFilled, 1);
    EXPECT_EQ(cGameOptions::Instance()->mSlotHeaders.mEntries[2].mLevel, 14);
}

TEST_F(SaveLoadWrapperTest, ADamagedSaveIsRefusedAndTheOptionsStay) {
    SaveSlot(0, 5);
    // A damaged copy: a byte of the options record changed, so the checksum no longer holds.
    std::vector<uint8_t> bytes;
    {
        std::ifstream in(SavePath(), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(bytes.size(), size_t(cSaveDevice::FRONT_END_PAYLOAD_SIZE));
    // The container: the protected checksum (N bytes), the version, the payload, the checksum again.
    const size_t protectedSize = (bytes.size() - 4 - size_t(cSaveDevice::FRONT_END_PAYLOAD_SIZE)) / 2;
    // The first payload byte, after the N protected bytes and the 4 of the version. XOR with a
    // nonzero value is certain to change it, and the file keeps its length, so the checksum is
    // what fails.
    bytes[protectedSize + 4] ^= 0x5A;  // the music level
    {
        std::ofstream out(SavePath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    cGameOptions::Instance()->mMusicLevel = 3;
    cGameOptions::Instance()->mSlotHeaders.mCurrentIndex = 0;
    cStatsRecorder stats;
    cPlayerDataTracker::SetServices(&stats);

    struct tCase {
        int32_t mOperation;
        bool mValue;
        uint32_t mDialog;
        int32_t mWrites;
    };
    // Neither operation may write: the load has nothing valid to hand over, and the profile save
    // was started with false, so it refuses to replace a save it could not read.
    const tCase cases[] = {
        {cFESaveLoadWrapper::OP_LOAD_GAME, false, fedialogkeys::HASH_DLG_SAVE_LOAD_DEVICE_SAVE_FLOW, 0},
        {cFESaveLoadWrapper::OP_SAVE_PROFILE, false, fedialogkeys::HASH_DLG_SAVE_LOAD_OVERWRITE_LOAD_FAIL, 0},
    };
    for (const tCase& c : cases) {
        gRecord = tRecord();
        const int32_t writes = mWrapper->GetWriteCount();
        ASSERT_TRUE(mWrapper->StartOperation(c.mOperation, c.mValue));
        Run();
        EXPECT_TRUE(Shown(c.mDialog)) << c.mOperation;
        EXPECT_EQ(mWrapper->GetWriteCount() - writes, c.mWrites) << c.mOperation;
        EXPECT_TRUE(gRecord.mDone.empty()) << c.mOperation;
        EXPECT_EQ(cGameOptions::Instance()->mMusicLevel, 3) << c.mOperation;
        EXPECT_EQ(mWrapper->GetOperation(), cFESaveLoadWrapper::OP_NONE);
        EXPECT_TRUE(stats.mRows.empty()) << "nothing read, nothing reported";
    }
    // With the caller's value set the unreadable save is replaced.
    gRecord = tRecord();
    ASSERT_TRUE(mWrapper->StartOperation(cFESaveLoadWrapper::OP_SAVE_PROFILE, true));
    Run();
    EXPECT_EQ(gRecord.mDone, std::vector<std::string>{"SaveDone"});
}

TEST_F(SaveLoadWrapperTest, AnOptionsRecordOutOfRangeFailsTheReadAndTheBootFallsBackToDefaults) {
    mWrapper->StartOperation(cFESaveLoadWrapper::OP_BOOT, false);
    Run();
    // A whole save whose options record holds music level 11, written with a good checksum.
    cSaveDevice::AllocateBuffer(cSaveDevice::FRONT_END_PAYLOAD_SIZE);
    uint8_t* payload = cSaveDevice::GetPayload(0);
    cGameOptions stored;
    ASSERT_TRUE(mWrapper->WriteFrontArea(payload, cSaveDevice::FRONT_END_PAYLOAD_SIZE, stored));
    // Changed after WriteFrontArea but before BeginWrite, so the checksum covers the 11 and is
    // good. The default 10 is accepted and 11 is not, so the refusal comes from the range check.
    payload[0] = 11;
    ASSERT_TRUE(cSaveDevice::BeginWrite("gravemarch2.sav"));
    for (int32_t frame = 0; frame < 10 && cSaveDevice::GetStatus() != 0x60000; ++frame) cSaveDevice::Update();
    ASSERT_EQ(cSaveDevice::GetStatus(), 0x60000u);

    cGameOptions before;
    before.mMusicLevel = 6;
    EXPECT_FALSE(mWrapper->ReadFrontArea(payload, cSaveDevice::FRONT_END_PAYLOAD_SIZE, before, true));
    EXPECT_EQ(before.mMusicLevel, 6);

    gRecord = tRecord();
    cGameOptions::Instance()->mMusicLevel = 2;
    ASSERT_TRUE(mWrapper->StartOperation(cFESaveLoadWrapper::OP_BOOT, false));
    Run();
    // The boot at the top found no save to read, so this one read belongs to the second boot.
    EXPECT_EQ(mWrapper->GetReadCount(), 1);
    EXPECT_TRUE(Shown(fedialogkeys::HASH_DLG_SAVE_LOAD_BOOTUP_LOAD_FAILED));
    EXPECT_EQ(cGameOptions::Instance()->mMusicLevel, 10) << "the boot's failure resets the options";
}

TEST_F(SaveLoadWrapperTest, EachLoadRunsItsGameStepsAndMarksTheGameModeRecord) {
    SaveSlot(0, 6);
    struct tCase {
        int32_t mOperation;
        bool mGameplayFlow;
        int32_t mCarryResets;
        int32_t mSceneReloads;
        std::vector<int32_t> mSceneStates;
        uint8_t mLoadedAfter;
    };
    // Two things decide the steps. A running gameplay flow brings the seven carry slot resets, 0
    // to 6, for both kinds of load, and the scene reload for the full load alone. The scene state
    // 17 follows a character load whether or not the flow runs.
    const tCase cases[] = {
        {cFESaveLoadWrapper::OP_LOAD_GAME, true, 7, 1, {}, 0},
        {cFESaveLoadWrapper::OP_LOAD_CHARACTER, true, 7, 0, {17}, 1},
        {cFESaveLoadWrapper::OP_LOAD_GAME, false, 0, 0, {}, 0},
        {cFESaveLoadWrapper::OP_LOAD_CHARACTER, false, 0, 0, {17}, 1},
    };
    cGameMode* mode = cGameData::Instance()->GetGameModeManager()->GetCurrentGameMode();
    for (const tCase& c : cases) {
        gRecord = tRecord();
        gRecord.mGameplayFlow = c.mGameplayFlow;
        // Cleared by hand, so a mark left from the case before cannot satisfy the check. The mode
        // pointer is fetched once and has to stay valid across the loads.
        mode->mLoadedFromSave = 0;
        cGameOptions::Instance()->mSlotHeaders.mCurrentIndex = 0;
        ASSERT_TRUE(mWrapper->StartOperation(c.mOperation, false));
        Run();
        ASSERT_EQ(gRecord.mDone.size(), 1u) << c.mOperation;
        ASSERT_EQ(int32_t(gRecord.mCarryResets.size()), c.mCarryResets) << c.mOperation;
        for (int32_t slot = 0; slot < c.mCarryResets; ++slot) EXPECT_EQ(gRecord.mCarryResets[size_t(slot)], slot);
        EXPECT_EQ(gRecord.mSceneReloads, c.mSceneReloads) << c.mOperation;
        EXPECT_EQ(gRecord.mSceneStates, c.mSceneStates) << c.mOperation;
        EXPECT_EQ(gRecord.mRespawns, c.mOperation == cFESaveLoadWrapper::OP_LOAD_GAME ? 1 : 0) << c.mOperation;
        // A full load clears the mark once the loaded game runs; a character load leaves it set.
        EXPECT_EQ(mode->mLoadedFromSave, c.mLoadedAfter) << c.mOperation;
    }
}

TEST_F(SaveLoadWrapperTest, ACarriedOverHeaderIsClampedMarkedUsedAndGivenTheStartingMoney) {
    struct tCase {
        int32_t mLevel, mPoints;
        int32_t mLevelAfter, mPointsAfter;
        uint8_t mFilled;
        int32_t mTitle;
    };
    // From level 5 up the header becomes level 5 with 80000 points, so 7 and 5 end alike while 4
    // keeps its 123. Level 0 stays unused, with no title and mFilled 0, yet its money is set to
    // 2000 like the rest.
    const tCase cases[] = {
        {7, 123, 5, 80000, 1, 31907}, {5, 123, 5, 80000, 1, 31907}, {4, 123, 4, 123, 1, 31907},
        {1, 0, 1, 0, 1, 31907},       {0, 55, 0, 55, 0, 0},
    };
    for (const tCase& c : cases) {
        tSaveSlotSummaryEntry header;
        header.mLevel = c.mLevel;
        header.mPrestigePoints = c.mPoints;
        header.mMoney = 99;
        cFESaveLoadWrapper::AdjustCarriedHeader(header);
        EXPECT_EQ(header.mLevel, c.mLevelAfter) << c.mLevel;
        EXPECT_EQ(header.mPrestigePoints, c.mPointsAfter) << c.mLevel;
        EXPECT_EQ(header.mMoney, 2000) << c.mLevel;
        EXPECT_EQ(header.mFilled, c.mFilled) << c.mLevel;
        EXPECT_EQ(header.mTitle, c.mTitle) << c.mLevel;
    }
}

TEST_F(SaveLoadWrapperTest, TheTransfersAreRefusedWithoutTheOtherEditionsContainerOrItsData) {
    const int32_t transfers[] = {cFESaveLoadWrapper::OP_CONVERT_OTHER_EDITION,
                                 cFESaveLoadWrapper::OP_READ_OTHER_EDITION, cFESaveLoadWrapper::OP_MERGE_OTHER_EDITION};
    for (int32_t op : transfers) EXPECT_FALSE(mWrapper->StartOperation(op, false)) << "the game's one edition";
    UseFixtureDevice();
    // The container exists now, but a merge works on data kept by an earlier read, and none has
    // run.
    EXPECT_FALSE(mWrapper->StartOperation(cFESaveLoadWrapper::OP_MERGE_OTHER_EDITION, false)) << "nothing read";
    // No other edition's save: no file to read, nothing running, nothing kept.
    for (int32_t op : {cFESaveLoadWrapper::OP_CONVERT_OTHER_EDITION, cFESaveLoadWrapper::OP_READ_OTHER_EDITION}) {
        gRecord = tRecord();
        ASSERT_TRUE(mWrapper->StartOperation(op, false));
        Run();
        EXPECT_TRUE(Shown(fedialogkeys::HASH_DLG_SAVE_LOAD_IN_PROGRESS)) << op;
        EXPECT_TRUE(Shown(fedialogkeys::HASH_DLG_SAVE_LOAD_NO_FILE)) << op;
        EXPECT_EQ(mWrapper->GetOperation(), cFESaveLoadWrapper::OP_NONE) << op;
        EXPECT_TRUE(gRecord.mDone.empty()) << op;
        EXPECT_FALSE(mWrapper->HasTransferData()) << op;
    }
    // A damaged copy of the other edition's save fails the transfer with its own dialog.
    WriteOtherEditionSave({3, 0, 0});
    std::vector<uint8_t> bytes = FileBytes(OtherEditionPath());
    // Half the file length is N + 2 plus half the payload, which falls inside the payload and so
    // breaks the checksum.
    bytes[bytes.size() / 2] ^= 0x5A;
    {
        std::ofstream out(OtherEditionPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    for (int32_t op : {cFESaveLoadWrapper::OP_CONVERT_OTHER_EDITION, cFESaveLoadWrapper::OP_READ_OTHER_EDITION}) {
        gRecord = tRecord();
        const int32_t writes = mWrapper->GetWriteCount();
        ASSERT_TRUE(mWrapper->StartOperation(op, false));
        Run();
        EXPECT_TRUE(Shown(fedialogkeys::HASH_DLG_TRANSFER_FAILED)) << op;
        EXPECT_EQ(mWrapper->GetWriteCount(), writes) << op;
        EXPECT_TRUE(gRecord.mDone.empty()) << op;
        EXPECT_FALSE(mWrapper->HasTransferData()) << op;
    }
    EXPECT_FALSE(FileBytes(SavePath()).size() > 0) << "this edition's save is never made from a damaged one";
}

TEST_F(SaveLoadWrapperTest, TheOtherEditionsSlotsAreReadThenMergedIntoThisEditionsSave) {
    UseFixtureDevice();
    WriteOtherEditionSave({7, 0, 3});
    const std::vector<uint8_t> otherBefore = FileBytes(OtherEditionPath());
    SaveSlot(0, 9);  // this edition's own game in slot 0
    gRecord = tRecord();
    ASSERT_TRUE(mWrapper->StartOperation(cFESaveLoadWrapper::OP_READ_OTHER_EDITION, false));
    Run();
    EXPECT_EQ(gRecord.mDone, std::vector<std::string>{"PrologueLoaded"});
    EXPECT_EQ(gRecord.mScreenEvents, std::vector<uint32_t>{HashName("PrologueLoaded")});
    ASSERT_EQ(mWrapper->GetProbeCount(), 1);
    EXPECT_EQ(mWrapper->GetProbe(0), 31901);
    // WriteOtherEditionSave drives the device directly, so it is not in the wrapper's count.
    EXPECT_EQ(mWrapper->GetWriteCount(), 1) << "only this edition's own save so far";
    EXPECT_TRUE(mWrapper->HasTransferData());
    EXPECT_EQ(cGameOptions::Instance()->mTransferHeaders[0].mLevel, 7);
    EXPECT_EQ(cGameOptions::Instance()->mTransferHeaders[2].mLevel, 3);
    EXPECT_EQ(cGameOptions::Instance()->mSlotHeaders.mEntries[0].mLevel, 9) << "this edition's headers stay";

    // The other edition's slot 0 goes into this edition's slot 1.
    gRecord = tRecord();
    // mCurrentIndex names the slot to write and mTransferSlot the one to take. The merge depends
    // on the read above having run, since it uses the buffer that read kept.
    cGameOptions::Instance()->mSlotHeaders.mCurrentIndex = 1;
    cGameOptions::Instance()->mTransferSlot = 0;
    ASSERT_TRUE(mWrapper->StartOperation(cFESaveLoadWrapper::OP_MERGE_OTHER_EDITION, false));
    Run();
    EXPECT_EQ(gRecord.mDone, std::vector<std::string>{"SaveDone"});
    EXPECT_TRUE(Shown(fedialogkeys::HASH_DLG_SAVE_LOAD_SAVE_DONE));
    EXPECT_FALSE(mWrapper->HasTransferData()) << "the merge is the buffer's last use";
    const tSaveSlotSummaryEntry& merged = cGameOptions::Instance()->mSlotHeaders.mEntries[1];
    EXPECT_EQ(merged.mLevel, 5);
    EXPECT_EQ(merged.mPrestigePoints, 80000);
    EXPECT_EQ(merged.mMoney, 2000);
    EXPECT_EQ(merged.mFilled, 1);
    EXPECT_EQ(FileBytes(OtherEditionPath()), otherBefore) << "the other edition's save is left as it was";

    // Both slots load back from this edition's save: its own game and the carried one.
    cPlayerDataTracker* tracker = cGameData::Instance()->GetTracker();
    tracker->ResetAll();
    for (int32_t flag = 1; flag <= 4; ++flag) EXPECT_EQ(tracker->GetProgressFlag(flag), 0);
    // Slot 1 has to be loaded last: the checks after the loop look for the carried game's 2000,
    // where slot 0 would have left the 4500 that SaveSlot gave it.
    const int32_t levels[] = {9, 5};
    for (int32_t slot = 0; slot < 2; ++slot) {
        gRecord = tRecord();
        cGameOptions::Instance()->mSlotHeaders.mCurrentIndex = slot;
        ASSERT_TRUE(mWrapper->StartOperation(cFESaveLoadWrapper::OP_LOAD_GAME, false));
        Run();
        EXPECT_EQ(gRecord.mDone, std::vector<std::string>{"Full_Load_Done"}) << slot;
        EXPECT_EQ(tracker->mLevel, levels[slot]) << slot;
    }
    EXPECT_EQ(tracker->mMoney, 2000);
    for (int32_t flag = 1; flag <= 4; ++flag) EXPECT_EQ(tracker->GetProgressFlag(flag), 1) << flag;
}

TEST_F(SaveLoadWrapperTest, ConvertingTheOtherEditionsSaveClearsEachSlotPastItsFirstPartWithinThePayload) {
    UseFixtureDevice();
    WriteOtherEditionSave({7, 2, 0});
    ASSERT_TRUE(mWrapper->StartOperation(cFESaveLoadWrapper::OP_CONVERT_OTHER_EDITION, false));
    Run();
    EXPECT_EQ(gRecord.mDone, std::vector<std::string>{"SaveDone"});
    const std::vector<uint8_t> payload = SavedPayload();
    ASSERT_EQ(payload.size(), size_t(cSaveDevice::FRONT_END_PAYLOAD_SIZE)) << "written as this edition's save";
    // The leading part of a slot that the conversion keeps; the bytes from here to the end of the
    // slot must be zero.
    const int32_t first = mWrapper->GetSlotFirstPartSize();
    for (int32_t slot = 0; slot < 3; ++slot) {
        // Slots are 100000 bytes each after the 3000 of the front area, so slot 2 runs from 203000
        // to 302999.
        const size_t start = size_t(3000 + 100000 * slot);
        size_t nonZero = 0;
        for (size_t at = start + size_t(first); at < start + 100000; ++at) nonZero += payload[at] != 0 ? 1 : 0;
        EXPECT_EQ(nonZero, 0u) << slot;
    }
    const tSaveSlotSummaryEntry* headers = cGameOptions::Instance()->mSlotHeaders.mEntries;
    EXPECT_EQ(headers[0].mLevel, 5);
    EXPECT_EQ(headers[0].mPrestigePoints, 80000);
    EXPECT_EQ(headers[1].mLevel, 2);
    EXPECT_EQ(headers[2].mFilled, 0);
    for (int32_t flag = 1; flag <= 4; ++flag)
        EXPECT_EQ(cGameData::Instance()->GetTracker()->GetProgressFlag(flag), 1) << flag;

    // The conversion itself stays inside the size it is given.
    struct tCase {
        int32_t mSize;
        bool mConverted;
    };
    const tCase cases[] = {{cSaveDevice::FRONT_END_PAYLOAD_SIZE - 1, false},
                           {cSaveDevice::FRONT_END_PAYLOAD_SIZE, true}};
    constexpr size_t GUARD = 64;
    for (const tCase& c : cases) {
        // The 0xCD filler behind the payload works as a tripwire: a write past the end changes a
        // byte that the last loop checks.
        std::vector<uint8_t> buffer(size_t(cSaveDevice::FRONT_END_PAYLOAD_SIZE) + GUARD, 0xCD);
        std::copy(payload.begin(), payload.end(), buffer.begin());
        // In the short case the payload's last byte is filler too, so a write just past the given
        // size would show in the comparison with the copy.
        if (c.mSize < cSaveDevice::FRONT_END_PAYLOAD_SIZE) std::fill(buffer.begin() + c.mSize, buffer.end(), 0xCD);
        const std::vector<uint8_t> before = buffer;
        EXPECT_EQ(mWrapper->ConvertOtherEdition(buffer.data(), c.mSize), c.mConverted) << c.mSize;
        if (!c.mConverted) {
            EXPECT_EQ(buffer, before) << "a short payload is left alone";
        }
        for (size_t at = size_t(cSaveDevice::FRONT_END_PAYLOAD_SIZE); at < buffer.size(); ++at)
            ASSERT_EQ(buffer[at], 0xCD) << c.mSize;
    }
    // A damaged front area converts nothing.
    std::vector<uint8_t> damaged = payload;
    damaged[0] = 11;  // music level out of range
    EXPECT_FALSE(mWrapper->ConvertOtherEdition(damaged.data(), int32_t(damaged.size())));
}

// The synchroniser tells the online side this machine is busy while an operation runs.
TEST_F(SaveLoadWrapperTest, TheSynchroniserReadsTheWrapperBusyWhileAnOperationRuns) {
    cFESaveLoadWrapper* before = cFESaveLoadWrapper::Get();
    // The services look the wrapper up through the shared instance, so the test's own has to be
    // installed first. The earlier one is put back at the end, because TearDown deletes mWrapper
    // and the shared pointer would outlive it.
    cFESaveLoadWrapper::SetInstance(mWrapper);
    cFESyncServices services;
    EXPECT_FALSE(services.ReadBusyInputs().mSaveLoadWorking);
    ASSERT_TRUE(mWrapper->StartOperation(cFESaveLoadWrapper::OP_SAVE_PROFILE, false));
    // Busy from the start call on, before the first Update.
    EXPECT_TRUE(services.ReadBusyInputs().mSaveLoadWorking);
    Run();
    EXPECT_FALSE(services.ReadBusyInputs().mSaveLoadWorking);
    EXPECT_FALSE(services.ReadBusyInputs().mFileSystemBusy) << "no data file is being read";
    cFESaveLoadWrapper::SetInstance(before);
}

}  // namespace

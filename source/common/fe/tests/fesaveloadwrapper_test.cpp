// The save and load wrapper over the save device in a folder of its own: the measured layout, the
// start-up probe, a slot saved and loaded back through the post-load states, the dialogs of an empty or
// damaged save, and the refusal to overwrite a save that failed to read.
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
#include "source/common/fe/fesystem.h"
#include "source/common/fe/fesynchronizer.h"
#include "source/common/fe/gameoptions.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/guardedstream.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

struct tRecord {
    std::vector<uint32_t> mDialogs;
    std::vector<uint32_t> mScreenEvents;
    std::vector<std::string> mDone;
    std::vector<uint32_t> mOpenDialogs;
    int32_t mRespawns = 0;
    int32_t mButtonResets = 0;
};
tRecord gRecord;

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

cFESaveLoadWrapper::tWorld RecordingWorld() {
    cFESaveLoadWrapper::tWorld world;
    world.mSaveGame = SaveWithSummary;
    world.mResetButtons = [] { ++gRecord.mButtonResets; };
    world.mRespawnPlayer = [] { ++gRecord.mRespawns; };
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
    return world;
}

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
        if (bytes.size() < payload + 4) return {};
        const size_t start = (bytes.size() - 4 - payload) / 2 + 4;
        return {bytes.begin() + std::ptrdiff_t(start), bytes.begin() + std::ptrdiff_t(start + payload)};
    }
    void SaveSlot(int32_t slot, int32_t level) {
        cGameData::Instance()->GetTracker()->mLevel = level;
        cGameData::Instance()->GetTracker()->mMoney = 4500;
        cGameOptions::Instance()->mSlotHeaders.mCurrentIndex = slot;
        ASSERT_TRUE(mWrapper->StartOperation(cFESaveLoadWrapper::OP_SAVE_SLOT, false));
        Run();
        ASSERT_EQ(gRecord.mDone, std::vector<std::string>{"SaveDone"});
        gRecord = tRecord();
    }

    testsupport::cTempFolder mTemp;
    cFESaveLoadWrapper* mWrapper = nullptr;
};

TEST_F(SaveLoadWrapperTest, TheFirstOperationMeasuresTheLayoutAndTheBootProbesThePrologueFirst) {
    ASSERT_TRUE(mWrapper->StartOperation(cFESaveLoadWrapper::OP_BOOT, false));
    EXPECT_EQ(mWrapper->GetOptionsSize(), 56);
    EXPECT_EQ(mWrapper->GetHeaderTableSize(), 77);
    EXPECT_GT(mWrapper->GetProfileSize(), 0);
    EXPECT_LE(56 + 77 + mWrapper->GetProfileSize(), 3000);
    EXPECT_EQ(gRecord.mButtonResets, 1) << "the player's buttons are cleared as it starts";
    EXPECT_FALSE(mWrapper->StartOperation(cFESaveLoadWrapper::OP_SAVE_SLOT, false)) << "one at a time";
    EXPECT_EQ(gRecord.mButtonResets, 1) << "a refused operation changes nothing";
    Run();
    ASSERT_EQ(mWrapper->GetProbeCount(), 2);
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
    cGameOptions::Instance()->mSlotHeaders.mEntries[1].mLevel = 0;
    cGameOptions::Instance()->mMusicLevel = 4;
    cGameOptions::Instance()->mSlotHeaders.mCurrentIndex = 1;
    ASSERT_TRUE(mWrapper->StartOperation(cFESaveLoadWrapper::OP_LOAD_GAME, false));
    std::vector<int32_t> states;
    for (int32_t frame = 0; frame < 40 && mWrapper->IsActive(); ++frame) {
        mWrapper->Update();
        if (states.empty() || states.back() != mWrapper->GetPostLoadState()) states.push_back(mWrapper->GetPostLoadState());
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
    EXPECT_EQ(payload[second + 3], 1);
    EXPECT_EQ(payload[second + 24], 77);

    // Both loads of a slot take the part back with it, and report the loaded score to the statistics.
    cStatsRecorder stats;
    cPlayerDataTracker::SetServices(&stats);
    const int32_t loads[] = {cFESaveLoadWrapper::OP_LOAD_CHARACTER, cFESaveLoadWrapper::OP_LOAD_GAME};
    for (int32_t op : loads) {
        stats.mRows.clear();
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
    EXPECT_EQ(mWrapper->GetReadCount(), 1);
    EXPECT_TRUE(Shown(fedialogkeys::HASH_DLG_SAVE_LOAD_BOOTUP_LOAD_FAILED));
    EXPECT_EQ(cGameOptions::Instance()->mMusicLevel, 10) << "the boot's failure resets the options";
}

// The synchroniser tells the online side this machine is busy while an operation runs.
TEST_F(SaveLoadWrapperTest, TheSynchroniserReadsTheWrapperBusyWhileAnOperationRuns) {
    cFESaveLoadWrapper* before = cFESaveLoadWrapper::Get();
    cFESaveLoadWrapper::SetInstance(mWrapper);
    cFESyncServices services;
    EXPECT_FALSE(services.ReadBusyInputs().mSaveLoadWorking);
    ASSERT_TRUE(mWrapper->StartOperation(cFESaveLoadWrapper::OP_SAVE_PROFILE, false));
    EXPECT_TRUE(services.ReadBusyInputs().mSaveLoadWorking);
    Run();
    EXPECT_FALSE(services.ReadBusyInputs().mSaveLoadWorking);
    EXPECT_FALSE(services.ReadBusyInputs().mFileSystemBusy) << "no data file is being read";
    cFESaveLoadWrapper::SetInstance(before);
}

}  // namespace

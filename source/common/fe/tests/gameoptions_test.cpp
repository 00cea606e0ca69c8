// The options record: channel volumes, its stored forms and their checked reads, the header reset, the
// start-up overrides, the platform profile's settings and what Apply tells the game.
#include "source/common/fe/gameoptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "source/common/core/config.h"
#include "source/common/core/rumble.h"
#include "source/common/fe/fesavedialog.h"
#include "source/common/fe/frontendoptions.h"
#include "source/common/storage/guardedstream.h"

namespace {

// Tests the options record against a fake platform whose callbacks work on the variables below:
// volume calls are appended to a list, while the pad count and profile settings come from what a
// test put there. The fixture copies gConfig and gFrontEndOptions before each test and puts them
// back after it, since the tests and Apply change them. The storage tests write a record into a
// byte buffer, then look at single offsets or read the bytes into a second record. The damage
// tests rely on writing being unchecked, so that a bad value reaches the bytes and only the read
// refuses it.
std::vector<std::pair<std::string, float>> gVolumes;
int32_t gPads = 0;
// Pairs of setting id and stored value; an id that is not listed makes the read callback return
// false and leave its output untouched.
std::vector<std::pair<uint32_t, int32_t>> gProfile;

class GameOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        mSavedConfig = gConfig;
        gVolumes.clear();
        gProfile.clear();
        gPads = 0;
        cGameOptions::tPlatform platform;
        platform.mPadCount = [] { return gPads; };
        platform.mSetChannelVolume = [](const char* channel, float decibels) { gVolumes.emplace_back(channel, decibels); };
        platform.mReadProfileSetting = [](uint32_t id, int32_t& value) {
            for (const auto& [setting, stored] : gProfile)
                if (setting == id) {
                    value = stored;
                    return true;
                }
            return false;
        };
        cGameOptions::SetPlatform(platform);
        mSavedFrontEndOptions = gFrontEndOptions;
    }
    void TearDown() override {
        cGameOptions::SetPlatform({});
        gConfig = mSavedConfig;
        gFrontEndOptions = mSavedFrontEndOptions;
        // Apply moves this global switch with the vibration option, so each test ends by setting
        // it to off.
        SetRumbleOff(true);
    }
    std::vector<uint8_t> Stored(cGameOptions& options) {
        // The buffer is eight bytes longer than the record and filled with 0xEE, while the stream
        // is told only of STORED_SIZE; a changed byte 56 would betray a write past the end.
        std::vector<uint8_t> bytes(cGameOptions::STORED_SIZE + 8, 0xEE);
        cGuardedStream stream = cGuardedStream::Writing(bytes.data(), cGameOptions::STORED_SIZE);
        EXPECT_TRUE(options.Serialize(stream));
        EXPECT_EQ(stream.GetPosition(), size_t(cGameOptions::STORED_SIZE) - 0) << "the record fills its 56 bytes";
        return bytes;
    }
    tConfig mSavedConfig;
    tFrontEndOptions mSavedFrontEndOptions;
};

// Puts a little-endian value together from its highest byte down: the bytes 44 33 22 11 give 0x11,
// 0x1122, 0x112233 and then 0x11223344. A width of 1 returns the byte itself.
uint32_t Word(const std::vector<uint8_t>& bytes, size_t at, int32_t width) {
    uint32_t value = 0;
    for (int32_t i = width - 1; i >= 0; --i) value = (value << 8) | bytes[at + size_t(i)];
    return value;
}

// Copies the float's bit pattern, so that a stored float can be compared exactly in the same table
// as the integers; 1.5f gives 0x3FC00000.
uint32_t Bits(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

TEST_F(GameOptionsTest, ChannelLevelsBecomeDecibelsOnTheirChannels) {
    // Each level below 10 costs two decibels, so level 5 gives (5 - 10) * 2 = -10. Level 0 leaves
    // that line: it would give -20, but is expected at -100.
    const struct {
        int32_t mLevel;
        float mDecibels;
    } cases[] = {{10, 0.0f}, {9, -2.0f}, {5, -10.0f}, {1, -18.0f}, {0, -100.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(cGameOptions::LevelToDecibels(c.mLevel), c.mDecibels) << c.mLevel;

    cGameOptions options;
    options.mMusicLevel = 9;
    options.mSoundLevel = 5;
    options.Apply(false);
    // The music level reaches one channel and the sound level three. The vectors are compared in
    // order, so the sequence of the calls counts too.
    const std::vector<std::pair<std::string, float>> expected = {
        {"Music", -2.0f}, {"Cinematics", -10.0f}, {"Effects", -10.0f}, {"Dialog", -10.0f}};
    EXPECT_EQ(gVolumes, expected);
}

TEST_F(GameOptionsTest, TheStoredRecordHoldsEachFieldAtItsOffset) {
    cGameOptions options;
    options.mMusicLevel = 3;
    options.mSoundLevel = 4;
    options.mSubtitles = 0;
    options.mTutorials = 2;
    options.mCameraSensitivity = 0.25f;
    options.mVibration = 0;
    // The six one-byte fields from here to mRangedSnap lie side by side at offsets 15 to 20; the
    // different values 5 to 10 would show any two of them swapped.
    options.mFollowCam = 5;
    options.mCameraYNormal = 6;
    options.mCameraXNormal = 7;
    options.mAimYNormal = 8;
    options.mAimXNormal = 9;
    options.mRangedSnap = 10;
    options.mSpare0 = 0x11223344;
    options.mPrivacy = 2;
    options.mBrightness = 1.5f;
    options.mScreenWidth = 1920;
    options.mScreenHeight = 1080;
    options.mRefreshRate = 144;
    options.mFullscreen = 0;
    options.mVSync = 1;
    options.mSpare1 = 0x55667788;
    options.mPadOnly = 1;
    options.mMouseSensitivity = 150.0f;
    const std::vector<uint8_t> bytes = Stored(options);
    // Offset, width and value of each field. The record is packed without padding: the float at 10
    // directly follows the single bytes at 8 and 9, and the last field ends at 52 + 4 = 56.
    const struct {
        size_t mOffset;
        int32_t mWidth;
        uint32_t mValue;
    } fields[] = {{0, 4, 3},           {4, 4, 4},          {8, 1, 0},          {9, 1, 2},
                  {10, 4, Bits(0.25f)}, {14, 1, 0},         {15, 1, 5},         {16, 1, 6},
                  {17, 1, 7},          {18, 1, 8},         {19, 1, 9},         {20, 1, 10},
                  {21, 4, 0x11223344}, {25, 4, 2},         {29, 4, Bits(1.5f)}, {33, 4, 1920},
                  {37, 4, 1080},       {41, 4, 144},       {45, 1, 0},         {46, 1, 1},
                  {47, 4, 0x55667788}, {51, 1, 1},         {52, 4, Bits(150.0f)}};
    for (const auto& f : fields) EXPECT_EQ(Word(bytes, f.mOffset, f.mWidth), f.mValue) << "offset " << f.mOffset;
    EXPECT_EQ(bytes[56], 0xEE) << "nothing past the record";

    // A counting stream is given no buffer and only measures: three headers of 24 bytes, one byte
    // and a four-byte value make 77.
    cGuardedStream counting = cGuardedStream::Counting();
    ASSERT_TRUE(options.SerializeSlotTable(counting, false));
    EXPECT_EQ(counting.GetPosition(), size_t(77));
    EXPECT_EQ(cGameOptions::SLOT_TABLE_SIZE, 3 * 24 + 1 + 4);
}

TEST_F(GameOptionsTest, AReadOutOfRangeFailsWholeAndKeepsTheOptions) {
    struct tCase {
        const char* mName;
        void (*mDamage)(cGameOptions&);
        bool mRead;
    };
    // The refresh rate is tried on both sides of its upper limit: 1000 is taken and 1001 refused.
    // Not-a-number has its own row because every ordered comparison with it is false, so a check
    // of the form "below minimum or above maximum" would let it through.
    const tCase cases[] = {
        {"a whole record", [](cGameOptions&) {}, true},
        {"music level 11", [](cGameOptions& o) { o.mMusicLevel = 11; }, false},
        {"sound level -1", [](cGameOptions& o) { o.mSoundLevel = -1; }, false},
        {"refresh 0", [](cGameOptions& o) { o.mRefreshRate = 0; }, false},
        {"refresh 1001", [](cGameOptions& o) { o.mRefreshRate = 1001; }, false},
        {"refresh 1000", [](cGameOptions& o) { o.mRefreshRate = 1000; }, true},
        {"sensitivity not a number",
         [](cGameOptions& o) { o.mCameraSensitivity = std::numeric_limits<float>::quiet_NaN(); }, false},
        {"sensitivity 1.5", [](cGameOptions& o) { o.mCameraSensitivity = 1.5f; }, false},
        {"brightness infinite", [](cGameOptions& o) { o.mBrightness = std::numeric_limits<float>::infinity(); }, false},
        {"mouse sensitivity 500", [](cGameOptions& o) { o.mMouseSensitivity = 500.0f; }, false},
        {"mouse sensitivity 20", [](cGameOptions& o) { o.mMouseSensitivity = 20.0f; }, true},
        {"width 0", [](cGameOptions& o) { o.mScreenWidth = 0; }, false},
    };
    for (const tCase& c : cases) {
        cGameOptions stored;
        // The stored record says 2 and the target 7, so the music level afterwards tells whether
        // the read was taken.
        stored.mMusicLevel = 2;
        c.mDamage(stored);
        const std::vector<uint8_t> bytes = Stored(stored);
        cGameOptions target;
        target.mMusicLevel = 7;
        cGuardedStream reading = cGuardedStream::Reading(bytes.data(), cGameOptions::STORED_SIZE);
        // The music level is the first field and the screen width sits at offset 33, so a bad
        // width is met after a good level was already read. Keeping 7 therefore needs every field
        // checked before the first one is assigned.
        EXPECT_EQ(target.Serialize(reading), c.mRead) << c.mName;
        if (c.mRead)
            EXPECT_EQ(target.mMusicLevel, 2) << c.mName;
        else
            EXPECT_EQ(target.mMusicLevel, 7) << c.mName << ": nothing of it is taken";
    }
    // A record cut short fails too.
    cGameOptions stored;
    const std::vector<uint8_t> bytes = Stored(stored);
    cGameOptions target;
    // One byte less cuts into the last field, the mouse sensitivity at offsets 52 to 55.
    cGuardedStream shortRead = cGuardedStream::Reading(bytes.data(), cGameOptions::STORED_SIZE - 1);
    EXPECT_FALSE(target.Serialize(shortRead));
}

TEST_F(GameOptionsTest, APadOnlyRecordReadWithoutAPadLeavesTheMouseOn) {
    const struct {
        int32_t mPads;
        bool mMouse;
    } cases[] = {{0, true}, {1, false}};
    for (const auto& c : cases) {
        cGameOptions stored;
        stored.mPadOnly = 1;
        const std::vector<uint8_t> bytes = Stored(stored);
        cGameOptions target;
        // Starting from off makes the case without pads prove that the mouse is switched on, not
        // merely left on.
        target.mMouseEnabled = false;
        // Set before the read, so the result holds whether Serialize or ApplyMouse is the one that
        // asks for the pads.
        gPads = c.mPads;
        cGuardedStream reading = cGuardedStream::Reading(bytes.data(), cGameOptions::STORED_SIZE);
        ASSERT_TRUE(target.Serialize(reading));
        target.ApplyMouse();
        EXPECT_EQ(target.mMouseEnabled, c.mMouse) << c.mPads << " pads";
    }
}

TEST_F(GameOptionsTest, ResettingTheHeadersStartsEverySlotAtLevelOneWith2000) {
    cGameOptions options;
    // Fields are first moved away from their reset values, so that one the reset passes over shows
    // up below.
    for (tSaveSlotSummaryEntry& header : options.mSlotHeaders.mEntries) {
        header.mFilled = 1;
        header.mLevel = 9;
        header.mPrestigePoints = 5;
        header.mMoney = 7;
        header.mDay = 3;
        header.mAreaName = 12;
    }
    options.mSlotHeaders.mCurrentIndex = 1;
    options.mLastSlot = 2;
    options.mFullFound = options.mPrologueFound = options.mEpilogueFound = options.mSlotUsedAny = 1;
    options.ResetSlotHeaders();
    for (const tSaveSlotSummaryEntry& header : options.mSlotHeaders.mEntries) {
        EXPECT_EQ(header.mFilled, 0);
        EXPECT_EQ(header.mLevel, 1);
        EXPECT_EQ(header.mPrestigePoints, 0);
        EXPECT_EQ(header.mMoney, 2000);
        EXPECT_EQ(header.mDay, 0);
        EXPECT_EQ(header.mAreaName, 0);
    }
    // The slots are 0 to 2, so 3 means that none is chosen.
    EXPECT_EQ(options.mSlotHeaders.mCurrentIndex, 3);
    EXPECT_EQ(options.mLastSlot, 3);
    EXPECT_EQ(options.mFullFound + options.mPrologueFound + options.mEpilogueFound + options.mSlotUsedAny, 0);
}

TEST_F(GameOptionsTest, AHeaderFilledByTheSaveStepSurvivesTheStoredTable) {
    cGameOptions options;
    cFESaveDialog dialog;
    // The dialog is handed the address of the options' own headers, so FillSaveSummary's result is
    // in the options without a copy back. The options are declared first and so outlive the
    // dialog.
    dialog.AttachSummary(&options.mSlotHeaders);
    tSaveStoryState state;
    state.mLevel = 6;
    state.mPrestigePoints = 4321;
    state.mMoney = 880;
    // The story counts its days from zero and the header from one: 1 here is read back as day 2.
    state.mDays = 1;
    state.mHour = 14;
    state.mMinute = 5;
    state.mAreaName = 901;
    dialog.SelectEntry(2);
    dialog.FillSaveSummary(true, state);
    options.mSlotUsedAny = 1;
    options.mLastSlot = 2;
    uint8_t table[cGameOptions::SLOT_TABLE_SIZE] = {};
    uint8_t extra[cGameOptions::SLOT_EXTRA_SIZE] = {};
    cGuardedStream tableOut = cGuardedStream::Writing(table, sizeof(table));
    cGuardedStream extraOut = cGuardedStream::Writing(extra, sizeof(extra));
    ASSERT_TRUE(options.SerializeSlotTable(tableOut, false));
    // A slot's extra data travels in a block of its own, apart from the table, so the load below
    // reads both before it compares the header.
    ASSERT_TRUE(options.SerializeSlotExtra(extraOut, 2, false));
    EXPECT_EQ(tableOut.GetPosition(), sizeof(table));
    EXPECT_EQ(table[2 * 24], 1) << "the third header's used byte";

    cGameOptions loaded;
    cGuardedStream tableIn = cGuardedStream::Reading(table, sizeof(table));
    cGuardedStream extraIn = cGuardedStream::Reading(extra, sizeof(extra));
    ASSERT_TRUE(loaded.SerializeSlotTable(tableIn, false));
    ASSERT_TRUE(loaded.SerializeSlotExtra(extraIn, 2, false));
    const tSaveSlotSummaryEntry& header = loaded.mSlotHeaders.mEntries[2];
    EXPECT_EQ(header.mFilled, 1);
    EXPECT_EQ(header.mLevel, 6);
    EXPECT_EQ(header.mPrestigePoints, 4321);
    EXPECT_EQ(header.mMoney, 880);
    EXPECT_EQ(header.mDay, 2);
    EXPECT_EQ(header.mHour, 14);
    EXPECT_EQ(header.mMinute, 5);
    EXPECT_EQ(header.mAreaName, 901);
    EXPECT_EQ(loaded.mLastSlot, 2);
    EXPECT_EQ(loaded.mSlotUsedAny, 1);

    // A damaged table (a last slot of 9, a used byte of 2) is refused and nothing of it is taken.
    const struct {
        // Byte 73 follows the three headers (72 bytes) and one single byte, and is the low byte of
        // the last slot; byte 24 is the used byte that opens the second header.
        size_t mAt;
        uint8_t mByte;
    } damage[] = {{73, 9}, {24, 2}};
    for (const auto& d : damage) {
        uint8_t broken[sizeof(table)];
        std::memcpy(broken, table, sizeof(table));
        broken[d.mAt] = d.mByte;
        cGameOptions target;
        cGuardedStream in = cGuardedStream::Reading(broken, sizeof(broken));
        EXPECT_FALSE(target.SerializeSlotTable(in, false)) << d.mAt;
        // The third header is intact in the damaged bytes, with its used byte set, so a 0 here
        // shows that the good parts of a refused table are dropped too.
        EXPECT_EQ(target.mSlotHeaders.mEntries[2].mFilled, 0) << d.mAt;
        EXPECT_EQ(target.mLastSlot, 3) << d.mAt;
    }
    EXPECT_FALSE(loaded.SerializeSlotExtra(extraIn, 3, false)) << "slot 3 is none";
}

TEST_F(GameOptionsTest, OverridesTakeTheStartupSettingsNegated) {
    // Turns the overrides on. The settings below say "disable" or "inverted" where the options say
    // "on" or "normal", so each flag arrives flipped: disable_subtitles 1 gives mSubtitles 0, and
    // inverted_camera_x 0 gives mCameraXNormal 1.
    gConfig.enable_options_overrides = 1;
    gConfig.disable_subtitles = 1;
    gConfig.disable_tutorials = 0;
    gConfig.disable_vibration = 1;
    gConfig.inverted_camera_y = 1;
    gConfig.inverted_camera_x = 0;
    gConfig.inverted_aim_camera_y = 1;
    gConfig.disable_Third_person_follow_cam = 1;
    gConfig.size_window_x = 800;
    gConfig.size_window_y = 600;
    cGameOptions options;
    // Brightness and mouse sensitivity are given values of their own to show that SetDefaults
    // leaves them alone, while the gamer name set next is cleared.
    options.mBrightness = 2.0f;
    options.mMouseSensitivity = 90.0f;
    std::strcpy(options.mGamerName, "Someone");
    options.SetDefaults();
    EXPECT_EQ(options.mSubtitles, 0);
    EXPECT_EQ(options.mTutorials, 1);
    EXPECT_EQ(options.mVibration, 0);
    EXPECT_EQ(options.mCameraYNormal, 0);
    EXPECT_EQ(options.mCameraXNormal, 1);
    EXPECT_EQ(options.mAimYNormal, 0);
    EXPECT_EQ(options.mFollowCam, 0);
    EXPECT_EQ(options.mScreenWidth, 800);
    EXPECT_EQ(options.mScreenHeight, 600);
    EXPECT_FLOAT_EQ(options.mBrightness, 2.0f) << "kept";
    EXPECT_FLOAT_EQ(options.mMouseSensitivity, 90.0f) << "kept";
    EXPECT_EQ(options.mGamerName[0], '\0');
    EXPECT_EQ(options.mSlotHeaders.mEntries[0].mMoney, 2000);

    // Apply with the flag only copies the start-up values in.
    options.mSubtitles = 1;
    // Emptied so that the check after Apply(true) speaks of that call alone; a volume call there
    // would mean it went on to the full apply.
    gVolumes.clear();
    options.Apply(true);
    EXPECT_EQ(options.mSubtitles, 0);
    EXPECT_TRUE(gVolumes.empty());
}

TEST_F(GameOptionsTest, ThePlatformProfileSetsSensitivityAndInversionUnlessTheSaveWasFound) {
    const struct {
        int32_t mSensitivity;
        int32_t mInverted;
        bool mFound;
        float mExpected;
        uint8_t mYNormal;
    } cases[] = {{0, 0, false, 0.5f, 1}, {1, 0, false, 0.2f, 1}, {2, 1, false, 0.8f, 0},
                 {7, 0, false, 0.35f, 1}, {1, 1, true, 0.35f, 1}};
    for (const auto& c : cases) {
        gProfile = {{cGameOptions::PROFILE_CONTROL_SENSITIVITY, c.mSensitivity},
                    {cGameOptions::PROFILE_Y_AXIS_INVERSION, c.mInverted}};
        cGameOptions options;
        // 0.35 is none of the three mapped values, so finding it afterwards can only mean the
        // sensitivity was kept.
        options.mCameraSensitivity = 0.35f;
        options.mFullFound = c.mFound ? 1 : 0;
        options.ReadPlatformSettings();
        EXPECT_FLOAT_EQ(options.mCameraSensitivity, c.mExpected) << c.mSensitivity;
        EXPECT_EQ(options.mCameraYNormal, c.mYNormal) << c.mSensitivity;
        EXPECT_EQ(options.mAimYNormal, c.mYNormal) << c.mSensitivity;
    }
}

TEST_F(GameOptionsTest, ApplyTellsTheCamerasAndTheRumbleSwitch) {
    // The switch starts at off, so the check after the first Apply sees a real change.
    SetRumbleOff(true);
    cGameOptions options;
    options.mCameraSensitivity = 0.75f;
    options.mMouseSensitivity = 60.0f;
    // One axis is turned off for the camera and the other for the aim, so a mix-up of axes or of
    // the two cameras would fail the four checks below.
    options.mCameraYNormal = 0;
    options.mAimXNormal = 0;
    options.mFollowCam = 0;
    options.mVibration = 1;
    options.Apply(false);
    EXPECT_FLOAT_EQ(gFrontEndOptions.mCameraSensitivity, 0.75f);
    EXPECT_FLOAT_EQ(gFrontEndOptions.mMouseSensitivity, 60.0f);
    // Apply hands over the limits along with the value; the lower one, 20, is also the sensitivity
    // that the stored read still accepts.
    EXPECT_FLOAT_EQ(gFrontEndOptions.mMouseSensitivityMax, 200.0f);
    EXPECT_FLOAT_EQ(gFrontEndOptions.mMouseSensitivityMin, 20.0f);
    EXPECT_FALSE(gFrontEndOptions.mPlayerCamY);
    EXPECT_TRUE(gFrontEndOptions.mPlayerCamX);
    EXPECT_TRUE(gFrontEndOptions.mAimCamY);
    EXPECT_FALSE(gFrontEndOptions.mAimCamX);
    EXPECT_FALSE(gFrontEndOptions.mChaseCam);
    EXPECT_FALSE(IsRumbleOff()) << "the vibration option clears the start-up's switch";
    options.mVibration = 0;
    options.Apply(false);
    EXPECT_TRUE(IsRumbleOff());
}

}  // namespace

// The options record: its defaults, what it tells the game, and its stored forms.
#include "source/common/fe/gameoptions.h"

#include <cmath>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "source/common/core/config.h"
#include "source/common/core/rumble.h"
#include "source/common/fe/frontendoptions.h"
#include "source/common/storage/guardedstream.h"

namespace {

// Keeps the player's options and the save-slot headers, pushes the options to the game and moves
// both to and from a save stream. Platform work goes through the callbacks held here, each tested
// before use, so the record also works with none set. Values read from a stream are gathered in a
// copy and checked before they replace the live ones. Reading does not apply them: the caller
// follows with Apply, and with ApplyVideo for the screen mode, which Apply leaves out.
cGameOptions::tPlatform gPlatform;

constexpr const char* MUSIC_CHANNEL = "Music";
constexpr const char* SOUND_CHANNELS[] = {"Cinematics", "Effects", "Dialog"};
// Used for level 0 in place of the step formula, so the lowest setting drops straight to this
// value.
constexpr float SILENT_DECIBELS = -100.0f;
constexpr float DECIBELS_PER_LEVEL = -2.0f;
// The camera stick's slider runs from 0 to 1; the brightness as far as the renderer's gamma goes.
constexpr float MAX_CAMERA_SENSITIVITY = 1.0f;
constexpr float MAX_BRIGHTNESS = 5.0f;

bool InRange(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }
// NaN and infinities fail, so a damaged float in a save cannot pass as a setting.
bool InRange(float value, float low, float high) { return std::isfinite(value) && value >= low && value <= high; }

int32_t CountPads() { return gPlatform.mPadCount != nullptr ? gPlatform.mPadCount() : 0; }

// One header's stored part: the two flags, the four ints, the two bytes and the last int.
bool SerializeHeader(cGuardedStream& stream, tSaveSlotSummaryEntry& header) {
    // The order of the chain is the stored layout, for writing and reading alike. The level,
    // prestige points and money are not part of it; SerializeSlotExtra carries those.
    return stream.Value(header.mFilled) && stream.Value(header.mPlainTitle) && stream.Value(header.mDay) &&
           stream.Value(header.mHour) && stream.Value(header.mMinute) && stream.Value(header.mTitle) &&
           stream.Value(header.mTitleFromMission) && stream.Value(header.mMissionDetail) &&
           stream.Value(header.mAreaName);
}

bool IsFlag(uint8_t value) { return value <= 1; }

bool IsHeaderValid(const tSaveSlotSummaryEntry& header) {
    return IsFlag(header.mFilled) && IsFlag(header.mPlainTitle) && IsFlag(header.mTitleFromMission) &&
           IsFlag(header.mMissionDetail);
}

void ResetHeader(tSaveSlotSummaryEntry& header) {
    header = tSaveSlotSummaryEntry();
    header.mLevel = cGameOptions::RESET_FIRST_VALUE;
    header.mMoney = cGameOptions::RESET_THIRD_VALUE;
}

}  // namespace

// The callbacks are copied, so the caller's struct may go afterwards. Set them before SetDefaults
// or Apply, which otherwise skip the screen mode and the volumes.
void cGameOptions::SetPlatform(const tPlatform& platform) { gPlatform = platform; }

cGameOptions::cGameOptions() { ResetSlotHeaders(); }

float cGameOptions::LevelToDecibels(int32_t level) {
    if (level >= MAX_LEVEL) return 0.0f;
    if (level <= 0) return SILENT_DECIBELS;
    // Each level below the top takes off 2 dB: three below MAX_LEVEL gives 3 * -2 = -6 dB.
    return float(MAX_LEVEL - level) * DECIBELS_PER_LEVEL;
}

// The config names the disabled or inverted case and the record stores the enabled or normal one,
// so each value is turned over: disable_subtitles set gives mSubtitles 0.
void cGameOptions::CopyStartupValues() {
    mSubtitles = gConfig.disable_subtitles ? 0 : 1;
    mTutorials = gConfig.disable_tutorials ? 0 : 1;
    mVibration = gConfig.disable_vibration ? 0 : 1;
    mCameraYNormal = gConfig.inverted_camera_y ? 0 : 1;
    mCameraXNormal = gConfig.inverted_camera_x ? 0 : 1;
    mFollowCam = gConfig.disable_Third_person_follow_cam ? 0 : 1;
    mAimYNormal = gConfig.inverted_aim_camera_y ? 0 : 1;
    mAimXNormal = gConfig.inverted_aim_camera_x ? 0 : 1;
    mRangedSnap = gConfig.ranged_camera_snaps_to_player ? 0 : 1;
}

void cGameOptions::SetDefaults() {
    mMusicLevel = MAX_LEVEL;
    mSoundLevel = MAX_LEVEL;
    mSpare0 = 0;
    mSpare1 = 0;
    mPrivacy = 0;
    int32_t width = 1280, height = 720, refresh = 60;
    bool fullscreen = true, vsync = true;
    // When the callback is missing or fails, the screen fields keep what they had; the locals
    // above are only its starting values.
    if (gPlatform.mCurrentMode != nullptr && gPlatform.mCurrentMode(width, height, refresh, fullscreen, vsync)) {
        mScreenWidth = width;
        mScreenHeight = height;
        // A rate outside the limits becomes 60, since IsValid would refuse the record with it.
        mRefreshRate = InRange(refresh, MIN_REFRESH, MAX_REFRESH) ? refresh : 60;
        mFullscreen = fullscreen ? 1 : 0;
        mVSync = vsync ? 1 : 0;
    }
    // With the overrides on, the camera sensitivity and the pad-only flag are left alone too; only
    // the other branch resets them.
    if (gConfig.enable_options_overrides) {
        // The brightness and mouse sensitivity keep their current values.
        CopyStartupValues();
        // A configured size wins over the current mode, each side by itself; zero or less leaves
        // that side alone.
        if (gConfig.size_window_x > 0) mScreenWidth = gConfig.size_window_x;
        if (gConfig.size_window_y > 0) mScreenHeight = gConfig.size_window_y;
    } else {
        mSubtitles = mTutorials = mVibration = 1;
        mCameraYNormal = mCameraXNormal = mFollowCam = mAimYNormal = mAimXNormal = mRangedSnap = 1;
        mCameraSensitivity = 0.5f;
        mBrightness = 1.0f;
        mMouseSensitivity = 110.0f;
        mPadOnly = 0;
    }
    // Defaults also forget the slot headers and the found flags, so a slot table must be read
    // after this call, not before.
    ResetSlotHeaders();
    // False forces the full path: with true and the overrides on, Apply would only copy the config
    // again and tell the game nothing.
    Apply(false);
    std::memset(mGamerName, 0, sizeof(mGamerName));
    mGamerNameValid = 0;
}

void cGameOptions::Apply(bool startupValuesOnly) {
    // This path refreshes the record alone; volumes, cameras and rumble are not touched. Without
    // the overrides the argument makes no difference.
    if (gConfig.enable_options_overrides && startupValuesOnly) {
        CopyStartupValues();
        return;
    }
    if (gPlatform.mSetChannelVolume != nullptr) gPlatform.mSetChannelVolume(MUSIC_CHANNEL, LevelToDecibels(mMusicLevel));
    SetSoundLevel(mSoundLevel);
    // The cameras read these once a frame; an axis is inverted while its flag is clear.
    gFrontEndOptions.mCameraSensitivity = mCameraSensitivity;
    gFrontEndOptions.mMouseSensitivity = mMouseSensitivity;
    // The same two tuning values bound the sensitivity in IsValid, so the game and the check agree
    // on the range.
    gFrontEndOptions.mMouseSensitivityMax = mTuning[GAME_OPTIONS_MOUSE_MAX_TUNING];
    gFrontEndOptions.mMouseSensitivityMin = mTuning[GAME_OPTIONS_MOUSE_MIN_TUNING];
    gFrontEndOptions.mPlayerCamY = mCameraYNormal != 0;
    gFrontEndOptions.mPlayerCamX = mCameraXNormal != 0;
    gFrontEndOptions.mAimCamY = mAimYNormal != 0;
    gFrontEndOptions.mAimCamX = mAimXNormal != 0;
    gFrontEndOptions.mChaseCam = mFollowCam != 0;
    SetRumbleOff(mVibration == 0);
    ApplyMouse();
}

void cGameOptions::ApplyVideo() {
    if (gPlatform.mApplyVideo != nullptr)
        gPlatform.mApplyVideo(mScreenWidth, mScreenHeight, mFullscreen != 0, mVSync != 0, mRefreshRate, mBrightness);
}

void cGameOptions::ApplyMouse() {
    // Only switches the mouse off, and only while a pad is counted, so a pad-only record with no
    // pad does not take the mouse away here.
    if (mPadOnly != 0 && CountPads() > 0) mMouseEnabled = false;
}

// Sets the three channels without storing the level in mSoundLevel; Apply passes the stored one.
void cGameOptions::SetSoundLevel(int32_t level) {
    if (gPlatform.mSetChannelVolume == nullptr) return;
    for (const char* channel : SOUND_CHANNELS) gPlatform.mSetChannelVolume(channel, LevelToDecibels(level));
}

void cGameOptions::ResetSlotHeaders() {
    for (tSaveSlotSummaryEntry& header : mSlotHeaders.mEntries) ResetHeader(header);
    for (tSaveSlotSummaryEntry& header : mTransferHeaders) ResetHeader(header);
    // NO_SLOT stands for no slot and is also the highest value the range checks accept.
    mSlotHeaders.mCurrentIndex = NO_SLOT;
    mLastSlot = NO_SLOT;
    mFullFound = mPrologueFound = mEpilogueFound = mSlotUsedAny = 0;
}

bool cGameOptions::IsValid() const {
    // A terminator must lie within the array, or reading the name as a string would run past its
    // end.
    const bool gamerNameEnds = std::memchr(mGamerName, 0, sizeof(mGamerName)) != nullptr;
    return InRange(mMusicLevel, 0, MAX_LEVEL) && InRange(mSoundLevel, 0, MAX_LEVEL) &&
           InRange(mCameraSensitivity, 0.0f, MAX_CAMERA_SENSITIVITY) && InRange(mBrightness, 0.0f, MAX_BRIGHTNESS) &&
           mScreenWidth > 0 && mScreenHeight > 0 && InRange(mRefreshRate, MIN_REFRESH, MAX_REFRESH) &&
           InRange(mMouseSensitivity, mTuning[GAME_OPTIONS_MOUSE_MIN_TUNING], mTuning[GAME_OPTIONS_MOUSE_MAX_TUNING]) &&
           InRange(mController, 0, NO_CONTROLLER) && InRange(mSlotHeaders.mCurrentIndex, 0, NO_SLOT) &&
           InRange(mLastSlot, 0, NO_SLOT) && gamerNameEnds;
}

bool cGameOptions::SerializeFields(cGuardedStream& stream) {
    // This order is the save format: moving, adding or dropping a field makes existing records
    // read wrongly. The spares hold their places for that reason.
    return stream.Value(mMusicLevel) && stream.Value(mSoundLevel) && stream.Value(mSubtitles) &&
           stream.Value(mTutorials) && stream.Value(mCameraSensitivity) && stream.Value(mVibration) &&
           stream.Value(mFollowCam) && stream.Value(mCameraYNormal) && stream.Value(mCameraXNormal) &&
           stream.Value(mAimYNormal) && stream.Value(mAimXNormal) && stream.Value(mRangedSnap) &&
           stream.Value(mSpare0) && stream.Value(mPrivacy) && stream.Value(mBrightness) && stream.Value(mScreenWidth) &&
           stream.Value(mScreenHeight) && stream.Value(mRefreshRate) && stream.Value(mFullscreen) &&
           stream.Value(mVSync) && stream.Value(mSpare1) && stream.Value(mPadOnly) && stream.Value(mMouseSensitivity);
}

bool cGameOptions::Serialize(cGuardedStream& stream) {
    if (!stream.IsReading()) return SerializeFields(stream);
    // Starting from a copy keeps the fields the stream does not carry, such as the slot headers
    // and the controller, when the whole record is assigned back. A short or invalid read leaves
    // the live record untouched.
    cGameOptions read(*this);
    if (!read.SerializeFields(stream) || !read.IsValid()) {
        dbLog("[SAVE] The options record of the save is damaged; the options stay as they were\n");
        return false;
    }
    *this = read;
    // A pad-only record read where no pad is present leaves the mouse on.
    if (mPadOnly != 0 && CountPads() == 0) mMouseEnabled = true;
    return true;
}

bool cGameOptions::SerializeSlotTable(cGuardedStream& stream, bool transfer) {
    tSaveSlotSummaryEntry* headers = transfer ? mTransferHeaders : mSlotHeaders.mEntries;
    if (!stream.IsReading()) {
        for (int32_t slot = 0; slot < tSaveSlotSummary::NUM_ENTRIES; ++slot)
            if (!SerializeHeader(stream, headers[slot])) return false;
        return stream.Value(mSlotUsedAny) && stream.Value(mLastSlot);
    }
    // Every header is read here first, so a failure at a later slot leaves the live table whole.
    tSaveSlotSummaryEntry read[tSaveSlotSummary::NUM_ENTRIES];
    for (int32_t slot = 0; slot < tSaveSlotSummary::NUM_ENTRIES; ++slot) {
        // Begins with the live header because its level, prestige points and money are not in this
        // part of the stream and would otherwise be lost in the copy back.
        read[slot] = headers[slot];
        if (!SerializeHeader(stream, read[slot]) || !IsHeaderValid(read[slot])) return false;
    }
    uint8_t usedAny = 0;
    int32_t lastSlot = 0;
    if (!stream.Value(usedAny) || !stream.Value(lastSlot) || !IsFlag(usedAny) || !InRange(lastSlot, 0, NO_SLOT)) {
        dbLog("[SAVE] The slot-header table of the save is damaged\n");
        return false;
    }
    // Nothing can fail from here on, so the headers and the two trailing values change together.
    for (int32_t slot = 0; slot < tSaveSlotSummary::NUM_ENTRIES; ++slot) headers[slot] = read[slot];
    mSlotUsedAny = usedAny;
    mLastSlot = lastSlot;
    return true;
}

bool cGameOptions::SerializeSlotExtra(cGuardedStream& stream, int32_t slot, bool transfer) {
    if (slot < 0 || slot >= tSaveSlotSummary::NUM_ENTRIES) return false;
    tSaveSlotSummaryEntry& header = transfer ? mTransferHeaders[slot] : mSlotHeaders.mEntries[slot];
    // Writing sends these values out; reading overwrites them, and the header takes them only
    // after all three have arrived.
    int32_t values[3] = {header.mLevel, header.mPrestigePoints, header.mMoney};
    if (!stream.Values(values)) return false;
    if (stream.IsReading()) {
        header.mLevel = values[0];
        header.mPrestigePoints = values[1];
        header.mMoney = values[2];
    }
    return true;
}

void cGameOptions::SetController(int32_t controller) {
    // Anything outside the range, -1 for example, becomes NO_CONTROLLER, which keeps IsValid's
    // check on this field true.
    mController = InRange(controller, 0, NO_CONTROLLER) ? controller : NO_CONTROLLER;
    char name[GAMER_NAME_LENGTH] = {};
    if (mController != NO_CONTROLLER && gPlatform.mReadGamerName != nullptr &&
        gPlatform.mReadGamerName(mController, name, GAMER_NAME_LENGTH)) {
        // Ends the name even if the platform filled the whole buffer, as IsValid requires.
        name[GAMER_NAME_LENGTH - 1] = '\0';
        std::memcpy(mGamerName, name, sizeof(mGamerName));
        mGamerNameValid = 1;
        return;
    }
    // Reached with no controller, no callback or a failed read; clearing keeps the previous
    // controller's name from staying on.
    std::memset(mGamerName, 0, sizeof(mGamerName));
    mGamerNameValid = 0;
}

void cGameOptions::ReadPlatformSettings() {
    // Once mFullFound is set, the profile no longer overrides the record.
    if (mFullFound != 0 || gPlatform.mReadProfileSetting == nullptr) return;
    int32_t value = 0;
    // One profile setting inverts both the player and the aim camera. A value of 0 changes
    // nothing, so an inversion already set stays.
    if (gPlatform.mReadProfileSetting(PROFILE_Y_AXIS_INVERSION, value) && value != 0) {
        mCameraYNormal = 0;
        mAimYNormal = 0;
    }
    // Indexed by the profile's value, which does not run from low to high: 0 gives 0.5, 1 gives
    // 0.2 and 2 gives 0.8. The range test below keeps other values from indexing past the end.
    static constexpr float SENSITIVITY[] = {0.5f, 0.2f, 0.8f};
    if (gPlatform.mReadProfileSetting(PROFILE_CONTROL_SENSITIVITY, value) && InRange(value, 0, 2))
        mCameraSensitivity = SENSITIVITY[value];
}

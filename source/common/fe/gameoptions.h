// The player's options (volumes, subtitles, tutorials, vibration, camera and aim inversion, sensitivity,
// brightness, video mode, mouse, controller, gamer name) with the headers of the three save slots. The
// option screens edit it, Apply pushes it into the mixer, the controller and the cameras, and the save
// and load wrapper writes it at the start of the save file. One instance, made at start-up.
#pragma once

#include <cstdint>

#include "source/common/fe/fesavedialog.h"

class cGuardedStream;

class cGameOptions {
public:
    static constexpr int32_t MAX_LEVEL = 10;
    static constexpr int32_t NO_SLOT = 3;
    static constexpr int32_t NO_CONTROLLER = 16;
    static constexpr int32_t GAMER_NAME_LENGTH = 16;
    static constexpr int32_t NUM_TUNING = 6;
    static constexpr int32_t MIN_REFRESH = 1;
    static constexpr int32_t MAX_REFRESH = 1000;
    // The stored forms: the record, one header in the table, the table, a header's values in its slot.
    static constexpr int32_t STORED_SIZE = 56;
    static constexpr int32_t SLOT_HEADER_STORED_SIZE = 24;
    static constexpr int32_t SLOT_TABLE_SIZE = SLOT_HEADER_STORED_SIZE * tSaveSlotSummary::NUM_ENTRIES + 1 + 4;
    static constexpr int32_t SLOT_EXTRA_SIZE = 12;
    // A header reset: the first value (the level), the third (the money).
    static constexpr int32_t RESET_FIRST_VALUE = 1;
    static constexpr int32_t RESET_THIRD_VALUE = 2000;
    // The profile's settings read when no save of this edition was found.
    static constexpr uint32_t PROFILE_CONTROL_SENSITIVITY = 0x10040018;
    static constexpr uint32_t PROFILE_Y_AXIS_INVERSION = 0x10040002;

    // What the record asks of the machine; each may stay null (no pad, no mixer, no renderer).
    struct tPlatform {
        int32_t (*mPadCount)() = nullptr;
        // The renderer's current mode for the defaults; false when there is none.
        bool (*mCurrentMode)(int32_t& width, int32_t& height, int32_t& refresh, bool& fullscreen, bool& vsync) = nullptr;
        void (*mSetChannelVolume)(const char* channel, float decibels) = nullptr;
        // A platform profile setting of the active user; false when it has none.
        bool (*mReadProfileSetting)(uint32_t id, int32_t& value) = nullptr;
        // The active user's gamer name (16 bytes) when signed in; false otherwise.
        bool (*mReadGamerName)(int32_t controller, char* name, int32_t size) = nullptr;
        // The video mode and brightness given to the renderer, with its current adapter values.
        void (*mApplyVideo)(int32_t width, int32_t height, bool fullscreen, bool vsync, int32_t refresh,
                            float brightness) = nullptr;
    };
    static void SetPlatform(const tPlatform& platform);

    static cGameOptions* Instance();
    // The one record, made once in the front end's structures heap.
    static cGameOptions* Create();
    static void Destroy();

    cGameOptions();

    // Level 10 is 0 dB, level 0 -100 dB, any other level L (10 - L) x -2 dB.
    static float LevelToDecibels(int32_t level);

    void SetDefaults();
    // With "enable_options_overrides" on and the flag set only the start-up values are copied in.
    void Apply(bool startupValuesOnly);
    // The record's video mode (size, refresh, full screen, vertical sync) and brightness to the renderer.
    void ApplyVideo();
    void ApplyMouse();
    void SetSoundLevel(int32_t level);
    void ResetSlotHeaders();

    // The stored forms through a counting, writing or reading stream. A read is checked whole before
    // anything of it is taken: a value out of its range fails the call and leaves the record as it was.
    bool Serialize(cGuardedStream& stream);
    bool SerializeSlotTable(cGuardedStream& stream, bool transfer);
    // A header's first three values at the start of its slot's data.
    bool SerializeSlotExtra(cGuardedStream& stream, int32_t slot, bool transfer);

    // The active controller (0 to 15, 16 for none) and the gamer name of its user.
    void SetController(int32_t controller);
    // The profile's sensitivity and inversion, unless this edition's save was found.
    void ReadPlatformSettings();

    // Whether the stored record's values are each in range.
    bool IsValid() const;

    int32_t mMusicLevel = MAX_LEVEL;
    int32_t mSoundLevel = MAX_LEVEL;
    uint8_t mSubtitles = 1;
    uint8_t mTutorials = 1;
    float mCameraSensitivity = 0.5f;
    uint8_t mVibration = 1;
    uint8_t mCameraYNormal = 1;
    uint8_t mCameraXNormal = 1;
    uint8_t mFollowCam = 1;
    uint8_t mAimYNormal = 1;
    uint8_t mAimXNormal = 1;
    uint8_t mRangedSnap = 1;
    int32_t mSpare0 = 0;
    int32_t mPrivacy = 0;
    float mBrightness = 1.0f;
    int32_t mScreenWidth = 1280;
    int32_t mScreenHeight = 720;
    int32_t mRefreshRate = 60;
    uint8_t mFullscreen = 1;
    uint8_t mVSync = 1;
    int32_t mSpare1 = 0;
    uint8_t mPadOnly = 0;
    float mMouseSensitivity = 110.0f;
    float mTuning[NUM_TUNING] = {0.1f, 1.5f, 0.1f, 18.0f, 200.0f, 20.0f};
    uint8_t mTuningFlag = 1;
    int32_t mController = NO_CONTROLLER;
    char mGamerName[GAMER_NAME_LENGTH] = {};
    uint8_t mGamerNameValid = 0;
    // The headers; their current index is the current slot (0 to 2, 3 for none). The save dialog's
    // summary fills them.
    tSaveSlotSummary mSlotHeaders;
    int32_t mLastSlot = NO_SLOT;
    uint8_t mFullFound = 0;
    uint8_t mPrologueFound = 0;
    uint8_t mEpilogueFound = 0;
    uint8_t mSlotUsedAny = 0;
    tSaveSlotSummaryEntry mTransferHeaders[tSaveSlotSummary::NUM_ENTRIES];
    int32_t mTransferSlot = NO_SLOT;
    // The mouse as the pad-only rule leaves it.
    bool mMouseEnabled = true;
    // The title menu offered the found prologue save this run; never saved.
    bool mPrologueAnnounced = false;

private:
    bool SerializeFields(cGuardedStream& stream);
    void CopyStartupValues();
};

// The tuning floats' ranges as their steps use them: the mouse sensitivity lies between the last two.
inline constexpr int32_t GAME_OPTIONS_MOUSE_MAX_TUNING = 4;
inline constexpr int32_t GAME_OPTIONS_MOUSE_MIN_TUNING = 5;

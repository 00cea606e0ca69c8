// The casino's slot machines' faces, three reels ("slot_machine") or five ("video_slots"), told apart by
// the reels their layout holds: the machine prop decides and pays each spin, and the screen turns the
// reels to the outcome the prop's "BeginSpin" names.
#pragma once

#include <cstdint>

#include "source/common/fe/screen/custom/ig/fecasinoscreen.h"
#include "source/common/fe/screen/custom/ig/feslotreels.h"

class cFEIGSlotMachine : public cFEIGEMMachineScreen {
public:
    static constexpr int32_t SCREEN_ID = 44;
    static constexpr int32_t VIDEO_SCREEN_ID = 45;
    static constexpr int32_t THREE_REEL_STRIP = 4;
    static constexpr int32_t VIDEO_STRIP = 5;
    static constexpr float SPEED_STEP = 0.5f;

    ~cFEIGSlotMachine() override;
    bool Init() override;
    bool HandleEvent(const tFEEventRecord& event, uint32_t flags) override;
    void OnAVEvent(const tAVEvent*) override {}

    bool IsVideo() const { return mReels.GetCount() == cFESlotReels::MAX_REELS; }
    bool IsSpinning() const { return mSpinning; }
    const cFESlotReels& GetReels() const { return mReels; }

private:
    void Sound(const char* name);
    void SetStopFrames(bool win);
    int32_t Strip() const { return IsVideo() ? VIDEO_STRIP : THREE_REEL_STRIP; }
    float RestSpeed() const { return IsVideo() ? 1.0f : 2.0f; }

    cFESlotReels mReels;
    int32_t mTheme = -1;
    int32_t mMachineId = 0;
    float mPosition[3] = {};
    bool mWin = false;
    bool mSpinning = false;
};

// The casino's prop-driven slot machine screens.
#include "source/common/fe/screen/custom/ig/feigslotmachine.h"

#include <cstdio>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"

using namespace fecasino;

namespace {

// Where the reels stop: every reel on the strip's first symbol for a win; for a loss the three-reel
// machine's (1, 0, 3) and the video machine's centre row.
constexpr int32_t THREE_REEL_LOSS[3] = {1, 0, 3};
// The video machine's three rows of five reels, for a win and for a loss; the fourth cell shows the
// symbol after the third row's.
constexpr int32_t VIDEO_WIN[3][5] = {{4, 0, 1, 1, 2}, {0, 0, 0, 0, 0}, {2, 2, 1, 0, 3}};
constexpr int32_t VIDEO_LOSS[3][5] = {{4, 3, 2, 0, 4}, {1, 4, 0, 2, 1}, {1, 0, 3, 0, 3}};
constexpr const char* AXIS_NAMES[3] = {"AudioPosX", "AudioPosY", "AudioPosZ"};

}  // namespace

cFEIGSlotMachine::~cFEIGSlotMachine() {
    if (Services() == nullptr) return;
    Sound("SlotSpinEnd");
    Sound(mWin ? "SlotWinBig" : "SlotLose");
    Sound("SlotExit");
    mTheme = -1;
}

void cFEIGSlotMachine::Sound(const char* name) { Services()->PostSound(name, "SlotTheme", mTheme); }

void cFEIGSlotMachine::SetStopFrames(bool win) {
    for (int32_t i = 0; i < mReels.GetCount(); ++i) {
        cFESlotReels::tReel& reel = mReels.Reel(i);
        if (IsVideo()) {
            const int32_t(&rows)[3][5] = win ? VIDEO_WIN : VIDEO_LOSS;
            for (int32_t row = 0; row < 3; ++row) reel.mStopFrames[row] = rows[row][i];
            reel.mStopFrames[3] = (rows[2][i] + 1) % VIDEO_STRIP;
        } else {
            const int32_t t = win ? 0 : THREE_REEL_LOSS[i % 3];
            reel.mStopFrames[0] = (t + 1) % THREE_REEL_STRIP;
            reel.mStopFrames[1] = t;
            reel.mStopFrames[2] = (t + THREE_REEL_STRIP - 1) % THREE_REEL_STRIP;
        }
    }
}

bool cFEIGSlotMachine::Init() {
    // Five reels make the video machine, with four cells each; otherwise three reels of three cells.
    if (mReels.Bind(mScreen, cFESlotReels::MAX_CELLS) != cFESlotReels::MAX_REELS) mReels.Bind(mScreen, 3);
    mReels.SetRestSpeed(RestSpeed());
    // The reels show where the last spin left them; the video machine's as after a loss.
    SetStopFrames(IsVideo() ? false : mWin);
    for (int32_t i = 0; i < mReels.GetCount(); ++i) mReels.ShowStopFrames(i);
    return true;
}

bool cFEIGSlotMachine::HandleEvent(const tFEEventRecord& event, uint32_t) {
    if (event.mKind != tFEEventRecord::KIND_NAMED || Services() == nullptr) return false;
    const uint32_t name = event.mNameHash;
    if (name == HashName("SlotTheme")) {
        mTheme = event.mValue;
        return true;
    }
    if (name == HashName("SlotId")) {
        mMachineId = event.mValue;
        return true;
    }
    for (int32_t axis = 0; axis < 3; ++axis) {
        if (name != HashName(AXIS_NAMES[axis])) continue;
        mPosition[axis] = static_cast<float>(event.mValue) * 0.001f;
        return true;
    }
    if (name == HashName("BeginSpin")) {
        Sound("SlotEnter");
        Sound("SlotSpin");
        mWin = event.mValue == 1;
        int32_t targets[cFESlotReels::MAX_REELS];
        for (int32_t i = 0; i < mReels.GetCount(); ++i)
            targets[i] = mWin ? 0 : (IsVideo() ? VIDEO_LOSS[1][i] : THREE_REEL_LOSS[i % 3]);
        SetStopFrames(mWin);
        mReels.Start(targets, Strip());
        mSpinning = mReels.GetCount() > 0;
        dbLog("[FE] Slot machine screen of %d reels: spin begins, win %d\n", mReels.GetCount(), mWin ? 1 : 0);
        return true;
    }
    char text[16];
    for (int32_t n = 1; n <= cFESlotReels::MAX_REELS; ++n) {
        std::snprintf(text, sizeof(text), "EndSpin%d", n);
        if (HashName(text) != name) continue;
        // The end of a reel this machine does not have is no step.
        if (n > mReels.GetCount() || !mSpinning) return true;
        if (mReels.Step(n - 1, Strip(), RestSpeed(), SPEED_STEP)) Sound("SlotRowStop");
        if (mReels.GetRunning() == 0) {
            mSpinning = false;
            dbLog("[FE] Slot machine screen of %d reels: reels at rest\n", mReels.GetCount());
        }
        return true;
    }
    return false;
}

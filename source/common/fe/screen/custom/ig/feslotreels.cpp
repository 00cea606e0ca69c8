// The slot machine screens' reels.
#include "source/common/fe/screen/custom/ig/feslotreels.h"

#include <cstdio>

#include "library/frontendlib/common/fewidget.h"
#include "library/frontendlib/common/widget/febitmap.h"
#include "library/systemlib/common/hash.h"

namespace {

// A missing cell, or one that is not a frame list, reads as frame 0, so the stepping code needs no
// checks of its own.
int32_t CellFrame(cFEWidget* cell) {
    if (cell == nullptr || cell->GetType() != FE_TYPE_BITMAP_LIST) return 0;
    return static_cast<cFEBitmapList*>(cell)->GetSelection().GetIndex();
}

void SetCellFrame(cFEWidget* cell, int32_t frame) {
    if (cell != nullptr && cell->GetType() == FE_TYPE_BITMAP_LIST)
        static_cast<cFEBitmapList*>(cell)->GetSelection().SetIndex(frame, true);
}

}  // namespace

int32_t cFESlotReels::StopStep(int32_t target, int32_t centre, int32_t strip, int32_t reelNumber) {
    if (strip <= 0) return reelNumber;
    // The C++ remainder keeps the sign, hence the second wrap. Target 0 from centre 3 on a strip
    // of 4: -3 % 4 is -3, plus 4 is 1, so one step. Reel 2 then adds two whole turns and stops at
    // step 9.
    const int32_t distance = ((target - centre) % strip + strip) % strip;
    return distance + strip * reelNumber;
}

int32_t cFESlotReels::Bind(cFEWidget* root, int32_t cells) {
    mCount = 0;
    mCells = cells < MAX_CELLS ? cells : MAX_CELLS;
    cFEWidget* slots = root != nullptr ? root->FindChild(HashName("Slots")) : nullptr;
    char name[16];
    for (int32_t i = 0; i < MAX_REELS && slots != nullptr; ++i) {
        std::snprintf(name, sizeof(name), "Slot0%d", i + 1);
        cFEWidget* reel = slots->FindChild(HashName(name));
        // Reels must be numbered without a gap, because the others index them from 0 to mCount -
        // 1.
        if (reel == nullptr) break;
        tReel& r = mReels[i];
        // Rebinding wipes the stop frames, counters and speed too, so the caller sets those again
        // after Bind.
        r = tReel();
        r.mWidget = reel;
        std::snprintf(name, sizeof(name), "spinAnim%d", i + 1);
        r.mSpin = reel->FindChild(HashName(name));
        for (int32_t c = 0; c < mCells; ++c) {
            std::snprintf(name, sizeof(name), "card%d", c + 1);
            r.mCells[c] = reel->FindChild(HashName(name));
        }
        ++mCount;
    }
    return mCount;
}

void cFESlotReels::Start(const int32_t* targets, int32_t strip) {
    for (int32_t i = 0; i < mCount; ++i) {
        tReel& r = mReels[i];
        r.mCounter = 0;
        // Cell 1 counts as the centre. Reel i + 1 gets that many whole turns, so with equal
        // distances the stop steps rise from reel to reel.
        r.mStop = StopStep(targets[i], CellFrame(r.mCells[1]), strip, i + 1);
        r.mSlow = r.mStop - 1;
        r.mRunning = true;
        if (r.mSpin != nullptr) {
            // Cleared before it is set, so the trigger is raised afresh even if the last spin left
            // it on.
            r.mSpin->ClearState(fecasino::TRIGGER);
            r.mSpin->SetState(fecasino::TRIGGER);
        }
    }
    mRunning = mCount;
}

bool cFESlotReels::Step(int32_t reel, int32_t strip, float restSpeed, float speedStep) {
    if (reel < 0 || reel >= mCount || strip <= 0) return false;
    tReel& r = mReels[reel];
    if (!r.mRunning) return false;
    ++r.mCounter;
    // The symbols move down one cell; a new one comes in at the top.
    for (int32_t c = mCells - 1; c > 0; --c) SetCellFrame(r.mCells[c], CellFrame(r.mCells[c - 1]));
    SetCellFrame(r.mCells[0], (CellFrame(r.mCells[0]) + 1) % strip);
    if (r.mCounter >= r.mStop) {
        if (r.mWidget != nullptr) r.mWidget->SetState(fecasino::TRIGGER_FULL);
        if (r.mSpin != nullptr) r.mSpin->ClearState(fecasino::TRIGGER);
        r.mRunning = false;
        r.mCounter = 0;
        // The resting picture is written outright from mStopFrames, so it is exact whatever the
        // shifting left in the cells.
        ShowStopFrames(reel);
        r.mSpeed = restSpeed;
        if (mRunning > 0) --mRunning;
        return true;
    }
    // As mSlow is mStop - 1 and the stopping turn has returned above, this runs on one turn per
    // spin. The step is also the floor: with a step of 0.5, 2.0 drops to 1.5 and 1.0 to 0.5, never
    // lower.
    if (r.mCounter >= r.mSlow) r.mSpeed = r.mSpeed - speedStep > speedStep ? r.mSpeed - speedStep : speedStep;
    return false;
}

void cFESlotReels::ShowStopFrames(int32_t reel) {
    if (reel < 0 || reel >= mCount) return;
    for (int32_t c = 0; c < mCells; ++c) SetCellFrame(mReels[reel].mCells[c], mReels[reel].mStopFrames[c]);
}

void cFESlotReels::SetRestSpeed(float speed) {
    for (int32_t i = 0; i < mCount; ++i) {
        mReels[i].mSpeed = speed;
        mReels[i].mCounter = 0;
    }
}

// The counter game's HUD track.
#include "source/common/ai/countergame.h"

#include <algorithm>
#include <cmath>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/core/scene.h"

namespace {

void SetRow(int32_t (&row)[4], int32_t state, int32_t index, int32_t value, int32_t position) {
    row[0] = state;
    row[1] = index;
    row[2] = value;
    row[3] = position;
}

}  // namespace

float cCounterGame::Now() const { return mScene != nullptr ? mScene->GetElapsedSeconds() : 0.0f; }

void cCounterGame::PostTrack(const tAVCounterTrackEvent& event) {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    if (cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr) av->DispatchEvent(event);
}

// An entry's place is its seconds of lead times the speed times 36, plus 10. At speed 1 an entry
// due in 1.5 s sits at 64, one due in 2.5 s at 100, the last place shown, and one due 0.5 s ago
// works out at -8 and is held at 0 as passed.
void cCounterGame::FillTrackRows(tRows& rows) const {
    if (mPauseTimer > 0.0f || mSpeed < 0.0f) return;
    const float now = Now();
    for (int32_t i = 0; i < NUM_ENTRIES; ++i) {
        const tEntry& entry = mEntries[i];
        const float lead = (entry.mTime - now) * mSpeed * TRACK_UNITS_PER_SECOND;
        // A lead that is no number, or further than any track, stays off it.
        if (!(std::fabs(lead) < 1e6f)) continue;
        const int32_t position = static_cast<int32_t>(std::lround(lead)) + TRACK_DUE_POSITION;
        // Entries i and i + 5 share a row and the higher index writes last, so the later entry
        // takes the row over once it comes within the track's end.
        int32_t(&row)[4] = rows[i % NUM_ROWS];
        if (position < 0 || entry.mDone) {
            SetRow(row, ROW_PASSED, i, entry.mValue, std::max(position, 0));
        } else if (position <= TRACK_END) {
            if (entry.mValue == NO_JUDGED_BUTTON)
                SetRow(row, ROW_PASSED, i, NO_JUDGED_BUTTON, position);
            else
                SetRow(row, entry.mSecondMark ? ROW_ABOUT_TO_PASS : entry.mFirstMark ? ROW_HIGHLIGHTED : ROW_PLAIN, i,
                       entry.mValue, position);
        }
    }
}

void cCounterGame::SendTrack() {
    if (mCurrent < 0 || mCurrent >= NUM_ENTRIES || !mGameActive) return;
    tRows rows;
    // FillTrackRows may leave rows unwritten, all of them while paused, so each one needs a value
    // before it is sent.
    for (int32_t i = 0; i < NUM_ROWS; ++i) SetRow(rows[i], ROW_PASSED, 0, 0, 0);
    FillTrackRows(rows);
    tEntry& current = mEntries[mCurrent];
    if (mCurrent > 0 && mEntries[mCurrent - 1].mValue != NO_JUDGED_BUTTON) {
        tEntry& previous = mEntries[mCurrent - 1];
        const float now = Now();
        int32_t(&row)[4] = rows[(mCurrent - 1) % NUM_ROWS];
        row[1] = mCurrent - 1;
        row[2] = previous.mValue;
        // A wrong button outside its window shows as ROW_ABOUT_TO_PASS in one send: mJudged is set
        // along with it, so the next send takes this branch and reports the entry passed.
        if (current.mDone || previous.mJudged || previous.mValue == previous.mExpectedValue ||
            (now >= previous.mWindowStart && now <= previous.mWindowEnd)) {
            row[0] = ROW_PASSED;
        } else {
            row[0] = ROW_ABOUT_TO_PASS;
            previous.mJudged = true;
        }
    }
    // mDone is tested after mActive so that a finished entry shows as passed even while it is
    // still active.
    if (current.mActive) rows[mCurrent % NUM_ROWS][0] = ROW_HIGHLIGHTED;
    if (current.mDone) rows[mCurrent % NUM_ROWS][0] = ROW_PASSED;
    Send(0, rows);
    current.mShown = true;
    if (mCurrent > 0 && mEntries[mCurrent - 1].mShowFlag) mEntries[mCurrent - 1].mShown = true;
}

void cCounterGame::ClearTrack() {
    tRows rows;
    for (int32_t i = 0; i < NUM_ROWS; ++i) SetRow(rows[i], ROW_PASSED, i, 0, 0);
    Send(1, rows);
}

void cCounterGame::Send(int32_t mode, const tRows& rows) {
    int32_t values[tAVCounterTrackEvent::NUM_VALUES];
    values[0] = mode;
    // Row r, column c lands at 1 + 4r + c, behind the mode: i = 11 is row 2, column 3 and fills
    // values[12].
    for (int32_t i = 0; i < NUM_ROWS * 4; ++i) values[1 + i] = rows[i / 4][i % 4];
    tAVCounterTrackEvent event;
    event.Set(values);
    PostTrack(event);
}

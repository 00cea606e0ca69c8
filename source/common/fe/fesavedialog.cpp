// The save dialog's slot summary and its title rule.
#include "source/common/fe/fesavedialog.h"

int32_t cFESaveDialog::GetEndingTitle(int32_t endingType) {
    return endingType >= 1 && endingType <= 5 ? 462 - endingType : TITLE_OTHER_ENDING;
}

void cFESaveDialog::FillSaveSummary(bool withStoryState) {
    tSaveStoryState state;
    // Without a game to read, only the progress part (all zero) and the no-story title can be filled.
    const bool read = mReader != nullptr && mReader(mReaderContext, state);
    FillSaveSummary(withStoryState && read, state);
}

void cFESaveDialog::FillSaveSummary(bool withStoryState, const tSaveStoryState& state) {
    // Index 3, the front end's "no slot", ends here, leaving the entries and mLastFilled
    // untouched.
    if (mSummary->mCurrentIndex < 0 || mSummary->mCurrentIndex >= tSaveSlotSummary::NUM_ENTRIES) return;
    tSaveSlotSummaryEntry& entry = mSummary->mEntries[mSummary->mCurrentIndex];
    mLastFilled = &entry;
    entry.mFilled = 1;
    entry.mLevel = state.mLevel;
    entry.mPrestigePoints = state.mPrestigePoints;
    entry.mMoney = state.mMoney;
    if (!withStoryState) {
        // A title from an earlier fill stays, as do the clock, area and title flags, since the
        // return skips them.
        if (entry.mTitle == 0) entry.mTitle = TITLE_NO_STORY;
        return;
    }
    // The day count starts at 0, so a game on its first day shows day 1.
    entry.mDay = state.mDays + 1;
    entry.mHour = state.mHour;
    entry.mMinute = state.mMinute;
    entry.mAreaName = state.mAreaName;
    // The first that holds names the title.
    if (state.mOvertimeActive) {
        entry.mTitle = state.mOvertimeTitle;
        entry.mTitleFromMission = 1;
        entry.mMissionDetail = 0;
    } else if (state.mHasStoryMission) {
        entry.mTitle = state.mStoryMissionTitle;
        entry.mTitleFromMission = 1;
        entry.mMissionDetail = 0;
    } else if (state.mHasLastFinishedStoryMission) {
        entry.mTitle = state.mLastFinishedStoryMissionTitle;
        entry.mTitleFromMission = 0;
        entry.mMissionDetail = state.mLastFinishedStoryMissionFailed ? 1 : 0;
    } else if (state.mTutorial2MirelActive) {
        // The tutorial's save always shows the story's first morning.
        entry.mTitle = TITLE_TUTORIAL2_MIREL;
        entry.mTitleFromMission = 1;
        entry.mMissionDetail = 0;
        // Replaces the clock values copied above, so this must come after them.
        entry.mDay = 1;
        entry.mHour = 0;
        entry.mMinute = 0;
    } else {
        entry.mTitle = TITLE_DEFAULT;
        entry.mTitleFromMission = 1;
        entry.mMissionDetail = state.mSpecialMission0Failed ? 1 : 0;
    }
    // Comes last so that an ending overrides the title chosen above: ending type 2 gives 462 - 2 =
    // 460. mTitleFromMission and mMissionDetail keep what the chosen branch set.
    if (state.mGameOver) {
        entry.mPlainTitle = 0;
        entry.mTitle = GetEndingTitle(state.mEndingType);
    } else {
        entry.mPlainTitle = 1;
    }
}

cFESaveDialog& GetSaveDialog() {
    // Built on the first call and kept at one address, which matters because mSummary starts out
    // pointing into the object itself.
    static cFESaveDialog dialog;
    return dialog;
}

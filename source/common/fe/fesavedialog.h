// The save dialog's slot summary: what a save slot shows of the game it holds (level, prestige, money,
// the story clock, the title of the mission under way or of the ending reached, the area). The dialog
// fills the entry at its current index from the story state that the game reads for it.
#pragma once

#include <cstdint>

// One summary entry, in its record's order.
struct tSaveSlotSummaryEntry {
    uint8_t mFilled = 0;
    // 1 for a mission or default title, 0 for an ending's title.
    uint8_t mPlainTitle = 0;
    int32_t mLevel = 0;
    int32_t mPrestigePoints = 0;
    int32_t mMoney = 0;
    int32_t mDay = 0;
    int32_t mHour = 0;
    int32_t mMinute = 0;
    int32_t mTitle = 0;  // string id
    uint8_t mTitleFromMission = 0;
    uint8_t mMissionDetail = 0;
    int32_t mAreaName = 0;  // string id
};

struct tSaveSlotSummary {
    static constexpr int32_t NUM_ENTRIES = 3;
    int32_t mCurrentIndex = 0;
    tSaveSlotSummaryEntry mEntries[NUM_ENTRIES];
};

// What the game tells the dialog of its state: the player's progress, the clock, and the missions the
// title rule asks about (a title is the display name string id of the mission's definition).
struct tSaveStoryState {
    int32_t mLevel = 0;
    int32_t mPrestigePoints = 0;
    int32_t mMoney = 0;
    // The clock's day count (the summary shows it plus one), hour and minute.
    int32_t mDays = 0;
    int32_t mHour = 0;
    int32_t mMinute = 0;
    int32_t mAreaName = 0;
    bool mOvertimeActive = false;
    int32_t mOvertimeTitle = 0;
    bool mHasStoryMission = false;
    int32_t mStoryMissionTitle = 0;
    bool mHasLastFinishedStoryMission = false;
    int32_t mLastFinishedStoryMissionTitle = 0;
    bool mLastFinishedStoryMissionFailed = false;
    bool mTutorial2MirelActive = false;
    bool mSpecialMission0Failed = false;
    bool mGameOver = false;
    int32_t mEndingType = 0;
};

class cFESaveDialog {
public:
    cFESaveDialog() = default;
    // It points at its own summary until one is attached.
    cFESaveDialog(const cFESaveDialog&) = delete;
    cFESaveDialog& operator=(const cFESaveDialog&) = delete;
    static constexpr int32_t TITLE_NO_STORY = 32057;
    static constexpr int32_t TITLE_TUTORIAL2_MIREL = 442;
    static constexpr int32_t TITLE_DEFAULT = 50343;
    // Ending types 1 to 5 give 461 down to 457; any other this.
    static constexpr int32_t TITLE_OTHER_ENDING = 463;

    // The game's reader of its state into the record; false when there is none to read (no scene).
    using tStoryStateReader = bool (*)(void* context, tSaveStoryState& out);
    void SetStoryStateReader(tStoryStateReader reader, void* context) {
        mReader = reader;
        mReaderContext = context;
    }

    // Fills the entry at the current index; nothing once the index is past the three entries. Without
    // the story state only the progress is taken, and a title never set becomes the no-story title.
    void FillSaveSummary(bool withStoryState);
    // The same from a given state (what FillSaveSummary does with what the reader gave).
    void FillSaveSummary(bool withStoryState, const tSaveStoryState& state);

    // The entry the next fill writes: the slot being saved (0 to 2); 3 or more fills nothing.
    void SelectEntry(int32_t index) { mSummary->mCurrentIndex = index; }
    tSaveSlotSummary& GetSummary() { return *mSummary; }
    const tSaveSlotSummary& GetSummary() const { return *mSummary; }
    // The summary filled from here on: the options record's slot headers once it exists; null gives the
    // dialog's own back.
    void AttachSummary(tSaveSlotSummary* summary) {
        mSummary = summary != nullptr ? summary : &mOwnSummary;
        mLastFilled = nullptr;
    }
    // The entry last filled; null before any.
    const tSaveSlotSummaryEntry* GetLastFilled() const { return mLastFilled; }
    static int32_t GetEndingTitle(int32_t endingType);

private:
    tSaveSlotSummary mOwnSummary;
    tSaveSlotSummary* mSummary = &mOwnSummary;
    const tSaveSlotSummaryEntry* mLastFilled = nullptr;
    tStoryStateReader mReader = nullptr;
    void* mReaderContext = nullptr;
};

// The front end's one save dialog.
cFESaveDialog& GetSaveDialog();

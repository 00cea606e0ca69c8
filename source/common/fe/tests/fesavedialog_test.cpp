// The save dialog's slot summary and its title rule, the HUD's mission widgets and the two-part
// front-end object.
#include "source/common/fe/fesavedialog.h"

#include <gtest/gtest.h>

#include <vector>

#include "library/frontendlib/common/fescreen.h"
#include "library/systemlib/common/memory.h"
#include "source/common/fe/fehud.h"

namespace {

// Checks how a story state becomes one slot entry of the save dialog, and in what order a two-part
// object deletes its parts. The save tests start from the state built here, alter it, hand it to
// FillSaveSummary directly or through a reader, and read the entry back through GetSummary. The 2
// days set here come out as day 3, because the entry counts days from one. The two-part test
// follows destruction through a file-level list that it clears before each object.
tSaveStoryState Progress() {
    tSaveStoryState state;
    state.mLevel = 7;
    state.mPrestigePoints = 1234;
    state.mMoney = 560;
    state.mDays = 2;
    state.mHour = 13;
    state.mMinute = 45;
    state.mAreaName = 900;
    return state;
}

TEST(SaveDialog, TheTitleRuleTakesTheFirstThatHolds) {
    struct tCase {
        const char* mName;
        void (*mSet)(tSaveStoryState&);
        int32_t mTitle;
        uint8_t mFromMission, mDetail, mPlain;
        int32_t mDay, mHour, mMinute;
    };
    // Sets the competing title sources together with different numbers, so 11 can come from the
    // overtime mission alone. The game over is left out because it would replace the title
    // whatever the rest says.
    const auto everything = [](tSaveStoryState& s) {
        s.mOvertimeActive = true;
        s.mOvertimeTitle = 11;
        s.mHasStoryMission = true;
        s.mStoryMissionTitle = 22;
        s.mHasLastFinishedStoryMission = true;
        s.mLastFinishedStoryMissionTitle = 33;
        s.mLastFinishedStoryMissionFailed = true;
        s.mTutorial2MirelActive = true;
        s.mSpecialMission0Failed = true;
    };
    const tCase cases[] = {
        {"Overtime active wins", +everything, 11, 1, 0, 1, 3, 13, 45},
        {"the story mission",
         [](tSaveStoryState& s) {
             s.mHasStoryMission = true;
             s.mStoryMissionTitle = 22;
             s.mHasLastFinishedStoryMission = true;
             s.mLastFinishedStoryMissionTitle = 33;
         },
         22, 1, 0, 1, 3, 13, 45},
        {"the last finished story mission that failed",
         [](tSaveStoryState& s) {
             s.mHasLastFinishedStoryMission = true;
             s.mLastFinishedStoryMissionTitle = 33;
             s.mLastFinishedStoryMissionFailed = true;
             // The active tutorial must lose to the finished mission: the title is 33 and the
             // clock stays at day 3, 13:45 rather than turning to the first morning.
             s.mTutorial2MirelActive = true;
         },
         33, 0, 1, 1, 3, 13, 45},
        {"the last finished story mission that succeeded",
         [](tSaveStoryState& s) {
             s.mHasLastFinishedStoryMission = true;
             s.mLastFinishedStoryMissionTitle = 33;
         },
         33, 0, 0, 1, 3, 13, 45},
        {"Tutorial2_Mirel shows the first morning",
         [](tSaveStoryState& s) {
             s.mTutorial2MirelActive = true;
             // The failed special mission raises the detail flag with the default title but not
             // here, where the tutorial's title was chosen first.
             s.mSpecialMission0Failed = true;
         },
         442, 1, 0, 1, 1, 0, 0},
        {"else the default title", [](tSaveStoryState&) {}, 50343, 1, 0, 1, 3, 13, 45},
        {"the default with the special mission failed", [](tSaveStoryState& s) { s.mSpecialMission0Failed = true; },
         50343, 1, 1, 1, 3, 13, 45},
        {"a game over with ending 0", [](tSaveStoryState& s) { s.mGameOver = true; }, 463, 1, 0, 0, 3, 13, 45},
        {"a game over overrides a mission title",
         [](tSaveStoryState& s) {
             s.mHasStoryMission = true;
             s.mStoryMissionTitle = 22;
             s.mGameOver = true;
             s.mEndingType = 3;
         },
         459, 1, 0, 0, 3, 13, 45},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        tSaveStoryState state = Progress();
        c.mSet(state);
        cFESaveDialog dialog;
        dialog.FillSaveSummary(true, state);
        const tSaveSlotSummaryEntry& entry = dialog.GetSummary().mEntries[0];
        EXPECT_EQ(entry.mFilled, 1);
        EXPECT_EQ(entry.mTitle, c.mTitle);
        EXPECT_EQ(entry.mTitleFromMission, c.mFromMission);
        EXPECT_EQ(entry.mMissionDetail, c.mDetail);
        EXPECT_EQ(entry.mPlainTitle, c.mPlain);
        EXPECT_EQ(entry.mDay, c.mDay);
        EXPECT_EQ(entry.mHour, c.mHour);
        EXPECT_EQ(entry.mMinute, c.mMinute);
        EXPECT_EQ(entry.mLevel, 7);
        EXPECT_EQ(entry.mPrestigePoints, 1234);
        EXPECT_EQ(entry.mMoney, 560);
        EXPECT_EQ(entry.mAreaName, 900);
    }
}

TEST(SaveDialog, EndingTypesOneToFiveGiveTheirTitlesAndAnyOtherTheLastOne) {
    // Types 1 to 5 count down from 461, which is 462 minus the type: 3 gives 459. A value outside
    // that range, such as 0, 6 or -1, gives 463.
    const int32_t expected[][2] = {{0, 463}, {1, 461}, {2, 460}, {3, 459}, {4, 458}, {5, 457}, {6, 463}, {-1, 463}};
    for (const auto& e : expected) EXPECT_EQ(cFESaveDialog::GetEndingTitle(e[0]), e[1]) << e[0];
}

TEST(SaveDialog, WithoutTheStoryStateOnlyProgressIsTakenAndAnUnsetTitleBecomesTheNoStoryTitle) {
    cFESaveDialog dialog;
    tSaveStoryState state = Progress();
    state.mHasStoryMission = true;
    state.mStoryMissionTitle = 22;
    dialog.FillSaveSummary(false, state);
    // A reference into the dialog's own summary, so the later fills show through it without
    // another GetSummary call.
    const tSaveSlotSummaryEntry& entry = dialog.GetSummary().mEntries[0];
    EXPECT_EQ(entry.mFilled, 1);
    EXPECT_EQ(entry.mTitle, 32057);
    EXPECT_EQ(entry.mMoney, 560);
    EXPECT_EQ(entry.mDay, 0) << "the clock is story state";
    EXPECT_EQ(entry.mAreaName, 0);
    // A title already set stays.
    dialog.FillSaveSummary(true, state);
    state.mMoney = 1;
    dialog.FillSaveSummary(false, state);
    EXPECT_EQ(entry.mTitle, 22);
    EXPECT_EQ(entry.mMoney, 1);
}

TEST(SaveDialog, AFourthFillAfterThreeEntriesChangesNothing) {
    cFESaveDialog dialog;
    for (int32_t slot = 0; slot < 3; ++slot) {
        tSaveStoryState state = Progress();
        state.mMoney = 100 * (slot + 1);
        dialog.SelectEntry(slot);
        dialog.FillSaveSummary(true, state);
    }
    // Copied by value, so the fourth fill cannot change what it is compared with.
    const tSaveSlotSummary before = dialog.GetSummary();
    const tSaveSlotSummaryEntry* last = dialog.GetLastFilled();
    // The three entries are 0 to 2, so 3 lies one past the end; the fill after it must neither
    // change them nor move the last filled entry.
    dialog.SelectEntry(3);
    tSaveStoryState other = Progress();
    other.mMoney = 999;
    other.mGameOver = true;
    dialog.FillSaveSummary(true, other);
    for (int32_t slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(dialog.GetSummary().mEntries[slot].mMoney, before.mEntries[slot].mMoney);
        EXPECT_EQ(dialog.GetSummary().mEntries[slot].mTitle, before.mEntries[slot].mTitle);
    }
    EXPECT_EQ(dialog.GetLastFilled(), last);
}

TEST(SaveDialog, TheReaderGivesTheStoryStateAndWithoutOneOnlyTheNoStoryTitleIsFilled) {
    cFESaveDialog dialog;
    // Without a state argument the fill asks the reader for one. None is set here, so the result
    // is the title of a fill without story state.
    dialog.FillSaveSummary(true);
    EXPECT_EQ(dialog.GetSummary().mEntries[0].mTitle, 32057);
    cFESaveDialog read;
    read.SetStoryStateReader(
        [](void*, tSaveStoryState& out) {
            out = Progress();
            out.mHasStoryMission = true;
            out.mStoryMissionTitle = 77;
            return true;
        },
        nullptr);
    read.FillSaveSummary(true);
    EXPECT_EQ(read.GetSummary().mEntries[0].mTitle, 77);
    EXPECT_EQ(read.GetSummary().mEntries[0].mDay, 3);
}

std::vector<int32_t> gDestroyed;

// Writes its id down as it dies. The base destructor is virtual, so this runs even when the part
// is deleted through a cFEPart pointer.
class cRecordedPart : public cFEPart {
public:
    explicit cRecordedPart(int32_t id) : mId(id) {}
    ~cRecordedPart() override { gDestroyed.push_back(mId); }
    int32_t mId;
};

TEST(TwoPartObject, TheSecondPartGoesBeforeTheFirstAndAMissingPartIsSkipped) {
    // The inner braces end the object's life before the list is checked. Its destructor deletes
    // both parts, so the object owns what it is given, and the parts are made with new.
    gDestroyed.clear();
    { cFETwoPartObject object(new cRecordedPart(1), new cRecordedPart(2)); }
    EXPECT_EQ(gDestroyed, (std::vector<int32_t>{2, 1}));
    gDestroyed.clear();
    { cFETwoPartObject object(new cRecordedPart(1), nullptr); }
    EXPECT_EQ(gDestroyed, (std::vector<int32_t>{1}));
}

}  // namespace

// Spin groups: the selections inside step together, the slider sound only when the first can still
// move (or wraps), the button of the step replayed even at an end, and a group attached again keeps
// each selection once.
#include "library/frontendlib/common/widget/fespingroup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "library/frontendlib/common/fescreen.h"
#include "library/frontendlib/common/widget/febitmap.h"
#include "library/frontendlib/common/widget/femeter.h"
#include "library/frontendlib/common/widget/fetext.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"

namespace {

// The sound hook installed below captures nothing, so the names it receives have to be collected
// at namespace scope. The list outlives a test, which is why SetUp empties it.
std::vector<std::string> gSounds;

class FESpinGroupTest : public ::testing::Test {
protected:
    void SetUp() override {
        gSounds.clear();
        tFEScreenHooks hooks;
        hooks.mPlaySound = [](const char* name) { gSounds.push_back(name); };
        cFEScreen::SetHooks(hooks);
        // A meter's Size is its last index while a bitmap list's Size is its count: Bar with Size
        // 2 and List with Size 3 both run from 0 to 2, so the two can be stepped in lockstep and
        // reach their ends together. Ring with Size 1 has the indices 0 and 1. List sits inside a
        // plain widget to show that a selection finds its group through the widgets between them.
        static const char LAYOUT[] =
            "cFEScreen s {"
            " cFESpinGroup Spin { onLeft = \"WID:Prev\" onRight = \"WID:Next\" onX = \"WID:Next:#1\""
            "  onY = \"WID:NextNoSound\" onL1 = \"WID:PrevNoSound\" onR1 = \"WID:Other\""
            "  cFEMeter Bar { Size = 2 }"
            "  cFEWidget Row { cFEBitmapList List { Size = 3 } }"
            "  cFEFlipBook NextButtonAnim { StateSelect = \"true\" Rate = 1 cFEFlipFrame A { } cFEFlipFrame B { } }"
            "  cFEWidget PrevButtonAnim { }"
            " }"
            " cFESpinGroup Wraps { onRight = \"WID:Next\" cFEMeter Ring { Size = 1 Loop = \"true\" } }"
            " cFESpinGroup Empty { onRight = \"WID:Next\" }"
            " cFEMeter Outside { Size = 5 }"
            "}";
        cFEWidget* root = LoadLayoutText(LAYOUT, static_cast<int32_t>(std::strlen(LAYOUT)), "spin.txt", 0, MEM_TEMP);
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(root->GetType(), FE_TYPE_SCREEN);
        mScreen = static_cast<cFEScreen*>(root);
        mScreen->Activate();
        mSpin = Find<cFESpinGroup>("Spin");
        mBar = Find<cFEMeter>("Bar");
        mList = Find<cFEBitmapList>("List");
        mNextButton = Find<cFEFlipBook>("NextButtonAnim");
        mPrevButton = Find<cFEWidget>("PrevButtonAnim");
    }
    // This runs even when an ASSERT ended SetUp early; mScreen is then still null and the delete
    // does nothing. The hooks are reset so that later tests do not go on recording into gSounds.
    void TearDown() override {
        delete mScreen;
        cFEScreen::SetHooks({});
    }
    // The cast is unchecked: the type asked for has to match what the layout declares under that
    // name.
    template <typename T>
    T* Find(const char* name) {
        return static_cast<T*>(mScreen->FindChild(HashName(name)));
    }
    // The bound of 100 turns a list linked into a ring into a wrong count, where an open walk
    // would never return.
    static int32_t ListLength(const cFESpinGroup* group) {
        int32_t length = 0;
        for (const cFESelection* s = group->GetFirstSelection(); s != nullptr && length < 100; s = s->mNextInGroup)
            ++length;
        return length;
    }

    cFEScreen* mScreen = nullptr;
    cFESpinGroup* mSpin = nullptr;
    cFEMeter* mBar = nullptr;
    cFEBitmapList* mList = nullptr;
    cFEFlipBook* mNextButton = nullptr;
    cFEWidget* mPrevButton = nullptr;
};

TEST_F(FESpinGroupTest, TheSelectionsInsideJoinTheNearestGroupNewestFirst) {
    ASSERT_NE(mSpin, nullptr);
    // List stands after Bar in the layout, so it joined last and heads the chain. The head matters
    // beyond its order: it decides the step sound and gives the group its index.
    EXPECT_EQ(mSpin->GetFirstSelection(), &mList->GetSelection());
    EXPECT_EQ(mList->GetSelection().mNextInGroup, &mBar->GetSelection());
    EXPECT_EQ(ListLength(mSpin), 2);
    EXPECT_EQ(mSpin->GetNextButton(), mNextButton);
    EXPECT_EQ(mSpin->GetPrevButton(), mPrevButton);
    EXPECT_EQ(ListLength(Find<cFESpinGroup>("Wraps")), 1);
    EXPECT_EQ(Find<cFESpinGroup>("Empty")->GetFirstSelection(), nullptr);
    EXPECT_EQ(Find<cFESpinGroup>("Empty")->GetIndex(), 0);
    // Attached again, each selection is still there once: a list that took one twice would loop.
    mScreen->Activate();
    EXPECT_EQ(ListLength(mSpin), 2);
    EXPECT_EQ(Find<cFEMeter>("Outside")->GetSelection().mNextInGroup, nullptr);
}

// Text lists and text boxes join too, and step with the rest.
TEST_F(FESpinGroupTest, TextListsAndTextBoxesJoinTheirGroup) {
    static const char LAYOUT[] =
        "cFEScreen s { cFESpinGroup Texts { onRight = \"WID:Next\""
        "  cFETextList Names { Size = 3 } cFEWidget Row { cFETextBox Pages { } } cFEMeter Level { Size = 3 } }"
        " cFETextList Alone { Size = 3 } }";
    cFEWidget* root = LoadLayoutText(LAYOUT, static_cast<int32_t>(std::strlen(LAYOUT)), "texts.txt", 0, MEM_TEMP);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->GetType(), FE_TYPE_SCREEN);
    // The old screen goes only after the new one has passed its checks, so a failed ASSERT above
    // leaves TearDown a valid mScreen. From here on mSpin, mBar and the other fixture pointers
    // refer to deleted widgets; this test uses only its own lookups.
    delete mScreen;
    mScreen = static_cast<cFEScreen*>(root);
    mScreen->Activate();
    auto* group = Find<cFESpinGroup>("Texts");
    auto* names = Find<cFETextList>("Names");
    auto* pages = Find<cFETextBox>("Pages");
    auto* level = Find<cFEMeter>("Level");
    // Level is declared last and so comes first: the chain runs Level, Pages, Names, the layout
    // read backwards.
    ASSERT_EQ(group->GetFirstSelection(), &level->GetSelection());
    EXPECT_EQ(level->GetSelection().mNextInGroup, &pages->GetSelection());
    EXPECT_EQ(pages->GetSelection().mNextInGroup, &names->GetSelection());
    EXPECT_EQ(ListLength(group), 3);
    EXPECT_TRUE(group->GetFocusable()->FireInput(cFEFocusable::ON_RIGHT, 0));
    EXPECT_EQ(names->GetSelection().GetIndex(), 1);
    EXPECT_EQ(level->GetSelection().GetIndex(), 1);
    EXPECT_EQ(Find<cFETextList>("Alone")->GetSelection().GetIndex(), 0);
}

TEST_F(FESpinGroupTest, StepsSoundOnlyWhenTheFirstSelectionCanMoveAndAlwaysPlayTheirButton) {
    cFEFocusable* block = mSpin->GetFocusable();
    struct tCase {
        int32_t mEvent;
        bool mHandled;
        int32_t mIndex;  // of both selections afterwards
        bool mSound;
        cFEWidget* mButton;  // played by the step
    };
    // The rows share one group and must stay in this order, since each starts at the index the row
    // before left: 0, 0, 1, 2, 2, 1, 0, 1, 1. Moving or adding a row changes the expected index
    // and sound of those after it.
    const tCase cases[] = {
        {cFEFocusable::ON_LEFT, true, 0, false, mPrevButton},  // at the first index: no sound, still played
        {cFEFocusable::ON_RIGHT, true, 1, true, mNextButton},
        {cFEFocusable::ON_X, true, 2, false, mNextButton},      // parameter bit 0: silent
        {cFEFocusable::ON_RIGHT, true, 2, false, mNextButton},  // at the last index without wrap
        {cFEFocusable::ON_L1, true, 1, false, mPrevButton},
        {cFEFocusable::ON_LEFT, true, 0, true, mPrevButton},
        {cFEFocusable::ON_Y, true, 1, false, mNextButton},
        {cFEFocusable::ON_R1, false, 1, false, nullptr},  // a target the group does not know
    };
    for (const tCase& c : cases) {
        gSounds.clear();
        // The button as a step leaves it: inactive, the book some frames on.
        for (cFEWidget* button : {static_cast<cFEWidget*>(mNextButton), mPrevButton}) {
            button->SetFlag(cFEWidget::ACTIVE, false);
            button->ClearState(FE_STATE_SELECT);
        }
        // The book is brought to a frame other than its first, and the assert below confirms it.
        // If the counter were still 0 here, the restart check at the end of the loop would pass
        // without any restart.
        mNextButton->SetState(FE_STATE_SELECT);
        mNextButton->Rewind();
        mNextButton->Update(1.0f / 30.0f);
        mNextButton->Update(1.0f / 30.0f);
        ASSERT_NE(mNextButton->GetCounter(), 0);
        EXPECT_EQ(block->FireInput(c.mEvent, 0), c.mHandled) << c.mEvent;
        EXPECT_EQ(mList->GetSelection().GetIndex(), c.mIndex) << c.mEvent;
        EXPECT_EQ(mBar->GetSelection().GetIndex(), c.mIndex) << c.mEvent;
        EXPECT_EQ(mSpin->GetIndex(), c.mIndex) << c.mEvent;
        EXPECT_EQ(gSounds, c.mSound ? std::vector<std::string>{cFESpinGroup::SOUND} : std::vector<std::string>{})
            << c.mEvent;
        // For the unknown target mButton is null and equals neither button, so both have to stay
        // inactive.
        EXPECT_EQ(mNextButton->HasFlag(cFEWidget::ACTIVE), c.mButton == mNextButton) << c.mEvent;
        EXPECT_EQ(mPrevButton->HasFlag(cFEWidget::ACTIVE), c.mButton == mPrevButton) << c.mEvent;
        // The book starts again from its first frame.
        EXPECT_EQ(mNextButton->GetCounter() == 0, c.mButton == mNextButton) << c.mEvent;
    }
    // A wrapping selection sounds at its end and goes round; a group without selections steps silently.
    gSounds.clear();
    cFESpinGroup* wraps = Find<cFESpinGroup>("Wraps");
    // Index 1 is Ring's last, so the step to the right has to wrap to 0. The sound list compared
    // below covers this step and the one of the empty group, and its single entry belongs to Ring.
    wraps->SetAllSelections(1, false);
    EXPECT_TRUE(wraps->GetFocusable()->FireInput(cFEFocusable::ON_RIGHT, 0));
    EXPECT_EQ(wraps->GetIndex(), 0);
    EXPECT_TRUE(Find<cFESpinGroup>("Empty")->GetFocusable()->FireInput(cFEFocusable::ON_RIGHT, 0));
    EXPECT_EQ(gSounds, std::vector<std::string>{cFESpinGroup::SOUND});
    // A disabled group runs no step.
    mSpin->SetState(FE_STATE_DISABLE);
    EXPECT_FALSE(block->FireInput(cFEFocusable::ON_RIGHT, 0));
    // The last row of the table left the group at 1, and the refused step keeps it there.
    EXPECT_EQ(mSpin->GetIndex(), 1);
}

TEST_F(FESpinGroupTest, TheGameSetsAndStepsEverySelectionTogether) {
    // List and Bar part here: asked for 1, List moves on to 2 while Bar takes 1. The group reports
    // 2 because it reads the head of its chain, which is List.
    mList->GetSelection().DisableIndex(1);
    mSpin->SetAllSelections(1, false);
    EXPECT_EQ(mList->GetSelection().GetIndex(), 2);  // its disabled index skipped
    EXPECT_EQ(mBar->GetSelection().GetIndex(), 1);
    EXPECT_EQ(mSpin->GetIndex(), 2);
    // Two steps down take List from 2 over the disabled 1 to 0, where the second step holds. Bar
    // goes from 1 to 0 and holds as well. Neither call plays a sound, unlike the steps fired by
    // input.
    mSpin->StepAll(false, 2);
    EXPECT_EQ(mList->GetSelection().GetIndex(), 0);
    EXPECT_EQ(mBar->GetSelection().GetIndex(), 0);
    EXPECT_TRUE(gSounds.empty());
}

}  // namespace

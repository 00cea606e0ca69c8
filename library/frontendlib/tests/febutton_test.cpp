// Buttons and input links: links edited at run time, a fired input's actions with their sounds, a focus
// count past the list's end, states passed to the children, and the drag offset a dragged button
// follows without its layout position changing.
#include "library/frontendlib/common/widget/febutton.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "library/frontendlib/common/fescreen.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"

namespace {

// The hook lambdas capture nothing, so what they record or report has to live at namespace scope.
// SetUp empties this list, since it outlives each fixture.
std::vector<std::string> gSounds;
// Unlike gSounds this is not reset by SetUp, so a test that depends on the pointer's place must
// write both values first.
float gPointer[2] = {0.5f, 0.5f};

class cActionScreen : public cFECustomScreen {
public:
    // An "ACT:" link arrives here as an event whose name hash is that of the text after the colon,
    // so "ACT:go" is recorded as HashName("go"). The order of arrival is kept.
    bool HandleEvent(const tFEEventRecord& event, uint32_t) override {
        mActions.push_back(event.mNameHash);
        return true;
    }
    std::vector<uint32_t> mActions;
};

class FEButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        gSounds.clear();
        tFEScreenHooks hooks;
        hooks.mPlaySound = [](const char* name) { gSounds.push_back(name); };
        hooks.mPointerPosition = [](float* x, float* y) {
            *x = gPointer[0];
            *y = gPointer[1];
            return true;
        };
        cFEScreen::SetHooks(hooks);
    }
    void TearDown() override {
        // The screen goes while the hooks are still set. mScreen is null when Load failed or was
        // not called, and deleting null does nothing.
        delete mScreen;
        cFEScreen::SetHooks({});
    }
    // Call it once per test: mScreen is overwritten without deleting an earlier screen. On a parse
    // failure or a root of another type it returns null and leaves mScreen null, so the callers
    // assert on the result before they use mScreen.
    cFEScreen* Load(const char* text) {
        cFEWidget* root = LoadLayoutText(text, static_cast<int32_t>(std::strlen(text)), "button.txt", 0, MEM_TEMP);
        if (root == nullptr || root->GetType() != FE_TYPE_SCREEN) {
            delete root;
            return nullptr;
        }
        mScreen = static_cast<cFEScreen*>(root);
        mCustom = new cActionScreen;
        mScreen->SetCustomScreen(mCustom, 1);
        // The custom screen is attached before activation, so it is already in place for whatever
        // activation sets off.
        mScreen->Activate();
        return mScreen;
    }
    cFEFocusable* Block(const char* name) {
        cFEWidget* widget = mScreen->FindChild(HashName(name));
        return widget != nullptr ? widget->GetFocusable() : nullptr;
    }
    cFEScreen* mScreen = nullptr;
    cActionScreen* mCustom = nullptr;
};

TEST_F(FEButtonTest, FiredLinksMoveTheFocusThenActWithTheirSounds) {
    ASSERT_NE(Load("cFEScreen s { cFEButton b0 { onSelect = \"FOC:next:#2&ACT:go\" onX = \"FOC:next:#99999999999\" }"
                   " cFEButton b1 { } cFEButton b2 { } cFEButton b3 { } }"),
              nullptr);
    cFEFocusable* b0 = Block("b0");
    ASSERT_NE(b0, nullptr);
    EXPECT_TRUE(b0->FireInput(cFEFocusable::ON_SELECT, 0));
    // "next:#2" counts from b0: one step is b1, two is b2.
    EXPECT_EQ(mScreen->GetFocusWidget(0), Block("b2"));
    EXPECT_EQ(mCustom->mActions, (std::vector<uint32_t>{HashName("go")}));
    // The sounds follow the order of the links: the focus move gives FEScroll, then the action
    // gives FESelect.
    EXPECT_EQ(gSounds, (std::vector<std::string>{"FEScroll", "FESelect"}));
    // A count far past the focus list's length stops at its end.
    EXPECT_TRUE(b0->FireInput(cFEFocusable::ON_X, 0));
    // The focus stands on b2 and the count does not fit in 32 bits. The move must neither wrap
    // round to b0 nor turn into a small or negative step, so it ends on b3, the last of the four.
    EXPECT_EQ(mScreen->GetFocusWidget(0), Block("b3"));
    // An input without links does nothing.
    gSounds.clear();
    EXPECT_FALSE(b0->FireInput(cFEFocusable::ON_Y, 0));
    EXPECT_TRUE(gSounds.empty());
}

TEST_F(FEButtonTest, LinksAreFoundSetAndClearedAtRunTime) {
    ASSERT_NE(Load("cFEScreen s { cFEButton b0 { onDown = \"ACT:a&FOC:b1\" } cFEButton b1 { } }"), nullptr);
    cFEFocusable* b0 = Block("b0");
    cFEFocusable* b1 = Block("b1");
    ASSERT_NE(b0->FindInputLink(cFEFocusable::ON_DOWN, cFEAction::FOCUS), nullptr);
    // Links take their slots in the order of the text: "ACT:a" is in slot 0 and "FOC:b1" in slot
    // 1. The lookup goes by kind, so the caller need not know the slot.
    EXPECT_EQ(b0->FindInputLink(cFEFocusable::ON_DOWN, cFEAction::FOCUS)->mTarget, HashName("b1"));
    EXPECT_EQ(b0->FindInputLink(cFEFocusable::ON_DOWN, cFEAction::BACK), nullptr);
    // NUM_EVENTS is no input itself, and an index out of range has to give null rather than read
    // beyond the links.
    EXPECT_EQ(b0->FindInputLink(cFEFocusable::NUM_EVENTS, cFEAction::FOCUS), nullptr);
    // A block that had no links takes one, as a table sets its rows' up and down.
    cFEAction up;
    up.mKind = cFEAction::FOCUS;
    up.mTarget = HashName("b0");
    // Slot 1 is set while slot 0 stays empty, so the fired input below must pass over a NONE
    // action and still run the one after it.
    b1->SetInputLink(cFEFocusable::ON_UP, 1, up);
    b1->SetInputLink(cFEFocusable::ON_UP, 3, up);  // no fourth slot
    EXPECT_EQ(b1->GetAction(cFEFocusable::ON_UP, 0).mKind, cFEAction::NONE);
    EXPECT_TRUE(b1->FireInput(cFEFocusable::ON_UP, 0));
    EXPECT_EQ(mScreen->GetFocusWidget(0), b0);
    b0->ClearInputLink(cFEFocusable::ON_DOWN, 1);
    EXPECT_EQ(b0->FindInputLink(cFEFocusable::ON_DOWN, cFEAction::FOCUS), nullptr);
    // Clearing slot 1 took only the focus link. The "ACT:a" link in slot 0, whose kind is CUSTOM,
    // is still found.
    EXPECT_NE(b0->FindInputLink(cFEFocusable::ON_DOWN, cFEAction::CUSTOM), nullptr);
    b0->ClearInputLinks(cFEFocusable::ON_DOWN);
    EXPECT_FALSE(b0->FireInput(cFEFocusable::ON_DOWN, 0));
}

TEST_F(FEButtonTest, StatesReachTheChildrenAndTheLowFourReplaceEachOther) {
    ASSERT_NE(Load("cFEScreen s { cFEButton outer { cFEButton inner { } } }"), nullptr);
    auto* outer = static_cast<cFEButton*>(mScreen->FindChild(HashName("outer")));
    outer->SetState(FE_STATE_FOCUS);
    outer->SetState(FE_STATE_SELECT);
    outer->SetState(FE_STATE_INCREASE);
    // SELECT replaces FOCUS because both belong to the low four states. INCREASE lies outside that
    // group, so it is added and SELECT stays.
    const uint32_t expected = FE_STATE_SELECT | FE_STATE_INCREASE;
    EXPECT_EQ(Block("outer")->mState, expected);
    // SetState was called on the outer button alone, so the inner one can have these bits only by
    // being passed them.
    EXPECT_EQ(Block("inner")->mState, expected);
}

TEST_F(FEButtonTest, ADraggedButtonDrawsAtTheDragOffsetAndReturnsWhenTheDragEnds) {
    ASSERT_NE(Load("cFEScreen s { DragDrop = \"true\" cFEButton b { X = 0.1 Y = 0.2 W = 0.2 H = 0.1 DragDrop = "
                   "\"true\" } }"),
              nullptr);
    auto* button = static_cast<cFEButton*>(mScreen->FindChild(HashName("b")));
    cFEDragTracker* drag = mScreen->GetDragRecord();
    ASSERT_NE(drag, nullptr);
    const float WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // mWorld is worked out during a render, so one is needed before the resting position can be
    // read.
    mScreen->Render(MATRIX44(), WHITE);
    const COORD3 home = button->mWorld.GetTranslation();
    // The press is written straight into the record instead of coming through input. The source,
    // start point and thresholds must all be set before UpdateDrag can tell a drag from a still
    // press.
    drag->mState = cFEDragTracker::PRESSED;
    drag->mSource = button;
    drag->mStartX = 0.5f;
    drag->mStartY = 0.5f;
    drag->mThresholdX = drag->mThresholdY = 0.01f;
    // The pointer moved 0.1 across and 0.05 down, both beyond the 0.01 threshold, so the press
    // becomes a drag.
    UpdateDrag(drag, 0.6f, 0.55f);
    ASSERT_TRUE(button->IsDragged());
    mScreen->Render(MATRIX44(), WHITE);
    // Pointer x is scaled on its way to world units and y is not: 0.1 across gives about 0.1778,
    // while 0.05 down stays 0.05.
    EXPECT_NEAR(button->mWorld.GetTranslation().x - home.x, 0.1f * 1.7777778f, 1e-5f);
    EXPECT_NEAR(button->mWorld.GetTranslation().y - home.y, 0.05f, 1e-5f);
    EXPECT_FLOAT_EQ(button->mX, 0.1f);
    EXPECT_FALSE(drag->mDragging);  // the move was taken
    UpdateDrag(drag, 0.7f, 0.5f);
    mScreen->Render(MATRIX44(), WHITE);
    // The offset is measured from the start of the press, not from the last move: 0.7 - 0.5 = 0.2,
    // where adding up the moves would give 0.3 and the last move alone 0.1.
    EXPECT_NEAR(button->mWorld.GetTranslation().x - home.x, 0.2f * 1.7777778f, 1e-5f);
    // Nothing restores the position by hand. With the record idle, the next render simply applies
    // no offset.
    drag->mState = cFEDragTracker::IDLE;
    mScreen->Render(MATRIX44(), WHITE);
    EXPECT_NEAR(button->mWorld.GetTranslation().x, home.x, 1e-5f);
    EXPECT_NEAR(button->mWorld.GetTranslation().y, home.y, 1e-5f);
}

}  // namespace

namespace {

// The middle of a widget's hit quad as of the last render.
void Centre(cFEWidget* widget, float* x, float* y) {
    const float(*q)[2] = widget->GetHitQuad();
    *x = (q[0][0] + q[1][0] + q[2][0] + q[3][0]) * 0.25f;
    *y = (q[0][1] + q[1][1] + q[2][1] + q[3][1]) * 0.25f;
}

}  // namespace

TEST_F(FEButtonTest, ADropRunsTheActionOfTheButtonOrTableRowUnderThePointerAndEndsTheDrag) {
    ASSERT_NE(Load("cFEScreen s { DragDrop = \"true\"\n"
                   "  cFEButton src { W = 0.1 H = 0.1 DragDrop = \"true\" }\n"
                   "  cFEButton bin { X = 0.3 W = 0.1 H = 0.1 onDrop = \"ACT:IntoBin\" }\n"
                   "  cFEButton plain { X = 0.6 W = 0.1 H = 0.1 onDrop = \"FOC:src\" }\n"
                   "  cFETable table { Y = 0.5 W = 0.5 H = 0.4 onDrop = \"ACT:IntoTable\"\n"
                   "    cFEWidget hiddenRow { Visible = \"false\" H = 0.5 cFEButton h { onDrop = \"ACT:Hidden\" } }\n"
                   "    cFEWidget row { H = 0.5 cFEButton r { onDrop = \"ACT:Row\" } }\n"
                   "  }\n"
                   "}"),
              nullptr);
    const float WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // This is the only render in the test, so the hit quads read in every case below come from it.
    mScreen->Render(MATRIX44(), WHITE);
    cFEWidget* src = mScreen->FindChild(HashName("src"));
    float rowX = 0.0f;
    float rowY = 0.0f;
    Centre(mScreen->FindChild(HashName("r")), &rowX, &rowY);
    struct tCase {
        const char* name;
        const char* over;  // the widget under the pointer, null: the table below its rows
        bool dragging;     // moved past the threshold, else only pressed
        uint32_t action;   // the action raised, 0 for none
        const char* target;
    };
    // The hidden row comes first in the table, so a search that ignored visibility could pick its
    // button and raise "Hidden" in the third case.
    const tCase cases[] = {
        {"onto a button raising an action", "bin", true, HashName("IntoBin"), "bin"},
        {"onto a button whose drop raises none", "plain", true, 0, nullptr},
        {"onto a table: its visible row's button, not the hidden one above it", "r", true, HashName("Row"), "r"},
        {"onto a table below its rows: no target", nullptr, true, 0, nullptr},
        {"a press that never dragged", "bin", false, 0, nullptr},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        mCustom->mActions.clear();
        // The previous case's dragged and target widgets would otherwise remain, and the cases
        // without an action expect a null target.
        mScreen->SetDropResult(nullptr, nullptr);
        cFEDragTracker* drag = mScreen->GetDragRecord();
        ASSERT_NE(drag, nullptr);
        drag->mState = cFEDragTracker::PRESSED;
        drag->mSource = src;
        drag->mStartX = drag->mStartY = 0.0f;
        drag->mThresholdX = drag->mThresholdY = 0.01f;
        // Each case needs a new proxy, because the drop before it left mClone null. The proxy is
        // under the screen as "DraggingClone" only once the drag has begun.
        drag->mClone = new cFEWidget;
        if (c.dragging) UpdateDrag(drag, 0.2f, 0.2f);
        EXPECT_EQ(mScreen->FindChild(HashName("DraggingClone")) != nullptr, c.dragging);
        if (c.over != nullptr) {
            // The drop is resolved at the position the pointer hook reports, not at the 0.2, 0.2
            // last given to UpdateDrag.
            Centre(mScreen->FindChild(HashName(c.over)), &gPointer[0], &gPointer[1]);
        } else {
            gPointer[0] = rowX;
            // Moving 0.15 down from the row's centre leaves the row but not the table. The table's
            // own "ACT:IntoTable" must still not run there.
            gPointer[1] = rowY + 0.15f;
        }
        // The drop reaches the focused block, whichever it is.
        EXPECT_EQ(mScreen->HandleInput(cFEFocusable::POINTER_DROP, 0), c.action != 0);
        if (c.action != 0) {
            EXPECT_EQ(mCustom->mActions, std::vector<uint32_t>{c.action});
            EXPECT_EQ(mScreen->GetDropDragged(), src);
            EXPECT_EQ(mScreen->GetDropTarget(), mScreen->FindChild(HashName(c.target)));
        } else {
            EXPECT_TRUE(mCustom->mActions.empty());
            EXPECT_EQ(mScreen->GetDropTarget(), nullptr);
        }
        // The drag ends in all five cases, including the drop without a target and the press that
        // never moved.
        EXPECT_EQ(drag->mState, cFEDragTracker::IDLE);
        EXPECT_EQ(drag->mClone, nullptr);
        EXPECT_EQ(mScreen->FindChild(HashName("DraggingClone")), nullptr) << "the proxy left its parent";
    }
}

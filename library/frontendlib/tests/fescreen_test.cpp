// The screen root's focus, navigation requests, hover and input, the focusable blocks' actions, and the
// custom screen's calls.
#include "library/frontendlib/common/fescreen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "library/frontendlib/common/fefocusable.h"
#include "library/systemlib/common/memory.h"

namespace {

// The hook lambdas that SetUp installs capture nothing, so they can write only to globals such as
// this one. Names are kept in play order, and tests compare the whole list, so an extra sound
// fails as well as a missing one.
std::vector<std::string> gSounds;
// Read by the split hook at every call, so a test can flip it halfway through and see the slot
// order change at once.
bool gSplit = false;

const float WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// Refuses just the target "nowhere", and going back while mCanGoBack is false. HasDefault answers
// false, so a default request has nothing to follow. Each transition is kept as one line of text,
// which lets a test check order, number and arguments together.
class cRecordingNavigation : public cFENavigationHandler {
public:
    bool CanGoTo(uint32_t target) override { return target != HashName("nowhere"); }
    bool CanGoBack() override { return mCanGoBack; }
    bool HasDefault() override { return false; }
    void FollowDefault(const tFENavParams*) override { mCalls.push_back("default"); }
    void GoBack(const tFENavParams*) override { mCalls.push_back("back"); }
    void GoTo(uint32_t target, const tFENavParams* params) override {
        // The suffix tells only whether a params pointer arrived: "goto <hash> params" against
        // "goto <hash>". The values inside the params are not recorded.
        mCalls.push_back(std::string("goto ") + std::to_string(target) + (params != nullptr ? " params" : ""));
    }
    void ExitScreen(cFEScreen*, int32_t code, int32_t value) override {
        mCalls.push_back("exit " + std::to_string(code) + " " + std::to_string(value));
    }
    bool mCanGoBack = true;
    std::vector<std::string> mCalls;
};

// Records what the screen calls, and answers as told.
class cRecordingCustom : public cFECustomScreen {
public:
    bool Init() override {
        ++mInits;
        return true;
    }
    // A refusal returns before the base class's Enter runs, and that is what calls Init, so mInits
    // does not move on a refused activation.
    bool Enter(const tFENavParams* params) override { return mRefuseEnter ? false : cFECustomScreen::Enter(params); }
    bool Update() override { return mUpdate; }
    // This and HandleInput log and then answer false, so the input goes on to the focused block.
    // The log therefore shows the order: "pre 20", "input 20", then the event of the block's
    // action.
    bool PreHandleInput(int32_t id, int32_t) override {
        mLog.push_back("pre " + std::to_string(id));
        return false;
    }
    bool HandleInput(int32_t id, int32_t) override {
        mLog.push_back("input " + std::to_string(id));
        return false;
    }
    // Every event is taken except the one named "one". That gives the action tests a failing
    // action ("ACT:one") and a succeeding one ("ACT:two") without further setup. The logged kind
    // is 3 for events sent by name and 7 for those of ACT actions.
    bool HandleEvent(const tFEEventRecord& event, uint32_t) override {
        mLog.push_back("event " + std::to_string(event.mKind) + " " + std::to_string(event.mNameHash));
        return event.mNameHash != HashName("one");
    }
    // Logs the target and event hashes as "target:event". Answering 0 lets the event travel on to
    // the screen above; answering 1 ends its way here.
    int32_t HandleNamedEvent(uint32_t target, uint32_t event, int32_t) override {
        mNamed.push_back(std::to_string(target) + ":" + std::to_string(event));
        return mTakeNamed ? 1 : 0;
    }
    // Binds the single pair Stats:Kills. The address of mProvider serves as an identity, so a test
    // can tell which custom screen answered; its value is never looked at.
    void* CreateDataProvider(uint32_t scope, uint32_t name, int32_t) override {
        return scope == HashName("Stats") && name == HashName("Kills") ? &mProvider : nullptr;
    }
    int32_t mInits = 0;
    bool mRefuseEnter = false;
    bool mUpdate = true;
    bool mTakeNamed = false;
    int32_t mProvider = 0;
    std::vector<std::string> mLog;
    std::vector<std::string> mNamed;
};

// WantsUpdate puts the widget on its screen's update list at activation, and the counter then
// shows whether the screen's Update got as far as its widgets.
class cCountingWidget : public cFEWidget {
public:
    bool WantsUpdate() const override { return true; }
    bool Update(float) override {
        ++mUpdates;
        return true;
    }
    int32_t mUpdates = 0;
};

// Builds the same text that cRecordingCustom::HandleEvent logs. The two formats must change
// together, or the comparisons of mLog fail.
std::string Event(int32_t kind, const char* name) {
    return "event " + std::to_string(kind) + " " + std::to_string(HashName(name));
}

class FEScreenTest : public ::testing::Test {
protected:
    // The hooks belong to the class cFEScreen and not to one screen, so they are set anew before
    // each test and taken out again in TearDown.
    void SetUp() override {
        gSounds.clear();
        gSplit = false;
        tFEScreenHooks hooks;
        hooks.mPlaySound = [](const char* name) { gSounds.push_back(name); };
        hooks.mSplitInput = [] { return gSplit; };
        cFEScreen::SetHooks(hooks);
    }
    void TearDown() override {
        // The root goes first, while the hooks are still in place and mNavigation, a fixture
        // member, still exists. Deleting null is fine for a test that made no screen or has
        // already deleted its own.
        delete mScreen;
        cFEScreen::SetHooks({});
    }
    // The layout's screen with a recording custom screen and navigation, not yet activated.
    cFEScreen* Make(const char* text) {
        cFEWidget* root = LoadLayoutText(text, static_cast<int32_t>(std::strlen(text)), "test.txt", 0, MEM_TEMP);
        EXPECT_NE(root, nullptr) << text;
        // The type is checked before the downcast. On null the caller's ASSERT_NE ends the test
        // before mCustom or mScreen is used.
        if (root == nullptr || root->GetType() != FE_TYPE_SCREEN) return nullptr;
        mScreen = static_cast<cFEScreen*>(root);
        mCustom = new cRecordingCustom;
        mScreen->SetCustomScreen(mCustom, 7);
        mScreen->SetNavigationHandler(&mNavigation);
        return mScreen;
    }
    // Looks in the current mScreen, so it needs a successful Make first. Names are compared by
    // hash, as the layout's references are.
    cFEFocusable* Block(const char* name) { return mScreen->FindFocusable(HashName(name)); }

    cFEScreen* mScreen = nullptr;
    cRecordingCustom* mCustom = nullptr;
    cRecordingNavigation mNavigation;
};

TEST_F(FEScreenTest, ActivationEntersPlacesTheFocusAndRaisesTheEnterEvent) {
    cFEScreen* screen = Make("cFEScreen s { onEnter = \"Entered\" cFEButton first { } cFEButton second { } }");
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->Activate(nullptr, nullptr, nullptr));
    EXPECT_EQ(mCustom->mInits, 1) << "the default Enter calls Init";
    EXPECT_EQ(mCustom->GetScreen(), screen);
    EXPECT_EQ(mCustom->mLog, std::vector<std::string>{Event(3, "Entered")});
    // Activation gives the first button of the layout to every slot, not just to the one of a
    // known controller.
    for (int32_t slot = 0; slot < cFEScreen::NUM_SLOTS; ++slot) EXPECT_EQ(screen->GetFocusWidget(slot), Block("first"));
    EXPECT_EQ(Block("first")->mState, FE_STATE_FOCUS);
    EXPECT_EQ(Block("second")->mState, FE_STATE_NORMAL);
    EXPECT_EQ(Block("first")->mNext, Block("second"));
    EXPECT_EQ(Block("second")->mPrevious, Block("first"));
    // Activated again without leaving in between: Init must run a second time, while the focus
    // list must keep its two entries. Were "second" linked in again, its mNext would no longer be
    // null.
    EXPECT_TRUE(screen->Activate(nullptr, nullptr, nullptr));
    EXPECT_EQ(mCustom->mInits, 2) << "on every activation";
    EXPECT_EQ(Block("second")->mNext, nullptr) << "a second attach registers nothing twice";
}

TEST_F(FEScreenTest, AnEnterThatRefusesLeavesNoEventAndNoFocus) {
    cFEScreen* screen = Make("cFEScreen s { onEnter = \"Entered\" cFEButton first { } }");
    ASSERT_NE(screen, nullptr);
    // Set after Make and before Activate, since Activate is what asks Enter. The enter event and
    // the focus come after that answer, so a refusal leaves both undone.
    mCustom->mRefuseEnter = true;
    EXPECT_FALSE(screen->Activate(nullptr, nullptr, nullptr));
    EXPECT_TRUE(mCustom->mLog.empty());
    EXPECT_EQ(screen->GetFocusWidget(0), nullptr);
    EXPECT_FALSE(screen->IsActive());
}

TEST_F(FEScreenTest, AnUpdateAnsweringFalseFreezesTheWidgets) {
    cFEScreen* screen = Make("cFEScreen s { }");
    ASSERT_NE(screen, nullptr);
    auto* counting = new cCountingWidget;
    // Added before Activate, so the activation finds it and puts it at the head of the update
    // list.
    screen->AddChild(counting);
    screen->Activate();
    ASSERT_EQ(screen->GetUpdateList(), counting);
    // The custom screen's answer decides twice: it is what the screen's Update returns, and on
    // false the widgets of the list are skipped for that frame.
    mCustom->mUpdate = false;
    EXPECT_FALSE(screen->Update(0.1f));
    EXPECT_EQ(counting->mUpdates, 0);
    mCustom->mUpdate = true;
    EXPECT_TRUE(screen->Update(0.1f));
    EXPECT_EQ(counting->mUpdates, 1);
    counting->SetFlag(cFEWidget::ACTIVE, false);
    screen->Update(0.1f);
    EXPECT_EQ(counting->mUpdates, 1) << "an inactive widget is not updated";
}

TEST_F(FEScreenTest, RequestsWaitForTheNextUpdateAndTheLastOneHolds) {
    cFEScreen* screen = Make("cFEScreen s { }");
    ASSERT_NE(screen, nullptr);
    screen->Activate();
    // The handler is asked when the request is made, not when it runs, so a refused target never
    // becomes pending.
    EXPECT_FALSE(screen->RequestNavigation(HashName("nowhere"))) << "refused by the handler";
    EXPECT_FALSE(screen->IsRequestPending());
    EXPECT_TRUE(screen->RequestNavigation(HashName("menu")));
    // Stays in scope until after the Update that runs the request, so the pointer handed over
    // below is valid all that time.
    const tFENavParams params{1, 2};
    // Replaces the waiting "menu" instead of queueing behind it: the next Update makes a single
    // GoTo, to "options", with params.
    EXPECT_TRUE(screen->RequestNavigation(HashName("options"), &params));
    EXPECT_TRUE(mNavigation.mCalls.empty());
    EXPECT_TRUE(screen->HandleInput(18, 0)) << "input is taken while a request waits";
    // The frame that runs a request answers false, although the custom screen's own Update answers
    // true.
    EXPECT_FALSE(screen->Update(0.1f));
    EXPECT_EQ(mNavigation.mCalls, std::vector<std::string>{"goto " + std::to_string(HashName("options")) + " params"});
    // Both numbers must reach ExitScreen unchanged and in this order, which is why they differ.
    EXPECT_TRUE(screen->RequestExit(5, 2));
    screen->Update(0.1f);
    EXPECT_EQ(mNavigation.mCalls.back(), "exit 5 2");
    mNavigation.mCanGoBack = false;
    EXPECT_FALSE(screen->RequestBack());
    EXPECT_FALSE(screen->RequestDefault()) << "no default transition";
}

TEST_F(FEScreenTest, PlayExitBeforeLeaveWaitsForExitCompletedOnce) {
    cFEScreen* screen = Make("cFEScreen s { PlayExitBeforeLeave = \"true\" }");
    ASSERT_NE(screen, nullptr);
    screen->Activate();
    // Answers false although the request is kept: it cannot run yet. IsRequestPending is what
    // tells this from a refusal, where nothing waits.
    EXPECT_FALSE(screen->RequestNavigation(HashName("menu")));
    EXPECT_TRUE(screen->IsRequestPending());
    // An Update alone does not release the request, however often it comes; it waits for the
    // message.
    screen->Update(0.1f);
    EXPECT_TRUE(mNavigation.mCalls.empty());
    screen->SendMessage("SomethingElse", 0);
    EXPECT_TRUE(mCustom->mLog.empty()) << "named events are held while the request waits";
    // Releases the request, which then runs in the next Update. The flag is used up on the way, so
    // the second request below answers true and runs without any message.
    screen->SendMessage("ExitCompleted", 0);
    screen->Update(0.1f);
    ASSERT_EQ(mNavigation.mCalls.size(), 1u);
    EXPECT_FALSE(screen->GetPlayExitBeforeLeave());
    EXPECT_TRUE(screen->RequestNavigation(HashName("menu")));
    screen->Update(0.1f);
    EXPECT_EQ(mNavigation.mCalls.size(), 2u);
}

TEST_F(FEScreenTest, BackIsTakenOnlyWhenNothingElseTookItAndTheRequestWasQueued) {
    cFEScreen* screen = Make("cFEScreen s { cFEButton b { onBack = \"ACT:close\" } cFEButton c { } }");
    ASSERT_NE(screen, nullptr);
    screen->Activate();
    // 20 is the code that runs onBack. Button b has the focus from the activation, and its action
    // is taken, so the screen's own way back is never tried.
    EXPECT_TRUE(screen->HandleInput(20, 0)) << "the focused button's action";
    EXPECT_FALSE(screen->IsRequestPending());
    EXPECT_EQ(mCustom->mLog, (std::vector<std::string>{"pre 20", "input 20", Event(7, "close")}));
    // Button c has no onBack, so from here on the press in slot 0 falls through to the screen's
    // back request.
    screen->SetFocus(Block("c"), 0);
    mNavigation.mCanGoBack = false;
    // Nobody took the input and the handler refuses to go back, so the press counts as unhandled
    // and nothing is queued.
    EXPECT_FALSE(screen->HandleInput(20, 0));
    mNavigation.mCanGoBack = true;
    EXPECT_TRUE(screen->HandleInput(20, 0));
    screen->Update(0.1f);
    EXPECT_EQ(mNavigation.mCalls, std::vector<std::string>{"back"});
    // Three presses give one sound: neither the button's own action nor the refused back plays it,
    // only the back that was queued.
    EXPECT_EQ(gSounds, std::vector<std::string>{"FeAudioKill"}) << "a parentless screen's back";
}

TEST_F(FEScreenTest, HoverFocusesTheLaterOfOverlappingButtons) {
    struct tCase {
        const char* mSecond;
        bool mScroll;
    };
    // An ordinary button takes the focus with a scroll sound; one named BUTTON_BLOCKER takes it
    // too, but without that sound. Each pass builds a screen of its own.
    for (const tCase& c : {tCase{"later", true}, tCase{"BUTTON_BLOCKER", false}}) {
        gSounds.clear();
        // The invisible button stands last on purpose. As the later button wins, it would take the
        // focus here if hovering ignored visibility.
        const std::string text = std::string("cFEScreen s { cFEButton earlier { } cFEButton ") + c.mSecond +
                                 " { } cFEButton hidden { Visible = \"false\" } }";
        cFEScreen* screen = Make(text.c_str());
        ASSERT_NE(screen, nullptr);
        screen->Activate();
        screen->Render(MATRIX44(), WHITE);
        EXPECT_TRUE(screen->HoverAt(0.5f, 0.5f));
        for (int32_t slot = 0; slot < cFEScreen::NUM_SLOTS; ++slot)
            EXPECT_EQ(screen->GetFocusWidget(slot), Block(c.mSecond)) << c.mSecond;
        // The whole list is compared, so a focus change across all the slots must still play the
        // scroll sound just once.
        EXPECT_EQ(gSounds == std::vector<std::string>{"FEScroll"}, c.mScroll) << c.mSecond;
        EXPECT_FALSE(screen->HoverAt(2.0f, 2.0f)) << "off the screen";
        delete mScreen;
        // TearDown deletes mScreen as well, so the pointer is cleared once the pass has deleted
        // its screen.
        mScreen = nullptr;
    }
}

TEST_F(FEScreenTest, SlotsAreVisitedFromEightWithTheSplitHook) {
    cFEScreen* screen = Make("cFEScreen s { cFEButton a { } cFEButton b { } }");
    ASSERT_NE(screen, nullptr);
    screen->Activate();
    // Activation has put "a" in every slot; without this clearing, slots 3 and 9 would not be the
    // sole holders of a focus.
    screen->ClearFocus();
    EXPECT_TRUE(screen->SetFocus(Block("a"), 3));
    EXPECT_TRUE(screen->SetFocus(Block("b"), 9));
    // The search starts at slot 0 without the split hook and meets slot 3 first. With it the
    // search starts at slot 8, meets slot 9 and finds "b".
    EXPECT_EQ(screen->GetFirstFocus(), Block("a"));
    gSplit = true;
    EXPECT_EQ(screen->GetFirstFocus(), Block("b"));
    // Writes slots 0 to 7: slot 3 changes from "a" to "b", while slot 12 stays empty. A block
    // falls back to its normal state when its last slot goes, not at the first loss.
    screen->SetFocusFirstEight(Block("b"));
    EXPECT_EQ(screen->GetFocusWidget(3), Block("b"));
    EXPECT_EQ(Block("a")->mState, FE_STATE_NORMAL) << "a lost its last slot";
    EXPECT_EQ(screen->GetFocusWidget(12), nullptr);
    Block("a")->mState = FE_STATE_DISABLE;
    EXPECT_FALSE(screen->SetFocus(Block("a"), 0)) << "a disabled block is refused";
    screen->ClearFocus();
    EXPECT_EQ(screen->GetFirstFocus(), nullptr);
    EXPECT_EQ(Block("b")->mState, FE_STATE_NORMAL);
}

// Without the hook a step is a plain increment up to NUM_SLOTS. With it, the step after 7 ends the
// loop, and the step after 15 goes round to 0. A loop from 0 thus sees 0 to 7, and one from 8 sees
// 8 to 15 and then 0 to 7.
TEST_F(FEScreenTest, AControllerLoopWithTheSplitHookVisitsOnlyItsHalf) {
    const std::vector<int32_t> all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const std::vector<int32_t> fromEight = {8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7};
    struct tCase {
        bool mSplit;
        int32_t mStart;
        std::vector<int32_t> mVisits;
    } cases[] = {
        {false, 0, all},
        {true, 0, {0, 1, 2, 3, 4, 5, 6, 7}},
        {true, 8, fromEight},
        {false, 8, {8, 9, 10, 11, 12, 13, 14, 15}},
    };
    for (const tCase& c : cases) {
        gSplit = c.mSplit;
        std::vector<int32_t> visits;
        // The limit of 40 is above the 16 visits of the longest case. Should a step never reach
        // NUM_SLOTS, the loop still ends and the comparison fails instead of the test hanging.
        for (int32_t slot = c.mStart; slot != cFEScreen::NUM_SLOTS && visits.size() < 40; NextControllerSlot(slot))
            visits.push_back(slot);
        EXPECT_EQ(visits, c.mVisits) << "split " << c.mSplit << " from " << c.mStart;
    }
}

TEST_F(FEScreenTest, ActionsRunInOrderAndFocusActionsFollowTheirTargets) {
    // An "&" separates the actions of one event, and a second ":" introduces an action's
    // parameter. The buttons stand in focus order b0, b1, b2, b3, which the "prev" action below
    // counts along.
    cFEScreen* screen = Make(
        "cFEScreen s {"
        " cFEButton b0 { onSelect = \"ACT:one&ACT:two\" onUp = \"ACT:one\" }"
        " cFEButton b1 { onRight = \"FOC:b2\" onUp = \"FOC:b0:cont\" onDown = \"FOC:b1\" }"
        " cFEButton b2 { onRight = \"FOC:b3\" onSelect = \"FWD:menu\" onLeft = \"XYZ:b0\" }"
        " cFEButton b3 { onLeft = \"FOC:prev:#2\" onX = \"AC\" onY = \"FWD:nowhere\" } }");
    ASSERT_NE(screen, nullptr);
    screen->Activate();
    // Two actions: both run in order, handled as the second was.
    EXPECT_TRUE(screen->HandleInput(18, 0));
    EXPECT_EQ(mCustom->mLog, (std::vector<std::string>{"pre 18", "input 18", Event(7, "one"), Event(7, "two")}));
    EXPECT_EQ(gSounds, std::vector<std::string>{"FESelect"});
    // The select bit is added to the focus bit instead of replacing it, so the button stays
    // focused while selected.
    EXPECT_EQ(Block("b0")->mState, FE_STATE_FOCUS | FE_STATE_SELECT) << "the select state of onSelect's first action";
    // The same "ACT:one" as above, but now nothing follows it, so its refusal is the answer of the
    // whole event.
    EXPECT_FALSE(Block("b0")->RunEvent(cFEFocusable::ON_UP, 0)) << "one action that failed";

    // To a disabled block: that block's actions for the same event run instead.
    screen->SetFocusAllControllers(Block("b1"));
    Block("b2")->mState = FE_STATE_DISABLE;
    // 41 runs b1's onRight, which aims at b2. As b2 is disabled, its own onRight runs and leads on
    // to b3, and all slots move along, 0 and 15 alike.
    EXPECT_TRUE(screen->HandleInput(41, 0));
    EXPECT_EQ(screen->GetFocusWidget(0), Block("b3"));
    EXPECT_EQ(screen->GetFocusWidget(15), Block("b3"));
    // Two back along the focus list.
    EXPECT_TRUE(screen->HandleInput(45, 0));
    EXPECT_EQ(screen->GetFocusWidget(4), Block("b1"));
    // "cont": the acting slot only; the block's own name does nothing.
    EXPECT_TRUE(screen->HandleInput(37, 5));
    EXPECT_EQ(screen->GetFocusWidget(5), Block("b0"));
    EXPECT_EQ(screen->GetFocusWidget(4), Block("b1"));
    EXPECT_FALSE(Block("b1")->RunEvent(cFEFocusable::ON_DOWN, 4));
    // Kind 7 is never run; a refused navigation is not handled and plays nothing.
    Block("b2")->mState = FE_STATE_NORMAL;
    // Three ways to run nothing: an unknown kind, a text too short to name a kind, and a target
    // that the navigation handler refuses.
    EXPECT_FALSE(Block("b2")->RunEvent(cFEFocusable::ON_LEFT, 0));
    EXPECT_FALSE(Block("b3")->RunEvent(cFEFocusable::ON_X, 0));
    EXPECT_FALSE(Block("b3")->RunEvent(cFEFocusable::ON_Y, 0));
    // Drops the sounds of the steps above, so the list below holds just what the forward action
    // played.
    gSounds.clear();
    EXPECT_TRUE(Block("b2")->RunEvent(cFEFocusable::ON_SELECT, 0));
    EXPECT_EQ(gSounds, std::vector<std::string>{"FESelect"});
    EXPECT_TRUE(screen->IsRequestPending());
}

TEST(FEAction, TheTextOfOneAction) {
    struct tCase {
        const char* mText;
        int32_t mKind;
        uint32_t mTarget;
        int32_t mParameter;
    };
    // A parameter after "#" is read as a number, any other is hashed: "#2" gives 2, "cont" gives
    // its hash. A number too large for 32 bits stops at the largest value, so #99999999999 becomes
    // 0x7FFFFFFF. Unknown or cut-off kinds give an empty action with no target.
    const tCase cases[] = {
        {"FOC:prev:#2", cFEAction::FOCUS, HashName("prev"), 2},
        {"FOC:b0:cont", cFEAction::FOCUS, HashName("b0"), static_cast<int32_t>(HashName("cont"))},
        {"FWD:menu", cFEAction::FORWARD, HashName("menu"), 0},
        {"BAK:", cFEAction::BACK, 0, 0},
        {"DLG:Yes", cFEAction::DIALOG, HashName("Yes"), 0},
        {"XYZ:b0", cFEAction::NONE, 0, 0},
        {"AC", cFEAction::NONE, 0, 0},
        {"FLO", cFEAction::NONE, 0, 0},
        {"WID:spin:#99999999999", cFEAction::WIDGET, HashName("spin"), 0x7FFFFFFF},
    };
    for (const tCase& c : cases) {
        const cFEAction action = ParseFEAction(c.mText, static_cast<int32_t>(std::strlen(c.mText)));
        EXPECT_EQ(action.mKind, c.mKind) << c.mText;
        EXPECT_EQ(action.mTarget, c.mTarget) << c.mText;
        EXPECT_EQ(action.mParameter, c.mParameter) << c.mText;
    }
    // Three at most; a fourth is not read.
    cFEWidget owner;
    cFEFocusable block(&owner, FE_TYPE_BUTTON);
    // Before any event key every record is empty and no event runs anything.
    EXPECT_EQ(block.GetAction(cFEFocusable::ON_SELECT, 0).mKind, cFEAction::NONE);
    EXPECT_FALSE(block.RunEvent(cFEFocusable::ON_SELECT, 0));
    // The key lacks the "on" in front, so it is not an event key and the block leaves the value
    // alone.
    EXPECT_FALSE(block.SetValue(cTextKey("X"), cTextSpan("0.5", 3)));
    const char* text = "ACT:a&ACT:b&ACT:c&ACT:d";
    EXPECT_TRUE(block.SetValue(cTextKey("onX"), cTextSpan(text, static_cast<int32_t>(std::strlen(text)))));
    // Index 2 is the last of the three records and holds "c". The surplus "ACT:d" is passed over
    // without making SetValue fail.
    EXPECT_EQ(block.GetAction(cFEFocusable::ON_X, 2).mTarget, HashName("c"));
    EXPECT_EQ(block.GetAction(cFEFocusable::ON_Y, 0).mKind, cFEAction::NONE);
    // NUM_EVENTS is one past the last event; asking for it gives an empty action instead of
    // reading beyond the table.
    EXPECT_EQ(block.GetAction(cFEFocusable::NUM_EVENTS, 0).mKind, cFEAction::NONE);
    EXPECT_FALSE(block.SetValue(cTextKey("onSideways"), cTextSpan("ACT:a", 5)));
    EXPECT_FALSE(block.SetValue(cTextKey("on"), cTextSpan("ACT:a", 5)));
}

TEST_F(FEScreenTest, NamedEventsTravelUpToTheRootAndCustomDataBindsThroughTheScreens) {
    cFEScreen* screen = Make("cFEScreen outer { cFEScreen inner { cFEButton b { } } }");
    ASSERT_NE(screen, nullptr);
    auto* inner = static_cast<cFEScreen*>(screen->FindChild(HashName("inner")));
    ASSERT_NE(inner, nullptr);
    auto* innerCustom = new cRecordingCustom;
    inner->SetCustomScreen(innerCustom, 8);
    screen->Activate();
    // The inner screen is the head of the outer one's update list, so a single Activate of the
    // root has attached both.
    EXPECT_EQ(screen->GetUpdateList(), inner) << "a nested screen is updated by its screen";
    cFEWidget* button = inner->FindChild(HashName("b"));
    // The dispatcher splits "hud:show" at the colon and hashes both halves; this is the line
    // HandleNamedEvent then logs.
    const std::string named = std::to_string(HashName("hud")) + ":" + std::to_string(HashName("show"));
    // The way goes from the button to the inner custom screen and then to the outer one. Both
    // answer 0, so both have logged the event and the dispatch reports false.
    EXPECT_FALSE(cFEScreen::DispatchNamedEvent(button, "hud:show", 0)) << "nobody took it: dropped";
    EXPECT_EQ(innerCustom->mNamed, std::vector<std::string>{named});
    EXPECT_EQ(mCustom->mNamed, std::vector<std::string>{named});
    mCustom->mTakeNamed = true;
    EXPECT_TRUE(cFEScreen::DispatchNamedEvent(button, "hud:show", 0));
    // Events reach the nested screen's custom screen first.
    screen->SendMessage("Ping", 3);
    EXPECT_EQ(innerCustom->mLog.back(), Event(3, "Ping"));
    // A custom screen that binds nothing passes the name on to the screen above.
    inner->SetCustomScreen(new cFECustomScreen, 8);
    EXPECT_EQ(cFEScreen::BindCustomData(button, "Stats:Kills", 0), &mCustom->mProvider);
    EXPECT_EQ(cFEScreen::BindCustomData(button, "Stats:Deaths", 0), nullptr);
    // A "CustomData" key binds when its screen is attached, through the screens above it.
    cFEWidget* bound = LoadLayoutText("cFEScreen data { CustomData = \"Stats:Kills\" }", 45, "data.txt", 0, MEM_TEMP);
    ASSERT_NE(bound, nullptr);
    screen->AddChild(bound);
    // The root is already active, so the added screen gets its own activation. The first argument
    // names the screen above it, which is where the binding finds mCustom.
    static_cast<cFEScreen*>(bound)->Activate(screen, nullptr, nullptr);
    EXPECT_EQ(static_cast<cFEScreen*>(bound)->GetScreenData(), &mCustom->mProvider);
    EXPECT_TRUE(bound->OwnsData());
    EXPECT_EQ(cFEScreen::BindCustomData(button, "NoColon", 0), nullptr);
}

}  // namespace

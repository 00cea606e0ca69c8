// The dialog manager: which request shows (priority, arrival, asked by the showing dialog), closing with
// the exit animation and the forced exit, the input rules, owners that go, and the answers.
#include "library/frontendlib/common/fedialogmanager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "library/frontendlib/common/fefocusable.h"
#include "library/frontendlib/common/femanager.h"
#include "library/frontendlib/common/fescreen.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/testing/testsupport.h"

namespace {

std::vector<std::string> gLog;

// A dialog class that notes the inputs its screen is given.
class cNotingDialog : public cFECustomScreen {
public:
    bool HandleInput(int32_t code, int32_t slot) override {
        gLog.push_back("input " + std::to_string(code) + " " + std::to_string(slot));
        return true;
    }
};

constexpr const char* PLAIN_LAYOUT =
    "cFEScreen d { cFEButton two_btn_1 { onSelect = \"DLG:OK\" } cFEButton two_btn_2 { onSelect = \"DLG:OK\" } }";
// Layout 1 leaves with an exit animation of a few frames.
constexpr const char* ANIMATED_LAYOUT =
    "cFEScreen d { cFEButton two_btn_1 { } cFEButton two_btn_2 { } cFEWidget w { cFEAnim out { AnimateA = \"true\" "
    "StateExit = \"true\" cFEKeyFrame k0 { Time = 0 A = 1 } cFEKeyFrame k1 { Time = 6 A = 0 Event = "
    "\"ExitCompleted\" } } } }";

cFEScreen* CreateScreen(const tFEDialogRequest& request, int32_t heap, uint32_t mode) {
    const char* text = request.mLayoutId == 1 ? ANIMATED_LAYOUT : PLAIN_LAYOUT;
    if (request.mLayoutId == 13) return nullptr;
    cFEWidget* root = LoadLayoutText(text, static_cast<int32_t>(std::strlen(text)), "dialog", heap, mode);
    if (root == nullptr || root->GetType() != FE_TYPE_SCREEN) return nullptr;
    cFEScreen* screen = static_cast<cFEScreen*>(root);
    screen->SetCustomScreen(new cNotingDialog, 0);
    gLog.push_back(std::string("show ") + request.GetName());
    return screen;
}

void DestroyScreen(cFEScreen* screen) {
    gLog.push_back("destroy");
    delete screen;
}

void PlaySound(const char* cue, uint32_t flags) { gLog.push_back(std::string(cue) + (flags & 1 ? "!" : "")); }

// Hears the answers and the destroy-all events.
class cOwner : public cFEEventHandler {
public:
    bool OnEvent(const tFEEventRecord& event, uint32_t flags) override {
        mEvents.push_back({event.mKind, event.mNameHash, static_cast<uint32_t>(event.mValue), flags});
        return true;
    }
    struct tHeard {
        int32_t mKind;
        uint32_t mKey;
        uint32_t mValue;
        uint32_t mFlags;
    };
    std::vector<tHeard> mEvents;
};

constexpr uint32_t YES = HashName("Yes");
constexpr uint32_t NO = HashName("No");
constexpr uint32_t OK = HashName("OK");
constexpr uint32_t CANCEL = HashName("Cancel");

tFEDialogRequest* Request(const char* name, int32_t priority, cFEEventHandler* owner = nullptr, int32_t layout = 0) {
    tFEDialogRequest* request = new tFEDialogRequest;
    request->mKey = HashName(name);
    request->mKeyName = name;
    request->mPriority = priority;
    request->mOwner = owner;
    request->mLayoutId = layout;
    request->mButtonCount = 2;
    request->mButtons[0] = {10000, YES};
    request->mButtons[1] = {10001, NO};
    return request;
}

std::vector<std::string> Shows() {
    std::vector<std::string> shows;
    for (const std::string& line : gLog)
        if (line.rfind("show ", 0) == 0) shows.push_back(line.substr(5));
    return shows;
}

std::string TopName(const cFEDialogManager& dialogs) {
    const tFEDialogRequest* top = dialogs.GetTopDialog();
    return top != nullptr ? top->GetName() : "";
}

class FEDialogManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        gLog.clear();
        tFEDialogHooks hooks;
        hooks.mCreateScreen = CreateScreen;
        hooks.mDestroyScreen = DestroyScreen;
        hooks.mPlaySound = PlaySound;
        cFEDialogManager::SetHooks(hooks);
    }
    void TearDown() override { cFEDialogManager::SetHooks({}); }
};

}  // namespace

TEST_F(FEDialogManagerTest, PriorityArrivalAndTheAskingDialogDecideWhatShows) {
    cFEDialogManager dialogs;
    dialogs.RequestDialog(Request("A", 0));
    dialogs.RequestDialog(Request("B", 0));
    EXPECT_EQ(Shows(), (std::vector<std::string>{"A"}));  // equal priority waits its turn
    dialogs.RequestDialog(Request("C", 1));
    EXPECT_EQ(Shows(), (std::vector<std::string>{"A", "C"}));  // a higher one shows at once, above
    EXPECT_EQ(TopName(dialogs), "C");
    // A dialog asked by the showing dialog's screen shows above it at equal priority.
    dialogs.RequestDialog(Request("D", 1, dialogs.GetDialogScreen(HashName("C"))));
    EXPECT_EQ(TopName(dialogs), "D");
    EXPECT_STREQ(dialogs.GetActiveList()->mNext->GetName(), "C");
    EXPECT_TRUE(dialogs.CloseDialog(HashName("D"), dialogs.GetDialogScreen(HashName("C"))));
    dialogs.Update(0.1f);
    EXPECT_TRUE(dialogs.CloseDialog(HashName("C"), nullptr));
    dialogs.Update(0.1f);
    // B waits while A (equal priority) shows, and shows once A went.
    EXPECT_EQ(Shows(), (std::vector<std::string>{"A", "C", "D"}));
    EXPECT_TRUE(dialogs.IsDialogOpen(HashName("B")));
    EXPECT_EQ(dialogs.FindQueuedDialog(HashName("B"))->mScreen, nullptr);
    EXPECT_TRUE(dialogs.CloseDialog(HashName("A"), nullptr));
    dialogs.Update(0.1f);
    EXPECT_EQ(Shows(), (std::vector<std::string>{"A", "C", "D", "B"}));
    // Closing what is not open changes nothing; a queued one is freed without showing.
    EXPECT_FALSE(dialogs.CloseDialog(HashName("A"), nullptr));
    dialogs.RequestDialog(Request("E", 0));
    EXPECT_TRUE(dialogs.CloseDialog(HashName("E"), nullptr));
    EXPECT_FALSE(dialogs.IsDialogOpen(HashName("E")));
    // A layout that gives no screen does not hold the pads.
    dialogs.RequestDialog(Request("F", 5, nullptr, 13));
    EXPECT_FALSE(dialogs.IsDialogOpen(HashName("F")));
    EXPECT_EQ(TopName(dialogs), "B");
}

TEST_F(FEDialogManagerTest, TheNextDialogWaitsForTheExitAndACloseCutShortIsLogged) {
    cFEDialogManager dialogs;
    dialogs.RequestDialog(Request("Top", 0, nullptr, 1));
    dialogs.RequestDialog(Request("Waiting", 0));
    EXPECT_TRUE(dialogs.CloseDialog(HashName("Top"), nullptr));
    EXPECT_EQ(gLog.back(), "FEDialogHide!");
    EXPECT_EQ(dialogs.GetClosingDialog()->mKey, HashName("Top"));
    dialogs.Update(0.01f);
    EXPECT_EQ(Shows(), (std::vector<std::string>{"Top"}));  // the exit is still playing
    for (int32_t i = 0; i < 10 && Shows().size() < 2; ++i) dialogs.Update(0.1f);
    EXPECT_EQ(Shows(), (std::vector<std::string>{"Top", "Waiting"}));
    EXPECT_EQ(dialogs.GetClosingDialog(), nullptr);

    // A dialog that must show while another is closing finishes that close at once.
    dialogs.CloseDialogNow(HashName("Waiting"), nullptr);
    dialogs.RequestDialog(Request("Slow", 0, nullptr, 1));
    dialogs.CloseDialog(HashName("Slow"), nullptr);
    testing::internal::CaptureStdout();
    dialogs.RequestDialog(Request("Urgent", 2));
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("[FE] Loading dialog (\"Urgent\") forced exit of (\"Slow\")\n"), std::string::npos) << output;
    EXPECT_FALSE(dialogs.IsDialogOpen(HashName("Slow")));
    EXPECT_EQ(TopName(dialogs), "Urgent");
}

TEST_F(FEDialogManagerTest, TheTopDialogTakesInputUnlessItPassesItOrTheSlotIsAboveSeven) {
    struct tCase {
        uint32_t mFlags;
        int32_t mSlot;
        bool mHandled;
    };
    const tCase cases[] = {
        {0, 3, true},  {0, 9, true},   // modal: the screens below see nothing
        {1, 3, false}, {1, 9, false},  // pass-through: the pads reach the screens
        {2, 3, true},  {2, 9, false},  // the first eight slots only
    };
    for (const tCase& c : cases) {
        cFEDialogManager dialogs;
        EXPECT_FALSE(dialogs.HandleInput(18, c.mSlot));
        tFEDialogRequest* request = Request("Modal", 0);
        request->mInputFlags = c.mFlags;
        dialogs.RequestDialog(request);
        gLog.clear();
        EXPECT_EQ(dialogs.HandleInput(18, c.mSlot), c.mHandled) << c.mFlags << " " << c.mSlot;
        EXPECT_EQ(dialogs.IsInputHeld(), (c.mFlags & 1) == 0);
        EXPECT_EQ(gLog.size(), c.mHandled ? 1u : 0u) << c.mFlags << " " << c.mSlot;
    }
}

TEST_F(FEDialogManagerTest, AnOwnerThatGoesTakesItsDialogsWithoutEventsAndDestroyAllTellsTheOwners) {
    cFEDialogManager dialogs;
    cOwner* going = new cOwner;
    cOwner staying;
    dialogs.RequestDialog(Request("Shown", 1, going));
    dialogs.RequestDialog(Request("Queued", 0, going));
    dialogs.RequestDialog(Request("Other", 0, &staying));
    delete going;
    EXPECT_FALSE(dialogs.IsDialogOpen(HashName("Shown")));
    EXPECT_FALSE(dialogs.IsDialogOpen(HashName("Queued")));
    EXPECT_EQ(TopName(dialogs), "Other");  // the next one showed
    EXPECT_TRUE(staying.mEvents.empty());

    dialogs.RequestDialog(Request("Later", 0, &staying));
    dialogs.DestroyAllDialogs(5);
    ASSERT_EQ(staying.mEvents.size(), 2u);  // the active one and the queued one
    for (const cOwner::tHeard& heard : staying.mEvents) {
        EXPECT_EQ(heard.mKind, 3);
        EXPECT_EQ(heard.mKey, HashName("ON_DESTROY_ALL_DIALOGS"));
        EXPECT_EQ(heard.mValue, 5u);
    }
    EXPECT_EQ(dialogs.GetActiveList(), nullptr);
    EXPECT_EQ(dialogs.GetQueuedList(), nullptr);
}

TEST_F(FEDialogManagerTest, AnswersComeFromTheFocusedButtonSlotFoursOwnAnswerOrABack) {
    struct tCase {
        const char* mName;
        const char* mFocus;  // the button focused in slot 0 and 4
        uint32_t mCode;
        int32_t mSlot;
        uint32_t mAnswer;
        bool mBackCue;
    };
    const tCase cases[] = {
        {"second button", "two_btn_2", OK, 0, NO, true},  // its answer; a matched "No" plays FEBack
        {"first button", "two_btn_1", OK, 0, YES, false},
        {"slot 4 cancels", "two_btn_1", CANCEL, 4, CANCEL, false},  // the caller's own answer wins on slot 4
        {"slot 4 other", "two_btn_1", HashName("Else"), 4, YES, false},
        {"not a controller", "two_btn_2", HashName("skip"), 16, HashName("skip"), false},  // no lookup
        {"back", "two_btn_2", 0, -1, 0, false},  // a back answers 0 for slot 16
    };
    for (const tCase& c : cases) {
        cFEDialogManager dialogs;
        cOwner owner;
        dialogs.RequestDialog(Request("Ask", 0, &owner));
        cFEScreen* screen = dialogs.GetDialogScreen(HashName("Ask"));
        ASSERT_NE(screen, nullptr);
        screen->SetFocusAllControllers(screen->FindFocusable(HashName(c.mFocus)));
        gLog.clear();
        if (c.mSlot < 0)
            dialogs.CancelTopDialog();
        else
            dialogs.AnswerDialogOfScreen(screen, c.mCode, c.mSlot);
        ASSERT_EQ(owner.mEvents.size(), 1u) << c.mName;
        EXPECT_EQ(owner.mEvents[0].mKind, 7) << c.mName;
        EXPECT_EQ(owner.mEvents[0].mKey, HashName("Ask")) << c.mName;
        EXPECT_EQ(owner.mEvents[0].mValue, c.mAnswer) << c.mName;
        EXPECT_EQ(owner.mEvents[0].mFlags, static_cast<uint32_t>(c.mSlot < 0 ? 16 : c.mSlot)) << c.mName;
        const bool back = std::find(gLog.begin(), gLog.end(), "FEBack") != gLog.end();
        EXPECT_EQ(back, c.mBackCue) << c.mName;
        EXPECT_EQ(dialogs.GetClosingDialog()->mKey, HashName("Ask")) << c.mName;
    }
}

// A button's own "DLG:" exit reaches the manager as the dialog screen's navigation handler.
TEST_F(FEDialogManagerTest, AButtonsExitAnswersThroughTheScreensUpdate) {
    cFEDialogManager dialogs;
    cOwner owner;
    dialogs.RequestDialog(Request("Ask", 0, &owner));
    cFEScreen* screen = dialogs.GetDialogScreen(HashName("Ask"));
    cFEFocusable* second = screen->FindFocusable(HashName("two_btn_2"));
    screen->SetFocusAllControllers(second);
    ASSERT_TRUE(second->RunEvent(cFEFocusable::ON_SELECT, 2));
    dialogs.Update(0.1f);
    ASSERT_EQ(owner.mEvents.size(), 1u);
    EXPECT_EQ(owner.mEvents[0].mValue, NO);
    dialogs.Update(0.1f);
    EXPECT_FALSE(dialogs.IsDialogOpen(HashName("Ask")));
}

// A new chain under the dialogs: each showing dialog's screen is made again, the lowest first; a dialog
// its old screen asked for went with that screen.
TEST_F(FEDialogManagerTest, RecreatingTheScreensMakesEachAgainFromTheBottomUp) {
    cFEDialogManager dialogs;
    dialogs.RequestDialog(Request("Low", 0));
    dialogs.RequestDialog(Request("High", 1));
    dialogs.RequestDialog(Request("Asked", 1, dialogs.GetDialogScreen(HashName("High"))));
    gLog.clear();
    dialogs.RecreateDialogScreens();
    EXPECT_EQ(Shows(), (std::vector<std::string>{"Low", "High"}));
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "destroy"), 3);  // the two rebuilt, and the asked one's
    EXPECT_NE(dialogs.GetDialogScreen(HashName("High")), nullptr);
    EXPECT_FALSE(dialogs.IsDialogOpen(HashName("Asked")));
    EXPECT_EQ(TopName(dialogs), "High");
}

// The front-end manager's delayed commands focus a dialog's button by its index and give a dialog its result.
TEST_F(FEDialogManagerTest, TheDelayedCommandsFocusADialogsButtonAndAnswerIt) {
    cFEManager manager{tFEStartupWords{}};
    cFEDelayedCommandQueue queue(4);
    manager.SetCommandQueue(&queue);
    cOwner owner;
    manager.GetDialogManager().RequestDialog(Request("Ask", 0, &owner));
    tFEDelayedCommand focus;
    focus.mType = tFEDelayedCommand::FOCUS_DIALOG_BUTTON;
    focus.mTarget = HashName("Ask");
    focus.mButtonIndex = 1;
    focus.mDelay = 1;
    tFEDelayedCommand result = focus;
    result.mType = tFEDelayedCommand::DIALOG_RESULT;
    result.mValue = static_cast<int32_t>(OK);
    result.mControllerOrSecondValue = 0;
    ASSERT_TRUE(queue.Push(focus));
    ASSERT_TRUE(queue.Push(result));
    manager.Update(0.1f);
    const cFEScreen* screen = manager.GetDialogManager().GetDialogScreen(HashName("Ask"));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetFocusWidget(0)->mOwner->mNameHash, HashName("two_btn_2"));
    manager.Update(0.1f);
    ASSERT_EQ(owner.mEvents.size(), 1u);
    EXPECT_EQ(owner.mEvents[0].mValue, NO);
}

TEST(FEDialogRequestTest, TheCallersTextIsCopiedAndCut) {
    tFEDialogRequest request;
    char buffer[32] = "Save the game?";
    request.SetText(buffer);
    std::strcpy(buffer, "reused");
    EXPECT_STREQ(request.GetText(), "Save the game?");
    const std::string longText(600, 'x');
    request.SetText(longText.c_str());
    EXPECT_EQ(std::strlen(request.GetText()), 511u);
    request.SetText(nullptr);
    EXPECT_STREQ(request.GetText(), "");
    request.mKeyName = "DlgSave";
    EXPECT_STREQ(request.GetName(), "DlgSave");
}

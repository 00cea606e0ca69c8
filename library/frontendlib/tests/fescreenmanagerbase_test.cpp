// The screen manager base: its screen list, overlays, top overlay nesting, render layers, held viewport
// resumes and the order events and renders visit; and the event manager's scan of the pads: presses,
// the swap, the directional stop, a disconnected pad and the window's focus.
#include "library/frontendlib/common/fescreenmanagerbase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "library/frontendlib/common/feeventmanager.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"

namespace {

// Shared by the custom screens and the manager below, so one list shows the order between a
// screen's calls and the manager's.
std::vector<std::string> gLog;

// A custom screen that records what reaches it under its screen's name.
class cLoggingCustom : public cFECustomScreen {
public:
    explicit cLoggingCustom(std::string name, bool takesEvents = false) : mName(std::move(name)), mTakes(takesEvents) {}
    bool HandleInput(int32_t code, int32_t slot) override {
        gLog.push_back(mName + " input " + std::to_string(code) + " " + std::to_string(slot));
        return mTakes;
    }
    bool HandleEvent(const tFEEventRecord& event, uint32_t flags) override {
        gLog.push_back(mName + " event " + std::to_string(event.mNameHash) + " " + std::to_string(flags));
        return mTakes;
    }
    void Exit() override { gLog.push_back(mName + " exit"); }

private:
    std::string mName;
    bool mTakes;
};

// Builds its screens from a bare name instead of a layout file, and logs the calls whose order the
// tests check. HandleGlobalInput answers false after logging, so its line shows that an input was
// not taken by the screen.
class cTestManager : public cFEScreenManagerBase {
public:
    // Clears both lists here, while the overrides of this class can still be reached. In the base
    // class's destructor a virtual call no longer arrives at this DestroyScreen.
    ~cTestManager() override {
        UnloadAllScreens();
        DeleteAllOverlays();
    }
    bool AcceptsControllerInput(int32_t slot) override { return slot != mRefusedSlot; }
    void OnInputLinksParsed(const char*) override {}
    void OnInputLinkFired(const char*) override {}
    bool IsLoadingBlocking() override { return false; }
    bool HandleGlobalInput(int32_t code, int32_t slot) override {
        gLog.push_back("global " + std::to_string(code) + " " + std::to_string(slot));
        return false;
    }
    void OnScreenSetChanged() override {
        gLog.push_back("set changed");
        ClearPendingRoot();
    }
    void RestartLoadingIfShown() override {}
    void FinishRestartedLoading() override {}
    void SuspendViewports(const char* name) override { gLog.push_back(std::string("suspend ") + name); }
    void ResumeViewports(const char* name) override { gLog.push_back(std::string("resume ") + name); }
    void HideOnlineNotices() override {
        // The game takes its resident notices out of the list so that they survive.
        for (cFEScreen* notice : mNotices) RemoveOverlay(notice);
    }
    void ResumeRumble() override { gLog.push_back("rumble"); }
    // The layout name becomes the screen's name, so a flow entry's File can be found afterwards
    // with FindOverlay under that same name.
    cFEScreen* CreateScreen(const char* layout) override { return Make(layout); }
    void DestroyScreen(cFEScreen* screen) override {
        // Logged before the delete, since the name is read from the screen itself.
        gLog.push_back(std::string("destroy ") + screen->GetName());
        delete screen;
    }
    void CloseDialog(uint32_t key) override { DeleteOverlaysNamed(key); }

    // Gives an empty screen, such as "cFEScreen a { }", in no list yet. The caller must hand it to
    // a manager or delete it. The custom screen gets the same name, so the log lines and the
    // lookups by hash agree.
    static cFEScreen* Make(const char* name, bool takesEvents = false) {
        const std::string text = std::string("cFEScreen ") + name + " { }";
        cFEWidget* root = LoadLayoutText(text.c_str(), static_cast<int32_t>(text.size()), name, 0, MEM_TEMP);
        if (root == nullptr) return nullptr;
        auto* screen = static_cast<cFEScreen*>(root);
        screen->SetName(name, static_cast<int32_t>(std::strlen(name)));
        screen->SetCustomScreen(new cLoggingCustom(name, takesEvents), 0);
        return screen;
    }

    // -1 matches no slot, so by default every slot is accepted.
    int32_t mRefusedSlot = -1;
    // Plain pointers to overlays that a test wants to outlive DeleteAllOverlays; that test also
    // has to delete them.
    std::vector<cFEScreen*> mNotices;
};

constexpr const char* DISCONNECTED_FLOW = "ControllerDisconnected { File = \"ControllerDisconnected\" }";

// Needed before a pad is lost: the flow entry is what lets the manager find the screen to show for
// it.
void LoadDisconnectedFlow(cFEScreenManagerBase& manager) {
    manager.GetFlow(cFEScreenManagerBase::MAIN_FLOW)
        .ParseFlow(DISCONNECTED_FLOW, static_cast<int32_t>(std::strlen(DISCONNECTED_FLOW)), 0);
}

// Follows mNextSibling, the link that both the screen list and the overlay list use, so it works
// from the head of either. An empty list gives an empty vector.
std::vector<std::string> Names(cFEScreen* head) {
    std::vector<std::string> names;
    for (cFEScreen* s = head; s != nullptr; s = static_cast<cFEScreen*>(s->mNextSibling)) names.push_back(s->GetName());
    return names;
}

class FEScreenManagerBaseTest : public ::testing::Test {
protected:
    // The manager of the previous test logs exits and destroys while it is being destructed, after
    // that test's body. Clearing here keeps those lines out of this test.
    void SetUp() override { gLog.clear(); }
    // A new screen goes to the end of the list and becomes the active one, so the order of these
    // calls decides who is asked first and who gets input.
    cFEScreen* Screen(const char* name, bool takes = false) {
        cFEScreen* screen = cTestManager::Make(name, takes);
        mManager.AddScreen(screen, nullptr);
        return screen;
    }
    cFEScreen* Overlay(const char* name) {
        cFEScreen* screen = cTestManager::Make(name);
        mManager.AddOverlay(screen);
        return screen;
    }
    cTestManager mManager;
};

}  // namespace

TEST_F(FEScreenManagerBaseTest, TopOverlaysNestAndOnlyTheLastPopRestoresTheFirstScreen) {
    cFEScreen* first = Screen("first");
    // Made without adding it to the manager, as pushing and popping are what put it among the
    // overlays and take it out.
    cFEScreen* loading = cTestManager::Make("loading");
    EXPECT_FALSE(mManager.PopTopOverlay(loading)) << "a pop at 0";
    EXPECT_EQ(mManager.GetTopOverlayCount(), 0);
    struct tStep {
        bool push;
        bool answer;
        int32_t overlays;
        bool firstShown;
    };
    // The count goes 1, 2, 1, 0. Only the push that leaves 0 and the pop that returns to 0 answer
    // true and change anything; the two in between keep one overlay up and the first screen
    // hidden. The refused pop above must not have taken the count below 0, or the first push here
    // would not count as the first.
    const tStep steps[] = {
        {true, true, 1, false}, {true, false, 1, false}, {false, false, 1, false}, {false, true, 0, true}};
    for (const tStep& step : steps) {
        EXPECT_EQ(step.push ? mManager.PushTopOverlay(loading) : mManager.PopTopOverlay(loading), step.answer);
        EXPECT_EQ(mManager.GetOverlayCount(), step.overlays);
        EXPECT_EQ(first->HasFlag(cFEWidget::VISIBLE), step.firstShown);
        EXPECT_EQ(first->HasFlag(cFEWidget::ACTIVE), step.firstShown);
    }
    // One call for the whole run: neither the pop at 0 nor the inner pop resumes the rumble.
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "rumble"), 1);
    // The last pop took it out of the overlays, so the manager no longer deletes it.
    delete loading;
}

TEST_F(FEScreenManagerBaseTest, UnloadingAndRemovingKeepTheOtherEntriesLinked) {
    // The only screen: none is active afterwards.
    cFEScreen* only = Screen("only");
    EXPECT_EQ(mManager.GetActiveScreen(), only);
    // With no screen left there is no name to answer, so the hash is 0, the same as for a null
    // screen.
    EXPECT_EQ(mManager.UnloadScreen(only), 0u);
    EXPECT_EQ(mManager.GetActiveScreen(), nullptr);
    EXPECT_EQ(mManager.UnloadScreen(nullptr), 0u);
    // The custom screen's Exit runs before the screen is destroyed, and unloading null has added
    // no line.
    EXPECT_EQ(gLog, (std::vector<std::string>{"only exit", "destroy only"}));

    cFEScreen* a = Screen("a");
    Screen("b");
    cFEScreen* c = Screen("c");
    // The answer is the name hash of the last screen still in the list. Taking the tail c leaves b
    // there, and taking the head a below leaves b as well.
    EXPECT_EQ(mManager.UnloadScreen(c), HashName("b"));
    EXPECT_EQ(mManager.GetScreenCount(), 2);
    EXPECT_EQ(mManager.UnloadScreen(a), HashName("b"));
    EXPECT_EQ(Names(mManager.GetFirstScreen()), (std::vector<std::string>{"b"}));

    // The third of four overlays leaves the others in their order; removing one twice changes nothing.
    Overlay("o1");
    Overlay("o2");
    cFEScreen* third = Overlay("o3");
    Overlay("o4");
    // Adding an overlay that is already in the list is ignored. Linking it a second time would put
    // one screen at two places through one link field.
    mManager.AddOverlay(third);
    EXPECT_EQ(mManager.GetOverlayCount(), 4);
    mManager.RemoveOverlay(third);
    mManager.RemoveOverlay(third);
    EXPECT_EQ(Names(mManager.GetFirstOverlay()), (std::vector<std::string>{"o1", "o2", "o4"}));
    // The link is cleared on removal, so the screen carries no pointer into a list it has left.
    EXPECT_EQ(third->mNextSibling, nullptr);
    EXPECT_EQ(mManager.FindOverlay(HashName("o4")),
              static_cast<cFEScreen*>(mManager.GetFirstOverlay()->mNextSibling->mNextSibling));
    EXPECT_EQ(mManager.FindOverlay(HashName("o3")), nullptr);
    // Out of the list, so the manager's destructor does not reach it and the test has to delete
    // it.
    delete third;
}

TEST_F(FEScreenManagerBaseTest, AScreenThatLeavesOneListLeavesEveryListAndLayer) {
    // A screen of the list cannot also be an overlay: both would link through one field.
    cFEScreen* shown = Screen("shown");
    mManager.AddOverlay(shown);
    EXPECT_EQ(mManager.GetOverlayCount(), 0);
    // A screen held by a layer and unloaded: the layer lets it go with it.
    EXPECT_EQ(mManager.SetLayerScreen(21, shown, 23, 6), nullptr);
    mManager.UnloadScreen(shown);
    EXPECT_EQ(mManager.GetLayerScreen(21), nullptr);
    // An overlay unloaded as a screen: it leaves the overlays before it goes.
    cFEScreen* notice = Overlay("notice");
    Screen("kept");
    // UnloadScreen is given a screen that stands in the other list. It has to leave the overlays
    // before it is destroyed, and "kept" must stay untouched.
    mManager.UnloadScreen(notice);
    EXPECT_EQ(mManager.GetOverlayCount(), 0);
    EXPECT_EQ(Names(mManager.GetFirstScreen()), (std::vector<std::string>{"kept"}));
    // Out of range layers hold nothing.
    EXPECT_EQ(mManager.SetLayerScreen(cFEScreenManagerBase::NUM_LAYERS, notice, 0, 6), nullptr);
    EXPECT_EQ(mManager.GetLayerScreen(-1), nullptr);
}

TEST_F(FEScreenManagerBaseTest, DeletingAllOverlaysKeepsTheNoticesTheGameTakesOut) {
    cFEScreen* onCall = Overlay("on_call");
    cFEScreen* remoteReady = Overlay("remote_ready");
    Overlay("a");
    Overlay("b");
    Overlay("a");
    // These two are what HideOnlineNotices takes out of the list. DeleteAllOverlays calls it
    // before deleting, so they leave the list alive.
    mManager.mNotices = {onCall, remoteReady};
    // Deletes every overlay of that name, here one on each side of "b", so the walk has to go on
    // past a deleted entry.
    mManager.DeleteOverlaysNamed(HashName("a"));
    EXPECT_EQ(Names(mManager.GetFirstOverlay()), (std::vector<std::string>{"on_call", "remote_ready", "b"}));
    mManager.DeleteAllOverlays();
    EXPECT_EQ(mManager.GetOverlayCount(), 0);
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "destroy b"), 1);
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "destroy on_call"), 0);
    // The manager let go of both without destroying them, so they now belong to the test.
    delete onCall;
    delete remoteReady;
}

TEST_F(FEScreenManagerBaseTest, ASecondHeldResumeInAFrameResumesTheFirstAtOnceAndItselfAtTheNextUpdate) {
    // The manager holds one name at a time. The second call finds "first" still held, resumes it
    // on the spot and takes its place; "second" then waits for the Update.
    mManager.DeferViewportResume("first");
    mManager.DeferViewportResume("second");
    EXPECT_EQ(gLog, (std::vector<std::string>{"resume first"}));
    mManager.Update(0.0f, false);
    EXPECT_EQ(gLog, (std::vector<std::string>{"resume first", "resume second"}));
    EXPECT_FALSE(mManager.HasHeldResumeName());
}

TEST_F(FEScreenManagerBaseTest, EventsStopAtTheFirstScreenThatTakesThemAndSkipOverlays) {
    Overlay("overlay");
    Screen("head");
    Screen("taker", true);
    Screen("last", true);
    // Screens are asked from the head of the list. "head" declines, "taker" takes it, and "last"
    // is never asked although it would take it too. The 3 arrives unchanged as the flags.
    EXPECT_TRUE(mManager.SendEvent({tFEEventRecord::KIND_NAMED, 5, 0, 0}, 3));
    EXPECT_EQ(gLog, (std::vector<std::string>{"head event 5 3", "taker event 5 3"}));
    gLog.clear();
    // Input goes to the active screen, then to the game's global input.
    EXPECT_TRUE(mManager.HandleInput(18, 0));
    EXPECT_EQ(gLog, (std::vector<std::string>{"last input 18 0"}));
}

TEST_F(FEScreenManagerBaseTest, AtLoadingStateThreeOnlyOverlaysRenderAndUpdate) {
    // Render order is what reaches the screens' custom PreRender hooks; count the widgets' renders instead.
    cFEScreen* overlay = Overlay("overlay");
    cFEScreen* screen = Screen("screen");
    cFEScreen* hidden = Screen("hidden");
    hidden->SetFlag(cFEWidget::VISIBLE, false);
    struct tCase {
        int32_t state;
        bool screenDirty;
    };
    // In state 3 the ordinary screen must stay unrendered while the overlay is drawn; in state 0
    // both are drawn. The hidden screen is skipped in both.
    const tCase cases[] = {{3, true}, {0, false}};
    for (const tCase& c : cases) {
        // Rendering a screen clears its dirty flag, so a flag that is still set after Render means
        // the screen was skipped. All three are set again for each case, as the previous pass has
        // cleared some.
        overlay->SetFlag(cFEWidget::TRANSFORM_DIRTY, true);
        screen->SetFlag(cFEWidget::TRANSFORM_DIRTY, true);
        hidden->SetFlag(cFEWidget::TRANSFORM_DIRTY, true);
        mManager.mLoadingState = c.state;
        mManager.Render(MATRIX44());
        EXPECT_FALSE(overlay->HasFlag(cFEWidget::TRANSFORM_DIRTY)) << c.state;
        EXPECT_EQ(screen->HasFlag(cFEWidget::TRANSFORM_DIRTY), c.screenDirty) << c.state;
        EXPECT_TRUE(hidden->HasFlag(cFEWidget::TRANSFORM_DIRTY)) << c.state;
    }
    mManager.mLoadingState = 0;
}

// ---- The event manager ----

namespace {

// The pads as the hooks report them, set by hand between frames. A press stays in the list until
// the test removes it, so each further frame sees it again.
struct tPads {
    int32_t kinds[16];
    int32_t states[16];
    std::vector<std::pair<int32_t, int32_t>> pressed;  // action, slot
    bool swap = false;
    int32_t refreshes = 0;
};
tPads gPads;

// The lambdas read gPads at the time of the call, so a changed pad is seen at the next scan
// without installing the hooks again. The redirect answers 16, one past the last slot, for every
// pad.
void InstallPads() {
    tFEInputHooks hooks;
    hooks.mDeviceKind = [](int32_t slot) { return gPads.kinds[slot]; };
    hooks.mRedirect = [](int32_t) { return 16; };
    hooks.mConnectionState = [](int32_t slot) { return gPads.states[slot]; };
    hooks.mIsDeviceActive = [](int32_t slot) { return gPads.states[slot] == 1; };
    hooks.mPressed = [](int32_t action, int32_t slot) {
        for (const auto& press : gPads.pressed)
            if (press.first == action && press.second == slot) return true;
        return false;
    };
    hooks.mRefreshDevices = [] { ++gPads.refreshes; };
    hooks.mSwapButtons = [] { return gPads.swap; };
    cFEEventManager::SetHooks(hooks);
}

class FEEventManagerTest : public FEScreenManagerBaseTest {
protected:
    // The pads and hooks are ready before anything scans them. The log is cleared last, so what
    // adding the screen wrote does not show up in a test.
    void SetUp() override {
        FEScreenManagerBaseTest::SetUp();
        gPads = tPads();
        for (int32_t slot = 0; slot < 16; ++slot) {
            gPads.kinds[slot] = 5;
            gPads.states[slot] = 0;
        }
        InstallPads();
        mScreen = Screen("screen");
        gLog.clear();
    }
    // Runs while mManager still exists, since fixture members are destroyed after TearDown; its
    // destructor therefore runs without the pad hooks.
    void TearDown() override { cFEEventManager::SetHooks({}); }
    // One scan of the pads by the event manager alone; the manager's own Update is not part of it.
    void Frame() { mManager.GetEventManager()->Update(); }
    cFEScreen* mScreen = nullptr;
};

}  // namespace

TEST_F(FEEventManagerTest, PressesReachTheScreenUntilADirectionalOneAndSwapOnTheFirstEightSlots) {
    struct tCase {
        bool swap;
        int32_t slot;
        std::vector<int32_t> pressed;
        std::vector<int32_t> reached;
    };
    // In {18, 40, 51} the directional 40 still arrives but ends the scan, so 51 is lost. The swap
    // exchanges 18 with 20 and 19 with 21. It applies up to slot 7 and no longer at slot 8. The
    // order follows the pressed actions, so 18 to 21 arrive as 20, 21, 18, 19. 17 and 67 are not
    // passed on at all.
    const tCase cases[] = {
        {false, 0, {18, 22}, {18, 22}}, {false, 0, {18, 40, 51}, {18, 40}},
        {false, 3, {37, 51}, {37}},     {true, 0, {18, 19, 20, 21}, {20, 21, 18, 19}},
        {true, 7, {18}, {20}},          {true, 8, {18, 20}, {18, 20}},
        {false, 0, {17, 67}, {}},
    };
    for (const tCase& c : cases) {
        gPads.swap = c.swap;
        gPads.kinds[c.slot] = 2;
        gPads.states[c.slot] = 1;
        gPads.pressed.clear();
        for (int32_t action : c.pressed) gPads.pressed.push_back({action, c.slot});
        gLog.clear();
        Frame();
        std::vector<std::string> expected;
        // The screen declines every input, so each code must show up twice, at the screen and then
        // at the global handler, before the next code.
        for (int32_t code : c.reached) {
            expected.push_back("screen input " + std::to_string(code) + " " + std::to_string(c.slot));
            expected.push_back("global " + std::to_string(code) + " " + std::to_string(c.slot));
        }
        EXPECT_EQ(gLog, expected) << "slot " << c.slot << " swap " << c.swap;
        gPads.states[c.slot] = 0;
        gPads.kinds[c.slot] = 5;
        // The pad has just been taken away. Were its bit left in the mask, the next case's scan
        // would count it as lost and start waiting for a controller.
        mManager.GetEventManager()->SetConnectedMask(0);
    }
}

TEST_F(FEEventManagerTest, ADisconnectedPadShowsItsScreenUntilAControllerConfirms) {
    LoadDisconnectedFlow(mManager);
    gPads.kinds[1] = 2;
    gPads.states[1] = 1;
    gPads.kinds[2] = 2;
    gPads.states[2] = 1;
    cFEEventManager* events = mManager.GetEventManager();
    events->RecomputeConnectedMask();
    // One bit for each slot: slots 1 and 2 give 2 + 4 = 6.
    EXPECT_EQ(events->GetConnectedMask(), 0x6u);
    Frame();
    EXPECT_FALSE(events->IsWaitingForController());
    // Pad 2 goes: its screen shows, the event goes to slot 2 and the devices are looked for again.
    gPads.states[2] = 0;
    Frame();
    EXPECT_TRUE(events->IsWaitingForController());
    EXPECT_TRUE(events->IsDisconnected(2));
    EXPECT_EQ(events->GetActiveController(), 2);
    EXPECT_EQ(mManager.FindInputController(), 2);
    ASSERT_NE(mManager.FindOverlay(HashName("ControllerDisconnected")), nullptr);
    // The "2" at the end is the slot, passed as the event's flags. No "global" line appears, as
    // this is an event and not an input.
    EXPECT_EQ(gLog,
              (std::vector<std::string>{"screen event " + std::to_string(HashName("ControllerDisconnected")) + " 2"}));
    EXPECT_EQ(gPads.refreshes, 1);
    // While waiting, presses other than select reach nothing; select on any pad closes the screen.
    gLog.clear();
    // Pad 1 is still connected, yet its press is dropped: the wait holds for all pads, not just
    // for the lost one.
    gPads.pressed = {{22, 1}};
    Frame();
    EXPECT_TRUE(gLog.empty());
    // The confirming press comes from pad 1, not from the lost pad 2. It ends the wait, removes
    // the overlay and sets the active controller back to 16, which is no slot.
    gPads.pressed = {{18, 1}};
    Frame();
    EXPECT_FALSE(events->IsWaitingForController());
    EXPECT_EQ(events->GetActiveController(), 16);
    EXPECT_EQ(mManager.FindOverlay(HashName("ControllerDisconnected")), nullptr);
    // The pad comes back: its flag goes.
    gPads.pressed.clear();
    // The wait is over, but the flag of slot 2 is kept apart from it and goes when the pad itself
    // is back.
    gPads.states[2] = 1;
    Frame();
    EXPECT_FALSE(events->IsDisconnected(2));
    EXPECT_EQ(mManager.FindInputController(), 16);
}

TEST_F(FEEventManagerTest, ASecondaryPadOrOneTheManagerRefusesShowsNoScreen) {
    struct tCase {
        int32_t slot;
        int32_t refused;
        bool waiting;
        bool shown;
    };
    // Slot 9 is flagged as disconnected but starts no wait. Slot 3 starts one, and the screen
    // shows only if the manager accepts that slot: with slot 3 refused the wait runs without a
    // screen.
    const tCase cases[] = {{9, -1, false, false}, {3, 3, true, false}, {3, -1, true, true}};
    for (const tCase& c : cases) {
        // A manager of its own for each case, so neither a wait nor an overlay is carried over to
        // the next one.
        cTestManager manager;
        manager.mRefusedSlot = c.refused;
        LoadDisconnectedFlow(manager);
        gPads = tPads();
        for (int32_t slot = 0; slot < 16; ++slot) gPads.kinds[slot] = 5, gPads.states[slot] = 0;
        gPads.kinds[c.slot] = 2;
        gPads.states[c.slot] = 1;
        // The mask must be taken while the pad is still connected. Taken after the state below
        // drops to 0, it would lack the pad's bit and the Update would see no loss.
        manager.GetEventManager()->RecomputeConnectedMask();
        gPads.states[c.slot] = 0;
        manager.GetEventManager()->Update();
        EXPECT_TRUE(manager.GetEventManager()->IsDisconnected(c.slot)) << c.slot;
        EXPECT_EQ(manager.GetEventManager()->IsWaitingForController(), c.waiting) << c.slot;
        EXPECT_EQ(manager.FindOverlay(HashName("ControllerDisconnected")) != nullptr, c.shown) << c.slot;
    }
}

TEST_F(FEEventManagerTest, ALostFocusIsReportedOnceAndTheRegainedFocusOnce) {
    const std::string lost = "screen event " + std::to_string(HashName("GameLostFocus")) + " 16";
    const std::string gained = "screen event " + std::to_string(HashName("GameGainedFocus")) + " 16";
    // Only changes are reported. Frames 1 and 5 report the loss, 3 and 6 the return, and 2 and 4
    // repeat the state before them and add nothing.
    const bool frames[] = {true, true, false, false, true, false};
    for (bool lostFocus : frames) {
        // This state is shared with the event manager, which looks at it during the scan, so it
        // has to be set before Frame.
        GetWindowFocusState().mLostFocus = lostFocus;
        Frame();
    }
    EXPECT_EQ(gLog, (std::vector<std::string>{lost, gained, lost, gained}));
    // The state outlives this test, so it is left as focused for those that run afterwards.
    GetWindowFocusState().mLostFocus = false;
}

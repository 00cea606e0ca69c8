// The navigation over the screen manager base's chain: both transition styles, back, the exit with its
// code, transitions that wait for a node's pack, the two cursors, the jump, the flow loads and the
// persistent screens.
#include "library/frontendlib/common/fenavigationhandler.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "library/frontendlib/common/fescreenmanagerbase.h"
#include "library/frontendlib/testing/ferecordingmanager.h"
#include "library/frontendlib/testing/festringtesting.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"

namespace {

std::vector<std::string> gLog;

void RecordSound(const char* name) { gLog.push_back(std::string("sound ") + name); }

class cLoggingCustom : public cFECustomScreen {
public:
    explicit cLoggingCustom(std::string name) : mName(std::move(name)) {}
    bool Update() override {
        gLog.push_back(mName + " update");
        return true;
    }
    bool HandleEvent(const tFEEventRecord& event, uint32_t) override {
        gLog.push_back(mName + " event " + std::to_string(event.mNameHash) + " " + std::to_string(event.mValue) + " " +
                       std::to_string(event.mSpare));
        return true;
    }
    bool HandleInput(int32_t code, int32_t) override {
        gLog.push_back(mName + " input " + std::to_string(code));
        return true;
    }

private:
    std::string mName;
};

// A widget that has an animation for the exit state.
class cExitAnimation : public cFEWidget {
public:
    bool HasStateAnim(uint32_t states) const override { return (states & FE_STATE_EXIT) != 0; }
    bool WantsUpdate() const override { return true; }
    bool Update(float) override {
        gLog.push_back("exit animation update");
        return true;
    }
};

// The recording manager over made-up screens: a layout's screen is named after it; one whose name
// begins with "anim" has an exit animation. Packs are a set the test fills when it finishes a load.
class cNavigationManager : public cFERecordingScreenManager {
public:
    cNavigationManager() : cFERecordingScreenManager(&gLog) {}
    bool HandleGlobalInput(int32_t code, int32_t) override {
        gLog.push_back("global " + std::to_string(code));
        return false;
    }
    void CloseDialog(uint32_t key) override { DeleteOverlaysNamed(key); }
    cFEScreen* CreateScreen(const char* layout) override {
        cFEScreen* screen = cFERecordingScreenManager::CreateScreen(layout);
        if (screen == nullptr) return nullptr;
        screen->SetCustomScreen(new cLoggingCustom(layout), 0);
        if (std::strncmp(layout, "anim", 4) == 0) screen->AddChild(new cExitAnimation);
        return screen;
    }
    void ShowLoadingScreen() override { gLog.push_back("loading shown"); }
    void OnLoadingDone() override { gLog.push_back("loading done"); }
    void Parse(const char* text, int32_t which = MAIN_FLOW) {
        cFEFlow& flow = GetFlow(which);
        flow.ClearFlow();
        ASSERT_TRUE(flow.ParseFlow(text, static_cast<int32_t>(std::strlen(text)), 0));
        flow.FindNode(0);
    }
    // The chain's screen names, first to last.
    std::vector<std::string> Chain() const {
        std::vector<std::string> names;
        for (cFEScreen* s = GetTopScreen(); s != nullptr; s = static_cast<cFEScreen*>(s->mNextSibling))
            names.push_back(s->GetName());
        return names;
    }
};

bool Logged(const std::string& line) {
    for (const std::string& l : gLog)
        if (l == line) return true;
    return false;
}

std::string Current(const cFEScreenManagerBase& manager) {
    return manager.GetCurrentScreen() != nullptr ? manager.GetCurrentScreen()->GetName() : "";
}

class FENavigationTest : public ::testing::Test {
protected:
    void SetUp() override {
        gLog.clear();
        mHooks = cFEScreen::GetHooks();
        tFEScreenHooks hooks = mHooks;
        hooks.mPlaySound = &RecordSound;
        cFEScreen::SetHooks(hooks);
    }
    void TearDown() override { cFEScreen::SetHooks(mHooks); }
    // The first node shown as a flow load shows it.
    void Start(const char* flow) {
        mManager.Parse(flow);
        const tFEFlowNode* node = mManager.GetCursorB().GetCurrentNode();
        ASSERT_NE(node, nullptr);
        mManager.JumpToNode(node->mName, nullptr);
    }
    tFEScreenHooks mHooks;
    cNavigationManager mManager;
};

constexpr const char* TWO_NODES =
    "First { File = \"first\" Next = \">Second\" } Second { File = \"second\" Back = \"<First\" }";

}  // namespace

TEST_F(FENavigationTest, NormalReplacesTheChainAndBackPlaysItsSoundAndReturns) {
    Start(TWO_NODES);
    EXPECT_EQ(mManager.Chain(), std::vector<std::string>{"first"});
    EXPECT_TRUE(mManager.CanGoTo(HashName("Next")));
    EXPECT_FALSE(mManager.CanGoTo(HashName("Elsewhere")));
    EXPECT_TRUE(mManager.HasDefault());
    EXPECT_FALSE(mManager.CanGoBack());
    gLog.clear();
    mManager.GoTo(HashName("Next"), nullptr);
    EXPECT_EQ(gLog.front(), "destroy first");
    EXPECT_EQ(mManager.Chain(), std::vector<std::string>{"second"});
    EXPECT_EQ(Current(mManager), "second");
    EXPECT_EQ(mManager.GetCursorB().GetPreviousNode(), mManager.GetCursorB().GetFirstNode());
    EXPECT_TRUE(mManager.CanGoBack());
    EXPECT_FALSE(mManager.HasDefault());

    // Back: the sound, cursor B active, the first node's screen again.
    gLog.clear();
    mManager.GoBack(nullptr);
    EXPECT_TRUE(Logged("sound FEBack"));
    EXPECT_FALSE(mManager.IsCursorAActive());
    EXPECT_EQ(mManager.Chain(), std::vector<std::string>{"first"});

    // A request from the screen is carried out at its next update; one it cannot make fails at once.
    cFEScreen* first = mManager.GetCurrentScreen();
    EXPECT_FALSE(first->RequestNavigation(HashName("Elsewhere")));
    EXPECT_TRUE(first->RequestDefault());
    mManager.Update(0.033f, false);
    EXPECT_EQ(Current(mManager), "second");
}

TEST_F(FENavigationTest, AnimateKeepsTheOldScreenUntilItsExitHasPlayed) {
    struct tCase {
        const char* flow;
        bool waits;  // the old screen has an exit animation
    };
    const tCase cases[] = {
        {"animFirst { File = \"animFirst\" Next = \">Second\" } Second { File = \"second\" Mode = \"Animate\" }", true},
        {"First { File = \"first\" Next = \">Second\" } Second { File = \"second\" Mode = \"Animate\" }", false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.flow);
        Start(c.flow);
        const std::string old = Current(mManager);
        mManager.GoTo(HashName("Next"), nullptr);
        EXPECT_EQ(mManager.Chain(), (std::vector<std::string>{old, "second"}));
        EXPECT_EQ(Current(mManager), "second");
        ASSERT_NE(mManager.GetExitingScreen(), nullptr);
        gLog.clear();
        mManager.Update(0.033f, false);
        if (!c.waits) {
            // Without an exit animation the old screen has left at once: gone in the first update.
            EXPECT_EQ(mManager.Chain(), std::vector<std::string>{"second"});
            continue;
        }
        // Still shown and updated while its exit plays (its own logic waits meanwhile).
        EXPECT_TRUE(Logged("exit animation update"));
        EXPECT_EQ(mManager.Chain(), (std::vector<std::string>{old, "second"}));
        EXPECT_TRUE(mManager.GetExitingScreen()->HasFlag(cFEWidget::VISIBLE));
        mManager.Update(0.033f, false);
        EXPECT_EQ(mManager.Chain().size(), 2u);
        mManager.GetExitingScreen()->HandleEvent({tFEEventRecord::KIND_NAMED, HashName("ExitCompleted"), 0, 0}, 0);
        mManager.Update(0.033f, false);
        EXPECT_EQ(mManager.Chain(), std::vector<std::string>{"second"});
        EXPECT_EQ(mManager.GetExitingScreen(), nullptr);
    }
}

TEST_F(FENavigationTest, AMissingPackLoadsBehindTheLoadingScreenAndTheTransitionCompletesWhenItIsIn) {
    Start("First { File = \"first\" Next = \">Second\" Other = \">Third\" }"
          "Second { File = \"second\" Assets = \"packb\" }"
          "Third { File = \"third\" Assets = \"packc\" Mode = \"Animate\" }");
    // Animate keeps the first screen: with its pack missing nothing happens.
    gLog.clear();
    mManager.GoTo(HashName("Other"), nullptr);
    EXPECT_FALSE(Logged("load pack packc"));
    EXPECT_FALSE(mManager.IsTransitionPending());
    EXPECT_EQ(mManager.Chain(), std::vector<std::string>{"first"});

    mManager.GetCursorB().FindNode(0);
    gLog.clear();
    mManager.GoTo(HashName("Next"), nullptr);
    EXPECT_EQ(gLog, (std::vector<std::string>{"destroy first", "load pack packb", "loading shown"}));
    EXPECT_TRUE(mManager.IsTransitionPending());
    EXPECT_TRUE(mManager.Chain().empty());
    // Input is consumed while the transition waits.
    gLog.clear();
    EXPECT_TRUE(mManager.HandleInput(44, 0));
    EXPECT_TRUE(gLog.empty());
    mManager.Update(0.033f, false);
    EXPECT_TRUE(mManager.Chain().empty());
    mManager.FinishLoad();
    mManager.Update(0.033f, false);
    EXPECT_TRUE(Logged("loading done"));
    EXPECT_FALSE(mManager.IsTransitionPending());
    EXPECT_EQ(mManager.Chain(), std::vector<std::string>{"second"});

    // A transition that still waits is given up for a new one: its screen never comes.
    mManager.mPacks.clear();
    mManager.JumpToNode(HashName("Second"), nullptr);
    ASSERT_TRUE(mManager.IsTransitionPending());
    gLog.clear();
    mManager.JumpToNode(HashName("First"), nullptr);
    EXPECT_FALSE(mManager.IsTransitionPending());
    EXPECT_TRUE(Logged("loading done"));
    mManager.FinishLoad();
    mManager.Update(0.033f, false);
    EXPECT_EQ(mManager.Chain(), std::vector<std::string>{"first"});
}

TEST_F(FENavigationTest, AGoToTheSecondaryFlowDoesNotAnswerMovesCursorBAndLeavesCursorAInactive) {
    mManager.Parse("Main { File = \"main\" Next = \">Other\" Side = \">Nowhere\" } Other { File = \"other\" }");
    mManager.Parse("SideStart { File = \"sidestart\" Side = \">SideNext\" } SideNext { File = \"sidenext\" }",
                   cFEScreenManagerBase::SUB_FLOW);
    mManager.JumpToNode(HashName("Main"), nullptr);
    mManager.GoTo(HashName("Next"), nullptr);
    EXPECT_FALSE(mManager.IsCursorAActive());
    EXPECT_EQ(Current(mManager), "other");
    EXPECT_STREQ(mManager.GetCursorA().GetCurrentLayout(), "sidestart");
    EXPECT_FALSE(mManager.GetCurrentScreen()->mFromCursorA);

    // The secondary flow's transition: cursor A goes on and becomes active; B stays.
    mManager.GoTo(HashName("Side"), nullptr);
    EXPECT_TRUE(mManager.IsCursorAActive());
    EXPECT_EQ(Current(mManager), "sidenext");
    EXPECT_TRUE(mManager.GetCurrentScreen()->mFromCursorA);
    EXPECT_STREQ(mManager.GetCursorB().GetCurrentLayout(), "other");

    // A jump: to no node false; to a node, on cursor B with A inactive.
    EXPECT_FALSE(mManager.JumpToNode(HashName("Nowhere"), nullptr));
    EXPECT_TRUE(mManager.JumpToNode(HashName("Main"), nullptr));
    EXPECT_FALSE(mManager.IsCursorAActive());
    EXPECT_EQ(Current(mManager), "main");
}

TEST_F(FENavigationTest, ANamedScreensExitGivesItsCodeAndValueToTheScreenThatShowedIt) {
    Start("Base { File = \"base\" }");
    // The picker lies over the base, shown from the secondary flow.
    cFEScreen* picker = mManager.CreateScreen("picker");
    mManager.AddScreen(picker, nullptr);
    picker->SetNavigationHandler(&mManager);
    picker->mFromCursorA = true;
    gLog.clear();
    ASSERT_TRUE(picker->RequestExit(7, 9));
    mManager.Update(0.033f, false);
    EXPECT_TRUE(Logged("base event " + std::to_string(HashName("picker")) + " 7 9")) << ::testing::PrintToString(gLog);
    EXPECT_FALSE(Logged("picker event " + std::to_string(HashName("picker")) + " 7 9"));
    // An unnamed screen's exit delivers nothing.
    picker->SetName("", 0);
    gLog.clear();
    mManager.ExitScreen(picker, 1, 2);
    for (const std::string& line : gLog) EXPECT_EQ(line.find(" event "), std::string::npos) << line;
}

TEST_F(FENavigationTest, PersistentScreensDrawFrom3800AndOutliveTheChain) {
    Start(TWO_NODES);
    cFEScreen* first = mManager.AddPersistentScreen("notice", nullptr);
    cFEScreen* second = mManager.AddPersistentScreen("banner", nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(mManager.AddPersistentScreen("missing", nullptr), nullptr);
    EXPECT_GE(mManager.GetNextDrawOrder(), 0);
    mManager.GoTo(HashName("Next"), nullptr);
    EXPECT_EQ(mManager.GetOverlayCount(), 2);
    EXPECT_EQ(mManager.FindOverlay(HashName("notice")), first);
    // The chain's counter starts at 1 again for each new chain; the persistent ones count on from 3800.
    EXPECT_LT(mManager.GetNextDrawOrder(), cFEScreenManagerBase::FIRST_OVERLAY_DRAW_ORDER);
    cFEScreen* third = mManager.AddPersistentScreen("third", nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(mManager.GetOverlayCount(), 3);
}

TEST_F(FENavigationTest, AFlowThatDoesNotLoadShowsNothingAndALoadedOneShowsItsTargetNode) {
    festringtesting::cFileSystemScope files;
    const char* broken = "fenavigation_test_broken.txt";
    const char* good = "fenavigation_test_good.txt";
    std::FILE* file = std::fopen(broken, "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("First { File = \"first\" } = Second", file);
    std::fclose(file);
    file = std::fopen(good, "wb");
    ASSERT_NE(file, nullptr);
    std::fputs(TWO_NODES, file);
    std::fclose(file);
    EXPECT_FALSE(mManager.LoadFlow(broken));
    EXPECT_TRUE(mManager.Chain().empty());
    EXPECT_STREQ(mManager.GetCursorB().GetCurrentLayout(), "first");
    EXPECT_FALSE(mManager.LoadFlow("fenavigation_test_no_such_flow.txt"));
    EXPECT_TRUE(mManager.Chain().empty());
    EXPECT_TRUE(mManager.LoadFlow(good));
    EXPECT_EQ(mManager.Chain(), std::vector<std::string>{"first"});
    // The secondary flow is placed and shows nothing.
    EXPECT_TRUE(mManager.LoadSecondaryFlow(good));
    EXPECT_EQ(mManager.Chain(), std::vector<std::string>{"first"});
    EXPECT_STREQ(mManager.GetCursorA().GetCurrentLayout(), "first");
    std::remove(broken);
    std::remove(good);
}

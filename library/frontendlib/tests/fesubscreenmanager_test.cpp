// The sub-screen manager inside a screen of the screen manager: its flow from "Path", its pages in both
// transition styles and back, the packs its nodes wait for, input, custom data, states and drawing, and
// a navigation carried out from inside the walks that no longer frees the screen they are in.
#include "library/frontendlib/common/fesubscreenmanager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "library/frontendlib/common/fescreenmanagerbase.h"
#include "library/frontendlib/testing/ferecordingmanager.h"
#include "library/frontendlib/testing/festringtesting.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"

namespace {

std::vector<std::string> gLog;
std::set<std::string> gDestroyed;
// The page that goes to the next page from inside its own update, and what it found when that returned.
cFENavigationHandler* gNavigateFrom = nullptr;
bool gReleasedUnderItsUpdate = false;
int gData = 0;
// The pointer: where it is, and whether it moved this frame.
float gPointer[2] = {0.0f, 0.0f};
bool gPointerMoved = false;

bool Logged(const std::string& line) {
    for (const std::string& l : gLog)
        if (l == line) return true;
    return false;
}

size_t Position(const std::string& line) {
    for (size_t i = 0; i < gLog.size(); ++i)
        if (gLog[i] == line) return i;
    return gLog.size();
}

void RecordSound(const char* name) { gLog.push_back(std::string("sound ") + name); }

class cTestCustom : public cFECustomScreen {
public:
    explicit cTestCustom(std::string name) : mName(std::move(name)) {}
    bool Update() override {
        gLog.push_back(mName + " update");
        if (mName == "page1" && gNavigateFrom != nullptr) {
            // A page that moves on by itself, straight through its handler.
            cFENavigationHandler* handler = gNavigateFrom;
            gNavigateFrom = nullptr;
            handler->GoTo(HashName("Next"), nullptr);
            gReleasedUnderItsUpdate = gDestroyed.count("page1") != 0;
        }
        return true;
    }
    bool HandleEvent(const tFEEventRecord& event, uint32_t) override {
        gLog.push_back(mName + " event " + std::to_string(event.mNameHash));
        return mName == "owner";
    }
    void* CreateDataProvider(uint32_t scope, uint32_t name, int32_t) override {
        return scope == HashName("Options") && name == HashName("Pages") ? &gData : nullptr;
    }

private:
    std::string mName;
};

// A widget with an animation for the exit state, updated with its screen.
class cExitAnimation : public cFEWidget {
public:
    bool HasStateAnim(uint32_t states) const override { return (states & FE_STATE_EXIT) != 0; }
    bool WantsUpdate() const override { return true; }
};

// Drawn: logs its screen's name.
class cDrawLogger : public cFEWidget {
public:
    explicit cDrawLogger(std::string name) : mName(std::move(name)) {}
    void Draw(const MATRIX44&, const float*) override { gLog.push_back("draw " + mName); }

private:
    std::string mName;
};

// Ends the owner screen's update list.
class cWalkEnd : public cFEWidget {
public:
    bool WantsUpdate() const override { return true; }
    bool Update(float) override {
        gLog.push_back("owner walk ends");
        return true;
    }
};

// The recording manager, its screens dressed for the pages: a custom screen each, an exit animation on
// those whose name begins with "anim", the owner's walk end and a draw logger; what it destroys is kept.
class cTestManager : public cFERecordingScreenManager {
public:
    cTestManager() : cFERecordingScreenManager(&gLog) {}
    cFEScreen* CreateScreen(const char* layout) override {
        cFEScreen* screen = cFERecordingScreenManager::CreateScreen(layout);
        if (screen == nullptr) return nullptr;
        screen->SetCustomScreen(new cTestCustom(layout), 0);
        if (std::strncmp(layout, "anim", 4) == 0) screen->AddChild(new cExitAnimation);
        if (std::strcmp(layout, "owner") == 0) screen->AddChild(new cWalkEnd);
        screen->AddChild(new cDrawLogger(layout));
        return screen;
    }
    void DestroyScreen(cFEScreen* screen) override {
        gDestroyed.insert(screen->GetName());
        cFERecordingScreenManager::DestroyScreen(screen);
    }
};

// One file a process: CTest runs this binary's cases side by side in one folder.
const std::string& FlowPath() {
    static const std::string path = "fesubscreen_test_pages_" + std::to_string(getpid()) + ".txt";
    return path;
}

class FESubScreenManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        gLog.clear();
        gDestroyed.clear();
        gNavigateFrom = nullptr;
        gReleasedUnderItsUpdate = false;
        mHooks = cFEScreen::GetHooks();
        tFEScreenHooks hooks = mHooks;
        hooks.mPlaySound = &RecordSound;
        hooks.mPointerPosition = [](float* x, float* y) {
            *x = gPointer[0];
            *y = gPointer[1];
            return true;
        };
        hooks.mPointerDelta = [](float* x, float* y) {
            *x = gPointerMoved ? 0.01f : 0.0f;
            *y = 0.0f;
            return true;
        };
        cFEScreen::SetHooks(hooks);
        gPointerMoved = false;
        mManager.mLayouts["owner"] = std::string("cFEScreen Owner { cFESubScreenManager Pages { X = 0.25 W = 0.5 H = ") +
                                     "0.5 Path = \"" + FlowPath() +
                                     "\" CustomData = \"Options:Pages\" onL1 = \"ACT:PagesL1\" } "
                                     "cFEButton Side { X = 0.8 Y = 0.8 W = 0.1 H = 0.1 } }";
        mManager.mLayouts["page1"] =
            "cFEScreen page1 { cFEButton Next { W = 0.5 H = 0.5 onSelect = \"FWD:Next\" onDrop = \"ACT:Dropped\" } }";
        mManager.mLayouts["anim1"] = "cFEScreen anim1 { cFEButton Next { onSelect = \"FWD:Next\" } }";
    }
    void TearDown() override {
        cFEScreen::SetHooks(mHooks);
        std::remove(FlowPath().c_str());
    }
    // The pages' flow on file, then the owner shown by the screen manager.
    void Show(const char* flow) {
        std::FILE* file = std::fopen(FlowPath().c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs(flow, file);
        std::fclose(file);
        ASSERT_TRUE(mManager.ShowScreen("owner", nullptr, nullptr));
        mPages = static_cast<cFESubScreenManager*>(
            mManager.GetCurrentScreen()->FindChildOfType(FE_TYPE_SUB_SCREEN_MANAGER));
        ASSERT_NE(mPages, nullptr);
    }
    std::string Current() const {
        return mPages->GetCurrentScreen() != nullptr ? mPages->GetCurrentScreen()->GetName() : "";
    }
    std::vector<std::string> Chain() const {
        std::vector<std::string> names;
        for (int32_t i = 0; i < mPages->GetChainLength(); ++i) names.push_back(mPages->GetChainScreen(i)->GetName());
        return names;
    }
    void Frame() { mManager.Update(0.033f, false); }

    festringtesting::cFileSystemScope mFiles;
    tFEScreenHooks mHooks;
    cTestManager mManager;
    cFESubScreenManager* mPages = nullptr;
};

constexpr const char* NORMAL_PAGES =
    "Page1 { File = \"page1\" Next = \">Page2\" } Page2 { File = \"page2\" Back = \"<Page1\" }";

}  // namespace

TEST_F(FESubScreenManagerTest, ItsPathShowsTheFirstPageInsideItOnceAttached) {
    Show(NORMAL_PAGES);
    EXPECT_STREQ(mPages->GetPath(), FlowPath().c_str());
    EXPECT_TRUE(mPages->IsAttached());
    EXPECT_EQ(mPages->GetOwnerScreen(), mManager.GetCurrentScreen());
    EXPECT_EQ(Chain(), std::vector<std::string>{"page1"});
    cFEScreen* page = mPages->GetCurrentScreen();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->IsActive());
    EXPECT_EQ(page->mParent, mPages);
    EXPECT_EQ(page->GetOwnerScreen(), mManager.GetCurrentScreen());
    // Sized from the owner: the manager half of the display, its page all of it.
    EXPECT_FLOAT_EQ(mPages->mWidth, 0.5f * FE_SCREEN_ASPECT);
    EXPECT_FLOAT_EQ(page->mWidth, mPages->mWidth);
    // Its block is in the owner's focus list; the page's own blocks are in the page's.
    EXPECT_EQ(mManager.GetCurrentScreen()->GetFocusList(), mPages->GetFocusable());
    EXPECT_NE(page->GetFocusList(), nullptr);
    // The custom data bound from the owner's custom screen reaches the page, which has none of its own.
    EXPECT_EQ(mPages->GetCustomData(), &gData);
    EXPECT_EQ(page->GetScreenData(), &gData);
    // The owner's update reaches the page; the page is not on the owner's own list.
    gLog.clear();
    Frame();
    EXPECT_TRUE(Logged("page1 update"));
    EXPECT_LT(Position("page1 update"), Position("owner walk ends"));
    for (cFEWidget* w = mManager.GetCurrentScreen()->GetUpdateList(); w != nullptr; w = w->GetNextUpdate())
        EXPECT_NE(w, page);

    // A missing flow file shows nothing and is logged.
    cFESubScreenManager lone;
    EXPECT_FALSE(lone.LoadFlow("fesubscreen_test_no_such_flow.txt"));
    EXPECT_EQ(lone.GetChainLength(), 0);
}

TEST_F(FESubScreenManagerTest, RequestsMoveItsOwnFlowInBothStylesAndBack) {
    struct tCase {
        const char* name;
        const char* flow;
        const char* first;
        bool keepsOld;   // the old page stays, exiting, beside the new one
        bool waitsExit;  // ... until its exit animation has played
    };
    const tCase cases[] = {
        {"normal", NORMAL_PAGES, "page1", false, false},
        {"animate without an exit animation",
         "Page1 { File = \"page1\" Next = \">Page2\" } Page2 { File = \"page2\" Mode = \"Animate\" Back = \"<Page1\" }",
         "page1", true, false},
        {"animate with an exit animation",
         "Page1 { File = \"anim1\" Next = \">Page2\" } Page2 { File = \"page2\" Mode = \"Animate\" Back = \"<Page1\" }",
         "anim1", true, true},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        gLog.clear();
        gDestroyed.clear();
        Show(c.flow);
        ASSERT_EQ(Current(), c.first);
        cFEScreen* old = mPages->GetCurrentScreen();
        // The select reaches the page's focused button through the manager's block.
        cFEScreen* owner = mManager.GetCurrentScreen();
        EXPECT_TRUE(owner->HandleInput(18, 0));
        EXPECT_TRUE(old->IsRequestPending());
        Frame();
        EXPECT_EQ(Current(), "page2");
        EXPECT_FALSE(mManager.IsTransitionPending());
        EXPECT_EQ(mManager.GetCurrentScreen(), owner) << "the screen manager's own chain does not move";
        if (!c.keepsOld) {
            EXPECT_EQ(Chain(), std::vector<std::string>{"page2"});
            EXPECT_FALSE(Logged(std::string("destroy ") + c.first)) << "let go, destroyed at the next update";
            EXPECT_EQ(mPages->GetReleasedCount(), 1);
            Frame();
            EXPECT_TRUE(Logged(std::string("destroy ") + c.first));
        } else if (!c.waitsExit) {
            // Left at once: removed in the update after it.
            Frame();
            EXPECT_EQ(Chain(), std::vector<std::string>{"page2"});
        } else {
            EXPECT_EQ(Chain(), (std::vector<std::string>{c.first, "page2"}));
            EXPECT_EQ(mPages->GetExitingScreen(), old);
            gLog.clear();
            Frame();
            EXPECT_EQ(Chain(), (std::vector<std::string>{c.first, "page2"})) << "still playing its exit";
            old->HandleEvent({tFEEventRecord::KIND_NAMED, HashName("ExitCompleted"), 0, 0}, 0);
            EXPECT_EQ(mPages->GetExitingScreen(), old) << "removed by the update, not inside the event";
            Frame();
            EXPECT_EQ(Chain(), std::vector<std::string>{"page2"});
            Frame();
            EXPECT_TRUE(Logged("destroy anim1"));
        }
        // Back: the sound, and the first page again.
        gLog.clear();
        ASSERT_TRUE(mPages->GetCurrentScreen()->RequestBack());
        Frame();
        EXPECT_TRUE(Logged("sound FEBack"));
        EXPECT_EQ(Current(), c.first);
        mManager.UnloadAllScreens();
    }
}

TEST_F(FESubScreenManagerTest, ANodeWaitsForItsPackWithInputConsumedAndAnAnimateOneWithPagesShownDoesNothing) {
    Show("Page1 { File = \"page1\" Next = \">Page2\" } "
         "Page2 { File = \"page2\" Assets = \"pagepack\" Far = \">Page3\" } "
         "Page3 { File = \"page3\" Mode = \"Animate\" Assets = \"farpack\" }");
    mPages->GoTo(HashName("Next"), nullptr);
    EXPECT_TRUE(Logged("load pack pagepack"));
    EXPECT_TRUE(mPages->IsTransitionPending());
    EXPECT_EQ(mPages->GetChainLength(), 0);
    // While it waits its block takes every input.
    EXPECT_TRUE(mPages->GetFocusable()->HandleEvent(24, 0));
    EXPECT_FALSE(Logged("owner event " + std::to_string(HashName("PagesL1"))));
    Frame();
    EXPECT_TRUE(mPages->IsTransitionPending());
    mManager.FinishLoad();
    Frame();
    EXPECT_FALSE(mPages->IsTransitionPending());
    EXPECT_EQ(Current(), "page2");
    EXPECT_TRUE(Logged("destroy page1"));

    // Animate keeps the page while its pack is missing: nothing happens.
    gLog.clear();
    mPages->GoTo(HashName("Far"), nullptr);
    EXPECT_EQ(Current(), "page2");
    EXPECT_FALSE(mPages->IsTransitionPending());
    EXPECT_FALSE(Logged("load pack farpack"));
}

TEST_F(FESubScreenManagerTest, InputTheCurrentPageLeavesRunsTheBlocksOwnActions) {
    Show(NORMAL_PAGES);
    cFEScreen* owner = mManager.GetCurrentScreen();
    // L1: no page block takes it; the manager's own onL1 raises its action at the owner.
    gLog.clear();
    EXPECT_TRUE(owner->HandleInput(24, 0));
    EXPECT_TRUE(Logged("owner event " + std::to_string(HashName("PagesL1"))));
    EXPECT_LT(Position("page1 event " + std::to_string(HashName("PagesL1"))),
              Position("owner event " + std::to_string(HashName("PagesL1"))))
        << "the page's node lies below the manager's in the owner's event tree";
    // The manager's focus state reaches its page, which then focuses its own first block.
    cFEScreen* page = mPages->GetCurrentScreen();
    page->ClearFocus();
    mPages->SetState(FE_STATE_FOCUS);
    EXPECT_NE(mPages->GetFocusable()->mState & FE_STATE_FOCUS, 0u);
    EXPECT_EQ(page->GetFocusWidget(0), page->GetFocusList());
}

TEST_F(FESubScreenManagerTest, ItDrawsItsPagesFromItsOwnMatrixAndNotTwice) {
    Show(NORMAL_PAGES);
    cFEScreen* owner = mManager.GetCurrentScreen();
    gLog.clear();
    const MATRIX44 root;
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    owner->Render(root, white);
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), std::string("draw page1")), 1);
    cFEScreen* page = mPages->GetCurrentScreen();
    MATRIX44 expected;
    MATRIX44::Multiply(mPages->mWorld, page->ComputeLocalTransform(), expected);
    for (int32_t i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(page->mWorld.m[i], expected.m[i]) << i;
    // A hidden page is not drawn.
    page->SetFlag(cFEWidget::VISIBLE, false);
    gLog.clear();
    owner->Render(root, white);
    EXPECT_FALSE(Logged("draw page1"));
}

TEST_F(FESubScreenManagerTest, APageThatNavigatesInsideItsOwnUpdateOutlivesTheWalksItIsIn) {
    Show(NORMAL_PAGES);
    gLog.clear();
    gNavigateFrom = mPages;
    Frame();
    // The page carried out its own navigation inside the owner's walk: it is out of the chain at once ...
    EXPECT_EQ(Chain(), std::vector<std::string>{"page2"});
    EXPECT_FALSE(gReleasedUnderItsUpdate) << "the page was destroyed under its own update";
    // ... the walk went on, and the page is destroyed only at the manager's next update.
    EXPECT_TRUE(Logged("owner walk ends"));
    EXPECT_FALSE(Logged("destroy page1"));
    gLog.clear();
    Frame();
    EXPECT_TRUE(Logged("destroy page1"));
    EXPECT_EQ(mPages->GetReleasedCount(), 0);
}

namespace {

void Centre(cFEWidget* widget, float* x, float* y) {
    const float(*q)[2] = widget->GetHitQuad();
    *x = (q[0][0] + q[1][0] + q[2][0] + q[3][0]) * 0.25f;
    *y = (q[0][1] + q[1][1] + q[2][1] + q[3][1]) * 0.25f;
}

}  // namespace

TEST_F(FESubScreenManagerTest, TheCurrentScreenAndItsCurrentPageFollowThePointerAndTakeDrops) {
    Show(NORMAL_PAGES);
    cFEScreen* owner = mManager.GetCurrentScreen();
    cFEScreen* page = mPages->GetCurrentScreen();
    const MATRIX44 root;
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    owner->Render(root, white);
    cFEWidget* side = owner->FindChild(HashName("Side"));
    cFEWidget* next = page->FindChild(HashName("Next"));
    struct tCase {
        const char* name;
        cFEWidget* over;
        bool moved;
        cFEFocusable* ownerFocus;  // the owner's slot 0 after the frame
        cFEFocusable* pageFocus;   // the page's
    };
    const tCase cases[] = {
        {"still: nothing moves", side, false, mPages->GetFocusable(), nullptr},
        {"over the owner's button", side, true, side->GetFocusable(), nullptr},
        {"over the page's button: the owner focuses the manager", next, true, mPages->GetFocusable(),
         next->GetFocusable()},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        Centre(c.over, &gPointer[0], &gPointer[1]);
        gPointerMoved = c.moved;
        Frame();
        EXPECT_EQ(owner->GetFocusWidget(0), c.ownerFocus);
        if (c.pageFocus != nullptr) EXPECT_EQ(page->GetFocusWidget(0), c.pageFocus);
    }
    // A drop searches the pages the manager shows.
    EXPECT_EQ(cFEDragTracker::FindDropTarget(owner, gPointer[0], gPointer[1]), next->GetFocusable());
    Centre(side, &gPointer[0], &gPointer[1]);
    EXPECT_EQ(cFEDragTracker::FindDropTarget(owner, gPointer[0], gPointer[1]), nullptr);
}

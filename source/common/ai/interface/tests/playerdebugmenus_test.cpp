// The player debug menus read back from the debug renderer's queue: the quick menu's three switches and
// gFinal, its pages both ways with their texts and positions, the settings it toggles, the actions it
// runs (recorded, and the real spawns through the zombie manager), and the material probe's fan, legend
// and marks over scripted rays and an injected frame time.
#include "source/common/ai/interface/playerdebugmenus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "library/renderlib/common/debugrender.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/interface/playerinterface.h"
#include "source/common/ai/interface/playertargetfinder.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/playerai/playerai.h"
#include "source/common/ai/tests/zombiepools.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/config.h"
#include "source/common/core/controller.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/debugmenu/debugmenu.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

constexpr float DT = 1.0f / 30.0f;
constexpr int32_t OPEN = cPlayerQuickMenu::ACTION_OPEN;
constexpr int32_t BACK = cPlayerQuickMenu::ACTION_PAGE_BACK;
constexpr int32_t FORWARD = cPlayerQuickMenu::ACTION_PAGE_FORWARD;
constexpr int32_t X = cPlayerQuickMenu::BUTTON_X;
constexpr int32_t Y = cPlayerQuickMenu::BUTTON_Y;
constexpr int32_t A = cPlayerQuickMenu::BUTTON_A;
constexpr int32_t B = cPlayerQuickMenu::BUTTON_B;
constexpr int32_t DROP = cPlayerQuickMenu::ACTION_DROP;
constexpr int32_t WATCH = 39;

struct tText {
    std::string mText;
    float mX;
    float mY;
    bool mHighlighted;
};

// The actions the menu runs, by name, in place of the game's.
class cRecordedActions : public cQuickMenuActions {
public:
    void SpawnZombie(cScene*) override { mCalls.push_back("spawn"); }
    void SpawnGasZombie(cScene*) override { mCalls.push_back("gas"); }
    void ToggleDebugLines() override {
        mLines = !mLines;
        mCalls.push_back("lines");
    }
    bool AreDebugLinesOn() const override { return mLines; }
    void LookAtPreviousNPC(cScene*) override { mCalls.push_back("previous"); }
    void LookAtPlayer(cScene*) override { mCalls.push_back("player"); }
    void LookAtNextNPC(cScene*) override { mCalls.push_back("next"); }
    std::vector<std::string> mCalls;
    bool mLines = false;
};

class QuickMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitThreads();
        cController::Init(NUM_CONTROL_ACTIONS, GetControlActionMask, GetControlActionName);
        cController::mControllerUpdateMutex.Lock();  // the test runs the frames by hand
        mWorld = std::make_unique<gametest::cGameWorld>();
        mPlayer = mWorld->Scene().GetPlayer(0);
        ASSERT_NE(mPlayer, nullptr);
        mPlayer->mControllerIndex = 0;
        mInput = mWorld->Scene().GetPlayerInterface();
        ASSERT_NE(mInput, nullptr);
        mDebug = CreateDebugRender();
        gDebugFeaturesLock = 0;
        gConfig.enable_dev_only_debug_tiwwchnt = 1;
        gConfig.enable_quickie_debug_menu = 1;
        GetPlayerQuickMenu().SetPage(0);
    }
    void TearDown() override {
        SetQuickMenuActions(nullptr);
        GetPlayerQuickMenu().SetPage(0);
        GetPlayerQuickMenu().BeginFrame();
        gDebugFeaturesLock = 1;
        ResetDebugMenuState();
        DestroyDebugRender();
        mWorld.reset();  // the configuration goes back as it was
        cController::mControllerUpdateMutex.Unlock();
        cController::Shutdown();
        ShutdownThreads();
    }
    // One frame of the interface with these actions held; the texts it queued.
    std::vector<tText> Frame(std::initializer_list<int32_t> held) {
        for (int32_t action = 0; action < cPlayerInterface::NUM_ACTIONS; ++action) {
            bool down = false;
            for (int32_t h : held) down = down || h == action;
            mInput->SetScriptedAction(0, action, down);
        }
        // A slot with nothing held is not read at all; a held action that is not ours keeps it read.
        if (held.size() == 0) mInput->SetScriptedAction(0, 94, true);
        const int32_t first = mDebug->GetBlock(0).mTextCount;
        mNow += DT;
        mWorld->Scene().SetElapsedSeconds(mNow);
        mInput->Update(DT);
        std::vector<tText> texts;
        const tDebugPrimitiveBlock& block = mDebug->GetBlock(0);
        for (int32_t n = first; n < block.mTextCount; ++n) {
            const tDebugTextRecord& record = block.mTexts[n];
            const bool highlighted = record.mColour[0] == cPlayerQuickMenu::HIGHLIGHT_COLOUR[0] &&
                                     record.mColour[1] == cPlayerQuickMenu::HIGHLIGHT_COLOUR[1] &&
                                     record.mColour[2] == cPlayerQuickMenu::HIGHLIGHT_COLOUR[2];
            texts.push_back({record.mText, record.mX, record.mY, highlighted});
        }
        return texts;
    }
    static std::vector<std::string> Lines(const std::vector<tText>& texts) {
        std::vector<std::string> lines;
        for (const tText& text : texts) lines.push_back(text.mText);
        return lines;
    }
    static std::vector<std::string> Page(int32_t page, std::vector<std::string> entries) {
        std::vector<std::string> lines = {
            "Quickie Menu v0.21", "----------------------------------------- page " + std::to_string(page) + "/4 --"};
        lines.insert(lines.end(), entries.begin(), entries.end());
        return lines;
    }

    std::unique_ptr<gametest::cGameWorld> mWorld;
    cGameActor* mPlayer = nullptr;
    cPlayerInterface* mInput = nullptr;
    cDebugRender* mDebug = nullptr;
    float mNow = 0.0f;
};

// The menu opens only while its action is held, behind the lock and both settings, and never under
// gFinal; while it is open the skill-move decoder, the watch and the phone answer nothing.
TEST_F(QuickMenuTest, OpensOnlyBehindItsThreeSwitchesAndSilencesSkillsWatchAndPhone) {
    gConfig.enable_all_skill_moves = 0;
    cHumanStatusInfo& status = mPlayer->GetStatusInfo();
    status.mWatchRequested = 1;
    status.mPhoneRequested = 1;
    const struct {
        const char* mWhat;
        uint8_t mLock, mDev, mQuickie, mFinal;
        bool mHeld;
        bool mOpen;
    } cases[] = {
        {"all three switches and the action", 0, 1, 1, 0, true, true},
        {"the action let go", 0, 1, 1, 0, false, false},
        {"the debug-features lock set", 1, 1, 1, 0, true, false},
        {"the developer switch off", 0, 0, 1, 0, true, false},
        {"the quick menu setting off", 0, 1, 0, 0, true, false},
        {"gFinal on", 0, 1, 1, 1, true, false},
    };
    for (const auto& c : cases) {
        gDebugFeaturesLock = c.mLock;
        gConfig.enable_dev_only_debug_tiwwchnt = c.mDev;
        gConfig.enable_quickie_debug_menu = c.mQuickie;
        testsupport::cFinalSwitch final(c.mFinal);
        const std::vector<tText> texts = c.mHeld ? Frame({OPEN, X}) : Frame({X});
        EXPECT_EQ(IsPlayerQuickMenuOpen(), c.mOpen) << c.mWhat;
        EXPECT_EQ(texts.empty(), !c.mOpen) << c.mWhat;
        // The X press is the menu's while it is open, else the plain strike's.
        EXPECT_EQ(mInput->ChooseSkillMove(mPlayer), c.mOpen ? 17 : 16) << c.mWhat;
        EXPECT_EQ(mInput->IsWatchPressed(mPlayer), !c.mOpen) << c.mWhat;
        EXPECT_EQ(mInput->IsPhoneRequested(mPlayer), !c.mOpen) << c.mWhat;
    }
    // The menu's own frame opened on page 1 and its X spawned nothing while the switches were off.
    EXPECT_EQ(GetPlayerQuickMenu().GetPage(), 0);
    status.mWatchRequested = 0;
    status.mPhoneRequested = 0;
}

// With two players read in a frame, the one holding the menu keeps it open whatever the other does, and
// a menu held in both slots steps its page and draws once.
TEST_F(QuickMenuTest, OneMenuAFrameWhicheverSlotsHoldIt) {
    cGameActor* second = mWorld->Scene().GetPlayer(1);
    ASSERT_NE(second, nullptr);
    const int32_t savedSlot = second->mControllerIndex;
    second->mControllerIndex = 1;
    gConfig.enable_all_skill_moves = 0;
    mInput->SetScriptedAction(1, 94, true);  // slot 1 is read, holding nothing of the menu's
    Frame({OPEN, X});
    EXPECT_TRUE(IsPlayerQuickMenuOpen()) << "the later slot does not shut it";
    EXPECT_EQ(mInput->ChooseSkillMove(mPlayer), 17);
    mInput->SetScriptedAction(1, OPEN, true);
    mInput->SetScriptedAction(1, FORWARD, true);
    const std::vector<tText> texts = Frame({OPEN, FORWARD});
    EXPECT_EQ(GetPlayerQuickMenu().GetPage(), 1) << "one step for the frame";
    EXPECT_EQ(texts.size(), 6u) << "page 2 drawn once";
    mInput->SetScriptedAction(1, OPEN, false);
    mInput->SetScriptedAction(1, FORWARD, false);
    mInput->SetScriptedAction(1, 94, false);
    second->mControllerIndex = savedSlot;
}

// Forward cycles 1 → 4 → 1, back wraps 1 → 4, and a held back button steps every frame; each page
// shows the title, its page line and its entries at their places.
TEST_F(QuickMenuTest, PagesCycleBothWaysWithTheirTextsAtTheirPlaces) {
    cRecordedActions actions;
    SetQuickMenuActions(&actions);
    const std::vector<std::vector<std::string>> pages = {
        Page(1, {"[X] SPAWN ZOMBIE", "[X+DD] SPAWN LOTSA ZOMBIES", "[Y] IGNORE HUMANS: Disabled",
                 "[A] ATTACKS: Enabled", "[B] GRAPPLES: Enabled"}),
        Page(2, {"[X] SPAWN GAS ZOMBIE", "[Y] QUICK STEP: Disabled", "[A] GHOST MODE: Disabled",
                 "[B] MASSIVE BOSS DAMAGE: Disabled"}),
        Page(3, {"[X] SKILL MOVES: Disabled", "[Y] ANIM INFO: Disabled", "[A] EDGE DETECTOR DETAILS: Disabled",
                 "[B] DEBUG LINES: Disabled"}),
        Page(4, {"[X] CAMERA LOOK AT PREVIOUS NPC", "[A] CAMERA LOOK AT VARDO", "[B] CAMERA LOOK AT NEXT NPC"}),
    };
    std::vector<tText> texts = Frame({OPEN});
    EXPECT_EQ(Lines(texts), pages[0]);
    for (size_t n = 0; n < texts.size(); ++n) {
        EXPECT_FLOAT_EQ(texts[n].mX, 0.45f) << n;
        const float y = n == 0 ? 0.3f : n == 1 ? 0.312f : 0.34f + 0.018f * static_cast<float>(n - 2);
        EXPECT_FLOAT_EQ(texts[n].mY, y) << texts[n].mText;
        EXPECT_FALSE(texts[n].mHighlighted) << texts[n].mText;
    }
    for (int32_t step = 1; step <= 4; ++step) {
        Frame({});
        EXPECT_EQ(Lines(Frame({OPEN, FORWARD})), pages[step % 4]) << "forward " << step;
    }
    Frame({});
    EXPECT_EQ(Lines(Frame({OPEN, BACK})), pages[3]) << "back from page 1 wraps to page 4";
    // Back wins over forward, and holding it steps every frame.
    EXPECT_EQ(Lines(Frame({OPEN, BACK, FORWARD})), pages[2]);
    EXPECT_EQ(Lines(Frame({OPEN, BACK})), pages[1]);
    EXPECT_EQ(GetPlayerQuickMenu().GetPage(), 1);
    EXPECT_TRUE(actions.mCalls.empty());
}

// The buttons toggle the settings in memory, the paired settings with them; the "disabled" settings
// read "Disabled" once set; a pressed entry is highlighted.
TEST_F(QuickMenuTest, ButtonsToggleTheSettingsInMemory) {
    cRecordedActions actions;
    SetQuickMenuActions(&actions);
    const struct {
        int32_t mPage;
        int32_t mButton;
        const char* mShown;
        uint8_t tConfig::*mSetting;
        uint8_t tConfig::*mPaired;
    } cases[] = {
        {0, Y, "[Y] IGNORE HUMANS: Enabled", &tConfig::zombies_ignore_all_humans, nullptr},
        {0, A, "[A] ATTACKS: Disabled", &tConfig::zombie_attack_disabled, nullptr},
        {0, B, "[B] GRAPPLES: Disabled", &tConfig::zombie_grapples_disabled, nullptr},
        {1, A, "[A] GHOST MODE: Enabled", &tConfig::vardo_ghost_mode, nullptr},
        {1, B, "[B] MASSIVE BOSS DAMAGE: Enabled", &tConfig::massive_boss_damage, nullptr},
        {2, X, "[X] SKILL MOVES: Enabled", &tConfig::enable_all_skill_moves, nullptr},
        {2, Y, "[Y] ANIM INFO: Enabled", &tConfig::animation_show_states, &tConfig::animation_show_info},
        {2, A, "[A] EDGE DETECTOR DETAILS: Enabled", &tConfig::draw_edge_detector_lines,
         &tConfig::display_terrain_interaction_info},
    };
    for (const auto& c : cases) {
        GetPlayerQuickMenu().SetPage(c.mPage);
        const std::vector<tText> texts = Frame({OPEN, c.mButton});
        EXPECT_EQ(gConfig.*c.mSetting, 1) << c.mShown;
        if (c.mPaired != nullptr) {
            EXPECT_EQ(gConfig.*c.mPaired, 1) << c.mShown;
        }
        int32_t highlighted = 0;
        for (const tText& text : texts) {
            if (!text.mHighlighted) continue;
            ++highlighted;
            EXPECT_EQ(text.mText, c.mShown);
        }
        EXPECT_EQ(highlighted, 1) << c.mShown;
        // Held on, nothing changes; let go and pressed again, it toggles back; let go, nothing changes.
        Frame({OPEN, c.mButton});
        EXPECT_EQ(gConfig.*c.mSetting, 1) << c.mShown;
        Frame({OPEN});
        Frame({OPEN, c.mButton});
        EXPECT_EQ(gConfig.*c.mSetting, 0) << c.mShown;
        if (c.mPaired != nullptr) {
            EXPECT_EQ(gConfig.*c.mPaired, 0) << c.mShown;
        }
        Frame({OPEN});
        EXPECT_EQ(gConfig.*c.mSetting, 0) << c.mShown;
    }
    // The paired setting follows the toggled one, whatever it held.
    GetPlayerQuickMenu().SetPage(2);
    gConfig.animation_show_info = 1;
    Frame({OPEN, Y});
    EXPECT_EQ(gConfig.animation_show_states, 1);
    EXPECT_EQ(gConfig.animation_show_info, 1);
    Frame({OPEN});
    Frame({OPEN, Y});
    EXPECT_EQ(gConfig.animation_show_info, 0);
    EXPECT_TRUE(actions.mCalls.empty());
}

// The actions each page's buttons run; the second spawn needs the drop button as well.
TEST_F(QuickMenuTest, ButtonsRunTheDebugMenusActions) {
    cRecordedActions actions;
    SetQuickMenuActions(&actions);
    const struct {
        int32_t mPage;
        std::initializer_list<int32_t> mPressed;
        std::vector<std::string> mCalls;
    } cases[] = {
        {0, {X}, {"spawn"}},  {0, {X, DROP}, {"spawn", "spawn"}},
        {0, {DROP}, {}},      {1, {X, DROP}, {"gas"}},
        {2, {B}, {"lines"}},  {3, {X}, {"previous"}},
        {3, {A}, {"player"}}, {3, {B}, {"next"}},
        {3, {Y}, {}},
    };
    for (const auto& c : cases) {
        GetPlayerQuickMenu().SetPage(c.mPage);
        actions.mCalls.clear();
        std::vector<int32_t> held = {OPEN};
        held.insert(held.end(), c.mPressed.begin(), c.mPressed.end());
        Frame({OPEN});  // the buttons let go between cases
        switch (held.size()) {
            case 1: Frame({OPEN}); break;
            case 2: Frame({OPEN, held[1]}); break;
            default: Frame({OPEN, held[1], held[2]}); break;
        }
        EXPECT_EQ(actions.mCalls, c.mCalls) << c.mPage << " " << held[1];
    }
    GetPlayerQuickMenu().SetPage(2);
    EXPECT_EQ(Lines(Frame({OPEN})).back(), "[B] DEBUG LINES: Enabled");

    // A held X spawns once; let go and pressed again, once more. The menu shut and opened with X
    // already down counts as a press.
    GetPlayerQuickMenu().SetPage(0);
    actions.mCalls.clear();
    for (int32_t frame = 0; frame < 3; ++frame) Frame({OPEN, X});
    EXPECT_EQ(actions.mCalls, std::vector<std::string>{"spawn"});
    Frame({OPEN});
    Frame({OPEN, X});
    Frame({X});
    Frame({OPEN, X});
    EXPECT_EQ(actions.mCalls, (std::vector<std::string>{"spawn", "spawn", "spawn"}));
}

// The game's actions: the spawns make zombies through the zombie manager in front of the camera (the
// gas zombie's set selected first), the quick step swaps the walking speed and back, the lines switch
// turns the debug renderer's lines on, and the camera steps through the NPCs and looks at the player.
TEST_F(QuickMenuTest, TheGamesActionsSpawnThroughTheZombieManagerAndSwapTheSpeed) {
    cZombieManager& zombies = *mWorld->Scene().GetZombieManager();
    ASSERT_TRUE(testsupport::PrepareZombiePools(zombies));
    cRenderView* view = mWorld->Game().GetViewport(cGame::MAIN_VIEWPORT);
    ASSERT_NE(view, nullptr);
    view->GetCamera().mPosition = COORD3(10.0f, 2.0f, 0.0f);
    view->GetCamera().mLook = COORD3(0.0f, -0.5f, 1.0f);
    const int32_t before = zombies.GetCreateRequestCount();
    Frame({OPEN, X, DROP});
    EXPECT_EQ(zombies.GetCreateRequestCount(), before + 2);
    GetPlayerQuickMenu().SetPage(1);
    Frame({OPEN});  // each press is let go before the next
    Frame({OPEN, X});
    EXPECT_EQ(zombies.GetCreateRequestCount(), before + 3);
    EXPECT_EQ(gDebugZombieSet, DEBUG_GAS_ZOMBIE_SET);
    const cZombieInfo* gas = DebugSpawnZombieInFrontOfCamera(&mWorld->Scene());
    ASSERT_NE(gas, nullptr);
    EXPECT_EQ(gas->mBodyType, DEBUG_GAS_ZOMBIE_SET);
    EXPECT_FLOAT_EQ(gas->GetPosition().x, 10.0f);
    EXPECT_FLOAT_EQ(gas->GetPosition().z, 3.0f);

    const float speed = cPlayerDataTracker::GetPlayerSpeed();
    const int32_t level = cPlayerDataTracker::GetSpeedLevel();
    cPlayerDataTracker::SetSpeedLevel(2);
    Frame({OPEN, Y});
    EXPECT_FLOAT_EQ(cPlayerDataTracker::GetPlayerSpeed(), 101.0f);
    EXPECT_EQ(Lines(Frame({OPEN}))[3], "[Y] QUICK STEP: Enabled");
    Frame({OPEN, Y});
    EXPECT_FLOAT_EQ(cPlayerDataTracker::GetPlayerSpeed(), speed);
    cPlayerDataTracker::SetSpeedLevel(level);

    GetPlayerQuickMenu().SetPage(2);
    const bool lines = mDebug->AreLinesEnabled();
    Frame({OPEN, B});
    EXPECT_NE(mDebug->AreLinesEnabled(), lines);
    // The NPC slots that hold an actor, in slot order: next starts at the first, previous steps back.
    std::vector<const cGameActor*> npcs;
    for (int32_t slot = 0; slot < NUM_NPC_SLOTS; ++slot)
        if (const cGameActor* npc = mWorld->Scene().GetNPC(slot)) npcs.push_back(npc);
    ASSERT_FALSE(npcs.empty());
    GetPlayerQuickMenu().SetPage(3);
    Frame({OPEN});
    Frame({OPEN, B});
    EXPECT_EQ(GetDebugCameraLookAt(), npcs.front());
    Frame({OPEN});
    Frame({OPEN, B});
    EXPECT_EQ(GetDebugCameraLookAt(), npcs[1 % npcs.size()]);
    Frame({OPEN, X});
    EXPECT_EQ(GetDebugCameraLookAt(), npcs.front());
    Frame({OPEN});
    Frame({OPEN, X});
    EXPECT_EQ(GetDebugCameraLookAt(), npcs.back()) << "previous wraps";
    Frame({OPEN, A});
    EXPECT_EQ(GetDebugCameraLookAt(), mPlayer);
    zombies.UnloadLevel();
}

// ---- The material probe ----

class cProbeFinder : public cPlayerTargetFinder {
public:
    cProbeFinder() : cPlayerTargetFinder(nullptr) {}
    struct tRay {
        int32_t mQuerySet;
        COORD3 mFrom, mTo;
    };
    std::vector<tRay> mRays;
    // The hit each ray of the fan gets, by its number; fraction -1 is a miss.
    cRayCastHit (*mHitOf)(int32_t ray) = nullptr;
    bool mFromCamera = false;

protected:
    bool ReadProbeOrigin(bool fromCamera, COORD3& origin, COORD3& forward) const override {
        const_cast<cProbeFinder*>(this)->mFromCamera = fromCamera;
        origin = fromCamera ? COORD3(0.0f, 5.0f, 0.0f) : COORD3(1.0f, 1.5f, 2.0f);
        forward = fromCamera ? COORD3(1.0f, 0.0f, 0.0f) : COORD3(0.0f, 0.0f, 1.0f);
        return true;
    }
    bool CastProbeRay(int32_t querySet, const COORD3& from, const COORD3& to, cRayCastHit& hit) const override {
        auto* self = const_cast<cProbeFinder*>(this);
        const int32_t ray = static_cast<int32_t>(mRays.size());
        self->mRays.push_back({querySet, from, to});
        hit = cRayCastHit();
        hit.mFraction = -1.0f;
        if (mHitOf != nullptr) hit = mHitOf(ray);
        return hit.mFraction >= 0.0f;
    }
};

class MaterialProbeTest : public ::testing::Test {
protected:
    void SetUp() override { mDebug = CreateDebugRender(); }
    void TearDown() override { DestroyDebugRender(); }
    cDebugRender* mDebug = nullptr;
};

float Degrees(float radians) { return radians * 180.0f / 3.14159265f; }

TEST_F(MaterialProbeTest, IsOffUntilEnabledAndSilentUnderGFinal) {
    cProbeFinder finder;
    const cMaterialProbe& probe = finder.GetMaterialProbe();
    EXPECT_FALSE(probe.mEnabled);
    EXPECT_TRUE(probe.mSpinning);
    EXPECT_FALSE(probe.mFromCamera);
    EXPECT_EQ(probe.mQuerySet, 0);
    EXPECT_FLOAT_EQ(probe.mSpinRate, 120.0f);
    EXPECT_FLOAT_EQ(probe.mHorizontalFan, 10.0f);
    EXPECT_FLOAT_EQ(probe.mVerticalFan, 90.0f);
    EXPECT_FLOAT_EQ(probe.mScale, 1.0f);
    finder.Update(DT);
    finder.GetMaterialProbe().mEnabled = true;
    {
        testsupport::cFinalSwitch final(1);
        finder.Update(DT);
    }
    EXPECT_TRUE(finder.mRays.empty());
    EXPECT_EQ(mDebug->GetBlock(0).mTextCount, 0);
    EXPECT_EQ(mDebug->GetBlock(0).mLineCount, 0);
    EXPECT_FLOAT_EQ(finder.GetMaterialProbe().mAngle, 0.0f);
}

// 24 × 24 rays through the chosen query set, spread over 10 degrees about the angle the frame time
// turned it to and over 90 degrees up and down, the probe's length from 1.5 above the player; the legend
// "None" and the 33 materials in their colours.
TEST_F(MaterialProbeTest, SpinsItsFanAndDrawsTheLegend) {
    cProbeFinder finder;
    cMaterialProbe& probe = finder.GetMaterialProbe();
    probe.mEnabled = true;
    for (int32_t querySet : {1, 2, 7}) {
        finder.mRays.clear();
        probe.mQuerySet = querySet;
        probe.mAngle = 0.0f;
        finder.Update(0.5f);
        EXPECT_FLOAT_EQ(probe.mAngle, 60.0f);
        ASSERT_EQ(finder.mRays.size(), 576u);
        for (const auto& ray : finder.mRays) EXPECT_EQ(ray.mQuerySet, querySet);
    }
    float minYaw = 1e9f, maxYaw = -1e9f, minPitch = 1e9f, maxPitch = -1e9f;
    for (const auto& ray : finder.mRays) {
        EXPECT_FLOAT_EQ(ray.mFrom.y, 1.5f);
        const COORD3 d = ray.mTo - ray.mFrom;
        EXPECT_NEAR(d.Length(), cMaterialProbe::RAY_LENGTH, 1e-3f);
        const float yaw = Degrees(std::atan2(d.x, d.z));
        const float pitch = Degrees(std::asin(d.y / d.Length()));
        minYaw = std::min(minYaw, yaw);
        maxYaw = std::max(maxYaw, yaw);
        minPitch = std::min(minPitch, pitch);
        maxPitch = std::max(maxPitch, pitch);
    }
    EXPECT_NEAR(minYaw, 55.0f, 1e-3f);
    EXPECT_NEAR(maxYaw, 65.0f, 1e-3f);
    EXPECT_NEAR(minPitch, -45.0f, 1e-3f);
    EXPECT_NEAR(maxPitch, 45.0f, 1e-3f);
    // A full turn comes back round; a stopped probe keeps its angle.
    finder.Update(2.5f);
    EXPECT_NEAR(probe.mAngle, 0.0f, 1e-3f);
    probe.mSpinning = false;
    finder.Update(0.5f);
    EXPECT_NEAR(probe.mAngle, 0.0f, 1e-3f);

    const tDebugPrimitiveBlock& block = mDebug->GetBlock(0);
    ASSERT_GE(block.mTextCount, 34);
    const tDebugTextRecord* legend = block.mTexts + block.mTextCount - 34;
    EXPECT_STREQ(legend[0].mText, "None");
    EXPECT_FLOAT_EQ(legend[0].mX, 0.1f);
    EXPECT_FLOAT_EQ(legend[0].mY, 0.2f);
    for (int32_t m = 0; m < NUM_GROUND_MATERIALS; ++m) {
        const tDebugTextRecord& entry = legend[1 + m];
        EXPECT_STREQ(entry.mText, GroundMaterialName(m));
        EXPECT_FLOAT_EQ(entry.mX, 0.1f);
        EXPECT_FLOAT_EQ(entry.mY, 0.225f + 0.025f * static_cast<float>(m)) << m;
        const float* colour = m < 14 ? cMaterialProbe::MATERIAL_COLOURS[m] : cMaterialProbe::DEFAULT_COLOUR;
        for (int32_t c = 0; c < 4; ++c) EXPECT_EQ(entry.mColour[c], colour[c]) << m;
    }
    EXPECT_EQ(block.mLineCount, 0) << "no ray hit";
    EXPECT_FALSE(finder.mFromCamera);
    probe.mFromCamera = true;
    finder.mRays.clear();
    finder.Update(0.0f);
    EXPECT_TRUE(finder.mFromCamera);
    EXPECT_FLOAT_EQ(finder.mRays.front().mFrom.y, 5.0f);
}

// Each hit is a mark of 0.01 and a normal line of 0.05 at the hit point, coloured by its material: 0 to
// 13 their own colours, higher ones and hits without a material the default.
TEST_F(MaterialProbeTest, MarksEachHitInItsMaterialsColour) {
    cProbeFinder finder;
    cMaterialProbe& probe = finder.GetMaterialProbe();
    probe.mEnabled = true;
    probe.mSpinning = false;
    finder.mHitOf = [](int32_t ray) {
        cRayCastHit hit;
        hit.mFraction = -1.0f;
        if (ray >= 4) return hit;
        hit.mFraction = 0.5f;
        hit.mNormal = COORD3(0.0f, 2.0f, 0.0f);  // not normalised, as the excluding query leaves it
        const int32_t materials[] = {3, 13, 20, 0};
        hit.mMaterial = materials[ray];
        hit.mHasMaterial = ray != 3;
        return hit;
    };
    finder.Update(DT);
    const tDebugPrimitiveBlock& block = mDebug->GetBlock(0);
    ASSERT_EQ(block.mLineCount, 16) << "three mark lines and a normal per hit";
    const float* expected[] = {cMaterialProbe::MATERIAL_COLOURS[3], cMaterialProbe::MATERIAL_COLOURS[13],
                               cMaterialProbe::DEFAULT_COLOUR, cMaterialProbe::DEFAULT_COLOUR};
    for (int32_t hit = 0; hit < 4; ++hit) {
        const cProbeFinder::tRay& ray = finder.mRays[static_cast<size_t>(hit)];
        const COORD3 point = ray.mFrom + (ray.mTo - ray.mFrom) * 0.5f;
        const tDebugLineRecord* lines = block.mLines + hit * 4;
        for (int32_t n = 0; n < 3; ++n) {
            EXPECT_NEAR((lines[n].mStart - point).Length(), 0.01f, 1e-5f) << hit;
            EXPECT_NEAR((lines[n].mEnd - point).Length(), 0.01f, 1e-5f) << hit;
        }
        EXPECT_NEAR((lines[3].mStart - point).Length(), 0.0f, 1e-5f) << hit;
        EXPECT_NEAR((lines[3].mEnd - (point + COORD3(0.0f, 0.05f, 0.0f))).Length(), 0.0f, 1e-5f) << hit;
        for (int32_t n = 0; n < 4; ++n)
            for (int32_t c = 0; c < 4; ++c) EXPECT_EQ(lines[n].mStartColour[c], expected[hit][c]) << hit;
    }
}

}  // namespace

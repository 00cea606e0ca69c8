// The debug menu: entries' input within their limits, records and their room, the stack-name check,
// opening and closing with the controller override, and the debug input check's chords.
#include "source/common/debugmenu/debugmenu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/propnametables.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/camera/camerabehavior.h"
#include "source/common/core/config.h"
#include "source/common/core/controller.h"
#include "source/common/core/controlmap.h"
#include "source/common/core/scene.h"

namespace {

// The scripted controller: which actions fire on which slots, and which slots hold a device.
std::set<std::pair<int32_t, int32_t>> gFiring;
std::set<int32_t> gDevices;
// The fixture hands these functions over as plain callbacks that carry no state of their own, so
// the script they read has to live at file level.
bool Digital(int32_t action, int32_t slot) { return gFiring.count({action, slot}) != 0; }
float Analog(int32_t, int32_t) { return 0.0f; }
bool HasDevice(int32_t slot) { return gDevices.count(slot) != 0; }
int32_t DeviceKind(int32_t) { return 1; }

// Each test runs against a scripted controller and its own copy of the configuration. A test may
// change gConfig freely, because the saved copy is put back afterwards.
class DebugMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        mSavedConfig = gConfig;
        // The menu state is reset before the script is emptied and the input attached, so nothing
        // an earlier test opened or switched on is still there when the first check runs.
        ResetDebugMenuState();
        gFiring.clear();
        gDevices.clear();
        mInput.mDigital = Digital;
        mInput.mAnalog = Analog;
        mInput.mHasDevice = HasDevice;
        mInput.mDeviceKind = DeviceKind;
        SetDebugMenuInput(&mInput);
        // The assert record is shared between tests. Emptying it makes sure that an assert found
        // later was raised by the running test.
        testsupport::cAssertRecorder::Clear();
    }
    void TearDown() override {
        ResetDebugMenuState();
        // The input is detached while mInput still exists. The fixture is destroyed after this,
        // and a pointer left behind would dangle.
        SetDebugMenuInput(nullptr);
        gConfig = mSavedConfig;
    }
    // Replaces the whole script with one action, so chords are written to gFiring directly. The
    // action keeps firing until the script changes: two checks in a row both see it, and several
    // tests use that to act twice on one press.
    void Press(int32_t action, int32_t slot = 0) {
        gFiring.clear();
        gFiring.insert({action, slot});
    }

    tDebugMenuInput mInput;
    tConfig mSavedConfig;
    // Holds the final switch at 0 for the length of a test. A test that needs the final state
    // makes a local switch with 1, which ends with its scope.
    testsupport::cFinalSwitch mFinal{0};
};

// The steps share one value, so their order matters: 5, 6, then 16 held to 12, 12 again, 12 once
// more, 11, 1, and finally -9 held to 0.
TEST_F(DebugMenuTest, IntegerMovesWithinItsLimitsByOneOrTen) {
    gDebugMenuControllerSlot = 0;
    int32_t value = 5;
    cDebugMenuInt entry("Count", &value, 0, 12);
    const struct {
        std::set<int32_t> mActions;
        int32_t mExpected;
    } steps[] = {
        {{COMMAND_PAUSEMENU_RIGHT}, 6},
        {{COMMAND_PAUSEMENU_RIGHT, COMMAND_PAUSEMENU_FAST}, 12},
        {{COMMAND_PAUSEMENU_RIGHT}, 12},
        {{COMMAND_PAUSEMENU_LEFT, COMMAND_PAUSEMENU_RIGHT}, 12},  // right wins
        {{COMMAND_PAUSEMENU_LEFT}, 11},
        {{COMMAND_PAUSEMENU_LEFT, COMMAND_PAUSEMENU_FAST}, 1},
        {{COMMAND_PAUSEMENU_LEFT, COMMAND_PAUSEMENU_FAST}, 0},
    };
    for (const auto& step : steps) {
        gFiring.clear();
        for (int32_t action : step.mActions) gFiring.insert({action, 0});
        // True means that an input was taken, not that the value moved: the third step presses
        // right at the limit of 12 and still expects true.
        EXPECT_TRUE(entry.HandleInput());
        EXPECT_EQ(value, step.mExpected);
    }
    gFiring.clear();
    EXPECT_FALSE(entry.HandleInput());
}

TEST_F(DebugMenuTest, GammaWithTheFastStepJumpsToItsLimits) {
    gDebugMenuControllerSlot = 0;
    float gamma = 1.0f;
    cDebugMenuFloat entry("Gamma", &gamma, 0.6f, 1.4f, 0.001f, 0.1f, 10.0f);
    gFiring = {{COMMAND_PAUSEMENU_RIGHT, 0}, {COMMAND_PAUSEMENU_FAST, 0}};
    // From 1.0 the fast step goes past the upper limit and is held at 1.4. The next fast step goes
    // past the lower one and is held at 0.6. The slow step then adds just 0.001, giving 0.601.
    entry.HandleInput();
    EXPECT_FLOAT_EQ(gamma, 1.4f);
    gFiring = {{COMMAND_PAUSEMENU_LEFT, 0}, {COMMAND_PAUSEMENU_FAST, 0}};
    entry.HandleInput();
    EXPECT_FLOAT_EQ(gamma, 0.6f);
    gFiring = {{COMMAND_PAUSEMENU_RIGHT, 0}, {COMMAND_PAUSEMENU_SLOW, 0}};
    entry.HandleInput();
    EXPECT_FLOAT_EQ(gamma, 0.601f);
}

// The press is on slot 0 throughout. Only the menu's own slot changes, from -1 to 0, which shows
// that entries listen to gDebugMenuControllerSlot and not to whichever controller fires.
TEST_F(DebugMenuTest, ReadsNothingWithoutAMenuSlot) {
    bool value = false;
    cDebugMenuBool entry("Flag", &value);
    Press(COMMAND_PAUSEMENU_RIGHT);
    EXPECT_FALSE(entry.HandleInput());  // slot -1
    gDebugMenuControllerSlot = 0;
    EXPECT_TRUE(entry.HandleInput());
    EXPECT_TRUE(value);
}

// Stands in as a callback where a test needs a function entry that has one but does not care what
// it does.
void Nothing() {}

// Ids are given out at run time, so the expected text is put together from each entry's mId. Every
// record carries its own id and then its parent's, which is how a reader of the text can rebuild
// the tree.
TEST_F(DebugMenuTest, RecordsAreWrittenWhileTheyFit) {
    static bool flag = true;
    static int32_t count = 3;
    static float gamma = 1.0f;
    cDebugMenu root("Main Menu");
    // Add returns the entry it was given as the base type, so the submenu has to be cast back
    // before entries can be added to it.
    cDebugMenu* sub = static_cast<cDebugMenu*>(root.Add(new cDebugMenu("Sub")));
    cDebugMenuComponent* boolean = sub->Add(new cDebugMenuBool("Flag", &flag));
    cDebugMenuComponent* integer = sub->Add(new cDebugMenuInt("Count", &count, -2, 9));
    cDebugMenuComponent* floating = sub->Add(new cDebugMenuFloat("Gamma", &gamma, 0.6f, 1.4f, 0.001f, 0.1f, 10.0f));
    cDebugMenuComponent* function = sub->Add(new cDebugMenuFunction("Go", Nothing));

    char buffer[512] = {};
    // Both variables are passed by address and moved on by each record, so the records join up
    // without gaps. A submenu does not write its children; the loop below describes each one
    // itself.
    char* at = buffer;
    int32_t remaining = sizeof(buffer);
    EXPECT_TRUE(root.Describe(&at, &remaining));
    EXPECT_STREQ(buffer, "");  // the root writes nothing
    for (cDebugMenuComponent* c : {static_cast<cDebugMenuComponent*>(sub), boolean, integer, floating, function})
        EXPECT_TRUE(c->Describe(&at, &remaining));
    char expected[512];
    // After the two ids come the fields of the kind: a flag has its value, an integer its value
    // and limits (3, -2, 9), a float its value, limits and normal step. A submenu and a function
    // have none.
    std::snprintf(expected, sizeof(expected),
                  ":m:Sub:%u:%u:b:Flag:%u:%u:1:i:Count:%u:%u:3:-2:9:f:Gamma:%u:%u:1.000000:0.600000:1.400000:0.100000"
                  ":fn:Go:%u:%u",
                  sub->mId, root.mId, boolean->mId, sub->mId, integer->mId, sub->mId, floating->mId, sub->mId,
                  function->mId, sub->mId);
    EXPECT_STREQ(buffer, expected);
    // The room left goes down by the characters written. The terminator is not counted, since the
    // next record overwrites it.
    EXPECT_EQ(remaining, static_cast<int32_t>(sizeof(buffer) - std::strlen(buffer)));

    // A record that does not fit with its terminator is refused, and nothing moves.
    char small[8] = "x";
    char* smallAt = small;
    int32_t smallRemaining = 8;
    // The opening ":b:Flag:" alone takes all eight bytes, before the ids and the terminator, so
    // the record cannot fit.
    EXPECT_FALSE(boolean->Describe(&smallAt, &smallRemaining));
    EXPECT_EQ(smallAt, small);
    EXPECT_EQ(smallRemaining, 8);
    EXPECT_STREQ(small, "x");

    // The integer sits below the submenu, not directly under the root, so the search has to go
    // down through the levels.
    EXPECT_EQ(root.FindById(integer->mId), integer);
    EXPECT_EQ(root.FindById(0xFFFFFFFFu), nullptr);
    // The root counts itself: root, submenu and four entries make 6.
    EXPECT_EQ(root.CountItems(), 6);
}

// An entry's name has to outlive the function that makes it, as a literal does. A local array lies
// close to the current stack address and is caught by that distance; the entry is still made, but
// with an empty name.
TEST_F(DebugMenuTest, StackBufferNameIsRefused) {
    char name[16] = "On the stack";
    cDebugMenuText entry(name, "");
    // The recorder is asked for the text of the condition, so rewording the assert in the
    // constructor makes this test fail.
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("abs(current_stack_address - name) > 128 * KILO"));
    EXPECT_STREQ(entry.mName, "");
}

TEST_F(DebugMenuTest, FunctionWithoutCallbackCannotBeSelected) {
    cDebugMenuFunction heading("----", nullptr);
    cDebugMenuFunction action("Go", Nothing);
    EXPECT_FALSE(heading.IsSelectable());
    EXPECT_TRUE(action.IsSelectable());
}

// The same press is checked twice: the first check opens the menu and the second closes it. Two
// slots hold devices, yet the override count rises by one only. It is compared with the count
// taken beforehand, not with zero.
TEST_F(DebugMenuTest, OpeningPushesOneOverrideAndClosingReleasesIt) {
    gConfig.enable_dev_only_debug_tiwwchnt = 1;
    CreateDebugMenu();
    gDevices = {0, 3};
    const int32_t before = cController::GetOverrideCount();
    Press(COMMAND_PAUSEMENU, 0);
    CheckDebugInput();
    EXPECT_EQ(gOpenDebugMenu, GetDebugMenuRoot());
    EXPECT_EQ(gDebugMenuControllerSlot, 0);
    EXPECT_EQ(cController::GetOverrideCount(), before + 1);
    CheckDebugInput();
    EXPECT_EQ(gOpenDebugMenu, nullptr);
    EXPECT_EQ(gShownDebugMenu, nullptr);
    EXPECT_EQ(cController::GetOverrideCount(), before);
}

TEST_F(DebugMenuTest, ItemListsHoldEachCategorysItemsInKindOrderFromTheKindTable) {
    // Starting from -1 shows that the count is written even when there is no list to return.
    int32_t count = -1;
    EXPECT_EQ(GetDebugItemList(0, &count), nullptr);  // not built before the menu
    EXPECT_EQ(count, 0);
    gConfig.limited_debug_menu = 1;  // the lists come first, also for the limited menu
    CreateDebugMenu();
    int32_t total = 0;
    for (int32_t list = 0; list < DEBUG_ITEM_LIST_COUNT; ++list) {
        const char* const* names = GetDebugItemList(list, &count);
        ASSERT_NE(names, nullptr) << list;
        int32_t expected = 0;
        for (int32_t kind = 0; kind < ITEM_KIND_COUNT; ++kind) {
            // A kind's categories are bits, so one kind can appear in several lists. The inner
            // loop rebuilds the expected list by walking the kinds in table order.
            if (!(gItemKinds[kind].mCategories & ITEM_CATEGORY_BITS[list])) continue;
            // Stops the test before it reads a name past the end of a list that came out too
            // short.
            ASSERT_LT(expected, count);
            EXPECT_STREQ(names[expected++], GetItemKindName(kind));
        }
        EXPECT_EQ(count, expected);
        if (ITEM_CATEGORY_BITS[list] != ITEM_CATEGORY_WEAPON) total += count;
    }
    // Every item is in exactly one category besides the weapons, which list their 277 in kind order.
    EXPECT_EQ(total, ITEM_KIND_COUNT);
    const char* const* weapons = GetDebugItemList(DEBUG_ITEM_LIST_COUNT - 1, &count);
    EXPECT_EQ(count, ITEM_KIND_WEAPON_COUNT);
    EXPECT_STREQ(weapons[0], "BaseballBat");
    EXPECT_STREQ(weapons[1], "BaseballBat_Metal");
    EXPECT_STREQ(weapons[2], "Broadsword");  // "Baseball" is no weapon
    // The valid lists are 0 to DEBUG_ITEM_LIST_COUNT - 1, with the weapons last; the count itself
    // is already out of range.
    EXPECT_EQ(GetDebugItemList(DEBUG_ITEM_LIST_COUNT, &count), nullptr);
    DestroyDebugMenu();
    EXPECT_EQ(GetDebugItemList(0, &count), nullptr);
}

// The definitions are parsed out of order and with a player among them. The list must drop the
// player and come out as Adam, Bert, srv_mia.
TEST_F(DebugMenuTest, TheNPCListHoldsEveryNPCAndSurvivorDefinitionSortedByName) {
    // The factory is made before the item manager and destroyed after it. The inner block is there
    // so that the manager and its items are gone by then.
    cGameObjectFactory::CreateInstance();
    {
        cItemManager items;
        cItemManager::SetInstance(&items);
        const char* text =
            "cSurvivorItem srv_mia { SkeletonSlotName = \"SkeletonFemale\" "
            "CinematicSkeletonSlotName = \"SkeletonCinematicFemale\" }\n"
            "cNPCItem Adam { SkeletonSlotName = \"SkeletonPlayer\" "
            "CinematicSkeletonSlotName = \"SkeletonCinematicPlayer\" }\n"
            "cPlayerItem Player { }\n"
            "cNPCItem Bert { SkeletonSlotName = \"SkeletonLarge\" CinematicSkeletonSlotName = \"SkeletonCinematicLarge\" }\n";
        const char* cursor = text;
        ASSERT_TRUE(items.ParseFile(text, &cursor, nullptr, 0, "npcs.txt"));
        int32_t count = -1;
        // The items are already parsed here and the list is still null: creating the menu builds
        // it, not loading the items.
        EXPECT_EQ(GetDebugNPCList(&count), nullptr);
        EXPECT_EQ(count, 0);
        gConfig.limited_debug_menu = 1;  // the list is there in the limited menu too
        CreateDebugMenu();
        const char* const* names = GetDebugNPCList(&count);
        ASSERT_EQ(count, 3);
        EXPECT_STREQ(names[0], "Adam");
        EXPECT_STREQ(names[1], "Bert");
        EXPECT_STREQ(names[2], "srv_mia");
        ASSERT_NE(GetDebugMenuRoot()->GetFirstChild(), nullptr);
        EXPECT_STREQ(GetDebugMenuRoot()->GetFirstChild()->mName, "NPC To Spawn");
        DestroyDebugMenu();
        EXPECT_EQ(GetDebugNPCList(&count), nullptr);
        // The instance is a local object, so the global pointer is cleared before the block ends.
        cItemManager::SetInstance(nullptr);
    }
    cGameObjectFactory::DestroyInstance();
}

// The chord is held on slot 1 while slots 0 and 1 both have devices. Normally the check stops at
// slot 0 and never sees it. With debug_on_controller_2_only it looks at slot 1, the second
// controller when counting from zero.
TEST_F(DebugMenuTest, SerialChordCountsOnTheFirstSlotWithADeviceOnly) {
    gDevices = {0, 1};
    gFiring = {{COMMAND_DEBUG_TOGGLE_SERIALIZATION_1, 1}, {COMMAND_DEBUG_TOGGLE_SERIALIZATION_2, 1}};
    CheckDebugInput();
    EXPECT_FALSE(gSerialDisplay);  // slot 0 holds a device and ends the check
    gConfig.debug_on_controller_2_only = 1;
    CheckDebugInput();
    EXPECT_TRUE(gSerialDisplay);
    // Pins the command numbers, so a command inserted ahead of them shows up here.
    EXPECT_EQ(COMMAND_DEBUG_TOGGLE_SERIALIZATION_1, 290);
    EXPECT_EQ(COMMAND_DEBUG_TOGGLE_SERIALIZATION_2, 291);
}

// Everything needed to open the menu and flip the serial display is in place, so the final switch
// alone can account for nothing happening.
TEST_F(DebugMenuTest, NothingHappensWhileFinal) {
    testsupport::cFinalSwitch final(1);
    gConfig.enable_dev_only_debug_tiwwchnt = 1;
    CreateDebugMenu();
    gDevices = {0};
    gFiring = {
        {COMMAND_DEBUG_TOGGLE_SERIALIZATION_1, 0}, {COMMAND_DEBUG_TOGGLE_SERIALIZATION_2, 0}, {COMMAND_PAUSEMENU, 0}};
    CheckDebugInput();
    EXPECT_FALSE(gSerialDisplay);
    EXPECT_EQ(gOpenDebugMenu, nullptr);
}

TEST_F(DebugMenuTest, RedirectSwitchIsOffDuringTheCheckAndRestored) {
    cController::SetRedirectEnabled(true);
    // The probe must be a plain function pointer and so cannot capture; a static is reachable
    // without that. It starts as true, so the test also fails if the probe is never called.
    static bool sawRedirect = true;
    mInput.mHasDevice = [](int32_t) {
        sawRedirect = cController::IsRedirectEnabled();
        return false;
    };
    CheckDebugInput();
    EXPECT_FALSE(sawRedirect);
    EXPECT_TRUE(cController::IsRedirectEnabled());
    // The redirect switch belongs to cController and outlasts the test, so it is turned off by
    // hand.
    cController::SetRedirectEnabled(false);
}

TEST_F(DebugMenuTest, ZombieChordFlipsBothSwitchesInGame) {
    gConfig.enable_dev_only_debug_tiwwchnt = 1;
    // The chord is tied to the game flow, so the test supplies a predicate that says the game is
    // running.
    gDebugMenuIsInGameFlow = [] { return true; };
    gDevices = {0};
    gFiring = {{COMMAND_PLAYER_QUICK_DISABLE_ZOMBIE_ATTACKS_LEFT, 0},
               {COMMAND_PLAYER_QUICK_DISABLE_ZOMBIE_ATTACKS_RIGHT, 0}};
    CheckDebugInput();
    EXPECT_EQ(gConfig.zombie_attack_disabled, 1);
    EXPECT_EQ(gConfig.zombie_logic_disabled, 1);
}

TEST_F(DebugMenuTest, TheFreeCameraRecordsItsControllerAndLeavingHandsTheViewBackAtOnce) {
    for (const bool stationary : {false, true}) {
        SCOPED_TRACE(stationary);
        gConfig.enable_stationary_cam = stationary;
        // Cleared in each round: the first leaves the flag at 1, which would make the second,
        // where 0 is expected, fail for the wrong reason.
        gCameraReturnFlag = 0;
        EnterFreeCamera(2);
        EXPECT_TRUE(gDebugFreeCamera);
        EXPECT_EQ(gDebugFreeCameraSlot, 2);
        EXPECT_EQ(gDebugCameraController, 2);
        LeaveFreeCamera();
        EXPECT_FALSE(gDebugFreeCamera);
        // After leaving, the slot reads 16, the value used while no controller flies the camera.
        EXPECT_EQ(gDebugFreeCameraSlot, 16);
        // The players' camera takes over with a snap, unless the stationary camera keeps the view.
        EXPECT_EQ(gCameraReturnFlag, stationary ? 0 : 1);
        EXPECT_EQ(gDebugCameraController, 2) << "the debug controller stays the last one";
    }
    gCameraReturnFlag = 0;
}

TEST_F(DebugMenuTest, LeavingTheFreeCameraClearsItsSlotEvenWhenStationary) {
    gConfig.enable_dev_only_debug_tiwwchnt = 1;
    gConfig.enable_stationary_cam = 1;
    gDebugMenuIsInGameFlow = [] { return true; };
    gDevices = {2};
    // The free camera is switched on by hand, without EnterFreeCamera, so the test covers only the
    // way out through the input check. The sole device is on slot 2, so the check has to pass the
    // empty slots 0 and 1.
    gDebugFreeCamera = true;
    gDebugFreeCameraSlot = 2;
    Press(COMMAND_USER_CAM_RESET, 2);
    CheckDebugInput();
    EXPECT_FALSE(gDebugFreeCamera);
    EXPECT_EQ(gDebugFreeCameraSlot, 16);
}

// One press is checked twice and only mVehicle differs between the checks, so the vehicle alone
// decides whether the free camera is left.
TEST_F(DebugMenuTest, TheFreeCameraChordDoesNothingWhileTheLocalPlayerRidesAVehicle) {
    gConfig.enable_dev_only_debug_tiwwchnt = 1;
    gDebugMenuIsInGameFlow = [] { return true; };
    gDevices = {0};
    cScene scene;
    cPlayerActor* player = scene.GetActorManager()->GetPlayer(scene.GetLocalUserPlayer());
    ASSERT_NE(player, nullptr);
    cVehicle vehicle(nullptr);
    gDebugGameScene = &scene;
    gDebugFreeCamera = true;
    player->GetStatusInfo().mVehicle = &vehicle;
    Press(COMMAND_USER_CAM_RESET, 0);
    CheckDebugInput();
    EXPECT_TRUE(gDebugFreeCamera) << "riding";
    // Taking the vehicle away also keeps the player from holding a pointer to the local vehicle,
    // which is destroyed before the scene.
    player->GetStatusInfo().mVehicle = nullptr;
    CheckDebugInput();
    EXPECT_FALSE(gDebugFreeCamera);
    gDebugGameScene = nullptr;
}

// Down from the first entry skips the heading without a callback and lands on the third; down
// again wraps round to the first. The right press is then passed to the selected entry, raising
// its value from 0 to 1.
TEST_F(DebugMenuTest, MenuStepMovesOverSelectableEntriesOnly) {
    cDebugMenu root("Main Menu");
    static int32_t a = 0;
    cDebugMenuComponent* first = root.Add(new cDebugMenuInt("A", &a, 0, 5));
    root.Add(new cDebugMenuFunction("----", nullptr));
    cDebugMenuComponent* third = root.Add(new cDebugMenuFunction("Go", Nothing));
    root.Select(first);
    gDebugMenuControllerSlot = 0;
    Press(COMMAND_PAUSEMENU_DOWN);
    root.Step();
    EXPECT_EQ(root.GetSelected(), third);
    root.Step();
    EXPECT_EQ(root.GetSelected(), first);
    Press(COMMAND_PAUSEMENU_RIGHT);
    root.Step();
    EXPECT_EQ(a, 1);
}

TEST_F(DebugMenuTest, FrontEndSceneUpdateRunsTheInputCheckAndStepsTheOpenMenu) {
    cFrontEndScene scene;
    gDevices = {0};
    gFiring = {{COMMAND_DEBUG_TOGGLE_SERIALIZATION_1, 0}, {COMMAND_DEBUG_TOGGLE_SERIALIZATION_2, 0}};
    scene.Update(0.016f);
    EXPECT_TRUE(gSerialDisplay);

    cDebugMenu root("Main Menu");
    static int32_t value = 0;
    cDebugMenuComponent* first = root.Add(new cDebugMenuInt("A", &value, 0, 5));
    cDebugMenuComponent* second = root.Add(new cDebugMenuFunction("Go", Nothing));
    root.Select(first);
    // The menu is put in place directly, not through the input check, so no controller override is
    // pushed that would need releasing.
    gOpenDebugMenu = &root;
    gDebugMenuControllerSlot = 0;
    // Without a device the chord check finds nothing, yet the menu still steps, because it reads
    // its own slot without asking for a device.
    gDevices.clear();
    Press(COMMAND_PAUSEMENU_DOWN);
    scene.Update(0.016f);
    EXPECT_EQ(root.GetSelected(), second);
    EXPECT_TRUE(gSerialDisplay);  // no device, no chord
    {
        // A final build neither checks the chords nor steps the menu.
        testsupport::cFinalSwitch final(1);
        // The device and both chord actions are back. If the final state were ignored, the serial
        // display would flip off and the selection would wrap to the first entry.
        gDevices = {0};
        gFiring = {{COMMAND_DEBUG_TOGGLE_SERIALIZATION_1, 0},
                   {COMMAND_DEBUG_TOGGLE_SERIALIZATION_2, 0},
                   {COMMAND_PAUSEMENU_DOWN, 0}};
        scene.Update(0.016f);
        EXPECT_TRUE(gSerialDisplay);
        EXPECT_EQ(root.GetSelected(), second);
    }
    // The menu is a local object, and TearDown runs after it is gone, so the global pointer is
    // cleared here.
    gOpenDebugMenu = nullptr;
}

// The height of the view direction is dropped and the rest scaled to length 3: (0, -0.8, -0.6)
// becomes (0, 0, -3), taking z from 3 to 0. Looking straight up leaves no ground direction, and
// the point then goes along the diagonal of x and z, about 2.12 on each.
TEST(DebugMenuPoints, PointInFrontOfTheCameraIsThreeUnitsAlongTheGround) {
    const struct {
        COORD3 mForward;
        COORD3 mExpected;
    } cases[] = {
        {COORD3(0.0f, 0.0f, 1.0f), COORD3(1.0f, 2.0f, 6.0f)},
        {COORD3(0.0f, -0.8f, -0.6f), COORD3(1.0f, 2.0f, 0.0f)},
        {COORD3(0.0f, 1.0f, 0.0f), COORD3(1.0f + 3.0f / std::sqrt(2.0f), 2.0f, 3.0f + 3.0f / std::sqrt(2.0f))},
    };
    for (const auto& c : cases) {
        const COORD3 point = DebugGetPointInFrontOfCamera(COORD3(1.0f, 2.0f, 3.0f), c.mForward);
        EXPECT_NEAR(point.x, c.mExpected.x, 1e-5f);
        EXPECT_NEAR(point.y, c.mExpected.y, 1e-5f);
        EXPECT_NEAR(point.z, c.mExpected.z, 1e-5f);
    }
}

}  // namespace

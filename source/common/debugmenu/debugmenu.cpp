// Opening and closing the debug menu, its root's contents, and the debug input check.
#include "source/common/debugmenu/debugmenu.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "library/renderlib/common/debugrender.h"
#include "library/renderlib/common/renderdebugvariables.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/propnametables.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/camera/camerabehavior.h"
#include "source/common/camera/cameramanager.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/config.h"
#include "source/common/core/controller.h"
#include "source/common/core/controlmap.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/debugmenu/debugswitches.h"
#include "source/common/flow/gamestatemanager.h"
#include "source/common/render/renderview.h"
#include "source/common/render/zombierenderer.h"

// Runs the debug menu and the cheats reached by controller chords. CreateDebugMenu builds the name
// lists first and then the one root, whose entries point at globals and edit them in place.
// CheckDebugInput looks at the controller slots and opens or closes the root, or starts the free
// camera and zombie chords. Opening pushes a controller state override and, in game, suspends the
// viewports, so a close has to go through CloseDebugMenu, which undoes both. The free camera, the
// camera's look-at choice and the zombie set live in globals that outlast the menu;
// ResetDebugMenuState puts them back.
cDebugMenu* gOpenDebugMenu = nullptr;
cDebugMenu* gShownDebugMenu = nullptr;
bool gSerialDisplay = false;
bool gDebugFreeCamera = false;
// The slot whose chord started the free camera. NO_SLOT while it is off, and also when the menu
// entry started it.
int32_t gDebugFreeCameraSlot = cController::NO_SLOT;
// The controller that steers the free camera, -1 until one is chosen. It is separate from
// gDebugFreeCameraSlot because a flight started from the menu has a steering controller but no
// switching slot.
int32_t gDebugCameraController = -1;
cScene* gDebugGameScene = nullptr;
// Answers whether the game flow is in play. While null, InGame answers false, so viewports are not
// suspended and the chords stay off.
bool (*gDebugMenuIsInGameFlow)() = nullptr;
uint8_t gDebugFeaturesLock = 1;
int32_t gDebugZombieSet = 0;

namespace {

cDebugMenu* gRoot = nullptr;

// Owns the array of pointers but not the strings: those belong to the item kinds or item
// definitions, so freeing a list deletes the array alone.
struct tDebugItemList {
    const char** mNames = nullptr;
    int32_t mCount = 0;
};
tDebugItemList gDebugItemLists[DEBUG_ITEM_LIST_COUNT];

// Two passes per category: the first counts the matches to size the array, the second fills it. A
// kind with several category bits appears in several lists.
void BuildDebugItemLists() {
    for (int32_t list = 0; list < DEBUG_ITEM_LIST_COUNT; ++list) {
        const uint32_t bit = ITEM_CATEGORY_BITS[list];
        int32_t count = 0;
        for (const tItemKind& kind : gItemKinds)
            if (kind.mCategories & bit) ++count;
        tDebugItemList& target = gDebugItemLists[list];
        // Stays 0 until names are stored, so an empty category or a failed allocation leaves a
        // list that reads as empty.
        target.mCount = 0;
        if (count == 0) continue;
        target.mNames = new (MAP_AI, 0, MEM_PERM) const char*[static_cast<size_t>(count)];
        if (target.mNames == nullptr) continue;
        for (const tItemKind& kind : gItemKinds)
            if (kind.mCategories & bit) target.mNames[target.mCount++] = kind.mName;
    }
}

// The "NPC To Spawn" names: every NPC and survivor definition, sorted by name.
tDebugItemList gDebugNPCList;
int32_t gDebugNPCToSpawn = 0;

// Counts the definitions of both types, collects them in a temporary array, then keeps their
// sorted names. A list already built is left alone; with no item manager or no definitions mNames
// stays null, so a later call tries again.
void BuildDebugNPCList() {
    const cItemManager* items = cItemManager::Instance();
    if (items == nullptr || gDebugNPCList.mNames != nullptr) return;
    const uint32_t types[] = {cNPCItem::TYPE, cSurvivorItem::TYPE};
    int32_t count = 0;
    for (uint32_t type : types) items->CountObjectsOfType(type, items->GetRoot(), nullptr, &count, false);
    if (count == 0) return;
    cAssetFactoryObject** objects = new (MAP_TEMP, 0, MEM_TEMP) cAssetFactoryObject*[static_cast<size_t>(count)];
    gDebugNPCList.mNames = new (MAP_AI, 0, MEM_PERM) const char*[static_cast<size_t>(count)];
    if (objects != nullptr && gDebugNPCList.mNames != nullptr) {
        int32_t stored = 0;
        // Both calls share the running count, so the survivors are stored after the NPCs: with 3
        // NPCs and 2 survivors they take 0..2 and 3..4.
        for (uint32_t type : types) items->CountObjectsOfType(type, items->GetRoot(), objects, &stored, true);
        for (int32_t i = 0; i < stored; ++i) gDebugNPCList.mNames[i] = objects[i]->GetName();
        std::sort(gDebugNPCList.mNames, gDebugNPCList.mNames + stored,
                  [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
        // Set only after the names are filled and sorted, so a failed allocation leaves a count of
        // 0.
        gDebugNPCList.mCount = stored;
    }
    delete[] objects;
}

// Resetting each list also nulls its pointer, which BuildDebugNPCList needs in order to build
// again after a free.
void FreeDebugItemLists() {
    for (tDebugItemList& list : gDebugItemLists) {
        delete[] list.mNames;
        list = tDebugItemList();
    }
    delete[] gDebugNPCList.mNames;
    gDebugNPCList = tDebugItemList();
}
// The device kind from which FreeCameraChord accepts F2.
constexpr int32_t JOINED_KEYBOARD_MOUSE = 4;

// Values the "System Menu" edits.
float gDebugGamma = 1.0f;
float gArtificialSlowDown = -1.0f;

bool InGame() { return gDebugMenuIsInGameFlow && gDebugMenuIsInGameFlow(); }
// Open pushes the controller override under this id and Close releases it by the same one; the two
// have to match or the override would stay in force.
int32_t OwnerId() { return static_cast<int32_t>(HashName("cDebugMenu")); }

void ToggleFreeCamera() {
    if (gDebugFreeCamera) {
        LeaveFreeCamera();
    } else {
        // The menu's own controller steers it; the switch stays the menu's, not a controller's keys.
        if (gDebugMenuControllerSlot >= 0 && gDebugMenuControllerSlot < cController::NO_SLOT)
            gDebugCameraController = gDebugMenuControllerSlot;
        // With NO_SLOT, EnterFreeCamera leaves both controller globals alone, which is why the
        // steering controller is set just before.
        EnterFreeCamera(cController::NO_SLOT);
    }
    // Leaving through HandFreeCameraToPlayers may already have closed the menu, so this looks at
    // the current state rather than closing again.
    if (gShownDebugMenu) CloseDebugMenu();
}

// The local user player rides a vehicle: the free camera keeps out of the ride.
bool LocalPlayerRidesVehicle() {
    if (gDebugGameScene == nullptr || gDebugGameScene->GetActorManager() == nullptr) return false;
    // The range is checked before GetPlayer, so a scene without a local user counts as not riding.
    const int32_t local = gDebugGameScene->GetLocalUserPlayer();
    if (local < 0 || local >= MAX_USER_PLAYERS) return false;
    const cPlayerActor* player = gDebugGameScene->GetActorManager()->GetPlayer(local);
    return player != nullptr && player->GetStatusInfo().mVehicle != nullptr;
}

// Starting takes the reset button with the teleport control past half way; stopping takes the
// reset button alone. F2 on a joined keyboard and mouse does either.
void FreeCameraChord(int32_t slot) {
    if (slot < 0) return;
    if (LocalPlayerRidesVehicle()) return;
    const float teleport = GetDebugMenuInput().mAnalog(COMMAND_PLAYER_QUICK_TELEPORT_1, slot);
    const bool reset = GetDebugMenuInput().mDigital(COMMAND_USER_CAM_RESET, slot);
    if (gDebugFreeCamera) {
        if (reset) {
            LeaveFreeCamera();
            // Without this return, F2 held in the same frame would find the camera off and start
            // it again.
            return;
        }
    } else if (reset && teleport > 0.5f) {
        EnterFreeCamera(slot);
        return;
    }
    if (GetDebugMenuInput().mDeviceKind(slot) == JOINED_KEYBOARD_MOUSE &&
        GetDebugMenuInput().mDigital(COMMAND_PC_F2, slot)) {
        if (gDebugFreeCamera)
            LeaveFreeCamera();
        else
            EnterFreeCamera(slot);
    }
}

// Both buttons together flip the attack and logic switches, each from its own present value.
void ZombieChord(int32_t slot) {
    if (GetDebugMenuInput().mDigital(COMMAND_PLAYER_QUICK_DISABLE_ZOMBIE_ATTACKS_LEFT, slot) &&
        GetDebugMenuInput().mDigital(COMMAND_PLAYER_QUICK_DISABLE_ZOMBIE_ATTACKS_RIGHT, slot)) {
        gConfig.zombie_attack_disabled = !gConfig.zombie_attack_disabled;
        gConfig.zombie_logic_disabled = !gConfig.zombie_logic_disabled;
    }
}

// The config picks one of two command pairs; either command of the chosen pair opens or closes the
// menu.
bool MenuRequested(int32_t slot) {
    if (gConfig.enable_one_button_debug_menu)
        return GetDebugMenuInput().mDigital(COMMAND_OLD_PAUSEMENU, slot) ||
               GetDebugMenuInput().mDigital(COMMAND_OLD_FRONTEND_PAUSEMENU, slot);
    return GetDebugMenuInput().mDigital(COMMAND_PAUSEMENU, slot) ||
           GetDebugMenuInput().mDigital(COMMAND_FRONTEND_PAUSEMENU, slot);
}

// The debug camera's choice: an NPC slot (0..9), the player (-1), or nothing (-2).
constexpr int32_t LOOK_AT_PLAYER = -1;
// Below 0 like LOOK_AT_PLAYER, so stepping to an NPC from either starts at an end of the slot
// range.
constexpr int32_t LOOK_AT_NOTHING = -2;
int32_t gDebugLookAtSlot = LOOK_AT_NOTHING;
// Changes only together with gDebugLookAtSlot, so the two name the same choice. The actor is not
// owned here.
const cGameActor* gDebugLookAt = nullptr;

// The eye and viewing direction of the main view's camera; false without one.
bool DebugCameraView(COORD3& eye, COORD3& look) {
    const cGame* game = cGame::Instance();
    const cRenderView* view = game != nullptr ? game->GetViewport(cGame::MAIN_VIEWPORT) : nullptr;
    if (view == nullptr) return false;
    // The outputs are written only when a view exists; a caller has to check the answer before
    // using them.
    eye = view->GetCamera().mPosition;
    look = view->GetCamera().mLook;
    return true;
}

// The next NPC slot holding an actor, stepping by one from the current choice (wrapping); the choice
// stays as it is when no slot holds one.
void DebugCameraStepNPC(cScene* scene, int32_t step) {
    if (gFinal || scene == nullptr) return;
    // With no NPC chosen, the start lies one step outside the range: stepping forward begins at 9
    // and tries 0 first, stepping back begins at 0 and tries 9 first.
    int32_t slot = gDebugLookAtSlot >= 0 ? gDebugLookAtSlot : (step > 0 ? NUM_NPC_SLOTS - 1 : 0);
    for (int32_t tries = 0; tries < NUM_NPC_SLOTS; ++tries) {
        // Adding the slot count keeps the sum from going negative: from 0, a step of -1 gives (0 -
        // 1 + 10) % 10 = 9. The tenth try comes back to the starting slot, so a lone NPC stays
        // chosen and its pointer is refreshed.
        slot = (slot + step + NUM_NPC_SLOTS) % NUM_NPC_SLOTS;
        if (const cGameActor* npc = scene->GetPlayerOrNPC(slot, 1)) {
            gDebugLookAtSlot = slot;
            gDebugLookAt = npc;
            return;
        }
    }
}

// Restores the redirect switch however the check ends.
class cRedirectOff {
public:
    // CheckDebugInput returns from several places, so the saved value is put back by the
    // destructor rather than before each return.
    cRedirectOff() : mSaved(cController::IsRedirectEnabled()) { cController::SetRedirectEnabled(false); }
    ~cRedirectOff() { cController::SetRedirectEnabled(mSaved); }

private:
    bool mSaved;
};

}  // namespace

// ---- cDebugMenu's opening and closing ----

void cDebugMenu::Open() {
    gOpenDebugMenu = gShownDebugMenu = this;
    cController::PushStateOverride(DEBUG_MENU_CONTROLLER_STATE, OwnerId(), "cDebugMenu");
    if (InGame() && cGame::Instance()) cGame::Instance()->SuspendAllViewports("DebugMenu");
    // A selection left from the last time is kept; only a menu without one starts at its first
    // entry.
    if (!mSelected) {
        mSelected = mFirstChild;
        if (mSelected) mSelected->OnEnter(8);
    }
}

// Undoes the override and the suspension but leaves the open-menu globals to Leave; CloseDebugMenu
// calls both.
void cDebugMenu::Close() {
    if (InGame() && cGame::Instance()) cGame::Instance()->ResumeAllViewports("DebugMenu");
    cController::ReleaseStateOverride(OwnerId(), "cDebugMenu");
}

// Walks down through all nested menus, so each one remembers its selection whichever was open.
// IsMenu guards the cast, since children may be plain entries.
void cDebugMenu::Leave() {
    if (mSelected) mRemembered = mSelected;
    for (cDebugMenuComponent* child = mFirstChild; child; child = child->mNext)
        if (child->IsMenu()) static_cast<cDebugMenu*>(child)->Leave();
    gOpenDebugMenu = gShownDebugMenu = nullptr;
}

// Unlike Open, it pushes no override and suspends nothing, and it always moves the selection back
// to the first entry.
void cDebugMenu::Reopen() {
    gOpenDebugMenu = gShownDebugMenu = this;
    OnLeave(8);
    mSelected = mFirstChild;
    if (mSelected) mSelected->OnEnter(8);
}

// ---- The root ----

cDebugMenu* CreateDebugMenu() {
    // A second call returns the existing root, so the lists and entries are not built twice.
    if (gRoot) return gRoot;
    // The lists come first because the NPC entry below is handed the array and count as they stand
    // at that moment.
    BuildDebugItemLists();
    BuildDebugNPCList();
    gRoot = new (MAP_DEBUGMENU, 0, MEM_PERM) cDebugMenu("Main Menu");
    gRoot->Add(new (MAP_DEBUGMENU, 0, MEM_PERM)
                   cDebugMenuList("NPC To Spawn", &gDebugNPCToSpawn, gDebugNPCList.mNames, gDebugNPCList.mCount));
    // The limited menu ends up with the NPC list alone.
    if (!gConfig.limited_debug_menu) {
        // A heading between the entries; it has no function to run.
        gRoot->Add(new (MAP_DEBUGMENU, 0, MEM_PERM)
                       cDebugMenuFunction("--------------------- DEBUG-ONLY TUNABLES ---------------------", nullptr));
        cDebugMenu* system =
            static_cast<cDebugMenu*>(gRoot->Add(new (MAP_DEBUGMENU, 0, MEM_PERM) cDebugMenu("System Menu")));
        cDebugMenu* scalability =
            static_cast<cDebugMenu*>(system->Add(new (MAP_DEBUGMENU, 0, MEM_PERM) cDebugMenu("Scalability Menu")));
        scalability->Add(new (MAP_DEBUGMENU, 0, MEM_PERM)
                             cDebugMenuFloat("Gamma", &gDebugGamma, 0.6f, 1.4f, 0.001f, 0.1f, 10.0f));
        system->Add(new (MAP_DEBUGMENU, 0, MEM_PERM) cDebugMenuFloat("Artificial Slow Down(ms)", &gArtificialSlowDown,
                                                                     -1.0f, 33.0f, 1.0f, 1.0f, 10.0f));
        system->Add(new (MAP_DEBUGMENU, 0, MEM_PERM) cDebugMenuBool("Draw Text", &gDrawText));
        // The switches of the actors' debug displays: one per status-info block, and the god-mode line.
        cDebugMenu* display =
            static_cast<cDebugMenu*>(gRoot->Add(new (MAP_DEBUGMENU, 0, MEM_PERM) cDebugMenu("Debug Display Menu")));
        // The table lives only during this call, but the entries get the addresses of the global
        // switches and so edit those directly.
        const struct {
            const char* mName;
            bool* mValue;
        } switches[] = {{"Bike", &gStatusInfoDebug.mBike},
                        {"Damage Log", &gStatusInfoDebug.mDamageLog},
                        {"Attachments", &gStatusInfoDebug.mAttachments},
                        {"Combo", &gStatusInfoDebug.mCombo},
                        {"Edge", &gStatusInfoDebug.mEdge},
                        {"Health", &gStatusInfoDebug.mHealth},
                        {"Grapple", &gStatusInfoDebug.mGrapple},
                        {"Vehicle", &gStatusInfoDebug.mVehicle},
                        {"Weapon", &gStatusInfoDebug.mWeapon},
                        {"Carried Actor", &gStatusInfoDebug.mCarriedActor},
                        {"Survivor Interaction", &gStatusInfoDebug.mSurvivorInteraction},
                        {"God Mode", &gDebugGodMode}};
        for (const auto& entry : switches)
            display->Add(new (MAP_DEBUGMENU, 0, MEM_PERM) cDebugMenuBool(entry.mName, entry.mValue));
        gRoot->Add(new (MAP_DEBUGMENU, 0, MEM_PERM) cDebugMenuFunction("Free Camera", ToggleFreeCamera));
    }
    // Comes after the last Add so that the layout covers every entry. Clearing the selection then
    // lets the first Open choose the first child.
    gRoot->LayOut();
    gRoot->Select(nullptr);
    return gRoot;
}

// The order matters: closing needs the root to release the override and resume the viewports, and
// the name arrays go last because the root's NPC entry was given one of them.
void DestroyDebugMenu() {
    if (gOpenDebugMenu || gShownDebugMenu) CloseDebugMenu();
    delete gRoot;
    gRoot = nullptr;
    FreeDebugItemLists();
}

cDebugMenu* GetDebugMenuRoot() { return gRoot; }

// The array stays owned here and is valid until DestroyDebugMenu frees it. The count pointer may
// be null.
const char* const* GetDebugNPCList(int32_t* count) {
    if (count) *count = gDebugNPCList.mCount;
    return gDebugNPCList.mNames;
}

// An index out of range and a category without names give the same answer: null and a count of 0.
const char* const* GetDebugItemList(int32_t list, int32_t* count) {
    const bool valid = list >= 0 && list < DEBUG_ITEM_LIST_COUNT && gDebugItemLists[list].mNames != nullptr;
    if (count) *count = valid ? gDebugItemLists[list].mCount : 0;
    return valid ? gDebugItemLists[list].mNames : nullptr;
}

// Acts on the root even when a submenu is open, since Leave reaches the submenus and the override
// belongs to one shared id.
void CloseDebugMenu() {
    if (!gRoot) return;
    gRoot->Leave();
    gRoot->Close();
}

// With the stationary camera configured, only the switch and slot are cleared: the players stay
// where they are and their camera is not turned.
void LeaveFreeCamera() {
    if (!gConfig.enable_stationary_cam) {
        HandFreeCameraToPlayers();
        // The players' camera takes the view back from where the free camera left it, at once.
        gCameraReturnFlag = 1;
        const cGame* game = cGame::Instance();
        cRenderView* main = game != nullptr ? game->GetViewport(cRenderView::MAIN_VIEW) : nullptr;
        // Passes the heading and pitch of the view to the players' camera so that it looks the
        // same way when it takes over.
        if (main != nullptr && main->GetCameraManager() != nullptr)
            main->GetCameraManager()->SetHeadingPitch(main->GetCamera().GetHeading(), main->GetCamera().GetPitch());
    }
    // HandFreeCameraToPlayers clears this too, but the stationary path does not go through it. It
    // must not be cleared earlier, as that call does nothing once the flag is off.
    gDebugFreeCamera = false;
    gDebugFreeCameraSlot = cController::NO_SLOT;
}

// A real slot takes over both the menu and the camera steering; NO_SLOT leaves them as they are.
void EnterFreeCamera(int32_t slot) {
    gDebugFreeCamera = true;
    gDebugFreeCameraSlot = slot;
    if (slot >= 0 && slot < cController::NO_SLOT) {
        gDebugMenuControllerSlot = slot;
        gDebugCameraController = slot;
    }
    // The free camera flies over the world: an exclusive cinematic that holds it is shut down.
    cGame* game = cGame::Instance();
    // Each pointer falls to null when the one before it is null, so a cinematic manager found
    // below implies a valid game and scene.
    cScene* scene = game != nullptr ? game->GetGameScene() : nullptr;
    const cCinematicManager* cinematics = scene != nullptr ? scene->GetCinematicManager() : nullptr;
    if (cinematics != nullptr && cinematics->IsExclusiveCinematicPlaying())
        game->QueueGameStateCommand(GS_SHUTDOWN_CINEMATIC, scene);
}

void UpdateDebugMenu() {
    if (gOpenDebugMenu) gOpenDebugMenu->Step();
}

void HandFreeCameraToPlayers() {
    if (!gDebugFreeCamera) return;
    // Every present player stands half a metre in front of the free camera, facing along its look.
    const cGame* game = cGame::Instance();
    const cRenderView* main = game != nullptr ? game->GetViewport(cRenderView::MAIN_VIEW) : nullptr;
    cScene* scene = game != nullptr ? game->GetGameScene() : nullptr;
    cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    if (main != nullptr && actors != nullptr) {
        // For an eye at (10, 2, 5) looking along (1, 0, 0), the players go to (10.5, 2, 5) with
        // heading atan2(1, 0), a quarter turn. A heading of 0 faces +z.
        const COORD3 eye = main->GetCamera().mPosition;
        const COORD3 forward = main->GetCamera().mLook;
        const COORD3 position = eye + forward * 0.5f;
        for (int32_t i = 0; i < MAX_USER_PLAYERS; ++i) {
            cPlayerActor* player = actors->GetPlayer(i);
            if (player == nullptr) continue;
            // All present players are warped to the same point with the same heading.
            player->GetController().Warp(position, std::atan2(forward.x, forward.z));
        }
        dbLog("[CAMERA] The players stand at the free camera: %.3f %.3f %.3f\n", position.x, position.y, position.z);
    }
    // Reached even without a view or actors, so the menu closes and the camera ends although
    // nobody was moved.
    if (gShownDebugMenu) CloseDebugMenu();
    gDebugFreeCamera = false;
}

// Steps 3 units along the camera's direction flattened to the ground plane and keeps the height,
// so looking up or down does not shorten the distance. From (10, 2, 5) with forward (0.6, -0.8,
// 0), the flat length is 0.6 and the point is (13, 2, 5).
COORD3 DebugGetPointInFrontOfCamera(const COORD3& position, const COORD3& cameraForward) {
    COORD3 flat(cameraForward.x, 0.0f, cameraForward.z);
    float length = std::sqrt(flat.x * flat.x + flat.z * flat.z);
    // Looking straight up or down leaves no flat direction to divide by. The diagonal stands in
    // for it, which moves the point about 2.12 along both x and z.
    if (length < 1e-6f) {
        flat = COORD3(1.0f, 0.0f, 1.0f);
        length = std::sqrt(2.0f);
    }
    return COORD3(position.x + 3.0f * flat.x / length, position.y, position.z + 3.0f * flat.z / length);
}

// Finds a point before the camera, puts it on the ground where possible, loads the set if needed
// and creates the zombie through the broadcast manager. Null means a final build, something needed
// is absent or the creation failed.
cZombieInfo* DebugSpawnZombieInFrontOfCamera(cScene* scene) {
    if (gFinal || scene == nullptr) return nullptr;
    cAIManager* ai = scene->GetAIManager();
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    cZombieManager* zombies = scene->GetZombieManager();
    COORD3 eye, look;
    if (broadcasts == nullptr || zombies == nullptr || !DebugCameraView(eye, look)) return nullptr;
    COORD3 at = DebugGetPointInFrontOfCamera(eye, look);
    COORD3 ground(0.0f, 0.0f, 0.0f);
    // When no ground position is found, the point keeps the camera's height.
    if (zombies->GetSpawnPlacer().FindSpawnPosition(scene, at.x, at.y, at.z, &ground)) at = ground;
    const int32_t player = scene->GetLocalUserPlayer();
    const int32_t set = gDebugZombieSet;
    // A set the level did not load is read at once, so that any set can be spawned.
    cZombieRenderer* renderer = zombies->GetRenderer();
    // The range check comes before IsSetLoaded and the load, so a set number outside the
    // renderer's sets never reaches them.
    if (renderer != nullptr && set >= 0 && set < cZombieRenderer::NUM_SETS && !renderer->IsSetLoaded(set))
        renderer->LoadSetImmediately(set);
    // The heading runs from the final point back to the eye, so the zombie faces the camera: eye
    // at z 0 and zombie at z 3 give atan2(0, -3), half a turn.
    cCreateZombieBroadcastEvent create;
    // The creation keeps the point found here rather than moving it to a spawn point.
    create.Set(player, at, std::atan2(eye.x - at.x, eye.z - at.z), set, zombies->PickVariation(player, set), 0,
               cCreateZombieBroadcastEvent::FLAG_HALF_POSITION, 0);
    cZombieInfo* zombie = broadcasts->CreateZombie(create, __FILE__, __LINE__);
    if (zombie != nullptr)
        dbLog("[DebugMenu] Zombie of set %d spawned in front of the camera at %.1f %.1f %.1f\n", set, at.x, at.y, at.z);
    else
        dbLog("[DebugMenu] No zombie of set %d could be spawned\n", set);
    return zombie;
}

cZombieInfo* DebugSpawnGasZombie(cScene* scene) {
    if (gFinal) return nullptr;
    // The choice stays after the call, so later calls of DebugSpawnZombieInFrontOfCamera use this
    // set until it is changed.
    gDebugZombieSet = DEBUG_GAS_ZOMBIE_SET;
    return DebugSpawnZombieInFrontOfCamera(scene);
}

void DebugToggleLines() {
    if (gFinal) return;
    if (cDebugRender* render = GetDebugRender()) render->SetLinesEnabled(!render->AreLinesEnabled());
}

void DebugCameraLookAtPreviousNPC(cScene* scene) { DebugCameraStepNPC(scene, -1); }
void DebugCameraLookAtNextNPC(cScene* scene) { DebugCameraStepNPC(scene, 1); }

// The slot and actor change only if the local player exists; otherwise the former choice stands.
void DebugCameraLookAtPlayer(cScene* scene) {
    if (gFinal || scene == nullptr) return;
    const int32_t local = scene->GetLocalUserPlayer();
    if (const cGameActor* player = local >= 0 && local < MAX_USER_PLAYERS ? scene->GetPlayer(local) : nullptr) {
        gDebugLookAtSlot = LOOK_AT_PLAYER;
        gDebugLookAt = player;
    }
}

const cGameActor* GetDebugCameraLookAt() { return gDebugLookAt; }

int32_t GetDebugCameraLookAtSlot() { return gDebugLookAtSlot; }

// Takes the slots in order. Toggling the serial display or the menu ends the check, while the
// in-game chords let it go on to the next slot.
void CheckDebugInput() {
    if (gFinal) return;
    // Redirection stays off until this function returns, whichever return it takes.
    cRedirectOff redirectOff;
    for (int32_t slot = 0; slot < cController::MAX_SLOTS; ++slot) {
        if (gConfig.debug_on_controller_2_only && slot != 1) continue;
        if (!GetDebugMenuInput().mHasDevice(slot)) continue;
        if (GetDebugMenuInput().mDigital(COMMAND_DEBUG_TOGGLE_SERIALIZATION_1, slot) &&
            GetDebugMenuInput().mDigital(COMMAND_DEBUG_TOGGLE_SERIALIZATION_2, slot)) {
            gSerialDisplay = !gSerialDisplay;
            return;
        }
        // Placed after the serial display chord, which therefore works without this setting; the
        // menu and the in-game chords need it.
        if (!gConfig.enable_dev_only_debug_tiwwchnt) return;
        if (MenuRequested(slot)) {
            // Any slot that gets this far may close the menu, not just the one that opened it.
            // Only opening records the slot as the menu's controller.
            if (gOpenDebugMenu) {
                CloseDebugMenu();
            } else if (gRoot) {
                gDebugMenuControllerSlot = slot;
                gRoot->Open();
            }
            // One request per call: a second slot asking in the same frame would otherwise undo
            // the first.
            return;
        }
        if (InGame()) {
            FreeCameraChord(slot);
            ZombieChord(slot);
        }
    }
}

void ResetDebugMenuState() {
    // Comes first because closing an open menu asks InGame whether to resume the viewports, and
    // that needs the flow callback cleared further down.
    DestroyDebugMenu();
    gOpenDebugMenu = gShownDebugMenu = nullptr;
    gSerialDisplay = false;
    gDebugFreeCamera = false;
    gDebugFreeCameraSlot = cController::NO_SLOT;
    gDebugMenuControllerSlot = -1;
    gDebugCameraController = -1;
    gDebugGameScene = nullptr;
    gDebugMenuIsInGameFlow = nullptr;
    gStatusInfoDebug = {};
    gDebugGodMode = false;
    gDebugZombieSet = 0;
    gDebugFeaturesLock = 1;
    gDebugLookAtSlot = LOOK_AT_NOTHING;
    gDebugLookAt = nullptr;
}

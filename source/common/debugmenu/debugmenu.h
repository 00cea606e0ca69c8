// The debug menu's globals, its root "Main Menu", and the per-frame debug input check that opens and
// closes it and drives the serial-display, free-camera and zombie chords. Nothing here runs while
// gFinal is on.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/debugmenu/debugmenucomponents.h"

class cGameActor;
class cScene;
class cZombieInfo;

extern cDebugMenu* gOpenDebugMenu;   // receives the per-frame input step
extern cDebugMenu* gShownDebugMenu;  // on screen; the debug actions close it
extern bool gSerialDisplay;          // the game object draws its serial line while on
extern bool gDebugFreeCamera;
extern int32_t gDebugFreeCameraSlot;  // 16: none
// The controller that last switched the free camera on, which steers the manual camera (-1: none yet).
extern int32_t gDebugCameraController;
extern cScene* gDebugGameScene;       // stored by the flows that make the game scene
// Whether the game flow is one of the in-game kinds (5 and 7); the flows answer it once they exist.
extern bool (*gDebugMenuIsInGameFlow)();

constexpr uint32_t DEBUG_MENU_CONTROLLER_STATE = 2;

// The debug-features lock: while it is set the player's quick menu stays shut. Set until the engine
// start-up decides at load (locked only in the delivered configuration); tests clear it.
extern uint8_t gDebugFeaturesLock;
// The zombie set the debug spawns make; the gas-zombie spawn selects set 2.
extern int32_t gDebugZombieSet;
constexpr int32_t DEBUG_GAS_ZOMBIE_SET = 2;

cDebugMenu* CreateDebugMenu();  // the root, once

// The item pick lists by category, built with the menu from the item kind table: one list for each of
// the 16 category bits (ITEM_CATEGORY_BITS order), the items that have the bit in kind order. Null
// with a count of 0 before the menu is built, for an empty category, or for an index out of range.
constexpr int32_t DEBUG_ITEM_LIST_COUNT = 16;
const char* const* GetDebugItemList(int32_t list, int32_t* count);
// The "NPC To Spawn" pick list: the names of every NPC and survivor definition of the item manager,
// sorted, collected when the menu is built; null with a count of 0 before then or without any.
const char* const* GetDebugNPCList(int32_t* count);
void DestroyDebugMenu();
cDebugMenu* GetDebugMenuRoot();
// Closing: the root's Leave, then its Close.
void CloseDebugMenu();
void CheckDebugInput();
void UpdateDebugMenu();
void HandFreeCameraToPlayers();
// The free camera switched on from a controller slot (NO_SLOT: from the menu), and off again: the view
// goes back to the players with its heading and pitch.
void EnterFreeCamera(int32_t slot);
void LeaveFreeCamera();
// Three units ahead of a position along the camera's forward direction flattened to the ground; the
// diagonal (1, 0, 1) when the camera looks straight up or down.
COORD3 DebugGetPointInFrontOfCamera(const COORD3& position, const COORD3& cameraForward);
// The debug actions the player's quick menu calls. Nothing while gFinal is on.
// A zombie of the selected set, through the broadcast manager's creation, three units ahead of the main
// view's camera on the ground the spawn placer finds there, facing the camera; null when none is made.
cZombieInfo* DebugSpawnZombieInFrontOfCamera(cScene* scene);
// Selects the gas zombie's set, then spawns as above.
cZombieInfo* DebugSpawnGasZombie(cScene* scene);
// The debug renderer's line display, on or off.
void DebugToggleLines();
// What the debug camera looks at: the NPC before or after the current one among the ten NPC slots
// (wrapping, empty slots skipped), or the local player. The camera system turns the debug camera to
// it once it has one; until then the choice is kept here. Null: nothing chosen.
void DebugCameraLookAtPreviousNPC(cScene* scene);
void DebugCameraLookAtPlayer(cScene* scene);
void DebugCameraLookAtNextNPC(cScene* scene);
const cGameActor* GetDebugCameraLookAt();
// The NPC slot the look-at names, -1 for the player, -2 for nothing.
int32_t GetDebugCameraLookAtSlot();
// Everything back to its start value, for tests.
void ResetDebugMenuState();

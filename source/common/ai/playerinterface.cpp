// The player-interface objects. Each announces its update and render by its field index.
#include "source/common/ai/playerinterface.h"

#include <new>

#include "library/systemlib/common/memory.h"
#include "source/common/ai/interface/bossminigameinterface.h"
#include "source/common/ai/interface/divagames/divafireworks.h"
#include "source/common/ai/interface/divagames/divagames.h"
#include "source/common/ai/interface/kccrankgameinterface.h"
#include "source/common/ai/interface/kcminigameinterface.h"
#include "source/common/ai/interface/playertargetfinder.h"
#include "source/common/core/calltrace.h"

namespace {
// Builds, names and tears down the fixed array of interface objects that the scene owns by index.
// CreatePlayerInterfaceObjects picks a class for each index, with plain cInterface filling the
// slots that have no class of their own. The base Update and Render do nothing but report a call
// name looked up by the object's index, so the two name tables must stay in index order.
// DestroyPlayerInterfaceObjects undoes the creation and leaves the array empty.
const char* const kUpdateNames[NUM_PLAYER_INTERFACE_OBJECTS] = {
    "PlayerInterface0::Update",  "PlayerInterface1::Update",  "PlayerInterface2::Update",  "PlayerInterface3::Update",
    "PlayerInterface4::Update",  "PlayerInterface5::Update",  "PlayerInterface6::Update",  "PlayerInterface7::Update",
    "PlayerInterface8::Update",  "PlayerInterface9::Update",  "PlayerInterface10::Update", "PlayerInterface11::Update",
    "PlayerInterface12::Update", "PlayerInterface13::Update",
};
const char* const kRenderNames[NUM_PLAYER_INTERFACE_OBJECTS] = {
    "PlayerInterface0::Render",  "PlayerInterface1::Render",  "PlayerInterface2::Render",  "PlayerInterface3::Render",
    "PlayerInterface4::Render",  "PlayerInterface5::Render",  "PlayerInterface6::Render",  "PlayerInterface7::Render",
    "PlayerInterface8::Render",  "PlayerInterface9::Render",  "PlayerInterface10::Render", "PlayerInterface11::Render",
    "PlayerInterface12::Render", "PlayerInterface13::Render",
};
}  // namespace

// The diva wire game (8) before the fireworks (7).
const int32_t INTERFACE_UPDATE_ORDER[NUM_UPDATED_INTERFACE_OBJECTS] = {1, 2, 3, 4, 5, 6, 8, 7, 9, 10, 11, 12, 13};

// The remainder keeps the lookup inside the table: 13 reads the last name and 14 would wrap to the
// first. A negative index would stay negative, so objects must be made with an index of 0 or
// above.
void cInterface::Update(float) { TraceServiceCall(kUpdateNames[mIndex % NUM_PLAYER_INTERFACE_OBJECTS]); }

void cInterface::Render(int32_t) { TraceServiceCall(kRenderNames[mIndex % NUM_PLAYER_INTERFACE_OBJECTS]); }

// A failed allocation doesn't stop the loop. Every slot is written, with an object or with null,
// so the array can go to DestroyPlayerInterfaceObjects even after a false result.
bool CreatePlayerInterfaceObjects(cScene* scene, cInterface* objects[NUM_PLAYER_INTERFACE_OBJECTS]) {
    bool all = true;
    for (int32_t i = 0; i < NUM_PLAYER_INTERFACE_OBJECTS; ++i) {
        if (i == TARGET_FINDER_OBJECT_INDEX) {
            auto* finder = new (MAP_AI, 0, MEM_PERM) cPlayerTargetFinder(scene);
            // The finder is the one object with a second construction step, skipped when the
            // allocation gave null. Its index is 0, so Init runs before the other objects exist.
            if (finder) finder->Init();
            objects[i] = finder;
        } else {
            if (i == PLAYER_INTERFACE_OBJECT_INDEX)
                objects[i] = new (MAP_AI, 0, MEM_PERM) cPlayerInterface(scene);
            else if (i == BOSS_MINIGAME_OBJECT_INDEX)
                objects[i] = new (MAP_AI, 0, MEM_PERM) cBossMinigameInterface(scene);
            else if (i == KC_MINIGAME_OBJECT_INDEX)
                objects[i] = new (MAP_AI, 0, MEM_PERM) cKCMinigameInterface(scene);
            else if (i == KC_CRANK_OBJECT_INDEX)
                objects[i] = new (MAP_AI, 0, MEM_PERM) cKCCrankGameInterface(scene);
            else if (i == DIVA_FIREWORKS_OBJECT_INDEX)
                objects[i] = new (MAP_AI, 0, MEM_PERM) cDivaFireworksGameInterface(scene);
            else if (i == DIVA_WIRE_OBJECT_INDEX)
                objects[i] = new (MAP_AI, 0, MEM_PERM) cDivaWireGameInterface(scene);
            else if (i == DIVA_ICE_OBJECT_INDEX)
                objects[i] = new (MAP_AI, 0, MEM_PERM) cDivaIceGameInterface(scene);
            else if (i == BLOB_WIGGLE_OBJECT_INDEX)
                objects[i] = new (MAP_AI, 0, MEM_PERM) cBlobWiggleGameInterface(scene);
            else
                objects[i] = new (MAP_AI, 0, MEM_PERM) cInterface(i);
        }
        all = all && objects[i];
    }
    return all;
}

void DestroyPlayerInterfaceObjects(cInterface* objects[NUM_PLAYER_INTERFACE_OBJECTS]) {
    for (int32_t i = 0; i < NUM_PLAYER_INTERFACE_OBJECTS; ++i) {
        // Deleting null does nothing, so a partly filled array is fine here, but a slot that was
        // never written is not. The virtual destructor lets the derived objects go through the
        // base pointer.
        delete objects[i];
        objects[i] = nullptr;
    }
}

// Small operations other parts call on props: the highlighted prop's marks, throwing a dispensed
// prop out of the machine that made it, and the list of props stuck in the world.
#pragma once

#include <cstdint>

class cDynamicProp;
class cGameActor;

// Whether the prop the actor holds has the item name of that index of the item name table; false
// without an actor, a held prop or for an index outside the table.
bool ActorHeldPropIs(cGameActor* actor, int32_t nameIndex);

// Where a dispensing machine's item comes out, how hard it is thrown and how long it then settles.
inline constexpr int32_t DISPENSE_NODE = 15;
inline constexpr float SLOT_MACHINE_DISPENSE_OFFSET = 0.1524f;
inline constexpr float DISPENSE_TOSS_SCALE = 1.5f;
inline constexpr float DISPENSE_SETTLE_SECONDS = 0.3f;

// The item's prop leaves the machine at its dispense point (or its position), thrown along the
// point's third axis with a little random spin; the toss strength is the item definition's.
void EjectDispensedProp(cDynamicProp* machine, cDynamicProp* item, float tossStrength);

// Stores the prop as the actor's highlighted prop; when the actor's own control word names a
// player, that player's mark alone shows on the prop.
void SetHighlightedProp(cDynamicProp*& highlighted, uint32_t actorControlWord, cDynamicProp* prop);

// The props stuck in the world (walls, zombies): at most 60, each with whether it dies when released.
struct tStuckProp {
    cDynamicProp* mProp = nullptr;
    const void* mOther = nullptr;
    float mTime = 0.0f;
    bool mKillOnRelease = false;
};
struct tStuckPropList {
    static constexpr int32_t MAX_STUCK_PROPS = 60;
    static constexpr uint32_t FLAG2_STUCK = 0x200000;  // bit 21 of a listed prop
    static constexpr float KILL_DELAY = 2.0f;
    tStuckProp mEntries[MAX_STUCK_PROPS];
    int32_t mCount = 0;
};

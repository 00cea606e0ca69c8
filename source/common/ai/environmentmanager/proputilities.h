// Small operations other parts call on props: the highlighted prop's marks, throwing a dispensed
// prop out of the machine that made it, and the list of props stuck in the world.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cAIManager;
class cAttachmentManager;
class cDialogueManager;
class cDynamicProp;
class cEnvironmentManager;
class cGameActor;
class cGun;
class cMissionManager;
class cModel;
class cOnlineAI;
struct tInteractionList;

// Whether a prop stands between the actor and the point: a ray at 0.35 above the actor's feet, to
// the point's horizontal place at that same height, first meets a dynamic prop's body. False for no
// actor. The ray ends at the point itself, so a prop beyond the point never counts as between.
inline constexpr float PROP_BETWEEN_RAY_HEIGHT = 0.35f;
bool IsPropBetweenActorAndPoint(const cGameActor* actor, const COORD3& point);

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

// The prop goes to the actor: as its exclusive attachment, or into the first free of its 25
// attachment entries as the prop in its hand (then also its current attachment and what the hand
// slot of its attach bone holds). Nothing when the actor already has a prop in the hand, or when
// every entry is used; false then.
bool AttachPropToActor(cAttachmentManager* manager, cGameActor* actor, cDynamicProp* prop, bool exclusive);

// The prop leaves one player's interaction list: its entry (both counts go down) and the list's
// other references to it.
void RemoveFromInteractionList(tInteractionList* list, const cDynamicProp* prop);
// The same for every player's list of the online AI.
void RemoveFromInteractionLists(cOnlineAI* online, const cDynamicProp* prop);

// Each player's mission prop goes: the player lets go of it, and the prop its weapon hangs on (or the
// prop itself) is announced as going away and destroyed.
void ReleaseMissionProps(cMissionManager* missions, cAIManager& ai, cEnvironmentManager& environment);

// Every queued line goes: those spoken by user players 0 to 3 into that player's online record.
void FlushDialogueQueue(cDialogueManager* dialogue, cOnlineAI* online);

// Where the gun's pending target zombie is to be hit, taking (and clearing) the target: false without
// one. The zombie's position raised by 1.0, or its bone 15 where its pose has one and it is not aimed
// at as a body; the holder's aim request is then done.
inline constexpr int32_t PENDING_TARGET_BONE = 15;
// The skeleton of the survivors, the only actors that take gifts.
inline constexpr int32_t GIFT_SKELETON_KIND = 7;
// Whether the survivor would take what the other actor holds as a gift: a giftable weapon item, no
// mission of type 5 in the way on either side, and not a gift of the table already given (given:
// the player's byte per gift).
bool WouldAcceptGift(const cGameActor* actor, cGameActor* other, const uint8_t (&given)[12]);
inline constexpr float PENDING_TARGET_RAISE = 1.0f;
bool TakePendingTargetPosition(cGun* weapon, COORD3& out);

// The index of the model's mesh of that name; -1 when it has none.
int32_t FindModelMeshIndex(const cModel& model, const char* name);
// The one item an actor keeps in hand when it mans or climbs into a prop.
inline constexpr const char* KEPT_HELD_ITEM = "ElkHorn";
// Whether the held prop is of that item.
bool IsKeptHeldProp(const cDynamicProp& held);

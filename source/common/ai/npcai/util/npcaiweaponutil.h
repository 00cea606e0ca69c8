// What an NPC holds changes only through broadcast events, so that every co-op peer attaches,
// detaches, moves and reloads the prop the same way: these operations send them and touch nothing.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/npcai/npclogic.h"

class cDynamicProp;
class cGameActor;

inline constexpr const char* NPC_WEAPON_SOURCE_FILE = "source/common/ai/npc/util/npcaiweaponutil";
inline constexpr int32_t NPC_WEAPON_LINE_LET_GO = 138;
inline constexpr int32_t NPC_WEAPON_LINE_TAKE = 145;
inline constexpr int32_t NPC_WEAPON_LINE_ATTACHMENT = 155;
inline constexpr int32_t NPC_WEAPON_LINE_RELOAD = 175;
// The attach values of "PlayerAttachToObjectData" the holding change sends.
inline constexpr int32_t NPC_WEAPON_ATTACH_TAKE = 3;
inline constexpr int32_t NPC_WEAPON_ATTACH_LET_GO = 5;
// "ReloadGun".
inline constexpr int32_t NPC_WEAPON_EVENT_RELOAD = 8;

// The actor comes to hold the new prop instead of the current one (its held object when none is
// given): the current one is let go ("PlayerAttachToObjectData" value 5), then the new one taken
// (value 3). Nothing when the new prop is already the actor's, or is the current one; no new prop
// only lets go. Events go through the sender, else the broadcast manager of the prop's own scene.
void NPCWeaponUtilSetHeldProp(cGameActor* actor, cDynamicProp* newProp, cDynamicProp* currentProp,
                              tAILogicContext::tSend send = nullptr);
// "UpdatePropAttachmentData" for the prop the actor holds; nothing for any other prop.
void NPCWeaponUtilUpdateAttachment(cGameActor* actor, cDynamicProp* prop, int32_t value, const COORD3& position,
                                   const QUAT& rotation, tAILogicContext::tSend send = nullptr);
// "ReloadGun" for the actor's gun: the event carries the held prop, which its handler reloads; an actor
// that holds nothing has nothing to reload.
void NPCWeaponUtilReload(cGameActor* actor, tAILogicContext::tSend send = nullptr);

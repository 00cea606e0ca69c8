// The behaviours a survivor definition holds as children: each frame the survivor runs them in order
// until one writes the NPC's command. Only the family's base and the hostile behaviour's place in it
// are here yet.
#pragma once

#include <cstdint>

#include "source/common/assets/assetfactoryobjects/item/baseitem.h"

class cAILogic;
class cNPCActor;
struct tActorCommand;

class cSurvivorBehaviourItem : public cBaseItem {
    GM_ITEM_CLASS(cSurvivorBehaviourItem, cBaseItem, "cSurvivorBehaviourItem", ITEM_QUERY_SURVIVOR_BEHAVIOUR)

public:
    // When the survivors' persistent records are restored.
    virtual void OnRestore() {}
    // When the survivor is set up for the actor.
    virtual void Reset(cNPCActor* actor) { (void)actor; }
    // Writes the NPC's command for the frame and returns true, or returns false.
    virtual bool Execute(cNPCActor* actor, tActorCommand* command, cAILogic* logic) {
        (void)actor;
        (void)command;
        (void)logic;
        return false;
    }
};

// Every behaviour reports the family's type, so one search collects all of a survivor's behaviours.
class cHostileBehaviour : public cSurvivorBehaviourItem {
    GM_ITEM_CLASS(cHostileBehaviour, cSurvivorBehaviourItem, "cSurvivorBehaviourItem", ITEM_QUERY_HOSTILE_BEHAVIOUR)
};

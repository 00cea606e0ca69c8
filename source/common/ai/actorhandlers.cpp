// The handlers of actor and NPC events. Every machine runs the same handler on the same event, so a
// peer's lists and slots are checked before they reach the actors.
#include <cstdint>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/broadcasthandlers.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace broadcasthandlers {

namespace {

constexpr int32_t KEEP_REGISTRATION = 1;

// Action 0 removes the listed NPCs, action 1 every NPC slot (the boss kept when the bit is set). A
// list longer than ten, or a player in it, is a peer's fault and removes nobody it names wrongly.
void DestroyNPCHandler(cScene* owner, const tBroadcastMessage& envelope, cBroadcastEvent* event) {
    if (!IsFor(envelope, event, cDestroyNPCBroadcastEvent::TYPE) || !owner) return;
    auto* destroy = static_cast<cDestroyNPCBroadcastEvent*>(event);
    cActorManager* actors = owner->GetActorManager();
    if (!actors) return;
    if (destroy->mAction == 0) {
        if (destroy->mNumNPCs < 0 || destroy->mNumNPCs > cDestroyNPCBroadcastEvent::NUM_NPCS) {
            dbLog("DestroyNPC: a list of %d NPCs is more than ten; dropped\n", destroy->mNumNPCs);
            return;
        }
        for (int32_t i = 0; i < destroy->mNumNPCs; ++i) {
            cGameActor* npc = destroy->mNPCs[i];
            if (npc && npc->IsNPC()) actors->DespawnNPC(npc, KEEP_REGISTRATION);
        }
    } else if (destroy->mAction == 1) {
        actors->DespawnAllNPCs(destroy->mFlag);
    }
}

}  // namespace

void RegisterActorHandlers(tHandlerTable table) { table[cDestroyNPCBroadcastEvent::TYPE] = DestroyNPCHandler; }

}  // namespace broadcasthandlers

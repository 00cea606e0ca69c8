// The player weapons' breakable spawns, answered by the breakable-spawn table and the item manager.
#include "source/common/ai/gameservices/playerweaponservices.h"

#include "source/common/ai/aimanager.h"
#include "source/common/ai/attachmentmanager/attachmentmanager.h"
#include "source/common/ai/environmentmanager/propqueries.h"
#include "source/common/ai/gameservices/gamescene.h"
#include "source/common/ai/interface/playerinterface.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/core/rumble.h"
#include "source/common/core/scene.h"

namespace {

// The class adds no fields of its own: each answer is looked up when asked, through the actor, the
// prop's scene or the current game scene, so this one object can stay registered while scenes come
// and go. Installing registers its address, and removing compares against that same address.
cGamePlayerWeaponServices gServices;

}  // namespace

float cGamePlayerWeaponServices::GetActorHeight(const cGameActor& actor) {
    const auto* human = dynamic_cast<const cHumanActor*>(&actor);
    return human != nullptr ? human->GetHeight() : cPlayerWeaponServices::GetActorHeight(actor);
}

int32_t cGamePlayerWeaponServices::PickBreakableSpawnName(int32_t category) {
    // The leading :: selects the free function. Without it the name would resolve to this method,
    // which would call itself without end.
    return static_cast<int32_t>(::PickBreakableSpawnName(category));
}

const cBaseItem* cGamePlayerWeaponServices::GetBreakableItem(int32_t name) {
    // The name is a hash carried as a signed number, and the cast back to unsigned keeps its bits:
    // -1 is looked up as 0xFFFFFFFF.
    cItemManager* items = cItemManager::Instance();
    // The item manager's family holds item classes only.
    return items != nullptr ? static_cast<const cBaseItem*>(items->FindByHash(static_cast<uint32_t>(name), nullptr))
                            : nullptr;
}

void cGamePlayerWeaponServices::DetachFromActor(cGameActor& actor, cDynamicProp& prop) {
    cHumanStatusInfo& status = actor.GetStatusInfo();
    // Two records tie a prop to an actor, the attachment entry and the hold slot, and both are
    // dropped here. ReleaseHeldObject below clears the hold slot alone and leaves the attachment
    // entry in place.
    status.mAttachments.Remove(&prop, nullptr);
    status.ReleaseHeldObject(&prop);
}

void cGamePlayerWeaponServices::ReleaseHeldObject(cGameActor& actor, cDynamicProp& prop) {
    actor.GetStatusInfo().ReleaseHeldObject(&prop);
}

void cGamePlayerWeaponServices::ClearPendingWeaponMove(cGameActor& actor) {
    actor.GetStatusInfo().mPendingWeaponMove = -1;
}

void cGamePlayerWeaponServices::AttachItemToActor(cGameActor& actor, cDynamicProp& prop) {
    if (cAttachmentManager* attachments = ActorAttachments(&actor)) attachments->OnActorTakesObject(&actor, &prop);
}

void cGamePlayerWeaponServices::OnPropTouchedActor(cDynamicProp& prop, cGameActor& actor,
                                                   const tWeaponContact& contact) {
    cAIManager* ai = prop.mScene != nullptr ? prop.mScene->GetAIManager() : nullptr;
    if (ai == nullptr) return;
    // The handler receives plain addresses as integer words. The point still belongs to the
    // caller's contact, so it must be read or copied before that contact goes away.
    ai->OnObjectCollision(reinterpret_cast<tAIWord>(&actor), reinterpret_cast<tAIWord>(&prop),
                          reinterpret_cast<tAIWord>(&contact.mPoint));
}

int32_t cGamePlayerWeaponServices::GetRunningMinigame() {
    cScene* scene = GetGameServicesScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    // A missing manager and MINIGAME_NONE both come out as -1, so callers have a single value to
    // test for "no minigame".
    if (minigames == nullptr || minigames->GetCurrentMiniGame() == cMiniGameManager::MINIGAME_NONE) return -1;
    return minigames->GetCurrentMiniGame();
}

void cGamePlayerWeaponServices::StartRumble(const cGameActor& actor, int32_t pattern) {
    const int32_t slot = cPlayerInterface::SlotOf(&actor);
    if (slot >= 0) ::StartRumble(slot, pattern, false);
}

void InstallPlayerWeaponServices() { SetPlayerWeaponServices(&gServices); }

void RemovePlayerWeaponServices() {
    // Only this file's own set is taken out; a set that someone else has installed since stays in
    // place.
    if (&GetPlayerWeaponServices() == &gServices) SetPlayerWeaponServices(nullptr);
}

// The game's answers for the props that go onto zombies: the bone a created prop sticks on, the
// zombie's list of attached props and the scene's registry of props stuck on zombies, the places of a
// zombie holder and a slot machine's zombie user.
#include "library/systemlib/common/math.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/slotmachine.h"
#include "source/common/ai/environmentmanager/zombielure.h"
#include "source/common/ai/gameservices/handlerservices.h"
#include "source/common/ai/gameservices/minigameworlds.h"
#include "source/common/ai/proptracker/proptracker.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/core/scene.h"

// The flag has no effect here: both of its values give the same attachment. A null prop or zombie
// leaves everything as it was.
void cGameHandlerServices::AttachPropToZombieBone(cDynamicProp* prop, cZombieInfo* zombie, int32_t bone, bool flag) {
    (void)flag;
    if (prop == nullptr || zombie == nullptr) return;
    // A created prop sits on the bone itself: no offset, no turn, no locator.
    AttachPropToZombie(prop, zombie, bone, COORD3(0.0f, 0.0f, 0.0f), QUAT(), -1);
}

// Enters the prop in two places: the zombie's own list, and the registry of the zombie manager
// that the zombie's scene owns. The scene comes from the zombie, not from mScene.
void cGameHandlerServices::RegisterZombieProp(cZombieInfo* zombie, cDynamicProp* prop) {
    if (zombie == nullptr || prop == nullptr) return;
    cScene* scene = zombie->GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    // This runs even when the zombie has no scene, and then hands on a null AI manager. Only the
    // registry entry below depends on a scene and its zombie manager.
    zombie->AttachProp(prop, ai);
    if (cZombieManager* manager = scene != nullptr ? scene->GetZombieManager() : nullptr)
        manager->GetPropRegistry().Add(zombie, prop);
}

// Takes out the registry entry only; the zombie's own list, which RegisterZombieProp also fills,
// is not touched here. The registry is reached through the zombie, so a null zombie ends the call
// without a change.
void cGameHandlerServices::UnregisterZombieProp(cZombieInfo* zombie, cDynamicProp* prop) {
    cScene* scene = zombie != nullptr ? zombie->GetScene() : nullptr;
    // Remove takes the prop first, the reverse of the order Add takes.
    if (cZombieManager* manager = scene != nullptr ? scene->GetZombieManager() : nullptr)
        manager->GetPropRegistry().Remove(prop, zombie);
}

namespace {

// A prop counts as a holder when it passes two tests: its extension is a lure, and its item is a
// lure item marked as a corpse attractor. Any other lure gives null, so the holder methods below
// treat it like a prop with no places.
cZombieLure* HolderOf(const cDynamicProp* prop) {
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    cZombieLure* lure = extension != nullptr ? extension->AsZombieLure() : nullptr;
    // Reading the prop's item needs no null test of its own: a lure was found, so the prop exists.
    const cZombieLureItem* item = lure != nullptr ? AsItem<cZombieLureItem>(prop->mItemDef) : nullptr;
    return item != nullptr && item->mIsCorpseAttractor ? lure : nullptr;
}

cSlotMachine* MachineOf(const cDynamicProp* prop) {
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    return extension != nullptr ? extension->AsSlotMachine() : nullptr;
}

}  // namespace

bool cGameHandlerServices::IsZombieHolder(const cDynamicProp* prop) { return HolderOf(prop) != nullptr; }

// Returns false for a prop that is no holder or a place outside 0 to MAX_CLAIMS - 1, and then
// leaves both outputs unwritten. Either output may be null when the caller wants just the other.
bool cGameHandlerServices::GetHolderPlace(const cDynamicProp* prop, int32_t place, cZombieInfo** zombie, bool* used) {
    const cZombieLure* holder = HolderOf(prop);
    if (holder == nullptr || place < 0 || place >= cZombieLure::MAX_CLAIMS) return false;
    if (zombie != nullptr) *zombie = holder->GetClaimingZombie(place);
    // Used is read from the claim state and not from the zombie pointer, so any state but free
    // counts as used, whatever zombie the place names.
    if (used != nullptr) *used = holder->GetClaimState(place) != cZombieLure::CLAIM_FREE;
    return true;
}

// The zombie is handed on as it comes, null included. A prop that HolderOf refuses is left alone.
void cGameHandlerServices::SetHolderPlace(cDynamicProp* prop, int32_t place, cZombieInfo* zombie) {
    if (cZombieLure* holder = HolderOf(prop)) holder->SetClaim(place, zombie);
}

cZombieInfo* cGameHandlerServices::GetSlotMachineUser(const cDynamicProp* prop) {
    const cSlotMachine* machine = MachineOf(prop);
    return machine != nullptr ? machine->GetAttachedZombie() : nullptr;
}

void cGameHandlerServices::SetSlotMachineUser(cDynamicProp* prop, cZombieInfo* zombie) {
    // The second argument is true only for a zombie that has a body part; a null zombie gives
    // false without being read.
    if (cSlotMachine* machine = MachineOf(prop))
        machine->AttachZombie(zombie, zombie != nullptr && zombie->mBodyPart != nullptr);
}

// Without a scene, an AI manager or a tracker the count is 0, so a caller's loop over the anchors
// simply does not run.
int32_t cGameHandlerServices::GetPropTrackerAnchorCount() {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    const cPropTracker* tracker = ai != nullptr ? ai->GetPropTracker() : nullptr;
    return tracker != nullptr ? tracker->GetTrackedCount() : 0;
}

cDynamicProp* cGameHandlerServices::GetZombieHeldProp(cZombieInfo* zombie) {
    const tZombieBodyPart* part = zombie != nullptr ? zombie->mBodyPart : nullptr;
    // Reached also for a null zombie or one without a body part. A prop in the body part's held
    // slot wins, and the flower is looked up only when that slot is empty.
    if (part != nullptr && part->mHeldProp != nullptr) return part->mHeldProp;
    // The bounty hunter's flower rides attached to its zombie.
    return minigameworlds::FindZombieFlower(zombie);
}

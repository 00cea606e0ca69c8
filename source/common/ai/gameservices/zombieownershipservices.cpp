// Who decides a zombie, as the props, the handlers and the lure ask it: the zombie's network
// authority against the local player of the zombie's scene.
#include "library/systemlib/common/debug.h"
#include "source/common/ai/gameservices/gameobjectservices.h"
#include "source/common/ai/gameservices/handlerservices.h"
#include "source/common/ai/gameservices/pushableservices.h"
#include "source/common/ai/gameservices/zombielureservices.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

namespace {

// Puts one ownership test, OwnedHere, behind the questions of several service classes, so that
// props, handlers and the lure get the same answer for the same zombie. Damage arbitration uses
// that test too, but only lets it matter once the zombie's ownership is locked. The sync check
// stands apart: it holds an event's table against the scene's zombies and reports differences
// without changing a zombie.
constexpr int32_t ARBITRATION_APPLY = 0;
constexpr int32_t ARBITRATION_ELSEWHERE = 1;

bool OwnedHere(const cZombieInfo& zombie) { return zombie.IsLocallyOwned(); }

}  // namespace

bool cGameGameObjectServices::IsZombieLocallyOwned(const cZombieInfo& zombie) { return OwnedHere(zombie); }
bool cGameZombieLureServices::IsOwnedHere(const cZombieInfo& zombie) { return OwnedHere(zombie); }
bool cGamePushableServices::IsZombieLocallyOwned(const cZombieInfo& zombie) { return OwnedHere(zombie); }

// Null counts as not owned here, whereas ArbitrateZombieDamage below lets damage for a null zombie
// through.
bool cGameHandlerServices::IsZombieLocallyOwned(const cZombieInfo* zombie) {
    return zombie != nullptr && OwnedHere(*zombie);
}

void cGameHandlerServices::ClearZombieOwnershipKind(cZombieInfo* zombie) {
    tZombieDeadReckonInfo* record = zombie != nullptr ? zombie->GetDeadReckonInfo() : nullptr;
    // Only the ownership-kind bits go; the record's other flags keep their values.
    if (record != nullptr) record->mFlags &= ~tZombieDeadReckonInfo::OWNERSHIP_KIND_MASK;
}

int32_t cGameHandlerServices::ArbitrateZombieDamage(cZombieInfo* zombie, cGameActor*) {
    // Damage is turned away only for a locked zombie owned elsewhere. An unlocked one still takes
    // it here, even when another machine owns it.
    if (zombie == nullptr || !zombie->IsOwnershipLocked() || OwnedHere(*zombie)) return ARBITRATION_APPLY;
    dbLog("Damage event filtered out because ownership is locked to user %d\n", zombie->GetOwner());
    return ARBITRATION_ELSEWHERE;
}

void cGameHandlerServices::CompareZombieSync(const cZombieSyncCheckBroadcastEvent& check) {
    const cZombieManager* zombies = mScene != nullptr ? mScene->GetZombieManager() : nullptr;
    if (zombies == nullptr) return;
    // Capped at the array's size, so a larger count in the event cannot lead the loop past
    // mEntries.
    const int32_t entries = check.mNumEntries < cZombieSyncCheckBroadcastEvent::NUM_ENTRIES ? check.mNumEntries
                                                                                           : cZombieSyncCheckBroadcastEvent::NUM_ENTRIES;
    for (int32_t n = 0; n < entries; ++n) {
        const cZombieSyncCheckBroadcastEvent::tEntry& entry = check.mEntries[n];
        const cZombieInfo* zombie = zombies->GetZombieInfo(entry.mZombieIndex);
        if (zombie == nullptr) continue;
        const bool active = zombie->IsInUse();
        // Activity is compared first, because body types are only worth comparing when the zombie
        // is active on both sides. An entry therefore reports one difference at most.
        if (active != entry.mActive) {
            DesyncAssert(false, "zombie sync check: a zombie is active on one machine only", __FILE__, __LINE__);
        } else if (active && zombie->mBodyType != entry.mBodyType) {
            DesyncAssert(false, "zombie sync check: a zombie's body type differs", __FILE__, __LINE__);
        }
    }
}

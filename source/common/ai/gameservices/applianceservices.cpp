// The treadmill's players, from the scene.
#include "source/common/ai/gameservices/applianceservices.h"

#include "source/common/ai/gameservices/playerdatatrackerservices.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"

namespace {

// A single object without state answers for the treadmills of every scene, since each call finds
// its players through the scene of the prop it is given. Installing publishes it and removing
// withdraws it.
cGameApplianceServices gApplianceServices;

}  // namespace

cGameActor* cGameApplianceServices::GetPlayerActor(const cDynamicProp& appliance, int32_t player) {
    if (appliance.mScene == nullptr || player < 0 || player >= MAX_USER_PLAYERS) return nullptr;
    cPlayerActor* actor = appliance.mScene->GetPlayer(player);
    // The slot's actor counts only if it reports itself a player.
    return actor != nullptr && actor->IsPlayer() ? actor : nullptr;
}

cGameActor* cGameApplianceServices::GetLocalPlayer(const cDynamicProp& appliance) {
    // The local index passes through the same range check, so an index of -1 gives null.
    return appliance.mScene != nullptr ? GetPlayerActor(appliance, appliance.mScene->GetLocalUserPlayer()) : nullptr;
}

bool cGameApplianceServices::IsRunning(const cGameActor& actor) { return actor.GetStatusInfo().IsInAnimStateSet298(); }

void InstallApplianceServices() { SetApplianceServices(&gApplianceServices); }

void RemoveApplianceServices() {
    // Services that someone else has set since are left in place.
    if (&GetApplianceServices() == &gApplianceServices) SetApplianceServices(nullptr);
}

void cGameApplianceServices::AwardTreadmill(cDynamicProp& treadmill) {
    ReportPrestigeCollection(cPlayerDataTracker::COLLECTION_TREADMILLS, treadmill);
}

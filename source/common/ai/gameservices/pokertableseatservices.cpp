// The poker table's checks over the game scene's players and the player data tracker, and the table
// set-up over the scene's NPCs.
#include "source/common/ai/gameservices/pokertableseatservices.h"

#include "source/common/ai/aimanager.h"
#include "source/common/ai/dialoguemanager/dialoguemanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/proputilities.h"
#include "source/common/ai/gameservices/gamescene.h"
#include "source/common/ai/safehousemanager/safehousemanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/game.h"
#include "source/common/core/playerattributes.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

cGamePokerTableSeatServices gPokerTableSeatServices;

// Null when there is no game data or when it has no tracker. Each caller picks its own fallback:
// no money, no health, or flags that count as not set.
const cPlayerDataTracker* Tracker() {
    const cGameData* data = cGameData::Instance();
    return data != nullptr ? data->GetTracker() : nullptr;
}

// The hook registered for setting up a table. The services object lives on the stack for this one
// call and is bound to the given environment manager, so the set-up must not keep a pointer to it.
// A refresh calls SetUpPokerTable with true; otherwise the table is opened through OpenPokerTable.
bool GameSetUp(cEnvironmentManager& environment, bool refreshOnly) {
    cGamePokerTableServices services(environment);
    return refreshOnly ? SetUpPokerTable(services, true) : OpenPokerTable(services);
}

}  // namespace

int32_t cGamePokerTableSeatServices::GetPlayerMoney() {
    const cPlayerDataTracker* tracker = Tracker();
    return tracker != nullptr ? tracker->mMoney : 0;
}

float cGamePokerTableSeatServices::GetPlayerHealth() {
    const cPlayerDataTracker* tracker = Tracker();
    return tracker != nullptr ? tracker->mHealth : 0.0f;
}

bool cGamePokerTableSeatServices::AreAllPokerFlagsSet() {
    const cPlayerDataTracker* tracker = Tracker();
    if (tracker == nullptr) return false;
    // One unset flag is enough to answer false, and the loop stops there.
    for (int32_t flag = 0; flag < cPlayerDataTracker::NUM_POKER_FLAGS; ++flag)
        if (!tracker->GetPokerFlag(flag)) return false;
    return true;
}

int32_t cGamePokerTableSeatServices::CountStripCandidates() {
    // Each link from the game to the safe house may be absent, and the first missing one makes the
    // count 0.
    cGame* game = cGame::Instance();
    cScene* scene = game != nullptr ? game->GetGameScene() : nullptr;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cSafeHouseManager* safeHouse = ai != nullptr ? ai->GetSafeHouseManager() : nullptr;
    return safeHouse != nullptr ? CountPokerCandidates(safeHouse->GetRecords()) : 0;
}

bool cGamePokerTableSeatServices::HasEngagement(const cGameActor& actor) {
    // The seat pointer alone decides, whatever kind of seat it points to.
    return actor.GetStatusInfo().mSeat != nullptr;
}

bool cGamePokerTableSeatServices::ArePlayersWithinRange(const COORD3& point, float range) {
    // The :: reaches the free function of the same name; a plain call would find this method and
    // recurse.
    return ::ArePlayersWithinRange(point, range);
}

cGameActor* cGamePokerTableServices::FindNpcByName(const char* name) {
    // The scene comes from the environment manager that the services were built for, not from a
    // global lookup, so the opponents are sought in the table's own scene.
    cScene* scene = mEnvironment.GetScene();
    cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    return actors != nullptr ? actors->FindNPCByName(name, false) : nullptr;
}

void cGamePokerTableServices::FlushDialogueQueue() {
    cScene* scene = mEnvironment.GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (ai != nullptr) ::FlushDialogueQueue(ai->GetDialogueManager(), ai->GetOnlineAI());
}

void InstallPokerTableSeatServices() {
    // Two separate registrations: the object that answers the seat checks, and the function that
    // builds a table's services on demand.
    SetPokerTableSeatServices(&gPokerTableSeatServices);
    SetPokerTableSetUp(&GameSetUp);
}

void RemovePokerTableSeatServices() {
    // The seat services are cleared only while they are still this file's object. The set-up
    // function is cleared without such a comparison.
    if (&GetPokerTableSeatServices() == &gPokerTableSeatServices) SetPokerTableSeatServices(nullptr);
    SetPokerTableSetUp(nullptr);
}

void cGamePokerTableServices::SetCameraMode(int32_t mode) {
    if (cCameraDirector* director = GetGameCameraDirector()) director->SetMode(mode);
}

int32_t cGamePokerTableServices::CountSkillFlags(int32_t player) {
    const cScene* scene = mEnvironment.GetScene();
    // A player without an attribute record counts as having no skill flags.
    const cPlayerAttributes* attributes = scene != nullptr ? scene->GetPlayerAttributes(player) : nullptr;
    return attributes != nullptr ? attributes->CountSkillFlags() : 0;
}

// The poker table's range check over the game scene's players.
#include "source/common/ai/gameservices/pokertableseatservices.h"

#include "source/common/online/onlinesession.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

cGamePokerTableSeatServices gPokerTableSeatServices;

}  // namespace

float cGamePokerTableSeatServices::GetPlayerHealth() {
    const cGameData* data = cGameData::Instance();
    const cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr;
    return tracker != nullptr ? tracker->mHealth : 0.0f;
}

bool cGamePokerTableSeatServices::ArePlayersWithinRange(const COORD3& point, float range) {
    return ::ArePlayersWithinRange(point, range);
}

void InstallPokerTableSeatServices() { SetPokerTableSeatServices(&gPokerTableSeatServices); }

void RemovePokerTableSeatServices() {
    if (&GetPokerTableSeatServices() == &gPokerTableSeatServices) SetPokerTableSeatServices(nullptr);
}

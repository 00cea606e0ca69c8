// The poker table's range check over the game scene's players.
#include "source/common/ai/gameservices/pokertableseatservices.h"

#include "source/common/online/onlinesession.h"

namespace {

cGamePokerTableSeatServices gPokerTableSeatServices;

}  // namespace

bool cGamePokerTableSeatServices::ArePlayersWithinRange(const COORD3& point, float range) {
    return ::ArePlayersWithinRange(point, range);
}

void InstallPokerTableSeatServices() { SetPokerTableSeatServices(&gPokerTableSeatServices); }

void RemovePokerTableSeatServices() {
    if (&GetPokerTableSeatServices() == &gPokerTableSeatServices) SetPokerTableSeatServices(nullptr);
}

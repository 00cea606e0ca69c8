// The game's answer to what the poker table asks of the players before one sits down: whether every
// present player stands near it. Process-wide.
#pragma once

#include "source/common/ai/environmentmanager/pokertable.h"

class cGamePokerTableSeatServices : public cPokerTableSeatServices {
public:
    // Every present player of the session (the game scene's player actors that are not dormant) lies
    // within the range of the point.
    bool ArePlayersWithinRange(const COORD3& point, float range) override;
    // The player data tracker's health (none without a tracker).
    float GetPlayerHealth() override;
};

void InstallPokerTableSeatServices();
void RemovePokerTableSeatServices();

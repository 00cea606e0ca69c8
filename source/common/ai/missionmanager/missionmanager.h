// The mission manager: the missions, their triggers and the finished levels.
#pragma once

#include "library/systemlib/common/math.h"
#include "source/common/ai/placeholdermanager.h"

class cMissionManager : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;

    // Where zombies without a free spawn position are put; each use moves it on.
    COORD3& GetZombieHoldingPosition() { return mZombieHoldingPosition; }

private:
    COORD3 mZombieHoldingPosition;
};

// The NPC party manager: the players' followers.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/placeholdermanager.h"

// What the straggler test reads of one party slot.
struct tPartyMemberState {
    bool mPresent = false;
    bool mBusy = false;
    bool mGathered = false;
    int32_t mActivity = 0;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    COORD3 mTarget{0.0f, 0.0f, 0.0f};
};

class cNPCPartyManager : public cPlaceholderManager {
public:
    static constexpr int32_t NUM_SLOTS = 10;
    static constexpr float STRAGGLE_DISTANCE = 12.0f;
    static constexpr float GATHER_STRAGGLE_DISTANCE = 50.0f;
    static constexpr int32_t GATHER_ACTIVITY = 1;
    static constexpr float TARGET_STRAGGLE_DISTANCE = 15.0f;
    static constexpr float COVER_DISTANCE = 3.0f;

    using cPlaceholderManager::cPlaceholderManager;

    // The slots the host's party event lists as stragglers, one bit per slot: an empty slot, or a
    // member neither busy nor gathered that is too far from every player or from its own target,
    // unless another member within reach stands nearer to the closest player.
    static uint32_t FindStragglers(const tPartyMemberState (&members)[NUM_SLOTS], const COORD3* players,
                                   int32_t numPlayers, bool gathering);
};

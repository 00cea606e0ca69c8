// Dodging aside.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/assets/gameactors/actorgoals.h"

class cDodgeGoal : public cGoal {
public:
    // The parameter block a request copies in whole; Reset brings back these values.
    struct tParams {
        static constexpr int32_t NUM_OTHER_BYTES = 9;
        bool mForce = false;
        uint8_t mOtherBytes[NUM_OTHER_BYTES] = {};
        float mHeading = 0.0f;
        int32_t mState = 891;  // a rerodipath NPC's dodge; 891 gives none
    };

    using cGoal::cGoal;
    void Reset() override { mParams = tParams{}; }
    bool Update() override;

    tParams mParams;
};

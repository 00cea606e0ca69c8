// Backing away (NPCs).
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/assets/gameactors/actorgoals.h"

class cBackUpGoal : public cGoal {
public:
    // The parameter block a request copies in whole; Reset brings back these values.
    struct tParams {
        int32_t mState = 891;  // 891 plays nothing
    };

    using cGoal::cGoal;
    void Reset() override { mParams = tParams{}; }
    bool Update() override;

    tParams mParams;
};

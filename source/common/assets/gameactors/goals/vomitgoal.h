// Vomiting: the actor lets go of the prop in its hands and of the NPC it carries, and plays the
// vomiting state.
#pragma once

#include "source/common/assets/gameactors/actorgoals.h"

class cDynamicProp;

class cVomitGoal : public cGoal {
public:
    static constexpr const char* BROADCAST_FILE = "source/common/assets/gameactors/goals/vomitgoal";
    static constexpr int32_t VOMIT_STATE = 870;

    struct tParams {};

    using cGoal::cGoal;
    // Drops the held prop unless it is kept.
    void Enter() override;
    bool Update() override;
    // Whether a held prop leaves the hands: the drop test and the drop mode 1 of its item. The prop
    // behaviours (props and environment manager) answer this; until then every prop is dropped.
    static bool (*sDropsOnVomit)(const cDynamicProp& prop);

    tParams mParams;
};

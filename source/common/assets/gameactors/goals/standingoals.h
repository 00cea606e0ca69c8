// The goal kinds whose behaviour is not built yet: each holds its owner and an empty parameter block,
// so the goal blocks embed them in their places and requests reach them. Each grows into its own file
// when its behaviour is built.
#pragma once

#include "source/common/assets/gameactors/actorgoals.h"

// X(class): one goal kind each.
// clang-format off
#define GM_STAND_IN_GOALS(X)                                                                                \
    /* microgame, slot machine and boss minigame goals */                                                   \
    X(cMicrogameGoal) X(cSlotMachineGoal) X(cBossMinigameGoal)                                              \
    /* scripted and remote-animation goals */                                                               \
    X(cScriptedGoal) X(cRemoteAnimGoal)
// clang-format on

#define GM_STAND_IN_GOAL_CLASS(name)             \
    class name : public cGoal {                  \
    public:                                      \
        struct tParams {};                       \
        using cGoal::cGoal;                      \
        bool Update() override { return false; } \
        tParams mParams;                         \
    };
GM_STAND_IN_GOALS(GM_STAND_IN_GOAL_CLASS)
#undef GM_STAND_IN_GOAL_CLASS

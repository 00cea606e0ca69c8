// Tests put an actor in an animation state as its main controller would hold it after entering the
// state, so that the status's state-set queries read a real current state.
#pragma once

#include <cstdint>

#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/gameactors/gameactor.h"

inline void PutInAnimState(cGameActor& actor, int32_t state) {
    actor.GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER)->mCurrentState = state;
}

inline void PutInAnimState(cGameActor* actor, int32_t state) { PutInAnimState(*actor, state); }

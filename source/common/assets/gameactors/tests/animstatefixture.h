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

// An actor that notes the last main state asked for and forced.
template <class tBase>
class tMainStateRecorder : public tBase {
public:
    using tBase::tBase;
    void RequestAnimState(int32_t state, int32_t controller) override {
        if (controller == cGameActor::MAIN_ANIM_CONTROLLER) mRequested = state;
        tBase::RequestAnimState(state, controller);
    }
    void ForceAnimState(int32_t state, int32_t controller) override {
        if (controller == cGameActor::MAIN_ANIM_CONTROLLER) mForced = state;
        tBase::ForceAnimState(state, controller);
    }
    void Clear() { mRequested = mForced = -1; }
    int32_t mRequested = -1;
    int32_t mForced = -1;
};

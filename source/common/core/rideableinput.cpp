// The boards' ride input, read from the controller actions once a frame.
#include "source/common/core/rideableinput.h"

#include <cmath>

#include "source/common/core/controller.h"

// Turns each slot's controller actions into one entry of board input. Fill polls the actions slot
// by slot and hands the raw values to SetFromActions, which overwrites that slot's entry, and Get
// gives a read-only view of it.
void cRideableInput::Reset() {
    for (tRideableInputEntry& entry : mEntries) entry = tRideableInputEntry();
}

void cRideableInput::Fill() {
    for (int32_t slot = 0; slot < NUM_SLOTS; ++slot) {
        bool jump = false;
        // Jump is set when any action from 297 to 299 reads true.
        for (int32_t action = ACTION_JUMP_FIRST; action <= ACTION_JUMP_LAST; ++action)
            jump = jump || cController::GetDigital(action, slot);
        SetFromActions(slot, cController::GetDigital(ACTION_START, slot), jump,
                       cController::GetAnalog(ACTION_LEAN, slot, nullptr),
                       cController::GetAnalog(ACTION_BRAKE, slot, nullptr), cController::GetDigital(ACTION_PUSH, slot),
                       cController::GetDigital(ACTION_ALTERNATE_PUSH, slot));
    }
}

void cRideableInput::SetFromActions(int32_t slot, bool start, bool jump, float leanAxis, float brakeAxis, bool push,
                                    bool alternatePush) {
    if (slot < 0 || slot >= NUM_SLOTS) return;
    tRideableInputEntry& entry = mEntries[slot];
    entry.mStart = start;
    entry.mJump = jump;
    // The dead zone cuts without rescaling: a stick at 0.2 gives 0, one at 0.25 gives -0.25.
    entry.mLean = std::fabs(leanAxis) <= LEAN_DEAD_ZONE ? 0.0f : -leanAxis;
    entry.mBrake = -brakeAxis;
    entry.mPush = push;
    entry.mAlternatePush = alternatePush;
}

// The pointer leads into the live table, so its contents change with the next Fill or Reset.
const tRideableInputEntry* cRideableInput::Get(int32_t slot) const {
    return slot >= 0 && slot < NUM_SLOTS ? &mEntries[slot] : nullptr;
}

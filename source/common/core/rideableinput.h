// The ride input of a scene's boards: what each input slot's controller asks of the board it stands
// on, filled once a frame from the controller actions and read by the rideable game objects.
#pragma once

#include <cstdint>

// One slot's ride input. The lean is already the board's sense (minus the stick) with its dead zone
// applied; the brake is minus the stick as well.
struct tRideableInputEntry {
    bool mStart = false;
    bool mJump = false;
    float mLean = 0.0f;
    float mBrake = 0.0f;
    bool mPush = false;
    bool mAlternatePush = false;
};

class cRideableInput {
public:
    static constexpr int32_t NUM_SLOTS = 16;
    static constexpr int32_t ACTION_START = 296;
    static constexpr int32_t ACTION_JUMP_FIRST = 297;
    static constexpr int32_t ACTION_JUMP_LAST = 299;
    static constexpr int32_t ACTION_LEAN = 300;
    static constexpr int32_t ACTION_BRAKE = 301;
    static constexpr int32_t ACTION_PUSH = 302;
    static constexpr int32_t ACTION_ALTERNATE_PUSH = 303;
    // A lean stick this far from the centre, or less, reads as no lean.
    static constexpr float LEAN_DEAD_ZONE = 0.2f;

    cRideableInput() { Reset(); }
    void Reset();
    // Every slot from the controller actions of this frame.
    void Fill();
    // One slot from its raw action values (the sticks as the controller reports them).
    void SetFromActions(int32_t slot, bool start, bool jump, float leanAxis, float brakeAxis, bool push,
                        bool alternatePush);
    // The slot's entry; null outside 0..15.
    const tRideableInputEntry* Get(int32_t slot) const;

private:
    tRideableInputEntry mEntries[NUM_SLOTS];
};

// Rumble: 31 fixed effects that game code starts on a controller slot, mixed once a frame by priority
// into the two motor levels of the slot's device. Durations count controller updates (frames).
#pragma once

#include <cstdint>

class cRumbleEffect {
public:
    cRumbleEffect(int32_t priority, float level0, float level1, int32_t duration0, int32_t duration1);
    virtual ~cRumbleEffect() = default;

    // The level of a motor (0 or 1) with the given number of updates remaining.
    virtual float Evaluate(int32_t motor, int32_t remaining) const = 0;

    int32_t mPriority;  // smaller numbers win
    float mLevel[2];
    int32_t mDuration[2];
    int32_t mTotal;  // how long a playing effect lasts
    float mEndLevel[2] = {0.0f, 0.0f};
};

class cRumbleConstant : public cRumbleEffect {
public:
    using cRumbleEffect::cRumbleEffect;
    float Evaluate(int32_t motor, int32_t remaining) const override;
};

class cRumbleRamp : public cRumbleEffect {
public:
    cRumbleRamp(int32_t priority, float start0, float start1, float end0, float end1, int32_t duration0,
                int32_t duration1);
    float Evaluate(int32_t motor, int32_t remaining) const override;
};

constexpr int32_t NUM_RUMBLE_EFFECTS = 31;
constexpr int32_t NUM_RUMBLE_ENTRIES = 100;

void StartRumble(int32_t slot, int32_t effect, bool looping);
void StopRumble(int32_t slot, int32_t effect);
void StopAllRumble();
// Whether the effect plays on the slot.
bool IsRumblePlaying(int32_t slot, int32_t effect);

// The front end's vibration option; rumble is off from start-up until it is cleared.
void SetRumbleOff(bool off);
bool IsRumbleOff();

// What cController uses: the definitions' life, the pause switches and the per-frame mix.
void CreateRumbleDefinitions();
void DestroyRumbleDefinitions();
const cRumbleEffect* GetRumbleDefinition(int32_t effect);
void SetRumblePaused(bool paused);
void SetRumbleStopMotorsWhenPaused(bool stop);
// The vibration's suspension (the loading screen holds it while it shows): suspending stops every
// device's motors, and the per-frame mix sends nothing while it lasts.
void SetRumbleSuspended(bool suspended);
bool IsRumbleSuspended();
void UpdateRumble();  // called inside cController::Update, under its mutex

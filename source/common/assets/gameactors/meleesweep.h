// The melee sweep: the body points a swing is tested by, and how many samples of the main pose one
// update takes over the part of an attack window that falls inside the frame.
#pragma once

#include <cstdint>

class cAnimEvent;

namespace meleesweep {

constexpr int32_t NUM_POINTS = 23;
constexpr int32_t MAX_STEPS = 6;
constexpr float DEFAULT_STEP = 0.04f;
constexpr float FINE_STEP = 0.02f;  // the weapon marks where its collision starts
constexpr float NO_PHYSICS_STEP = 0.03f;
// Offsets this small or negative leave the point on its bone.
constexpr float MIN_OFFSET = 1e-20f;

struct tSweepPoint {
    int32_t mBone;  // a bone id
    float mOffset;  // outwards from the actor's vertical axis
};
extern const tSweepPoint gSweepPoints[NUM_POINTS];

// The samples taken over a window of duration d with step s: the first, the steps between, and the
// last; ceil (d / s) steps, more than five becoming six.
int32_t SampleCount(float duration, float step);
constexpr int32_t MAX_SAMPLES = MAX_STEPS + 1;

// The part of an attack window that falls in a frame of `elapsed` seconds: found when the window is
// running (inside, `left` seconds to go) or begins within the frame (`until` seconds in); it starts
// `until` seconds in and lasts to the frame's or the window's end, whichever comes first.
struct tFrameWindow {
    bool mFound = false;
    float mStart = 0.0f;
    float mDuration = 0.0f;
};
tFrameWindow FrameWindow(bool ahead, float until, bool inside, float left, float windowLength, float elapsed);
// The normalised times of the samples of the window, from the workspace time t0 at k normalised time
// per second: the first at the window's start, the last at its end, evenly between; their count.
int32_t SampleTimes(float t0, float k, const tFrameWindow& window, float step, float (&times)[MAX_SAMPLES]);

// What the sweep reads of the event that opens an attack window: whether it sweeps (its hand-to-hand
// and weapon flags) and the hold slot whose prop strikes. The combat events (animation, 9) answer it once
// the attack event holds its attack kinds; until then no window sweeps.
struct tSweepEventInfo {
    bool mHandToHand = false;
    bool mWeapon = false;
    int32_t mHoldSlot = 1;
};
using tSweepEventQuery = bool (*)(const cAnimEvent& event, tSweepEventInfo& info);
inline tSweepEventQuery gSweepEventQuery = nullptr;

}  // namespace meleesweep

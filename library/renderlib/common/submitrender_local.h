// What the frame cycle calls of the draw submission side (its own sources only).
#pragma once

#include <cstdint>

// A fresh render object: the submit settings back to their defaults and the request pools made anew.
void ResetDrawSubmitState();
// The frame swap: the submit parity's request pool starts empty and a full command buffer is logged again.
void StartDrawSubmitFrame(int32_t submitParity);
// The velocity skinning job lists: both empty for a fresh render object, the submit parity's at the swap.
void ResetVelocitySkinning();
void StartVelocitySkinningFrame(int32_t submitParity);

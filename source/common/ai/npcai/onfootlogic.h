// The on-foot step the NPC logics share: an actor's pending hit becomes its hit reaction goal, is
// dropped for good, or waits while the actor cannot play it.
#pragma once

#include <cstdint>

class cGameActor;

class cAIOnFootLogic {
public:
    // The events and states during which a pending hit is dropped rather than played.
    static constexpr uint32_t EVENT_FREEFALL_ATTACK_LANDING = 0x61c00aa3u;
    static constexpr uint32_t EVENT_NO_DAMAGE = 0xdb77fe17u;
    static constexpr uint32_t EVENT_FREEFALL_ATTACK_IDLE = 0xc156d99au;
    static constexpr uint32_t EVENT_HIT_PROOF[3] = {0x13896072u, 0x4d0ad4c9u, 0x86a1844bu};
    static constexpr int32_t LINE_DROPPED = 51;

    // Whether the pending hit became the hit reaction goal.
    static bool Execute(cGameActor& actor);
    // The hit kinds a carrying actor plays at once: 2, 7, 9, 11, 14 and 15.
    static bool IsHitKindPlayableWhileCarrying(int32_t kind);
};

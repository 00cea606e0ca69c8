// Reacting to a hit: the reaction state chosen from the pending hit, what the actor does and what it
// is, with the multi-state reactions (knocked off a vehicle, thrown through the air and landing, the
// carried reaction), dropping a carried NPC or a held prop, and the zombie-skinned actor's reaction.
#pragma once

#include <cstdint>

#include "source/common/assets/gameactors/actorgoals.h"

class cHitReactionGoal : public cGoal {
public:
    // The hit reaction kind a hit record carries when it asks for no reaction.
    static constexpr int32_t NO_REACTION = 87;
    // The events the choice looks for on the actor's controllers.
    static constexpr uint32_t EVENT_FACE_FRONT = 0x3aaae6ffu;
    static constexpr uint32_t EVENT_FACE_BACK = 0xbbf5984au;
    static constexpr uint32_t EVENT_ZOMBIE_HOLD = 0xe66014adu;
    static constexpr uint32_t EVENT_SOFT_REACTION = 0xc02d7259u;
    static constexpr uint32_t EVENT_CARRY_LANDING = 0xa22817e0u;
    static constexpr const char* BROADCAST_FILE = "source/common/assets/gameactors/goals/hitreactiongoal";

    // The parameter block a request copies in whole; Reset brings back these values.
    struct tParams {
        int32_t mReactionValue = 36;
        float mFacingOffset = 0.0f;  // radians
        bool mDropHeld = false;
        int32_t mReactionState = 891;  // the requester's own choice (rerodipath NPCs)
    };

    using cGoal::cGoal;
    void Reset() override { mParams = tParams{}; }
    // Clears the status's per-hit word.
    void Enter() override;
    bool Update() override;

    // Kinds 2, 7, 9, 11 and 21.
    static bool IsStaggerKind(int32_t kind);

    tParams mParams;

private:
    void StartZombieHitReaction();
    void UpdateRerodiHit(bool& done, int32_t& state);
    void UpdateEjection(bool& done, int32_t& state);
    void UpdateCarriedReaction(bool& done, int32_t& state);
    void DropHeldProp();
    void ClearPendingHit(int32_t line);
};

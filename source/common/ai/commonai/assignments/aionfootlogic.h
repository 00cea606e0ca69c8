// The on-foot step most logics share: an actor's pending hit becomes the hit reaction goal, waits while
// the actor cannot play it, or is dropped on every machine.
#pragma once

#include <cstdint>

#include "source/common/ai/npcai/npclogic.h"

class cAIOnFootLogic : public cAILogic {
public:
    static constexpr const char* SOURCE_FILE = "source/common/ai/commonai/assignments/aionfootlogic";
    // The events and states during which a pending hit is dropped rather than played.
    static constexpr uint32_t EVENT_FREEFALL_ATTACK_LANDING = 0x61c00aa3u;
    static constexpr uint32_t EVENT_NO_DAMAGE = 0xdb77fe17u;
    static constexpr uint32_t EVENT_FREEFALL_ATTACK_IDLE = 0xc156d99au;
    static constexpr uint32_t EVENT_HIT_PROOF[3] = {0x13896072u, 0x4d0ad4c9u, 0x86a1844bu};
    // The source lines that tell the two reasons for a clear apart in the event trace: reactions
    // switched off, and a hit the actor can never play now.
    static constexpr int32_t LINE_REACTIONS_DISABLED = 95;
    static constexpr int32_t LINE_DROPPED = 51;
    static constexpr float CLEARED_HIT_TIMER = -1.0f;
    static constexpr float CLEARED_HIT_MARKER = -999.0f;

    using cAILogic::cAILogic;
    // True when it wrote the hit reaction goal.
    bool Execute(cGameActor* actor, tActorCommand* command) override;
    // The logics that share the step hand it their own sender.
    void SetSender(tAILogicContext::tSend send) { mContext.mSend = send; }
};

class cHumanStatusInfo;

// The hit reaction that goes on while a knocked actor is still in its states: the rerodi hit (594) as
// kind 11, the knock-back states (376, 377, 380-382) as kind 14, with the pending hit's value and the
// held object dropped at no health left. False in any other state. The recovery logic of the players
// and the NPCs' hit reaction logic share it.
inline constexpr int32_t STATE_RERODI_HIT = 594;
inline constexpr int32_t REACTION_KIND_THROWN_OFF = 11;
inline constexpr int32_t REACTION_KIND_KNOCKBACK = 14;
bool WriteOngoingHitReaction(const cHumanStatusInfo& status, tActorCommand& command);

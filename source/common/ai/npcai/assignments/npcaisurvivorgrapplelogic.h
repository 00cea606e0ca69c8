// An NPC a zombie holds: it stays in the zombie grapple facing its attacker while the kill timer runs
// down, and the zombie's bites and the kill go out as zombie-hits-actor events.
#pragma once

#include <cstdint>

#include "source/common/ai/commonai/assignments/aionfootlogic.h"
#include "source/common/ai/npcai/assignments/npcaistandinlogics.h"

class cNPCAISurvivorGrappleLogic : public cNPCAIStandInLogic {
public:
    static constexpr const char* SOURCE_FILE = "source/common/ai/npcai/assignments/npcaisurvivorgrapplelogic";
    // A fixed step a frame, whatever the frame's length.
    static constexpr float KILL_STEP = 0.033333335f;
    static constexpr int32_t ATTACK_KILL = 7;
    static constexpr float KILL_DAMAGE = 1000.0f;
    static constexpr int32_t ATTACK_BITE = 5;
    static constexpr float BITE_DAMAGE = 10.0f;
    static constexpr float TURN_TOLERANCE = 0.08726647f;  // 5 degrees

    cNPCAISurvivorGrappleLogic(cScene* scene, int32_t id)
        : cNPCAIStandInLogic(scene, id), mOnFoot({scene, nullptr}) {}

    void SetSender(tAILogicContext::tSend send) {
        mContext.mSend = send;
        mOnFoot.SetSender(send);
    }
    // A pending hit while grappled plays through the on-foot step.
    bool OnFootStep(cGameActor* actor, tActorCommand* command);
    // The zombie grapple goal, turned to the zombie's heading (or its back) beyond 5 degrees; false when
    // no zombie holds the NPC.
    bool FaceAttacker(cGameActor* actor, tActorCommand* command);

protected:
    bool Step(cGameActor* actor, tActorCommand* command) override;

private:
    void SendHit(cGameActor& actor, int32_t attackType, float damage, int32_t line);

    // The shared on-foot step, sending through this logic's sender.
    cAIOnFootLogic mOnFoot;
};

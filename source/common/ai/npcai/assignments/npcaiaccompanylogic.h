// Survivors with the local player: carried (activity 4) or walking at its side (activity 19).
#pragma once

#include <cstdint>

#include "source/common/ai/commonai/assignments/aionfootlogic.h"
#include "source/common/ai/npcai/assignments/npcaistandinlogics.h"

class cNPCAIAccompanyLogic : public cNPCAIStandInLogic {
public:
    static constexpr int32_t ACTIVITY_CARRIED = 4;
    static constexpr int32_t ACTIVITY_BESIDE_PLAYER = 19;
    // The character kind that is never carried this way.
    static constexpr int32_t UNCARRIED_KIND = 1;
    // How far to the player's side the survivor walks.
    static constexpr float SIDE_DISTANCE = 0.85f;

    cNPCAIAccompanyLogic(cScene* scene, int32_t id) : cNPCAIStandInLogic(scene, id), mOnFoot({scene, nullptr}) {}

    // Carried by another actor in activity 4: the being-carried goal.
    bool BeingCarried(cGameActor* actor, tActorCommand* command);
    // In activity 19 beside the local player: idle with its heading, running to the side point while
    // on the wrong side of the player's line to it.
    bool StayBesidePlayer(cGameActor* actor, tActorCommand* command);
    // The point 0.85 to the right of the player's facing.
    static COORD3 SidePoint(const COORD3& player, float heading);

protected:
    bool Step(cGameActor* actor, tActorCommand* command) override;

private:
    cAIOnFootLogic mOnFoot;
};

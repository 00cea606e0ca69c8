// The twins (kinds 12 and 13), one logic for both: who last struck each of them and the painting one
// of them throws. Their states come later; until then they rest on the base in Idle.
#pragma once

#include <cstdint>

#include "source/common/ai/npcai/assignments/npcaibosslogic.h"

struct cNPCAITwinsStateData;

class cNPCAITwinsDualLogic : public cNPCAIBossLogic {
public:
    static constexpr int32_t KIND_FIRST = 12;
    static constexpr int32_t KIND_SECOND = 13;
    static constexpr float NO_SECONDS = 1.0e20f;

    using cNPCAIBossLogic::cNPCAIBossLogic;
    int32_t RunState(int32_t state, cGameActor* actor, tActorCommand* command) override {
        (void)actor;
        (void)command;
        return state;
    }
    // The actor of the slot and the seconds since its stamp; none and 1e20 for an empty slot, one
    // without a stamp, or an index outside the table.
    cGameActor* GetTimedSlot(int32_t index, float* secondsOut) const;
    // The throw record lets go of its painting: no held object, index -1, both points unset.
    void ResetPaintingSlot();

private:
    cNPCAITwinsStateData* Block() const;
};

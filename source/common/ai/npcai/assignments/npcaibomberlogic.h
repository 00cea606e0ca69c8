// The bomber (kind 6), the first magician: he fires volleys of fireworks from his launcher, fights up
// close with a blow, a charge and a clearout sweep, and lies open to a sneak attack from behind. Every
// frame each of his states names how much he wants it and the strongest wins; his memory of each boss
// is his block of the boss state info.
#pragma once

#include <cstdint>

#include "source/common/ai/npcai/assignments/npcaimagicianlogic.h"

struct cBomberBossData;

class cNPCAIBomberLogic : public cNPCAIMagicianLogic {
public:
    static constexpr int32_t KIND = KIND_BOMBER;

    explicit cNPCAIBomberLogic(cScene* scene) : cNPCAIMagicianLogic(scene) {}

    int32_t RunState(int32_t state, cGameActor* actor, tActorCommand* command) override;

    cBomberBossData* Block() const;
};

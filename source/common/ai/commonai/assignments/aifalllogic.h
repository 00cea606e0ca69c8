// The shared fall logic: its fall step, then its ledge step. It stands in until those steps are built,
// recording how it is asked.
#pragma once

#include "source/common/ai/npcai/assignments/npcaistandinlogics.h"

class cAIFallLogic : public cNPCAIStandInLogic {
public:
    cAIFallLogic(cScene* scene, int32_t id) : cNPCAIStandInLogic(scene, id) {}
};

// Sending a goal's broadcast event through the actor's scene, with the goal's source file and line.
#pragma once

#include <cstdint>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

namespace goalevents {

// Nothing is sent for an actor outside a scene with an AI manager.
inline void Send(const cGameActor& actor, cBroadcastEvent& event, const char* file, int32_t line) {
    const cScene* scene = actor.GetGameScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr)
        broadcasts->Broadcast(event, file, line);
}

}  // namespace goalevents

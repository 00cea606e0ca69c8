// An NPC's voice event, sent to every co-op peer so that each plays it for the actor.
#pragma once

#include "source/common/ai/npcai/npclogic.h"

class cGameActor;

inline constexpr const char* NPC_AUDIO_SOURCE_FILE = "source/common/ai/npcai/util/npcaiaudioutil";

// "PlayNPCAudioEventData" with the event's text and the value, through the sender (the actor's scene
// without one). Nothing for no actor, no text, an actor whose pose is suspended or one with no health
// left; true when sent.
bool NPCAIPlayAudio(cGameActor* actor, const char* audioEvent, float value, tAILogicContext::tSend send = nullptr);

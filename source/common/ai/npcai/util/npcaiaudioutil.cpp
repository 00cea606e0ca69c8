/*
 * Sends an NPC's voice line as a broadcast event: NPCAIPlayAudio first refuses cases that must
 * stay silent, then fills the event and passes it to the caller's sender, or to goalevents::Send
 * when none was given.
 */
#include "source/common/ai/npcai/util/npcaiaudioutil.h"

#include "source/common/assets/gameactors/goals/goalevents.h"
#include "source/common/core/broadcastevents.h"

bool NPCAIPlayAudio(cGameActor* actor, const char* audioEvent, float value, tAILogicContext::tSend send) {
    if (actor == nullptr || audioEvent == nullptr || audioEvent[0] == '\0') return false;
    if (actor->GetStatusInfo().mPoseSuspended || actor->GetStatusInfo().GetHealth() <= 0.0f) return false;
    cPlayNPCAudioEventDataBroadcastEvent event;
    event.Set(actor, audioEvent, value);
    if (send != nullptr)
        send(*actor, event, NPC_AUDIO_SOURCE_FILE, __LINE__);
    else
        goalevents::Send(*actor, event, NPC_AUDIO_SOURCE_FILE, __LINE__);
    return true;
}

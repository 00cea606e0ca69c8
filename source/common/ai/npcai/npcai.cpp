// The NPC AI's voice lines.
#include "source/common/ai/npcai/npcai.h"

#include "library/audiolib/common/audioevent.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/audio/audiomanager.h"

namespace {

constexpr float HEAD_HEIGHT = 1.6764f;

}  // namespace

void cNPCAI::PlayVoice(const cGameActor* actor, const char* eventName) {
    if (actor == nullptr || eventName == nullptr || eventName[0] == '\0') return;
    cAudioEvent event(eventName);
    event.SetBool("IsRemote", actor->IsRemote());
    event.SetPosition(actor->GetPosition() + COORD3(0.0f, HEAD_HEIGHT, 0.0f));
    cAudioManager::Instance().PostEvent(event, 0);
}

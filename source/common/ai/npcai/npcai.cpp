// The NPC AI's voice lines and its step before the physics.
#include "source/common/ai/npcai/npcai.h"

#include "library/audiolib/common/audioevent.h"
#include "source/common/ai/commonai/assignments/aionfootlogic.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"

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

void cNPCAI::PrePhysicsUpdate(float) {
    cScene* scene = GetScene();
    cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    if (actors == nullptr) return;
    cAIOnFootLogic onFoot;
    for (int32_t slot = 0; slot < NUM_NPC_SLOTS; ++slot) {
        cNPCActor* npc = actors->GetNPC(slot);
        if (npc == nullptr || !npc->IsActive() || npc->IsRemote()) continue;
        tActorCommand command;
        cActorComponents* components = npc->GetComponents();
        if (onFoot.Execute(npc, &command) && components != nullptr) command.Forward(*components, GOAL_FWD_N);
    }
}

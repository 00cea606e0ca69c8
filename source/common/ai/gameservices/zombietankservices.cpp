// The zombie tank's driver and sounds, answered by the actor and the audio manager.
#include "source/common/ai/gameservices/zombietankservices.h"

#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/audio/audiomanager.h"

namespace {

cGameZombieTankServices gServices;

}  // namespace

bool cGameZombieTankServices::IsRemoteActor(const cGameActor& actor) { return actor.IsRemote(); }

void cGameZombieTankServices::PostAudioEvent(cScene*, const char* name, const COORD3&) {
    if (name != nullptr && name[0] != '\0') cAudioManager::Instance().PostByName(name);
}

void InstallZombieTankServices() { SetZombieTankServices(&gServices); }

void RemoveZombieTankServices() {
    if (&GetZombieTankServices() == &gServices) SetZombieTankServices(nullptr);
}

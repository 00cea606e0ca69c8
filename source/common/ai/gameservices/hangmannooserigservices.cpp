// The noose rig's bone positions from the actors' poses.
#include "source/common/ai/gameservices/hangmannooserigservices.h"

#include "source/common/assets/gameactors/gameactor.h"

namespace {

// Answers the noose rig's bone position queries from the actors' built poses, through one shared
// object that the install call hands to the rig.
cGameHangmanNooseRigServices gHangmanNooseRigServices;

}  // namespace

COORD3 cGameHangmanNooseRigServices::GetBonePosition(const cGameActor& actor, int32_t bone) {
    const MATRIX44* matrix = actor.FindBoneMatrix(actor.FindBoneIndex(bone));
    if (matrix == nullptr || actor.GetPoseBuildCount() == 0) return cHangmanNooseRigServices::GetBonePosition(actor, bone);
    return matrix->GetTranslation();
}

void InstallHangmanNooseRigServices() { SetHangmanNooseRigServices(&gHangmanNooseRigServices); }

void RemoveHangmanNooseRigServices() {
    // Only this set is taken out, so a different one installed since then stays in place.
    if (&GetHangmanNooseRigServices() == &gHangmanNooseRigServices) SetHangmanNooseRigServices(nullptr);
}

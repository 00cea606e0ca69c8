// The game's answer to what the hangman noose rig asks of the actors: their bones' positions in the
// pose. The ropes stay the rig services' own particle chains. Process-wide.
#pragma once

#include "source/common/ai/environmentmanager/hangmannooserig.h"

class cGameHangmanNooseRigServices : public cHangmanNooseRigServices {
public:
    // The bone's position in the actor's last built pose; the actor's own position without the bone
    // or a pose.
    COORD3 GetBonePosition(const cGameActor& actor, int32_t bone) override;
};

// One process-wide set, in while any scene's services are.
void InstallHangmanNooseRigServices();
void RemoveHangmanNooseRigServices();

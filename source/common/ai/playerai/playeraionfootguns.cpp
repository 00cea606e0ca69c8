#include "source/common/ai/playerai/playeraionfootlogic.h"

// The gun and phone rows of the on-foot chain. Until they are built neither takes the frame.
bool cPlayerAIOnFootLogic::HandlePhone(cGameActor&, tActorCommand&) { return false; }
bool cPlayerAIOnFootLogic::HandleGun(cGameActor&, tActorCommand&) { return false; }

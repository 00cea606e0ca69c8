#include "source/common/ai/playerai/playeraionfootlogic.h"

// The object rows of the on-foot chain: using the interaction target, the story step, throwing the
// held prop, reviving a partner, the inventory switch and drop, and picking up. Until they are built
// none takes the frame.
bool cPlayerAIOnFootLogic::HandleUseTarget(cGameActor&, tActorCommand&) { return false; }
bool cPlayerAIOnFootLogic::HandleStoryAssembleStep(cGameActor&, tActorCommand&) { return false; }
bool cPlayerAIOnFootLogic::HandleHeldPropThrow(cGameActor&, tActorCommand&) { return false; }
bool cPlayerAIOnFootLogic::HandleRevivePartner(cGameActor&, tActorCommand&) { return false; }
bool cPlayerAIOnFootLogic::HandleInventorySwitch(cGameActor&, tActorCommand&) { return false; }
bool cPlayerAIOnFootLogic::HandleDropForItem(cGameActor&, tActorCommand&) { return false; }
bool cPlayerAIOnFootLogic::HandlePickUp(cGameActor&, tActorCommand&) { return false; }

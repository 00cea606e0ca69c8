// The game's answers for a zombie's fire and freezing: the timed effect's handler and the freezing
// hit reach the zombie's own operations.
#include "source/common/ai/gameservices/handlerservices.h"
#include "source/common/ai/zombieinfo.h"

void cGameHandlerServices::SetOnFire(cZombieInfo* zombie, float seconds, cBaseItem* item, cGameActor* actor) {
    if (zombie != nullptr) zombie->SetOnFire(seconds, 0, item, actor);
}

// The event carries no item to the handler's call: the full freeze starts without one.
void cGameHandlerServices::Freeze(cZombieInfo* zombie, float seconds, float rate, float) {
    if (zombie != nullptr) zombie->StartFreezing(seconds, rate, nullptr);
}

void cGameHandlerServices::FreezeZombie(cZombieInfo* zombie, float seconds, float rate, const cBaseItem* item) {
    if (zombie != nullptr) zombie->StartFreezing(seconds, rate, item);
}

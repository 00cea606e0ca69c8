// The zombie manager's scene hooks. No zombies exist yet; the calls are announced so the frame order
// can be checked.
#include "source/common/ai/zombiemanager.h"

#include "source/common/core/calltrace.h"

void cZombieManager::Update(float) { TraceServiceCall("cZombieManager::Update"); }
void cZombieManager::PopulationStep(float) { TraceServiceCall("cZombieManager::PopulationStep"); }
void cZombieManager::PreRender() { TraceServiceCall("cZombieManager::PreRender"); }
void cZombieManager::Reset() { TraceServiceCall("cZombieManager::Reset"); }
void cZombieManager::OnObjectRemoved(void*) { TraceServiceCall("cZombieManager::OnObjectRemoved"); }
void cZombieManager::StepPhysics() { TraceServiceCall("cZombieManager::StepPhysics"); }
void cZombieManager::ChooseRenderBudget() { TraceServiceCall("cZombieManager::ChooseRenderBudget"); }
void cZombieManager::PrepareZombies() { TraceServiceCall("cZombieManager::PrepareZombies"); }

cZombieInfo* cZombieManager::CreateZombie(const cCreateZombieBroadcastEvent& request) {
    TraceServiceCall("cZombieManager::CreateZombie");
    ++mCreateRequests;
    return mCreator != nullptr ? mCreator(request) : nullptr;
}

bool cZombieManager::AddUpdatingZombie(cZombieInfo* zombie) {
    if (zombie == nullptr || mUpdatingCount >= MAX_UPDATING_ZOMBIES) return false;
    mUpdating[mUpdatingCount++] = zombie;
    return true;
}

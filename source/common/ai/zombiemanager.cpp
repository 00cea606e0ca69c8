// The zombie manager's scene hooks. No zombies exist yet; the calls are announced so the frame order
// can be checked.
#include "source/common/ai/zombiemanager.h"

#include "library/systemlib/common/memory.h"
#include "source/common/assets/assetmanagers/zombieassetanimmanager.h"
#include "source/common/assets/assetmanagers/zombieassetphysicsmanager.h"
#include "source/common/assets/assetmanagers/zombieassetrendermanager.h"
#include "source/common/assets/assetmanagers/zombiestaterecorder.h"
#include "source/common/core/calltrace.h"

// The manager owns the four helpers it creates here and hands itself to each of them while it is
// still under construction. A helper's constructor therefore must not reach through the manager
// for a helper that is built after it.
cZombieManager::cZombieManager(cScene* scene) : mScene(scene) {
    mAnimManager = new (MAP_ANIMATION_CORE, 0, MEM_PERM) cZombieAssetAnimManager(this);
    mPhysicsManager = new (MAP_PHYSICS, 0, MEM_PERM) cZombieAssetPhysicsManager(this, scene);
    mRenderManager = new (MAP_AI, 0, MEM_PERM) cZombieAssetRenderManager(this);
    mStateRecorder = new (MAP_AI, 0, MEM_PERM) cZombieStateRecorder(this, scene);
}

// Deletes the helpers in the reverse order of their construction. The scene is only borrowed and
// is left alone.
cZombieManager::~cZombieManager() {
    delete mStateRecorder;
    delete mRenderManager;
    delete mPhysicsManager;
    delete mAnimManager;
}

void cZombieManager::Update(float) { TraceServiceCall("cZombieManager::Update"); }
void cZombieManager::PopulationStep(float) { TraceServiceCall("cZombieManager::PopulationStep"); }
void cZombieManager::PreRender() { TraceServiceCall("cZombieManager::PreRender"); }
// Passes the reset on to the animation and physics managers; the render manager and the state
// recorder are not told.
void cZombieManager::Reset() {
    TraceServiceCall("cZombieManager::Reset");
    if (mAnimManager != nullptr) mAnimManager->Reset();
    if (mPhysicsManager != nullptr) mPhysicsManager->Reset();
}
void cZombieManager::OnObjectRemoved(void*) { TraceServiceCall("cZombieManager::OnObjectRemoved"); }
void cZombieManager::StepPhysics() { TraceServiceCall("cZombieManager::StepPhysics"); }
void cZombieManager::ChooseRenderBudget() {
    TraceServiceCall("cZombieManager::ChooseRenderBudget");
    if (mStateRecorder != nullptr) mStateRecorder->ChooseRenderBudget();
}
void cZombieManager::PrepareZombies() { TraceServiceCall("cZombieManager::PrepareZombies"); }

cZombieInfo* cZombieManager::CreateZombie(const cCreateZombieBroadcastEvent& request) {
    TraceServiceCall("cZombieManager::CreateZombie");
    // Counted before the creator is tried, so requests that end in null are included.
    ++mCreateRequests;
    // Without a creator the answer is null, so callers must be ready for it.
    return mCreator != nullptr ? mCreator(request) : nullptr;
}

// Appends a borrowed pointer and refuses null or a full list. Duplicates are not looked for: a
// zombie added twice takes two entries.
bool cZombieManager::AddUpdatingZombie(cZombieInfo* zombie) {
    if (zombie == nullptr || mUpdatingCount >= MAX_UPDATING_ZOMBIES) return false;
    mUpdating[mUpdatingCount++] = zombie;
    return true;
}

// The zombie manager's scene hooks. No zombies exist yet; the calls are announced so the frame order
// can be checked.
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"

#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/timer.h"
#include "platform/physics/physics.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetmanagers/zombieassetanimmanager.h"
#include "source/common/assets/assetmanagers/zombieassetphysicsmanager.h"
#include "source/common/assets/assetmanagers/zombieassetrendermanager.h"
#include "source/common/assets/assetmanagers/zombiestaterecorder.h"
#include "source/common/assets/level.h"
#include "source/common/core/calltrace.h"
#include "source/common/core/scene.h"

cZombieManager::cZombieManager(cScene* scene) : mScene(scene) {
    mAnimManager = new (MAP_ANIMATION_CORE, 0, MEM_PERM) cZombieAssetAnimManager(this);
    mPhysicsManager = new (MAP_PHYSICS, 0, MEM_PERM) cZombieAssetPhysicsManager(this, scene);
    mRenderManager = new (MAP_AI, 0, MEM_PERM) cZombieAssetRenderManager(this);
    mStateRecorder = new (MAP_AI, 0, MEM_PERM) cZombieStateRecorder(this, scene);
}

cZombieManager::~cZombieManager() {
    ReleasePrePosedIdles();
    delete mStateRecorder;
    delete mRenderManager;
    delete mPhysicsManager;
    delete mAnimManager;
}

void cZombieManager::Update(float) {
    TraceServiceCall("cZombieManager::Update");
    StepSpawnPlacerReset();
}
void cZombieManager::PopulationStep(float) { TraceServiceCall("cZombieManager::PopulationStep"); }
void cZombieManager::PreRender() { TraceServiceCall("cZombieManager::PreRender"); }
void cZombieManager::Reset() {
    TraceServiceCall("cZombieManager::Reset");
    ResetManagers(false);
}
void cZombieManager::ResetForSpawning() {
    TraceServiceCall("cZombieManager::ResetForSpawning");
    ResetManagers(true);
}
void cZombieManager::ResetManagers(bool setEntryModes) {
    if (mAnimManager != nullptr) mAnimManager->Reset();
    if (mPhysicsManager != nullptr) mPhysicsManager->Reset(setEntryModes);
    mSnappedToGround = false;
    mProcessingCount = 0;
    mCreatedCount = 0;
}
void cZombieManager::OnObjectRemoved(void*) { TraceServiceCall("cZombieManager::OnObjectRemoved"); }
void cZombieManager::StepPhysics() {
    TraceServiceCall("cZombieManager::StepPhysics");
    const cLevel* level = cLevel::Instance();
    if (mScene != nullptr && mScene->GetAIManager() != nullptr && mScene->GetAIManager()->GetLevel() != nullptr)
        level = mScene->GetAIManager()->GetLevel();
    if (mSnappedToGround || level == nullptr || !level->IsWorldLoaded()) return;
    physics::cWorld* world = physics::cWorld::Get();
    if (world != nullptr) world->Lock();
    for (int32_t i = 0; i < mUpdatingCount; ++i)
        if (mUpdating[i] != nullptr) SnapZombieToGround(*mUpdating[i], mGroundRay);
    if (world != nullptr) world->Unlock();
    mSnappedToGround = true;
}

bool cZombieManager::QueueForProcessing(cZombieInfo* zombie, int32_t mode) {
    if (zombie == nullptr || mProcessingCount >= MAX_PROCESSING_ZOMBIES) return false;
    if (mode < 0 || mode > 7 || zombie->mZombieIndex < 0 || zombie->mZombieIndex > PROCESSING_INDEX_MASK) return false;
    for (int32_t i = 0; i < mProcessingCount; ++i)
        if (mQueued[i] == zombie) return false;
    mQueued[mProcessingCount] = zombie;
    mProcessing[mProcessingCount++] = static_cast<uint16_t>((mode << PROCESSING_MODE_SHIFT) | zombie->mZombieIndex);
    return true;
}

void cZombieManager::ClearProcessing() { mProcessingCount = 0; }

bool cZombieManager::AddCreatedZombie(cZombieInfo* zombie) {
    if (zombie == nullptr || mCreatedCount >= MAX_CREATED_ZOMBIES) return false;
    mCreated[mCreatedCount++] = zombie;
    return true;
}
void cZombieManager::ChooseRenderBudget() {
    TraceServiceCall("cZombieManager::ChooseRenderBudget");
    if (mStateRecorder != nullptr) mStateRecorder->ChooseRenderBudget();
}
void cZombieManager::PrepareZombies() { TraceServiceCall("cZombieManager::PrepareZombies"); }

cZombieInfo* cZombieManager::CreateZombie(const cCreateZombieBroadcastEvent& request) {
    TraceServiceCall("cZombieManager::CreateZombie");
    ++mCreateRequests;
    if (mCreator == nullptr) return nullptr;
    const tTicks start = ReadTimer();
    cZombieInfo* zombie = mCreator(request);
    mSpawnSeconds += TimerDeltaSeconds(start, ReadTimer());
    return zombie;
}

bool cZombieManager::AddUpdatingZombie(cZombieInfo* zombie) {
    if (zombie == nullptr || mUpdatingCount >= MAX_UPDATING_ZOMBIES) return false;
    mUpdating[mUpdatingCount++] = zombie;
    return true;
}

void cZombieManager::RegisterLowFrequencyZombie(cZombieInfo* zombie, int32_t state) {
    if (zombie == nullptr || !IsRealZombieState(state)) return;
    ++mLowFrequencyCounts[state];
}

void cZombieManager::UnregisterLowFrequencyZombie(cZombieInfo* zombie, int32_t state) {
    if (zombie == nullptr || !IsRealZombieState(state) || mLowFrequencyCounts[state] <= 0) return;
    --mLowFrequencyCounts[state];
}

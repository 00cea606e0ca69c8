// The zombie physics records and the ragdoll hand-out.
#include "source/common/assets/assetmanagers/zombieassetphysicsmanager.h"

#include <cmath>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "platform/physics/physics.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/physics/actorproxies.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/assets/assetmanagers/minigamesassetmanager.h"
#include "source/common/assets/level.h"
#include "source/common/core/scene.h"

cZombieAssetPhysicsManager::cZombieAssetPhysicsManager(cZombieManager* zombies, cScene* scene)
    : mZombies(zombies), mScene(scene) {
    mEntries = new (MAP_PHYSICS, 0, MEM_PERM) tZombiePhysicsEntry[NUM_PHYSICS_ENTRIES];
    mEntrySlots = new (MAP_PHYSICS, 0, MEM_PERM) tZombiePhysicsEntry*[NUM_PHYSICS_ENTRIES];
    mRagdolls = new (MAP_PHYSICS, 0, MEM_PERM) tZombieRagdoll[NUM_RAGDOLLS];
    mCategorySlots = new (MAP_PHYSICS, 0, MEM_PERM) tZombieRagdoll*[NUM_RAGDOLLS];
    mInUseSlots = new (MAP_PHYSICS, 0, MEM_PERM) tZombieRagdoll*[NUM_RAGDOLLS];
    const bool built = mEntries && mEntrySlots && mRagdolls && mCategorySlots && mInUseSlots;
    dbAssert(built && "The zombie physics records could not be built");
    if (!built) return;
    cWorldPhysics* world = scene != nullptr ? scene->GetWorldPhysics() : nullptr;
    for (int32_t i = 0; i < NUM_PHYSICS_ENTRIES; ++i) {
        mEntries[i].mIndex = i;
        if (world == nullptr) continue;
        // Made once at the origin; the body enters the world only while a zombie holds it.
        auto* proxy = new (MAP_PHYSICS, 0, MEM_PERM) cZombieProxyObject();
        if (proxy == nullptr) continue;
        CreateZombieProxy(world, nullptr, proxy, COORD3(0.0f, 0.0f, 0.0f));
        proxy->mActive = false;
        mEntries[i].mProxy = proxy;
        mEntries[i].mBody = proxy->GetRigidBody();
    }
    // Ragdoll k of the block belongs to the category whose range holds k, category 0 first.
    int32_t k = 0;
    for (int32_t category = 0; category < NUM_RAGDOLL_CATEGORIES; ++category) {
        for (int32_t i = 0; i < CATEGORY_SIZES[category]; ++i, ++k) {
            mRagdolls[k].mScene = scene;
            mRagdolls[k].mCategory = category;
        }
    }
    Reset();
}

tZombiePhysicsEntry::~tZombiePhysicsEntry() { delete mProxy; }

void tZombiePhysicsEntry::SetVelocity(const COORD3& velocity, float timeStep) {
    if (mProxy != nullptr) mProxy->SetVelocity(velocity, timeStep);
}

void tZombiePhysicsEntry::SetAngularVelocity(const COORD3& velocity) {
    if (mProxy != nullptr) mProxy->SetAngularVelocity(velocity);
}

void tZombiePhysicsEntry::SetBodyPosition(const COORD3& position) {
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z)) return;
    mPosition = position;
    if (mProxy != nullptr) mProxy->SetPosition(position);
}

void tZombiePhysicsEntry::SetBodyRotation(const QUAT& rotation) {
    if (mProxy != nullptr) mProxy->SetRotation(rotation);
}

void tZombiePhysicsEntry::SetCollisionFilter(uint32_t filter) {
    mCollisionFilter = filter;
    if (mProxy == nullptr) return;
    mProxy->mMask = filter;
    mProxy->UpdateCollisionFilter(false);
}

COORD3 tZombiePhysicsEntry::GetBodyPosition() const {
    return mProxy != nullptr && mProxy->GetRigidBody() != nullptr ? mProxy->GetPosition() : mPosition;
}

QUAT tZombiePhysicsEntry::GetBodyRotation() const {
    return mProxy != nullptr && mProxy->GetRigidBody() != nullptr ? mProxy->GetRotation() : QUAT();
}

int32_t tZombiePhysicsEntry::CheckSupport() {
    constexpr int32_t SUPPORTED = 2;
    if (mProxy == nullptr || mProxy->GetRigidBody() == nullptr) return SUPPORTED;
    return mProxy->CheckSupport(nullptr, nullptr, 0);
}

void tZombiePhysicsEntry::Activate() {
    mInWorld = true;
    mKeyframed = false;
    mAsleep = false;
    if (mProxy != nullptr) mProxy->Activate(true);
}

void tZombiePhysicsEntry::Deactivate() {
    if (mProxy != nullptr) mProxy->mActive = false;
}

cZombieAssetPhysicsManager::~cZombieAssetPhysicsManager() {
    delete[] mEntries;
    delete[] mEntrySlots;
    delete[] mRagdolls;
    delete[] mCategorySlots;
    delete[] mInUseSlots;
}

void cZombieAssetPhysicsManager::Reset(bool setEntryModes) {
    if (mEntrySlots == nullptr || mInUseSlots == nullptr) return;
    mEntryStack.Init(mEntrySlots, NUM_PHYSICS_ENTRIES);
    for (int32_t i = NUM_PHYSICS_ENTRIES - 1; i >= 0; --i) {
        mEntries[i].Reset();
        if (setEntryModes) mEntries[i].SetMode(0);
        mEntryStack.Push(&mEntries[i]);
    }
    RebuildCategories();
    mInUse.Init(mInUseSlots, NUM_RAGDOLLS);
}

void cZombieAssetPhysicsManager::RebuildCategories() {
    int32_t first = 0;
    for (int32_t category = 0; category < NUM_RAGDOLL_CATEGORIES; ++category) {
        mCategories[category].Init(mCategorySlots + first, CATEGORY_SIZES[category]);
        first += CATEGORY_SIZES[category];
    }
    for (int32_t k = 0; k < NUM_RAGDOLLS; ++k) {
        mRagdolls[k].Reset();
        mCategories[mRagdolls[k].mCategory].Push(&mRagdolls[k]);
    }
}

tZombieStack<tZombieRagdoll>* cZombieAssetPhysicsManager::GetCategory(int32_t category) {
    return category >= 0 && category < NUM_RAGDOLL_CATEGORIES ? &mCategories[category] : nullptr;
}

bool cZombieAssetPhysicsManager::IsMainGame() const {
    const cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    const cLevel* level = ai != nullptr ? ai->GetLevel() : nullptr;
    if (level == nullptr) level = cLevel::Instance();
    if (level == nullptr || level->GetLevelId() != LEVEL_ARENA_MINIGAMES) return true;
    const cMinigamesAssetManager* minigames = mScene != nullptr ? mScene->GetMinigamesAssetManager() : nullptr;
    const int32_t shown = minigames != nullptr ? minigames->GetChosenArenaLevel() : LEVEL_NONE;
    return shown == LEVEL_LAWNMOWER || shown == LEVEL_BIKETUTORIAL;
}

tZombieRagdoll* cZombieAssetPhysicsManager::AcquireRagdoll(int32_t category) {
    tZombieStack<tZombieRagdoll>* stack = GetCategory(category);
    if (stack == nullptr) return nullptr;
    if (category == CATEGORY_WHOLE_BODY && IsMainGame()) {
        const int32_t mFullRagdollCount = CATEGORY_SIZES[CATEGORY_WHOLE_BODY];
        dbAssert(mMainGameReserve < mFullRagdollCount && "NUM_RAGDOLLS_FOR_MAINGAME_BUFFER < mFullRagdollCount");
        if (mMainGameReserve >= mFullRagdollCount || stack->GetCount() <= mMainGameReserve) return nullptr;
    }
    tZombieRagdoll* ragdoll = stack->Pop();
    if (ragdoll != nullptr) mInUse.Push(ragdoll);
    return ragdoll;
}

void cZombieAssetPhysicsManager::ReleaseAllRagdolls() {
    physics::cWorld* world = physics::cWorld::Get();
    if (world != nullptr) world->Lock();
    while (tZombieRagdoll* ragdoll = mInUse.Pop()) {
        for (int32_t i = 0; world != nullptr && i < ragdoll->mSystemBodyCount; ++i) {
            physics::cBody* body = ragdoll->mSystemBodies[i];
            if (body != nullptr && physics::IsInWorld(body)) world->RemoveBodies(&body, 1);
        }
        ragdoll->Reset();
        if (tZombieStack<tZombieRagdoll>* stack = GetCategory(ragdoll->mCategory)) stack->Push(ragdoll);
    }
    if (world != nullptr) world->Unlock();
}

bool cZombieAssetPhysicsManager::ReleasePhysicsEntry(tZombiePhysicsEntry* entry) {
    if (entry == nullptr || mEntries == nullptr || entry < mEntries || entry >= mEntries + NUM_PHYSICS_ENTRIES)
        return false;
    return mEntryStack.Push(entry);
}

bool cZombieAssetPhysicsManager::ReleaseRagdoll(tZombieRagdoll* ragdoll) {
    int32_t found = -1;
    for (int32_t n = 0; n < mInUse.GetCount(); ++n)
        if (mInUse.mArray[n] == ragdoll) found = n;
    if (ragdoll == nullptr || found < 0) return false;
    mInUse.mArray[found] = mInUse.mArray[mInUse.mCount - 1];
    --mInUse.mCount;
    physics::cWorld* world = physics::cWorld::Get();
    if (world != nullptr) world->Lock();
    for (int32_t i = 0; world != nullptr && i < ragdoll->mSystemBodyCount; ++i) {
        physics::cBody* body = ragdoll->mSystemBodies[i];
        if (body != nullptr && physics::IsInWorld(body)) world->RemoveBodies(&body, 1);
    }
    if (world != nullptr) world->Unlock();
    ragdoll->Reset();
    if (tZombieStack<tZombieRagdoll>* stack = GetCategory(ragdoll->mCategory)) stack->Push(ragdoll);
    return true;
}

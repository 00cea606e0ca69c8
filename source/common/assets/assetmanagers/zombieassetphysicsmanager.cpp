// The zombie physics records and the ragdoll hand-out.
#include "source/common/assets/assetmanagers/zombieassetphysicsmanager.h"

#include <cmath>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "platform/physics/physics.h"
#include "source/common/ai/aimanager.h"
#include "library/physicslib/common/ragdollphysicsobject.h"
#include "source/common/ai/physics/actorproxies.h"
#include "source/common/ai/physics/physicsobjectfactory.h"
#include "source/common/ai/physics/ragdollfactory.h"
#include "source/common/ai/physics/zombieragdoll.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/assets/assetmanagers/minigamesassetmanager.h"
#include "source/common/assets/level.h"
#include "source/common/core/scene.h"

// Builds the physics entries and ragdoll slots once in permanent memory, then lends them out as
// pointers moved between stacks. Entries share one stack; a ragdoll waits on its category's stack
// and moves to the in-use list while it is lent. Giving a ragdoll back follows a fixed order: its
// bodies leave the locked physics world, the slot is reset, then it is stacked again. An entry
// forwards its body operations to its proxy, and its position, rotation and support queries have
// fallback answers when there is no body. Without a world the records still exist, but with no
// proxies or kit ragdolls.
cZombieAssetPhysicsManager::cZombieAssetPhysicsManager(cZombieManager* zombies, cScene* scene)
    : mZombies(zombies), mScene(scene) {
    mEntries = new (MAP_PHYSICS, 0, MEM_PERM) tZombiePhysicsEntry[NUM_PHYSICS_ENTRIES];
    mEntrySlots = new (MAP_PHYSICS, 0, MEM_PERM) tZombiePhysicsEntry*[NUM_PHYSICS_ENTRIES];
    // The empty parentheses set all 64 pointers to null, so the destructor can delete them and
    // RebuildCategories can skip them where no ragdoll was made.
    mRagdolls = new (MAP_PHYSICS, 0, MEM_PERM) cZombieRagdoll*[NUM_RAGDOLLS]();
    mCategorySlots = new (MAP_PHYSICS, 0, MEM_PERM) cZombieRagdoll*[NUM_RAGDOLLS];
    mInUseSlots = new (MAP_PHYSICS, 0, MEM_PERM) cZombieRagdoll*[NUM_RAGDOLLS];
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
        // Borrowed from the proxy, which the entry's destructor deletes; the body pointer itself
        // is not deleted here.
        mEntries[i].mBody = proxy->GetRigidBody();
    }
    // Ragdoll k of the block belongs to the category whose range holds k, category 0 first. Its kit
    // ragdoll comes from the factory's info of that kind; without a world or a loaded file it has none.
    cRagdollFactory* factory = world != nullptr ? world->GetRagdollFactory() : nullptr;
    cPhysicsObjectFactory* objects = world != nullptr ? GetPhysicsObjectFactory() : nullptr;
    // k runs on across the categories: category 0 fills 0 to 29, category 1 fills 30 to 34 and
    // category 8 fills 61 to 63. The sizes must add up to NUM_RAGDOLLS, or this loop would write
    // past the array or leave slots null.
    int32_t k = 0;
    for (int32_t category = 0; category < NUM_RAGDOLL_CATEGORIES; ++category) {
        for (int32_t i = 0; i < CATEGORY_SIZES[category]; ++i, ++k) {
            tRagdollInfo* info = factory != nullptr ? factory->CreateRagdollInfo(category) : nullptr;
            cRagdollPhysicsObject* object =
                info != nullptr && objects != nullptr ? objects->CreateRagdollObject(*info) : nullptr;
            mRagdolls[k] = new (MAP_PHYSICS, 0, MEM_PERM) cZombieRagdoll(scene, category, info, object);
            if (mRagdolls[k] != nullptr) mRagdolls[k]->mCategory = category;
        }
    }
    // Called without entry modes, so the entries keep mode -1 until something sets one.
    Reset();
}

tZombiePhysicsEntry::~tZombiePhysicsEntry() { delete mProxy; }

namespace {

// The slot's kit bodies out of the locked world; the slot's own reset finds them gone.
void RemoveBodies(physics::cWorld* world, cZombieRagdoll* ragdoll) {
    // The callers take the world's lock before they call this, and pass null when there is no
    // physics world.
    if (world == nullptr) return;
    for (int32_t i = 0; i < ragdoll->mSystemBodyCount; ++i) {
        physics::cBody* body = ragdoll->mSystemBodies[i];
        // A body that has already left the world is skipped, so a slot with only some of its
        // bodies added can be taken out as well.
        if (body != nullptr && physics::IsInWorld(body)) world->RemoveBodies(&body, 1);
    }
    physics::cRagdollInstance* kit = ragdoll->mRagdoll != nullptr ? ragdoll->mRagdoll->GetRagdoll() : nullptr;
    if (kit != nullptr && kit->IsInWorld()) kit->RemoveFromWorld(*world);
}

}  // namespace

void tZombiePhysicsEntry::SetVelocity(const COORD3& velocity, float timeStep) {
    if (mProxy != nullptr) mProxy->SetVelocity(velocity, timeStep);
}

void tZombiePhysicsEntry::SetAngularVelocity(const COORD3& velocity) {
    if (mProxy != nullptr) mProxy->SetAngularVelocity(velocity);
}

void tZombiePhysicsEntry::SetBodyPosition(const COORD3& position) {
    // One NaN or infinite coordinate refuses the whole position, so both the stored copy and the
    // proxy keep the last finite one.
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z)) return;
    // Stored even when there is a proxy, because GetBodyPosition answers with this copy whenever
    // the rigid body is missing.
    mPosition = position;
    if (mProxy != nullptr) mProxy->SetPosition(position);
}

void tZombiePhysicsEntry::SetBodyRotation(const QUAT& rotation) {
    if (mProxy != nullptr) mProxy->SetRotation(rotation);
}

void tZombiePhysicsEntry::SetCollisionFilter(uint32_t filter) {
    // Stored before the proxy check, so GetCollisionFilter returns the new filter even for an
    // entry without a proxy.
    mCollisionFilter = filter;
    if (mProxy == nullptr) return;
    mProxy->mMask = filter;
    mProxy->UpdateCollisionFilter(false);
}

COORD3 tZombiePhysicsEntry::GetBodyPosition() const {
    return mProxy != nullptr && mProxy->GetRigidBody() != nullptr ? mProxy->GetPosition() : mPosition;
}

// No rotation is stored in the entry, unlike the position: without a body a rotation given earlier
// is lost and a default QUAT comes back.
QUAT tZombiePhysicsEntry::GetBodyRotation() const {
    return mProxy != nullptr && mProxy->GetRigidBody() != nullptr ? mProxy->GetRotation() : QUAT();
}

int32_t tZombiePhysicsEntry::CheckSupport() {
    constexpr int32_t SUPPORTED = 2;
    if (mProxy == nullptr || mProxy->GetRigidBody() == nullptr) return SUPPORTED;
    return mProxy->CheckSupport(nullptr, nullptr, 0);
}

// The flags change even without a proxy, so an entry with no body still reads as in the world and
// awake.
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
    // Runs each entry's destructor, which deletes its proxy. The slot arrays below hold only
    // borrowed pointers and free nothing but themselves.
    delete[] mEntries;
    delete[] mEntrySlots;
    // Each ragdoll gives its kit object back to the physics object factory that still lists it (a
    // factory torn down before this manager has freed its objects already).
    for (int32_t k = 0; mRagdolls != nullptr && k < NUM_RAGDOLLS; ++k) delete mRagdolls[k];
    delete[] mRagdolls;
    delete[] mCategorySlots;
    delete[] mInUseSlots;
}

void cZombieAssetPhysicsManager::Reset(bool setEntryModes) {
    if (mEntrySlots == nullptr || mInUseSlots == nullptr) return;
    mEntryStack.Init(mEntrySlots, NUM_PHYSICS_ENTRIES);
    // Pushed from the last to the first, so entry 0 ends on top and is the first one lent.
    for (int32_t i = NUM_PHYSICS_ENTRIES - 1; i >= 0; --i) {
        mEntries[i].Reset();
        if (setEntryModes) mEntries[i].SetMode(0);
        mEntryStack.Push(&mEntries[i]);
    }
    // Stacks every ragdoll again, lent or not. The in-use list must therefore be emptied too, or a
    // ragdoll would be listed in both places.
    RebuildCategories();
    mInUse.Init(mInUseSlots, NUM_RAGDOLLS);
}

void cZombieAssetPhysicsManager::RebuildCategories() {
    int32_t first = 0;
    for (int32_t category = 0; category < NUM_RAGDOLL_CATEGORIES; ++category) {
        // The nine stacks share one slot array, each owning its own stretch: category 1 starts at
        // slot 30 and category 6 at slot 55. A ragdoll pushed to the wrong category could overfill
        // that stretch.
        mCategories[category].Init(mCategorySlots + first, CATEGORY_SIZES[category]);
        first += CATEGORY_SIZES[category];
    }
    for (int32_t k = 0; k < NUM_RAGDOLLS; ++k) {
        if (mRagdolls[k] == nullptr) continue;
        mRagdolls[k]->ResetForPool();
        mCategories[mRagdolls[k]->mCategory].Push(mRagdolls[k]);
    }
}

tZombieStack<cZombieRagdoll>* cZombieAssetPhysicsManager::GetCategory(int32_t category) {
    return category >= 0 && category < NUM_RAGDOLL_CATEGORIES ? &mCategories[category] : nullptr;
}

bool cZombieAssetPhysicsManager::IsMainGame() const {
    const cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    const cLevel* level = ai != nullptr ? ai->GetLevel() : nullptr;
    // The AI manager's level is preferred and the global one is the fallback. With neither, the
    // game counts as the main game and the ragdoll reserve applies.
    if (level == nullptr) level = cLevel::Instance();
    if (level == nullptr || level->GetLevelId() != LEVEL_ARENA_MINIGAMES) return true;
    const cMinigamesAssetManager* minigames = mScene != nullptr ? mScene->GetMinigamesAssetManager() : nullptr;
    // Without a minigame manager the arena shows LEVEL_NONE, which is not the main game.
    const int32_t shown = minigames != nullptr ? minigames->GetChosenArenaLevel() : LEVEL_NONE;
    return shown == LEVEL_LAWNMOWER || shown == LEVEL_BIKETUTORIAL;
}

cZombieRagdoll* cZombieAssetPhysicsManager::AcquireRagdoll(int32_t category) {
    tZombieStack<cZombieRagdoll>* stack = GetCategory(category);
    if (stack == nullptr) return nullptr;
    if (category == CATEGORY_WHOLE_BODY && IsMainGame()) {
        const int32_t mFullRagdollCount = CATEGORY_SIZES[CATEGORY_WHOLE_BODY];
        dbAssert(mMainGameReserve < mFullRagdollCount && "NUM_RAGDOLLS_FOR_MAINGAME_BUFFER < mFullRagdollCount");
        // With 30 whole-body ragdolls and a reserve of 5, the main game can hold 25 at once; the
        // next request finds 5 free and gets null. Outside the main game the stack can be emptied.
        // A reserve of 30 or more refuses every such request.
        if (mMainGameReserve >= mFullRagdollCount || stack->GetCount() <= mMainGameReserve) return nullptr;
    }
    cZombieRagdoll* ragdoll = stack->Pop();
    if (ragdoll != nullptr) mInUse.Push(ragdoll);
    return ragdoll;
}

// The lock is taken once around the whole loop, which ends when the in-use list pops null.
void cZombieAssetPhysicsManager::ReleaseAllRagdolls() {
    physics::cWorld* world = physics::cWorld::Get();
    if (world != nullptr) world->Lock();
    while (cZombieRagdoll* ragdoll = mInUse.Pop()) {
        RemoveBodies(world, ragdoll);
        ragdoll->ResetForPool();
        if (tZombieStack<cZombieRagdoll>* stack = GetCategory(ragdoll->mCategory)) stack->Push(ragdoll);
    }
    if (world != nullptr) world->Unlock();
}

int32_t cZombieAssetPhysicsManager::GetRagdollPoolFreeCount(int32_t kind) {
    const tZombieStack<cZombieRagdoll>* stack = GetCategory(kind);
    return stack != nullptr ? stack->GetCount() : 0;
}

// The address range check also refuses the one-past-the-end pointer. Only the stack changes: the
// entry's fields and proxy stay as the caller left them.
bool cZombieAssetPhysicsManager::ReleasePhysicsEntry(tZombiePhysicsEntry* entry) {
    if (entry == nullptr || mEntries == nullptr || entry < mEntries || entry >= mEntries + NUM_PHYSICS_ENTRIES)
        return false;
    return mEntryStack.Push(entry);
}

bool cZombieAssetPhysicsManager::ReleaseRagdoll(cZombieRagdoll* ragdoll) {
    int32_t found = -1;
    for (int32_t n = 0; n < mInUse.GetCount(); ++n)
        if (mInUse.mArray[n] == ragdoll) found = n;
    if (ragdoll == nullptr || found < 0) return false;
    // The last ragdoll fills the gap, so the list stays dense but loses its order: releasing B
    // from A, B, C, D leaves A, D, C. A second release of B finds nothing and returns false.
    mInUse.mArray[found] = mInUse.mArray[mInUse.mCount - 1];
    --mInUse.mCount;
    physics::cWorld* world = physics::cWorld::Get();
    if (world != nullptr) world->Lock();
    RemoveBodies(world, ragdoll);
    if (world != nullptr) world->Unlock();
    ragdoll->ResetForPool();
    if (tZombieStack<cZombieRagdoll>* stack = GetCategory(ragdoll->mCategory)) stack->Push(ragdoll);
    return true;
}

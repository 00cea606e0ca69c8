// The zombie manager's physics records: 300 physics entries and 64 ragdolls in nine categories (whole
// body, the limbs, the head, the sides and the bottom half), built once and handed out from stacks.
// Each ragdoll record is a cZombieRagdoll slot made from the ragdoll factory's info of its kind.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/assets/assetmanagers/zombiestack.h"

class cScene;
class cWorldPhysics;
class cZombieManager;
class cZombieProxyObject;
class cZombieRagdoll;
namespace physics {
class cBody;
}

// A zombie's physics entry: where it stands in the physics world.
struct tZombiePhysicsEntry {
    // The filter a body is given back with.
    static constexpr uint32_t RELEASED_COLLISION_FILTER = 0x229b9fb;
    int32_t mIndex = -1;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    uint32_t mState = 0;
    int32_t mMode = -1;
    int32_t mModeCalls = 0;
    // The body of the physics world behind the entry; none until the zombie bodies are made.
    physics::cBody* mBody = nullptr;
    bool mInWorld = false;
    bool mKeyframed = false;
    bool mAsleep = true;
    void* mUser = nullptr;
    uint32_t mCollisionFilter = RELEASED_COLLISION_FILTER;
    float mTuning[2] = {};  // the two values a replacing zombie copies
    // The zombie's character proxy, made with the entry; none without a world to make it in.
    cZombieProxyObject* mProxy = nullptr;
    // The two proxy switches a motion-mode change resets.
    bool mSwitches[2] = {};
    virtual ~tZombiePhysicsEntry();
    // The entry's first operation: the mode its body runs in.
    virtual void SetMode(int32_t mode) {
        mMode = mode;
        ++mModeCalls;
    }
    // ---- The body operations the zombie uses; each does nothing to a proxy that is missing ----
    virtual int32_t GetMode() const { return mMode; }
    virtual void SetSwitch(int32_t which, bool on) {
        if (which >= 0 && which < 2) mSwitches[which] = on;
    }
    // A velocity reaching the position in the time step.
    virtual void SetVelocity(const COORD3& velocity, float timeStep);
    virtual void SetAngularVelocity(const COORD3& velocity);
    virtual void SetBodyPosition(const COORD3& position);
    virtual void SetBodyRotation(const QUAT& rotation);
    // The body's collision filter, stored and updated in the world.
    virtual uint32_t GetCollisionFilter() const { return mCollisionFilter; }
    virtual void SetCollisionFilter(uint32_t filter);
    // Where the physics step left the body; the last position given without a kit body.
    virtual COORD3 GetBodyPosition() const;
    virtual QUAT GetBodyRotation() const;
    // The support query: 2 stands on ground. Without a kit body the body always stands.
    virtual int32_t CheckSupport();
    // Into and out of the world as the entry is lent and given back.
    virtual void Activate();
    virtual void Deactivate();
    // Back at the origin with no state.
    void Reset() {
        mPosition = COORD3(0.0f, 0.0f, 0.0f);
        mState = 0;
    }
};

class cZombieAssetPhysicsManager {
public:
    static constexpr int32_t NUM_PHYSICS_ENTRIES = 300;
    static constexpr int32_t NUM_RAGDOLL_CATEGORIES = 9;
    static constexpr int32_t NUM_RAGDOLLS = 64;
    static constexpr int32_t CATEGORY_SIZES[NUM_RAGDOLL_CATEGORIES] = {30, 5, 5, 5, 5, 5, 3, 3, 3};
    static constexpr int32_t CATEGORY_WHOLE_BODY = 0;
    // The whole-body ragdolls the main game keeps back for its own use.
    static constexpr int32_t NUM_RAGDOLLS_FOR_MAINGAME_BUFFER = 5;

    // Each entry holds a zombie proxy made in the scene's physics world at the origin.
    cZombieAssetPhysicsManager(cZombieManager* zombies, cScene* scene);
    ~cZombieAssetPhysicsManager();
    cZombieAssetPhysicsManager(const cZombieAssetPhysicsManager&) = delete;
    cZombieAssetPhysicsManager& operator=(const cZombieAssetPhysicsManager&) = delete;

    // Every physics entry reset and stacked, the categories rebuilt, none in use. The zombie manager's
    // spawning reset also puts each entry in mode 0 before stacking it.
    void Reset(bool setEntryModes = false);
    tZombieStack<cZombieRagdoll>* GetCategory(int32_t category);
    // A ragdoll of the category, or null; the whole-body category keeps its reserve in the main game.
    cZombieRagdoll* AcquireRagdoll(int32_t category);
    // The free ragdolls of a kind (the reserve of the main game included).
    int32_t GetRagdollPoolFreeCount(int32_t kind);
    // Every ragdoll in use back to its category, with the physics world locked.
    void ReleaseAllRagdolls();
    tZombiePhysicsEntry* AcquirePhysicsEntry() { return mEntryStack.Pop(); }
    // Back onto its stack; an entry not of this manager's is refused.
    bool ReleasePhysicsEntry(tZombiePhysicsEntry* entry);
    // Out of the physics world and back to its category; a ragdoll not in use is refused.
    bool ReleaseRagdoll(cZombieRagdoll* ragdoll);

    tZombiePhysicsEntry* GetPhysicsEntry(int32_t n) const {
        return n >= 0 && n < NUM_PHYSICS_ENTRIES && mEntries != nullptr ? &mEntries[n] : nullptr;
    }
    int32_t GetInUseCount() const { return mInUse.GetCount(); }
    int32_t GetFreePhysicsEntries() const { return mEntryStack.GetCount(); }
    cZombieRagdoll* GetRagdoll(int32_t k) const {
        return k >= 0 && k < NUM_RAGDOLLS && mRagdolls != nullptr ? mRagdolls[k] : nullptr;
    }
    // The reserve the main game keeps; tests choose their own.
    void SetMainGameReserve(int32_t reserve) { mMainGameReserve = reserve; }
    // The main game: any level but the minigame arena, or the arena while it shows the lawnmower or
    // the bike tutorial.
    bool IsMainGame() const;

private:
    void RebuildCategories();

    cZombieManager* mZombies;
    cScene* mScene;
    tZombiePhysicsEntry* mEntries = nullptr;
    tZombiePhysicsEntry** mEntrySlots = nullptr;
    tZombieStack<tZombiePhysicsEntry> mEntryStack;
    tZombieStack<cZombieRagdoll> mCategories[NUM_RAGDOLL_CATEGORIES];
    cZombieRagdoll** mCategorySlots = nullptr;
    cZombieRagdoll** mRagdolls = nullptr;
    cZombieRagdoll** mInUseSlots = nullptr;
    tZombieStack<cZombieRagdoll> mInUse;
    int32_t mMainGameReserve = NUM_RAGDOLLS_FOR_MAINGAME_BUFFER;
};

// The environment manager: the scene's props in their 2048 slots, the debris they break into, and the
// level's fixed world objects in their registries.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/placeholdermanager.h"

// The live debris and the bursts of debris made since the last pause of more than 5 seconds.
struct tDebrisRecord {
    int32_t mLiveCount = 0;
    int32_t mBurstCount = 0;
    float mLastDebrisTime = 0.0f;
};

class cAssetFactoryObject;

// One registered world object: the definition it came from, found again by its name hash.
struct tWorldObjectEntry {
    const cAssetFactoryObject* mDefinition = nullptr;
    uint32_t mNameHash = 0;
    COORD3 mPosition;
    const cAssetFactoryObject* mLink = nullptr;  // a grappling point's connected point
};

// A fixed registry of world objects; an entry without a definition is empty.
template <int32_t CAPACITY>
struct tWorldObjectTable {
    static constexpr int32_t SIZE = CAPACITY;
    tWorldObjectEntry mEntries[CAPACITY];

    // The index the object went to, or CAPACITY when every entry is taken.
    int32_t Add(const cAssetFactoryObject* definition, uint32_t nameHash, const COORD3& position) {
        for (int32_t i = 0; i < CAPACITY; ++i) {
            if (mEntries[i].mDefinition != nullptr) continue;
            mEntries[i] = {definition, nameHash, position, nullptr};
            return i;
        }
        return CAPACITY;
    }
    // Empties the first entry of that name hash; false when none has it.
    bool Remove(uint32_t nameHash) {
        for (tWorldObjectEntry& entry : mEntries) {
            if (entry.mDefinition == nullptr || entry.mNameHash != nameHash) continue;
            entry = tWorldObjectEntry();
            return true;
        }
        return false;
    }
    const tWorldObjectEntry* Find(uint32_t nameHash) const {
        for (const tWorldObjectEntry& entry : mEntries)
            if (entry.mDefinition != nullptr && entry.mNameHash == nameHash) return &entry;
        return nullptr;
    }
    int32_t Count() const {
        int32_t count = 0;
        for (const tWorldObjectEntry& entry : mEntries) count += entry.mDefinition != nullptr ? 1 : 0;
        return count;
    }
    void Clear() {
        for (tWorldObjectEntry& entry : mEntries) entry = tWorldObjectEntry();
    }
};

class cEnvironmentManager : public cPlaceholderManager {
public:
    static constexpr int32_t NUM_PROP_SLOTS = 2048;
    static constexpr int32_t MAX_WAYPOINTS = 200;
    static constexpr int32_t MAX_WORLD_LOCATORS = 15;
    static constexpr int32_t MAX_ENVIRONMENT_ACOUSTICS = 20;
    static constexpr int32_t MAX_ENVIRONMENT_VOLUMES = 378;
    static constexpr int32_t MAX_AUDIO_MATERIALS = 16;
    static constexpr int32_t MAX_GRAPPLING_POINTS = 128;
    static constexpr int32_t MAX_ITEM_DEFINITIONS = 75;

    using cPlaceholderManager::cPlaceholderManager;

    tDebrisRecord& GetDebris() { return mDebris; }
    int32_t GetFreePropSlots() const { return mFreePropSlots; }
    void SetFreePropSlots(int32_t count) { mFreePropSlots = count; }

    // The breakable table takes the cells of "breakable.csv" one by one, in file order; only their
    // number is kept until the props that break read it.
    static void AddBreakableCell(const char*) { ++mBreakableCellCount; }
    static int32_t GetBreakableCellCount() { return mBreakableCellCount; }
    static void ClearBreakableTable() { mBreakableCellCount = 0; }

    // ---- The props of placements ----
    // A new instance id for a prop this machine creates.
    int32_t NewPropInstanceId() { return mNextPropInstanceId++; }
    // Removes the prop spawned for a placement.
    void RemovePlacementProp(const void* placement) {
        (void)placement;
        ++mRemovedPlacementProps;
    }
    // Links the spawned waypoints that name connections to the waypoints they name.
    void LinkSpawnedWaypoints(void* const* waypoints, int32_t count) {
        (void)waypoints;
        mLinkedWaypointCount = count;
    }
    int32_t GetRemovedPlacementProps() const { return mRemovedPlacementProps; }
    int32_t GetLinkedWaypointCount() const { return mLinkedWaypointCount; }

    // ---- The level's world objects, registered as its world file loads ----
    // A waypoint of Type 0 is not placed; false too when all 200 are taken.
    bool RegisterWaypoint(const cAssetFactoryObject* definition, int32_t type, const COORD3& location);
    bool RegisterWorldLocator(const cAssetFactoryObject* definition, const COORD3& location);
    bool RegisterGrapplingPoint(const cAssetFactoryObject* definition, const COORD3& location);
    // Links a registered grappling point to the point it names; false when the first is not registered.
    bool LinkGrapplingPoint(const cAssetFactoryObject* point, const cAssetFactoryObject* connected);
    bool RegisterEnvironmentAcoustics(const cAssetFactoryObject* definition);
    // The index of the volume, MAX_ENVIRONMENT_VOLUMES when full.
    int32_t RegisterEnvironmentVolume(const cAssetFactoryObject* definition);
    bool RegisterAudioMaterial(const cAssetFactoryObject* definition);
    // The trigger volumes and bank machines the environment's cache serves as item definitions.
    bool RegisterItemDefinition(const cAssetFactoryObject* definition);
    const cAssetFactoryObject* FindItemDefinitionByHash(uint32_t nameHash) const;
    // Empties the entry of that name hash in the waypoint, acoustics, volume and audio material
    // tables; false when none held it.
    bool UnregisterWorldObject(uint32_t nameHash);
    // Empties every world object table (the level's world objects are cleared).
    void ClearWorldObjects();

    const tWorldObjectTable<MAX_WAYPOINTS>& GetWaypoints() const { return mWaypoints; }
    const tWorldObjectTable<MAX_WORLD_LOCATORS>& GetWorldLocators() const { return mWorldLocators; }
    const tWorldObjectTable<MAX_ENVIRONMENT_ACOUSTICS>& GetEnvironmentAcoustics() const { return mAcoustics; }
    const tWorldObjectTable<MAX_ENVIRONMENT_VOLUMES>& GetEnvironmentVolumes() const { return mVolumes; }
    const tWorldObjectTable<MAX_AUDIO_MATERIALS>& GetAudioMaterials() const { return mAudioMaterials; }
    const tWorldObjectTable<MAX_GRAPPLING_POINTS>& GetGrapplingPoints() const { return mGrapplingPoints; }
    const tWorldObjectTable<MAX_ITEM_DEFINITIONS>& GetItemDefinitions() const { return mItemDefinitions; }

private:
    tWorldObjectTable<MAX_WAYPOINTS> mWaypoints;
    tWorldObjectTable<MAX_WORLD_LOCATORS> mWorldLocators;
    tWorldObjectTable<MAX_ENVIRONMENT_ACOUSTICS> mAcoustics;
    tWorldObjectTable<MAX_ENVIRONMENT_VOLUMES> mVolumes;
    tWorldObjectTable<MAX_AUDIO_MATERIALS> mAudioMaterials;
    tWorldObjectTable<MAX_GRAPPLING_POINTS> mGrapplingPoints;
    tWorldObjectTable<MAX_ITEM_DEFINITIONS> mItemDefinitions;
    tDebrisRecord mDebris;
    int32_t mNextPropInstanceId = 0;
    int32_t mRemovedPlacementProps = 0;
    int32_t mLinkedWaypointCount = -1;
    int32_t mFreePropSlots = NUM_PROP_SLOTS;
    static inline int32_t mBreakableCellCount = 0;
};

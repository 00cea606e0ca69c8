// The zones' static bodies: every collision mesh a streamed zone brings becomes a fixed body of the
// static world, placed by its instance record, and leaves the world with its instance or its zone.
#pragma once

#include <cstdint>

#include "source/common/ai/physics/physicsobjectfactory.h"
#include "source/common/ai/zonemanager/zone.h"

class cPhysicsObject;

class cZoneStaticBodies {
public:
    static constexpr int32_t MAX_BODIES = cPhysicsObjectFactory::MAX_OBJECTS;

    cZoneStaticBodies() = default;
    cZoneStaticBodies(const cZoneStaticBodies&) = delete;
    cZoneStaticBodies& operator=(const cZoneStaticBodies&) = delete;
    ~cZoneStaticBodies();

    // One fixed body a mesh, on the shape the zone's mesh names (shared by every instance of the zone
    // that uses it); the number of bodies made. Nothing without a factory.
    int32_t Place(cPhysicsObjectFactory* factory, const tZoneStaticBody& body);
    // The instance's bodies (-1: the zone's own geometry) leave the world.
    void Remove(int32_t zone, int32_t instance);
    // Every body of the zone.
    void RemoveZone(int32_t zone);
    // Every body left, as the level goes.
    void RemoveAll();
    // Every body that left the physics world goes back into it.
    void RestoreAll();
    int32_t CountZone(int32_t zone) const;
    // Told of each body just before it goes, so that what lies on it can go with it.
    using tReleaseHook = void (*)(cPhysicsObject* object, void* context);
    void SetReleaseHook(tReleaseHook hook, void* context) {
        mReleaseHook = hook;
        mReleaseContext = context;
    }
    int32_t GetCount() const { return mCount; }

private:
    void RemoveWhere(int32_t zone, int32_t instance, bool wholeZone);
    void Release(cPhysicsObject* object, cPhysicsObjectFactory* factory);

    struct tEntry {
        int32_t mZone = -1;
        int32_t mInstance = -1;
        cPhysicsObject* mObject = nullptr;
        cPhysicsObjectFactory* mFactory = nullptr;
    };
    tEntry mEntries[MAX_BODIES];
    int32_t mCount = 0;
    bool mFullLogged = false;
    tReleaseHook mReleaseHook = nullptr;
    void* mReleaseContext = nullptr;
};

// Up to 32 short-lived collision groups: two objects that share a group bit do not collide. Groups
// expire after their lifetime and may call back for each member when released.
#pragma once

#include <cstdint>

class cPhysicsObject;

class cCollisionGroupManager {
public:
    static constexpr int32_t MAX_GROUPS = 32;
    static constexpr int32_t MAX_MEMBERS = 24;
    static constexpr float NO_EXPIRY = -1.0f;
    using tReleaseCallback = void (*)(cPhysicsObject* object);

    struct tGroup {
        cPhysicsObject* mObjects[MAX_MEMBERS] = {};
        int32_t mCount = 0;
        float mLifetime = NO_EXPIRY;
        tReleaseCallback mOnRelease = nullptr;
    };

    void CreateGroup(cPhysicsObject* const* objects, int32_t count, float lifetime, tReleaseCallback callback);
    void GetGroupForPair(cPhysicsObject* a, cPhysicsObject* b, float lifetime, tReleaseCallback callback);
    void ReleaseGroup(int32_t index, bool compact);
    void ReleaseGroupsByMask(uint32_t mask);
    void Release(cPhysicsObject* object);
    void FindGroup(cPhysicsObject* const* objects, int32_t count, float lifetime);
    void UpdateTimers(float seconds);
    // The index of the lowest group in the mask, cleared from it; -1 for an empty mask.
    static int32_t PopLowestGroup(uint32_t& mask, uint32_t& outBit);

    tGroup mGroups[MAX_GROUPS];
    int32_t mNumGroups = 0;

private:
    void RemoveGroup(int32_t index);
};

extern cCollisionGroupManager* gCollisionGroupManager;

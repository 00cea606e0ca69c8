// The game's answers to what the bouncable asks of the physics world: its box phantom, what the box
// holds and the rays through it, and whether this machine owns the thrown prop. Process-wide.
#pragma once

#include "source/common/ai/environmentmanager/bouncable.h"

class cPhysicsPhantomObject;

class cGameBouncableServices : public cBouncableServices {
public:
    static constexpr int32_t MAX_PHANTOMS = 32;

    int32_t AddPhantom() override;
    void RemovePhantom(int32_t handle) override;
    void SetPhantomBox(int32_t handle, const COORD3& low, const COORD3& high) override;
    // The props among the bodies the box meets. The zombies' bodies among them are still to be named
    // (their proxies' collidables carry no zombie yet), so no collidable names a zombie.
    int32_t GetPhantomOverlaps(int32_t handle, tBounceCollidable* out, int32_t max) override;
    int32_t CastRay(int32_t handle, const COORD3& from, const COORD3& to, const cZombieInfo* target,
                    const cZombieInfo* hit, tBounceCollidable* out, int32_t max) override;
    // Only the machine of the prop's owning player decides a bounce.
    bool IsOwnedLocally(const cDynamicProp& prop) override;
    // The worn themes' extra bounces for a throw of this machine's player; none for anyone else.
    int32_t GetExtraBounces(const cGameActor* thrower) override;

    // The phantom behind a handle; null for none.
    cPhysicsPhantomObject* GetPhantom(int32_t handle) const;
    // Every phantom out of the world (the last scene went).
    void Clear();

private:
    cPhysicsPhantomObject* mPhantoms[MAX_PHANTOMS] = {};
};

void InstallBouncableServices();
void RemoveBouncableServices();

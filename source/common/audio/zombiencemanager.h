// The zombie ambience's list of burning zombies: the zombie indices whose fire the ambience plays,
// up to 100. A zombie whose fire goes out is forgotten, so the slots come free again.
#pragma once

#include <cstdint>

class cZombienceManager {
public:
    static constexpr int32_t MAX_ON_FIRE_ZOMBIES = 100;

    // Appends the zombie; one listed already stays listed once. False (logged) when the list is full.
    bool RegisterOnFireZombie(int32_t zombieIndex);
    void ForgetOnFireZombie(int32_t zombieIndex);
    bool IsOnFire(int32_t zombieIndex) const;
    int32_t GetOnFireCount() const { return mOnFireCount; }
    void Clear() { mOnFireCount = 0; }

private:
    int32_t mOnFire[MAX_ON_FIRE_ZOMBIES] = {};
    int32_t mOnFireCount = 0;
};

// A held reference to a zombie, apart from the zombie record so that records of other subsystems can
// keep one without taking in the whole zombie.
#pragma once

#include <cstdint>

class cZombieInfo;

// The record and the generation it had. A zombie freed or reused since resolves to none.
struct tZombieHandle {
    // The generation's top bit: the record was in a zombie array when the handle was taken.
    static constexpr uint32_t IN_ARRAY = 0x80000000u;

    cZombieInfo* mZombie = nullptr;
    uint32_t mGeneration = 0;

    static tZombieHandle Of(cZombieInfo* zombie);
    cZombieInfo* Get() const;
    bool IsSet() const { return mZombie != nullptr; }
    void Clear() { *this = tZombieHandle(); }
};

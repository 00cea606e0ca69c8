// The zombie ambience: its state (normal or off) and its list of burning zombies, the zombie indices
// whose fire the ambience plays, up to 100. A zombie whose fire goes out is forgotten, so the slots come
// free again.
#pragma once

#include <cstdint>

class cZombienceManager {
public:
    static constexpr int32_t MAX_ON_FIRE_ZOMBIES = 100;
    static constexpr int32_t STATE_NORMAL = 1;
    static constexpr int32_t STATE_OFF = 2;
    // The store's bank of the ambience's talents, and the bank file of a slot ("zombiance<n>.big").
    static constexpr int32_t BANK_ID = 4;
    static void SlotBankName(int32_t slot, char* name, int32_t size);

    // Each change is logged with the state it leaves. applyNow asks for the sound to follow at once
    // rather than with its next fade; there is no ambience sound to follow until game audio.
    void SetState(int32_t state, bool applyNow);
    int32_t GetState() const { return mState; }

    // Appends the zombie; one listed already stays listed once. False (logged) when the list is full.
    bool RegisterOnFireZombie(int32_t zombieIndex);
    void ForgetOnFireZombie(int32_t zombieIndex);
    bool IsOnFire(int32_t zombieIndex) const;
    int32_t GetOnFireCount() const { return mOnFireCount; }
    void Clear() { mOnFireCount = 0; }

private:
    int32_t mState = STATE_NORMAL;
    int32_t mOnFire[MAX_ON_FIRE_ZOMBIES] = {};
    int32_t mOnFireCount = 0;
};

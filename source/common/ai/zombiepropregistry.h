// The scene's registry of props stuck on zombies: which zombie holds which prop, so that a zombie's
// props can be let go when it falls and a prop's zombie can be found when the prop is hit.
#pragma once

#include <cstdint>

class cDynamicProp;
class cZombieInfo;

class cZombiePropRegistry {
public:
    static constexpr int32_t MAX_ENTRIES = 120;
    struct tEntry {
        cDynamicProp* mProp = nullptr;
        cZombieInfo* mZombie = nullptr;
    };
    // A prop registered already moves to the new zombie; false for none or a full registry.
    bool Add(cZombieInfo* zombie, cDynamicProp* prop);
    // The zombie the prop is registered with; null when it is not.
    cZombieInfo* Find(const cDynamicProp* prop) const;
    // False when the prop was not registered.
    bool Remove(const cDynamicProp* prop);
    // A ridden pushable and its rider part: the entry goes only while it still names that zombie, so
    // a rider let go late cannot free the prop from the zombie that holds it now.
    bool RemovePair(const cZombieInfo* zombie, const cDynamicProp* prop);
    // Every entry of the zombie goes (a zombie destroyed or freed); returns how many went.
    int32_t ReleaseZombie(const cZombieInfo* zombie);
    int32_t GetCount() const { return mCount; }
    const tEntry* GetEntry(int32_t n) const { return n >= 0 && n < mCount ? &mEntries[n] : nullptr; }
    void Clear() { mCount = 0; }

private:
    int32_t IndexOf(const cDynamicProp* prop) const;
    tEntry mEntries[MAX_ENTRIES];
    int32_t mCount = 0;
};

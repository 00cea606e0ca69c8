// The scene's registry of props stuck on zombies: which zombie holds which prop, so that a zombie's
// props can be let go when it falls and a prop's zombie can be found when the prop is hit.
#pragma once

#include <cstdint>

#include "source/common/ai/zombieinfo.h"

class cDynamicProp;

class cZombiePropRegistry {
public:
    static constexpr int32_t MAX_ENTRIES = 120;
    // Both sides are held by handle: a prop gone from the world or a zombie whose record was reused
    // since leaves a link that names nothing, and such links give their places up.
    struct tEntry {
        tPropHandle mProp;
        tZombieHandle mZombie;
    };
    // A prop registered already moves to the new zombie; false for none or a full registry.
    bool Add(cZombieInfo* zombie, cDynamicProp* prop);
    // The zombie the prop is registered with; null when it is not.
    cZombieInfo* Find(const cDynamicProp* prop) const;
    // False when the prop was not registered.
    bool Remove(const cDynamicProp* prop);
    // The prop's link goes whichever zombie it names.
    bool Remove(const cDynamicProp* prop, const cZombieInfo* zombie);
    // The last link takes the place of link n; refused (after an assertion) outside the links in use.
    bool RemoveAt(int32_t n);
    // A ridden pushable and its rider part: the entry goes only while it still names that zombie, so
    // a rider let go late cannot free the prop from the zombie that holds it now.
    bool RemovePair(const cZombieInfo* zombie, const cDynamicProp* prop);
    // A zombie going away has each prop it holds removed everywhere (the PropAction removal); a link
    // goes once its removal has been sent, so each is released once. Nothing while the zombie's
    // freeze timer runs. Returns how many links went.
    int32_t ReleaseZombie(const cZombieInfo* zombie);
    // Links whose prop or zombie is gone give their places up; how many went.
    int32_t DropGone();
    int32_t GetCount() const { return mCount; }
    const tEntry* GetEntry(int32_t n) const { return n >= 0 && n < mCount ? &mEntries[n] : nullptr; }
    void Clear() { *this = cZombiePropRegistry(); }

private:
    int32_t IndexOf(const cDynamicProp* prop) const;
    tEntry mEntries[MAX_ENTRIES];
    int32_t mCount = 0;
};

// Filter objects that gameplay queries pass down to pick candidates: each answers one test of four
// arguments (a key, the candidate object and two words), and filters combine by OR and NOT.
#pragma once

#include <cstdint>

class cFilter {
public:
    virtual ~cFilter() = default;
    virtual bool Test(uint32_t key, const void* object, int32_t first, int32_t second) const = 0;
};

// True when the key is one of the list's keys. The list is the caller's and must outlive the filter.
class cKeyListFilter : public cFilter {
public:
    cKeyListFilter(const uint32_t* keys, int32_t count) : mKeys(keys), mCount(keys != nullptr ? count : 0) {}
    bool Test(uint32_t key, const void*, int32_t, int32_t) const override {
        for (int32_t i = 0; i < mCount; ++i)
            if (mKeys[i] == key) return true;
        return false;
    }

private:
    const uint32_t* mKeys;
    int32_t mCount;
};

// Either sub-filter; a missing sub-filter answers false.
class cOrFilter : public cFilter {
public:
    cOrFilter(const cFilter* first, const cFilter* second) : mFirst(first), mSecond(second) {}
    bool Test(uint32_t key, const void* object, int32_t first, int32_t second) const override {
        return (mFirst != nullptr && mFirst->Test(key, object, first, second)) ||
               (mSecond != nullptr && mSecond->Test(key, object, first, second));
    }

private:
    const cFilter* mFirst;
    const cFilter* mSecond;
};

// The opposite of the sub-filter; with none there is no result to deny, and the answer is true.
class cNotFilter : public cFilter {
public:
    explicit cNotFilter(const cFilter* filter) : mFilter(filter) {}
    bool Test(uint32_t key, const void* object, int32_t first, int32_t second) const override {
        return mFilter == nullptr || !mFilter->Test(key, object, first, second);
    }

private:
    const cFilter* mFilter;
};

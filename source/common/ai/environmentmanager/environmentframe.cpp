// The timed-prop list: props tested every frame, in the order they were listed.
#include "source/common/ai/environmentmanager/environmentframe.h"

#include "source/common/ai/environmentmanager/dynamicprop.h"

bool cTimedPropList::Add(cDynamicProp* prop, tTest test) {
    if (prop == nullptr || test == nullptr || mCount >= CAPACITY) return false;
    mEntries[mCount++] = {tPropHandle::Of(prop), test};
    return true;
}

void cTimedPropList::Remove(const cDynamicProp* prop) {
    for (int32_t i = 0; i < mCount; ++i)
        if (mEntries[i].mProp.Get() == prop) mEntries[i].mTest = nullptr;
    if (!mRunning) Compact();
}

void cTimedPropList::Compact() {
    int32_t kept = 0;
    for (int32_t i = 0; i < mCount; ++i)
        if (mEntries[i].mTest != nullptr) mEntries[kept++] = mEntries[i];
    mCount = kept;
}

void cTimedPropList::Run(float seconds) {
    // A test may list or unlist props: only the entries there when the run began are tested, an
    // unlisted one is skipped, and the list is compacted afterwards.
    mRunning = true;
    const int32_t count = mCount;
    for (int32_t i = 0; i < count; ++i) {
        if (mEntries[i].mTest == nullptr) continue;
        cDynamicProp* prop = mEntries[i].mProp.Get();
        if (prop == nullptr || !mEntries[i].mTest(*prop, seconds)) mEntries[i].mTest = nullptr;
    }
    mRunning = false;
    Compact();
}

// The audio context manager locator.
#include "source/common/audio/audiocontextlocator.h"

#include "library/systemlib/common/debug.h"

// The one locator is built on the first call, with all slots empty. It holds plain pointers and
// deletes none of them.
cAudioContextManagerLocator& cAudioContextManagerLocator::Instance() {
    static cAudioContextManagerLocator locator;
    return locator;
}

int32_t cAudioContextManagerLocator::Register(cAudioContextProvider* manager) {
    if (IsRegistered(manager)) return 0;
    // The first gap is reused, so order is not registration order: from A, B, C, removing B and
    // adding D gives A, D, C.
    for (cAudioContextProvider*& slot : mSlots) {
        if (!slot) {
            slot = manager;
            return 0;
        }
    }
    dbLog("Error: AudioContextManagerLocator out of slots.\n");
    return ERROR_OUT_OF_SLOTS;
}

int32_t cAudioContextManagerLocator::Unregister(cAudioContextProvider* manager) {
    for (cAudioContextProvider*& slot : mSlots) {
        if (slot && slot == manager) {
            // One match is enough, as Register stores no provider twice.
            slot = nullptr;
            return 0;
        }
    }
    return ERROR_NOT_FOUND;
}

bool cAudioContextManagerLocator::IsRegistered(const cAudioContextProvider* manager) const {
    // Free slots hold null, so a null argument would otherwise match one.
    if (!manager) return false;
    for (cAudioContextProvider* slot : mSlots) {
        if (slot == manager) return true;
    }
    return false;
}

int32_t cAudioContextManagerLocator::GetCount() const {
    int32_t count = 0;
    for (cAudioContextProvider* slot : mSlots) count += slot ? 1 : 0;
    return count;
}

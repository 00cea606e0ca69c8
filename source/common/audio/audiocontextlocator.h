// The engine's list of audio context providers: 16 slots the sound system asks in turn.
#pragma once

#include <cstdint>

class cAudioContextProvider;

class cAudioContextManagerLocator {
public:
    static constexpr int32_t MAX_SLOTS = 16;
    static constexpr int32_t ERROR_OUT_OF_SLOTS = -6;
    static constexpr int32_t ERROR_NOT_FOUND = -7;

    static cAudioContextManagerLocator& Instance();
    // 0 on success (a manager already registered is accepted silently), -6 when full.
    int32_t Register(cAudioContextProvider* manager);
    // 0 on success, -7 when the manager is not registered.
    int32_t Unregister(cAudioContextProvider* manager);
    bool IsRegistered(const cAudioContextProvider* manager) const;
    int32_t GetCount() const;

private:
    cAudioContextProvider* mSlots[MAX_SLOTS] = {};
};

// The engine's pool of surround emitters: the emitters a play or modify message makes from its
// "EnvironmentId" and "Position" fields, and the only emitter records a request keeps. A request holds
// them by handle (generation in the upper 16 bits, slot in the lower 16), so that a record given back
// and taken again by another request is never reached through the old handle.
#pragma once

#include <cstdint>

#include "library/audiolib/common/audioplayparams.h"
#include "library/audiolib/common/audiopool.h"

class cAudioMessage;

class cSurroundEmitter : public cAudioEmitter {
public:
    using tPool = cAudioPool<cSurroundEmitter, false>;
    static constexpr uint32_t NO_HANDLE = 0;

    // The store makes it at its start-up (the configuration's count) and it goes with the store.
    static tPool& GetPool();
    static bool CreatePool(int32_t count, int32_t heap);
    static void DestroyPool();

    // A fresh record and its handle; NO_HANDLE when the pool is empty or missing.
    static uint32_t Take();
    // The record of a live handle; none for a stale or foreign one.
    static cSurroundEmitter* FromHandle(uint32_t handle);
    // The handle of a record of the pool that is in use; NO_HANDLE for anything else.
    static uint32_t HandleOf(const cAudioEmitter* emitter);
    // Back to the pool; a stale handle changes nothing.
    static void Give(uint32_t handle);

    // The index-th "EnvironmentId" (the cached zone) and the index-th emitter fields of the message:
    // "Position", "Velocity", "Front", "Top" and "OutputScaler"; the record is marked changed.
    void ReadFromMessage(const cAudioMessage& message, int32_t index);

    uint16_t mGeneration = 0;
    // Taken by a request for itself, which gives it back when it is reset.
    bool mPooled = false;
};

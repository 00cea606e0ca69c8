// The prop's own audio object of the game audio layer: made from the item's audio flag word, started,
// updated every frame at the prop, hidden and shown with it and destroyed with it.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cPropAudioEmitter {
public:
    // Below this many free bytes in the audio heap no emitter is made.
    static constexpr uint32_t MIN_FREE_HEAP_BYTES = 1024;

    // Null when the audio heap is too full or the object cannot be had; the prop then has none.
    static cPropAudioEmitter* Create(uint32_t audioFlags);
    static void Destroy(cPropAudioEmitter* emitter);
    // Tests script the audio heap's free bytes (a negative figure: the heap is never short).
    static void SetFreeHeapBytes(int64_t bytes) { sFreeHeapBytes = bytes; }
    static int32_t GetLiveCount() { return sLiveCount; }

    void Start() { mStarted = true; }
    void Update(const COORD3& position) {
        mPosition = position;
        ++mUpdates;
    }
    void SetHidden(bool hidden) { mHidden = hidden; }
    // A vehicle's driver got in or out: the engine sounds follow.
    void SetDriverPresent(bool present) { mDriverPresent = present; }
    // Whether one of its sounds plays (the sound engine says; until it plays, whoever set it).
    bool IsPlaying() const { return mPlaying; }
    void SetPlaying(bool playing) { mPlaying = playing; }
    uint32_t GetFlags() const { return mFlags; }
    bool IsStarted() const { return mStarted; }
    bool IsHidden() const { return mHidden; }
    const COORD3& GetPosition() const { return mPosition; }

private:
    explicit cPropAudioEmitter(uint32_t flags) : mFlags(flags) {}
    uint32_t mFlags;
    bool mStarted = false;
    bool mHidden = false;
    bool mPlaying = false;
    bool mDriverPresent = false;
    int32_t mUpdates = 0;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    static inline int64_t sFreeHeapBytes = -1;
    static inline int32_t sLiveCount = 0;
};

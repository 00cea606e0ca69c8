// What a game object keeps of the effect it plays: a particle effect of a manager with two positions, and a
// sound track, stopped together.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cParticleEffectManager;

class cEffectHolder {
public:
    // The argument the holder stops its track with.
    static constexpr int32_t STOP_TRACK_ARGUMENT = -2;

    virtual ~cEffectHolder() = default;
    // What a holder of a kind clears besides the effect and the track; StopEffects calls it last.
    virtual void Reset() {}

    // Stops the particle effect (when a manager and an effect are held) and the sound track (when one is
    // held) and forgets them; both positions go back to the origin.
    void StopEffects();

    cParticleEffectManager* mEffectManager = nullptr;
    int32_t mEffect = -1;
    COORD3 mPositions[2];
    int32_t mSoundTrack = -1;
};

// Stopping what an effect holder plays.
#include "source/common/ai/effectspawner/effectholder.h"

#include "library/renderlib/common/particleeffectmanager.h"
#include "source/common/audio/audiomanager.h"

// Stops the held particle effect and sound track, each only if held, and resets every handle to -1
// or null, so a second call stops nothing twice.
void cEffectHolder::StopEffects() {
    if (mEffectManager != nullptr && mEffect != -1) mEffectManager->StopEffect(mEffect);
    mEffectManager = nullptr;
    mEffect = -1;
    mPositions[0] = COORD3(0.0f, 0.0f, 0.0f);
    mPositions[1] = COORD3(0.0f, 0.0f, 0.0f);
    if (mSoundTrack != -1) {
        cAudioManager::Instance().StopTrack(mSoundTrack, STOP_TRACK_ARGUMENT);
        mSoundTrack = -1;
    }
    Reset();
}

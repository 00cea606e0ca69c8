// The particle-effect widget of a layout. No effect system stands behind it on this platform: it reads
// its keys and reports, once, that it was used.
#pragma once

#include <cstdint>

#include "library/frontendlib/common/fewidget.h"

class cFEParticleFX : public cFEWidget {
public:
    cFEParticleFX() : cFEWidget(FE_TYPE_PARTICLE_FX) {}
    ~cFEParticleFX() override;

    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override;
    void Init(cFEScreen* screen, int32_t* drawCounter) override;
    void Draw(const MATRIX44& world, const float colour[4]) override;
    void SetState(uint32_t states) override;
    void ClearState(uint32_t states) override;

    uint32_t GetPlayStates() const { return mPlayStates; }
    bool GetLoop() const { return mLoop; }
    float GetDelay() const { return mDelay; }

private:
    // The first use of the widget raises the assertion; it stays silent after, so that a layout holding
    // one does not assert every frame.
    void Report();
    bool IsPlaying() const { return (mStates & mPlayStates) != 0; }

    uint32_t mPlayStates = 0;
    uint32_t mStates = 0;
    bool mLoop = false;
    float mDelay = 0.0f;
    uint32_t mEffect = 0;
    bool mReported = false;
};

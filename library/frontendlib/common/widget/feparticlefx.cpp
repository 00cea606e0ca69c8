// The particle-effect placeholder.
#include "library/frontendlib/common/widget/feparticlefx.h"

#include "library/systemlib/common/debug.h"

namespace {

// Stands in for a particle effect: it stores the layout's keys and tracks the widget's states, but
// draws nothing. Init, Draw, destruction and a state change that starts or stops play all lead to
// Report, which asserts once per widget.
constexpr uint32_t STATE_KEYS[] = {HashName("StateNormal"),  HashName("StateFocus"),    HashName("StateSelect"),
                                   HashName("StateDisable"), HashName("StateIncrease"), HashName("StateDecrease"),
                                   HashName("StateFull"),    HashName("StateTrigger"),  HashName("StateEnter"),
                                   HashName("StateExit")};
constexpr uint32_t KEY_LOOP = HashName("Loop");
constexpr uint32_t KEY_DELAY = HashName("Delay");
constexpr uint32_t KEY_EFFECT = HashName("Effect");

}  // namespace

cFEParticleFX::~cFEParticleFX() { Report(); }

void cFEParticleFX::Report() {
    if (mReported) return;
    // Set before the assertion, so each later call returns at the test above.
    mReported = true;
    dbAssertFailed("false", "library/frontendlib/common/widget/feparticlefx", __LINE__);
}

void cFEParticleFX::SetValueForKey(const cTextKey& key, const cTextSpan& value) {
    const uint32_t hash = key.mHash;
    // A key's place in STATE_KEYS is its bit in mPlayStates: "StateTrigger" is entry 7, so a true
    // value sets 0x80. IsPlaying tests these bits against mStates, so reordering the table changes
    // which states play.
    for (size_t bit = 0; bit < sizeof(STATE_KEYS) / sizeof(STATE_KEYS[0]); ++bit) {
        if (hash != STATE_KEYS[bit]) continue;
        if (LayoutBool(value))
            mPlayStates |= 1u << bit;
        else
            mPlayStates &= ~(1u << bit);
        return;
    }
    if (hash == KEY_LOOP)
        mLoop = LayoutBool(value);
    else if (hash == KEY_DELAY)
        mDelay = value.ToFloat();
    else if (hash == KEY_EFFECT)
        mEffect = value.ToHash();
    else
        cFEWidget::SetValueForKey(key, value);
}

void cFEParticleFX::Init(cFEScreen* screen, int32_t* drawCounter) {
    cFEWidget::Init(screen, drawCounter);
    Report();
}

void cFEParticleFX::Draw(const MATRIX44&, const float*) { Report(); }

void cFEParticleFX::SetState(uint32_t states) {
    const bool was = IsPlaying();
    // A display state replaces the one held before, while other states add up.
    if ((states & FE_DISPLAY_STATES) != 0)
        mStates = (mStates & ~static_cast<uint32_t>(FE_DISPLAY_STATES)) | states;
    else
        mStates |= states;
    if (was != IsPlaying()) Report();
    cFEWidget::SetState(states);
}

void cFEParticleFX::ClearState(uint32_t states) {
    const bool was = IsPlaying();
    // Display bits are masked out of the request, so they stay until SetState replaces them.
    mStates &= ~(states & ~static_cast<uint32_t>(FE_DISPLAY_STATES));
    if (was != IsPlaying()) Report();
    cFEWidget::ClearState(states);
}

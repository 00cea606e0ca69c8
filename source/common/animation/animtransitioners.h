// The transitioner classes, which decide when a state may change towards their destination and where
// the destination starts, and the transition hint, which forces a route in the transition table.
#pragma once

#include <cstdint>

#include "source/common/animation/animstatenames.h"
#include "source/common/animation/stategraphobjects.h"

// Accepts at the end of the source's animation, counting a wrap as a whole animation played.
class cGenericTransitioner : public cAnimStateTransitioner {
public:
    void RegisterProperties() override;
    bool CanTransition(cAnimStateWorkspace* source, cAnimStateWorkspace* other) override;
    void SetDestinationTime(cAnimStateWorkspace* source, cAnimStateWorkspace* destination) override;

    bool mUseDestEvent = false;
    uint32_t mDestEvent = 0;
};

// Accepts while its event plays on any of the actor's controllers, and starts the destination on the
// matching foot.
class cGenericFootTransitioner : public cAnimStateTransitioner {
public:
    static constexpr uint32_t LEFT_FOOT_EVENT = 0xd4f67a1b;
    static constexpr uint32_t LEFT_FOOT_START = 0xb3809467;
    static constexpr uint32_t RIGHT_FOOT_START = 0x5b002f5c;

    void RegisterProperties() override;
    bool CanTransition(cAnimStateWorkspace* source, cAnimStateWorkspace* other) override;
    void SetDestinationTime(cAnimStateWorkspace* source, cAnimStateWorkspace* destination) override;

    uint32_t mEvent = 0;
};

// Accepts at once. A file that does not write "UseDestEvent" leaves it false.
class cImmediateTransitioner : public cAnimStateTransitioner {
public:
    void RegisterProperties() override;
    bool CanTransition(cAnimStateWorkspace*, cAnimStateWorkspace*) override { return true; }
    void SetDestinationTime(cAnimStateWorkspace* source, cAnimStateWorkspace* destination) override;

    bool mSyncWithDest = false;
    bool mUseDestEvent = false;
    uint32_t mDestEvent = 0;
};

// Accepts once per setting of the actor's one-shot transition flag, which the test consumes.
class cBoolTransitioner : public cImmediateTransitioner {
public:
    bool CanTransition(cAnimStateWorkspace* source, cAnimStateWorkspace* other) override;
    void SetDestinationTime(cAnimStateWorkspace* source, cAnimStateWorkspace* destination) override;
};

// Accepts while its event plays, or at the end of the animation when the event is still ahead; the
// destination starts in step with the source's progress through its event.
class cEventBasedTransitioner : public cAnimStateTransitioner {
public:
    // The combo branch-out event, which alone may accept after it has passed.
    static constexpr uint32_t COMBO_BRANCH_EVENT = 0x033eab56;

    void RegisterProperties() override;
    bool Finish() override;
    bool CanTransition(cAnimStateWorkspace* source, cAnimStateWorkspace* other) override;
    void SetDestinationTime(cAnimStateWorkspace* source, cAnimStateWorkspace* destination) override;

    uint32_t mEvent = 0;
    uint32_t mDestinationEvent = 0;
    bool mSyncWithDest = true;
    bool mInvertTime = false;  // false when the file does not write it
    bool mHasDestinationEvent = false;
};

// Registers nothing, so its destination stays state 0; accepts at once.
class cTallowinTransitioner : public cAnimStateTransitioner {
public:
    void RegisterProperties() override {}
    bool CanTransition(cAnimStateWorkspace*, cAnimStateWorkspace*) override { return true; }
};

class cRemoteControlAnimTransitioner : public cAnimStateTransitioner {
public:
    bool CanTransition(cAnimStateWorkspace*, cAnimStateWorkspace*) override { return true; }
};

// Routes its state towards `Dest` through `Next`. Both must be written and name states: a hint without
// either stays at -1, and one naming no state fails Finish as well; the table routes by neither.
class cTransitionHint : public cStateGraphObject {
public:
    int32_t GetCategory() const override { return CATEGORY_TRANSITIONHINT; }
    void RegisterProperties() override;
    bool Finish() override { return IsAnimStateId(mDest) && IsAnimStateId(mNext); }

    int32_t mDest = -1;
    int32_t mNext = -1;
};

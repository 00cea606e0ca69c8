// Standing: the idle state chosen from what the actor holds, carries and feels.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/assets/gameactors/actorgoals.h"

class cIdleGoal : public cGoal {
public:
    // The parameter block a request copies in whole; the goal keeps no reset values of its own.
    struct tParams {
        COORD3 mPosition{0.0f, 0.0f, 0.0f};
        bool mSetPosition = false;
        float mHeading = 0.0f;
        bool mSetHeading = false;
        bool mForce = false;
        bool mKneel = false;
        bool mHoldRelease = false;
        bool mBump = false;
        bool mWeaponLost = false;
        int32_t mMode = 0;
        int32_t mState = 891;  // the NPC idle's state; 891 gives none
        bool mSetLastPosition = false;
        bool mCry = false;
        bool mCall = false;
        bool mFace = false;
        bool mSweep = false;
        bool mInteract = false;
        bool mReceive = false;
        bool mSafehouse = false;
        bool mThank = false;
        float mTurnRate = 8.7266464f;  // radians per second: 500 degrees
    };

    using cGoal::cGoal;
    // Clears the idle time and gives the proxy the standing collision filter.
    void Enter() override;
    bool Update() override;
    // Holding a zombie while standing: the hold idle, or the casual idle on release.
    virtual void UpdateHold();

    tParams mParams;

protected:
    // The heading, position and last position from the parameters, as their bytes ask.
    void ApplyPlacement();
};

// The NPC's own kind: the same parameters, reset and entry, its own update.
class cNPCIdleGoal : public cIdleGoal {
public:
    using cIdleGoal::cIdleGoal;
    bool Update() override;

    // Whether the survivor's pre-join call is due now.
    bool IsPreJoinCallDue() const;

private:
    // The safehouse, face, call and default rules of a survivor NPC.
    void UpdateSurvivor();
    void TurnBySmoothing(float remaining);
};

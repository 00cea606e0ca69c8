// The debug menu's display switches: plain flags the debug displays of the actors read each frame.
// They start off; the menu's entries toggle them.
#pragma once

// One switch per block of the status info's debug display, in drawing order.
struct tStatusInfoDebugSwitches {
    bool mBike = false;
    bool mDamageLog = false;
    bool mAttachments = false;
    bool mCombo = false;
    bool mEdge = false;
    bool mHealth = false;
    bool mGrapple = false;
    bool mVehicle = false;
    bool mWeapon = false;
    bool mCarriedActor = false;
    bool mSurvivorInteraction = false;
};

extern tStatusInfoDebugSwitches gStatusInfoDebug;
// The god-mode line of the actor display.
extern bool gDebugGodMode;

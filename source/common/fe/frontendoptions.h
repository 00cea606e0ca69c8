// The options the options screen edits that the game reads while it plays: the camera stick's and the
// mouse's sensitivity, the four camera axis flags and the follow-camera switch. The options screen is
// not built yet, so the record keeps its defaults until it is.
#pragma once

struct tFrontEndOptions {
    // The "Joystick" slider, 0 to 1.
    float mCameraSensitivity = 0.5f;
    float mMouseSensitivity = 110.0f;
    float mMouseSensitivityMax = 200.0f;
    float mMouseSensitivityMin = 20.0f;
    // An axis is inverted while its flag is clear.
    bool mPlayerCamY = true;
    bool mPlayerCamX = true;
    bool mAimCamY = true;
    bool mAimCamX = true;
    bool mChaseCam = true;
};

inline tFrontEndOptions gFrontEndOptions;

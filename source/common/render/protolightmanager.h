// The proto light manager: the scene's point lights and light probes. What exists of it so far is the
// ambient colour the scene's spherical-harmonics lighting gives along the camera's view.
#pragma once

#include "library/systemlib/common/math.h"

class cProtoLightManager {
public:
    // The colour (r, g, b, 1) the three SH matrices give along the camera's negated forward direction:
    // with n = (x, y, z, 1) for that direction normalised, each channel is n M n. A zero forward
    // direction looks along (0, 0, 1).
    static COORD4 GetViewAngleAmbient(const MATRIX44& red, const MATRIX44& green, const MATRIX44& blue,
                                      const COORD3& cameraForward);
};

// The game's answer to what the decals ask of the gameplay: whether particles may splat on the lens.
#pragma once

#include "source/common/render/decalmanager.h"

class cScene;

class cGameDecalServices : public cDecalServices {
public:
    explicit cGameDecalServices(cScene* scene) : mScene(scene) {}
    // The minigame manager's mode 1 lets splats reach the camera; no camera mode or held item of the
    // game allows them otherwise.
    bool CanLensSplat() override;

private:
    cScene* mScene = nullptr;
};

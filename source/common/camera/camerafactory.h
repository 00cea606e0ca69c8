// The camera family: the camera behaviours' tuning, read once from "data/datafile/camera.txt" during
// start-up and kept until exit.
#pragma once

#include "source/common/assets/assetclasses.h"
#include "source/common/assets/assetfactory.h"

class cCameraFactory : public cProtoAssetFactory {
public:
    cCameraFactory() : cProtoAssetFactory(CAMERA_CLASSES, CAMERA_CLASS_COUNT) {}
    ~cCameraFactory() override { DeleteAll(); }

    // Reads the camera file from the data files.
    bool LoadCameras() { return LoadFile("data/datafile/camera.txt", 0, true, true); }
};

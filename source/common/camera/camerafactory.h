// The camera family: the camera behaviours' tuning, read once from "data/datafile/camera.txt" during
// start-up and kept until exit.
#pragma once

#include <new>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "source/common/assets/assetclasses.h"
#include "source/common/assets/assetfactory.h"

class cCameraFactory : public cProtoAssetFactory {
public:
    cCameraFactory() : cProtoAssetFactory(CAMERA_CLASSES, CAMERA_CLASS_COUNT) {}
    ~cCameraFactory() override {
        DeleteAll();
        if (mInstance == this) mInstance = nullptr;
    }

    // The one program-wide camera family; making it twice asserts and gives the one there is.
    static cCameraFactory* Create() {
        dbAssert(mInstance == nullptr && "the camera factory exists already");
        if (mInstance == nullptr) mInstance = new (MAP_MISC, 0, MEM_PERM) cCameraFactory;
        return mInstance;
    }
    static cCameraFactory* Instance() { return mInstance; }
    static void Destroy() { delete mInstance; }

    // Reads the camera file from the data files.
    bool LoadCameras() { return LoadFile("data/datafile/camera.txt", 0, true, true); }

private:
    static inline cCameraFactory* mInstance = nullptr;
};

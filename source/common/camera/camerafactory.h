// The camera family: the named cameras, read once from "data/datafile/camera.txt" on the way into the
// game and kept until exit, and the two built-in cameras made with them.
#pragma once

#include <new>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "source/common/assets/assetclasses.h"
#include "source/common/assets/assetfactory.h"

class cBaseCam;
class cManualCam;
class cUserReplayCam;

class cCameraFactory : public cProtoAssetFactory {
public:
    static constexpr const char* CAMERA_FILE = "data/datafile/camera.txt";

    cCameraFactory() : cProtoAssetFactory(CAMERA_CLASSES, CAMERA_CLASS_COUNT) {}
    ~cCameraFactory() override;

    // The one program-wide camera family; making it twice asserts and gives the one there is.
    static cCameraFactory* Create() {
        dbAssert(mInstance == nullptr && "the camera factory exists already");
        if (mInstance == nullptr) mInstance = new (MAP_MISC, 0, MEM_PERM) cCameraFactory;
        return mInstance;
    }
    static cCameraFactory* Instance() { return mInstance; }
    static void Destroy() { delete mInstance; }

    // Reads the camera file from the data files and makes the built-in cameras, once a run: a second
    // load finds the cameras there and does nothing. False when the file could not be read.
    bool LoadCameras();
    // Parses a camera text into the family (the file's reader, and the tests'); the built-in cameras are
    // made with the first.
    bool LoadText(const char* text, const char* path);
    // The camera of that name; null for none or an unknown name.
    cBaseCam* FindCamera(const char* name);
    // A camera made from the game object factory outside the file joins the family under that name.
    void AddCamera(cBaseCam* camera, const char* name);
    cManualCam* GetManualCamera() const { return mManualCamera; }
    cUserReplayCam* GetUserReplayCamera() const { return mUserReplayCamera; }

private:
    void CreateBuiltInCameras();

    bool mLoaded = false;
    cManualCam* mManualCamera = nullptr;
    cUserReplayCam* mUserReplayCamera = nullptr;
    static inline cCameraFactory* mInstance = nullptr;
};

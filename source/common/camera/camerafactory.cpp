// The camera family's loading and lookups.
#include "source/common/camera/camerafactory.h"

#include <cstring>

#include "library/systemlib/common/hash.h"
#include "source/common/camera/camerabehaviormanual.h"

// The built-in cameras are never handed to AddTopLevel, so they are destroyed through their own
// pointers after the family. The instance pointer is cleared only by the object it names, so
// destroying another factory leaves the program-wide one reachable.
cCameraFactory::~cCameraFactory() {
    DeleteAll();
    DestroyTree(mManualCamera);
    DestroyTree(mUserReplayCamera);
    mManualCamera = nullptr;
    mUserReplayCamera = nullptr;
    if (mInstance == this) mInstance = nullptr;
}

bool cCameraFactory::LoadCameras() {
    if (mLoaded) return true;
    const bool loaded = LoadFile(CAMERA_FILE, 0, true, true);
    if (!loaded) dbLog("[CAMERA] The camera file %s could not be read\n", CAMERA_FILE);
    // Set after a failed read too, so the file is tried once a run and the built-in cameras exist
    // even without it.
    mLoaded = true;
    CreateBuiltInCameras();
    dbLog("[CAMERA] Cameras loaded: %d classes, manual and replay cameras made\n", GetClassCount());
    return loaded;
}

bool cCameraFactory::LoadText(const char* text, const char* path) {
    if (text == nullptr) return false;
    const char* cursor = text;
    const bool parsed = ParseFile(text, &cursor, nullptr, 0, path);
    mLoaded = true;
    CreateBuiltInCameras();
    return parsed;
}

void cCameraFactory::CreateBuiltInCameras() {
    // The null tests let LoadText run repeatedly: later texts add to the family while pointers
    // already handed out to the built-in cameras stay valid.
    if (mManualCamera == nullptr) mManualCamera = static_cast<cManualCam*>(CreateAssetObject<cManualCam>());
    if (mUserReplayCamera == nullptr)
        mUserReplayCamera = static_cast<cUserReplayCam*>(CreateAssetObject<cUserReplayCam>());
}

void cCameraFactory::AddCamera(cBaseCam* camera, const char* name) {
    if (camera == nullptr || name == nullptr) return;
    // FindCamera looks cameras up by name, so hash and name are set before the camera joins the
    // family.
    camera->SetNameHash(HashName(name));
    camera->SetName(name, static_cast<int32_t>(std::strlen(name)));
    AddTopLevel(camera);
}

cBaseCam* cCameraFactory::FindCamera(const char* name) {
    if (name == nullptr || name[0] == '\0') return nullptr;
    // Only the camera classes are made in this family, so every object found is a camera.
    return static_cast<cBaseCam*>(FindByName(name, nullptr));
}

// Fuzz target of the camera file: arbitrary text through the definition parser into the camera family's
// class table (registration, the value checks and each class's finish step), then every camera found
// evaluated once into a camera record, which must stay finite: a logic camera through a camera logic
// evaluator, the others by their own evaluation.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/assets/assetproperty.h"
#include "source/common/camera/camerabehavior.h"
#include "source/common/camera/camerafactory.h"
#include "source/common/camera/cameralogicevaluator.h"
#include "source/common/camera/camerarecord.h"

namespace {

bool IsFinite(const COORD3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::QuietStart();
    cGameObjectFactory::CreateInstance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::vector<char> text(data, data + size);
    text.push_back('\0');  // every text handed to the parser ends in a NUL
    cCameraFactory* cameras = cCameraFactory::Create();
    cameras->LoadText(text.data(), "camera.txt");
    for (cAssetFactoryObject* object = cameras->GetRoot(); object != nullptr;
         object = cProtoAssetFactory::NextInWalk(object, nullptr)) {
        // Only camera classes are made in this family.
        cBaseCam* camera = static_cast<cBaseCam*>(object);
        fuzzsupport::Check(std::isfinite(camera->mBoomRotationDamp) && std::isfinite(camera->mDOFBlurDeviation));
        cCameraRecord record;
        if (camera->IsLogicCam()) {
            cCameraLogicEvaluator logic;
            logic.SetActiveBehavior(camera->GetLogicBehavior(), tCameraBlend{});
            logic.Evaluate(nullptr, 1.0f / 30.0f);
            logic.CopyTo(record);
            logic.SetActiveBehavior(nullptr, tCameraBlend{});
        } else {
            camera->Evaluate(nullptr, nullptr, record, true);
        }
        fuzzsupport::Check(IsFinite(record.mPosition) && IsFinite(record.mLook) && IsFinite(record.mUp));
        fuzzsupport::Check(std::isfinite(record.mFieldOfView));
    }
    cameras->FindCamera(text.data());
    cCameraFactory::Destroy();
    ClearAssetProperties();
    return 0;
}

// Fuzz target of the .qzt texture reader: any bytes as an image through the checks, then through
// creation and every level upload on the null device. A refused image must give the missing texture
// and leave no record behind; an accepted one must have each of its uploaded levels inside the image,
// and its release must give back its record and its device object.
#include <cstddef>
#include <cstdint>

#include "fuzz/renderfuzz.h"
#include "library/renderlib/common/qztimage.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/texturemanager.h"
#include "platform/graphics/graphics.h"

namespace {

using fuzzsupport::Check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cSubmitRender& render = fuzzsupport::NullRenderObject();
    cTextureManager& manager = *render.GetTextureManager();
    auto* device = static_cast<graphics::cNullDevice*>(render.GetDevice());
    const int32_t before = manager.GetCount();
    const int32_t objects = device->GetLiveObjectCount();

    tQztImage image;
    const char* reason = nullptr;
    const bool accepted = ReadQztImage(data, size, &image, &reason);
    if (accepted) {
        const int32_t faces = image.mCube ? QZT_CUBE_FACES : 1;
        for (int32_t level = 0; level < image.mMipCount; ++level) {
            const tQztLevelCopy copy =
                GetQztLevelCopy(image.mFormat, image.mWidth, image.mHeight, image.mBitsPerTexel, level);
            for (int32_t face = 0; face < faces; ++face) {
                const tQztSurface surface = image.GetSurface(level * faces + face);
                Check(surface.mData != nullptr && surface.mData >= data);
                Check(static_cast<uint64_t>(surface.mData - data) + copy.GetBytes() <= size);
            }
        }
    } else {
        Check(reason != nullptr);
    }

    int32_t handle = render.CreateTextureFromFile(data, size, "fuzz", MAP_RENDER, 0, 0);
    if (!accepted) Check(handle == render.GetMissingTexture());
    if (handle != render.GetMissingTexture()) {
        Check(manager.GetCount() == before + 1);
        render.ReleaseTexture(&handle, 0);
    }
    Check(manager.GetCount() == before);
    Check(device->GetLiveObjectCount() == objects);
    device->TakeCalls();  // the log would grow with every run
    return 0;
}

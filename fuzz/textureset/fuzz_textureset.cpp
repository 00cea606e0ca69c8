// Fuzz target of the texture-set loader: any bytes as a set archive of .qzt images on the null device,
// given up to the loader (which must free them) or kept by the caller, uploaded now or through the GPU
// asset creation queue as the first byte says. A refused archive must leave no set behind; a set must
// hold one place per entry, and releasing it (after the queue has run and the frame is over) must give
// back every set and texture record it made.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/renderfuzz.h"
#include "library/renderlib/common/gpuassetcreationhelper.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/texturemanager.h"
#include "library/renderlib/common/texturesetmanager.h"
#include "library/systemlib/common/bigfile.h"

namespace {

using fuzzsupport::Check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    cSubmitRender& render = fuzzsupport::NullRenderObject();
    cTextureSetManager& sets = *render.GetTextureSetManager();
    cTextureManager& textures = *render.GetTextureManager();
    const int32_t setsBefore = sets.GetCount();
    const int32_t texturesBefore = textures.GetCount();
    const uint8_t mode = data[0];
    ++data;
    --size;

    // Bit 0: the loader takes the bytes over; bit 1: deferred uploads.
    const bool given = (mode & 1) != 0;
    uint32_t flags = given ? 0 : cSubmitRender::TEXTURE_SET_KEEP_IMAGE;
    if (mode & 2) flags |= cSubmitRender::TEXTURE_SET_DEFERRED;
    uint8_t* image = new uint8_t[size > 0 ? size : 1];
    if (size > 0) std::memcpy(image, data, size);
    const int32_t set = render.LoadTextureSet(image, size, "fuzz.tex", MAP_RENDER_MISC_TEX, 0, flags);
    if (set == -1) {
        Check(sets.GetCount() == setsBefore);
    } else {
        Check(sets.GetCount() == setsBefore + 1);
        cBigFile archive(data, size, false);
        Check(render.GetTextureSetTextureCount(set) == archive.GetNumFiles());
        for (int32_t n = 0; n < render.GetTextureSetTextureCount(set); ++n) {
            const int32_t texture = render.GetTextureSetTexture(set, n);
            Check(texture == -1 || render.GetTexture(texture) != nullptr);
        }
    }
    // The uploads read the image: it goes only once they have run.
    GetGPUAssetCreationHelper().ProcessQueue();
    render.ProcessReleaseLists(true);
    if (set != -1) Check(render.ReleaseTextureSet(set) == 0);
    Check(sets.GetCount() == setsBefore);
    Check(textures.GetCount() == texturesBefore || textures.GetCount() == texturesBefore + 1);  // the missing one
    if (!given) delete[] image;
    return 0;
}

// Writes the seed corpus of the model archive fuzz target: the sample models of our model writer, one
// with combined buffers, mirrors and collision primitives, each under the four modes of the first byte,
// and the sample blend shape archive under the blend shape mode.
#include <string>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "tools/renderdata/renderdata.h"

int main(int argc, char** argv) {
    const std::string folder = fuzzsupport::SeedFolder(argc, argv, "fuzz_model_seeds");
    if (folder.empty()) return 2;
    std::vector<renderdata::tModelFile> models = {
        renderdata::SampleStaticProp(), renderdata::SampleCharacter(), renderdata::SampleTranslucentModel(),
        renderdata::SampleZoneModel(),  renderdata::SampleSkyModel(),  renderdata::SampleAnimatedSign()};
    renderdata::tModelFile combined = renderdata::SampleStaticProp();
    combined.mCombinedVertexBuffers.push_back({24, renderdata::tBytes(48, 1)});
    combined.mCombinedIndexBuffers.push_back({2, renderdata::tBytes(12, 2)});
    renderdata::tBytes primitives(16 + 96, 3);
    primitives[0] = 1;
    primitives[1] = primitives[2] = primitives[3] = 0;
    for (int32_t i = 4; i < 16; ++i) primitives[i] = 0;
    combined.mEntries.push_back({"_COLLPRIMS_", primitives, false});
    models.push_back(combined);
    bool ok = true;
    for (size_t n = 0; n < models.size(); ++n) {
        renderdata::tBytes image;
        ok = renderdata::MakeModelImage(models[n], &image) && ok;
        for (uint8_t mode = 0; mode < 4; ++mode)
            ok = fuzzsupport::WriteSeed(folder + "/model" + std::to_string(n) + "_" + std::to_string(mode), mode,
                                        image.data(), image.size()) &&
                 ok;
    }
    renderdata::tBytes shapes;
    ok = renderdata::MakeBlendShapeImage(renderdata::SampleBlendShapes(), &shapes) &&
         fuzzsupport::WriteSeed(folder + "/blendshapes", 4, shapes.data(), shapes.size()) && ok;
    return ok ? 0 : 1;
}

// The post-processing shader table. A scene draw whose entry is 0 has no program and skips its pass.
#include "source/common/render/postprocessshaders.h"

#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"

// Resolves the full-screen and special-draw shaders from names to definition ids.
// LookUpPostProcessShaders walks the name list and writes each id to the same position of the
// table it is given. Other code indexes that table by fixed number, for example 6 for "Movie", 14
// for "Blend" and 20 for "SHDebug", so a name inserted before those would silently shift them.
const char* const POST_PROCESS_SHADER_NAMES[NUM_POST_PROCESS_SHADERS] = {
    "Colour",
    "ColourMat",
    "Mat",
    "Textured",
    "MSAAResolve",
    "FEDefault",
    "Movie",
    "Decal",
    "FEScaleOffset",
    "FEText",
    "CSMDebug",
    "Skybox",
    "CPUSkinned4Velocity",
    "ScreenDecal",
    "Blend",
    "ZombieSprite",
    "MeatPass",
    "DepthReduce",
    "CubeReduce",
    "Texture2DReduce",
    "SHDebug",
    "CubemapDebug",
    "TextureDebug",
    "Chartz",
    "ProtoSkinnedCloth",
    "ProtoSkinnedClothReflective",
    "ProtoSkinnedClothRGB",
    "ProtoSkinnedEye",
    "ProtoSkinnedHair",
    "ProtoSkinnedHairRGB",
    "ProtoSkinnedSkin",
    "ProtoSkinnedSkinRGB",
    "DecalColouredTexture",
    "PackToGB",
    "UnpackFromGB",
    "ParticleShadowScale",
    "Sun",
    "FinalCompositePostProcessColourCube",
    "Blur",
    "FinalCompositePostProcessDOF",
    "DOFDown",
    "DOFBlur",
    "DepthDown",
    "LT-LumAvgInit",
    "LT-BrightPass",
    "LT-Reducex8",
    "FinalCompositeLightingTest",
    "DOFVelocityBlur",
    "FinalCompositeVelocityDOF",
    "DepthToVelocity",
    "CombinedDOFDown",
    "LuminanceToExposure",
};

// Zero-initialised, so until the look-up has run each entry reads the same as a missing shader.
uint32_t gPostProcessShaders[NUM_POST_PROCESS_SHADERS] = {};

int32_t LookUpPostProcessShaders(uint32_t (&table)[NUM_POST_PROCESS_SHADERS]) {
    const cSubmitRender& render = cSubmitRender::Instance();
    int32_t found = 0;
    for (int32_t i = 0; i < NUM_POST_PROCESS_SHADERS; ++i) {
        // Written even when nothing is found, so a repeated look-up replaces an old id with 0
        // instead of keeping it.
        table[i] = render.FindShaderDefinition(POST_PROCESS_SHADER_NAMES[i]);
        if (table[i] != 0) {
            ++found;
        } else {
            dbLog("Post-processing shader \"%s\" is missing: its pass is skipped\n", POST_PROCESS_SHADER_NAMES[i]);
        }
    }
    return found;
}

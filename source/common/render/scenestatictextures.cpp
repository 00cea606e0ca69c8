// The six static texture references, constructed with the program's statics.
#include "source/common/render/scenestatictextures.h"

namespace {
tTextureReference gSceneStaticTextures[NUM_SCENE_STATIC_TEXTURES];
}  // namespace

tTextureReference* GetSceneStaticTexture(int32_t n) {
    return n >= 0 && n < NUM_SCENE_STATIC_TEXTURES ? &gSceneStaticTextures[n] : nullptr;
}

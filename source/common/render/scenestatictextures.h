// The texture references scene rendering keeps for the whole run: six references made at start-up,
// empty and unresolved until scene rendering names and loads the textures they stand for.
#pragma once

#include <cstdint>

#include "library/renderlib/common/texturemanager.h"

constexpr int32_t NUM_SCENE_STATIC_TEXTURES = 6;

// Reference n (0 .. 5), or null outside them.
tTextureReference* GetSceneStaticTexture(int32_t n);

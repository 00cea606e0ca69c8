// The game scene's lighting of its particles, its shader-constant state and the scene-render context it
// takes from the render object (the lighting by hour of day is the lighting manager's).
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/render/lightingmanager.h"
#include "source/common/render/lightingsettings.h"

class cRenderView;
class cScene;
struct tParticleEffectInstance;

// The particles' lighting: the callback the particle effects are lit by (an ambient colour from the
// light volume around the effect, the key light's colour by how much it shines from above), and the two
// 1 x 1 particle shadow textures the main view's particle shadow pass writes in turn through render
// target 56.
class cParticleLighting {
public:
    static constexpr int32_t SHADOW_RENDER_TARGET = 56;
    static constexpr int32_t NUM_SHADOW_TEXTURES = 2;
    // An effect that stays this close to where it started keeps the light volume it found.
    static constexpr float VOLUME_CACHE_DISTANCE_SQUARED = 25.0f;
    static constexpr float VOLUME_QUERY_SIZE = 100.0f;
    // The light volume around a box, -1 none.
    using tVolumeQuery = int32_t (*)(const float (&box)[6]);

    cParticleLighting() = default;
    ~cParticleLighting() { Release(); }
    cParticleLighting(const cParticleLighting&) = delete;
    cParticleLighting& operator=(const cParticleLighting&) = delete;

    // Installs the callback, makes the two textures and gives render target 56 a full viewport.
    void Create();
    // Unbinds target 56's texture, releases both textures, leaves no current particle shadow texture and
    // removes the callback.
    void Release();
    // The main view's pass (any other view returns at once): one texel from the shadow maps, the player's
    // position against the key light and the texel of the previous frame.
    void RenderParticleShadow(const cScene& scene, const cRenderView& view);
    int32_t GetShadowTexture(int32_t n) const { return n == 0 || n == 1 ? mTextures[n] : -1; }
    int32_t GetWriteIndex() const { return mWriteIndex; }

    // Fills the effect's ambient and key light colours.
    static void LightingCallback(tParticleEffectInstance& effect, float time, COORD3& ambient, COORD3& keyLight);
    // Null asks the level.
    static void SetVolumeQuery(tVolumeQuery query);

private:
    int32_t mTextures[NUM_SHADOW_TEXTURES] = {-1, -1};
    int32_t mWriteIndex = 0;
    bool mCreated = false;
};

// The particle shadow texture the main view wrote this frame (-1 none), which particle drawing reads.
extern int32_t gCurrentParticleShadowTexture;
// The least share of the key light a particle gets, whatever the light's direction (kept within 0 to 1).
extern float gMinimumParticleKeyLight;

class cSceneRenderContext {
public:
    void SetTime(float seconds) { mTime = seconds; }
    void ResetFrameState() { mFrameState = 0; }
    bool IsEnabled() const { return mEnabled; }
    bool mEnabled = true;
    int32_t mFrameState = 0;
    void* mParticleBatch = nullptr;

private:
    float mTime = 0.0f;
};


// Scene lighting state and the particles' lighting. The renderer has no lights yet; the calls are
// announced for the frame-order checks.
#include "source/common/render/scenelighting.h"

#include <algorithm>

#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/drawstate.h"
#include "library/renderlib/common/gfx.h"
#include "library/renderlib/common/particleeffectmanager.h"
#include "library/renderlib/common/particleemitter.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/systemlib/common/hash.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/level.h"
#include "source/common/core/calltrace.h"
#include "source/common/core/scene.h"
#include "source/common/render/postprocess.h"
#include "source/common/render/postprocessshaders.h"
#include "source/common/render/protoshaderconstantmanager.h"
#include "source/common/render/renderview.h"

int32_t gCurrentParticleShadowTexture = -1;
float gMinimumParticleKeyLight = 0.0f;

namespace {
constexpr int32_t PARTICLE_SHADOW_SHADER = 35;  // "ParticleShadowScale" in the post-processing table
constexpr int32_t PREVIOUS_TEXEL_TEXTURE_STATE = 1;

// Without a level the answer is -1, the same as finding no volume, so an effect lit before a level
// exists asks again on its next call.
int32_t AskLevel(const float (&box)[6]) {
    const cLevel* level = cLevel::Instance();
    return level != nullptr ? level->QueryBox(box, cLevel::QUERY_LIGHT_VOLUME) : -1;
}
// Never null: SetVolumeQuery puts AskLevel back when handed null, which lets LightingCallback call
// it unchecked.
cParticleLighting::tVolumeQuery gVolumeQuery = AskLevel;

// The quadratic form v^T M v of the homogeneous vector.
float Evaluate(const MATRIX44& matrix, const COORD4& v) {
    const float in[4] = {v.x, v.y, v.z, v.w};
    float sum = 0.0f;
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t column = 0; column < 4; ++column) sum += in[row] * matrix.At(row, column) * in[column];
    return sum;
}
}  // namespace

// ---- Particle lighting ----

void cParticleLighting::SetVolumeQuery(tVolumeQuery query) { gVolumeQuery = query != nullptr ? query : AskLevel; }

void cParticleLighting::LightingCallback(tParticleEffectInstance& effect, float, COORD3& ambient, COORD3& keyLight) {
    // The distance runs from the effect's start, not from its last query. An effect 3 units out (9
    // against 25) keeps its volume; one 6 units out (36) asks anew on every call, as does one that
    // still has none.
    const bool far = (effect.mPosition - effect.mStartPosition).LengthSquared() > VOLUME_CACHE_DISTANCE_SQUARED;
    if (far || effect.mLightVolume == -1) {
        // Half the query size reaches each way from the effect, lowest corner first: at x = 10 the
        // box spans -40 to 60.
        const float half = VOLUME_QUERY_SIZE * 0.5f;
        const COORD3& p = effect.mPosition;
        const float box[6] = {p.x - half, p.y - half, p.z - half, p.x + half, p.y + half, p.z + half};
        effect.mLightVolume = gVolumeQuery(box);
    }
    // The level holds no light volume matrices of its own yet: without a volume (and for any volume until
    // it does) the scene's own lighting matrices stand for its defaults.
    const cLightingSettings& settings = gCurrentLightingSettings;
    // With y and w at 1 and the rest 0, each quadratic form reduces to the sum of four matrix
    // elements: (1,1), (1,3), (3,1) and (3,3).
    const COORD4 up(0.0f, 1.0f, 0.0f, 1.0f);
    ambient = COORD3(Evaluate(settings.mSHRenderMatrixRed, up), Evaluate(settings.mSHRenderMatrixGreen, up),
                     Evaluate(settings.mSHRenderMatrixBlue, up));

    COORD3 light = -settings.mKeyLightDirection;
    if (light.LengthSquared() > 0.0f)
        light.Normalize();
    else
        light = COORD3(0.0f, 0.0f, 1.0f);
    // The minimum is clamped first because std::clamp requires its lower bound not to exceed the
    // upper. A key light direction of (0.6, -0.8, 0) gives k = 0.8 under a minimum of 0; a light
    // from below gets the minimum.
    const float minimum = std::clamp(gMinimumParticleKeyLight, 0.0f, 1.0f);
    const float k = std::clamp(light.y, minimum, 1.0f);
    const COORD4& colour = settings.mKeyLightColour;
    keyLight = COORD3(k * colour.x, k * colour.y, k * colour.z);
}

void cParticleLighting::Create() {
    if (mCreated) return;
    mCreated = true;
    mWriteIndex = 0;
    // Installed ahead of the render object check, since the callback needs no textures; without a
    // render object they stay at -1.
    ParticleLightingHook = LightingCallback;
    if (!RenderObjectExists()) return;
    cSubmitRender& render = cSubmitRender::Instance();
    for (int32_t& texture : mTextures) texture = render.CreateRenderTarget(1, 1, POST_FORMAT_A8R8G8B8, 0, 0, 0);
    render.SetViewportRect(SHADOW_RENDER_TARGET, 0, {0.0f, 0.0f, 1.0f, 1.0f});
}

void cParticleLighting::Release() {
    if (!mCreated) return;
    mCreated = false;
    if (RenderObjectExists()) {
        cSubmitRender& render = cSubmitRender::Instance();
        // The target lets go of its texture before either texture is released, so it is not left
        // bound to a released one.
        render.SetRenderTargetInfo(SHADOW_RENDER_TARGET, 0, NO_RENDER_TARGET);
        for (int32_t& texture : mTextures) render.ReleaseRenderTargetTexture(&texture);
    }
    mTextures[0] = mTextures[1] = -1;
    gCurrentParticleShadowTexture = -1;
    // A callback that someone else has installed since Create stays in place.
    if (ParticleLightingHook == LightingCallback) ParticleLightingHook = nullptr;
}

void cParticleLighting::RenderParticleShadow(const cScene& scene, const cRenderView& view) {
    if (view.GetViewNumber() != cRenderView::MAIN_VIEW || !mCreated || !RenderObjectExists()) return;
    cSubmitRender& render = cSubmitRender::Instance();
    cProtoShaderConstantManager* constants = cProtoShaderConstantManager::Instance();
    // Each push's result is kept so that the end of the pass pops just what was pushed. A true
    // result also implies that constants is not null, which the pops rely on.
    const bool viewPushed =
        constants != nullptr &&
        constants->PushViewConstantsForTarget(&view.GetCamera(), SHADOW_RENDER_TARGET, view.GetViewportIndex(),
                                              view.GetKind(), view.GetExposureTexture());
    gCurrentParticleShadowTexture = mTextures[mWriteIndex];
    render.SetRenderTargetInfo(SHADOW_RENDER_TARGET, 0, mTextures[mWriteIndex]);
    const bool state = render.PushRenderState();
    render.SetRenderPass(SHADOW_RENDER_TARGET, 0, 0, render.GetPassStateByte(0), render.GetPassStateByte(1),
                         render.GetPassStateByte(2), nullptr, nullptr);
    render.GetLayerStackTop().mSortKey = 0;

    const cGameActor* player = scene.GetPlayer(0);
    const COORD3 p = player != nullptr ? player->GetPosition() : COORD3(0.0f, 0.0f, 0.0f);
    const COORD3& k = gCurrentLightingSettings.mKeyLightDirection;
    // The point lies one unit above the player's position, then one key light direction back
    // towards the light: a player at (10, 0, 5) under direction (0, -1, 0) gives (10, 2, 5).
    const bool shadowPushed =
        constants != nullptr && constants->PushParticleShadow(COORD4(p.x - k.x, p.y + 1.0f - k.y, p.z - k.z, 0.0f));

    // The flip comes after the target is bound, so the texture read is the one not being written.
    // If this pass writes texture 0 it reads texture 1, and the next pass writes 1 and reads 0.
    mWriteIndex ^= 1;
    render.SetTexture(0, mTextures[mWriteIndex]);
    render.SetTextureState(0, PREVIOUS_TEXEL_TEXTURE_STATE);
    static const uint32_t CASCADED_HASH = HashTextCrc("gCascadedShadowMapTexture");
    static const uint32_t ATTENUATED_HASH = HashTextCrc("gAttenuatedShadowMapTexture");
    render.EmitDynamicTextureAndState(1, CASCADED_HASH, PREVIOUS_TEXEL_TEXTURE_STATE);
    render.EmitDynamicTextureAndState(2, ATTENUATED_HASH, PREVIOUS_TEXEL_TEXTURE_STATE);
    cGFX::DrawStream0(cGFX::mFullScreenPoly, PRIM_TRIANGLE_STRIP, 0, 4, gPostProcessShaders[PARTICLE_SHADOW_SHADER], 0,
                      OVERLAY_DRAW_STATE_A, OVERLAY_DRAW_STATE_B);

    // The pops run in the reverse order of the pushes: shadow constants, render state, then view
    // constants.
    if (shadowPushed) constants->ReleaseSet(constants->Pop(SCSID_PARTICLE_SHADOW));
    if (state) render.PopRenderState();
    if (viewPushed) constants->PopViewConstantsForTarget();
}

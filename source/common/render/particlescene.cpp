// The scene's side of particle drawing: the textures it publishes and the draw of both effect managers.
#include "source/common/render/particlescene.h"

#include <cmath>

#include "library/renderlib/common/particleeffectmanager.h"
#include "library/renderlib/common/particleemitter.h"
#include "library/renderlib/common/renderobject.h"
#include "source/common/render/renderview.h"
#include "source/common/render/scenelighting.h"

void PublishParticleSceneTextures(int32_t particleSceneTexture, int32_t stage2Texture) {
    ParticleSceneTexture = particleSceneTexture;
    ParticleShadowTexture = gCurrentParticleShadowTexture;
    if (RenderObjectExists()) cSubmitRender::Instance().SetSceneStage2Texture(stage2Texture);
}

tParticleCameraView MakeParticleCameraView(const cCameraRecord& camera) {
    tParticleCameraView view;
    view.mPosition = camera.mPosition;
    COORD3 forward = camera.mLook;
    if (forward.LengthSquared() <= 0.0f) forward = COORD3(0.0f, 0.0f, 1.0f);
    forward.Normalize();
    // World up made square to the direction; a camera looking straight up or down takes world z instead.
    const COORD3 worldUp = std::fabs(forward.y) < 0.999f ? COORD3(0.0f, 1.0f, 0.0f) : COORD3(0.0f, 0.0f, 1.0f);
    COORD3 up = worldUp - forward * Dot(forward, worldUp);
    up.Normalize();
    view.mForward = forward;
    view.mUp = up;
    return view;
}

void DrawSceneParticles(float time, const cCameraRecord& camera) {
    PublishParticleSceneTextures();
    const tParticleCameraView view = MakeParticleCameraView(camera);
    cParticleEffectManager::Instance().Draw(time, view, 0);
    if (cParticleEffectManager* scene = cParticleEffectManager::GetManager(cParticleEffectManager::SCENE_MANAGER))
        scene->Draw(time, view, 0);
}

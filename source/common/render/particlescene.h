// What scene rendering gives the particle draws each frame: the particle scene texture and the stage 2
// scene texture (none yet: -1 both, until the scene renders into textures of its own), the particle
// shadow texel the main view wrote, and the draw of both particle effect managers seen from the main
// camera.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cCameraRecord;
struct tParticleCameraView;

// The current particle shadow texture goes with them.
void PublishParticleSceneTextures(int32_t particleSceneTexture = -1, int32_t stage2Texture = -1);
// The camera's position and direction, with an up vector square to the direction (world up where it can).
tParticleCameraView MakeParticleCameraView(const cCameraRecord& camera);
// Both managers' effects (the game's and the scene's) at the scene clock's time.
void DrawSceneParticles(float time, const cCameraRecord& camera);

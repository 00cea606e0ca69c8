// The render views' camera logic evaluator, before any logic camera exists.
#include "source/common/camera/cameralogicevaluator.h"

#include "source/common/camera/camerarecord.h"

void cCameraLogicEvaluator::SetActiveBehaviorByName(const char*, const tCameraBlend& blend) {
    // No logic camera class is built: whatever the name, the manager's path evaluates the camera.
    mActiveComposite = nullptr;
    mBlend = blend;
}

bool cCameraLogicEvaluator::AddModifier(tCameraShake*) { return false; }

void cCameraLogicEvaluator::Evaluate(cSceneBase*, float) {}

void cCameraLogicEvaluator::CopyTo(cCameraRecord&) const {}

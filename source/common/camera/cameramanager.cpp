// The render views' camera manager: its steps leave the camera as it is.
#include "source/common/camera/cameramanager.h"

void cCameraManager::Update(cSceneBase*, float, cCameraView&) { ++mUpdateCount; }

void cCameraManager::Update(float) { ++mUpdateCount; }

void cCameraManager::FinishSubjectStep(cSceneBase*) {}

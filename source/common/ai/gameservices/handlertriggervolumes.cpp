// The game's answers of the handler services for trigger volumes: the volumes events make at run time
// and the actions they run.
#include "source/common/ai/gameservices/handlerservices.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/core/scene.h"

bool cGameHandlerServices::IsInUse(const cEnvironmentManager& environment, const cTriggerVolume& volume) const {
    for (int32_t i = 0; i < cEnvironmentManager::MAX_TRIGGER_VOLUMES; ++i)
        if (const cTriggerVolumeProp* registered = environment.GetTriggerVolume(i))
            if (registered->mDefinition == &volume) return true;
    return false;
}

bool cGameHandlerServices::CreateTriggerVolume(const tTriggerVolumeSetup& setup) {
    cEnvironmentManager* environment = Environment();
    if (environment == nullptr) return false;
    cTriggerVolume* volume = nullptr;
    for (cTriggerVolume& candidate : mVolumes) {
        if (!IsInUse(*environment, candidate)) {
            volume = &candidate;
            break;
        }
    }
    if (volume == nullptr) return false;
    // Made afresh, so nothing of the volume it was before is left.
    volume->~cTriggerVolume();
    new (volume) cTriggerVolume();
    volume->SetDisplayName(setup.mDisplayNameId);
    volume->mLocation = setup.mLocation;
    volume->mRadius = std::max(setup.mOuterRadius, setup.mInnerRadius);
    volume->mInteractionRadius = setup.mInnerRadius;
    volume->mInteractButton = setup.mFlags[0];
    volume->mLookAt = setup.mFlags[1];
    volume->mDontRenderSphere = setup.mFlags[2];
    volume->mCooperative = setup.mFlags[3];
    const char* name = setup.mName != nullptr ? setup.mName : "";
    volume->SetName(name, static_cast<int32_t>(std::strlen(name)));
    volume->SetNameHash(setup.mNameHash);
    if (setup.mKind == tTriggerVolumeSetup::KIND_ZOMBIE_SPAWN) {
        volume->mActionType = setup.mKind;
        volume->mZombieAnimPoseHash = static_cast<int32_t>(setup.mZombiePoseHash);
    }
    if (setup.mIsBox) {
        volume->mHeight = setup.mHeight;
        std::copy(setup.mVertices, setup.mVertices + cTriggerVolume::NUM_VERTICES, volume->mVertices);
    }
    volume->mLineSegment = setup.mLastFlag;
    return environment->RegisterTriggerVolume(volume, setup.mLocation, nullptr) != -1;
}

int32_t cGameHandlerServices::GetTriggerVolumeItemKind(const cTriggerVolumeProp* volume) {
    const cTriggerVolume* definition = volume != nullptr ? volume->GetTriggerDefinition() : nullptr;
    return definition != nullptr ? definition->mActionType : 0;
}

void cGameHandlerServices::RunTriggerVolumeAction(cTriggerVolumeProp* volume, cGameActor* actor, int32_t kind) {
    if (volume != nullptr) volume->OnActionAccepted(volume->mScene != nullptr ? volume->mScene : mScene, actor, kind);
}

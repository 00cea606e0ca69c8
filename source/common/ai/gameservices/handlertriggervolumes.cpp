// The game's answers of the handler services for trigger volumes: the volumes events make at run time
// and the actions they run.
#include "source/common/ai/gameservices/handlerservices.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/ai/missionmanager/missiontriggers.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/core/scene.h"

bool cGameHandlerServices::IsInUse(const cEnvironmentManager& environment, const cTriggerVolume& volume) const {
    for (int32_t i = 0; i < cEnvironmentManager::MAX_TRIGGER_VOLUMES; ++i)
        if (const cTriggerVolumeProp* registered = environment.GetTriggerVolume(i))
            if (registered->mDefinition == &volume) return true;
    return false;
}

cTriggerVolumeProp* cGameHandlerServices::FindMissionVolume(uint32_t missionObjectHash) const {
    const cEnvironmentManager* environment = Environment();
    for (int32_t i = 0;
         environment != nullptr && missionObjectHash != 0 && i < cEnvironmentManager::MAX_TRIGGER_VOLUMES; ++i) {
        cTriggerVolumeProp* registered = environment->GetTriggerVolume(i);
        if (registered == nullptr || registered->mMissionObjectHash != missionObjectHash) continue;
        for (const cTriggerVolume& own : mVolumes)
            if (registered->mDefinition == &own) return registered;
    }
    return nullptr;
}

// The setup keeps the creation flags' bit 4 as mRequiresProp and bit 6 as mLastFlag: for a mission
// volume bit 4 is its trigger's NeverFinish (it fires on every entry) and bit 6 marks the volume as a
// mission volume, which raises MissionTrigger kind 0 when a player enters. The required prop comes as
// its hash alone.
bool cGameHandlerServices::CreateTriggerVolume(const tTriggerVolumeSetup& setup) {
    cEnvironmentManager* environment = Environment();
    if (environment == nullptr) return false;
    const uint32_t missionHash = setup.mMissionObject != nullptr ? setup.mMissionObject->GetNameHash() : 0;
    // A mission trigger run again (its level is ready again) keeps its one volume: a second would fire
    // the trigger twice for one entry.
    cTriggerVolumeProp* kept = FindMissionVolume(missionHash);
    cTriggerVolume* volume = kept != nullptr ? const_cast<cTriggerVolume*>(kept->GetTriggerDefinition()) : nullptr;
    for (cTriggerVolume& candidate : mVolumes) {
        if (volume != nullptr) break;
        if (!IsInUse(*environment, candidate)) volume = &candidate;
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
    // The box block makes the volume a four-cornered one; a mission volume runs its trigger.
    volume->mLineSegment = setup.mIsBox;
    if (setup.mLastFlag) volume->mActionType = cTriggerVolumeProp::ACTION_MISSION_TRIGGER;
    const int32_t index =
        kept != nullptr ? kept->mIndex : environment->RegisterTriggerVolume(volume, setup.mLocation, nullptr);
    cTriggerVolumeProp* made = environment->GetTriggerVolume(index);
    if (made == nullptr) return false;
    made->mName.Set(name);
    made->mNameHash = setup.mNameHash;
    made->mPosition = setup.mLocation;
    made->mActive = true;
    made->mLastAction = 0;
    made->mPlayersInside = 0;
    made->mMissionObjectHash = missionHash;
    made->mRepeatAllowed = setup.mRequiresProp;
    made->mRequiredPropHash = setup.mRequiredPropHash;
    return true;
}

bool cGameHandlerServices::FireItemTrigger(uint32_t volumeHash, int32_t player) {
    const cEnvironmentManager* environment = Environment();
    const cTriggerVolumeProp* volume =
        environment != nullptr ? environment->FindTriggerVolumeByHash(volumeHash) : nullptr;
    // A hash that names no volume of this machine, or a volume no mission trigger owns, does nothing.
    if (volume == nullptr || volume->mMissionObjectHash == 0) return false;
    cMissionAction* owner = FindMissionTrigger(volume->mMissionObjectHash);
    if (owner == nullptr) return false;
    static_cast<cMissionOnTrigger*>(owner)->Fire(player);
    return true;
}

cMissionAction* cGameHandlerServices::FindMissionTrigger(uint32_t missionObjectHash) const {
    cMissionObjectManager* objects = mScene != nullptr ? mScene->GetMissionObjectManager() : nullptr;
    cMissionAction* object =
        objects != nullptr ? cMissionAction::AsAction(objects->FindByHash(missionObjectHash, nullptr)) : nullptr;
    if (object == nullptr) return nullptr;
    const uint32_t type = object->GetType();
    return type == cMissionOnTrigger::TYPE || type == cMissionOnTriggerCuboid::TYPE ? object : nullptr;
}

int32_t cGameHandlerServices::GetTriggerVolumeItemKind(const cTriggerVolumeProp* volume) {
    const cTriggerVolume* definition = volume != nullptr ? volume->GetTriggerDefinition() : nullptr;
    return definition != nullptr ? definition->mActionType : 0;
}

void cGameHandlerServices::RunTriggerVolumeAction(cTriggerVolumeProp* volume, cGameActor* actor, int32_t kind) {
    if (volume != nullptr) volume->OnActionAccepted(volume->mScene != nullptr ? volume->mScene : mScene, actor, kind);
}

void cGameHandlerServices::ClearVolumeUseFlag(cTriggerVolumeProp* volume) {
    if (volume != nullptr) volume->mEnteredSent = false;
}

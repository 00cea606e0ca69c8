// The slot machines' questions answered by the game data, the actors and the props.
#include "source/common/ai/gameservices/slotmachineservices.h"

#include "source/common/ai/gameservices/maincameraview.h"

#include "library/physicslib/common/collisiongroupmanager.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/propcontrolword.h"
#include "source/common/ai/environmentmanager/proputilities.h"
#include "source/common/ai/thememanager/thememanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/game.h"
#include "source/common/core/playerattributes.h"
#include "source/common/core/scene.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// The definitions carry no launch value of their own yet: an item leaves as a blender's juice does.
constexpr float DISPENSE_TOSS_STRENGTH = 1.0f;
constexpr int32_t NUM_CLAIMING_PLAYERS = 4;

cGameSlotMachineServices gSlotMachineServices;

const cGameActor* LocalPlayer() {
    const cScene* scene = cGame::CurrentGameScene();
    return scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
}

}  // namespace

float cGameSlotMachineServices::GetPlayerHealth() {
    const cGameData* data = cGameData::Instance();
    const cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr;
    return tracker != nullptr ? tracker->mHealth : 0.0f;
}

bool cGameSlotMachineServices::IsZovuzirPowerOn() {
    const cGameData* data = cGameData::Instance();
    const cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr;
    return tracker != nullptr && tracker->IsZovuzirPowerOn();
}

bool cGameSlotMachineServices::IsLocalPlayer(const cGameActor* actor) {
    return actor != nullptr && actor == LocalPlayer();
}

bool cGameSlotMachineServices::IsRemote(const cGameActor* actor) { return actor != nullptr && actor->IsRemote(); }

int32_t cGameSlotMachineServices::GetPlayerIndex(const cGameActor* actor) {
    return actor != nullptr && actor->IsPlayer() ? actor->mIndex : 0;
}

int32_t cGameSlotMachineServices::GetLocalPlayerIndex() {
    const cScene* scene = cGame::CurrentGameScene();
    return scene != nullptr ? scene->GetLocalUserPlayer() : 0;
}

int32_t cGameSlotMachineServices::GetLocalControllerSlot() {
    const cGameActor* player = LocalPlayer();
    return player != nullptr ? player->mControllerIndex : -1;
}

void cGameSlotMachineServices::SetPropNetworkClaim(cDynamicProp& prop, int32_t player, int32_t claim,
                                                   bool clearOthers) {
    if (player < 0 || player >= NUM_CLAIMING_PLAYERS || prop.mControl == nullptr) return;
    SetRenderLayerBits(*prop.mControl, player, static_cast<uint32_t>(claim), clearOthers);
}

void cGameSlotMachineServices::EjectItemFromProp(cDynamicProp& machine, cDynamicProp& item) {
    EjectDispensedProp(&machine, &item, DISPENSE_TOSS_STRENGTH);
}

void InstallSlotMachineServices() { SetSlotMachineServices(&gSlotMachineServices); }

void RemoveSlotMachineServices() {
    if (&GetSlotMachineServices() == &gSlotMachineServices) SetSlotMachineServices(nullptr);
}

bool cGameSlotMachineServices::JoinCollisionGroup(cZombieInfo& zombie, cDynamicProp& machine) {
    cPhysicsObject* body = zombie.mPhysicsObject;
    cPhysicsObject* own = machine.GetPhysicsObject();
    if (gCollisionGroupManager == nullptr || body == nullptr || own == nullptr) return false;
    gCollisionGroupManager->GetGroupForPair(body, own, cCollisionGroupManager::NO_EXPIRY, nullptr);
    return true;
}

void cGameSlotMachineServices::ReleaseCollisionGroup(cZombieInfo& zombie, cDynamicProp&) {
    if (gCollisionGroupManager != nullptr && zombie.mPhysicsObject != nullptr)
        gCollisionGroupManager->Release(zombie.mPhysicsObject);
}

COORD3 cGameSlotMachineServices::GetViewPosition() {
    COORD3 eye(0.0f, 0.0f, 0.0f), forward(0.0f, 0.0f, 1.0f);
    GetMainCameraView(eye, forward);
    return eye;
}

int32_t cGameSlotMachineServices::CountGamblingAttributes() {
    const cScene* scene = cGame::CurrentGameScene();
    const cPlayerAttributes* attributes =
        scene != nullptr ? scene->GetPlayerAttributes(scene->GetLocalUserPlayer()) : nullptr;
    return attributes != nullptr ? attributes->CountSkillFlags() : 0;
}

float cGameSlotMachineServices::SumGamblingBonus() {
    const cScene* scene = cGame::CurrentGameScene();
    const cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cThemeManager* themes = ai != nullptr ? ai->GetThemeManager() : nullptr;
    return themes != nullptr ? themes->GetGamblingBonus() : 0.0f;
}

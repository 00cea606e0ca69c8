// The zombie lure's level, answered by the level, and its zombies' records.
#include "source/common/ai/gameservices/zombielureservices.h"

#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombiestates.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/level.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"

namespace {

// The lure's questions split in two: the level and the updating list are looked up through the
// running game at each call, while the other answers here read or write the records of the zombie
// passed in. One static object serves them and is registered by the install call.
cGameZombieLureServices gServices;

const cZombieManager* GameSceneZombies() {
    const cGame* game = cGame::Instance();
    const cScene* scene = game != nullptr ? game->GetGameScene() : nullptr;
    return scene != nullptr ? scene->GetZombieManager() : nullptr;
}

}  // namespace

int32_t cGameZombieLureServices::GetLevel() {
    const cLevel* level = cLevel::Instance();
    return level != nullptr ? level->GetLevelId() : -1;
}

int32_t cGameZombieLureServices::GetNumUpdatingZombies() {
    const cZombieManager* zombies = GameSceneZombies();
    // Zero without a manager keeps a loop over the count from ever asking for a zombie.
    return zombies != nullptr ? zombies->GetUpdatingCount() : 0;
}

cZombieInfo* cGameZombieLureServices::GetUpdatingZombie(int32_t n) {
    const cZombieManager* zombies = GameSceneZombies();
    return zombies != nullptr ? zombies->GetUpdatingZombie(n) : nullptr;
}

// The result is the target list's own, so a refused prop comes back as false.
bool cGameZombieLureServices::GoForLure(cZombieInfo& zombie, cDynamicProp& prop) { return zombie.AddPropTarget(&prop); }

bool cGameZombieLureServices::IsBusy(const cZombieInfo& zombie) {
    const tZombieUpdateInfo* info = zombie.GetUpdateInfo();
    // A zombie without update info counts as not busy.
    return info != nullptr && info->mSpecialAnimation;
}

void cGameZombieLureServices::StampLastLured(cZombieInfo& zombie, float now) {
    // Without update info there is nowhere to keep the time, and the stamp is dropped.
    if (tZombieUpdateInfo* info = zombie.GetUpdateInfo()) info->mLastLuredTime = now;
}

void cGameZombieLureServices::SetAttractionBit(cZombieInfo& zombie, bool on) {
    if (tZombiePriorityCalcInfo* calc = zombie.GetPriorityCalcInfo()) calc->Set(tZombiePriorityCalcInfo::BURNING, on);
}

bool cGameZombieLureServices::IsDoneWithProp(const cZombieInfo& zombie) {
    // Both states are tested because a change may still be pending: a walking zombie already asked
    // to feast is not done, nor is a feasting one asked to get up until its state has changed.
    return zombie.GetState() != ZOMBIESTATE_FEASTING && zombie.GetDesiredState() != ZOMBIESTATE_FEASTING;
}

void InstallZombieLureServices() { SetZombieLureServices(&gServices); }

void RemoveZombieLureServices() {
    // A different set installed in the meantime is left alone.
    if (&GetZombieLureServices() == &gServices) SetZombieLureServices(nullptr);
}

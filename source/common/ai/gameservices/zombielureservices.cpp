// The zombie lure's level, answered by the level.
#include "source/common/ai/gameservices/zombielureservices.h"

#include "source/common/assets/level.h"

namespace {

cGameZombieLureServices gServices;

}  // namespace

int32_t cGameZombieLureServices::GetLevel() {
    const cLevel* level = cLevel::Instance();
    return level != nullptr ? level->GetLevelId() : -1;
}

void InstallZombieLureServices() { SetZombieLureServices(&gServices); }

void RemoveZombieLureServices() {
    if (&GetZombieLureServices() == &gServices) SetZombieLureServices(nullptr);
}

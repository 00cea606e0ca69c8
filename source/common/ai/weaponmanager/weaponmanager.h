// The weapon manager: the players' weapons and their aiming.
#pragma once

#include "source/common/ai/placeholdermanager.h"

// The aiming object: active while a player aims a weapon.
struct tWeaponAim {
    bool mActive = false;
};

class cWeaponManager : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;

    tWeaponAim& GetAim() { return mAim; }
    const tWeaponAim& GetAim() const { return mAim; }

private:
    tWeaponAim mAim;
};

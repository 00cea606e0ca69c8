// The game's answers to the inventory HUD: the local player's inventory record with its items'
// definitions, the owned slots, the running minigame and the missions' notice.
#pragma once

#include "source/common/fe/screen/custom/ig/feighudinventory.h"

class cGameHudInventoryWorld : public cHudInventoryWorld {
public:
    void Listen(cAVListener* listener, bool on) override;
    float GetNow() override;
    bool GetInventory(tInventory* out) override;
    int32_t GetOwnedSlots() override;
    int32_t GetMedicineCount() override;
    bool HidesMedicineContainer() override;
    bool InMinigame(bool* keepColumn) override;
    bool HoldsColumn() override;
    int32_t GetAttributeLevel(int32_t attribute) override;
};

void InstallHudInventoryWorld();
void RemoveHudInventoryWorld();

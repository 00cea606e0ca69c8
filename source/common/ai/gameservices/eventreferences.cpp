// Item definitions travel by name and are found again in the item manager.
#include "source/common/ai/gameservices/eventreferences.h"

#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/itemmanager.h"

cBaseItem* cGameEventReferences::FindItemDefinition(const char* name) {
    cItemManager* items = cItemManager::Instance();
    if (items == nullptr || name == nullptr || name[0] == '\0') return nullptr;
    // The item manager's family holds item classes only.
    return static_cast<cBaseItem*>(items->FindByName(name, nullptr));
}

const char* cGameEventReferences::GetItemDefinitionName(const cBaseItem* item) {
    const char* name = item != nullptr ? item->GetName() : nullptr;
    return name != nullptr ? name : "";
}

float cGameEventReferences::GetItemVisibleDistance(const cBaseItem* item) {
    return item != nullptr ? item->GetVisibleDistance() : -1.0f;
}

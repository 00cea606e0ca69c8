// The game's answers to what broadcast events name: the scene's actors and props, and the item
// definitions by name from the item manager, so a creation request rebuilt from its bit stream still
// names the item it was sent with.
#pragma once

#include "source/common/core/eventreferences.h"

class cGameEventReferences : public cSceneEventReferences {
public:
    explicit cGameEventReferences(cScene* scene) : cSceneEventReferences(scene) {}
    cBaseItem* FindItemDefinition(const char* name) override;
    const char* GetItemDefinitionName(const cBaseItem* item) override;
    float GetItemVisibleDistance(const cBaseItem* item) override;
};

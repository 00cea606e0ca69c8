// The clothing manager: the actors' clothing changes.
#pragma once

#include "source/common/ai/placeholdermanager.h"

class cClothingManager : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;

    bool IsChangePending() const { return mChangePending; }
    bool mChangePending = false;
};

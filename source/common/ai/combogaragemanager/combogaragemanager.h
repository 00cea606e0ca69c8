// The combo garage manager: the combo vehicles.
#pragma once

#include "source/common/ai/placeholdermanager.h"

class cComboGarageManager : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;
};

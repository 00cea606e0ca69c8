// The attachment manager: props attached to actors.
#pragma once

#include "source/common/ai/placeholdermanager.h"

class cAttachmentManager : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;
};

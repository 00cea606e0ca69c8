// The attachment manager: props attached to actors.
#pragma once

#include "source/common/ai/placeholdermanager.h"

class cAttachmentManager : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;

    // Whether the attachments a starting level asked for are all in place.
    bool IsReady() const { return mReady; }
    bool mReady = true;
};

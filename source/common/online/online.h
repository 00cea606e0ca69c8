// The online object and the platform online service's hook into the window messages.
#pragma once

#include <cstdint>

#include "platform/window/window.h"

class cOnline {
public:
    static cOnline* Instance();
    static void Destroy();
};

// Non-zero when the online service consumed the message.
int32_t PreTranslateOnlineMessage(const window::tMessage* message);

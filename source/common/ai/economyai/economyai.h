// The economy AI: the casino microgames.
#pragma once

#include "source/common/ai/placeholdermanager.h"

class cEconomyAI : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;

    // Passes an animation action to the running microgame of the kind. The casino microgames
    // (minigames and casino games) act on it; until they are built the manager keeps the last one.
    struct tMicroGameMessage {
        int32_t mKind = -1;
        uint32_t mAction = 0;
        int32_t mValue = 0;
    };
    void SendToMicroGame(int32_t kind, uint32_t action, int32_t value) {
        mLastMessage = {kind, action, value};
        ++mMessages;
    }
    const tMicroGameMessage& GetLastMicroGameMessage() const { return mLastMessage; }
    int32_t GetMicroGameMessageCount() const { return mMessages; }

private:
    tMicroGameMessage mLastMessage;
    int32_t mMessages = 0;
};

// The receiving side of request notices for game objects that own requests: a message handler that takes
// "ReqFinished" (336) and "ReqFailed" (337) for the requests it listens to and leaves other kinds alone.
#pragma once

#include <cstdint>

#include "library/audiolib/common/audiomessagehandler.h"

class cAudioRequestListener : public cAudioMessageHandler {
public:
    void HandleMessage(cAudioMessage& message) override { HandleRequestMessage(message); }
    // Whether the message was a notice: 336 with its "ReqID", 337 with "ReqID" and "ErrorCode" (each -1
    // when missing).
    bool HandleRequestMessage(const cAudioMessage& message);

protected:
    virtual void OnRequestFinished(int32_t /*requestId*/) {}
    virtual void OnRequestFailed(int32_t /*requestId*/, int32_t /*errorCode*/) {}
};

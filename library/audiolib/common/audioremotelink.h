// The remote tool link: an optional handler on the engine's own dispatcher through which an outside
// tool watches audio object parameters. It adds watches from a watch pool when asked ("AddParameterWatch")
// and turns parameter changes into text reports for the audio log's sink; without a sink it reports
// nothing.
#pragma once

#include <cstdint>

#include "library/audiolib/common/audiomessagehandler.h"
#include "library/audiolib/common/audioobject.h"

class cAudioRemoteLink : public cAudioMessageHandler {
public:
    static constexpr int32_t MAX_CHANNELS = 256;
    static constexpr int32_t REPORT_SIZE = 1024;

    explicit cAudioRemoteLink(tParameterWatchPool* watchPool) : mWatchPool(watchPool) {}

    // Kinds 2049 "AddParameterWatch" and 1280 (a parameter changed).
    void HandleMessage(cAudioMessage& message) override;

    // A mixer channel as it registers: the link watches its parameters from then on.
    void AddChannel(cAudioObject* channel);
    int32_t GetChannelCount() const { return mChannelCount; }
    cAudioObject* GetChannel(int32_t index) const {
        return index >= 0 && index < mChannelCount ? mChannels[index] : nullptr;
    }

    // The "ParamChg" report of a changed object in the text form, escaped; its length.
    static int32_t WriteParamChange(const char* target, const char* param, float value, char* buffer, int32_t size);

private:
    void AddParameterWatch(const cAudioMessage& message);
    void ReportParameterChange(const cAudioMessage& message);

    tParameterWatchPool* mWatchPool;
    cAudioObject* mChannels[MAX_CHANNELS] = {};
    int32_t mChannelCount = 0;
};

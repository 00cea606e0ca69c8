// The remote tool link's watches and reports.
#include "library/audiolib/common/audioremotelink.h"

#include <cstdio>

#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/common/audioserialiser.h"

namespace {
constexpr uint32_t MIXER_CHANNEL_CLASS = HashName("cAudioMixerChannel");
}  // namespace

void cAudioRemoteLink::HandleMessage(cAudioMessage& message) {
    if (message.GetKind() == AUDIOMSG_ADD_PARAMETER_WATCH) {
        AddParameterWatch(message);
    } else if (message.GetKind() == AUDIOMSG_PARAMETER_CHANGED) {
        ReportParameterChange(message);
    }
}

void cAudioRemoteLink::AddParameterWatch(const cAudioMessage& message) {
    tAudioObjectURL url;
    url.SetFromMessage(message, "ObjectURL");
    // The object is resolved before a record is allocated, so a URL that leads nowhere costs no
    // watch.
    cAudioObject* object = ResolveObjectURL(url);
    if (object == nullptr || mWatchPool == nullptr) return;
    tParameterWatch* watch = mWatchPool->Allocate();  // under the pool's own lock
    if (watch == nullptr) return;
    char param[tAudioStringRecord::TEXT_SIZE];
    message.GetString(param, "Param", "");
    // The watch is filled completely before AddWatch hands it to the object.
    watch->mWatcher = this;
    watch->mParamHash = HashName(param);
    watch->mPool = mWatchPool;
    object->AddWatch(watch);
}

// A null channel or one beyond MAX_CHANNELS is dropped silently. Duplicates are not looked for, so
// a channel added twice takes two places.
void cAudioRemoteLink::AddChannel(cAudioObject* channel) {
    if (channel == nullptr || mChannelCount >= MAX_CHANNELS) return;
    mChannels[mChannelCount++] = channel;
}

int32_t cAudioRemoteLink::WriteParamChange(const char* target, const char* param, float value, char* buffer,
                                           int32_t size) {
    tAudioTextName names[] = {{0, "ParamChg"}, {0, "Target"}, {0, "Param"}, {0, "Value"}};
    cAudioMessage report(HashName("ParamChg"));
    report.SetString("Target", target);
    report.SetString("Param", param);
    report.SetFloat("Value", value);
    cAudioMessageWriter writer(buffer, size, names, static_cast<int32_t>(sizeof(names) / sizeof(names[0])));
    report.Describe(writer);
    // Escaping works in place on the finished text, and the length returned is the one the writer
    // counted.
    AudioTextEscape(buffer, writer.GetLength());
    return writer.GetLength();
}

void cAudioRemoteLink::ReportParameterChange(const cAudioMessage& message) {
    // Without a sink the report would go nowhere, so the lookup and formatting are skipped.
    if (!HasAudioLogCallback()) return;
    // The message names the object by id: an object destroyed since the change resolves to none.
    const cAudioObject* object = FindAudioObjectById(static_cast<uint32_t>(message.GetInt("Object", 0)));
    if (object == nullptr) return;
    char param[tAudioStringRecord::TEXT_SIZE];
    message.GetString(param, "ParamName", "");
    float value = 0.0f;
    // A message without "Value" reports what the object holds now, which may be later than the
    // change. The parameter is looked up by the "Param" hash, or by the hash of its name when that
    // is missing.
    if (!message.FindFloat("Value", &value)) value = object->GetParamValue(message.GetHash("Param", HashName(param)));
    // Mixer channels get a short line of their own: channel "Music" with "Volume" at 0.5 reports
    // "ch:Music:Volume:0.50".
    if (object->IsA(MIXER_CHANNEL_CLASS)) {
        AudioTextReport("mixer", "ch:%s:%s:%.2f", object->GetName(), param, static_cast<double>(value));
        return;
    }
    // The report names the changed object and its parameter.
    char text[REPORT_SIZE];
    WriteParamChange(object->GetName(), param, value, text, REPORT_SIZE);
    AudioTextReport("msg", "%s", text);
}

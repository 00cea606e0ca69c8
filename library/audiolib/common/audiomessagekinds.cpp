// The kind names of the message text form and the result code names.
#include "library/audiolib/common/audiomessagekinds.h"

namespace {
struct tKindName {
    uint32_t mKind;
    const char* mName;
};
// In the order of the text form's table.
constexpr tKindName KIND_NAMES[] = {
    {AUDIOMSG_PLAY, "Play"},
    {AUDIOMSG_MODIFY, "Modify"},
    {AUDIOMSG_STOP, "Stop"},
    {AUDIOMSG_INIT_PLAYBACK_POSITION, "InitPlaybackPosition"},
    {AUDIOMSG_GET_PLAYBACK_POSITION, "GetPlaybackPosition"},
    {AUDIOMSG_STOP_CATEGORY, "StopCategory"},
    {AUDIOMSG_FLUSH, "Flush"},
    {AUDIOMSG_FLUSH_ASSETS, "FlushAssets"},
    {AUDIOMSG_FLUSH_BANK, "FlushBank"},
    {AUDIOMSG_REQ_FINISHED, "ReqFinished"},
    {AUDIOMSG_REQ_FAILED, "ReqFailed"},
    {AUDIOMSG_EDIT_REQUEST_OBJECT_FIELD, "EditRequestObjectField"},
    {AUDIOMSG_ADD_PARAMETER_WATCH, "AddParameterWatch"},
};
constexpr int32_t KIND_NAME_COUNT = static_cast<int32_t>(sizeof(KIND_NAMES) / sizeof(KIND_NAMES[0]));
}  // namespace

// Linear search that returns a pointer to a string literal, so the caller must not free it. A kind
// without a row, such as AUDIOMSG_STOP_TRACK (261), falls through to null, which has to be tested
// before printing.
const char* AudioMessageKindName(uint32_t kind) {
    for (const tKindName& entry : KIND_NAMES)
        if (entry.mKind == kind) return entry.mName;
    return nullptr;
}

int32_t GetAudioMessageKindNameCount() { return KIND_NAME_COUNT; }

// The index is tested before the table is read. No row holds kind 0, so a result of 0 means out of
// range and nothing else.
uint32_t GetAudioMessageKindAt(int32_t index) {
    return index >= 0 && index < KIND_NAME_COUNT ? KIND_NAMES[index].mKind : 0;
}

const char* AudioResultName(int32_t code) {
    switch (code) {
// Expands each pair of the result table into a case that returns its own spelling, so -10 gives
// "ERROR_MSG_TIMEOUT". A code added to GM_AUDIO_RESULTS is named here without an edit, and a value
// used twice stops the build as a duplicate case.
#define GM_AUDIO_RESULT_NAME(name, value) \
    case value: return #name;
        GM_AUDIO_RESULTS(GM_AUDIO_RESULT_NAME)
#undef GM_AUDIO_RESULT_NAME
        default: return "Unknown";
    }
}

const char* AudioResultShortName(int32_t code) {
    switch (code) {
        case AudioResult::ERROR_NO_VOICES_AVAILABLE: return "no_voices";
        case AudioResult::ERROR_EXCEEDED_INSTANCE_LIMIT: return "limit";
        case AudioResult::ERROR_REQUEST_EXPIRED: return "expire";
        case AudioResult::ERROR_DATA_NOT_FOUND: return "error";
        default: return "Unknown";
    }
}

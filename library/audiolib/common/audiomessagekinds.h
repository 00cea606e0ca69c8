// The kinds of audio messages and the result codes of posts, store operations and request
// notifications. System kinds are small numbers grouped by their high bits; a game event's kind is the
// name hash of the event's name.
#pragma once

#include <cstdint>

enum eAudioMessageKind : uint32_t {
    AUDIOMSG_PLAY = 256,
    AUDIOMSG_MODIFY = 257,
    AUDIOMSG_STOP = 258,
    AUDIOMSG_REQUEST_CONTROL_259 = 259,
    AUDIOMSG_REQUEST_CONTROL_260 = 260,
    AUDIOMSG_STOP_TRACK = 261,
    AUDIOMSG_GET_PLAYBACK_POSITION = 262,
    AUDIOMSG_INIT_PLAYBACK_POSITION = 263,
    AUDIOMSG_GET_REQUEST_STATUS = 264,
    AUDIOMSG_STOP_CATEGORY = 272,
    AUDIOMSG_FLUSH = 273,
    AUDIOMSG_FLUSH_ASSETS = 274,
    AUDIOMSG_FLUSH_BANK = 275,
    AUDIOMSG_STOP_ALL_BUT_BYPASS = 276,
    AUDIOMSG_REQ_FINISHED = 336,
    AUDIOMSG_REQ_FAILED = 337,
    AUDIOMSG_LOAD_ASSET = 512,
    AUDIOMSG_ASSET_LOADED = 513,
    AUDIOMSG_UNLOAD_ASSET = 514,
    AUDIOMSG_UNLOAD_BANK = 515,
    AUDIOMSG_RELOCATE_ASSET = 516,
    AUDIOMSG_SET_BANK_HEAP = 517,
    AUDIOMSG_SET_UNLOAD_DEFER = 518,
    AUDIOMSG_LOAD_ANSWER = 519,
    AUDIOMSG_UNLOAD_ANSWER = 520,
    AUDIOMSG_PROCESS_LOADS = 521,
    AUDIOMSG_SET_LOAD_PRIORITY = 522,
    AUDIOMSG_SET_STREAMING_TEMP_HEAP = 523,
    AUDIOMSG_REVERB_FIRST = 768,
    AUDIOMSG_RESET_REVERBS = 770,
    AUDIOMSG_REVERB_LAST = 772,
    AUDIOMSG_SET_LEVEL_BOUNDS = 784,
    AUDIOMSG_ADD_ENVIRONMENT = 785,
    AUDIOMSG_RESET_ACOUSTICS = 787,
    AUDIOMSG_APPLY_ACOUSTICS = 789,
    AUDIOMSG_SET_SURROUND_STATE = 790,
    AUDIOMSG_REMOVE_ENVIRONMENT = 791,
    AUDIOMSG_SET_LISTENER = 805,
    AUDIOMSG_MATERIAL_FIRST = 816,
    AUDIOMSG_MATERIAL_LAST = 819,
    AUDIOMSG_DUMP_ACTIVE_REQUESTS = 1024,
    AUDIOMSG_PARAMETER_CHANGED = 1280,
    AUDIOMSG_STATISTICS = 1536,
    AUDIOMSG_STATISTICS_SWITCH = 1537,
    AUDIOMSG_STATISTICS_REQUEST = 1538,
    AUDIOMSG_EDIT_REQUEST_OBJECT_FIELD = 2048,
    AUDIOMSG_ADD_PARAMETER_WATCH = 2049,
    AUDIOMSG_SYNCHRONISE = 2304,
    AUDIOMSG_COLLISION_FIRST = 4096,
    AUDIOMSG_COLLISION_LAST = 4099,
    AUDIOMSG_HARDWARE_ERROR = 0xdeaddeadu,
};

// The kind's name in the message text form; null for the kinds that have none.
const char* AudioMessageKindName(uint32_t kind);
// The named kinds in table order.
int32_t GetAudioMessageKindNameCount();
uint32_t GetAudioMessageKindAt(int32_t index);  // 0 out of range

// clang-format off
#define GM_AUDIO_RESULTS(X) \
    X(ERROR_RESOURCE_LOCKED, -2) \
    X(ERROR_NOT_IMPLEMENTED, -3) \
    X(ERROR_BAD_PARAMETERS, -4) \
    X(ERROR_BAD_DATA, -5) \
    X(ERROR_RESOURCE_EXHAUSTED, -6) \
    X(ERROR_DATA_NOT_FOUND, -7) \
    X(ERROR_DATA_OUT_OF_RANGE, -8) \
    X(ERROR_REQUEST_EXPIRED, -9) \
    X(ERROR_MSG_TIMEOUT, -10) \
    X(ERROR_NO_STREAMS_AVAILABLE, -11) \
    X(ERROR_REQUEST_CANCELLED, -12) \
    X(ERROR_REQUEST_FLUSHED, -13) \
    X(ERROR_EXCEEDED_INSTANCE_LIMIT, -14) \
    X(ERROR_NO_VOICES_AVAILABLE, -15) \
    X(ERROR_EXCEEDED_INSTANCE_LIMIT_REQUEUE, -16) \
    X(ERROR_TERMINATED_BY_LIMITING, -17) \
    X(ERROR_INVALID_MIX_CATEGORY, -18) \
    X(ERROR_MIX_CATEGORY_PAUSED, -19) \
    X(ERROR_NO_PARAMETER_CHANGES, -20) \
    X(ERROR_INSUFFICIENT_PRIORITY, -21) \
    X(ERROR_FAILED_CONDITION, -22)
// clang-format on

namespace AudioResult {
enum : int32_t {
    SUCCESS = 0,
    FAILURE = -1,  // dispatcher not running, nothing done
#define GM_AUDIO_RESULT_ENUM(name, code) name = code,
    GM_AUDIO_RESULTS(GM_AUDIO_RESULT_ENUM)
#undef GM_AUDIO_RESULT_ENUM
};
}  // namespace AudioResult

// The code's table text; "Unknown" for 0, -1 and every code outside the table.
const char* AudioResultName(int32_t code);
// The short form the request logs use; "Unknown" for all but four codes.
const char* AudioResultShortName(int32_t code);

// The audio library's log: one "AUDIOLIB" channel, made by the engine at creation. Every line names a
// category bit and a level; the channel's level is the audio log verbosity. No channel, no line.
#pragma once

#include <cstdint>

#include "library/systemlib/common/debug.h"

enum : uint32_t {
    AUDIOLOG_GENERAL = 1,
    AUDIOLOG_REQUESTS = 2,
    AUDIOLOG_MESSAGING = 4,
    AUDIOLOG_STORAGE = 32,
};

enum : int32_t {
    AUDIOLOG_ERROR = 1,
    AUDIOLOG_WARNING = 2,
    AUDIOLOG_INFO = 3,
    AUDIOLOG_VERBOSE = 4,
};

// The "AUDIOLIB" channel, or none before the engine is created and after the library's shutdown.
cLogChannel* GetAudioLogChannel();
void SetAudioLogChannel(cLogChannel* channel);

#define AudioLog(categories, level, ...) cLogChannel::Printf(GetAudioLogChannel(), categories, level, __VA_ARGS__)

// The heap the audio library allocates its engine, pools and queues from (the game's main audio heap);
// 0, the primary heap, until the game names one.
int32_t GetAudioHeap();
void SetAudioHeap(int32_t heap);

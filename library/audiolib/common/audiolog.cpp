// The audio library's log channel and heap.
#include "library/audiolib/common/audiolog.h"

#include <atomic>

namespace {
// Read by the audio thread while the main thread creates and deletes it at start-up and shutdown.
std::atomic<cLogChannel*> gAudioLogChannel{nullptr};
int32_t gAudioHeap = 0;
}  // namespace

cLogChannel* GetAudioLogChannel() { return gAudioLogChannel.load(std::memory_order_acquire); }

void SetAudioLogChannel(cLogChannel* channel) { gAudioLogChannel.store(channel, std::memory_order_release); }

int32_t GetAudioHeap() { return gAudioHeap; }

void SetAudioHeap(int32_t heap) { gAudioHeap = heap; }

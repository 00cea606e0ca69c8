// The prop audio emitter: its objects come from the game's allocator in the audio pool.
#include "source/common/audio/propaudioemitter.h"

#include <new>

#include "library/systemlib/common/memory.h"

cPropAudioEmitter* cPropAudioEmitter::Create(uint32_t audioFlags) {
    if (sFreeHeapBytes >= 0 && sFreeHeapBytes < MIN_FREE_HEAP_BYTES) return nullptr;
    // Made while the level plays and gone with its prop: from the top end, never a permanent block.
    void* memory = operator new(sizeof(cPropAudioEmitter), MAP_AUDIO, 0, MEM_TEMP);
    if (memory == nullptr) return nullptr;
    ++sLiveCount;
    return new (memory) cPropAudioEmitter(audioFlags);
}

void cPropAudioEmitter::Destroy(cPropAudioEmitter* emitter) {
    if (emitter == nullptr) return;
    emitter->~cPropAudioEmitter();
    operator delete(emitter);
    --sLiveCount;
}

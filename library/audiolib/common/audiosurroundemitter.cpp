#include "library/audiolib/common/audiosurroundemitter.h"

#include "library/audiolib/common/audiomessage.h"

namespace {
cSurroundEmitter::tPool gSurroundEmitterPool;

uint32_t MakeHandle(uint16_t generation, int32_t slot) {
    return (static_cast<uint32_t>(generation) << 16) | static_cast<uint32_t>(slot & 0xFFFF);
}
}  // namespace

cSurroundEmitter::tPool& cSurroundEmitter::GetPool() { return gSurroundEmitterPool; }

bool cSurroundEmitter::CreatePool(int32_t count, int32_t heap) {
    // Slots beyond 16 bits could not be told apart in a handle.
    if (count > 0xFFFF) count = 0xFFFF;
    return gSurroundEmitterPool.Create(count, MAP_AUDIO, heap, MEM_PERM);
}

void cSurroundEmitter::DestroyPool() { gSurroundEmitterPool.Destroy(); }

uint32_t cSurroundEmitter::Take() {
    cSurroundEmitter* record = gSurroundEmitterPool.Allocate();
    if (record == nullptr) return NO_HANDLE;
    // Generation 0 never names a live record, so no live handle is NO_HANDLE.
    uint16_t generation = static_cast<uint16_t>(record->mGeneration + 1);
    if (generation == 0) generation = 1;
    *record = cSurroundEmitter();
    record->mGeneration = generation;
    return MakeHandle(generation, gSurroundEmitterPool.IndexOf(record));
}

cSurroundEmitter* cSurroundEmitter::FromHandle(uint32_t handle) {
    if (handle == NO_HANDLE) return nullptr;
    const int32_t slot = static_cast<int32_t>(handle & 0xFFFF);
    if (!gSurroundEmitterPool.IsInUse(slot)) return nullptr;
    cSurroundEmitter* record = gSurroundEmitterPool.GetRecord(slot);
    return record->mGeneration == static_cast<uint16_t>(handle >> 16) ? record : nullptr;
}

uint32_t cSurroundEmitter::HandleOf(const cAudioEmitter* emitter) {
    // Compared by address only: a foreign emitter is not a surround emitter and is never read as one (the
    // base is the record's first and only base, so the addresses agree for the pool's own).
    const int32_t slot = gSurroundEmitterPool.IndexOf(reinterpret_cast<const cSurroundEmitter*>(emitter));
    if (slot < 0 || !gSurroundEmitterPool.IsInUse(slot)) return NO_HANDLE;
    return MakeHandle(gSurroundEmitterPool.GetRecord(slot)->mGeneration, slot);
}

void cSurroundEmitter::Give(uint32_t handle) {
    cSurroundEmitter* record = FromHandle(handle);
    if (record == nullptr) return;
    record->mPooled = false;
    gSurroundEmitterPool.Free(record);
}

void cSurroundEmitter::ReadFromMessage(const cAudioMessage& message, int32_t index) {
    mZoneId = message.GetInt("EnvironmentId", mZoneId, index);
    mPosition = message.GetCoord3("Position", mPosition, index);
    mVelocity = message.GetCoord3("Velocity", mVelocity, index);
    mFront = message.GetCoord3("Front", mFront, index);
    mTop = message.GetCoord3("Top", mTop, index);
    mOutputScaler = message.GetFloat("OutputScaler", mOutputScaler, index);
    mChanged = true;
}

// The wire body of one zombie snapshot: five named big-endian fields through the packet buffer, the
// packed word re-ordered into "mU32" on the way. Inline: it is the per-zombie path of every zombie
// unit sent and received. Its refusals log out of line (zombiesnapshot.cpp).
#pragma once

#include <bit>
#include <cstdint>

#include "source/common/ai/zombieinfo.h"
#include "source/common/core/packetbuffer.h"

namespace zombiesnapshotwire {

// "mU32": resource id in bits 0-12, sequence 13-18, state 19-24, target kind 25-27, owner bits 28-29
// and the local ownership kind 30-31.
inline constexpr uint32_t WIRE_RESOURCE_MASK = 0x1FFF;
inline constexpr uint32_t WIRE_SEQUENCE_SHIFT = 13;
inline constexpr uint32_t WIRE_STATE_SHIFT = 19;
inline constexpr uint32_t WIRE_KIND_SHIFT = 25;
inline constexpr uint32_t WIRE_OWNER_SHIFT = 28;
inline constexpr uint32_t WIRE_OWNERSHIP_KIND_SHIFT = 30;
inline constexpr uint32_t TARGET_ID_WIRE_MASK = 0x1FFF;
// Kinds above 4 name nothing a zombie can target.
inline constexpr uint32_t LAST_TARGET_KIND = 4;
inline constexpr uint32_t FLOAT_EXPONENT_BITS = 0x7F800000;

// A float is a finite number unless its exponent bits are all ones: the four are tested together.
[[gnu::always_inline]] inline bool IsFiniteBits(float x, float y, float z, float heading) {
    const auto infinite = [](float value) {
        return static_cast<uint32_t>((std::bit_cast<uint32_t>(value) & FLOAT_EXPONENT_BITS) == FLOAT_EXPONENT_BITS);
    };
    return (infinite(x) | infinite(y) | infinite(z) | infinite(heading)) == 0;
}

[[gnu::always_inline]] inline uint32_t ToWireWord(uint32_t packed, int32_t resourceId) {
    using S = tZombieDeadReckonSnapshot;
    const uint32_t sequence = (packed & S::SEQUENCE_MASK) >> S::SEQUENCE_SHIFT;
    const uint32_t state = packed & S::STATE_MASK;
    const uint32_t kind = (packed & S::TARGET_KIND_MASK) >> S::TARGET_KIND_SHIFT;
    const uint32_t owner = (packed & S::OWNER_MASK) >> S::OWNER_SHIFT;
    const uint32_t ownership = (packed & S::OWNERSHIP_KIND_MASK) >> S::OWNERSHIP_KIND_SHIFT;
    return (static_cast<uint32_t>(resourceId) & WIRE_RESOURCE_MASK) | (sequence << WIRE_SEQUENCE_SHIFT) |
           (state << WIRE_STATE_SHIFT) | (kind << WIRE_KIND_SHIFT) | (owner << WIRE_OWNER_SHIFT) |
           (ownership << WIRE_OWNERSHIP_KIND_SHIFT);
}

[[gnu::always_inline]] inline uint32_t FromWireWord(uint32_t wire) {
    using S = tZombieDeadReckonSnapshot;
    const uint32_t sequence = (wire >> WIRE_SEQUENCE_SHIFT) & 0x3F;
    const uint32_t state = (wire >> WIRE_STATE_SHIFT) & 0x3F;
    const uint32_t kind = (wire >> WIRE_KIND_SHIFT) & 0x7;
    const uint32_t owner = (wire >> WIRE_OWNER_SHIFT) & 0x3;
    const uint32_t ownership = (wire >> WIRE_OWNERSHIP_KIND_SHIFT) & 0x3;
    return state | (owner << S::OWNER_SHIFT) | (ownership << S::OWNERSHIP_KIND_SHIFT) | (kind << S::TARGET_KIND_SHIFT) |
           (sequence << S::SEQUENCE_SHIFT);
}

// The refusals, logged out of line; each answers what its caller returns.
inline constexpr int32_t READ_SHORT = 0;
inline constexpr int32_t READ_SIZE = 1;
inline constexpr int32_t READ_NOT_A_NUMBER = 2;
bool RefuseRead(int32_t reason, int32_t size);
int32_t RefuseWrite();

}  // namespace zombiesnapshotwire

inline bool tZombieDeadReckonSnapshot::IsFinite() const {
    return zombiesnapshotwire::IsFiniteBits(mPosition.x, mPosition.y, mPosition.z, mHeading);
}

inline int32_t tZombieDeadReckonSnapshot::Write(int32_t resourceId, uint8_t* buffer, int32_t size) const {
    using namespace zombiesnapshotwire;
    // The sender's own fault: such a snapshot would move the peer's zombie nowhere sensible.
    if (!IsFinite()) return RefuseWrite();
    if (buffer == nullptr || size < 0) return 0;
    // The size follows the target kind, so the fields take one bounds check between them.
    const int32_t written = GetTargetKind() != 0 ? MAX_WIRE_SIZE : MIN_WIRE_SIZE;
    cPacketBuffer packet(buffer, size, cPacketBuffer::MODE_BINARY);
    cPacketBuffer::cFieldRun run = packet.ClaimRun(written);
    if (!run.IsValid()) return 0;
    run.WriteUInt("mAnimation", mAnimation);
    run.WritePackedVector("mPosition", mPosition.x, mPosition.y, mPosition.z);
    run.WriteHalfFloat("mHeading", mHeading);
    run.WriteUInt("mU32", ToWireWord(mPacked, resourceId));
    if (GetTargetKind() != 0) run.WriteUShort("mTargetId", static_cast<uint32_t>(GetTargetId()) & TARGET_ID_WIRE_MASK);
    return written;
}

inline bool tZombieDeadReckonSnapshot::Read(const uint8_t* buffer, int32_t size, int32_t* resourceId) {
    using namespace zombiesnapshotwire;
    if (buffer == nullptr || size < MIN_WIRE_SIZE) return RefuseRead(READ_SHORT, size);
    // The target kind in "mU32" (bits 25-27, the first byte's bits 1-3) says whether a target id
    // follows, so the body's one size is known before it is read.
    constexpr int32_t WIRE_WORD_OFFSET = 4 + 8 + 2;
    const uint32_t kind = (buffer[WIRE_WORD_OFFSET] >> (WIRE_KIND_SHIFT - 24)) & 0x7;
    if (size != (kind != 0 ? MAX_WIRE_SIZE : MIN_WIRE_SIZE)) return RefuseRead(READ_SIZE, size);
    // The reader only reads: the buffer's bytes are never written through it.
    cPacketBuffer packet(const_cast<uint8_t*>(buffer), size, cPacketBuffer::MODE_BINARY);
    cPacketBuffer::cFieldRun run = packet.ClaimRun(size);
    // The fields stay in locals until they are all read and checked: the snapshot is unchanged by
    // a refusal, and no copy of a whole record is read back before its stores land.
    const uint32_t animation = run.ReadUInt();
    float x, y, z;
    run.ReadPackedVector(x, y, z);
    const float heading = run.ReadHalfFloat();
    const uint32_t wire = run.ReadUInt();
    uint32_t packed = FromWireWord(wire);
    if (kind != 0) {
        const uint32_t id = run.ReadUShort() & TARGET_ID_WIRE_MASK;
        if (kind <= LAST_TARGET_KIND)
            packed |= id << TARGET_ID_SHIFT;
        else
            packed &= ~TARGET_KIND_MASK;
    }
    if (!IsFiniteBits(x, y, z, heading)) return RefuseRead(READ_NOT_A_NUMBER, size);
    mAnimation = animation;
    mHeading = heading;
    mPosition.x = x;
    mPosition.y = y;
    mPosition.z = z;
    mPacked = packed;
    if (resourceId != nullptr) *resourceId = static_cast<int32_t>(wire & WIRE_RESOURCE_MASK);
    return true;
}

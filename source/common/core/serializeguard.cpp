// The serialisation guard and the 21-bit float packing.
#include "source/common/core/serializeguard.h"

#include <cstring>

#include "library/systemlib/common/debug.h"

namespace {

// Passes a known marker through a stream and compares what comes back, and packs floats for sync
// fields. The mode picks the marker and its width; Check splits it into bytes, hands them to the
// stream and reassembles them. A reading stream has overwritten the bytes by then, so a different
// value shows that reader and writer are out of step.
struct tGuardKind {
    uint32_t mValue;
    uint32_t mSize;
};

tGuardKind GuardKind(int32_t mode) {
    if (mode == 0) return {cSerializeGuard::MODE0_VALUE, 4};
    if (mode == 1) return {cSerializeGuard::MODE1_VALUE, 4};
    return {cSerializeGuard::OTHER_VALUE, 1};
}

}  // namespace

bool cSerializeGuard::Check(cSerializeStream& stream, uint32_t& cursor, int32_t mode) {
    // The counter stays raised while the block is serialised, so a check made from inside it
    // succeeds without touching the cursor.
    if (stream.mNesting > 0) return true;
    ++stream.mNesting;
    tGuardKind kind = GuardKind(mode);
    uint8_t bytes[4] = {};
    for (uint32_t i = 0; i < kind.mSize; ++i) bytes[i] = static_cast<uint8_t>(kind.mValue >> (8 * i));
    bool result = stream.SerializeBlock(cursor, bytes, kind.mSize, 0);
    if (result) {
        uint32_t read = 0;
        for (uint32_t i = 0; i < kind.mSize; ++i) read |= static_cast<uint32_t>(bytes[i]) << (8 * i);
        result = read == kind.mValue;
        if (!result && !gFinal) dbAssert(result && "oh oh, the guard doesn't match, guaranteed desync!");
    }
    --stream.mNesting;
    return result;
}

int32_t PackFloat21(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    // For 1.0 the exponent is 0 and the result 15 << 15, or 0x78000; -1.0 gives 0xFFF78000. Zero
    // has exponent -127, is clamped to -15 and packs to 0.
    int32_t exponent = static_cast<int32_t>((bits >> 23) & 0xFF) - 127;
    if (exponent < -15) exponent = -15;
    if (exponent > 15) exponent = 15;
    uint32_t packed = (static_cast<uint32_t>(exponent + 15) << 15) | ((bits & 0x7FFFFF) >> 8);
    if (bits & 0x80000000u) packed |= 0xFFF00000u;
    return static_cast<int32_t>(packed);
}

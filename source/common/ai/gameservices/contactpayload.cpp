// The deferred contact's payload: little-endian words in a fixed order.
#include "source/common/ai/gameservices/contactpayload.h"

#include <cstring>

namespace {

// One term for each field in writing order: a vector takes 12 bytes, a float or word 4, which
// makes 24 + 28 + 24 = 76 bytes. A new field must be added here, in the writer and in the reader
// alike.
constexpr int32_t PAYLOAD_BYTES = 12 + 12 + 4 + 4 + 4 + 4 + 4 + 4 + 4 + 12 + 12;
static_assert(PAYLOAD_BYTES <= AI_CONTACT_PAYLOAD_SIZE, "the report must fit the queue's payload");

// Borrows the buffer and moves through it without a bounds check; the size check above is what
// keeps the writes inside.
class cPayloadWriter {
public:
    explicit cPayloadWriter(uint8_t* bytes) : mBytes(bytes) {}
    void Word(uint32_t value) {
        // The lowest byte goes first whatever the host's byte order: 0x11223344 is stored as 44 33
        // 22 11.
        for (int32_t i = 0; i < 4; ++i) mBytes[mAt++] = static_cast<uint8_t>(value >> (8 * i));
    }
    void Float(float value) {
        uint32_t bits;
        // Copies the bit pattern instead of converting the value, so the reader gets back exactly
        // the same float.
        std::memcpy(&bits, &value, sizeof(bits));
        Word(bits);
    }
    void Vector(const COORD3& v) {
        Float(v.x);
        Float(v.y);
        Float(v.z);
    }

private:
    uint8_t* mBytes;
    int32_t mAt = 0;
};

class cPayloadReader {
public:
    explicit cPayloadReader(const uint8_t* bytes) : mBytes(bytes) {}
    uint32_t Word() {
        uint32_t value = 0;
        // The byte is widened to unsigned before the shift, since a byte of 0x80 or more shifted
        // by 24 would not fit a signed int.
        for (int32_t i = 0; i < 4; ++i) value |= static_cast<uint32_t>(mBytes[mAt++]) << (8 * i);
        return value;
    }
    float Float() {
        const uint32_t bits = Word();
        float value;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }
    COORD3 Vector() {
        // Separate statements fix the reading order; as constructor arguments the three calls
        // could run in any order and swap the components.
        const float x = Float();
        const float y = Float();
        const float z = Float();
        return COORD3(x, y, z);
    }

private:
    const uint8_t* mBytes;
    int32_t mAt = 0;
};

}  // namespace

tPhysicsContact WriteContactPayload(const tCollisionReport& report) {
    tPhysicsContact contact;
    cPayloadWriter out(contact.mPayload);
    out.Vector(report.mPosition);
    out.Vector(report.mNormal);
    out.Float(report.mDistance);
    out.Float(report.mEventValue);
    out.Word(report.mShapeKeyA);
    out.Word(report.mShapeKeyB);
    out.Word(report.mMaterialA);
    out.Word(report.mMaterialB);
    // Both flags share one word: 1 for material A alone, 2 for B alone, 3 for both.
    out.Word((report.mHasMaterialA ? 1u : 0u) | (report.mHasMaterialB ? 2u : 0u));
    out.Vector(report.mVelocityA);
    out.Vector(report.mVelocityB);
    return contact;
}

// Must read in exactly the order WriteContactPayload writes, as the payload carries no tags.
// Report fields outside the payload keep their defaults.
tCollisionReport ReadContactPayload(const tPhysicsContact& contact) {
    tCollisionReport report;
    cPayloadReader in(contact.mPayload);
    report.mPosition = in.Vector();
    report.mNormal = in.Vector();
    report.mDistance = in.Float();
    report.mEventValue = in.Float();
    report.mShapeKeyA = in.Word();
    report.mShapeKeyB = in.Word();
    report.mMaterialA = in.Word();
    report.mMaterialB = in.Word();
    const uint32_t hasMaterial = in.Word();
    report.mHasMaterialA = (hasMaterial & 1u) != 0;
    report.mHasMaterialB = (hasMaterial & 2u) != 0;
    report.mVelocityA = in.Vector();
    report.mVelocityB = in.Vector();
    return report;
}

// The co-op session's share of prop motion: the network state an owner sends of a prop, its wire
// form, the ownership check of a received state against the prop's context word, and the sync list
// of the props being steered towards what their owners sent.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cGuardedStream;

constexpr int32_t PROP_NET_SHARED_OWNER = 4;
constexpr int32_t PROP_NET_NUM_PLAYERS = 4;

// The prop's context word: owner in bits 0-2, the players' 2-bit claims in bits 3-10, the send
// sequence in bits 16-20, the received sequence in bits 21-25 and the linked-hidden mark in bit 26.
constexpr uint32_t PROP_CONTEXT_SEND_SEQUENCE_SHIFT = 16;
constexpr uint32_t PROP_CONTEXT_RECEIVED_SEQUENCE_SHIFT = 21;
constexpr uint32_t PROP_CONTEXT_SEQUENCE_MASK = 0x1F;
constexpr uint32_t PROP_CONTEXT_LINKED_HIDDEN = 0x4000000;
inline int32_t GetPropContextOwner(uint32_t word) { return static_cast<int32_t>(word & 0x7u); }
inline int32_t GetPropSendSequence(uint32_t word) {
    return static_cast<int32_t>((word >> PROP_CONTEXT_SEND_SEQUENCE_SHIFT) & PROP_CONTEXT_SEQUENCE_MASK);
}
inline int32_t GetPropReceivedSequence(uint32_t word) {
    return static_cast<int32_t>((word >> PROP_CONTEXT_RECEIVED_SEQUENCE_SHIFT) & PROP_CONTEXT_SEQUENCE_MASK);
}
// The next send sequence (modulo 32) stored in the word; answers it.
int32_t AdvancePropSendSequence(uint32_t& word);

class cPropNetState {
public:
    // The packed word: owner bits 0-2, context value bits 3-4, sequence bits 5-9, parity bit 10;
    // the fill leaves bits 11-15 as they are.
    static constexpr int32_t SHORT_WIRE_SIZE = 26;  // word, position, linear velocity
    static constexpr int32_t FULL_WIRE_SIZE = 54;   // and rotation and angular velocity

    explicit cPropNetState(bool shortForm = false) : mShortForm(shortForm ? 1 : 0) {}
    virtual ~cPropNetState() = default;
    cPropNetState(const cPropNetState&) = default;
    cPropNetState& operator=(const cPropNetState&) = default;

    // The whole packed word first, then position, rotation, both velocities and the short-form byte.
    virtual void CopyFrom(const cPropNetState& other);
    // The packed word's low eleven bits from the four values, each cut to its width.
    void SetHeader(int32_t owner, int32_t context, int32_t sequence, int32_t parity);
    // The header, then the prop's motion.
    void Fill(int32_t owner, int32_t context, int32_t sequence, int32_t parity, const COORD3& position,
              const QUAT& rotation, const COORD3& linearVelocity, const COORD3& angularVelocity);

    int32_t GetOwner() const { return mWord & 0x7; }
    int32_t GetContext() const { return (mWord >> 3) & 0x3; }
    int32_t GetSequence() const { return (mWord >> 5) & 0x1F; }
    int32_t GetParity() const { return (mWord >> 10) & 0x1; }
    int32_t GetWireSize() const { return mShortForm != 0 ? SHORT_WIRE_SIZE : FULL_WIRE_SIZE; }

    // The record little-endian; the bytes written, -1 when it does not fit.
    int32_t Write(uint8_t* out, int32_t size) const;
    // A peer's record in the state's own form: false, with the state unchanged, for a short record,
    // an owner above 4, a value that is not finite or a rotation of no length. The rotation is
    // normalised. Answers the bytes read through consumed.
    bool Read(const uint8_t* data, int32_t size, int32_t* consumed = nullptr);

    uint16_t mWord = 0;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    QUAT mRotation;
    COORD3 mLinearVelocity{0.0f, 0.0f, 0.0f};
    COORD3 mAngularVelocity{0.0f, 0.0f, 0.0f};
    uint8_t mShortForm = 0;

private:
    bool Serialize(cGuardedStream& stream);
};

// The record of a state class that adds its own fields after the prop state: the base fields, then the
// class's (extraSize bytes, through its writer); -1 when it does not fit.
template <typename tState>
int32_t WriteExtendedPropNetState(const tState& state, uint8_t* out, int32_t size, int32_t extraSize,
                                  int32_t (tState::*writeExtra)(uint8_t*, int32_t) const) {
    const int32_t base = state.cPropNetState::Write(out, size - extraSize);
    if (base < 0 || (state.*writeExtra)(out + base, size - base) < 0) return -1;
    return base + extraSize;
}
// A peer's record of such a class: false, with the state unchanged, when the base's reader or the
// class's refuses it. Answers the bytes read through consumed.
template <typename tState>
bool ReadExtendedPropNetState(tState& state, const uint8_t* data, int32_t size, int32_t* consumed, int32_t extraSize,
                              bool (tState::*readExtra)(const uint8_t*, int32_t)) {
    tState read(state.mShortForm != 0);
    int32_t base = 0;
    if (!read.cPropNetState::Read(data, size, &base) || !(read.*readExtra)(data + base, size - base)) return false;
    state.CopyFrom(read);
    if (consumed != nullptr) *consumed = base + extraSize;
    return true;
}

// The empty state of props whose game object has none of its own.
const cPropNetState& GetEmptyPropNetState();

// What precedes a state on the wire: {net kind, the prop's instance id, 0}.
struct tPropNetHeader {
    static constexpr int32_t WIRE_SIZE = 12;
    int32_t mKind = 0;
    int32_t mInstanceId = -1;
    int32_t mReserved = 0;
    int32_t Write(uint8_t* out, int32_t size) const;
    bool Read(const uint8_t* data, int32_t size);
};

// The receive double buffer of a prop: the network code fills the buffer the next Take returns.
struct tPropNetBuffers {
    int32_t mPending = 0;
    int32_t mIndex = 0;
    cPropNetState mBuffers[2];
    // Clears the pending word, flips the index and answers the second buffer when the old index
    // was not 0, the first otherwise.
    cPropNetState& Take();
    // The buffer the next Take answers, marked pending.
    cPropNetState& Next();
};

// The network code's record of what a prop last sent.
struct tPropSendTracking {
    float mTime = 0.0f;  // since the last send; negative forces one
    bool mForce = false;
    COORD3 mSentPosition{0.0f, 0.0f, 0.0f};
    QUAT mSentRotation;
    COORD3 mSentLinearVelocity{0.0f, 0.0f, 0.0f};
    COORD3 mSentAngularVelocity{0.0f, 0.0f, 0.0f};
    COORD3 mLinearVelocity{0.0f, 0.0f, 0.0f};  // refreshed on every check
    COORD3 mAngularVelocity{0.0f, 0.0f, 0.0f};
};

// A prop being steered towards a received state.
struct tPropSyncEntry {
    int32_t mInstanceId = -1;  // -1: free
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    QUAT mRotation;
    COORD3 mLinearVelocity{0.0f, 0.0f, 0.0f};
    COORD3 mAngularVelocity{0.0f, 0.0f, 0.0f};
    bool mReset = false;
    float mLastError = 0.0f;
};

class cPropSyncList {
public:
    static constexpr int32_t MAX_ENTRIES = 64;

    tPropSyncEntry* Find(int32_t instanceId);
    // A new entry for the prop, or null when the list is full (logged).
    tPropSyncEntry* Add(int32_t instanceId);
    void Remove(int32_t instanceId);
    int32_t Count() const;
    void Clear();
    // Entry 0 to MAX_ENTRIES - 1, free ones (instance id -1) among them; null outside.
    tPropSyncEntry* GetEntry(int32_t index) { return index >= 0 && index < MAX_ENTRIES ? &mEntries[index] : nullptr; }

private:
    tPropSyncEntry mEntries[MAX_ENTRIES];
};

// The ownership check of a received state (the online AI's receive of props), run by the prop once
// it takes the state. A state of another session generation is logged and refused. The sender's
// claim is then recorded, the received sequence stored, and the state accepted when the owner is
// the state's owner or the shared owner.
bool CheckPropNetContext(uint32_t& contextWord, const cPropNetState& state, int32_t sessionParity, int32_t instanceId,
                         const char* name);
// Who may send a state: a peer speaks only for itself, and the host for the shared owner too.
bool IsPropNetSenderAllowed(const cPropNetState& state, int32_t senderUser, int32_t hostUser);

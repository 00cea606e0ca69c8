// Prop network states, their wire form and the ownership check of a received one.
#include "source/common/ai/onlineai/propnetstate.h"

#include <cmath>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/environmentmanager/propcontrolword.h"
#include "source/common/storage/guardedstream.h"

namespace {

// Packs, unpacks and checks the motion records that peers exchange about props, and keeps the
// small tables that go with them. Writing and reading a record share one Serialize, so both
// directions follow the same field order, and Read checks the values before its own state changes.
// An arriving record goes into the buffer that Next answers, Take hands that buffer to the prop,
// and CheckPropNetContext then settles the state against the prop's context word. The sync list is
// a fixed table in which instance id -1 marks a free slot.
bool IsFinite(const COORD3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool Vector(cGuardedStream& stream, COORD3& v) { return stream.Value(v.x) && stream.Value(v.y) && stream.Value(v.z); }

}  // namespace

int32_t AdvancePropSendSequence(uint32_t& word) {
    // The mask makes 31 wrap to 0. Clearing the old five bits before the OR leaves the owner, the
    // claims and the received sequence in the word untouched.
    const uint32_t next = (static_cast<uint32_t>(GetPropSendSequence(word)) + 1) & PROP_CONTEXT_SEQUENCE_MASK;
    word = (word & ~(PROP_CONTEXT_SEQUENCE_MASK << PROP_CONTEXT_SEND_SEQUENCE_SHIFT)) |
           (next << PROP_CONTEXT_SEND_SEQUENCE_SHIFT);
    return static_cast<int32_t>(next);
}

// ---- cPropNetState ----

void cPropNetState::CopyFrom(const cPropNetState& other) {
    mWord = other.mWord;
    mPosition = other.mPosition;
    mRotation = other.mRotation;
    mLinearVelocity = other.mLinearVelocity;
    mAngularVelocity = other.mAngularVelocity;
    mShortForm = other.mShortForm;
}

void cPropNetState::SetHeader(int32_t owner, int32_t context, int32_t sequence, int32_t parity) {
    // Owner 2, context 1, sequence 5 and parity 1 pack to 2 + 8 + 160 + 1024 = 0x4AA. A value too
    // wide for its field is cut silently: sequence 32 is stored as 0.
    const uint32_t packed = (static_cast<uint32_t>(owner) & 0x7u) | ((static_cast<uint32_t>(context) & 0x3u) << 3) |
                            ((static_cast<uint32_t>(sequence) & 0x1Fu) << 5) |
                            ((static_cast<uint32_t>(parity) & 0x1u) << 10);
    mWord = static_cast<uint16_t>((mWord & 0xF800u) | packed);
}

void cPropNetState::Fill(int32_t owner, int32_t context, int32_t sequence, int32_t parity, const COORD3& position,
                         const QUAT& rotation, const COORD3& linearVelocity, const COORD3& angularVelocity) {
    SetHeader(owner, context, sequence, parity);
    mPosition = position;
    mRotation = rotation;
    mLinearVelocity = linearVelocity;
    mAngularVelocity = angularVelocity;
}

bool cPropNetState::Serialize(cGuardedStream& stream) {
    // The stream's mode decides whether these calls store or load, so a change of order here
    // changes both directions at once. The word, position and linear velocity make the 26 bytes of
    // the short form.
    if (!stream.Value(mWord) || !Vector(stream, mPosition) || !Vector(stream, mLinearVelocity)) return false;
    // The form itself is not on the wire: the reader must already be set to the form the writer
    // used, or it takes the wrong number of bytes.
    if (mShortForm != 0) return true;
    return stream.Value(mRotation.x) && stream.Value(mRotation.y) && stream.Value(mRotation.z) &&
           stream.Value(mRotation.w) && Vector(stream, mAngularVelocity);
}

int32_t cPropNetState::Write(uint8_t* out, int32_t size) const {
    if (out == nullptr || size < 0) return -1;
    // Serialize takes its fields by reference for loading too, so it cannot run on a const state;
    // the copy stands in for it.
    cPropNetState copy(*this);
    cGuardedStream stream = cGuardedStream::Writing(out, static_cast<size_t>(size));
    return copy.Serialize(stream) ? static_cast<int32_t>(stream.GetPosition()) : -1;
}

bool cPropNetState::Read(const uint8_t* data, int32_t size, int32_t* consumed) {
    if (data == nullptr || size < 0) return false;
    // Read into a copy: a refused record leaves this state as it was.
    cPropNetState read(mShortForm != 0);
    read.mWord = mWord;
    cGuardedStream stream = cGuardedStream::Reading(data, static_cast<size_t>(size));
    if (!read.Serialize(stream)) {
        dbLog("cPropNetState::Read: the record ends early\n");
        return false;
    }
    // Three bits can hold 5 to 7, which name neither a player nor the shared owner; 4 passes.
    if (read.GetOwner() > PROP_NET_SHARED_OWNER) {
        dbLog("cPropNetState::Read: owner %d names no player\n", read.GetOwner());
        return false;
    }
    const QUAT& q = read.mRotation;
    if (!IsFinite(read.mPosition) || !IsFinite(read.mLinearVelocity) || !IsFinite(read.mAngularVelocity) ||
        !std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w)) {
        dbLog("cPropNetState::Read: a value is not finite\n");
        return false;
    }
    const float lengthSq = q.Dot(q);
    // Finite parts can still give an infinite sum: 1e20 squared overflows a float. The negated
    // comparison also catches a NaN, and a length near 0 would spoil the division in the
    // normalising below.
    if (!(lengthSq > 1e-12f) || !std::isfinite(lengthSq)) {
        dbLog("cPropNetState::Read: the rotation has no length\n");
        return false;
    }
    read.mRotation = q.GetNormalized();
    // CopyFrom is virtual, so a derived state's override runs here with a plain cPropNetState as
    // its source and must not assume its own type.
    CopyFrom(read);
    if (consumed != nullptr) *consumed = static_cast<int32_t>(stream.GetPosition());
    return true;
}

const cPropNetState& GetEmptyPropNetState() {
    // Built on the first call and shared by all callers, so the reference stays valid after the
    // return.
    static const cPropNetState empty;
    return empty;
}

// ---- tPropNetHeader ----

int32_t tPropNetHeader::Write(uint8_t* out, int32_t size) const {
    if (out == nullptr || size < WIRE_SIZE) return -1;
    tPropNetHeader copy = *this;
    cGuardedStream stream = cGuardedStream::Writing(out, static_cast<size_t>(size));
    return stream.Value(copy.mKind) && stream.Value(copy.mInstanceId) && stream.Value(copy.mReserved) ? WIRE_SIZE : -1;
}

bool tPropNetHeader::Read(const uint8_t* data, int32_t size) {
    if (data == nullptr || size < WIRE_SIZE) return false;
    cGuardedStream stream = cGuardedStream::Reading(data, static_cast<size_t>(size));
    // Filled on the side, so a failed read leaves this header as it was.
    tPropNetHeader read;
    if (!stream.Value(read.mKind) || !stream.Value(read.mInstanceId) || !stream.Value(read.mReserved)) return false;
    *this = read;
    return true;
}

// ---- tPropNetBuffers ----

cPropNetState& tPropNetBuffers::Take() {
    // The pending word is cleared but not tested, so the caller checks it first; a Take with
    // nothing waiting still flips the index. From index 0, Take answers buffer 0 and sets the
    // index to 1, so the following Next fills buffer 1 while the prop still reads buffer 0.
    mPending = 0;
    const int32_t old = mIndex;
    mIndex = old != 0 ? 0 : 1;
    return old != 0 ? mBuffers[1] : mBuffers[0];
}

cPropNetState& tPropNetBuffers::Next() {
    // The mark goes up before the caller has filled the buffer, so the filling must be finished
    // before Take runs. A second Next without a Take answers the same buffer, and the newer record
    // replaces the older.
    mPending = 1;
    return mIndex != 0 ? mBuffers[1] : mBuffers[0];
}

// ---- cPropSyncList ----

tPropSyncEntry* cPropSyncList::Find(int32_t instanceId) {
    // Free slots carry -1, so a search for it would answer a free slot as if it were a prop.
    if (instanceId == -1) return nullptr;
    for (tPropSyncEntry& entry : mEntries)
        if (entry.mInstanceId == instanceId) return &entry;
    return nullptr;
}

tPropSyncEntry* cPropSyncList::Add(int32_t instanceId) {
    if (instanceId == -1) return nullptr;
    // A prop already listed gets its entry back with the contents kept, so it never holds two
    // slots.
    if (tPropSyncEntry* found = Find(instanceId)) return found;
    for (tPropSyncEntry& entry : mEntries) {
        if (entry.mInstanceId != -1) continue;
        entry = tPropSyncEntry{};
        entry.mInstanceId = instanceId;
        return &entry;
    }
    dbLog("cPropSyncList: no room for prop 0x%x, it snaps instead\n", static_cast<uint32_t>(instanceId));
    return nullptr;
}

void cPropSyncList::Remove(int32_t instanceId) {
    if (tPropSyncEntry* entry = Find(instanceId)) *entry = tPropSyncEntry{};
}

int32_t cPropSyncList::Count() const {
    int32_t count = 0;
    for (const tPropSyncEntry& entry : mEntries) count += entry.mInstanceId != -1 ? 1 : 0;
    return count;
}

void cPropSyncList::Clear() {
    for (tPropSyncEntry& entry : mEntries) entry = tPropSyncEntry{};
}

// ---- Ownership ----

bool CheckPropNetContext(uint32_t& contextWord, const cPropNetState& state, int32_t sessionParity, int32_t instanceId,
                         const char* name) {
    // Only the lowest bit of the session's number is compared, so generations 6 and 8 look alike.
    // The refusal comes before the context word is touched.
    if (state.GetParity() != (sessionParity & 1)) {
        dbLog("cOnlineAI::RecvProps - discarding prop (%d %s) due to context mismatch\n", instanceId,
              name != nullptr ? name : "");
        return false;
    }
    const int32_t owner = state.GetOwner();
    // The shared owner, 4, has no claim bits in the word, so only players 0 to 3 have a claim
    // recorded.
    if (owner < PROP_NET_NUM_PLAYERS && GetControlMark(contextWord, owner) != static_cast<uint32_t>(state.GetContext()))
        SetRenderLayerBits(contextWord, owner, static_cast<uint32_t>(state.GetContext()), false);
    contextWord = (contextWord & ~(PROP_CONTEXT_SEQUENCE_MASK << PROP_CONTEXT_RECEIVED_SEQUENCE_SHIFT)) |
                  ((static_cast<uint32_t>(state.GetSequence()) & PROP_CONTEXT_SEQUENCE_MASK)
                   << PROP_CONTEXT_RECEIVED_SEQUENCE_SHIFT);
    // Read after the claim is stored, so a change to the owner bits made there counts. A state of
    // owner 2 is refused while the word names 1 and accepted when it names 2 or 4; a refusal here
    // does not undo the claim or the sequence.
    const int32_t now = GetPropContextOwner(contextWord);
    return now == owner || now == PROP_NET_SHARED_OWNER;
}

bool IsPropNetSenderAllowed(const cPropNetState& state, int32_t senderUser, int32_t hostUser) {
    const int32_t owner = state.GetOwner();
    // The range test keeps a sender numbered 4 from passing as the shared owner's own voice; that
    // owner is left to the host test below.
    if (owner == senderUser && owner < PROP_NET_NUM_PLAYERS) return true;
    return owner == PROP_NET_SHARED_OWNER && senderUser == hostUser;
}

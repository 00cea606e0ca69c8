// The data units' wire forms and their destination bookkeeping. A received unit is refused, logged,
// before anything of it is kept when its sizes or counts disagree with the bytes present.
#include "source/common/online/on_resources/dataunit.h"

#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "library/systemlib/common/debug.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/core/game.h"
#include "source/common/core/packetbuffer.h"
#include "source/common/core/scene.h"
#include "source/common/online/on_core/onlinelog.h"

namespace {

// Indexed by kind, in the same order as MAKERS in cDataUnit::Create. A kind added without a name
// here would leave a null pointer at its place.
constexpr const char* KIND_NAMES[NUM_DATA_UNIT_KINDS] = {"Event",  "NFS",     "Player", "Prop",
                                                         "Zombie", "Padding", "Voice"};

// Per-datagram detail goes to the online log only when somebody reads it.
void DetailLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DetailLog(const char* format, ...) {
    if (gFinal || !cOnlineLog::Get().WantsLines()) return;
    char line[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof(line), format, arguments);
    va_end(arguments);
    // The finished line goes through "%s" so that a percent sign in it is not taken for a format
    // again. Lines longer than 511 characters are cut by vsnprintf.
    cOnlineLog::Get().Print("%s", line);
}

// Out of line and cold: a refusal is rare, and its logging stays off the unpack path.
[[gnu::cold, gnu::noinline]] int32_t Refuse(const tDataUnitHeader& header, const char* why) {
    // Returning -1 lets an Unpack log and fail in one statement; BuildAndUnpack turns that into a
    // null unit.
    dbLog("cDataUnit::Unpack - %s unit of %d bytes from port %u refused: %s\n", GetDataUnitKindName(header.mKind),
          header.mSize, header.mSender.mPort, why);
    return -1;
}

// The zombies a received player unit may name: the zombie table of the game scene, none without one.
int32_t GetReceivedZombieLimit() {
    cGame* game = cGame::Instance();
    cScene* scene = game != nullptr ? game->GetGameScene() : nullptr;
    cZombieManager* zombies = scene != nullptr ? scene->GetZombieManager() : nullptr;
    // A limit of 0 makes the caller's index test refuse each zombie index, so a player unit that
    // arrives before there is a game scene cannot name one.
    return zombies != nullptr ? zombies->GetZombieCapacity() : 0;
}

// Builds the kind's unit in storage and unpacks it there, calling the kind's own Unpack; null (the
// unit ended) when its bytes are refused. Flattened: the unit's constructor and Unpack are one body
// with no call between them (the refusals' logging stays out of line).
template <typename tUnit>
[[gnu::flatten]] cDataUnit* BuildAndUnpack(void* storage, const tDataUnitHeader& header, const uint8_t* unit, int32_t length,
                          int32_t capacity) {
    // Default-initialised: the members take their initialisers, the data arrays are not cleared.
    tUnit* made = new (storage) tUnit;
    // The qualified name binds the call to this kind's Unpack without virtual dispatch, which is
    // what lets it be inlined here.
    if (made->tUnit::Unpack(header, unit, length, capacity) < 0) {
        // The storage belongs to the caller, so the unit is only ended, not freed.
        made->~tUnit();
        return nullptr;
    }
    return made;
}

}  // namespace

// Takes kinds outside the range as well, because Refuse and the logs pass on numbers that came
// from received headers.
const char* GetDataUnitKindName(int32_t kind) {
    return kind >= 0 && kind < NUM_DATA_UNIT_KINDS ? KIND_NAMES[kind] : "invalid";
}

const char* GetTrafficClassName(int32_t reliable) { return reliable != 0 ? "Reliable" : "Unreliable"; }

// ---- The base unit ----

void cDataUnit::Reset() {
    for (tUnitAddress& address : mAddrs) address = tUnitAddress();
    mNumAddrs = 0;
    mFlags = FILL_BYTE;
    mKind = FILL_BYTE;
    mSize = FILL_SHORT;
    mSequence = FILL_SHORT;
}

// Removal leaves a hole holding a default address, so the search runs over all places instead of
// stopping at mNumAddrs. A null address is turned away first, since it could otherwise match such
// a hole.
int32_t cDataUnit::FindAddr(const tUnitAddress& to) const {
    if (to.IsNull()) return -1;
    for (int32_t n = 0; n < MAX_ADDRS; ++n)
        if (mAddrs[n] == to) return n;
    return -1;
}

// The base unit has one number for all its destinations and ignores the address; cDataUnitReliable
// overrides this with one number per address.
uint16_t cDataUnit::GetSequenceNum(const tUnitAddress&) const { return mSequence; }

void cDataUnit::SetSequenceNum(const tUnitAddress&, uint16_t number) { mSequence = number; }

bool cDataUnit::RemoveAddr(const tUnitAddress& to) {
    const int32_t index = FindAddr(to);
    if (index < 0) return false;
    // The later addresses are not moved down: cDataUnitReliable keeps its sequence numbers and
    // marks under the same index, and moving an address would part it from them.
    mAddrs[index] = tUnitAddress();
    if (mNumAddrs > 0) --mNumAddrs;
    return true;
}

int32_t cDataUnit::ToString(char*, int32_t) const {
    dbLog("cDataUnit::ToString - a %s unit has no text\n", GetDataUnitKindName(GetType()));
    return -1;
}

int32_t cDataUnit::WriteHeader(uint16_t sequence, uint8_t* out, int32_t capacity) const {
    cPacketBuffer buffer(out, capacity, cPacketBuffer::MODE_BINARY);
    // The size field written below is mSize, the payload's length without this header. Create adds
    // the header length back when it checks a received unit.
    cPacketBuffer::cFieldRun run = buffer.ClaimRun(GetHeaderLen());
    if (!run.IsValid()) return -1;
    const uint32_t packed = (static_cast<uint32_t>(mKind) & tDataUnitHeader::KIND_MASK) |
                            (IsDataUnitKindReliable(mKind) ? tDataUnitHeader::RELIABLE_BIT : 0u);
    run.WriteUShort("mShort", packed);
    run.WriteUShort("size", mSize);
    run.WriteUShort("seqnum", sequence);
    return GetHeaderLen();
}

// The units that pack themselves are their own header's kind and size (a holder that keeps its unit
// elsewhere forwards Pack to it), so the header is written from the members, not through the getters.
template <typename tPayloadWriter>
int32_t cDataUnit::PackAs(uint16_t sequence, uint8_t* out, int32_t capacity, tPayloadWriter writePayload) {
    if (out == nullptr || capacity <= GetHeaderLen()) return -1;
    // The payload is written first, behind a gap for the header, so a payload that fails ends the
    // pack before a header exists.
    const int32_t payload = writePayload(out + GetHeaderLen(), capacity - GetHeaderLen());
    if (payload < 0) return -1;
    // mSize was set together with the content, and the receiver uses it to find where the next
    // unit starts. Sending a different number of payload bytes would make it read the following
    // unit from the wrong place, so the pack fails instead.
    if (payload != mSize) {
        dbLog("cDataUnit::Pack - a %s payload of %d bytes does not match its header's %d, not sent\n",
              GetDataUnitKindName(mKind), payload, mSize);
        return -1;
    }
    if (WriteHeader(sequence, out, capacity) != GetHeaderLen()) {
        dbAssertFailed("the header size is different from the actual packed size. they must be the same.", __FILE__,
                       __LINE__);
        return -1;
    }
    return GetHeaderLen() + payload;
}

// Keeps only what the header says and looks at no payload bytes. The derived kinds call it after
// their own size checks, so a unit refused by those still has its earlier header fields.
int32_t cDataUnit::Unpack(const tDataUnitHeader& header, const uint8_t*, int32_t, int32_t) {
    mFlags = header.mReliable ? 1 : 0;
    mKind = static_cast<uint8_t>(header.mKind);
    mSize = static_cast<uint16_t>(header.mSize);
    mSequence = header.mSequence;
    return GetHeaderLen();
}

// Checks the kind and the length, then has the kind's maker build the unit in the caller's
// storage. The returned pointer points into that storage, so the unit must be ended with Destroy
// before the storage is used again. Null means that the unit was dropped and nothing is left to
// end.
cDataUnit* cDataUnit::Create(const tDataUnitHeader& header, const uint8_t* unit, int32_t length, void* storage,
                             size_t storageSize) {
    if (header.mKind < 0 || header.mKind >= NUM_DATA_UNIT_KINDS) {
        dbLog("cDataUnit::Create - a unit of kind %d from port %u names no kind, dropped\n", header.mKind,
              header.mSender.mPort);
        return nullptr;
    }
    // The length may be larger than the unit, as cDataUnitWalker passes all that remains of its
    // part; only too few bytes are refused. The Unpack methods count on this test when they read
    // header.mSize bytes without looking at length.
    if (unit == nullptr || length < GetHeaderLen() + header.mSize) {
        dbLog("cDataUnit::Create - a %s unit claims %d bytes of %d, dropped\n", GetDataUnitKindName(header.mKind),
              header.mSize, length < GetHeaderLen() ? 0 : length - GetHeaderLen());
        return nullptr;
    }
    struct tMaker {
        cDataUnit* (*mBuild)(void*, const tDataUnitHeader&, const uint8_t*, int32_t, int32_t);
        size_t mSize;
    };
    // Indexed by kind, so the rows must stay in the order of the kind numbers. Each row also
    // carries the size of its class, which the storage is measured against.
    static constexpr tMaker MAKERS[NUM_DATA_UNIT_KINDS] = {
        {BuildAndUnpack<cDataUnitEvent>, sizeof(cDataUnitEvent)},
        {BuildAndUnpack<cDataUnitNFSRecv>, sizeof(cDataUnitNFSRecv)},
        {BuildAndUnpack<cDataUnitPlayer>, sizeof(cDataUnitPlayer)},
        {BuildAndUnpack<cDataUnitProp>, sizeof(cDataUnitProp)},
        {BuildAndUnpack<cDataUnitZombie>, sizeof(cDataUnitZombie)},
        {BuildAndUnpack<cDataUnitPadding>, sizeof(cDataUnitPadding)},
        {BuildAndUnpack<cDataUnitVoice>, sizeof(cDataUnitVoice)},
    };
    const tMaker& maker = MAKERS[header.mKind];
    // Placement new does not know how large the storage is, so a unit class that has outgrown it
    // has to be caught before it is built.
    if (storage == nullptr || storageSize < maker.mSize) {
        dbAssertFailed("This will cause a memory stomp. Please increase the buffer size. ", __FILE__, __LINE__);
        return nullptr;
    }
    // The length handed on is cut to this one unit, and the capacity is that of the storage, not
    // of the received bytes.
    return maker.mBuild(storage, header, unit, GetHeaderLen() + header.mSize, static_cast<int32_t>(storageSize));
}

// ---- Reliable units ----

void cDataUnitReliable::Reset() {
    cDataUnit::Reset();
    // These arrays run in step with mAddrs: place n belongs to the address at place n.
    for (int32_t n = 0; n < MAX_ADDRS; ++n) {
        mAddrSequence[n] = FILL_SHORT;
        mPacked[n] = false;
        mQueued[n] = false;
        mAcked[n] = false;
    }
    mAckCount = 0;
}

bool cDataUnitReliable::AddAck(const tUnitAddress& from) {
    const int32_t index = FindAddr(from);
    // A repeated acknowledgement, or one from an address the unit is not for, returns false and is
    // not counted. So mAckCount counts an address once, and can be compared with the number of
    // addresses.
    if (index < 0 || mAcked[index]) return false;
    mAcked[index] = true;
    ++mAckCount;
    return true;
}

bool cDataUnitReliable::IsAckedBy(const tUnitAddress& from) const {
    const int32_t index = FindAddr(from);
    return index >= 0 && mAcked[index];
}

bool cDataUnitReliable::RemoveAddr(const tUnitAddress& to) {
    const int32_t index = FindAddr(to);
    if (index < 0) return false;
    // Taking an acknowledged address away lowers the count too. With 3 addresses and 2
    // acknowledgements, removing an acknowledged one leaves 2 and 1, so the open one still shows.
    if (mAcked[index] && mAckCount > 0) --mAckCount;
    mAddrSequence[index] = FILL_SHORT;
    mPacked[index] = mQueued[index] = mAcked[index] = false;
    // The base removal comes last because it erases the address; the index for the marks above
    // could not be looked up after it.
    return cDataUnit::RemoveAddr(to);
}

uint16_t cDataUnitReliable::GetSequenceNum(const tUnitAddress& to) const {
    const int32_t index = FindAddr(to);
    // The 0 for an unknown address cannot be told from a real number 0, so a caller that needs the
    // difference must ask FindAddr.
    return index < 0 ? 0 : mAddrSequence[index];
}

void cDataUnitReliable::SetSequenceNum(const tUnitAddress& to, uint16_t number) {
    const int32_t index = FindAddr(to);
    if (index < 0) return;
    // A new number is set even after packing; the old one is only logged, because bytes already
    // written for this address still carry it.
    if (mPacked[index])
        DetailLog("cDataUnitReliable::SetSequenceNum the seq# getting stomped is %u\n", mAddrSequence[index]);
    mAddrSequence[index] = number;
}

template <typename tPayloadWriter>
int32_t cDataUnitReliable::PackFor(const tUnitAddress& to, uint8_t* out, int32_t capacity,
                                   tPayloadWriter writePayload) {
    // The number is the destination's own, so one unit can be packed for several addresses in
    // turn, each with a different header over the same payload. An address the unit is not for
    // gets -1.
    const int32_t index = FindAddr(to);
    if (index < 0) return -1;
    const int32_t written = PackAs(mAddrSequence[index], out, capacity, writePayload);
    // Marked only after a complete pack, so IsPackedFor stays false for a destination whose bytes
    // were not written.
    if (written >= 0) mPacked[index] = true;
    return written;
}

int32_t cDataUnitReliable::MarkQueued(const tUnitAddress& to) {
    const int32_t index = FindAddr(to);
    if (index >= 0) mQueued[index] = true;
    return index;
}

bool cDataUnitReliable::IsQueuedToAny() const {
    for (int32_t n = 0; n < MAX_ADDRS; ++n)
        if (mAddrs[n].mAddress != 0 && mQueued[n]) return true;
    return false;
}

bool cDataUnitReliable::IsPackedFor(const tUnitAddress& to) const {
    const int32_t index = FindAddr(to);
    return index >= 0 && mPacked[index];
}

// ---- Event ----

void cDataUnitEvent::Reset() {
    cDataUnitReliable::Reset();
    mMessage = tBroadcastMessage();
    mReceived = false;
    mSender = tUnitAddress();
}

bool cDataUnitEvent::SetEvent(const tBroadcastMessage& message, const uint8_t* data, int32_t length) {
    // The payload is the event's wire size, its header included, and that sum is what has to stay
    // within MAX_EVENT_DATA_SIZE. The length must also match the one inside the message, because
    // the receiver works out the data's extent from the message alone.
    const int32_t payload = message.GetWireSize();
    if (payload > MAX_EVENT_DATA_SIZE || length != message.GetLength() || (length > 0 && data == nullptr)) {
        dbAssertFailed("event_size <= MAX_EVENT_DATA_SIZE", __FILE__, __LINE__);
        return false;
    }
    // All tests are done by here, so a refused event leaves the earlier one in place.
    mMessage = message;
    if (length > 0) std::memcpy(mData, data, static_cast<size_t>(length));
    mSize = static_cast<uint16_t>(payload);
    return true;
}

[[gnu::always_inline]] inline int32_t cDataUnitEvent::PackPayload(uint8_t* out, int32_t capacity) {
    const int32_t written = mMessage.WriteToWire(mData, out, capacity);
    // Zero counts as failure as well, since a written event has at least its header.
    if (written <= 0) {
        DetailLog("Pack failed!!!!\n");
        return -1;
    }
    return written;
}

int32_t cDataUnitEvent::Pack(const tUnitAddress& to, uint8_t* out, int32_t capacity) {
    const int32_t written =
        PackFor(to, out, capacity, [this](uint8_t* at, int32_t room) { return cDataUnitEvent::PackPayload(at, room); });
    if (written < 0) return -1;
    // The text is built only when the log is being read, which keeps the formatting out of the
    // normal send path.
    if (!gFinal && cOnlineLog::Get().WantsLines()) {
        char text[256];
        if (ToString(text, sizeof(text)) >= 0) DetailLog("To Net %s\n", text);
        DetailLog("seq num %u\n", GetSequenceNum(to));
    }
    return written;
}

int32_t cDataUnitEvent::Unpack(const tDataUnitHeader& header, const uint8_t* unit, int32_t length, int32_t capacity) {
    const int32_t size = header.mSize;
    if (size > MAX_EVENT_DATA_SIZE) return Refuse(header, "larger than an event");
    if (size < tBroadcastMessage::WIRE_HEADER_SIZE) return Refuse(header, "shorter than an event header");
    // The cast is needed only because the buffer takes a writable pointer; the received bytes are
    // just read here.
    cPacketBuffer peek(const_cast<uint8_t*>(unit + GetHeaderLen()), size, cPacketBuffer::MODE_BINARY);
    const uint32_t flags = static_cast<uint32_t>(peek.ReadInt());
    const int32_t data = static_cast<int32_t>(flags & tBroadcastMessage::LENGTH_MASK);
    // Works out the size that the first word implies before the header is read. With a length of
    // 12 and FLAG_NO_POSITION set, the payload must be WIRE_HEADER_SIZE + 12 bytes; without the
    // flag it must be WIRE_POSITION_SIZE longer.
    const int32_t expected =
        data + tBroadcastMessage::WIRE_HEADER_SIZE +
        ((flags & tBroadcastMessage::FLAG_NO_POSITION) ? 0 : tBroadcastMessage::WIRE_POSITION_SIZE);
    if (expected != size) return Refuse(header, "its length byte disagrees with its size");
    // Read in place (a local copied over would be read back before its stores land).
    const int32_t consumed = mMessage.ReadFromWire(unit + GetHeaderLen(), size);
    // After this the data fills exactly what follows the event header, and since size is at most
    // MAX_EVENT_DATA_SIZE, that also bounds the copy into mData. mMessage may already have changed
    // when this refuses; for a unit made by Create that does not matter, as BuildAndUnpack ends
    // it.
    if (consumed < 0 || consumed + data != size) return Refuse(header, "its event header does not read");
    cDataUnitReliable::Unpack(header, unit, length, capacity);
    CopyFieldBytes(mData, unit + GetHeaderLen() + consumed, static_cast<size_t>(data));
    mReceived = true;
    mSender = header.mSender;
    return GetHeaderLen() + size;
}

// Marks the destination as packed and acknowledged without writing any bytes. For an address the
// unit is not for, both steps do nothing, and a second call does not raise the count.
void cDataUnitEvent::FakeAck(const tUnitAddress& to) {
    const int32_t index = FindAddr(to);
    if (index >= 0) mPacked[index] = true;
    AddAck(to);
    DetailLog("cDataUnitEvent::FakeAck # ack/addr (%d/%d) \n", mAckCount, mNumAddrs);
}

int32_t cDataUnitEvent::ToString(char* text, int32_t capacity) const {
    if (text == nullptr || capacity <= 0) return -1;
    int32_t written;
    // The type byte is mData[9], so at least 10 bytes must be held before it is read; a shorter
    // network message takes the other branch.
    if ((mMessage.mFlags & FLAG_NET_MESSAGE) != 0 && mMessage.GetLength() >= 10) {
        // The message's type byte follows its size and send address.
        written = std::snprintf(text, static_cast<size_t>(capacity), "network message type %u, data size %d", mData[9],
                                mMessage.GetLength());
    } else {
        written = std::snprintf(text, static_cast<size_t>(capacity), "%s, data size %d",
                                cBroadcastEvent::GetTypeName(static_cast<uint32_t>(mMessage.GetType())),
                                mMessage.GetLength());
    }
    // snprintf returns the length the whole text would have had. For a capacity of 256 and a text
    // of 300 characters the result is 255, the number really stored before the terminator.
    return written < 0 ? -1 : (written >= capacity ? capacity - 1 : written);
}

// ---- NFS ----

void cDataUnitNFS::Reset() {
    cDataUnitReliable::Reset();
    mHeaderWord = 0;
    mTotalSize = 0;
    mFlagByte = 0;
    mData = nullptr;
}

void cDataUnitNFS::SetSegment(uint32_t headerWord, uint32_t totalSize, const uint8_t* data) {
    mHeaderWord = headerWord;
    mTotalSize = totalSize;
    // Only the pointer is kept, so the bytes must stay where they are until the unit has been
    // packed for its last destination.
    mData = data;
    // The segment's size is a bit field of the header word, so mHeaderWord has to be set before
    // this line.
    mSize = static_cast<uint16_t>(SEGMENT_HEADER_SIZE + GetSegmentSize());
    if (GetSegmentSize() > MAX_NFS_DATA_SIZE) dbAssertFailed("segment_size <= MAX_NFS_DATA_SIZE", __FILE__, __LINE__);
}

[[gnu::always_inline]] inline int32_t cDataUnitNFS::PackPayload(uint8_t* out, int32_t capacity) {
    const int32_t segment = GetSegmentSize();
    // Tested before anything is written: the segment has to fit behind its header, and an empty
    // segment may come without data.
    if (SEGMENT_HEADER_SIZE + segment > capacity || (segment > 0 && mData == nullptr)) {
        dbAssertFailed("the nfs segment and data will over flow the buffer. Bad Bad.", __FILE__, __LINE__);
        return -1;
    }
    cPacketBuffer buffer(out, capacity, cPacketBuffer::MODE_BINARY);
    buffer.WriteUInt("mHeader.mU32", mHeaderWord);
    buffer.WriteUInt("mTotalSize", mTotalSize);
    buffer.WriteBytes("data", mData, segment);
    // The position is the number of bytes written, the segment header and the segment, which
    // PackAs then compares with mSize.
    return buffer.HasOverrun() ? -1 : buffer.GetPosition();
}

int32_t cDataUnitNFS::Pack(const tUnitAddress& to, uint8_t* out, int32_t capacity) {
    const int32_t written =
        PackFor(to, out, capacity, [this](uint8_t* at, int32_t room) { return cDataUnitNFS::PackPayload(at, room); });
    if (written < 0) return -1;
    if (!gFinal && cOnlineLog::Get().WantsLines()) {
        char text[256];
        if (ToString(text, sizeof(text)) >= 0) DetailLog("To Net %s\n", text);
    }
    return written;
}

int32_t cDataUnitNFS::Unpack(const tDataUnitHeader& header, const uint8_t* unit, int32_t length, int32_t capacity) {
    if (header.mSize < SEGMENT_HEADER_SIZE) return Refuse(header, "shorter than a segment header");
    cPacketBuffer buffer(const_cast<uint8_t*>(unit + GetHeaderLen()), header.mSize, cPacketBuffer::MODE_BINARY);
    const uint32_t word = static_cast<uint32_t>(buffer.ReadInt());
    const uint32_t total = static_cast<uint32_t>(buffer.ReadInt());
    // The size field in the header word must equal the payload left after the segment header. The
    // second test below bounds the copy that cDataUnitNFSRecv makes into its own array.
    const int32_t segment = static_cast<int32_t>((word & SEGMENT_SIZE_MASK) >> SEGMENT_SIZE_SHIFT);
    if (segment != header.mSize - SEGMENT_HEADER_SIZE || segment > MAX_NFS_DATA_SIZE)
        return Refuse(header, "its segment size disagrees with its size");
    cDataUnitReliable::Unpack(header, unit, length, capacity);
    mHeaderWord = word;
    mTotalSize = total;
    // Points into the received bytes without copying them, so the unit is good only as long as
    // they are; cDataUnitNFSRecv exists to keep them longer.
    mData = unit + GetHeaderLen() + SEGMENT_HEADER_SIZE;
    return GetHeaderLen() + header.mSize;
}

int32_t cDataUnitNFS::ToString(char* text, int32_t capacity) const {
    if (text == nullptr || capacity <= 0) return -1;
    const int32_t written =
        std::snprintf(text, static_cast<size_t>(capacity), "id %d, %s, size %d, handle %d, total size %d",
                      static_cast<int32_t>(mHeaderWord >> SEGMENT_ID_SHIFT),
                      (mHeaderWord & METADATA_BIT) ? "is metadata" : "not metadata", GetSegmentSize(),
                      static_cast<int32_t>(mHeaderWord & 0xFF), static_cast<int32_t>(mTotalSize));
    return written < 0 ? -1 : (written >= capacity ? capacity - 1 : written);
}

int32_t cDataUnitNFSRecv::Unpack(const tDataUnitHeader& header, const uint8_t* unit, int32_t length, int32_t capacity) {
    // The inner unit makes all the checks and takes the header fields. Once it accepts, its
    // segment is at most MAX_NFS_DATA_SIZE bytes long, which is what the copy below relies on.
    const int32_t consumed = mUnit.Unpack(header, unit, length, capacity);
    if (consumed < 0) return -1;
    const int32_t segment = mUnit.GetSegmentSize();
    if (segment > 0) CopyFieldBytes(mData, mUnit.GetSegmentData(), static_cast<size_t>(segment));
    // The received bytes go away: the unit keeps the holder's copy.
    mUnit.SetSegmentData(mData);
    return consumed;
}

// ---- Player ----

namespace {

// The bytes the fields behind "extra_flags1" take, by its value: bits 0, 1, 5, 6 and 7 a half each,
// bits 2 and 3 a hand-IK block each, bit 4 nothing.
constexpr struct tExtraFieldSizes {
    // Holds the sum for each possible flag byte, so a size needs one load. For 0x05, bits 0 and 2,
    // it is 2 + 22 = 24.
    uint8_t mBytes[256];
    constexpr tExtraFieldSizes() : mBytes() {
        // A hand-IK block is 22 bytes: two half vectors of 6, one float of 4 and three halves of
        // 2. These numbers must follow what WritePlayerState writes for each bit.
        constexpr uint8_t FIELD_BYTES[8] = {2, 2, 22, 22, 0, 2, 2, 2};
        for (int32_t flags = 0; flags < 256; ++flags)
            for (int32_t bit = 0; bit < 8; ++bit)
                if (flags & (1 << bit)) mBytes[flags] = static_cast<uint8_t>(mBytes[flags] + FIELD_BYTES[bit]);
    }
} EXTRA_FIELD_SIZES;
// All eight bits together: 2 + 2 + 22 + 22 + 0 + 2 + 2 + 2.
static_assert(EXTRA_FIELD_SIZES.mBytes[0xFF] == 54);

// The state's bytes before "extra_flags1": the id is not counted.
constexpr int32_t PLAYER_STATE_EXTRA_FLAGS_OFFSET = 16;
// Two words and a half, 4 + 4 + 2. The upper body travels between "mPackedInfo" and the flag
// bytes, so its presence moves "extra_flags1" from offset 16 to 26.
constexpr int32_t PLAYER_STATE_UPPER_BODY_SIZE = 10;

// A four-byte float's bits hold a number unless its exponent is all ones.
constexpr bool IsFiniteWord(uint32_t bits) { return (bits & 0x7F800000u) != 0x7F800000u; }

}  // namespace

// The optional parts that single bits of "mPackedInfo" bring, by bits 19 to 23 (low five bits of the
// index) and 29 to 31 (high three): the target position, the velocity unless bit 21, the rotation
// axis, the turn warper, the upper body and the two flag bytes. One load instead of a chain of tests.
constexpr struct tFlagPartSizes {
    uint8_t mBytes[256];
    constexpr tFlagPartSizes() : mBytes() {
        using S = tPlayerUnitState;
        for (uint32_t index = 0; index < 256; ++index) {
            // Spreads the index back to the places the flags have in "mPackedInfo": index 0x21
            // gives bits 19 and 29. A flag moved outside bits 19 to 23 and 29 to 31 would read as
            // clear here, and its bytes would be missing from the sum.
            const uint32_t info = ((index & 0x1F) << 19) | ((index >> 5) << 29);
            int32_t size = 0;
            // Either target flag brings the one position, and both together still bring only one.
            if (info & (S::TARGET_FLAG_A | S::TARGET_FLAG_B)) size += 8;
            // This flag works the other way round: the velocity travels when the bit is clear, so
            // index 0 already costs 6 bytes.
            if (!(info & S::LINEAR_VELOCITY_ZERO)) size += 6;
            if (info & S::ROTATION_AXIS) size += 6;
            if (info & S::TURN_WARPER) size += 2;
            if (info & S::UPPER_BODY) size += PLAYER_STATE_UPPER_BODY_SIZE;
            if (info & S::EXTRA_FLAGS1) size += 1;
            if (info & S::EXTRA_FLAGS2) size += 1;
            // The largest sum is 8 + 6 + 6 + 2 + 10 + 1 + 1 = 34, which fits a byte.
            mBytes[index] = static_cast<uint8_t>(size);
        }
    }
} FLAG_PART_SIZES;

int32_t tPlayerUnitState::GetWireSize(uint32_t packedInfo, uint8_t extraFlags1, uint8_t extraFlags2) {
    // The reverse of the spreading in the table's constructor: bits 19 to 23 come down to 0 to 4,
    // and bits 29 to 31 to 5 to 7.
    const uint32_t index = ((packedInfo >> 19) & 0x1F) | ((packedInfo >> 24) & 0xE0);
    // A flag byte counts only when its bit says that it travels; whatever value is passed for it
    // is ignored otherwise.
    const int32_t extra1 = (packedInfo & EXTRA_FLAGS1) ? EXTRA_FIELD_SIZES.mBytes[extraFlags1] : 0;
    const int32_t extra2 = (packedInfo & EXTRA_FLAGS2) ? 2 * (extraFlags2 & 1) : 0;
    // The low ten bits are the state's id. The setup state adds two floats and a packed position,
    // 4 + 8 + 4 = 16 bytes, and this test has to agree with IsSetupState, which the writer and the
    // reader ask.
    const int32_t setup = (packedInfo & 0x3FF) == SETUP_STATE ? 16 : 0;
    // The fields that WritePlayerState writes without a condition come to 26 bytes, so a state
    // with a velocity and an upper body but nothing else optional takes 26 + 6 + 10 = 42.
    return BASE_SIZE + FLAG_PART_SIZES.mBytes[index] + extra1 + extra2 + setup;
}

namespace {

// The state's fields in their wire order, into a run of exactly the state's wire size, and back.
// Both are inlined into the unit's pack and unpack.
[[gnu::always_inline]] inline void WritePlayerState(const tPlayerUnitState& state, cPacketBuffer::cFieldRun& run) {
    using S = tPlayerUnitState;
    // GetWireSize, this writer and ReadPlayerState describe one layout. A field added, moved or
    // made optional in one of them must change in the others too, or the run comes out too long or
    // too short.
    const uint32_t info = state.mPackedInfo;
    run.WriteHalfFloat("mPlayerRotation", state.mRotation);
    run.WritePackedVector("mPlayerPosition", state.mPosition[0], state.mPosition[1], state.mPosition[2]);
    run.WriteHalfFloat("mDesiredHeading", state.mDesiredHeading);
    run.WriteUInt("mPackedInfo", info);
    if (info & S::UPPER_BODY) {
        run.WriteUInt("mUpperBody", state.mUpperBody & S::STATE_ID_MASK);
        run.WriteUInt("mAnimHashName", state.mUpperAnimHashName);
        run.WriteHalfFloat("mFrameTime", state.mUpperFrameTime);
    }
    // Without its bit a flag byte is taken as 0, even if the state holds another value. Otherwise
    // the extra fields would be written while the receiver had no byte telling it to expect them.
    const uint8_t extra1 = (info & S::EXTRA_FLAGS1) ? state.mExtraFlags1 : 0;
    const uint8_t extra2 = (info & S::EXTRA_FLAGS2) ? state.mExtraFlags2 : 0;
    if (info & S::EXTRA_FLAGS1) run.WriteByte("extra_flags1", extra1);
    if (info & S::EXTRA_FLAGS2) run.WriteByte("extra_flags2", extra2);
    run.WriteUInt("mAnimHashName", state.mAnimHashName);
    run.WriteHalfFloat("mFrameTime", state.mFrameTime);
    if (!(info & S::LINEAR_VELOCITY_ZERO))
        run.WriteHalfVector3("mLinearVelocityZero", state.mLinearVelocity[0], state.mLinearVelocity[1],
                             state.mLinearVelocity[2]);
    if (info & S::ROTATION_AXIS)
        run.WriteHalfVector3("mRotationAxis", state.mRotationAxis[0], state.mRotationAxis[1], state.mRotationAxis[2]);
    run.WriteHalfFloat("mCurRunSpeedScale", state.mCurRunSpeedScale);
    if (info & (S::TARGET_FLAG_A | S::TARGET_FLAG_B))
        run.WritePackedVector("mTargetPos", state.mTargetPos[0], state.mTargetPos[1], state.mTargetPos[2]);
    if (info & S::TURN_WARPER) run.WriteUShort("mTrackingTurnWarperInfo", state.mTrackingTurnWarperInfo);
    run.WriteHalfFloat("mAnimationSpeedScale", state.mAnimationSpeedScale);
    if (state.IsSetupState()) {
        run.WriteFloat("mSetup_IdealStartRot", state.mSetupIdealStartRot);
        run.WritePackedVector("mSetup_PosError", state.mSetupPosError[0], state.mSetupPosError[1],
                              state.mSetupPosError[2]);
        run.WriteFloat("mLedgingReferenceHeight", state.mLedgingReferenceHeight);
    }
    // Nothing of the extra fields is written unless a flag byte travels.
    if ((extra1 | extra2) == 0) return;
    if (extra1 & 0x01) run.WriteHalfFloat("mTurnWarpSpeed", state.mTurnWarpSpeed);
    if (extra1 & 0x02) run.WriteHalfFloat("mMinTurnAngle", state.mMinTurnAngle);
    for (int32_t block = 0; block < 2; ++block) {
        // Block 0 goes with bit 0x04 and block 1 with 0x08, so a state can send the second hand
        // without the first.
        if (!(extra1 & (0x04 << block))) continue;
        const S::tHandIK& ik = state.mHandIK[block];
        run.WriteHalfVector3("mHandIKPosition", ik.mPosition[0], ik.mPosition[1], ik.mPosition[2]);
        run.WriteHalfVector3("mAimDirection", ik.mAimDirection[0], ik.mAimDirection[1], ik.mAimDirection[2]);
        run.WriteFloat("mHandIKBlendValue", ik.mBlendValue);
        run.WriteHalfFloat("mHandIKRelativeXZAimDirection", ik.mRelativeXZAimDirection);
        run.WriteHalfFloat("mHandIKRelativeYAimDirection", ik.mRelativeYAimDirection);
        run.WriteHalfFloat("mHandIKRelativeGunOrientation", ik.mRelativeGunOrientation);
    }
    if (extra1 & 0x20) run.WriteHalfFloat("rotStart", state.mRotStart);
    if (extra1 & 0x40) run.WriteHalfFloat("rotEnd", state.mRotEnd);
    if (extra1 & 0x80) run.WriteHalfFloat("desFaceAngle", state.mDesFaceAngle);
    if (extra2 & 0x01) run.WriteHalfFloat("tarFaceAngle", state.mTarFaceAngle);
}

// A field added to the state must be added to the reader below.
static_assert(sizeof(tPlayerUnitState) == 220);
// What the reader starts from: the state's defaults, which are all zero bytes but the two set below.
// Cleared with sixteen-byte stores, written out: a copy or a clear of the whole state is compiled
// into a string instruction whose start-up costs more than the rest of the reader.
[[gnu::always_inline]] inline void SetDefaultPlayerState(tPlayerUnitState& state) {
    using S = tPlayerUnitState;
    // Clearing the object as raw bytes is allowed only for a trivially copyable type, and the last
    // store below needs at least 16 bytes to step back over.
    static_assert(std::is_trivially_copyable_v<S> && sizeof(S) >= 16);
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&state);
#if defined(__SSE2__)
    __m128i zero = _mm_setzero_si128();
    // Hidden from the optimiser, which would otherwise make the stores one string instruction.
    asm("" : "+x"(zero));
    for (size_t at = 0; at + 16 <= sizeof(S); at += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + at), zero);
    // Covers the tail by overlapping. For 220 bytes the loop makes 13 stores up to byte 208, and
    // this one clears bytes 204 to 219, so nothing past the state is touched.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + sizeof(S) - 16), zero);
#else
    std::memset(bytes, 0, sizeof(S));
#endif
    // The clear does not run member initialisers, so a member whose default is not zero has to be
    // set here by hand.
    state.mPackedInfo = S::LINEAR_VELOCITY_ZERO;
    state.mTrackingTurnWarperInfo = S::TURN_WARPER_NONE;
}

// Reads what the writer wrote into a state at its defaults: only the fields that travel are set,
// every other one keeps its default, which is what the reader would give it. The four-byte floats
// are checked on their bits as they are read: they are the only fields that can carry a value that
// is no number (a half or a packed position cannot). False for one that is none.
[[gnu::always_inline]] inline bool ReadPlayerState(tPlayerUnitState& state, cPacketBuffer::cFieldRun& run) {
    using S = tPlayerUnitState;
    // The reads are not bounded one by one here. The caller must have claimed a run of the size
    // that GetReceivedPlayerSize works out from the same flags.
    state.mRotation = run.ReadHalfFloat();
    run.ReadPackedVector(state.mPosition[0], state.mPosition[1], state.mPosition[2]);
    state.mDesiredHeading = run.ReadHalfFloat();
    const uint32_t info = run.ReadUInt();
    state.mPackedInfo = info;
    if (info & S::UPPER_BODY) {
        state.mUpperBody = run.ReadUInt() & S::STATE_ID_MASK;
        state.mUpperAnimHashName = run.ReadUInt();
        state.mUpperFrameTime = run.ReadHalfFloat();
    }
    const uint8_t extra1 = (info & S::EXTRA_FLAGS1) ? run.ReadByte() : 0;
    const uint8_t extra2 = (info & S::EXTRA_FLAGS2) ? run.ReadByte() : 0;
    // Both are stored even when they did not travel, as 0, so the stored bytes agree with the
    // fields that were read.
    state.mExtraFlags1 = extra1;
    state.mExtraFlags2 = extra2;
    state.mAnimHashName = run.ReadUInt();
    state.mFrameTime = run.ReadHalfFloat();
    if (!(info & S::LINEAR_VELOCITY_ZERO))
        run.ReadHalfVector3(state.mLinearVelocity[0], state.mLinearVelocity[1], state.mLinearVelocity[2]);
    if (info & S::ROTATION_AXIS)
        run.ReadHalfVector3(state.mRotationAxis[0], state.mRotationAxis[1], state.mRotationAxis[2]);
    state.mCurRunSpeedScale = run.ReadHalfFloat();
    if (info & (S::TARGET_FLAG_A | S::TARGET_FLAG_B))
        run.ReadPackedVector(state.mTargetPos[0], state.mTargetPos[1], state.mTargetPos[2]);
    // Without the flag the member stays at TURN_WARPER_NONE from the defaults.
    if (info & S::TURN_WARPER) state.mTrackingTurnWarperInfo = run.ReadUShort();
    state.mAnimationSpeedScale = run.ReadHalfFloat();
    // Collects the result instead of returning at once: the rest is still read, so the caller can
    // check that the run was used up before it looks at the values.
    uint32_t notFinite = 0;
    if (state.IsSetupState()) {
        const uint32_t idealStartRot = run.ReadUInt();
        run.ReadPackedVector(state.mSetupPosError[0], state.mSetupPosError[1], state.mSetupPosError[2]);
        const uint32_t ledgingReferenceHeight = run.ReadUInt();
        // The test refuses infinities along with NaNs, as both have all exponent bits set:
        // 0x7F800000 fails, while 1.0, which is 0x3F800000, passes.
        notFinite |= static_cast<uint32_t>(!IsFiniteWord(idealStartRot)) | !IsFiniteWord(ledgingReferenceHeight);
        state.mSetupIdealStartRot = std::bit_cast<float>(idealStartRot);
        state.mLedgingReferenceHeight = std::bit_cast<float>(ledgingReferenceHeight);
    }
    // Nothing of the extra fields travels unless a flag byte does.
    if ((extra1 | extra2) == 0) return notFinite == 0;
    if (extra1 & 0x01) state.mTurnWarpSpeed = run.ReadHalfFloat();
    if (extra1 & 0x02) state.mMinTurnAngle = run.ReadHalfFloat();
    for (int32_t block = 0; block < 2; ++block) {
        if (!(extra1 & (0x04 << block))) continue;
        S::tHandIK& ik = state.mHandIK[block];
        run.ReadHalfVector3(ik.mPosition[0], ik.mPosition[1], ik.mPosition[2]);
        run.ReadHalfVector3(ik.mAimDirection[0], ik.mAimDirection[1], ik.mAimDirection[2]);
        const uint32_t blendValue = run.ReadUInt();
        notFinite |= static_cast<uint32_t>(!IsFiniteWord(blendValue));
        ik.mBlendValue = std::bit_cast<float>(blendValue);
        ik.mRelativeXZAimDirection = run.ReadHalfFloat();
        ik.mRelativeYAimDirection = run.ReadHalfFloat();
        ik.mRelativeGunOrientation = run.ReadHalfFloat();
    }
    if (extra1 & 0x20) state.mRotStart = run.ReadHalfFloat();
    if (extra1 & 0x40) state.mRotEnd = run.ReadHalfFloat();
    if (extra1 & 0x80) state.mDesFaceAngle = run.ReadHalfFloat();
    if (extra2 & 0x01) state.mTarFaceAngle = run.ReadHalfFloat();
    return notFinite == 0;
}

// The size a received player payload's flags imply, read from its bytes; -1 when the flag bytes
// themselves lie past the payload.
int32_t GetReceivedPlayerSize(const uint8_t* payload, int32_t size) {
    constexpr int32_t ID_SIZE = 4;
    // Makes sure that the packed info word below lies inside the payload.
    if (size < ID_SIZE + tPlayerUnitState::BASE_SIZE) return -1;
    // The word follows the rotation, the position and the heading, 2 + 8 + 2 = 12 bytes after the
    // id, and travels with its highest byte first. It is read by hand because the size must be
    // known before a run can be claimed.
    const uint32_t info = (static_cast<uint32_t>(payload[ID_SIZE + 12]) << 24) |
                          (static_cast<uint32_t>(payload[ID_SIZE + 13]) << 16) |
                          (static_cast<uint32_t>(payload[ID_SIZE + 14]) << 8) | payload[ID_SIZE + 15];
    // The first flag byte is at 4 + 16 = 20, or at 30 when an upper body comes before it.
    int32_t at = ID_SIZE + PLAYER_STATE_EXTRA_FLAGS_OFFSET +
                 ((info & tPlayerUnitState::UPPER_BODY) ? PLAYER_STATE_UPPER_BODY_SIZE : 0);
    // The flag bytes come before the full-body fields, which every state carries: a payload that
    // holds its base size and the upper body holds them, unless it is too short for its flags.
    const int32_t flagBytes =
        ((info & tPlayerUnitState::EXTRA_FLAGS1) ? 1 : 0) + ((info & tPlayerUnitState::EXTRA_FLAGS2) ? 1 : 0);
    if (at + flagBytes > size) return -1;
    // Steps on only if this byte travels; with just the second flag set, "extra_flags2" stands in
    // the first one's place.
    const uint8_t extra1 = (info & tPlayerUnitState::EXTRA_FLAGS1) ? payload[at++] : 0;
    const uint8_t extra2 = (info & tPlayerUnitState::EXTRA_FLAGS2) ? payload[at] : 0;
    return ID_SIZE + tPlayerUnitState::GetWireSize(info, extra1, extra2);
}

}  // namespace

void cDataUnitPlayer::Reset() {
    mPlayerId = 0;
    mState.Reset();
}

void cDataUnitPlayer::SetPlayer(int32_t playerId, const tPlayerUnitState& state) {
    mPlayerId = playerId;
    mState = state;
    // Which fields travel depends on the state's flags, so the size is worked out after the state
    // is stored.
    mSize = static_cast<uint16_t>(GetPayloadSize());
}

int32_t cDataUnitPlayer::Pack(const tUnitAddress&, uint8_t* out, int32_t capacity) {
    return PackAs(mSequence, out, capacity,
                  [this](uint8_t* at, int32_t room) { return cDataUnitPlayer::PackPayload(at, room); });
}

[[gnu::always_inline]] inline int32_t cDataUnitPlayer::PackPayload(uint8_t* out, int32_t capacity) {
    const int32_t size = GetPayloadSize();
    cPacketBuffer buffer(out, capacity, cPacketBuffer::MODE_BINARY);
    // The run covers the size the flags call for, and IsComplete afterwards shows that the writer
    // used all of it. This catches a writer that no longer agrees with GetWireSize before the
    // bytes are sent.
    cPacketBuffer::cFieldRun run = buffer.ClaimRun(size);
    if (!run.IsValid()) return -1;
    run.WriteInt("mPlayerID", mPlayerId);
    WritePlayerState(mState, run);
    if (!run.IsComplete()) {
        dbAssertFailed("the player state took the bytes its flags say", __FILE__, __LINE__);
        return -1;
    }
    return size;
}

int32_t cDataUnitPlayer::Unpack(const tDataUnitHeader& header, const uint8_t* unit, int32_t length, int32_t capacity) {
    // The state goes to its defaults first, whole, and the reader sets only what travels. Built in
    // the receive storage, the unit's own constructor has just done the same, and the compiler
    // drops those stores as overwritten.
    SetDefaultPlayerState(mState);
    const uint8_t* payload = unit + GetHeaderLen();
    const int32_t size = header.mSize;
    // Needs an exact match, not just enough bytes. From here on the run holds precisely the fields
    // that the reader will ask for.
    if (GetReceivedPlayerSize(payload, size) != size) return Refuse(header, "its flags imply another size");
    cPacketBuffer buffer(const_cast<uint8_t*>(payload), size, cPacketBuffer::MODE_BINARY);
    cPacketBuffer::cFieldRun run = buffer.ClaimRun(size);
    const int32_t playerId = static_cast<int32_t>(run.ReadUInt());
    // The id is read unsigned and then made signed, so values from 0x80000000 up turn negative and
    // are refused by the first test.
    if (playerId < 0 || playerId >= NUM_ACTOR_SLOTS) return Refuse(header, "its actor index is no actor slot");
    const bool finite = ReadPlayerState(mState, run);
    if (!run.IsComplete()) {
        dbAssertFailed("the player state took the bytes its flags say", __FILE__, __LINE__);
        return -1;
    }
    if (mState.mPackedInfo & tPlayerUnitState::TURN_WARPER) {
        const uint32_t info = mState.mTrackingTurnWarperInfo;
        // Bits 2 to 14 are the index, and the low two bits tell what it counts: bit 1 clear means
        // an actor, both set a zombie. 0x14 is actor 5 and 0x17 is zombie 5; a low pair of 2 is
        // refused.
        const int32_t index = static_cast<int32_t>((info >> 2) & 0x1FFF);
        // TURN_WARPER_NONE is accepted before the bits are taken apart, since it names no target
        // whose index could be checked.
        if (info != tPlayerUnitState::TURN_WARPER_NONE) {
            if (info & 0x8000) return Refuse(header, "its turn warper target is no target");
            if ((info & 0x2) == 0) {
                if (index >= NUM_ACTOR_SLOTS) return Refuse(header, "its turn warper actor is no actor slot");
            } else if ((info & 0x3) == 0x3) {
                if (index >= GetReceivedZombieLimit()) return Refuse(header, "its turn warper zombie is not held");
            } else {
                return Refuse(header, "its turn warper target is no target");
            }
        }
    }
    if (!finite) return Refuse(header, "a value is not a number");
    // The header fields and the player id are kept only now, after the last refusal. mState is
    // different: it was reset and filled on the way, so after a refusal it does not hold its
    // earlier value.
    cDataUnit::Unpack(header, unit, length, capacity);
    mPlayerId = playerId;
    return GetHeaderLen() + size;
}

// ---- Prop ----

void cDataUnitProp::Reset() {
    cDataUnit::Reset();
    mPropType = DEFAULT_PROP_TYPE;
    mPropId = 0;
    mDataSize = 0;
}

bool cDataUnitProp::SetProp(int32_t type, int32_t propId, const uint8_t* data, int32_t size) {
    // The type has three bits on the wire, hence the limit of 7. Refusing happens before any
    // member changes.
    if (size < 0 || size >= MAX_PROP_DATA_SIZE || type < 0 || type > 7 || (size > 0 && data == nullptr)) {
        dbAssertFailed("not enough space for the prop data. this is not recoverable.", __FILE__, __LINE__);
        return false;
    }
    mPropType = type;
    mPropId = propId;
    mDataSize = size;
    if (size > 0) std::memcpy(mData, data, static_cast<size_t>(size));
    mSize = static_cast<uint16_t>(PROP_HEADER_SIZE + size);
    return true;
}

int32_t cDataUnitProp::Pack(const tUnitAddress&, uint8_t* out, int32_t capacity) {
    return PackAs(mSequence, out, capacity,
                  [this](uint8_t* at, int32_t room) { return cDataUnitProp::PackPayload(at, room); });
}

[[gnu::always_inline]] inline int32_t cDataUnitProp::PackPayload(uint8_t* out, int32_t capacity) {
    cPacketBuffer buffer(out, capacity, cPacketBuffer::MODE_BINARY);
    // Type in bits 0 to 2, size from bit 3 up: type 5 with 20 bytes gives 5 + 160 = 165.
    buffer.WriteUShort("Packed", static_cast<uint32_t>(mPropType & 0x7) | (static_cast<uint32_t>(mDataSize) << 3));
    buffer.WriteInt("mPropID", mPropId);
    buffer.WriteBytes("data", mData, mDataSize);
    return buffer.HasOverrun() ? -1 : buffer.GetPosition();
}

int32_t cDataUnitProp::Unpack(const tDataUnitHeader& header, const uint8_t* unit, int32_t length, int32_t capacity) {
    if (header.mSize < PROP_HEADER_SIZE) return Refuse(header, "shorter than a prop header");
    cPacketBuffer buffer(const_cast<uint8_t*>(unit + GetHeaderLen()), header.mSize, cPacketBuffer::MODE_BINARY);
    const uint32_t packed = buffer.ReadUShort();
    const int32_t propId = buffer.ReadInt();
    const int32_t dataSize = static_cast<int32_t>((packed >> 3) & 0xFF);
    // The size has eight bits, so anything from bit 11 up is refused instead of being cut off: 165
    // gives type 5 and size 20, while 0x0800 would otherwise pass for a size of 0.
    if ((packed >> 11) != 0 || dataSize != header.mSize - PROP_HEADER_SIZE)
        return Refuse(header, "its data size disagrees with its size");
    cDataUnit::Unpack(header, unit, length, capacity);
    mPropType = static_cast<int32_t>(packed & 0x7);
    mPropId = propId;
    mDataSize = dataSize;
    if (dataSize > 0) CopyFieldBytes(mData, unit + GetHeaderLen() + PROP_HEADER_SIZE, static_cast<size_t>(dataSize));
    return GetHeaderLen() + header.mSize;
}

// ---- Zombie ----

// The record's writer goes inline here: a frame packs up to a few hundred zombie units.
[[gnu::flatten]] int32_t cDataUnitZombie::Pack(const tUnitAddress&, uint8_t* out, int32_t capacity) {
    return PackAs(mSequence, out, capacity,
                  [this](uint8_t* at, int32_t room) { return cDataUnitZombie::PackPayload(at, room); });
}

[[gnu::always_inline]] inline int32_t cDataUnitZombie::PackPayload(uint8_t* out, int32_t capacity) {
    // The id has to fit 13 bits, 0 to 8191, the same range as the index in a player's turn warper
    // word.
    if (mZombieId < 0 || mZombieId > 0x1FFF) return -1;
    const int32_t written = mRecord.Write(mZombieId, out, capacity);
    return written > 0 ? written : -1;
}

int32_t cDataUnitZombie::Unpack(const tDataUnitHeader& header, const uint8_t* unit, int32_t length, int32_t capacity) {
    if (header.mSize != tZombieDeadReckonSnapshot::MIN_WIRE_SIZE &&
        header.mSize != tZombieDeadReckonSnapshot::MAX_WIRE_SIZE)
        return Refuse(header, "a zombie record is 18 or 20 bytes");
    // The record's reader checks the target kind against the size and refuses what is no number.
    // The record's reader leaves the record as it was when it refuses the bytes.
    int32_t zombieId = NO_ZOMBIE;
    if (!mRecord.Read(unit + GetHeaderLen(), header.mSize, &zombieId))
        return Refuse(header, "its record does not read");
    cDataUnit::Unpack(header, unit, length, capacity);
    mZombieId = zombieId;
    return GetHeaderLen() + header.mSize;
}

// ---- Padding ----

int32_t cDataUnitPadding::Pack(const tUnitAddress&, uint8_t* out, int32_t capacity) {
    return PackAs(mSequence, out, capacity,
                  [this](uint8_t* at, int32_t room) { return cDataUnitPadding::PackPayload(at, room); });
}

[[gnu::always_inline]] inline int32_t cDataUnitPadding::PackPayload(uint8_t* out, int32_t capacity) {
    // The payload is as many zero bytes as the unit's size says, so PackAs finds the two equal.
    if (GetSize() > capacity) return -1;
    std::memset(out, 0, static_cast<size_t>(GetSize()));
    return GetSize();
}

int32_t cDataUnitPadding::Unpack(const tDataUnitHeader& header, const uint8_t* unit, int32_t length, int32_t capacity) {
    // The padding's content is not looked at. Create has already made sure that the bytes are
    // present, so the walker can step over them.
    cDataUnit::Unpack(header, unit, length, capacity);
    return GetHeaderLen() + header.mSize;
}

// ---- Voice ----

void cDataUnitVoice::Reset() {
    cDataUnit::Reset();
    mSenderId = 0;
    mDataSize = 0;
    for (uint64_t& id : mMusterIds) id = 0;
}

bool cDataUnitVoice::SetVoice(uint64_t senderId, const uint64_t musterIds[3], const uint8_t* data, int32_t size) {
    if (size < 0 || size > MAX_VOICE_DATA_SIZE || (size > 0 && data == nullptr)) return false;
    mSenderId = senderId;
    // Without a list, three zero ids are stored, because the wire form has room for exactly three
    // in each unit.
    for (int32_t n = 0; n < 3; ++n) mMusterIds[n] = musterIds != nullptr ? musterIds[n] : 0;
    mDataSize = size;
    if (size > 0) std::memcpy(mData, data, static_cast<size_t>(size));
    mSize = static_cast<uint16_t>(VOICE_HEADER_SIZE + size);
    return true;
}

int32_t cDataUnitVoice::Pack(const tUnitAddress&, uint8_t* out, int32_t capacity) {
    return PackAs(mSequence, out, capacity,
                  [this](uint8_t* at, int32_t room) { return cDataUnitVoice::PackPayload(at, room); });
}

[[gnu::always_inline]] inline int32_t cDataUnitVoice::PackPayload(uint8_t* out, int32_t capacity) {
    // One claim covers the four 64-bit ids and the data, so the writes below need no check of
    // their own.
    const int32_t size = VOICE_HEADER_SIZE + mDataSize;
    cPacketBuffer buffer(out, capacity, cPacketBuffer::MODE_BINARY);
    cPacketBuffer::cFieldRun run = buffer.ClaimRun(size);
    if (!run.IsValid()) return -1;
    run.WriteUInt64("mSenderID", mSenderId);
    for (uint64_t id : mMusterIds) run.WriteUInt64("mMusterListIds", id);
    run.WriteBytes("data", mData, mDataSize);
    return size;
}

int32_t cDataUnitVoice::Unpack(const tDataUnitHeader& header, const uint8_t* unit, int32_t length, int32_t capacity) {
    const int32_t data = header.mSize - VOICE_HEADER_SIZE;
    if (data < 0) return Refuse(header, "shorter than a voice header");
    // This limit protects mData: the read at the end copies as many bytes as the header's size
    // implies.
    if (data > MAX_VOICE_DATA_SIZE) return Refuse(header, "more voice data than a unit holds");
    cPacketBuffer buffer(const_cast<uint8_t*>(unit + GetHeaderLen()), header.mSize, cPacketBuffer::MODE_BINARY);
    cPacketBuffer::cFieldRun run = buffer.ClaimRun(header.mSize);
    cDataUnit::Unpack(header, unit, length, capacity);
    mSenderId = run.ReadUInt64();
    for (uint64_t& id : mMusterIds) id = run.ReadUInt64();
    mDataSize = data;
    run.ReadBytes(mData, data);
    return GetHeaderLen() + header.mSize;
}

int32_t cDataUnitVoice::ToString(char* text, int32_t capacity) const {
    if (text == nullptr || capacity <= 0) return -1;
    // The data as text, cut at the first terminator and at the text's room.
    char data[128];
    // Leaves one place for the terminator: of 200 data bytes, 127 are copied.
    const int32_t shown =
        mDataSize < static_cast<int32_t>(sizeof(data)) - 1 ? mDataSize : static_cast<int32_t>(sizeof(data)) - 1;
    for (int32_t n = 0; n < shown; ++n) data[n] = static_cast<char>(mData[n]);
    data[shown] = '\0';
    const int32_t written = std::snprintf(text, static_cast<size_t>(capacity), "%s data size %d", data, GetSize());
    return written < 0 ? -1 : (written >= capacity ? capacity - 1 : written);
}

// ---- Reading received bytes ----

int32_t DecipherEvent(const uint8_t* bytes, int32_t length, char* text, int32_t capacity) {
    tDataUnitHeader header;
    if (bytes == nullptr || text == nullptr || capacity <= 0 || !header.Read(bytes, length)) return -1;
    tReceivedUnitStorage storage;
    cDataUnit* unit = cDataUnit::Create(header, bytes, length, storage.mBytes, sizeof(storage.mBytes));
    if (unit == nullptr) return -1;
    const int32_t kind = unit->GetType();
    // Only events and NFS segments are put into words here; the other kinds give -1, voice units
    // included, although those have a ToString.
    const int32_t written = kind == DATA_UNIT_EVENT || kind == DATA_UNIT_NFS ? unit->ToString(text, capacity) : -1;
    // The unit lives in the local storage, so it must be ended before this function returns; the
    // text is already in the caller's array.
    cDataUnit::Destroy(unit);
    return written;
}

// Ends the unit that Next last returned. A pointer to it must not be used after this or after
// another Next, which calls it first.
void cDataUnitWalker::Release() {
    cDataUnit::Destroy(mUnit);
    mUnit = nullptr;
}

cDataUnit* cDataUnitWalker::Next() {
    // There is a single storage for all units of the part, so the earlier unit has to be ended
    // before the next is built over it.
    Release();
    if (mFailed || mPart == nullptr || mOffset >= mLength) return nullptr;
    tDataUnitHeader header;
    const int32_t left = mLength - mOffset;
    if (!header.Read(mPart + mOffset, left)) {
        dbLog("cDataUnit::Create - %d bytes from port %u are no unit header, the rest dropped\n", left, mSender.mPort);
        // A start that cannot be read leaves no size to step over, so the mark makes later calls
        // return null as well. Units handed out earlier are not affected.
        mFailed = true;
        return nullptr;
    }
    // Set before Create, as the refusal logs and an event's mSender take the sender from the
    // header.
    header.mSender = mSender;
    mUnit = cDataUnit::Create(header, mPart + mOffset, left, mStorage.mBytes, sizeof(mStorage.mBytes));
    if (mUnit == nullptr) {
        // A refused unit ends the walk too, and what follows it in the part is not tried.
        mFailed = true;
        return nullptr;
    }
    mUnitOffset = mOffset;
    mUnitLength = mUnit->GetTotalSize();
    // Moves past the header and payload of this unit, straight to the next one's header. This
    // happens only for an accepted unit, and the loop ends when the offset reaches mLength.
    mOffset += mUnitLength;
    return mUnit;
}

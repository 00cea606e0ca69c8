// The network message framework: the common header, the size patch, the type names, sending as an
// event unit and the strict receive path that rebuilds a message into its class.
#include "source/common/online/on_modules/netmessage.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "library/systemlib/common/debug.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/online/on_core/onlinelog.h"
#include "source/common/online/on_resources/dataunit.h"

namespace Packet {

namespace {

// Indexed by the type value itself, so the order must follow eType from 0. The last entry,
// "Custom", sits at 22 and stands for TYPE_FLOW; the types above it have no entry here.
constexpr const char* TRANSPORT_TYPE_NAMES[] = {
    "Invalid", "Ping",        "Pong",    "Handshake",     "Accept",     "SyncPoint",   "Response", "Announcement",
    "Update",  "Acknowledge", "Request", "Member Accept", "Join Begin", "Join Result", "Join End", "Transfer",
    "Zombie",  "Player",      "Prop",    "Event",         "Voice",      "Pulse",       "Custom",
};
// Indexed by type minus TYPE_FLOW: TYPE_CINEMATIC is 26, so its name is entry 26 - 22 = 4.
constexpr const char* GAME_TYPE_NAMES[] = {
    "TYPE_FLOW",         "TYPE_READY",       "TYPE_GAMEDATA",     "TYPE_GAMEINFO",
    "TYPE_CINEMATIC",    "TYPE_END_OF_GAME", "TYPE_EVENT_CLIENT", "TYPE_HOST_MIGRATE",
    "TYPE_EVENT_OUTFIT", "TYPE_SYNC_POINT",  "TYPE_EVENT_PLAYER", "TYPE_EVENT_SYNC_FREE_ZOMBIES",
};
constexpr int32_t NUM_TRANSPORT_NAMES =
    static_cast<int32_t>(sizeof(TRANSPORT_TYPE_NAMES) / sizeof(TRANSPORT_TYPE_NAMES[0]));
constexpr int32_t NUM_GAME_NAMES = static_cast<int32_t>(sizeof(GAME_TYPE_NAMES) / sizeof(GAME_TYPE_NAMES[0]));
// Ties both tables to eType: 23 names for 0 to 22 and 12 for 22 to 33. It checks the counts only,
// so two swapped names would still compile.
static_assert(NUM_TRANSPORT_NAMES == TYPE_FLOW + 1 && NUM_GAME_NAMES == TYPE_EVENT_SYNC_FREE_ZOMBIES - TYPE_FLOW + 1);

// The event envelope's flags and its all-zero position come before the message in the unit.
constexpr int32_t ENVELOPE_SIZE = tBroadcastMessage::WIRE_HEADER_SIZE + tBroadcastMessage::WIRE_POSITION_SIZE;

// With gFinal set the answer is false before the log object is even asked for.
bool WantsLines() { return !gFinal && cOnlineLog::Get().WantsLines(); }

}  // namespace

const char* GetTypeDisplayName(int32_t type) {
    // Type 22 gives "Custom"; a negative type or one from 23 up falls back to entry 0 instead of
    // reading past the table.
    return type >= 0 && type < NUM_TRANSPORT_NAMES ? TRANSPORT_TYPE_NAMES[type] : TRANSPORT_TYPE_NAMES[0];
}

const char* GetGameTypeName(int32_t type) {
    return type >= TYPE_FLOW && type <= TYPE_EVENT_SYNC_FREE_ZOMBIES ? GAME_TYPE_NAMES[type - TYPE_FLOW]
                                                                     : "TYPE_INVALID";
}

// ---- The root ----

tPacketBase::tPacketBase() = default;

// Only the type and carrier are given here. The id stays ID_UNADDRESSED and the link -1 until the
// message is addressed or received.
tPacketBase::tPacketBase(uint8_t type, int32_t carrier) : mCarrier(carrier), mType(type) {}

// The member initialisers run before the assignment, so mLocalAddress, which the assignment skips,
// starts as NULL_ADDRESS in a copy.
tPacketBase::tPacketBase(const tPacketBase& other) { *this = other; }

// Copies the header fields except two. mLocalAddress keeps the target's own value, and the source
// buffer is dropped because it lives only while its datagram is handled and a copy may outlast it.
// A copy therefore can't be converted from bytes any more.
tPacketBase& tPacketBase::operator=(const tPacketBase& other) {
    mCarrier = other.mCarrier;
    mLinkId = other.mLinkId;
    mId = other.mId;
    mType = other.mType;
    mSequenceNumber = other.mSequenceNumber;
    mPacketSize = other.mPacketSize;
    mSendAddress = other.mSendAddress;
    mSourceBuffer = nullptr;
    return *this;
}

void tPacketBase::WriteBasicHeader(cPacketBuffer& buffer) const {
    // Every message starts with it: one bounds check for the whole header when it fits.
    if (cPacketBuffer::cFieldRun run = buffer.TryClaimRun(BASIC_HEADER_SIZE); run.IsValid()) {
        // The run form writes the same five fields. Both forms must keep the same order and
        // widths, 4 + 4 + 1 + 1 + 1 = 11 bytes, or a message would read differently depending on
        // the path taken.
        WriteBasicHeader(run);
        return;
    }
    // A placeholder for the size, which isn't known yet. In binary mode PatchSize overwrites this
    // word at offset 0 once the class has written its last field.
    buffer.WriteUInt("pad", 0);
    buffer.WriteUInt("mSendAddress", mSendAddress);
    buffer.WriteByte("mId", mId);
    buffer.WriteByte("mType", mType);
    buffer.WriteByte("mSequenceNumber", mSequenceNumber);
}

void tPacketBase::ReadBasicHeader(cPacketBuffer& buffer) {
    if (cPacketBuffer::cFieldRun run = buffer.TryClaimRun(BASIC_HEADER_SIZE); run.IsValid()) {
        ReadBasicHeader(run);
        return;
    }
    // The size the sender claims, taken as it stands. ReceiveEventUnit compares it with the unit's
    // length before anything relies on it.
    mPacketSize = static_cast<uint32_t>(buffer.ReadInt());
    mSendAddress = static_cast<uint32_t>(buffer.ReadInt());
    mId = buffer.ReadByte();
    mType = buffer.ReadByte();
    mSequenceNumber = buffer.ReadByte();
}

// Fills a freshly built object of a concrete class from a generic message by parsing the same
// bytes a second time, from the start. Deserialize is virtual, so the override of the class under
// construction does the reading.
void tPacketBase::ConvertFrom(const tPacketBase& generic) {
    // Convert comes here without a buffer only when the classes differ. There is nothing to read
    // then, so after the assert the object keeps the values it was constructed with.
    if (generic.mSourceBuffer == nullptr) {
        dbAssert(!"a message converted without its bytes must already be of the class");
        return;
    }
    cPacketBuffer& source = *generic.mSourceBuffer;
    // The generic read left the position behind the header, and the class reads its own header
    // again, so it has to start at byte 0.
    source.Rewind();
    Deserialize(source);
    mSourceBuffer = &source;
    // The carrier and the link are not in the bytes, so Deserialize can't supply them.
    mCarrier = generic.mCarrier;
    mLinkId = generic.mLinkId;
}

// Convert relies on this answer for its static_cast, so each class needs its own pair of names.
// The namespace counts because Client::tFlow and Server::tFlow share the name "tFlow". The text is
// compared, as equal literals need not share an address.
bool tPacketBase::IsSameClass(const tPacketBase& other) const {
    return std::strcmp(other.GetNamespace(), GetNamespace()) == 0 && std::strcmp(other.GetName(), GetName()) == 0;
}

// The header alone, with its size word left at 0. A concrete class has to end with PatchSize to be
// sendable through PutInEventUnit.
int32_t tPacketBase::Serialize(cPacketBuffer& buffer) {
    WriteBasicHeader(buffer);
    return buffer.GetPosition();
}

int32_t tPacketBase::Deserialize(cPacketBuffer& buffer) {
    ReadBasicHeader(buffer);
    return buffer.GetPosition();
}

bool ReadBoundedText(cPacketBuffer& buffer, char* output, int32_t capacity) {
    if (buffer.ReadString(output, capacity)) return true;
    // An overrun is already recorded in the buffer. Only the other failure, a text with no
    // terminator within the capacity, is marked here, so the receive log can tell the two causes
    // apart.
    if (!buffer.HasOverrun()) buffer.Refuse();
    return false;
}

// ---- Sending ----

int32_t PutInEventUnit(tPacketBase& message, cDataUnitEvent& unit) {
    uint8_t bytes[SEND_BUFFER_SIZE] = {};
    cPacketBuffer buffer(bytes, SEND_BUFFER_SIZE, cPacketBuffer::MODE_BINARY);
    // Cleared so that a size left from an earlier send can't pass for this one. A class whose
    // Serialize writes nothing, such as Member::tZombie, stays at 0 and is turned away by the
    // BASIC_HEADER_SIZE test below.
    message.mPacketSize = 0;
    message.Serialize(buffer);
    const int32_t size = static_cast<int32_t>(message.mPacketSize);
    // The overrun test comes first, since the size means nothing once a field failed to fit. The
    // upper bound of 255 also protects the flags word built below, and the envelope's own bytes
    // count against the unit's capacity.
    if (buffer.HasOverrun() || size < BASIC_HEADER_SIZE || size > MAX_MESSAGE_SIZE ||
        size + ENVELOPE_SIZE > cDataUnitEvent::MAX_EVENT_DATA_SIZE) {
        dbLog("Packet::PutInEventUnit - %s::%s of %d bytes does not fit an event unit, not sent\n",
              message.GetNamespace(), message.GetName(), size);
        return -1;
    }
    tBroadcastMessage envelope;
    // The size goes unmasked into the low 8 bits of the flags. 255 just fits, while 256 would set
    // bit 8 and leave a length of 0.
    envelope.mFlags = static_cast<uint32_t>(size) | tBroadcastMessage::FLAG_TO_NETWORK |
                      tBroadcastMessage::FLAG_FROM_SEND | cDataUnitEvent::FLAG_NET_MESSAGE;
    if (!unit.SetEvent(envelope, bytes, size)) return -1;
    if (WantsLines()) {
        cOnlineLog& log = cOnlineLog::Get();
        // TYPE_FLOW is in both name tables; testing for it first gives "TYPE_FLOW" and not
        // "Custom".
        if (message.mType >= TYPE_FLOW)
            log.Print("sent '%s'\n", GetGameTypeName(message.mType));
        else
            log.Print("outgoing network event: %s, seq num %d\n", GetTypeDisplayName(message.mType),
                      message.mSequenceNumber);
        char dump[TEXT_DUMP_SIZE] = {};
        // One byte less than the array, so the last zero is never written over and the dump stays
        // terminated for the %s below.
        cPacketBuffer text(dump, TEXT_DUMP_SIZE - 1, cPacketBuffer::MODE_TEXT);
        // A second pass over the same message, for the log only. PatchSize does nothing in text
        // mode, so mPacketSize keeps the binary size.
        message.Serialize(text);
        log.Print("%s: %s:%s\n\t%s\n", "POUT", message.GetNamespace(), message.GetName(), dump);
    }
    return size;
}

// ---- Receiving ----

namespace {

// The largest sizeof of the listed classes, found at compile time because it serves as an array
// bound. For sizes 40, 64 and 24 the fold keeps 40, then 64, then 64 again.
template <typename... tClasses>
constexpr size_t LargestOf() {
    size_t largest = 0;
    ((largest = sizeof(tClasses) > largest ? sizeof(tClasses) : largest), ...);
    return largest;
}

// Room for any class a receiver rebuilds.
struct alignas(alignof(std::max_align_t)) tMessageStorage {
    // A class that RebuildForRole gains belongs in this list too. If it is left out and is larger
    // than the others, the static_assert in Rebuild stops the build.
    static constexpr size_t SIZE =
        LargestOf<Client::tConnect, Client::tRequest, Client::tAcknowledge, Client::tTimeSync, Client::tFlow,
                  Client::tReady, Client::tGameDataRequest, Client::tCinematic, Client::tEndOfGameHostNotification,
                  Client::tEventClient, Client::tEventOutfit, Client::tSyncPoint, Client::tEventPlayer, Server::tAccept,
                  Server::tSync, Server::tResponse, Server::tTimeSync, Server::tAnnounce, Server::tUpdate,
                  Server::tFlow, Server::tReady, Server::tGameDataResponse, Server::tGameInfo, Server::tCinematic,
                  Server::tEndOfGame, Server::tEventClient, Server::tSyncPoint, Server::tEventPlayer,
                  Server::tSyncFreeZombies, Member::tJoin, Member::tJoinBegin, Member::tJoinResult, Member::tJoinEnd,
                  NFS::tTransfer>();
    uint8_t mBytes[SIZE];
};

// Constructs the class inside the caller's storage through its conversion constructor, which reads
// the fields from the generic message's buffer. Nothing is allocated for the object itself, so the
// caller ends it with an explicit destructor call and never with delete.
template <typename tClass>
tPacketBase* Rebuild(tMessageStorage& storage, const tPacketBase& generic) {
    static_assert(sizeof(tClass) <= tMessageStorage::SIZE);
    return new (storage.mBytes) tClass(generic);
}

// The byte at the offset, or 0xFF when the message is shorter; the class it picks then refuses it.
uint8_t PeekByte(const cPacketBuffer& buffer, int32_t offset) {
    return offset < buffer.GetCapacity() ? buffer.GetData()[offset] : 0xFF;
}

// The class of the type for the receiver's role; null for a type the role takes no message of.
tPacketBase* RebuildForRole(eRole role, const tPacketBase& generic, tMessageStorage& storage) {
    // The source buffer must be set before this call. Peeking looks at the raw bytes and leaves
    // the read position alone.
    const cPacketBuffer& bytes = *generic.mSourceBuffer;
    switch (role) {
        case eRole::HOST:
            // The role decides what a shared type means: TYPE_HANDSHAKE is a Client::tConnect here
            // but a Member::tJoin for a member.
            switch (generic.mType) {
                case TYPE_HANDSHAKE: return Rebuild<Client::tConnect>(storage, generic);
                case TYPE_ACKNOWLEDGE: return Rebuild<Client::tAcknowledge>(storage, generic);
                // A request of 0 is a time synchronisation: its byte follows the 12-byte header.
                case TYPE_REQUEST:
                    return PeekByte(bytes, BASIC_HEADER_SIZE + 1) == 0 ? Rebuild<Client::tTimeSync>(storage, generic)
                                                                       : Rebuild<Client::tRequest>(storage, generic);
                case TYPE_FLOW: return Rebuild<Client::tFlow>(storage, generic);
                case TYPE_READY: return Rebuild<Client::tReady>(storage, generic);
                case TYPE_GAMEDATA: return Rebuild<Client::tGameDataRequest>(storage, generic);
                case TYPE_CINEMATIC: return Rebuild<Client::tCinematic>(storage, generic);
                case TYPE_END_OF_GAME: return Rebuild<Client::tEndOfGameHostNotification>(storage, generic);
                case TYPE_EVENT_CLIENT: return Rebuild<Client::tEventClient>(storage, generic);
                case TYPE_EVENT_OUTFIT: return Rebuild<Client::tEventOutfit>(storage, generic);
                case TYPE_SYNC_POINT: return Rebuild<Client::tSyncPoint>(storage, generic);
                case TYPE_EVENT_PLAYER: return Rebuild<Client::tEventPlayer>(storage, generic);
                default: return nullptr;
            }
        case eRole::CLIENT:
            switch (generic.mType) {
                case TYPE_ACCEPT: return Rebuild<Server::tAccept>(storage, generic);
                case TYPE_SYNCPOINT: return Rebuild<Server::tSync>(storage, generic);
                case TYPE_RESPONSE:
                    // Server messages carry no ordinal byte, so the request byte follows the
                    // 11-byte header directly, one place earlier than in a client's request.
                    return PeekByte(bytes, BASIC_HEADER_SIZE) == 0 ? Rebuild<Server::tTimeSync>(storage, generic)
                                                                   : Rebuild<Server::tResponse>(storage, generic);
                case TYPE_ANNOUNCEMENT: return Rebuild<Server::tAnnounce>(storage, generic);
                case TYPE_UPDATE: return Rebuild<Server::tUpdate>(storage, generic);
                case TYPE_FLOW: return Rebuild<Server::tFlow>(storage, generic);
                case TYPE_READY: return Rebuild<Server::tReady>(storage, generic);
                case TYPE_GAMEDATA: return Rebuild<Server::tGameDataResponse>(storage, generic);
                case TYPE_GAMEINFO: return Rebuild<Server::tGameInfo>(storage, generic);
                case TYPE_CINEMATIC: return Rebuild<Server::tCinematic>(storage, generic);
                case TYPE_END_OF_GAME: return Rebuild<Server::tEndOfGame>(storage, generic);
                case TYPE_EVENT_CLIENT: return Rebuild<Server::tEventClient>(storage, generic);
                case TYPE_SYNC_POINT: return Rebuild<Server::tSyncPoint>(storage, generic);
                case TYPE_EVENT_PLAYER: return Rebuild<Server::tEventPlayer>(storage, generic);
                case TYPE_EVENT_SYNC_FREE_ZOMBIES: return Rebuild<Server::tSyncFreeZombies>(storage, generic);
                default: return nullptr;
            }
        case eRole::MEMBER:
            switch (generic.mType) {
                case TYPE_HANDSHAKE: return Rebuild<Member::tJoin>(storage, generic);
                case TYPE_JOIN_BEGIN: return Rebuild<Member::tJoinBegin>(storage, generic);
                case TYPE_JOIN_RESULT: return Rebuild<Member::tJoinResult>(storage, generic);
                case TYPE_JOIN_END: return Rebuild<Member::tJoinEnd>(storage, generic);
                default: return nullptr;
            }
        case eRole::FILE_SYSTEM:
            return generic.mType == TYPE_TRANSFER ? Rebuild<NFS::tTransfer>(storage, generic) : nullptr;
    }
    // Every case above returns, so this is reached only with a role value outside the enumeration.
    return nullptr;
}

const char* DescribeType(int32_t type) { return type >= TYPE_FLOW ? GetGameTypeName(type) : GetTypeDisplayName(type); }

}  // namespace

eReceiveResult ReceiveEventUnit(const cDataUnitEvent& unit, eRole role, cIMessageReceiver& receiver) {
    const tBroadcastMessage& envelope = unit.GetMessage();
    // An ordinary event, which is no error: it is not logged, and the result lets the caller treat
    // it as something else.
    if ((envelope.mFlags & cDataUnitEvent::FLAG_NET_MESSAGE) == 0) return eReceiveResult::NOT_A_MESSAGE;
    const int32_t length = envelope.GetLength();
    const tUnitAddress& sender = unit.GetSender();
    // Read over exactly the unit's data: nothing of the unit's storage past the length is the message's.
    cPacketBuffer buffer(const_cast<uint8_t*>(unit.GetData()), length, cPacketBuffer::MODE_BINARY);
    tPacketBase generic;
    generic.mId = ID_PARSING;
    generic.Deserialize(buffer);
    // Both lengths must agree exactly: a unit of 40 bytes whose header says 39 or 41 is refused.
    // When the header itself didn't fit, the log shows 0 in place of a size that was never
    // properly read.
    if (buffer.IsMalformed() || generic.mPacketSize != static_cast<uint32_t>(length)) {
        dbLog("Packet::ReceiveEventUnit - a message of %d bytes from port %u says %u bytes, refused\n", length,
              sender.mPort, buffer.IsMalformed() ? 0u : generic.mPacketSize);
        return eReceiveResult::MALFORMED;
    }
    tMessageLink* link = receiver.FindLink(sender);
    if (link == nullptr) {
        dbLog("Packet::ReceiveEventUnit - %s from port %u came on no link, dropped\n", DescribeType(generic.mType),
              sender.mPort);
        return eReceiveResult::NO_LINK;
    }
    // Points at a local buffer, so neither the generic message nor the one rebuilt from it may be
    // kept after this function returns.
    generic.mSourceBuffer = &buffer;
    generic.mLinkId = link->mLinkId;
    // The link was found by the unit's sender; this checks that the address written inside the
    // message names the same peer.
    if (generic.mSendAddress != link->mPeerAddress) {
        dbLog("Packet::ReceiveEventUnit - %s on link %d names sender 0x%08X, not its peer 0x%08X, dropped\n",
              DescribeType(generic.mType), link->mLinkId, generic.mSendAddress, link->mPeerAddress);
        return eReceiveResult::WRONG_SENDER;
    }
    // Both numbers are 8 bits wide, so 255 is followed by 0. A mismatch leaves the expected number
    // unchanged, as does every other refusal in this function.
    if (generic.mSequenceNumber != link->mExpectedSequence) {
        dbLog("Packet Sequence Number out of order. Expected %d, received %d, link id %d)\n", link->mExpectedSequence,
              generic.mSequenceNumber, link->mLinkId);
        dbAssertFailed("packet sequence number in order (desynchronised link)", __FILE__, __LINE__);
        return eReceiveResult::OUT_OF_ORDER;
    }
    if (generic.mType < TYPE_FLOW && WantsLines())
        cOnlineLog::Get().Print("incoming network event: %s\n", GetTypeDisplayName(generic.mType));
    // A pulse is settled by its header alone: no class is built and the handler isn't called, yet
    // it uses up a sequence number like any other message.
    if (generic.mType == TYPE_PULSE) {
        ++link->mExpectedSequence;
        return eReceiveResult::PULSE;
    }
    tMessageStorage storage;
    tPacketBase* message = RebuildForRole(role, generic, storage);
    // Nothing was constructed in the storage in this case, so there is no destructor to call.
    if (message == nullptr) {
        dbLog("Packet::ReceiveEventUnit - no message of type %d (%s) is taken here, link %d, refused\n", generic.mType,
              DescribeType(generic.mType), link->mLinkId);
        return eReceiveResult::MALFORMED;
    }
    // Whole or not at all: every field inside its bound and the fields ending where the size says.
    if (buffer.IsMalformed() || buffer.GetPosition() != length) {
        dbLog("Packet::ReceiveEventUnit - %s::%s of %d bytes on link %d %s, refused\n", message->GetNamespace(),
              message->GetName(), length, link->mLinkId,
              buffer.HasOverrun()  ? "overruns its bytes"
              : buffer.IsRefused() ? "breaks a bound of its fields"
                                   : "has bytes past its fields");
        // The destructor is virtual, so the concrete class's own runs and releases what that class
        // holds. It comes after the log line, which still asks the object for its names.
        message->~tPacketBase();
        return eReceiveResult::MALFORMED;
    }
    // Advanced before the handler runs, so the handler sees a link that already expects the next
    // message, and the link isn't touched again after the call.
    ++link->mExpectedSequence;
    receiver.HandleMessage(*message, *link);
    message->~tPacketBase();
    return eReceiveResult::HANDLED;
}

}  // namespace Packet

// Every network message's wire layout: its fields in wire order behind its header. Both machines of
// a session run this code, so each field, width and order is the protocol. The readers check every
// count and text against the room the object has before anything is stored beyond it.
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "source/common/online/on_modules/netmessage.h"
#include "source/common/online/online.h"

namespace Packet {

// Turns message objects into wire bytes and back through paired Serialize and Deserialize methods.
// The constructor this macro generates gives the base its fixed type, then hands the generic
// packet to Convert to fill the typed message. A typical writer puts down the basic header, an
// addressed header for client messages built on tPacket, then the fields, and calls PatchSize
// last; its reader takes the fields in the same order. Where a size is known ahead, one claimed
// run covers several fields, and a field-by-field path with the same layout takes over when the
// claim fails. Both paths on both sides must change together.
#define GM_NET_MESSAGE_CONVERSION(NAMESPACE, CLASS, BASE, TYPE) \
    NAMESPACE::CLASS::CLASS(const tPacketBase& generic) : BASE(TYPE) { Convert(*this, generic); }

// ---- Global ----

void Global::tHandshake::WriteFields(cPacketBuffer& buffer) const {
    // Shared by the handshake's own Serialize, by Client::tConnect when its run does not fit, and
    // by Member::tJoin. It writes no header, so the enclosing message decides where these two
    // bytes stand. tConnect's run path spells out the same two bytes itself and has to follow any
    // change made here.
    buffer.WriteByte("mAggregateServiceId", mAggregateServiceId);
    buffer.WriteByte("mRemoteId.mId", mRemoteId);
}

// Mirror of WriteFields, used wherever the two bytes stand inside another message whose header has
// already been read.
void Global::tHandshake::ReadFields(cPacketBuffer& buffer) {
    mAggregateServiceId = buffer.ReadByte();
    mRemoteId = buffer.ReadByte();
}

// Written only inside a connect or join message, so only its own two bytes.
int32_t Global::tHandshake::Serialize(cPacketBuffer& buffer) {
    WriteFields(buffer);
    return buffer.GetPosition();
}

// Unlike Serialize, this reads a basic header first, so it takes the two bytes from the front of a
// whole message. Messages that hold a handshake call ReadFields instead, since they have read the
// header themselves.
int32_t Global::tHandshake::Deserialize(cPacketBuffer& buffer) {
    ReadBasicHeader(buffer);
    ReadFields(buffer);
    return buffer.GetPosition();
}

// A pulse has no fields at all: the header with its type is the whole message, and PatchSize still
// runs because there is a header to complete.
int32_t Global::tPulse::Serialize(cPacketBuffer& buffer) {
    WriteBasicHeader(buffer);
    return PatchSize(buffer);
}

int32_t Global::tPulse::Deserialize(cPacketBuffer& buffer) {
    ReadBasicHeader(buffer);
    return buffer.GetPosition();
}

// ---- Client ----

void Client::tPacket::WriteAddressedHeader(cPacketBuffer& buffer) const {
    // The message type picks one of two address forms: types below TYPE_FLOW carry a one-byte
    // ordinal, TYPE_FLOW and those above it an eight-byte peer id. The numeric order of the type
    // constants is therefore part of the protocol, and moving a type across TYPE_FLOW changes its
    // header by seven bytes. The cinematic and outfit readers repeat this test on the raw type
    // byte.
    if (mType < TYPE_FLOW)
        buffer.WriteSignedByte("mOrdinalId", mOrdinalId);
    else
        buffer.WriteUInt64("mPeerId", mPeerId);
}

// Makes the same choice as the writer, from mType, so callers read the basic header before they
// come here. The field that belongs to the other form is left as it was.
void Client::tPacket::ReadAddressedHeader(cPacketBuffer& buffer) {
    if (mType < TYPE_FLOW)
        mOrdinalId = static_cast<int8_t>(buffer.ReadSignedByte());
    else
        mPeerId = static_cast<uint64_t>(buffer.ReadInt64());
}

int32_t Client::tPacket::Serialize(cPacketBuffer& buffer) {
    WriteBasicHeader(buffer);
    WriteAddressedHeader(buffer);
    return buffer.GetPosition();
}

int32_t Client::tPacket::Deserialize(cPacketBuffer& buffer) {
    ReadBasicHeader(buffer);
    ReadAddressedHeader(buffer);
    return buffer.GetPosition();
}

namespace {
// A connect's fields between the header and the peer record: the handshake's two bytes, the local
// server, three words and the package mask.
constexpr int32_t CONNECT_FIXED_SIZE = 2 + 1 + 3 * 4 + 8;
}  // namespace

// Written out by hand but the same in shape as the macro's constructor: the base gets its type,
// then Convert does the rest.
Client::tConnect::tConnect(const tPacketBase& generic) : tPacketBase(TYPE_HANDSHAKE) { Convert(*this, generic); }

// Leaves the copying to the assignment, which looks at this object's own mPeerAddress before
// setting it. That pointer therefore has to start out null, or the assignment would write through
// or delete an address that was never allocated.
Client::tConnect::tConnect(const tConnect& other) : tPacketBase(other) { *this = other; }

// Deep copy: the two messages never share a peer record, because each one deletes its own in the
// destructor. A new data member has to be added here as well, since the copy constructor also
// relies on this list.
Client::tConnect& Client::tConnect::operator=(const tConnect& other) {
    // Assigning an object to itself would only copy the record onto itself, so it is skipped
    // early.
    if (this == &other) return *this;
    tPacketBase::operator=(other);
    mHandshake = other.mHandshake;
    mLocalServerId = other.mLocalServerId;
    mIsPrivate = other.mIsPrivate;
    mNatType = other.mNatType;
    mGamerRegion = other.mGamerRegion;
    mDLCFullPackage = other.mDLCFullPackage;
    // A source without a record leaves this message without one too. The pointer is cleared after
    // the delete so that neither the destructor nor a later assignment meets the old address.
    if (other.mPeerAddress == nullptr) {
        delete mPeerAddress;
        mPeerAddress = nullptr;
    } else {
        // An existing record is reused and overwritten, so repeated assignment allocates at most
        // once. The record comes from the online heap and belongs to this message from here on.
        if (mPeerAddress == nullptr) mPeerAddress = new (MAP_NETWORK, GetOnlineHeap(), MEM_PERM) cPeerAddress;
        *mPeerAddress = *other.mPeerAddress;
    }
    return *this;
}

// The message owns its record whether it came from an assignment or from Deserialize. Deleting
// null does nothing, so a connect without one needs no test.
Client::tConnect::~tConnect() { delete mPeerAddress; }

// Writes the fixed part in one of two ways and then the peer record through its own Serialize,
// which is kept out of the claimed size. PatchSize has to wait until the record is in.
int32_t Client::tConnect::Serialize(cPacketBuffer& buffer) {
    WriteBasicHeader(buffer);
    // The fixed fields after the header under one bounds check when they fit.
    if (cPacketBuffer::cFieldRun run = buffer.TryClaimRun(CONNECT_FIXED_SIZE); run.IsValid()) {
        // The writes in this run must add up to CONNECT_FIXED_SIZE: three single bytes, three
        // 4-byte words and one 8-byte mask make 3 + 12 + 8 = 23. A field added here needs the
        // constant, the branch below and both branches of Deserialize changed with it.
        run.WriteByte("mAggregateServiceId", mHandshake.mAggregateServiceId);
        run.WriteByte("mRemoteId.mId", mHandshake.mRemoteId);
        run.WriteByte("mLocalServerId.mId", mLocalServerId);
        run.WriteUInt("mIsPrivate", mIsPrivate);
        run.WriteUInt("mNatType", mNatType);
        run.WriteUInt("mGamerRegion", mGamerRegion);
        run.WriteUInt64("mDLCFullPackage", mDLCFullPackage);
    } else {
        // Same fields, order and widths as the run above, each with its own bounds check. The
        // receiver cannot tell which branch wrote the message.
        mHandshake.WriteFields(buffer);
        buffer.WriteByte("mLocalServerId.mId", mLocalServerId);
        buffer.WriteUInt("mIsPrivate", mIsPrivate);
        buffer.WriteUInt("mNatType", mNatType);
        buffer.WriteUInt("mGamerRegion", mGamerRegion);
        buffer.WriteUInt64("mDLCFullPackage", mDLCFullPackage);
    }
    // A connect without a record still has the record's place on the wire.
    if (mPeerAddress != nullptr)
        mPeerAddress->Serialize(buffer);
    else
        cPeerAddress().Serialize(buffer);
    return PatchSize(buffer);
}

// Mirrors Serialize: the header, the 23 fixed bytes in one run or singly, then the peer record.
// The caller learns how far reading got from the returned position.
int32_t Client::tConnect::Deserialize(cPacketBuffer& buffer) {
    ReadBasicHeader(buffer);
    if (cPacketBuffer::cFieldRun run = buffer.TryClaimRun(CONNECT_FIXED_SIZE); run.IsValid()) {
        // Run reads come back in the order they are called, so these lines must keep the writer's
        // sequence; swapping two words of equal width would still read without complaint and give
        // wrong values.
        mHandshake.mAggregateServiceId = run.ReadByte();
        mHandshake.mRemoteId = run.ReadByte();
        mLocalServerId = run.ReadByte();
        mIsPrivate = run.ReadUInt();
        mNatType = run.ReadUInt();
        mGamerRegion = run.ReadUInt();
        mDLCFullPackage = run.ReadUInt64();
    } else {
        mHandshake.ReadFields(buffer);
        mLocalServerId = buffer.ReadByte();
        buffer.ReadIntField(mIsPrivate);
        buffer.ReadIntField(mNatType);
        buffer.ReadIntField(mGamerRegion);
        mDLCFullPackage = static_cast<uint64_t>(buffer.ReadInt64());
    }
    // A message that holds a record already keeps it and reads no second one.
    if (mPeerAddress == nullptr) {
        // The new record belongs to this message and is freed by its destructor. It is read even
        // when the sender had none, because the writer puts a default record in its place.
        mPeerAddress = new (MAP_NETWORK, GetOnlineHeap(), MEM_PERM) cPeerAddress;
        mPeerAddress->Deserialize(buffer);
    }
    return buffer.GetPosition();
}

// Built on tPacket, so an ordinal or peer id follows the basic header. The messages that name
// tPacketBase here go straight from the basic header to their own fields.
GM_NET_MESSAGE_CONVERSION(Client, tRequest, tPacket, TYPE_REQUEST)

int32_t Client::tRequest::Serialize(cPacketBuffer& buffer) {
    WriteBasicHeader(buffer);
    WriteAddressedHeader(buffer);
    buffer.WriteByte("mRequest", mRequest);
    buffer.WriteByte("mParam", mParam);
    return PatchSize(buffer);
}

// Two bytes follow the headers, the request code first. Client::tTimeSync keeps its own request
// code in the same place.
int32_t Client::tRequest::Deserialize(cPacketBuffer& buffer) {
    ReadBasicHeader(buffer);
    ReadAddressedHeader(buffer);
    mRequest = buffer.ReadByte();
    mParam = buffer.ReadByte();
    return buffer.GetPosition();
}

GM_NET_MESSAGE_CONVERSION(Client, tAcknowledge, tPacket, TYPE_ACKNOWLEDGE)

int32_t Client::tAcknowledge::Serialize(cPacketBuffer& buffer) {
    WriteBasicHeader(buffer);
    WriteAddressedHeader(buffer);
    buffer.WriteByte("mHandle", mHandle);
    buffer.WriteByte("mResult", mResult);
    return PatchSize(buffer);
}

int32_t Client::tAcknowledge::Deserialize(cPacketBuffer& buffer) {
    ReadBasicHeader(buffer);
    ReadAddressedHeader(buffer);
    mHandle = buffer.ReadByte();
    mResult = buffer.ReadByte();
    return buffer.GetPosition();
}

// Uses TYPE_REQUEST like tRequest, so the type alone does not tell the two apart. Both put
// mRequest first after the headers, where it can be looked at before a layout is chosen; that byte
// must stay first in both.
GM_NET_MESSAGE_CONVERSION(Client, tTimeSync, tPacket, TYPE_REQUEST)

int32_t Client::tTimeSync::Serialize(cPacketBuffer& buffer) {
    WriteBasicHeader(buffer);
    WriteAddressedHeader(buffer);
    buffer.WriteByte("mRequest", mRequest);
    buffer.WriteUInt("mOriginationTime", mOriginationTime);
    buffer.WriteFloat("mCurrFrameRate", mCurrFrameRate);
    return PatchSize(buffer);
}

// Takes one byte, one 4-byte word and one float after the headers, in the writer's order. A
// tRequest body is only two bytes long, so the two layouts part after mRequest.
int32_t Client::tTimeSync::Deserialize(cPacketBuffer& buffer) {
    ReadBasicHeader(buffer);
    ReadAddressedHeader(buffer);
    mRequest = buffer.ReadByte();
    buffer.ReadIntField(mOriginationTime);
    mCurrFrameRate = buffer.ReadFloat();
    return buffer.GetPosition();
}

GM_NET_MESSAGE_CONVERSION(Client, tFlow, tPacket, TYPE_FLOW)

int32_t Client::tFlow::Serialize(cPacketBuffer& buffer) {
    WriteBasicHeader(buffer);
    WriteAddressedHeader(buffer);
    buffer.WriteUInt("mCommand", mCommand);
    // The command decides whether anything follows it. An NPC id goes out for one command, a
    // player id for another, and the remaining commands end here, so a reader has to know the
    // command before it can tell how long the message is.
    if (mCommand == COMMAND_READY_FOR_NPC_ITEMS) buffer.WriteSignedByte("mNpcId", mNpcId);
    if (mCommand == COMMAND_READY_TO_START_CINEMATIC) buffer.WriteUInt("mPlayerId", mPlayerId);
    return PatchSize(buffer);
}

// Applies the same two tests to the command just read. The optional field of a command that does
// not carry it keeps its earlier value, so mNpcId and mPlayerId mean something only under their
// own command.
int32_t Client::tFlow::Deserialize(cPacketBuffer& buffer) {
    ReadBasicHeader(buffer);
    ReadAddressedHeader(buffer);
    buffer.ReadIntField(mCommand);
    if (mCommand == COMMAND_READY_FOR_NPC_ITEMS) mNpcId = buffer.ReadSignedByte();
    if (mCommand == COMMAND_READY_TO_START_CINEMATIC) buffer.ReadIntField(mPlayerId);
    return buffer.GetPosition();
}

GM_NET_MESSAGE_CONVERSION(Client, tReady, tPacket, TYPE_READY)

int32_t Client::tReady::Serialize(cPacketBuffer& buffer) {
    WriteBasicHeader(buffer);
    WriteAddressedHeader(buffer);
    buffer.WriteUInt("mSignal", mSignal);
    buffer.WriteUInt("mPlayerSlot", mPlayerSlot);
    return PatchSize(buffer);
}

int32_t Client::tReady::Deserialize(cPacketBuffer& buffer) {
    ReadBasicHeader(buffer);
    ReadAddressedHeader(buffer);
    buffer.ReadIntField(mSignal);
    buffer.ReadIntField(mPlayerSlot);
    return buffer.GetPosition();
}

GM_NET_MESSAGE_CONVERSION(Client, tGameDataRequest, tPacket, TYPE_GAMEDATA)

int32_t Client::tGameDataRequest::Serialize(cPacketBuffer& buffer) {
    WriteBasicHeader(buffer);
    WriteAddressedHeader(buffer);
    buffer.WriteUInt("mRequest", mRequest);
    return PatchSize(buffer);
}

int32_t Client::tGameDataRequest::Deserialize(cPacketBuffer& buffer) {
    ReadBasicHeader(buffer);
    ReadAddressedHeader(buffer);
    buffer.ReadIntField(mRequest);
    return buffer.GetPosition();
}

GM_NET_MESSAGE_CONVERSION(Client, tCinematic, tPacket, TYPE_CINEMATIC)

namespace {
// The cinematic requests that name their cinematic or video: start and start video.
bool CarriesName(uint32_t command) { return command == 0 || command == 3; }
}  // namespace

// Tries to write the whole message under one claim and otherwise goes field by field. Both ways
// give a named command the name, a terminator and the flag, and give the other commands nothing
// after the command word.
int32_t Client::tCinematic::Serialize(cPacketBuffer& buffer) {
    // Returns 0 before the buffer is touched, so an unknown command leaves no half-written header
    // behind. The reader refuses the same range.
    if (mCommand >= NUM_COMMANDS) return 0;
    // Settled once, so that the size computed below and the fields written later cannot disagree
    // about the name.
    const bool named = CarriesName(mCommand);
    // The whole message under one bounds check when it fits; the name as the string field writes it,
    // cut to NAME_SIZE - 1 characters (the whole array is searched) and terminated.
    if (buffer.GetMode() == cPacketBuffer::MODE_BINARY) {
        // Commands without a name skip the search, and their length of 0 is never used. When no
        // terminator lies inside the array, the cut to NAME_SIZE - 1 leaves room for the one
        // written below, so at most NAME_SIZE bytes of text go out.
        const int32_t found = named ? static_cast<int32_t>(TextLength(mName, NAME_SIZE)) : 0;
        const int32_t length = found < NAME_SIZE - 1 ? found : NAME_SIZE - 1;
        // The claim has to match the writes below exactly. For the name "intro" the part after the
        // headers is 4 bytes of command, 5 characters, a terminator and the flag, 11 in all; a
        // command without a name has just the 4.
        const int32_t size = BASIC_HEADER_SIZE + GetAddressedHeaderSize() + 4 + (named ? length + 2 : 0);
        if (cPacketBuffer::cFieldRun run = buffer.TryClaimRun(size); run.IsValid()) {
            WriteBasicHeader(run);
            WriteAddressedHeader(run);
            run.WriteUInt("mCommand", mCommand);
            if (named) {
                run.WriteBytes("mName", reinterpret_cast<const uint8_t*>(mName), length);
                // The terminator is written apart from the characters, because a name that was cut
                // has none at this place in mName.
                run.WriteByte("mName", 0);
                run.WriteByte("mPlayOnFrontEnd", mPlayOnFrontEnd ? 1 : 0);
            }
            return PatchSize(buffer);
        }
    }
    // Reached in the other buffer modes and when the claim failed. It starts again from the
    // header, since nothing has been written to the buffer so far.
    WriteBasicHeader(buffer);
    WriteAddressedHeader(buffer);
    buffer.WriteUInt("mCommand", mCommand);
    if (named) {
        buffer.WriteString("mName", mName, NAME_SIZE);
        buffer.WriteBool("mPlayOnFrontEnd", mPlayOnFrontEnd ? 1 : 0);
    }
    return PatchSize(buffer);
}

// Reads in two stages: first the headers and the command, whose size the type byte gives, then the
// name and flag if the command has them. Each stage has a quick way through one claimed run and a
// slower one through single fields.
int32_t Client::tCinematic::Deserialize(cPacketBuffer& buffer) {
    // The headers and the command under one bounds check when they fit (the type byte, looked at
    // first, says how long the addressed header is).
    const bool typed = buffer.GetData() != nullptr && buffer.GetSizeRemaining() > BASIC_HEADER_TYPE_OFFSET;
    // Repeats the choice of ReadAddressedHeader before mType has been read: 1 byte for an ordinal
    // when the type is below TYPE_FLOW, otherwise 8 for a peer id. Without a type byte to look at,
    // the 8 is not used, because no run is claimed then.
    const int32_t addressed =
        typed && buffer.GetData()[buffer.GetPosition() + BASIC_HEADER_TYPE_OFFSET] < TYPE_FLOW ? 1 : 8;
    if (cPacketBuffer::cFieldRun run = typed ? buffer.TryClaimRun(BASIC_HEADER_SIZE + addressed + 4)
                                             : cPacketBuffer::cFieldRun();
        run.IsValid()) {
        // The claim was sized from the type byte that this header read passes over, so the
        // addressed header, which chooses by mType, takes just the bytes set aside for it.
        ReadBasicHeader(run);
        ReadAddressedHeader(run);
        mCommand = run.ReadUInt();
    } else {
        // Handles a message too short for the claim, where each single read has its own bounds
        // check.
        ReadBasicHeader(buffer);
        ReadAddressedHeader(buffer);
        buffer.ReadIntField(mCommand);
    }
    // No writer sends a command outside the requests.
    if (!CheckCount(buffer, mCommand, NUM_COMMANDS - 1)) return buffer.GetPosition();
    // Commands without a name end here, leaving mName and mPlayOnFrontEnd as they were.
    if (!CarriesName(mCommand)) return buffer.GetPosition();
    // A name that ends inside its bound with the flag behind it: searched and copied in one pass,
    // under one bounds check. Any other is read field by field, which finds and marks what is wrong.
    const int32_t remaining = buffer.GetSizeRemaining();
    // The quick path looks straight into the received bytes, so it needs data, at least one byte
    // left and a message that has not been refused already.
    if (buffer.GetData() != nullptr && remaining > 0 && !buffer.IsMalformed()) {
        // The smaller of the two limits keeps the search inside both the received bytes and mName.
        // With 10 bytes left and a larger NAME_SIZE, only those 10 are looked at.
        const int32_t examined = remaining < NAME_SIZE ? remaining : NAME_SIZE;
        // The whole bound is the common case: its fixed length lets the search unroll.
        const uint8_t* name = buffer.GetData() + buffer.GetPosition();
        // Both branches do the same search and copy; only the way the bound is passed differs. The
        // result counts the characters before the terminator and is no smaller than examined when
        // there was none.
        const int32_t length =
            static_cast<int32_t>(examined == NAME_SIZE ? CopyTextBytes(mName, name, NAME_SIZE)
                                                       : CopyTextBytes(mName, name, static_cast<size_t>(examined)));
        // A smaller length means the terminator was found within the bound. Bytes copied so far do
        // no harm if this path is given up, because ReadBoundedText then fills mName again from
        // the same position.
        if (length < examined) {
            // Claims the text, its terminator and the flag byte. For "ab" the length is 2 and the
            // claim 4: two characters, the zero and the flag. If the message stops right after the
            // zero, the claim fails and the field readers below deal with the missing flag.
            if (cPacketBuffer::cFieldRun run = buffer.TryClaimRun(length + 2); run.IsValid()) {
                mName[length] = '\0';
                // The characters are already in mName, so the run only steps over them and the
                // terminator to reach the flag.
                run.Skip(length + 1);
                mPlayOnFrontEnd = run.ReadByte() != 0;
                return buffer.GetPosition();
            }
        }
    }
    // The claim above either failed or was not tried, so the buffer still stands at the first
    // character of the name.
    ReadBoundedText(buffer, mName, NAME_SIZE);
    mPlayOnFrontEnd = buffer.ReadBool();
    return buffer.GetPosition();
}

GM_NET_MESSAGE_CONVERSION(Client, tEndOfGameHostNotification, tPacket, TYPE_END_OF_GAME)

int32_t Client::tEndOfGameHostNotification::Serialize(cPacketBuffer& buffer) {
    WriteBasicHeader(buffer);
    WriteAddressedHeader(buffer);
    return PatchSize(buffer);
}

int32_t Client::tEndOfGameHostNotification::Deserialize(cPacketBuffer& buffer) {
    ReadBasicHeader(buffer);
    ReadAddressedHeader(buffer);
    return buffer.GetPosition();
}

// The action numbers here are the client's own. Server::tEventClient gives the same numbers
// different fields, so the two switches cannot be merged.
GM_NET_MESSAGE_CONVERSION(Client, tEventClient, tPacket, TYPE_EVENT_CLIENT)

int32_t Client::tEventClient::Serialize(cPacketBuffer& buffer) {
    WriteBasicHeader(buffer);
    WriteAddressedHeader(buffer);
    buffer.WriteUInt("mAction", mAction);
    // Each action has its own tail. Actions 0 and 3 add an 8-byte id, 1 and 2 put a 4-byte privacy
    // word before that id, and 4 adds a single flag. With the action word itself, action 2 comes
    // to 4 + 4 + 8 = 16 bytes after the headers.
    switch (mAction) {
        case 0:
        case 3: buffer.WriteUInt64("mId", mClientId); break;
        case 1:
        case 2:
            buffer.WriteUInt("mIsPrivate", mIsPrivate);
            buffer.WriteUInt64("mId", mClientId);
            break;
        case 4: buffer.WriteBits("Bitfield", &mFlag, 1); break;
        default: break;
    }
    return PatchSize(buffer);
}

// Switches on the action it has just read, with the same grouping as the writer. An action that
// has no case reads nothing more and is not refused here.
int32_t Client::tEventClient::Deserialize(cPacketBuffer& buffer) {
    ReadBasicHeader(buffer);
    ReadAddressedHeader(buffer);
    buffer.ReadIntField(mAction);
    switch (mAction) {
        case 0:
        case 3: mClientId = static_cast<uint64_t>(buffer.ReadInt64()); break;
        case 1:
        case 2:
            buffer.ReadIntField(mIsPrivate);
            mClientId = static_cast<uint64_t>(buffer.ReadInt64());
            break;
        case 4: {
            // ReadBits takes a list of pointers to the bools it should fill, while WriteBits takes
            // the bools themselves. A list of one is built here for the single flag.
            bool* flags[] = {&mFlag};
            buffer.ReadBits(flags, 1);
            break;
        }
        default: break;
    }
    return buffer.GetPosition();
}

// The message pairs a body part with a clothing name, and unlike the cinematic both are present
// every time.
GM_NET_MESSAGE_CONVERSION(Client, tEventOutfit, tPacket, TYPE_EVENT_OUTFIT)

int32_t Client::tEventOutfit::Serialize(cPacketBuffer& buffer) {
    // The whole message under one bounds check when it fits; the name as the string field writes it.
    if (buffer.GetMode() == cPacketBuffer::MODE_BINARY) {
        // Works out the name's length before claiming, with the same cut as the cinematic: an
        // array without a terminator gives up its last character to make room for one.
        const int32_t found = static_cast<int32_t>(TextLength(mClothingName, NAME_SIZE));
        const int32_t length = found < NAME_SIZE - 1 ? found : NAME_SIZE - 1;
        if (cPacketBuffer::cFieldRun run =
                buffer.TryClaimRun(BASIC_HEADER_SIZE + GetAddressedHeaderSize() + 1 + length + 1);
            run.IsValid()) {
            WriteBasicHeader(run);
            WriteAddressedHeader(run);
            // The part is signed, but a run writes plain bytes, so it goes out as the byte holding
            // the same bits; the reader casts it back to int8_t.
            run.WriteByte("mPart", static_cast<uint32_t>(mPart));
            run.WriteBytes("mClothingName", reinterpret_cast<const uint8_t*>(mClothingName), length);
            run.WriteByte("mClothingName", 0);
            return PatchSize(buffer);
        }
    }
    // The slower way starts over from the header and must give the same bytes as the run, with
    // WriteString supplying the terminator.
    WriteBasicHeader(buffer);
    WriteAddressedHeader(buffer);
    buffer.WriteSignedByte("mPart", mPart);
    buffer.WriteString("mClothingName", mClothingName, NAME_SIZE);
    return PatchSize(buffer);
}

int32_t Client::tEventOutfit::Deserialize(cPacketBuffer& buffer) {
    // The headers and the part under one bounds check when they fit, as the cinematic reads them.
    const bool typed = buffer.GetData() != nullptr && buffer.GetSizeRemaining() > BASIC_HEADER_TYPE_OFFSET;
    const int32_t addressed =
        typed && buffer.GetData()[buffer.GetPosition() + BASIC_HEADER_TYPE_OFFSET] < TYPE_FLOW ? 1 : 8;
    if (cPacketBuffer::cFieldRun run = typed ? buffer.TryClaimRun(BASIC_HEADER_SIZE + addressed + 1)
                                             : cPacketBuffer::cFieldRun();
        run.IsValid()) {
        ReadBasicHeader(run);
        ReadAddressedHeader(run);
        // The cast brings the sign back: a wire byte of 255 becomes -1, which the range check
        // below then catches. Kept as an unsigned byte, it would be 255 and only the upper limit
        // would stop it.
        mPart = static_cast<int8_t>(run.ReadByte());
    } else {
        ReadBasicHeader(buffer);
        ReadAddressedHeader(buffer);
        mPart = buffer.ReadSignedByte();
    }
    // Valid parts run from 0 to NUM_PARTS - 1. The check stands behind both ways of reading, so
    // either one is covered, and the name is still read within its bound afterwards.
    if (mPart < 0 || mPart >= NUM_PARTS) buffer.Refuse();
    ReadBoundedText(buffer, mClothingName, NAME_SIZE);
    return buffer.GetPosition();
}

GM_NET_MESSAGE_CONVERSION(Client, tSyncPoint, tPacket, TYPE_SYNC_POINT)

int32_t Client::tSyncPoint::Serialize(cPacketBuffer& buffer) {
    WriteBasicHeader(buffer);
    WriteAddressedHeader(buffer);
    // The field goes out under the label "mType" but holds mSyncPointType, which is separate from
    // the message type that the header and the address choice use.
    buffer.WriteUInt("mType", mSyncPointType);
    return PatchSize(buffer);
}

int32_t Client::tSyncPoint::Deserialize(cPacketBuffer& buffer) {
    ReadBasicHeader(buffer);
    ReadAddressedHeader(buffer);
    buffer.ReadIntField(mSyncPointType);
    return buffer.GetPosition();
}

namespace {
// The player events of both directions: an action, then an id (0 to 2) or one flag (3).
void WritePlayerEvent(cPacketBuffer& buffer, int32_t action, uint64_t id, const bool& flag) {
    // The action is written as a signed number and may lie outside 0 to 3; then it stands alone,
    // with neither id nor flag behind it.
    buffer.WriteInt("mAction", action);
    if (action >= 0 && action <= 2) buffer.WriteUInt64("mId", id);
    if (action == 3) buffer.WriteBits("Bitfield", &flag, 1);
}
// Takes the fields by reference so that Client::tEventPlayer and Server::tEventPlayer share one
// layout. The id is changed only for actions 0 to 2 and the flag only for 3.
void ReadPlayerEvent(cPacketBuffer& buffer, int32_t& action, uint64_t& id, bool& flag) {
    buffer.ReadIntField(action);
    if (action >= 0 && action <= 2) id = static_cast<uint64_t>(buffer.ReadInt64());
    if (action == 3) {
        bool* flags[] = {&flag};
        buffer.ReadBits(flags, 1);
    }
}
}  // namespace

// Built on tPacketBase, so it has no addressed header; the peer id in the event body is the only
// one it carries. That makes its layout after the header equal to that of Server::tEventPlayer.
GM_NET_MESSAGE_CONVERSION(Client, tEventPlayer, tPacketBase, TYPE_EVENT_PLAYER)

int32_t Client::tEventPlayer::Serialize(cPacketBuffer& buffer) {
    WriteBasicHeader(buffer);
    WritePlayerEvent(buffer, mAction, mPlayerPeerId, mFlag);
    return PatchSize(buffer);
}

int32_t Client::tEventPlayer::Deserialize(cPacketBuffer& buffer) {
    ReadBasicHeader(buffer);
    ReadPlayerEvent(buffer, mAction, mPlayerPeerId, mFlag);
    return buffer.GetPosition();
}

// ---- Server ----

void Server::tAcceptBuffer::Copy(const tAcceptBuffer& other) {
    // The position first (the bytes it passes are zeroed), then the bytes themselves.
    mBuffer.Rewind();
    const int32_t count = other.mBuffer.GetPosition();
    if (count > 0) mBuffer.WriteBytes("mBuffer", nullptr, count);
    // This has to come after the write above, which would otherwise zero the bytes just copied.
    // All SIZE bytes are copied, including those beyond the position.
    std::memcpy(mBytes, other.mBytes, SIZE);
}

// Replaces the contents with count bytes and leaves the position at count, which is where
// Serialize later finds the length. Null bytes with a positive count give that many zeros. The
// count must not exceed SIZE; the accept reader checks that before it calls.
void Server::tAcceptBuffer::Assign(const uint8_t* bytes, int32_t count) {
    mBuffer.Rewind();
    if (count > 0) mBuffer.WriteBytes("mBuffer", bytes, count);
}

GM_NET_MESSAGE_CONVERSION(Server, tAccept, tPacketBase, TYPE_ACCEPT)

namespace {
// An accept's fields between the header and its held bytes: the result, the ordinal, the custom data
// size and the held bytes' count.
constexpr int32_t ACCEPT_FIXED_SIZE = 1 + 1 + 4 + 1;
}  // namespace

// Sends the result, the ordinal, both sizes, then the held bytes and the custom data. Both sizes
// come before either block because the reader needs them to find where the second block starts.
int32_t Server::tAccept::Serialize(cPacketBuffer& buffer) {
    // The holder keeps no separate length; the position of its buffer is the number of bytes it
    // holds.
    const int32_t dataSize = mHolder.mBuffer.GetPosition();
    // Only an accepted result puts the held bytes on the wire, yet the size byte is written either
    // way. A holder of 40 bytes with another result sends the count 40 and no bytes, and the
    // reader rebuilds 40 zeros.
    const int32_t held = mAcceptResult == RESULT_ACCEPTED && dataSize != 0 ? dataSize : 0;
    const int32_t customSize = mCustomDataSize <= CUSTOM_DATA_SIZE ? static_cast<int32_t>(mCustomDataSize) : 0;
    dbAssert(mCustomDataSize <= CUSTOM_DATA_SIZE);
    // The whole message under one bounds check when it fits.
    if (cPacketBuffer::cFieldRun run = buffer.TryClaimRun(BASIC_HEADER_SIZE + ACCEPT_FIXED_SIZE + held + customSize);
        run.IsValid()) {
        WriteBasicHeader(run);
        run.WriteByte("mAcceptResult", mAcceptResult);
        run.WriteByte("mOrdinalId", mOrdinalId);
        run.WriteUInt("mCustomDataSize", mCustomDataSize);
        run.WriteByte("data_size", static_cast<uint32_t>(dataSize));
        // For a result other than accepted, held is 0 and this adds nothing, which agrees with the
        // size claimed above.
        run.WriteBytes("mBuffer", mHolder.mBytes, held);
        run.WriteBytes("mCustomData", mCustomData, customSize);
        return PatchSize(buffer);
    }
    WriteBasicHeader(buffer);
    buffer.WriteByte("mAcceptResult", mAcceptResult);
    buffer.WriteByte("mOrdinalId", mOrdinalId);
    buffer.WriteUInt("mCustomDataSize", mCustomDataSize);
    buffer.WriteByte("data_size", dataSize);
    if (held != 0) buffer.WriteBytes("mBuffer", mHolder.mBytes, held);
    if (customSize != 0) buffer.WriteBytes("mCustomData", mCustomData, customSize);
    return PatchSize(buffer);
}

// Reads the fixed fields, checks both sizes, then fetches the two blocks with one claim or piece
// by piece. The sizes have to pass before either is used as a length.
int32_t Server::tAccept::Deserialize(cPacketBuffer& buffer) {
    uint32_t dataSize = 0;
    if (cPacketBuffer::cFieldRun run = buffer.TryClaimRun(BASIC_HEADER_SIZE + ACCEPT_FIXED_SIZE); run.IsValid()) {
        ReadBasicHeader(run);
        mAcceptResult = run.ReadByte();
        mOrdinalId = run.ReadByte();
        mCustomDataSize = run.ReadUInt();
        dataSize = run.ReadByte();
    } else {
        ReadBasicHeader(buffer);
        mAcceptResult = buffer.ReadByte();
        mOrdinalId = buffer.ReadByte();
        buffer.ReadIntField(mCustomDataSize);
        dataSize = buffer.ReadByte();
    }
    // Both sizes are bounded before they are added or copied by, so their sum cannot wrap and
    // neither block can outgrow its array. A refused size returns before the holder or mCustomData
    // is touched.
    if (!CheckCount(buffer, mCustomDataSize, CUSTOM_DATA_SIZE) || !CheckCount(buffer, dataSize, tAcceptBuffer::SIZE))
        return buffer.GetPosition();
    // The same rule as the writer's: the size byte says how much the holder has, while the result
    // says whether those bytes are present in the message.
    const uint32_t held = mAcceptResult == RESULT_ACCEPTED ? dataSize : 0;
    // The held bytes and the custom data under one bounds check when they fit. Without the bytes on
    // the wire the holder keeps the length its sender gave, as zeros.
    if (const uint8_t* bytes = buffer.GetData() + buffer.GetPosition();
        buffer.TryClaimRun(static_cast<int32_t>(held + mCustomDataSize)).IsValid()) {
        mHolder.Assign(held != 0 ? bytes : nullptr, static_cast<int32_t>(dataSize));
        // The pointer was taken before the claim moved the position, so it still marks the first
        // held byte. With 10 held bytes and 4 of custom data, 14 are claimed: offsets 0 to 9 go to
        // the holder and 10 to 13 come here.
        std::memcpy(mCustomData, bytes + held, mCustomDataSize);
        return buffer.GetPosition();
    }
    // Gives the holder its full length as zeros first. For a result other than accepted this is
    // already the final state; for an accepted one the bytes read below replace it.
    mHolder.Assign(nullptr, static_cast<int32_t>(dataSize));
    if (held != 0) {
        uint8_t heldBytes[tAcceptBuffer::SIZE];
        buffer.ReadBytes(heldBytes, static_cast<int32_t>(held));
        mHolder.Assign(heldBytes, static_cast<int32_t>(held));
    }
    for (uint32_t i = 0; i < mCustomDataSize; ++i) mCustomData[i] = buffer.ReadByte();
    return buffer.GetPosition();
}

GM_NET_MESSAGE_CONVERSION(Server, tSync, tPacketBase, TYPE_SYNCPOINT)

int32_t Server::tSync::Serialize(cPacketBuffer& buffer) {
    WriteBasicHeader(buffer);
    buffer.WriteByte("mSyncPoint", mSyncPoint);
    buffer.WriteByte("mHandle", mHandle);
    buffer.WriteByte("mDetail", mDetail);
    return PatchSize(buffer);
}

int32_t Server::tSync::Deserialize(cPacketBuffer& buffer) {
    ReadBasicHeader(buffer);
    mSyncPoint = buffer.ReadByte();
    mHandle = buffer.ReadByte();
    mDetail = buffer.ReadByte();
    return buffer.GetPosition();
}

// Two bytes follow the header, the request being answered and the answer to it.
GM_NET_MESSAGE_CONVERSION(Server, tResponse, tPacketBase, TYPE_RESPONSE)

int32_t Server::tResponse::Serialize(cPacketBuffer& buffer) {
    WriteBasicHeader(buffer);
    buffer.WriteByte("mRequest", mRequest);
    buffer.WriteByte("mResponse", mResponse);
    return PatchSize(buffer);
}

int32_t Server::tResponse::Deserialize(cPacketBuffer& buffer) {
    ReadBasicHeader(buffer);
    mRequest = buffer.ReadByte();
    mResponse = buffer.ReadByte();
    return buffer.GetPosition();
}

// Shares TYPE_RESPONSE with tResponse, just as the client's two request messages share their type.
// In both, mRequest is the first byte after the header and has to stay there so that the layouts
// can be told apart.
GM_NET_MESSAGE_CONVERSION(Server, tTimeSync, tPacketBase, TYPE_RESPONSE)

int32_t Server::tTimeSync::Serialize(cPacketBuffer& buffer) {
    WriteBasicHeader(buffer);
    buffer.WriteByte("mRequest", mRequest);
    buffer.WriteUInt("mOriginationTime", mOriginationTime);
    // The server's reply holds two 4-byte times, mOriginationTime as in the client's request and
    // then mRecvSentTime. They have the same width, so a change of order would go unnoticed by the
    // reader.
    buffer.WriteUInt("mRecvSentTime", mRecvSentTime);
    buffer.WriteFloat("mTargetFrameRate", mTargetFrameRate);
    return PatchSize(buffer);
}

int32_t Server::tTimeSync::Deserialize(cPacketBuffer& buffer) {
    ReadBasicHeader(buffer);
    mRequest = buffer.ReadByte();
    buffer.ReadIntField(mOriginationTime);
    buffer.ReadIntField(mRecvSentTime);
    mTargetFrameRate = buffer.ReadFloat();
    return buffer.GetPosition();
}

GM_NET_MESSAGE_CONVERSION(Server, tAnnounce, tPacketBase, TYPE_ANNOUNCEMENT)

int32_t Server::tAnnounce::Serialize(cPacketBuffer& buffer) {
    WriteBasicHeader(buffer);
    buffer.WriteByte("mAnnouncement", mAnnouncement);
    buffer.WriteByte("mParam", mParam);
    return PatchSize(buffer);
}

int32_t Server::tAnnounce::Deserialize(cPacketBuffer& buffer) {
    ReadBasicHeader(buffer);
    mAnnouncement = buffer.ReadByte();
    mParam = buffer.ReadByte();
    return buffer.GetPosition();
}

// The client list travels in parts. Part 1 carries the server's fields and at most one entry, part
// 2 a count and the whole list up to MAX_ENTRIES, and other parts only the part number.
GM_NET_MESSAGE_CONVERSION(Server, tUpdate, tPacketBase, TYPE_UPDATE)

namespace {
// A first part's server fields: the entry count, the most clients, the server's id and two 64-bit ids.
constexpr int32_t UPDATE_SERVER_SIZE = 3 + 2 * 8;
}  // namespace

int32_t Server::tUpdate::Serialize(cPacketBuffer& buffer) {
    const uint32_t count = mNumEntries <= MAX_ENTRIES ? mNumEntries : MAX_ENTRIES;
    // The number of entries this part writes, always taken from the start of mEntries. With three
    // entries, part 1 sends entry 0 alone and part 2 sends entries 0 to 2; a part 1 without
    // entries sends the count 0.
    const uint32_t first = mPart == 1 ? (count != 0 ? 1 : 0) : mPart == 2 ? count : 0;
    // The whole message under one bounds check when it fits: its size is known from the part and
    // the entries' names before the first field.
    if (buffer.GetMode() == cPacketBuffer::MODE_BINARY) {
        // Each name is measured once and its length kept, so the size claimed and the bytes
        // written later rest on the same number.
        int32_t nameLengths[MAX_ENTRIES];
        int32_t size = BASIC_HEADER_SIZE + 1 + (mPart == 1 ? UPDATE_SERVER_SIZE : mPart == 2 ? 1 : 0);
        for (uint32_t i = 0; i < first; ++i) {
            nameLengths[i] = mEntries[i].mAddress.GetNameLength();
            // One entry is a slot byte, the peer record at its measured size and two bytes of
            // packed data. A part 1 with one entry therefore adds 1 + record + 2 to the header,
            // the part byte and the 19 bytes of server fields.
            size += 1 + cPeerAddress::GetWireSize(nameLengths[i]) + 2;
        }
        if (cPacketBuffer::cFieldRun run = buffer.TryClaimRun(size); run.IsValid()) {
            WriteBasicHeader(run);
            run.WriteByte("mPart", mPart);
            if (mPart == 1) {
                run.WriteByte("num_packed_client", first);
                run.WriteByte("max_clients", mMaxClients);
                run.WriteByte("id.mId", mServerId);
                run.WriteUInt64("mServer->mPeerId", mServerPeerId);
                run.WriteUInt64("mServer->mMatchId", mServerMatchId);
            } else if (mPart == 2) {
                run.WriteByte("num_left", count);
            }
            // Part 1 and part 2 share this loop because their entries have the same layout; for
            // other parts the bound is 0 and the message ends after the part byte.
            for (uint32_t i = 0; i < first; ++i) {
                run.WriteByte("id", mEntries[i].mSlot);
                mEntries[i].mAddress.WriteFields(run, nameLengths[i]);
                run.WriteUShort("mPackedData", mEntries[i].mPackedData);
            }
            return PatchSize(buffer);
        }
    }
    // Writes the same layout without a claim, letting each record measure and write itself through
    // its own Serialize.
    WriteBasicHeader(buffer);
    buffer.WriteByte("mPart", mPart);
    if (mPart == 1) {
        buffer.WriteByte("num_packed_client", static_cast<int32_t>(first));
        buffer.WriteByte("max_clients", mMaxClients);
        buffer.WriteByte("id.mId", mServerId);
        buffer.WriteUInt64("mServer->mPeerId", mServerPeerId);
        buffer.WriteUInt64("mServer->mMatchId", mServerMatchId);
    } else if (mPart == 2) {
        buffer.WriteByte("num_left", static_cast<int32_t>(count));
    }
    for (uint32_t i = 0; i < first; ++i) {
        buffer.WriteByte("id", mEntries[i].mSlot);
        mEntries[i].mAddress.Serialize(buffer);
        buffer.WriteUShort("mPackedData", mEntries[i].mPackedData);
    }
    return PatchSize(buffer);
}

// The entries are read here, not left to the handler, so that a list that breaks its bounds is
// refused with the whole message before anyone reads it.
int32_t Server::tUpdate::Deserialize(cPacketBuffer& buffer) {
    // Cleared before anything is read, so a message refused early shows no entries, not even those
    // of an earlier read into the same object.
    mNumEntries = 0;
    uint32_t count = 0;
    // The header, the part and a first part's server fields under one bounds check when they fit.
    const bool serverFields = buffer.GetSizeRemaining() > BASIC_HEADER_SIZE && buffer.GetData() != nullptr &&
                              buffer.GetData()[buffer.GetPosition() + BASIC_HEADER_SIZE] == 1;
    if (cPacketBuffer::cFieldRun run =
            buffer.TryClaimRun(BASIC_HEADER_SIZE + 1 + (serverFields ? UPDATE_SERVER_SIZE : 0));
        run.IsValid()) {
        ReadBasicHeader(run);
        mPart = run.ReadByte();
        // The flag was set from the part byte being 1 in the raw data, so mPart is 1 here and the
        // claim already covers the server's fields.
        if (serverFields) {
            count = run.ReadByte();
            mMaxClients = run.ReadByte();
            mServerId = run.ReadByte();
            mServerPeerId = run.ReadUInt64();
            mServerMatchId = run.ReadUInt64();
            // A first part holds one entry at most, although the array has room for MAX_ENTRIES.
            if (!CheckCount(buffer, count, 1)) return buffer.GetPosition();
        } else if (mPart == 2) {
            // The part 2 count was not in the claimed size, so it is read from the buffer, which
            // already stands behind the claimed bytes.
            count = buffer.ReadByte();
            if (!CheckCount(buffer, count, MAX_ENTRIES)) return buffer.GetPosition();
        }
    } else {
        // Taken when the claim failed, for instance when a first part breaks off inside the
        // server's fields. The part is then tested as read, not from the earlier look at the raw
        // byte.
        ReadBasicHeader(buffer);
        mPart = buffer.ReadByte();
        if (mPart == 1) {
            count = buffer.ReadByte();
            mMaxClients = buffer.ReadByte();
            mServerId = buffer.ReadByte();
            mServerPeerId = static_cast<uint64_t>(buffer.ReadInt64());
            mServerMatchId = static_cast<uint64_t>(buffer.ReadInt64());
            if (!CheckCount(buffer, count, 1)) return buffer.GetPosition();
        } else if (mPart == 2) {
            count = buffer.ReadByte();
            if (!CheckCount(buffer, count, MAX_ENTRIES)) return buffer.GetPosition();
        }
    }
    // The count has passed its check, so the index stays inside mEntries. The loop also stops once
    // a read has marked the message as malformed.
    for (uint32_t i = 0; i < count && !buffer.IsMalformed(); ++i) {
        tEntry& entry = mEntries[i];
        entry.mSlot = buffer.ReadByte();
        // Slots run from 0 to NUM_SLOTS - 1. Leaving the loop here means the entry with the bad
        // slot is never counted.
        if (!CheckCount(buffer, entry.mSlot, NUM_SLOTS - 1)) break;
        // A whole record and the packed data behind it under one bounds check; any other is read
        // field by field, which finds and marks what is wrong with it.
        const int32_t nameLength = buffer.GetData() != nullptr
                                       ? cPeerAddress::MeasureWire(buffer.GetData() + buffer.GetPosition(),
                                                                   buffer.GetSizeRemaining() - 2)
                                       : -1;
        // A negative length says that no whole record was found in the bytes left, and the empty
        // run then sends this entry to the field readers. The 2 added is the packed data, for
        // which the measuring above kept back the same two bytes.
        cPacketBuffer::cFieldRun run =
            nameLength >= 0 ? buffer.TryClaimRun(cPeerAddress::GetWireSize(nameLength) + 2) : cPacketBuffer::cFieldRun();
        if (run.IsValid()) {
            entry.mAddress.ReadFields(run, nameLength);
            entry.mPackedData = run.ReadUShort();
        } else {
            entry.mAddress.Deserialize(buffer);
            entry.mPackedData = buffer.ReadUShort();
        }
        // Raised only after the entry's last field, so a list refused for the slot at index 2
        // leaves the count at 2, covering entries 0 and 1.
        mNumEntries = i + 1;
    }
    return buffer.GetPosition();
}

GM_NET_MESSAGE_CONVERSION(Server, tFlow, tPacketBase, TYPE_FLOW)

namespace {
// These command, game type and result values are compared with numbers taken from the wire, so
// changing one changes which fields a message carries.
constexpr uint32_t FLOW_READY_FOR_GAME_INFO = 1;
constexpr uint32_t FLOW_READY_FOR_PLAY = 3;
constexpr uint32_t FLOW_END_OF_POKER_LOAD = 6;
constexpr uint32_t FLOW_START_DATA_TRANSFER = 7;
constexpr uint32_t FLOW_READY_TO_START_CINEMATIC = 8;
constexpr uint32_t GAME_TYPE_MINIGAME = 0;
constexpr uint32_t GAME_TYPE_COOP = 1;
constexpr uint32_t RESULT_CLIENT_SUCCESS = 2;

// Commands for which a game type follows the result. Serialize and Deserialize both ask here,
// which keeps the two sides in agreement.
bool CarriesGameType(uint32_t command) {
    return command == FLOW_READY_FOR_GAME_INFO || command == FLOW_READY_FOR_PLAY || command == FLOW_END_OF_POKER_LOAD;
}
// A subset of the commands above. Any command added here must also carry a game type, because the
// NPC block is sent only after that type has been compared with the co-op one.
bool CarriesNpcIds(uint32_t command) { return command == FLOW_READY_FOR_PLAY || command == FLOW_END_OF_POKER_LOAD; }
}  // namespace

// The layout depends on three values written first: the command, the result and, for some
// commands, the game type. Together they choose among the blocks below, so a block's condition may
// use only what has already gone out on the wire.
int32_t Server::tFlow::Serialize(cPacketBuffer& buffer) {
    WriteBasicHeader(buffer);
    buffer.WriteUInt("mCommand", mCommand);
    buffer.WriteUInt("mResult", mResult);
    if (CarriesGameType(mCommand)) buffer.WriteUInt("mGameType", mGameType);
    // Game info for a minigame: the event level, a counted list of events and one more word. The
    // same command for co-op sends the level block below instead, and for other game types
    // neither.
    if (mCommand == FLOW_READY_FOR_GAME_INFO && mGameType == GAME_TYPE_MINIGAME) {
        buffer.WriteInt("mCurrentEventLevel", mCurrentEventLevel);
        const uint32_t count = mNumEvents <= MAX_EVENTS ? mNumEvents : MAX_EVENTS;
        dbAssert(mNumEvents <= MAX_EVENTS);
        buffer.WriteUInt("mNumEvents", count);
        // The count is capped first, so the size is small: 3 events claim 12 bytes. With no events
        // both branches write nothing, whatever the claim answers.
        if (cPacketBuffer::cFieldRun run = buffer.TryClaimRun(static_cast<int32_t>(4 * count)); run.IsValid()) {
            for (uint32_t i = 0; i < count; ++i) run.WriteUInt("mEvents[]", mEvents[i]);
        } else {
            for (uint32_t i = 0; i < count; ++i) buffer.WriteUInt("mEvents[]", mEvents[i]);
        }
        buffer.WriteUInt("mDisableRemoteZombiePositionControl", mDisableRemoteZombiePositionControl);
    }
    if (mCommand == FLOW_READY_FOR_GAME_INFO && mGameType == GAME_TYPE_COOP) {
        buffer.WriteInt("mLevel", mLevel);
        buffer.WriteInt("mBattle", mBattle);
        buffer.WriteBytes("mLoadLevelInfoBuffer", mLoadLevelInfoBuffer, LOAD_LEVEL_INFO_SIZE);
    }
    // A fixed number of NPC ids goes out without a count, so NUM_NPC_IDS has to be the same on
    // both machines.
    if (CarriesNpcIds(mCommand) && mGameType == GAME_TYPE_COOP) {
        for (int32_t i = 0; i < NUM_NPC_IDS; ++i) buffer.WriteByte("mNPCId[]", mNPCId[i]);
        // The host's flags, position and view angles follow only for this one result. That is why
        // the result stands ahead of these blocks on the wire.
        if (mResult == RESULT_CLIENT_SUCCESS) {
            buffer.WriteBits("Bitfield", mFlags, 2);
            buffer.WriteVector3("mHostPosition", mHostPosition[0], mHostPosition[1], mHostPosition[2]);
            buffer.WriteFloat("mHostHeading", mHostHeading);
            buffer.WriteFloat("mHostCameraHeading", mHostCameraHeading);
            buffer.WriteFloat("mHostCameraPitch", mHostCameraPitch);
        }
    }
    if (mCommand == FLOW_START_DATA_TRANSFER) buffer.WriteUInt("mGameContext", mGameContext);
    if (mCommand == FLOW_READY_TO_START_CINEMATIC) buffer.WriteUInt("mPlayerId", mPlayerId);
    return PatchSize(buffer);
}

// Tests the same conditions in the same order as the writer, each on values just read. Fields of
// blocks that are absent keep what they held before.
int32_t Server::tFlow::Deserialize(cPacketBuffer& buffer) {
    ReadBasicHeader(buffer);
    buffer.ReadIntField(mCommand);
    buffer.ReadIntField(mResult);
    if (CarriesGameType(mCommand)) buffer.ReadIntField(mGameType);
    if (mCommand == FLOW_READY_FOR_GAME_INFO && mGameType == GAME_TYPE_MINIGAME) {
        buffer.ReadIntField(mCurrentEventLevel);
        uint32_t count = 0;
        buffer.ReadIntField(count);
        // The count goes into a local first, and mNumEvents changes only once it has passed. A
        // refused count therefore neither alters the old list nor reaches the loops below.
        if (!CheckCount(buffer, count, MAX_EVENTS)) return buffer.GetPosition();
        mNumEvents = count;
        if (cPacketBuffer::cFieldRun run = buffer.TryClaimRun(static_cast<int32_t>(4 * count)); run.IsValid()) {
            for (uint32_t i = 0; i < count; ++i) mEvents[i] = run.ReadUInt();
        } else {
            for (uint32_t i = 0; i < count; ++i) buffer.ReadIntField(mEvents[i]);
        }
        buffer.ReadIntField(mDisableRemoteZombiePositionControl);
    }
    if (mCommand == FLOW_READY_FOR_GAME_INFO && mGameType == GAME_TYPE_COOP) {
        buffer.ReadIntField(mLevel);
        buffer.ReadIntField(mBattle);
        buffer.ReadBytes(mLoadLevelInfoBuffer, LOAD_LEVEL_INFO_SIZE);
    }
    if (CarriesNpcIds(mCommand) && mGameType == GAME_TYPE_COOP) {
        // The ids are written as plain bytes and read back signed, so a byte of 255 arrives as -1.
        for (int32_t i = 0; i < NUM_NPC_IDS; ++i) mNPCId[i] = buffer.ReadSignedByte();
        if (mResult == RESULT_CLIENT_SUCCESS) {
            // The two flags are filled in the order of this list, which has to match their order
            // in mFlags on the writing side.
            bool* flags[] = {&mFlags[0], &mFlags[1]};
            buffer.ReadBits(flags, 2);
            buffer.ReadVector3(mHostPosition[0], mHostPosition[1], mHostPosition[2]);
            mHostHeading = buffer.ReadFloat();
            mHostCameraHeading = buffer.ReadFloat();
            mHostCameraPitch = buffer.ReadFloat();
        }
    }
    if (mCommand == FLOW_START_DATA_TRANSFER) buffer.ReadIntField(mGameContext);
    if (mCommand == FLOW_READY_TO_START_CINEMATIC) buffer.ReadIntField(mPlayerId);
    return buffer.GetPosition();
}

// The server's form adds a completion byte to the signal and slot that Client::tReady sends.
GM_NET_MESSAGE_CONVERSION(Server, tReady, tPacketBase, TYPE_READY)

int32_t Server::tReady::Serialize(cPacketBuffer& buffer) {
    WriteBasicHeader(buffer);
    buffer.WriteUInt("mSignal", mSignal);
    buffer.WriteUInt("mPlayerSlot", mPlayerSlot);
    buffer.WriteByte("mIsReadyComplete", mIsReadyComplete ? 1 : 0);
    return PatchSize(buffer);
}

int32_t Server::tReady::Deserialize(cPacketBuffer& buffer) {
    ReadBasicHeader(buffer);
    buffer.ReadIntField(mSignal);
    buffer.ReadIntField(mPlayerSlot);
    mIsReadyComplete = buffer.ReadBool();
    return buffer.GetPosition();
}

GM_NET_MESSAGE_CONVERSION(Server, tGameDataResponse, tPacketBase, TYPE_GAMEDATA)

int32_t Server::tGameDataResponse::Serialize(cPacketBuffer& buffer) {
    WriteBasicHeader(buffer);
    const uint32_t count = mNumMinigames <= MAX_MINIGAMES ? mNumMinigames : MAX_MINIGAMES;
    dbAssert(mNumMinigames <= MAX_MINIGAMES);
    buffer.WriteUInt("mNumMinigames", count);
    // The size covers the list, the private slot count and one byte for each slot: with 2
    // minigames that is 8 + 4 + NUM_SLOTS. The list's own count is already written and is not part
    // of it.
    if (cPacketBuffer::cFieldRun run = buffer.TryClaimRun(static_cast<int32_t>(4 * count + 4) + NUM_SLOTS);
        run.IsValid()) {
        for (uint32_t i = 0; i < count; ++i) run.WriteUInt("mMinigames[]", mMinigames[i]);
        run.WriteUInt("mNumPrivateSlots", mNumPrivateSlots);
        for (int32_t i = 0; i < NUM_SLOTS; ++i) run.WriteByte("mSlotIsReady[]", mSlotIsReady[i] ? 1 : 0);
        return PatchSize(buffer);
    }
    for (uint32_t i = 0; i < count; ++i) buffer.WriteUInt("mMinigames[]", mMinigames[i]);
    buffer.WriteUInt("mNumPrivateSlots", mNumPrivateSlots);
    for (int32_t i = 0; i < NUM_SLOTS; ++i) buffer.WriteByte("mSlotIsReady[]", mSlotIsReady[i] ? 1 : 0);
    return PatchSize(buffer);
}

int32_t Server::tGameDataResponse::Deserialize(cPacketBuffer& buffer) {
    ReadBasicHeader(buffer);
    uint32_t count = 0;
    buffer.ReadIntField(count);
    // The bound is applied before the count is multiplied, so the size below cannot wrap, and
    // before mNumMinigames takes it, so that field never exceeds the array after a read.
    if (!CheckCount(buffer, count, MAX_MINIGAMES)) return buffer.GetPosition();
    mNumMinigames = count;
    if (cPacketBuffer::cFieldRun run = buffer.TryClaimRun(static_cast<int32_t>(4 * count + 4) + NUM_SLOTS);
        run.IsValid()) {
        for (uint32_t i = 0; i < count; ++i) mMinigames[i] = run.ReadUInt();
        mNumPrivateSlots = run.ReadUInt();
        // Any byte other than 0 counts as ready, although the writer sends only 0 or 1.
        for (int32_t i = 0; i < NUM_SLOTS; ++i) mSlotIsReady[i] = run.ReadByte() != 0;
        return buffer.GetPosition();
    }
    for (uint32_t i = 0; i < count; ++i) buffer.ReadIntField(mMinigames[i]);
    buffer.ReadIntField(mNumPrivateSlots);
    for (int32_t i = 0; i < NUM_SLOTS; ++i) mSlotIsReady[i] = buffer.ReadBool();
    return buffer.GetPosition();
}

GM_NET_MESSAGE_CONVERSION(Server, tGameInfo, tPacketBase, TYPE_GAMEINFO)

int32_t Server::tGameInfo::Serialize(cPacketBuffer& buffer) {
    WriteBasicHeader(buffer);
    buffer.WriteUInt("mGameType", mGameType);
    buffer.WriteUInt("mGameContext", mGameContext);
    return PatchSize(buffer);
}

int32_t Server::tGameInfo::Deserialize(cPacketBuffer& buffer) {
    ReadBasicHeader(buffer);
    buffer.ReadIntField(mGameType);
    buffer.ReadIntField(mGameContext);
    return buffer.GetPosition();
}

// Sends a header and one result word. The header's type is not fixed here, since this message has
// no conversion constructor among those generated above.
int32_t Server::tSimpleResponse::Serialize(cPacketBuffer& buffer) {
    WriteBasicHeader(buffer);
    buffer.WriteUInt("mResult", mResult);
    return PatchSize(buffer);
}

int32_t Server::tSimpleResponse::Deserialize(cPacketBuffer& buffer) {
    ReadBasicHeader(buffer);
    buffer.ReadIntField(mResult);
    return buffer.GetPosition();
}

GM_NET_MESSAGE_CONVERSION(Server, tCinematic, tPacketBase, TYPE_CINEMATIC)

int32_t Server::tCinematic::Serialize(cPacketBuffer& buffer) {
    // Writes nothing and returns 0 for a command outside the range, as the client's cinematic
    // does. The server's form has no name or flag, only the command.
    if (mCommand >= NUM_COMMANDS) return 0;
    WriteBasicHeader(buffer);
    buffer.WriteUInt("mCommand", mCommand);
    return PatchSize(buffer);
}

int32_t Server::tCinematic::Deserialize(cPacketBuffer& buffer) {
    ReadBasicHeader(buffer);
    buffer.ReadIntField(mCommand);
    // The answer can be ignored because no field follows that would depend on the command; the
    // buffer itself keeps the refusal.
    CheckCount(buffer, mCommand, NUM_COMMANDS - 1);
    return buffer.GetPosition();
}

GM_NET_MESSAGE_CONVERSION(Server, tEndOfGame, tPacketBase, TYPE_END_OF_GAME)

int32_t Server::tEndOfGame::Serialize(cPacketBuffer& buffer) {
    WriteBasicHeader(buffer);
    return PatchSize(buffer);
}

int32_t Server::tEndOfGame::Deserialize(cPacketBuffer& buffer) {
    ReadBasicHeader(buffer);
    return buffer.GetPosition();
}

GM_NET_MESSAGE_CONVERSION(Server, tEventClient, tPacketBase, TYPE_EVENT_CLIENT)

int32_t Server::tEventClient::Serialize(cPacketBuffer& buffer) {
    WriteBasicHeader(buffer);
    buffer.WriteUInt("mAction", mAction);
    // The action picks the middle of the message: 0 sends a logout reason, an ordinal and a whole
    // peer record, 1 and 2 an id, and 3 a block of fixed size. The numbering is the server's own
    // and differs from the client's.
    switch (mAction) {
        case 0:
            buffer.WriteUInt("mLogoutReason", mLogoutReason);
            buffer.WriteUInt("mOrdinalId", mOrdinalId);
            mAddress.Serialize(buffer);
            break;
        case 1:
        case 2: buffer.WriteUInt64("mId", mClientId); break;
        case 3: buffer.WriteBytes("mMigrateInfo", mMigrateInfo, MIGRATE_INFO_SIZE); break;
        default: break;
    }
    // The ready bytes follow after every action, including one that has no case above, so they
    // come at an offset that varies with the action. Leaving the switch early would drop them.
    for (int32_t i = 0; i < NUM_SLOTS; ++i) buffer.WriteByte("mSlotIsReady[]", mSlotIsReady[i] ? 1 : 0);
    return PatchSize(buffer);
}

int32_t Server::tEventClient::Deserialize(cPacketBuffer& buffer) {
    ReadBasicHeader(buffer);
    buffer.ReadIntField(mAction);
    switch (mAction) {
        case 0:
            buffer.ReadIntField(mLogoutReason);
            buffer.ReadIntField(mOrdinalId);
            mAddress.Deserialize(buffer);
            break;
        case 1:
        case 2: mClientId = static_cast<uint64_t>(buffer.ReadInt64()); break;
        case 3: buffer.ReadBytes(mMigrateInfo, MIGRATE_INFO_SIZE); break;
        default: break;
    }
    // Read after the switch for every action, as they were written. If a case above took too few
    // or too many bytes, these flags would be the first to come out wrong.
    for (int32_t i = 0; i < NUM_SLOTS; ++i) mSlotIsReady[i] = buffer.ReadBool();
    return buffer.GetPosition();
}

GM_NET_MESSAGE_CONVERSION(Server, tSyncPoint, tPacketBase, TYPE_SYNC_POINT)

int32_t Server::tSyncPoint::Serialize(cPacketBuffer& buffer) {
    WriteBasicHeader(buffer);
    buffer.WriteUInt("mType", mSyncPointType);
    return PatchSize(buffer);
}

int32_t Server::tSyncPoint::Deserialize(cPacketBuffer& buffer) {
    ReadBasicHeader(buffer);
    buffer.ReadIntField(mSyncPointType);
    return buffer.GetPosition();
}

// Uses the same helpers as the client's event, so a change to the event layout reaches both
// directions at once.
GM_NET_MESSAGE_CONVERSION(Server, tEventPlayer, tPacketBase, TYPE_EVENT_PLAYER)

int32_t Server::tEventPlayer::Serialize(cPacketBuffer& buffer) {
    WriteBasicHeader(buffer);
    WritePlayerEvent(buffer, mAction, mPlayerPeerId, mFlag);
    return PatchSize(buffer);
}

int32_t Server::tEventPlayer::Deserialize(cPacketBuffer& buffer) {
    ReadBasicHeader(buffer);
    ReadPlayerEvent(buffer, mAction, mPlayerPeerId, mFlag);
    return buffer.GetPosition();
}

GM_NET_MESSAGE_CONVERSION(Server, tSyncFreeZombies, tPacketBase, TYPE_EVENT_SYNC_FREE_ZOMBIES)

int32_t Server::tSyncFreeZombies::Serialize(cPacketBuffer& buffer) {
    WriteBasicHeader(buffer);
    buffer.WriteByte("mPlayerId", mPlayerId);
    buffer.WriteBits("Bitfield", &mFlag, 1);
    // The list is capped before its size is written, so the number sent always agrees with the
    // items that follow.
    const uint32_t count = mNumData <= MAX_DATA ? mNumData : MAX_DATA;
    dbAssert(mNumData <= MAX_DATA);
    buffer.WriteUShort("mNumData", count);
    // Each item takes two bytes: 5 items claim 10. An empty list adds nothing on either path, and
    // both end in PatchSize.
    if (cPacketBuffer::cFieldRun run = buffer.TryClaimRun(static_cast<int32_t>(2 * count)); run.IsValid()) {
        for (uint32_t i = 0; i < count; ++i) run.WriteUShort("mData[]", mData[i]);
        return PatchSize(buffer);
    }
    for (uint32_t i = 0; i < count; ++i) buffer.WriteUShort("mData[]", mData[i]);
    return PatchSize(buffer);
}

int32_t Server::tSyncFreeZombies::Deserialize(cPacketBuffer& buffer) {
    ReadBasicHeader(buffer);
    mPlayerId = buffer.ReadByte();
    bool* flags[] = {&mFlag};
    buffer.ReadBits(flags, 1);
    const uint32_t count = buffer.ReadUShort();
    // Two bytes can state a count of up to 65535, so the bound is needed before any item is stored
    // in mData.
    if (!CheckCount(buffer, count, MAX_DATA)) return buffer.GetPosition();
    mNumData = count;
    if (cPacketBuffer::cFieldRun run = buffer.TryClaimRun(static_cast<int32_t>(2 * count)); run.IsValid()) {
        for (uint32_t i = 0; i < count; ++i) mData[i] = run.ReadUShort();
        return buffer.GetPosition();
    }
    for (uint32_t i = 0; i < count; ++i) mData[i] = buffer.ReadUShort();
    return buffer.GetPosition();
}

// ---- Member ----

Member::tJoin::tJoin(uint8_t joinState, uint8_t value) : tPacketBase(TYPE_HANDSHAKE), mJoinState(joinState) {
    // The meaning of the second argument depends on the first: state 0 takes it as the coordinator
    // value and state 1 as the reason. For other states it is dropped.
    if (joinState == 0) mIsCoordinator = value;
    if (joinState == 1) mReason = value;
}

GM_NET_MESSAGE_CONVERSION(Member, tJoin, tPacketBase, TYPE_HANDSHAKE)

int32_t Member::tJoin::Serialize(cPacketBuffer& buffer) {
    WriteBasicHeader(buffer);
    mHandshake.WriteFields(buffer);
    buffer.WriteByte("mJoinState", mJoinState);
    const uint32_t count = mNumPeers <= MAX_PEERS ? mNumPeers : MAX_PEERS;
    // The cap is asserted only for the states that send the list; for the others mNumPeers plays
    // no part.
    if (mJoinState == 0 || mJoinState == 2) dbAssert(mNumPeers <= MAX_PEERS);
    if (mJoinState == 0) buffer.WriteByte("mIsCoordinator", mIsCoordinator);
    if (mJoinState == 1) buffer.WriteByte("mReason", mReason);
    if (mJoinState == 0 || mJoinState == 2) {
        buffer.WriteByte("mNumPeers", static_cast<int32_t>(count));
        for (uint32_t i = 0; i < count; ++i) buffer.WriteUInt64("mPeerId", mPeerIds[i]);
    }
    return PatchSize(buffer);
}

// Follows the state it has just read through the same three tests. A join with the reason state
// leaves the peer list of this object unchanged.
int32_t Member::tJoin::Deserialize(cPacketBuffer& buffer) {
    ReadBasicHeader(buffer);
    mHandshake.ReadFields(buffer);
    mJoinState = buffer.ReadByte();
    if (mJoinState == 0) mIsCoordinator = buffer.ReadByte();
    if (mJoinState == 1) mReason = buffer.ReadByte();
    if (mJoinState == 0 || mJoinState == 2) {
        const uint32_t count = buffer.ReadByte();
        // Checked before mNumPeers is set, so a refused list leaves the former count and ids in
        // place together.
        if (!CheckCount(buffer, count, MAX_PEERS)) return buffer.GetPosition();
        mNumPeers = count;
        for (uint32_t i = 0; i < count; ++i) mPeerIds[i] = static_cast<uint64_t>(buffer.ReadInt64());
    }
    return buffer.GetPosition();
}

GM_NET_MESSAGE_CONVERSION(Member, tJoinBegin, tPacketBase, TYPE_JOIN_BEGIN)

int32_t Member::tJoinBegin::Serialize(cPacketBuffer& buffer) {
    WriteBasicHeader(buffer);
    const uint32_t count = mNumAddresses <= MAX_ADDRESSES ? mNumAddresses : MAX_ADDRESSES;
    dbAssert(mNumAddresses <= MAX_ADDRESSES);
    buffer.WriteByte("mNumAddresses", static_cast<int32_t>(count));
    // Each address is one 4-byte word, behind a count of one byte.
    for (uint32_t i = 0; i < count; ++i) buffer.WriteUInt("mSocketAddress", mSocketAddress[i]);
    return PatchSize(buffer);
}

int32_t Member::tJoinBegin::Deserialize(cPacketBuffer& buffer) {
    ReadBasicHeader(buffer);
    const uint32_t count = buffer.ReadByte();
    // The count byte could say up to 255, so it is held to the array's size before the loop uses
    // it as its limit.
    if (!CheckCount(buffer, count, MAX_ADDRESSES)) return buffer.GetPosition();
    mNumAddresses = count;
    for (uint32_t i = 0; i < count; ++i) buffer.ReadIntField(mSocketAddress[i]);
    return buffer.GetPosition();
}

GM_NET_MESSAGE_CONVERSION(Member, tJoinResult, tPacketBase, TYPE_JOIN_RESULT)

int32_t Member::tJoinResult::Serialize(cPacketBuffer& buffer) {
    WriteBasicHeader(buffer);
    const uint32_t count = mNumPeers <= MAX_PEERS ? mNumPeers : MAX_PEERS;
    dbAssert(mNumPeers <= MAX_PEERS);
    buffer.WriteByte("mNumPeers", static_cast<int32_t>(count));
    // The results carry no peer ids, just one byte each in index order, so their meaning rests on
    // that order alone.
    for (uint32_t i = 0; i < count; ++i) buffer.WriteByte("mJoinResult", mJoinResult[i]);
    return PatchSize(buffer);
}

int32_t Member::tJoinResult::Deserialize(cPacketBuffer& buffer) {
    ReadBasicHeader(buffer);
    const uint32_t count = buffer.ReadByte();
    if (!CheckCount(buffer, count, MAX_PEERS)) return buffer.GetPosition();
    mNumPeers = count;
    for (uint32_t i = 0; i < count; ++i) mJoinResult[i] = buffer.ReadByte();
    return buffer.GetPosition();
}

GM_NET_MESSAGE_CONVERSION(Member, tJoinEnd, tPacketBase, TYPE_JOIN_END)

int32_t Member::tJoinEnd::Serialize(cPacketBuffer& buffer) {
    WriteBasicHeader(buffer);
    buffer.WriteByte("mJoinEndResult", mJoinEndResult);
    return PatchSize(buffer);
}

int32_t Member::tJoinEnd::Deserialize(cPacketBuffer& buffer) {
    ReadBasicHeader(buffer);
    mJoinEndResult = buffer.ReadByte();
    return buffer.GetPosition();
}

// ---- NFS ----

NFS::tTransfer::tTransfer(uint8_t packedData, int32_t handle, const char* fileName)
    : tPacketBase(TYPE_TRANSFER), mPackedData(packedData), mHandle(handle) {
    // A null name leaves mFilename as it was initialised. The name is cut to NAME_SIZE - 1
    // characters, and the last byte is set by hand because strncpy adds no terminator when the
    // source fills its limit. The packed byte given by the caller has to say NAMED_BY_NAME, or
    // Serialize leaves the name out.
    if (fileName != nullptr) {
        std::strncpy(mFilename, fileName, NAME_SIZE - 1);
        mFilename[NAME_SIZE - 1] = '\0';
    }
}

// Names the file by its hash instead. The packed byte is taken as given, so its naming bits have
// to say NAMED_BY_HASH for the hash to be sent.
NFS::tTransfer::tTransfer(uint8_t packedData, int32_t handle, uint32_t hashId)
    : tPacketBase(TYPE_TRANSFER), mPackedData(packedData), mHandle(handle), mHashID(hashId) {}

GM_NET_MESSAGE_CONVERSION(NFS, tTransfer, tPacketBase, TYPE_TRANSFER)

namespace {
// Only a request or an answer (operations 0 and 1) names its file.
bool NamesFile(uint32_t packed) { return (packed & NFS::tTransfer::OPERATION_MASK) <= 1; }
// Moves the naming bits down to bit 0 so they can be compared with NAMED_BY_NAME and
// NAMED_BY_HASH. They share one byte with the operation bits that NamesFile looks at.
uint32_t Naming(uint32_t packed) { return (packed & NFS::tTransfer::NAMING_MASK) >> NFS::tTransfer::NAMING_SHIFT; }
}  // namespace

int32_t NFS::tTransfer::Serialize(cPacketBuffer& buffer) {
    WriteBasicHeader(buffer);
    buffer.WriteByte("mPackedData", mPackedData);
    if (mHandle > 255)
        dbLog("[Packet::NFS::tTransfer] ERROR! must increase size of mHandle to support a handle higher than 255!\n");
    buffer.WriteByte("mHandle", mHandle);
    // The packed byte alone decides what follows the handle: for operations 0 and 1 a name, a hash
    // or, with another naming value, nothing. Other operations end after the handle.
    if (NamesFile(mPackedData)) {
        if (Naming(mPackedData) == NAMED_BY_NAME) buffer.WriteString("mFilename", mFilename, NAME_SIZE);
        if (Naming(mPackedData) == NAMED_BY_HASH) buffer.WriteUInt("mHashID", mHashID);
    }
    return PatchSize(buffer);
}

// Reads the packed byte first, since both tests below depend on it. The form not used by the
// message, name or hash, keeps its earlier value.
int32_t NFS::tTransfer::Deserialize(cPacketBuffer& buffer) {
    ReadBasicHeader(buffer);
    mPackedData = buffer.ReadByte();
    mHandle = buffer.ReadByte();
    if (NamesFile(mPackedData)) {
        if (Naming(mPackedData) == NAMED_BY_NAME) ReadBoundedText(buffer, mFilename, NAME_SIZE);
        if (Naming(mPackedData) == NAMED_BY_HASH) buffer.ReadIntField(mHashID);
    }
    return buffer.GetPosition();
}

}  // namespace Packet

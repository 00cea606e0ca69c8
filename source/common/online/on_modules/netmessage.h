// Network messages: the typed control traffic between the machines of a session (connecting, joining
// the mesh, the co-op flow, sync points, cinematics, file transfers). Every message writes itself into
// a packet buffer behind a common header and reads itself back; a received one is read strictly over
// exactly the bytes of the event unit that carried it, and refused whole when any field breaks its bound.
#pragma once

#include <cstdint>

#include "source/common/core/packetbuffer.h"
#include "source/common/online/on_modules/peeraddress.h"
#include "source/common/online/on_resources/dataunit.h"

namespace Packet {

// How a message travels: serialised in an event unit, or as the payload of a data unit of its kind.
enum eCarrier : int32_t {
    CARRIER_MESSAGE = 0,
    CARRIER_ZOMBIE = 1,
    CARRIER_PROP = 2,
    CARRIER_PLAYER = 3,
    CARRIER_VOICE = 4,
};

// The message types. Below TYPE_FLOW the transport's, from TYPE_FLOW on the game's.
enum eType : uint8_t {
    TYPE_INVALID = 0,
    TYPE_PING = 1,
    TYPE_PONG = 2,
    TYPE_HANDSHAKE = 3,
    TYPE_ACCEPT = 4,
    TYPE_SYNCPOINT = 5,
    TYPE_RESPONSE = 6,
    TYPE_ANNOUNCEMENT = 7,
    TYPE_UPDATE = 8,
    TYPE_ACKNOWLEDGE = 9,
    TYPE_REQUEST = 10,
    TYPE_MEMBER_ACCEPT = 11,
    TYPE_JOIN_BEGIN = 12,
    TYPE_JOIN_RESULT = 13,
    TYPE_JOIN_END = 14,
    TYPE_TRANSFER = 15,
    TYPE_ZOMBIE = 16,
    TYPE_PLAYER = 17,
    TYPE_PROP = 18,
    TYPE_EVENT = 19,
    TYPE_VOICE = 20,
    TYPE_PULSE = 21,
    TYPE_FLOW = 22,
    TYPE_READY = 23,
    TYPE_GAMEDATA = 24,
    TYPE_GAMEINFO = 25,
    TYPE_CINEMATIC = 26,
    TYPE_END_OF_GAME = 27,
    TYPE_EVENT_CLIENT = 28,
    TYPE_HOST_MIGRATE = 29,
    TYPE_EVENT_OUTFIT = 30,
    TYPE_SYNC_POINT = 31,
    TYPE_EVENT_PLAYER = 32,
    TYPE_EVENT_SYNC_FREE_ZOMBIES = 33,
};

// The address byte of a message not yet addressed by the node that sends it, and of an object made
// for parsing before its header is read.
constexpr uint8_t ID_UNADDRESSED = 136;
constexpr uint8_t ID_PARSING = 255;
// The address word of a message before it is sent; no link has it.
constexpr uint32_t NULL_ADDRESS = 0;
constexpr int32_t BASIC_HEADER_SIZE = 11;
// Where the type byte lies in it: behind the size, the sender's address and the id.
constexpr int32_t BASIC_HEADER_TYPE_OFFSET = 9;
// A serialised message fits in the 8-bit length of the event unit that carries it.
constexpr int32_t MAX_MESSAGE_SIZE = 255;
constexpr int32_t SEND_BUFFER_SIZE = 256;
constexpr int32_t TEXT_DUMP_SIZE = 2048;

// The transport's display names, 0 to 22 ("Invalid", "Ping", ... "Pulse", "Custom"); "Invalid" beyond.
const char* GetTypeDisplayName(int32_t type);
// The game messages' names, 22 to 33 ("TYPE_FLOW" ... ); "TYPE_INVALID" outside them.
const char* GetGameTypeName(int32_t type);

class tPacketBase {
public:
    tPacketBase();
    explicit tPacketBase(uint8_t type, int32_t carrier = CARRIER_MESSAGE);
    tPacketBase(const tPacketBase& other);
    tPacketBase& operator=(const tPacketBase& other);
    virtual ~tPacketBase() = default;

    // Binary mode: the bytes, with the size patched into the first word (the answer is that last
    // write's 4); text mode: the fields as text, the size word left as "pad=0".
    virtual int32_t Serialize(cPacketBuffer& buffer);
    // Reads the fields back; a field that breaks its bound marks the buffer refused.
    virtual int32_t Deserialize(cPacketBuffer& buffer);
    virtual int32_t GetSize() const { return static_cast<int32_t>(sizeof(*this)); }
    virtual const char* GetNamespace() const { return "Global"; }
    virtual const char* GetName() const { return "INVALID PACKET"; }

    int32_t mCarrier = CARRIER_MESSAGE;
    // The buffer a received message was parsed from; valid while its datagram is handled.
    cPacketBuffer* mSourceBuffer = nullptr;
    int32_t mLinkId = -1;
    uint8_t mId = ID_UNADDRESSED;
    uint8_t mType = TYPE_INVALID;
    uint8_t mSequenceNumber = 0;
    uint32_t mPacketSize = 0;
    // Not on the wire and not copied.
    uint32_t mLocalAddress = NULL_ADDRESS;
    uint32_t mSendAddress = NULL_ADDRESS;

protected:
    void WriteBasicHeader(cPacketBuffer& buffer) const;
    void ReadBasicHeader(cPacketBuffer& buffer);
    // The same header at the start of a run that a class claims for its whole message, when it knows
    // the message's size before its first field.
    [[gnu::always_inline]] void WriteBasicHeader(cPacketBuffer::cFieldRun& run) const {
        run.WriteUInt("pad", 0);
        run.WriteUInt("mSendAddress", mSendAddress);
        run.WriteByte("mId", mId);
        run.WriteByte("mType", mType);
        run.WriteByte("mSequenceNumber", mSequenceNumber);
    }
    [[gnu::always_inline]] void ReadBasicHeader(cPacketBuffer::cFieldRun& run) {
        mPacketSize = run.ReadUInt();
        mSendAddress = run.ReadUInt();
        mId = run.ReadByte();
        mType = run.ReadByte();
        mSequenceNumber = run.ReadByte();
    }
    // The size patch that ends every concrete class's binary Serialize; inline, as every message
    // ends with it.
    int32_t PatchSize(cPacketBuffer& buffer) {
        if (buffer.GetMode() != cPacketBuffer::MODE_BINARY) return 0;
        const int32_t total = buffer.GetPosition();
        const int32_t written = buffer.WriteUInt("mPacketSize", static_cast<uint32_t>(total), 0);
        mPacketSize = static_cast<uint32_t>(total);
        return written;
    }

public:
    // The conversion from a generic received message: the fields read again from its source buffer,
    // then its carrier and link.
    void ConvertFrom(const tPacketBase& generic);
    bool IsSameClass(const tPacketBase& other) const;
};

// The conversion constructors' one form: a received message is read again from its bytes as the class;
// one built here already is of the class and is copied by the class's assignment.
template <typename tClass>
void Convert(tClass& self, const tPacketBase& generic) {
    if (generic.mSourceBuffer == nullptr && self.IsSameClass(generic))
        self = static_cast<const tClass&>(generic);
    else
        self.ConvertFrom(generic);
}

// A count read from a peer that is above its bound refuses the whole message; the answer says
// whether the count may be used. The receive path logs the refusal once, for the whole message.
inline bool CheckCount(cPacketBuffer& buffer, uint32_t count, uint32_t bound) {
    if (count <= bound) return true;
    buffer.Refuse();
    return false;
}
// A bounded text: false (the buffer refused) when it is not terminated within capacity bytes.
bool ReadBoundedText(cPacketBuffer& buffer, char* output, int32_t capacity);

// Declares the six operations of a concrete message class.
#define GM_NET_MESSAGE_OPERATIONS(NAMESPACE, NAME)                                   \
    int32_t Serialize(cPacketBuffer& buffer) override;                               \
    int32_t Deserialize(cPacketBuffer& buffer) override;                             \
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(*this)); } \
    const char* GetNamespace() const override { return NAMESPACE; }                  \
    const char* GetName() const override { return NAME; }

namespace Global {

class tHandshake : public tPacketBase {
public:
    tHandshake() : tPacketBase(TYPE_HANDSHAKE) {}
    // Only its two bytes: it is written inside a connect or join message.
    GM_NET_MESSAGE_OPERATIONS("Global", "tHandshake")
    void WriteFields(cPacketBuffer& buffer) const;
    void ReadFields(cPacketBuffer& buffer);

    uint8_t mAggregateServiceId = 0;
    // The address byte the receiver gives the sender.
    uint8_t mRemoteId = ID_UNADDRESSED;
};

class tPulse : public tPacketBase {
public:
    tPulse() : tPacketBase(TYPE_PULSE) {}
    GM_NET_MESSAGE_OPERATIONS("Global", "tPulse")
};

}  // namespace Global

namespace Client {

// The addressed header: the sender's ordinal on transport messages, its peer id on game messages.
class tPacket : public tPacketBase {
public:
    tPacket() = default;
    explicit tPacket(uint8_t type) : tPacketBase(type) {}
    int32_t Serialize(cPacketBuffer& buffer) override;
    int32_t Deserialize(cPacketBuffer& buffer) override;
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(*this)); }
    const char* GetNamespace() const override { return "Client"; }
    const char* GetName() const override { return "tPacket"; }

    int8_t mOrdinalId = -1;
    uint64_t mPeerId = 0;

protected:
    void WriteAddressedHeader(cPacketBuffer& buffer) const;
    void ReadAddressedHeader(cPacketBuffer& buffer);
    // The same header inside a run the class claimed, of GetAddressedHeaderSize bytes at its place.
    [[gnu::always_inline]] int32_t GetAddressedHeaderSize() const { return mType < TYPE_FLOW ? 1 : 8; }
    [[gnu::always_inline]] void WriteAddressedHeader(cPacketBuffer::cFieldRun& run) const {
        if (mType < TYPE_FLOW)
            run.WriteByte("mOrdinalId", static_cast<uint8_t>(mOrdinalId));
        else
            run.WriteUInt64("mPeerId", mPeerId);
    }
    [[gnu::always_inline]] void ReadAddressedHeader(cPacketBuffer::cFieldRun& run) {
        if (mType < TYPE_FLOW)
            mOrdinalId = static_cast<int8_t>(run.ReadByte());
        else
            mPeerId = run.ReadUInt64();
    }
};

class tConnect : public tPacketBase {
public:
    tConnect() : tPacketBase(TYPE_HANDSHAKE) {}
    explicit tConnect(const tPacketBase& generic);
    tConnect(const tConnect& other);
    tConnect& operator=(const tConnect& other);
    ~tConnect() override;
    GM_NET_MESSAGE_OPERATIONS("Client", "tConnect")

    Global::tHandshake mHandshake;
    uint8_t mLocalServerId = ID_UNADDRESSED;
    uint32_t mIsPrivate = 0;
    uint32_t mNatType = 0;
    uint32_t mGamerRegion = 0;
    uint64_t mDLCFullPackage = 0;
    // The sender's record, made on the online heap when a message without one is read.
    cPeerAddress* mPeerAddress = nullptr;
};

class tRequest : public tPacket {
public:
    tRequest() : tPacket(TYPE_REQUEST) {}
    explicit tRequest(const tPacketBase& generic);
    GM_NET_MESSAGE_OPERATIONS("Client", "tRequest")
    uint8_t mRequest = 1;
    uint8_t mParam = 0;
};

class tAcknowledge : public tPacket {
public:
    tAcknowledge() : tPacket(TYPE_ACKNOWLEDGE) {}
    explicit tAcknowledge(const tPacketBase& generic);
    GM_NET_MESSAGE_OPERATIONS("Client", "tAcknowledge")
    uint8_t mHandle = 0;
    uint8_t mResult = 0;
};

class tTimeSync : public tPacket {
public:
    tTimeSync() : tPacket(TYPE_REQUEST) {}
    explicit tTimeSync(const tPacketBase& generic);
    GM_NET_MESSAGE_OPERATIONS("Client", "tTimeSync")
    uint8_t mRequest = 0;
    uint32_t mOriginationTime = 0;
    float mCurrFrameRate = 0.0f;
};

class tFlow : public tPacket {
public:
    static constexpr uint32_t COMMAND_READY_FOR_NPC_ITEMS = 4;
    static constexpr uint32_t COMMAND_READY_TO_START_CINEMATIC = 8;
    tFlow() : tPacket(TYPE_FLOW) {}
    explicit tFlow(const tPacketBase& generic);
    GM_NET_MESSAGE_OPERATIONS("Client", "tFlow")
    uint32_t mCommand = 0;
    int32_t mNpcId = -1;
    uint32_t mPlayerId = 0;
};

class tReady : public tPacket {
public:
    tReady() : tPacket(TYPE_READY) {}
    explicit tReady(const tPacketBase& generic);
    GM_NET_MESSAGE_OPERATIONS("Client", "tReady")
    uint32_t mSignal = 0;
    uint32_t mPlayerSlot = 0;
};

class tGameDataRequest : public tPacket {
public:
    tGameDataRequest() : tPacket(TYPE_GAMEDATA) {}
    explicit tGameDataRequest(const tPacketBase& generic);
    GM_NET_MESSAGE_OPERATIONS("Client", "tGameDataRequest")
    uint32_t mRequest = 0;
};

class tCinematic : public tPacket {
public:
    static constexpr uint32_t NUM_COMMANDS = 5;
    static constexpr int32_t NAME_SIZE = 100;
    tCinematic() : tPacket(TYPE_CINEMATIC) {}
    explicit tCinematic(const tPacketBase& generic);
    GM_NET_MESSAGE_OPERATIONS("Client", "tCinematic")
    uint32_t mCommand = 0;
    char mName[NAME_SIZE] = {};
    bool mPlayOnFrontEnd = false;
};

class tEndOfGameHostNotification : public tPacket {
public:
    tEndOfGameHostNotification() : tPacket(TYPE_END_OF_GAME) {}
    explicit tEndOfGameHostNotification(const tPacketBase& generic);
    GM_NET_MESSAGE_OPERATIONS("Client", "tEndOfGameHostNotification")
};

class tEventClient : public tPacket {
public:
    tEventClient() : tPacket(TYPE_EVENT_CLIENT) {}
    explicit tEventClient(const tPacketBase& generic);
    GM_NET_MESSAGE_OPERATIONS("Client", "tEventClient")
    uint32_t mAction = 0;
    uint32_t mIsPrivate = 0;
    // "mId" on the wire: the peer the action concerns.
    uint64_t mClientId = 0;
    bool mFlag = false;
};

class tEventOutfit : public tPacket {
public:
    static constexpr int32_t NUM_PARTS = 7;
    static constexpr int32_t NAME_SIZE = 256;
    tEventOutfit() : tPacket(TYPE_EVENT_OUTFIT) {}
    explicit tEventOutfit(const tPacketBase& generic);
    GM_NET_MESSAGE_OPERATIONS("Client", "tEventOutfit")
    int32_t mPart = 0;
    char mClothingName[NAME_SIZE] = {};
};

class tSyncPoint : public tPacket {
public:
    tSyncPoint() : tPacket(TYPE_SYNC_POINT) {}
    explicit tSyncPoint(const tPacketBase& generic);
    GM_NET_MESSAGE_OPERATIONS("Client", "tSyncPoint")
    // "mType" on the wire, not the header's.
    uint32_t mSyncPointType = 0;
};

class tEventPlayer : public tPacketBase {
public:
    tEventPlayer() : tPacketBase(TYPE_EVENT_PLAYER) {}
    explicit tEventPlayer(const tPacketBase& generic);
    GM_NET_MESSAGE_OPERATIONS("Client", "tEventPlayer")
    int32_t mAction = 0;
    uint64_t mPlayerPeerId = 0;
    bool mFlag = false;
};

}  // namespace Client

namespace Server {

// The accept message's own buffer: a binary packet buffer over a zero-filled 200-byte array that the
// host writes into; copying takes the bytes and the position.
class tAcceptBuffer {
public:
    static constexpr int32_t SIZE = 200;
    tAcceptBuffer() : mBuffer(mBytes, SIZE, cPacketBuffer::MODE_BINARY) {}
    tAcceptBuffer(const tAcceptBuffer& other) : tAcceptBuffer() { Copy(other); }
    tAcceptBuffer& operator=(const tAcceptBuffer& other) {
        if (this != &other) Copy(other);
        return *this;
    }
    void Copy(const tAcceptBuffer& other);
    // The bytes become the buffer's content, its position their count.
    void Assign(const uint8_t* bytes, int32_t count);

    uint8_t mBytes[SIZE] = {};
    cPacketBuffer mBuffer;
};

class tAccept : public tPacketBase {
public:
    static constexpr uint32_t RESULT_ACCEPTED = 1;
    static constexpr uint32_t CUSTOM_DATA_SIZE = 32;
    tAccept() : tPacketBase(TYPE_ACCEPT) {}
    explicit tAccept(const tPacketBase& generic);
    GM_NET_MESSAGE_OPERATIONS("Server", "tAccept")
    uint8_t mAcceptResult = 0;
    uint8_t mOrdinalId = 255;
    uint32_t mCustomDataSize = 0;
    tAcceptBuffer mHolder;
    uint8_t mCustomData[CUSTOM_DATA_SIZE] = {};
};

class tSync : public tPacketBase {
public:
    tSync() : tPacketBase(TYPE_SYNCPOINT) {}
    explicit tSync(const tPacketBase& generic);
    GM_NET_MESSAGE_OPERATIONS("Server", "tSync")
    uint8_t mSyncPoint = 0;
    uint8_t mHandle = 0;
    uint8_t mDetail = 0;
};

class tResponse : public tPacketBase {
public:
    tResponse() : tPacketBase(TYPE_RESPONSE) {}
    explicit tResponse(const tPacketBase& generic);
    GM_NET_MESSAGE_OPERATIONS("Server", "tResponse")
    uint8_t mRequest = 1;
    uint8_t mResponse = 0;
};

class tTimeSync : public tPacketBase {
public:
    tTimeSync() : tPacketBase(TYPE_RESPONSE) {}
    explicit tTimeSync(const tPacketBase& generic);
    GM_NET_MESSAGE_OPERATIONS("Server", "tTimeSync")
    uint8_t mRequest = 0;
    uint32_t mOriginationTime = 0;
    uint32_t mRecvSentTime = 0;
    float mTargetFrameRate = 30.0f;
};

class tAnnounce : public tPacketBase {
public:
    tAnnounce() : tPacketBase(TYPE_ANNOUNCEMENT) {}
    explicit tAnnounce(const tPacketBase& generic);
    GM_NET_MESSAGE_OPERATIONS("Server", "tAnnounce")
    uint8_t mAnnouncement = 0;
    uint8_t mParam = 0;
};

// The host's list of the machines of its session, in two parts that each stay within a message.
class tUpdate : public tPacketBase {
public:
    static constexpr uint32_t MAX_ENTRIES = 4;
    static constexpr uint32_t NUM_SLOTS = 4;
    struct tEntry {
        uint8_t mSlot = 0;
        cPeerAddress mAddress;
        uint16_t mPackedData = 0;
    };
    tUpdate() : tPacketBase(TYPE_UPDATE) {}
    explicit tUpdate(const tPacketBase& generic);
    GM_NET_MESSAGE_OPERATIONS("Server", "tUpdate")
    uint8_t mPart = 1;
    uint8_t mMaxClients = 0;
    uint8_t mServerId = ID_UNADDRESSED;
    uint64_t mServerPeerId = 0;
    uint64_t mServerMatchId = 0;
    // The first part holds at most the first client, the second the others.
    uint32_t mNumEntries = 0;
    tEntry mEntries[MAX_ENTRIES];
};

class tFlow : public tPacketBase {
public:
    static constexpr uint32_t MAX_EVENTS = 10;
    static constexpr int32_t NUM_NPC_IDS = 10;
    static constexpr int32_t LOAD_LEVEL_INFO_SIZE = 48;
    tFlow() : tPacketBase(TYPE_FLOW) {}
    explicit tFlow(const tPacketBase& generic);
    GM_NET_MESSAGE_OPERATIONS("Server", "tFlow")
    uint32_t mCommand = 10;
    uint32_t mResult = 7;
    uint32_t mGameType = 2;
    int32_t mCurrentEventLevel = -1;
    uint32_t mNumEvents = 0;
    uint32_t mEvents[MAX_EVENTS] = {};
    uint32_t mDisableRemoteZombiePositionControl = 0;
    int32_t mLevel = -1;
    int32_t mBattle = -1;
    uint8_t mLoadLevelInfoBuffer[LOAD_LEVEL_INFO_SIZE] = {};
    int32_t mNPCId[NUM_NPC_IDS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    bool mFlags[2] = {};
    float mHostPosition[3] = {};
    float mHostHeading = 0.0f;
    float mHostCameraHeading = 0.0f;
    float mHostCameraPitch = 0.0f;
    uint32_t mGameContext = 2;
    uint32_t mPlayerId = 4;
};

class tReady : public tPacketBase {
public:
    tReady() : tPacketBase(TYPE_READY) {}
    explicit tReady(const tPacketBase& generic);
    GM_NET_MESSAGE_OPERATIONS("Server", "tReady")
    uint32_t mSignal = 0;
    uint32_t mPlayerSlot = 0;
    bool mIsReadyComplete = false;
};

class tGameDataResponse : public tPacketBase {
public:
    static constexpr uint32_t MAX_MINIGAMES = 10;
    static constexpr int32_t NUM_SLOTS = 4;
    tGameDataResponse() : tPacketBase(TYPE_GAMEDATA) {}
    explicit tGameDataResponse(const tPacketBase& generic);
    GM_NET_MESSAGE_OPERATIONS("Server", "tGameDataResponse")
    uint32_t mNumMinigames = 0;
    uint32_t mMinigames[MAX_MINIGAMES] = {};
    uint32_t mNumPrivateSlots = 0;
    bool mSlotIsReady[NUM_SLOTS] = {};
};

class tGameInfo : public tPacketBase {
public:
    tGameInfo() : tPacketBase(TYPE_GAMEINFO) {}
    explicit tGameInfo(const tPacketBase& generic);
    GM_NET_MESSAGE_OPERATIONS("Server", "tGameInfo")
    uint32_t mGameType = 2;
    uint32_t mGameContext = 2;
};

class tSimpleResponse : public tPacketBase {
public:
    explicit tSimpleResponse(uint8_t type) : tPacketBase(type) {}
    GM_NET_MESSAGE_OPERATIONS("Server", "tSimpleResponse")
    uint32_t mResult = 0;
};

class tCinematic : public tPacketBase {
public:
    static constexpr uint32_t NUM_COMMANDS = 6;
    tCinematic() : tPacketBase(TYPE_CINEMATIC) {}
    explicit tCinematic(const tPacketBase& generic);
    GM_NET_MESSAGE_OPERATIONS("Server", "tCinematic")
    uint32_t mCommand = 0;
};

class tEndOfGame : public tPacketBase {
public:
    tEndOfGame() : tPacketBase(TYPE_END_OF_GAME) {}
    explicit tEndOfGame(const tPacketBase& generic);
    GM_NET_MESSAGE_OPERATIONS("Server", "tEndOfGame")
};

class tEventClient : public tPacketBase {
public:
    static constexpr int32_t MIGRATE_INFO_SIZE = 61;
    static constexpr int32_t NUM_SLOTS = 4;
    tEventClient() : tPacketBase(TYPE_EVENT_CLIENT) {}
    explicit tEventClient(const tPacketBase& generic);
    GM_NET_MESSAGE_OPERATIONS("Server", "tEventClient")
    uint32_t mAction = 0;
    uint32_t mLogoutReason = 0;
    uint32_t mOrdinalId = 0;
    cPeerAddress mAddress;
    // "mId" on the wire.
    uint64_t mClientId = 0;
    uint8_t mMigrateInfo[MIGRATE_INFO_SIZE] = {};
    bool mSlotIsReady[NUM_SLOTS] = {};
};

class tSyncPoint : public tPacketBase {
public:
    tSyncPoint() : tPacketBase(TYPE_SYNC_POINT) {}
    explicit tSyncPoint(const tPacketBase& generic);
    GM_NET_MESSAGE_OPERATIONS("Server", "tSyncPoint")
    // "mType" on the wire, not the header's.
    uint32_t mSyncPointType = 0;
};

class tEventPlayer : public tPacketBase {
public:
    tEventPlayer() : tPacketBase(TYPE_EVENT_PLAYER) {}
    explicit tEventPlayer(const tPacketBase& generic);
    GM_NET_MESSAGE_OPERATIONS("Server", "tEventPlayer")
    int32_t mAction = 0;
    uint64_t mPlayerPeerId = 0;
    bool mFlag = false;
};

class tSyncFreeZombies : public tPacketBase {
public:
    static constexpr uint32_t MAX_DATA = 110;
    tSyncFreeZombies() : tPacketBase(TYPE_EVENT_SYNC_FREE_ZOMBIES) {}
    explicit tSyncFreeZombies(const tPacketBase& generic);
    GM_NET_MESSAGE_OPERATIONS("Server", "tSyncFreeZombies")
    uint8_t mPlayerId = 0;
    bool mFlag = false;
    uint32_t mNumData = 0;
    uint16_t mData[MAX_DATA] = {};
};

}  // namespace Server

namespace Member {

class tJoin : public tPacketBase {
public:
    static constexpr uint32_t MAX_PEERS = 4;
    tJoin() : tPacketBase(TYPE_HANDSHAKE) {}
    // The join state and the value that goes with it (the coordinator flag or the reason).
    tJoin(uint8_t joinState, uint8_t value);
    explicit tJoin(const tPacketBase& generic);
    GM_NET_MESSAGE_OPERATIONS("Member", "tJoin")
    Global::tHandshake mHandshake;
    uint8_t mJoinState = 0;
    uint8_t mIsCoordinator = 0;
    uint8_t mReason = 0;
    uint32_t mNumPeers = 0;
    uint64_t mPeerIds[MAX_PEERS] = {};
};

class tJoinBegin : public tPacketBase {
public:
    static constexpr uint32_t MAX_ADDRESSES = 4;
    tJoinBegin() : tPacketBase(TYPE_JOIN_BEGIN) {}
    explicit tJoinBegin(const tPacketBase& generic);
    GM_NET_MESSAGE_OPERATIONS("Member", "tJoinBegin")
    uint32_t mNumAddresses = 0;
    uint32_t mSocketAddress[MAX_ADDRESSES] = {};
    // Kept beside the addresses, not sent.
    uint16_t mPorts[MAX_ADDRESSES] = {};
};

class tJoinResult : public tPacketBase {
public:
    static constexpr uint32_t MAX_PEERS = 4;
    tJoinResult() : tPacketBase(TYPE_JOIN_RESULT) {}
    explicit tJoinResult(const tPacketBase& generic);
    GM_NET_MESSAGE_OPERATIONS("Member", "tJoinResult")
    uint32_t mNumPeers = 0;
    uint8_t mJoinResult[MAX_PEERS] = {};
};

class tJoinEnd : public tPacketBase {
public:
    tJoinEnd() : tPacketBase(TYPE_JOIN_END) {}
    explicit tJoinEnd(const tPacketBase& generic);
    GM_NET_MESSAGE_OPERATIONS("Member", "tJoinEnd")
    uint8_t mJoinEndResult = 0;
};

// The messages whose payload travels in the data unit of their kind, which the carrier names: the
// framework serialises nothing of them.
#define GM_CARRIED_MESSAGE_OPERATIONS(NAME)                                          \
    int32_t Serialize(cPacketBuffer&) override { return 0; }                         \
    int32_t Deserialize(cPacketBuffer&) override { return 0; }                       \
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(*this)); } \
    const char* GetNamespace() const override { return "Member"; }                   \
    const char* GetName() const override { return NAME; }

class tZombie : public tPacketBase {
public:
    tZombie() : tPacketBase(TYPE_ZOMBIE, CARRIER_ZOMBIE) {}
    GM_CARRIED_MESSAGE_OPERATIONS("tZombie")
    uint32_t mRouting = 0;
    tZombieDeadReckonSnapshot mRecord;
};

class tPlayer : public tPacketBase {
public:
    tPlayer() : tPacketBase(TYPE_PLAYER, CARRIER_PLAYER) {}
    GM_CARRIED_MESSAGE_OPERATIONS("tPlayer")
    uint32_t mRouting = 0;
    tPlayerUnitState mState;
};

class tProp : public tPacketBase {
public:
    static constexpr int32_t MAX_DATA_SIZE = 256;
    tProp() : tPacketBase(TYPE_PROP, CARRIER_PROP) {}
    GM_CARRIED_MESSAGE_OPERATIONS("tProp")
    // The three values that name the prop.
    uint32_t mPropValues[3] = {};
    uint32_t mDataLength = 0;
    uint8_t mData[MAX_DATA_SIZE] = {};
};

// A broadcast event, sent through the sender's event path.
class tEvent : public tPacketBase {
public:
    static constexpr int32_t MAX_DATA_SIZE = 256;
    tEvent() : tPacketBase(TYPE_EVENT, CARRIER_MESSAGE) {}
    GM_CARRIED_MESSAGE_OPERATIONS("tEvent")
    tBroadcastMessage mHeader;
    uint8_t mData[MAX_DATA_SIZE] = {};
};

class tVoice : public tPacketBase {
public:
    struct tVoiceRecord {
        uint64_t mSenderId = 0;
        int32_t mDataSize = 0;
        uint8_t mData[cDataUnitVoice::MAX_VOICE_DATA_SIZE] = {};
        uint64_t mMusterIds[3] = {};
    };
    tVoice() : tPacketBase(TYPE_VOICE, CARRIER_VOICE) {}
    GM_CARRIED_MESSAGE_OPERATIONS("tVoice")
    tVoiceRecord mRecord;
    uint32_t mValues[2] = {};
};

}  // namespace Member

namespace NFS {

class tTransfer : public tPacketBase {
public:
    static constexpr int32_t NAME_SIZE = 256;
    static constexpr uint32_t OPERATION_MASK = 0x07;
    static constexpr uint32_t NAMING_SHIFT = 3;
    static constexpr uint32_t NAMING_MASK = 0x18;
    static constexpr uint32_t NAMED_BY_NAME = 1;
    static constexpr uint32_t NAMED_BY_HASH = 2;
    tTransfer() : tPacketBase(TYPE_TRANSFER) {}
    tTransfer(uint8_t packedData, int32_t handle, const char* fileName);
    tTransfer(uint8_t packedData, int32_t handle, uint32_t hashId);
    explicit tTransfer(const tPacketBase& generic);
    GM_NET_MESSAGE_OPERATIONS("NFS", "tTransfer")
    uint8_t mPackedData = 0;
    int32_t mHandle = 0;
    char mFilename[NAME_SIZE] = {};
    uint32_t mHashID = 0;
};

}  // namespace NFS

// ---- Sending and receiving ----

// Serialises the message (stamped with its link's sequence number and the sender's address before)
// into a zero-filled array and makes it the data of the event unit, flagged as a network message with
// an all-zero position. The message's size, or -1 (logged) when it does not fit the unit.
int32_t PutInEventUnit(tPacketBase& message, cDataUnitEvent& unit);

// The part a receiving machine plays, which picks the class of the types two families share.
enum class eRole : int32_t { HOST, CLIENT, MEMBER, FILE_SYSTEM };

// The link a message arrived on, as the owner of the links knows it.
struct tMessageLink {
    int32_t mLinkId = -1;
    // The address the peer writes into its messages' send address.
    uint32_t mPeerAddress = NULL_ADDRESS;
    uint8_t mExpectedSequence = 0;
};

// The owner of the links: it names the link of a unit's sender and takes the messages received on it.
class cIMessageReceiver {
public:
    virtual ~cIMessageReceiver() = default;
    // The link of the sender (address and port of the unit), null when there is none.
    virtual tMessageLink* FindLink(const tUnitAddress& sender) = 0;
    // A message rebuilt into its class and checked whole; valid for this call only.
    virtual void HandleMessage(tPacketBase& message, tMessageLink& link) = 0;
};

enum class eReceiveResult : int32_t { HANDLED, PULSE, NOT_A_MESSAGE, MALFORMED, NO_LINK, WRONG_SENDER, OUT_OF_ORDER };

// The receive path of one event unit: the generic header read over exactly the unit's data, the link
// by the unit's sender, the send address and the sequence number checked, then the message rebuilt
// into the class its type and the role give and read whole; only a message that passes every check
// reaches the handler and advances the link's sequence. A refused message is logged once.
eReceiveResult ReceiveEventUnit(const cDataUnitEvent& unit, eRole role, cIMessageReceiver& receiver);

}  // namespace Packet

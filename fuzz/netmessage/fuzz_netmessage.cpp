// Fuzz target of a received network message: byte 0 picks the receiver's role (host, client, mesh
// member, file system), the rest is the message's bytes as the data of an event unit from a peer. The
// unit goes through the framework's receive into the class its type and the role give; whatever is
// handed on must have read whole within its bounds, and its nested parts (the accept's custom data as
// a message, the connect's peer record, the update's entries) are read as their users read them.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/fuzzsupport.h"
#include "source/common/online/on_modules/netmessage.h"
#include "source/common/online/on_resources/dataunit.h"

namespace {

using fuzzsupport::Check;

const tUnitAddress SENDER{0x7F000002u, 40001};

class cFuzzReceiver : public Packet::cIMessageReceiver {
public:
    Packet::tMessageLink* FindLink(const tUnitAddress& sender) override { return sender == SENDER ? &mLink : nullptr; }
    void HandleMessage(Packet::tPacketBase& message, Packet::tMessageLink& link) override {
        Check(&link == &mLink);
        Check(message.mSourceBuffer != nullptr && !message.mSourceBuffer->IsMalformed());
        Check(message.mSourceBuffer->GetPosition() == static_cast<int32_t>(message.mPacketSize));
        Check(message.mPacketSize <= Packet::MAX_MESSAGE_SIZE);
        Check(message.GetSize() > 0);
        const char* name = message.GetName();
        if (std::strcmp(name, "tAccept") == 0) {
            auto& accept = static_cast<Packet::Server::tAccept&>(message);
            Check(accept.mCustomDataSize <= Packet::Server::tAccept::CUSTOM_DATA_SIZE);
            Check(accept.mHolder.mBuffer.GetPosition() <= Packet::Server::tAcceptBuffer::SIZE);
            // The host's custom data is a game information message of its own.
            Packet::Server::tGameInfo info;
            cPacketBuffer custom(accept.mCustomData, static_cast<int32_t>(accept.mCustomDataSize),
                                 cPacketBuffer::MODE_BINARY);
            info.Deserialize(custom);
            Check(custom.GetPosition() <= static_cast<int32_t>(accept.mCustomDataSize));
        } else if (std::strcmp(name, "tConnect") == 0) {
            auto& connect = static_cast<Packet::Client::tConnect&>(message);
            Check(connect.mPeerAddress != nullptr && connect.mPeerAddress->mIsRead);
            Check(std::memchr(connect.mPeerAddress->mName, 0, cPeerAddress::NAME_SIZE) != nullptr);
        } else if (std::strcmp(name, "tUpdate") == 0) {
            auto& update = static_cast<Packet::Server::tUpdate&>(message);
            Check(update.mNumEntries <= Packet::Server::tUpdate::MAX_ENTRIES);
            for (uint32_t i = 0; i < update.mNumEntries; ++i) {
                Check(update.mEntries[i].mSlot < Packet::Server::tUpdate::NUM_SLOTS);
                Check(update.mEntries[i].mAddress.mIsRead);
            }
        }
        // Written again, it never leaves its send buffer.
        uint8_t again[Packet::SEND_BUFFER_SIZE] = {};
        cPacketBuffer out(again, sizeof(again), cPacketBuffer::MODE_BINARY);
        message.Serialize(out);
        Check(out.GetPosition() <= static_cast<int32_t>(sizeof(again)));
        char text[Packet::TEXT_DUMP_SIZE] = {};
        cPacketBuffer dump(text, sizeof(text) - 1, cPacketBuffer::MODE_TEXT);
        message.Serialize(dump);
        Check(std::strlen(text) < sizeof(text));
        ++mHandled;
    }
    Packet::tMessageLink mLink;
    int32_t mHandled = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = (fuzzsupport::QuietStart(), true);
    (void)started;
    // A message is at most 255 bytes; an event unit holds no more than that with its envelope.
    if (size < 1 || size > 1 + Packet::MAX_MESSAGE_SIZE) return 0;
    const Packet::eRole role = static_cast<Packet::eRole>(data[0] % 4);
    const uint8_t* message = data + 1;
    const int32_t length = static_cast<int32_t>(size - 1);
    tBroadcastMessage envelope;
    envelope.mFlags = static_cast<uint32_t>(length) | tBroadcastMessage::FLAG_TO_NETWORK |
                      tBroadcastMessage::FLAG_FROM_SEND | cDataUnitEvent::FLAG_NET_MESSAGE;
    cDataUnitEvent sent;
    sent.SetHeaderAndAddrs(&SENDER, 1, 0, DATA_UNIT_EVENT);
    if (!sent.SetEvent(envelope, message, length)) return 0;
    uint8_t wire[tDataUnitHeader::WIRE_SIZE + cDataUnitEvent::MAX_EVENT_DATA_SIZE];
    const int32_t packed = sent.Pack(SENDER, wire, static_cast<int32_t>(sizeof(wire)));
    if (packed < 0) return 0;
    tDataUnitHeader header;
    header.Read(wire, packed);
    header.mSender = SENDER;
    tReceivedUnitStorage storage;
    cDataUnit* unit = cDataUnit::Create(header, wire, packed, storage.mBytes, sizeof(storage.mBytes));
    if (unit == nullptr) return 0;
    // The link's peer and number are the message's own, so the class readers are reached.
    cFuzzReceiver receiver;
    receiver.mLink.mLinkId = 1;
    if (length >= Packet::BASIC_HEADER_SIZE) {
        receiver.mLink.mPeerAddress = (uint32_t{message[4]} << 24) | (uint32_t{message[5]} << 16) |
                                      (uint32_t{message[6]} << 8) | message[7];
        receiver.mLink.mExpectedSequence = message[10];
    }
    const Packet::eReceiveResult result =
        Packet::ReceiveEventUnit(static_cast<const cDataUnitEvent&>(*unit), role, receiver);
    Check((result == Packet::eReceiveResult::HANDLED) == (receiver.mHandled == 1));
    Check(receiver.mHandled <= 1);
    cDataUnit::Destroy(unit);
    return 0;
}

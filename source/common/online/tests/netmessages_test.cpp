// The network messages: the common header and its size patch in golden bytes, every class written,
// read back and written again to the same bytes, the sizes each layout gives, and the receive path
// refusing a hostile peer's malformed messages whole before any handler sees them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "library/systemlib/testing/testsupport.h"
#include "source/common/online/on_modules/netmessage.h"
#include "source/common/online/on_resources/dataunit.h"
#include "source/common/online/tests/onlinetestsupport.h"

namespace {

using tBytes = std::vector<uint8_t>;

// The transport address the received units appear to come from. The test receiver's FindLink
// compares against it, port included, so a unit from another sender would find no link.
const tUnitAddress PEER{0x7F000002u, 40001};
// The address a message states about itself in its header, kept in the link as the peer's. It
// differs from PEER on purpose: a check that mixed up the transport address and the stated one
// would fail here.
constexpr uint32_t PEER_SEND_ADDRESS = 0x0A000005u;

// Writes a message in binary mode and returns as many bytes as the message recorded in
// mPacketSize, not as many as the buffer position says. A wrong size patch therefore shows up as a
// wrong length in the tests that compare sizes.
tBytes Serialize(Packet::tPacketBase& message) {
    uint8_t bytes[Packet::SEND_BUFFER_SIZE] = {};
    cPacketBuffer buffer(bytes, sizeof(bytes), cPacketBuffer::MODE_BINARY);
    message.Serialize(buffer);
    return tBytes(bytes, bytes + message.mPacketSize);
}

// Reads four bytes as a big-endian word, so 00 00 00 0B gives 11. The caller must make sure offset
// + 3 lies inside the bytes, since nothing is checked here. Each byte is widened to uint32_t
// before its shift; as a plain int, a high byte shifted by 24 would run into the sign bit.
uint32_t WordAt(const tBytes& bytes, size_t offset) {
    return (uint32_t{bytes[offset]} << 24) | (uint32_t{bytes[offset + 1]} << 16) | (uint32_t{bytes[offset + 2]} << 8) |
           bytes[offset + 3];
}

// Reads the bytes into the class over exactly their length: whole, or the test fails.
template <typename tClass>
void ReadWhole(const tBytes& bytes, tClass& into) {
    // The buffer takes a mutable pointer for both directions, hence the const_cast. Its length is
    // exactly that of the message, so a class that reads one byte too many is flagged as malformed
    // instead of picking up whatever lies behind.
    cPacketBuffer buffer(const_cast<uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()),
                         cPacketBuffer::MODE_BINARY);
    into.Deserialize(buffer);
    EXPECT_FALSE(buffer.IsMalformed()) << into.GetName();
    // Reading too little is an error as well. A field that is written but not read leaves the
    // position short of the end, even though the buffer is not malformed.
    EXPECT_EQ(buffer.GetPosition(), static_cast<int32_t>(bytes.size())) << into.GetName();
    EXPECT_EQ(into.mPacketSize, bytes.size()) << into.GetName();
}

// Written, read into a fresh object and written again: the same bytes, of the expected size.
template <typename tClass>
tBytes RoundTrip(tClass& message, size_t expectedSize, tClass& readBack) {
    // The caller supplies the object to read into, so it can fill it with other values first,
    // reuse one that still holds an earlier message, or build a class whose constructor needs
    // arguments. Leftovers that survive the read show up in the second serialisation if they are
    // written.
    const tBytes bytes = Serialize(message);
    EXPECT_EQ(bytes.size(), expectedSize) << message.GetName();
    EXPECT_EQ(message.mPacketSize, expectedSize) << message.GetName();
    // EXPECT_EQ does not stop the test, so a message that came out empty or too short still gets
    // here. Without this guard WordAt would read outside the vector.
    if (bytes.size() >= 4) {
        EXPECT_EQ(WordAt(bytes, 0), expectedSize) << "the size patch of " << message.GetName();
    }
    ReadWhole(bytes, readBack);
    // Comparing the bytes written again covers each field on the wire at once. Tests that follow
    // with checks on single fields do so to show that a value landed in the right member.
    EXPECT_EQ(Serialize(readBack), bytes) << message.GetName();
    return bytes;
}

// Builds a peer record with known contents. On the wire it takes 8 bytes of id, the name with its
// terminator, 4 bytes of address and 36 hardware bytes: 53 for "host" and 64 for a name of 15
// characters. The expected sizes below are added up from these widths.
cPeerAddress MakePeer(uint64_t id, const char* name) {
    cPeerAddress peer;
    peer.mId = id;
    // Cut to 15 characters, as a longer name is when it is written.
    std::memcpy(peer.mName, name, std::min(std::strlen(name), sizeof(peer.mName) - 1));
    peer.mAddr = 0xC0A80001u;
    // A rising pattern, not a constant, so that bytes shifted or swapped on the way are noticed.
    for (int32_t i = 0; i < cPeerAddress::HW_PEER_SIZE; ++i) peer.mHwPeer[i] = static_cast<uint8_t>(i);
    return peer;
}

// Pins the 11-byte header that the offsets in the other tests build on: size at 0 to 3, send
// address at 4 to 7, id at 8, type at 9 and sequence number at 10. The words are big-endian, and
// the size counts the header itself.
TEST(NetMessages, PulseIsTheBasicHeaderWithItsSizePatched) {
    Packet::Global::tPulse pulse;
    pulse.mSendAddress = 0x01020304;
    pulse.mId = 0x21;
    pulse.mSequenceNumber = 7;
    const tBytes bytes = Serialize(pulse);
    EXPECT_EQ(bytes, (tBytes{0x00, 0x00, 0x00, 0x0B, 0x01, 0x02, 0x03, 0x04, 0x21, 21, 7}));
    Packet::Global::tPulse back;
    // A value other than the one written, so the check for 0x21 below passes only if the id was
    // really read.
    back.mId = Packet::ID_PARSING;
    ReadWhole(bytes, back);
    EXPECT_EQ(back.mSendAddress, 0x01020304u);
    EXPECT_EQ(back.mId, 0x21);
    EXPECT_EQ(back.mSequenceNumber, 7);
}

TEST(NetMessages, AddressedHeaderCarriesTheOrdinalOrThePeerId) {
    // A transport type: one ordinal byte at offset 11; -1 goes out as 255 and comes back as -1.
    Packet::Client::tRequest request;
    request.mRequest = 2;
    request.mParam = 9;
    Packet::Client::tRequest requestBack;
    // The size is 11 header bytes, the ordinal byte, and one byte each for request and parameter:
    // 14.
    const tBytes requestBytes = RoundTrip(request, 14, requestBack);
    EXPECT_EQ(requestBytes[11], 0xFF);
    EXPECT_EQ(requestBack.mOrdinalId, -1);
    // A game type: the 8-byte peer id at offset 11.
    Packet::Client::tFlow flow;
    flow.mPeerId = 0x0102030405060708ull;
    flow.mCommand = 0;
    Packet::Client::tFlow flowBack;
    // The basic 11 bytes, 8 of peer id and a 4-byte command make 23. Command 0 adds nothing behind
    // that, so this is the base size for the longer flows tested further down.
    const tBytes flowBytes = RoundTrip(flow, 23, flowBack);
    EXPECT_EQ(tBytes(flowBytes.begin() + 11, flowBytes.begin() + 19), (tBytes{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(flowBack.mPeerId, 0x0102030405060708ull);
}

TEST(NetMessages, TextModeLeavesTheSizeAndShowsPad) {
    Packet::Client::tFlow flow;
    flow.mCommand = 4;
    // A marker value: binary mode would replace it with the real size, while text mode must leave
    // it as it stands.
    flow.mPacketSize = 99;
    char dump[Packet::TEXT_DUMP_SIZE] = {};
    // One byte less than the array is offered to the buffer. The array starts out zeroed, so the
    // last byte stays a terminator even if the text fills the rest, and the dump can be read as a
    // string.
    cPacketBuffer text(dump, sizeof(dump) - 1, cPacketBuffer::MODE_TEXT);
    flow.Serialize(text);
    EXPECT_EQ(flow.mPacketSize, 99u);
    // rfind with position 0 can match at the very start only, so this asks whether the dump begins
    // with the pad field.
    EXPECT_EQ(std::string(dump).rfind("pad=0 ", 0), 0u) << dump;
    EXPECT_NE(std::string(dump).find("mNpcId=-1"), std::string::npos) << dump;
}

// The two lookups meet at type 22: the display names give it the general "Custom", and the game
// names begin there. Types on either side of the game range, such as 21 and 40, must give
// "TYPE_INVALID" and not a neighbouring entry.
TEST(NetMessages, TypeNamesComeFromTheirTwoTables) {
    EXPECT_STREQ(Packet::GetTypeDisplayName(0), "Invalid");
    EXPECT_STREQ(Packet::GetTypeDisplayName(11), "Member Accept");
    EXPECT_STREQ(Packet::GetTypeDisplayName(21), "Pulse");
    EXPECT_STREQ(Packet::GetTypeDisplayName(22), "Custom");
    EXPECT_STREQ(Packet::GetGameTypeName(22), "TYPE_FLOW");
    EXPECT_STREQ(Packet::GetGameTypeName(33), "TYPE_EVENT_SYNC_FREE_ZOMBIES");
    EXPECT_STREQ(Packet::GetGameTypeName(40), "TYPE_INVALID");
    EXPECT_STREQ(Packet::GetGameTypeName(21), "TYPE_INVALID");
}

TEST(NetMessages, ClientFlowSizesFollowTheCommand) {
    Packet::Client::tFlow npc;
    npc.mCommand = 4;
    npc.mNpcId = -1;
    Packet::Client::tFlow npcBack;
    // Starts at 5 so that the -1 expected below has to come from the message and not from a
    // default value.
    npcBack.mNpcId = 5;
    // Command 4 adds one byte at offset 23, right behind the 23-byte base. The id -1 travels as
    // 255 and must be sign-extended when read.
    EXPECT_EQ(RoundTrip(npc, 24, npcBack)[23], 0xFF);
    EXPECT_EQ(npcBack.mNpcId, -1);
    Packet::Client::tFlow cinematic;
    cinematic.mCommand = 8;
    cinematic.mPlayerId = 0x11223344;
    Packet::Client::tFlow cinematicBack;
    // Command 8 adds a full word at the same offset instead, 23 + 4 = 27. What stands at offset 23
    // therefore depends on the command, which has to be read first.
    EXPECT_EQ(WordAt(RoundTrip(cinematic, 27, cinematicBack), 23), 0x11223344u);
    EXPECT_EQ(cinematicBack.mPlayerId, 0x11223344u);
}

// The server form has no peer id. Its 11 header bytes are followed by three words, 12 bytes, so
// the part that varies starts at offset 23. Which fields follow depends on the command together
// with the result or the game type.
TEST(NetMessages, ServerFlowCarriesWhatItsCommandAndResultAsk) {
    Packet::Server::tFlow play;
    play.mCommand = 3;
    play.mResult = 2;
    play.mGameType = 1;
    play.mNPCId[0] = 7;
    play.mFlags[1] = true;
    play.mHostPosition[2] = 2.5f;
    play.mHostCameraPitch = -0.5f;
    Packet::Server::tFlow playBack;
    // The 58 bytes are 23 up to the ids, ten id bytes at 23 to 32, the flag byte at 33 and 24
    // bytes behind it. An id left unset goes out as 255, as offset 24 shows.
    const tBytes bytes = RoundTrip(play, 58, playBack);
    EXPECT_EQ(bytes[23], 7);
    EXPECT_EQ(bytes[24], 0xFF);
    EXPECT_EQ(bytes[33], 0x02) << "the second flag in bit 1";
    EXPECT_EQ(playBack.mNPCId[0], 7);
    EXPECT_EQ(playBack.mNPCId[9], -1);
    EXPECT_TRUE(playBack.mFlags[1]);
    EXPECT_FLOAT_EQ(playBack.mHostPosition[2], 2.5f);
    // The same message with result 0 ends at 33 bytes, just where the flag byte stood. The flag
    // and the host's position are still set in the object but are not sent.
    play.mResult = 0;
    Packet::Server::tFlow plainBack;
    RoundTrip(play, 33, plainBack);

    Packet::Server::tFlow info;
    info.mCommand = 1;
    info.mGameType = 0;
    info.mNumEvents = 10;
    for (uint32_t i = 0; i < 10; ++i) info.mEvents[i] = 100 + i;
    Packet::Server::tFlow infoBack;
    // The terms add up to 75. The event count is the word at offsets 27 to 30, and the ten events
    // take the 40 bytes behind it. The refused flow of eleven events further down changes offset
    // 30, the low byte of this count.
    RoundTrip(info, 11 + 12 + 4 + 4 + 40 + 4, infoBack);
    EXPECT_EQ(infoBack.mNumEvents, 10u);
    EXPECT_EQ(infoBack.mEvents[9], 109u);
    Packet::Server::tFlow coop;
    coop.mCommand = 1;
    coop.mGameType = 1;
    coop.mLevel = 3;
    // The last of the 48 buffer bytes is set, so a copy that stops one short fails the check
    // below. The same idea is behind setting the highest index in other arrays of these tests.
    coop.mLoadLevelInfoBuffer[47] = 0x5A;
    Packet::Server::tFlow coopBack;
    RoundTrip(coop, 11 + 12 + 8 + 48, coopBack);
    EXPECT_EQ(coopBack.mLoadLevelInfoBuffer[47], 0x5A);
}

// Every other class with its fields set, written, read back and written again; the sizes are the
// header's and the fields' widths.
TEST(NetMessages, EveryClassRoundTripsAtItsSize) {
    {
        Packet::Client::tConnect connect;
        connect.mHandshake.mAggregateServiceId = 3;
        connect.mLocalServerId = 0x12;
        connect.mDLCFullPackage = 0xAABBCCDDEEFF0011ull;
        // The raw pointer is handed over to the message and the test never deletes it. The reading
        // side makes its own record, and a copied message must come with a separate one too.
        connect.mPeerAddress = new cPeerAddress(MakePeer(77, "host"));
        Packet::Client::tConnect back;
        // The peer record begins at offset 11 + 2 + 1 + 12 + 8 = 34. Its 5 name bytes are "host"
        // and the terminator, which makes 87 bytes in all.
        RoundTrip(connect, 11 + 2 + 1 + 12 + 8 + (8 + 5 + 4 + 36), back);
        ASSERT_NE(back.mPeerAddress, nullptr);
        EXPECT_TRUE(back.mPeerAddress->mIsRead);
        EXPECT_TRUE(*back.mPeerAddress == *connect.mPeerAddress);
        Packet::Client::tConnect copy(connect);
        EXPECT_NE(copy.mPeerAddress, connect.mPeerAddress) << "a copy holds its own record";
    }
    {
        Packet::Client::tAcknowledge m;
        m.mHandle = 4;
        m.mResult = 1;
        m.mOrdinalId = 2;
        Packet::Client::tAcknowledge back;
        RoundTrip(m, 14, back);
    }
    {
        Packet::Client::tTimeSync m;
        m.mOriginationTime = 12345;
        m.mCurrFrameRate = 29.5f;
        Packet::Client::tTimeSync back;
        RoundTrip(m, 12 + 1 + 4 + 4, back);
        EXPECT_FLOAT_EQ(back.mCurrFrameRate, 29.5f);
    }
    {
        Packet::Client::tReady m;
        m.mSignal = 2;
        m.mPlayerSlot = 1;
        Packet::Client::tReady back;
        RoundTrip(m, 27, back);
    }
    {
        Packet::Client::tGameDataRequest m;
        m.mRequest = 5;
        Packet::Client::tGameDataRequest back;
        RoundTrip(m, 23, back);
    }
    {
        Packet::Client::tCinematic m;
        m.mCommand = 3;
        std::strcpy(m.mName, "intro_video");
        m.mPlayOnFrontEnd = true;
        Packet::Client::tCinematic back;
        // The name counts 11 characters and a terminator, and one byte for the front-end flag
        // follows. Command 1 below drops both and ends at the 23-byte base, although the object
        // still holds them.
        RoundTrip(m, 19 + 4 + 12 + 1, back);
        EXPECT_STREQ(back.mName, "intro_video");
        EXPECT_TRUE(back.mPlayOnFrontEnd);
        // back is reused with the name of the previous message still in it. Writing it again must
        // give the short form, so the command that was read decides the layout and not what the
        // object happens to hold.
        m.mCommand = 1;
        RoundTrip(m, 23, back);
    }
    {
        Packet::Client::tEndOfGameHostNotification m;
        Packet::Client::tEndOfGameHostNotification back;
        RoundTrip(m, 19, back);
    }
    {
        Packet::Client::tEventClient m;
        // The four actions give four lengths on top of the 23 bytes of header, peer id and action:
        // 8 bytes of client id make 31, and the others end at 35, 24 and 23. Action 9 stands for
        // one that carries no extra field.
        m.mAction = 0;
        m.mClientId = 0x99;
        Packet::Client::tEventClient back;
        RoundTrip(m, 31, back);
        EXPECT_EQ(back.mClientId, 0x99u);
        m.mAction = 1;
        m.mIsPrivate = 1;
        RoundTrip(m, 35, back);
        m.mAction = 4;
        m.mFlag = true;
        RoundTrip(m, 24, back);
        EXPECT_TRUE(back.mFlag);
        m.mAction = 9;
        RoundTrip(m, 23, back);
    }
    {
        Packet::Client::tEventOutfit m;
        m.mPart = 6;
        std::strcpy(m.mClothingName, "hat_cowboy");
        Packet::Client::tEventOutfit back;
        RoundTrip(m, 19 + 1 + 11, back);
        EXPECT_STREQ(back.mClothingName, "hat_cowboy");
    }
    {
        Packet::Client::tEventPlayer m;
        m.mAction = 2;
        m.mPlayerPeerId = 5;
        Packet::Client::tEventPlayer back;
        // This client class has no peer id in its header: the action word follows directly at
        // offset 11. Action 2 then adds 8 bytes, action 3 a single one, and -1 none.
        RoundTrip(m, 11 + 4 + 8, back);
        m.mAction = 3;
        RoundTrip(m, 11 + 4 + 1, back);
        m.mAction = -1;
        RoundTrip(m, 15, back);
    }
    {
        Packet::Server::tAccept m;
        m.mAcceptResult = 1;
        m.mOrdinalId = 2;
        // The holder's own buffer is filled with a word and a byte, 5 bytes in all. The message
        // sends one count byte at offset 17 and then these bytes, ahead of the custom data.
        m.mHolder.mBuffer.WriteUInt("x", 0xDEADBEEF);
        m.mHolder.mBuffer.WriteByte("y", 7);
        m.mCustomDataSize = 32;
        m.mCustomData[31] = 0x44;
        Packet::Server::tAccept back;
        RoundTrip(m, 11 + 1 + 1 + 4 + 1 + 5 + 32, back);
        EXPECT_EQ(back.mHolder.mBuffer.GetPosition(), 5);
        Packet::Server::tAccept copy;
        copy = back;
        EXPECT_EQ(copy.mHolder.mBuffer.GetData(), copy.mHolder.mBytes) << "the copy writes into its own bytes";
        // Writes both again after the assignment, so the copy has to carry the held bytes and the
        // custom data and not just a pointer that looks right.
        EXPECT_EQ(Serialize(copy), Serialize(m));
        // Any held bytes must go with the acceptance. With result 0 the message ends at 11 + 1 + 1
        // + 4 + 1 = 18 bytes, even though m still has 5 bytes in its holder.
        m.mAcceptResult = 0;
        m.mCustomDataSize = 0;
        RoundTrip(m, 18, back);
    }
    {
        Packet::Server::tSync m;
        m.mSyncPoint = 1;
        m.mHandle = 2;
        m.mDetail = 3;
        Packet::Server::tSync back;
        RoundTrip(m, 14, back);
        Packet::Server::tResponse r;
        r.mResponse = 4;
        Packet::Server::tResponse rBack;
        RoundTrip(r, 13, rBack);
        Packet::Server::tTimeSync t;
        t.mRecvSentTime = 8;
        Packet::Server::tTimeSync tBack;
        RoundTrip(t, 11 + 1 + 12, tBack);
        Packet::Server::tAnnounce a;
        a.mParam = 6;
        Packet::Server::tAnnounce aBack;
        RoundTrip(a, 13, aBack);
    }
    {
        Packet::Server::tUpdate first;
        first.mPart = 1;
        first.mMaxClients = 4;
        first.mServerPeerId = 0x1111;
        first.mNumEntries = 1;
        first.mEntries[0].mSlot = 2;
        first.mEntries[0].mAddress = MakePeer(5, "client");
        first.mEntries[0].mPackedData = 0xBEEF;
        Packet::Server::tUpdate back;
        // Part 1 has 19 bytes of update-wide fields behind the part byte, so the first entry's
        // slot is at offset 31 and its peer record at 32. "client" takes 7 bytes with its
        // terminator, for a total of 89.
        RoundTrip(first, 11 + 1 + 3 + 16 + 1 + (8 + 7 + 4 + 36) + 2, back);
        EXPECT_EQ(back.mNumEntries, 1u);
        EXPECT_TRUE(back.mEntries[0].mAddress == first.mEntries[0].mAddress);
        Packet::Server::tUpdate rest;
        rest.mPart = 2;
        rest.mNumEntries = 3;
        for (uint32_t i = 0; i < 3; ++i) {
            rest.mEntries[i].mAddress = MakePeer(i, "");
            // Sixteen characters and no terminator: the writer cuts the name to its field.
            std::memcpy(rest.mEntries[i].mAddress.mName, "abcdefghijklmnop", cPeerAddress::NAME_SIZE);
        }
        // Part 2 carries just the entry count ahead of its entries. Each entry is 1 + 8 + 16 + 4 +
        // 36 + 2 = 67 bytes, where the 16 are the 15 characters that are kept and the terminator;
        // three entries bring the message to 214.
        RoundTrip(rest, 11 + 1 + 1 + 3 * (1 + 8 + 16 + 4 + 36 + 2), back);
        EXPECT_STREQ(back.mEntries[2].mAddress.mName, "abcdefghijklmno") << "a peer name is cut to 15 characters";
    }
    {
        Packet::Server::tReady m;
        m.mIsReadyComplete = true;
        Packet::Server::tReady back;
        RoundTrip(m, 20, back);
        EXPECT_TRUE(back.mIsReadyComplete);
        Packet::Server::tGameDataResponse g;
        g.mNumMinigames = 3;
        g.mMinigames[2] = 9;
        g.mSlotIsReady[3] = true;
        Packet::Server::tGameDataResponse gBack;
        // The count word at offset 11 says how many minigame words follow, here 3 for 12 bytes.
        // The last 4 bytes are one ready byte for each slot.
        RoundTrip(g, 11 + 4 + 12 + 4 + 4, gBack);
        EXPECT_TRUE(gBack.mSlotIsReady[3]);
        Packet::Server::tGameInfo i;
        Packet::Server::tGameInfo iBack;
        RoundTrip(i, 19, iBack);
        // This class takes its type number when it is built, since several types share the layout.
        // The object to read into is built with the same 27.
        Packet::Server::tSimpleResponse s(27);
        s.mResult = 1;
        Packet::Server::tSimpleResponse sBack(27);
        RoundTrip(s, 15, sBack);
        Packet::Server::tCinematic c;
        c.mCommand = 5;
        Packet::Server::tCinematic cBack;
        RoundTrip(c, 15, cBack);
        Packet::Server::tEndOfGame e;
        Packet::Server::tEndOfGame eBack;
        RoundTrip(e, 11, eBack);
    }
    {
        Packet::Server::tEventClient m;
        m.mAction = 3;
        m.mMigrateInfo[60] = 0x61;
        m.mSlotIsReady[0] = true;
        Packet::Server::tEventClient back;
        RoundTrip(m, 80, back);
        EXPECT_EQ(back.mMigrateInfo[60], 0x61);
        m.mAction = 0;
        m.mAddress = MakePeer(8, "p");
        // The peer record sits in the middle of the message and is as long as its name: "p" and
        // its terminator take 2 bytes, so the total is 77. Action 2 leaves the record out and
        // comes to 27.
        RoundTrip(m, 11 + 4 + 8 + (8 + 2 + 4 + 36) + 4, back);
        m.mAction = 2;
        RoundTrip(m, 11 + 4 + 8 + 4, back);
    }
    {
        Packet::Server::tSyncFreeZombies m;
        m.mPlayerId = 1;
        m.mFlag = true;
        m.mNumData = 110;
        // Multiples of 3 pass 255 from index 86 on, so both bytes of the 16-bit entries are
        // exercised. The last one is 109 * 3 = 327.
        for (uint32_t i = 0; i < 110; ++i) m.mData[i] = static_cast<uint16_t>(i * 3);
        Packet::Server::tSyncFreeZombies back;
        RoundTrip(m, 11 + 1 + 1 + 2 + 220, back);
        EXPECT_EQ(back.mData[109], 327);
        Packet::Server::tEventPlayer p;
        p.mAction = 0;
        Packet::Server::tEventPlayer pBack;
        RoundTrip(p, 23, pBack);
    }
    {
        Packet::Member::tJoin m(0, 1);
        m.mNumPeers = 2;
        m.mPeerIds[1] = 42;
        Packet::Member::tJoin back;
        // Two peer ids of 8 bytes follow the fixed fields, 32 bytes in all. The join built with 1
        // and 7 below is read into the same object and is 15 bytes long, with a reason where this
        // one has its list.
        RoundTrip(m, 11 + 2 + 1 + 1 + 1 + 16, back);
        EXPECT_EQ(back.mPeerIds[1], 42u);
        Packet::Member::tJoin reason(1, 7);
        RoundTrip(reason, 15, back);
        EXPECT_EQ(back.mReason, 7);
        Packet::Member::tJoinBegin b;
        b.mNumAddresses = 4;
        b.mSocketAddress[3] = 0x0A000001;
        Packet::Member::tJoinBegin bBack;
        RoundTrip(b, 11 + 1 + 16, bBack);
        Packet::Member::tJoinResult r;
        r.mNumPeers = 3;
        Packet::Member::tJoinResult rBack;
        RoundTrip(r, 15, rBack);
        Packet::Member::tJoinEnd e;
        Packet::Member::tJoinEnd eBack;
        RoundTrip(e, 12, eBack);
    }
}

// The header's type byte at offset 9 says that this is a sync point; which one it is stands in a
// separate word. That word is at offset 19 in the client's message, behind the peer id, and at 11
// in the server's, which has none.
TEST(NetMessages, SyncPointTypeIsItsOwnWordNotTheHeaderType) {
    Packet::Client::tSyncPoint client;
    client.mSyncPointType = 18;
    Packet::Client::tSyncPoint clientBack;
    const tBytes clientBytes = RoundTrip(client, 23, clientBack);
    EXPECT_EQ(clientBytes[9], Packet::TYPE_SYNC_POINT);
    EXPECT_EQ(WordAt(clientBytes, 19), 18u);
    Packet::Server::tSyncPoint server;
    server.mSyncPointType = 3;
    Packet::Server::tSyncPoint serverBack;
    EXPECT_EQ(WordAt(RoundTrip(server, 15, serverBack), 11), 3u);
}

// Takes the first command past what each side accepts: 5 for the client's request and 6 for the
// server's, where 5 is still sent in the round trips above. The command has to be checked before
// the header is written, or a header without a body would be left in the buffer.
TEST(NetMessages, CinematicOutOfRangeWritesNothing) {
    Packet::Client::tCinematic request;
    request.mCommand = 5;
    Packet::Server::tCinematic command;
    command.mCommand = 6;
    for (Packet::tPacketBase* message :
         {static_cast<Packet::tPacketBase*>(&request), static_cast<Packet::tPacketBase*>(&command)}) {
        uint8_t bytes[Packet::SEND_BUFFER_SIZE] = {};
        cPacketBuffer buffer(bytes, sizeof(bytes), cPacketBuffer::MODE_BINARY);
        EXPECT_EQ(message->Serialize(buffer), 0);
        EXPECT_EQ(buffer.GetPosition(), 0) << "not even the header";
        EXPECT_EQ(message->mPacketSize, 0u);
        cDataUnitEvent unit;
        // The -1 lets a sender tell this from a message that was put in the unit, for which the
        // result is the byte count.
        EXPECT_EQ(Packet::PutInEventUnit(*message, unit), -1) << "nothing to send";
    }
}

// These five types travel in data units of their own, named by mCarrier. Serialize and Deserialize
// must both return 0 and leave the buffer position alone, so calling them by mistake adds no bytes
// to a message.
TEST(NetMessages, CarriedMessagesAreNotSerialisedHere) {
    Packet::Member::tZombie zombie;
    Packet::Member::tPlayer player;
    Packet::Member::tProp prop;
    Packet::Member::tEvent event;
    Packet::Member::tVoice voice;
    const struct {
        Packet::tPacketBase* mMessage;
        int32_t mCarrier;
        uint8_t mType;
    } cases[] = {{&zombie, Packet::CARRIER_ZOMBIE, 16},
                 {&player, Packet::CARRIER_PLAYER, 17},
                 {&prop, Packet::CARRIER_PROP, 18},
                 {&event, Packet::CARRIER_MESSAGE, 19},
                 {&voice, Packet::CARRIER_VOICE, 20}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.mMessage->mCarrier, c.mCarrier) << c.mMessage->GetName();
        EXPECT_EQ(c.mMessage->mType, c.mType) << c.mMessage->GetName();
        uint8_t bytes[Packet::SEND_BUFFER_SIZE] = {};
        cPacketBuffer buffer(bytes, sizeof(bytes), cPacketBuffer::MODE_BINARY);
        EXPECT_EQ(c.mMessage->Serialize(buffer), 0);
        EXPECT_EQ(c.mMessage->Deserialize(buffer), 0);
        EXPECT_EQ(buffer.GetPosition(), 0) << c.mMessage->GetName();
    }
}

TEST(NetMessages, TransferSizesAndItsOneByteHandle) {
    // The first argument packs two things: the operation in the low bits and, shifted up by
    // NAMING_SHIFT, how the file is named. The third argument picks the constructor, a number for
    // a hash and text for a file name.
    Packet::NFS::tTransfer byHash(Packet::NFS::tTransfer::NAMED_BY_HASH << Packet::NFS::tTransfer::NAMING_SHIFT, 3,
                                  0xCAFEF00Du);
    Packet::NFS::tTransfer back;
    // The operation is at offset 11, the handle at 12 and the hash at 13, which gives 13 + 4 = 17
    // bytes. By name, the 4 bytes give way to "save.dat" with its terminator, 9 bytes.
    EXPECT_EQ(WordAt(RoundTrip(byHash, 17, back), 13), 0xCAFEF00Du);
    Packet::NFS::tTransfer byName(Packet::NFS::tTransfer::NAMED_BY_NAME << Packet::NFS::tTransfer::NAMING_SHIFT, 3,
                                  "save.dat");
    const tBytes named = RoundTrip(byName, 13 + 9, back);
    EXPECT_EQ(named.back(), 0) << "ends with the name's terminator";
    EXPECT_STREQ(back.mFilename, "save.dat");
    // A data segment (operation 2) names nothing.
    Packet::NFS::tTransfer segment(2 | (Packet::NFS::tTransfer::NAMED_BY_HASH << Packet::NFS::tTransfer::NAMING_SHIFT),
                                   3, 1u);
    // The naming bits are set to a hash here as well, yet the message stops after the handle at 13
    // bytes. The operation has the last word on whether a name is sent.
    RoundTrip(segment, 13, back);

    // 0x1FF is 511, one bit more than the handle's byte can hold. The message is still written,
    // with the log line as the one sign that the handle was cut.
    Packet::NFS::tTransfer big(0, 0x1FF, 1u);
    testing::internal::CaptureStdout();
    const tBytes bytes = Serialize(big);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("[Packet::NFS::tTransfer] ERROR! must increase size of mHandle to support a handle higher "
                       "than 255!"),
              std::string::npos);
    EXPECT_EQ(bytes[12], 0xFF) << "only the low byte goes out";
}

// ---- Sending and receiving ----

class cTestReceiver : public Packet::cIMessageReceiver {
public:
    // Returns a pointer into the receiver, not a copy, because the receive path moves the link's
    // expected sequence number on through it. The tests read that number from mLink afterwards.
    Packet::tMessageLink* FindLink(const tUnitAddress& sender) override { return sender == PEER ? &mLink : nullptr; }
    void HandleMessage(Packet::tPacketBase& message, Packet::tMessageLink& link) override {
        // The namespace is part of the record because both sides use the same class names:
        // Client::tReady and Server::tReady would otherwise look alike.
        mHandled.push_back(std::string(message.GetNamespace()) + "::" + message.GetName());
        mLastLinkId = link.mLinkId;
        // Calling an empty std::function throws, so tests that set no callback need this check.
        if (mOnMessage) mOnMessage(message);
    }
    Packet::tMessageLink mLink{5, PEER_SEND_ADDRESS, 0};
    std::vector<std::string> mHandled;
    int32_t mLastLinkId = -1;
    std::function<void(Packet::tPacketBase&)> mOnMessage;
};

// A received event unit of these message bytes from the peer, flagged as a network message.
struct tArrivedUnit {
    tReceivedUnitStorage mStorage;
    cDataUnit* mUnit = nullptr;
    // The unit is built inside mStorage, so it has to be destroyed first. The destructor's body
    // runs before the members go away, which keeps the storage alive for Destroy.
    ~tArrivedUnit() { cDataUnit::Destroy(mUnit); }
    // Must be called only after Arrive has returned true, since it dereferences mUnit. The cast
    // holds because Arrive packs its units as DATA_UNIT_EVENT.
    const cDataUnitEvent& Event() const { return static_cast<const cDataUnitEvent&>(*mUnit); }
};

// Takes finished bytes instead of a message object, so a test can damage them first. They are
// packed into an event unit, written out and rebuilt from the wire form. False means that one of
// these steps refused, and into.mUnit may then be null.
bool Arrive(const tBytes& message, tArrivedUnit& into) {
    tBroadcastMessage envelope;
    // The low bits of the flags carry the message length, with the flag bits above them. The
    // length is taken from the actual byte count, so a false size written inside the message
    // disagrees with it and can be detected.
    envelope.mFlags = static_cast<uint32_t>(message.size()) | tBroadcastMessage::FLAG_TO_NETWORK |
                      tBroadcastMessage::FLAG_FROM_SEND | cDataUnitEvent::FLAG_NET_MESSAGE;
    cDataUnitEvent sent;
    sent.SetHeaderAndAddrs(&PEER, 1, 0, DATA_UNIT_EVENT);
    if (!sent.SetEvent(envelope, message.data(), static_cast<int32_t>(message.size()))) return false;
    tBytes wire(static_cast<size_t>(sent.GetTotalSize()));
    if (sent.Pack(PEER, wire.data(), static_cast<int32_t>(wire.size())) < 0) return false;
    tDataUnitHeader header;
    header.Read(wire.data(), static_cast<int32_t>(wire.size()));
    // The sender is filled in by hand in place of a socket, and this is the address FindLink is
    // asked about later.
    header.mSender = PEER;
    into.mUnit = cDataUnit::Create(header, wire.data(), static_cast<int32_t>(wire.size()), into.mStorage.mBytes,
                                   sizeof(into.mStorage.mBytes));
    return into.mUnit != nullptr;
}

// The message as the peer sends it: its address and the link's next sequence number stamped.
template <typename tClass>
tBytes FromPeer(tClass& message, uint8_t sequence) {
    // Both stamps go in before writing, as they are part of the header bytes. The message object
    // keeps them afterwards, so stamping it again with another number gives the next message in
    // the sequence.
    message.mSendAddress = PEER_SEND_ADDRESS;
    message.mSequenceNumber = sequence;
    return Serialize(message);
}

Packet::eReceiveResult Receive(const tBytes& bytes, Packet::eRole role, cTestReceiver& receiver, std::string* log) {
    tArrivedUnit unit;
    EXPECT_TRUE(Arrive(bytes, unit));
    // A failed EXPECT does not leave the function, and Event() below needs a unit. Returning here,
    // before the capture starts, also avoids leaving a stdout capture open.
    if (unit.mUnit == nullptr) return Packet::eReceiveResult::NOT_A_MESSAGE;
    // The capture spans the receive call alone. Output from building the unit stays out of the
    // text, which is what lets a caller count the lines a refusal prints.
    testing::internal::CaptureStdout();
    const Packet::eReceiveResult result = Packet::ReceiveEventUnit(unit.Event(), role, receiver);
    const std::string text = testing::internal::GetCapturedStdout();
    if (log != nullptr) *log = text;
    return result;
}

TEST(NetMessages, SentMessageIsAnEventUnitFlaggedWithBit23) {
    Packet::Server::tGameInfo info;
    info.mGameType = 1;
    info.mSequenceNumber = 3;
    cDataUnitEvent unit;
    onlinetest::cRecordingSink sink;
    // The result is the message's length: 11 header bytes and 8 of fields.
    ASSERT_EQ(Packet::PutInEventUnit(info, unit), 19);
    // 19 in the low bits is the message length again, and 0x800000 is bit 23, which marks the unit
    // as a network message. Arrive puts its flags together in the same way.
    EXPECT_EQ(unit.GetMessage().mFlags, 19u | 0x10000u | 0x20000u | 0x800000u);
    EXPECT_EQ(unit.GetMessage().mWord, 0u);
    EXPECT_EQ(unit.GetMessage().mPosition[0], 0.0f);
    EXPECT_EQ(unit.GetSize(), 19 + 16) << "the envelope with its all-zero position, then the message";
    EXPECT_EQ(tBytes(unit.GetData(), unit.GetData() + 19), Serialize(info));
    EXPECT_TRUE(sink.Saw("sent 'TYPE_GAMEINFO'\n"));
    EXPECT_TRUE(sink.Saw("POUT: Server:tGameInfo\n\tpad=0 "));
    Packet::Global::tPulse pulse;
    pulse.mSequenceNumber = 4;
    ASSERT_EQ(Packet::PutInEventUnit(pulse, unit), 11);
    EXPECT_TRUE(sink.Saw("outgoing network event: Pulse, seq num 4\n"));
    Packet::Client::tFlow unknown;
    // A type outside the game name table still gets a log line, under the table's fallback name.
    unknown.mType = 40;
    Packet::PutInEventUnit(unknown, unit);
    EXPECT_TRUE(sink.Saw("sent 'TYPE_INVALID'\n"));
}

TEST(NetMessages, ReceivedMessageIsRebuiltIntoItsClassByTypeAndRole) {
    cTestReceiver receiver;
    Packet::Client::tReady ready;
    ready.mSignal = 6;
    Packet::Server::tReady answer;
    answer.mSignal = 6;
    answer.mIsReadyComplete = true;
    receiver.mOnMessage = [](Packet::tPacketBase& message) {
        EXPECT_EQ(message.mLinkId, 5);
        EXPECT_NE(message.mSourceBuffer, nullptr);
        // The casts below fit ready messages alone, so the other types that pass through this
        // callback have to leave here.
        if (message.mType != Packet::TYPE_READY) return;
        // Both ready classes have the same type number, so only the role decides which one is
        // built. static_cast checks nothing at run time; the namespace tells which cast is right.
        if (std::strcmp(message.GetNamespace(), "Server") == 0) {
            EXPECT_TRUE(static_cast<Packet::Server::tReady&>(message).mIsReadyComplete);
        } else {
            EXPECT_EQ(static_cast<Packet::Client::tReady&>(message).mSignal, 6u);
        }
    };
    EXPECT_EQ(Receive(FromPeer(ready, 0), Packet::eRole::HOST, receiver, nullptr), Packet::eReceiveResult::HANDLED);
    EXPECT_EQ(Receive(FromPeer(answer, 1), Packet::eRole::CLIENT, receiver, nullptr), Packet::eReceiveResult::HANDLED);
    // A request of 0 is a time synchronisation, on both sides.
    Packet::Client::tTimeSync time;
    EXPECT_EQ(Receive(FromPeer(time, 2), Packet::eRole::HOST, receiver, nullptr), Packet::eReceiveResult::HANDLED);
    Packet::Server::tResponse response;
    EXPECT_EQ(Receive(FromPeer(response, 3), Packet::eRole::CLIENT, receiver, nullptr),
              Packet::eReceiveResult::HANDLED);
    Packet::Global::tPulse pulse;
    // A pulse has its own result and does not reach HandleMessage, as the list of handled names
    // below shows. It still uses up a sequence number: five messages, 0 to 4, leave the link
    // expecting 5 although four were handled.
    EXPECT_EQ(Receive(FromPeer(pulse, 4), Packet::eRole::MEMBER, receiver, nullptr), Packet::eReceiveResult::PULSE);
    EXPECT_EQ(receiver.mHandled,
              (std::vector<std::string>{"Client::tReady", "Server::tReady", "Client::tTimeSync", "Server::tResponse"}));
    EXPECT_EQ(receiver.mLink.mExpectedSequence, 5);
    // A member takes no flow command.
    Packet::Client::tFlow flow;
    std::string log;
    // Sequence number 5 is the one expected, so the role is what makes this message unacceptable.
    // The number is not used up by the refusal.
    EXPECT_EQ(Receive(FromPeer(flow, 5), Packet::eRole::MEMBER, receiver, &log), Packet::eReceiveResult::MALFORMED);
    EXPECT_EQ(receiver.mLink.mExpectedSequence, 5);
}

// The peer speaks through the test: each malformed message is refused whole with one line, before
// any handler and without moving the link's sequence; the next good message is handled.
TEST(NetMessages, HostilePeerMessagesAreRefusedWhole) {
    // The recorder keeps its count between tests, so it is emptied before the counts checked
    // below.
    testsupport::cAssertRecorder::Clear();
    cTestReceiver receiver;
    struct tCase {
        const char* mName;
        Packet::eRole mRole;
        std::function<tBytes()> mBytes;
        const char* mLine;
    };
    const std::vector<tCase> cases = {
        {"size field disagrees with its unit", Packet::eRole::CLIENT,
         [] {
             Packet::Server::tGameInfo info;
             tBytes bytes = FromPeer(info, 0);
             // Offset 3 is the low byte of the size field. The message really has 19 bytes, which
             // is also what its unit says.
             bytes[3] = 20;
             return bytes;
         },
         "says 20 bytes, refused"},
        {"a count that overruns the unit", Packet::eRole::CLIENT,
         [] {
             Packet::Server::tGameDataResponse data;
             data.mNumMinigames = 2;
             tBytes bytes = FromPeer(data, 0);
             // Three minigames would need 11 + 4 + 12 + 4 + 4 = 35 bytes, but 31 are there. The
             // size field is left correct, so the reading itself has to notice.
             bytes[14] = 3;  // three minigames claimed, two present
             return bytes;
         },
         "Server::tGameDataResponse of 31 bytes on link 5 overruns its bytes, refused"},
        {"an update of five entries", Packet::eRole::CLIENT,
         [] {
             Packet::Server::tUpdate update;
             update.mPart = 2;
             update.mNumEntries = 1;
             tBytes bytes = FromPeer(update, 0);
             // Offset 12 is the entry count, behind the header and the part byte. The refusal
             // names a broken bound and not an overrun, so the count is judged before five entries
             // are read from bytes that hold one.
             bytes[12] = 5;
             return bytes;
         },
         "Server::tUpdate of 65 bytes on link 5 breaks a bound of its fields, refused"},
        {"a text without its terminator", Packet::eRole::HOST,
         [] {
             Packet::Client::tEventOutfit outfit;
             std::strcpy(outfit.mClothingName, "shirt");
             tBytes bytes = FromPeer(outfit, 0);
             // The clothing name is the last field, so the final byte is its terminator. Without
             // it the text has no end inside the 26 bytes.
             bytes.back() = 'X';
             return bytes;
         },
         "Client::tEventOutfit of 26 bytes on link 5 overruns its bytes, refused"},
        {"a server flow of eleven events", Packet::eRole::CLIENT,
         [] {
             Packet::Server::tFlow flow;
             flow.mCommand = 1;
             flow.mGameType = 0;
             flow.mNumEvents = 10;
             tBytes bytes = FromPeer(flow, 0);
             // Low byte of the event count at offsets 27 to 30, raised from 10 to 11.
             bytes[30] = 11;
             return bytes;
         },
         "Server::tFlow of 75 bytes on link 5 breaks a bound of its fields, refused"},
        {"trailing bytes", Packet::eRole::MEMBER,
         [] {
             Packet::Member::tJoinEnd end;
             tBytes bytes = FromPeer(end, 0);
             bytes.push_back(0);
             // The size is corrected to 13 after the extra byte, so the check of size against unit
             // passes and the leftover byte itself is what gets refused.
             bytes[3] = static_cast<uint8_t>(bytes.size());
             return bytes;
         },
         "Member::tJoinEnd of 13 bytes on link 5 has bytes past its fields, refused"},
        {"a peer name of 16 characters", Packet::eRole::HOST,
         [] {
             Packet::Client::tConnect connect;
             connect.mPeerAddress = new cPeerAddress(MakePeer(1, "abcdefghijklmno"));
             tBytes bytes = FromPeer(connect, 0);
             // The record starts at offset 34, its name 8 bytes later, and the terminator 15
             // characters after that, at 57. The name field has no room for a sixteenth character
             // and a terminator, so this breaks a bound though plenty of bytes follow.
             bytes[34 + 8 + 15] = 'p';  // the terminator after 15 characters overwritten
             return bytes;
         },
         "Client::tConnect of 98 bytes on link 5 breaks a bound of its fields, refused"},
        // The classes that read a whole message under one bounds check fall back to reading field by
        // field for these, and refuse them as before.
        {"a cinematic name running into its flag", Packet::eRole::HOST,
         [] {
             Packet::Client::tCinematic cinematic;
             std::strcpy(cinematic.mName, "intro");
             tBytes bytes = FromPeer(cinematic, 0);
             // The flag is the last byte and the terminator the one before it. With that gone the
             // name runs on into the flag's byte, and the 30 bytes no longer have room for both.
             bytes[bytes.size() - 2] = 'X';  // the name's terminator
             return bytes;
         },
         "Client::tCinematic of 30 bytes on link 5 overruns its bytes, refused"},
        {"an update's peer name of 16 characters", Packet::eRole::CLIENT,
         [] {
             Packet::Server::tUpdate update;
             update.mNumEntries = 1;
             update.mEntries[0].mAddress = MakePeer(3, "abcdefghijklmno");
             tBytes bytes = FromPeer(update, 0);
             // Offset 55: 11 header bytes, the part byte, 19 update-wide bytes, the slot byte, 8
             // of id and 15 characters of name.
             bytes[11 + 1 + 19 + 1 + 8 + 15] = 'p';
             return bytes;
         },
         "Server::tUpdate of 98 bytes on link 5 breaks a bound of its fields, refused"},
        {"an accept holding fewer bytes than it counts", Packet::eRole::CLIENT,
         [] {
             Packet::Server::tAccept accept;
             accept.mAcceptResult = Packet::Server::tAccept::RESULT_ACCEPTED;
             accept.mHolder.mBuffer.WriteUInt("x", 7);
             tBytes bytes = FromPeer(accept, 0);
             // Offset 17 is the count of held bytes. It now claims 10 where the message ends after
             // 4.
             bytes[11 + 1 + 1 + 4] = 10;
             return bytes;
         },
         "Server::tAccept of 22 bytes on link 5 overruns its bytes, refused"},
        {"another sender's address", Packet::eRole::CLIENT,
         [] {
             Packet::Server::tEndOfGame end;
             tBytes bytes = FromPeer(end, 0);
             // Offset 7 is the low byte of the send address in the header. The unit still comes
             // from PEER and finds its link, so the stated address is what gives it away.
             bytes[7] = 9;
             return bytes;
         },
         "not its peer 0x0A000005, dropped"},
    };
    for (const tCase& c : cases) {
        std::string log;
        // The results differ from case to case, so the test asks only that the message was not
        // handled; the log line pins the reason. One receiver serves all cases, each sent with
        // number 0, so a refusal that moved the sequence would show at once.
        EXPECT_NE(Receive(c.mBytes(), c.mRole, receiver, &log), Packet::eReceiveResult::HANDLED) << c.mName;
        EXPECT_NE(log.find(c.mLine), std::string::npos) << c.mName << ": " << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << c.mName << ": one line\n" << log;
        EXPECT_TRUE(receiver.mHandled.empty()) << c.mName;
        EXPECT_EQ(receiver.mLink.mExpectedSequence, 0) << c.mName;
    }
    // A malformed message from a peer is logged but raises no assertion.
    EXPECT_EQ(testsupport::cAssertRecorder::Count(), 0u);

    // A good message is handled; sent again with its number it is out of order and not handled.
    Packet::Server::tSyncPoint sync;
    sync.mSyncPointType = 4;
    const tBytes good = FromPeer(sync, 0);
    EXPECT_EQ(Receive(good, Packet::eRole::CLIENT, receiver, nullptr), Packet::eReceiveResult::HANDLED);
    std::string log;
    // The bytes are valid and differ from the first time only in being late: the link now expects
    // 1. Unlike the refusals above, this one raises an assertion, which is why the count below is
    // 1.
    EXPECT_EQ(Receive(good, Packet::eRole::CLIENT, receiver, &log), Packet::eReceiveResult::OUT_OF_ORDER);
    EXPECT_NE(log.find("Packet Sequence Number out of order. Expected 1, received 0, link id 5)"), std::string::npos)
        << log;
    EXPECT_EQ(testsupport::cAssertRecorder::Count(), 1u);
    testsupport::cAssertRecorder::Clear();
    // The repeated message did not disturb the link, so number 1 is still accepted.
    EXPECT_EQ(Receive(FromPeer(sync, 1), Packet::eRole::CLIENT, receiver, nullptr), Packet::eReceiveResult::HANDLED);
    EXPECT_EQ(receiver.mHandled.size(), 2u);
    // A unit from no link's peer is dropped.
    receiver.mLink.mPeerAddress = 1;
    // Number 2 is the next one expected, so the changed link address is the only thing that can
    // cause the refusal.
    EXPECT_EQ(Receive(FromPeer(sync, 2), Packet::eRole::CLIENT, receiver, nullptr),
              Packet::eReceiveResult::WRONG_SENDER);
}

}  // namespace

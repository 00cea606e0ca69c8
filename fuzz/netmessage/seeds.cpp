// Writes the network message fuzz target's seeds with the messages' own writers: every class the
// receive path rebuilds, behind the byte of the role that takes it.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzzsupport.h"
#include "source/common/online/on_modules/netmessage.h"

namespace {

// The target turns a seed's first byte into a role with data[0] % 4 and a cast to Packet::eRole.
// These values therefore have to stay within 0 to 3 and agree with that enum's numbering, or a
// message reaches a role that does not take it.
enum : uint8_t { HOST = 0, CLIENT = 1, MEMBER = 2, FILE_SYSTEM = 3 };

std::string gFolder;
// Runs on through all four roles and ends each file name, so several seeds of one class do not
// overwrite each other: the three client flows get 4, 5 and 6. A seed added in the middle
// renumbers all the files after it.
int32_t gSeed = 0;
bool gOk = true;

// Serialises the message into a zeroed buffer and writes as many bytes as mPacketSize gives once
// Serialize has run, so the unused rest of the buffer stays out of the file.
void Seed(uint8_t role, Packet::tPacketBase& message) {
    uint8_t bytes[Packet::SEND_BUFFER_SIZE] = {};
    cPacketBuffer buffer(bytes, sizeof(bytes), cPacketBuffer::MODE_BINARY);
    // The target fills its link's peer address from the message's own bytes, so this address has
    // to match nothing on the receiving side.
    message.mSendAddress = 0x0A000005u;
    message.Serialize(buffer);
    const std::string path = gFolder + "/" + message.GetNamespace() + "_" + message.GetName() + std::to_string(gSeed++);
    // WriteSeed stands left of the && so that it still runs after an earlier failure; gOk stays
    // false from the first failure on.
    gOk = fuzzsupport::WriteSeed(path, role, bytes, message.mPacketSize) && gOk;
}

cPeerAddress Peer(uint64_t id) {
    cPeerAddress peer;
    peer.mId = id;
    std::strcpy(peer.mName, "peer");
    peer.mAddr = 0xC0A80002u;
    return peer;
}

}  // namespace

int main(int argc, char** argv) {
    gFolder = fuzzsupport::SeedFolder(argc, argv, "fuzz_netmessage_seeds");
    if (gFolder.empty()) return 1;
    {
        Packet::Client::tConnect connect;
        // The target checks that a handled connect carries a peer record that was read and has a
        // terminated name, so the seed needs a real one.
        connect.mPeerAddress = new cPeerAddress(Peer(1));
        Seed(HOST, connect);
        Packet::Client::tAcknowledge acknowledge;
        Seed(HOST, acknowledge);
        Packet::Client::tRequest request;
        Seed(HOST, request);
        Packet::Client::tTimeSync time;
        Seed(HOST, time);
        for (uint32_t command : {0u, 4u, 8u}) {
            Packet::Client::tFlow flow;
            flow.mCommand = command;
            Seed(HOST, flow);
        }
        Packet::Client::tReady ready;
        Seed(HOST, ready);
        Packet::Client::tGameDataRequest data;
        Seed(HOST, data);
        Packet::Client::tCinematic cinematic;
        std::strcpy(cinematic.mName, "cine");
        Seed(HOST, cinematic);
        Packet::Client::tEndOfGameHostNotification end;
        Seed(HOST, end);
        for (uint32_t action = 0; action <= 4; ++action) {
            Packet::Client::tEventClient event;
            event.mAction = action;
            Seed(HOST, event);
        }
        Packet::Client::tEventOutfit outfit;
        std::strcpy(outfit.mClothingName, "jacket");
        Seed(HOST, outfit);
        Packet::Client::tSyncPoint sync;
        Seed(HOST, sync);
        Packet::Client::tEventPlayer player;
        player.mAction = 3;
        Seed(HOST, player);
    }
    {
        Packet::Server::tAccept accept;
        accept.mAcceptResult = 1;
        accept.mHolder.mBuffer.WriteUInt("x", 7);
        Packet::Server::tGameInfo info;
        cPacketBuffer custom(accept.mCustomData, Packet::Server::tAccept::CUSTOM_DATA_SIZE, cPacketBuffer::MODE_BINARY);
        // The accept's custom data is itself a complete game information message, which the target
        // deserialises again within mCustomDataSize. The inner message has to be serialised first,
        // because its mPacketSize supplies that size, and both must be in place before the accept
        // is written.
        info.Serialize(custom);
        accept.mCustomDataSize = info.mPacketSize;
        Seed(CLIENT, accept);
        Packet::Server::tSync sync;
        Seed(CLIENT, sync);
        Packet::Server::tResponse response;
        Seed(CLIENT, response);
        Packet::Server::tTimeSync time;
        Seed(CLIENT, time);
        Packet::Server::tAnnounce announce;
        Seed(CLIENT, announce);
        Packet::Server::tUpdate first;
        // The count decides how many entries the target's handler walks, so it is set together
        // with the entries: one with a filled address here, three left at their defaults in the
        // next update.
        first.mNumEntries = 1;
        first.mEntries[0].mAddress = Peer(2);
        Seed(CLIENT, first);
        Packet::Server::tUpdate rest;
        rest.mPart = 2;
        rest.mNumEntries = 3;
        Seed(CLIENT, rest);
        // Each row is command, result and game type, in that order: {3, 2, 1} becomes command 3
        // with result 2 and game type 1.
        const uint32_t flows[][3] = {{1, 0, 0}, {1, 0, 1}, {3, 2, 1}, {6, 0, 1}, {7, 0, 2}, {8, 0, 2}, {2, 0, 2}};
        for (const auto& form : flows) {
            Packet::Server::tFlow flow;
            flow.mCommand = form[0];
            flow.mResult = form[1];
            flow.mGameType = form[2];
            flow.mNumEvents = 10;
            Seed(CLIENT, flow);
        }
        Packet::Server::tReady ready;
        Seed(CLIENT, ready);
        Packet::Server::tGameDataResponse data;
        data.mNumMinigames = 10;
        Seed(CLIENT, data);
        // The same object that was nested in the accept goes out once more as a message of its
        // own.
        Seed(CLIENT, info);
        Packet::Server::tCinematic cinematic;
        Seed(CLIENT, cinematic);
        Packet::Server::tEndOfGame end;
        Seed(CLIENT, end);
        for (uint32_t action = 0; action <= 3; ++action) {
            Packet::Server::tEventClient event;
            event.mAction = action;
            Seed(CLIENT, event);
        }
        Packet::Server::tSyncPoint point;
        Seed(CLIENT, point);
        Packet::Server::tEventPlayer player;
        Seed(CLIENT, player);
        Packet::Server::tSyncFreeZombies zombies;
        zombies.mNumData = 110;
        Seed(CLIENT, zombies);
    }
    {
        for (uint8_t state = 0; state <= 2; ++state) {
            Packet::Member::tJoin join(state, 1);
            join.mNumPeers = 4;
            Seed(MEMBER, join);
        }
        Packet::Member::tJoinBegin begin;
        begin.mNumAddresses = 4;
        Seed(MEMBER, begin);
        Packet::Member::tJoinResult result;
        result.mNumPeers = 4;
        Seed(MEMBER, result);
        Packet::Member::tJoinEnd end;
        Seed(MEMBER, end);
        Packet::Global::tPulse pulse;
        Seed(MEMBER, pulse);
    }
    {
        using Packet::NFS::tTransfer;
        // The first argument carries the naming mode, shifted up by NAMING_SHIFT, and the mode has
        // to fit the last argument: a string when named by name, a number when named by hash.
        tTransfer byName(tTransfer::NAMED_BY_NAME << tTransfer::NAMING_SHIFT, 1, "level.bin");
        Seed(FILE_SYSTEM, byName);
        tTransfer byHash(1 | (tTransfer::NAMED_BY_HASH << tTransfer::NAMING_SHIFT), 2, 0x1234u);
        Seed(FILE_SYSTEM, byHash);
    }
    // One failed write is enough for exit code 1, though the other seeds have still been tried.
    return gOk ? 0 : 1;
}

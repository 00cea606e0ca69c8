// The network messages' costs beside plain copies of the same bytes in the same run: 1000 messages of
// each class in its largest form written through the packet buffer's named big-endian fields and read
// back into the class, against copying the same written bytes out and back. Reported: ns per message and
// the ratio (target 5).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/timesreporter.h"
#include "source/common/online/on_modules/netmessage.h"

namespace {

// One timed iteration handles this many messages, so a time per message is the iteration's time
// divided by it.
constexpr int32_t MESSAGES = 1000;
using tMessage = std::unique_ptr<Packet::tPacketBase>;

// Peers differ only in their id. The name's 15 characters and its terminator take 16 bytes, and
// the hardware bytes count up from 0.
cPeerAddress Peer(uint64_t id) {
    cPeerAddress peer;
    peer.mId = id;
    std::strcpy(peer.mName, "peer_with_15_ch");
    peer.mAddr = 0xC0A80002u;
    for (int32_t i = 0; i < cPeerAddress::HW_PEER_SIZE; ++i) peer.mHwPeer[i] = static_cast<uint8_t>(i);
    return peer;
}

// Returns the concrete type so that a form can set the class's own fields before the pointer is
// converted to the base. Classes built here with constructor arguments call make_unique directly.
template <typename tClass>
std::unique_ptr<tClass> Make() {
    return std::make_unique<tClass>();
}

// A name for the printed summary and a factory. It is a factory rather than a finished message
// because every benchmark needs separate objects to write from and to read into.
struct tForm {
    const char* mName;
    std::function<tMessage()> mMake;
};

// Every class in its largest form: the longest texts, full counts, a peer record where one is carried.
const std::vector<tForm>& Forms() {
    // Built once, on the first call. An entry's position is the benchmark's argument and also the
    // index the summary uses to find its name, so the order must stay fixed during a run. A new
    // entry is registered and reported without further changes.
    static const std::vector<tForm> forms = {
        {"Client::tConnect",
         [] {
             auto m = Make<Packet::Client::tConnect>();
             m->mPeerAddress = new cPeerAddress(Peer(1));
             return tMessage(std::move(m));
         }},
        {"Client::tRequest", [] { return tMessage(Make<Packet::Client::tRequest>()); }},
        {"Client::tAcknowledge", [] { return tMessage(Make<Packet::Client::tAcknowledge>()); }},
        {"Client::tTimeSync", [] { return tMessage(Make<Packet::Client::tTimeSync>()); }},
        {"Client::tFlow",
         [] {
             auto m = Make<Packet::Client::tFlow>();
             m->mCommand = 8;
             return tMessage(std::move(m));
         }},
        {"Client::tReady", [] { return tMessage(Make<Packet::Client::tReady>()); }},
        {"Client::tGameDataRequest", [] { return tMessage(Make<Packet::Client::tGameDataRequest>()); }},
        {"Client::tCinematic",
         [] {
             auto m = Make<Packet::Client::tCinematic>();
             // One byte less than the field holds, leaving the last one for the terminating zero.
             std::memset(m->mName, 'c', Packet::Client::tCinematic::NAME_SIZE - 1);
             return tMessage(std::move(m));
         }},
        {"Client::tEndOfGameHostNotification",
         [] { return tMessage(Make<Packet::Client::tEndOfGameHostNotification>()); }},
        {"Client::tEventClient", [] { return tMessage(Make<Packet::Client::tEventClient>()); }},
        {"Client::tEventOutfit",
         [] {
             auto m = Make<Packet::Client::tEventOutfit>();
             // As long as the message's 255 bytes leave room for.
             std::memset(m->mClothingName, 'j', 200);
             return tMessage(std::move(m));
         }},
        {"Client::tSyncPoint", [] { return tMessage(Make<Packet::Client::tSyncPoint>()); }},
        {"Client::tEventPlayer",
         [] {
             auto m = Make<Packet::Client::tEventPlayer>();
             m->mAction = 3;
             return tMessage(std::move(m));
         }},
        {"Server::tAccept",
         [] {
             auto m = Make<Packet::Server::tAccept>();
             m->mAcceptResult = 1;
             // Puts one value into the holder's own buffer, so that the message carries something
             // there too.
             m->mHolder.mBuffer.WriteUInt("x", 7);
             Packet::Server::tGameInfo info;
             // This buffer writes straight into the message's custom data array and is bounded by
             // that array's size, so no copy is needed afterwards.
             cPacketBuffer custom(m->mCustomData, Packet::Server::tAccept::CUSTOM_DATA_SIZE,
                                  cPacketBuffer::MODE_BINARY);
             info.Serialize(custom);
             // The size is taken after Serialize, which has to run first for mPacketSize to
             // describe the bytes just written.
             m->mCustomDataSize = info.mPacketSize;
             return tMessage(std::move(m));
         }},
        {"Server::tSync", [] { return tMessage(Make<Packet::Server::tSync>()); }},
        {"Server::tResponse", [] { return tMessage(Make<Packet::Server::tResponse>()); }},
        {"Server::tTimeSync", [] { return tMessage(Make<Packet::Server::tTimeSync>()); }},
        {"Server::tAnnounce", [] { return tMessage(Make<Packet::Server::tAnnounce>()); }},
        {"Server::tUpdate",
         [] {
             auto m = Make<Packet::Server::tUpdate>();
             m->mNumEntries = 1;
             // The single entry that the count announces gets a full peer record.
             m->mEntries[0].mAddress = Peer(2);
             return tMessage(std::move(m));
         }},
        {"Server::tFlow",
         [] {
             auto m = Make<Packet::Server::tFlow>();
             m->mCommand = 1;
             m->mResult = 0;
             m->mGameType = 1;
             m->mNumEvents = Packet::Server::tFlow::MAX_EVENTS;
             // The count set above is the loop's bound, so it has to come first. The events are
             // distinct: entry 0 holds 100, entry 1 holds 101 and so on.
             for (uint32_t i = 0; i < m->mNumEvents; ++i) m->mEvents[i] = 100 + i;
             return tMessage(std::move(m));
         }},
        {"Server::tReady", [] { return tMessage(Make<Packet::Server::tReady>()); }},
        {"Server::tGameDataResponse",
         [] {
             auto m = Make<Packet::Server::tGameDataResponse>();
             // Only the count is raised to its limit; the entries keep what construction gave
             // them. The join messages below are filled the same way.
             m->mNumMinigames = Packet::Server::tGameDataResponse::MAX_MINIGAMES;
             return tMessage(std::move(m));
         }},
        {"Server::tGameInfo", [] { return tMessage(Make<Packet::Server::tGameInfo>()); }},
        {"Server::tCinematic", [] { return tMessage(Make<Packet::Server::tCinematic>()); }},
        {"Server::tEndOfGame", [] { return tMessage(Make<Packet::Server::tEndOfGame>()); }},
        {"Server::tEventClient",
         [] {
             auto m = Make<Packet::Server::tEventClient>();
             m->mAction = 3;
             m->mAddress = Peer(3);
             return tMessage(std::move(m));
         }},
        {"Server::tSyncPoint", [] { return tMessage(Make<Packet::Server::tSyncPoint>()); }},
        {"Server::tEventPlayer", [] { return tMessage(Make<Packet::Server::tEventPlayer>()); }},
        {"Server::tSyncFreeZombies",
         [] {
             auto m = Make<Packet::Server::tSyncFreeZombies>();
             m->mNumData = Packet::Server::tSyncFreeZombies::MAX_DATA;
             // Distinct values again: entry 5 holds 15.
             for (uint32_t i = 0; i < m->mNumData; ++i) m->mData[i] = static_cast<uint16_t>(i * 3);
             return tMessage(std::move(m));
         }},
        {"Member::tJoin",
         [] {
             auto m = std::make_unique<Packet::Member::tJoin>(uint8_t{1}, uint8_t{1});
             m->mNumPeers = Packet::Member::tJoin::MAX_PEERS;
             return tMessage(std::move(m));
         }},
        {"Member::tJoinBegin",
         [] {
             auto m = Make<Packet::Member::tJoinBegin>();
             m->mNumAddresses = Packet::Member::tJoinBegin::MAX_ADDRESSES;
             return tMessage(std::move(m));
         }},
        {"Member::tJoinResult",
         [] {
             auto m = Make<Packet::Member::tJoinResult>();
             m->mNumPeers = Packet::Member::tJoinResult::MAX_PEERS;
             return tMessage(std::move(m));
         }},
        {"Member::tJoinEnd", [] { return tMessage(Make<Packet::Member::tJoinEnd>()); }},
        {"Global::tPulse", [] { return tMessage(Make<Packet::Global::tPulse>()); }},
        {"NFS::tTransfer",
         [] {
             using Packet::NFS::tTransfer;
             std::string name(200, 'f');
             // The naming kind is shifted into its place in the first argument, and the name is
             // the 200 letters made above.
             return tMessage(
                 std::make_unique<tTransfer>(tTransfer::NAMED_BY_NAME << tTransfer::NAMING_SHIFT, 1, name.c_str()));
         }},
    };
    return forms;
}

// The form's bytes, written once; empty when they do not read back to the same bytes.
std::vector<uint8_t> WrittenBytes(const tForm& form) {
    // Writes a message, reads the bytes into a second one, writes that one and compares the two
    // results. Both benchmarks call this before timing, so a form that fails the round trip is
    // reported as an error instead of being measured.
    tMessage message = form.mMake();
    uint8_t bytes[Packet::SEND_BUFFER_SIZE] = {};
    cPacketBuffer buffer(bytes, sizeof(bytes), cPacketBuffer::MODE_BINARY);
    message->Serialize(buffer);
    // Only the part the message filled is kept; mPacketSize is read after Serialize for that
    // reason.
    std::vector<uint8_t> written(bytes, bytes + message->mPacketSize);
    // The reader starts as another instance of the same form, so it has the right class and
    // constructor arguments before any byte is read.
    tMessage back = form.mMake();
    // The reading buffer ends where the written bytes end, not at the full send buffer, so the
    // reader is given no spare zeros.
    cPacketBuffer reading(written.data(), static_cast<int32_t>(written.size()), cPacketBuffer::MODE_BINARY);
    back->Deserialize(reading);
    uint8_t again[Packet::SEND_BUFFER_SIZE] = {};
    cPacketBuffer rewriting(again, sizeof(again), cPacketBuffer::MODE_BINARY);
    back->Serialize(rewriting);
    // The sizes are compared before the bytes. If they differ, memcmp is not reached, and the
    // length it uses is valid for both arrays.
    if (reading.IsMalformed() || back->mPacketSize != written.size() ||
        std::memcmp(again, written.data(), written.size()) != 0)
        written.clear();
    return written;
}

void BM_Message(benchmark::State& state) {
    const tForm& form = Forms()[static_cast<size_t>(state.range(0))];
    const std::vector<uint8_t> expected = WrittenBytes(form);
    if (expected.empty()) {
        state.SkipWithError("the form does not read back to its bytes");
        return;
    }
    // Both objects are made once and reused for all messages, which keeps their construction out
    // of the timing.
    tMessage message = form.mMake();
    tMessage back = form.mMake();
    const size_t size = expected.size();
    // Every message gets a slot of the full send buffer size, whatever its own length: message 3
    // starts at 3 * SEND_BUFFER_SIZE. The plain copy uses the same spacing, so both sides touch
    // memory in the same pattern.
    std::vector<uint8_t> wire(Packet::SEND_BUFFER_SIZE * MESSAGES);
    for (auto _ : state) {
        for (int32_t n = 0; n < MESSAGES; ++n) {
            cPacketBuffer buffer(wire.data() + n * Packet::SEND_BUFFER_SIZE, Packet::SEND_BUFFER_SIZE,
                                 cPacketBuffer::MODE_BINARY);
            message->Serialize(buffer);
        }
        // Reading is a second pass, begun only after all 1000 messages are written, so a message
        // is not read straight after its own write. The plain copy has the same two passes.
        for (int32_t n = 0; n < MESSAGES; ++n) {
            cPacketBuffer buffer(wire.data() + n * Packet::SEND_BUFFER_SIZE, static_cast<int32_t>(size),
                                 cPacketBuffer::MODE_BINARY);
            back->Deserialize(buffer);
            benchmark::DoNotOptimize(back.get());
        }
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::to_string(size) + " bytes");
}

void BM_PlainCopy(benchmark::State& state) {
    const tForm& form = Forms()[static_cast<size_t>(state.range(0))];
    // The same written bytes as the message benchmark uses for this form, so both move the same
    // number of bytes.
    const std::vector<uint8_t> packed = WrittenBytes(form);
    if (packed.empty()) {
        state.SkipWithError("the form does not read back to its bytes");
        return;
    }
    const size_t size = packed.size();
    // The destination is a single slot reused for every copy, matching the one message object that
    // is read into on the other side.
    std::vector<uint8_t> wire(Packet::SEND_BUFFER_SIZE * MESSAGES), back(Packet::SEND_BUFFER_SIZE);
    for (auto _ : state) {
        for (int32_t n = 0; n < MESSAGES; ++n) std::memcpy(wire.data() + n * Packet::SEND_BUFFER_SIZE, packed.data(), size);
        for (int32_t n = 0; n < MESSAGES; ++n) {
            std::memcpy(back.data(), wire.data() + n * Packet::SEND_BUFFER_SIZE, size);
            benchmark::DoNotOptimize(back.data());
        }
        benchmark::ClobberMemory();
    }
}

// Registration happens at run time because the number of forms is known only once the table
// exists. DenseRange includes both ends, hence count - 1.
void RegisterAll() {
    const int64_t count = static_cast<int64_t>(Forms().size());
    benchmark::RegisterBenchmark("Message", BM_Message)->DenseRange(0, count - 1);
    benchmark::RegisterBenchmark("PlainCopy", BM_PlainCopy)->DenseRange(0, count - 1);
}

}  // namespace

int main(int argc, char** argv) {
    // This must come before the run, which would otherwise find no benchmarks.
    RegisterAll();
    return RunBenchmarksThenSummary(argc, argv, [](const cTimesReporter& times) {
        const std::vector<tForm>& forms = Forms();
        for (size_t i = 0; i < forms.size(); ++i) {
            // The key has to match the registered name followed by a slash and the argument: the
            // third form is "Message/2". Renaming a benchmark means changing it here as well.
            const double ours = times.GetTime("Message/" + std::to_string(i));
            const double plain = times.GetTime("PlainCopy/" + std::to_string(i));
            // A line is printed only when both times are positive, which also keeps the division
            // valid. The times cover a whole iteration: 50,000 ns becomes 50.0 ns per message,
            // writing and reading together.
            if (ours > 0.0 && plain > 0.0)
                std::printf("%s written and read: %.1f ns, plain copy %.1f ns, ratio %.2f (target 5)\n",
                            forms[i].mName, ours / MESSAGES, plain / MESSAGES, ours / plain);
        }
    });
}

// Writes the datagram fuzz target's seeds with the transport's own writers: one unit of every kind as
// the unit walk's input; and as whole datagrams every control header alone, acknowledgements with 0 to
// 20 selective ones, and a datagram with reliable, unreliable, voice and padding units behind its header.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "source/common/online/on_resources/dataunit.h"
#include "source/common/online/on_resources/reliablelayerpacket.h"

namespace {

// The one address used here: event and segment units are addressed to it, and every unit is packed
// for it.
const tUnitAddress PEER{0x7F000003u, 40002};

// Packs a unit for PEER into a buffer of exactly its total size, then trims the result to the
// length Pack reports. A zero or negative result becomes an empty vector, which main turns into a
// failing exit code.
std::vector<uint8_t> Packed(cDataUnit& unit) {
    std::vector<uint8_t> bytes(static_cast<size_t>(unit.GetTotalSize()));
    const int32_t written = unit.Pack(PEER, bytes.data(), static_cast<int32_t>(bytes.size()));
    bytes.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return bytes;
}

// One unit of each kind, as the transport writes them.
std::vector<std::vector<uint8_t>> EveryKind() {
    // The order is a contract with main, which sorts units into datagram parts by index: event 0,
    // segment 1, player 2, prop 3, zombies 4 and 5, voice 6, padding 7. A unit added or moved here
    // needs the split there changed too.
    std::vector<std::vector<uint8_t>> units;
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 8};
    cDataUnitEvent event;
    event.SetHeaderAndAddrs(&PEER, 1, 0, DATA_UNIT_EVENT);
    tBroadcastMessage message;
    message.mFlags = (static_cast<uint32_t>(BROADCAST_TYPE_CREATE_ZOMBIE) << tBroadcastMessage::TYPE_SHIFT) | 4u;
    message.mPosition[0] = 1.5f;
    event.SetEvent(message, bytes, 4);
    // The sequence number is set for an address, so it uses the same PEER that the header was
    // given and that Packed writes for.
    event.SetSequenceNum(PEER, 3);
    units.push_back(Packed(event));
    cDataUnitNFS nfs;
    nfs.SetHeaderAndAddrs(&PEER, 1, 0, DATA_UNIT_NFS);
    nfs.SetSegment((2u << 20) | (8u << 9) | 1u, 64, bytes);
    units.push_back(Packed(nfs));
    cDataUnitPlayer player;
    player.SetHeaderAndAddrs(nullptr, 0, 0, DATA_UNIT_PLAYER);
    tPlayerUnitState state;
    state.mPackedInfo =
        tPlayerUnitState::TURN_WARPER | tPlayerUnitState::EXTRA_FLAGS1 | tPlayerUnitState::TARGET_FLAG_A;
    state.mExtraFlags1 = 0x0F;
    state.mTrackingTurnWarperInfo = (2u << 2) | 1u;
    player.SetPlayer(1, state);
    units.push_back(Packed(player));
    cDataUnitProp prop;
    prop.SetHeaderAndAddrs(nullptr, 0, 0, DATA_UNIT_PROP);
    prop.SetProp(1, 4000, bytes, 8);
    units.push_back(Packed(prop));
    // Two zombie units that differ only in the target kind: kind 0 leaves mPacked at 1, kind 3
    // adds 3 shifted by TARGET_KIND_SHIFT.
    for (int32_t kind : {0, 3}) {
        cDataUnitZombie zombie;
        zombie.SetHeaderAndAddrs(nullptr, 0, 0, DATA_UNIT_ZOMBIE);
        tZombieDeadReckonSnapshot record;
        record.mAnimation = 0x1B13E121;
        record.mPosition = COORD3(3.0f, 0.5f, -7.25f);
        record.mPacked = 1u | (static_cast<uint32_t>(kind) << tZombieDeadReckonSnapshot::TARGET_KIND_SHIFT);
        zombie.SetZombie(12, record);
        units.push_back(Packed(zombie));
    }
    cDataUnitVoice voice;
    voice.SetHeaderAndAddrs(nullptr, 0, 0, DATA_UNIT_VOICE);
    const uint64_t muster[3] = {7, 8, 9};
    voice.SetVoice(5, muster, bytes, 8);
    units.push_back(Packed(voice));
    cDataUnitPadding padding;
    // No setter follows to supply contents, so the size of 12 goes in here, where the other units
    // pass 0.
    padding.SetHeaderAndAddrs(nullptr, 0, 12, DATA_UNIT_PADDING);
    units.push_back(Packed(padding));
    return units;
}

// The header in front of the parts; offset ends with the unreliable units.
std::vector<uint8_t> Datagram(tReliableLayerHeader header, const std::vector<uint8_t>& reliable,
                              const std::vector<uint8_t>& unreliable, const std::vector<uint8_t>& rest) {
    // The header is a copy, so the caller's stays unchanged. This field counts from the end of the
    // header: 20 reliable bytes give 20, whatever the header's size.
    header.mOffsetToUnreliableData = static_cast<uint16_t>(reliable.size());
    const int32_t size = header.GetSize();
    // With 20 reliable and 30 unreliable bytes the value is the header size plus 48. The bytes of
    // rest are left out, so they lie beyond the end the header states. The sum has to fit 16 bits
    // or the cast cuts it.
    header.offset = static_cast<uint16_t>(size + reliable.size() + unreliable.size() - 2);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    header.Write(bytes.data(), size);
    // The parts must follow the header in this order, since both offsets were computed for it.
    for (const std::vector<uint8_t>* part : {&reliable, &unreliable, &rest})
        bytes.insert(bytes.end(), part->begin(), part->end());
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = fuzzsupport::SeedFolder(argc, argv, "fuzz_datagram_seeds");
    if (folder.empty()) return 1;
    bool ok = true;
    int32_t seed = 0;
    std::vector<uint8_t> all;
    for (const std::vector<uint8_t>& unit : EveryKind()) {
        ok = !unit.empty() && ok;
        // The write stands left of && so that it still runs after an earlier failure; ok only
        // remembers that something failed. The 0 selects the target's unit walk, a 1 its whole
        // datagram reader.
        ok = fuzzsupport::WriteSeed(folder + "/unit" + std::to_string(seed++), 0, unit.data(), unit.size()) && ok;
        all.insert(all.end(), unit.begin(), unit.end());
    }
    // All units back to back, so that the walk has to step from one kind to the next.
    ok = fuzzsupport::WriteSeed(folder + "/units", 0, all.data(), all.size()) && ok;

    const tReliableLayerHeader controls[] = {
        tReliableLayerHeader::MakeSyn(100, 0x1122334455667788ull),
        tReliableLayerHeader::MakeSynAck(200, 100, 0x99),
        tReliableLayerHeader::MakeAck(201, 101),
        tReliableLayerHeader::MakeRst(5),
        tReliableLayerHeader::MakeRstAck(6),
        tReliableLayerHeader::MakeHeartbeat(7),
    };
    // Restarting at 0 is fine because the prefix changes. Each header takes two numbers: even ones
    // are the header alone, odd ones went through Datagram.
    seed = 0;
    for (tReliableLayerHeader header : controls) {
        // A control header alone, as the lone heartbeat goes, and after datagram assembly.
        header.offset = static_cast<uint16_t>(header.GetSize() - 2);
        std::vector<uint8_t> alone(static_cast<size_t>(header.GetSize()));
        header.Write(alone.data(), header.GetSize());
        ok = fuzzsupport::WriteSeed(folder + "/control" + std::to_string(seed++), 1, alone.data(), alone.size()) && ok;
        const std::vector<uint8_t> assembled = Datagram(header, {}, {}, {});
        ok = fuzzsupport::WriteSeed(folder + "/control" + std::to_string(seed++), 1, assembled.data(),
                                    assembled.size()) &&
             ok;
    }
    // The bound is inclusive, so both no selective acknowledgements and the full array are
    // written.
    for (int32_t acks = 0; acks <= tReliableLayerHeader::MAX_NUM_SELECTIVE_ACKS; ++acks) {
        tReliableLayerHeader header = tReliableLayerHeader::MakeAck(300, 280);
        header.mNumSelectiveAckNum = static_cast<uint16_t>(acks);
        // The entries count up from 2: with acks at 3 they are 2, 3 and 4.
        for (int32_t n = 0; n < acks; ++n) header.mSelectiveAck[n] = static_cast<uint8_t>(2 + n);
        const std::vector<uint8_t> bytes = Datagram(header, {}, {}, {});
        ok = fuzzsupport::WriteSeed(folder + "/acks" + std::to_string(acks), 1, bytes.data(), bytes.size()) && ok;
    }
    // Reliable event and segment, unreliable player, prop and zombies, then voice and the padding last.
    const std::vector<std::vector<uint8_t>> units = EveryKind();
    std::vector<uint8_t> reliable, unreliable, rest;
    for (size_t n = 0; n < units.size(); ++n) {
        // Relies on EveryKind's order: indices 0 and 1 are reliable, 2 to 5 unreliable, and 6
        // onwards go behind both.
        std::vector<uint8_t>& part = n < 2 ? reliable : (n < 6 ? unreliable : rest);
        part.insert(part.end(), units[n].begin(), units[n].end());
    }
    tReliableLayerHeader header = tReliableLayerHeader::MakeAck(3, 2);
    header.mNumSelectiveAckNum = 1;
    header.mSelectiveAck[0] = 4;
    const std::vector<uint8_t> full = Datagram(header, reliable, unreliable, rest);
    ok = fuzzsupport::WriteSeed(folder + "/datagram", 1, full.data(), full.size()) && ok;
    return ok ? 0 : 1;
}

// Fuzz target of the NPC party's records: by the first byte any bytes as the save record or the
// co-op record. Nothing may crash or read past the bytes; a refused record leaves the party as it was,
// and a taken one holds at most ten members with levels, players and activities in range, finite
// numbers and terminated names.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "fuzz/npcparty/npcpartyfixture.h"

namespace {

bool Terminated(const char (&name)[tPartyMemberRecord::NAME_BYTES]) {
    return std::memchr(name, '\0', sizeof(name)) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static bool quiet = (fuzzsupport::QuietStart(), true);
    (void)quiet;
    cNPCPartyManager& party = npcpartyfuzz::Manager();
    const int32_t reader = data[0] % npcpartyfuzz::NUM_READERS;
    const std::vector<uint8_t> before = npcpartyfuzz::Written(party, reader);
    std::vector<uint8_t> bytes(data + 1, data + size);
    cAIMemoryStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
    uint32_t cursor = 0;
    const bool read = npcpartyfuzz::Through(party, reader, stream, cursor);
    fuzzsupport::Check(cursor <= bytes.size());
    if (!read) fuzzsupport::Check(npcpartyfuzz::Written(party, reader) == before);
    fuzzsupport::Check(party.GetMemberCount() >= 0 && party.GetMemberCount() <= cNPCPartyManager::NUM_MEMBERS);
    for (int32_t i = 0; i < party.GetMemberCount(); ++i) {
        const tPartyMemberRecord& record = *party.GetRecord(i);
        fuzzsupport::Check(record.mLevel >= 0 && record.mLevel < cNPCPartyManager::NUM_LEVELS);
        fuzzsupport::Check(record.mPlayer >= 0 && record.mPlayer <= cNPCPartyManager::NUM_PLAYERS);
        fuzzsupport::Check(record.mActivity >= 0 && record.mActivity < cNPCPartyManager::NUM_ACTIVITIES);
        fuzzsupport::Check(std::isfinite(record.mHealth) && std::isfinite(record.mFollowDistance));
        fuzzsupport::Check(Terminated(record.mName) && Terminated(record.mHeldItemName) &&
                           Terminated(record.mFollowItemName));
    }
    for (int32_t i = 0; i < cNPCPartyManager::NUM_DOOMED; ++i) fuzzsupport::Check(Terminated(party.GetDoomed(i).mName));
    return 0;
}

// Writes the seed corpus of the NPC party fuzz target with the manager's own writers: the save record
// and the co-op record of a party with members left behind and a doomed survivor.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "fuzz/npcparty/npcpartyfixture.h"

int main(int argc, char** argv) {
    const std::string folder = fuzzsupport::SeedFolder(argc, argv, "fuzz_npcparty_seeds");
    if (folder.empty()) return 2;
    fuzzsupport::QuietStart();
    cNPCPartyManager& party = npcpartyfuzz::Manager();
    // Two members left behind on level 7 come in through a co-op record of our own, field by field.
    std::vector<uint8_t> record;
    // Appends the raw bytes of a value as they lie in memory. Fields go in one at a time with
    // their own sizes, so padding between the members of a struct never gets into the record.
    auto put = [&record](const void* data, size_t size) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        record.insert(record.end(), bytes, bytes + size);
    };
    const int32_t count = 2;
    put(&count, 4);
    for (const char* name : {"SampleSurvivor", "SampleSurvivorTwo"}) {
        tPartyMemberRecord member;
        member.mLeftBehind = 1;
        member.mLevel = 7;
        member.mHealth = 60.0f;
        member.mActivity = cNPCPartyManager::ACTIVITY_FOLLOW;
        std::strncpy(member.mName, name, sizeof(member.mName) - 1);
        const int32_t slot = -1;
        put(&slot, 4);
        // From the slot on, order and widths must be those SerialiseSections reads. A field added,
        // dropped or resized here shifts everything behind it.
        put(&member.mPrejoin, 1);
        put(&member.mLeftBehind, 1);
        put(&member.mPosition, 12);
        put(&member.mDestination, 12);
        put(&member.mLevel, 4);
        put(&member.mPlayer, 4);
        put(member.mName, sizeof(member.mName));
        put(member.mHeldItemName, sizeof(member.mHeldItemName));
        put(member.mFollowItemName, sizeof(member.mFollowItemName));
        put(&member.mFollowDistance, 4);
        put(&member.mHealth, 4);
        put(&member.mHeldItemValue, 4);
        put(&member.mSpare, 4);
        put(&member.mActivity, 4);
        put(&member.mRemoteLeftBehind, 1);
    }
    const COORD3 destination(1.0f, 0.0f, 2.0f);
    const uint8_t destinationSet = 1;
    put(&destination, 12);
    put(&destinationSet, 1);
    // The record holds no count for the doomed list, so all NUM_DOOMED entries are written, the
    // unused ones with a zero deadline. Only entry 0 is in use, naming the second member above.
    for (int32_t i = 0; i < cNPCPartyManager::NUM_DOOMED; ++i) {
        tDoomedSurvivor entry;
        if (i == 0) std::strncpy(entry.mName, "SampleSurvivorTwo", sizeof(entry.mName) - 1);
        entry.mDeadline = i == 0 ? 90000 : 0;
        put(entry.mName, sizeof(entry.mName));
        put(&entry.mDeadline, 4);
    }
    cAIMemoryStream stream(record.data(), static_cast<uint32_t>(record.size()), true);
    uint32_t cursor = 0;
    // Loading must succeed and also leave both members in the party; otherwise the program stops
    // before a seed is written from an incomplete party.
    if (!party.SerialiseSections(&stream, &cursor, 0) || party.GetMemberCount() != count) return 1;
    int written = 0;
    // The reader's index is also the seed's first byte, which the target reduces modulo
    // NUM_READERS. So record0 returns to the save reader and record1 to the co-op reader, both
    // written from the same party.
    for (int32_t reader = 0; reader < npcpartyfuzz::NUM_READERS; ++reader) {
        const std::vector<uint8_t> bytes = npcpartyfuzz::Written(party, reader);
        written += fuzzsupport::WriteSeed(folder + "/record" + std::to_string(reader), static_cast<uint8_t>(reader),
                                          bytes.data(), bytes.size());
    }
    std::printf("%d seeds written\n", written);
    return written == npcpartyfuzz::NUM_READERS ? 0 : 1;
}

// Writes the seed corpus of the NPC state stream's fuzz target with the stream's own writer: no NPC,
// one NPC with a script request and held props, and three NPCs with attachments.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "fuzz/npcstream/npcstreamfixture.h"
#include "source/common/ai/aistreams.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"

namespace {

// Writes the world's current state as one seed. The buffer is larger than the stream needs, so
// only the bytes up to cursor go to the file. No selector byte precedes them, because the target
// reads its whole input as the stream.
bool WriteStream(const std::string& path, fuzznpcstream::cStreamWorld& world) {
    std::vector<uint8_t> bytes(16384);
    cAIMemoryStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    uint32_t cursor = 0;
    if (!SerialiseNPCStateStream(world, stream, cursor)) return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, cursor, file) == cursor;
    std::fclose(file);
    return written;
}

// Spawns directly through the actor manager, without a broadcast event. Callers test the result
// for null before they touch the NPC.
cNPCActor* Spawn(fuzznpcstream::cStreamWorld& world, int32_t character, int32_t slot) {
    tSpawnNPCRequest request;
    request.mCharacter = world.Character(character);
    request.mRequestedSlot = slot;
    return world.Actors().SpawnNPC(request);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = fuzzsupport::SeedFolder(argc, argv, "fuzz_npcstream_seeds");
    if (folder.empty()) return 2;
    // One world serves all three seeds and is not cleared between them, so each stream adds to the
    // last: "three" still holds the NPC set up for "one".
    fuzznpcstream::cStreamWorld world;
    bool ok = WriteStream(folder + "/none", world);
    cNPCActor* ann = Spawn(world, 0, 2);
    ok = ok && ann != nullptr;
    if (ann != nullptr) {
        cNPCStatusInfo& status = *ann->GetNPCStatusInfo();
        status.SetAnimRequest(300, nullptr, nullptr, 0, 1.0f, 2.0f, 3.0f, 0.5f, (1u << 4) | 1u);
        // Two different props, since the target checks that no held id occurs twice.
        status.mAIPart.mHeldPropIds[0] = world.Prop(0)->GetInstanceId();
        status.mAIPart.mHeldPropIds[1] = world.Prop(1)->GetInstanceId();
        status.SetHealth(25.0f);
    }
    ok = ok && WriteStream(folder + "/one", world);
    cNPCActor* bea = Spawn(world, 1, 0);
    // With slots 0, 2 and 9 the stream covers both ends of the ten slots and has gaps between
    // them.
    cNPCActor* cal = Spawn(world, 2, 9);
    ok = ok && bea != nullptr && cal != nullptr;
    if (ok) {
        for (int32_t i = 0; i < 2; ++i) {
            // Uses entries 0 and 3, which leaves unused entries between the two attachments.
            tActorAttachments::tEntry& entry = bea->GetNPCStatusInfo()->mAttachments.mEntries[i * 3];
            entry.mKind = tActorAttachments::KIND_PROP;
            entry.mProp = tPropHandle::Of(world.Prop(i));
        }
    }
    ok = ok && WriteStream(folder + "/three", world);
    if (!ok) std::fprintf(stderr, "fuzz_npcstream_seeds: a seed could not be written\n");
    return ok ? 0 : 1;
}

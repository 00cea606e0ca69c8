// Writes the seed corpus of the zombie population's fuzz target with the records' own writers: the
// snapshot of a small population (reader byte 0), a wingman record (reader byte 1) and a bullet
// damage collector's record (reader byte 4).
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/weaponmanager/zombiedamagecollector.h"
#include "source/common/ai/zombieeventsmanager/zombiepopulationsnapshot.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"

int main(int argc, char** argv) {
    const std::string folder = fuzzsupport::SeedFolder(argc, argv, "fuzz_zombiepopulation_seeds");
    if (folder.empty()) return 1;
    cZombieManager zombies(nullptr);
    for (int32_t set = 0; set < cZombieManager::NUM_BODY_TYPES; ++set) zombies.SetBodyTypeLoaded(set, true);
    tZombiePoolConfig config;
    config.mTotal = 60;
    config.mPoolCount = cZombieManager::NUM_POOLS;
    for (float& fraction : config.mFraction) fraction = 0.2f;
    bool ok = zombies.AllocateZombies(config);
    int32_t made = 0;
    for (int32_t pool : {0, 1, 1, 3, 0}) {
        tZombieCreateRequest request;
        request.mPool = pool;
        request.mSet = made == 2 ? 23 : 0;  // one mercenary among them
        request.mPosition = COORD3(static_cast<float>(made), 0.0f, 1.0f);
        ok = zombies.CreateZombie(request) != nullptr && ok;
        ++made;
    }
    cPopulationSnapshot snapshot;
    std::vector<uint8_t> bytes(64 * 1024);
    cAIMemoryStream writer(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    uint32_t written = 0;
    ok = snapshot.Capture(zombies) && snapshot.Serialise(writer, written) && ok;
    ok = fuzzsupport::WriteSeed(folder + "/population", 0, bytes.data(), written) && ok;
    const float strengths[10] = {5.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 3.0f};
    ok = fuzzsupport::WriteSeed(folder + "/swarm", 3, strengths, sizeof(strengths)) && ok;
    // A bullet damage collector's record: a count of 3 and a prop id.
    cZombieDamageCollector collector;
    collector.mCount = 3;
    uint8_t record[8] = {};
    cAIMemoryStream collectorWriter(record, sizeof(record), false);
    uint32_t collectorWritten = 0;
    ok = collector.Serialise(collectorWriter, collectorWritten, nullptr) && ok;
    ok = fuzzsupport::WriteSeed(folder + "/collector", 4, record, collectorWritten) && ok;
    return ok ? 0 : 1;
}

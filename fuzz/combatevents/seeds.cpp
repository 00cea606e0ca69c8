// Writes the seed corpus of the combat readers' fuzz target with the game's own writers: the bullet
// damage collector's stream record with nothing collected, with the first prop of the target's fixture
// and with no prop, at the most entries.
#include <string>

#include "fuzz/fuzzsupport.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/weaponmanager/zombiedamagecollector.h"

namespace {

using fuzzsupport::WriteSeed;

constexpr uint8_t READER_COLLECTOR = 0;
// The instance id of the fixture's first prop.
constexpr int32_t FIRST_PROP_ID = 4242;

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = fuzzsupport::SeedFolder(argc, argv, "fuzz_combatevents_seeds");
    if (folder.empty()) return 1;
    bool ok = true;
    const struct {
        const char* mName;
        int32_t mCount;
        bool mProp;
    } records[] = {{"collector_empty", 0, false}, {"collector_prop", 3, true}, {"collector_full", 16, false}};
    for (const auto& record : records) {
        cZombieDamageCollector collector;
        collector.mCount = record.mCount;
        uint8_t bytes[16] = {};
        cAIMemoryStream stream(bytes, sizeof(bytes), false);
        uint32_t cursor = 0;
        ok = collector.Serialise(stream, cursor, nullptr) && ok;
        // The id a writer holding the fixture's first prop sends.
        if (record.mProp && cursor >= 8)
            for (int32_t shift = 0; shift < 32; shift += 8)
                bytes[4 + shift / 8] = static_cast<uint8_t>(FIRST_PROP_ID >> shift);
        ok = WriteSeed(folder + "/" + record.mName, READER_COLLECTOR, bytes, cursor) && ok;
    }
    return ok ? 0 : 1;
}

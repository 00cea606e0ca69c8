// Fuzz target of the battles' saved records: any bytes as the battle manager's 22 records read with
// the apply flag, as a save or a peer's sync hands them over (the militia's record carries its four
// spawn bytes after it, the gunship's its destruction record). Nothing may crash or read past the bytes, and a battle whose record
// is refused keeps what it had.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/battlemanager/battlegunship.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/battlemanager/battlemilitia.h"
#include "source/common/ai/battlemanager/battletrainb.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

cBattleManager& Battles() {
    static gametest::cGameWorld* world = new gametest::cGameWorld();
    return *world->Scene().GetAIManager()->GetBattleManager();
}

constexpr int32_t MILITIA = 10;
constexpr int32_t GUNSHIP = 15;
constexpr int32_t TRAIN_CHASE = 18;

// Where the record of a battle ends in the manager's bytes: the militia's, the gunship's and the
// chase's are longer.
uint32_t RecordEnd(int32_t battle) {
    uint32_t end = static_cast<uint32_t>(battle + 1) * cBattleInterface::RECORD_SIZE;
    if (battle >= MILITIA) end += cBattleMilitia::SERIALISED_EXTRA;
    if (battle >= GUNSHIP) end += cBattleGunshipDestructionManager::SERIALISED_SIZE;
    if (battle >= TRAIN_CHASE) end += cBattleTrainB::SERIALISED_EXTRA;
    return end;
}

// The records of every battle as written now.
std::vector<uint8_t> Written(cBattleManager& battles) {
    std::vector<uint8_t> bytes(RecordEnd(cBattleManager::NUM_BATTLE_SLOTS - 1));
    cAIMemoryStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    uint32_t cursor = 0;
    battles.Serialise(&stream, &cursor, 0);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (fuzzsupport::QuietStart(), true);
    (void)quiet;
    cBattleManager& battles = Battles();
    for (int32_t i = 0; i < cBattleManager::NUM_BATTLE_SLOTS; ++i) battles.GetBattle(i)->Reset();
    const std::vector<uint8_t> before = Written(battles);
    std::vector<uint8_t> bytes(data, data + size);
    cAIMemoryStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
    uint32_t cursor = 0;
    const bool read = battles.Serialise(&stream, &cursor, cBattleInterface::APPLY_FLAG);
    fuzzsupport::Check(cursor <= bytes.size());
    int32_t whole = 0;
    while (whole < cBattleManager::NUM_BATTLE_SLOTS && RecordEnd(whole) <= cursor) ++whole;
    if (!read) {
        // The battles after the one refused are as they were.
        const std::vector<uint8_t> after = Written(battles);
        const size_t from = whole < cBattleManager::NUM_BATTLE_SLOTS ? RecordEnd(whole) : after.size();
        if (from < after.size())
            fuzzsupport::Check(std::memcmp(after.data() + from, before.data() + from, after.size() - from) == 0);
    }
    for (int32_t i = 0; i < cBattleManager::NUM_BATTLE_SLOTS; ++i) {
        const cBattleInterface* battle = battles.GetBattle(i);
        fuzzsupport::Check(battle->mState >= cBattleInterface::STATE_IDLE &&
                           battle->mState <= cBattleInterface::STATE_ENDED);
        battles.EndBattleByIndex(i);
    }
    return 0;
}

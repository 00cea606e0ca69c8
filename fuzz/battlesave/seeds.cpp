// Writes the seed corpus of the battle save fuzz target with the battles' own writer: the 22 records
// of a fresh run, and of a run with a suspended battle whose bosses are stored and a gunship fight's
// destruction record and a militia's spawn bytes; the militia's, the gunship's and the chase's records
// are longer than the others.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/battlemanager/battlegunship.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/battlemanager/battlemilitia.h"
#include "source/common/ai/battlemanager/battletrainb.h"
#include "source/common/core/tests/gametestworld.h"

int main(int argc, char** argv) {
    const std::string folder = fuzzsupport::SeedFolder(argc, argv, "fuzz_battlesave_seeds");
    if (folder.empty()) return 2;
    fuzzsupport::QuietStart();
    gametest::cGameWorld world;
    cBattleManager& battles = *world.Scene().GetAIManager()->GetBattleManager();
    int written = 0;
    for (int32_t seed = 0; seed < 2; ++seed) {
        if (seed == 1) {
            cBattleInterface* diva = battles.GetBattle(4);
            diva->mState = cBattleInterface::STATE_SUSPENDED;
            diva->mBosses[0] = {true, {}, 3, 80.0f, COORD3(1.0f, 0.0f, 2.0f), 1.5f, false, true};
            // A gunship fight with a blast gone off and a static prop destroyed.
            auto* gunship = static_cast<cBattleGunship*>(battles.GetBattle(15));
            gunship->mDestruction.mBlastPending[3] = 0;
            gunship->mDestruction.AddDestroyed(7, 0, -1);
            // A militia between visits, a back-row man due.
            auto* militia = static_cast<cBattleMilitia*>(battles.GetBattle(cBattleMilitia::INDEX));
            militia->mSpawnAllowed[2] = true;
        }
        std::vector<uint8_t> bytes(cBattleManager::NUM_BATTLE_SLOTS * cBattleInterface::RECORD_SIZE +
                                   cBattleMilitia::SERIALISED_EXTRA + cBattleGunshipDestructionManager::SERIALISED_SIZE +
                                   cBattleTrainB::SERIALISED_EXTRA);
        cAIMemoryStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
        uint32_t cursor = 0;
        if (!battles.Serialise(&stream, &cursor, 0)) return 1;
        // The records alone: the target reads the input as the 22 records from its first byte.
        std::FILE* file = std::fopen((folder + "/battles" + std::to_string(seed)).c_str(), "wb");
        if (file == nullptr) return 1;
        const bool whole = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        written += std::fclose(file) == 0 && whole ? 1 : 0;
    }
    std::printf("%d seeds written\n", written);
    return written == 2 ? 0 : 1;
}

// Writes the seed corpus of the player fuzz target with our own record writers: player snapshots of a
// fresh record and of filled ones, for each of the four player indices, behind reader byte 0; the
// inventory's save record and co-op snapshot of filled inventories behind reader bytes 1 and 2.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/savestream.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/ai/onlineai/onlineai.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/gameactors/actorgoals.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/tests/twoscenesession.h"
#include "tools/clothingdata/clothingdata.h"

namespace {

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    std::fclose(file);
    return written;
}

// The inventory's two writers over the host of a session whose players 0 and 1 carry crates: the
// save record, then the snapshot, each behind its reader byte. Answers the seeds written.
int WriteInventorySeeds(const std::string& folder) {
    testsupport::cBorrowedItems items;
    std::unique_ptr<cPortableItem> crate = testsupport::MakeItem<cPortableItem>("Crate");
    items.AddTopLevel(crate.get());
    cItemManager::SetInstance(&items);
    if (cGameObjectFactory::Instance() == nullptr) cGameObjectFactory::CreateInstance();
    int written = 0;
    {
        gametest::cTwoSceneSession session;
        session.As(gametest::cTwoSceneSession::HOST, [&] {
            cScene& scene = session.Scene(gametest::cTwoSceneSession::HOST);
            cActorManager& actors = *scene.GetActorManager();
            for (int32_t index = 0; index < 2; ++index) {
                cPlayerActor* player = actors.GetPlayer(index);
                player->mIndex = index;
                player->mRole = ROLE_PLAYER;
                player->SetInactive(false);
            }
            cInventoryManager& inventory = *scene.GetAIManager()->GetInventoryManager();
            cEnvironmentManager& environment = *scene.GetAIManager()->GetEnvironmentManager();
            inventory.Init();
            inventory.OnNotify142();
            const int32_t counts[] = {3, 12};
            for (int32_t player = 0; player < 2; ++player) {
                tInventoryInfo& record = *inventory.GetRecord(player);
                for (int32_t i = 0; i < counts[player]; ++i) {
                    tDynamicPropParams params;
                    params.mItem = crate.get();
                    params.mName = "Crate";
                    params.mInstanceId = environment.AllocateLocalInstanceId();
                    cDynamicProp* prop = environment.CreateDynamicProp(params);
                    if (prop != nullptr) record.InsertItemAtIndex(i, prop);
                }
                record.mCurrent = counts[player] / 2;
            }
            for (int32_t reader : {1, 2}) {
                std::vector<uint8_t> bytes(4096, 0);
                cSaveStream stream = cSaveStream::Writing(bytes.data(), bytes.size());
                uint32_t cursor = 0;
                const bool ok = reader == 1 ? inventory.Serialise(&stream, &cursor, 0)
                                            : inventory.SyncNetworkState(stream, cursor);
                if (!ok) continue;
                bytes.resize(cursor);
                bytes.insert(bytes.begin(), static_cast<uint8_t>(reader));
                written += WriteFile(folder + (reader == 1 ? "/inventorysave" : "/inventorysnapshot"), bytes);
            }
            environment.DestroyAllObjects();
        });
    }
    cItemManager::SetInstance(nullptr);
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = fuzzsupport::SeedFolder(argc, argv, "fuzz_player_seeds");
    if (folder.empty()) return 2;
    std::vector<tAnimGoalRecord> records(3);
    records[1].mPosition = COORD3(3.0f, 1.0f, -2.0f);
    records[1].mHeading = 1.0f;
    records[1].mVelocity = COORD3(0.5f, 0.0f, 1.0f);
    records[1].mGoalWord = 300 | (4u << 10);
    records[1].mSecondGoalWord = 12;
    records[2] = records[1];
    records[2].mTarget = tAnimGoalTarget{2, tAnimGoalTarget::KIND_ACTOR, 1};
    records[2].mGoalWord = tAnimGoalRecord::NO_ANIM_STATE;
    int written = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        records[i].ComputePresence();
        uint8_t raw[tAnimGoalRecord::WIRE_SIZE];
        records[i].Write(raw);
        for (int32_t player = 0; player < 4; ++player) {
            std::vector<uint8_t> seed = {0, static_cast<uint8_t>(cOnlineAI::ANIM_GOAL_SENDER_PLAYER),
                                         static_cast<uint8_t>(player)};
            seed.insert(seed.end(), raw, raw + sizeof(raw));
            written += WriteFile(folder + "/snapshot" + std::to_string(i) + "_" + std::to_string(player), seed);
        }
    }
    written += WriteInventorySeeds(folder);
    // The clothing readers: our writer's sample outfit table and database, a package of both behind
    // its metadata and description, and a put-on of the default chest.
    const std::string outfits = clothingdata::SampleOutfits(), database = clothingdata::SampleDatabase();
    written += fuzzsupport::WriteSeed(folder + "/outfits", 3, outfits.data(), outfits.size());
    written += fuzzsupport::WriteSeed(folder + "/clothingdatabase", 4, database.data(), database.size());
    std::string package = "description.txt\r\n";
    package += '\0';
    package += "Pack_Suit\noutfits.csv\ndatabase.csv\n";
    package += '\0';
    package += "Pack_Suit_UNDER,0,base,naked,NONE,pack,Banana_Hammock,default,Default_Riding_Boots_under\n";
    package += '\0';
    package += clothingdata::GeneratedDatabase(3);
    written += fuzzsupport::WriteSeed(folder + "/clothingpackage", 5, package.data(), package.size());
    const uint8_t putOn[] = {0x01, 3, 'd', 'e', 'f', 'a', 'u', 'l', 't', 0};
    written += fuzzsupport::WriteSeed(folder + "/putonclothing", 6, putOn, sizeof(putOn));
    // A delivery for the pending key 5 under the chest's load id of player slot 0, four bytes long.
    const uint32_t chestId = 3u | (1u << 20) | (3u << 21) | (3u << 29);
    uint8_t delivery[10] = {5, 5, 0, 0, 0, 0, 1, 2, 3, 4};
    std::memcpy(delivery + 2, &chestId, sizeof(chestId));
    written += fuzzsupport::WriteSeed(folder + "/clothingdelivery", 7, delivery, sizeof(delivery));
    std::printf("%d seeds written\n", written);
    return written == 19 ? 0 : 1;
}

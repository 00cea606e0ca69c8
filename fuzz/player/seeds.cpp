// Writes the seed corpus of the player fuzz target with our own record writers: player snapshots of a
// fresh record and of filled ones, for each of the four player indices, behind reader byte 0; the
// inventory's save record and co-op snapshot of filled inventories behind reader bytes 1 and 2; the
// clothing files, package, put-on and network delivery behind bytes 3 to 6 and 10; the health record
// behind byte 7; the ride records and cart arbitrations behind bytes 8 and 9; survivors' money
// request names behind byte 11; received prop-sync results behind byte 12.
#include <cstdio>
#include <iterator>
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
#include "source/common/ai/playerhealthmanager/playerhealthmanager.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/gameactors/actorcomponents.h"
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
            inventory.OnLevelRestart();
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

// The local player's health record as the health manager writes it, behind reader byte 7: a partly
// spent health with the meter half full, and an empty one with the status byte clear.
int WriteHealthSeeds(const std::string& folder) {
    int written = 0;
    gametest::cTwoSceneSession session;
    session.As(gametest::cTwoSceneSession::HOST, [&] {
        cScene& scene = session.Scene(gametest::cTwoSceneSession::HOST);
        cGameActor* player = scene.GetPlayer(scene.GetLocalUserPlayer());
        auto* health =
            static_cast<cPlayerHealthManager*>(scene.GetAIManager()->GetMember(AI_MEMBER_PLAYER_HEALTH_MANAGER));
        const struct {
            float mHealth;
            uint8_t mFlag;
            int32_t mMeter;
        } records[] = {{80.0f, 1, 50}, {0.0f, 0, 0}};
        for (size_t i = 0; i < std::size(records); ++i) {
            player->GetStatusInfo().SetHealth(records[i].mHealth);
            player->GetStatusInfo().mMeterFlag = records[i].mFlag;
            GetActorComponents(player)->mMeter = records[i].mMeter;
            std::vector<uint8_t> bytes(cPlayerHealthManager::RECORD_SIZE, 0);
            cSaveStream stream = cSaveStream::Writing(bytes.data(), bytes.size());
            uint32_t cursor = 0;
            if (!health->Serialise(&stream, &cursor, 0)) continue;
            bytes.insert(bytes.begin(), 7);
            written += WriteFile(folder + "/healthrecord" + std::to_string(i), bytes);
        }
    });
    return written;
}

// The player AI's ride records of players 0 and 1 on foot, behind reader byte 8, and cart
// arbitrations naming instance ids 0 and 1 (sound and out of range), behind reader byte 9.
int WritePlayerAISeeds(const std::string& folder) {
    int written = 0;
    gametest::cTwoSceneSession session;
    session.As(gametest::cTwoSceneSession::HOST, [&] {
        cScene& scene = session.Scene(gametest::cTwoSceneSession::HOST);
        cActorManager& actors = *scene.GetActorManager();
        for (int32_t index = 0; index < 2; ++index) {
            cPlayerActor* player = actors.GetPlayer(index);
            player->mIndex = index;
            player->mRole = ROLE_PLAYER;
            player->SetInactive(false);
            player->SetPosition(COORD3(2.0f * index, 0.0f, 3.0f));
        }
        cAIInterface* playerAI = scene.GetAIManager()->GetMember(AI_MEMBER_PLAYER_AI);
        std::vector<uint8_t> bytes(1024, 0);
        cSaveStream stream = cSaveStream::Writing(bytes.data(), bytes.size());
        uint32_t cursor = 0;
        if (playerAI != nullptr && playerAI->Serialise(&stream, &cursor, 0)) {
            bytes.resize(cursor);
            bytes.insert(bytes.begin(), uint8_t{8});
            written += WriteFile(folder + "/riderecords", bytes);
        }
    });
    for (const int32_t state : {11, 891, 892}) {
        std::vector<uint8_t> bytes = {9};
        auto put = [&bytes](const void* value, size_t size) {
            const auto* p = static_cast<const uint8_t*>(value);
            bytes.insert(bytes.end(), p, p + size);
        };
        const int32_t ids[2] = {0, 1};
        put(ids, sizeof(ids));
        const float fields[13] = {1.0f, 0.0f, 2.0f, 0.0f, 1.0f, 0.0f, 0.1f, 1.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f};
        put(fields, sizeof(fields));
        const int32_t states[2] = {state, 22};
        put(states, sizeof(states));
        written += WriteFile(folder + "/cartarbitration" + std::to_string(state), bytes);
    }
    return written;
}

// A received "AutoVardoPropSyncCheck" as the host's mesh sends it, behind reader byte 12, once for
// each handshake state, the weapon test on and turn 0, alternately a match and a mismatch.
int WritePropSyncSeeds(const std::string& folder) {
    int written = 0;
    gametest::cTwoSceneSession session;
    for (int32_t state = 0; state < 8; ++state) {
        cAutoVardoPropSyncCheckBroadcastEvent check;
        check.mSyncSuccesful = state % 2 == 0;
        check.mRoutingMode = BROADCAST_NET_ONLY;
        session.Send(gametest::cTwoSceneSession::HOST, check);
        const std::vector<uint8_t>* unit = session.FirstInFlight();
        if (unit == nullptr) continue;
        std::vector<uint8_t> bytes = {12, static_cast<uint8_t>(state), 1};
        bytes.insert(bytes.end(), unit->begin(), unit->end());
        written += WriteFile(folder + "/propsynccheck" + std::to_string(state), bytes);
        session.Pump();
    }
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
    written += WriteHealthSeeds(folder);
    written += WritePlayerAISeeds(folder);
    // A delivery for the pending key 5 under the chest's load id of player slot 0, four bytes long.
    const uint32_t chestId = 3u | (1u << 20) | (3u << 21) | (3u << 29);
    uint8_t delivery[10] = {5, 5, 0, 0, 0, 0, 1, 2, 3, 4};
    std::memcpy(delivery + 2, &chestId, sizeof(chestId));
    written += fuzzsupport::WriteSeed(folder + "/clothingdelivery", 10, delivery, sizeof(delivery));
    // Money request names as the mission data writes them: a sum in the name, the largest sum, and
    // a name without a number.
    const int32_t sums[] = {250, 2147483647};
    for (int32_t sum : sums) {
        char name[48];
        const int n = std::snprintf(name, sizeof(name), "Give%dDollars", sum);
        written +=
            fuzzsupport::WriteSeed(folder + "/moneyrequest" + std::to_string(sum), 11, name, static_cast<size_t>(n));
    }
    const char noSum[] = "OneHundredDollars";
    written += fuzzsupport::WriteSeed(folder + "/moneyrequestnone", 11, noSum, sizeof(noSum) - 1);
    written += WritePropSyncSeeds(folder);
    std::printf("%d seeds written\n", written);
    return written == 36 ? 0 : 1;
}

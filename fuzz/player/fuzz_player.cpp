// Fuzz target of what the player AI takes from a peer. The first byte picks the reader; the rest is
// its input. Reader 0: the bytes as a received player snapshot (sender kind, player index and the
// 316-byte animation goal record) through the game's receive path on the client of a two-machine
// co-op session; whatever it accepts is then applied by the player AI's co-op snapshot step and
// replayed by its remote branch over the four player actors. Nothing may crash, read or write outside
// the bytes, leave a replica at a position that is not finite or hand a remote player any command but
// the replay, a scripted request or none.
// Reader 1: the bytes as the inventory save record of players 0 and 1, read with the apply flag on
// the host, whose item table knows a crate, so sound records make props. Reader 2: the bytes as the
// co-op inventory snapshot a joining client reads, followed by a received "PlayerCycleItems" and
// "InventorySync" carrying the counts it read. After both, every record holds 0..12 items with its
// current slot inside the record.
// Reader 3: the bytes as "outfits.csv": every defined outfit keeps seven clothing names. Reader 4: the
// bytes as "clothingdatabase.csv": the table is 2n + 61 entries or empty and every read part is found.
// Reader 5: a package folder written from the bytes (its "clothing-metadata.txt", then the description,
// outfit and database files, parted by NUL bytes) through the package reader: it registers two outfits
// or none. Reader 6: the bytes as the fields of a "PlayerPutOnClothing" (action, part, 32 name bytes)
// sent by the host of the two-player session: on both machines every part stays a prefix and a name.
// Reader 7: the bytes as the local player's health record, read with the apply flag on the host. After
// it the player's health is finite and within 0 to its maximum and the meter's complement within 0 to
// 100, whatever was read.
// Reader 8: the bytes as the ride records of players 0 and 1 (the player AI's save step, read with the
// apply flag on the host), then the re-seats they leave stepped a few frames: every player keeps a
// finite place and heading, and a waiting re-seat names a holder and a seat of -1..3 only. Reader 9:
// the bytes as the fields of a received "MinigameWheelbarrowCollisionArbitration" (two prop instance
// ids, point, normal, distance, two velocities, two animation states) delivered on the host with the
// game's services in, so that what its handler accepts reaches the player AI's pushable-collision step.
// Reader 10: a network file-system delivery of clothing: a request key, a delivered key, a 4-byte
// value (the load id the request finishes under) and the delivered bytes, through the clothing
// manager's network user: the completion queue stays within its 14 and no request is left pending
// for a key that was delivered.
// Reader 11: the bytes as the name of a survivor's money request (kind 10, mission data) that the
// host's automated player reads: a name with an ASCII digit sets a money target that is the first
// run of digits held at the largest int32, and the request stays; any other name drops it.
// Reader 12: a handshake state (the first byte, modulo 8), then a flag byte (bit 0: the client runs
// the weapon test, bit 1: its turn is 1) and the bytes as a network unit from the host, received by
// the client whose automated player waits in that state: only in states 4 to 6 of the weapon test
// does a received "AutoVardoPropSyncCheck" move the state (to 5 or 7) and flip the turn; anything
// else leaves both as they were.
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unistd.h>

#include "fuzz/fuzzsupport.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/clothingmanager/clothingnfsuser.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/clothingmanager/clothingmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/savestream.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/gameservices/animgoalnetservices.h"
#include "source/common/ai/gameservices/gameservices.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/ai/missionmanager/mission.h"
#include "source/common/ai/playerai/playerai.h"
#include "source/common/ai/playerai/playeraiautovardo.h"
#include "source/common/ai/playerhealthmanager/playerhealthmanager.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/twoscenesession.h"

namespace {

using gametest::cTwoSceneSession;

constexpr int32_t NUM_PLAYERS = 4;

cTwoSceneSession& Session() {
    static cTwoSceneSession* session = [] {
        fuzzsupport::QuietStart();
        // The item table the inventory's save reader makes its props from.
        static testsupport::cBorrowedItems items;
        static std::unique_ptr<cPortableItem> crate = testsupport::MakeItem<cPortableItem>("Crate");
        items.AddTopLevel(crate.get());
        cItemManager::SetInstance(&items);
        if (cGameObjectFactory::Instance() == nullptr) cGameObjectFactory::CreateInstance();
        auto* made = new cTwoSceneSession;
        for (int32_t machine : {cTwoSceneSession::HOST, cTwoSceneSession::CLIENT}) {
            made->As(machine, [&] {
                cActorManager& actors = *made->Scene(machine).GetActorManager();
                for (int32_t index = 0; index < NUM_PLAYERS; ++index) {
                    cPlayerActor* player = actors.GetPlayer(index);
                    player->mIndex = index;
                    player->mRole = ROLE_PLAYER;
                    player->SetInactive(false);
                    // Each machine's own player stays local; the other three are replicas of peers.
                    if (index != cTwoSceneSession::UserOf(machine)) player->MarkRemote();
                }
            });
        }
        return made;
    }();
    return *session;
}

cInventoryManager& InventoryOf(cScene& scene) { return *scene.GetAIManager()->GetInventoryManager(); }

// Empty records bound to their owners and an empty prop pool, so every input starts alike.
void ResetInventories(int32_t machine) {
    cTwoSceneSession& session = Session();
    session.As(machine, [&] {
        cScene& scene = session.Scene(machine);
        scene.GetAIManager()->GetEnvironmentManager()->DestroyAllObjects();
        InventoryOf(scene).Init();
        InventoryOf(scene).OnLevelRestart();
    });
}

void CheckRecords(cInventoryManager& inventory) {
    for (int32_t player = 0; player < NUM_PLAYERS; ++player) {
        const tInventoryInfo* record = inventory.GetRecord(player);
        if (record->mCount < 0 || record->mCount > tInventoryInfo::NUM_SLOTS) __builtin_trap();
        if (record->mCurrent < 0 || record->mCurrent > (record->mCount > 0 ? record->mCount - 1 : 0)) __builtin_trap();
    }
}

void ReadInventorySave(const uint8_t* data, int32_t length) {
    ResetInventories(cTwoSceneSession::HOST);
    cTwoSceneSession& session = Session();
    session.As(cTwoSceneSession::HOST, [&] {
        cInventoryManager& inventory = InventoryOf(session.Scene(cTwoSceneSession::HOST));
        cSaveStream stream = cSaveStream::Reading(data, static_cast<uint32_t>(length));
        uint32_t cursor = 0;
        inventory.Serialise(&stream, &cursor, cInventoryManager::LOAD_APPLY_FLAG);
        if (cursor > static_cast<uint32_t>(length)) __builtin_trap();
        CheckRecords(inventory);
    });
    session.Pump();
}

void ReadInventorySnapshot(const uint8_t* data, int32_t length) {
    ResetInventories(cTwoSceneSession::CLIENT);
    cTwoSceneSession& session = Session();
    session.As(cTwoSceneSession::CLIENT, [&] {
        cScene& scene = session.Scene(cTwoSceneSession::CLIENT);
        cInventoryManager& inventory = InventoryOf(scene);
        cSaveStream stream = cSaveStream::Reading(data, static_cast<uint32_t>(length));
        uint32_t cursor = 0;
        inventory.SyncNetworkState(stream, cursor);
        CheckRecords(inventory);
        // The counts the snapshot left come back as a peer's events would carry them.
        cBroadcastManager& broadcasts = session.Broadcasts(cTwoSceneSession::CLIENT);
        cInventorySyncBroadcastEvent sync;
        for (int32_t player = 0; player < 2; ++player) {
            const tInventoryInfo* record = inventory.GetRecord(player);
            for (int32_t i = 0; i < record->mCount; ++i) sync.AddItem(player, record->GetItem(i));
        }
        cPlayerCycleItemsBroadcastEvent cycle;
        cycle.mActor = scene.GetPlayer(0);
        cycle.mProp = inventory.GetRecord(0)->GetCurrentItem();
        for (cBroadcastEvent* event : {static_cast<cBroadcastEvent*>(&cycle), static_cast<cBroadcastEvent*>(&sync)}) {
            event->mRoutingMode = BROADCAST_LOCAL_ONLY;
            broadcasts.Broadcast(*event, __FILE__, __LINE__);
        }
        CheckRecords(inventory);
    });
}

void ReadHealthRecord(const uint8_t* data, int32_t length) {
    cTwoSceneSession& session = Session();
    session.As(cTwoSceneSession::HOST, [&] {
        cScene& scene = session.Scene(cTwoSceneSession::HOST);
        cHumanStatusInfo& status = scene.GetPlayer(scene.GetLocalUserPlayer())->GetStatusInfo();
        status.SetHealth(100.0f);
        status.mMeterComplement = 100;
        auto* health =
            static_cast<cPlayerHealthManager*>(scene.GetAIManager()->GetMember(AI_MEMBER_PLAYER_HEALTH_MANAGER));
        cSaveStream stream = cSaveStream::Reading(data, static_cast<uint32_t>(length));
        uint32_t cursor = 0;
        health->Serialise(&stream, &cursor, cPlayerHealthManager::LOAD_APPLY_FLAG);
        if (cursor > static_cast<uint32_t>(length)) __builtin_trap();
        const float value = status.GetHealth();
        if (!std::isfinite(value) || value < 0.0f || value > status.GetMaxHealth()) __builtin_trap();
        if (status.mMeterComplement < 0 || status.mMeterComplement > cPlayerHealthManager::METER_MAX) __builtin_trap();
    });
}

void ReadPlayerSnapshot(const uint8_t* data, int32_t length) {
    cTwoSceneSession& session = Session();
    session.As(cTwoSceneSession::CLIENT, [&] {
        cScene& scene = session.Scene(cTwoSceneSession::CLIENT);
        if (!ReceiveGameAnimGoal(data, length, cTwoSceneSession::UserOf(cTwoSceneSession::HOST))) return;
        auto* playerAI = static_cast<cPlayerAI*>(scene.GetAIManager()->GetMember(AI_MEMBER_PLAYER_AI));
        playerAI->Update(1.0f / 30.0f);
        cActorManager& actors = *scene.GetActorManager();
        for (int32_t index = 0; index < NUM_PLAYERS; ++index) {
            const cPlayerActor* player = actors.GetPlayer(index);
            const COORD3& p = player->GetPosition();
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) __builtin_trap();
            if (!player->IsRemote()) continue;
            const int32_t type = playerAI->GetCommand(index)->mType;
            if (type != GOAL_REMOTE_ANIM && type != GOAL_SCRIPT && type != GOAL_NONE) __builtin_trap();
        }
    });
}

void CheckOutfits(const cClothingTable& table) {
    if (table.GetCount() < 0 || table.GetCount() > cClothingTable::NUM_OUTFITS) __builtin_trap();
    for (int32_t outfit = 0; outfit < cClothingTable::NUM_OUTFITS; ++outfit) {
        const tOutfitEntry* entry = table.GetEntry(outfit);
        for (const cStringName& part : entry->mParts)
            if (!IsValidClothingSuffix(part.GetText())) __builtin_trap();
    }
}

void ReadOutfits(const uint8_t* data, int32_t length) {
    auto table = std::make_unique<cClothingTable>();
    const std::vector<char> text = fuzzsupport::TerminatedText(data, static_cast<size_t>(length));
    table->ParseOutfits(text.data(), static_cast<uint32_t>(length), 0);
    CheckOutfits(*table);
}

void ReadDatabase(const uint8_t* data, int32_t length) {
    const std::vector<char> text = fuzzsupport::TerminatedText(data, static_cast<size_t>(length));
    cClothingDatabase database;
    if (!database.Parse(text.data(), static_cast<uint32_t>(length))) return;
    const int32_t size = database.GetSize();
    if (size != 0 && (size < 63 || (size - 61) % 2 != 0)) __builtin_trap();
    if (database.GetCount() > (size - 61) / 2 && size != 0) __builtin_trap();
    // The lookups of the lines' names stay inside the table.
    const char* line = text.data();
    for (int32_t lines = 0; *line != '\0' && lines < 64; ++lines) {
        const char* end = std::strchr(line, '\n');
        const std::string name(line, std::strcspn(line, ",\r\n"));
        const tClothingDatabaseEntry* entry = database.Find(name.c_str());
        if (entry != nullptr && (entry->mModelSlot > 13 || entry->mPart > 13)) __builtin_trap();
        if (end == nullptr) break;
        line = end + 1;
    }
}

void ReadPackage(const uint8_t* data, int32_t length) {
    // One folder for the run, removed when the run ends.
    struct tFolder {
        std::filesystem::path mPath =
            std::filesystem::temp_directory_path() / ("fuzz_clothing_package_" + std::to_string(getpid()));
        tFolder() { std::filesystem::create_directories(mPath); }
        ~tFolder() {
            std::error_code error;
            std::filesystem::remove_all(mPath, error);
        }
    };
    static const tFolder run;
    const std::filesystem::path& folder = run.mPath;
    const char* names[4] = {"clothing-metadata.txt", "description.txt", "outfits.csv", "database.csv"};
    int32_t at = 0;
    for (const char* name : names) {
        int32_t end = at;
        while (end < length && data[end] != 0) ++end;
        std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(data + at), end - at);
        at = end < length ? end + 1 : end;
    }
    auto clothing = std::make_unique<cClothingManager>(nullptr);
    const bool read = clothing->ReadClothingPackage(folder.c_str(), true);
    const int32_t registered = clothing->GetOutfitTable().GetDlcOutfitCount();
    if (registered != (read ? 2 : 0)) __builtin_trap();
    CheckOutfits(clothing->GetOutfitTable());
}

void ReceivePutOnClothing(const uint8_t* data, int32_t length) {
    cTwoSceneSession& session = Session();
    static cClothingManager* clothing[2] = {};
    if (clothing[0] == nullptr) {
        for (int32_t machine : {cTwoSceneSession::HOST, cTwoSceneSession::CLIENT}) {
            clothing[machine] = new cClothingManager(nullptr);
            session.As(machine, [&] {
                session.Scene(machine).GetAIManager()->AdoptClothingManager(clothing[machine]);
                clothing[machine]->SetMode(cClothingManager::MODE_COOP);
            });
        }
    }
    if (length < 2) return;
    cPlayerPutOnClothingBroadcastEvent event;
    event.Set(session.Scene(cTwoSceneSession::HOST).GetPlayer(data[0] & 1), static_cast<int8_t>(data[1]), -1, "", true);
    event.mAction = (data[0] >> 1) % 4;
    const int32_t bytes = length - 2 < 32 ? length - 2 : 32;
    std::memcpy(event.mClothingName, data + 2, static_cast<size_t>(bytes));
    session.Send(cTwoSceneSession::HOST, event);
    session.Pump();
    for (cClothingManager* manager : clothing)
        for (int32_t slot = 0; slot < cClothingManager::NUM_PLAYERS; ++slot)
            for (int32_t part = 0; part < cClothingManager::NUM_PARTS; ++part) {
                const char* name = manager->GetPartName(slot, part)->GetText();
                const size_t prefix = std::strlen(cClothingManager::GetPartPrefix(part));
                if (name[0] != '\0' && (std::strncmp(name, cClothingManager::GetPartPrefix(part), prefix) != 0 ||
                                        !IsValidClothingSuffix(name + prefix)))
                    __builtin_trap();
            }
}

void ReadRideRecords(const uint8_t* data, int32_t length) {
    cTwoSceneSession& session = Session();
    session.As(cTwoSceneSession::HOST, [&] {
        cScene& scene = session.Scene(cTwoSceneSession::HOST);
        auto* playerAI = static_cast<cPlayerAI*>(scene.GetAIManager()->GetMember(AI_MEMBER_PLAYER_AI));
        cActorManager& actors = *scene.GetActorManager();
        for (int32_t index = 0; index < NUM_PLAYERS; ++index)
            actors.GetPlayer(index)->GetStatusInfo().mEvents.mReattach = cHumanStatusInfo::tPendingReattach{};
        cSaveStream stream = cSaveStream::Reading(data, static_cast<uint32_t>(length));
        uint32_t cursor = 0;
        playerAI->Serialise(&stream, &cursor, cInventoryManager::LOAD_APPLY_FLAG);
        if (cursor > static_cast<uint32_t>(length)) __builtin_trap();
        for (int32_t frame = 0; frame < 3; ++frame) playerAI->ProcessPendingReattach();
        for (int32_t index = 0; index < NUM_PLAYERS; ++index) {
            const cPlayerActor* player = actors.GetPlayer(index);
            const COORD3& p = player->GetPosition();
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) ||
                !std::isfinite(player->GetHeading()))
                __builtin_trap();
            const auto& reattach = player->GetStatusInfo().mEvents.mReattach;
            if (reattach.mState == cHumanStatusInfo::tPendingReattach::PENDING &&
                (reattach.mHolder < -1 || reattach.mHolder > 3 || reattach.mSeat < -1 || reattach.mSeat > 3))
                __builtin_trap();
        }
        scene.GetAIManager()->GetEnvironmentManager()->DestroyAllObjects();
    });
    session.Pump();
}

template <typename T>
bool Take(const uint8_t*& data, int32_t& length, T& out) {
    if (length < static_cast<int32_t>(sizeof(T))) return false;
    std::memcpy(&out, data, sizeof(T));
    data += sizeof(T);
    length -= static_cast<int32_t>(sizeof(T));
    return true;
}

void ReadCartArbitration(const uint8_t* data, int32_t length) {
    cTwoSceneSession& session = Session();
    session.As(cTwoSceneSession::HOST, [&] {
        cScene& scene = session.Scene(cTwoSceneSession::HOST);
        cEnvironmentManager& environment = *scene.GetAIManager()->GetEnvironmentManager();
        cGameServices services(scene);
        cMinigameWheelbarrowCollisionArbitrationBroadcastEvent hit;
        for (cDynamicProp*& cart : hit.mPushables) {
            int32_t id = -1;
            if (!Take(data, length, id)) return;
            cProp* prop = environment.GetPropByInstanceId(id);
            cart = prop != nullptr ? static_cast<cDynamicProp*>(prop->AsDynamicProp()) : nullptr;
        }
        for (COORD3* v : {&hit.mPoint, &hit.mNormal})
            if (!Take(data, length, v->x) || !Take(data, length, v->y) || !Take(data, length, v->z)) return;
        if (!Take(data, length, hit.mDistance)) return;
        for (COORD3* v : {&hit.mPushable1Velocity, &hit.mPushable2Velocity})
            if (!Take(data, length, v->x) || !Take(data, length, v->y) || !Take(data, length, v->z)) return;
        if (!Take(data, length, hit.mPushable1AnimState) || !Take(data, length, hit.mPushable2AnimState)) return;
        hit.mRoutingMode = BROADCAST_LOCAL_ONLY;
        session.Broadcasts(cTwoSceneSession::HOST).Broadcast(hit, __FILE__, __LINE__);
    });
}

void DeliverClothingFile(const uint8_t* data, int32_t length) {
    static cClothingManager* clothing = nullptr;
    if (clothing == nullptr) {
        clothing = new cClothingManager(nullptr);
        clothing->BuildModelSlots();
    }
    if (length < 6) return;
    cClothingNFSUser user(*clothing);
    const int32_t requestKey = static_cast<int8_t>(data[0]);
    const int32_t deliveredKey = static_cast<int8_t>(data[1]);
    int32_t value = 0;
    std::memcpy(&value, data + 2, sizeof(value));
    const bool added = user.AddRequest(requestKey, value, "data/models/clothing/fuzz.tex");
    const bool taken = user.OnFileDelivered(deliveredKey, value, data + 6, static_cast<uint32_t>(length - 6));
    if (taken != (added && deliveredKey == requestKey && requestKey != cClothingNFSUser::NO_KEY)) __builtin_trap();
    if (user.GetPendingCount() != (added && !taken ? 1 : 0)) __builtin_trap();
    if (clothing->GetQueuedCompletions() < 0 ||
        clothing->GetQueuedCompletions() > cClothingManager::MAX_QUEUED_COMPLETED_ASYNC_LOADS)
        __builtin_trap();
}

void ReadMoneyRequest(const uint8_t* data, int32_t length) {
    cTwoSceneSession& session = Session();
    session.As(cTwoSceneSession::HOST, [&] {
        cScene& scene = session.Scene(cTwoSceneSession::HOST);
        cPlayerAI* players = cPlayerAI::Of(*scene.GetAIManager());
        AutoVardo* vardo = players != nullptr ? AutoVardoOf(*players) : nullptr;
        cGameActor* player = scene.GetActorManager()->GetPlayer(0);
        if (vardo == nullptr || player == nullptr) __builtin_trap();
        const int32_t size = length > 200 ? 200 : length;
        static cSurvivorRequestObject request;
        request.mHasRequest = true;
        request.mRequest.mKind = 10;
        request.mRequest.mDone = false;
        request.mRequest.mName.Set(reinterpret_cast<const char*>(data), size);
        gAutoVardoPendingSurvivorRequest = &request;
        gAutoVardoMoneyTarget = -1;
        vardo->ReadObjective(nullptr, *player);
        // The expected sum, read here on its own from the name as stored (up to its first NUL).
        const char* name = request.mRequest.mName.GetText();
        const char* at = name;
        while (*at != '\0' && (*at < '0' || *at > '9')) ++at;
        const bool digits = *at != '\0';
        int64_t expected = 0;
        for (; *at >= '0' && *at <= '9'; ++at) {
            expected = expected * 10 + (*at - '0');
            if (expected > INT32_MAX) expected = INT32_MAX;
        }
        if ((gAutoVardoPendingSurvivorRequest != nullptr) != digits) __builtin_trap();
        if (digits && gAutoVardoMoneyTarget != expected) __builtin_trap();
        if (!digits && gAutoVardoMoneyTarget != -1) __builtin_trap();
        gAutoVardoPendingSurvivorRequest = nullptr;
    });
}

void ReceivePropSyncCheck(const uint8_t* data, int32_t length) {
    if (length < 2) return;
    cTwoSceneSession& session = Session();
    gConfig.autovardo_enable_propsync = 1;
    session.As(cTwoSceneSession::CLIENT, [&] {
        cScene& scene = session.Scene(cTwoSceneSession::CLIENT);
        cPlayerAI* players = cPlayerAI::Of(*scene.GetAIManager());
        AutoVardo* vardo = players != nullptr ? AutoVardoOf(*players) : nullptr;
        if (vardo == nullptr) return;
        const int32_t state = data[0] % 8;
        const bool weaponTest = (data[1] & 1) != 0;
        const int32_t turn = (data[1] >> 1) & 1;
        vardo->mMode = weaponTest ? AutoVardo::MODE_COOP_PLAYER : AutoVardo::MODE_LOUNGER;
        vardo->mPropSyncState = state;
        vardo->mPropSyncTurn = turn;
        ReceiveNetworkEvent(data + 2, length - 2, cTwoSceneSession::UserOf(cTwoSceneSession::HOST));
        const bool waits = weaponTest && state >= 4 && state <= 6;
        const int32_t now = vardo->mPropSyncState;
        if (now < 0 || now > 7) __builtin_trap();
        if (!waits && (now != state || vardo->mPropSyncTurn != turn)) __builtin_trap();
        if (waits && now != state && ((now != 5 && now != 7) || vardo->mPropSyncTurn != 1 - turn)) __builtin_trap();
        vardo->mPropSyncState = 0;
        vardo->mPropSyncTurn = 0;
    });
    gConfig.autovardo_enable_propsync = 0;
    session.Pump();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Every reader starts quietly, also those that need no session: a refused input asserts, and an
    // assertion must not stop the run.
    fuzzsupport::QuietStart();
    if (size == 0) return 0;
    const int32_t length = size - 1 > 4096 ? 4096 : static_cast<int32_t>(size - 1);
    switch (data[0]) {
        case 0: ReadPlayerSnapshot(data + 1, length); break;
        case 1: ReadInventorySave(data + 1, length); break;
        case 2: ReadInventorySnapshot(data + 1, length); break;
        case 3: ReadOutfits(data + 1, length); break;
        case 4: ReadDatabase(data + 1, length); break;
        case 5: ReadPackage(data + 1, length); break;
        case 6: ReceivePutOnClothing(data + 1, length); break;
        case 7: ReadHealthRecord(data + 1, length); break;
        case 8: ReadRideRecords(data + 1, length); break;
        case 9: ReadCartArbitration(data + 1, length); break;
        case 10: DeliverClothingFile(data + 1, length); break;
        case 11: ReadMoneyRequest(data + 1, length); break;
        case 12: ReceivePropSyncCheck(data + 1, length); break;
        default: break;
    }
    return 0;
}

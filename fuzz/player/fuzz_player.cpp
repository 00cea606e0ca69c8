// Fuzz target of what the player AI takes from a peer. The first byte picks the reader; the rest is
// its input. Reader 0: the bytes as a received player snapshot (sender kind, player index and the
// 316-byte animation goal record) through the game's receive path on the client of a two-machine
// co-op session; whatever it accepts is then applied by the player AI's co-op snapshot step and
// replayed by its remote branch over the four player actors. Nothing may crash, read or write outside
// the bytes, leave a replica at a position that is not finite or hand a remote player any command but
// the replay, a scripted request or none.
// Reader 3: the bytes as the ride records of players 0 and 1 (the player AI's save step, read with the
// apply flag on the host), then the re-seats they leave stepped a few frames: every player keeps a
// finite place and heading, and a waiting re-seat names a holder and a seat of -1..3 only. Reader 5:
// the bytes as the fields of a received "MinigameWheelbarrowCollisionArbitration" (two prop instance
// ids, point, normal, distance, two velocities, two animation states) delivered on the host with the
// game's services in, so that what its handler accepts reaches the player AI's pushable-collision step.
// Reader 1: the bytes as the inventory save record of players 0 and 1, read with the apply flag on
// the host, whose item table knows a crate, so sound records make props. Reader 2: the bytes as the
// co-op inventory snapshot a joining client reads, followed by a received "PlayerCycleItems" and
// "InventorySync" carrying the counts it read. After both, every record holds 0..12 items with its
// current slot inside the record.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "fuzz/fuzzsupport.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/savestream.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/gameservices/animgoalnetservices.h"
#include "source/common/ai/gameservices/gameservices.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/ai/playerai/playerai.h"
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
        InventoryOf(scene).OnNotify142();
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int32_t length = size - 1 > 4096 ? 4096 : static_cast<int32_t>(size - 1);
    switch (data[0]) {
        case 0: ReadPlayerSnapshot(data + 1, length); break;
        case 1: ReadInventorySave(data + 1, length); break;
        case 2: ReadInventorySnapshot(data + 1, length); break;
        case 3: ReadRideRecords(data + 1, length); break;
        case 5: ReadCartArbitration(data + 1, length); break;
        default: break;
    }
    return 0;
}

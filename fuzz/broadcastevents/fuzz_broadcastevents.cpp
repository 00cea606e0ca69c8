// Fuzz target of the event reader: any bytes as one received event data unit. The envelope is read
// from its wire form, the event is rebuilt from the bytes that follow, and a rebuilt event is dumped
// as text, as the receive log does. Nothing may read or write outside the unit or the storage.
// A "KCEvent" or "KCFireworks" unit is then rebuilt once more against the game scene's own actors and
// handed to the handler the broadcast manager has for it, with the KC Overtime battle running and KC
// in NPC slot 3: its hang time stays a number, no firework group holds more launchers than it can,
// and KC's record keeps no grapple result but 3 to 5.
// A "PikeEvent" unit goes the same way to the pike's handler, the pike playing over a fixture arena:
// its drop points, markers and winner records keep to their tables whatever the unit says.
// A giant machine's move (types 91 to 94) goes to its handler with the four giant machines' screens open
// and listening: a refused record changes nothing, and the casino state and the screens keep to their
// decks, counts and bet tables whatever the unit says.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlekc.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/casinostate/casinorules.h"
#include "source/common/ai/casinostate/casinostate.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/minigamemanager/minigamepike.h"
#include "source/common/ai/npcai/assignments/npcaikclogic.h"
#include "source/common/ai/npcai/bossstates/bosskindblocks.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/fe/fescreen.h"
#include "source/common/fe/screen/custom/ig/feigemhugeroulette.h"
#include "source/common/online/onlinesession.h"
#include "source/common/storage/gamedata.h"

namespace {

// The receiving machine holds players 0 and 1, NPC slot 3, zombies below 100, prop 7 and volume slot
// 2, so readers hand both found and missing references on; none of them is ever dereferenced.
class cFuzzReferences : public cEventReferences {
public:
    cGameActor* GetPlayer(int32_t index) override { return index < 2 ? Object<cGameActor>(index) : nullptr; }
    cGameActor* GetNPC(int32_t slot) override { return slot == 3 ? Object<cGameActor>(4) : nullptr; }
    cZombieInfo* GetZombieInfo(int32_t index) override { return index < 100 ? Object<cZombieInfo>(8) : nullptr; }
    cDynamicProp* GetPropByInstanceId(int32_t id) override { return id == 7 ? Object<cDynamicProp>(9) : nullptr; }
    cTriggerVolumeProp* GetTriggerVolume(int32_t slot) override {
        return slot == 2 ? Object<cTriggerVolumeProp>(10) : nullptr;
    }

private:
    template <class T>
    T* Object(int32_t n) {
        return reinterpret_cast<T*>(&mObjects[n]);
    }
    char mObjects[16] = {};
};
cFuzzReferences gReferences;

using fuzzsupport::Check;

// The pike's arena: nine drop points three metres apart, ten launchers, zombies that exist while the
// pike holds them (at most 64), and four players standing at the middle drop point.
class cFuzzPikeArena : public cPikeWorld {
public:
    static constexpr int32_t MAX_ZOMBIES = 64;
    bool FindDropPoint(cScene*, int32_t index, COORD3* position) override {
        *position = {(index % 3 - 1) * 3.0f, 0.0f, (index / 3 - 1) * 3.0f};
        return true;
    }
    void PlaceDropPoint(cScene*, int32_t index, const COORD3&, bool) override { Check(index >= 0 && index < 9); }
    bool DropPointContains(cScene*, int32_t index, const COORD3&) override { return index == 4; }
    bool FindLauncher(cScene*, int32_t index) override { return index >= 0 && index < 10; }
    bool FireLauncher(cScene*, int32_t index, COORD3* node, COORD3* forward) override {
        Check(index >= 0 && index < 10);
        *node = {20.0f, 2.0f, 0.0f};
        *forward = {0.0f, 0.0f, 1.0f};
        return true;
    }
    int32_t CreateZombie(cScene*, int32_t, const COORD3&) override { return mZombies < MAX_ZOMBIES ? mZombies++ : -1; }
    void SetZombieHeld(cScene*, int32_t zombie, bool) override { Known(zombie); }
    int32_t GetRagdollState(cScene*, int32_t zombie) override { return Known(zombie) ? RAGDOLL_ACTIVE : RAGDOLL_GONE; }
    void StartRagdoll(cScene*, int32_t zombie) override { Known(zombie); }
    void ActivateRagdoll(cScene*, int32_t zombie) override { Known(zombie); }
    bool GetZombieMotion(cScene*, int32_t zombie, COORD3* position, float* speedSq) override {
        *position = {0.0f, 1.0f, 0.0f};
        *speedSq = 100.0f;
        return Known(zombie);
    }
    void ApplyImpulse(cScene*, int32_t zombie, const COORD3&, const COORD3&) override { Known(zombie); }
    int32_t ApplyLimbHit(cScene*, int32_t zombie, const COORD3&) override { return Known(zombie) ? 0 : 8; }
    void ExplodeLimbs(cScene*, int32_t zombie, uint32_t) override { Known(zombie); }
    void ReleaseZombie(cScene*, int32_t zombie) override { Known(zombie); }
    void CatchZombie(cScene*, int32_t zombie, int32_t winner) override {
        Known(zombie);
        Check(winner >= 0 && winner < 4);
    }
    void CountWin(cScene*, int32_t winner) override { Check(winner >= 0 && winner < 4); }
    void ReactToWinner(cScene*, int32_t player, int32_t winner) override { Check(player >= 0 && player < 4 && winner >= 0 && winner < 4); }
    void ClearReaction(cScene*, cGameActor*) override {}
    bool GetPlayerPosition(cScene*, int32_t player, COORD3* out) override {
        Check(player >= 0 && player < 4);
        *out = {0.5f * static_cast<float>(player), 0.0f, 0.5f};
        return true;
    }
    bool HasPendingAnimation(cScene*, int32_t) override { return false; }
    void HoldPlayerBlend(cScene*, int32_t player) override { Check(player >= 0 && player < 4); }
    void ReadButtons(cScene*, int32_t* pressed, int32_t* count) override {
        *pressed = 4;
        *count = 0;
    }
    bool GivePike(cScene*, int32_t) override { return true; }
    void CreateMarkers(cScene*) override {}
    void ReleaseMarkers(cScene*) override {}
    void DrawMarker(cScene*, int32_t marker, const COORD3&, float, float, float) override { Check(marker == 0 || marker == 1); }

private:
    bool Known(int32_t zombie) const {
        Check(zombie >= 0 && zombie < mZombies);
        return zombie >= 0 && zombie < mZombies;
    }
    int32_t mZombies = 0;
};
cFuzzPikeArena gPikeArena;

cMiniGamePike* Pike(gametest::cGameWorld& world) {
    cAIManager* ai = world.Scene().GetAIManager();
    cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    return minigames != nullptr ? dynamic_cast<cMiniGamePike*>(minigames->GetMiniGameByType(cMiniGamePike::TYPE)) : nullptr;
}

constexpr int32_t KC_NPC_SLOT = 3;

cBattleKC* Battle(gametest::cGameWorld& world) {
    cAIManager* ai = world.Scene().GetAIManager();
    cBattleManager* battles = ai != nullptr ? ai->GetBattleManager() : nullptr;
    return battles != nullptr ? static_cast<cBattleKC*>(battles->GetBattle(16)) : nullptr;
}

// The offline game scene, its KC Overtime battle running and ready.
gametest::cGameWorld& World() {
    static gametest::cGameWorld* world = [] {
        cGameData::Create();
        auto* made = new gametest::cGameWorld();
        cBattleKC* battle = Battle(*made);
        if (battle != nullptr) {
            battle->mState = cBattleInterface::STATE_RUNNING;
            battle->mReady = true;
            // KC in NPC slot 3, registered in his boss slot, so that units naming him reach his record.
            static gametest::cNamed<cNPCItem> kc("boss_kc");
            kc.mNPCType = cNPCItem::NPC_TYPE_BOSS_RERODIPATH;
            kc.mBossType = cNPCAIKCLogic::KIND;
            tSpawnNPCRequest request;
            request.mCharacter = &kc;
            request.mRequestedSlot = KC_NPC_SLOT;
            if (cNPCActor* boss = made->Scene().GetActorManager()->SpawnNPC(request))
                battle->mBosses[cBattleKC::SLOT_KC] = {true, tActorHandle::Of(boss), cNPCAIKCLogic::KIND};
        }
        // The pike plays over its arena, so that "PikeEvent" units reach a running pike.
        SetPikeWorld(&gPikeArena);
        if (cMiniGameManager* minigames = made->Scene().GetAIManager()->GetMiniGameManager()) {
            minigames->StartMiniGame(cMiniGamePike::TYPE);
            if (cMiniGamePike* pike = Pike(*made)) pike->StartPlay();
        }
        return made;
    }();
    return *world;
}

// A unit rebuilt in the world's scene and, when it is one of the given types, run through its handler;
// false when the unit does not rebuild.
bool HandleUnit(gametest::cGameWorld& world, const tBroadcastMessage& envelope, const uint8_t* body, int32_t size,
                std::initializer_list<int32_t> types) {
    cScene& scene = world.Scene();
    scene.SetEventReferences(nullptr);
    alignas(BROADCAST_EVENT_ALIGNMENT) uint8_t storage[BROADCAST_EVENT_BUFFER_SIZE] = {};
    cBroadcastEvent* event = RebuildBroadcastEvent(&scene, envelope, body, size, storage, sizeof(storage));
    if (event == nullptr) return false;
    const int32_t type = event->mBroadcastType;
    if (std::find(types.begin(), types.end(), type) != types.end())
        if (cBroadcastManager::tHandler handler = world.Broadcasts().GetHandler(type)) handler(&scene, envelope, event);
    DestroyBroadcastEventInPlace(event);
    return true;
}

// A pike unit through its handler, then a frame of the pike; its tables keep their bounds.
void RunPikeHandler(const tBroadcastMessage& envelope, const uint8_t* body, int32_t size) {
    gametest::cGameWorld& world = World();
    if (!HandleUnit(world, envelope, body, size, {cPikeBroadcastEvent::TYPE})) return;
    cMiniGamePike* pike = Pike(world);
    if (pike == nullptr) return;
    pike->UpdateFrame(0.1f);
    for (int32_t n = 0; n < cMiniGamePike::NUM_DROP_POINTS; ++n) {
        const cMiniGamePike::tDropPoint& point = *pike->GetDropPoint(n);
        Check(point.mMarkerSlot >= -1 && point.mMarkerSlot < cMiniGamePike::NUM_MARKERS);
        Check(point.mParticipants >= 0 && point.mParticipants <= cMiniGameInterface::NUM_PLAYERS);
        Check(std::isfinite(point.mTimer));
    }
    for (int32_t n = 0; n < cMiniGamePike::NUM_MARKERS; ++n) {
        Check(pike->GetMarker(n).mDropPoint >= -1 && pike->GetMarker(n).mDropPoint < cMiniGamePike::NUM_DROP_POINTS);
        Check(pike->GetWinner(n).mParticipants >= 0 && pike->GetWinner(n).mParticipants <= cMiniGameInterface::NUM_PLAYERS);
    }
    Check(pike->mLastDropPoint >= -1 && pike->mLastDropPoint < cMiniGamePike::NUM_DROP_POINTS);
}


// The KC units through their handlers, against the scene's own actors.
void RunKCHandler(const tBroadcastMessage& envelope, const uint8_t* body, int32_t size) {
    gametest::cGameWorld& world = World();
    if (!HandleUnit(world, envelope, body, size, {cKCBroadcastEvent::TYPE, cKCFireworksBroadcastEvent::TYPE})) return;
    if (cBattleKC* battle = Battle(world)) {
        Check(std::isfinite(battle->mHangTime));
        for (int32_t group = 0; group < cBattleKC::NUM_GROUPS; ++group)
            Check(battle->Group(group).mCount >= 0 && battle->Group(group).mCount <= tKCFireworkGroup::MAX_ITEMS);
        // KC keeps no result but a grapple's (3 to 5), or none.
        cGameActor* kc = battle->GetBossActor(cBattleKC::SLOT_KC);
        cNPCStatusInfo* npc = kc != nullptr ? kc->GetNPCStatusInfo() : nullptr;
        if (const auto* record = npc != nullptr ? static_cast<const cNPCAIKCStateData*>(
                                                      npc->mBossStateInfo.GetKindBlock(cNPCAIKCLogic::KIND))
                                                : nullptr)
            Check(record->mMinigameResult == 0 ||
                  (record->mMinigameResult >= cNPCAIKCLogic::RESULT_PLAYER_WON &&
                   record->mMinigameResult <= cNPCAIKCLogic::RESULT_BOSS_WON));
    }
}

// The giant machines' screens of the world's scene, made once from small layouts.
cFEScreen* gMachines[4] = {};
const char* MachineLayout(const char* layout) {
    if (layout[0] == 'b')
        return "cFEScreen em_hugeblackjack { cFEWidget Cards { cFEWidget Dealer { cFEBitmapList Card1 { } } } }";
    if (layout[0] == 'v') return "cFEScreen em_hugevideopoker { cFEBitmapList Card1 { } cFEWidget Hold1 { } }";
    if (layout[0] == 'r') return "cFEScreen em_hugeroulette { cFEText bet1 { } cFEText history1 { } }";
    return "cFEScreen em_hugeslots { cFEWidget Slots { cFEWidget Slot01 { cFEBitmapList card2 { } } } }";
}

void OpenMachines() {
    cFEScreenFactory::tTestHooks hooks;
    hooks.mLayoutText = MachineLayout;
    cFEScreenFactory::SetTestHooks(hooks);
    const char* layouts[4] = {"blackjack.txt", "videopoker.txt", "roulette.txt", "slots.txt"};
    for (int32_t i = 0; i < 4; ++i) {
        gMachines[i] = cFEScreenFactory::CreateScreen(layouts[i]);
        if (gMachines[i] != nullptr) gMachines[i]->Activate();
    }
}

// A machine unit through its handler into the listening screens, then a frame of each screen.
void RunMachineHandler(const tBroadcastMessage& envelope, const uint8_t* body, int32_t size) {
    gametest::cGameWorld& world = World();
    cCasinoState* casino = world.Scene().GetAIManager()->GetCasinoState();
    if (casino == nullptr) return;
    const tHugeBlackjack before = casino->GetBlackjack();
    if (!HandleUnit(world, envelope, body, size,
                    {cSlotMachineHugeBlackjackBroadcastEvent::TYPE, cSlotMachineHugeVideoPokerBroadcastEvent::TYPE,
                     cSlotMachineHugeSlotsBroadcastEvent::TYPE, cSlotMachineHugeRouletteBroadcastEvent::TYPE}))
        return;
    for (cFEScreen* screen : gMachines)
        if (screen != nullptr && screen->GetCustomScreen() != nullptr) screen->GetCustomScreen()->Update();
    const tHugeBlackjack& table = casino->GetBlackjack();
    Check(table.mDealerCount >= 0 && table.mDealerCount <= tHugeBlackjack::NUM_CARDS);
    Check(table.mPlayerCount >= 0 && table.mPlayerCount <= tHugeBlackjack::NUM_CARDS);
    Check(table.mState == 0 || table.mState == 1 || table.mState == before.mState);
    for (int32_t i = 0; i < tHugeBlackjack::NUM_CARDS; ++i)
        Check(casinorules::IsCard(table.mDealerCards[i]) && casinorules::IsCard(table.mPlayerCards[i]));
    const tHugeVideoPoker& poker = casino->GetVideoPoker();
    Check(poker.mState == 0 || poker.mState == 1);
    for (int32_t card : poker.mHand) Check(casinorules::IsCard(card));
    if (gMachines[2] != nullptr && gMachines[2]->GetCustomScreen() != nullptr) {
        const auto* roulette = static_cast<const cFEIGEMHugeRoulette*>(gMachines[2]->GetCustomScreen());
        Check(roulette->GetBetCount() >= 0 && roulette->GetBetCount() <= cFEIGEMHugeRoulette::NUM_BETS);
        Check(roulette->GetPocket() >= 0 && roulette->GetPocket() < casinorules::NUM_POCKETS);
        for (int32_t i = 0; i < roulette->GetBetCount(); ++i) {
            const cFEIGEMHugeRoulette::tBet& bet = roulette->GetBet(i);
            Check(bet.mTarget >= 0 && bet.mTarget < cFEIGEMHugeRoulette::TargetCount(bet.mType));
            Check(bet.mAmount >= 0 && bet.mAmount <= cFEIGEMHugeRoulette::BET_AMOUNT);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::QuietStart();
    World();
    OpenMachines();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    // A copy of exactly the unit, so that any read past it is caught.
    std::vector<uint8_t> unit(data, data + size);
    tBroadcastMessage envelope;
    int32_t consumed = envelope.ReadFromWire(unit.data(), static_cast<int32_t>(unit.size()));
    if (consumed < 0) return 0;
    alignas(BROADCAST_EVENT_ALIGNMENT) uint8_t storage[BROADCAST_EVENT_BUFFER_SIZE] = {};
    // The reader's pass resolves through the references above, which nothing dereferences.
    cScene& scene = World().Scene();
    scene.SetEventReferences(&gReferences);
    const int32_t bodySize = static_cast<int32_t>(unit.size()) - consumed;
    cBroadcastEvent* event =
        RebuildBroadcastEvent(&scene, envelope, unit.data() + consumed, bodySize, storage, sizeof(storage));
    if (!event) return 0;
    char text[2048];
    cPacketBuffer dump(text, sizeof(text) - 1, cPacketBuffer::MODE_TEXT);
    event->DumpText(nullptr, dump);
    const int32_t type = event->mBroadcastType;
    DestroyBroadcastEventInPlace(event);
    if (type == cKCBroadcastEvent::TYPE || type == cKCFireworksBroadcastEvent::TYPE)
        RunKCHandler(envelope, unit.data() + consumed, bodySize);
    if (type == cPikeBroadcastEvent::TYPE) RunPikeHandler(envelope, unit.data() + consumed, bodySize);
    if (type >= cSlotMachineHugeBlackjackBroadcastEvent::TYPE && type <= cSlotMachineHugeRouletteBroadcastEvent::TYPE)
        RunMachineHandler(envelope, unit.data() + consumed, bodySize);
    return 0;
}

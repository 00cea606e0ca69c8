/*
 * Holds the boss battles by fixed index and passes the game's calls on to them. Two parallel
 * tables give the index its data and its class; the constructor builds the battles from them and
 * keeps them until the manager goes. Frame steps and game events go to the battle that
 * GetActiveBattle finds at that moment, so with none running they do nothing. Starts, results and
 * broadcasts name their battle by index instead. Cinematics and reloads suspend battles and unload
 * the battle assets, and OnWorldReady resumes them after dealing with a pending test start.
 */
#include "source/common/ai/battlemanager/battlemanager.h"

#include <cstdio>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlearmy.h"
#include "source/common/ai/battlemanager/battlebastien.h"
#include "source/common/ai/battlemanager/battledeviant.h"
#include "source/common/ai/battlemanager/battlediva.h"
#include "source/common/ai/battlemanager/battlegrell.h"
#include "source/common/ai/battlemanager/battlegunship.h"
#include "source/common/ai/battlemanager/battlehangman.h"
#include "source/common/ai/battlemanager/battlehelicopter.h"
#include "source/common/ai/battlemanager/battlehighrollers.h"
#include "source/common/ai/battlemanager/battlehotel.h"
#include "source/common/ai/battlemanager/battlekc.h"
#include "source/common/ai/battlemanager/battlemascot.h"
#include "source/common/ai/battlemanager/battlemilitia.h"
#include "source/common/ai/battlemanager/battlepharmacy.h"
#include "source/common/ai/battlemanager/battlepostman.h"
#include "source/common/ai/battlemanager/battleprotester.h"
#include "source/common/ai/battlemanager/battletraina.h"
#include "source/common/ai/battlemanager/battletrainb.h"
#include "source/common/ai/battlemanager/battletrainc.h"
#include "source/common/ai/battlemanager/battletundra.h"
#include "source/common/ai/battlemanager/battletwins.h"
#include "source/common/ai/battlemanager/battleultimatefan.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/level.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/cinematic/cinematic.h"
#include "source/common/core/customtestmanager.h"
#include "source/common/core/runreach.h"
#include "source/common/core/scene.h"

// While this is nonzero, both the constructor and Init leave out the Reset of the battles, so a
// fight in progress survives the AI manager being set up again.
uint8_t gBattleReloading = 0;

namespace {

// The position of a row is the battle's index, so the rows must keep the order of MAKERS and of
// the BATTLE_ constants: "KC Overtime" is row 16 and BATTLE_KC is 16. The file stem and the bank
// stem are separate because they can differ, as in row 15, which uses "gunship" for its text files
// and "vodevida" for its bank.
constexpr cBattleManager::tTableRow TABLE[cBattleManager::NUM_BATTLE_SLOTS] = {
    {"Bastien", 28, "bastien", "bastien"},
    {"Army", 14, "army", "army"},
    {"Grell", 46, "grell", "grell"},
    {"Deviant", 29, "deviant", "deviant"},
    {"Diva", 28, "diva", "diva"},
    {"Hangman", 42, "hangman", "hangman"},
    {"Helicopter", 34, "helicopter", "helicopter"},
    {"Hotel", 42, "hotel", "nil"},
    {"Magicians", 6, "highrollers", "highrollers"},
    {"Mascot", 12, "mascot", "mascot"},
    {"Militia", 29, "militia", "militia"},
    {"Pharmacy", 39, "pharmacy", "nil"},
    {"Postman", 39, "postman", "postman"},
    {"Protester", 1, "protester", "protester"},
    {"Tundra", 47, "tundra", "tundra"},
    {"Vodevida Gunship", 38, "gunship", "vodevida"},
    {"KC Overtime", 44, "kc", "kc"},
    {"Train Platform", 46, "traina", "nil"},
    {"Train Chase", 46, "trainb", "kc_train_b"},
    {"Train Battle", 27, "trainc", "nil"},
    {"Twins", 47, "twins", "twins"},
    {"Ultimate Fan", 29, "ultimatefan", "ultimatefan"},
};

// Gives the battle classes one common function signature, so that their constructors can be picked
// from an array by index.
template <typename tBattle>
std::unique_ptr<cBattleInterface> Make(const tBattleRecord& record) {
    return std::make_unique<tBattle>(record);
}

using tMaker = std::unique_ptr<cBattleInterface> (*)(const tBattleRecord&);
// Runs parallel to TABLE: entry i builds the class that gets row i's name, level and files. A
// class put in the wrong place would still compile and would then load another battle's data, and
// a missing entry would be a null function called by the constructor.
constexpr tMaker MAKERS[cBattleManager::NUM_BATTLE_SLOTS] = {
    Make<cBattleBastien>,     Make<cBattleArmy>,       Make<cBattleGrell>,      Make<cBattleDeviant>,
    Make<cBattleDiva>,        Make<cBattleHangman>,    Make<cBattleHelicopter>, Make<cBattleHotel>,
    Make<cBattleHighRollers>, Make<cBattleMascot>,     Make<cBattleMilitia>,    Make<cBattlePharmacy>,
    Make<cBattlePostman>,     Make<cBattleProtester>,  Make<cBattleTundra>,     Make<cBattleGunship>,
    Make<cBattleKC>,          Make<cBattleTrainA>,     Make<cBattleTrainB>,     Make<cBattleTrainC>,
    Make<cBattleTwins>,       Make<cBattleUltimateFan>,
};

}  // namespace

// Builds the battles in index order. The three path buffers live for one pass of the loop, so a
// pointer to them is good only during the maker's call.
cBattleManager::cBattleManager(cScene* scene) : cPlaceholderManager(scene) {
    for (int32_t i = 0; i < NUM_BATTLE_SLOTS; ++i) {
        const tTableRow& row = TABLE[i];
        char battleFile[cBattleInterface::NAME_LENGTH];
        char pathFile[cBattleInterface::NAME_LENGTH];
        char bank[cBattleInterface::NAME_LENGTH];
        // Row 9 gives "data/datafile/battles/battle_mascot.txt" and
        // "data/datafile/battles/path_mascot.txt". A path longer than NAME_LENGTH would be cut
        // short by snprintf, not overrun the buffer.
        std::snprintf(battleFile, sizeof(battleFile), "data/datafile/battles/battle_%s.txt", row.mFileStem);
        std::snprintf(pathFile, sizeof(pathFile), "data/datafile/battles/path_%s.txt", row.mFileStem);
        // The nil stem stands for "data/anim/battle/nil", which has no ".big" and so names no bank.
        if (std::strcmp(row.mBankStem, "nil") == 0)
            std::snprintf(bank, sizeof(bank), "data/anim/battle/nil");
        else
            std::snprintf(bank, sizeof(bank), "data/anim/battle/%s.big", row.mBankStem);
        const tBattleRecord record{scene, row.mName, i, row.mLevelId, battleFile, pathFile, bank};
        mOwned[i] = MAKERS[i](record);
        // mOwned keeps the battle alive; mBattles is the plain pointer view that the scans and
        // GetBattle use.
        mBattles[i] = mOwned[i].get();
    }
    // The resets wait for a loop of their own, so the slots are filled before the first Reset
    // runs.
    if (!gBattleReloading)
        for (cBattleInterface* battle : mBattles)
            if (battle != nullptr) battle->Reset();
}

// This body runs before the members are destroyed, so the lookups through mBattles already find
// nothing by the time mOwned deletes the battles one after another.
cBattleManager::~cBattleManager() {
    for (cBattleInterface*& battle : mBattles) battle = nullptr;
}

// Returns the battles to their reset state without building them again; the objects and their
// indices stay the same.
void cBattleManager::Init() {
    if (gBattleReloading) return;
    for (cBattleInterface* battle : mBattles)
        if (battle != nullptr) battle->Reset();
}

// Only STATE_RUNNING counts, which is why a suspended battle gets no updates, hits or events.
// Should two battles run at once, the one with the lower index takes everything.
cBattleInterface* cBattleManager::GetActiveBattle() const {
    for (cBattleInterface* battle : mBattles)
        if (battle != nullptr && battle->mState == cBattleInterface::STATE_RUNNING) return battle;
    return nullptr;
}

// An index outside the table, NO_BATTLE (22) included, simply gives false through GetBattle.
bool cBattleManager::IsBattleRunning(int32_t index) const {
    const cBattleInterface* battle = GetBattle(index);
    return battle != nullptr && battle->mState == cBattleInterface::STATE_RUNNING;
}

// A caller cannot tell an idle battle from an index without a battle: both read as STATE_IDLE.
int32_t cBattleManager::GetBattleState(int32_t index) const {
    const cBattleInterface* battle = GetBattle(index);
    return battle != nullptr ? battle->mState : cBattleInterface::STATE_IDLE;
}

// The running battle is looked up again on each call and not kept between steps, so a battle that
// stops running during its update gets no physics or late step in that frame.
void cBattleManager::Update(float dt) {
    if (cBattleInterface* battle = GetActiveBattle()) battle->Update(dt);
}

void cBattleManager::PostPhysicsStep(float dt) {
    if (cBattleInterface* battle = GetActiveBattle()) battle->PostPhysicsUpdate(dt);
}

void cBattleManager::OnTriggerVolume(tAIWord a, tAIWord b) {
    if (cBattleInterface* battle = GetActiveBattle()) battle->OnTriggerVolume(a, b);
}

// The contact travels as a plain word and is not interpreted here; the mascot battle, for one,
// reads it back as a pointer to a physics object.
void cBattleManager::OnBossContact(cGameActor* actor, tAIWord contact, const COORD3* position, const COORD3* normal) {
    if (cBattleInterface* battle = GetActiveBattle()) battle->OnBossContact(actor, contact, position, normal);
}

// True says only that a battle was running and was handed the hit, not that the hit landed. The
// hit is passed by reference, so a battle can change its type, damage or reaction for the caller.
bool cBattleManager::ProcessHit(tHitInfo& hit) {
    cBattleInterface* battle = GetActiveBattle();
    if (battle == nullptr) return false;
    battle->ProcessHit(hit);
    return true;
}

// Without a running battle the first test already answers true and the name is not looked at.
bool cBattleManager::AcceptsActorName(const char* name) const {
    cBattleInterface* battle = GetActiveBattle();
    return battle == nullptr || battle->ShouldSpawnBoss(name);
}

// Matches the name in the actor's character definition, not the name of the battle. Empty slots
// and actors without a named definition are passed over, and with two bosses of one name the lower
// slot wins.
cGameActor* cBattleManager::FindSpawnedActor(const char* name) const {
    const cBattleInterface* battle = GetActiveBattle();
    if (battle == nullptr || name == nullptr) return nullptr;
    for (int32_t slot = 0; slot < cBattleInterface::NUM_BOSS_SLOTS; ++slot) {
        cGameActor* actor = battle->GetBossActor(slot);
        const cNPCItem* definition = actor != nullptr ? actor->GetCharacterDefinition() : nullptr;
        if (definition != nullptr && definition->GetName() != nullptr && std::strcmp(definition->GetName(), name) == 0)
            return actor;
    }
    return nullptr;
}

// The battles share one stream and one cursor and go in index order, so reordering the table
// reorders the streamed data. The first failure stops the walk and the later battles are not
// visited.
bool cBattleManager::Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) {
    for (cBattleInterface* battle : mBattles)
        if (battle != nullptr && !battle->Serialise(stream, cursor, flags)) return false;
    return true;
}

// The comparison is exact and case-sensitive: "army" does not find a battle called "Army".
int32_t cBattleManager::FindBattleByName(const char* name) const {
    for (int32_t i = 0; name != nullptr && name[0] != '\0' && i < NUM_BATTLE_SLOTS; ++i)
        if (mBattles[i] != nullptr && std::strcmp(mBattles[i]->GetBattleName(), name) == 0) return i;
    return -1;
}

// Goes straight to the battle of that index, whichever battle is running, and unlike OnWorldReady
// does not compare levels. An index without a battle is ignored.
void cBattleManager::StartBattle(int32_t index, int32_t missionStarted) {
    if (cBattleInterface* battle = GetBattle(index)) battle->Start(missionStarted);
}

void cBattleManager::BroadcastBattleAction(int32_t index, int32_t status, int32_t player) {
    if (cBattleInterface* battle = GetBattle(index)) battle->BroadcastBattleAction(status, player);
}

// A suspended battle can be ended too, so a result that arrives while a cinematic holds the
// battles is still accepted. The return value is what lets HandleBattleResult act once per end.
bool cBattleManager::EndBattleByIndex(int32_t index) {
    cBattleInterface* battle = GetBattle(index);
    if (battle == nullptr || (battle->mState != cBattleInterface::STATE_RUNNING &&
                              battle->mState != cBattleInterface::STATE_SUSPENDED))
        return false;
    battle->End();
    return true;
}

// The order matters: the battle is ended first, then a win is counted, then the AI manager is
// told. If two machines both report status 0, the first call adds one to mBattlesWon and the
// second stops at the log line.
void cBattleManager::HandleBattleResult(int32_t index, int32_t completionStatus, int32_t playerId) {
    // Every machine sends its own result: the first ends the battle, a later one finds it ended.
    if (!EndBattleByIndex(index)) {
        dbLog("[BATTLE] Battle %d result (status %d) for a battle not running; dropped\n", index, completionStatus);
        return;
    }
    dbLog("[BATTLE] Battle %d complete: status %d, player %d\n", index, completionStatus, playerId);
    if (completionStatus == 0) ++gRunReach.mBattlesWon;  // status 0: the players won
    cScene* scene = GetScene();
    if (cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr)
        ai->OnBossBattleComplete(index, completionStatus, playerId);
}

// Compares addresses, not names. Null is ruled out first because it would otherwise match an empty
// slot.
int32_t cBattleManager::GetBattleIndex(const cBattleInterface* battle) const {
    for (int32_t i = 0; battle != nullptr && i < NUM_BATTLE_SLOTS; ++i)
        if (mBattles[i] == battle) return i;
    return -1;
}

// Registering a battle twice changes nothing. The entry it lands in is just the first free one and
// has no relation to its index; there are as many entries as battle slots, so the manager's own
// battles always fit.
void cBattleManager::RegisterBattle(cBattleInterface* battle) {
    if (battle == nullptr || IsBattleRegistered(battle)) return;
    for (cBattleInterface*& entry : mRegistered)
        if (entry == nullptr) {
            entry = battle;
            return;
        }
}

// Leaves a hole in the list, which the next registration fills.
void cBattleManager::UnregisterBattle(cBattleInterface* battle) {
    for (cBattleInterface*& entry : mRegistered)
        if (entry == battle) entry = nullptr;
}

// Null is never registered, although unused entries hold null.
bool cBattleManager::IsBattleRegistered(const cBattleInterface* battle) const {
    for (const cBattleInterface* entry : mRegistered)
        if (battle != nullptr && entry == battle) return true;
    return false;
}

// Any missing link from the scene to the level gives LEVEL_NONE_ID, so a pending start is then
// refused for a battle that belongs to a real level.
int32_t cBattleManager::CurrentLevelId() const {
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cLevel* level = ai != nullptr ? ai->GetLevel() : nullptr;
    return level != nullptr ? level->GetLevelId() : cBattleInterface::LEVEL_NONE_ID;
}

// ---- The world's moments ----

void cBattleManager::OnWorldReady() {
    // The test flag is read once here; the request is good for this one call only.
    const bool pending = gCustomTestBossTest != 0;
    if (pending) {
        // An index the interpreter left outside the table is none.
        const int32_t index = gCustomTestBossBattle;
        cBattleInterface* battle = GetBattle(index);
        const int32_t level = CurrentLevelId();
        if (battle != nullptr && level == battle->mLevelId && battle->mState != cBattleInterface::STATE_RUNNING) {
            dbLog("[BATTLE] Pending start of battle %d (%s) at world ready\n", index, battle->GetBattleName());
            // The global holds the opposite of what Start takes: 0 there passes 1 for mission
            // started, and any other value passes 0.
            battle->Start(gCustomTestBossNotMissionStarted == 0 ? 1 : 0);
        } else {
            dbLog("[BATTLE] Pending start of battle %d dropped: level %d is not its level\n", index, level);
        }
    }
    // Cleared whether the battle was started or dropped, so the next world ready does not repeat
    // the request.
    gCustomTestBossTest = 0;
    gCustomTestBossNotMissionStarted = 0;
    // Resuming comes after the pending start. A suspended battle resumed first could already be
    // running, and the check above would then refuse to start it.
    ResumeAll();
    // Picks up both the battle just started and those just resumed; RegisterBattle ignores one
    // that is already listed.
    for (cBattleInterface* battle : mBattles)
        if (battle != nullptr && battle->mState == cBattleInterface::STATE_RUNNING) RegisterBattle(battle);
}

void cBattleManager::OnLevelReady() { OnWorldReady(); }

// Calls on the battles whatever their state, so Suspend itself has to cope with a battle that is
// not running. ResumeAll relies on Resume in the same way.
void cBattleManager::SuspendAll() {
    for (cBattleInterface* battle : mBattles)
        if (battle != nullptr) battle->Suspend();
}

void cBattleManager::ResumeAll() {
    for (cBattleInterface* battle : mBattles)
        if (battle != nullptr) battle->Resume();
}

void cBattleManager::UnloadWorldData() {
    cScene* scene = GetScene();
    if (cBattleAssetManager* assets = scene != nullptr ? scene->GetBattleAssetManager() : nullptr) assets->Unload();
}

// The running battle is suspended before its assets go, so no update or event reaches it while
// they are unloaded. OnWorldReady later resumes it.
void cBattleManager::OnResetForReload() {
    if (cBattleInterface* battle = GetActiveBattle()) battle->Suspend();
    UnloadWorldData();
}

void cBattleManager::OnLevelTransitionFinishing() { OnResetForReload(); }

// The battles hear of the profile reset first, while the running one is still running; only then
// is it suspended and the assets unloaded.
void cBattleManager::OnProfileReset() {
    for (cBattleInterface* battle : mBattles)
        if (battle != nullptr) battle->OnProfileReset();
    OnResetForReload();
}

// Start and end test the same condition, so a suspend is matched by a resume. A cinematic that is
// not exclusive leaves the battle running through it.
void cBattleManager::OnCinematicStart(const cCinematic* cinematic) {
    if (cinematic == nullptr || !cinematic->mExclusive) return;
    SuspendAll();
    UnloadWorldData();
}

void cBattleManager::OnCinematicEnd(const cCinematic* cinematic) {
    if (cinematic == nullptr || !cinematic->mExclusive) return;
    ResumeAll();
}

void cBattleManager::OnSinglePlayerToMultiPlayer(int32_t value) {
    if (cBattleInterface* battle = GetActiveBattle()) battle->OnSinglePlayerToMultiPlayer(value);
}

// Two zombies come with this event and the later one is the struck one. The battle is given its
// index and body type instead of the pointer.
void cBattleManager::OnNotify61(cGameActor* attacker, cZombieInfo*, cProp*, cZombieInfo* zombie, tAIWord) {
    cBattleInterface* battle = GetActiveBattle();
    if (battle != nullptr && zombie != nullptr)
        battle->OnZombieDamaged(attacker, zombie->GetZombieIndex(), zombie->mBodyType);
}

// A kill reaches the battle through its damage hook; the prop involved is left out.
void cBattleManager::OnActorKilled(cGameActor* attacker, cProp*, cGameActor* victim) {
    if (cBattleInterface* battle = GetActiveBattle()) battle->OnActorDamaged(attacker, victim);
}

// Writes one forwarding method for each line of the event list. The header declares the methods
// from the same list, so the two cannot drift apart. A new line there also needs a method of the
// same name and arguments on cBattleInterface: OnKCTimeLeft here becomes a call of
// battle->OnKCTimeLeft.
#define BATTLE_FORWARD_DEFINE(name, ...)                                                           \
    void cBattleManager::name(AI_PARAMETERS(__VA_ARGS__)) {                                        \
        if (cBattleInterface* battle = GetActiveBattle()) battle->name(AI_ARGUMENTS(__VA_ARGS__)); \
    }
BATTLE_FORWARDED_EVENTS(BATTLE_FORWARD_DEFINE)
#undef BATTLE_FORWARD_DEFINE

void cBattleManager::Render(int32_t value) {
    // The late step reaches the battle as PostUpdate, with the integer turned into the float it
    // takes.
    if (cBattleInterface* battle = GetActiveBattle()) battle->PostUpdate(static_cast<float>(value));
}

/*
 * Carries a battle through its states: Start resets it, loads and places its data and sets it
 * running, Update steps it each frame until an outcome holds long enough to report, and End,
 * Suspend and Resume take it down or bring it back. Bosses, weapons and world enemies are kept as
 * handles in fixed slots, which the readiness, outcome, hit and save code all read. Start must
 * load the data before it places the player or registers bosses, because loading turns the file's
 * positions into the world. The host decides and broadcasts; a client waits for its session and
 * takes the host's list of enemies. Derived battles hook in through the virtual calls made along
 * the way.
 */
#include "source/common/ai/battlemanager/battleinterface.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/physicslib/common/physicsobject.h"
#include "library/renderlib/common/debugrender.h"
#include "library/renderlib/common/factorypools.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "platform/physics/physics.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/animatedsetpiece/animatedsetpiece.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/battlemanager/battleutil.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/ai/handlersupport.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/npcai/bossstates/bosslogic.h"
#include "source/common/ai/npcai/npcai.h"
#include "source/common/ai/pathfinding/pathfinder.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/actorcontroller/actorcontroller.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/level.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/core/serializeguard.h"
#include "source/common/online/onlinesession.h"
#include "source/common/render/renderview.h"

namespace {

// RestoreTimeScale writes this value as it stands; the scale in force before the end phase is not
// remembered.
constexpr float END_FRAME_TIME_SCALE = 1.0f;
// The battle's phantoms meet what the props meet in the world.
constexpr uint32_t PHANTOM_TYPE = 0;
constexpr uint32_t PHANTOM_MASK = 0x13CDBFB;
// A boss's hold on a player ends with the minigame's release mode.
constexpr int32_t BOSS_MINIGAME_RELEASE = 3;
constexpr const char* const TEST_WEAPONS[] = {"BaseballBat", "M16", "Broadsword", "Spear"};

// Cuts the text to NAME_LENGTH - 1 characters and always ends it with a terminator; a null text
// gives an empty string. The size is fixed here, so each buffer passed in must hold NAME_LENGTH
// characters.
void CopyText(char* out, const char* text) {
    std::snprintf(out, cBattleInterface::NAME_LENGTH, "%s", text != nullptr ? text : "");
}

// Used below as the test for "this actor is a boss". Null is answered with false, so callers pass
// a handle's Get() straight in.
bool IsAIControlledNPC(const cGameActor* actor) { return actor != nullptr && actor->IsPlayerControlState2(); }

// KIND_NONE is the highest valid value as well as the answer for no kind, so the range check lets
// it through. An actor not under AI control has no kind yet; RegisterBoss fills the kind in later
// for that reason.
int32_t BossKindOf(const cGameActor* actor) {
    if (!IsAIControlledNPC(actor)) return tBattleBossSlot::KIND_NONE;
    const cNPCItem* definition = actor->GetCharacterDefinition();
    const int32_t kind = definition != nullptr ? definition->mBossType : tBattleBossSlot::KIND_NONE;
    return kind >= 0 && kind <= tBattleBossSlot::KIND_NONE ? kind : tBattleBossSlot::KIND_NONE;
}

// False for a null actor: a missing actor is not a dead one. IsAlive relies on this to go on
// judging a boss by its stored slot while the actor is away.
bool IsActorDead(const cGameActor* actor) { return actor != nullptr && !actor->GetStatusInfo().IsAlive(); }

bool WaitingLogsOn() { return gLoadLog != 0 && gFinal == 0; }

// A client's session is fully connected while its mesh is; offline there is nothing to lose.
bool IsNetworkClient() { return !IsHostOrOffline(); }
bool IsSessionConnected() { return IsNetworkGameConnected(); }

// One slot as it travels: the byte fields as bytes.
struct tSlotRecord {
    // Serialise fills this struct by position in one braced list, so the order of the members here
    // must match the order there. The flags are bytes and not bool, so that a value other than 0
    // or 1 read from a stream can be seen and refused.
    uint8_t mUsed = 0;
    int32_t mBossKind = tBattleBossSlot::KIND_NONE;
    float mHealth = 0.0f;
    uint8_t mDead = 0;
    float mPosition[3] = {};
    float mHeading = 0.0f;
    uint8_t mExtra = 0;
};

bool IsByte(uint8_t value) { return value == 0 || value == 1; }

cAIManager* AIOf(cScene* scene) { return scene != nullptr ? scene->GetAIManager() : nullptr; }
cBattleManager* BattlesOf(cScene* scene) {
    cAIManager* ai = AIOf(scene);
    return ai != nullptr ? ai->GetBattleManager() : nullptr;
}
cEnvironmentManager* EnvironmentOf(cScene* scene) {
    cAIManager* ai = AIOf(scene);
    return ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
}

// The animated set pieces let go of every prop they carry.
void ClearSetPieces(cScene* scene) {
    cAIManager* ai = AIOf(scene);
    cAnimatedSetPiece* pieces = ai != nullptr ? ai->GetAnimatedSetPiece() : nullptr;
    if (pieces != nullptr) pieces->Reset();
}

// A phantom of no size at the point, in the physics world.
cPhysicsPhantomObject* MakePhantom(const COORD3& at) {
    auto* phantom = new cPhysicsPhantomObject(PHANTOM_TYPE, PHANTOM_MASK, 0);
    // The phantom is made with an empty box and gets its place from SetAabb before it enters the
    // world.
    phantom->mPhantom = physics::CreateAabbPhantom({}, {}, phantom, 0);
    phantom->SetAabb(at, at);
    phantom->AddToWorld();
    return phantom;
}

// Takes the pointer by reference and nulls it, so a second call does nothing and the null tests
// that decide whether to make a phantom stay right. The order matters: out of the world first,
// then the physics phantom, then the object that holds it.
void ReleasePhantom(cPhysicsPhantomObject*& phantom) {
    if (phantom == nullptr) return;
    phantom->RemoveFromWorld();
    physics::DestroyPhantom(phantom->mPhantom);
    delete phantom;
    phantom = nullptr;
}

cZombieManager* ZombiesOf(cScene* scene) { return scene != nullptr ? scene->GetZombieManager() : nullptr; }

// The zombie of a peer's index: only within the table and in use.
cZombieInfo* ResolveZombie(cScene* scene, int32_t index) {
    cZombieManager* zombies = ZombiesOf(scene);
    return zombies != nullptr ? zombies->ResolveZombieIndex(index) : nullptr;
}

template <typename tEntry>
tEntry* EntryOf(const tSpawnedList& list, int32_t i) {
    // The list holds untyped pointers and the cast is unchecked, so the caller must name the entry
    // type that belongs to the list it took. An index out of range or a list with no storage gives
    // null.
    return list.mObjects != nullptr && i >= 0 && i < list.mCount ? static_cast<tEntry*>(list.mObjects[i]) : nullptr;
}

}  // namespace

tBattleDebugSwitches gBattleDebug;

int32_t cBattleInterface::WorldEnemyZombieType(int32_t subType) {
    // The order is not plain counting: sub-type 2 gives 26, 3 gives 25 and 4 gives 24. A sub-type
    // outside 0 to 4 gives 255. OnZombieDamaged scores only types 22 to 26, so a type added here
    // must be added to its range too.
    static constexpr int32_t TYPES[5] = {22, 23, 26, 25, 24};
    return subType >= 0 && subType < 5 ? TYPES[subType] : 255;
}

tBattleDamageTuning::tBattleDamageTuning() {
    static constexpr float FIRST_FACTORS[8] = {0.6f, 0.75f, 0.75f, 0.6f, 0.5f, 0.5f, 0.6f, 0.75f};
    // Only the factors are set here. ScaleHitDamage skips a row whose mItemId is negative, so a
    // factor has no effect until its row names an item.
    for (int32_t i = 0; i < 8; ++i) mRows[i].mFactor = FIRST_FACTORS[i];
    // Three of the rows apply to the special weapons too.
    mRows[0].mAppliesToSpecial = mRows[3].mAppliesToSpecial = mRows[6].mAppliesToSpecial = true;
}

cBattleInterface::cBattleInterface(cScene* scene) : cBattleInterface(tBattleRecord{scene}) {}

cBattleInterface::cBattleInterface(const tBattleRecord& record) : mScene(record.mScene) {
    CopyText(mName, record.mName);
    mIndex = record.mIndex;
    mLevelId = record.mLevelId;
    CopyText(mBattleFile, record.mBattleFile);
    CopyText(mPathFile, record.mPathFile);
    // A bank without ".big" ("data/anim/battle/nil") is none.
    CopyText(mAnimBank, record.mAnimBank != nullptr && std::strstr(record.mAnimBank, ".big") ? record.mAnimBank : "");
    for (COORD3& start : mPlayerStartPos) start = COORD3(0.0f, 0.0f, 0.0f);
    // Reset calls the virtual ResetBattle. During construction the derived part does not exist
    // yet, so the version that runs here is not the derived one; a derived battle's fields must
    // start from their own initialisers.
    Reset();
}

cBattleInterface::~cBattleInterface() {
    RestoreTimeScale();
    ReleasePhantoms();
}

void cBattleInterface::Reset() {
    // Comes first so that a battle restarted in its slowed end phase gives the clock back. It does
    // nothing unless this battle holds the time scale, which also makes it harmless from the
    // constructor.
    RestoreTimeScale();
    mOrigin = COORD3(0.0f, 0.0f, 0.0f);
    mHeading = 0.0f;
    mMissionStarted = true;
    mState = STATE_IDLE;
    mElapsed = 0.0f;
    ClearEndTime();
    mDataLoaded = false;
    mReady = false;
    mHitCounts = false;
    mLoadWorldEnemyCoop = false;
    // The phantoms go with their handles: nothing else would take them out of the world.
    ReleasePhantoms();
    for (int32_t& score : mPlayerScore) score = 0;
    for (tZombieHandle& enemy : mWorldEnemies) enemy.Clear();
    ClearWeaponsAndSlots();
    for (float& time : mLastObjectHitTime) time = 0.0f;
    // Last, so a derived battle resets its own fields on top of a base that is already clean. The
    // player starts and the placed origin and heading are left as they are, because
    // PlaceBattleData may need them again.
    ResetBattle();
}

float cBattleInterface::Now() const { return mScene != nullptr ? mScene->GetElapsedSeconds() : 0.0f; }

int32_t cBattleInterface::CurrentLevelId() const {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    const cLevel* level = ai != nullptr ? ai->GetLevel() : nullptr;
    // With no scene, AI manager or level the answer is LEVEL_NONE_ID, so IsInBattleLevel is then
    // false for a battle that names a real level.
    return level != nullptr ? level->GetLevelId() : LEVEL_NONE_ID;
}

bool tBattleVolume::Contains(const COORD3& point) const {
    if (!mUsed) return false;
    // Both ends of the height range count as inside. A volume without a height reaches up and down
    // without limit.
    if (mHasHeight && (point.y < mBottom || point.y > mTop)) return false;
    if (!mIsCircle) return IsPointInPolygonXZ(point, mCorners, NUM_CORNERS);
    const float dx = point.x - mCentreX, dz = point.z - mCentreZ;
    // Compares squares to spare the root, with the edge inside: for radius 5, a point 3 and 4 away
    // gives 25 <= 25 and is contained.
    return dx * dx + dz * dz <= mRadius * mRadius;
}

bool cBattleInterface::IsInBattleLevel() const { return CurrentLevelId() == mLevelId; }

cGameActor* cBattleInterface::GetBossActor(int32_t slot) const {
    // Null has two meanings for the caller: the slot number is out of range, or the slot has no
    // living handle at the moment. The second is normal before registration and after a suspend.
    return slot >= 0 && slot < NUM_BOSS_SLOTS ? mBosses[slot].mActor.Get() : nullptr;
}

cDynamicProp* cBattleInterface::GetWeapon(int32_t index) const {
    return index >= 0 && index < NUM_WEAPONS ? mWeapons[index].Get() : nullptr;
}

void cBattleInterface::ClearWeaponsAndSlots() {
    for (tPropHandle& weapon : mWeapons) {
        // The release must come before Clear, since it needs the prop the handle still names.
        // Dropping the handle alone would leave the prop's audio bank request set.
        ReleaseBattleWeapon(weapon.Get());
        weapon.Clear();
    }
    for (bool& extra : mWeaponExtra) extra = false;
    for (tBattleBossSlot& slot : mBosses) slot = tBattleBossSlot();
}

void cBattleInterface::RestoreTimeScale() {
    // Nothing else brings the game's clock back to speed after the end phase slowed it.
    if (!mHoldsTimeScale) return;
    gTimeScale = END_FRAME_TIME_SCALE;
    mHoldsTimeScale = false;
}

// ---- Start, end, suspend, resume ----

void cBattleInterface::Start(int32_t missionStarted) {
    cBattleManager* battles = BattlesOf(mScene);
    cBattleInterface* running = battles != nullptr ? battles->GetActiveBattle() : nullptr;
    // Starting the battle that already runs is ignored, so its scores, boss slots and elapsed time
    // are kept.
    if (running == this) return;
    if (running != nullptr) {
        dbLog("***  Error (mission flow?) current battle [%d] should be ended before the next battle [%d] is allowed "
              "to begin.\n (Infinite loading bug.)\n",
              running->mIndex, mIndex);
        dbAssert(false);
        running->End();
    }
    // A battle starts while its level plays, when the primary heap takes no permanent blocks: the
    // models and instances its start makes (the hangman's noose links among them) take top-end blocks,
    // released with the battle.
    const cModelHeapScope modelHeap(0, MEM_TEMP);
    // Must come before the state is set, because Reset puts the state back to idle and marks the
    // battle as mission-started.
    Reset();
    mState = STATE_RUNNING;
    // A final build treats each start as a mission start, so the test weapons further down are
    // never spawned there.
    mMissionStarted = gFinal != 0 ? true : missionStarted != 0;
    for (int32_t& score : mPlayerScore) score = 0;
    dbLog("[BATTLE] Battle %d (%s) started, %s\n", mIndex, mName, mMissionStarted ? "by a mission" : "for a test");
    if (cAVManager* av = AIOf(mScene) != nullptr ? AIOf(mScene)->GetAVManager() : nullptr) av->BossBattleStarts(mName);
    // The order of these four calls is fixed. Loading places the nodes in the world; OnStart may
    // then look nodes up, as the magicians' battle does; the player start positions are filled by
    // the placing; and registering bosses comes last, when all of that can be used.
    LoadBattleData(mBattleFile);
    OnStart();
    PlacePlayerAtStart();
    RegisterBosses();
    if (!mMissionStarted && IsHostOrOffline())
        SpawnTestWeapons(TEST_WEAPONS, static_cast<int32_t>(sizeof(TEST_WEAPONS) / sizeof(TEST_WEAPONS[0])));
}

void cBattleInterface::SpawnTestWeapons(const char* const* names, int32_t count) {
    cEnvironmentManager* environment = EnvironmentOf(mScene);
    const cGameActor* player = mScene != nullptr ? mScene->GetPlayer(mScene->GetLocalUserPlayer()) : nullptr;
    // All the weapons are asked for at one point: the local player's position, or the battle's
    // origin when there is no such player.
    const COORD3 at = player != nullptr ? player->GetPosition() : mOrigin;
    for (int32_t i = 0; environment != nullptr && i < count; ++i) {
        tPropSpawnRequest request;
        request.Set(names[i], at, 0, 0);
        environment->RequestSpawnProp(request, "battle", __LINE__);
        dbLog("[BATTLE] Battle %d test weapon %s requested\n", mIndex, names[i]);
    }
}

// Undoes what bosses and players hold of each other, on the host only. End and Suspend call it
// while the boss slots still have their actors; once the handles are cleared, the first loop would
// find nobody to release.
void cBattleInterface::ReleaseBossAIState() {
    if (!IsHostOrOffline()) return;
    for (tBattleBossSlot& slot : mBosses) {
        cGameActor* boss = slot.mActor.Get();
        if (!IsAIControlledNPC(boss)) continue;
        if (cNPCStatusInfo* status = boss->GetNPCStatusInfo()) status->mBossStateInfo.mTargeting.mTarget.Clear();
        // The boss's collision grouping ends and its animation partner goes.
        BossUtilEndCollisionGroup(boss);
        BossUtilClearAnimPartner(boss, nullptr);
    }
    cActorManager* actors = mScene != nullptr ? mScene->GetActorManager() : nullptr;
    cBroadcastManager* broadcasts = BattleBroadcasts(mScene);
    for (int32_t i = 0; actors != nullptr && i < NUM_ACTORS; ++i) {
        cGameActor* actor = actors->GetActor(i);
        // The second pass covers the other side of the hold: every actor that is not a boss, and
        // not just the players, is checked for a minigame with one.
        if (actor == nullptr || IsAIControlledNPC(actor)) continue;
        cHumanStatusInfo::tButtonMinigameStatus& held = actor->GetStatusInfo().mButtonMinigame;
        if (!held.mBossGame) continue;
        // The boss lets go of the player: the minigame's release on every machine, then the player's
        // own hold on it ends here.
        if (broadcasts != nullptr) {
            // The event is built from held.mBoss, so it has to be sent before the two lines below
            // clear that hold. Without a broadcast manager the hold still ends on this machine.
            cBossMinigameBroadcastEvent release(held.mBoss.Get(), actor, BOSS_MINIGAME_RELEASE, false, 0, 0.0f, true);
            broadcasts->Broadcast(release, __FILE__, __LINE__);
        }
        held.mBossGame = false;
        held.mBoss.Clear();
        dbLog("[BATTLE] Battle %d lets go of actor %d held by a boss\n", mIndex, i);
    }
}

void cBattleInterface::ReleasePhantoms() {
    ReleasePhantom(mAreaPhantom);
    for (cPhysicsPhantomObject*& phantom : mBossPhantoms) ReleasePhantom(phantom);
}

void cBattleInterface::RemoveWorldEnemies() {
    cZombieManager* zombies = ZombiesOf(mScene);
    for (tZombieHandle& enemy : mWorldEnemies) {
        cZombieInfo* zombie = enemy.Get();
        // An enemy already freed gives null and needs no destroy request, but its handle is
        // cleared all the same, so CountWorldEnemies sees an empty list afterwards.
        if (zombie != nullptr && zombies != nullptr) zombies->RequestDestroyZombie(zombie->GetZombieIndex(), 3);
        enemy.Clear();
    }
}

void cBattleInterface::End() {
    // Only a running battle has bosses to release and gets OnEnd. A suspended one let go of its
    // actors in Suspend.
    if (mState == STATE_RUNNING) {
        ReleaseBossAIState();
        OnEnd();
    }
    // Read before the state becomes ended. Ending a battle that was idle or had already ended
    // still clears and unloads it, but gives no second log line or audio-visual notice.
    const bool wasRunning = mState == STATE_RUNNING || mState == STATE_SUSPENDED;
    ClearWeaponsAndSlots();
    UnloadBattleData();
    mLoadWorldEnemyCoop = false;
    RestoreTimeScale();
    mState = STATE_ENDED;
    if (!wasRunning) return;
    dbLog("[BATTLE] Battle %d (%s) ended\n", mIndex, mName);
    if (cAVManager* av = AIOf(mScene) != nullptr ? AIOf(mScene)->GetAVManager() : nullptr) av->BossBattleEnds(mName);
}

void cBattleInterface::Suspend() {
    if (mState != STATE_RUNNING) return;
    // Has to run before the loop below clears the actor handles it works through.
    ReleaseBossAIState();
    mState = STATE_SUSPENDED;
    OnSuspend();
    for (tBattleBossSlot& slot : mBosses) {
        if (!slot.mActor.Get()) continue;
        // Health, death, place and heading are copied while the actor can still be reached. Used
        // and kind stay in the slot, and RegisterBoss uses them to recognise the boss when it
        // comes back and to return its health.
        CopyActorIntoSlot(slot);
        slot.mActor.Clear();
    }
    RemoveWorldEnemies();
    for (tPropHandle& weapon : mWeapons) {
        ReleaseBattleWeapon(weapon.Get());
        weapon.Clear();
    }
    UnloadBattleData();
    // Makes Update go through the readiness checks and OnReady again after a resume, since bosses
    // and weapons have to be found anew.
    mReady = false;
    RestoreTimeScale();
    dbLog("[BATTLE] Battle %d (%s) suspended\n", mIndex, mName);
}

void cBattleInterface::Resume() {
    // Resuming needs both a suspended state and the battle's own level. In any other level the
    // battle stays suspended and the call can simply be made again later.
    if (mState != STATE_SUSPENDED || !IsInBattleLevel()) return;
    mReady = false;
    mState = STATE_RUNNING;
    for (int32_t& score : mPlayerScore) score = 0;
    dbLog("[BATTLE] Battle %d (%s) resumed\n", mIndex, mName);
    PrepareData();
    const int32_t outcome = GetPlayersOutcome();
    if (outcome != OUTCOME_UNDECIDED) BroadcastEndDelta(GetEndDelay());
}

void cBattleInterface::LoadBattleData(const char* file) {
    InitBattleState();
    if (!mDataLoaded) {
        // A battle with no file for its level runs on its base data.
        cBattleAssetManager* assets = mScene != nullptr ? mScene->GetBattleAssetManager() : nullptr;
        // The last argument tells the asset manager whether this is a test start. An animation
        // bank is passed only when the record named a real one; otherwise it is null, not an empty
        // string.
        if (assets != nullptr && file != nullptr && file[0] != '\0')
            assets->Load(file, mAnimBank[0] != '\0' ? mAnimBank : nullptr, !mMissionStarted);
        if (cBattleManager* battles = BattlesOf(mScene)) battles->RegisterBattle(this);
        // Needs the lists that Load has just filled. It runs under the mDataLoaded guard, so a
        // repeated call neither loads nor places again.
        PlaceBattleData();
        mDataLoaded = true;
        dbLog("[BATTLE] Battle %d data loaded from %s\n", mIndex, file != nullptr ? file : "");
    }
    // Outside the guard above because UnloadBattleData releases the phantoms even when no data is
    // loaded; the null test keeps it to one phantom.
    if (mAreaPhantom == nullptr) mAreaPhantom = MakePhantom(COORD3(0.0f, 0.0f, 0.0f));
}

void cBattleInterface::UnloadBattleData() {
    ReleasePhantoms();
    if (!mDataLoaded) return;
    // Only a test battle gives its assets back here. A mission-started battle leaves the lists
    // loaded, which is why PlaceBattleData has to recognise lists it has already turned. The set
    // pieces let go of their props before the unload.
    if (!mMissionStarted) {
        ClearSetPieces(mScene);
        if (cBattleAssetManager* assets = mScene != nullptr ? mScene->GetBattleAssetManager() : nullptr)
            assets->Unload();
    }
    if (cBattleManager* battles = BattlesOf(mScene)) battles->UnregisterBattle(this);
    mDataLoaded = false;
}

void cBattleInterface::PlacePlayerAtStart() {
    // A mission start moves the player only when mTeleportWhenMissionStarted is set, while a test
    // start needs mTeleportPlayers alone. Only the local user's player is moved, to the start with
    // the same number as the player, so player 1 takes start 1.
    if ((mMissionStarted && !mTeleportWhenMissionStarted) || !mTeleportPlayers || mScene == nullptr) return;
    const int32_t local = mScene->GetLocalUserPlayer();
    if (local < 0 || local >= NUM_PLAYER_STARTS) return;
    cGameActor* player = mScene->GetPlayer(local);
    if (player == nullptr) return;
    player->SetPosition(mPlayerStartPos[local]);
    player->SetHeading(mPlayerStartHeading[local]);
    // A warp commits the placement: the character proxy the player follows goes with it.
    player->GetController().Warp(mPlayerStartPos[local], mPlayerStartHeading[local]);
    dbLog("[BATTLE] Battle %d placed player %d at %.2f, %.2f, %.2f\n", mIndex, local, mPlayerStartPos[local].x,
          mPlayerStartPos[local].y, mPlayerStartPos[local].z);
}

// ---- The frame step ----

void cBattleInterface::Update(float dt) {
    // An idle, suspended or ended battle takes no time: mElapsed grows only while running. It does
    // go on growing during the waits below.
    if (mState != STATE_RUNNING) return;
    mElapsed += dt;
    if (IsNetworkClient() && !IsSessionConnected()) {
        dbLog("[BATTLE] Battle %d ends: the session is gone\n", mIndex);
        End();
        return;
    }
    // Set by SpawnWorldEnemies in a connected game. The host leaves this wait when it has sent its
    // list in HandleBattleEvent, a client when it has taken one in TakeEnemies. Until then the
    // battle does not step, so an outcome cannot be judged from a list that is not there yet.
    if (mLoadWorldEnemyCoop) {
        if (WaitingLogsOn()) dbPrintf("WAITING: mLoadWorldEnemyCoop = %c!\n", 'Y');
        return;
    }
    // Repeated every frame, because a boss may appear late, may come under AI control later or may
    // return after a suspend. Registration therefore has to be harmless when nothing has changed.
    RegisterBosses();
    if (!mReady) {
        if (!CheckBossesReady()) return;
        if (IsHostOrOffline()) {
            // The host's own set-up runs before the set-up shared with clients, so OnReady can
            // build on it. mReady is set after both, and GetPlayersOutcome stays undecided until
            // then.
            OnReadyHost();
            OnReady();
            mReady = true;
        } else if (GetActiveOnlineUser().mHasSession && IsSessionConnected()) {
            // A client runs its set-up once its session's world is there; until then it asks again. The
            // session's flow command with each boss's network id is the online sessions' (not built).
            OnReady();
            mReady = true;
        }
        if (!mReady) return;
        dbLog("[BATTLE] Battle %d ready\n", mIndex);
    }
    UpdateBattle(dt);
    const int32_t outcome = GetPlayersOutcome();
    if (outcome == OUTCOME_UNDECIDED) {
        // An outcome that stops holding, as when another boss registers, cancels the countdown;
        // the next outcome starts a new one from zero.
        ClearEndTime();
        RestoreTimeScale();
        return;
    }
    // Written every frame of the end phase. The flag beside it is what allows RestoreTimeScale to
    // undo it, so the two lines belong together.
    gTimeScale = GetEndTimeScale();
    mHoldsTimeScale = true;
    if (!mHasEndTime) BroadcastEndDelta(0.0f);
    // BroadcastEndDelta sets the end time itself only when there is no broadcast manager. With
    // one, the time may still be missing here, or handling the event may have changed the state,
    // so both are tested again.
    if (mState != STATE_RUNNING || !mHasEndTime) return;
    if (Now() - mEndTime > GetEndDelay()) {
        int32_t status = 0;
        int32_t playerId = 0;
        GetReportedResult(outcome, &status, &playerId);
        dbLog("[BATTLE] Battle %d result: outcome %d, status %d, player %d\n", mIndex, outcome, status, playerId);
        BroadcastBattleAction(status, playerId);
        // Handling the broadcast may already have ended the battle. If not, marking it ended stops
        // Update, so the result goes out once. The data stays loaded until End is called.
        if (mState != STATE_ENDED) {
            RestoreTimeScale();
            mState = STATE_ENDED;
        }
    }
}

void cBattleInterface::GetReportedResult(int32_t outcome, int32_t* status, int32_t* playerId) const {
    *status = 0;
    *playerId = 0;
    if (outcome == OUTCOME_WON) {
        // The outcome for the host still credits the player with the higher score in a connected
        // game. A tie goes to player 0: scores 4 and 4 report 0, scores 4 and 5 report 1.
        if (IsSessionConnected() && mPlayerScore[1] > mPlayerScore[0]) *playerId = 1;
    } else if (outcome == OUTCOME_WON_ON_CLIENT) {
        *playerId = 1;
    } else if (outcome == OUTCOME_LOST) {
        *status = 1;
    }
}

void cBattleInterface::PostUpdate(float value) {
    if (mState != STATE_RUNNING) return;
    PostUpdateBattle(value);
    // The displays come after the derived battle's own step, so they show where things stand at
    // the end of the frame.
    if (gFinal == 0) DrawDebugDisplays();
}

// Writes two lines for each object found, one in world and one in battle coordinates, and returns
// the number of lines. Lines must have room for capacity rows of 96 characters; longer text is
// cut.
int32_t cBattleInterface::FormatPositionLines(char (*lines)[96], int32_t capacity) const {
    struct tObject {
        const char* mName;
        bool mFound;
        COORD3 mPosition;
        float mHeading;
    } objects[4] = {{"PLAYER POS", false, {}, 0.0f}, {"CAMERA POS", false, {}, 0.0f}, {"BOSS 0", false, {}, 0.0f},
                    {"BOSS 1", false, {}, 0.0f}};
    if (const cGameActor* player = mScene != nullptr ? mScene->GetPlayer(mScene->GetLocalUserPlayer()) : nullptr)
        objects[0] = {"PLAYER POS", true, player->GetPosition(), player->GetHeading()};
    const cGame* game = cGame::Instance();
    if (const cRenderView* view = game != nullptr ? game->GetViewport(cRenderView::MAIN_VIEW) : nullptr) {
        const COORD3& look = view->GetCamera().mLook;
        // A camera has no stored heading, so one is made from its look direction: looking along +z
        // gives 0, along +x about 1.5708.
        objects[1] = {"CAMERA POS", true, view->GetCamera().mPosition, std::atan2(look.x, look.z)};
    }
    for (int32_t slot = 0; slot < 2; ++slot)
        if (const cGameActor* boss = GetBossActor(slot))
            objects[2 + slot] = {objects[2 + slot].mName, true, boss->GetPosition(), boss->GetHeading()};
    int32_t written = 0;
    for (const tObject& object : objects) {
        // An object is written with both its lines or not at all: with capacity 3, the first found
        // object takes two lines and the rest are skipped.
        if (!object.mFound || written + 2 > capacity) continue;
        const COORD3 local = WorldToLocal(object.mPosition);
        std::snprintf(lines[written++], 96, "%s (global) %4.2f, %4.2f, %4.2f, %2.4f", object.mName, object.mPosition.x,
                      object.mPosition.y, object.mPosition.z, object.mHeading);
        // The heading relative to the battle is a plain difference and is not wrapped, so it can
        // lie outside one turn.
        std::snprintf(lines[written++], 96, "%s (battle) %4.2f, %4.2f, %4.2f, %2.4f", object.mName, local.x, local.y,
                      local.z, object.mHeading - mHeading);
    }
    return written;
}

void cBattleInterface::DrawDebugDisplays() const {
    cDebugRender* debug = GetDebugRender();
    // The path is searched whether or not a renderer draws it, so that its record tells what it found.
    mDebugPath.ClearPoints();
    if (gBattleDebug.mPath) DrawDebugPath(debug);
    if (debug == nullptr) return;
    if (gBattleDebug.mPositions) {
        char lines[8][96];
        const int32_t count = FormatPositionLines(lines, 8);
        // Each object's two lines 0.02 apart, the objects 0.025 apart.
        float row = 0.26f;
        // After an even line comes the small gap and after an odd one the larger: the rows fall at
        // 0.26, 0.28, 0.305 and 0.325.
        for (int32_t i = 0; i < count; ++i) {
            debug->DrawText(0.06f, row, 1.0f, 1.0f, 1.0f, 1.0f, lines[i], 0.0f, true, 1.0f);
            row += (i % 2 == 0) ? 0.02f : 0.025f;
        }
    }
    static const float NODE_COLOUR[4] = {0.0f, 1.0f, 1.0f, 1.0f};
    static const float PLAYER_COLOUR[4] = {1.0f, 0.0f, 1.0f, 1.0f};
    if (gBattleDebug.mBossNodes) {
        const cBattleAssetManager* assets = mScene != nullptr ? mScene->GetBattleAssetManager() : nullptr;
        const tSpawnedList* list = assets != nullptr ? &assets->GetList(cBattleAssetManager::SPAWNED_BOSS_NODES) : nullptr;
        for (int32_t i = 0; list != nullptr && i < list->mCount; ++i) {
            cLevelBossNode* node = EntryOf<cLevelBossNode>(*list, i);
            if (node != nullptr && node->mObject != nullptr && node->mObject->mBossKind == gBattleDebug.mBossNodeKind)
                debug->DrawCross(node->mPosition, 0.25f, NODE_COLOUR, 0.0f, 0);
        }
    }
    if (gBattleDebug.mPlayerMarker) {
        if (const cGameActor* player = mScene != nullptr ? mScene->GetPlayer(mScene->GetLocalUserPlayer()) : nullptr)
            debug->DrawCross(player->GetPosition(), 0.5f, PLAYER_COLOUR, 0.0f, 0);
    }
}

void cBattleInterface::DrawDebugPath(cDebugRender* debug) const {
    static const float PATH_COLOUR[4] = {1.0f, 1.0f, 0.0f, 1.0f};
    // One search space for the display, made when it is first switched on.
    static cWorkSpace* space = new cWorkSpace();
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    const cNPCAI* npcAI = ai != nullptr ? static_cast<const cNPCAI*>(ai->GetMember(AI_MEMBER_NPC_AI)) : nullptr;
    cPathFinder* finder = npcAI != nullptr ? npcAI->GetPathFinder(cNPCAI::PATH_FINDER_EVERYONE) : nullptr;
    // The player is only looked up when a path finder exists, so the one null test below covers a
    // missing scene, AI manager and finder as well.
    const cGameActor* player = finder != nullptr ? mScene->GetPlayer(mScene->GetLocalUserPlayer()) : nullptr;
    if (player == nullptr) return;
    const int32_t count = FindDebugPath(*finder, *space, player->GetPosition(), gBattleDebug.mPathTarget, &mDebugPath);
    // The search runs each frame, but a line is logged only when the number of points changes,
    // which keeps a steady path from flooding the log.
    if (count != mDebugPathLogged) {
        mDebugPathLogged = count;
        const COORD3 end = count > 0 ? mDebugPath.GetPoint(count - 1) : gBattleDebug.mPathTarget;
        dbLog("[BATTLE] Battle %d path display: %d points to %.2f, %.2f, %.2f\n", mIndex, count, end.x, end.y, end.z);
    }
    // Lines join neighbouring points, so a path of one point or none draws nothing. The renderer
    // may be null here, because the search is also made for its record.
    for (int32_t i = 0; debug != nullptr && i + 1 < count; ++i)
        debug->DrawLineSimple(mDebugPath.GetPoint(i), mDebugPath.GetPoint(i + 1), PATH_COLOUR, 0.0f, 0);
}

// Delta says how long ago the end phase began: 0 starts the full wait now, and GetEndDelay() makes
// the wait count as already served. With no broadcast manager the time is set on this machine
// directly.
void cBattleInterface::BroadcastEndDelta(float delta) {
    cBroadcastManager* broadcasts = BattleBroadcasts(mScene);
    if (broadcasts == nullptr) {
        SetEndTime(Now() - delta);
        return;
    }
    cBossBattleActionBroadcastEvent end;
    end.mBattleType = mIndex;
    end.SetEndDeltaTime(delta);
    broadcasts->Broadcast(end, __FILE__, __LINE__);
}

void cBattleInterface::BroadcastBattleAction(int32_t status, int32_t playerId) {
    cBroadcastManager* broadcasts = BattleBroadcasts(mScene);
    if (broadcasts == nullptr) return;
    cBossBattleActionBroadcastEvent result;
    result.SetCompletion(mIndex, status, playerId);
    broadcasts->Broadcast(result, __FILE__, __LINE__);
}

// ---- Bosses and weapons ----

bool cBattleInterface::IsAlive(const tBattleBossSlot& slot) const {
    // The actor and the stored slot both have a say. The slot's flag and health decide alone while
    // the actor is gone, as after a suspend. A boss without a kind is never alive. Only health
    // below zero counts as down here; exactly 0 is left to the two death tests.
    const cGameActor* actor = slot.mActor.Get();
    return slot.mUsed && slot.mBossKind != tBattleBossSlot::KIND_NONE && !IsActorDead(actor) && !slot.mDead &&
           !(slot.mHealth < 0.0f);
}

uint8_t cBattleInterface::GetSpecialHitMark(const tHitInfo& hit) { return hit.mFromObject ? 1 : 0; }

int32_t cBattleInterface::GetPlayersOutcome() {
    // Before the battle is ready the slots may still be filling, and bosses not yet registered
    // must not look like beaten ones.
    if (!mReady) return OUTCOME_UNDECIDED;
    bool anyActor = false;
    for (const tBattleBossSlot& slot : mBosses) {
        if (slot.mActor.Get() != nullptr) anyActor = true;
        // One living boss is enough to keep the battle open, so the win needs every used slot with
        // a kind to be down.
        if (IsAlive(slot)) return OUTCOME_UNDECIDED;
    }
    // With no actor in any slot there is no one to have beaten, so an empty table is not a win.
    if (!anyActor) return OUTCOME_UNDECIDED;
    return IsHostOrOffline() ? OUTCOME_WON : OUTCOME_WON_ON_CLIENT;
}

bool cBattleInterface::CheckBossesReady() {
    bool used[NUM_BOSS_SLOTS];
    // Waits for the slots registered so far. A battle that must wait for a boss not yet found can
    // call CheckBossesReadyFor with its own list.
    for (int32_t i = 0; i < NUM_BOSS_SLOTS; ++i) used[i] = mBosses[i].mUsed;
    return CheckBossesReadyFor(used, "");
}

// Checks bosses, then weapons, then the battle's own registration, and stops at the first thing
// missing, so the log names one obstacle at a time. The who text is put before each message to
// tell apart callers with different lists.
bool cBattleInterface::CheckBossesReadyFor(const bool awaited[NUM_BOSS_SLOTS], const char* who) {
    const bool log = WaitingLogsOn();
    for (int32_t i = 0; i < NUM_BOSS_SLOTS; ++i) {
        if (!awaited[i]) continue;
        const cGameActor* actor = mBosses[i].mActor.Get();
        if (actor == nullptr) {
            if (log) dbPrintf("WAITING: %sboss actor(%d) is NULL!\n", who, i);
            return false;
        }
        if (!IsActorLoadedByAllPlayers(actor)) {
            const cNPCItem* definition = actor->GetCharacterDefinition();
            const char* name = definition != nullptr && definition->GetName() != nullptr ? definition->GetName() : "null";
            if (log) dbPrintf("WAITING: %sboss actor(%d - %s) is not loaded by all!\n", who, i, name);
            return false;
        }
    }
    for (int32_t i = 0; i < NUM_WEAPONS; ++i) {
        cDynamicProp* weapon = mWeapons[i].Get();
        // An unregistered weapon, or one without a transform, does not hold the battle up.
        if (weapon == nullptr || weapon->mTransform == nullptr) continue;
        const uint32_t flag2 = weapon->mTransform->mFlag2;
        if ((flag2 & WEAPON_CREATED_BITS) == WEAPON_CREATED_BITS) continue;
        // A weapon that is not finished is stepped here, since the battle's own step does not run
        // yet. The flags were read before this step, so the weapon can pass on the next call at
        // the earliest. One unfinished weapon is stepped per call.
        weapon->Update(WEAPON_CREATION_STEP);
        if (log)
            dbPrintf("WAITING: %sboss weapon(%d - %s) isn't created completely (flag1=0x%x flag2=0x%x)\n", who, i,
                     weapon->GetName(), weapon->mTransform->mFlag, flag2);
        return false;
    }
    if (!CheckRegistration()) {
        if (log) dbPrintf("WAITING: %sCheckRegistration() failed!\n", who);
        return false;
    }
    return true;
}

void cBattleInterface::CopyActorIntoSlot(tBattleBossSlot& slot) {
    const cGameActor* actor = slot.mActor.Get();
    // With no actor the slot keeps what it had. Serialise relies on this: a suspended battle is
    // saved with the values that Suspend stored.
    if (actor == nullptr) return;
    slot.mHealth = actor->GetStatusInfo().GetHealth();
    slot.mDead = IsActorDead(actor);
    slot.mPosition = actor->GetPosition();
    slot.mHeading = actor->GetHeading();
}

// Safe to call every frame: a slot that is already settled falls through all three branches. The
// result is true only when the named actor exists and is under AI control; an actor found earlier
// still takes its slot but returns false.
bool cBattleInterface::RegisterBoss(const char* name, int32_t slotIndex) {
    if (slotIndex < 0 || slotIndex >= NUM_BOSS_SLOTS || name == nullptr || mScene == nullptr) return false;
    cActorManager* actors = mScene->GetActorManager();
    cGameActor* actor = actors != nullptr ? actors->FindNPCByName(name, false) : nullptr;
    if (actor == nullptr) return false;
    tBattleBossSlot& slot = mBosses[slotIndex];
    const int32_t kind = BossKindOf(actor);
    if (!slot.mUsed) {
        slot.mUsed = true;
        slot.mActor = tActorHandle::Of(actor);
        slot.mBossKind = kind;
        // The slot is filled before OnBossRegistered is called, so a derived battle can already
        // use GetBossActor and the stored place in that hook.
        CopyActorIntoSlot(slot);
        dbLog("[BATTLE] Battle %d boss %d registered: %s, kind %d\n", mIndex, slotIndex, name, kind);
        OnBossRegistered(actor, slotIndex);
    } else if (slot.mBossKind == tBattleBossSlot::KIND_NONE && kind != tBattleBossSlot::KIND_NONE &&
               slot.mActor.Get() == actor) {
        // Found before its AI took it over: its kind counts from then, else the battle would be won
        // at once with a boss that never counted as alive.
        slot.mBossKind = kind;
        // Until this point IsAlive answered false for the slot because it had no kind.
        dbLog("[BATTLE] Battle %d boss %d is kind %d\n", mIndex, slotIndex, kind);
    } else if (slot.mBossKind == kind && slot.mActor.Get() == nullptr) {
        // Back after a suspend: the boss takes up where it was left.
        slot.mActor = tActorHandle::Of(actor);
        // Without this the boss would come back with the health of a newly made actor instead of
        // what the players had left it.
        actor->GetStatusInfo().SetHealth(slot.mHealth);
    }
    if (!IsAIControlledNPC(actor)) return false;
    // The boss's phantom, made once at the stored place; the battle keeps it until its data goes.
    if (mBossPhantoms[slotIndex] == nullptr) mBossPhantoms[slotIndex] = MakePhantom(slot.mPosition);
    return true;
}

void cBattleInterface::RegisterBossWeapon(const char* name, int32_t index, bool makeGrabbable, bool flag) {
    // A slot outside the ten (negative too) or a taken one is left alone.
    if (index < 0 || index >= NUM_WEAPONS || mWeapons[index].Get() != nullptr || name == nullptr) return;
    cEnvironmentManager* environment = EnvironmentOf(mScene);
    cDynamicProp* prop = environment != nullptr ? environment->FindPropByName(HashName(name)) : nullptr;
    if (prop == nullptr) return;
    HoldAsBattleWeapon(prop);
    // The battle's bosses may take it up when it is grabbable.
    if (makeGrabbable && prop->mTransform != nullptr) prop->mTransform->mFlag |= cDynamicProp::FLAG_USABLE_BY_ACTORS;
    // The extra flag and the handle are stored before the hook below runs, so OnWeaponRegistered
    // can read both through the index.
    mWeaponExtra[index] = flag;
    mWeapons[index] = tPropHandle::Of(prop);
    OnWeaponRegistered(prop, index);
}

// Takes the prop out of normal interaction by clearing one flag and adding the held ones, and asks
// for its audio banks. ReleaseBattleWeapon gives back only the audio request; the transform flags
// stay as set here.
void cBattleInterface::HoldAsBattleWeapon(cDynamicProp* prop) {
    if (prop == nullptr) return;
    if (prop->mTransform != nullptr) {
        prop->mTransform->mFlag &= ~cDynamicProp::FLAG_INTERACTIVE;
        prop->mTransform->mFlag |= BATTLE_HELD_FLAGS;
    }
    prop->mAudioBankFlags |= cDynamicProp::AUDIO_BANKS_REQUESTED;
    SetActorFixedRenderClass(prop);
}

void cBattleInterface::ReleaseBattleWeapon(cDynamicProp* prop) {
    // The complement is computed as an int, so the cast brings the mask back to the width of the
    // flag byte.
    if (prop != nullptr) prop->mAudioBankFlags &= static_cast<uint8_t>(~cDynamicProp::AUDIO_BANKS_REQUESTED);
}

void cBattleInterface::GiveWeaponToBoss(int32_t slot, int32_t weaponIndex, bool flag) {
    // Clients do nothing: the host decides, and the attachment goes out as an event. A slot or
    // weapon that is empty or out of range gives null and ends the call before anything is sent.
    if (!IsHostOrOffline() || GetBossActor(slot) == nullptr || GetWeapon(weaponIndex) == nullptr) return;
    cBroadcastManager* broadcasts = BattleBroadcasts(mScene);
    if (broadcasts == nullptr) return;
    cPlayerAttachToObjectDataBroadcastEvent attach;
    attach.Set(GetBossActor(slot), GetWeapon(weaponIndex), 0, flag);
    broadcasts->Broadcast(attach, __FILE__, __LINE__);
}

// ---- Scores ----

void cBattleInterface::OnZombieDamaged(const cGameActor* attacker, int32_t zombieIndex, int32_t zombieType) {
    // The type range is the set that WorldEnemyZombieType hands out, so most other zombies are
    // turned away before the list is searched.
    if (attacker == nullptr || !attacker->IsPlayer() || zombieType < 22 || zombieType > 26 || zombieIndex < 0) return;
    for (const tZombieHandle& enemy : mWorldEnemies) {
        const cZombieInfo* zombie = enemy.Get();
        if (zombie == nullptr || zombie->GetZombieIndex() != zombieIndex) continue;
        const int32_t player = attacker->GetPlayerIndex();
        // Each damaging hit adds one, not each kill: three hits on one enemy score 3. A player
        // index beyond the score table is ignored.
        if (player >= 0 && player < NUM_SCORES) ++mPlayerScore[player];
        return;
    }
}

void cBattleInterface::OnActorDamaged(const cGameActor* attacker, const cGameActor* victim) {
    // Damage to a boss scores in the same table as damage to world enemies, one for each call,
    // whatever the amount.
    if (attacker == nullptr || !attacker->IsPlayer() || !IsAIControlledNPC(victim)) return;
    const int32_t player = attacker->GetPlayerIndex();
    if (player >= 0 && player < NUM_SCORES) ++mPlayerScore[player];
}

// ---- Hits ----

void cBattleInterface::ProcessHit(tHitInfo& hit) {
    int32_t sourceId = GetHitKey(hit);
    AdjustHitSourceId(&sourceId, hit);
    float repeatDelay = GetHitWindow(hit);
    AdjustHitRepeatDelay(&repeatDelay, hit);
    float lastTime = 0.0f;
    if (hit.mVictim) {
        const tHitMemory& memory = hit.mVictim->GetStatusInfo().mDamageLog;
        const int32_t entry = FindHitEntry(memory, hit, sourceId);
        // A negative entry means this victim has no memory of the source; the last time then stays
        // 0.
        if (entry >= 0) lastTime = memory.mEntries[entry].mTime;
    }
    // While the battle is ending, hits are swallowed: marked handled, with no scaling and no
    // OnHit. mHitCounts keeps its earlier value.
    if (IsEnding()) {
        hit.mHandled = true;
        return;
    }
    const float now = Now();
    // With a window of 0.5 and a last hit at 10.0, a hit at 10.4 is a repeat (10.0 < 9.9 is false)
    // and one at 10.6 counts (10.0 < 10.1). A window of 0 or a source id of 0 switches the repeat
    // test off.
    bool counts = lastTime < now - repeatDelay || repeatDelay == 0.0f || sourceId == 0;
    const bool noAttacker = !hit.mAttacker && !hit.mSecondAttacker;
    const bool noVictim = !hit.mVictim && !hit.mSecondVictim;
    if (hit.mSecondKind != 16 && (noAttacker || noVictim)) counts = false;
    // Set before the two calls below so that OnHit can ask whether this hit counts, and scaled
    // first so that it sees the final damage.
    mHitCounts = counts;
    ScaleHitDamage(hit);
    OnHit(hit);
    // A repeat is closed here only when neither second party is involved; otherwise it stays open
    // for whoever handles those hits.
    if (!counts && !hit.mSecondAttacker && !hit.mSecondVictim) hit.mHandled = true;
}

// Works in two steps: a factor chosen by who hits whom, then a separate rule for a boss with a
// second attacker, which throws the scaled damage away. A hit with no boss on either side keeps
// its damage.
void cBattleInterface::ScaleHitDamage(tHitInfo& hit) {
    const tBattleDamageTuning& tuning = mDamageTuning;
    const bool coop = IsOnlineCoop();
    float factor = 1.0f;
    if (IsAIControlledNPC(hit.mVictim)) {
        if (hit.mAttacker != nullptr && hit.mAttacker->IsPlayer() && coop)
            factor = tuning.mCoopPlayersAgainstBosses;
        else if (hit.mAttacker != nullptr && hit.mAttacker->IsPlayerControlState0())
            factor = tuning.mNPCsAgainstBosses;
        const cProp* weapon = hit.mWeaponProp;
        const int32_t itemId = weapon != nullptr ? weapon->GetInstanceId() : -1;
        for (int32_t i = 0; weapon != nullptr && i < tBattleDamageTuning::NUM_ROWS; ++i) {
            const tBattleDamageRow& row = tuning.mRows[i];
            if (row.mItemId < 0 || row.mItemId != itemId) continue;
            // Multiplies the factor chosen above instead of replacing it, and only the first
            // matching row counts. With a factor of 1 so far and a row of 0.6, a hit of 40 becomes
            // 24.
            factor *= row.mFactor;
            break;
        }
    } else if (IsAIControlledNPC(hit.mAttacker)) {
        if (hit.mVictim != nullptr && hit.mVictim->IsPlayer() && coop)
            factor = tuning.mBossesAgainstCoopPlayers;
        else if (hit.mVictim != nullptr && hit.mVictim->IsPlayerControlState0())
            factor = tuning.mBossesAgainstNPCs;
        // Replaces the damage before the factor is applied below, so when the hit has a first
        // victim too, the fixed amount is still scaled by that victim's factor.
        if (hit.mSecondVictim != nullptr) hit.mDamage = tuning.mBossObjectDamage;
    }
    hit.mDamage *= factor;
    if (IsAIControlledNPC(hit.mVictim) && hit.mSecondAttacker != nullptr) {
        // From here the damage is either the tuned fixed amount or nothing, whatever the hit
        // brought with it.
        hit.mDamage = 0.0f;
        int32_t slot = -1;
        for (int32_t i = 0; i < NUM_BOSS_SLOTS; ++i)
            if (mBosses[i].mActor.Get() == hit.mVictim) slot = i;
        const float now = Now();
        const float last = slot >= 0 ? mLastObjectHitTime[slot] : 0.0f;
        // The health must be above the amount, so this damage alone cannot finish a boss: with an
        // amount of 20, a boss at 15 takes none and the hit is closed. The interval is kept per
        // slot, so two bosses do not share a wait.
        if (tuning.mObjectHitAmount > 0.0f && now - last > tuning.mObjectHitInterval &&
            hit.mVictim->GetStatusInfo().GetHealth() > tuning.mObjectHitAmount) {
            hit.mDamage = tuning.mObjectHitAmount;
            if (slot >= 0) mLastObjectHitTime[slot] = now;
        } else {
            hit.mHandled = true;
        }
    }
}

// ---- The battle's data in its own frame ----

COORD3 cBattleInterface::LocalToWorld(const COORD3& local) const { return RotateByHeading(local, mHeading) + mOrigin; }

// The exact reverse of LocalToWorld: the origin comes off first, then the turn is undone. With
// heading 0 and origin (10, 0, 5), local (1, 0, 2) becomes (11, 0, 7), and (11, 0, 7) comes back
// as (1, 0, 2).
COORD3 cBattleInterface::WorldToLocal(const COORD3& world) const { return RotateByHeading(world - mOrigin, -mHeading); }

// Turns everything the battle file placed from the battle's own frame into the world, in place. It
// takes two passes over the nodes: the first finds the origin and the starts, the second moves
// positions, since the origin node may stand anywhere in the list.
void cBattleInterface::PlaceBattleData() {
    cBattleAssetManager* assets = mScene != nullptr ? mScene->GetBattleAssetManager() : nullptr;
    if (assets == nullptr) return;
    // A mission-started battle keeps its lists loaded across a suspend or an end: they are in the world
    // already, and turning them again would move everything a second time.
    if (assets->mPlacedBy == this) {
        // Reset has set the origin and heading back to zero, so the values kept from the first
        // placing are restored. The player starts need nothing, because Reset leaves them alone.
        mOrigin = mPlacedOrigin;
        mHeading = mPlacedHeading;
        return;
    }
    const tSpawnedList& nodes = assets->GetList(cBattleAssetManager::SPAWNED_BOSS_NODES);
    // A point or an angle the file left out keeps the marker of a missing one: it is not turned, and a
    // missing angle is a heading of 0.
    const auto headingOf = [](const cBossNode& node) {
        return node.mRotation.y == BOSS_INVALID_COORD ? 0.0f : node.mRotation.y;
    };
    const auto place = [this](COORD3& point) {
        if (!(point == BOSS_INVALID_POSITION)) point = LocalToWorld(point);
    };
    int32_t starts = 0;
    for (int32_t i = 0; i < nodes.mCount; ++i) {
        const cLevelBossNode* entry = EntryOf<cLevelBossNode>(nodes, i);
        const cBossNode* node = entry != nullptr ? entry->mObject : nullptr;
        if (node == nullptr) continue;
        if (node->mNodeType == NODE_ORIGIN) {
            mOrigin = node->mLocation;
            mHeading = headingOf(*node);
        } else if (node->mNodeType == NODE_PLAYER_START) {
            // Past the fourth, each further start takes the last place.
            const int32_t start = starts < NUM_PLAYER_STARTS ? starts : NUM_PLAYER_STARTS - 1;
            mPlayerStartPos[start] = node->mLocation;
            mPlayerStartHeading[start] = headingOf(*node);
            ++starts;
        }
    }
    // Players beyond the starts given share the first one: with two starts, starts 2 and 3 become
    // copies of start 0. With none in the file the stored starts are neither filled nor turned.
    if (starts > 0) {
        for (int32_t i = starts; i < NUM_PLAYER_STARTS; ++i) {
            mPlayerStartPos[i] = mPlayerStartPos[0];
            mPlayerStartHeading[i] = mPlayerStartHeading[0];
        }
    }
    // The starts are in the battle's frame like everything else.
    for (int32_t i = 0; i < NUM_PLAYER_STARTS && starts > 0; ++i) {
        mPlayerStartPos[i] = LocalToWorld(mPlayerStartPos[i]);
        mPlayerStartHeading[i] += mHeading;
    }
    for (int32_t i = 0; i < nodes.mCount; ++i) {
        cLevelBossNode* entry = EntryOf<cLevelBossNode>(nodes, i);
        if (entry == nullptr) continue;
        place(entry->mPosition);
        // The level entry and the node it wraps each hold a position, and both are turned.
        // FindNodesInBand measures from the node's own location, so leaving either behind would
        // split the two.
        if (cBossNode* node = entry->mObject) {
            place(node->mLocation);
            place(node->mTargetLocation);
            if (node->mRotation.y != BOSS_INVALID_COORD) node->mRotation.y += mHeading;
        }
    }
    const tSpawnedList& paths = assets->GetList(cBattleAssetManager::SPAWNED_PATROL_PATHS);
    for (int32_t i = 0; i < paths.mCount; ++i) {
        cLevelPatrolPath* entry = EntryOf<cLevelPatrolPath>(paths, i);
        if (entry == nullptr) continue;
        place(entry->mPosition);
        cPatrolPath* path = entry->mObject;
        if (path == nullptr) continue;
        // The points in use; the rest stay as read.
        const int32_t used = path->mNumPoints < 0 ? 0 : std::min(path->mNumPoints, cPatrolPath::MAX_POINTS);
        for (int32_t p = 0; p < used; ++p) place(path->mPoints[p]);
        // The point stored after the path's points is one point: turned once, like the others.
        place(path->mActivatePoint);
    }
    const tSpawnedList& zones = assets->GetList(cBattleAssetManager::SPAWNED_MARKED_ZONES);
    for (int32_t i = 0; i < zones.mCount; ++i) {
        cLevelMarkedZone* entry = EntryOf<cLevelMarkedZone>(zones, i);
        if (entry == nullptr) continue;
        place(entry->mPosition);
        if (cMarkedZone* zone = entry->mObject)
            for (COORD3& corner : zone->mPoints) place(corner);
    }
    const tSpawnedList& volumes = assets->GetList(cBattleAssetManager::SPAWNED_TRIGGER_VOLUMES);
    for (int32_t i = 0; i < volumes.mCount; ++i)
        if (cTriggerVolumeProp* volume = EntryOf<cTriggerVolumeProp>(volumes, i))
            volume->mPosition = LocalToWorld(volume->mPosition);
    // The waypoints have no facing yet: their positions turn.
    const tSpawnedList& waypoints = assets->GetList(cBattleAssetManager::SPAWNED_WAYPOINTS);
    for (int32_t i = 0; i < waypoints.mCount; ++i) {
        cLevelWaypoint* entry = EntryOf<cLevelWaypoint>(waypoints, i);
        if (entry == nullptr) continue;
        entry->mPosition = LocalToWorld(entry->mPosition);
        if (entry->mWaypoint != nullptr) entry->mWaypoint->mLocation = LocalToWorld(entry->mWaypoint->mLocation);
    }
    mPlacedOrigin = mOrigin;
    mPlacedHeading = mHeading;
    // This mark makes a second call take the early return above. It is set only after all the
    // lists are turned.
    assets->mPlacedBy = this;
    dbLog("[BATTLE] Battle %d frame: origin %.2f, %.2f, %.2f, heading %.4f, %d starts, start 0 at %.2f, %.2f, %.2f\n",
          mIndex, mOrigin.x, mOrigin.y, mOrigin.z, mHeading, starts, mPlayerStartPos[0].x, mPlayerStartPos[0].y,
          mPlayerStartPos[0].z);
}

namespace {

// The first max entries of a list that pass the test, in list order; nothing for max 0 or less.
template <typename tEntry, typename tTest>
int32_t FindInList(const cScene* scene, int32_t list, tEntry** out, int32_t max, tTest&& test) {
    // The output array is cleared up to max, so the caller can test entries for null instead of
    // keeping the count. Max must not be larger than the array.
    if (out == nullptr || max <= 0) return 0;
    for (int32_t i = 0; i < max; ++i) out[i] = nullptr;
    const cBattleAssetManager* assets = scene != nullptr ? scene->GetBattleAssetManager() : nullptr;
    if (assets == nullptr) return 0;
    const tSpawnedList& entries = assets->GetList(list);
    int32_t found = 0;
    for (int32_t i = 0; i < entries.mCount && found < max; ++i) {
        tEntry* entry = EntryOf<tEntry>(entries, i);
        // The test runs only on entries with an object, which is why the callers' conditions read
        // mObject without checking it.
        if (entry != nullptr && entry->mObject != nullptr && test(*entry)) out[found++] = entry;
    }
    return found;
}

}  // namespace

int32_t cBattleInterface::FindNodes(int32_t kind, int32_t type, cLevelBossNode** out, int32_t max) const {
    return FindInList(mScene, cBattleAssetManager::SPAWNED_BOSS_NODES, out, max, [&](const cLevelBossNode& node) {
        return node.mObject->mBossKind == kind && node.mObject->mNodeType == type;
    });
}

int32_t cBattleInterface::FindNodesInBand(int32_t kind, int32_t type, cLevelBossNode** out, int32_t max,
                                          const COORD3& point, float minDistance, float maxDistance) const {
    // Distances are compared as squares, both bounds included: for a band of 3 to 5, a node 4 away
    // passes as 9 <= 16 <= 25. The nodes are in world coordinates after placing, so the point must
    // be too.
    const float low = minDistance * minDistance;
    const float high = maxDistance * maxDistance;
    return FindInList(mScene, cBattleAssetManager::SPAWNED_BOSS_NODES, out, max, [&](const cLevelBossNode& node) {
        const COORD3 to = node.mObject->mLocation - point;
        const float distance = Dot(to, to);
        return node.mObject->mBossKind == kind && node.mObject->mNodeType == type && distance >= low &&
               distance <= high;
    });
}

int32_t cBattleInterface::FindPatrolPaths(int32_t kind, cLevelPatrolPath** out, int32_t max) const {
    return FindInList(mScene, cBattleAssetManager::SPAWNED_PATROL_PATHS, out, max,
                      [&](const cLevelPatrolPath& path) { return path.mObject->mBossKind == kind; });
}

int32_t cBattleInterface::FindZones(int32_t kind, cLevelMarkedZone** out, int32_t max) const {
    return FindInList(mScene, cBattleAssetManager::SPAWNED_MARKED_ZONES, out, max,
                      [&](const cLevelMarkedZone& zone) { return zone.mObject->mBossKind == kind; });
}

int32_t cBattleInterface::FindZonesOfType(int32_t kind, int32_t type, cLevelMarkedZone** out, int32_t max) const {
    return FindInList(mScene, cBattleAssetManager::SPAWNED_MARKED_ZONES, out, max, [&](const cLevelMarkedZone& zone) {
        return zone.mObject->mBossKind == kind && zone.mObject->mZoneType == type;
    });
}

// ---- World enemies ----

cZombieInfo* cBattleInterface::GetWorldEnemy(int32_t i) const {
    return i >= 0 && i < NUM_WORLD_ENEMIES ? mWorldEnemies[i].Get() : nullptr;
}

int32_t cBattleInterface::CountWorldEnemies() const {
    // Stops at the first empty handle, so the count is right only while the list has no gaps.
    // SpawnWorldEnemies and TakeEnemies both pack it for this reason.
    int32_t count = 0;
    while (count < NUM_WORLD_ENEMIES && mWorldEnemies[count].IsSet()) ++count;
    return count;
}

// The host creates the enemies; a client only asks for them and waits. In a connected game both
// sides raise mLoadWorldEnemyCoop first, which holds Update until the list has been exchanged.
void cBattleInterface::SpawnWorldEnemies() {
    for (int32_t& score : mPlayerScore) score = 0;
    if (IsSessionConnected()) mLoadWorldEnemyCoop = true;
    if (!IsHostOrOffline()) {
        cBroadcastManager* broadcasts = BattleBroadcasts(mScene);
        if (broadcasts == nullptr) return;
        cBossBattleActionBroadcastEvent ask;
        ask.SetKind2(mIndex);
        broadcasts->Broadcast(ask, __FILE__, __LINE__);
        return;
    }
    cLevelBossNode* nodes[NUM_WORLD_ENEMIES];
    const cBattleAssetManager* assets = mScene != nullptr ? mScene->GetBattleAssetManager() : nullptr;
    cBroadcastManager* broadcasts = BattleBroadcasts(mScene);
    for (tZombieHandle& enemy : mWorldEnemies) enemy.Clear();
    if (assets == nullptr || broadcasts == nullptr) return;
    // The first twelve world-enemy nodes, whatever boss they name.
    const tSpawnedList& list = assets->GetList(cBattleAssetManager::SPAWNED_BOSS_NODES);
    int32_t found = 0;
    for (int32_t i = 0; i < list.mCount && found < NUM_WORLD_ENEMIES; ++i) {
        cLevelBossNode* entry = EntryOf<cLevelBossNode>(list, i);
        if (entry != nullptr && entry->mObject != nullptr && entry->mObject->mNodeType == NODE_WORLD_ENEMY)
            nodes[found++] = entry;
    }
    int32_t spawned = 0;
    // The scene needs no test of its own here: the asset manager came from it and was found not
    // null.
    const int32_t player = mScene->GetLocalUserPlayer();
    for (int32_t i = 0; i < found; ++i) {
        const cBossNode& node = *nodes[i]->mObject;
        cCreateZombieBroadcastEvent create;
        create.Set(player, node.mLocation, node.mRotation.y, WorldEnemyZombieType(node.mSubId), 0, 0, 0, 0);
        cZombieInfo* zombie = broadcasts->CreateZombie(create, __FILE__, __LINE__);
        // A failed creation takes no place: the list stays packed, so the client's count covers all.
        if (zombie == nullptr) {
            dbLog("[BATTLE] Battle %d world enemy %d (type %d) was not created\n", mIndex, i,
                  WorldEnemyZombieType(node.mSubId));
            continue;
        }
        // Filled by its own counter and not by i: if the third of five creations fails, places 0
        // to 3 hold the other four.
        mWorldEnemies[spawned++] = tZombieHandle::Of(zombie);
    }
    dbLog("[BATTLE] Battle %d spawned %d of %d world enemies\n", mIndex, spawned, found);
}

void cBattleInterface::HandleBattleEvent(const cBossBattleActionBroadcastEvent& event) {
    // Only action 2 is answered, with the zombie indices of the enemies in list order. A client
    // turns those indices back into its own handles in TakeEnemies.
    if (event.mAction != 2) return;
    int32_t indices[NUM_WORLD_ENEMIES] = {};
    const int32_t count = CountWorldEnemies();
    for (int32_t i = 0; i < count; ++i) indices[i] = mWorldEnemies[i].Get()->GetZombieIndex();
    if (cBroadcastManager* broadcasts = BattleBroadcasts(mScene)) {
        cBossBattleActionBroadcastEvent answer;
        answer.SetEnemies(mIndex, indices, count);
        broadcasts->Broadcast(answer, __FILE__, __LINE__);
    }
    // The host's wait ends once it has dealt with the request, so its battle starts stepping from
    // here.
    mLoadWorldEnemyCoop = false;
    dbLog("[BATTLE] Battle %d sent its %d world enemies\n", mIndex, count);
}

void cBattleInterface::TakeEnemies(const int32_t* zombieIndices, int32_t count) {
    int32_t taken = 0;
    for (int32_t i = 0; i < NUM_WORLD_ENEMIES; ++i) {
        // Taken never runs ahead of i, so clearing place i cannot wipe an enemy stored earlier.
        // For indices 5, one that is unknown, and 9, the result is 5 and 9 in places 0 and 1, and
        // the other places are empty.
        mWorldEnemies[i].Clear();
        if (zombieIndices == nullptr || i >= count) continue;
        // An index the table does not hold is none; the rest stay packed.
        if (cZombieInfo* zombie = ResolveZombie(mScene, zombieIndices[i])) mWorldEnemies[taken++] = tZombieHandle::Of(zombie);
    }
    mLoadWorldEnemyCoop = false;
    dbLog("[BATTLE] Battle %d took %d world enemies\n", mIndex, taken);
}

int32_t cBattleInterface::GetWorldEnemiesOutcome() const {
    // Only the host judges this; a client stays undecided.
    if (!mReady || !IsHostOrOffline()) return OUTCOME_UNDECIDED;
    for (const tZombieHandle& enemy : mWorldEnemies) {
        // An enemy freed since is down as well.
        const cZombieInfo* zombie = enemy.Get();
        if (zombie != nullptr && !zombie->IsDead()) return OUTCOME_UNDECIDED;
    }
    // Reached when no living enemy is left, which includes a list that is empty once the battle is
    // ready.
    return OUTCOME_WON;
}

// ---- The saved record ----

bool cBattleInterface::Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) {
    if (stream == nullptr || cursor == nullptr) return false;
    const bool reading = stream->IsReading();
    int32_t state = mState;
    tSlotRecord slots[NUM_BOSS_SLOTS];
    if (!reading) {
        for (int32_t i = 0; i < NUM_BOSS_SLOTS; ++i) {
            tBattleBossSlot& slot = mBosses[i];
            // Brings the slot up to date from its actor before it is written, so a running battle
            // is saved with the bosses' present health and place.
            CopyActorIntoSlot(slot);
            slots[i] = {slot.mUsed ? uint8_t(1) : uint8_t(0), slot.mBossKind, slot.mHealth,
                        slot.mDead ? uint8_t(1) : uint8_t(0), {slot.mPosition.x, slot.mPosition.y, slot.mPosition.z},
                        slot.mHeading, slot.mExtra ? uint8_t(1) : uint8_t(0)};
        }
    }
    uint8_t missionStarted = mMissionStarted ? 1 : 0;
    if (!SerialiseBattleField(*stream, *cursor, state, flags)) return false;
    for (tSlotRecord& slot : slots) {
        if (!SerialiseBattleField(*stream, *cursor, slot.mUsed, flags) || !SerialiseBattleField(*stream, *cursor, slot.mBossKind, flags) ||
            !SerialiseBattleField(*stream, *cursor, slot.mHealth, flags) || !SerialiseBattleField(*stream, *cursor, slot.mDead, flags) ||
            !SerialiseBattleField(*stream, *cursor, slot.mPosition[0], flags) || !SerialiseBattleField(*stream, *cursor, slot.mPosition[1], flags) ||
            !SerialiseBattleField(*stream, *cursor, slot.mPosition[2], flags) || !SerialiseBattleField(*stream, *cursor, slot.mHeading, flags) ||
            !SerialiseBattleField(*stream, *cursor, slot.mExtra, flags))
            return false;
    }
    if (!SerialiseBattleField(*stream, *cursor, missionStarted, flags)) return false;
    if (!reading) return true;
    // A record from a save or a peer is checked whole before anything of it is taken.
    bool valid = state >= STATE_IDLE && state <= STATE_ENDED && IsByte(missionStarted);
    for (const tSlotRecord& slot : slots) {
        valid = valid && IsByte(slot.mUsed) && IsByte(slot.mDead) && IsByte(slot.mExtra) && slot.mBossKind >= 0 &&
                slot.mBossKind <= tBattleBossSlot::KIND_NONE && std::isfinite(slot.mHealth) &&
                std::isfinite(slot.mHeading) && std::isfinite(slot.mPosition[0]) &&
                std::isfinite(slot.mPosition[1]) && std::isfinite(slot.mPosition[2]);
    }
    // Everything read so far is in local variables, so refusing here leaves the battle as it was.
    if (!valid) {
        dbLog("[BATTLE] Battle %d: the saved record is malformed; refused\n", mIndex);
        return false;
    }
    if (!(flags & APPLY_FLAG)) return true;
    for (int32_t i = 0; i < NUM_BOSS_SLOTS; ++i) {
        const tSlotRecord& from = slots[i];
        tBattleBossSlot& slot = mBosses[i];
        // The slot is emptied first, which also drops its actor handle; RegisterBoss then finds
        // the actor by name and gives it the health taken from the record.
        slot = tBattleBossSlot();
        slot.mUsed = from.mUsed != 0;
        slot.mBossKind = from.mBossKind;
        slot.mHealth = from.mHealth;
        slot.mDead = from.mDead != 0;
        slot.mPosition = COORD3(from.mPosition[0], from.mPosition[1], from.mPosition[2]);
        slot.mHeading = from.mHeading;
        slot.mExtra = from.mExtra != 0;
    }
    mMissionStarted = missionStarted != 0;
    // A battle that has ended here stays ended, whatever state the record names, although the
    // slots and the mission flag have been taken.
    if (mState == STATE_ENDED) return true;
    if (state == STATE_RUNNING && mState != STATE_RUNNING) {
        // Comes back when its level is current; at once when it is.
        mState = STATE_SUSPENDED;
        Resume();
    } else {
        // Reached when the record's battle was not running, or when this one runs already; in the
        // second case a running record leaves the state unchanged.
        mState = state;
    }
    return true;
}

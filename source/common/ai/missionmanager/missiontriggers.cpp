// The mission triggers: the level containers, the trigger volumes' triggers, the event, player-killed,
// zombie-area and timer watchers.
#include "source/common/ai/missionmanager/missiontriggers.h"

#include <cstring>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/assets/gameactors/actorcontroller/actorcontroller.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/levelnames.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/controller.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/core/serializeguard.h"
#include "source/common/online/onlinesession.h"

namespace {

// Triggers hold child actions and decide when those children run. A level container tests the
// current level, a volume trigger makes its volume by broadcast and then tests who stands inside,
// and an event trigger compares hashes. The zombie-area watcher and the timer join the mission
// manager's pending list in Execute and are polled through UpdatePending until they take
// themselves off it. Flags and counters such as mDone, mFired and mTimesFired limit repeated
// firing.
constexpr int32_t NUM_PLAYERS = 4;
constexpr int32_t RESULT_FAILED = 4;

cBroadcastManager* BroadcastsOf(cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetBroadcastManager() : nullptr;
}

int32_t LocalPlayerOf(const cScene* scene) { return scene != nullptr ? scene->GetLocalUserPlayer() : 0; }

// Four bytes of a float or an int, low byte first.
template <typename T>
bool SerialiseWord(cSerializeStream* stream, uint32_t* cursor, uint32_t flags, T& value) {
    static_assert(sizeof(T) == 4, "a four-byte field");
    uint32_t word = 0;
    // The value is copied through an integer so that the shifts give the same byte order on each
    // machine. A float of 1.0, bits 0x3F800000, goes out as 00 00 80 3F.
    std::memcpy(&word, &value, 4);
    uint8_t bytes[4];
    for (int32_t i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(word >> (8 * i));
    if (!stream->SerializeBlock(*cursor, bytes, 4, flags)) return false;
    // When writing, the work ends here and value stays untouched; only a read rebuilds it from the
    // bytes.
    if (!stream->IsReading()) return true;
    word = 0;
    for (int32_t i = 0; i < 4; ++i) word |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    std::memcpy(&value, &word, 4);
    return true;
}

}  // namespace

// ---- The level containers ----

cStringName cMissionLevelContainer::sLevelName;

cMissionLevelContainer::cMissionLevelContainer() {
    // A block without the line names no level. (The parser registers a block's properties again after
    // each child block, so the shared name is cleared here and at the brace only.)
    sLevelName.Set("");
}

void cMissionLevelContainer::RegisterProperties() {
    cMissionAction::RegisterProperties();
    RegisterAssetProperty("LevelName", &sLevelName);
}

bool cMissionLevelContainer::ParseSpecialProperty() {
    // sLevelName is shared by all containers, so its text has to become this object's own mLevel
    // here, before another block overwrites it.
    mLevel = GetLevelIdFromName(sLevelName.GetText());
    if (mLevel == LEVEL_NONE && sLevelName.GetLength() > 0)
        dbLog("[MISSION] %s: the level \"%s\" is not one of the levels\n", GetName() != nullptr ? GetName() : "",
              sLevelName.GetText());
    sLevelName.Set("");
    return true;
}

// The filter argument is ignored. Children run only while the current level equals mLevel, and a
// missing manager counts as LEVEL_NONE.
void cMissionLevelContainer::ExecuteChildren(cScene* scene, cMission* mission, int32_t player, tMissionActionFilter) {
    const cMissionManager* manager = MissionManagerOf(scene);
    const int32_t current = manager != nullptr ? manager->GetCurrentLevelId() : LEVEL_NONE;
    if (current != mLevel) return;
    for (cMissionAction* child = GetFirstAction(); child != nullptr; child = child->GetNextAction()) {
        // Finished and ignored children are passed over one by one, so a container that runs again
        // starts only what is left.
        if (child->mDone || child->mIgnoreAction) continue;
        if (TracesChildren())
            dbLog("%s:MissionAction(%s)\n", GetName() != nullptr ? GetName() : "",
                  child->GetName() != nullptr ? child->GetName() : "");
        // EnterExecution and LeaveExecution stay paired on every machine, including one that sends
        // nothing because it is not the host or because the child is skipped in co-op.
        EnterExecution();
        if (IsHostOrOffline() && !(child->mSkipInCoop && IsNetworkGameConnected()))
            child->SendExecute(scene, mission, player);
        LeaveExecution(scene);
    }
}

// ---- The trigger volumes' triggers ----

bool cMissionOnTrigger::ParseSpecialProperty() {
    // A missing, zero or negative radius is raised to MIN_RADIUS, so the volume made later has at
    // least that size.
    if (mRadius < MIN_RADIUS) mRadius = MIN_RADIUS;
    return true;
}

uint32_t cMissionOnTrigger::GetCreationFlags() const {
    uint32_t flags = FLAG_MISSION_VOLUME;
    if (mInteractButton) flags |= FLAG_INTERACT;
    if (mLookAt) flags |= FLAG_LOOK_AT;
    if (mRenderSphere) flags |= FLAG_RENDER;
    if (mCooperative) flags |= FLAG_COOPERATIVE;
    if (mNeverFinish) flags |= FLAG_NEVER_FINISH;
    return flags;
}

cTriggerVolumeProp* cMissionOnTrigger::FindVolume(cScene* scene) const {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    if (environment == nullptr || GetName() == nullptr) return nullptr;
    // The volume carries the name as the creation event cut it.
    char name[NAME_LENGTH];
    // Comparing the full name would miss the volume if the name is longer than the event's buffer,
    // so it is cut to the same NAME_LENGTH first.
    SafeStrCopy(name, GetName(), NAME_LENGTH);
    return environment->FindTriggerVolume(name);
}

void cMissionOnTrigger::TryExecute(cScene* scene, cMission* mission, int32_t player) {
    cMissionAction::TryExecute(scene, mission, player);
    // After the base call the local player is moved to the trigger's location, whatever that call
    // did. Without a local player only the base part happens.
    cPlayerActor* local = scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
    if (local == nullptr) return;
    // The controller's warp places the actor and its character proxy, as the game places actors.
    local->SetPosition(mLocation);
    local->GetController().Warp(mLocation, local->GetHeading());
}

void cMissionOnTrigger::Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) {
    cBroadcastManager* broadcasts = BroadcastsOf(scene);
    if (broadcasts == nullptr) return;
    cTriggerVolumeCreationBroadcastEvent creation;
    creation.Set(GetName() != nullptr ? GetName() : "", mDisplayName, mLocation, mRadius, mInnerRadius,
                 GetCreationFlags());
    creation.mMissionAction = this;
    // The event stays on this machine, so each machine that runs Execute makes its own volume.
    creation.mRoutingMode = BROADCAST_LOCAL_ONLY;
    broadcasts->Broadcast(creation, __FILE__, __LINE__);
    // A derived trigger leaves here because its volume is not yet in its final shape; the cuboid
    // sets the shape and then tests the players itself. Only the host, or an offline game, tests
    // who is inside.
    if (GetType() != TYPE || !IsHostOrOffline()) return;
    if (cTriggerVolumeProp* volume = FindVolume(scene)) FireForPlayersInside(scene, *volume, record.mPlayerId, false);
}

void cMissionOnTrigger::FireForPlayersInside(cScene* scene, cTriggerVolumeProp& volume, int32_t recordPlayer,
                                             bool ownIndex) {
    // A volume that needs the interact button does not fire for a player who merely stands in it.
    if (scene == nullptr || mInteractButton) return;
    int32_t inside = 0;
    for (int32_t p = 0; p < NUM_PLAYERS; ++p) {
        cPlayerActor* actor = scene->GetPlayer(p);
        if (actor == nullptr || actor->IsInactive() || !volume.ContainsPoint(actor->GetPosition())) continue;
        // The volume's index is stored for each player inside, even one whose presence does not
        // fire the trigger.
        actor->GetStatusInfo().mTriggerVolume = volume.mIndex;
        ++inside;
        // A co-operative volume waits for a second player inside.
        if (mCooperative && inside == 1) continue;
        // In a co-operative volume with players 0 and 2 inside, player 0 is only counted and the
        // call is made at player 2. The children get index 2 if ownIndex is set, otherwise the
        // record's player.
        Fire(ownIndex ? p : recordPlayer);
    }
}

void cMissionOnTrigger::Fire(int32_t player) {
    if (mDone && !mNeverFinish) return;
    // Set before the children run, so a child that leads back here cannot fire the trigger again
    // unless mNeverFinish is set.
    mDone = true;
    cMission* mission = FindOwningMission(this);
    if (mission == nullptr) return;
    // A finished mission no longer fires its triggers, except those with mRemoveBeforeShip set.
    if (mission->IsFinished() && !mRemoveBeforeShip) return;
    dbLog("[MISSION] Trigger %s fired for player %d\n", GetName() != nullptr ? GetName() : "", player);
    ExecuteChildren(mission->mScene, mission, player, nullptr);
}

void cMissionOnTriggerCuboid::Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) {
    // The base call broadcasts the creation event and returns at its type test, so the volume
    // exists but no player has been tested yet.
    cMissionOnTrigger::Execute(scene, record);
    cTriggerVolumeProp* volume = FindVolume(scene);
    const cTriggerVolume* shape = volume != nullptr ? volume->GetTriggerDefinition() : nullptr;
    if (shape == nullptr) {
        dbLog("[MISSION] %s: no volume was made: false && \"this is not gonna work...\"\n",
              GetName() != nullptr ? GetName() : "");
        return;
    }
    // The volume's shape is the event-made definition the volume alone reads.
    auto* cuboid = const_cast<cTriggerVolume*>(shape);
    // The shape must be complete before FireForPlayersInside runs, because ContainsPoint decides
    // who counts as inside.
    cuboid->mLineSegment = true;
    cuboid->mHeight = mHeight;
    for (int32_t i = 0; i < cTriggerVolume::NUM_VERTICES; ++i) cuboid->mVertices[i] = mVertices[i];
    // Each player inside fires with their own index here, where the base trigger passes on the
    // record's player.
    if (IsHostOrOffline()) FireForPlayersInside(scene, *volume, record.mPlayerId, true);
}

// ---- The event trigger ----

cStringName cMissionOnEvent::sEventString;

cMissionOnEvent::cMissionOnEvent() {
    ApplyPropertyDefaults(*this);
    sEventString.Set("");
}

void cMissionOnEvent::RegisterProperties() {
    cMissionAction::RegisterProperties();
    RegisterAssetProperty("EventString", &sEventString);
    RegisterDeclaredProperties(*this);
}

bool cMissionOnEvent::ParseSpecialProperty() {
    // Only the hash is kept; the shared string is then cleared so that the next event trigger
    // cannot inherit this text.
    mEventHash = HashName(sEventString.GetText());
    sEventString.Set("");
    return true;
}

// The base fields come first, then one byte for mFired. Reader and writer share this code, so a
// change of order or size alters the stored layout for both.
bool cMissionOnEvent::Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) {
    if (!cMissionAction::Serialise(stream, cursor, flags)) return false;
    uint8_t fired = mFired ? 1 : 0;
    if (!stream->SerializeBlock(*cursor, &fired, 1, flags)) return false;
    if (stream->IsReading()) mFired = fired != 0;
    return true;
}

// Returns true only when this call fired the trigger and mSilenceDoor is set; a spent trigger or
// another event's hash gives false.
bool cMissionOnEvent::Take(cScene* scene, cMission* mission, uint32_t eventHash, int32_t player) {
    if (mOnlyExecuteOnce && mFired) return false;
    if (eventHash != mEventHash) return false;
    // Set ahead of the children, so the same event raised by one of them is refused when
    // mOnlyExecuteOnce is set.
    mFired = true;
    ExecuteChildren(scene, mission, player, nullptr);
    return mSilenceDoor;
}

// ---- The player-killed trigger ----

void cMissionOnPlayerKilled::SendExecute(cScene* scene, cMission* mission, int32_t player) {
    // Execute sets mDone at its end, so once the failure has been handled here no further
    // execution is sent.
    if (mDone) return;
    cMissionAction::SendExecute(scene, mission, player);
}

void cMissionOnPlayerKilled::Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) {
    if (cMissionManager* manager = MissionManagerOf(scene)) manager->mDropNextKind6Reaction = true;
    cGame* game = cGame::Instance();
    // The viewports stay suspended until the resume below, which passes the same CALLER. A return
    // added between the two would leave them suspended.
    if (game != nullptr) game->SuspendAllViewports(CALLER);
    cBroadcastManager* broadcasts = BroadcastsOf(scene);
    for (int32_t p = 0; scene != nullptr && broadcasts != nullptr && p < NUM_PLAYERS; ++p) {
        cPlayerActor* actor = scene->GetPlayer(p);
        // Only players held by a zombie need releasing; an empty slot or a free player gives no
        // holder and is skipped.
        cZombieInfo* holder = actor != nullptr ? actor->GetStatusInfo().mGrapple.GetGrapplingZombie() : nullptr;
        if (holder == nullptr) continue;
        // A blow of no attack kind frees the grappled player.
        cZombieHitActorBroadcastEvent release;
        release.Set(holder, actor, 0, 1.0f, 0.0f);
        broadcasts->Broadcast(release, __FILE__, __LINE__);
    }
    cController::SetState(1);
    if (game != nullptr) game->ResumeAllViewports(CALLER);
    cMission* mission = FindOwningMission(this);
    if (broadcasts != nullptr && mission != nullptr) {
        cMissionTriggerBroadcastEvent failed;
        // The failure is reported for the mission that owns this trigger and names the player of
        // the record. Without an owner or a broadcast manager no result is sent, yet the trigger
        // still counts as done.
        failed.SetMission(record.mPlayerId, RESULT_FAILED, mission, 0, 0);
        broadcasts->Broadcast(failed, __FILE__, __LINE__);
    }
    mDone = true;
}

// ---- The zombie-area watcher ----

cMissionOnZombieEnterArea::~cMissionOnZombieEnterArea() { StopWatching(); }

void cMissionOnZombieEnterArea::StopWatching() {
    // Clearing mWatchedBy makes a second call harmless and lets UpdatePending register again
    // later.
    if (mWatchedBy != nullptr) mWatchedBy->UnregisterCountSphere(&mWatch);
    mWatchedBy = nullptr;
}

void cMissionOnZombieEnterArea::Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent&) {
    if (cMissionManager* manager = MissionManagerOf(scene)) manager->AddPendingAction(this);
}

void cMissionOnZombieEnterArea::UpdatePending(cScene* scene, float) {
    cMissionManager* manager = MissionManagerOf(scene);
    if (manager == nullptr) return;
    // In another level the watch is dropped but the action stays pending, so watching starts
    // afresh when the level matches again.
    if (manager->GetCurrentLevelId() != mCentreLocation.mLevel) {
        StopWatching();
        return;
    }
    mWatch.mCentre = mCentreLocation.mPosition;
    // The radius is stored squared, 5 becoming 25, and is refreshed with the centre at each
    // update.
    mWatch.mRadiusSq = mRadius * mRadius;
    cZombieManager* zombies = scene->GetZombieManager();
    if (mWatchedBy == nullptr && zombies != nullptr) {
        // The count restarts at each registration, so zombies counted in an earlier watch do not
        // carry over.
        mWatch.mCount = 0;
        zombies->RegisterCountSphere(&mWatch);
        mWatchedBy = zombies;
    }
    // The children run once the count reaches the minimum; a minimum of 0 is met at the first
    // update in the right level.
    if (mWatch.mCount < mMinimumZombies) return;
    // The action leaves the list and drops its watch before the children run, so a child may start
    // it again.
    manager->RemovePendingAction(this);
    StopWatching();
    ExecuteChildren(scene, FindOwningMission(this), LocalPlayerOf(scene), nullptr);
}

// ---- The timer ----

bool cMissionTimer::ParseSpecialProperty() {
    const float scale = static_cast<float>(cTimeManager::DEFAULT_TIME_SCALE);
    // Later lines win when several times are given: 30 real seconds with 2 real minutes gives 120.
    // Game times are divided by the default scale, so the interval is always in real seconds and
    // does not follow later changes of the clock's speed.
    mInterval = 0.0f;
    if (mSecondsRealTime > 0.0f) mInterval = mSecondsRealTime;
    if (mSecondsGameTime > 0.0f) mInterval = mSecondsGameTime / scale;
    if (mMinutesRealTime > 0.0f) mInterval = mMinutesRealTime * 60.0f;
    if (mMinutesGameTime > 0.0f) mInterval = mMinutesGameTime * 60.0f / scale;
    return true;
}

bool cMissionTimer::Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) {
    // Next firing time, count and elapsed time are stored in this fixed order, and the chain stops
    // at the first failure. mInterval is not stored; it comes from ParseSpecialProperty.
    return cMissionAction::Serialise(stream, cursor, flags) && SerialiseWord(stream, cursor, flags, mNextFiringTime) &&
           SerialiseWord(stream, cursor, flags, mTimesFired) && SerialiseWord(stream, cursor, flags, mElapsed);
}

void cMissionTimer::Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) {
    if (mIgnoreAction) return;
    // Executing the timer again restarts it: the elapsed time and the count go back to zero and
    // the first firing is one full interval away.
    mNextFiringTime = mInterval;
    if (cMissionManager* manager = MissionManagerOf(scene)) manager->AddPendingAction(this);
    mElapsed = 0.0f;
    mPlayer = record.mPlayerId;
    mTimesFired = 0;
}

void cMissionTimer::UpdatePending(cScene* scene, float frameTime) {
    cMissionManager* manager = MissionManagerOf(scene);
    // A timer without an interval never fires, and one that has fired its times is done.
    if (!(mNextFiringTime > 0.0f) || mTimesFired >= mTriggerXTimes) {
        if (manager != nullptr) manager->RemovePendingAction(this);
        return;
    }
    mElapsed += frameTime;
    // Elapsed time is never reset between firings, and an update fires at most once. With an
    // interval of 10 and a single frame of 25 seconds, the timer fires now and again at the next
    // update, since 20 is already passed.
    if (!(mNextFiringTime < mElapsed)) return;
    // With mTriggerBothPlayers each machine passes its own local player; otherwise the children
    // get the player whose record started the timer.
    const int32_t player = mTriggerBothPlayers ? LocalPlayerOf(scene) : mPlayer;
    dbLog("[MISSION] Timer %s fired (%d of %d)\n", GetName() != nullptr ? GetName() : "", mTimesFired + 1,
          mTriggerXTimes);
    ExecuteChildren(scene, FindOwningMission(this), player, nullptr);
    ++mTimesFired;
    // After the last firing the time stays put, and the next update finds the count used up and
    // takes the timer off the pending list.
    if (mTimesFired < mTriggerXTimes) mNextFiringTime += mInterval;
}

// A mission's life: its blocks and links, the start test, the start, the host's update, success and
// failure on every machine, the stop, and the run of its triggers and its saved state.
#include "source/common/ai/missionmanager/mission.h"

#include "library/systemlib/common/debug.h"
#include "source/common/ai/achievementmanager/achievementmanager.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/npcpartymanager/npcpartymanager.h"
#include "source/common/ai/safehousemanager/safehousemanager.h"
#include "source/common/ai/prestigepointsmanager/prestigepointsmanager.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/assets/level.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/customtestmanager.h"
#include "source/common/core/playerattributes.h"
#include "source/common/core/runreach.h"
#include "source/common/core/scene.h"
#include "source/common/core/serializeguard.h"
#include "source/common/core/telemetrymanager.h"
#include "source/common/online/onlinesession.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

constexpr int32_t TELEMETRY_MISSION = 8;
constexpr int32_t AV_EVENT_SURVIVOR_MISSION_FAILED = 22;
// These kinds travel in the result broadcast; they are a separate set from the MISSION_STATE
// values kept in mState.
constexpr int32_t RESULT_SUCCEEDED = 3;
constexpr int32_t RESULT_FAILED = 4;
constexpr int32_t SCOOP_ATTRIBUTE = 21;
// CanStart treats these two levels apart from the rest, so a renumbered level list has to stop the
// build here.
static_assert(LEVEL_SAFEHOUSE == 40 && LEVEL_PROLOGUE_SAFEHOUSE == 18, "the two safe-house levels");

// An empty name gives null without a search, and CanStart reads a null link as no condition.
cMission* FindByName(cMissionManager& manager, const cStringName& name) {
    return name.GetLength() > 0 ? manager.FindMission(name.GetText()) : nullptr;
}

bool IsConnected() { return IsNetworkGameConnected(); }

// MissionType 1 to 5, 14 and 15 are reported to telemetry.
bool IsReportedType(int32_t type) { return (type >= 1 && type <= 5) || type == 14 || type == 15; }

// Counts the whole tree below the object at any depth; the object itself is not counted.
int32_t CountOfType(const cAssetFactoryObject* object, uint32_t type) {
    int32_t count = 0;
    for (const cAssetFactoryObject* child = object->GetFirstChild(); child != nullptr;
         child = child->GetNextSibling()) {
        if (cMissionAction::AsAction(const_cast<cAssetFactoryObject*>(child))->GetType() == type) ++count;
        count += CountOfType(child, type);
    }
    return count;
}

// Every object of the tree below the object whose class is the type and that has no ancestor of the
// excluded class, in tree order.
template <typename F>
void ForEachOutside(cMissionAction* object, uint32_t type, uint32_t excluded, F&& f) {
    for (cMissionAction* child = object->GetFirstAction(); child != nullptr; child = child->GetNextAction()) {
        const uint32_t childType = child->GetType();
        // Skipping here drops the excluded object's whole subtree, while a matching child is still
        // searched for further matches below it.
        if (childType == excluded) continue;
        // The walk reads the child's children and its next sibling after this call, so f must not
        // free or unlink the child.
        if (childType == type) f(child);
        ForEachOutside(child, type, excluded, f);
    }
}

// Other mission types, and a scene without the managers, are passed over silently, so callers need
// no test of their own.
void ReportTelemetry(cScene* scene, const cMission& mission, const char* what) {
    if (!IsReportedType(mission.mKind)) return;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (cTelemetryManager* telemetry = ai != nullptr ? ai->GetTelemetryManager() : nullptr)
        telemetry->ReportEventIfEnabled(TELEMETRY_MISSION, mission.mName.GetText(), what);
}

}  // namespace

// Without a definition just the number and the scene are set, which is why the other methods test
// mDefinition before they use it.
cMission::cMission(cMissionDefinition* definition, cScene* scene, int32_t number)
    : mNumber(number), mDefinition(definition), mScene(scene) {
    if (definition == nullptr) return;
    // The definition points back at its running mission, so this object must stay at its address
    // while the definition is in use.
    definition->mMission = this;
    mKind = definition->mMissionType;
    mName.Set(definition->GetName() != nullptr ? definition->GetName() : "");
    mMainMissionFlag = definition->mShowInHUD;
    mScheduledStart = definition->mStartTime;
    mDeadline = definition->GetDeadline();
}

// The definition may be gone already (its forest is freed at the end of the run).
cMission::~cMission() = default;

// Null when the scene or the AI manager is absent; callers test the result.
cMissionManager* cMission::Manager() const {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetMissionManager() : nullptr;
}

int32_t cMission::LocalPlayer() const { return mScene != nullptr ? mScene->GetLocalUserPlayer() : 0; }

// The recorded trigger player counts only in a connected game; offline the local player is used
// even when one is recorded.
int32_t cMission::PlayerForTriggers() const {
    return mTriggerPlayer != PLAYER_NONE && IsConnected() ? mTriggerPlayer : LocalPlayer();
}

bool cMission::IsCinematicPlaying() const {
    cCinematicManager* cinematics = mScene != nullptr ? mScene->GetCinematicManager() : nullptr;
    return cinematics != nullptr && cinematics->GetCurrentCinematic() != nullptr;
}

// The subtraction is done in 64 bits so that a far deadline and a negative time cannot overflow
// it. The result goes negative once the deadline has passed.
int32_t cMission::GetSecondsRemaining(int32_t now) const {
    return static_cast<int32_t>(static_cast<int64_t>(GetDeadline()) - now);
}

// A mission not yet started shows a full bar and a finished one an empty bar, whatever the clock
// says; in between the value is held to 0 to 1.
float cMission::GetTimeLeftFraction(int32_t now) const {
    if (mState == MISSION_STATE_INACTIVE) return 1.0f;
    if (mState != MISSION_STATE_ACTIVE) return 0.0f;
    const float fraction = static_cast<float>(static_cast<int64_t>(GetDeadline()) - now) / TIME_BAR_SECONDS;
    return fraction < 0.0f ? 0.0f : fraction > 1.0f ? 1.0f : fraction;
}

// The same bar with 3600 seconds added: 600 seconds after the deadline it still counts 3000
// seconds left, where GetTimeLeftFraction already gives 0.
float cMission::GetTimeLeftFractionPlusHour(int32_t now) const {
    if (mState == MISSION_STATE_INACTIVE) return 1.0f;
    if (mState != MISSION_STATE_ACTIVE) return 0.0f;
    const float fraction = static_cast<float>(static_cast<int64_t>(GetDeadline()) - now + 3600) / TIME_BAR_SECONDS;
    return fraction < 0.0f ? 0.0f : fraction > 1.0f ? 1.0f : fraction;
}

// Caches the two blocks among the definition's direct children, which the update, events and
// waypoints then work from. If a type occurs twice, the last one is kept.
void cMission::Init() {
    mObjectiveBlock = mPrerequisiteBlock = mFirstObject = nullptr;
    if (mDefinition == nullptr) return;
    mFirstObject = mDefinition->GetFirstAction();
    for (cMissionAction* child = mFirstObject; child != nullptr; child = child->GetNextAction()) {
        if (child->GetType() == cMissionObjective::TYPE) mObjectiveBlock = child;
        if (child->GetType() == cMissionPrereq::TYPE) mPrerequisiteBlock = child;
    }
    mScheduledStart = mDefinition->mStartTime;
    mDeadline = mDefinition->GetDeadline();
}

// Links are found by name through the manager, so the missions they name must already be
// registered there.
void cMission::ResolveLinks(cMissionManager& manager) {
    if (mDefinition == nullptr) return;
    // Adds to the count instead of setting it, so a second call would count the same spawn actions
    // again and shrink the room CanStart sees.
    mSurvivorCount += CountOfType(mDefinition, cMissionSpawnNPC::TYPE);
    mDefinition->mPrerequisiteMission = FindByName(manager, mDefinition->mPrerequisiteMissionName);
    mDefinition->mFailPrerequisiteMission = FindByName(manager, mDefinition->mFailPrerequisiteMissionName);
    mDefinition->mParentMission = FindByName(manager, mDefinition->mParentMissionName);
    // The follower's two links are the missions this one's definition names before it.
    mFollowUps[0] = mDefinition->mPrerequisiteMission;
    mFollowUps[1] = mDefinition->mFailPrerequisiteMission;
}

// Answers whether the mission may start now, but is not a pure query: it settles the level
// verdict, may fail an expired mission, and activates and updates the prerequisite objectives. The
// cheap tests come first, so those objectives are not touched until time, level and survivor room
// allow a start.
bool cMission::CanStart(cMissionManager& manager, int32_t survivors, int32_t now) {
    if (now < mScheduledStart) return false;
    // The verdict is taken once and kept between calls; OnLevelReady sets it back to undecided
    // when a level is ready.
    if (mLevelReadyState == LEVEL_READY_UNDECIDED) {
        const int32_t required = mDefinition != nullptr ? mDefinition->mLevelRequiredToStart : 0;
        const int32_t current = manager.GetCurrentLevelId();
        // The tests below overwrite one another, so their order is the priority: level match, then
        // the safe-house hold, then the explicit start, which beats both.
        mLevelReadyState = LEVEL_READY_NO;
        if (required == 0 || required == current) mLevelReadyState = LEVEL_READY_YES;
        const bool safeHouse = current == LEVEL_SAFEHOUSE || current == LEVEL_PROLOGUE_SAFEHOUSE;
        // Standing in a safe house holds back a mission that does not ask for one, even one that
        // names no level. With current 40 and required 0 the line above says yes and this one
        // turns it to no.
        if (safeHouse && required != LEVEL_SAFEHOUSE && required != LEVEL_PROLOGUE_SAFEHOUSE)
            mLevelReadyState = LEVEL_READY_NO;
        // A top-level level-ready trigger naming the current level holds the mission back there: the
        // triggers' level names come with the triggers.
        if (mDefinition != nullptr && mDefinition->mExplicitStart) mLevelReadyState = LEVEL_READY_YES;
    }
    if (mLevelReadyState == LEVEL_READY_NO) return false;
    // The survivors this mission would spawn, counted in ResolveLinks, must fit beside the ones
    // passed in.
    if (IsSurvivorMission() && survivors + mSurvivorCount > SURVIVOR_ROOM) return false;
    // A mission that missed its whole window fails on the spot. The state is set directly, without
    // Fail, so no end triggers, telemetry or result broadcast follow; mDirty tells the manager of
    // the change.
    if (GetDeadline() < now) {
        mState = MISSION_STATE_FAILED;
        manager.mDirty = true;
        return false;
    }
    // A survivor mission with too little time left is held back but not failed; a later call fails
    // it once the deadline is past.
    if (IsSurvivorMission() && static_cast<int64_t>(GetDeadline()) - now < SURVIVOR_START_MARGIN) return false;
    if (mPrerequisiteBlock != nullptr) {
        auto* block = static_cast<cMissionPrereq*>(mPrerequisiteBlock);
        // Activation happens once, on the first call that gets this far; later calls just poll the
        // objectives.
        if (!block->mActivated) {
            block->mActivated = true;
            for (cMissionAction* child = mPrerequisiteBlock->GetFirstAction(); child != nullptr;
                 child = child->GetNextAction())
                if (cMissionObjective* objective = cMissionObjective::Of(child)) objective->Activate();
        }
        for (cMissionAction* child = mPrerequisiteBlock->GetFirstAction(); child != nullptr;
             child = child->GetNextAction()) {
            cMissionObjective* objective = cMissionObjective::Of(child);
            if (objective == nullptr) continue;
            objective->Update(mScene, LocalPlayer(), this);
            // Leaves at the first unmet objective, so those after it are not updated until it
            // succeeds.
            if (!objective->IsSucceeded()) return false;
        }
    }
    if (mDefinition != nullptr) {
        // The first link must have succeeded and the second must have failed. A mission still
        // running satisfies neither, and a missing link sets no condition.
        if (mDefinition->mPrerequisiteMission != nullptr && !mDefinition->mPrerequisiteMission->IsSucceeded())
            return false;
        if (mDefinition->mFailPrerequisiteMission != nullptr && !mDefinition->mFailPrerequisiteMission->IsFailed())
            return false;
    }
    return true;
}

// The order matters: the enter triggers and timers run before the state turns active, the loose
// trigger volumes after it, and the zombie area triggers last, once the objectives are active.
void cMission::Start() {
    cMissionManager* manager = Manager();
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    cTimeManager* clock = ai != nullptr ? ai->GetTimeManager() : nullptr;
    // Stop does the same, so a pause left over from another mission does not hold this one's
    // clock.
    if (clock != nullptr) clock->mPaused = false;
    mStartTime = manager != nullptr ? manager->GetGameSeconds() : 0;
    const int32_t player = PlayerForTriggers();
    // In this case the loading and level-ready triggers run right here, ahead of the enter
    // triggers. OnLevelReady also clears the level verdict and re-arms the repeating trigger
    // volumes.
    if (manager != nullptr && manager->mMissionObjectsBusy != 0 && mKind != 11 && mDefinition != nullptr) {
        RunLevelLoadingTriggers();
        OnLevelReady();
    }
    RunTriggers(player, cMissionOnEnter::TYPE);
    if (mDefinition != nullptr) {
        // Timers are run through their own gate, and just those directly below the definition are
        // looked at.
        for (cMissionAction* object = mFirstObject; object != nullptr; object = object->GetNextAction())
            if (object->GetType() == cMissionTimer::TYPE && !object->mIgnoreAction)
                cMissionAction::RunGated(object, mScene, this, player);
    }
    mState = MISSION_STATE_ACTIVE;
    if (mDefinition != nullptr) {
        // A trigger volume outside a level-ready block is reported as a data error but still run,
        // so the mission keeps working.
        const auto runOutside = [this, player](cMissionAction* trigger) {
            trigger->ReportError("cMissionOnTrigger is NOT inside a cMissionOnLevelReady");
            // The gate alone: the start does not move the player to the trigger.
            cMissionAction::RunGated(trigger, mScene, this, player);
        };
        // Volumes inside a level-ready block are left out because OnLevelReady reaches them
        // through that block. The plain volumes are run before the cuboid ones, whatever their
        // order in the tree.
        ForEachOutside(mDefinition, cMissionOnTrigger::TYPE, cMissionLevelReady::TYPE, runOutside);
        ForEachOutside(mDefinition, cMissionOnTriggerCuboid::TYPE, cMissionLevelReady::TYPE, runOutside);
    }
    // The prerequisite objectives are activated here as well, even if CanStart has done so, so an
    // objective's Activate must bear a second call.
    for (cMissionAction* block : {mObjectiveBlock, mPrerequisiteBlock}) {
        if (block == nullptr) continue;
        for (cMissionAction* child = block->GetFirstAction(); child != nullptr; child = child->GetNextAction())
            if (cMissionObjective* objective = cMissionObjective::Of(child)) objective->Activate();
    }
    const bool shown = mDefinition != nullptr && mDefinition->mShowInHUD;
    // The announced flag is part of the saved state, so it survives a load without Start running
    // again.
    if (mKind == 1 || mKind == 2 || mKind == 5 || mKind == 14 || shown) mFlags |= FLAG_ANNOUNCED;
    GetCustomTestManager().OnMissionStarted(mName.GetText());
    ReportTelemetry(mScene, *this, "start");
    for (cMissionAction* object = mFirstObject; object != nullptr; object = object->GetNextAction())
        if (object->GetType() == cMissionOnZombieEnterArea::TYPE && !object->mIgnoreAction)
            cMissionAction::RunGated(object, mScene, this, player);
}

// True from the deadline second on: with deadline 1000 and now 1000 the mission has expired, while
// CanStart's own test still lets that second through. For a story mission this also changes the
// manager, marking the story as broken on each call that finds it expired.
bool cMission::IsDeadlinePassed(int32_t now) {
    if (static_cast<int64_t>(GetDeadline()) - now >= 1) return false;
    if (IsStoryMission()) {
        if (cMissionManager* manager = Manager()) {
            manager->SetStoryIntact(false);
            manager->mStoryNote = 1;
        }
        return true;
    }
    // Other missions do not expire while the players are on the protected level; the check turns
    // true after they leave it. With no manager to ask, the deadline counts.
    const cMissionManager* manager = Manager();
    const int32_t protectedLevel = mDefinition != nullptr ? mDefinition->mCantFailOnLevel : 0;
    return manager == nullptr || manager->GetCurrentLevelId() != protectedLevel;
}

// Sends the result and leaves mState alone; TakeResult is what sets it. Without a broadcast
// manager the result is dropped.
void cMission::SendResult(int32_t kind, int32_t player, bool releaseNPCs, bool silent) {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr) return;
    cMissionTriggerBroadcastEvent result;
    result.SetMission(player, kind, this, releaseNPCs ? 1 : 0, silent ? 1 : 0);
    broadcasts->Broadcast(result, __FILE__, __LINE__);
}

void cMission::Update(float, int32_t now) {
    // Evaluated before the host test on purpose: its story side effect then happens on clients
    // too, although just the host or an offline game goes on to decide results.
    const bool expired = IsDeadlinePassed(now);
    if (!IsHostOrOffline()) return;
    int32_t player = LocalPlayer();
    bool succeed = false;
    bool fail = false;
    const bool failRequest = (mFlags & FLAG_FAIL_REQUEST) != 0;
    // Without an objective block the mission succeeds at once, unless it waits until the end. For
    // a waiting mission the deadline means success, and a fail request counts only before it.
    if (mObjectiveBlock == nullptr) {
        const bool waits = mDefinition != nullptr && mDefinition->mWaitUntilEnd;
        if (!waits || expired)
            succeed = true;
        else
            fail = failRequest;
    } else {
        bool anyFailed = false;
        // Starts true, so a block that holds no objectives succeeds on the first update.
        bool allSucceeded = true;
        for (cMissionAction* child = mObjectiveBlock->GetFirstAction(); child != nullptr;
             child = child->GetNextAction()) {
            cMissionObjective* objective = cMissionObjective::Of(child);
            if (objective == nullptr) continue;
            // The loop has no early exit: objectives behind a failed or open one still get their
            // update.
            objective->Update(mScene, LocalPlayer(), this);
            if (objective->HasFailed()) anyFailed = true;
            if (!objective->IsSucceeded()) allSucceeded = false;
            // Credits player 1 if an objective was met by that player. The value is used only on
            // success, so stopping at the first open objective loses nothing.
            if (allSucceeded && IsConnected() && objective->mPlayer == 1) player = 1;
        }
        succeed = allSucceeded;
        // Success is weighed first: if the last objective is met in the same update in which the
        // deadline passes, the mission succeeds.
        fail = !succeed && (anyFailed || expired || failRequest);
    }
    // A recorded credit player takes precedence over the one found in the loop. Nothing here
    // remembers that a result was sent, so a repeat may arrive; TakeResult turns it away.
    if (succeed)
        SendResult(RESULT_SUCCEEDED, mCreditPlayer != PLAYER_NONE ? mCreditPlayer : player, true, false);
    else if (fail)
        SendResult(RESULT_FAILED, LocalPlayer(), true, false);
}

// The gate that Succeed and Fail pass through: true exactly when this call ended the mission, and
// the caller must go no further on false.
bool cMission::TakeResult(int32_t state, bool succeeded) {
    // A late duplicate, a debug jump or a second command must not run the end triggers or the reward
    // again: the first result stands.
    if (mState == MISSION_STATE_SUCCEEDED || mState == MISSION_STATE_FAILED) {
        dbLog("[MISSION] Mission %s already %s: a second result (%s) changes nothing\n", mName.GetText(),
              mState == MISSION_STATE_SUCCEEDED ? "succeeded" : "failed", succeeded ? "success" : "failure");
        return false;
    }
    mState = state;
    // Failure counts as finishing too, so the last finished story mission may be a failed one.
    if (IsStoryMission())
        if (cMissionManager* manager = Manager()) manager->SetLastFinishedStoryMission(this);
    dbLog("[MISSION] Mission %s %s\n", mName.GetText(), succeeded ? "succeeded" : "failed");
    if (succeeded) ++gRunReach.mMissionsCompleted;
    return true;
}

void cMission::Succeed(int32_t player, bool releaseNPCs, bool silent) {
    // Tested before anything is released, since a repeated result must not touch the spawners.
    // TakeResult is called here just for its log line.
    if (mState == MISSION_STATE_SUCCEEDED || mState == MISSION_STATE_FAILED) {
        TakeResult(MISSION_STATE_SUCCEEDED, true);
        return;
    }
    if (releaseNPCs) ReleaseSpawnedNPCs();
    if (!TakeResult(MISSION_STATE_SUCCEEDED, true)) return;
    // A player outside the valid range is replaced by the local one, so the triggers and the
    // reward below always get a usable index.
    if (player < 0 || player >= PLAYER_NONE) player = LocalPlayer();
    // Stands above the silent exit, so a silent success in a connected game still counts for the
    // achievement.
    if (IsStoryMission() && IsConnected()) {
        cGameData* data = cGameData::Instance();
        if (cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr)
            cAchievementManager::Instance().OnCoopStoryMissionSucceeded(*tracker, mName.GetText());
    }
    // By now the state is set and the spawners are released; a silent success skips the triggers,
    // the points and the telemetry.
    if (silent) {
        // The tracker's two flag bytes, the NPCJoin survivors going to the safe house and the skills of
        // the Vardo-state objects come with the player data tracker's story lists and the safe house.
        return;
    }
    // The general end triggers run before those of success; Fail keeps the same order with its
    // own.
    RunTriggers(player, cMissionOnEnd::TYPE);
    RunTriggers(player, cMissionOnSuccess::TYPE);
    // The definition's base amount decides whether anything is paid at all; GetReward then gives
    // the sum.
    if (mDefinition != nullptr && mDefinition->mMissionCompletePP > 0) {
        cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
        // A scoop request pays more to a player with the scoop attribute.
        const cPlayerAttributes* attributes = mScene != nullptr ? mScene->GetPlayerAttributes(player) : nullptr;
        const bool scoop = attributes != nullptr && attributes->GetLevel(SCOOP_ATTRIBUTE) > 0;
        const int32_t award =
            mDefinition->GetReward(scoop, scoop ? attributes->GetScaledAttribute(SCOOP_ATTRIBUTE) : 0.0f);
        if (cPrestigePointsManager* points = ai != nullptr ? ai->GetPrestigePointsManager() : nullptr) {
            points->AddMissionPoints(player, award);
            points->AwardMissionPoints(award);
        }
    }
    ReportTelemetry(mScene, *this, "success");
}

// Mirrors Succeed up to the triggers. Silence drops the triggers and the telemetry, but the doomed
// survivors, the event and the children's failures still follow.
void cMission::Fail(int32_t player, bool releaseNPCs, bool silent) {
    if (mState == MISSION_STATE_SUCCEEDED || mState == MISSION_STATE_FAILED) {
        TakeResult(MISSION_STATE_FAILED, false);
        return;
    }
    if (releaseNPCs) ReleaseSpawnedNPCs();
    if (!TakeResult(MISSION_STATE_FAILED, false)) return;
    if (player < 0 || player >= PLAYER_NONE) player = LocalPlayer();
    if (!silent) {
        RunTriggers(player, cMissionOnEnd::TYPE);
        RunTriggers(player, cMissionOnFail::TYPE);
        ReportTelemetry(mScene, *this, "fail");
    }
    DoomJoinSurvivors();
    cMissionManager* manager = Manager();
    if (manager == nullptr) return;
    // The audio-visual event is posted only for a survivor mission that is in the announced list,
    // and only while the current module is 0.
    if (IsSurvivorMission() && manager->GetAnnouncedList().Contains(this) && manager->GetCurrentModule() == 0) {
        cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
        if (cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr)
            av->PostEvent(AV_EVENT_SURVIVOR_MISSION_FAILED);
    }
    // The children's failures are the host's to send, like every result; each machine applies them.
    if (!IsHostOrOffline()) return;
    // Searches all records, since a parent keeps no list of its children. Grandchildren are not
    // looked for: each child's own Fail makes this pass again for them.
    for (int32_t i = 0; i < manager->GetMissionRecordCount(); ++i) {
        cMission* child = manager->GetMissionRecord(i);
        if (child == nullptr || child == this || child->mDefinition == nullptr) continue;
        if (child->mDefinition->mParentMission != this) continue;
        // Sent without releasing the child's spawned NPCs. Missions that already ended are left
        // out, as their result stands.
        if (child->mState == MISSION_STATE_INACTIVE || child->mState == MISSION_STATE_ACTIVE)
            child->SendResult(RESULT_FAILED, LocalPlayer(), false, false);
    }
}

// The survivors this failed mission was to bring in, and that may still appear somewhere else, are on
// their own now: the party counts down to their deaths.
void cMission::DoomJoinSurvivors() {
    if (mObjectiveBlock == nullptr || mScene == nullptr) return;
    cAIManager* ai = mScene->GetAIManager();
    cNPCPartyManager* party = ai != nullptr ? ai->GetNPCPartyManager() : nullptr;
    cSafeHouseManager* safeHouse = ai != nullptr ? ai->GetSafeHouseManager() : nullptr;
    cActorManager* actors = mScene->GetActorManager();
    // The actor manager is not required: without it the search for a living NPC below is skipped,
    // while the other two are needed for every name.
    if (party == nullptr || safeHouse == nullptr) return;
    for (cMissionAction* child = mObjectiveBlock->GetFirstAction(); child != nullptr; child = child->GetNextAction()) {
        if (child->GetType() != cMissionObjectiveNPCJoin::TYPE) continue;
        const char* name = static_cast<cMissionObjectiveNPCJoin*>(child)->mNPCName.GetText();
        // Passes over objectives without a name and survivors the safe house no longer lets spawn.
        if (name == nullptr || name[0] == '\0' || !safeHouse->CanSpawnSurvivor(name)) continue;
        // A survivor already in the party or present as an actor has been found, so no countdown
        // is started.
        if (party->IsMemberByName(name)) continue;
        if (actors != nullptr && actors->FindNPCByName(name, false) != nullptr) continue;
        // The countdown is given this mission's deadline, which may still lie ahead if an
        // objective failed early.
        party->AddDoomedSurvivor(name, GetDeadline());
    }
}

// Takes down what the mission set up but leaves mState as it is; the test manager is told whether
// that state was success.
void cMission::Stop() {
    GetCustomTestManager().OnMissionStopped(mName.GetText(), mState == MISSION_STATE_SUCCEEDED);
    for (cMissionAction* block : {mObjectiveBlock, mPrerequisiteBlock}) {
        if (block == nullptr) continue;
        for (cMissionAction* child = block->GetFirstAction(); child != nullptr; child = child->GetNextAction())
            if (cMissionObjective* objective = cMissionObjective::Of(child)) objective->Deactivate();
    }
    // The NPCs this mission gave a conversation have nothing more to say for it.
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    cActorManager* actors = mScene != nullptr ? mScene->GetActorManager() : nullptr;
    // The null tests sit in the loop condition, so a missing manager skips the loop and the clock
    // below is still handled.
    for (int32_t slot = 0; ai != nullptr && actors != nullptr && slot < NUM_NPC_SLOTS; ++slot) {
        cNPCActor* npc = actors->GetNPC(slot);
        const cNPCStatusInfo* status = npc != nullptr ? npc->GetNPCStatusInfo() : nullptr;
        // The dialogue's owner is looked up, so a conversation another mission has since given the
        // same NPC is kept.
        if (status != nullptr && status->mMissionDialogue != nullptr && FindOwningMission(status->mMissionDialogue) == this)
            ai->GetHandlerServices().ClearMissionDialogue(npc);
    }
    // The clock is released whether or not this mission had paused it.
    if (cTimeManager* clock = ai != nullptr ? ai->GetTimeManager() : nullptr) clock->mPaused = false;
}

// The verdict is reset so that CanStart judges the new level afresh. Re-arming comes before the
// run, so the repeating volumes are no longer marked done when their block executes.
void cMission::OnLevelReady() {
    mLevelReadyState = LEVEL_READY_UNDECIDED;
    RearmLevelTriggers();
    RunTriggers(PlayerForTriggers(), cMissionLevelReady::TYPE);
}

// Uses the local player even in a connected game, unlike OnLevelReady, which honours the recorded
// trigger player.
void cMission::RunLevelLoadingTriggers() { RunTriggers(LocalPlayer(), cMissionLevelLoading::TYPE); }

// Looks just at volumes directly inside a top-level level-ready block; one nested deeper keeps its
// done mark.
void cMission::RearmLevelTriggers() {
    if (mDefinition == nullptr) return;
    for (cMissionAction* container = mDefinition->GetFirstAction(); container != nullptr;
         container = container->GetNextAction()) {
        if (container->GetType() != cMissionLevelReady::TYPE) continue;
        for (cMissionAction* child = container->GetFirstAction(); child != nullptr; child = child->GetNextAction()) {
            const uint32_t type = child->GetType();
            if (type != cMissionOnTrigger::TYPE && type != cMissionOnTriggerCuboid::TYPE) continue;
            // The cast is applied to cuboid volumes too, so their class has to stay derived from
            // cMissionOnTrigger. Volumes without mNeverFinish remain done after a level change.
            if (static_cast<cMissionOnTrigger*>(child)->mNeverFinish) child->mDone = false;
        }
    }
}

// Goes through each trigger's own gate, where RunTriggers would execute the children straight
// away.
void cMission::RunPlayerKilledTriggers() {
    if (mDefinition == nullptr) return;
    for (cMissionAction* object = mDefinition->GetFirstAction(); object != nullptr; object = object->GetNextAction())
        if (object->GetType() == cMissionOnPlayerKilled::TYPE && !object->mIgnoreAction)
            cMissionAction::RunGated(object, mScene, this, LocalPlayer());
}

// The first taker uses the event up: objectives are asked first, then the definition's event
// triggers, and true means nobody after the taker saw it.
bool cMission::OfferEvent(uint32_t eventHash, int32_t player, bool prerequisiteOnly) {
    if (mDefinition == nullptr) return false;
    // Objectives advance on the host or offline only; a client goes straight to the event
    // triggers.
    if (IsHostOrOffline()) {
        cMissionAction* block = prerequisiteOnly ? mPrerequisiteBlock : mObjectiveBlock;
        for (cMissionAction* child = block != nullptr ? block->GetFirstAction() : nullptr; child != nullptr;
             child = child->GetNextAction()) {
            cMissionObjective* objective = cMissionObjective::Of(child);
            if (objective == nullptr || objective->IsSucceeded()) continue;
            const uint32_t type = objective->GetType();
            // Bring-item objectives hear events only as mission objectives; in the prerequisite
            // block just the event kind is asked.
            const bool offered = type == cMissionObjectiveEvent::TYPE ||
                                 (!prerequisiteOnly && type == cMissionObjectiveBringItem::TYPE);
            if (offered && objective->TakeEvent(mScene, this, eventHash, player)) return true;
        }
    }
    // A mission asked for its prerequisites alone must not fire its event triggers.
    if (prerequisiteOnly) return false;
    for (cMissionAction* object = mDefinition->GetFirstAction(); object != nullptr; object = object->GetNextAction()) {
        if (object->GetType() != cMissionOnEvent::TYPE || object->mIgnoreAction) continue;
        if (static_cast<cMissionOnEvent*>(object)->Take(mScene, this, eventHash, player)) return true;
    }
    return false;
}

namespace {

// Every objective of the kind among the children of both blocks, in child order.
template <typename F>
void ForEachObjectiveOf(cMissionAction* objectives, cMissionAction* prerequisites, uint32_t type, F&& f) {
    // Either block may be null. The mission's objectives hear the news before the prerequisites,
    // and succeeded ones are not filtered out, so each handler must cope with late news.
    for (cMissionAction* block : {objectives, prerequisites}) {
        for (cMissionAction* child = block != nullptr ? block->GetFirstAction() : nullptr; child != nullptr;
             child = child->GetNextAction())
            if (cMissionObjective* objective = cMissionObjective::Of(child); objective && child->GetType() == type)
                f(*objective);
    }
}

}  // namespace

void cMission::OnItemDestroyed(cDynamicProp* prop) {
    ForEachObjectiveOf(mObjectiveBlock, mPrerequisiteBlock, cMissionObjectiveItemDestroyed::TYPE,
                       [&](cMissionObjective& objective) { objective.OnItemDestroyed(this, prop); });
}

void cMission::OnBattleEnded(const char* battleName, bool playersWon, int32_t player) {
    ForEachObjectiveOf(mObjectiveBlock, mPrerequisiteBlock, cMissionObjectiveKillBoss::TYPE,
                       [&](cMissionObjective& objective) { objective.OnBattleEnded(this, battleName, playersWon, player); });
}

void cMission::OnItemGiven(cGameActor* giver, cGameActor* npc, cDynamicProp* prop, int32_t keyItem) {
    ForEachObjectiveOf(mObjectiveBlock, mPrerequisiteBlock, cMissionObjectiveGiveItemToNPC::TYPE,
                       [&](cMissionObjective& objective) { objective.OnItemGiven(this, giver, npc, prop, keyItem); });
}

void cMission::OnNPCJoined(uint32_t nameHash) {
    ForEachObjectiveOf(mObjectiveBlock, mPrerequisiteBlock, cMissionObjectiveNPCJoin::TYPE,
                       [&](cMissionObjective& objective) { objective.OnNPCJoined(nameHash); });
}

void cMission::OnNPCDied(uint32_t nameHash) {
    // A death concerns two kinds of objective: the survivor who had to live and the one who had to
    // join. Both get the same name hash.
    for (uint32_t type : {cMissionObjectiveSurvivorLives::TYPE, cMissionObjectiveNPCJoin::TYPE})
        ForEachObjectiveOf(mObjectiveBlock, mPrerequisiteBlock, type,
                           [&](cMissionObjective& objective) { objective.OnNPCDied(nameHash); });
}

// Compares addresses among the direct children of both blocks; an action nested deeper is reported
// as not held.
bool cMission::HoldsObjective(const cMissionAction* objective) const {
    if (objective == nullptr) return false;
    for (const cMissionAction* block : {mObjectiveBlock, mPrerequisiteBlock})
        for (cMissionAction* child = block != nullptr ? block->GetFirstAction() : nullptr; child != nullptr;
             child = child->GetNextAction())
            if (child == objective) return true;
    return false;
}

void cMission::ReleaseSpawnedNPCs() {
    // The spawn actions leave the manager's NPC spawner registry; placing the NPC of a remaining spawn
    // action comes with the NPC actions.
    cMissionManager* manager = Manager();
    // Entries are blanked in place instead of erased, so the registry keeps its size and the loop
    // stays valid. LEVEL_COUNT lies past the level ids, so a blanked entry matches no level.
    if (manager == nullptr || mDefinition == nullptr) return;
    for (cMissionManager::tSpawnerEntry& entry : manager->mSpawners) {
        if (entry.mAction == nullptr || FindOwningMission(entry.mAction) != this) continue;
        entry.mAction = nullptr;
        entry.mLevel = LEVEL_COUNT;
    }
}

// Hidden objectives are returned too, unlike in GetObjectivePosition.
cMissionObjective* cMission::FirstOpenObjective() const {
    if (mObjectiveBlock != nullptr) {
        for (cMissionAction* child = mObjectiveBlock->GetFirstAction(); child != nullptr;
             child = child->GetNextAction()) {
            cMissionObjective* objective = cMissionObjective::Of(child);
            if (objective != nullptr && !objective->IsSucceeded()) return objective;
        }
        // A block with nothing open ends the search: the mObjectives array serves only missions
        // that have no block.
        return nullptr;
    }
    for (int32_t i = 0; i < mObjectiveCount; ++i)
        if (mObjectives[i] != nullptr && !mObjectives[i]->IsSucceeded()) return mObjectives[i];
    return nullptr;
}

// n counts open, visible objectives from zero. With A succeeded, B open, C hidden and D open, n =
// 0 gives B and n = 1 gives D. Past the last one the outputs keep the zero position and no area
// set here.
void cMission::GetObjectivePosition(int32_t n, COORD3& position, int32_t& area) const {
    position = COORD3{0.0f, 0.0f, 0.0f};
    area = MISSION_AREA_NONE;
    const auto take = [&](cMissionObjective* objective) {
        if (objective == nullptr || objective->IsSucceeded() || objective->mHidden) return false;
        // The lambda holds n by reference, so the count carries over from one candidate to the
        // next; it is lowered only for those that passed the test above.
        if (n-- > 0) return false;
        objective->GetWaypoint(position, area);
        return true;
    };
    if (mObjectiveBlock != nullptr) {
        for (cMissionAction* child = mObjectiveBlock->GetFirstAction(); child != nullptr;
             child = child->GetNextAction())
            if (take(cMissionObjective::Of(child))) return;
        return;
    }
    for (int32_t i = 0; i < mObjectiveCount; ++i)
        if (take(mObjectives[i])) return;
}

// Runs the children of the top-level triggers of one class, in definition order, without the
// triggers' own gate.
void cMission::RunTriggers(int32_t player, uint32_t classHash) {
    if (mDefinition == nullptr) return;
    // Must be paired with LeaveExecution below, so a return added between the two would leave the
    // execution open.
    cMissionAction::EnterExecution();
    for (cMissionAction* trigger = mDefinition->GetFirstAction(); trigger != nullptr;
         trigger = trigger->GetNextAction()) {
        if (trigger->GetType() != classHash || trigger->mIgnoreAction) continue;
        trigger->ExecuteChildren(mScene, this, player, nullptr);
    }
    cMissionAction::LeaveExecution(mScene);
}

// The block is ten bytes, state, start time and two flags, followed by the definition's objects in
// order. Save and load share this code, so the order is the format.
bool cMission::Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) {
    if (stream == nullptr || cursor == nullptr) return false;
    uint8_t state[4], start[4];
    for (int32_t i = 0; i < 4; ++i) {
        // Split low byte first by shifting, so the bytes do not depend on the machine: a start
        // time of 0x1234 is stored as 34 12 00 00.
        state[i] = static_cast<uint8_t>(static_cast<uint32_t>(mState) >> (8 * i));
        start[i] = static_cast<uint8_t>(static_cast<uint32_t>(mStartTime) >> (8 * i));
    }
    uint8_t first = (mFlags & FLAG_ANNOUNCED) != 0 ? 1 : 0;
    uint8_t second = (mFlags & FLAG_SECOND) != 0 ? 1 : 0;
    if (!stream->SerializeBlock(*cursor, state, 4, flags) || !stream->SerializeBlock(*cursor, start, 4, flags) ||
        !stream->SerializeBlock(*cursor, &first, 1, flags) || !stream->SerializeBlock(*cursor, &second, 1, flags))
        return false;
    // A read without the apply flag still moves the cursor past the data but leaves this mission's
    // fields as they were.
    if (stream->IsReading() && (flags & SERIALISE_APPLY) != 0) {
        uint32_t readState = 0, readStart = 0;
        for (int32_t i = 0; i < 4; ++i) {
            readState |= static_cast<uint32_t>(state[i]) << (8 * i);
            readStart |= static_cast<uint32_t>(start[i]) << (8 * i);
        }
        // A state outside the four is not one of ours: the mission stays as it is.
        if (readState <= static_cast<uint32_t>(STATE_FAILED)) mState = static_cast<int32_t>(readState);
        mStartTime = static_cast<int32_t>(readStart);
        // Replaces just the two saved flags; others, such as a pending fail request, keep their
        // present value.
        mFlags = (mFlags & ~(FLAG_ANNOUNCED | FLAG_SECOND)) | (first != 0 ? FLAG_ANNOUNCED : 0u) |
                 (second != 0 ? FLAG_SECOND : 0u);
    }
    if (mDefinition == nullptr) return true;
    // Each object reads from where the one before stopped, so the definition must hold the same
    // objects as when it was saved. One failure ends the whole pass.
    for (cMissionAction* object = mDefinition->GetFirstAction(); object != nullptr; object = object->GetNextAction())
        if (!object->Serialise(stream, cursor, flags)) return false;
    return true;
}

// A result alone does not end the mission: it is held as not over while the owner still has a step
// to do or a cinematic plays, so nothing is torn down under them.
bool cMission::IsOver() const {
    if (mState != STATE_SUCCEEDED && mState != STATE_FAILED) return false;
    if (mOwnerStepPending) return false;
    return !IsCinematicPlaying();
}

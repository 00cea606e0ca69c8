// The mission manager's lists, its store update and the start and end of missions.
#include "source/common/ai/missionmanager/missionmanager.h"

#include <cstdio>

#include "library/systemlib/common/chartz.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/propflags.h"
#include "source/common/ai/npcpartymanager/npcpartymanager.h"
#include "source/common/ai/pathfinding/pathfinder.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/runreach.h"
#include "source/common/core/scene.h"
#include "source/common/core/telemetrymanager.h"
#include "source/common/fe/fesystem.h"
#include "source/common/online/onlinesession.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// Has to equal the number ChooseModule returns for the prologue switch, since DispatchStartQueue
// compares the current module with it.
constexpr int32_t PROLOGUE_MODULE = 1;
// The position of a name here is its index in mKeyMissions, which ResolveLinks fills, so
// reordering the names changes which mission each index yields.
const char* const KEY_MISSION_NAMES[cMissionManager::NUM_KEY_MISSIONS] = {"Overtime", "TheFacts", "Quellix5",
                                                                          "Quellix4GiveQuellix1", "Case6-1"};

// InsertSorted keeps these types at the head of a list, ahead of the story missions.
bool IsFrontType(int32_t type) { return type == 11 || type == 12; }
// The deadlines of these types order the tail of a sorted list, and their survivor counts feed the
// start check in UpdateStartQueue.
bool IsSurvivorType(int32_t type) { return type == 3 || type == 4; }

// Times one step of the store update into its counter of the "submit" group.
class cTimedStep {
public:
    // The timer runs from construction to the end of the enclosing block, so the braces around a
    // step in UpdateStore decide what is measured.
    explicit cTimedStep(const char* name) : mName(name), mStart(ReadTimer()) {}
    ~cTimedStep() {
        // Without counters nothing is recorded. Otherwise the elapsed seconds are added as
        // milliseconds: 0.002 s counts as 2.
        if (gChartzManager.mCounters == nullptr) return;
        if (cChartzCounter* counter = cChartzManager::GetCounter(mName, cChartzManager::GetFrameTracker("submit")))
            counter->Add(TimerDeltaSeconds(mStart, ReadTimer()) * 1000.0f);
    }

private:
    // Just the pointer is held, so the name has to live as long as the object; the callers pass
    // literals.
    const char* mName;
    tTicks mStart;
};

}  // namespace

// ---- tSortedMissionList ----

bool tSortedMissionList::InsertSorted(cMission* mission, bool tieFlag) {
    // The limit set per list may be smaller than the array, so both bounds are tested. Duplicates
    // are not looked for: StartMission checks Contains before it inserts into the active list.
    if (mission == nullptr || mCount >= mLimit || mCount >= CAPACITY) return false;
    const int32_t type = mission->mKind;
    int32_t at = 0;
    // The new mission goes right behind the last front-type entry and so ahead of story missions
    // already listed. Inserting story C into front A, story B gives A, C, B.
    if (IsFrontType(type) || cMissionDefinition::IsStoryType(type)) {
        for (int32_t i = 0; i < mCount; ++i)
            if (IsFrontType(mEntries[i]->mKind)) at = i + 1;
    } else if (type == 5) {
        // Type 5 goes behind the last front-type or story entry, ahead of whatever follows.
        for (int32_t i = 0; i < mCount; ++i)
            if (IsFrontType(mEntries[i]->mKind) || mEntries[i]->IsStoryMission()) at = i + 1;
    } else {
        // The remaining types start from the end of the list and move forward only when a survivor
        // entry's deadline gives cause. Entries of other types are not compared.
        const int32_t deadline = mission->GetDeadline();
        at = mCount;
        // The flag settles equal deadlines. With survivor entries at 100, 200 and 200, a new 200
        // finds none later when the flag is set and goes to index 3, behind its equals. With the
        // flag clear the last earlier entry is index 0, so it goes to index 1, ahead of them.
        if (tieFlag) {
            for (int32_t i = 0; i < mCount; ++i) {
                if (IsSurvivorType(mEntries[i]->mKind) && mEntries[i]->GetDeadline() > deadline) {
                    at = i;
                    break;
                }
            }
        } else {
            int32_t last = -1;
            for (int32_t i = 0; i < mCount; ++i)
                if (IsSurvivorType(mEntries[i]->mKind) && mEntries[i]->GetDeadline() < deadline) last = i;
            if (last >= 0) at = last + 1;
        }
    }
    // The shift runs from the back so that no entry is overwritten before it has been moved.
    for (int32_t i = mCount; i > at; --i) mEntries[i] = mEntries[i - 1];
    mEntries[at] = mission;
    ++mCount;
    // A high-water mark: removals do not lower it.
    if (mCount > mHighestCount) mHighestCount = mCount;
    return true;
}

// Closes the gap and keeps the order of the rest. The entries behind the removed one drop by one
// index, which matters to a loop walking the same list.
bool tSortedMissionList::Remove(const cMission* mission) {
    for (int32_t i = 0; i < mCount; ++i) {
        if (mEntries[i] != mission) continue;
        for (int32_t j = i + 1; j < mCount; ++j) mEntries[j - 1] = mEntries[j];
        --mCount;
        return true;
    }
    return false;
}

bool tSortedMissionList::Contains(const cMission* mission) const {
    for (int32_t i = 0; i < mCount; ++i)
        if (mEntries[i] == mission) return true;
    return false;
}

// ---- Construction, reset and loading ----

namespace {
// The telemetry kind of the guide arrow's errors.
constexpr int32_t GUIDE_ARROW_TELEMETRY_KIND = 21;
constexpr const char* GUIDE_ARROW_ROUTE_PAGE = "gravemarch/guidearrow.php";
}  // namespace

cMissionManager::cMissionManager(cScene* scene) : mScene(scene) {
    // The limits have to stand before the first insertion, because InsertSorted refuses once the
    // count reaches them.
    mActiveList.mLimit = ACTIVE_LIMIT;
    mPrerequisiteList.mLimit = PREREQUISITE_LIMIT;
    mAnnouncedList.mLimit = ANNOUNCED_LIMIT;
    // The queues are set up before ResetStory, which calls ClearRadioQueues.
    for (cQueue<tRadioCall>& queue : mRadioQueues) queue.Init(RADIO_QUEUE_SLOTS, MAP_AI, 0, MEM_PERM);
    ResetStory();
    Reset();
    mCurrentModule = ChooseModule();
    mGuideArrow = new (MAP_AI, 0, MEM_PERM) cGuideArrowLogic(mGuideRoute);
    mGuideArrow->Init();
    tGuideArrowReports reports;
    reports.mContext = this;
    // The reports run later through plain function pointers, so they look up the scene, AI manager
    // and telemetry manager at the time of the call. If one is absent, the telemetry report is
    // dropped.
    reports.mError = [](void* context, const char* format, const char* a, const char* b, const char* c) {
        const cScene* scene = static_cast<cMissionManager*>(context)->mScene;
        cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
        if (cTelemetryManager* telemetry = ai != nullptr ? ai->GetTelemetryManager() : nullptr)
            telemetry->ReportEventIfEnabled(GUIDE_ARROW_TELEMETRY_KIND, format, a, b, c);
    };
    reports.mRoute = [](void* context, const char* const* names, const char* const* values, int32_t count) {
        char line[512];
        int32_t length = std::snprintf(line, sizeof(line), "[GUIDE] Route report");
        // snprintf returns the length the text would have had, so the running length can pass 512.
        // The bound ends the loop then, before the unsigned subtraction for the remaining room
        // could wrap. Only the log line is cut; telemetry receives all the pairs.
        for (int32_t i = 0; i < count && length > 0 && length < static_cast<int32_t>(sizeof(line)); ++i)
            length +=
                std::snprintf(line + length, sizeof(line) - static_cast<size_t>(length), " %s=%s", names[i], values[i]);
        dbLog("%s\n", line);
        const cScene* scene = static_cast<cMissionManager*>(context)->mScene;
        cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
        if (cTelemetryManager* telemetry = ai != nullptr ? ai->GetTelemetryManager() : nullptr)
            telemetry->ReportPage(GUIDE_ARROW_ROUTE_PAGE, count, names, values);
    };
    mGuideArrow->SetReports(reports);
    tGuideArrowPathFinder finder;
    // FindGuidePath casts this context back to the manager, so it has to be this object.
    finder.mContext = this;
    finder.mFind = FindGuidePath;
    mGuideArrow->SetPathFinder(finder);
    // FindGuidePath plans in this work space and reports no path when the pointer is null.
    mGuideWorkSpace = new cWorkSpace();
    mGuideWorkSpace->Init();
}

cMissionManager::~cMissionManager() {
    // The mission definitions may be gone by now, so false keeps DeleteMissions from writing to
    // their back links.
    DeleteMissions(false);
    delete mGuideArrow;
    delete mGuideWorkSpace;
}

// The first switch that is set wins: with both the demo and the prologue switches on, the module
// is 3. With none set it is 0, the module for which ResolveLinks looks up the key missions.
int32_t cMissionManager::ChooseModule() {
    if (gConfig.enable_e3_demo_experience) return 3;
    if (gConfig.enable_prolog_experience) return 1;
    if (gConfig.enable_epilog_experience) return 2;
    return 0;
}

// Drops the pointers without deleting a mission or changing its state, so callers that keep the
// missions, as Reset does, have to bring the states in line. The waiting list and start queue are
// emptied by count alone; entries past the count are stale.
void cMissionManager::ClearLists() {
    mActiveList.Clear();
    mPrerequisiteList.Clear();
    mAnnouncedList.Clear();
    mWaitingCount = 0;
    mStartQueueCount = 0;
    for (cMissionAction*& entry : mPendingActions) entry = nullptr;
    mPendingCount = 0;
    mCurrentStoryMission = mLastFinishedStoryMission = mLastAnnouncedMission = nullptr;
}

void cMissionManager::Reset() {
    // The missions stay loaded and return to waiting. Only the announced bit is cleared from their
    // flags, the others survive. The active mark has to go because ClearLists empties the active
    // list it mirrors.
    for (int32_t i = 0; i < mMissionCount; ++i) {
        mMissions[i]->mState = cMission::STATE_WAITING;
        mMissions[i]->mActive = false;
        mMissions[i]->mFlags &= ~cMission::FLAG_ANNOUNCED;
        mMissions[i]->mLevelReadyState = cMission::LEVEL_READY_UNDECIDED;
    }
    // This empties the prerequisite list too, and ResolveLinks is what fills it.
    ClearLists();
    for (tPropHandle& slot : mWatchedProps) slot.Clear();
    // While an action is held CanUpdate is false and missions neither start, run nor end, so a
    // hold left over here would freeze them. The player value 4 goes with no action held.
    mHeldScriptedAction = nullptr;
    mHeldPlayer = 4;
    mPlayerKilled = false;
    mStoryIntact = true;
    mNextHourlyRecheck = 0;
    mPlayerFactor = 1.0f;
    mLastHandOverTime = NO_HAND_OVER_TIME;
    // The switches the player-state actions leave for the front end and the next level start over too.
    mFrontEndSyncFlag = mLevelStartFlag = mVariantSwapDisabled = false;
    mPendingMissionName[0] = '\0';
    // Makes the next UpdateStartQueue rebuild the waiting list that was just emptied, even if the
    // clock stands at 0 and the timed recheck does not fire.
    mDirty = true;
}

// Clears the state of the story as a whole, such as the case table, the holds and the radio, door
// and spawner memory. The missions' own states are left to Reset, and the case table stays empty
// until BuildCaseTable runs.
void cMissionManager::ResetStory() {
    mCaseCount = mSpecialCount = 0;
    for (int32_t i = 0; i < MAX_CASES; ++i) {
        mCaseParts[i] = 0;
        for (cMission*& part : mCases[i]) part = nullptr;
    }
    for (cMission*& special : mSpecialMissions) special = nullptr;
    ClearLists();
    mHeldScriptedAction = nullptr;
    mHeldPlayer = 4;
    mStoryAbandoned = false;
    mSurvivorZombificationBlocked = false;
    mHeldCinematicAction = nullptr;
    mLastCinematicAction = nullptr;
    mLastCinematicPlayer = 4;
    mFadedDown = false;
    mPendingCaseFileValue = 0;
    mPendingPickupProp.Clear();
    mPendingPickupActor = nullptr;
    mPendingPickupDue = false;
    mShockwaveRate = 0.0f;
    mStartPositionOverride = COORD3(0.0f, 0.0f, 0.0f);
    ClearRadioQueues();
    ClearDoorMemory();
    ClearSpawners();
    mStoryBytes[0] = mStoryBytes[1] = mStoryBytes[2] = 0;
    mPropSwitch = 0;
    mPropSwitchMode = 0;
    mStoryInt = 0;
    mStoryNote = 0;
    mMissionObjectsBusy = 1;
    mSavedByte = 0;
    // No table of the levels' words is given: every level starts with every zone.
    for (int32_t& flags : mLevelFlags) flags = -1;
}

// For use while the definitions still exist: their links to the deleted missions are undone.
void cMissionManager::ClearMissions() { DeleteMissions(true); }

// Deletes the owned missions and then drops the pointers this manager held to them or to their
// actions. The flag says whether the definitions may still be touched.
void cMissionManager::DeleteMissions(bool definitionsLive) {
    for (int32_t i = 0; i < mMissionCount; ++i) {
        // A mission kept for someone else is theirs, and may be gone already: it is only let go of.
        if (mOwned[i] && mMissions[i] != nullptr) {
            cMissionDefinition* definition = mMissions[i]->mDefinition;
            // The link is cleared only if it still names this mission, so a definition since tied
            // to another mission keeps that tie.
            if (definitionsLive && definition != nullptr && definition->mMission == mMissions[i])
                definition->mMission = nullptr;
            delete mMissions[i];
        }
        mMissions[i] = nullptr;
        mOwned[i] = false;
    }
    mMissionCount = 0;
    mDialogueCount = 0;
    // Both may name a mission deleted above, so they cannot outlive the loop.
    mMainMission = mLastFound = nullptr;
    // The action objects go with the missions' data, and so do the holds on them.
    mLastCinematicAction = nullptr;
    mHeldScriptedAction = nullptr;
    mHeldPlayer = 4;
    mHeldCinematicAction = nullptr;
    // Until this call the lists still hold the deleted missions' addresses, so nothing may walk
    // them between the loop and here.
    ClearLists();
    for (cMission*& key : mKeyMissions) key = nullptr;
    // Zero counts are enough to hide the old table entries, because GetCaseMission checks its
    // arguments against the counts.
    mCaseCount = mSpecialCount = 0;
    // The zombie manager must not keep reading a tuning action whose mission data goes.
    if (cZombieManager* zombies = mScene != nullptr ? mScene->GetZombieManager() : nullptr)
        zombies->SetMissionTuning(nullptr);
}

// Null means no definition was given, the table is full or the allocation failed; the count is
// then unchanged.
cMission* cMissionManager::AddMission(cMissionDefinition* definition) {
    if (definition == nullptr) return nullptr;
    // The last slot stays unused. If MAX_MISSIONS were 10, a mission would be accepted at count 8
    // and refused at count 9.
    if (!(mMissionCount < (MAX_MISSIONS - 1))) {
        dbAssertFailed("mNumberOfMissions < (MAX_MISSIONS-1)", __FILE__, __LINE__);
        return nullptr;
    }
    // The count is passed before it is raised, so the number the mission receives is its index in
    // the table.
    auto* mission = new (MAP_AI, 0, MEM_PERM) cMission(definition, mScene, mMissionCount);
    if (mission == nullptr) return nullptr;
    // Ownership is what makes DeleteMissions delete the mission instead of merely letting go of
    // it.
    mOwned[mMissionCount] = true;
    mMissions[mMissionCount++] = mission;
    mission->Init();
    RegisterDialoguesOf(mission);
    return mission;
}

// A second pass over the table, run once the missions are added, so that a mission can link to one
// that was added after it.
void cMissionManager::ResolveLinks() {
    ++mResolveCount;
    for (int32_t i = 0; i < mMissionCount; ++i) mMissions[i]->ResolveLinks(*this);
    // In any module but 0 the key missions are null, and users of this table have to allow for
    // that.
    for (int32_t k = 0; k < NUM_KEY_MISSIONS; ++k)
        mKeyMissions[k] = mCurrentModule == 0 ? FindMission(KEY_MISSION_NAMES[k]) : nullptr;
    for (int32_t i = 0; i < mMissionCount; ++i) {
        cMission* mission = mMissions[i];
        // Missions with a prerequisite block are listed before they start so that events and
        // deaths can reach them early; StartMission takes them off again. Those of another module
        // are left out.
        if (!mission->HasPrerequisiteBlock() || mission->mDefinition == nullptr) continue;
        if (mission->mDefinition->mModule != mCurrentModule) continue;
        if (!mPrerequisiteList.InsertSorted(mission, false)) LogRefusedInsertion("prerequisite", mission);
    }
    mDirty = true;
}

// The order of the mission table matters: type 1 opens a case and types 2 and 14 join the case
// opened last. The types 1, 2, 14, 1, 2 give case 0 three parts and case 1 two.
void cMissionManager::BuildCaseTable() {
    ++mCaseTableCount;
    mCaseCount = mSpecialCount = 0;
    for (int32_t i = 0; i < MAX_CASES; ++i) {
        mCaseParts[i] = 0;
        for (cMission*& part : mCases[i]) part = nullptr;
    }
    for (cMission*& special : mSpecialMissions) special = nullptr;
    for (int32_t i = 0; i < mMissionCount; ++i) {
        cMission* mission = mMissions[i];
        if (mission->mDefinition == nullptr || mission->mDefinition->mModule != mCurrentModule) continue;
        const int32_t type = mission->mKind;
        if (type == 1) {
            if (mCaseCount >= MAX_CASES) continue;
            mCases[mCaseCount][0] = mission;
            mCaseParts[mCaseCount++] = 1;
        } else if (type == 2 || type == 14) {
            // A part that comes before any type 1 mission has no case to join and is left out.
            if (mCaseCount == 0) continue;
            // A reference, so the increment below raises the stored count. Parts beyond
            // MAX_CASE_PARTS are left out.
            int32_t& parts = mCaseParts[mCaseCount - 1];
            if (parts < MAX_CASE_PARTS) mCases[mCaseCount - 1][parts++] = mission;
        } else if (type == 5 && mSpecialCount < MAX_SPECIAL_MISSIONS) {
            mSpecialMissions[mSpecialCount++] = mission;
        }
    }
}

// The counts bound both indices, so an unused place gives null and not an old entry.
cMission* cMissionManager::GetCaseMission(int32_t caseIndex, int32_t part) const {
    if (caseIndex < 0 || caseIndex >= mCaseCount || part < 0 || part >= mCaseParts[caseIndex]) return nullptr;
    return mCases[caseIndex][part];
}

// One flag serves all the lists. After the first refusal later ones stay silent, so a message
// about the prerequisite list also mutes one about the active list.
void cMissionManager::LogRefusedInsertion(const char* list, const cMission* mission) {
    if (mRefusalLogged) return;
    mRefusalLogged = true;
    dbLog("[MISSION] The %s list is full: %s is not listed\n", list, mission->mName.GetText());
}

// ---- Lookups ----

int32_t cMissionManager::CountActiveOfType(int32_t type) const {
    int32_t count = 0;
    for (int32_t i = 0; i < mActiveList.mCount; ++i)
        if (mActiveList.mEntries[i]->mKind == type) ++count;
    return count;
}

// Searches the active list and returns its first story mission. This can differ from
// mCurrentStoryMission, which UpdateStore picks from the announced list.
cMission* cMissionManager::FindStoryMission() const {
    for (int32_t i = 0; i < mActiveList.mCount; ++i)
        if (mActiveList.mEntries[i]->IsStoryMission()) return mActiveList.mEntries[i];
    return nullptr;
}

// The story clock as one number: day 2 at 03:04:05 is 172800 + 10800 + 240 + 5 = 183845. Without a
// clock it is 0, and the result is capped at MAX_TIME.
int32_t cMissionManager::GetGameSeconds() const {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    const cTimeManager* clock = ai != nullptr ? ai->GetTimeManager() : nullptr;
    if (clock == nullptr) return 0;
    // Summed in 64 bits because 24856 days already exceed a 32-bit count of seconds, and the cap
    // has to see the true sum.
    const int64_t seconds = static_cast<int64_t>(clock->mSeconds) + 60 * static_cast<int64_t>(clock->mMinutes) +
                            3600 * static_cast<int64_t>(clock->mHours) + 86400 * static_cast<int64_t>(clock->mDays);
    return seconds > cMissionDefinition::MAX_TIME ? cMissionDefinition::MAX_TIME : static_cast<int32_t>(seconds);
}

// False while a scripted action is held or an exclusive cinematic plays. A cinematic that is not
// exclusive does not stop updates, though EndFinishedMissions waits for that kind as well.
bool cMissionManager::CanUpdate() const {
    if (mHeldScriptedAction != nullptr) return false;
    const cCinematicManager* cinematics = mScene != nullptr ? mScene->GetCinematicManager() : nullptr;
    return cinematics == nullptr || !cinematics->IsExclusiveCinematicPlaying();
}

// ---- Watched props ----

bool cMissionManager::WatchProp(cDynamicProp* prop) {
    if (prop == nullptr) return false;
    for (tPropHandle& slot : mWatchedProps) {
        // A slot counts as free when its handle finds no prop, so a slot whose prop has gone is
        // used again without having been cleared.
        if (slot.Get() != nullptr) continue;
        slot = tPropHandle::Of(prop);
        // A prop outside the environment's slots cannot be held by handle.
        if (!slot.IsSet()) return false;
        // Every machine keeps a watched prop alike.
        if (prop->mTransform != nullptr) prop->mTransform->mFlag |= tPropFlags::FLAG_KEPT_IN_SYNC;
        return true;
    }
    return false;
}

void cMissionManager::ForgetWatchedProp(const cDynamicProp* prop) {
    if (prop == nullptr) return;
    // Clears each slot that holds the prop. The sync flag WatchProp set on its transform is left
    // as it is.
    for (tPropHandle& slot : mWatchedProps)
        if (slot.Get() == prop) slot.Clear();
}

// The object going away leaves the watched props, on every machine.
void cMissionManager::OnNotify46(cProp* prop) {
    if (prop == nullptr) return;
    for (tPropHandle& slot : mWatchedProps)
        if (static_cast<cProp*>(slot.Get()) == prop) slot.Clear();
}

void cMissionManager::OnActorKilled(cGameActor*, cProp*, cGameActor* player) {
    // The death is only noted here. UpdateActiveMissions runs the triggers later, once for however
    // many deaths came in between.
    if (player != nullptr) mPlayerKilled = true;
}

// ---- The pending-action table ----

int32_t cMissionManager::AddPendingAction(cMissionAction* action) {
    // MAX_PENDING_ACTIONS is the refusal value, returned for a null action or a full table;
    // anything lower is the slot taken.
    if (action == nullptr) return MAX_PENDING_ACTIONS;
    for (int32_t i = 0; i < MAX_PENDING_ACTIONS; ++i) {
        if (mPendingActions[i] != nullptr) continue;
        mPendingActions[i] = action;
        return i;
    }
    // Refused once per class is said once: such an action never gets its updates.
    const uint32_t type = action->GetType();
    // The types already reported are packed from the front, and a zero marks the first free place.
    // A first refusal of type A fills place 0 and is logged, a second A returns at once, and a
    // type B goes to place 1. When no place is left, further types go unlogged.
    for (uint32_t& logged : mRefusedPendingTypes) {
        if (logged == type) return MAX_PENDING_ACTIONS;
        if (logged != 0) continue;
        logged = type;
        dbLog("[MISSION] The pending-action table is full: %s is not updated\n",
              action->GetName() != nullptr ? action->GetName() : "");
        break;
    }
    return MAX_PENDING_ACTIONS;
}

// Entries are set to null and not closed up, so slots keep their index and an action can be
// removed while UpdatePendingActions is walking the table.
void cMissionManager::RemovePendingAction(const cMissionAction* action) {
    for (cMissionAction*& entry : mPendingActions)
        if (entry == action) entry = nullptr;
}

// A timer marked to stay alive after its mission's end keeps its slot. The exact type test comes
// first because the cast further down relies on it.
void cMissionManager::RemovePendingTimersOf(const cMission* mission) {
    for (cMissionAction*& entry : mPendingActions) {
        if (entry == nullptr || entry->GetType() != cMissionTimer::TYPE) continue;
        if (FindOwningMission(entry) != mission) continue;
        if (!static_cast<const cMissionTimer*>(entry)->mKeepAliveAfterMissionEnd) entry = nullptr;
    }
}

// The class has to match exactly: an object of a derived class with its own type hash stays.
void cMissionManager::RemovePendingActionsOfType(uint32_t classHash) {
    for (cMissionAction*& entry : mPendingActions)
        if (entry != nullptr && entry->GetType() == classHash) entry = nullptr;
}

void cMissionManager::UpdatePendingActions(float frameTime) {
    int32_t count = 0;
    // An action added to a later slot during the walk still gets its update this frame; one added
    // to an earlier slot waits for the next.
    for (cMissionAction* entry : mPendingActions) {
        if (entry == nullptr) continue;
        // Counted before its update, so an action that removes itself there is still part of this
        // frame's number.
        ++count;
        entry->UpdatePending(mScene, frameTime);
    }
    mPendingCount = count;
    if (count > mPendingHighest) mPendingHighest = count;
}

// ---- The store update ----

void cMissionManager::Update(float frameTime) {
    if (cFESystem::IsGameHeld()) return;
    UpdateStore(frameTime);
}

void cMissionManager::UpdateStore(float frameTime) {
    // Once the story clock has started an ending the missions stand still.
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    const cTimeManager* clock = ai != nullptr ? ai->GetTimeManager() : nullptr;
    if (clock != nullptr && clock->mGameOver) return;
    // Sends the starts that UpdateStartQueue gathered at the end of an earlier update. Coming
    // before the active missions' update, it lets a mission started at once on this machine be
    // updated in the same frame.
    DispatchStartQueue();
    {
        cTimedStep step("cMissionMan::ActiveU");
        UpdateActiveMissions(frameTime);
    }
    {
        cTimedStep step("cMissionMan::Phone");
        UpdateRadioCalls();
        UpdateRadioTimeouts();
    }
    {
        cTimedStep step("cMissionMan::List");
        UpdatePendingActions(frameTime);
    }
    const bool cinematic = mScene != nullptr && mScene->GetCinematicManager() != nullptr &&
                           mScene->GetCinematicManager()->GetCurrentCinematic() != nullptr;
    // A finished story mission stays the current one while a cinematic is playing, so the arrow
    // and other readers do not switch during it.
    const bool storyOver = mCurrentStoryMission != nullptr && !cinematic &&
                           (mCurrentStoryMission->mState == cMission::STATE_SUCCEEDED ||
                            mCurrentStoryMission->mState == cMission::STATE_FAILED);
    if (mCurrentStoryMission == nullptr || storyOver) {
        mCurrentStoryMission = nullptr;
        // The first match wins, so the order InsertSorted gave the announced list decides which
        // mission becomes current.
        for (int32_t i = 0; i < mAnnouncedList.mCount; ++i) {
            cMission* mission = mAnnouncedList.mEntries[i];
            const int32_t type = mission->mKind;
            const bool shown = mission->mDefinition != nullptr && mission->mDefinition->mShowInHUD && type != 12;
            // Types 1, 2, 5 and 14 qualify whatever their HUD setting. Other types need to be
            // shown in the HUD, and type 12 is ruled out even then.
            if (type == 1 || type == 2 || type == 5 || type == 14 || shown) {
                mCurrentStoryMission = mission;
                break;
            }
        }
    }
    EndFinishedMissions();
    {
        cTimedStep step("cMissionMan::Queue");
        UpdateStartQueue();
    }
    {
        cTimedStep step("cMissionManager::UpdateStore(ms)");
        // The view is filled after the current story mission has been chosen, so the arrow follows
        // this update's choice. The array lasts to the end of the block, beyond the arrow's use of
        // it.
        tGuideExit exits[MAX_GUIDE_EXITS];
        tGuideArrowView view;
        FillGuideView(view, exits, MAX_GUIDE_EXITS);
        mGuideArrow->Update(view);
        UpdateShockwave(frameTime);
        FinishPendingPickup();
        UpdateAreaTracking();
    }
}

// Changes no list itself: starting or ending happens when the event is carried out, so the
// machines act alike. Without a broadcast manager nothing happens.
void cMissionManager::SendManage(cMission* mission, int32_t action) {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr) return;
    cMissionManageBroadcastEvent manage;
    manage.mAction = action;
    manage.mMission = mission;
    manage.mRoutingMode = BROADCAST_NORMAL;
    broadcasts->Broadcast(manage, __FILE__, __LINE__);
}

void cMissionManager::DispatchStartQueue() {
    // A return here leaves the queue as it is, so starts gathered before a cinematic or a held
    // action go out afterwards.
    if (!CanUpdate() || !IsHostOrOffline()) return;
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    // Counts the starts sent in this pass that have not reached the active list yet.
    int32_t kept = 0;
    for (int32_t i = 0; i < mStartQueueCount; ++i) {
        cMission* mission = mStartQueue[i];
        // Once the story is broken its missions are not started. A trigger event goes out for the
        // mission instead, and it leaves the queue.
        if (!mStoryIntact && mission->IsStoryMission()) {
            if (broadcasts != nullptr) {
                cMissionTriggerBroadcastEvent fail;
                fail.SetMission(mScene->GetLocalUserPlayer(), 4, mission, 0, 0);
                broadcasts->Broadcast(fail, __FILE__, __LINE__);
            }
            continue;
        }
        // A start the active list cannot take would leave the mission active and never updated: it
        // waits instead.
        if (mActiveList.mCount + kept >= mActiveList.mLimit) {
            // If the waiting list is full as well, the mission is not lost: it is still in the
            // waiting state, and RebuildWaitingList gathers from the whole table.
            if (mWaitingCount < WAITING_LIST_SIZE) mWaiting[mWaitingCount++] = mission;
            LogRefusedInsertion("active", mission);
            continue;
        }
        SendManage(mission, MANAGE_START);
        // On this machine the start is applied at once; a start still travelling holds a place.
        if (!mActiveList.Contains(mission)) ++kept;
        if (mCurrentModule == PROLOGUE_MODULE && IsSurvivorType(mission->mKind) && mission->mDefinition != nullptr &&
            mission->mDefinition->mShowInHUD)
            mLastAnnouncedMission = mission;
    }
    mStartQueueCount = 0;
}

void cMissionManager::UpdateActiveMissions(float frameTime) {
    // The return comes before the player-killed flag is read, so a death during a hold is kept and
    // handled when updates resume.
    if (!CanUpdate()) return;
    const int32_t now = GetGameSeconds();
    for (int32_t i = 0; i < mActiveList.mCount; ++i) {
        cMission* mission = mActiveList.mEntries[i];
        // A mission that has succeeded or failed stays listed without updates until its end is
        // sent.
        if (mission->mState == cMission::STATE_RUNNING) mission->Update(frameTime, now);
    }
    if (!mPlayerKilled) return;
    // Stopping a playing cinematic and holding the game's input come with the world hooks.
    mPlayerKilled = false;
    // The flag is already lowered, so a death noted while these triggers run counts for the next
    // update. Missions waiting on prerequisites hear of the death too, though they have not
    // started.
    for (int32_t i = 0; i < mActiveList.mCount; ++i) mActiveList.mEntries[i]->RunPlayerKilledTriggers();
    for (int32_t i = 0; i < mPrerequisiteList.mCount; ++i) mPrerequisiteList.mEntries[i]->RunPlayerKilledTriggers();
}

void cMissionManager::OnLevelLoading() {
    for (int32_t i = 0; i < mActiveList.mCount; ++i) mActiveList.mEntries[i]->RunLevelLoadingTriggers();
}

void cMissionManager::EndFinishedMissions() {
    if (!CanUpdate() || !IsHostOrOffline()) return;
    cCinematicManager* cinematics = mScene != nullptr ? mScene->GetCinematicManager() : nullptr;
    // Any current cinematic holds back the ends, so a mission's closing scene can finish before
    // the mission is taken down.
    if (cinematics != nullptr && cinematics->GetCurrentCinematic() != nullptr) return;
    for (int32_t i = 0; i < mActiveList.mCount; ++i) {
        cMission* mission = mActiveList.mEntries[i];
        if (mission->mState != cMission::STATE_SUCCEEDED && mission->mState != cMission::STATE_FAILED) continue;
        SendManage(mission, MANAGE_END);
        // UpdateStartQueue runs later in the same update and rebuilds the waiting list because of
        // this.
        mDirty = true;
    }
}

// Built anew from the mission table, so table order decides who gets a place. A mission that finds
// the list full stays in the waiting state and is considered at the next rebuild.
void cMissionManager::RebuildWaitingList(int32_t now) {
    mWaitingCount = 0;
    // Added in 64 bits so that a late clock plus the horizon cannot overflow.
    const int64_t horizon = static_cast<int64_t>(now) + WAITING_HORIZON;
    for (int32_t i = 0; i < mMissionCount; ++i) {
        cMission* mission = mMissions[i];
        // Marking such a mission failed keeps it out of the waiting list. This is repeated at each
        // rebuild because Reset puts it back to waiting.
        if (mission->mDefinition != nullptr && mission->mDefinition->mRemoveBeforeShip) {
            mission->mState = cMission::STATE_FAILED;
            continue;
        }
        if (mission->mState != cMission::STATE_WAITING || mission->mScheduledStart >= horizon) continue;
        if (mActiveList.Contains(mission) || mWaitingCount >= WAITING_LIST_SIZE) continue;
        // Forgets an earlier answer about the level, so the start check decides it afresh.
        mission->mLevelReadyState = cMission::LEVEL_READY_UNDECIDED;
        mWaiting[mWaitingCount++] = mission;
    }
    mDirty = false;
}

void cMissionManager::UpdateStartQueue() {
    const int32_t now = GetGameSeconds();
    // Even when nothing marked the list dirty it is rebuilt after RECHECK_INTERVAL, because time
    // alone can bring a scheduled start within the horizon.
    if (now > mNextHourlyRecheck) {
        mDirty = true;
        mNextHourlyRecheck = now + RECHECK_INTERVAL;
    }
    if (mDirty) RebuildWaitingList(now);
    // The waiting list is kept on each machine, but only the host, or an offline game, decides
    // which missions start.
    if (!IsHostOrOffline()) return;
    // The survivors of the active missions plus the filled party places, given to each start
    // check.
    int32_t survivors = 0;
    for (int32_t i = 0; i < mActiveList.mCount; ++i)
        if (IsSurvivorType(mActiveList.mEntries[i]->mKind)) survivors += mActiveList.mEntries[i]->mSurvivorCount;
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    if (const cNPCPartyManager* party = ai != nullptr ? ai->GetNPCPartyManager() : nullptr)
        for (int32_t i = 0; i < cNPCPartyManager::NUM_MEMBERS; ++i)
            if (party->GetMember(i) != nullptr) ++survivors;
    // The index advances only past a mission that cannot start. When A of A, B, C is queued, B
    // slides to index 0 and is tested there next.
    for (int32_t i = 0; i < mWaitingCount && mStartQueueCount < START_QUEUE_SIZE;) {
        cMission* mission = mWaiting[i];
        const bool survivorType = IsSurvivorType(mission->mKind);
        if (!mission->CanStart(*this, survivors, now)) {
            ++i;
            continue;
        }
        mStartQueue[mStartQueueCount++] = mission;
        for (int32_t j = i + 1; j < mWaitingCount; ++j) mWaiting[j - 1] = mWaiting[j];
        --mWaitingCount;
        mDirty = true;
        // Added at once so that later candidates in this pass see it: with 5 survivors and a
        // mission of 3 queued, the next check is given 8.
        if (survivorType) survivors += mission->mSurvivorCount;
    }
}

// ---- Starting and ending, on every machine ----

void cMissionManager::StartMission(cMission* mission) {
    // A start that arrives twice is ignored, which keeps the active list free of duplicates.
    if (mission == nullptr || mActiveList.Contains(mission)) return;
    // Inserted before anything else changes, so a refusal leaves the mission's state and the other
    // lists as they were.
    if (!mActiveList.InsertSorted(mission, false)) {
        LogRefusedInsertion("active", mission);
        return;
    }
    mission->mActive = true;
    // Once active it has to leave this list, or events and notifications would reach it twice.
    if (mission->HasPrerequisiteBlock()) mPrerequisiteList.Remove(mission);
    // A machine that is not the host does not drain its waiting list in UpdateStartQueue, so the
    // started mission is taken out here.
    for (int32_t i = 0; i < mWaitingCount; ++i) {
        if (mWaiting[i] != mission) continue;
        for (int32_t j = i + 1; j < mWaitingCount; ++j) mWaiting[j - 1] = mWaiting[j];
        --mWaitingCount;
        break;
    }
    dbLog("[MISSION] Mission %s started (type %d)\n", mission->mName.GetText(), mission->mKind);
    ++gRunReach.mMissionsStarted;
    mission->Start();
    // The flag is read after Start so that one raised there counts. Unlike the active list, this
    // one places a mission behind those with an equal deadline.
    if ((mission->mFlags & cMission::FLAG_ANNOUNCED) != 0 && !mAnnouncedList.InsertSorted(mission, true))
        LogRefusedInsertion("announced", mission);
}

void cMissionManager::EndMission(cMission* mission) {
    if (mission == nullptr) return;
    // The mission is stopped while it is still listed and its timers are still pending; the
    // clean-up follows.
    mission->Stop();
    // Calls of finished missions are no longer rung.
    PurgeFinishedCalls();
    mActiveList.Remove(mission);
    mission->mActive = false;
    RemovePendingTimersOf(mission);
    if ((mission->mFlags & cMission::FLAG_ANNOUNCED) != 0) mAnnouncedList.Remove(mission);
    // mCurrentStoryMission is not changed here; UpdateStore chooses its successor.
    if (mission->IsStoryMission()) mLastFinishedStoryMission = mission;
    if (mMainMission == mission) mMainMission = nullptr;
    dbLog("[MISSION] Mission %s ended in state %d\n", mission->mName.GetText(), mission->mState);
}

bool cMissionManager::SendEventToMissions(uint32_t eventHash, void*) {
    // The event's player is this machine's: the door or prop that raises it is the local player's.
    return SendEventToMissionsFor(eventHash, mScene != nullptr ? mScene->GetLocalUserPlayer() : 0);
}

bool cMissionManager::SendEventToMissionsFor(uint32_t eventHash, int32_t player) {
    // Noted before anyone is asked, so the last event and the count also cover events no mission
    // takes.
    mLastEventHash = eventHash;
    ++mEventCount;
    // The first mission that takes the event ends the search, and active missions are asked before
    // those waiting on prerequisites. The last argument of OfferEvent tells the two cases apart.
    for (int32_t i = 0; i < mActiveList.mCount; ++i)
        if (mActiveList.mEntries[i]->OfferEvent(eventHash, player, false)) return true;
    for (int32_t i = 0; i < mPrerequisiteList.mCount; ++i)
        if (mPrerequisiteList.mEntries[i]->OfferEvent(eventHash, player, true)) return true;
    return false;
}

template <typename F>
void cMissionManager::ForEachWatchingMission(F&& f) {
    // Only the host or an offline game passes these notifications on. Both lists are walked live
    // by index, so a callback that adds or removes entries would shift the walk.
    if (!IsHostOrOffline()) return;
    for (int32_t i = 0; i < mActiveList.mCount; ++i) f(*mActiveList.mEntries[i]);
    for (int32_t i = 0; i < mPrerequisiteList.mCount; ++i) f(*mPrerequisiteList.mEntries[i]);
}

void cMissionManager::OnNotify47(cProp* prop) {
    // Anything but a dynamic prop is ignored. The answer comes back as a cProp pointer, hence the
    // cast after the null test.
    cProp* dynamic = prop != nullptr ? prop->AsDynamicProp() : nullptr;
    if (dynamic == nullptr) return;
    auto* destroyed = static_cast<cDynamicProp*>(dynamic);
    ForEachWatchingMission([destroyed](cMission& mission) { mission.OnItemDestroyed(destroyed); });
}

void cMissionManager::OnBossBattleComplete(int32_t battleIndex, int32_t completionStatus, tAIWord player) {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    const cBattleManager* battles = ai != nullptr ? ai->GetBattleManager() : nullptr;
    const cBattleInterface* battle = battles != nullptr ? battles->GetBattle(battleIndex) : nullptr;
    if (battle == nullptr) return;
    const char* name = battle->GetBattleName();
    // A completion status of 0 counts as a win and any other value as a loss. Missions match the
    // battle by name, not by index.
    const bool won = completionStatus == 0;
    const int32_t by = static_cast<int32_t>(player);
    ForEachWatchingMission([&](cMission& mission) { mission.OnBattleEnded(name, won, by); });
}

namespace {

// An NPC goes by its spawn character's name, as the actor manager finds it.
uint32_t NPCNameHash(const cGameActor* npc) {
    // A missing NPC or spawn character gives 0, which the callers take as no name and do not pass
    // on.
    const cNPCItem* character = npc != nullptr ? npc->GetSpawnCharacter() : nullptr;
    return character != nullptr ? character->GetNameHash() : 0u;
}

}  // namespace

void cMissionManager::OnNotify117(tAIWord npc, tAIWord quiet) {
    // Any non-zero value here keeps the joining from the missions.
    if (quiet != 0) return;
    const uint32_t name = NPCNameHash(reinterpret_cast<const cGameActor*>(npc));
    if (name != 0) ForEachWatchingMission([name](cMission& mission) { mission.OnNPCJoined(name); });
}

void cMissionManager::OnNotify119(tAIWord, cGameActor* npc) {
    const uint32_t name = NPCNameHash(npc);
    if (name != 0) ForEachWatchingMission([name](cMission& mission) { mission.OnNPCDied(name); });
}

void cMissionManager::OnKeyItemUsed(tAIWord giver, tAIWord npc, tAIWord prop, tAIWord keyItem) {
    auto* from = reinterpret_cast<cGameActor*>(giver);
    auto* to = reinterpret_cast<cGameActor*>(npc);
    auto* object = reinterpret_cast<cProp*>(prop);
    cProp* dynamic = object != nullptr ? object->AsDynamicProp() : nullptr;
    // Null when there is no prop or it is not a dynamic one; the missions are still told of the
    // item, with no object.
    auto* given = static_cast<cDynamicProp*>(dynamic);
    const int32_t key = static_cast<int32_t>(keyItem);
    ForEachWatchingMission([&](cMission& mission) { mission.OnItemGiven(from, to, given, key); });
}

void cMissionManager::ReportClothingCollected(const char* dispenserName) {
    SafeStrCopy(mLastCollectedClothing, dispenserName ? dispenserName : "", LEVEL_NAME_LENGTH);
    // Raised on each report, even of the same name, so repeats can be told apart by the number.
    ++mCollectedClothingReports;
    const cGameData* data = cGameData::Instance();
    if (cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr)
        tracker->AddCollectedItem(dispenserName);
}

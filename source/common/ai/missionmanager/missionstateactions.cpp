// The clock, mission, level-flag, trigger-volume, level, animation-bank and boss-battle actions.
#include "source/common/ai/missionmanager/missionstateactions.h"

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/missionmanager/missiontriggers.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/levelnames.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {

// Each action applies its effect in Execute to the manager that owns the state, most often reached
// through the scene, and a missing manager means the effect is skipped. Level names are turned
// into ids earlier, in ParseSpecialProperty, so Execute works on numbers. The boss battle alone
// can outlast its Execute: it joins the mission manager's pending list, and UpdatePending runs its
// children later. Level flags have a second way in, a walk over a mission's action tree that
// applies them without running the other actions.
constexpr int32_t SECONDS_PER_HOUR = 3600;
constexpr int32_t SECONDS_PER_MINUTE = 60;
constexpr int32_t BATTLE_EVENT_ANNOUNCE = 2;

// Null stands for a missing scene, AI manager or time manager alike, so a caller makes one test
// before touching the clock.
cTimeManager* ClockOf(cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetTimeManager() : nullptr;
}

cBattleManager* BattlesOf(cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetBattleManager() : nullptr;
}

const char* NameOf(const cMissionAction& action) { return action.GetName() != nullptr ? action.GetName() : ""; }

// The level a name names, said once in the log when it names none.
int32_t ConvertLevel(const cMissionAction& action, const cStringName& name) {
    const int32_t level = GetLevelIdFromName(name.GetText());
    // Only a name with text is logged, so a block that leaves its level out stays quiet while a
    // misspelt one shows up.
    if (level == LEVEL_NONE && name.GetLength() > 0)
        dbLog("[MISSION] %s: the level \"%s\" is not one of the levels\n", NameOf(action), name.GetText());
    return level;
}

}  // namespace

// ---- The clock ----

void cMissionSetClock::Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent&) {
    cTimeManager* clock = ClockOf(scene);
    if (clock == nullptr) return;
    int32_t time = mTime;
    if (time < 0) {
        dbLog("[MISSION] %s: the time %d is before the day's start and counts as 0\n", NameOf(*this), time);
        time = 0;
    }
    // 45296 splits into 12 hours, 34 minutes and 56 seconds. Hours are not wrapped at 24, so 90000
    // reaches SetClock as hour 25 of day 0.
    const int32_t hours = time / SECONDS_PER_HOUR;
    const int32_t minutes = (time % SECONDS_PER_HOUR) / SECONDS_PER_MINUTE;
    const int32_t seconds = time % SECONDS_PER_MINUTE;
    clock->SetClock(0, hours, minutes, seconds);
}

void cMissionPauseClock::Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent&) {
    if (cTimeManager* clock = ClockOf(scene)) clock->mPaused = !mResumeClock;
}

// ---- Missions and levels ----

void cMissionSetMissionState::Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) {
    cMissionManager* manager = MissionManagerOf(scene);
    cMission* mission = manager != nullptr ? manager->FindMissionByHash(HashName(mMissionName.GetText())) : nullptr;
    if (mission == nullptr) return;
    // A state other than 0 or 1 matches neither test and leaves both player ids as they were.
    if (mMissionState == 0) mission->mTriggerPlayer = record.mPlayerId;
    if (mMissionState == 1) mission->mCreditPlayer = record.mPlayerId;
}

void cMissionSetLevelFlags::RegisterProperties() {
    cMissionAction::RegisterProperties();
    RegisterDeclaredProperties(*this);
}

bool cMissionSetLevelFlags::ParseSpecialProperty() {
    // The id is fixed at parse time, so a later change to mLevelName has no effect until this runs
    // again.
    mLevel = ConvertLevel(*this, mLevelName);
    return true;
}

void cMissionSetLevelFlags::Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent&) {
    cMissionManager* manager = MissionManagerOf(scene);
    if (manager == nullptr || mLevel == LEVEL_NONE) return;
    // Removed first, so a bit named in both stays set.
    const int32_t flags = (manager->GetLevelFlags(mLevel) & ~mFlagsToRemove) | mFlagsToAdd;
    // With stored flags 6, FlagsToRemove 2 and FlagsToAdd 8, the word written is 12: 6 & ~2 leaves
    // 4, then 8 is added. Bits in neither mask keep their value.
    manager->SetLevelFlags(mLevel, flags);
}

// Walks the tree below mDefinition depth first and runs just the level-flags actions, each before
// its own children. They go through RunGated with the local player, not through a direct call to
// Execute.
void cMission::ApplyLevelFlags() {
    struct tWalk {
        static void Run(cMissionAction* object, cMission& mission) {
            for (cMissionAction* child = object->GetFirstAction(); child != nullptr; child = child->GetNextAction()) {
                if (child->GetType() == cMissionSetLevelFlags::TYPE)
                    cMissionAction::RunGated(child, mission.mScene, &mission, mission.LocalPlayer());
                // The descent depends neither on the child's type nor on what RunGated did, so
                // flags actions nested under other actions, including other flags actions, are
                // reached too.
                Run(child, mission);
            }
        }
    };
    if (mDefinition != nullptr) tWalk::Run(mDefinition, *this);
}

// ---- Trigger volumes ----

cTriggerVolumeProp* cMissionTriggerVolumeAction::FindVolume(cScene* scene) const {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    // The volume is looked up at each call and not kept, so nothing here holds a pointer to a
    // volume that has since gone.
    return environment != nullptr ? environment->FindTriggerVolume(mTriggerName.GetText()) : nullptr;
}

void cMissionDisableTriggerVolume::Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) {
    // A record without a mission leaves the volume active; the enabling action makes no such test.
    if (record.mMission == nullptr) return;
    if (cTriggerVolumeProp* volume = FindVolume(scene)) volume->mActive = false;
}

void cMissionEnableTriggerVolume::Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent&) {
    if (cTriggerVolumeProp* volume = FindVolume(scene)) volume->mActive = true;
}

void cMissionHideTriggerVolume::Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent&) {
    // Show is false by default, which sets mDontRenderSphere. mActive is untouched, so hiding a
    // volume is separate from disabling it.
    cTriggerVolumeProp* volume = FindVolume(scene);
    const cTriggerVolume* definition = volume != nullptr ? volume->GetTriggerDefinition() : nullptr;
    // The hidden flag lives on the volume's definition, as the volume's own properties do.
    if (definition != nullptr) const_cast<cTriggerVolume*>(definition)->mDontRenderSphere = !mShow;
}

// ---- The level, the bank and the battles ----

void cMissionLoadLevel::RegisterProperties() {
    cMissionAction::RegisterProperties();
    RegisterDeclaredProperties(*this);
}

bool cMissionLoadLevel::ParseSpecialProperty() {
    mLevel = ConvertLevel(*this, mLevelName);
    return true;
}

void cMissionLoadLevel::Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) {
    if (cMissionManager* missions = MissionManagerOf(scene))
        missions->RequestLevelChange(record.mPlayerId, mLevel, mLevelSpawnPoint.GetText());
}

void cMissionLoadAnimBank::Execute(cScene*, const cMissionActionExecuteBroadcastEvent&) {
    if (cAssetManager* assets = cAssetManager::Instance()) assets->LoadAnimBankByPath(mAnimBankName.GetText());
}

void cMissionBossBattle::Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent&) {
    cBattleManager* battles = BattlesOf(scene);
    // Without a battle manager the index is NO_BATTLE, so the index tests below also keep battles
    // from being used when it is null.
    mBattle = battles != nullptr ? battles->FindBattleByName(mBattleName.GetText()) : NO_BATTLE;
    if (mBattleEvent == 0 || mBattleEvent == 1) {
        if (mBattle != NO_BATTLE) battles->StartBattle(mBattle, 1);
        // Without a battle the children still run, at the first update.
        if (cMissionManager* manager = MissionManagerOf(scene)) manager->AddPendingAction(this);
    } else if (mBattleEvent == BATTLE_EVENT_ANNOUNCE && mBattle != NO_BATTLE) {
        // An announcement is complete at once: the action is not made pending, so UpdatePending is
        // not left to run its children.
        battles->BroadcastBattleAction(mBattle, 1, 0);
    }
}

void cMissionBossBattle::UpdatePending(cScene* scene, float) {
    const cBattleManager* battles = BattlesOf(scene);
    const cBattleInterface* battle = battles != nullptr && mBattle != NO_BATTLE ? battles->GetBattle(mBattle) : nullptr;
    // Only a battle that exists is waited for, and it needs both its data and its ready flag. With
    // no battle the test falls through, so the children are not held back for ever.
    if (battle != nullptr && (!battle->mDataLoaded || !battle->mReady)) return;
    // The action leaves the list before its children run, so a child that executes it again can
    // queue it without this removal undoing that.
    if (cMissionManager* manager = MissionManagerOf(scene)) manager->RemovePendingAction(this);
    // The children get the local player's index, since the player of the record that started the
    // battle is not kept.
    ExecuteChildren(scene, FindOwningMission(this), scene != nullptr ? scene->GetLocalUserPlayer() : 0, nullptr);
}

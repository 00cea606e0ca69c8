// The mission objects: the common operations, the run of a tree and the definition.
#include "source/common/ai/missionmanager/missionactions.h"

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/assets/levelnames.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/core/serializeguard.h"
#include "source/common/online/onlinesession.h"

namespace {

// Runs a mission tree by turning actions into broadcast records. A run passes the host and co-op
// gate, raises a record through the scene's broadcast manager, and performing that record runs the
// children through the same gate. One shared nesting count ties these steps together, so pending
// records are flushed only when the outermost run closes. The rest saves the done flags down the
// tree and converts and evaluates a mission definition's timing, levels and reward.
cBroadcastManager* BroadcastsOf(cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetBroadcastManager() : nullptr;
}


}  // namespace

// ---- cMissionAction ----

cMissionAction::~cMissionAction() = default;

void cMissionAction::RegisterProperties() {
    RegisterAssetProperty("IgnoreAction", &mIgnoreAction);
    RegisterAssetProperty("REMOVE_BEFORE_SHIP", &mRemoveBeforeShip);
    RegisterAssetProperty("SkipInCoop", &mSkipInCoop);
}

// The code here writes no child count or name, so a reader must already hold the same tree in the
// same sibling order, or bytes land on the wrong objects.
bool cMissionAction::Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) {
    if (stream == nullptr || cursor == nullptr) return false;
    uint8_t done = mDone ? 1 : 0;
    if (!stream->SerializeBlock(*cursor, &done, 1, flags)) return false;
    // The flag changes only after its byte has been read, so a failed read leaves it alone;
    // objects handled before a later failure keep their new values.
    if (stream->IsReading()) mDone = done != 0;
    for (cMissionAction* child = GetFirstAction(); child != nullptr; child = child->GetNextAction())
        if (!child->Serialise(stream, cursor, flags)) return false;
    return true;
}

// Both bytes pass through the stream before either is assigned, so a failure on the second leaves
// the done flag and the extra flag as they were. Children go through the virtual call and so may
// add bytes of their own.
bool cMissionAction::SerialiseWithFlag(cSerializeStream* stream, uint32_t* cursor, uint32_t flags, bool& flag) {
    if (stream == nullptr || cursor == nullptr) return false;
    uint8_t bytes[2] = {static_cast<uint8_t>(mDone ? 1 : 0), static_cast<uint8_t>(flag ? 1 : 0)};
    for (uint8_t& byte : bytes)
        if (!stream->SerializeBlock(*cursor, &byte, 1, flags)) return false;
    if (stream->IsReading()) {
        mDone = bytes[0] != 0;
        flag = bytes[1] != 0;
    }
    for (cMissionAction* child = GetFirstAction(); child != nullptr; child = child->GetNextAction())
        if (!child->Serialise(stream, cursor, flags)) return false;
    return true;
}

cMissionManager* MissionManagerOf(cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetMissionManager() : nullptr;
}

void cMissionAction::EnterExecution() { ++gMissionActionExecutionLevel; }

// Each call must pair with one EnterExecution. A leave from level 2 gives 1 and returns; a leave
// from level 1 gives 0 and flushes. A missed leave would hold the count above 0 and stop the
// flushing.
void cMissionAction::LeaveExecution(cScene* scene) {
    if (--gMissionActionExecutionLevel > 0) return;
    if (cBroadcastManager* broadcasts = BroadcastsOf(scene)) broadcasts->FlushPendingMissionActions();
}

// The level opens and closes even when the gate refuses, which keeps the count balanced. The done
// and ignore flags are not tested here; ExecuteChildren does that for children.
void cMissionAction::RunGated(cMissionAction* object, cScene* scene, cMission* mission, int32_t player) {
    EnterExecution();
    if (IsHostOrOffline() && (!object->mSkipInCoop || !IsNetworkGameConnected()))
        object->SendExecute(scene, mission, player);
    LeaveExecution(scene);
}

void cMissionAction::TryExecute(cScene* scene, cMission* mission, int32_t player) {
    RunGated(this, scene, mission, player);
}

void cMissionAction::ExecuteChildren(cScene* scene, cMission* mission, int32_t player, tMissionActionFilter filter) {
    // This outer level keeps the siblings in one bulk: with two children run from level 0 the
    // count goes 1, 2, 1, 2, 1, 0, so the flush comes once, after the loop.
    EnterExecution();
    for (cMissionAction* child = GetFirstAction(); child != nullptr; child = child->GetNextAction()) {
        if (child->mDone || child->mIgnoreAction) continue;
        if (filter != nullptr) {
            // A filtered run calls the virtual TryExecute, so a class's override takes effect; the
            // unfiltered run goes straight to the gate and bypasses it.
            if (!filter(child)) child->TryExecute(scene, mission, player);
        } else {
            RunGated(child, scene, mission, player);
        }
    }
    LeaveExecution(scene);
}

void cMissionAction::SendExecute(cScene* scene, cMission* mission, int32_t player) {
    cBroadcastManager* broadcasts = BroadcastsOf(scene);
    if (broadcasts == nullptr) return;
    cMissionActionExecuteBroadcastEvent record;
    record.Set(this, mission, player);
    broadcasts->Broadcast(record, __FILE__, __LINE__);
}

// The done flag is not set here, so a plain container can run again.
void cMissionAction::Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) {
    ExecuteChildren(scene, record.mMission, record.mPlayerId, nullptr);
}

// The walk starts at the object itself, so a definition passed in yields its own mission. The
// nearest definition ends the search even when its mission is null.
cMission* FindOwningMission(const cMissionAction* object) {
    for (const cAssetFactoryObject* at = object; at != nullptr; at = at->GetParent())
        if (at->GetType() == cMissionDefinition::TYPE) return static_cast<const cMissionDefinition*>(at)->mMission;
    return nullptr;
}

// ---- cMissionDefinition ----

cStringName cMissionDefinition::sLevelRequiredToStartName;
cStringName cMissionDefinition::sCantFailOnLevelName;
cStringName cMissionDefinition::sLevelToStartAtIfDebuggingName;

// Construction clears names shared by all definitions, so one block must reach its conversion
// before the next definition is constructed.
cMissionDefinition::cMissionDefinition() {
    // A block that names no level reads as any level.
    sLevelRequiredToStartName.Set("");
    sCantFailOnLevelName.Set("");
    sLevelToStartAtIfDebuggingName.Set("");
}

void cMissionDefinition::RegisterProperties() {
    cMissionAction::RegisterProperties();
    RegisterAssetProperty("Module", &mModule);
    RegisterAssetProperty("MissionType", &mMissionType);
    RegisterAssetProperty("ParentMission", &mParentMissionName);
    RegisterAssetProperty<PROPERTY_TYPE_TEXT_NUMBER>("DisplayName", &mDisplayName);
    RegisterAssetProperty<PROPERTY_TYPE_TEXT_NUMBER>("DescriptionSummary", &mDescriptionSummary);
    RegisterAssetProperty<PROPERTY_TYPE_TEXT_NUMBER>("CaseFileScreenDescription", &mCaseFileScreenDescription);
    RegisterAssetProperty("ExplicitStart", &mExplicitStart);
    RegisterAssetProperty("WaitUntilEnd", &mWaitUntilEnd);
    RegisterAssetProperty("StartTime", &mStartTime);
    RegisterAssetProperty("Duration", &mDuration);
    RegisterAssetProperty("MissionComplete_PP", &mMissionCompletePP);
    RegisterAssetProperty("LevelRequiredToStartName", &sLevelRequiredToStartName);
    RegisterAssetProperty("CantFailOnLevel", &sCantFailOnLevelName);
    RegisterAssetProperty("PrerequisiteMission", &mPrerequisiteMissionName);
    RegisterAssetProperty("FailPrerequisiteMission", &mFailPrerequisiteMissionName);
    RegisterAssetProperty("ShowInHUD", &mShowInHUD);
    RegisterAssetProperty("LevelToStartAtIfDebuggingMission", &sLevelToStartAtIfDebuggingName);
    RegisterAssetProperty("DebugSpawnPoint", &mDebugSpawnPoint);
    RegisterAssetProperty("ShowInDebugMenu", &mShowInDebugMenu);
    RegisterAssetProperty("DontAutoCompleteOnDebugJump", &mDontAutoCompleteOnDebugJump);
    RegisterAssetProperty("MissionIsScoopRequest", &mMissionIsScoopRequest);
}

bool cMissionDefinition::ParseSpecialProperty() {
    // Negative values become 0, which keeps the deadline from being negative.
    if (mStartTime < 0) mStartTime = 0;
    if (mDuration < 0) mDuration = 0;
    mLevelRequiredToStart = GetLevelIdFromName(sLevelRequiredToStartName.GetText());
    mCantFailOnLevel = GetLevelIdFromName(sCantFailOnLevelName.GetText());
    mLevelToStartAtIfDebugging = GetLevelIdFromName(sLevelToStartAtIfDebuggingName.GetText());
    // Clearing comes after the conversions above, which still read these names; otherwise the next
    // block could inherit a level it never named.
    sLevelRequiredToStartName.Set("");
    sCantFailOnLevelName.Set("");
    sLevelToStartAtIfDebuggingName.Set("");
    return true;
}

int32_t cMissionDefinition::GetDeadline() const {
    // The sum is taken in 64 bits so it cannot wrap: 2147483000 + 1000 gives 2147484000, which is
    // then capped at 2147483647.
    const int64_t deadline = static_cast<int64_t>(mStartTime) + mDuration;
    return deadline > MAX_TIME ? MAX_TIME : static_cast<int32_t>(deadline);
}

int32_t cMissionDefinition::GetReward(bool attributeSet, float scaledAttribute) const {
    if (mMissionCompletePP <= 0) return 0;
    if (!mMissionIsScoopRequest || !attributeSet) return mMissionCompletePP;
    // With 333 points and an attribute of 0.25 the product is 416.25, paid as 416. The upper limit
    // is tested before the cast because converting a too large double to an integer is undefined.
    const double reward = static_cast<double>(mMissionCompletePP) * (1.0 + static_cast<double>(scaledAttribute));
    return reward >= MAX_TIME ? MAX_TIME : static_cast<int32_t>(reward);
}

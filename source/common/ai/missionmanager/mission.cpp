// A mission's own operations as far as the manager needs them: its blocks and links, its start, the
// run of its triggers and its saved state.
#include "source/common/ai/missionmanager/mission.h"

#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/core/scene.h"
#include "source/common/core/serializeguard.h"

namespace {

constexpr uint32_t PREREQUISITE_BLOCK_TYPE = HashName("cMissionPrereq");

cMission* FindByName(cMissionManager& manager, const cStringName& name) {
    return name.GetLength() > 0 ? manager.FindMission(name.GetText()) : nullptr;
}

}  // namespace

cMission::cMission(cMissionDefinition* definition, cScene* scene, int32_t number)
    : mNumber(number), mDefinition(definition), mScene(scene) {
    if (definition == nullptr) return;
    definition->mMission = this;
    mKind = definition->mMissionType;
    mName.Set(definition->GetName() != nullptr ? definition->GetName() : "");
    mMainMissionFlag = definition->mShowInHUD;
    mStartTime = definition->mStartTime;
}

// The definition may be gone already (its forest is freed at the end of the run).
cMission::~cMission() = default;

void cMission::Init() {
    mPrerequisiteBlock = nullptr;
    if (mDefinition == nullptr) return;
    for (cMissionAction* child = mDefinition->GetFirstAction(); child != nullptr; child = child->GetNextAction()) {
        if (child->GetType() == PREREQUISITE_BLOCK_TYPE && mPrerequisiteBlock == nullptr) mPrerequisiteBlock = child;
    }
}

void cMission::ResolveLinks(cMissionManager& manager) {
    if (mDefinition == nullptr) return;
    mDefinition->mPrerequisiteMission = FindByName(manager, mDefinition->mPrerequisiteMissionName);
    mDefinition->mFailPrerequisiteMission = FindByName(manager, mDefinition->mFailPrerequisiteMissionName);
    mDefinition->mParentMission = FindByName(manager, mDefinition->mParentMissionName);
    // The follower's two links are the missions this one's definition names before it.
    mFollowUps[0] = mDefinition->mPrerequisiteMission;
    mFollowUps[1] = mDefinition->mFailPrerequisiteMission;
}

bool cMission::CanStart(const cMissionManager&, int32_t, int32_t now) const {
    return mState == STATE_WAITING && now >= mStartTime;
}

void cMission::Start(int32_t player) {
    mState = STATE_RUNNING;
    RunTriggers(player, cMissionOnEnter::TYPE);
}

void cMission::RunTriggers(int32_t player, uint32_t classHash) {
    if (mDefinition == nullptr) return;
    cMissionAction::EnterExecution();
    for (cMissionAction* trigger = mDefinition->GetFirstAction(); trigger != nullptr;
         trigger = trigger->GetNextAction()) {
        if (trigger->GetType() != classHash || trigger->mIgnoreAction) continue;
        trigger->ExecuteChildren(mScene, this, player, nullptr);
    }
    cMissionAction::LeaveExecution(mScene);
}

bool cMission::Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) {
    if (stream == nullptr || cursor == nullptr) return false;
    uint8_t state[4], start[4];
    for (int32_t i = 0; i < 4; ++i) {
        state[i] = static_cast<uint8_t>(static_cast<uint32_t>(mState) >> (8 * i));
        start[i] = static_cast<uint8_t>(static_cast<uint32_t>(mStartTime) >> (8 * i));
    }
    uint8_t first = (mFlags & FLAG_ANNOUNCED) != 0 ? 1 : 0;
    uint8_t second = (mFlags & FLAG_SECOND) != 0 ? 1 : 0;
    if (!stream->SerializeBlock(*cursor, state, 4, flags) || !stream->SerializeBlock(*cursor, start, 4, flags) ||
        !stream->SerializeBlock(*cursor, &first, 1, flags) || !stream->SerializeBlock(*cursor, &second, 1, flags))
        return false;
    if (stream->IsReading() && (flags & SERIALISE_APPLY) != 0) {
        uint32_t readState = 0, readStart = 0;
        for (int32_t i = 0; i < 4; ++i) {
            readState |= static_cast<uint32_t>(state[i]) << (8 * i);
            readStart |= static_cast<uint32_t>(start[i]) << (8 * i);
        }
        // A state outside the four is not one of ours: the mission stays as it is.
        if (readState <= static_cast<uint32_t>(STATE_FAILED)) mState = static_cast<int32_t>(readState);
        mStartTime = static_cast<int32_t>(readStart);
        mFlags = (mFlags & ~(FLAG_ANNOUNCED | FLAG_SECOND)) | (first != 0 ? FLAG_ANNOUNCED : 0u) |
                 (second != 0 ? FLAG_SECOND : 0u);
    }
    if (mDefinition == nullptr) return true;
    for (cMissionAction* object = mDefinition->GetFirstAction(); object != nullptr; object = object->GetNextAction())
        if (!object->Serialise(stream, cursor, flags)) return false;
    return true;
}

bool cMission::IsOver() const {
    if (mState != STATE_SUCCEEDED && mState != STATE_FAILED) return false;
    if (mOwnerStepPending) return false;
    cCinematicManager* cinematics = mScene != nullptr ? mScene->GetCinematicManager() : nullptr;
    return cinematics == nullptr || cinematics->GetCurrentCinematic() == nullptr;
}

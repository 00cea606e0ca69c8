// The survivors' groups: idle survivors gather on small circles around the one who formed the group,
// each walking to its own slot. The block lives in every survivor's status; the leader holds the
// slots.
#include <algorithm>
#include <cmath>

#include "source/common/ai/npcai/npclogic.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

namespace {

// A member who leads a group of its own is disbanded in turn; links that loop back stop here.
constexpr int32_t MAX_DISBAND_DEPTH = cNPCStatusInfo::MAX_FOLLOWER_SLOTS;
constexpr float FULL_TURN = 6.2831853f;

void Disband(cNPCStatusInfo& status, int32_t depth) {
    status.mLeader.Clear();
    status.mGroupCentre = COORD3(0.0f, 0.0f, 0.0f);
    status.mSurvivor.mEventReaction = cNPCStatusInfo::NO_EVENT_REACTION;
    status.mReactionLevel = cNPCStatusInfo::DISBAND_REACTION_LEVEL;
    const int32_t count = std::clamp(status.mFollowerSlotCount, 0, cNPCStatusInfo::MAX_FOLLOWER_SLOTS);
    // Cleared first, so a member whose chain leads back here finds no group left to walk.
    status.mFollowerSlotCount = 0;
    status.mRegroupTimer = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        cNPCStatusInfo::tFollowerSlot& slot = status.mFollowerSlots[i];
        cGameActor* member = slot.mActor.Get();
        cNPCStatusInfo* theirs = member != nullptr ? member->GetNPCStatusInfo() : nullptr;
        if (theirs != nullptr) {
            theirs->mLeader.Clear();
            theirs->mFollowPosition = COORD3(0.0f, 0.0f, 0.0f);
            if (member != status.mActor && depth < MAX_DISBAND_DEPTH) Disband(*theirs, depth + 1);
        }
        slot = cNPCStatusInfo::tFollowerSlot{};
    }
}

}  // namespace

bool cNPCStatusInfo::CanGather() const {
    return mPartyMember && mIdleTime > GATHER_IDLE_TIME && !IsInGroup() && gSurvivorGatheringEnabled;
}

bool cNPCStatusInfo::CanJoin(const cGameActor* other, cAILogic* sight) const {
    if (other == nullptr || mActor == nullptr || sight == nullptr) return false;
    if ((other->GetPosition() - mActor->GetPosition()).Length() > JOIN_RANGE) return false;
    return sight->IsClearLineBetween(other->GetPosition(), mActor->GetPosition(), 4, JOIN_RADIUS);
}

void cNPCStatusInfo::FormGroup(int32_t count, int32_t tag, const COORD3& centre) {
    if (mActor == nullptr) return;
    // The survivor behaviours hand in counts of their own: the group has ten slots.
    count = std::clamp(count, 1, MAX_FOLLOWER_SLOTS);
    const COORD3 own = mActor->GetPosition();
    mFollowerSlotCount = count;
    mLeader = tActorHandle::Of(mActor);
    mFollowPosition = own;
    mFollowerSlots[0].mPosition = own;
    mFollowerSlots[0].mActor = tActorHandle::Of(mActor);
    mGroupCentre = centre;
    mRegroupTimer = RandomFloatRange(REGROUP_MIN, REGROUP_MAX);
    mGroupTag = tag;
    mGroupSpacing[0] = mGroupSpacing[1] = GROUP_SPACING;
    if (count < 2) return;
    const float radius = GROUP_RADIUS + GROUP_RADIUS_STEP * static_cast<float>(count - 2);
    COORD3 direction(own.x - centre.x, 0.0f, own.z - centre.z);
    const float length = direction.Length();
    direction = length > 0.0f ? direction * (1.0f / length) : COORD3(0.0f, 0.0f, 1.0f);
    const float turn = FULL_TURN / static_cast<float>(count);
    const float c = std::cos(turn), s = std::sin(turn);
    for (int32_t i = 1; i < count; ++i) {
        // About the up axis, the same way headings turn (from +z towards +x).
        direction = COORD3(direction.x * c + direction.z * s, 0.0f, direction.z * c - direction.x * s);
        mFollowerSlots[i].mPosition =
            COORD3(centre.x + radius * direction.x, centre.y, centre.z + radius * direction.z);
        mFollowerSlots[i].mActor.Clear();
    }
}

COORD3 cNPCStatusInfo::GetMembersCentre() const {
    const int32_t count = std::clamp(mFollowerSlotCount, 0, MAX_FOLLOWER_SLOTS);
    if (count == 0) return COORD3(0.0f, 0.0f, 0.0f);
    COORD3 sum(0.0f, 0.0f, 0.0f);
    for (int32_t i = 0; i < count; ++i)
        if (const cGameActor* member = mFollowerSlots[i].mActor.Get()) sum = sum + member->GetPosition();
    return sum * (1.0f / static_cast<float>(count));
}

void cNPCStatusInfo::DisbandGroup() { Disband(*this, 0); }

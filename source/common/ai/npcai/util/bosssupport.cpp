// The boss logics' shared prop and record operations.
#include "source/common/ai/npcai/util/bosssupport.h"

#include <cmath>

#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/environmentmanager/itemclassqueries.h"
#include "source/common/ai/environmentmanager/prop.h"
#include "source/common/ai/npcai/assignments/npcaibosslogic.h"
#include "source/common/ai/npcai/util/npcaibossutil.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"

namespace {

// Independent helpers for props, NPC status and goal blocks, none of which keeps state between
// calls. The prop placement and rotation helpers work on the transform record embedded in a prop.
// GetObjectRotation, IsPropUpright and HasActivityKind10 answer a null argument with a default
// instead of failing.
const tPropTransform* TransformOf(const cProp* prop) { return prop != nullptr ? prop->GetEmbeddedRecord() : nullptr; }

}  // namespace

QUAT GetObjectRotation(const cDynamicPropExtension* object) {
    const tPropTransform* transform = TransformOf(object != nullptr ? object->GetOwner() : nullptr);
    return transform != nullptr ? transform->mRotation : QUAT();
}

void PlacePropOnProp(cProp* prop, const cProp* carrier, const COORD3& offset, float yaw, float roll) {
    const tPropTransform* base = TransformOf(carrier);
    tPropTransform* own = prop != nullptr ? prop->GetEmbeddedRecord() : nullptr;
    // Both transforms are needed; otherwise the prop keeps its place and is not flagged.
    if (base == nullptr || own == nullptr) return;
    const COORD3 position = base->mPosition + base->mRotation.RotateVector(offset);
    // Rotation products depend on their order, so carrier, yaw, roll must stay in this sequence.
    // The position above uses the carrier's rotation alone, so yaw and roll turn the prop without
    // shifting it.
    const QUAT turned = QUAT::Multiply(base->mRotation, QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), yaw, false));
    const QUAT rotation = QUAT::Multiply(turned, QUAT::FromAxisAngle(COORD3(1.0f, 0.0f, 0.0f), -roll, false));
    own->mFlag |= PROP_ON_PROP_FLAG;
    prop->SetPosition(position);
    prop->SetRotation(rotation);
}

bool IsActorOfListedKinds(const cProp* prop) {
    for (int32_t kind : LISTED_GLOVE_KINDS)
        if (IsActorOfKind(prop, kind)) return true;
    return false;
}

bool IsPropUpright(const cProp* prop) {
    if (prop == nullptr) return true;
    cPhysicsObject* body = prop->GetPhysicsObject();
    if (body == nullptr) return true;
    const tPropTransform* transform = prop->GetEmbeddedRecord();
    const QUAT rotation = transform != nullptr ? transform->mRotation : QUAT();
    const COORD3 up = rotation.RotateVector(COORD3(0.0f, 1.0f, 0.0f));
    // The y part of the turned up axis is the cosine of the tilt: 40 degrees gives 0.77 and
    // passes, 50 gives 0.64 and fails, and upside down gives -1, which the absolute value lets
    // pass.
    return std::fabs(up.y) > PROP_UPRIGHT_THRESHOLD;
}

bool HasActivityKind10(const cHumanStatusInfo* status) {
    if (status == nullptr) return false;
    const cGameActor* actor = status->mActor;
    // The mode word counts only when the actor has an NPC status info.
    return actor != nullptr && actor->GetNPCStatusInfo() != nullptr && status->mNpcMode == 10;
}

cBossGoal::tParams& SetBossGoalStartTime(cBossGoal::tParams& block, float time) {
    // A time of -2 stores 0 with the flag off, so time and flag cannot disagree. The block is
    // changed in place and returned for chaining.
    const bool later = time > 0.0f;
    block.mStartTime = later ? time : 0.0f;
    block.mStartAtTime = later;
    return block;
}

void cNPCAIBossLogic::PostExecuteClearHit(cGameActor* boss, int32_t /*finalState*/) { BossUtilClearPendingHit(boss); }
